#pragma once

#include <string_view>

// "  ring8.dat  " -> "ring8.dat": `text` without the blanks at either end ("" when it is all
// blanks). Only the blank ' ' counts; a tab or another control character is kept.
std::string_view trimBlanks(std::string_view text);

// "ring8.dat   " -> "ring8.dat": `text` without the blanks at its end.
std::string_view trimTrailingBlanks(std::string_view text);
