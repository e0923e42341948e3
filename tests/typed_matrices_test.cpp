// Matrices typed for the user (the program's --matrix): the first at the first prompt, each next
// one at the next prompt after the display before it has had its final key, exactly as if typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "runtime/the_screen.h"

namespace {

class TypedMatrices : public ::testing::Test {
 protected:
  void TearDown() override { TypeAtLineStarts({}); }
};

const std::vector<std::string> Lesson = {"1 2\r-1 0.5\r", "0 1\r-1 0\r"};

TEST_F(TypedMatrices, EachWaitsForTheFinalKeyOfTheDisplayBefore) {
  // Each is told as it is typed: at a prompt of the text screen, after the displays before it.
  static std::vector<std::string> told;
  told.clear();
  TypeAtLineStarts(Lesson, [](std::size_t index) {
    told.push_back(std::to_string(index) + (TheScreen.Graphics ? " graphics" : " text"));
  });
  ProgramRun run = RunProgramWith([](ScriptedDevice& d) {
    d.AddText("x");  // the first display's final key
    d.AddText("x");
    d.AddText("0 0 0 0\r");  // then the user types as usual
  });
  EXPECT_EQ(run.Status, 0);
  ASSERT_EQ(run.Displays.size(), 2u);
  EXPECT_EQ(EntryLabels(run.Displays[0]), (std::vector<std::string>{"1.0", "2.0", "-1.0", "0.5"}));
  EXPECT_EQ(EntryLabels(run.Displays[1]), (std::vector<std::string>{"0.0", "1.0", "-1.0", "0.0"}));
  EXPECT_EQ(ScreenRow(0), FirstPrompt + "0 0 0 0");
  EXPECT_EQ(told, (std::vector<std::string>{"0 text", "1 text"}));

  // Without a key after the first display the program waits there: the next matrix is no key.
  told.clear();
  run = RunProgramWith([](ScriptedDevice&) {});
  EXPECT_TRUE(run.Exhausted);
  EXPECT_EQ(run.Displays.size(), 1u);
  EXPECT_EQ(told, (std::vector<std::string>{"0 text"}));
}

TEST_F(TypedMatrices, WithoutGraphicsEachIsTypedAtTheNextPrompt) {
  TypeAtLineStarts(Lesson);
  ScriptedOptions options;
  options.NoAdapter = true;
  ProgramRun run = RunProgramWith([](ScriptedDevice&) {}, options);
  EXPECT_TRUE(run.Exhausted);  // at the third prompt, for the user
  EXPECT_EQ(ScreenRow(0), FirstPrompt + "1 2");
  EXPECT_EQ(ScreenRow(1), SecondPrompt + "-1 0.5");
  EXPECT_EQ(ScreenRow(2), "Graphics initialisation failed." + FirstPrompt + "0 1");
  EXPECT_EQ(ScreenRow(3), SecondPrompt + "-1 0");
  EXPECT_EQ(ScreenRow(4), "Graphics initialisation failed.Enter first row of matrix:");
}

TEST_F(TypedMatrices, TheyEndTheProgramAsTypedMatricesWould) {
  struct Case {
    const char* Name;
    std::vector<std::string> Texts;
    int Status;
    std::string Output, Row0;
  };
  const Case cases[] = {
      {"a malformed entry",
       {"1 x\r2 3\r", "1 0\r0 1\r"},
       106,
       "Runtime error 106 at 0000:0064.\n",
       FirstPrompt + "1 x"},
      {"four zeros first", {"0 0\r0 0\r", "1 0\r0 1\r"}, 0, "", FirstPrompt + "0 0"},
      // Keys typed by hand at the display stay in front of the next matrix's.
      {"a key left over from the display",
       {"1 0\r0 1\r", "2 3\r4 5\r"},
       106,
       "Runtime error 106 at 0000:0064.\n",
       FirstPrompt + "z2 3"},
  };
  for (const Case& c : cases) {
    TypeAtLineStarts(c.Texts);
    ProgramRun run = RunProgramWith([](ScriptedDevice& d) { d.AddText("yz"); });
    EXPECT_EQ(run.Status, c.Status) << c.Name;
    EXPECT_EQ(run.Output, c.Output) << c.Name;
    EXPECT_EQ(ScreenRow(0), c.Row0) << c.Name;
  }
}

TEST_F(TypedMatrices, ARunAfterAnotherTypesThemAgain) {
  TypeAtLineStarts({"1 0\r0 1\r"});
  for (int run = 0; run < 2; ++run) {
    ProgramRun result = RunProgramWith([](ScriptedDevice& d) {
      d.AddText("x");
      d.AddText("0 0 0 0\r");
    });
    EXPECT_EQ(result.Status, 0) << run;
    EXPECT_EQ(result.Displays.size(), 1u) << run;
  }
}

TEST_F(TypedMatrices, BreakEmptiesTheTypeAheadAndEndsWith255) {
  TypeAtLineStarts(Lesson);
  ProgramRun run = RunProgramWith([](ScriptedDevice& d) { d.AddBreak(); });
  EXPECT_EQ(run.Status, 255);
  EXPECT_EQ(run.Displays.size(), 1u);
}

}  // namespace
