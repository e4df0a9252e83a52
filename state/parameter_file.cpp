#include "state/parameter_file.h"

#include <bit>
#include <cstdint>
#include <span>

#include "textio/number_text.h"

namespace {

LayoutString layoutOf(const ParameterRecord& record) {
  switch (record.kind) {
    case FieldKind::Integer:
      return kIntegerRecordLayout;
    case FieldKind::Real:
      return kRealRecordLayout;
    case FieldKind::Text:
      break;
  }
  return kTextRecordLayout;
}

FieldTarget targetOf(const ParameterRecord& record, Parameters& values) {
  FieldTarget target;
  if (record.integer != nullptr) target.integer = &(values.*record.integer);
  if (record.real != nullptr) target.real = &(values.*record.real);
  if (record.text != nullptr) {
    target.text = (values.*record.text).data();
    target.textLength = kNameLength;
  }
  return target;
}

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
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "5e-05 AU", "0.3"
std::string withUnit(double value, const char* unit) {
  std::string text = showReal(value);
  if (unit[0] != '\0') text += std::string(" ") + unit;
  return text;
}

}  // namespace

std::string quoteText(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      quoted += c;
    } else {
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 15];
    }
  }
  return quoted + "\"";
}

ParameterFileReport readParameterRecords(FileChannel& channel, Parameters& values) {
  ParameterFileReport report;
  for (const ParameterRecord& record : kParameterRecords) {
    const FieldTarget target = targetOf(record, values);
    FieldReport& field = report.fields[record.number - 1];
    const IoStatus status =
        readFixedRecord(channel, layoutOf(record), std::span(&target, 1), std::span(&field, 1));
    if (status == IoStatus::Ok) continue;
    report.failedRecord = record.number;
    if (channel.error.failed()) {
      report.stop = ReadStop::CannotRead;
      report.error = channel.error;
    } else if (status == IoStatus::EndOfFile && field.problem != FieldProblem::EndOfFileMark) {
      report.stop = ReadStop::FileEnds;
    } else {
      report.stop = ReadStop::Field;
    }
    break;
  }
  return report;
}

std::string describeReadStop(const ParameterFileReport& report, std::string_view fileName) {
  const ParameterRecord& record = kParameterRecords[report.failedRecord - 1];
  std::string line = "cannot read the parameter file " + std::string(fileName) + ": ";
  const std::string recordAndName = "record " + std::to_string(record.number) + ", " + record.name;
  switch (report.stop) {
    case ReadStop::FileEnds:
      return line + "the file ends before " + recordAndName + " (" + std::to_string(kRecordCount) +
             " records are needed)";
    case ReadStop::CannotRead:
      return line + recordAndName + ": " + describeIoReason(report.error);
    case ReadStop::Field:
    case ReadStop::None:
      break;
  }
  const FieldReport& field = report.fields[report.failedRecord - 1];
  return line + recordAndName + ", columns " + std::to_string(field.firstColumn) + "-" +
         std::to_string(field.lastColumn) + " hold " + quoteText(field.text) + ": " +
         describeProblem(field.problem);
}

std::vector<std::string> impliedDecimalNotes(const ParameterFileReport& report,
                                             const Parameters& values) {
  std::vector<std::string> notes;
  for (const ParameterRecord& record : kParameterRecords) {
    if (record.kind != FieldKind::Real) continue;
    if (report.failedRecord != 0 && record.number >= report.failedRecord) break;
    const std::string& digits = report.fields[record.number - 1].collected;
    if (digits.empty() || digits.find('.') != std::string::npos) continue;
    double meant = 0.0;
    if (convertRealText(digits, 0, meant) != IoStatus::Ok) continue;
    const double read = values.*record.real;
    if (std::bit_cast<uint64_t>(meant) == std::bit_cast<uint64_t>(read)) continue;  // "0"
    const FieldReport& field = report.fields[record.number - 1];
    std::string note = "parameter file record " + std::to_string(record.number) + ", " +
                       record.name + ", " + quoteText(trimmedField(field.text)) +
                       " has no decimal point and is read with five implied decimals as " +
                       withUnit(read, record.unit) + "; ";
    const std::string spelling = shortestRealFieldText(meant, record.width);
    if (spelling.empty()) {
      note += withUnit(meant, record.unit) + " cannot be written in its " +
              std::to_string(record.width) + " columns";
    } else {
      note += "write " + spelling + " for " + withUnit(meant, record.unit);
    }
    notes.push_back(note);
  }
  return notes;
}
