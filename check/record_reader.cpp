#include "check/record_reader.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "check/text_number.h"
#include "frame/initial_data_layout.h"
#include "textio/console.h"
#include "textio/file_channel.h"

namespace {

// Longest part of a line quoted in a message.
constexpr size_t kQuoteLength = 80;

// What the value at 1-based `position` of `record` means; a record past the trailer is read
// as a body record.
std::string describeValue(const RecordName& record, int position) {
  switch (record.kind) {
    case RecordKind::Header:
      return headerValue(position).meaning;
    case RecordKind::Trailer:
      return trailerValue(position).meaning;
    case RecordKind::Body:
    case RecordKind::Extra:
      return bodyValue(position).meaning;
  }
  return "";
}

std::string describeStop(const std::string& fileText, const DataReadStop& stop) {
  const std::string record = describeRecord(stop.record);
  const int position = stop.valuesRead + 1;
  const std::string value =
      "value " + std::to_string(position) + " (" + describeValue(stop.record, position) + ")";
  std::string text;
  if (stop.status.atEnd()) {
    if (stop.valuesRead == 0) {
      return stop.record.kind == RecordKind::Header ? "the file is empty"
                                                    : "the file ends before " + record;
    }
    return "the file ends after value " + std::to_string(stop.valuesRead) + " of the " +
           std::to_string(stop.valueCount) + " of " + record;
  }
  if (stop.status.ok()) {
    // the null value may stand anywhere in the record: name where the record begins
    const int first = findLine(fileText, stop.recordStart, text);
    return record + ", " + value + " has no value (two commas in a row, or a slash)" +
           "; the record begins on line " + std::to_string(first);
  }
  std::string message = record + ", " + value;
  if (stop.cut) {
    // the channel stands at the start of the line too long to be read
    message += ": line " + std::to_string(findLine(fileText, stop.stopOffset, text)) +
               " is longer than " + std::to_string(kMaxRecordLength) + " characters";
    return message;
  }
  // The read stopped on the line that ends where the channel stands.
  const int line = findLine(fileText, stop.stopOffset - 1, text);
  message +=
      stop.integerTarget ? " is not an integer" : " " + describeUnconvertedReal(stop.failedValue);
  return message + "; line " + std::to_string(line) + ": \"" + text + "\"";
}

}  // namespace

std::string describeRecord(const RecordName& record) {
  std::string text = "record " + std::to_string(record.number);
  switch (record.kind) {
    case RecordKind::Header:
      return text + " (the header)";
    case RecordKind::Body:
      return text + " (body " + std::to_string(record.number - 1) + ")";
    case RecordKind::Trailer:
      return text + " (the trailer)";
    case RecordKind::Extra:
      return text + " (past the trailer the header's count leads to)";
  }
  return text;
}

bool endsBefore(const DataReadStop& stop) { return stop.status.atEnd() && stop.valuesRead == 0; }

FileText::~FileText() { (void)closeChannel(file_); }

Status FileText::open(const std::string& path) { return openExisting(file_, path); }

bool FileText::more() {
  if (ended_) return false;
  std::string record;
  const Status status = readRecord(file_, record);
  if (status.ok()) {
    text_ += record;
    text_ += kLineEnd;
    return true;
  }
  ended_ = true;
  if (status.failed() && status.hasWords()) {
    // the record holds the line's first kMaxRecordLength bytes; one more makes it too long
    text_ += record;
    text_ += '?';
    return true;
  }
  if (status.failed()) failure_ = status;
  return false;
}

int findLine(const std::string& fileText, int64_t offset, std::string& text) {
  const size_t at = std::min(static_cast<size_t>(std::max<int64_t>(offset, 0)), fileText.size());
  const int number =
      1 + static_cast<int>(std::count(fileText.begin(),
                                      fileText.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  text.clear();
  if (at < fileText.size()) {
    size_t first = 0;
    if (const size_t lineFeed = at == 0 ? std::string::npos : fileText.rfind('\n', at - 1);
        lineFeed != std::string::npos) {
      first = lineFeed + 1;
    }
    const size_t end = fileText.find("\r\n", first);
    text = fileText.substr(first, end == std::string::npos ? std::string::npos : end - first);
  }
  std::string quoted;
  for (const char c : text.substr(0, kQuoteLength)) {
    quoted.push_back(c >= ' ' && c <= '~' ? c : '?');
  }
  if (text.size() > kQuoteLength) quoted.append("...");
  text = quoted;
  return number;
}

RecordReader::RecordReader(FileText& file) : file_(file) {
  openText(channel_, file_.text());  // records come from the text, never from the file
}

RecordReader::~RecordReader() { (void)closeChannel(channel_); }

bool RecordReader::read(std::span<const FreeTarget> targets, const RecordName& record,
                        DataReadStop& stop) {
  const int count = static_cast<int>(targets.size());
  std::vector<FreeTarget> flagged(targets.begin(), targets.end());
  const std::unique_ptr<bool[]> given = std::make_unique<bool[]>(targets.size());
  for (int i = 0; i < count; ++i) flagged[i].given = &given[i];
  stop = DataReadStop();
  stop.record = record;
  stop.recordStart = channel_.position;
  const int64_t recordsBefore = channel_.recordsRead;
  // A read that reaches the end of the text is read again once the file gives a record
  // more; only the file's own end (or failure) is the end.
  for (;;) {
    stop.status = readFreeFormat(channel_, flagged, &stop.failedValue);
    if (!stop.status.atEnd() || !file_.more()) break;
    channel_.position = stop.recordStart;
    channel_.recordsRead = recordsBefore;
  }
  stop.stopOffset = channel_.position;
  // A line too long to be a record ends the read with a reason in words.
  stop.cut = stop.status.failed() && channel_.error.hasWords();
  stop.valueCount = count;
  // The read stopped at the first target of the run of unfilled targets at the end; after a
  // read that returned Ok, the first unfilled target is one that got a null value.
  int stoppedAt = count;
  while (stoppedAt > 0 && !given[stoppedAt - 1]) --stoppedAt;
  if (stop.status.ok()) {
    stoppedAt = 0;
    while (stoppedAt < count && given[stoppedAt]) ++stoppedAt;
    if (stoppedAt == count) return true;
  }
  stop.valuesRead = stoppedAt;
  stop.integerTarget = stoppedAt < count && targets[stoppedAt].integer != nullptr;
  return false;
}

std::string RecordReader::describe(const DataReadStop& stop) const {
  if (stop.status.atEnd() && file_.failure().failed()) {
    std::string line;
    return "cannot be read after line " +
           std::to_string(findLine(file_.text(), stop.stopOffset, line) - 1) + ": " +
           file_.failure().cause();
  }
  return describeStop(file_.text(), stop);
}
