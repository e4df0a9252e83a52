/*
 * Builds the checker's plain-text summary of an initial-data file. checkInitialData turns the file
 * into bodies, runs the check sections in a fixed order and hands their findings to formatSummary.
 * formatSummary joins the sections' text and gathers every section's problems and warnings into
 * one result. Only the file-structure section runs when the file holds no body. The parameter
 * file's values reach the later sections only when checkParameterRanges finds them usable.
 */
#include "check/check_report.h"

#include "check/sections.h"
#include "textio/status.h"

CheckResult formatSummary(const std::string& title, const std::vector<Findings>& sections,
                          bool withParameters) {
  CheckResult result;
  std::string out = title + "\n";
  // Problems and warnings are appended in section order without merging duplicates, so the tail
  // lists them in the order the sections raised them.
  for (const Findings& found : sections) {
    out += found.text;
    result.problems.insert(result.problems.end(), found.problems.begin(), found.problems.end());
    result.warnings.insert(result.warnings.end(), found.warnings.begin(), found.warnings.end());
  }
  Findings tail;
  if (!result.warnings.empty()) {
    tail.section("Warnings");
    for (const std::string& warning : result.warnings) tail.note(warning);
  }
  if (!result.problems.empty()) {
    tail.section("Problems");
    for (const std::string& message : result.problems) tail.note(message);
  }
  out += tail.text + "\n";
  // The verdict looks only at problems: warnings alone still give a consistent verdict.
  if (result.problems.empty()) {
    out += withParameters
               ? "Verdict: consistent (well-formed, G = 1, barycentric, every orbiting body on "
                 "its orbit).\n"
               : "Verdict: consistent (well-formed, G = 1, barycentric, the orbiting bodies on "
                 "one orbit).\n";
  } else {
    out += "Verdict: NOT consistent: see the problems above.\n";
  }
  result.summary = std::move(out);
  return result;
}

CheckResult checkInitialData(const CheckInput& input) {
  const std::vector<Body> bodies = toBodies(*input.data);
  const int bodyCount = static_cast<int>(bodies.size());
  std::string title = "kelvara4-check: " + showName(input.dataName) + ", " +
                      std::to_string(bodyCount) + (bodyCount == 1 ? " body" : " bodies");
  title += input.parameters != nullptr ? " (parameters from " + showName(input.parameterName) + ")"
                                       : " (no parameter file)";

  SectionInput sectionInput;
  sectionInput.data = input.data;
  sectionInput.bodies = bodies;
  sectionInput.dataName = input.dataName;
  std::vector<Findings> sections;
  sections.push_back(checkFileStructure(sectionInput));
  if (bodyCount > 0) {
    DensityFacts density;
    sections.push_back(checkMasses(sectionInput, density));
    const UnitFacts units = computeUnitFacts(input.data->trailer);
    sections.push_back(checkUnits(sectionInput, units));
    // usable stays false when there is no parameter file, so every later section then runs without
    // parameters.
    bool usable = false;
    if (input.parameters != nullptr) {
      sections.push_back(checkParameterRanges(*input.parameters, usable));
    }
    if (usable) {
      sectionInput.parameters = input.parameters;
      sectionInput.parameterName = input.parameterName;
    }
    sections.push_back(checkFrame(sectionInput));
    sections.push_back(checkEnergy(sectionInput, units));
    sections.push_back(checkOrbits(sectionInput, units));
    sections.push_back(describeContacts(sectionInput, units));
    sections.push_back(checkParameters(sectionInput, units, density));
  }
  // The verdict's wording follows whether the parameters were usable, not merely whether a
  // parameter file was given.
  return formatSummary(title, sections, sectionInput.parameters != nullptr);
}
