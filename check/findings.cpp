/*
 * Builds the text and the problem and warning lists of one check section. section, line and note
 * append to Findings::text, and every body line is indented two spaces, with line padding labels
 * to a shared column. ProblemGroup stores only the first five messages of a kind and counts every
 * one. moveInto appends those messages to a problem list and resets the group for reuse. The free
 * helpers format numbers, vectors and body names in fixed styles.
 */
#include "check/findings.h"

#include "check/text_number.h"

namespace {

constexpr int kLabelWidth = 28;
// Problems of one kind named one by one before "and n more".
constexpr int kListedProblems = 5;

}  // namespace

void Findings::section(std::string_view title) {
  text += "\n";
  text.append(title);
  text += "\n";
}

void Findings::line(std::string_view label, std::string_view value) {
  text += "  " + padRight(label, kLabelWidth);
  text.append(value);
  text += "\n";
}

void Findings::note(std::string_view line) {
  text += "  ";
  text.append(line);
  text += "\n";
}

void ProblemGroup::add(std::string message) {
  // count_ rises on every call, so size() includes problems added past the fifth even though their
  // text is dropped.
  if (++count_ <= kListedProblems) shown_.push_back(std::move(message));
}

void ProblemGroup::moveInto(std::vector<std::string>& problems) {
  for (std::string& message : shown_) problems.push_back(std::move(message));
  if (count_ > kListedProblems) {
    // For example, 8 problems added give 5 named messages, then "and 3 more like it".
    problems.push_back("and " + std::to_string(count_ - kListedProblems) + " more like it");
  }
  shown_.clear();
  count_ = 0;
}

std::string small(double value) { return formatScientific(value, 2); }

std::string threeSmall(const Vector& v) {
  return padLeft(small(v[0]), 9) + " " + padLeft(small(v[1]), 9) + " " + padLeft(small(v[2]), 9);
}

std::string threeValues(const Vector& v) {
  return formatScientific(v[0], 13) + "  " + formatScientific(v[1], 13) + "  " +
         formatScientific(v[2], 13);
}

std::string nearOne(double value) {
  const double d = value - 1.0;
  if (d == 0.0) return "1 exactly";
  return d > 0.0 ? "1 + " + small(d) : "1 - " + small(-d);
}

std::string bodyName(int body) { return "body " + std::to_string(body); }

std::string pairName(int first, int second) {
  return "bodies " + std::to_string(first) + " and " + std::to_string(second);
}

std::string axisName(int axis) { return std::string(1, static_cast<char>('x' + axis)); }
