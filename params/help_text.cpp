/*
 * Builds the --help text of kelvara4-params. helpText joins a fixed usage and options text, a
 * paragraph from baseText on where records not named take their values, a table of every parameter
 * in kParameterRecords, and a fixed exit-status text. The Base decides both that paragraph and the
 * last column of the table, so after --from the table shows that file's values. The raw strings
 * keep their line breaks as written, so the printed layout is the layout in the source.
 */
#include "params/help_text.h"

#include <algorithm>

#include "params/parameter_writer.h"
#include "state/parameter_table.h"

namespace {

// "Kind, unit" column of the help: "real, kg", "integer", "name".
std::string kindAndUnit(const ParameterRecord& record) {
  // Integer and real records return inside the switch. A text record breaks out and takes the
  // final return, "name".
  switch (record.kind()) {
    case FieldKind::Integer:
      return "integer";
    case FieldKind::Real:
      // A unit that is an empty C string gives plain "real"; otherwise the unit follows a comma,
      // as in "real, kg".
      return record.unit()[0] == '\0' ? "real" : std::string("real, ") + record.unit();
    case FieldKind::Text:
      break;
  }
  return "name";
}

// The parameters' table of the help, one line each, with the base's values:
//   "   4  semiMajorAxisAu      real, AU       above 0               5.2"
std::string parameterTable(const Parameters& base) {
  // These widths set the table's columns for name, kind and unit, and valid values. The number
  // column and the value column are laid out separately below.
  constexpr size_t kNameWidth = 21;
  constexpr size_t kKindWidth = 15;
  constexpr size_t kRangeWidth = 22;
  // cell pads with blanks up to the width but never cuts, so a longer text pushes the rest of its
  // line to the right.
  auto cell = [](std::string text, size_t width) {
    text.resize(std::max(text.size(), width), ' ');
    return text;
  };
  // The header goes through the same cell widths as the rows, so each heading lines up with its
  // column.
  std::string table = "   #  " + cell("NAME", kNameWidth) + cell("kind, unit", kKindWidth) +
                      cell("valid values", kRangeWidth) + "when not named\n";
  for (const ParameterRecord& record : kParameterRecords) {
    // A text record shows its character count instead of validRangeText: a width of 12 gives "1 to
    // 12 characters". Any other empty range shows as "any".
    std::string range = validRangeText(record);
    if (record.kind() == FieldKind::Text)
      range = "1 to " + std::to_string(record.width()) + " characters";
    if (range.empty()) range = "any";
    std::string value = formatValueText(record, base);
    // formatValueText returns an empty text both for a blank name and for a real that no field
    // text gives back. In either case the table shows "(blank)".
    if (value.empty()) value = "(blank)";
    // The record number is right-aligned in four columns, so 4 becomes "   4" and 12 becomes "
    // 12".
    const std::string number = std::to_string(record.number);
    table += std::string(4 - number.size(), ' ') + number + "  " + cell(record.name, kNameWidth) +
             cell(kindAndUnit(record), kKindWidth) + cell(range, kRangeWidth) + value + "\n";
  }
  return table;
}

// Where the help says the values of the records not named come from.
std::string baseText(const Base& base) {
  // When the base is not the shipped example, the paragraph names the file its values were read
  // from, base.path. It also says the override file is not read.
  if (!base.shipped) {
    return "Records not named take the values kelvara4 reads from " + base.path +
           " (the override file\nfile_okf.dat is not read).\n";
  }
  // For the shipped example, this paragraph describes how its bodies are placed. It also says how
  // to get bodies on one orbit, or how to start from a file of the user's own.
  return "Records not named take the values of the shipped example " +
         std::string(kShippedExample) + R"(,
built into the tool: eight bodies, each at the pericentre of its own copy of one orbit
(5.2 AU, e = 0.05), each copy turned about z by turnFactor x 2 pi/N and tilted about x by
tiltFactor x 2 pi/N against the one before, and all inclined by 0.1 rad. For bodies on one
orbit, name turnFactor=0 tiltFactor=0 (layoutMode=4 spreads them along it), or start from a
file of yours with --from FILE; kelvara4-params --from FILE --help shows its values here.
A file written without --from says so in a note on standard error.
)";
}

}  // namespace

// The pieces are joined in a fixed order: usage and options, units, the base paragraph, the
// parameter table filled from base.values, then exit status and where to read more.
std::string helpText(const Base& base) {
  return std::string(R"(Usage: kelvara4-params [--from FILE] [--round] [NAME=VALUE ...] [-o FILE]
       kelvara4-params --explain [--strict] [FILE]
       kelvara4-params [--from FILE] --help | --version

Writes a parameter file for kelvara4: thirteen records, each the parameter's label padded
with dots to column 59 and its value from column 60, lines ended by LF. The records named
take the values given; the others those of the base (below). The values are checked as
kelvara4 checks them, and written so that kelvara4 reads back exactly the values given,
without notes; when that cannot be, nothing is written.

  NAME=VALUE        a parameter and its value as meant: semiMajorAxisAu=5 is 5 AU, written
                    5.0 (kelvara4 reads digits without a decimal point with five implied
                    decimals). NAME matches in any case. A real is a decimal number (5,
                    -0.25, 1.98892e30 or 1.98892D+30), optionally followed by a unit (see
                    Units), written in the shortest text that reads back as the same double
                    in its 11 columns; an integer is a whole number from -2147483648 to
                    2147483647; the file name has 1 to 12 printable characters, without a
                    blank at either end.
  --from FILE       take the records not named from FILE, read as kelvara4 reads it; a
                    file kelvara4 cannot read to its thirteenth record is refused with its
                    message, and its notes are shown
  --round           write a real that no text of its 11 columns gives back exactly as the
                    nearest text that fits, and show that text and its relative difference
                    on standard error; without --round such a value is refused, and the
                    message gives that text
  -o FILE           write to FILE, whole or not at all: a refused value or a failed write
                    leaves FILE as it was (default: standard output)
  --explain [FILE]  show how kelvara4 reads FILE (default: Kelvara4.dat): a table of the
                    records read, each with its number, parameter, columns, the text in them
                    and the value read with its unit; then kelvara4's notes, the values it
                    refuses, or where its read stops. FILE is only read; the override file
                    file_okf.dat is not.
  --strict          with --explain: fail (status 1) when kelvara4 gives notes on FILE's
                    records, as kelvara4 --strict refuses the run (what a run finds only once
                    it computes, such as bodies at one place, kelvara4 --strict refuses itself)
  --help            this text; after --from FILE, with FILE's values in the table
  --version         the program's version

Units: a real may be given in the unit of its record or in another, converted into the
record's unit before it is written (unit names match in any case; a blank may separate
number and unit when the argument is quoted):
  totalMass         kg; Msun: x 1.98892e30 kg, the solar mass of the shipped example
  semiMajorAxisAu   AU; m: / 149597870691 m, kelvara4's astronomical unit; km: x 1000 m
  inclinationAngle  rad; deg: x pi/180 (30deg = 0.5235987755982988 rad, as Python's
                    math.radians gives it, which needs --round to fit 11 columns)
  bodyDensity       kg/m^3 (kg/m3); g/cm^3 (g/cm3): x 1000 kg/m^3
The other reals take no unit: turnFactor and tiltFactor count multiples of 2 pi/N.

)") + baseText(base) +
         "\nParameters (the last column holds the values records not named take):\n" +
         parameterTable(base.values) +
         R"(
Exit status:
  0  the file was written; with --explain: kelvara4 reads FILE to its end and accepts the
     values (notes, when there are any, are shown and leave the status 0 but with --strict)
  1  a value was refused, the file of --from cannot be read as kelvara4 reads it, or the
     file could not be written: nothing was written; with --explain: FILE cannot be read,
     or kelvara4 stops reading it or refuses its values (or, with --strict, notes them)
  2  the command line is wrong: an unknown option or NAME (the nearest names are
     suggested), a NAME given twice, an argument that is not NAME=VALUE, -o or --from
     without FILE
Every failure is told on standard error, each line after "kelvara4-params: ", and so are
notes and roundings.

README.md (installed in share/doc/kelvara4/) and the manual page kelvara4-params(1)
describe the parameter file, its records and what kelvara4 refuses.
)";
}
