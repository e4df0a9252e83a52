#include "params/own_files.h"

#include "state/parameters.h"
#include "textio/status.h"

namespace {

// How the run names record 12 as the source of a name.
constexpr std::string_view kSource = "parameter file record 12, initialDataFileName,";

struct OwnFile {
  std::string_view name;
  const char* role;
};
// The names the run opens in its working directory.
constexpr OwnFile kOwnFiles[] = {
    {kParameterFileName, "the parameter file"},
    {kOverrideFileName, "the override file"},
    {kReportFileName, "the report file"},
};

}  // namespace

Refusals checkRecord12Name(std::string_view name) {
  // A name reaches the file system as a C string, which a character of code 0 cuts off.
  if (name.find('\0') != std::string_view::npos) {
    return {Status::refusal(std::string(kSource) +
                            " holds a character of code 0, which no file name can hold")};
  }
  // "././Kelvara4Err" -> "Kelvara4Err": the same file in the same folder.
  std::string_view bare = name;
  while (bare.starts_with("./")) {
    bare.remove_prefix(2);
    while (bare.starts_with('/')) bare.remove_prefix(1);
  }
  Refusals refusals;
  for (const OwnFile& own : kOwnFiles) {
    if (bare == own.name) {
      refusals.push_back(Status::refusal(std::string(kSource) + " names '" + escapeText(name) +
                                         "', which is " + own.role + " " + std::string(own.name) +
                                         ": the initial-data file must not overwrite it"));
    }
  }
  return refusals;
}
