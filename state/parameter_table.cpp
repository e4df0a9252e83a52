#include "state/parameter_table.h"

#include <charconv>
#include <cmath>

namespace {

constexpr int kIntegerWidth = 12;
constexpr int kRealWidth = 11;
constexpr int kTextWidth = kNameLength;
constexpr int kDecimals = 5;

constexpr ParameterRecord integerRecord(int number, const char* name, const char* label,
                                        const char* meaning, const char* refusedAs,
                                        int32_t Parameters::*field) {
  return {number,        name,    label,       meaning, "",          refusedAs, FieldKind::Integer,
          kIntegerWidth, 0,       Bound::None, 0.0,     Bound::None, 0.0,       "",
          field,         nullptr, nullptr};
}

constexpr ParameterRecord realRecord(int number, const char* name, const char* label,
                                     const char* meaning, const char* unit, const char* refusedAs,
                                     Bound lowBound, double low, Bound highBound, double high,
                                     const char* range, double Parameters::*field) {
  return {number,     name,      label,    meaning, unit,      refusedAs, FieldKind::Real,
          kRealWidth, kDecimals, lowBound, low,     highBound, high,      range,
          nullptr,    field,     nullptr};
}

}  // namespace

const ParameterRecord kParameterRecords[kRecordCount] = {
    {1, "orbiterCount", "Number of orbiting bodies N",
     "number N of orbiting bodies (the system has N + 1 bodies)", "",
     "orbiterCount (number of orbiting bodies)", FieldKind::Integer, kIntegerWidth, 0,
     Bound::Inclusive, 1.0, Bound::Inclusive, static_cast<double>(kMaxOrbiters), "from 1 to 1000",
     &Parameters::orbiterCount, nullptr, nullptr},
    realRecord(2, "totalMass", "Total mass of the system, kg",
               "total mass of the system; the unit of mass of the output", "kg",
               "totalMass (total mass, kg)", Bound::Exclusive, 0.0, Bound::None, 0.0, "above 0",
               &Parameters::totalMass),
    realRecord(3, "centralMassFraction", "Share of the total mass in the central body",
               "share of the total mass in the central body; each orbiting body holds "
               "(1 - share)/N",
               "", "centralMassFraction (central body's share of the mass)", Bound::Inclusive, 0.0,
               Bound::Inclusive, 1.0, "from 0 to 1", &Parameters::centralMassFraction),
    realRecord(4, "semiMajorAxisAu", "Semi-major axis of the orbit, AU",
               "semi-major axis of the orbit", "AU", "semiMajorAxisAu (semi-major axis, AU)",
               Bound::Exclusive, 0.0, Bound::None, 0.0, "above 0", &Parameters::semiMajorAxisAu),
    realRecord(5, "eccentricity", "Eccentricity of the orbit", "eccentricity of the orbit", "",
               "eccentricity", Bound::Exclusive, -1.0, Bound::Exclusive, 1.0,
               "above -1 and below 1", &Parameters::eccentricity),
    realRecord(6, "turnFactor", "Turn between successive orbits about z, x 2pi/N",
               "turn about z between successive orbits, in multiples of 2 pi/N (file_okf.dat may "
               "replace it)",
               "", "turnFactor (turn between orbits; the override file may set it)", Bound::None,
               0.0, Bound::None, 0.0, "a finite number", &Parameters::turnFactor),
    realRecord(7, "tiltFactor", "Tilt between successive orbits about x, x 2pi/N",
               "tilt about x between successive orbits, in multiples of 2 pi/N", "",
               "tiltFactor (tilt between orbits)", Bound::None, 0.0, Bound::None, 0.0,
               "a finite number", &Parameters::tiltFactor),
    realRecord(8, "inclinationAngle", "Inclination of the configuration about x, rad",
               "turn of the whole configuration about x before the barycentric shift", "rad",
               "inclinationAngle (inclination, rad)", Bound::None, 0.0, Bound::None, 0.0,
               "a finite number", &Parameters::inclinationAngle),
    realRecord(9, "bodyDensity", "Density of the bodies, kg/m^3",
               "density of the bodies' material; fixes their radii", "kg/m^3",
               "bodyDensity (density of the bodies, kg/m^3)", Bound::Exclusive, 0.0, Bound::None,
               0.0, "above 0", &Parameters::bodyDensity),
    integerRecord(10, "layoutMode", "Layout: 4 = along the Kepler orbit, else at pericentre",
                  "4: Kepler-orbit layout; any other value: pericentre layout", "layoutMode",
                  &Parameters::layoutMode),
    realRecord(11, "headerParameter", "Header parameter (passed to the integrator)",
               "passed unchanged into the header of the initial-data file", "", "headerParameter",
               Bound::None, 0.0, Bound::None, 0.0, "a finite number", &Parameters::headerParameter),
    {12, "initialDataFileName", "Name of the initial-data file",
     "name of the initial-data file (12 characters)", "", "initialDataFileName", FieldKind::Text,
     kTextWidth, 0, Bound::None, 0.0, Bound::None, 0.0, "", nullptr, nullptr,
     &Parameters::initialDataFileName},
    integerRecord(13, "trailerParameter", "Trailer parameter (passed to the integrator)",
                  "passed unchanged as the first value of the initial-data file's trailer",
                  "trailerParameter", &Parameters::trailerParameter),
};

const ParameterRecord* findParameter(std::string_view name) {
  for (const ParameterRecord& record : kParameterRecords) {
    if (name == record.name) return &record;
  }
  return nullptr;
}

int lastValueColumn(const ParameterRecord& record) { return kLabelColumns + record.width; }

std::string showReal(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0.0 ? "infinity" : "-infinity";
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

namespace {

bool withinBounds(const ParameterRecord& record, double value) {
  const bool aboveLow =
      record.lowBound == Bound::None ||
      (record.lowBound == Bound::Inclusive ? value >= record.low : value > record.low);
  const bool belowHigh =
      record.highBound == Bound::None ||
      (record.highBound == Bound::Inclusive ? value <= record.high : value < record.high);
  return aboveLow && belowHigh;
}

}  // namespace

bool acceptsValue(const ParameterRecord& record, double value) {
  if (record.range[0] == '\0') return true;  // every value is valid
  return std::isfinite(value) && withinBounds(record, value);
}

std::vector<const ParameterRecord*> refusedParameters(const Parameters& values) {
  std::vector<const ParameterRecord*> refused;
  for (const ParameterRecord& record : kParameterRecords) {
    if (record.kind == FieldKind::Text) continue;
    const double value = record.kind == FieldKind::Integer
                             ? static_cast<double>(values.*record.integer)
                             : values.*record.real;
    if (!acceptsValue(record, value)) refused.push_back(&record);
  }
  return refused;
}

std::vector<std::string> checkParameters(const Parameters& values) {
  std::vector<std::string> messages;
  for (const ParameterRecord* record : refusedParameters(values)) {
    const std::string shown = record->kind == FieldKind::Integer
                                  ? std::to_string(values.*record->integer)
                                  : showReal(values.*record->real);
    messages.push_back("parameter file record " + std::to_string(record->number) + ", " +
                       record->refusedAs + ", is " + shown + ": it must be " + record->range);
  }
  // The one rule between records: the orbit needs a pull, from the central body or the ring.
  if (messages.empty() && values.orbiterCount == 1 && values.centralMassFraction == 0.0) {
    messages.push_back(
        "parameter file records 1 and 3, orbiterCount 1 and centralMassFraction 0: a single "
        "orbiting body about a central body without mass feels no pull, so it has no orbit");
  }
  return messages;
}
