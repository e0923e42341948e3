// The replay tool's parts: its command line, its keys file, its output folder and print palette.
// (The tool run whole, as a process, is in tests/gif/replay_tool_test.cpp.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "gif/contrast.h"
#include "replay/command_line.h"
#include "replay/keys_file.h"
#include "replay/outputs.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs the real parser on a list of arguments. The program name goes in front because argv[0]
// holds it, so a test lists just what a user would type after it. The argument list is taken by
// value, so the insertion changes a private copy.
ReplayOptions Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "matrix-plane-replay");
  std::vector<const char*> argv;
  // The pointers aim into the strings of args, so they are taken after the insertion, which may
  // move those strings. args outlives the parse call, which is as long as the pointers are needed
  // here.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return ParseReplayCommandLine(static_cast<int>(argv.size()), argv.data());
}

// ---- The command line ----

struct StartCase {
  const char* Text;
  // Zero is a real time, midnight, so a refusal needs a value that no time can have.
  int32_t Hundredths;  // -1: refused
};

// A start time is counted in hundredths of a second since midnight, 360000 to the hour.
// 08:15:30.40 is 495 minutes, then 29730 seconds, then 2973040 hundredths. The largest value is
// 8639999, and 24:00:00.00 is refused rather than wrapped to 0.
TEST(ReplayCommandLine, StartTakesExactlyTwoDigitsInEachField) {
  const StartCase cases[] = {
      {"12:00:00.00", 12 * 360000},
      {"00:00:00.00", 0},
      {"23:59:59.99", 8639999},
      {"08:15:30.40", ((8 * 60 + 15) * 60 + 30) * 100 + 40},
      {"12:00:00.50", 12 * 360000 + 50},
      {"12:00:00.5", -1},  // once read as .05
      {"1:2:3.4", -1},
      {"+1:+2:+3.+4", -1},
      {" -0:00:00.00", -1},
      {"12:00:00.500", -1},
      {"12:00:00,00", -1},
      {"24:00:00.00", -1},
      {"12:60:00.00", -1},
      {"12:00:60.00", -1},
      {"ab:cd:ef.gh", -1},
      {"", -1},
  };
  for (const StartCase& c : cases) {
    // The matrix and the folder are valid in each round, so a refusal can come from the start time
    // alone.
    const ReplayOptions options = Parse({"--start", c.Text, "--matrix", "1 2 3 4", "--out", "o"});
    if (c.Hundredths < 0) {
      EXPECT_EQ(options.Action, ReplayAction::Usage) << "'" << c.Text << "'";
      EXPECT_EQ(options.Problem, "--start takes HH:MM:SS.CC") << c.Text;
    } else {
      // A fatal check, since the start time means nothing after a refusal. The parser's own
      // message is printed to show why a good time was turned down.
      ASSERT_EQ(options.Action, ReplayAction::Run) << c.Text << ": " << options.Problem;
      EXPECT_EQ(options.StartTimeOfDay, c.Hundredths) << c.Text;
    }
  }
}

// Same scheme as StartCase: 0 is a valid hold, so -1 marks the refused texts.
struct HoldCase {
  const char* Text;
  int Hundredths;  // -1: refused
};

// Seconds become hundredths, with halves rounded up: 0.125 is 12.5 and gives 13, while 0.124 gives
// 12. The limit applies to the value as written, before rounding: 59.999 is accepted and rounds to
// 6000, but 60.001 is refused although it would round to 6000 too. Digits are needed on both sides
// of a point, and signs, exponents, blanks and hexadecimal are refused.
TEST(ReplayCommandLine, HoldIsADecimalFromZeroToSixtySeconds) {
  const HoldCase cases[] = {
      {"0", 0},           {"3", 300},
      {"60", 6000},       {"0.5", 50},
      {"2.25", 225},      {"0.125", 13},
      {"0.124", 12},      {"60.0", 6000},
      {"60.00000", 6000}, {"59.999", 6000},
      {"007", 700},       {"60.001", -1},
      {"61", -1},         {"100", -1},
      {"-1", -1},         {"+1", -1},
      {"1e1", -1},        {".5", -1},
      {"5.", -1},         {" 5", -1},
      {"5 ", -1},         {"0x10", -1},
      {"1,5", -1},        {"", -1},
      {"inf", -1},        {"999999999999999999999", -1},
  };
  for (const HoldCase& c : cases) {
    // --gif has to be here, because --hold without it is refused for a different reason and the
    // valid holds would fail.
    const ReplayOptions options =
        Parse({"--matrix", "1 2 3 4", "--gif", "--hold", c.Text, "--out", "o"});
    if (c.Hundredths < 0) {
      EXPECT_EQ(options.Action, ReplayAction::Usage) << "'" << c.Text << "'";
    } else {
      ASSERT_EQ(options.Action, ReplayAction::Run) << c.Text << ": " << options.Problem;
      EXPECT_EQ(options.HoldCs, c.Hundredths) << c.Text;
    }
  }
}

// The first command line sets every option it checks to something other than its default, and the
// second shows the defaults, so an option that is parsed but not stored is noticed.
TEST(ReplayCommandLine, WhatEachOptionSets) {
  const ReplayOptions options =
      Parse({"--matrix", " 1\t2  -3 4e5 ", "--matrix", "0 0 0 0", "--out",   "slides",
             "--gif",    "--loop",         "0",        "--scale", "3",       "--icon",
             "48",       "--icon",         "16",       "--paper", "--force", "--adapter",
             "none",     "--driver-dir",   "d"});
  ASSERT_EQ(options.Action, ReplayAction::Run) << options.Problem;
  ASSERT_EQ(options.Matrices.size(), 2u);
  // Blanks and tabs in any number separate the entries, also at both ends. The entries stay text:
  // 4e5 is not turned into a number at this stage.
  EXPECT_EQ(options.Matrices[0], (std::array<std::string, 4>{"1", "2", "-3", "4e5"}));
  EXPECT_EQ(options.OutDirectory, "slides");
  EXPECT_TRUE(options.Gif && options.Paper && options.Force && options.NoAdapter);
  // Zero is stored as given and differs from the default of 1 checked below.
  EXPECT_EQ(options.Plays, 0);
  EXPECT_EQ(options.Scale, 3);
  // A repeated --icon adds a size, in the order given: 48 stays before 16, with no sorting.
  EXPECT_EQ(options.IconSizes, (std::vector<int>{48, 16}));
  EXPECT_EQ(options.DriverDirectory, "d");
  // An unset hold must stay distinct from --hold 0, which is a valid value, so the field is
  // optional instead of starting at 0.
  EXPECT_FALSE(options.HoldCs.has_value()) << "no --hold: the default rule";

  const ReplayOptions plain = Parse({"--keys", "k", "--out", "o"});
  ASSERT_EQ(plain.Action, ReplayAction::Run) << plain.Problem;
  EXPECT_EQ(plain.KeysFile, "k");
  EXPECT_FALSE(plain.Gif || plain.Paper || plain.Force);
  EXPECT_EQ(plain.Plays, 1);
  EXPECT_EQ(plain.Scale, 1);
}

// Neither option needs the arguments that a run requires: the first line has no input or folder,
// the second has no folder. In the third, an unknown argument after --help does not turn the
// result into a usage error.
TEST(ReplayCommandLine, HelpAndVersionWinOverEverythingElse) {
  EXPECT_EQ(Parse({"--help"}).Action, ReplayAction::Help);
  EXPECT_EQ(Parse({"--matrix", "1 2 3 4", "--version"}).Action, ReplayAction::Version);
  EXPECT_EQ(Parse({"--out", "o", "--help", "--bogus"}).Action, ReplayAction::Help);
  EXPECT_NE(ReplayHelpText().find("usage: matrix-plane-replay"), std::string::npos);
  // The version macro must expand to a string literal, since it is joined to its neighbours at
  // compile time.
  EXPECT_EQ(ReplayVersionText(), "matrix-plane-replay " MATRIX_PLANE_VERSION "\n");
}

// Args leaves out the program name, which Parse adds. Problem is compared in full, so a change of
// wording in the parser has to be made here too.
struct RefusedCase {
  std::vector<std::string> Args;
  const char* Problem;
};

// The first case has two faults, a --hold without its value and no --out. The missing value is the
// one reported, so the check for required options must not hide it. Leaving out the input and
// leaving out the folder give the same message.
TEST(ReplayCommandLine, WrongCommandLinesSayWhatIsWrong) {
  const RefusedCase cases[] = {
      {{"--matrix", "1 2 3 4", "--gif", "--hold"}, "--hold needs a value"},
      {{"--matrix", "1 2 3 4", "--hold", "3", "--out", "o"}, "--hold is for --gif"},
      {{"--matrix", "1 2 3 4", "--loop", "2", "--out", "o"}, "--loop is for --gif"},
      {{"--matrix", "1 2 3", "--out", "o"},
       "--matrix takes the four entries in one argument, \"A B C D\""},
      {{"--matrix", "1 2 3 4 5", "--out", "o"},
       "--matrix takes the four entries in one argument, \"A B C D\""},
      {{"--matrix", "1 2 3 4", "--keys", "k", "--out", "o"},
       "--keys and --matrix cannot be used together"},
      {{"--matrix", "1 2 3 4"}, "--keys or --matrix, and --out, are required"},
      {{"--out", "o"}, "--keys or --matrix, and --out, are required"},
      {{"--matrix", "1 2 3 4", "--out", "o", "--bogus"}, "unknown argument --bogus"},
      {{"--matrix", "1 2 3 4", "--out", "o", "--adapter", "vga"}, "--adapter takes only 'none'"},
      {{"--matrix", "1 2 3 4", "--out", "o", "--icon", "15"},
       "--icon takes a size of 16 to 1024 pixels"},
  };
  for (const RefusedCase& c : cases) {
    const ReplayOptions options = Parse(c.Args);
    EXPECT_EQ(options.Action, ReplayAction::Usage) << testing::PrintToString(c.Args);
    EXPECT_EQ(options.Problem, c.Problem) << testing::PrintToString(c.Args);
  }
  // Outside bytes in the problem reach the terminal escaped.
  const std::string usage = ReplayUsageText("unknown argument \x1b[2J");
  // Two checks are needed: the raw escape byte must be gone, and its printable form must stand in
  // its place. Dropping the byte silently would pass the first and fail the second.
  EXPECT_EQ(usage.find('\x1b'), std::string::npos);
  EXPECT_NE(usage.find("unknown argument \\x1b[2J"), std::string::npos);
}

// ---- The keys file ----

struct LineCase {
  // The fields after Outcome have defaults, so a case lists values only as far as they matter to
  // it. Problem is compared for faults only, and the event fields for events only.
  const char* Line;
  // Expected: an event (kind, time, codes or scan), none, or a problem.
  enum { Event, Nothing, Fault } Outcome;
  KeysEvent::Kind Kind = KeysEvent::Kind::Text;
  // Empty means that the line gave no time, which is not the same as time 0.
  std::optional<int64_t> AtMs = {};
  std::string Codes = "";
  int Scan = 0;
  std::string Problem = "";
};

// One blank after the word text is dropped and further ones belong to the codes, so two blanks
// leave one in front. A carriage return at the end of the line is dropped, but a written \\r is
// kept as a code. Times are seconds turned into milliseconds: 1.5 gives 1500 and 0.0004 gives 0. A
// leading zero does not change the base of a scan code, only 0x or 0X does. Messages double each
// backslash of the text they quote.
TEST(KeysFileLine, EventsTimesAndFaults) {
  using K = KeysEvent::Kind;
  const LineCase cases[] = {
      {"text 1 2\\r", LineCase::Event, K::Text, {}, "1 2\r"},
      {"  text  two blanks", LineCase::Event, K::Text, {}, " two blanks"},
      {"text", LineCase::Event, K::Text, {}, ""},
      {"text a\\x41\\e\\b\\t\\n\\\\", LineCase::Event, K::Text, {}, "aA\x1b\b\t\n\\"},
      {"text x\r", LineCase::Event, K::Text, {}, "x"},
      {"@3 text x", LineCase::Event, K::Text, 3000, "x"},
      {"@1.5\tbreak", LineCase::Event, K::Break, 1500},
      {"@0.0004 break", LineCase::Event, K::Break, 0},
      {"break", LineCase::Event, K::Break},
      {"key 59", LineCase::Event, K::Key, {}, "", 59},
      {"key 010", LineCase::Event, K::Key, {}, "", 10},  // once read as octal 8
      {"key 08", LineCase::Event, K::Key, {}, "", 8},    // once refused as bad octal
      {"key 0x10", LineCase::Event, K::Key, {}, "", 16},
      {"key 0X1f", LineCase::Event, K::Key, {}, "", 31},
      {"key 255", LineCase::Event, K::Key, {}, "", 255},
      {"key 0", LineCase::Event, K::Key, {}, "", 0},
      {"key  72", LineCase::Event, K::Key, {}, "", 72},
      {"", LineCase::Nothing},
      {" \t ", LineCase::Nothing},
      {"# text 1 2", LineCase::Nothing},
      {"   # indented", LineCase::Nothing},
      {"@5", LineCase::Fault, K::Text, {}, "", 0, "a time needs an event after it"},
      {"@5   ", LineCase::Fault, K::Text, {}, "", 0, "a time needs an event after it"},
      {"@5\t", LineCase::Fault, K::Text, {}, "", 0, "a time needs an event after it"},
      {"@ text x", LineCase::Fault, K::Text, {}, "", 0, "bad time ''"},
      {"@-1 text x", LineCase::Fault, K::Text, {}, "", 0, "bad time '-1'"},
      {"@2s text x", LineCase::Fault, K::Text, {}, "", 0, "bad time '2s'"},
      {"key 256", LineCase::Fault, K::Text, {}, "", 0, "a key needs a scan code 0..255"},
      {"key -1", LineCase::Fault, K::Text, {}, "", 0, "a key needs a scan code 0..255"},
      {"key +5", LineCase::Fault, K::Text, {}, "", 0, "a key needs a scan code 0..255"},
      {"key 0x", LineCase::Fault, K::Text, {}, "", 0, "a key needs a scan code 0..255"},
      {"key 0x100", LineCase::Fault, K::Text, {}, "", 0, "a key needs a scan code 0..255"},
      {"key 5 ", LineCase::Fault, K::Text, {}, "", 0, "a key needs a scan code 0..255"},
      {"key", LineCase::Fault, K::Text, {}, "", 0, "a key needs a scan code 0..255"},
      {"text \\q", LineCase::Fault, K::Text, {}, "", 0, "bad escape in '\\\\q'"},
      {"text \\x4", LineCase::Fault, K::Text, {}, "", 0, "bad escape in '\\\\x4'"},
      {"text a\\", LineCase::Fault, K::Text, {}, "", 0, "bad escape in 'a\\\\'"},
      {"type 1 2",
       LineCase::Fault,
       K::Text,
       {},
       "",
       0,
       "unknown event 'type' (text, key or break)"},
      // A terminal's title and clear-screen sequences stay text in the message.
      {"\x1b]2;owned\x07\x1b[2J",
       LineCase::Fault,
       K::Text,
       {},
       "",
       0,
       "unknown event '\\x1b]2;owned\\x07\\x1b[2J' (text, key or break)"},
      {"text \\\x1b[2J", LineCase::Fault, K::Text, {}, "", 0, "bad escape in '\\\\\\x1b[2J'"},
  };
  for (const LineCase& c : cases) {
    // Both results are made anew for each line, so nothing left by an earlier line can satisfy a
    // check.
    std::optional<KeysEvent> event;
    std::string problem;
    const bool ok = ParseKeysLine(c.Line, event, problem);
    // The printed form escapes control bytes, so a failing case does not send them raw to the
    // terminal of whoever runs the tests.
    const std::string name = testing::PrintToString(std::string(c.Line));
    switch (c.Outcome) {
      case LineCase::Fault:
        EXPECT_FALSE(ok) << name;
        EXPECT_EQ(problem, c.Problem) << name;
        break;
      // A blank or comment line counts as success without an event. Callers must therefore look at
      // the event as well as at the returned value.
      case LineCase::Nothing:
        EXPECT_TRUE(ok) << name << ": " << problem;
        EXPECT_FALSE(event.has_value()) << name;
        break;
      case LineCase::Event:
        ASSERT_TRUE(ok) << name << ": " << problem;
        // Must be fatal, because the checks below read through the optional.
        ASSERT_TRUE(event.has_value()) << name;
        EXPECT_EQ(event->What, c.Kind) << name;
        // Compares two optionals, so a missing time does not equal a time of 0.
        EXPECT_EQ(event->AtMs, c.AtMs) << name;
        EXPECT_EQ(event->Codes, c.Codes) << name;
        EXPECT_EQ(event->Scan, c.Scan) << name;
        break;
    }
  }
}

// Gives each test a folder of its own through TempFolder. Folder must be declared before Dir,
// since members are initialised in that order and Dir is copied from Folder.Path.
class ReplayFiles : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running. With an empty Dir, paths such as Dir /
  // "keys" would be relative and the tests would write into the current folder.
  void SetUp() override { ASSERT_FALSE(Dir.empty()); }
  // Replaces what the file held. Binary mode keeps line ends as given, and the temporary stream
  // closes at the end of the statement, so the bytes are in the file before the next call reads
  // it. The parent folder must exist.
  void Write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }
  static std::string Read(const fs::path& file) { return ReadWholeFile(file); }
  TempFolder Folder{"matrix-plane-replay"};
  const fs::path Dir = Folder.Path;
};

// Comments and blank lines give no event but still count as lines, so the number in a fault
// matches what an editor shows.
TEST_F(ReplayFiles, KeysFileLinesInOrderWithTheirNumbersInFaults) {
  const fs::path file = Dir / "keys";
  Write(file, "# a display\ntext 1 2\\r\r\n\n@2.5 text x\nkey 0x3b\nbreak");  // no last line end
  const KeysFile keys = ReadKeysFile(file.string());
  ASSERT_EQ(keys.Problem, "");
  ASSERT_EQ(keys.Events.size(), 4u);
  EXPECT_EQ(keys.Events[0].Codes, "1 2\r");
  EXPECT_EQ(keys.Events[1].AtMs, 2500);
  EXPECT_EQ(keys.Events[2].Scan, 0x3b);
  EXPECT_EQ(keys.Events[3].What, KeysEvent::Kind::Break);

  Write(file, "text 1\n\n# c\n@5 \t\ntext 2\n");
  const KeysFile fault = ReadKeysFile(file.string());
  EXPECT_EQ(fault.Problem, file.string() + ":4: a time needs an event after it");
  EXPECT_EQ(fault.Line, 4);
  EXPECT_TRUE(fault.Events.empty());
}

TEST_F(ReplayFiles, ALineOverTheLimitIsRefusedWithoutReadingItWhole) {
  const fs::path file = Dir / "keys";
  // The word and its blank take 5 bytes, so the line is exactly MaxKeysLine long. The line end is
  // not counted, as the next read shows.
  const std::string longest = "text " + std::string(MaxKeysLine - 5, 'a');
  Write(file, "text 1\n" + longest + "\n");
  const KeysFile fits = ReadKeysFile(file.string());
  ASSERT_EQ(fits.Problem, "");
  // at() throws if the second event is missing, where an index would read past the end.
  EXPECT_EQ(fits.Events.at(1).Codes.size(), MaxKeysLine - 5);

  Write(file, "text 1\n" + longest + "a\ntext 2\n");
  EXPECT_EQ(ReadKeysFile(file.string()).Problem, file.string() + ":2: line too long");
  Write(file, "text 1\n" + longest + "a");  // no line end either
  EXPECT_EQ(ReadKeysFile(file.string()).Problem, file.string() + ":2: line too long");
  // An endless line ends too (once it grew until memory ran out).
  if (fs::exists("/dev/zero")) {
    // This device gives zero bytes without end and never a line end, so the call returns only if
    // the limit is applied while reading, not after the line is complete.
    EXPECT_EQ(ReadKeysFile("/dev/zero").Problem, "/dev/zero:1: line too long");
  }
}

TEST_F(ReplayFiles, AFileThatCannotBeReadSaysWhy) {
  // A folder opens, and once read as an empty keys file.
  EXPECT_EQ(ReadKeysFile(Dir.string()).Problem,
            "cannot read the keys file " + Dir.string() + ": Is a directory");
  // The last part of the message is the system's own text for the error, so a missing file and a
  // folder can be told apart.
  EXPECT_EQ(
      ReadKeysFile((Dir / "missing").string()).Problem,
      "cannot read the keys file " + (Dir / "missing").string() + ": No such file or directory");
  const KeysFile named = ReadKeysFile((Dir / "a\x1b[2Jb").string());
  EXPECT_EQ(named.Line, 0);
  EXPECT_EQ(named.Problem.find('\x1b'), std::string::npos);
  EXPECT_NE(named.Problem.find("a\\x1b[2Jb"), std::string::npos);
}

// ---- The output folder ----

TEST(ReplayOutputs, TheNamesTheToolWrites) {
  // These names decide what --force may delete, so the match has to be exact.
  for (const char* name : {"display-1.png", "display-12.gif", "display-3.txt", "icon-48.png",
                           "screen.txt", "stdout.txt", "calls.log"})
    EXPECT_TRUE(IsOutputName(name)) << name;
  // Each name misses by a little: no number, a letter for the number, another ending, something
  // added after the ending, or a capital letter. A user's keys file or notes must not match, or
  // they would be removed with the old outputs.
  for (const char* name :
       {"display-.png", "display-1.jpg", "display-x.png", "display-1.png~", "icon-48.gif", "keys",
        "notes.txt", "screen.txt.bak", ".matrix-plane-aB3dE9", "Display-1.png", "text.png"})
    EXPECT_FALSE(IsOutputName(name)) << name;
}

// Goes through the states in order on one folder: absent, holding only a foreign file, holding
// outputs without force, and then with force. Each step relies on what the one before left behind.
TEST_F(ReplayFiles, AFolderWithEarlierOutputsIsRefusedUnlessForced) {
  const fs::path out = Dir / "a" / "b";
  EXPECT_EQ(PrepareOutputFolder(out.string(), false).State, FolderState::Ready);
  EXPECT_TRUE(fs::is_directory(out)) << "made with its parents";
  Write(out / "keys", "text 0 0 0 0\\r\n");
  EXPECT_EQ(PrepareOutputFolder(out.string(), false).State, FolderState::Ready)
      << "other files are not outputs";

  for (const char* name : {"display-1.png", "display-2.gif", "display-3.png", "calls.log"})
    Write(out / name, "earlier");
  const fs::path outside = Dir / "elsewhere.txt";
  Write(outside, "keep me");
  // A link with an output's name, pointing outside the folder. It counts as an output, and
  // clearing must delete the link and leave its target alone.
  fs::create_symlink(outside, out / "screen.txt");

  const PreparedFolder refused = PrepareOutputFolder(out.string(), false);
  EXPECT_EQ(refused.State, FolderState::Refused);
  // Five outputs are present: the four files and the link. The message names calls.log, the first
  // by name, and counts the other 4. The keys file is not counted.
  EXPECT_EQ(refused.Message, out.string() +
                                 " holds the outputs of an earlier run (calls.log and 4 more); "
                                 "give --force to replace them");
  EXPECT_TRUE(fs::exists(out / "display-3.png")) << "nothing removed without --force";

  EXPECT_EQ(PrepareOutputFolder(out.string(), true).State, FolderState::Ready);
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(out)) left.insert(entry.path().filename());
  // Only the outputs went; the keys file survives even with force.
  EXPECT_EQ(left, (std::set<std::string>{"keys"}));
  EXPECT_EQ(Read(outside), "keep me") << "the link was removed, not followed";
}

TEST_F(ReplayFiles, AnOutputFolderThatCannotBeMadeOrClearedFails) {
  // A plain file stands where a parent folder would have to be, so the folder cannot be created
  // below it.
  Write(Dir / "file", "x");
  const PreparedFolder underFile = PrepareOutputFolder((Dir / "file" / "out").string(), false);
  EXPECT_EQ(underFile.State, FolderState::Failed);
  // Finding the text at position 0 tests that the message starts with it. The system's reason
  // after the colon is not compared.
  EXPECT_EQ(underFile.Message.rfind("cannot create " + (Dir / "file" / "out").string() + ": ", 0),
            0u)
      << underFile.Message;
  // An output's name taken by a folder is not removed with what it holds.
  fs::create_directories(Dir / "out" / "display-1.png");
  // The folder must hold something, because an empty one could be removed by a plain delete and
  // the case would prove nothing.
  Write(Dir / "out" / "display-1.png" / "mine", "x");
  const PreparedFolder folder = PrepareOutputFolder((Dir / "out").string(), true);
  // Force does not reach into folders: the call reports failure and names the entry it could not
  // remove.
  EXPECT_EQ(folder.State, FolderState::Failed);
  EXPECT_EQ(folder.Message.rfind("cannot remove " + (Dir / "out" / "display-1.png").string(), 0),
            0u)
      << folder.Message;
  EXPECT_TRUE(fs::exists(Dir / "out" / "display-1.png" / "mine"));
}

// ---- The print palette ----

TEST(PaperPalette, WhitePaperAndInksThatReadOnItNoTwoAlike) {
  EXPECT_EQ(PaperPalette[0], (Rgb{255, 255, 255})) << "the background";
  // The colours are stored as arrays of numbers because a set needs an ordering, which std::array
  // provides.
  std::set<std::array<int, 3>> seen;
  for (std::size_t i = 0; i < PaperPalette.size(); ++i) {
    const Rgb& c = PaperPalette[i];
    seen.insert({c.R, c.G, c.B});
    // Entry 0 is left out because it is the white that the others are measured against.
    if (i > 0) {
      EXPECT_GE(ContrastAgainstWhite(c), 4.5) << "colour " << i;
    }
  }
  // The set drops repeats, so a size of 16 means that many different colours. Two equal inks would
  // print lines that cannot be told apart.
  EXPECT_EQ(seen.size(), 16u) << "no two colours merge";
  EXPECT_EQ(PaperPalette[15], (Rgb{0, 0, 0})) << "white lines become black";
}

}  // namespace
