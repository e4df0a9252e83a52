#include "textio/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/status_printing.h"
#include "tests/test_files.h"
#include "textio/file_channel.h"

namespace fs = std::filesystem;

namespace {

// The names of the directory's entries that are temporary files of an output.
std::vector<std::string> temporaryFiles(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".kelvara4-") != std::string::npos) names.push_back(name);
  }
  return names;
}

// Opens `path` for output and writes `records` to it, without putting it in place.
void writeUncommitted(const std::string& path, const std::vector<std::string>& records) {
  FileChannel channel;
  ASSERT_EQ(Kind::Ok, openForOutput(channel, path));
  for (const std::string& record : records) writeRecord(channel, record);
  ASSERT_FALSE(closeChannel(channel).failed());
}

mode_t permissionsOf(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

}  // namespace

// Until the run commits its outputs, every earlier file stays as it was and the new records
// wait in a temporary file beside it; after it, the file holds exactly the new records.
TEST(OutputFile, ReplacesTheOldFileOnlyWhenCommitted) {
  TempDir dir;
  const std::string path = dir.file("Kelvara4Err");
  const std::string old = std::string(100000, 'o') + "\r\nold tail\r\n";
  writeFile(path, old);
  writeUncommitted(path, {"new one", "new two"});
  EXPECT_TRUE(old == readFile(path));
  const std::vector<std::string> temporaries = temporaryFiles(dir.path());
  ASSERT_EQ(1u, temporaries.size());
  EXPECT_TRUE(temporaries[0].starts_with(".Kelvara4Err.kelvara4-")) << temporaries[0];

  ASSERT_FALSE(commitOutputs().failed());
  EXPECT_EQ("new one\r\nnew two\r\n", readFile(path));
  EXPECT_TRUE(temporaryFiles(dir.path()).empty());
}

// A stop discards every output not yet committed, complete or not.
TEST(OutputFile, DiscardLeavesEveryEarlierFileAsItWas) {
  TempDir dir;
  writeFile(dir.file("ring8.dat"), "old data\r\n");
  writeUncommitted(dir.file("ring8.dat"), {"new data"});
  FileChannel report;
  ASSERT_EQ(Kind::Ok, openForOutput(report, dir.file("Kelvara4Err")));
  writeRecord(report, "half a report");
  discardOutputs();
  (void)closeChannel(report);
  EXPECT_EQ("old data\r\n", readFile(dir.file("ring8.dat")));
  EXPECT_FALSE(fs::exists(dir.file("Kelvara4Err")));
  EXPECT_TRUE(temporaryFiles(dir.path()).empty());
  EXPECT_FALSE(commitOutputs().failed());  // nothing left to commit
  EXPECT_EQ("old data\r\n", readFile(dir.file("ring8.dat")));
}

// When an output cannot be put in place, those already in place go back: the old file under
// its name again, and no file where there was none. Here the report's temporary file is gone
// when its turn comes, after the initial-data files are in place.
TEST(OutputFile, FailureToPutAnOutputInPlaceTakesBackTheEarlierOnes) {
  TempDir dir;
  writeFile(dir.file("ring8.dat"), "old data\r\n");
  writeFile(dir.file("Kelvara4Err"), "old report\r\n");
  writeUncommitted(dir.file("ring8.dat"), {"new data"});
  writeUncommitted(dir.file("fresh.dat"), {"new file"});
  writeUncommitted(dir.file("Kelvara4Err"), {"new report"});
  for (const std::string& name : temporaryFiles(dir.path())) {
    if (name.starts_with(".Kelvara4Err.")) fs::remove(dir.path() / name);
  }

  const Status error = commitOutputs();
  EXPECT_EQ(Kind::Replace, error.kind());
  EXPECT_EQ(dir.file("Kelvara4Err"), error.what());
  EXPECT_EQ(ENOENT, error.errorNumber());
  EXPECT_EQ("old data\r\n", readFile(dir.file("ring8.dat")));
  EXPECT_FALSE(fs::exists(dir.file("fresh.dat")));
  EXPECT_EQ("old report\r\n", readFile(dir.file("Kelvara4Err")));
  EXPECT_TRUE(temporaryFiles(dir.path()).empty());
}

TEST(OutputFile, FileOpenedAndClosedWithoutARecordKeepsItsContent) {
  TempDir dir;
  writeFile(dir.file("kept.dat"), "kept\nas it was");
  writeUncommitted(dir.file("kept.dat"), {});
  writeUncommitted(dir.file("new.dat"), {});
  ASSERT_FALSE(commitOutputs().failed());
  EXPECT_EQ("kept\nas it was", readFile(dir.file("kept.dat")));
  EXPECT_TRUE(fs::exists(dir.file("new.dat")));
  EXPECT_EQ("", readFile(dir.file("new.dat")));
  EXPECT_TRUE(temporaryFiles(dir.path()).empty());
}

// The new file has the old one's permission bits; a new name those of a newly created file.
TEST(OutputFile, NewFileTakesTheOldPermissionBits) {
  TempDir dir;
  writeFile(dir.file("old.dat"), "old\r\n");
  ASSERT_EQ(0, ::chmod(dir.file("old.dat").c_str(), 0640));
  const mode_t mask = ::umask(022);
  prepareForOutputs();
  writeUncommitted(dir.file("old.dat"), {"new"});
  writeUncommitted(dir.file("new.dat"), {"new"});
  ASSERT_FALSE(commitOutputs().failed());
  ::umask(mask);
  EXPECT_EQ(0640u, permissionsOf(dir.file("old.dat")));
  EXPECT_EQ(0644u, permissionsOf(dir.file("new.dat")));
}

// A name that is a symbolic link writes the file the link leads to, and stays a link; a
// dangling link creates the file it names.
TEST(OutputFile, SymbolicLinkNameWritesTheFileItLeadsTo) {
  TempDir dir;
  fs::create_directory(dir.path() / "results");
  writeFile(dir.file("results/ring8.dat"), "old\r\n");
  fs::create_symlink("results/ring8.dat", dir.path() / "current.dat");
  fs::create_symlink("../fresh.dat", dir.path() / "results" / "dangling.dat");
  writeUncommitted(dir.file("current.dat"), {"through the link"});
  writeUncommitted(dir.file("results/dangling.dat"), {"made by the link"});
  ASSERT_FALSE(commitOutputs().failed());
  EXPECT_TRUE(fs::is_symlink(dir.path() / "current.dat"));
  EXPECT_EQ("through the link\r\n", readFile(dir.file("results/ring8.dat")));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "results" / "dangling.dat"));
  EXPECT_EQ("made by the link\r\n", readFile(dir.file("fresh.dat")));
  EXPECT_TRUE(temporaryFiles(dir.path()).empty());
  EXPECT_TRUE(temporaryFiles(dir.path() / "results").empty());
}

TEST(OutputFile, DeviceIsWrittenInPlace) {
  if (::access("/dev/null", W_OK) != 0) GTEST_SKIP() << "no /dev/null";
  Status error;
  OutputFile file = openOutputFile("/dev/null", error);
  ASSERT_GE(file.fd, 0);
  EXPECT_EQ(-1, file.pending);
  EXPECT_FALSE(closeOutputFile(file, "/dev/null", true).failed());
}

TEST(OutputFile, RefusesWhatCannotBeWrittenAndChangesNothing) {
  TempDir dir;
  fs::create_directory(dir.path() / "locked");
  writeFile(dir.file("locked/open.dat"), "old\r\n");
  writeFile(dir.file("readonly.dat"), "old\r\n");
  ASSERT_EQ(0, ::chmod(dir.file("readonly.dat").c_str(), 0444));
  ASSERT_EQ(0, ::chmod(dir.file("locked/open.dat").c_str(), 0666));
  struct Case {
    std::string name;
    std::string line;
    bool needsBoundPermissions;
  };
  const Case cases[] = {
      {dir.file("no-such-dir/out.dat"),
       "cannot open file '" + dir.file("no-such-dir/out.dat") + "': No such file or directory",
       false},
      {dir.file(""), "cannot open file '" + dir.file("") + "': Is a directory", false},
      {dir.file("readonly.dat"),
       "cannot open file '" + dir.file("readonly.dat") + "': Permission denied", true},
      {dir.file("locked/open.dat"),
       "cannot open file '" + dir.file("locked/open.dat") +
           "': cannot create a file in its directory '" + dir.file("locked") +
           "' for the new content: Permission denied",
       true},
  };
  ASSERT_EQ(0, ::chmod(dir.file("locked").c_str(), 0555));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileChannel channel;
    Status opened;
    {
      UnprivilegedScope unprivileged;
      if (c.needsBoundPermissions && !UnprivilegedScope::bound()) {
        GTEST_SKIP() << "no unprivileged user to bind permissions";
      }
      opened = openForOutput(channel, c.name);
    }
    EXPECT_EQ(Kind::Open, opened);
    EXPECT_EQ(c.line, closeChannel(channel).describe());
  }
  ::chmod(dir.file("locked").c_str(), 0755);
  EXPECT_EQ("old\r\n", readFile(dir.file("readonly.dat")));
  EXPECT_EQ("old\r\n", readFile(dir.file("locked/open.dat")));
  EXPECT_TRUE(temporaryFiles(dir.path()).empty());
  EXPECT_TRUE(temporaryFiles(dir.path() / "locked").empty());
}

// A signal that ends the process removes the temporary files first.
TEST(OutputFileDeathTest, EndingSignalRemovesTheTemporaryFiles) {
  TempDir dir;
  const std::string path = dir.file("ring8.dat");
  writeFile(path, "old\r\n");
  EXPECT_EXIT(
      {
        prepareForOutputs();
        FileChannel channel;
        if (openForOutput(channel, path) != Kind::Ok) std::exit(2);
        writeRecord(channel, "new");
        std::raise(SIGTERM);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ("old\r\n", readFile(path));
  EXPECT_TRUE(temporaryFiles(dir.path()).empty());
}
