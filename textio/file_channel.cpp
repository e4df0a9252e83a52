#include "textio/file_channel.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

#include "textio/console.h"
#include "textio/platform.h"

namespace {

// Bytes asked of the file per read, and the size of the output buffer, whose contents go to
// the file in one write. Both are small: the files read hold a few records, and every page of
// a buffer is a fresh page the process must be given.
constexpr size_t kReadChunk = 4 * 1024;
constexpr size_t kWriteChunk = 16 * 1024;

void fail(FileChannel& channel, Status::Kind kind, int errorNumber, std::string reason = {}) {
  if (!channel.error.failed()) {
    channel.error = Status::failure(kind, channel.name, errorNumber, std::move(reason));
  }
}

void flushOutput(FileChannel& channel) {
  if (channel.outLength == 0 || channel.error.failed()) return;
  if (const int cause =
          platform::writeAll(channel.output.fd, channel.outBuffer.get(), channel.outLength);
      cause != 0) {
    fail(channel, Status::Kind::Write, cause);
  }
  channel.outLength = 0;
}

void connect(FileChannel& channel, std::string_view name) {
  channel.name = std::string(name);
  channel.position = 0;
  channel.recordsRead = 0;
  channel.error = Status{};
  channel.outLength = 0;
  channel.inBuffer.clear();
  channel.inOffset = 0;
  channel.inAtEnd = false;
}

// One record being read: how long it is so far and how it ends.
struct LineScan {
  size_t length = 0;      // bytes of the line so far, its line feed not counted
  bool endsInCr = false;  // the last of those bytes is a CR
  bool lineFeedFound = false;
};

// Scans `size` bytes at `data` for the end of the line, appending the line's bytes to
// `record` while it is no longer than kMaxRecordLength. Returns the bytes used, the line feed
// included.
size_t scanLine(const char* data, size_t size, LineScan& scan, std::string& record) {
  const void* lineFeed = std::memchr(data, '\n', size);
  const size_t take =
      lineFeed != nullptr ? static_cast<size_t>(static_cast<const char*>(lineFeed) - data) : size;
  constexpr size_t kKept = static_cast<size_t>(kMaxRecordLength);
  if (record.size() < kKept) record.append(data, std::min(take, kKept - record.size()));
  if (take > 0) scan.endsInCr = data[take - 1] == '\r';
  scan.length += take;
  if (lineFeed == nullptr) return take;
  scan.lineFeedFound = true;
  return take + 1;
}

bool tooLong(const LineScan& scan) { return scan.length > static_cast<size_t>(kMaxRecordLength); }

Status refuseLongRecord(FileChannel& channel) {
  fail(channel, Status::Kind::Read, 0,
       "line " + std::to_string(channel.recordsRead + 1) + " is longer than " +
           std::to_string(kMaxRecordLength) + " characters");
  return channel.error;
}

// Ends a record whose bytes are all scanned: a CR at its end is not data.
Status finishRecord(FileChannel& channel, const LineScan& scan, std::string& record) {
  if (!scan.lineFeedFound && scan.length == 0) return Status::endOfFile();
  channel.position += static_cast<int64_t>(scan.length + (scan.lineFeedFound ? 1 : 0));
  ++channel.recordsRead;
  record.resize(scan.length - (scan.endsInCr ? 1 : 0));
  return {};
}

}  // namespace

Status openExisting(FileChannel& channel, std::string_view name) {
  assert(channel.inputFd < 0 && channel.output.fd < 0);
  connect(channel, name);
  // A name holding a character of code 0 cannot be handed to the system whole: refuse it
  // rather than open the file its first characters name.
  if (channel.name.find('\0') != std::string::npos) {
    fail(channel, Status::Kind::Open, EINVAL);
    return channel.error;
  }
  int fd;
  if (const int cause = platform::openForReading(channel.name, fd); cause != 0) {
    fail(channel, Status::Kind::Open, cause);
    return channel.error;
  }
  channel.inputFd = fd;
  return {};
}

void openText(FileChannel& channel, const std::string& text) {
  assert(channel.inputFd < 0 && channel.output.fd < 0 && channel.inputText == nullptr);
  connect(channel, "");
  channel.inputText = &text;
}

Status openForOutput(FileChannel& channel, std::string_view name) {
  assert(channel.inputFd < 0 && channel.output.fd < 0);
  connect(channel, name);
  channel.output = openOutputFile(channel.name, channel.error);
  return channel.error;
}

Status readRecord(FileChannel& channel, std::string& record) {
  record.clear();
  if (channel.error.failed()) return channel.error;
  LineScan scan;
  if (channel.inputText != nullptr) {
    const std::string& text = *channel.inputText;
    const size_t at = std::min(static_cast<size_t>(channel.position), text.size());
    scanLine(text.data() + at, text.size() - at, scan, record);
    if (tooLong(scan)) return refuseLongRecord(channel);
    return finishRecord(channel, scan, record);
  }
  if (channel.inputFd < 0) {
    fail(channel, Status::Kind::Read, EBADF);
    return channel.error;
  }
  while (!scan.lineFeedFound) {
    if (tooLong(scan)) return refuseLongRecord(channel);
    if (channel.inOffset == channel.inBuffer.size()) {
      if (channel.inAtEnd) break;
      channel.inBuffer.resize(kReadChunk);
      channel.inOffset = 0;
      size_t n = 0;
      if (const int cause =
              platform::readSome(channel.inputFd, channel.inBuffer.data(), kReadChunk, n);
          cause != 0) {
        channel.inBuffer.clear();
        fail(channel, Status::Kind::Read, cause);
        return channel.error;
      }
      channel.inBuffer.resize(n);
      channel.inAtEnd = n == 0;
      continue;
    }
    channel.inOffset += scanLine(channel.inBuffer.data() + channel.inOffset,
                                 channel.inBuffer.size() - channel.inOffset, scan, record);
  }
  if (tooLong(scan)) return refuseLongRecord(channel);
  return finishRecord(channel, scan, record);
}

void writeRecord(FileChannel& channel, std::string_view characters) {
  if (channel.error.failed()) return;
  if (channel.console) {
    showConsoleRecord(characters);
    return;
  }
  if (channel.output.fd < 0) {
    fail(channel, Status::Kind::Write, EBADF);
    return;
  }
  // A record goes into the buffer whole; when the buffer lacks room, what it holds goes to the
  // file first, and a record longer than the buffer gets a buffer of its size.
  const size_t size = characters.size() + kLineEnd.size();
  if (channel.outCapacity - channel.outLength < size) {
    flushOutput(channel);
    if (channel.outCapacity < size) {
      channel.outCapacity = std::max(kWriteChunk, size);
      channel.outBuffer.reset(new char[channel.outCapacity]);
    }
  }
  char* const at = channel.outBuffer.get() + channel.outLength;
  std::memcpy(at, characters.data(), characters.size());
  at[characters.size()] = kLineEnd[0];
  at[characters.size() + 1] = kLineEnd[1];
  channel.outLength += size;
  channel.position += static_cast<int64_t>(size);
}

Status closeChannel(FileChannel& channel) {
  if (channel.console) return Status{};
  if (channel.output.fd >= 0) {
    flushOutput(channel);
    // A file opened and closed without a record keeps its content; a new one is made empty.
    const bool complete =
        !channel.error.failed() && (channel.position > 0 || !channel.output.replacesFile);
    const Status closed = closeOutputFile(channel.output, channel.name, complete);
    if (closed.failed() && !channel.error.failed()) channel.error = closed;
  }
  if (channel.inputFd >= 0) {
    // A file that was only read has nothing to lose at its close.
    (void)platform::closeHandle(channel.inputFd);
    channel.inputFd = -1;
  }
  channel.inputText = nullptr;
  Status error = std::move(channel.error);
  channel.error = Status{};
  channel.position = 0;
  channel.outBuffer.reset();
  channel.outCapacity = 0;
  channel.outLength = 0;
  std::string().swap(channel.inBuffer);
  channel.inOffset = 0;
  channel.inAtEnd = false;
  return error;
}

void keepChannelUnwritten(const FileChannel& channel) {
  if (channel.inputFd >= 0) keepUnwritten(channel.inputFd, channel.name);
}

FileChannel& consoleChannel() {
  static FileChannel channel = [] {
    FileChannel console;
    console.console = true;
    return console;
  }();
  return channel;
}
