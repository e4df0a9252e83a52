#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "textio/file_channel.h"
#include "textio/free_format_reader.h"

// The initial-data file's records as the checker reads them: the file is read once, and each
// pass over its records reads from that text, so that a message can quote any line and a
// second pass never opens the file again (a named pipe or standard input can be read only
// once).

enum class RecordKind { Header, Body, Trailer, Extra };

// Which record a read was for, for messages.
struct RecordName {
  RecordKind kind = RecordKind::Header;
  int number = 1;  // 1-based record number in the file
};

// "record 3 (body 2)", "record 1 (the header)".
std::string describeRecord(const RecordName& record);

// Where a read of one record of the initial-data file stopped, and why.
struct DataReadStop {
  RecordName record;
  Status status;                   // success: a value was missing (null value or slash)
  int valuesRead = 0;              // targets filled before the stop
  int valueCount = 0;              // targets of the record
  bool integerTarget = false;      // the value at the stop was for an integer
  bool cut = false;                // the line was longer than the channel keeps
  std::string failedValue;         // the item that did not convert, as it stands
  int64_t recordStart = 0;         // offset in the text where the read began
  int64_t stopOffset = 0;          // offset in the text where the channel stood after it
};

// Whether the file simply has no value left where a record would begin.
bool endsBefore(const DataReadStop& stop);

// The file's records as far as they are read: the file is read once, a record at a time as
// the reads need them, so that a second pass over the records and the lines a message quotes
// never open it again, and nothing is read past what the reads need (an endless input such as
// /dev/urandom ends the check at its first value that does not read).
class FileText {
 public:
  FileText() = default;
  ~FileText();
  FileText(const FileText&) = delete;
  FileText& operator=(const FileText&) = delete;

  // Opens the file; returns success or why it cannot be opened.
  Status open(const std::string& path);

  // Each record read so far followed by CR LF, which gives the record back as it was read (a
  // CR that ended it before its line feed included); a line too long to be a record ends the
  // text, cut, so that a read reaching it fails as it would on the file.
  const std::string& text() const { return text_; }

  // Reads the file's next record into the text. False when the file has no more: it ended,
  // or a read failed (failure()) or met a line too long to be a record.
  bool more();

  // Why reading the file failed; success while no read has failed.
  const Status& failure() const { return failure_; }

 private:
  FileChannel file_;
  std::string text_;
  bool ended_ = false;
  Status failure_;
};

// The line of `fileText` that contains offset `offset` (1-based; the line after the last one
// when `offset` is the end of the text), and that line's characters, shortened for a message.
int findLine(const std::string& fileText, int64_t offset, std::string& text);

// Reads the records of one pass over the file's text, from its first record.
class RecordReader {
 public:
  explicit RecordReader(FileText& file);
  ~RecordReader();
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // Reads one record into `targets`. Returns true when every target got a value; otherwise
  // `stop` says where and why the read stopped.
  bool read(std::span<const FreeTarget> targets, const RecordName& record, DataReadStop& stop);

  // The message for a stop of this reader: a file that could not be read says so.
  std::string describe(const DataReadStop& stop) const;

 private:
  FileText& file_;
  FileChannel channel_;
};
