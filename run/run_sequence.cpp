#include "run/run_sequence.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "frame/barycentric_frame.h"
#include "frame/closest_pair.h"
#include "frame/contacts.h"
#include "frame/initial_data.h"
#include "frame/report_writer.h"
#include "model/placement.h"
#include "model/scales.h"
#include "run/data_file_name.h"
#include "run/notes.h"
#include "run/parameter_input.h"
#include "run/stop.h"
#include "run/validation.h"
#include "state/parameter_table.h"
#include "state/run_state.h"
#include "textio/blanks.h"
#include "textio/console.h"
#include "textio/output_file.h"

namespace {

// Fills a 12-character name field, padding with blanks.
void setName(Name12& field, std::string_view value) {
  field.fill(' ');
  std::memcpy(field.data(), value.data(), value.size());
}

// Whether resolving the initial-data file's name asks at the console: record 12 is blank and
// every argument empty or all blanks.
bool asksForName(const Name12& record12, std::span<const std::string> arguments) {
  return nameOf(record12).empty() &&
         std::all_of(arguments.begin(), arguments.end(),
                     [](const std::string& argument) { return trimBlanks(argument).empty(); });
}

}  // namespace

int runProgram(std::span<const std::string> arguments) {
  // Static storage: zero-initialised before the run, never allocated or copied.
  static RunState run;

  setName(run.parameterFileName, kParameterFileName);
  setName(run.reportFileName, kReportFileName);
  setName(run.overrideFileName, kOverrideFileName);
  // A report file that is a link to an input file would be written over it, on the
  // read-error path too: refuse before anything is read or written.
  refuseRunIf(checkReportFileName(run));

  const ParameterReadResult input = readParameters(run);
  if (input.failure.failed()) {
    std::vector<std::string> lines;
    if (!input.readError.empty()) lines.push_back(input.readError);
    lines.push_back(input.failure.describe());
    stopRun(lines);
  }
  if (!input.complete()) {
    // The read-error record goes to the console, then the report file takes its place; no
    // initial-data file was written, so the run reports failure, and says where and why the
    // read stopped (also when the console or the report fails).
    if (const Status error = finishConsole(); error.failed()) {
      stopRun({input.readError, error.describe()});
    }
    if (const Status error = commitOutputs(); error.failed()) {
      stopRun({input.readError, error.describe()});
    }
    writeStandardError(input.readError);
    return 1;
  }
  for (const std::string& note : input.notes) writeNote(note);
  for (const std::string& note : applyOverride(run)) writeNote(note);

  // Refuse parameters outside the ranges in which the formulas hold before anything is
  // computed.
  refuseRunIf(checkParameters(run));

  computeScales(run);
  placeBodies(run);
  buildBarycentricFrame(run);
  computeInitialDataValues(run);
  // The search reads and changes nothing the initial-data file holds, so it may run before
  // the file is written; its distances are checked with the rest.
  findClosestPair(run);
  // Before the first output file is opened: refuse results that overflowed, and an
  // initial-data file name (resolved now, once, and opened as it is) that would land on the
  // run's own files.
  refuseRunIf(checkResultsFinite(run));
  for (const std::string& note : contactNotes(run, findMassContacts(run))) writeNote(note);
  for (const std::string& note : keplerRoundingNotes(run)) writeNote(note);
  for (const std::string& note : pairOrbitNotes(run)) writeNote(note);
  // A strict run refuses its notes before it would ask for a name, or else before it writes.
  if (asksForName(run.initialDataFileName, arguments)) refuseNotedRun();
  ArgumentQueue queue{arguments};
  DataFileName dataFile;
  stopRunIfFailed(resolveDataFileName(run.initialDataFileName, queue, dataFile));
  // A console that failed at the question stops the run before any file is written.
  stopRunIfFailed(finishConsole());
  for (const std::string& note : unusedArgumentNotes(queue, dataFile)) writeNote(note);
  refuseRunIf(checkDataFileName(run, dataFile));
  refuseNotedRun();

  stopRunIfFailed(writeInitialData(run, dataFile.name));
  stopRunIfFailed(writeReport(run));
  // The console is finished before any output is put in place: a run whose console fails
  // changes no file.
  stopRunIfFailed(finishConsole());
  // Both files are complete: the initial-data file takes its name first, then the report.
  stopRunIfFailed(commitOutputs());
  return 0;
}
