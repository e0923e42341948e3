/*
 * Checks the text console against a scripted device: output, cursor movement, line editing, key
 * codes, breaks, delays and clock readings. The fixture installs the device and then starts the
 * console; tests queue keys on the device, call console functions and compare the results, the
 * screen rows and the cursor. A break surfaces as a ProgramEnd exception, from which the fixture
 * takes the exit status. The last two tests install their own device because they need a chosen
 * time of day.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "harness.h"
#include "runtime/the_screen.h"

namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = &InstallScriptedDevice();
    StartConsole();
  }
  // Runs f, expecting it to end the program; returns the status.
  template <typename F>
  int EndStatus(F f) {
    try {
      f();
    } catch (const ProgramEnd& end) {
      return end.Status;
    }
    // ADD_FAILURE lets the test go on, so the -1 below also fails the callers' comparison with
    // 255.
    ADD_FAILURE() << "the program did not end";
    return -1;
  }
  std::string ReadLine() {
    // Room for the longest line: 126 characters plus CR LF. The returned length sets the string's
    // size, so no terminator is needed.
    char buffer[128];
    std::size_t n = ReadKeyboardLine(buffer, sizeof buffer);
    return std::string(buffer, n);
  }
  ScriptedDevice* device = nullptr;
};

TEST_F(ConsoleTest, OutputWrapsAfterTheLastColumnAndScrollsAtTheBottom) {
  WriteScreen(std::string(80, 'a') + "b");
  EXPECT_EQ(ScreenRow(0), std::string(80, 'a'));
  EXPECT_EQ(ScreenRow(1), "b");
  EXPECT_EQ(TheScreen.CursorRow, 1);
  EXPECT_EQ(TheScreen.CursorColumn, 1);

  for (int i = 0; i < 25; ++i) WriteScreen("\r\nline " + std::to_string(i));
  EXPECT_EQ(ScreenRow(0), "line 0");  // the two first rows scrolled away
  EXPECT_EQ(ScreenRow(24), "line 24");
  EXPECT_EQ(TheScreen.CursorRow, 24);
}

TEST_F(ConsoleTest, ControlCodesMoveTheCursorWithoutErasing) {
  // Both BS move from column 3 to 1, X replaces b, CR returns to column 0 and Y replaces a. BEL
  // sounds without moving the cursor, which stays at column 1.
  WriteScreen("abc\b\bX\rY\x07");
  EXPECT_EQ(ScreenRow(0), "YXc");
  EXPECT_EQ(TheScreen.CursorColumn, 1);
  EXPECT_EQ(device->BeepCount(), 1);
  WriteScreen("\r\b\bZ");  // BS stops at the first column
  EXPECT_EQ(ScreenRow(0), "ZXc");
  WriteScreen("\n");  // LF keeps the column
  EXPECT_EQ(TheScreen.CursorRow, 1);
  EXPECT_EQ(TheScreen.CursorColumn, 1);

  ClearScreen();
  EXPECT_EQ(ScreenRow(0), "");
  EXPECT_EQ(TheScreen.CursorRow, 0);
  EXPECT_EQ(TheScreen.CursorColumn, 0);
}

struct EditCase {
  // Becomes part of the gtest test name, so it must be unique and made of letters and digits.
  const char* Name;
  std::string Previous;  // typed on the line before, "" for none
  std::string Keys;
  std::string Line;   // delivered, without CR LF
  std::string Shown;  // row 0 of the screen afterwards (for single-line cases)
};

// By name: gtest would otherwise dump the object's bytes, unset ones included, which valgrind
// reports.
void PrintTo(const EditCase& c, std::ostream* out) {
  *out << c.Name;
}

// ConsoleTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LineInputTest : public ConsoleTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(LineInputTest, EditsAndDeliversTheLine) {
  const EditCase& c = GetParam();
  // Reading the earlier line makes it the template for the copy keys. Clearing the screen then
  // leaves row 0 to the line under test, and must not lose the template.
  if (!c.Previous.empty()) {
    device->AddText(c.Previous);
    ReadLine();
    ClearScreen();
  }
  device->AddText(c.Keys);
  EXPECT_EQ(ReadLine(), c.Line + "\r\n");
  EXPECT_EQ(ScreenRow(0), c.Shown);
}

// Copying goes by position: after "X", two Ctrl-D take b and c from "abcdef". The template keeps
// erased characters beyond the new text, so "abcd", four BS and "xy" leave "xycd". Some literals
// are split because a hex escape would swallow a following hex digit, as in "\x13" "4".
INSTANTIATE_TEST_SUITE_P(
    Keys, LineInputTest,
    ::testing::Values(EditCase{"Plain", "", "1 2\r", "1 2", "1 2"},
                      EditCase{"Backspace", "", "12\b3\r", "13", "13"},
                      EditCase{"CtrlSErases", "",
                               "12\x13\x13\x13"
                               "4\r",
                               "4", "4"},
                      EditCase{"EscErasesTheLine", "",
                               "abc\x1b"
                               "d\r",
                               "d", "d"},
                      EditCase{"CtrlAErasesTheLine", "",
                               "abc\x01"
                               "d\r",
                               "d", "d"},
                      EditCase{"ControlCodesIgnored", "",
                               "1\t\x1a\x03\x0a\x7f"
                               "2\r",
                               "1\x7f"
                               "2",
                               "1\x7f"
                               "2"},
                      EditCase{"Latin1Stored", "", "\xe9\xff\r", "\xe9\xff", "\xe9\xff"},
                      EditCase{"CtrlDCopiesOne", "abcdef\r", "X\x04\x04\r", "Xbc", "Xbc"},
                      EditCase{"CtrlFCopiesTheRest", "abcdef\r", "XY\x06\r", "XYcdef", "XYcdef"},
                      EditCase{"CopyBackIncludesErased", "abcdef\b\b\b\r", "\x06\r", "abcdef",
                               "abcdef"},
                      EditCase{"CopyBackAfterEsc",
                               "abc\x1b"
                               "x\r",
                               "\x06\r", "xbc", "xbc"},
                      EditCase{"CopyBackStopsAtTemplateEnd", "ab\r", "abc\x04\x06\r", "abc", "abc"},
                      EditCase{"LongestExtent", "abcd\b\b\b\bxy\r", "\x06\r", "xycd", "xycd"},
                      EditCase{"NoTemplateOnFirstLine", "",
                               "\x04\x06"
                               "1\r",
                               "1", "1"}),
    [](const ::testing::TestParamInfo<EditCase>& test) { return std::string(test.param.Name); });

TEST_F(ConsoleTest, LineIsAtMost126Characters) {
  // Of the 130 sevens 126 are kept; BS removes one and the 8 takes its place, which shows that the
  // surplus keys were dropped, not queued.
  device->AddText(std::string(130, '7') + "\b8\r");
  std::string line = ReadLine();
  EXPECT_EQ(line, std::string(125, '7') + "8\r\n");
  EXPECT_EQ(line.size(), 128u);
}

TEST_F(ConsoleTest, KeysWithoutACharacterCodeAreIgnoredByTheLineInput) {
  device->AddText("1");
  // 72 is also the character code of H, so a scan code taken for text would give "1H2".
  device->AddKey(72);
  device->AddText("2\r");
  EXPECT_EQ(ReadLine(), "12\r\n");
}

TEST_F(ConsoleTest, ExtendedKeyGivesZeroThenItsScanCode) {
  device->AddKey(59);
  EXPECT_EQ(ReadKeyCode(), 0);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyCode(), 59);
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(ConsoleTest, LineInputDropsAWaitingScanCode) {
  device->AddKey(80);
  device->AddText("5\r", 0);
  // Takes only the leading zero, leaving 80 pending; the line input must discard it or the line
  // would begin with P.
  EXPECT_EQ(ReadKeyCode(), 0);
  EXPECT_EQ(ReadLine(), "5\r\n");
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(ConsoleTest, DelayAdvancesTimeAndQueuesKeysTypedMeanwhile) {
  device->AddText("x", 300);
  int64_t before = device->VirtualMs();
  // The key is due 300 ms in, yet the delay runs its full length.
  DelayMs(1000);
  EXPECT_EQ(device->VirtualMs() - before, 1000);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyCode(), 'x');
  DelayMs(0);
  EXPECT_EQ(device->VirtualMs() - before, 1000);
}

TEST_F(ConsoleTest, BreakEndsTheProgramAtTheNextKeyRead) {
  WriteScreen("ab");
  device->AddText("zz", 0);
  device->AddBreak(0);
  DelayMs(10);  // delays ignore the mark
  EXPECT_TRUE(KeyWaiting());
  // The break wins over the two z keys already queued.
  EXPECT_EQ(EndStatus([] { ReadKeyCode(); }), 255);
  EXPECT_EQ(ScreenRow(0), "ab^C");
  EXPECT_EQ(TheScreen.CursorRow, 1);
  EXPECT_EQ(TheScreen.CursorColumn, 0);
  EXPECT_EQ(CapturedOutput(), "");  // no other message
}

TEST_F(ConsoleTest, BreakEndsTheProgramAtTheNextScreenOutputAndEmptiesTypeAhead) {
  device->AddText("12", 0);
  device->AddBreak(0);
  ClearScreen();  // ignores the mark
  EXPECT_EQ(EndStatus([] { WriteScreen("never"); }), 255);
  EXPECT_EQ(ScreenRow(0), "^C");
  // After the restart neither of the typed digits may be left to read.
  StartConsole();
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(ConsoleTest, BreakDuringLineInput) {
  device->AddText("12");
  device->AddBreak();
  EXPECT_EQ(EndStatus([&] { ReadLine(); }), 255);
  EXPECT_EQ(ScreenRow(0), "12^C");
}

TEST_F(ConsoleTest, PlainCtrlCIsOnlyACode) {
  device->AddText("\x03");
  EXPECT_EQ(ReadKeyCode(), 3);
}

TEST(TimeOfDayTest, FollowsTheMonotonicClockAcrossMidnightAndClockSteps) {
  ScriptedOptions options;
  options.StartTimeOfDay = ((23 * 60 + 59) * 60 + 59) * 100 + 95;
  ScriptedDevice& device = InstallScriptedDevice(options);
  // The step falls inside the 109 ms delay below. Following the system clock would give an hour
  // near 23; counting elapsed time gives 00:00:00.059, cut to 5 hundredths.
  device.StepTimeOfDay(50, -360000);  // the system clock is set back an hour
  StartConsole();
  uint16_t h, m, s, c;
  GetTimeOfDay(h, m, s, c);
  EXPECT_EQ((std::array{h, m, s, c}), (std::array<uint16_t, 4>{23, 59, 59, 95}));
  DelayMs(109);
  GetTimeOfDay(h, m, s, c);
  EXPECT_EQ((std::array{h, m, s, c}), (std::array<uint16_t, 4>{0, 0, 0, 5}));
}

TEST(ServiceLogTest, NamesDelaysAndClockReadings) {
  ScriptedOptions options;
  options.StartTimeOfDay = 12 * 360000;
  InstallScriptedDevice(options);
  StartConsole();
  std::vector<std::string> calls;
  // Set after StartConsole, so only the calls below are recorded.
  SetServiceLog([&](const std::string& call) { calls.push_back(call); });
  DelayMs(1500);
  uint16_t h, m, s, c;
  GetTimeOfDay(h, m, s, c);
  // The callback refers to the local vector, so it must be removed before the test returns.
  SetServiceLog(nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"DelayMs 1500", "GetTimeOfDay 12:00:01.50"}));
}

}  // namespace
