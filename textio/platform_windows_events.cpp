// The Windows platform layer's ending events and standard streams (see platform_windows.cpp):
// console control events take the place of POSIX's ending signals.
// windows.h comes with platform_windows_text.h.
#include <fcntl.h>
#include <io.h>

#include <csignal>
#include <cstdio>

#include "textio/platform.h"
#include "textio/platform_windows_text.h"

namespace platform {

namespace {

// --- Ending events --------------------------------------------------------------------------

// Held by the main thread while the ending events are held, and entered by the console
// handler before it runs. Never destroyed: the handler may run while the process ends.
struct HoldLock {
  CRITICAL_SECTION section;
  HoldLock() { InitializeCriticalSection(&section); }
};
HoldLock& holdLock() {
  static HoldLock* lock = new HoldLock;
  return *lock;
}
int holdDepth = 0;
void (*volatile endingHandler)(int) = nullptr;

BOOL WINAPI onConsoleEvent(DWORD event) {
  void (*handler)(int) = endingHandler;
  if (handler == nullptr) return FALSE;
  // Waits while the main thread holds the events (a commit), then never lets go: a second
  // event waits here until the process has ended.
  EnterCriticalSection(&holdLock().section);
  handler(event == CTRL_C_EVENT ? SIGINT : event == CTRL_BREAK_EVENT ? SIGBREAK : SIGTERM);
  return TRUE;
}

}  // namespace

// --- Ending events ----------------------------------------------------------------------------

void catchEndingSignals(void (*handler)(int)) {
  (void)holdLock();
  endingHandler = handler;
  static bool added = false;
  if (!added) added = SetConsoleCtrlHandler(onConsoleEvent, TRUE) != 0;
}

void holdEndingSignals() {
  if (holdDepth++ == 0) EnterCriticalSection(&holdLock().section);
}

void releaseEndingSignals() {
  if (holdDepth > 0 && --holdDepth == 0) LeaveCriticalSection(&holdLock().section);
}

void endBySignal(int signalNumber) {
  (void)signalNumber;
  // At once, as the system's own handler ends a process on Ctrl-C, but without running the C
  // library's exit (the main thread may hold its locks).
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

// --- Standard streams -------------------------------------------------------------------------

void useBinaryStandardStreams() {
  std::fflush(stdout);
  std::fflush(stderr);
  (void)_setmode(_fileno(stdin), _O_BINARY);
  (void)_setmode(_fileno(stdout), _O_BINARY);
  (void)_setmode(_fileno(stderr), _O_BINARY);
}

namespace {

// Every program's standard streams pass bytes as they stand from its start, before main():
// what the programs write (their help, kelvara4-check's summary) is the same bytes as on
// Linux, and records that end in CR LF do not become CR CR LF.
const bool binaryFromTheStart = (useBinaryStandardStreams(), true);

}  // namespace

}  // namespace platform
