#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "state/parameter_table.h"

// The parameters' names as a user types them on the command line: in any case, and now and
// then misspelled.

// The record whose name is `name` in any case ("semimajoraxisau" -> semiMajorAxisAu), or
// nullptr. No two names differ in case alone.
const ParameterRecord* findParameterAnyCase(std::string_view name);

// The edit distance between `a` and `b` regardless of case: the fewest insertions, deletions,
// replacements of one character, or swaps of two neighbours, that make one the other.
int editDistance(std::string_view a, std::string_view b);

// The names `name` was probably meant to be, in record order: those nearest to it by edit
// distance, when that is at most a third of its length (at least 1, at most 3); or else every
// name that holds it, in any case, when it has four characters or more ("density" ->
// bodyDensity, "mass" -> totalMass, centralMassFraction). Empty when none is near.
std::vector<const ParameterRecord*> similarParameters(std::string_view name);

// "did you mean bodyDensity?", "did you mean totalMass or centralMassFraction?" after a
// sentence: the suggestions for `name`, or "" when there are none.
std::string suggestParameters(std::string_view name);
