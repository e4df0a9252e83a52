#pragma once

// Helpers for the tests of kelvara4-params: a parameter file read back by the run's own reader,
// and parameters compared bit for bit.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "state/parameter_file.h"
#include "state/parameter_table.h"
#include "tests/status_printing.h"
#include "tests/test_files.h"
#include "textio/file_channel.h"

namespace params_test {

// A parameter file as the run reads it: the values, the report and the notes.
struct ReadBack {
  Parameters values;
  ParameterFileReport report;
  std::vector<std::string> notes;
};

// Reads the file at `path` as the run does: the thirteen records, the notes.
inline ReadBack readAsTheRunDoes(const std::filesystem::path& path) {
  ReadBack read;
  FileChannel channel;
  EXPECT_EQ(Kind::Ok, openExisting(channel, path.string()));
  read.report = readParameterRecords(channel, read.values);
  (void)closeChannel(channel);
  read.notes = parameterNotes(read.report, read.values);
  return read;
}

// Reads `text` as the run reads a parameter file holding it.
inline ReadBack readTextAsTheRunDoes(const std::string& text) {
  TempDir dir;
  writeFile(dir.path() / "Kelvara4.dat", text);
  return readAsTheRunDoes(dir.path() / "Kelvara4.dat");
}

// Expects every parameter of `actual` to equal that of `expected`: numbers bit for bit (so
// that -0.0 is not 0.0), the name character for character.
inline void expectSameParameters(const Parameters& expected, const Parameters& actual) {
  for (const ParameterRecord& record : kParameterRecords) {
    SCOPED_TRACE(record.name);
    switch (record.kind()) {
      case FieldKind::Integer:
        EXPECT_EQ(expected.*record.integer(), actual.*record.integer());
        break;
      case FieldKind::Real:
        EXPECT_EQ(std::bit_cast<uint64_t>(expected.*record.real()),
                  std::bit_cast<uint64_t>(actual.*record.real()))
            << showReal(expected.*record.real()) << " vs " << showReal(actual.*record.real());
        break;
      case FieldKind::Text: {
        const Name12& e = expected.*record.text();
        const Name12& a = actual.*record.text();
        EXPECT_EQ(std::string(e.begin(), e.end()), std::string(a.begin(), a.end()));
        break;
      }
    }
  }
}

}  // namespace params_test
