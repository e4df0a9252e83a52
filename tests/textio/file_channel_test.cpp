#include "textio/file_channel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/status_printing.h"
#include "tests/test_files.h"
#include "tests/textio/channel_test_support.h"
#include "textio/output_file.h"

namespace {

// Reads every record left on the channel; ends at EndOfFile.
std::vector<std::string> readAll(FileChannel& channel) {
  std::vector<std::string> records;
  std::string record;
  Status status;
  while ((status = readRecord(channel, record)) == Kind::Ok) records.push_back(record);
  EXPECT_EQ(Kind::EndOfFile, status);
  return records;
}

// Writes `records` to `path` through an output channel and puts the file in place.
void writeRecords(const std::string& path, const std::vector<std::string>& records) {
  FileChannel channel;
  ASSERT_EQ(Kind::Ok, openForOutput(channel, path));
  for (const std::string& record : records) writeRecord(channel, record);
  ASSERT_FALSE(closeChannel(channel).failed());
  ASSERT_FALSE(commitOutputs().failed());
}

}  // namespace

TEST(FileChannel, EndsEveryRecordWithCrLfAndWritesNothingAfterTheLast) {
  TempDir dir;
  const std::string path = dir.file("out.dat");
  writeRecords(path, {" 1  2", "", "last"});
  EXPECT_EQ(" 1  2\r\n\r\nlast\r\n", readFile(path));
}

TEST(FileChannel, WritesRecordsOfEveryLengthWholeAndInOrder) {
  TempDir dir;
  const std::string path = dir.file("records.dat");
  // Lengths around the buffer size (16 KiB with the line end) and around four times that, far
  // beyond it, and runs of short records across many buffer boundaries.
  std::vector<size_t> lengths = {0,     1,     79,    16381, 16382,  16383, 16384,
                                 65533, 65534, 65535, 65536, 300000, 5,     0};
  for (int k = 0; k < 2000; ++k) lengths.push_back(78);
  for (int k = 0; k < 1000; ++k) lengths.push_back(static_cast<size_t>(k % 97));
  std::vector<std::string> records;
  std::string expected;
  for (size_t i = 0; i < lengths.size(); ++i) {
    records.emplace_back(lengths[i], static_cast<char>('a' + i % 26));
    expected += records.back() + "\r\n";
  }
  writeRecords(path, records);
  EXPECT_TRUE(expected == readFile(path));

  FileChannel in;
  ASSERT_EQ(Kind::Ok, openExisting(in, path));
  EXPECT_TRUE(records == readAll(in));
  EXPECT_FALSE(closeChannel(in).failed());
}

TEST(FileChannel, ReadsLineFeedAndCrLfFilesAlike) {
  struct Case {
    const char* label;
    std::string bytes;
  };
  const Case cases[] = {
      {"line feed", "a\n\n x y \n"},
      {"CR LF", "a\r\n\r\n x y \r\n"},
      {"no final line end", "a\r\n\n x y "},
      {"final CR without line feed", "a\n\r\n x y \r"},
  };
  const std::vector<std::string> expected = {"a", "", " x y "};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = dir.file("in.dat");
    writeFile(path, c.bytes);
    FileChannel file;
    ASSERT_EQ(Kind::Ok, openExisting(file, path));
    EXPECT_EQ(expected, readAll(file));
    EXPECT_FALSE(closeChannel(file).failed());
  }
}

// A CR that ends one read from the file (the channel reads 4 KiB at a time) and the line feed
// that starts the next still end the record together: the CR is not data.
TEST(FileChannel, CrLfSplitAcrossTwoReadsEndsTheRecord) {
  const std::string first(4095, 'x');
  TempDir dir;
  const std::string path = dir.file("in.dat");
  writeFile(path, first + "\r\nnext\r\n");
  FileChannel file;
  ASSERT_EQ(Kind::Ok, openExisting(file, path));
  EXPECT_EQ((std::vector<std::string>{first, "next"}), readAll(file));
  EXPECT_FALSE(closeChannel(file).failed());
}

TEST(FileChannel, KeepsCarriageReturnInsideARecord) {
  channel_test::InputChannel input("x\ry\r\r\n");
  EXPECT_EQ(std::vector<std::string>{"x\ry\r"}, readAll(input.channel()));
}

// A line longer than any record ends the read at once, so that an endless line (a device
// such as /dev/zero) cannot keep the run reading; the records before it read as usual.
TEST(FileChannel, LineLongerThanARecordEndsTheReadAtOnce) {
  constexpr size_t kMax = kMaxRecordLength;
  struct Case {
    size_t length;
    const char* ending;
    bool tooLong;
  };
  const Case cases[] = {
      {kMax - 1, "\r\n", false}, {kMax, "\n", false},      {kMax, "\r\n", true},
      {kMax + 1, "\n", true},    {3 * kMax + 5, "", true},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.length << " bytes, ending " << std::string(c.ending).size());
    const std::string path = dir.file("long.dat");
    writeFile(path, "first\n" + std::string(c.length, 'x') + c.ending + "next\n");
    FileChannel channel;
    ASSERT_EQ(Kind::Ok, openExisting(channel, path));
    std::string record;
    ASSERT_EQ(Kind::Ok, readRecord(channel, record));
    if (!c.tooLong) {
      ASSERT_EQ(Kind::Ok, readRecord(channel, record));
      EXPECT_EQ(c.length, record.size());
      ASSERT_EQ(Kind::Ok, readRecord(channel, record));
      EXPECT_EQ("next", record);
      EXPECT_FALSE(closeChannel(channel).failed());
      continue;
    }
    EXPECT_EQ(Kind::Read, readRecord(channel, record));
    EXPECT_EQ(Kind::Read, readRecord(channel, record));  // the failure is kept
    EXPECT_EQ("cannot read file '" + path + "': line 2 is longer than 1048576 characters",
              closeChannel(channel).describe());
  }

  if (::access("/dev/zero", R_OK) != 0) GTEST_SKIP() << "no /dev/zero";
  FileChannel endless;
  ASSERT_EQ(Kind::Ok, openExisting(endless, "/dev/zero"));
  std::string record;
  EXPECT_EQ(Kind::Read, readRecord(endless, record));
  EXPECT_LT(endless.inBuffer.capacity(), kMax);
  EXPECT_TRUE(closeChannel(endless).failed());
}

// Inputs are only read: a file the user may read but not write reads normally, and one the
// user may write but not read is refused with the system's reason.
TEST(FileChannel, OpensInputsForReadingOnly) {
  TempDir dir;
  const std::string path = dir.file("Kelvara4.dat");
  writeFile(path, "first\r\nsecond\r\n");
  struct Case {
    mode_t permissions;
    const char* refusal;  // null: read normally
  };
  const Case cases[] = {{0444, nullptr}, {0222, "Permission denied"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.permissions);
    ASSERT_EQ(0, ::chmod(path.c_str(), c.permissions));
    FileChannel channel;
    Status opened;
    {
      UnprivilegedScope unprivileged;
      if (!UnprivilegedScope::bound()) GTEST_SKIP() << "no unprivileged user to bind permissions";
      opened = openExisting(channel, path);
    }
    if (c.refusal == nullptr) {
      ASSERT_EQ(Kind::Ok, opened);
      EXPECT_EQ((std::vector<std::string>{"first", "second"}), readAll(channel));
      EXPECT_FALSE(closeChannel(channel).failed());
    } else {
      EXPECT_EQ(Kind::Open, opened);
      EXPECT_EQ("cannot open file '" + path + "': " + c.refusal, closeChannel(channel).describe());
    }
  }
}

TEST(FileChannel, InputThatCannotBeOpenedGivesItsReason) {
  TempDir dir;
  struct Case {
    std::string path;
    std::string shown;  // the name as the message shows it
    const char* reason;
  };
  const Case cases[] = {
      {dir.file("file_okf.dat"), dir.file("file_okf.dat"), "No such file or directory"},
      {dir.file(""), dir.file(""), "Is a directory"},
      {std::string("ab\0cd", 5), "ab\\x00cd", "Invalid argument"},
      {"no\nsuch\t\x1b.dat", "no\\x0asuch\\x09\\x1b.dat", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FileChannel channel;
    EXPECT_EQ(Kind::Open, openExisting(channel, c.path));
    EXPECT_EQ("cannot open file '" + c.shown + "': " + c.reason, closeChannel(channel).describe());
  }
}

// The first failure is kept: nothing is written after it, and the close returns it. The file
// lies on a file system with room for the first record and a ballast file. Each record but
// the last is longer than the output buffer, so that each reaches the file when the next is
// written: the first fits, and the second finds the disk full. Then the ballast goes, so that
// a write tried after the failure would find room.
TEST(FileChannel, KeepsTheFirstFailureAndWritesNothingAfterIt) {
  constexpr size_t kRoom = 64 * 1024;  // a whole number of pages
  constexpr size_t kBallast = 8 * 1024;
  const std::string first = "first" + std::string(kRoom - 7, '1');  // kRoom bytes with CR LF
  const std::string second = "second" + std::string(kRoom, '2');
  const std::string third = "third" + std::string(kRoom, '3');
  const std::string fourth = "fourth";
  TempDir dir;
  const std::string small = dir.file("small");
  ASSERT_EQ(0, ::mkdir(small.c_str(), 0700));
  std::vector<std::string> results;
  const auto body = [&] {
    if (::chdir(small.c_str()) != 0) return std::vector<std::string>{"cannot enter"};
    writeFile("ballast", std::string(kBallast, 'b'));
    FileChannel channel;
    if (openForOutput(channel, "initial.dat") != Kind::Ok) {
      return std::vector<std::string>{closeChannel(channel).describe()};
    }
    writeRecord(channel, first);
    writeRecord(channel, second);
    writeRecord(channel, third);  // hands the second to the file: the disk is full
    std::filesystem::remove("ballast");
    writeRecord(channel, fourth);
    const std::string closed = closeChannel(channel).describe();
    const bool closedAgainFailed = closeChannel(channel).failed();
    // What reached the disk waits in the output's temporary file, the directory's one file.
    std::string written;
    for (const auto& entry : std::filesystem::directory_iterator(".")) written += readFile(entry);
    discardOutputs();
    return std::vector<std::string>{closed, closedAgainFailed ? "failed" : "", written};
  };
  if (!channel_test::runOnSmallFileSystem(small, kRoom + kBallast, body, results)) {
    GTEST_SKIP() << results[0];
  }
  ASSERT_EQ(3u, results.size()) << results[0];
  EXPECT_TRUE(first + "\r\n" == results[2]) << results[2].size() << " bytes written";
  EXPECT_EQ("cannot write file 'initial.dat': No space left on device", results[0]);
  EXPECT_EQ("", results[1]);  // the failure was handed over
}

TEST(FileChannel, FullDeviceFailsTheWrite) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  FileChannel channel;
  ASSERT_EQ(Kind::Ok, openForOutput(channel, "/dev/full"));
  writeRecord(channel, " 1");
  EXPECT_EQ("cannot write file '/dev/full': No space left on device",
            closeChannel(channel).describe());
}

// A text read as records: as a file holding the same bytes reads, and a read that meets the
// text's end reads on from there once the text has grown.
TEST(FileChannel, ReadsRecordsFromAGrowingText) {
  std::string text = "a\r\nb";
  FileChannel channel;
  openText(channel, text);
  std::string record;
  ASSERT_EQ(Kind::Ok, readRecord(channel, record));
  EXPECT_EQ("a", record);
  const int64_t before = channel.position;
  ASSERT_EQ(Kind::Ok, readRecord(channel, record));
  EXPECT_EQ("b", record);
  EXPECT_EQ(Kind::EndOfFile, readRecord(channel, record));
  text += "c\r\nd\r\n";
  channel.position = before;
  ASSERT_EQ(Kind::Ok, readRecord(channel, record));
  EXPECT_EQ("bc", record);
  ASSERT_EQ(Kind::Ok, readRecord(channel, record));
  EXPECT_EQ("d", record);
  EXPECT_EQ(Kind::EndOfFile, readRecord(channel, record));
  EXPECT_FALSE(closeChannel(channel).failed());
}
