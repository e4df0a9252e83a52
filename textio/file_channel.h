#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "textio/output_file.h"
#include "textio/status.h"

// Longest record a file may hold, in bytes before its line feed. A longer line ends the read
// as an error at once, so that no input (an endless line, a device such as /dev/zero) can
// make a read go on without end.
constexpr int kMaxRecordLength = 1 << 20;

// A connection to one file or to the console. Records are lines: on output the characters and
// CR LF; on input a line feed ends a record, a CR before it is not data, and a last line
// without a line feed is still a record. Bytes are read and written as they stand, with no
// translation.
//
// A file is opened either for input (read-only) or for output (see output_file.h: written
// beside its name and renamed over it when the run commits its outputs). The first failure
// of an operation on the channel is kept in `error`; later writes do nothing, and
// closeChannel returns it, so that the caller decides once what the failure means.
struct FileChannel {
  std::string name;      // the file name as opened
  bool console = false;  // the console channel: records go to standard output
  OutputFile output;     // the file written, when opened for output
  int inputFd = -1;      // the file read, when opened for input
  const std::string* inputText = nullptr;  // the text read, when opened with openText
  int64_t position = 0;  // byte offset of the next record to read or write
  int64_t recordsRead = 0;
  Status error;  // the first failure on the channel

  std::unique_ptr<char[]> outBuffer;  // records not yet handed to the file
  size_t outCapacity = 0;             // bytes outBuffer has room for
  size_t outLength = 0;               // bytes outBuffer holds
  std::string inBuffer;               // bytes read ahead from the file
  size_t inOffset = 0;                // first unread byte of inBuffer
  bool inAtEnd = false;               // the file has no bytes past inBuffer
};

// Opens an existing file for reading only (a named pipe waits, as pipes do, for a program to
// write into it). REQUIRES: the channel is closed. Returns success, or the failure, kept in
// `channel.error` too (a missing file, no permission, a directory).
[[nodiscard]] Status openExisting(FileChannel& channel, std::string_view name);

// Opens `text` for reading records, as a file holding those bytes would be read; the text may
// grow between reads, and each read takes what it holds then (the checker reads a file once
// into memory and passes over its records again). REQUIRES: the channel is closed, and `text`
// outlives it.
void openText(FileChannel& channel, const std::string& text);

// Opens a file for output as openOutputFile does. REQUIRES: the channel is closed. Returns
// success, or the failure, kept in `channel.error` too.
[[nodiscard]] Status openForOutput(FileChannel& channel, std::string_view name);

// Reads the next record into `record` (its line feed and a CR before it removed). Returns
// success, the end of the file after the last record, or a failure of kind Read, kept in
// `channel.error` too (the file cannot be read, a record longer than kMaxRecordLength).
[[nodiscard]] Status readRecord(FileChannel& channel, std::string& record);

// Appends one record: the characters, then CR LF; on the console, shows it. Records are
// buffered and reach the file no later than closeChannel. A failure is kept in
// `channel.error`.
void writeRecord(FileChannel& channel, std::string_view characters);

// Writes out what is buffered and closes the file. An output whose records all reached it
// waits for commitOutputs; one opened and closed without a record keeps the file's former
// content (a missing file is made, empty). Returns the first failure of the channel, if any,
// and forgets it. Closing a closed channel does nothing; the console is never closed (see
// console.h for its failures).
[[nodiscard]] Status closeChannel(FileChannel& channel);

// From now on no output of the process replaces the file the channel reads (see
// keepUnwritten in output_file.h), however it is named or linked when the output is opened or
// put in place.
void keepChannelUnwritten(const FileChannel& channel);

// The console channel (standard output, see console.h).
FileChannel& consoleChannel();
