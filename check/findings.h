#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "check/physics.h"

// What one section of the check found: its lines of the summary, and the problems (which make
// the file inconsistent) and warnings (worth knowing, not wrong) it adds. The sections are
// independent functions that each return their Findings; formatSummary joins them.
struct Findings {
  std::string text;                   // the section's lines, title first, each ending in "\n"
  std::vector<std::string> problems;  // in the order found
  std::vector<std::string> warnings;

  // A blank line and the title.
  void section(std::string_view title);
  // "  label" padded to the value's column, then the value.
  void line(std::string_view label, std::string_view value);
  // "  text".
  void note(std::string_view text);
  void problem(std::string message) { problems.push_back(std::move(message)); }
  void warn(std::string message) { warnings.push_back(std::move(message)); }
};

// Problems of one kind: the first few named, the rest counted.
class ProblemGroup {
 public:
  void add(std::string message);
  bool empty() const { return count_ == 0; }
  int size() const { return count_; }  // problems added, named or counted
  // Moves the named problems, and "and n more like it", to the end of `problems`.
  void moveInto(std::vector<std::string>& problems);

 private:
  std::vector<std::string> shown_;
  int count_ = 0;
};

// Deviations and tolerances: two digits, "1.3e-13".
std::string small(double value);
// Three of them in columns of 9.
std::string threeSmall(const Vector& v);
// Three values with 13 digits.
std::string threeValues(const Vector& v);
// "1 - 1.1e-16", "1 + 2.2e-16" or "1 exactly".
std::string nearOne(double value);
std::string bodyName(int body);
std::string pairName(int first, int second);  // "bodies 2 and 3"
std::string axisName(int axis);               // 0, 1, 2 -> "x", "y", "z"
