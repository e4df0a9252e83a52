#pragma once

#include <string>
#include <string_view>

#include "textio/status.h"

// What ends a line, on the console and in every file written: CR LF.
constexpr std::string_view kLineEnd = "\r\n";

// The console: standard output, record by record, and standard input for a question.
//
// The first character of every record controls the line and is not shown; every record starts
// a new line: CR LF goes before every record but the first of the run, and once more when the
// run ends, if any record was shown. A failure to write is kept and returned by finishConsole;
// later writes until then do nothing.

// Shows one record: " abc" shows "abc".
void showConsoleRecord(std::string_view record);

// Writes `text` as it stands (a question), after ending the line of the last record shown if
// it has not been ended yet, and flushes standard output.
void writeConsoleText(std::string_view text);

// Reads one line of standard input into `line`, without its line feed and a carriage return
// before it. Returns success, the end of the file when standard input ended before a line
// feed (`line` then holds the characters before the end, possibly none), or the failure to
// read. Characters past the first megabyte of a line are passed over.
[[nodiscard]] Status readConsoleLine(std::string& line);

// Ends the console's output: CR LF once more if a record was shown since the run began (or
// since the last finishConsole), then a flush. Returns the first failure to write standard
// output since then, if any, and forgets it.
[[nodiscard]] Status finishConsole();
