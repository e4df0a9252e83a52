/*
 * Turns Parameters into parameter-file text, and checks that text by reading it back as the run
 * does. formatValueText gives each field's text. formatParameterRecord pads the label with dots to
 * kLabelColumns and appends that text, and formatParameterFile joins the records, collecting a
 * refusal for each real that no field text gives back. readBackProblems parses text record by
 * record with convertFixedRecord, compares every value bit for bit with the values meant, and adds
 * the run's notes as refusals. nearestFittingText finds a rounded value to offer when a real does
 * not fit its field.
 */
#include "params/parameter_writer.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <span>
#include <system_error>

#include "state/parameter_file.h"
#include "textio/blanks.h"
#include "textio/fixed_field.h"
#include "textio/number_text.h"

namespace {

// A value near `value`, rounded to fewer significant digits, whose text fits `width` columns,
// in that text; the most digits that fit win. Empty when not even one digit fits.
std::string nearestFittingText(double value, int width) {
  // Tries 16 significant digits down to 1. Each pass rounds the value by printing it in scientific
  // form and reading that text back, then asks shortestRealFieldText for a text of the rounded
  // double. The first text that fits, the one with the most digits, is returned.
  for (int digits = 16; digits >= 1; --digits) {
    char buffer[64];
    // 1.2345678901234567 with 10 digits -> "1.234567890e+00"
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value,
                                       std::chars_format::scientific, digits - 1);
    // A digit count whose text cannot be printed or read back is skipped, and the loop goes on to
    // fewer digits.
    if (written.ec != std::errc()) continue;
    double rounded = 0.0;
    if (readDecimalDouble(std::string_view(buffer, written.ptr), rounded) != DecimalRead::Ok) {
      continue;
    }
    const std::string text = shortestRealFieldText(rounded, width);
    if (!text.empty()) return text;
  }
  return {};
}

bool sameValue(const ParameterRecord& record, const Parameters& a, const Parameters& b) {
  switch (record.kind()) {
    case FieldKind::Integer:
      return a.*record.integer() == b.*record.integer();
    case FieldKind::Real:
      // Bit patterns are compared instead of using ==, so 0.0 and -0.0 count as different, and a
      // NaN matches a NaN with the same bits.
      return std::bit_cast<uint64_t>(a.*record.real()) == std::bit_cast<uint64_t>(b.*record.real());
    case FieldKind::Text:
      break;
  }
  // Names are compared in full, padding included, so a difference in trailing blanks counts.
  return a.*record.text() == b.*record.text();
}

// The value exactly as `values` holds it, for a read-back that differs: "8", "5.2" (no unit),
// "\"ring8.dat   \"" (the name with its padding).
std::string heldValue(const ParameterRecord& record, const Parameters& values) {
  switch (record.kind()) {
    case FieldKind::Integer:
      return std::to_string(values.*record.integer());
    case FieldKind::Real:
      return showReal(values.*record.real());
    case FieldKind::Text:
      break;
  }
  const Name12& name = values.*record.text();
  // The name is quoted with its padding, so a difference in trailing blanks shows in the message.
  return quoteText(nameText(name));
}

}  // namespace

std::string formatParameterRecord(const ParameterRecord& record, std::string_view valueText) {
  std::string line = record.label;
  // resize pads the label with dots, so the value text begins right after column kLabelColumns.
  line.resize(kLabelColumns, '.');
  line += valueText;
  return line;
}

std::string formatValueText(const ParameterRecord& record, const Parameters& values) {
  switch (record.kind()) {
    case FieldKind::Integer:
      return std::to_string(values.*record.integer());
    case FieldKind::Real:
      return shortestRealFieldText(values.*record.real(), record.width());
    case FieldKind::Text:
      break;
  }
  // Only trailing blanks are dropped; leading blanks stay part of the name.
  return std::string(trimTrailingBlanks(nameText(values.*record.text())));
}

ParameterFileText formatParameterFile(const Parameters& values) {
  ParameterFileText file;
  for (const ParameterRecord& record : kParameterRecords) {
    const std::string valueText = formatValueText(record, values);
    // Only a real can give an empty text here. Its record is left out of file.text, which is why
    // the text is complete only when problems is empty.
    if (record.kind() == FieldKind::Real && valueText.empty()) {
      const double value = values.*record.real();
      std::string problem = std::string(record.name) + " " + showReal(value) +
                            ": no text of at most " + std::to_string(record.width()) +
                            " characters reads back as this double";
      const std::string nearby = nearestFittingText(value, record.width());
      if (!nearby.empty()) problem += "; write a value with fewer digits, such as " + nearby;
      file.problems.push_back(Status::refusal(std::move(problem)));
      continue;
    }
    file.text += formatParameterRecord(record, valueText);
    file.text += '\n';
  }
  return file;
}

Refusals readBackProblems(std::string_view text, const Parameters& values) {
  Refusals problems;
  ParameterFileReport report;
  Parameters read;
  for (const ParameterRecord& record : kParameterRecords) {
    const std::string recordName = "record " + std::to_string(record.number) + ", " + record.name;
    // Each record must end with a line feed. Without one, this record is reported missing and
    // reading stops, because no later record can be found.
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      problems.push_back(Status::refusal(recordName + ", is missing"));
      return problems;
    }
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);

    // The target points into read, so convertFixedRecord stores the value there and the field's
    // text in report.fields.
    const FieldTarget target = recordTarget(record, read);
    FieldReport& field = report.fields[record.number - 1];
    if (!convertFixedRecord(line, recordLayout(record), std::span(&target, 1), std::span(&field, 1))
             .ok()) {
      problems.push_back(
          Status::refusal(recordName + ", " + quoteText(field.text) + " does not convert"));
      // Reading stops at the first record that does not convert, since the values after it are
      // never read.
      return problems;
    }
    if (!sameValue(record, read, values)) {
      problems.push_back(Status::refusal(recordName + ", reads back as " + heldValue(record, read) +
                                         " instead of " + heldValue(record, values)));
    }
  }
  // The run's notes on the values read back become refusals, because a file that is written must
  // read back without notes.
  for (std::string& note : parameterNotes(report, read)) {
    problems.push_back(Status::refusal(std::move(note)));
  }
  return problems;
}

std::string nearestFieldText(const ParameterRecord& record, double value) {
  return nearestFittingText(value, record.width());
}
