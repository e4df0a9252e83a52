/*
 * Cuts the blank ' ' from a view's ends, returning a view into the same characters.
 */
#include "textio/blanks.h"

std::string_view trimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string_view trimTrailingBlanks(std::string_view text) {
  // When all are blanks, npos + 1 wraps to 0, giving an empty view.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}
