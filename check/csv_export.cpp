#include "check/csv_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

constexpr const char* kFileHeader = "body,mass,x,y,z,vx,vy,vz,radius\n";
constexpr const char* kSiHeader = "body,mass_kg,x_m,y_m,z_m,vx_m_s,vy_m_s,vz_m_s,radius_m\n";

// Shortest round-trip text: 0.25, -1e+300, 5e-324.
void appendNumber(std::string& text, double value) {
  char buffer[32];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  text.append(buffer, result.ptr);
}

std::string failure(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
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

std::string writeCsv(const std::string& path, const InitialData& data, CsvUnits units) {
  const std::string text = formatCsv(data, units);
  // The new file lies beside the target, so that the rename stays on one file system.
  const std::filesystem::path target(path);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) return failure("cannot be written", errno);
  size_t done = 0;
  int error = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(descriptor, text.data() + done, text.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<size_t>(written);
  }
  // mkstemp creates the file readable by its owner alone; a CSV file is shared like any other
  if (error == 0) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(descriptor, 0666 & ~mask) != 0) error = errno;
  }
  if (::close(descriptor) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return failure("cannot be written", error);
  }
  return "";
}
