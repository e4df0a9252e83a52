/*
 * Builds the text that --explain prints for one read of a parameter file: a table of the records
 * read, then either where the read stopped or the run's notes and refusals, and a closing verdict
 * line. explainParameterRead expects the report and values as readParameterRecords left them. It
 * collects every row, header included, before formatting any of them, so each column's width comes
 * from its widest cell. The stops, refused and noted flags are set next to the text, so a caller
 * can choose an exit status without parsing the text.
 */
#include "params/explanation.h"

#include <algorithm>
#include <array>
#include <vector>

#include "params/own_files.h"
#include "state/parameter_table.h"
#include "textio/blanks.h"
#include "textio/status.h"

namespace {

// The value read with its unit, as the table shows it: "8", "5.2 AU", "\"ring8.dat\"", and
// "(blank)" for a blank name.
std::string tableValue(const ParameterRecord& record, const Parameters& values) {
  // An empty name would leave the cell empty, so a blank text record shows "(blank)" instead;
  // every other value goes to shownValue.
  if (record.kind() == FieldKind::Text && nameOf(values.*record.text()).empty()) {
    return "(blank)";
  }
  return shownValue(record, values);
}

// One row of the table, its cells left-aligned in columns of the given widths and the number
// right-aligned: {"1", "orbiterCount", ...} -> " 1  orbiterCount         60-71    ..."
using Row = std::array<std::string, 5>;

std::string formatRow(const Row& row, const std::array<size_t, 5>& widths) {
  // The first cell is right-aligned by padding it with the width minus its size; the min keeps
  // that subtraction from wrapping when the cell is wider than its width. For example, width 2 and
  // "1" give " 1".
  std::string line(widths[0] - std::min(widths[0], row[0].size()), ' ');
  line += row[0];
  // Later cells are padded to their width, except the last. The widths explainParameterRead passes
  // are maxima over all rows, so each width is at least its cell's size.
  for (size_t cell = 1; cell < row.size(); ++cell) {
    line += "  ";
    line += row[cell];
    // No blanks after the last cell.
    if (cell + 1 < row.size()) line.append(widths[cell] - row[cell].size(), ' ');
  }
  return line + "\n";
}

}  // namespace

Explanation explainParameterRead(std::string_view fileName, const ParameterFileReport& report,
                                 const Parameters& values) {
  Explanation explanation;
  // On a stopped read, rows cover records 1 to failedRecord - 1: failedRecord 5 gives four rows.
  const int recordsRead = report.complete() ? kRecordCount : report.failedRecord - 1;

  // The header is an ordinary row, so its headings count when the column widths are taken.
  std::vector<Row> rows = {{"#", "parameter", "columns", "text in the columns", "value read"}};
  for (int number = 1; number <= recordsRead; ++number) {
    // Record numbers start at 1, while kParameterRecords and report.fields are indexed from 0.
    const ParameterRecord& record = kParameterRecords[number - 1];
    const FieldReport& field = report.fields[number - 1];
    rows.push_back(
        {std::to_string(number), record.name,
         std::to_string(kFirstValueColumn) + "-" + std::to_string(lastValueColumn(record)),
         quoteText(field.text), tableValue(record, values)});
  }
  // Only the first width starts at 2; the others start at 0. The loop below raises each width to
  // its widest cell.
  std::array<size_t, 5> widths{2};  // record numbers up to 13, right-aligned
  for (const Row& row : rows) {
    for (size_t cell = 0; cell < row.size(); ++cell) {
      widths[cell] = std::max(widths[cell], row[cell].size());
    }
  }
  std::string& text = explanation.text;
  text = showName(fileName) + ", as kelvara4 reads it:\n\n";
  for (const Row& row : rows) text += formatRow(row, widths);
  text += "\n";

  if (!report.complete()) {
    // A run whose read stops gives no notes and checks no value: it says where it stopped.
    explanation.stops = true;
    text += describeReadStop(report, fileName) + "\n";
    text += "kelvara4 stops reading at record " + std::to_string(report.failedRecord) +
            ": it writes the read-error record and no initial-data file, and exits with "
            "status 1.\n";
    // On this path noted and refused stay false, so a caller sees only stops.
    return explanation;
  }

  const std::vector<std::string> notes = parameterNotes(report, values);
  // Refusals from checkParameters come first, then those for record 12's name. That name is
  // trimmed of blanks first, so padding does not hide a name that matches one of the run's own
  // files.
  Refusals refusals = checkParameters(values);
  const Name12& name = values.initialDataFileName;
  const std::string_view dataFileName = trimBlanks(nameText(name));
  for (const Status& refusal : checkRecord12Name(dataFileName)) refusals.push_back(refusal);
  explanation.noted = !notes.empty();
  explanation.refused = !refusals.empty();

  for (const std::string& note : notes) text += "note: " + note + "\n";
  for (const Status& refusal : refusals) text += "run refused: " + refusal.cause() + "\n";
  // A blank record 12 is neither a note nor a refusal; this line only says where the name comes
  // from instead.
  if (dataFileName.empty()) {
    text +=
        "record 12 is blank: kelvara4 takes the initial-data file's name from its first "
        "command-line argument, or asks for it.\n";
  }
  // Refusal outranks notes in the verdict: a file with both gets the refusal line.
  if (explanation.refused) {
    text +=
        "kelvara4 reads all 13 records but refuses the values: it writes no file and exits "
        "with status 1.\n";
  } else if (explanation.noted) {
    text += "kelvara4 reads all 13 records and accepts the values, with the notes above.\n";
  } else {
    text += "kelvara4 reads all 13 records and accepts the values, without notes.\n";
  }
  return explanation;
}
