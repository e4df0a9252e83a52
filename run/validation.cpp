/*
 * Checks that a run's results and file names can be written. checkReportFileName refuses a report
 * name that reaches the parameter or override file. checkDataFileName refuses an initial-data name
 * holding a code-0 character, one that is too long, or one that reaches any of the run's three own
 * files. checkResultsFinite walks the computed quantities through FiniteCheck and keeps only the
 * first problem found. Each returns Refusals, which are empty when the check passes.
 */
#include "run/validation.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "state/parameter_table.h"
#include "textio/file_identity.h"
#include "textio/status.h"

namespace {

// Collects the first non-finite entry of each quantity the output files hold.
class FiniteCheck {
 public:
  // The check appends to the caller's vector by reference, so that vector must outlive the check.
  explicit FiniteCheck(std::vector<std::string>& messages) : messages_(messages) {}

  void value(std::string_view what, double v) {
    if (!std::isfinite(v)) report(std::string(what), v);
  }
  void vector(std::string_view what, const Vec3& v) {
    // Axes are indexed 1 to 3, and the loop stops at the first non-finite component, so one vector
    // adds at most one message.
    for (int axis = 1; axis <= 3; ++axis) {
      if (!std::isfinite(v[axis])) {
        report(std::string(what), v[axis]);
        return;
      }
    }
  }
  void perBody(std::string_view what, const SlotArray& values, int last) {
    // Bodies are indexed from 1 to last inclusive; the first non-finite body ends the scan, giving
    // one message per call.
    for (int i = 1; i <= last; ++i) {
      if (!std::isfinite(values[i])) {
        report(std::string(what) + " of body " + std::to_string(i), values[i]);
        return;
      }
    }
  }
  void perBody(std::string_view what, const SlotVectors& vectors, int last) {
    for (int i = 1; i <= last; ++i) {
      for (int axis = 1; axis <= 3; ++axis) {
        if (!std::isfinite(vectors[i][axis])) {
          report(std::string(what) + " of body " + std::to_string(i), vectors[i][axis]);
          return;
        }
      }
    }
  }

  // A body with mass has a radius above 0: a radius of 0 is a quotient that overflowed. (When
  // a value is not finite, that is the cause, and this follows from it.)
  void radiusOfMass(const SlotArray& radius, const SlotArray& mass, int last, double density) {
    // Any message already collected stops this check before it looks, so it never adds a second
    // cause behind an overflow.
    if (!messages_.empty()) return;
    for (int i = 1; i <= last; ++i) {
      // Only bodies with mass are held to a positive radius; a massless body with radius 0 passes.
      if (mass[i] != 0.0 && radius[i] == 0.0) {
        messages_.push_back("the result bodyRadius of body " + std::to_string(i) +
                            " is 0 for a body with mass: the parameters are too extreme for "
                            "double precision (with bodyDensity " + showReal(density) +
                            " kg/m^3 the radius's cube, 3 m / (4 pi density), is too small for "
                            "a double)");
        return;
      }
    }
  }

 private:
  void report(const std::string& what, double v) {
    messages_.push_back("the result " + what + " is " + showReal(v) +
                        ": the parameters are too extreme for double precision");
  }
  std::vector<std::string>& messages_;
};

}  // namespace

Refusals checkReportFileName(const RunState& run) {
  const std::string report = nameOf(run.reportFileName);
  struct InputFile {
    const Name12& field;
    const char* role;
  };
  const InputFile inputs[] = {
      {run.parameterFileName, "the parameter file"},
      {run.overrideFileName, "the override file"},
  };
  Refusals refusals;
  for (const InputFile& input : inputs) {
    const std::string name = nameOf(input.field);
    // Each input the report name reaches adds its own refusal, so a clash with both inputs names
    // both.
    if (landsOn(report, name)) {
      refusals.push_back(Status::refusal("the report file " + report + " is " + input.role + " " +
                                         name + ": the report must not overwrite it"));
    }
  }
  return refusals;
}

Refusals checkDataFileName(const RunState& run, const DataFileName& data) {
  const std::string& name = data.name;
  const std::string source = describeNameSource(data);
  // A name reaches the file system as a C string, which a character of code 0 would cut off:
  // "ab\0cd" would open "ab", "Kelvara4Err\0" the report file.
  if (name.find('\0') != std::string::npos) {
    return {Status::refusal(source + " holds a character of code 0, which no file name can hold")};
  }
  // The two checks above each return one refusal at once, without comparing the name with the
  // run's own files.
  if (name.size() > static_cast<size_t>(kMaxFileNameLength)) {
    return {Status::refusal(source + " is " + std::to_string(name.size()) +
                            " characters long: a file name may have at most " +
                            std::to_string(kMaxFileNameLength))};
  }

  struct OwnFile {
    const Name12& field;
    const char* role;
  };
  const OwnFile ownFiles[] = {
      {run.parameterFileName, "the parameter file"},
      {run.overrideFileName, "the override file"},
      {run.reportFileName, "the report file"},
  };
  Refusals refusals;
  for (const OwnFile& own : ownFiles) {
    const std::string ownName = nameOf(own.field);
    // Equal names are refused whatever landsOn says; a name that clashes with several own files
    // gets one refusal for each.
    if (name == ownName || landsOn(name, ownName)) {
      refusals.push_back(Status::refusal(source + " names '" + escapeText(name) + "', which is " +
                                         own.role + " " + ownName +
                                         ": the initial-data file must not overwrite it"));
    }
  }
  return refusals;
}

Refusals checkResultsFinite(const RunState& run) {
  std::vector<std::string> messages;
  FiniteCheck check(messages);
  const int bodies = run.bodyCount;
  // bodyState is checked over orbiterCount + 2 slots, while the other per-body arrays are checked
  // over bodyCount entries.
  const int slots = run.orbiterCount + 2;
  // In the order the run computes them, so that the first message names the first quantity
  // that overflowed.
  check.value("periodYears", run.periodYears);
  check.perBody("position (m)", run.bodyState[kPosition], slots);
  check.perBody("velocity (m/s)", run.bodyState[kVelocity], slots);
  check.value("massUnit", run.massUnit);
  check.perBody("bodyMass", run.bodyMass, bodies);
  check.value("lengthUnit", run.lengthUnit);
  check.value("velocityScale", run.velocityScale);
  check.vector("rotatedPosition of body 2", run.rotatedPosition[2]);
  check.vector("rotatedVelocity of body 2", run.rotatedVelocity[2]);
  check.vector("barycentrePosition", run.barycentrePosition);
  check.perBody("barycentricPosition", run.barycentricPosition, bodies);
  check.perBody("barycentricVelocity", run.barycentricVelocity, bodies);
  check.vector("angularMomentum", run.angularMomentum);
  check.vector("totalMomentum", run.totalMomentum);
  check.perBody("bodyRadius", run.bodyRadius, bodies);
  check.radiusOfMass(run.bodyRadius, run.bodyMass, bodies, run.bodyDensity);
  check.value("maxBodyMass", run.maxBodyMass);
  check.value("distance23", run.distance23);
  check.value("minPairDistance", run.minPairDistance);
  // The first quantity is the cause; the others follow from it.
  if (messages.size() > 1) {
    const size_t more = messages.size() - 1;
    messages.resize(1);
    messages[0] += " (" + std::to_string(more) + " later results are not finite either)";
  }
  Refusals refusals;
  // After the trim above, this yields one refusal or none.
  for (std::string& message : messages) refusals.push_back(Status::refusal(std::move(message)));
  return refusals;
}
