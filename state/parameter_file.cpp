/*
 * Reads the parameter file's thirteen records in the order of kParameterRecords and turns what
 * each field held into messages. readParameterRecords fills a ParameterFileReport with one
 * FieldReport per record and stops at the first record that fails, noting which record and why.
 * describeReadStop and describeReadStopCause turn that stop into one line. parameterNotes looks
 * back over the fields read before the stop for values that were accepted but were probably not
 * meant. The notes and the stop message both need the report from the same read, together with the
 * Parameters that read filled.
 */
#include "state/parameter_file.h"

#include <bit>
#include <cstdint>
#include <span>

#include "textio/number_text.h"

namespace {

// Text that follows "hold ...:" in a stop message. None, and any value outside the enumeration,
// fall back to "not a number".
const char* describeProblem(FieldProblem problem) {
  switch (problem) {
    case FieldProblem::None:
    case FieldProblem::NotANumber:
      return "not a number";
    case FieldProblem::RealInInteger:
      return "a real in an integer field (write the whole number without a decimal point or "
             "exponent)";
    case FieldProblem::IntegerOutOfRange:
      return "outside the integers from -2147483648 to 2147483647";
    case FieldProblem::RealTooLarge:
      return "too large for a double";
    case FieldProblem::EndOfFileMark:
      return "an end-of-file mark (character 26)";
  }
  return "not a number";
}

// "    15  " -> "15"
std::string_view trimmedField(std::string_view text) {
  // Blanks and tabs are cut from both ends. A field of blanks only gives an empty view.
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

ParameterFileReport readParameterRecords(FileChannel& channel, Parameters& values) {
  ParameterFileReport report;
  for (const ParameterRecord& record : kParameterRecords) {
    const FieldTarget target = recordTarget(record, values);
    // Each record's report goes to its own slot, so the slot of the failed record keeps what its
    // field held for the message.
    FieldReport& field = report.fields[record.number - 1];
    const Status status =
        readFixedRecord(channel, recordLayout(record), std::span(&target, 1), std::span(&field, 1));
    if (status.ok()) continue;
    report.failedRecord = record.number;
    // A channel failure is tested first, so it wins over an end of file or a field problem
    // reported with it.
    if (channel.error.failed()) {
      report.stop = ReadStop::CannotRead;
      report.error = channel.error;
    } else if (status.atEnd() && field.problem != FieldProblem::EndOfFileMark) {
      report.stop = ReadStop::FileEnds;
    } else {
      report.stop = ReadStop::Field;
    }
    // Records after the failed one are not read: their parameters keep the values they had, and
    // their reports stay as they were.
    break;
  }
  return report;
}

std::string describeReadStop(const ParameterFileReport& report, std::string_view fileName) {
  return "cannot read the parameter file " + showName(fileName) + ": " +
         describeReadStopCause(report);
}

std::string describeReadStopCause(const ParameterFileReport& report) {
  // Needs failedRecord from 1 to 13, as a stopped read sets it.
  const ParameterRecord& record = kParameterRecords[report.failedRecord - 1];
  const std::string recordAndName = "record " + std::to_string(record.number) + ", " + record.name;
  switch (report.stop) {
    case ReadStop::FileEnds:
      return "the file ends before " + recordAndName + " (" + std::to_string(kRecordCount) +
             " records are needed)";
    case ReadStop::CannotRead:
      return recordAndName + ": " + report.error.cause();
    // A Field stop, and None, fall out of the switch to the field's columns, text and problem.
    case ReadStop::Field:
    case ReadStop::None:
      break;
  }
  const FieldReport& field = report.fields[report.failedRecord - 1];
  return recordAndName + ", columns " + std::to_string(field.firstColumn) + "-" +
         std::to_string(field.lastColumn) + " hold " + quoteText(field.text) + ": " +
         describeProblem(field.problem);
}

namespace {

// "parameter file record 4, semiMajorAxisAu"
std::string recordName(const ParameterRecord& record) {
  return "parameter file record " + std::to_string(record.number) + ", " + record.name;
}

// A value that does not stand in its columns: one that goes on past the field's last column,
// or one whose sign or digits begin in the label's last column.
std::string placementNote(const ParameterRecord& record, const FieldReport& field,
                          const Parameters& values) {
  const std::string columns = "columns " + std::to_string(field.firstColumn) + "-" +
                              std::to_string(lastValueColumn(record));
  // Overflow needs both text after the field and a non-blank last column: "1.98892D+3" then "0" is
  // one number cut in two, while a blank before the trailing text separates them.
  const bool fieldEndsInText = !field.text.empty() && field.text.back() != ' ';
  if (!field.after.empty() && fieldEndsInText) {
    return recordName(record) + ": the value goes on past column " +
           std::to_string(lastValueColumn(record)) + " (" + quoteText(trimmedField(field.text)) +
           " then " + quoteText(field.after) + "); only " + columns + " are read, giving " +
           shownValue(record, values);
  }
  // The character in column 59 counts only if it is a sign or digit and the field's first column
  // is not blank, so that the two read as one run of characters. Overflow is tested first, so a
  // record gets at most one placement note.
  const bool signOrDigit =
      field.before == '+' || field.before == '-' || (field.before >= '0' && field.before <= '9');
  if (signOrDigit && !field.text.empty() && field.text.front() != ' ') {
    return recordName(record) + ": the value seems to begin before column " +
           std::to_string(field.firstColumn) + " (column " +
           std::to_string(field.firstColumn - 1) + " holds " +
           quoteText(std::string(1, field.before)) + "); only " + columns +
           " are read, giving " + shownValue(record, values);
  }
  return {};
}

// A real field whose digits have no decimal point, and so carry five implied decimals, where
// that gives another value than the digits as written.
std::string impliedDecimalNote(const ParameterRecord& record, const FieldReport& field,
                               const Parameters& values) {
  if (record.kind() != FieldKind::Real) return {};
  const std::string& digits = field.collected;
  // A field with a decimal point, or with no collected digits, reads as written and gets no note.
  if (digits.empty() || digits.find('.') != std::string::npos) return {};
  double meant = 0.0;
  // The digits are converted again with no implied decimals to get the value as written. If that
  // conversion fails, there is nothing to compare.
  if (!convertRealText(digits, 0, meant)) return {};
  const double read = values.*record.real();
  if (std::bit_cast<uint64_t>(meant) == std::bit_cast<uint64_t>(read)) return {};  // "0"
  std::string note = recordName(record) + ", " + quoteText(trimmedField(field.text)) +
                     " has no decimal point and is read with five implied decimals as " +
                     showRealWithUnit(read, record.unit()) + "; ";
  // Either spelling is empty when its value cannot be written in the record's width, and the note
  // then leaves that suggestion out.
  const std::string meantSpelling = shortestRealFieldText(meant, record.width());
  const std::string readSpelling = shortestRealFieldText(read, record.width());
  if (!acceptsValue(record, meant)) {
    // The digits as written would be refused: the value read is probably the one meant.
    note += showRealWithUnit(meant, record.unit()) + " would be outside the valid range (" +
            validRangeText(record) + ")";
    if (!readSpelling.empty()) {
      note += "; write " + readSpelling + " to say " + showRealWithUnit(read, record.unit()) +
              " with a decimal point";
    }
    return note;
  }
  // With "5" in record 4, meant is 5 and read is 5e-05. Since 5 AU is accepted, the note offers
  // 5.0 and then 0.00005 to keep the value read.
  if (meantSpelling.empty()) {
    note += showRealWithUnit(meant, record.unit()) + " cannot be written in its " +
            std::to_string(record.width()) + " columns";
  } else {
    note += "write " + meantSpelling + " for " + showRealWithUnit(meant, record.unit());
  }
  if (!readSpelling.empty()) {
    note += ", or " + readSpelling + " to keep " + showRealWithUnit(read, record.unit());
  }
  return note;
}

}  // namespace

std::vector<std::string> parameterNotes(const ParameterFileReport& report,
                                        const Parameters& values) {
  std::vector<std::string> notes;
  for (const ParameterRecord& record : kParameterRecords) {
    // The failed record and those after it are left out: their fields did not give the values now
    // in `values`.
    if (report.failedRecord != 0 && record.number >= report.failedRecord) break;
    const FieldReport& field = report.fields[record.number - 1];
    for (const std::string& note :
         {placementNote(record, field, values), impliedDecimalNote(record, field, values)}) {
      if (!note.empty()) notes.push_back(note);
    }
  }
  return notes;
}
