/*
 * Matches parameter names typed on the command line against kParameterRecords, ignoring ASCII
 * case, and offers names for a misspelled one. findParameterAnyCase looks for an exact match.
 * similarParameters keeps the names with the smallest editDistance within a limit set by the typed
 * name's length, and falls back to a substring search. suggestParameters turns that list into the
 * sentence the tool prints.
 */
#include "params/parameter_names.h"

#include <algorithm>
#include <vector>

namespace {

// Only ASCII A to Z are lowered, whatever the locale; every other byte passes through unchanged.
char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = lowerCase(c);
  return lower;
}

}  // namespace

const ParameterRecord* findParameterAnyCase(std::string_view name) {
  const std::string lower = lowerCase(name);
  for (const ParameterRecord& record : kParameterRecords) {
    if (lowerCase(record.name) == lower) return &record;
  }
  return nullptr;
}

int editDistance(std::string_view a, std::string_view b) {
  // The optimal string alignment distance, by rows of the usual table: row[j] is the distance
  // between the first i characters of a and the first j of b.
  const std::string x = lowerCase(a);
  const std::string y = lowerCase(b);
  // Three rows of the table are kept: before holds row i - 2, previous holds row i - 1, and row is
  // the one being filled.
  std::vector<int> before(y.size() + 1);
  std::vector<int> previous(y.size() + 1);
  std::vector<int> row(y.size() + 1);
  for (size_t j = 0; j <= y.size(); ++j) previous[j] = static_cast<int>(j);
  for (size_t i = 1; i <= x.size(); ++i) {
    row[0] = static_cast<int>(i);
    for (size_t j = 1; j <= y.size(); ++j) {
      const int replace = previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
      row[j] = std::min({previous[j] + 1, row[j - 1] + 1, replace});
      // Two neighbouring characters swapped count as one edit, so "mass" and "msas" are at
      // distance 1, not 2.
      if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1]) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    // The swaps shift before and previous along by one row. The old before becomes the scratch
    // row, and each of its entries is written again before it is read.
    before.swap(previous);
    previous.swap(row);
  }
  // When a is empty the loop never runs, and previous still holds 0 to |b|, so the distance is b's
  // length.
  return previous[y.size()];
}

std::vector<const ParameterRecord*> similarParameters(std::string_view name) {
  // The allowed distance is a third of the length, between 1 and 3: "dnsity" (6 characters) allows
  // 2, "mas" allows 1, and 12 characters or more allow 3.
  const int allowed = std::clamp(static_cast<int>(name.size()) / 3, 1, 3);
  // nearest starts one above the limit, so only names within it are kept. A strictly smaller
  // distance clears the list, and an equal one joins it, so ties stay in record order.
  int nearest = allowed + 1;
  std::vector<const ParameterRecord*> similar;
  for (const ParameterRecord& record : kParameterRecords) {
    const int distance = editDistance(name, record.name);
    if (distance < nearest) {
      nearest = distance;
      similar.clear();
    }
    if (distance == nearest) similar.push_back(&record);
  }
  // The substring search runs only when no name is near and the typed name has at least four
  // characters.
  if (!similar.empty() || name.size() < 4) return similar;
  const std::string lower = lowerCase(name);
  for (const ParameterRecord& record : kParameterRecords) {
    if (lowerCase(record.name).find(lower) != std::string::npos) similar.push_back(&record);
  }
  return similar;
}

std::string suggestParameters(std::string_view name) {
  const std::vector<const ParameterRecord*> similar = similarParameters(name);
  if (similar.empty()) return "";
  std::string text = "did you mean ";
  for (size_t k = 0; k < similar.size(); ++k) {
    // Names are joined by ", " with " or " before the last one: "a, b or c".
    if (k > 0) text += k + 1 == similar.size() ? " or " : ", ";
    text += similar[k]->name;
  }
  return text + "?";
}
