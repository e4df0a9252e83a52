#include "check/csv_export.h"

#include <charconv>

namespace {

constexpr const char* kFileHeader = "body,mass,x,y,z,vx,vy,vz,radius\n";
constexpr const char* kSiHeader = "body,mass_kg,x_m,y_m,z_m,vx_m_s,vy_m_s,vz_m_s,radius_m\n";

// Shortest round-trip text: 0.25, -1e+300, 5e-324.
void appendNumber(std::string& text, double value) {
  char buffer[32];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  text.append(buffer, result.ptr);
}

}  // namespace

std::string formatCsv(const InitialData& data, CsvUnits units) {
  const TrailerRecord& t = data.trailer;
  const bool si = units == CsvUnits::Si;
  // a file mass times M is in kg, a length times L in m, a velocity divided by the velocity
  // scale in m/s
  const double mass = si ? t.massUnit : 1.0;
  const double length = si ? t.lengthUnit : 1.0;
  const double scale = si ? t.velocityScale : 1.0;
  std::string text = si ? kSiHeader : kFileHeader;
  int number = 0;
  for (const BodyRecord& record : data.bodies) {
    text += std::to_string(++number);
    const double values[8] = {
        record[kBodyMass] * mass,           record[kBodyPosition] * length,
        record[kBodyPosition + 1] * length, record[kBodyPosition + 2] * length,
        record[kBodyVelocity] / scale,      record[kBodyVelocity + 1] / scale,
        record[kBodyVelocity + 2] / scale,  record[kBodyRadius] * length};
    for (const double value : values) {
      text += ',';
      appendNumber(text, value);
    }
    text += '\n';
  }
  return text;
}
