/*
 * Checks the console. Each record written through consoleChannel shows without its first
 * character, and lines are separated by CR LF, with the last one ended only by finishConsole.
 * writeConsoleText puts questions after the open line, and readConsoleLine splits standard input
 * into lines. ConsoleCapture supplies the input text and collects what is shown.
 */
#include "textio/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/console_capture.h"
#include "tests/status_printing.h"
#include "textio/file_channel.h"

TEST(Console, ShowsEachRecordWithoutItsFirstCharacter) {
  ConsoleCapture console;
  writeRecord(consoleChannel(), " first");
  writeRecord(consoleChannel(), " second");
  // A record of one character shows as an empty line.
  writeRecord(consoleChannel(), "x");
  writeRecord(consoleChannel(), " continued");
  // The last line stays open until finishConsole ends it; a second finish adds nothing.
  EXPECT_EQ("first\r\nsecond\r\n\r\ncontinued", console.text());
  EXPECT_FALSE(finishConsole().failed());
  EXPECT_EQ("first\r\nsecond\r\n\r\ncontinued\r\n", console.text());
  EXPECT_FALSE(finishConsole().failed());
  EXPECT_EQ("first\r\nsecond\r\n\r\ncontinued\r\n", console.text());
}

TEST(Console, FinishWritesNothingWhenNoRecordWasShown) {
  ConsoleCapture console;
  EXPECT_FALSE(finishConsole().failed());
  EXPECT_EQ("", console.text());
}

TEST(Console, QuestionEndsTheOpenLineFirst) {
  ConsoleCapture console;
  writeRecord(consoleChannel(), " shown");
  // A question first ends the open line; a second question joins it on the same line.
  writeConsoleText("Name? ");
  writeConsoleText("Again? ");
  EXPECT_FALSE(finishConsole().failed());
  EXPECT_EQ("shown\r\nName? Again? \r\n", console.text());
}

TEST(Console, ReadsLinesOfStandardInput) {
  ConsoleCapture console("  first  \r\n\nlast");
  std::string line;
  ASSERT_EQ(Kind::Ok, readConsoleLine(line));
  EXPECT_EQ("  first  ", line);
  ASSERT_EQ(Kind::Ok, readConsoleLine(line));
  EXPECT_EQ("", line);
  // The last line comes with EndOfFile because no line feed ends it; the next read then gives an
  // empty line.
  ASSERT_EQ(Kind::EndOfFile, readConsoleLine(line));  // no line feed after it
  EXPECT_EQ("last", line);
  EXPECT_EQ(Kind::EndOfFile, readConsoleLine(line));
  EXPECT_EQ("", line);
}

// A console that cannot be written keeps its first failure for finishConsole, which forgets it
// once returned.
TEST(Console, KeepsTheFirstFailureToWrite) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  ConsoleCapture console("", "/dev/full");
  writeRecord(consoleChannel(), " lost");
  writeRecord(consoleChannel(), " lost too");
  EXPECT_EQ("cannot write standard output: No space left on device", finishConsole().describe());
  EXPECT_FALSE(finishConsole().failed());
}
