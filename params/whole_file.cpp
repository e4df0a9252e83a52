#include "params/whole_file.h"

#include <unistd.h>

#include <cerrno>

#include "textio/output_file.h"

IoError writeWholeFile(const std::string& name, std::string_view text) {
  IoError error;
  OutputFile file = openOutputFile(name, error);
  if (file.fd < 0) return error;
  while (!text.empty()) {
    const ssize_t written = ::write(file.fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that makes no progress without a reason would repeat for ever: take it as a
      // full device.
      error = IoError{"write", name, written < 0 ? errno : ENOSPC, {}};
      break;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
  const IoError closed = closeOutputFile(file, name, !error.failed());
  if (!error.failed()) error = closed;
  if (!error.failed()) error = commitOutputs();
  if (error.failed()) discardOutputs();
  return error;
}
