// Faults for the calls that put files in place, for a test copy of kelvara4 (kelvara4-faults)
// linked with -Wl,--wrap for each call below: the program's own calls come here, and go on to
// the system unless the environment asks for a fault.
//
//   KELVARA4_FAULT_NO_EXCHANGE=EINVAL   every renameat2 (name exchange, rename without
//                                       replacing) fails so, as on a file system without them
//   KELVARA4_FAULT_NO_LINKS=1           every link fails with EPERM, as on a file system
//                                       without hard links
//   KELVARA4_FAULT_TARGET=NAME:ERRNO[:SKIP[:TIMES]],...
//                                       every rename, exchange or link whose destination's last
//                                       component is NAME fails with ERRNO (a number), but for
//                                       the first SKIP such calls, and at most TIMES times
//   KELVARA4_FAULT_STOP=NAME            the first such call towards NAME first stops the process
//                                       (SIGSTOP), for a test to act before it goes on
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
int __real_renameat2(int, const char*, int, const char*, unsigned int);
int __real_renameat(int, const char*, int, const char*);
int __real_linkat(int, const char*, int, const char*, int);
}

namespace {

std::string lastComponent(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? path : slash + 1;
}

// The errno the environment asks of a call towards `destination`, or 0.
int faultTowards(const char* destination) {
  const std::string last = lastComponent(destination);
  if (const char* stop = std::getenv("KELVARA4_FAULT_STOP"); stop != nullptr && last == stop) {
    static bool stopped = false;
    if (!stopped) {
      stopped = true;
      ::raise(SIGSTOP);
    }
  }
  const char* target = std::getenv("KELVARA4_FAULT_TARGET");
  if (target == nullptr) return 0;
  static int calls[8] = {};
  const std::string entries = std::string(target) + ",";
  int index = 0;
  for (size_t at = 0, comma; (comma = entries.find(',', at)) != std::string::npos && index < 8;
       at = comma + 1, ++index) {
    const std::string entry = entries.substr(at, comma - at);
    const size_t colon = entry.find(':');
    if (colon == std::string::npos || entry.substr(0, colon) != last) continue;
    const int fault = std::atoi(entry.c_str() + colon + 1);
    const size_t skipAt = entry.find(':', colon + 1);
    const int skip = skipAt == std::string::npos ? 0 : std::atoi(entry.c_str() + skipAt + 1);
    const size_t timesAt = skipAt == std::string::npos ? skipAt : entry.find(':', skipAt + 1);
    const int times =
        timesAt == std::string::npos ? 1 << 30 : std::atoi(entry.c_str() + timesAt + 1);
    const int call = calls[index]++;
    if (call >= skip && call < skip + times) return fault;
  }
  return 0;
}

}  // namespace

extern "C" int __wrap_renameat2(int fromDir, const char* from, int toDir, const char* to,
                                unsigned int flags) {
  if (const char* none = std::getenv("KELVARA4_FAULT_NO_EXCHANGE"); none != nullptr) {
    errno = std::atoi(none);
    return -1;
  }
  if (const int fault = faultTowards(to); fault != 0) {
    errno = fault;
    return -1;
  }
  return __real_renameat2(fromDir, from, toDir, to, flags);
}

extern "C" int __wrap_renameat(int fromDir, const char* from, int toDir, const char* to) {
  if (const int fault = faultTowards(to); fault != 0) {
    errno = fault;
    return -1;
  }
  return __real_renameat(fromDir, from, toDir, to);
}

extern "C" int __wrap_linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  if (std::getenv("KELVARA4_FAULT_NO_LINKS") != nullptr) {
    errno = EPERM;
    return -1;
  }
  if (const int fault = faultTowards(to); fault != 0) {
    errno = fault;
    return -1;
  }
  return __real_linkat(fromDir, from, toDir, to, flags);
}
