#pragma once

// The outputs the process has opened and not yet put in place, and the inputs no output may
// replace: the state that opening an output (output_file.cpp) and putting it in place
// (output_commit.cpp) share. Only those two files use it.

#include <string>

#include "textio/platform.h"

namespace outputs {

// A run writes two outputs; room for a few more keeps tests simple.
constexpr int kMaxPending = 4;

// Where an output stands on its way to its name (see the table in output_commit.cpp).
enum State : int { Free, Writing, Complete, Creating, Exchanging, BackingUp, Replacing };

// An output opened and not yet put in place or discarded.
struct Pending {
  volatile State state = Free;
  platform::Handle directory = platform::kNoHandle;
  platform::FileId directoryId;
  std::string temporary;  // names in `directory`
  std::string backup;
  std::string target;
  std::string shownDirectory;  // the directory as the user would name it, for messages
  platform::FileId ours;
  platform::FileId old;
  bool replacedFile = false;  // a file was there under the name when it was opened
  std::string name;           // the user's name of the output, for messages
};
extern Pending pending[kMaxPending];

// An input held open so that no output replaces it.
struct KeptFile {
  platform::Handle handle = platform::kNoHandle;
  platform::FileId id;
  std::string name;
};

// The input that `id` is, when it is one no output may replace; nullptr otherwise.
const KeptFile* keptFile(const platform::FileId& id);

// Why an output may not replace `file`: "it is 'Kelvara4.dat', which the run reads: ...".
std::string keptReason(const KeptFile& file);

// Holds the input open through `handle` (a regular file) as one no output may replace.
void keepFile(int handle, const std::string& name);

// Whether `name` in the entry's directory holds the file `id`.
bool holds(const Pending& entry, const std::string& name, const platform::FileId& id);

// Removes the temporary and backup names when they hold the new or the old file; frees the
// entry. Safe in a signal handler.
void release(Pending& entry);

// ".ring8.dat.kelvara4-" and six random letters or digits.
std::string newTemporaryName(const std::string& last);

// Holds the ending signals for its lifetime.
class SignalsHeld {
 public:
  SignalsHeld() { platform::holdEndingSignals(); }
  ~SignalsHeld() { platform::releaseEndingSignals(); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};

}  // namespace outputs
