/*
 * Picks the initial-data file's name from record 12, then the command-line arguments, then the
 * console, in that order, and reports which of them supplied it.
 */
#include "run/data_file_name.h"

#include "textio/blanks.h"
#include "textio/console.h"
#include "textio/status.h"

namespace {

constexpr int kDataChannel = 5;

}  // namespace

Status resolveDataFileName(const Name12& record12, ArgumentQueue& arguments,
                           DataFileName& resolved) {
  resolved = DataFileName{nameOf(record12), NameSource::Record12, 0};
  if (!resolved.name.empty()) return {};

  // Blank arguments are consumed too. next is advanced before it is stored, so the first argument
  // is recorded as position 1.
  while (arguments.next < arguments.arguments.size()) {
    const std::string& argument = arguments.arguments[arguments.next++];
    if (trimBlanks(argument).empty()) continue;  // names no file, like a blank field
    resolved = DataFileName{argument, NameSource::Argument, static_cast<int>(arguments.next)};
    return {};
  }

  const std::string question = "File name missing or blank - please enter file name\r\nUNIT " +
                               std::to_string(kDataChannel) + "? ";
  // A blank answer asks again. A name on the last line before standard input ends is still taken,
  // because the name is checked before atEnd.
  for (;;) {
    writeConsoleText(question);
    std::string answer;
    const Status read = readConsoleLine(answer);
    if (read.failed()) return read;
    resolved = DataFileName{std::string(trimBlanks(answer)), NameSource::Console, 0};
    if (!resolved.name.empty()) return {};
    if (read.atEnd()) {
      return Status::refusal("no file name for unit " + std::to_string(kDataChannel) +
                             ": standard input ended");
    }
  }
}

std::string describeNameSource(const DataFileName& name) {
  switch (name.source) {
    case NameSource::Record12:
      return "parameter file record 12, initialDataFileName,";
    case NameSource::Argument:
      return "command-line argument " + std::to_string(name.argument);
    case NameSource::Console:
      return "the answer at the console";
  }
  // This is reached only for a value outside the three enumerators.
  return {};
}
