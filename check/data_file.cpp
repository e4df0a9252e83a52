#include "check/data_file.h"

#include <cmath>
#include <limits>
#include <span>

#include "check/record_reader.h"
#include "state/parameters.h"
#include "textio/free_format_reader.h"

namespace {

// The most bodies a run writes: its orbiting bodies and the central body.
constexpr int kMaxBodies = kMaxOrbiters + 1;

constexpr int countOf(std::span<const LayoutValue> layout, DataValue what) {
  int count = 0;
  for (const LayoutValue& v : layout) count += v.what == what ? 1 : 0;
  return count;
}

// HeaderRecord and TrailerRecord hold the values the layout lists, kind by kind.
static_assert(valueAt(kHeaderLayout, DataValue::IntegerOne) - 1 ==
              std::tuple_size_v<decltype(HeaderRecord::reals)>);
static_assert(countOf(kHeaderLayout, DataValue::IntegerOne) ==
              std::tuple_size_v<decltype(HeaderRecord::ones)>);
static_assert(countOf(kHeaderLayout, DataValue::HeaderOne) +
                  countOf(kHeaderLayout, DataValue::HeaderHalf) +
                  countOf(kHeaderLayout, DataValue::HeaderQuarter) ==
              std::tuple_size_v<decltype(HeaderRecord::fractions)>);
static_assert(countOf(kTrailerLayout, DataValue::IntegerZero) ==
              std::tuple_size_v<decltype(TrailerRecord::zeros)>);

// The header's values in the layout's order, each the member that holds its kind.
std::vector<FreeTarget> headerTargets(HeaderRecord& header) {
  std::vector<FreeTarget> targets;
  size_t one = 0;
  size_t fraction = 0;
  for (int position = 1; position <= kHeaderValueCount; ++position) {
    switch (headerValue(position).what) {
      case DataValue::IntegerOne:
        targets.push_back({.integer = &header.ones[one++]});
        break;
      case DataValue::BodyCount:
        targets.push_back({.integer = &header.bodyCount});
        break;
      case DataValue::HeaderOne:
      case DataValue::HeaderHalf:
      case DataValue::HeaderQuarter:
        targets.push_back({.real = &header.fractions[fraction++]});
        break;
      case DataValue::CubeRootCount:
        targets.push_back({.integer = &header.cubeRootCount});
        break;
      default:  // the reals before the first integer
        targets.push_back({.real = &header.reals[position - 1]});
        break;
    }
  }
  return targets;
}

std::vector<FreeTarget> bodyTargets(BodyRecord& body) {
  std::vector<FreeTarget> targets;
  for (double& value : body) targets.push_back({.real = &value});
  return targets;
}

// The trailer's values in the layout's order.
std::vector<FreeTarget> trailerTargets(TrailerRecord& trailer) {
  std::vector<FreeTarget> targets;
  size_t zero = 0;
  for (int position = 1; position <= kTrailerValueCount; ++position) {
    switch (trailerValue(position).what) {
      case DataValue::TrailerParameter:
        targets.push_back({.integer = &trailer.trailerParameter});
        break;
      case DataValue::BodyCount:
        targets.push_back({.integer = &trailer.bodyCount});
        break;
      case DataValue::MassUnit:
        targets.push_back({.real = &trailer.massUnit});
        break;
      case DataValue::LengthUnit:
        targets.push_back({.real = &trailer.lengthUnit});
        break;
      case DataValue::VelocityScale:
        targets.push_back({.real = &trailer.velocityScale});
        break;
      default:  // the integer zeros
        targets.push_back({.integer = &trailer.zeros[zero++]});
        break;
    }
  }
  return targets;
}

// The value of the target at 1-based `position`.
double numberAt(std::span<const FreeTarget> targets, int position) {
  const FreeTarget& target = targets[position - 1];
  return target.integer != nullptr ? *target.integer : *target.real;
}

bool holdsInteger(double value) {
  return std::isfinite(value) && value == std::trunc(value) &&
         value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

// The first of the trailer's integer positions (1-based) at which `record` holds no integer,
// or 0.
int firstNonInteger(const BodyRecord& record) {
  for (int position = 1; position <= kTrailerValueCount; ++position) {
    if (trailerValue(position).type == ValueType::Integer && !holdsInteger(record[position - 1])) {
      return position;
    }
  }
  return 0;
}

// A trailer from a record read as 15 reals. REQUIRES: firstNonInteger(record) == 0.
TrailerRecord toTrailer(const BodyRecord& record) {
  TrailerRecord trailer;
  const std::vector<FreeTarget> targets = trailerTargets(trailer);
  for (int n = 0; n < kTrailerValueCount; ++n) {
    if (targets[n].integer != nullptr) {
      *targets[n].integer = static_cast<int>(record[n]);
    } else {
      *targets[n].real = record[n];
    }
  }
  return trailer;
}

// The initial-data file at `path` does not read, for the reason in words.
Status unreadable(const std::string& path, std::string words) {
  return Status::failure(Status::Kind::Read, path, 0, std::move(words));
}

// The typed read, after the header: the announced body records, the trailer, then the end of
// the file. Returns success or the first failure.
Status readAsAnnounced(const std::string& path, RecordReader& reader, InitialData& data) {
  DataReadStop stop;
  data.bodies.clear();
  for (int body = 1; body <= data.header.bodyCount; ++body) {
    BodyRecord record;
    if (!reader.read(bodyTargets(record), {RecordKind::Body, body + 1}, stop)) {
      return unreadable(path, reader.describe(stop));
    }
    data.bodies.push_back(record);
  }
  const RecordName trailer{RecordKind::Trailer, static_cast<int>(data.bodies.size()) + 2};
  if (!reader.read(trailerTargets(data.trailer), trailer, stop)) {
    return unreadable(path, reader.describe(stop));
  }
  double extra = 0.0;
  const FreeTarget extraTarget{.real = &extra};
  if (!reader.read(std::span(&extraTarget, 1), {RecordKind::Extra, trailer.number + 1}, stop) &&
      endsBefore(stop)) {
    return {};
  }
  return unreadable(path, "values follow the trailer");
}

}  // namespace

std::vector<Body> toBodies(const InitialData& data) {
  std::vector<Body> bodies;
  for (const BodyRecord& record : data.bodies) {
    Body body;
    body.mass = record[kBodyMass];
    for (int k = 0; k < 3; ++k) {
      body.position[k] = record[kBodyPosition + k];
      body.velocity[k] = record[kBodyVelocity + k];
    }
    body.radius = record[kBodyRadius];
    bodies.push_back(body);
  }
  return bodies;
}

double headerNumber(const HeaderRecord& header, int position) {
  HeaderRecord copy = header;
  return numberAt(headerTargets(copy), position);
}

double trailerNumber(const TrailerRecord& trailer, int position) {
  TrailerRecord copy = trailer;
  return numberAt(trailerTargets(copy), position);
}

Status readInitialData(const std::string& path, InitialData& data) {
  FileText file;
  if (const Status opened = file.open(path); opened.failed()) {
    return unreadable(path, "cannot be opened: " + opened.cause());
  }
  DataReadStop stop;
  const std::vector<FreeTarget> header = headerTargets(data.header);
  Status typedFailure;
  {
    RecordReader reader(file);
    if (!reader.read(header, {RecordKind::Header, 1}, stop)) {
      return unreadable(path, reader.describe(stop));
    }
    // No run writes more bodies: a larger count is no initial-data file, and would only make
    // the check read and compare bodies at length.
    if (data.header.bodyCount > kMaxBodies) {
      return unreadable(path, describeRecord({RecordKind::Header, 1}) + ", value " +
                                  std::to_string(kHeaderBodyCountAt) + " (" +
                                  headerValue(kHeaderBodyCountAt).meaning + ") is " +
                                  std::to_string(data.header.bodyCount) +
                                  ": no run writes more than " + std::to_string(kMaxBodies) +
                                  " bodies (" + std::to_string(kMaxOrbiters) +
                                  " orbiting bodies and the central body)");
    }
    typedFailure = readAsAnnounced(path, reader, data);
    if (typedFailure.ok()) return {};
  }

  // The typed read failed after the header. Read the records again as records of 15 values up
  // to the end of the file, to tell a value that does not read from a count that is wrong.
  RecordReader reader(file);
  if (!reader.read(header, {RecordKind::Header, 1}, stop))
    return unreadable(path, reader.describe(stop));
  const long announced = data.header.bodyCount;
  std::vector<BodyRecord> records;
  for (;;) {
    const int number = static_cast<int>(records.size()) + 2;
    const RecordKind kind = number - 1 <= announced       ? RecordKind::Body
                            : number - 1 == announced + 1 ? RecordKind::Trailer
                                                          : RecordKind::Extra;
    BodyRecord record;
    if (reader.read(bodyTargets(record), {kind, number}, stop)) {
      records.push_back(record);
      continue;
    }
    if (endsBefore(stop)) break;
    std::string message = reader.describe(stop);
    if (stop.status.atEnd() && kind == RecordKind::Extra) {
      std::string line;
      message = std::to_string(stop.valuesRead) + " values follow the trailer, from line " +
                std::to_string(findLine(file.text(), stop.recordStart, line));
    } else if (stop.status.atEnd() && kind == RecordKind::Trailer) {
      message += "; an earlier record may have lost values";
    }
    return unreadable(path, message);
  }
  const long count = static_cast<long>(records.size());
  if (count == 0)
    return unreadable(path, "the file ends after the header: no body record and no trailer");
  // As many records as the header announces: the failure was in the trailer's integers.
  if (count - 1 == announced) return typedFailure;
  const int nonInteger = firstNonInteger(records.back());
  if (nonInteger != 0) {
    if (count == announced) {
      return unreadable(path, "the file ends after the " + std::to_string(count) +
                                  " body records the header announces: the trailer is missing");
    }
    return unreadable(path, "record " + std::to_string(count + 1) +
                                " (the last, read as the trailer), value " +
                                std::to_string(nonInteger) + " (" +
                                trailerValue(nonInteger).meaning + ") is not an integer");
  }
  data.trailer = toTrailer(records.back());
  records.pop_back();
  data.bodies = std::move(records);
  return {};
}
