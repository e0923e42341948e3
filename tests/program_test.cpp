#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "runtime/the_screen.h"

namespace {

// A screen row as ScreenRow gives it back, trailing blanks removed.
const std::string SecondRow = "Enter 2nd row of matrix:";

TEST(ProgramTest, FourZerosAtTheFirstPromptEndAtOnce) {
  ProgramRun run = RunProgramWith([](ScriptedDevice& d) { d.AddText("0 0\r0 0\r"); });
  EXPECT_EQ(run.Status, 0);
  EXPECT_TRUE(run.Displays.empty());
  EXPECT_EQ(run.Output, "");
  EXPECT_EQ(ScreenRow(0), FirstPrompt + "0 0");
  EXPECT_EQ(ScreenRow(1), SecondPrompt + "0 0");
  EXPECT_FALSE(TheScreen.Graphics);
}

TEST(ProgramTest, NegativeZeroAndZeroWithExponentCountAsZero) {
  for (const char* rows : {"-0 0e3\r0.0 .\r", "-0 -.\r0 1e-400\r", "+0 -0e-5\r$ 0\r"}) {
    ProgramRun run = RunProgramWith([&](ScriptedDevice& d) { d.AddText(rows); });
    if (std::string(rows).find('$') != std::string::npos) {
      EXPECT_EQ(run.Status, 106) << rows;  // "$" alone is no number
    } else {
      EXPECT_EQ(run.Status, 0) << rows;
      EXPECT_TRUE(run.Displays.empty()) << rows;
    }
  }
}

TEST(ProgramTest, FourNumbersOnTheFirstLineFillBothRows) {
  ProgramRun run = RunProgramWith([](ScriptedDevice& d) {
    d.AddText("1 2 3 4\r");
    d.AddText("x");
    d.AddText("0 0 0 0\r");
  });
  EXPECT_EQ(run.Status, 0);
  ASSERT_EQ(run.Displays.size(), 1u);
  EXPECT_EQ(EntryLabels(run.Displays[0]), (std::vector<std::string>{"1.0", "2.0", "3.0", "4.0"}));
  EXPECT_EQ(ScreenRow(0), FirstPrompt + "0 0 0 0");
  EXPECT_EQ(ScreenRow(1), SecondRow);  // written, and the numbers came from the buffer
}

TEST(ProgramTest, ThirdNumberOnTheFirstLineIsTakenAndTheFourthAwaited) {
  ProgramRun run = RunProgramWith([](ScriptedDevice& d) { d.AddText("1 2 3\r"); });
  EXPECT_TRUE(run.Exhausted);
  EXPECT_EQ(ScreenRow(0), FirstPrompt + "1 2 3");
  EXPECT_EQ(ScreenRow(1), SecondRow);
}

TEST(ProgramTest, LeftoversFeedTheNextMatrix) {
  ProgramRun run = RunProgramWith([](ScriptedDevice& d) {
    d.AddText("1 2 3 4 5\r");
    d.AddText("x");
    d.AddText("6\r");
    d.AddText("7 8\r");
    d.AddText("x");
    d.AddText("0 0 0 0\r");
  });
  EXPECT_EQ(run.Status, 0);
  ASSERT_EQ(run.Displays.size(), 2u);
  EXPECT_EQ(EntryLabels(run.Displays[1]), (std::vector<std::string>{"5.0", "6.0", "7.0", "8.0"}));
}

TEST(ProgramTest, NumbersOnSeparateLinesAndEmptyLinesBetween) {
  // Without an adapter the text screen keeps the whole dialogue.
  ScriptedOptions options;
  options.NoAdapter = true;
  ProgramRun run = RunProgramWith(
      [](ScriptedDevice& d) {
        d.AddText("1\r");
        d.AddText("\r");
        d.AddText("2\r");
        d.AddText("0\r");
        d.AddText("0.001\r");
        d.AddText("0 0 0 0\r");
      },
      options);
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(ScreenRow(0), FirstPrompt + "1");
  EXPECT_EQ(ScreenRow(1), "");
  EXPECT_EQ(ScreenRow(2), "2");
  EXPECT_EQ(ScreenRow(3), SecondPrompt + "0");
  EXPECT_EQ(ScreenRow(4), "0.001");
  // 0 0.001 is not all zero, so the program tried to show it.
  EXPECT_EQ(ScreenRow(5), "Graphics initialisation failed." + FirstPrompt + "0 0 0 0");
}

// Which tokens are malformed is the number reader's (tests/number_reader_test.cpp); here, that a
// malformed token ends the program at the statement that read it, before the next prompt.
TEST(ProgramTest, AMalformedTokenEndsWithRuntimeError106AtItsReadStatement) {
  struct Case {
    std::string Keys, Output, Row0, Row1;
  };
  const Case cases[] = {
      {"abc 5\r", "Runtime error 106 at 0000:0064.\n", FirstPrompt + "abc 5", ""},
      {"\xe9\r", "Runtime error 106 at 0000:0064.\n", FirstPrompt + "\xe9", ""},
      {"1 2 3 1,5\r", "Runtime error 106 at 0000:00BA.\n", FirstPrompt + "1 2 3 1,5", SecondRow},
  };
  for (const Case& c : cases) {
    ProgramRun run = RunProgramWith([&](ScriptedDevice& d) { d.AddText(c.Keys); });
    EXPECT_EQ(run.Status, 106) << c.Keys;
    EXPECT_EQ(run.Output, c.Output) << c.Keys;
    EXPECT_EQ(ScreenRow(0), c.Row0) << c.Keys;
    EXPECT_EQ(ScreenRow(1), c.Row1) << c.Keys;
  }
}

// No adapter, no driver file, or no memory for it: the message, then the next prompt.
TEST(ProgramTest, WithoutGraphicsTheNextPromptFollowsTheMessage) {
  struct Case {
    const char* What;
    bool NoAdapter;
    std::string DriverDirectory;
    bool NoMemory;
  };
  const Case cases[] = {
      {"no adapter", true, MATRIX_PLANE_BUILD_DIR, false},
      {"no driver file", false, "/nonexistent/matrix-plane", false},
      {"no memory", false, MATRIX_PLANE_BUILD_DIR, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ScriptedOptions options;
    options.NoAdapter = c.NoAdapter;
    ProgramRun run = RunProgramWith(
        [&](ScriptedDevice& d) {
          d.AddText("1 0 0 1\r0 0 0 0\r");
          // After the fresh settings the harness gives every run.
          if (c.NoMemory) SetGraphicsMemoryCheck([](std::size_t) { return false; });
        },
        options, c.DriverDirectory);
    SetGraphicsMemoryCheck(nullptr);
    EXPECT_EQ(run.Status, 0);
    EXPECT_TRUE(run.Displays.empty());
    EXPECT_EQ(ScreenRow(1) + ScreenRow(2),
              SecondPrompt + "Graphics initialisation failed." + FirstPrompt + "0 0 0 0");
  }
}

TEST(ProgramTest, BreakAtAPromptEndsWith255) {
  ProgramRun run = RunProgramWith([](ScriptedDevice& d) {
    d.AddText("1 ");
    d.AddBreak();
  });
  EXPECT_EQ(run.Status, 255);
  EXPECT_EQ(ScreenRow(0), FirstPrompt + "1 ^C");
}

TEST(ProgramTest, BreakDuringTheDisplayEndsAtTheFinalKeyWithGraphicsStillOn) {
  ProgramRun run = RunProgramWith([](ScriptedDevice& d) {
    d.AddText("2 0 0 2\r");
    d.AddBreak(3000);
  });
  EXPECT_EQ(run.Status, 255);
  EXPECT_TRUE(TheScreen.Graphics);
  EXPECT_LT(run.VirtualMs, 3100);  // the break hurried the trace
}

TEST(ProgramTest, ADisplayTakesAboutElevenSecondsAndReturnsToTheBlankedPrompt) {
  ProgramRun run = RunProgramWith([](ScriptedDevice& d) {
    d.AddText("1 0\r");
    d.AddText("0 1\r");
    d.AddText("q");
    d.AddText("0 0 0 0\r");
  });
  EXPECT_EQ(run.Status, 0);
  ASSERT_EQ(run.Displays.size(), 1u);
  EXPECT_GE(run.VirtualMs, 10900);
  EXPECT_LE(run.VirtualMs, 11100);
  // Text mode again: the screen was blanked, the prompt at the top.
  EXPECT_EQ(ScreenRow(0), FirstPrompt + "0 0 0 0");
  EXPECT_EQ(ScreenRow(1), SecondRow);
}

}  // namespace
