/*
 * Tests resolveDataFileName, which picks the name of the unit 5 data file from record 12 of the
 * parameter file, else from the command-line arguments held in an ArgumentQueue, else from a
 * question at the console, and records in DataFileName where the name came from. One queue is
 * shared across calls, so each call takes up where the last one stopped. ConsoleCapture feeds the
 * console's answers and collects every question written. describeNameSource turns the recorded
 * source into the words used in messages.
 */
#include "run/data_file_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/console_capture.h"
#include "textio/file_channel.h"

namespace {

// Lays out a name as record 12 holds it: the value from the first column, blanks after it;
// nameField("") gives an all-blank field, which names no file.
Name12 nameField(const char* value) {
  Name12 field;
  field.fill(' ');
  std::memcpy(field.data(), value, std::strlen(value));
  return field;
}

// Written once before each console read, so the expected console text is this question repeated
// once per line read.
const std::string kQuestion = "File name missing or blank - please enter file name\r\nUNIT 5? ";

}  // namespace

TEST(DataFileName, RecordTwelveWithoutItsBlanksComesFirst) {
  const std::vector<std::string> arguments = {"unused.dat"};
  ArgumentQueue queue{arguments};
  DataFileName name;
  // Only the leading blanks of record 12 are dropped, and the queue stays at next 0 because no
  // argument was needed.
  ASSERT_TRUE(resolveDataFileName(nameField("  ring8.dat"), queue, name).ok());
  EXPECT_EQ("ring8.dat", name.name);
  EXPECT_EQ(NameSource::Record12, name.source);
  EXPECT_EQ(0u, queue.next);
}

// A blank record 12 takes the next argument as it stands; an empty or all-blank argument names
// no file and is passed over; then the console is asked until it answers something not blank.
TEST(DataFileName, BlankRecordTakesArgumentsInTurnThenAsks) {
  // The first answer is all blank and is asked again; the second loses its blanks and CR LF,
  // giving third.dat after two questions.
  ConsoleCapture console("    \n  third.dat  \r\n");
  const std::vector<std::string> arguments = {"", "   ", " first.dat", "second.dat "};
  ArgumentQueue queue{arguments};
  const Name12 blank = nameField("");
  struct Expected {
    std::string name;
    NameSource source;
    int argument;
  };
  // argument is the 1-based position in the queue: the blank entries are 1 and 2, so " first.dat"
  // is 3; a console answer has 0.
  const Expected expected[] = {
      {" first.dat", NameSource::Argument, 3},
      {"second.dat ", NameSource::Argument, 4},
      {"third.dat", NameSource::Console, 0},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    DataFileName name;
    const Status resolved = resolveDataFileName(blank, queue, name);
    ASSERT_TRUE(resolved.ok()) << resolved.describe();
    EXPECT_EQ(e.name, name.name);
    EXPECT_EQ(e.source, name.source);
    EXPECT_EQ(e.argument, name.argument);
  }
  EXPECT_EQ(kQuestion + kQuestion, console.text());
}

TEST(DataFileName, EndOfInputAtTheQuestionIsAFailure) {
  struct Case {
    const char* input;
    int questions;
  };
  // Each blank line costs one more question before input ends: "" gives 1, one blank line gives 2,
  // two blank lines and a trailing partial line give 3.
  const Case cases[] = {{"", 1}, {"   \n", 2}, {"  \n \r\n  ", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.input << '"');
    ConsoleCapture console(c.input);
    ArgumentQueue queue;
    DataFileName name;
    EXPECT_EQ("no file name for unit 5: standard input ended",
              resolveDataFileName(nameField(""), queue, name).describe());
    std::string expected;
    for (int i = 0; i < c.questions; ++i) expected += kQuestion;
    EXPECT_EQ(expected, console.text());
  }
}

TEST(DataFileName, SaysWhereTheNameCameFrom) {
  EXPECT_EQ("parameter file record 12, initialDataFileName,",
            describeNameSource({"a", NameSource::Record12, 0}));
  EXPECT_EQ("command-line argument 2", describeNameSource({"a", NameSource::Argument, 2}));
  EXPECT_EQ("the answer at the console", describeNameSource({"a", NameSource::Console, 0}));
}
