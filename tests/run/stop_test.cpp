#include "run/stop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/console_capture.h"
#include "tests/status_printing.h"
#include "tests/test_files.h"
#include "textio/file_channel.h"

// A stop ends the console's output, leaves every output not yet committed as it was (its
// temporary file removed), and says why on standard error.
TEST(StopDeathTest, LeavesEarlierFilesAndEndsTheConsoleFirst) {
  // The child must share the console's file to leave its output there for this process.
  GTEST_FLAG_SET(death_test_style, "fast");
  TempDir dir;
  const std::string path = dir.file("ring8.dat");
  writeFile(path, "old\r\n");
  ConsoleCapture console;
  EXPECT_EXIT(
      {
        writeRecord(consoleChannel(), " read error");
        FileChannel channel;
        if (openForOutput(channel, path) != Kind::Ok) std::exit(2);
        writeRecord(channel, "new");
        (void)closeChannel(channel);
        stopRun({"first reason", "second reason"});
      },
      testing::ExitedWithCode(1), "^kelvara4: first reason\nkelvara4: second reason\n$");
  EXPECT_EQ("read error\r\n", console.text());
  EXPECT_EQ("old\r\n", readFile(path));
  EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.path()),
                             std::filesystem::directory_iterator()));
}

TEST(StopDeathTest, RefusalNamesEveryReason) {
  EXPECT_EXIT(refuseRunIf({Status::refusal("first reason"), Status::refusal("second reason")}),
              testing::ExitedWithCode(1),
              "^kelvara4: run refused: first reason\nkelvara4: run refused: second reason\n$");
  refuseRunIf({});  // nothing to refuse: returns
}

TEST(StopDeathTest, FailureNamesTheOperationTheFileAndTheCause) {
  EXPECT_EXIT(stopRunIfFailed(Status::failure(Status::Kind::Close, "Kelvara4Err", 5)),
              testing::ExitedWithCode(1),
              "^kelvara4: cannot close file 'Kelvara4Err': Input/output error\n$");
  stopRunIfFailed(Status{});  // no failure: returns
}
