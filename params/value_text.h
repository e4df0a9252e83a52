#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "state/parameter_table.h"
#include "state/parameters.h"
#include "textio/status.h"

// The VALUE of a NAME=VALUE argument, read as the user means it: "5" for semiMajorAxisAu is
// 5 AU (the parameter file then says "5.0", since the run would read the bare digits with five
// implied decimals). Each function returns success when the text is taken, or a refusal whose
// cause says why it is not, as the end of a sentence about the text: "\"5x\" is not a number
// (...)".

// A real: the whole text is an optional sign, digits with an optional decimal point (at least
// one digit), and an optional exponent [EeDd] sign? digits: "5", "-0.25", ".5", "1.98892e30",
// "1.98892D+30". The value is the double nearest the decimal number, by one correctly rounded
// conversion. Refused: any other text ("5x", " 5", "0x10"), "nan" and "inf", and a number
// beyond the doubles (one that would round to infinity or to zero). Leaves `value` unchanged
// when refused.
Status readRealText(std::string_view text, double& value);

// A real with an optional unit after its number, which may be apart from it by blanks:
// "30deg", "1 Msun", "1.5e8km", "5". The number is read as readRealText reads it (its decimal
// point first shifted where the unit asks) and converted into the record's unit as the
// record's units say (ValueUnit); `unit` gets the unit's name as the record spells it ("deg"),
// "" when none was given.
// Refused: a unit the record does not take, and a value the conversion takes beyond the
// doubles. Leaves `value` and `unit` unchanged when refused.
Status readRealValueText(const ParameterRecord& record, std::string_view text, double& value,
                         std::string& unit);

// An integer: an optional sign and decimal digits, nothing else, from -2147483648 to
// 2147483647. Leaves `value` unchanged when refused.
Status readIntegerText(std::string_view text, int32_t& value);

// A name for record 12: 1 to 12 printable ASCII characters (blanks inside are kept), neither
// starting nor ending with a blank, which the run would drop when it reads the name.
Status checkFileNameText(std::string_view text);

// Reads `text` by the record's kind into its parameter in `values` (a name blank-padded to 12
// characters; a real with its unit, as readRealValueText reads it). Returns success or why the
// text is refused, as above; `values` is unchanged then.
Status readValueText(const ParameterRecord& record, std::string_view text, Parameters& values);
