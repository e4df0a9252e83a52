#pragma once

#include <string>
#include <vector>

#include "textio/status.h"

// Ends the run early with exit status 1: removes the temporary files of outputs not yet
// committed (so every earlier output stays as it was), ends the console's output, and writes
// each line to standard error behind "kelvara4: ", after the notes held back by a strict run
// (each behind "kelvara4: run refused (--strict): "). The one place where the program ends
// before its run sequence returns; only the run sequence calls it.
[[noreturn]] void stopRun(const std::vector<std::string>& lines);

// stopRun with the one line that describes `error`, when it is a failure; returns otherwise.
void stopRunIfFailed(const Status& error);

// stopRun with each refusal's cause behind "run refused: " when there is any; returns
// otherwise.
void refuseRunIf(const Refusals& refusals);

// Writes "kelvara4: note: " and `note` as one line to standard error: a run that goes on, but
// probably not as the user meant. In a strict run the note is held back instead, to end the
// run as a refusal at the next stop (refuseNotedRun or any other).
void writeNote(const std::string& note);

// Makes the run strict (kelvara4 --strict): every note after this ends the run as a refusal,
// with the note's own words, before any file is created or changed.
void makeNotesRefusals();

// stopRun when a strict run has held back a note; returns otherwise.
void refuseNotedRun();

// Writes "kelvara4: " and `line` as one line to standard error, escaped as escapeText does:
// nothing in it can end the line early or forge another.
void writeStandardError(const std::string& line);
