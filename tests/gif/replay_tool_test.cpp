// The replay tool run as a process: its statuses and messages, its output folder, and what the
// GIF holds and the print palette give.
#include "replay_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "contrast.h"
#include "describe/describe.h"
#include "read_pictures.h"

namespace fs = std::filesystem;

namespace {

// Names of the files in dir.
std::set<std::string> Files(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

TEST(ReplayTool, HelpAndVersionGoToStandardOutput) {
  TempDir dir;
  const fs::path out = dir.Path / "out", err = dir.Path / "err";
  ASSERT_EQ(ShellStatus(ReplayCommand({"--help"}) + " >" + Quote(out) + " 2>" + Quote(err)), 0);
  EXPECT_EQ(ReadWholeFile(out).rfind("usage: matrix-plane-replay", 0), 0u) << ReadWholeFile(out);
  EXPECT_NE(ReadWholeFile(out).find("--hold SECONDS"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(err), "");
  ASSERT_EQ(ShellStatus(ReplayCommand({"--version"}) + " >" + Quote(out) + " 2>" + Quote(err)), 0);
  EXPECT_EQ(ReadWholeFile(out), "matrix-plane-replay " MATRIX_PLANE_VERSION "\n");
  if (fs::exists("/dev/full")) {
    // A full disk is a failure, as for any tool whose work is its standard output.
    for (const char* option : {"--help", "--version"}) {
      EXPECT_EQ(ShellStatus(ReplayCommand({option}) + " >/dev/full 2>" + Quote(err)), 2) << option;
      EXPECT_EQ(ReadWholeFile(err), "matrix-plane-replay: write error: No space left on device\n")
          << option;
    }
  }
}

// A file size limit stands for a full disk: every write past it fails (with SIGXFSZ ignored).
TEST(ReplayTool, AnOutputThatCannotBeWrittenIsNotLeftHalfWritten) {
  TempDir whole, limited;
  const std::vector<std::string> args = {"--matrix", "1 2 -1 0.5", "--gif"};
  ASSERT_EQ(Replay(args, whole.Path), 0);
  const int status =
      ShellStatus("trap '' XFSZ; ulimit -f 2; " + ReplayCommand(args) + " --out " +
                  Quote(limited.Path) + " >" + Quote(limited.Path.string() + ".log") + " 2>&1");
  EXPECT_EQ(status, 3);
  const std::string log = ReadWholeFile(limited.Path.string() + ".log");
  EXPECT_NE(log.find("matrix-plane-replay: cannot write " +
                     (limited.Path / "display-1.png").string() + ": File too large"),
            std::string::npos)
      << log;
  EXPECT_FALSE(fs::exists(limited.Path / "display-1.png"));
  EXPECT_FALSE(fs::exists(limited.Path / "display-1.gif"));
  // What is there is whole, and no temporary file stays.
  for (const std::string& name : Files(limited.Path))
    EXPECT_EQ(ReadWholeFile(limited.Path / name), ReadWholeFile(whole.Path / name)) << name;
  EXPECT_TRUE(fs::exists(limited.Path / "screen.txt"));
}

TEST(ReplayTool, AnOutputFolderThatCannotBeMadeIsAnOutputFailure) {
  TempDir dir;
  WriteKeys(dir.Path / "file", {"x"});
  const fs::path out = dir.Path / "file" / "out", log = dir.Path / "log";
  EXPECT_EQ(
      ShellStatus(ReplayCommand({"--matrix", "1 2 -1 0.5", "--out", out}) + " 2>" + Quote(log)), 3);
  EXPECT_EQ(ReadWholeFile(log),
            "matrix-plane-replay: cannot create " + out.string() + ": Not a directory\n");
}

TEST(ReplayTool, AnEarlierRunIsRefusedOrWithForceReplacedWhole) {
  TempDir dir;
  const fs::path out = dir.Path / "out";
  ASSERT_EQ(
      Replay({"--matrix", "1 2 -1 0.5", "--matrix", "2 0 0 2", "--matrix", "0 1 -1 0", "--gif"},
             out),
      0);
  const std::string third = ReadWholeFile(out / "display-3.png");
  ASSERT_FALSE(third.empty());
  WriteKeys(out / "notes.txt", {"mine"});

  EXPECT_EQ(Replay({"--matrix", "1 0 0 1"}, out), 2);
  EXPECT_NE(ReadWholeFile(out.string() + ".log").find("holds the outputs of an earlier run"),
            std::string::npos);
  EXPECT_EQ(ReadWholeFile(out / "display-3.png"), third) << "nothing touched";

  ASSERT_EQ(Replay({"--matrix", "1 0 0 1", "--force"}, out), 0);
  EXPECT_EQ(Files(out), (std::set<std::string>{"calls.log", "display-1.png", "display-1.txt",
                                               "notes.txt", "screen.txt", "stdout.txt"}))
      << "the earlier run's other displays are gone; files not the tool's stay";
}

TEST(ReplayTool, ASymbolicLinkInTheFolderIsReplacedNotFollowed) {
  TempDir dir;
  const fs::path out = dir.Path / "out", outside = dir.Path / "precious";
  fs::create_directory(out);
  WriteKeys(outside, {"keep me"});
  fs::create_symlink(outside, out / "screen.txt");
  EXPECT_EQ(Replay({"--matrix", "1 0 0 1"}, out), 2) << "an output's name is taken";
  ASSERT_EQ(Replay({"--matrix", "1 0 0 1", "--force"}, out), 0);
  EXPECT_EQ(ReadWholeFile(outside), "keep me\n");
  EXPECT_FALSE(fs::is_symlink(out / "screen.txt"));
  EXPECT_NE(ReadWholeFile(out / "screen.txt").find("Enter first row of matrix"), std::string::npos)
      << ReadWholeFile(out / "screen.txt");
}

struct KeysFault {
  const char* Name;
  std::string Keys;  // the keys file's bytes; "" for the keys file named below
  std::string File;  // a file to give as --keys instead
  std::string Says;  // on standard error
};

TEST(ReplayTool, AWrongKeysFileEndsWithStatus2BeforeAnythingIsWritten) {
  TempDir dir;
  const std::string keys = (dir.Path / "keys").string();
  const KeysFault cases[] = {
      // Once an uncaught exception (status 134).
      {"a time and blanks", "text 1 0\\r\n@5  \t\n", "",
       keys + ":2: a time needs an event after it"},
      // Once the terminal's title and screen were changed by the message.
      {"control bytes", "\x1b]2;owned\x07\x1b[2J\n", "",
       keys + ":1: unknown event '\\x1b]2;owned\\x07\\x1b[2J' (text, key or break)"},
      // Once read as an empty keys file.
      {"a folder", "", dir.Path.string(),
       "matrix-plane-replay: cannot read the keys file " + dir.Path.string() + ": Is a directory"},
      // Once grew by a gigabyte a second.
      {"an endless line", "", "/dev/zero", "/dev/zero:1: line too long"},
  };
  for (const KeysFault& c : cases) {
    if (c.File == "/dev/zero" && !fs::exists("/dev/zero")) continue;
    std::ofstream(keys, std::ios::binary) << c.Keys;
    const fs::path out = dir.Path / "out";
    EXPECT_EQ(Replay({"--keys", c.File.empty() ? keys : c.File}, out), 2) << c.Name;
    const std::string log = ReadWholeFile(out.string() + ".log");
    EXPECT_EQ(log, c.Says + "\n") << c.Name;
    EXPECT_FALSE(fs::exists(out / "screen.txt")) << c.Name;
    fs::remove_all(out);
  }
}

TEST(ReplayTool, AMalformedMatrixSaysWhichDisplayEndedAndWhereItsLineWent) {
  TempDir dir;
  const fs::path out = dir.Path / "out";
  EXPECT_EQ(Replay({"--matrix", "1 0 0 1", "--matrix", "1 x 3 4", "--matrix", "2 0 0 2"}, out),
            106);
  EXPECT_EQ(ReadWholeFile(out.string() + ".log"),
            "matrix-plane-replay: display 2 (--matrix \"1 x 3 4\") ended the program with a "
            "run-time error (status 106); its line went to " +
                (out / "stdout.txt").string() + "\n");
  EXPECT_EQ(ReadWholeFile(out / "stdout.txt").rfind("Runtime error 106 at ", 0), 0u);
  EXPECT_TRUE(fs::exists(out / "display-1.png"));
  EXPECT_FALSE(fs::exists(out / "display-2.png"));
}

// Beside each display's picture its long description, of the matrix as the program read it (the
// line editing done, the number converted), and none for a display that did not finish.
TEST(ReplayTool, EachFinishedDisplayHasItsDescriptionBesideIt) {
  TempDir dir;
  WriteKeys(dir.Path / "keys",
            {"text 12\\b3 -0.25\\r", "text 1e1 .5\\r", "text x", "text 0 -1\\r", "text 1 0\\r",
             "text x", "text 2 0\\r", "text 0 2\\r", "@25 break"});
  const fs::path out = dir.Path / "out";
  ASSERT_EQ(Replay({"--keys", (dir.Path / "keys").string()}, out), 255);
  EXPECT_EQ(ReadWholeFile(out / "display-1.txt"), LongDescription(13, -0.25, 10, 0.5) + "\n");
  EXPECT_EQ(ReadWholeFile(out / "display-2.txt"), LongDescription(0, -1, 1, 0) + "\n");
  EXPECT_TRUE(fs::exists(out / "display-2.png"));
  EXPECT_FALSE(fs::exists(out / "display-3.txt")) << "left by Ctrl-Break during its trace";
  EXPECT_FALSE(fs::exists(out / "display-3.png"));
}

// The desktop icons: no line thinner than a 32nd of the icon (a one-pixel line at 48 pixels was
// all but invisible), and the picture filling it.
TEST(ReplayTool, IconLinesAreThickEnoughToRead) {
  TempDir dir;
  ASSERT_EQ(Replay({"--matrix", "1 2 -1 0.5", "--icon", "48", "--icon", "128"}, dir.Path), 0);
  for (int size : {48, 128}) {
    const Picture icon = ReadPng((dir.Path / ("icon-" + std::to_string(size) + ".png")).string());
    ASSERT_EQ(icon.Width, size);
    const int stroke = (size + 31) / 32;
    auto lit = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < size && y < size &&
             icon.Pixels[static_cast<std::size_t>(y * size + x)] != 0;
    };
    // Every lit pixel lies in a lit square of stroke x stroke pixels.
    int litPixels = 0, left = size, right = -1;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        if (!lit(x, y)) continue;
        ++litPixels;
        bool inSquare = false;
        for (int top = y - stroke + 1; top <= y && !inSquare; ++top)
          for (int first = x - stroke + 1; first <= x && !inSquare; ++first) {
            bool all = true;
            for (int dy = 0; dy < stroke && all; ++dy)
              for (int dx = 0; dx < stroke && all; ++dx) all = lit(first + dx, top + dy);
            inSquare = all;
          }
        EXPECT_TRUE(inSquare) << size << " px: (" << x << ", " << y << ") is a thin line";
        // The ellipse's extent, away from the axes.
        if (std::abs(y - size / 2) > stroke * 2 && std::abs(x - size / 2) > stroke * 2) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    EXPECT_GT(litPixels, 0);
    EXPECT_GE(right - left, size * 3 / 4) << size << " px: the picture fills the icon";
  }
}

// ---- How long the GIF holds the finished picture ----

struct HoldCase {
  const char* Name;
  std::vector<std::string> Args;  // besides --gif
  std::vector<std::string> Keys;  // a keys file, or none for the --matrix given in Args
  int LastCs;                     // the last frame's delay
  int Repeats;                    // the loop block's count, -1 for none
};

TEST(ReplayGifHold, TheFinishedPictureStaysAsAsked) {
  const std::vector<std::string> matrix = {"--matrix", "1 2 -1 0.5"};
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), matrix.begin(), matrix.end());
    return more;
  };
  // Left by a key 15 s after the trace began, or at once.
  const std::vector<std::string> stayed = {"text 1 2\\r", "text -1 0.5\\r", "@15 text x",
                                           "text 0 0\\r", "text 0 0\\r"};
  const std::vector<std::string> atOnce = {"text 1 2\\r", "text -1 0.5\\r", "text x", "text 0 0\\r",
                                           "text 0 0\\r"};
  const HoldCase cases[] = {
      {"left at once: 3 s", with({}), {}, 300, -1},
      {"left at once, looping: 3 s", with({"--loop", "0"}), {}, 300, 0},
      {"half a second", with({"--hold", "0.5"}), {}, 50, -1},
      {"half a second, three plays", with({"--hold", "0.5", "--loop", "3"}), {}, 50, 2},
      {"a minute", with({"--hold", "60"}), {}, 6000, -1},
      {"a keys file left at once: 3 s", {}, atOnce, 300, -1},
      {"held as long as it stayed", {}, stayed, -1, -1},
      {"held as asked though it stayed", {"--hold", "2", "--loop", "0"}, stayed, 200, 0},
  };
  TempDir reference;
  ASSERT_EQ(Replay(with({"--gif", "--hold", "7"}), reference.Path), 0);
  const DecodedGif plain = DecodeGif(ReadBytes((reference.Path / "display-1.gif").string()));
  ASSERT_TRUE(plain.Valid) << plain.Error;
  for (const HoldCase& c : cases) {
    TempDir dir;
    std::vector<std::string> args = c.Args;
    args.push_back("--gif");
    if (!c.Keys.empty()) {
      WriteKeys(dir.Path / "keys", c.Keys);
      args.insert(args.end(), {"--keys", (dir.Path / "keys").string()});
    }
    const fs::path out = dir.Path / "out";
    ASSERT_EQ(Replay(args, out), 0) << c.Name << ": " << ReadWholeFile(out.string() + ".log");
    const DecodedGif gif = DecodeGif(ReadBytes((out / "display-1.gif").string()));
    ASSERT_TRUE(gif.Valid) << c.Name << ": " << gif.Error;
    EXPECT_EQ(gif.Repeats, c.Repeats) << c.Name;
    // The display itself is the same whatever its hold: only the last delay differs.
    ASSERT_EQ(gif.Delays.size(), plain.Delays.size()) << c.Name;
    EXPECT_TRUE(std::equal(gif.Delays.begin(), gif.Delays.end() - 1, plain.Delays.begin()))
        << c.Name;
    EXPECT_TRUE(SamePicture(AllFrames(gif).back(), AllFrames(plain).back())) << c.Name;
    if (c.LastCs >= 0) {
      EXPECT_EQ(gif.Delays.back(), c.LastCs) << c.Name;
    } else {
      // Both rows typed at 0 ms; the key that ends it came at 15 s.
      EXPECT_EQ(gif.TotalCs, 1500) << c.Name;
    }
  }
}

// ---- The print palette ----

// a and b have the same colour numbers pixel for pixel.
bool SameIndices(const Picture& a, const Picture& b) {
  return a.Width == b.Width && a.Height == b.Height && a.Pixels == b.Pixels;
}

TEST(ReplayPaper, ThePicturesAreTheDisplayInThePrintPalette) {
  TempDir screen, paper;
  const std::vector<std::string> args = {"--matrix", "1 2 -1 0.5", "--matrix", "-0.5 1 2 0.25",
                                         "--gif",    "--icon",     "48",       "--scale",
                                         "2"};
  ASSERT_EQ(Replay(args, screen.Path), 0);
  std::vector<std::string> paperArgs = args;
  paperArgs.push_back("--paper");
  ASSERT_EQ(Replay(paperArgs, paper.Path), 0);

  for (const char* display : {"display-1", "display-2"}) {
    const Picture shown = ReadPng((screen.Path / (std::string(display) + ".png")).string());
    const Picture printed = ReadPng((paper.Path / (std::string(display) + ".png")).string());
    ASSERT_GT(shown.Width, 0);
    EXPECT_TRUE(SameIndices(printed, shown)) << display;
    // The background (the most common colour) is white; every other colour shown reads on it, and
    // colours that differ on the screen differ on paper.
    std::map<uint8_t, int> uses;
    for (uint8_t index : shown.Pixels) ++uses[index];
    uint8_t background = uses.begin()->first;
    for (auto [index, count] : uses)
      if (count > uses[background]) background = index;
    ASSERT_EQ(printed.Palette.size(), 16u);
    EXPECT_EQ(printed.Palette[background], (Rgb{255, 255, 255})) << display;
    EXPECT_GE(uses.size(), 2u);
    for (auto [index, count] : uses) {
      if (index == background) continue;
      EXPECT_GE(ContrastAgainstWhite(printed.Palette[index]), 4.5)
          << display << " colour " << int{index};
    }
    for (std::size_t i = 0; i < 16; ++i)
      for (std::size_t j = i + 1; j < 16; ++j)
        if (!(shown.Palette[i] == shown.Palette[j])) {
          EXPECT_FALSE(printed.Palette[i] == printed.Palette[j]) << i << " and " << j;
        }

    // The GIF: frame for frame the screen's, in the same print palette.
    const DecodedGif shownGif =
        DecodeGif(ReadBytes((screen.Path / (std::string(display) + ".gif")).string()));
    const DecodedGif printedGif =
        DecodeGif(ReadBytes((paper.Path / (std::string(display) + ".gif")).string()));
    ASSERT_TRUE(shownGif.Valid && printedGif.Valid) << shownGif.Error << printedGif.Error;
    EXPECT_EQ(printedGif.Delays, shownGif.Delays);
    const std::vector<Picture> shownFrames = AllFrames(shownGif),
                               printedFrames = AllFrames(printedGif);
    ASSERT_EQ(printedFrames.size(), shownFrames.size());
    for (std::size_t i = 0; i < printedFrames.size(); ++i) {
      EXPECT_TRUE(SameIndices(printedFrames[i], shownFrames[i])) << display << " frame " << i;
      EXPECT_TRUE(
          SamePicture(printedFrames[i], Picture{printedFrames[i].Width, printedFrames[i].Height,
                                                printedFrames[i].Pixels, printed.Palette}))
          << display << " frame " << i;
    }
  }
  const Picture icon = ReadPng((paper.Path / "icon-48.png").string());
  EXPECT_TRUE(SameIndices(icon, ReadPng((screen.Path / "icon-48.png").string())));
  EXPECT_TRUE(SamePicture(icon, Picture{48, 48, icon.Pixels,
                                        ReadPng((paper.Path / "display-2.png").string()).Palette}));
}

}  // namespace
