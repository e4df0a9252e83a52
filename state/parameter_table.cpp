/*
 * Builds the table of the thirteen parameter-file records and the functions that read it. Each
 * record combines a layout that skips the label, a ValidRange and, for a real with a unit, its
 * list of units. The reader places each field's value in Parameters through recordLayout and
 * recordTarget. The checks and messages apply acceptsValue, validRangeText, showReal and
 * shownValue to the same table, so a record's range and unit are stated once. Records are found by
 * position, by name, or by the Parameters member they fill.
 */
#include "state/parameter_table.h"

#include <charconv>
#include <cmath>

#include "state/constants.h"
#include "textio/status.h"

namespace {

// {59X, I12}, {59X, D11.5}, {59X, A12}: the label skipped, then the value's field.
constexpr std::array<LayoutItem, 2> integerColumns() {
  // The skip item's width is kLabelColumns, so every field begins in column 60.
  return {{{LayoutItem::Kind::Skip, kLabelColumns, 0},
           {LayoutItem::Kind::Integer, kParameterIntegerWidth, 0}}};
}
constexpr std::array<LayoutItem, 2> realColumns() {
  // Only the real field carries a third value, its five implied decimals.
  return {{{LayoutItem::Kind::Skip, kLabelColumns, 0},
           {LayoutItem::Kind::Real, kParameterRealWidth, kParameterRealDecimals}}};
}
constexpr std::array<LayoutItem, 2> textColumns() {
  return {{{LayoutItem::Kind::Skip, kLabelColumns, 0},
           {LayoutItem::Kind::Text, kParameterTextWidth, 0}}};
}

// Without bounds, a real need only be finite and an integer takes any value.
constexpr ValidRange kAnyValue{};
// above leaves the top open. fromTo keeps both ends: fromTo(0, 1) accepts 0 and 1. between
// excludes both ends: between(-1, 1) refuses -1 and 1.
constexpr ValidRange above(double low) { return {Bound::Exclusive, low, Bound::None, 0.0}; }
constexpr ValidRange fromTo(double low, double high) {
  return {Bound::Inclusive, low, Bound::Inclusive, high};
}
constexpr ValidRange between(double low, double high) {
  return {Bound::Exclusive, low, Bound::Exclusive, high};
}

// The units values may be typed in, record by record, each record's own first.
constexpr ValueUnit kMassUnits[] = {
    {"kg", "", 0, 1.0, 1.0, ""},
    {"Msun", "", 0, kSolarMassKg, 1.0, "1 Msun = 1.98892e30 kg"},
};
// Metres are divided by the astronomical unit, so 149597870691 m gives 1 AU. For km the decimal
// point moves three places first, so 1.5 km becomes 1500 before that division.
constexpr ValueUnit kLengthUnits[] = {
    {"AU", "", 0, 1.0, 1.0, ""},
    {"m", "", 0, 1.0, kAstroUnit, "1 AU = 149597870691 m"},
    {"km", "", 3, 1.0, kAstroUnit, ""},
};
constexpr ValueUnit kAngleUnits[] = {
    {"rad", "", 0, 1.0, 1.0, ""},
    // 30deg -> 30 x (pi / 180) = 0.5235987755982988, as Python's math.radians gives it.
    {"deg", "\u00b0", 0, kPi / 180.0, 1.0, ""},
};
// g/cm^3 needs only the shift: 2.5 g/cm^3 is read as 2500 kg/m^3, with factor and divisor 1.
constexpr ValueUnit kDensityUnits[] = {
    {"kg/m^3", "kg/m3", 0, 1.0, 1.0, ""},
    {"g/cm^3", "g/cm3", 3, 1.0, 1.0, ""},
};

// An integer record has no units and counts nothing. Its kind comes from the int32_t member it
// points to.
constexpr ParameterRecord integerRecord(int number, const char* name, const char* label,
                                        const char* meaning, const char* refusedAs,
                                        int32_t Parameters::*field, ValidRange range) {
  return {number, name, label, meaning, refusedAs, field, integerColumns(), range, {}, ""};
}

// A real record; `units`, its own unit first, of a record with a unit; `counts`, of one
// without, what its value counts.
constexpr ParameterRecord realRecord(int number, const char* name, const char* label,
                                     const char* meaning, const char* refusedAs,
                                     double Parameters::*field, ValidRange range,
                                     std::span<const ValueUnit> units, const char* counts = "") {
  return {number, name, label, meaning, refusedAs, field, realColumns(), range, units, counts};
}

}  // namespace

// Array order is the file's line order, and each number must equal its position, since readers
// index fields[number - 1] and kParameterRecords[number - 1]. Record 12, the only text record, is
// written out in full because no helper builds a text record.
const ParameterRecord kParameterRecords[kRecordCount] = {
    integerRecord(1, "orbiterCount", "Number of orbiting bodies N",
                  "number N of orbiting bodies (the system has N + 1 bodies)",
                  "orbiterCount (number of orbiting bodies)", &Parameters::orbiterCount,
                  fromTo(1.0, static_cast<double>(kMaxOrbiters))),
    realRecord(2, "totalMass", "Total mass of the system, kg",
               "total mass of the system; the unit of mass of the output",
               "totalMass (total mass, kg)", &Parameters::totalMass, above(0.0), kMassUnits),
    realRecord(3, "centralMassFraction", "Share of the total mass in the central body",
               "share of the total mass in the central body; each orbiting body holds "
               "(1 - share)/N",
               "centralMassFraction (central body's share of the mass)",
               &Parameters::centralMassFraction, fromTo(0.0, 1.0), {}),
    realRecord(4, "semiMajorAxisAu", "Semi-major axis of the orbit, AU",
               "semi-major axis of the orbit", "semiMajorAxisAu (semi-major axis, AU)",
               &Parameters::semiMajorAxisAu, above(0.0), kLengthUnits),
    realRecord(5, "eccentricity", "Eccentricity of the orbit", "eccentricity of the orbit",
               "eccentricity", &Parameters::eccentricity, between(-1.0, 1.0), {}),
    realRecord(6, "turnFactor", "Turn between successive orbits about z, x 2pi/N",
               "turn about z between successive orbits, in multiples of 2 pi/N (file_okf.dat may "
               "replace it)",
               "turnFactor (turn between orbits; the override file may set it)",
               &Parameters::turnFactor, kAnyValue, {}, "multiples of 2 pi/N"),
    realRecord(7, "tiltFactor", "Tilt between successive orbits about x, x 2pi/N",
               "tilt about x between successive orbits, in multiples of 2 pi/N",
               "tiltFactor (tilt between orbits)", &Parameters::tiltFactor, kAnyValue, {},
               "multiples of 2 pi/N"),
    realRecord(8, "inclinationAngle", "Inclination of the configuration about x, rad",
               "turn of the whole configuration about x before the barycentric shift",
               "inclinationAngle (inclination, rad)", &Parameters::inclinationAngle, kAnyValue,
               kAngleUnits),
    realRecord(9, "bodyDensity", "Density of the bodies, kg/m^3",
               "density of the bodies' material; fixes their radii",
               "bodyDensity (density of the bodies, kg/m^3)", &Parameters::bodyDensity, above(0.0),
               kDensityUnits),
    integerRecord(10, "layoutMode", "Layout: 4 = along the Kepler orbit, else at pericentre",
                  "4: Kepler-orbit layout; any other value: pericentre layout", "layoutMode",
                  &Parameters::layoutMode, kAnyValue),
    realRecord(11, "headerParameter", "Header parameter (passed to the integrator)",
               "passed unchanged into the header of the initial-data file", "headerParameter",
               &Parameters::headerParameter, kAnyValue, {}),
    {12,
     "initialDataFileName",
     "Name of the initial-data file",
     "name of the initial-data file (12 characters)",
     "initialDataFileName",
     &Parameters::initialDataFileName,
     textColumns(),
     kAnyValue,
     {},
     ""},
    integerRecord(13, "trailerParameter", "Trailer parameter (passed to the integrator)",
                  "passed unchanged as the first value of the initial-data file's trailer",
                  "trailerParameter", &Parameters::trailerParameter, kAnyValue),
};

int32_t Parameters::*ParameterRecord::integer() const {
  // get_if yields a pointer to the stored member pointer only when the variant holds that
  // alternative. Otherwise the result is a null member pointer; real() and text() work the same
  // way.
  const auto* member = std::get_if<int32_t Parameters::*>(&target);
  return member != nullptr ? *member : nullptr;
}

double Parameters::*ParameterRecord::real() const {
  const auto* member = std::get_if<double Parameters::*>(&target);
  return member != nullptr ? *member : nullptr;
}

Name12 Parameters::*ParameterRecord::text() const {
  const auto* member = std::get_if<Name12 Parameters::*>(&target);
  return member != nullptr ? *member : nullptr;
}

const ParameterRecord* findParameter(std::string_view name) {
  for (const ParameterRecord& record : kParameterRecords) {
    // An exact, case-sensitive match on the record's name, scanned in record order.
    if (name == record.name) return &record;
  }
  return nullptr;
}

const ParameterRecord& parameterRecord(ParameterTarget member) {
  for (const ParameterRecord& record : kParameterRecords) {
    // Variant equality needs the same alternative and the same member pointer.
    if (record.target == member) return record;
  }
  // Every member of Parameters has its record (the table's test reaches each).
  return kParameterRecords[0];
}

LayoutString recordLayout(const ParameterRecord& record) { return record.columns; }

FieldTarget recordTarget(const ParameterRecord& record, Parameters& values) {
  // Only the pointer of the record's kind is set. The text target also carries kNameLength, since
  // it points at the characters of a Name12.
  FieldTarget target;
  switch (record.kind()) {
    case FieldKind::Integer:
      target.integer = &(values.*record.integer());
      break;
    case FieldKind::Real:
      target.real = &(values.*record.real());
      break;
    case FieldKind::Text:
      target.text = (values.*record.text()).data();
      target.textLength = kNameLength;
      break;
  }
  return target;
}

int lastValueColumn(const ParameterRecord& record) {
  // The label fills columns 1 to 59, so the field's last column is 59 plus its width: 59 + 12 = 71
  // and 59 + 11 = 70.
  return record.columns[0].width + record.width();
}

std::string showReal(double value) {
  // Values that are not finite get fixed words instead of to_chars's spelling.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0.0 ? "infinity" : "-infinity";
  char text[32];
  // to_chars without a format gives the shortest text that reads back as the same double: 0.1
  // gives "0.1" and 1e300 gives "1e+300".
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string showRealWithUnit(double value, const char* unit) {
  std::string text = showReal(value);
  // An empty unit leaves the number bare: 0.3 with "" stays "0.3".
  if (unit[0] != '\0') text += std::string(" ") + unit;
  return text;
}

std::string validRangeText(const ParameterRecord& record) {
  const ValidRange& range = record.range;
  const std::string low = showReal(range.low);
  const std::string high = showReal(range.high);
  // [1, 1000] -> "from 1 to 1000"
  if (range.lowBound == Bound::Inclusive && range.highBound == Bound::Inclusive) {
    return "from " + low + " to " + high;
  }
  std::string text;
  // (0, inf) -> "above 0"; (-1, 1) -> "above -1 and below 1"
  if (range.lowBound != Bound::None) {
    // Each bound adds its own words, so a mixed range reads, for example, "at least 0 and below
    // 1".
    text = (range.lowBound == Bound::Inclusive ? "at least " : "above ") + low;
  }
  if (range.highBound != Bound::None) {
    text += (text.empty() ? "" : " and ") +
            std::string(range.highBound == Bound::Inclusive ? "at most " : "below ") + high;
  }
  // A real without bounds must still be finite; an integer or a name takes every value.
  if (text.empty() && record.kind() == FieldKind::Real) return "a finite number";
  return text;
}

bool acceptsValue(const ParameterRecord& record, double value) {
  const ValidRange& range = record.range;
  // A missing bound always passes. NaN fails every comparison, and the isfinite test below refuses
  // the infinities that an open bound would let through.
  const bool aboveLow =
      range.lowBound == Bound::None ||
      (range.lowBound == Bound::Inclusive ? value >= range.low : value > range.low);
  const bool belowHigh =
      range.highBound == Bound::None ||
      (range.highBound == Bound::Inclusive ? value <= range.high : value < range.high);
  // An integer's value is always finite.
  return std::isfinite(value) && aboveLow && belowHigh;
}

std::vector<const ParameterRecord*> refusedParameters(const Parameters& values) {
  std::vector<const ParameterRecord*> refused;
  for (const ParameterRecord& record : kParameterRecords) {
    // The text record has no range and is never refused.
    if (record.kind() == FieldKind::Text) continue;
    // An int32_t converts to double exactly, so integer ranges compare without rounding.
    const double value = record.kind() == FieldKind::Integer
                             ? static_cast<double>(values.*record.integer())
                             : values.*record.real();
    if (!acceptsValue(record, value)) refused.push_back(&record);
  }
  return refused;
}

Refusals checkParameters(const Parameters& values) {
  Refusals refusals;
  for (const ParameterRecord* record : refusedParameters(values)) {
    // Integers are shown in decimal and reals as showReal gives them, so a refused eccentricity of
    // 1 reads "is 1".
    const std::string shown = record->kind() == FieldKind::Integer
                                  ? std::to_string(values.*record->integer())
                                  : showReal(values.*record->real());
    refusals.push_back(Status::refusal("parameter file record " + std::to_string(record->number) +
                                       ", " + record->refusedAs + ", is " + shown +
                                       ": it must be " + validRangeText(*record)));
  }
  // The one rule between records: the orbit needs a pull, from the central body or the ring.
  if (refusals.empty() && values.orbiterCount == 1 && values.centralMassFraction == 0.0) {
    refusals.push_back(Status::refusal(
        "parameter file records 1 and 3, orbiterCount 1 and centralMassFraction 0: a single "
        "orbiting body about a central body without mass feels no pull, so it has no orbit"));
  }
  return refusals;
}

std::string shownValue(const ParameterRecord& record, const Parameters& values) {
  switch (record.kind()) {
    case FieldKind::Integer:
      return std::to_string(values.*record.integer());
    case FieldKind::Real:
      return showRealWithUnit(values.*record.real(), record.unit());
    case FieldKind::Text:
      break;
  }
  // Reached only for the text record, since the switch has already returned for both numeric
  // kinds.
  return quoteText(nameOf(values.*record.text()));
}
