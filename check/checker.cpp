/*
 * Runs the whole checker behind the command line. parseOptions turns the arguments into Options.
 * runChecker then settles the parameter file and the data file, and refuses any output that would
 * land on a file of the run before reading anything. It reads the data, builds the summary through
 * checkInitialData, and then writes the optional CSV file, preview and picture in that order. Each
 * early refusal goes through notChecked, giving status 2 and one error line. Each problem adds an
 * error line and status 1, and a failed output write turns the status to 2 while keeping the
 * summary.
 */
#include "check/checker.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <vector>

#include "check/check_report.h"
#include "check/csv_export.h"
#include "check/data_file.h"
#include "check/output_text.h"
#include "check/parameter_file.h"
#ifdef KELVARA4_WITH_PREVIEW
#include "check/preview.h"
#endif
#include "check/svg_plot.h"
#include "check/text_number.h"
#include "state/parameters.h"
#include "textio/file_identity.h"
#include "textio/number_text.h"
#include "textio/status.h"

namespace fs = std::filesystem;

namespace {

// The prefix of every standard-error line and of the --version text.
constexpr const char* kProgram = "kelvara4-check";
// The files a run reads and writes under fixed names, in its working directory.
const std::string kDefaultParameterFile(kParameterFileName);
const std::string kOverrideFile(kOverrideFileName);
const std::string kReportFile(kReportFileName);

// Filled only by parseOptions. The tests that relate fields (--params with --no-params, --si
// without --csv) run after the last argument, so the order of the options does not matter to them.
struct Options {
  bool help = false;
  std::string dataPath;       // "" when not given
  std::string parameterPath;  // "" when not given
  bool noParameters = false;
  std::string plotPath;  // "" when no picture is asked for
  std::string csvPath;   // "" when no CSV file is asked for
  bool si = false;       // the CSV file in kg, m, m/s
  bool version = false;
  bool preview = false;        // integrate the bodies for a while and report
  double previewPeriods = 1.0;  // for how many periods
};

// The longest --preview and the points of each body's path kept for a picture, at most.
constexpr double kMostPeriods = 1000.0;
// The budget is shared among all bodies and all periods of a preview, then clamped into the range
// below.
constexpr double kPathPointBudget = 100000.0;
constexpr double kPathPointsPerPeriod[2] = {8.0, 400.0};  // the fewest and the most

// Whether `text` is a number in full ("2", "0.5", "1e3"), into `value`.
bool readNumber(const std::string& text, double& value) {
  // Only DecimalRead::Ok counts as a number; callers use value only when this returns true.
  return readDecimalDouble(text, value) == DecimalRead::Ok;
}

// Parses the arguments; returns success or a refusal saying what is wrong with them.
Status parseOptions(std::span<const std::string> arguments, Options& options) {
  // i also moves past each value an option consumes, so the name after --params, --plot or --csv
  // is never taken for the data file.
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (argument == "--no-params") {
      options.noParameters = true;
    } else if (argument == "--si") {
      options.si = true;
    } else if (argument == "--preview") {
      options.preview = true;
      // an optional number of periods: the next argument when it is a number
      double periods = 0.0;
      // A following argument that does not read as a number is left for the next turn: "--preview
      // data.dat" keeps one period and takes data.dat as the data file.
      if (i + 1 < arguments.size() && readNumber(arguments[i + 1], periods)) {
        // Written negated so that a value failing either bound, NaN included, is refused.
        if (!(periods > 0.0 && periods <= kMostPeriods)) {
          return Status::refusal("--preview takes a number of periods above 0 and at most " +
                                 std::to_string(static_cast<int>(kMostPeriods)) + ", not " +
                                 arguments[i + 1]);
        }
        options.previewPeriods = periods;
        ++i;
      }
    } else if (argument == "--params" || argument == "--plot" || argument == "--csv") {
      // Tested before arguments[i + 1] is touched, which would otherwise index past the end.
      if (i + 1 == arguments.size()) return Status::refusal(argument + " needs a file name");
      // an empty name names no file: the option would be lost, or "" taken for "not given"
      if (arguments[i + 1].empty())
        return Status::refusal(argument + " needs a file name, not an empty one");
      // A reference into options, so giving the same option twice keeps the later name.
      std::string& path = argument == "--params" ? options.parameterPath
                          : argument == "--plot" ? options.plotPath
                                                 : options.csvPath;
      path = arguments[++i];
    } else if (argument.size() > 1 && argument[0] == '-') {
      return Status::refusal("unknown option " + argument);
    } else if (argument.empty()) {
      return Status::refusal("an empty argument names no initial-data file");
    } else if (options.dataPath.empty()) {
      options.dataPath = argument;
    } else {
      return Status::refusal("more than one initial-data file: " + showName(options.dataPath) +
                             " and " + showName(argument));
    }
  }
  // Tested after the loop so that either order of the two options is refused.
  if (options.noParameters && !options.parameterPath.empty()) {
    return Status::refusal("--params and --no-params exclude each other");
  }
  if (options.si && options.csvPath.empty()) return Status::refusal("--si needs --csv");
  return {};
}

// A file the checker's outputs must never land on, and what it is for the message.
struct KeptFile {
  std::string name;
  std::string what;  // "the initial-data file"
};

// The files of the run: the data file, the parameter file, and the files every run reads and
// writes in its working directory (here, and where the parameter file lies), whether or not
// this check reads them.
std::vector<KeptFile> keptFiles(const std::string& dataPath, const std::string& parameterPath) {
  // Folder "" yields the bare names, relative to the working directory. When the parameter file
  // has a folder, the three run files are kept there too. For example, runs/a/p.dat keeps itself
  // plus Kelvara4.dat, file_okf.dat and Kelvara4Err both bare and under runs/a.
  std::vector<KeptFile> kept = {{dataPath, "the initial-data file"}};
  if (!parameterPath.empty()) kept.push_back({parameterPath, "the parameter file"});
  std::vector<fs::path> folders = {""};
  if (!parameterPath.empty() && fs::path(parameterPath).has_parent_path()) {
    folders.push_back(fs::path(parameterPath).parent_path());
  }
  for (const fs::path& folder : folders) {
    kept.push_back({(folder / kDefaultParameterFile).string(),
                    std::string(kDefaultParameterFile) + ", a run's parameter file"});
    kept.push_back({(folder / kOverrideFile).string(),
                    std::string(kOverrideFile) + ", a run's override file"});
    kept.push_back(
        {(folder / kReportFile).string(), std::string(kReportFile) + ", a run's report"});
  }
  return kept;
}

// Success, or a refusal saying why the output `path` (`what`: "the CSV file") must not be
// written.
Status refuseOutput(const std::string& path, const char* what, const std::vector<KeptFile>& kept) {
  for (const KeptFile& file : kept) {
    // The first kept file that path lands on gives the refusal. The caller later prefixes the
    // message with the output's own name.
    if (landsOn(path, file.name)) {
      return Status::refusal("is " + file.what + ": " + what + " must not overwrite it");
    }
  }
  return {};
}

// Appends one line for standard error: "kelvara4-check: NAME: MESSAGE", the name shown as
// showName shows it (none when empty), the message escaped as escapeText does.
void addErrorLine(CheckerOutput& output, std::string_view name, std::string_view message) {
  output.err += std::string(kProgram) + ": ";
  if (!name.empty()) output.err += showName(name) + ": ";
  output.err += escapeText(message);
  output.err += "\n";
}

// Every early exit uses this: status 2, empty standard output and one error line.
CheckerOutput notChecked(std::string_view name, std::string_view message) {
  CheckerOutput output;
  output.status = kStatusNotChecked;
  addErrorLine(output, name, message);
  return output;
}

}  // namespace

std::string helpText() {
  return R"(Usage: kelvara4-check [--params FILE | --no-params] [--plot PICTURE.svg]
                      [--csv FILE [--si]] [--preview [PERIODS]] [DATAFILE]

Checks an initial-data file written by kelvara4 before it goes to an integrator: reads it
back with kelvara4's own free-format reader, recomputes what it describes and prints a
summary: the units (G = 1; mass, length, time and velocity units in SI), the barycentric
frame, the kinetic, potential and total energy, the virial ratio -2T/W, the angular
momentum, the orbit of every orbiting body about the central body, and the closest pair of
bodies in units of the sum of their radii.

  DATAFILE             the initial-data file; by default the one named in record 12
                       of the parameter file
  --params FILE        the parameter file of the run (default: Kelvara4.dat in the
                       working directory, when it is there); the data file it names is
                       looked for in the parameter file's folder
  --no-params          compare with no parameter file
  --plot PICTURE.svg   also draw the bodies seen from +z (x-y) and from -y (x-z), with
                       their velocities, into a self-contained SVG picture
  --csv FILE           also write the bodies as comma-separated values: a header row, then
                       body, mass, x, y, z, vx, vy, vz, radius, one row per body, in the
                       file's units (mass unit, length unit, length unit per time unit)
  --si                 with --csv: in kg, m and m/s instead
  --preview [PERIODS]  also integrate the bodies for PERIODS initial orbital periods
                       (default 1, at most 1000; all pairs, G = 1, Boost.Odeint at a
                       tolerance of 1e-12) and report the integration's energy and angular
                       momentum error, close encounters, collisions, each orbiting body's
                       drift from its Kepler orbit, bodies that leave, and a time-step
                       scale; with --plot, the picture shows the paths
  --version            the program's version
  --help               this text

The picture and the CSV file are written whole or not at all, and never over the data
file, the parameter file, a run's Kelvara4.dat, file_okf.dat or Kelvara4Err, or each other.

Exit status:
  0  consistent: the file reads, the counts in header and trailer match the body
     records, the cube-root count and the fixed values are right, the masses add up to 1,
     the barycentre and the total momentum vanish, the header's momentum and angular
     momentum equal the bodies' sums, the units make G = 1, no two bodies with mass start
     at the same place, and every orbiting body is on its orbit (that of the parameter
     file, or else the one most bodies share)
  1  not consistent: each problem is named on standard error and in the summary
  2  not checked: a file cannot be read (the message names the record, the value and the
     line where reading stopped), the picture or the CSV file cannot be written (the
     message says why), or the command line is wrong

Tolerances follow from the rounding the file can show: 16 significant digits per value and
the run's double-precision roundings, scaled by the magnitudes that entered each quantity
(not by a sum that may cancel) and by how much recovering it magnifies them (the orbits near
e = 1 and e = -1). README.md, "Checking an initial-data file" (installed in
share/doc/kelvara4/), lists them; check/tolerances.h in the sources derives each.

Overlapping bodies are a warning, not a problem: the run does not prevent them. Bodies
with mass at the same place are a problem: their potential energy is infinite.
)";
}

CheckerOutput runChecker(std::span<const std::string> arguments,
                         const std::function<void(const std::string&)>& progress) {
  Options options;
  // A usage error wins over --help and --version, because those are looked at only after every
  // argument has parsed.
  if (const Status wrong = parseOptions(arguments, options); wrong.failed()) {
    return notChecked("", wrong.cause() + " (kelvara4-check --help explains the options)");
  }
  // Help and version return status 0 before any file is looked at.
  if (options.help) return {kStatusConsistent, helpText(), ""};
  if (options.version) {
    return {kStatusConsistent, std::string(kProgram) + " " + KELVARA4_VERSION + "\n", ""};
  }
#ifndef KELVARA4_WITH_PREVIEW
  // In a build without the preview, --preview is refused even alongside a valid data file rather
  // than ignored.
  if (options.preview) {
    return notChecked("",
                      "--preview is left out of this build: it integrates with Boost.Odeint, "
                      "whose headers were not there when kelvara4-check was built");
  }
#endif

  // The parameter file: named, or Kelvara4.dat when it is there.
  std::string parameterPath = options.parameterPath;
  // The default is taken only when it exists. An existence test that itself fails leaves error set
  // and counts as absent, so the data file is then checked alone.
  if (parameterPath.empty() && !options.noParameters) {
    std::error_code error;
    if (fs::exists(kDefaultParameterFile, error)) parameterPath = kDefaultParameterFile;
  }
  if (options.dataPath.empty() && parameterPath.empty()) {
    return notChecked("", std::string("no initial-data file given, and no ") +
                              kDefaultParameterFile + " in the working directory to name one");
  }
  ParameterValues parameters;
  if (!parameterPath.empty()) {
    // A parameter file that does not read stops the check, even the default one found on its own.
    // The --no-params hint is added only in that default case when a data file was named.
    if (const Status read = readParameterFile(parameterPath, parameters); read.failed()) {
      std::string text = "cannot be read as a parameter file: " + read.cause();
      if (options.parameterPath.empty() && !options.dataPath.empty()) {
        text += " (--no-params checks the data file alone)";
      }
      return notChecked(parameterPath, text);
    }
  }

  std::string dataPath = options.dataPath;
  if (dataPath.empty()) {
    // A blank record 12 gives no name, and the check cannot know which one the run was given.
    if (parameters.dataFileName.empty()) {
      return notChecked(parameterPath,
                        "record 12 (initialDataFileName) is blank, so the run took the name "
                        "from its command line or asked for it: name the initial-data file "
                        "as the argument");
    }
    // Taken relative to the parameter file's folder, not the working directory. With --params
    // runs/a/p.dat and record 12 x.dat, the path is runs/a/x.dat.
    dataPath = (fs::path(parameterPath).parent_path() / parameters.dataFileName).string();
  }

  // The outputs land on no file of the run, however they are spelled or linked, nor on each
  // other; this is settled before anything is read.
  const std::vector<KeptFile> kept = keptFiles(dataPath, parameterPath);
  // The CSV file is tested before the picture, so when both would be refused the CSV message is
  // the one given. Either refusal returns before the data file is read.
  if (!options.csvPath.empty()) {
    if (const Status wrong = refuseOutput(options.csvPath, "the CSV file", kept); wrong.failed()) {
      return notChecked(options.csvPath, wrong.cause());
    }
  }
  if (!options.plotPath.empty()) {
    if (const Status wrong = refuseOutput(options.plotPath, "the picture", kept); wrong.failed()) {
      return notChecked(options.plotPath, wrong.cause());
    }
    // The CSV path is not among the kept files, so this separate test is what keeps the two
    // outputs apart.
    if (!options.csvPath.empty() && landsOn(options.plotPath, options.csvPath)) {
      return notChecked(options.plotPath,
                        "is the CSV file too: --plot and --csv must name two files");
    }
  }

  InitialData data;
  // A data file that does not read gives status 2 with no summary, and neither output is written.
  if (const Status read = readInitialData(dataPath, data); read.failed()) {
    return notChecked(dataPath, "cannot be read: " + read.cause());
  }

  CheckInput input;
  input.dataName = dataPath;
  input.data = &data;
  if (!parameterPath.empty()) {
    input.parameterName = parameterPath;
    input.parameters = &parameters;
  }
  const CheckResult result = checkInitialData(input);

  CheckerOutput output;
  output.out = result.summary;
  // Status 1 needs at least one problem; warnings leave it at 0.
  output.status = result.problems.empty() ? kStatusConsistent : kStatusInconsistent;
  // Each problem also goes to standard error, prefixed with the data path, in the order
  // checkInitialData found them.
  for (const std::string& problem : result.problems) {
    addErrorLine(output, dataPath, problem);
  }
  if (!options.csvPath.empty()) {
    const TrailerRecord& t = data.trailer;
    // --si needs the trailer's units. Unless each is finite and above 0, the CSV file is not
    // written at all and the status becomes 2, though the summary is kept.
    const bool unitsUsable = std::isfinite(t.massUnit) && std::isfinite(t.lengthUnit) &&
                             std::isfinite(t.velocityScale) && t.massUnit > 0.0 &&
                             t.lengthUnit > 0.0 && t.velocityScale > 0.0;
    std::string message;
    // The write runs only when this units test passes or --si is off; a failed write gives the
    // second message.
    if (options.si && !unitsUsable) {
      message =
          "not written: --si needs the trailer's units, which are not all finite and "
          "above 0";
    } else if (const Status written = writeOutputText(
                   options.csvPath, formatCsv(data, options.si ? CsvUnits::Si : CsvUnits::File));
               written.failed()) {
      message = "cannot be written: " + written.cause();
    }
    if (!message.empty()) {
      addErrorLine(output, options.csvPath, message);
      // This overrides a consistent or inconsistent status: a wanted output that is not written
      // means not checked.
      output.status = kStatusNotChecked;
    }
  }
  PlotPaths paths;
#ifdef KELVARA4_WITH_PREVIEW
  if (options.preview) {
    PreviewOptions previewOptions;
    previewOptions.periods = options.previewPeriods;
    previewOptions.progress = progress;
    const std::vector<Body> bodies = toBodies(data);
    if (!options.plotPath.empty()) {
      // Points per period for each body: 100000 / (bodies × periods). With 50 bodies over 1 period
      // that is 2000, clamped to 400. With 1000 bodies over 100 periods it is 1, raised to 8.
      // Without --plot the preview keeps its default.
      const double points =
          kPathPointBudget / (static_cast<double>(bodies.size()) * options.previewPeriods);
      previewOptions.pointsPerPeriod = static_cast<int>(
          std::clamp(points, kPathPointsPerPeriod[0], kPathPointsPerPeriod[1]));
    }
    PreviewResult preview = runPreview(bodies, previewOptions);
    // The preview's report follows the summary on standard output and leaves the status as the
    // check set it.
    output.out += preview.text;
    paths.points = std::move(preview.paths);
    // The caption counts the periods the preview reports as done, and is singular only for exactly
    // 1.
    paths.caption = "paths over " + formatGeneral(preview.periodsDone, 6) +
                    (preview.periodsDone == 1.0 ? " period" : " periods");
  }
#else
  (void)progress;
#endif
  if (!options.plotPath.empty()) {
    // Without a preview, or with a preview that kept no path points, renderPlot gets nullptr and
    // draws the bodies alone.
    const Status written = writeOutputText(
        options.plotPath, renderPlot(data, dataPath, paths.points.empty() ? nullptr : &paths));
    if (written.failed()) {
      addErrorLine(output, options.plotPath, "cannot be written: " + written.cause());
      output.status = kStatusNotChecked;
    }
  }
  // With --plot and --csv, both writes are attempted even when the first fails, and each failure
  // adds its own line.
  return output;
}
