#include "run/stop.h"

#include <cstdio>
#include <cstdlib>

#include "textio/console.h"
#include "textio/output_file.h"
#include "textio/status.h"

namespace {

// kelvara4 --strict: notes are refusals, held back until the run stops.
bool notesRefuse = false;
std::vector<std::string> heldNotes;

}  // namespace

void stopRun(const std::vector<std::string>& lines) {
  discardOutputs();
  // A console that cannot be finished must not hide the reason for the stop; the exit status
  // says enough.
  (void)finishConsole();
  for (const std::string& note : heldNotes) writeStandardError("run refused (--strict): " + note);
  for (const std::string& line : lines) writeStandardError(line);
  std::exit(1);
}

void stopRunIfFailed(const Status& error) {
  if (error.failed()) stopRun({error.describe()});
}

void refuseRunIf(const Refusals& refusals) {
  if (refusals.empty()) return;
  std::vector<std::string> lines;
  for (const Status& refusal : refusals) lines.push_back("run refused: " + refusal.cause());
  stopRun(lines);
}

void writeNote(const std::string& note) {
  if (notesRefuse) {
    heldNotes.push_back(note);
    return;
  }
  writeStandardError("note: " + note);
}

void makeNotesRefusals() { notesRefuse = true; }

void refuseNotedRun() {
  if (!heldNotes.empty()) stopRun({});
}

void writeStandardError(const std::string& line) {
  // Names in messages are escaped where they are shown; this holds for every line at once.
  std::fprintf(stderr, "kelvara4: %s\n", escapeText(line).c_str());
  std::fflush(stderr);
}
