/*
 * Writes the run's report as text records on one output channel: a fixed-field coordinate table,
 * then free-format summary lines and a record of the run's parameters. Each free-format record is
 * built by adding items to a FreeFormatRecord on the channel and then calling finishRecord, and
 * the helpers below wrap the common record shapes. The channel is opened first and closed last.
 * The status writeReport returns is the one closeChannel reports.
 */
#include "frame/report_writer.h"

#include <string_view>

#include "textio/file_channel.h"
#include "textio/fixed_field.h"
#include "textio/free_format_writer.h"

namespace {

// The coordinate table's row, "(I4,3(D13.6))": the slot number, then three components.
constexpr int kSlotWidth = 4;
constexpr int kComponentWidth = 13;
constexpr int kComponentDigits = 6;
// One entry per field of a table row, in row order: the kind, the field width and the digits after
// the point (0 for the integer).
constexpr LayoutItem kTableRowItems[] = {
    {LayoutItem::Kind::Integer, kSlotWidth, 0},
    {LayoutItem::Kind::Real, kComponentWidth, kComponentDigits},
    {LayoutItem::Kind::Real, kComponentWidth, kComponentDigits},
    {LayoutItem::Kind::Real, kComponentWidth, kComponentDigits},
};

// One row of the coordinate table: the slot number and a position or velocity,
// e.g. slot 3 at (1.0, -0.5, 0.0) -> "   3  .100000D+01 -.500000D+00  .000000D+00".
void writeTableRow(FileChannel& channel, int slot, const Vec3& v) {
  // The values pair with kTableRowItems one to one. Only the slot is flagged as an integer, and
  // the components are read from Vec3 indices 1 to 3.
  const FieldValue values[] = {
      {.isInteger = true, .integer = slot},
      {.real = v[1]},
      {.real = v[2]},
      {.real = v[3]},
  };
  writeFixedRecord(channel, kTableRowItems, values);
}

void writeVector(FileChannel& channel, const Vec3& v) {
  FreeFormatRecord record(channel);
  record.addReal(v[1]);
  record.addReal(v[2]);
  record.addReal(v[3]);
  record.finishRecord();
}

void writeText(FileChannel& channel, std::string_view text) {
  FreeFormatRecord record(channel);
  record.addText(text);
  record.finishRecord();
}

void writeTextAndReal(FileChannel& channel, std::string_view text, double value) {
  FreeFormatRecord record(channel);
  record.addText(text);
  record.addReal(value);
  record.finishRecord();
}

}  // namespace

Status writeReport(const RunState& run) {
  FileChannel channel;
  // If the open fails, nothing is written and the channel is closed at once.
  if (!openForOutput(channel, nameOf(run.reportFileName)).ok()) {
    return closeChannel(channel);
  }

  // The physical state of every slot, the one past the last body included.
  for (int slot = 1; slot <= run.orbiterCount + 2; ++slot) {
    // Each slot gives two rows with the same slot number, position first, so N = 8 gives 20 rows.
    writeTableRow(channel, slot, run.bodyState[kPosition][slot]);
    writeTableRow(channel, slot, run.bodyState[kVelocity][slot]);
  }

  writeText(channel, "Coordinates and velocities of the system baricentre");
  writeVector(channel, run.barycentrePosition);
  writeVector(channel, run.totalMomentum);
  writeText(channel, "Initial undimensional coordinates and velocities");
  writeText(channel, "             of the 1-st body");
  writeVector(channel, run.rotatedPosition[2]);
  writeVector(channel, run.rotatedVelocity[2]);
  writeTextAndReal(channel, "Initial period in sideral years = ", run.periodYears);
  writeTextAndReal(channel, "Distance between bodies 2 and 3", run.distance23);
  {
    FreeFormatRecord record(channel);
    record.addText("Minimal distance between bodies ");
    record.addInteger(run.minPairFirst);
    record.addText(" and ");
    record.addInteger(run.minPairSecond);
    record.addText(" ");
    record.addReal(run.minPairDistance);
    record.finishRecord();
  }
  {
    FreeFormatRecord record(channel);
    record.addText("Initial data in file ");
    record.addText(nameText(run.parameterFileName));
    record.finishRecord();
  }
  {
    // The parameters as the run used them (turnFactor after the override).
    FreeFormatRecord record(channel);
    // The order of items here is the order of the report's parameter line; adding, removing or
    // reordering items changes that line.
    record.addInteger(run.orbiterCount);
    record.addReal(run.totalMass);
    record.addReal(run.centralMassFraction);
    record.addReal(run.semiMajorAxisAu);
    record.addReal(run.eccentricity);
    record.addReal(run.turnFactor);
    record.addReal(run.tiltFactor);
    record.addReal(run.inclinationAngle);
    record.addReal(run.bodyDensity);
    record.addInteger(run.layoutMode);
    record.addReal(run.headerParameter);
    record.addText(" ");
    record.addText(nameText(run.initialDataFileName));
    record.addInteger(run.trailerParameter);
    record.finishRecord();
  }
  return closeChannel(channel);
}
