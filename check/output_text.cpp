#include "check/output_text.h"

#include <unistd.h>

#include <cerrno>

#include "textio/output_file.h"

namespace {

// Writes all of `text` to `fd`, going on after short writes. Returns 0 or the system's reason.
int writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    done += static_cast<size_t>(written);
  }
  return 0;
}

}  // namespace

std::string writeOutputText(const std::string& name, const std::string& text) {
  // A signal that ends the checker meanwhile removes the temporary file first.
  prepareForOutputs();
  IoError error;
  OutputFile file = openOutputFile(name, error);
  if (file.fd < 0) return describeIoReason(error);
  const int writeError = writeAll(file.fd, text);
  const IoError closeError = closeOutputFile(file, name, writeError == 0);
  if (writeError != 0 || closeError.failed()) {
    discardOutputs();
    return describeIoReason(writeError != 0 ? IoError{"write", name, writeError, {}} : closeError);
  }
  const IoError placeError = commitOutputs();
  if (placeError.failed()) return describeIoReason(placeError);
  return "";
}
