// The animated GIF, read back with giflib's decoder: the encoder on recordings made here, and the
// replay tool's --gif on the real program.
#include "picture/gif.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "picture/recording.h"
#include "read_pictures.h"
#include "replay_tool.h"
#include "runtime/the_screen.h"

namespace fs = std::filesystem;

namespace {

// Sixteen colours that all differ: red alone already separates them, going 0, 16 up to 240. Every
// channel stays within a byte; green falls from 255 to 210 and blue ends at 105.
std::array<Rgb, 16> TestPalette() {
  std::array<Rgb, 16> palette{};
  for (std::size_t i = 0; i < 16; ++i)
    palette[i] = {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 3),
                  static_cast<uint8_t>(i * 7)};
  return palette;
}

// Puts raw pixels into the form the decoder's frames have, so that SamePicture can compare both
// sides. The palette is always all 16 entries, even if the pixels use fewer.
Picture AsPicture(int width, int height, const std::vector<uint8_t>& pixels,
                  const std::array<Rgb, 16>& palette) {
  return {width, height, pixels, std::vector<Rgb>(palette.begin(), palette.end())};
}

// A made-up display of 37x23 pixels: a first picture, then spots and runs changing, some
// presents close together, some apart.
struct MadeUp {
  // What the encoder is given; Times and Pictures below hold the same presents again as plain
  // data, so the expected frames are worked out without the recording.
  Recording Shown;
  // Milliseconds, never falling, one for each entry of Pictures.
  std::vector<int64_t> Times;
  std::vector<std::vector<uint8_t>> Pictures;
  int64_t EndMs = 0;
};

// The same seed gives the same display on every run, so a failure can be repeated from the seed in
// its message.
MadeUp MakeDisplay(uint32_t seed) {
  constexpr int Width = 37, Height = 23;
  auto next = [&](uint32_t range) {
    // A linear congruential step modulo 2^32, relying on unsigned wrap-around. The low eight bits
    // are dropped because they repeat with short periods in such a generator.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  MadeUp made;
  std::vector<uint8_t> picture(Width * Height);
  for (uint8_t& p : picture) p = static_cast<uint8_t>(next(3) == 0 ? next(16) : 0);
  int64_t t = 1000;
  for (int i = 0; i < 60; ++i) {
    if (i > 0) {
      const uint32_t x = next(Width), y = next(Height), length = 1 + next(9);
      // The run is cut at the right edge instead of going on in the next row: with x = 35 and
      // length 5, only columns 35 and 36 change.
      for (uint32_t k = 0; k < length && x + k < Width; ++k)
        picture[y * Width + x + k] = static_cast<uint8_t>(next(16));
      // About half the steps are 0 to 24 ms, the others 20 to 169 ms. The short ones fall below
      // what a frame can last and force merging; a step of 0 puts two presents at the same moment.
      t += next(2) ? next(25) : 20 + next(150);
    }
    made.Times.push_back(t);
    made.Pictures.push_back(picture);
    RecordPicture(made.Shown, t, Width, Height, picture.data(), TestPalette());
  }
  // The last picture stays 777 ms, which is not a whole number of hundredths, so the end has to be
  // rounded too.
  made.EndMs = t + 777;
  return made;
}

// The picture a person saw at `cs` hundredths after the first present: the last one presented by
// then (times rounded to hundredths).
std::size_t ShownAt(const std::vector<int64_t>& times, int64_t cs) {
  // Starting at 0 is right for any cs from 0 on, as the first present is at 0 itself. The loop
  // needs no early exit because times never fall. A present 24 ms after the first counts as 2
  // hundredths, one at 25 ms as 3; of several that round alike, the last wins.
  std::size_t shown = 0;
  for (std::size_t i = 0; i < times.size(); ++i)
    if ((times[i] - times.front() + 5) / 10 <= cs) shown = i;
  return shown;
}

TEST(GifEncoder, EachFrameShowsWhatWasOnTheScreenThen) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    MadeUp made = MakeDisplay(seed);
    const DecodedGif gif = DecodeGif(EncodeGif(made.Shown, made.EndMs, 1, 1));
    ASSERT_TRUE(gif.Valid) << gif.Error;
    EXPECT_EQ(gif.Width, 37);
    EXPECT_EQ(gif.Height, 23);
    EXPECT_EQ(gif.ColourBits, 4);
    const std::array<Rgb, 16> palette = TestPalette();
    // Only the palettes are of interest here, so both sides are given the same empty size and no
    // pixels.
    EXPECT_TRUE(SamePicture(AsPicture(0, 0, {}, palette), Picture{0, 0, {}, gif.Palette}));
    EXPECT_EQ(gif.Repeats, -1) << "played once: no loop block";
    // Delays are whole hundredths, so the total can miss the true length by up to one of them,
    // which is 10 ms.
    EXPECT_LE(std::abs(gif.TotalCs * 10 - (made.EndMs - made.Times.front())), 10);

    // A frame starting at S and lasting until E shows the last picture presented before E.
    int64_t start = 0;
    int index = 0;
    std::vector<uint8_t> previous;
    gif.ForEachFrame([&](const GifFrame& frame) {
      const bool last = index + 1 == gif.Frames;
      if (!last) {
        EXPECT_GE(frame.DelayCs, MinDelayCs) << "frame " << index;
      }
      const int64_t end = start + frame.DelayCs;
      // The end of a frame belongs to the next one: a frame from 10 to 13 shows what was presented
      // by 12, and a present that rounds to 13 waits for the following frame. The last frame has
      // no successor, so it must also take in whatever rounds to its own end.
      const std::size_t expected = ShownAt(made.Times, last ? end : end - 1);
      EXPECT_TRUE(SamePicture(*frame.Canvas, AsPicture(37, 23, made.Pictures[expected], palette)))
          << "seed " << seed << " frame " << index << " at " << start << " cs";
      // Only the box of what changed since the frame before is written.
      if (index > 0) {
        // The box starts inside out, so left < right holds afterwards only if some pixel differs.
        // Right and bottom are one past the last changed pixel: a single change at column 5, row 3
        // gives left 5, right 6, top 3, bottom 4, and so a 1x1 box at (5, 3).
        int left = 37, right = 0, top = 23, bottom = 0;
        for (int y = 0; y < 23; ++y)
          for (int x = 0; x < 37; ++x)
            if (frame.Canvas->Pixels[static_cast<std::size_t>(y * 37 + x)] !=
                previous[static_cast<std::size_t>(y * 37 + x)]) {
              left = std::min(left, x), right = std::max(right, x + 1);
              top = std::min(top, y), bottom = std::max(bottom, y + 1);
            }
        if (left < right) {
          EXPECT_EQ((std::array<int, 4>{frame.Left, frame.Top, frame.Width, frame.Height}),
                    (std::array<int, 4>{left, top, right - left, bottom - top}))
              << "frame " << index;
        } else {
          EXPECT_EQ(frame.Width * frame.Height, 1) << "a repeat writes one pixel";
        }
      } else {
        // The first frame has nothing before it to build on, so it must cover the whole picture.
        EXPECT_EQ((std::array<int, 4>{frame.Left, frame.Top, frame.Width, frame.Height}),
                  (std::array<int, 4>{0, 0, 37, 23}));
      }
      // A copy of the pixels, kept for the next frame's comparison.
      previous = frame.Canvas->Pixels;
      start = end;
      ++index;
    });
    EXPECT_EQ(index, gif.Frames);
    // There are 60 presents, so fewer frames than that proves that some were dropped.
    EXPECT_LT(gif.Frames, 60) << "close presents are merged";
  }
}

TEST(GifEncoder, ScaledFramesAreTheUnscaledOnesByWholePixels) {
  MadeUp made = MakeDisplay(7);
  // The unscaled frames are the reference; the test above checks what they show, so here only the
  // enlargement is in question.
  const std::vector<Picture> one = AllFrames(DecodeGif(EncodeGif(made.Shown, made.EndMs, 1, 1)));
  ASSERT_FALSE(one.empty());
  for (int scale = 2; scale <= MaxGifScale; ++scale) {
    const DecodedGif gif = DecodeGif(EncodeGif(made.Shown, made.EndMs, scale, 1));
    ASSERT_TRUE(gif.Valid) << gif.Error;
    const std::vector<Picture> frames = AllFrames(gif);
    ASSERT_EQ(frames.size(), one.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
      EXPECT_TRUE(SamePicture(frames[i], ScaledPicture(one[i], scale)))
          << "scale " << scale << " frame " << i;
  }
}

TEST(GifEncoder, LoopBlockSaysHowOftenToRepeat) {
  MadeUp made = MakeDisplay(4);
  // Pairs of plays asked for and repeats stored. The block counts the repeats after the first
  // play, so 5 plays store 4. One play leaves the block out, which the decoder reports as -1, and
  // 0 means without end on both sides. 65536 plays is the most that fits, as the count has 16
  // bits.
  const std::vector<std::pair<int, int>> cases = {{1, -1}, {0, 0}, {2, 1}, {5, 4}, {65536, 65535}};
  for (auto [plays, repeats] : cases) {
    const DecodedGif gif = DecodeGif(EncodeGif(made.Shown, made.EndMs, 1, plays));
    ASSERT_TRUE(gif.Valid) << gif.Error;
    EXPECT_EQ(gif.Repeats, repeats) << "plays " << plays;
  }
}

TEST(GifEncoder, ALongHoldIsCarriedByRepeatFrames) {
  MadeUp made = MakeDisplay(5);
  const int64_t end = made.Times.back() + 30LL * 60 * 1000;  // left on the screen for half an hour
  // A GIF delay has 16 bits, at most 65535 hundredths or about 11 minutes. Half an hour is 180000
  // hundredths, so the hold needs at least three frames, and the sum of the delays must still come
  // out right.
  const DecodedGif gif = DecodeGif(EncodeGif(made.Shown, end, 1, 1));
  ASSERT_TRUE(gif.Valid) << gif.Error;
  EXPECT_LE(std::abs(gif.TotalCs * 10 - (end - made.Times.front())), 10);
  const std::vector<Picture> frames = AllFrames(gif);
  EXPECT_TRUE(SamePicture(frames.back(), AsPicture(37, 23, made.Pictures.back(), TestPalette())));
}

TEST(GifEncoder, NothingForNothingOrOutOfRange) {
  Recording empty;
  EXPECT_TRUE(EncodeGif(empty, 1000, 1, 1).empty());
  MadeUp made = MakeDisplay(6);
  EXPECT_TRUE(EncodeGif(made.Shown, made.EndMs, 0, 1).empty());
  EXPECT_TRUE(EncodeGif(made.Shown, made.EndMs, MaxGifScale + 1, 1).empty());
  EXPECT_TRUE(EncodeGif(made.Shown, made.EndMs, 1, -1).empty());
  EXPECT_TRUE(GifSupported());
}

// ---- The replay tool on the real program ----

// What the scripted device showed during each display of the same keys, run here.
struct Present {
  // On the device's virtual clock, so it does not depend on how fast the test runs.
  int64_t AtMs;
  Picture Shown;
};
struct Display {
  std::vector<Present> Presents;
  // The moment the screen went back to text, or the end of the run if it never did.
  int64_t EndMs = -1;
};

std::vector<Display> ShownDisplays(const std::function<void(ScriptedDevice&)>& script) {
  std::vector<Display> displays;
  bool inDisplay = false;
  ScriptedDevice* device = nullptr;
  ProgramRun run = RunProgramWith([&](ScriptedDevice& d) {
    device = &d;
    script(d);
    // Sorts the presents into displays. The first graphics present after text opens a new display,
    // further ones join it, and the next text present closes it. Text presents outside a display
    // are ignored.
    d.OnPresent = [&](const Screen& screen) {
      if (!screen.Graphics) {
        if (inDisplay) displays.back().EndMs = device->VirtualMs();
        inDisplay = false;
        return;
      }
      if (!inDisplay) displays.emplace_back();
      inDisplay = true;
      displays.back().Presents.push_back(
          {device->VirtualMs(),
           AsPicture(screen.Width, screen.Height, screen.Pixels, screen.Palette)});
    };
  });
  // The callback refers to locals of this function, so it is taken off before they go away. This
  // uses the device after the run has returned, so it must still exist then.
  device->OnPresent = nullptr;
  // A program that ended with the graphics still up sent no text present to close the display.
  if (inDisplay) displays.back().EndMs = run.VirtualMs;
  return displays;
}

void MatrixKeys(ScriptedDevice& d, const std::string& row1, const std::string& row2) {
  d.AddText(row1 + "\r");
  d.AddText(row2 + "\r");
  d.AddText(" ");
}

// The GIF's frame at `cs` hundredths from its start (the last one from its start on).
const Picture* FrameAt(const DecodedGif& gif, int64_t cs, Picture& keep) {
  int64_t start = 0;
  int index = 0;
  bool found = false;
  gif.ForEachFrame([&](const GifFrame& frame) {
    const bool last = ++index == gif.Frames;
    // A frame covers its start but not its end: with delays 5 and 3, hundredth 5 is in the second
    // frame. Once found, keep is left alone while the remaining frames go by. The result points
    // into keep, so it is valid only as long as the caller's picture is.
    if (!found && (cs < start + frame.DelayCs || last)) {
      keep = *frame.Canvas;
      found = true;
    }
    start += frame.DelayCs;
  });
  return found ? &keep : nullptr;
}

TEST(ReplayGif, PlaysTheDisplayAsTheProgramShowedIt) {
  TempDir dir;
  ASSERT_EQ(Replay({"--matrix", "1 2 -1 0.5", "--gif"}, dir.Path), 0);
  const std::vector<uint8_t> bytes = ReadBytes((dir.Path / "display-1.gif").string());
  EXPECT_LE(bytes.size(), 150u * 1024) << "a ten-second display fits in 150 KB";
  const DecodedGif gif = DecodeGif(bytes);
  ASSERT_TRUE(gif.Valid) << gif.Error;
  EXPECT_FALSE(fs::exists(dir.Path / "display-2.gif"));

  // The same keys run inside the test give the presents to compare the tool's files with.
  const std::vector<Display> shown =
      ShownDisplays([](ScriptedDevice& d) { MatrixKeys(d, "1 2", "-1 0.5"); });
  ASSERT_EQ(shown.size(), 1u);
  const Display& display = shown[0];
  const int64_t origin = display.Presents.front().AtMs;
  // Left at once (the key of --matrix waits for the trace), the finished picture stays 3 s.
  EXPECT_EQ(gif.Delays.back(), 300);
  EXPECT_LE(std::abs(gif.TotalCs * 10 - (display.EndMs + 3000 - origin)), 10);
  EXPECT_GE(gif.TotalCs, 1000) << "the one-second pause and the ten-second trace";
  for (std::size_t i = 0; i + 1 < gif.Delays.size(); ++i)
    EXPECT_GE(gif.Delays[i], MinDelayCs) << "frame " << i;

  const Picture png = ReadPng((dir.Path / "display-1.png").string());
  ASSERT_GT(png.Width, 0);
  const std::vector<Picture> frames = AllFrames(gif);
  EXPECT_TRUE(SamePicture(frames.back(), png)) << "the last frame is display-1.png";
  EXPECT_TRUE(SamePicture(display.Presents.back().Shown, png));

  // Presents that stayed 25 ms or more are on their own frame, at their time.
  std::vector<std::size_t> stayed;
  for (std::size_t i = 0; i < display.Presents.size(); ++i) {
    // A present lasts until the next one, the last until the display ends. After rounding to
    // hundredths, 25 ms always spans at least 2: from 5 ms to 30 ms becomes from 1 to 3. Shorter
    // ones may have been merged into a neighbour, so they are not looked up.
    const int64_t until =
        i + 1 < display.Presents.size() ? display.Presents[i + 1].AtMs : display.EndMs;
    if (until - display.Presents[i].AtMs >= 25 || i + 1 == display.Presents.size())
      stayed.push_back(i);
  }
  // Also keeps the picks below in range and apart: with exactly 50 they are 0, 1, 16, 25, 40, 48
  // and 49.
  ASSERT_GE(stayed.size(), 50u);
  for (std::size_t pick : {std::size_t{0}, std::size_t{1}, stayed.size() / 3, stayed.size() / 2,
                           stayed.size() * 4 / 5, stayed.size() - 2, stayed.size() - 1}) {
    const Present& present = display.Presents[stayed[pick]];
    Picture keep;
    // Rounded to hundredths as in ShownAt, counted from the display's first present.
    const Picture* frame = FrameAt(gif, (present.AtMs - origin + 5) / 10, keep);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(SamePicture(*frame, present.Shown)) << "at " << present.AtMs << " ms";
  }
}

TEST(ReplayGif, ScaledOutputIsTheScaledPngAndFrames) {
  TempDir one, three;
  ASSERT_EQ(Replay({"--matrix", "1.5 -2 0.75 3", "--gif"}, one.Path), 0);
  ASSERT_EQ(Replay({"--matrix", "1.5 -2 0.75 3", "--gif", "--scale", "3"}, three.Path), 0);
  const Picture png1 = ReadPng((one.Path / "display-1.png").string());
  const Picture png3 = ReadPng((three.Path / "display-1.png").string());
  // Three times 640x480.
  ASSERT_EQ(png3.Width, 1920);
  ASSERT_EQ(png3.Height, 1440);
  EXPECT_TRUE(SamePicture(png3, ScaledPicture(png1, 3)));

  const DecodedGif gif1 = DecodeGif(ReadBytes((one.Path / "display-1.gif").string()));
  const DecodedGif gif3 = DecodeGif(ReadBytes((three.Path / "display-1.gif").string()));
  ASSERT_TRUE(gif1.Valid && gif3.Valid) << gif1.Error << gif3.Error;
  // Scaling must not touch the timing. Equal delays also mean equal frame counts, so a frame's
  // number finds its partner in frames1.
  EXPECT_EQ(gif3.Delays, gif1.Delays);
  const std::vector<Picture> frames1 = AllFrames(gif1);
  int index = 0;
  gif3.ForEachFrame([&](const GifFrame& frame) {
    const bool last = index + 1 == gif3.Frames;
    // Every tenth frame and the last are compared, to spare the work on the large pictures between
    // them.
    if (index % 10 == 0 || last) {
      EXPECT_TRUE(
          SamePicture(*frame.Canvas, ScaledPicture(frames1[static_cast<std::size_t>(index)], 3)))
          << "frame " << index;
    }
    if (last) {
      EXPECT_TRUE(SamePicture(*frame.Canvas, png3));
    }
    ++index;
  });
}

struct EdgeCase {
  // Also becomes the end of the test's name, so it must be unique and made of letters and digits.
  std::string Name;
  std::vector<std::string> Keys;
  // The exit status expected from the replay tool.
  int Status;
  int Displays;
  int OnlyFrames;  // > 0: the GIF has just this many frames
};

// googletest finds this by argument type and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const EdgeCase& c, std::ostream* out) {
  *out << c.Name;
}

class ReplayGifEdge : public testing::TestWithParam<EdgeCase> {};

// Every display gets a valid file whose last frame is its PNG; no display, no file.
TEST_P(ReplayGifEdge, GivesValidFiles) {
  const EdgeCase& c = GetParam();
  TempDir dir;
  WriteKeys(dir.Path / "keys", c.Keys);
  ASSERT_EQ(Replay({"--keys", (dir.Path / "keys").string(), "--gif", "--loop", "0"}, dir.Path),
            c.Status);
  // Goes one past the expected count, to see that no further display was written.
  for (int k = 1; k <= c.Displays + 1; ++k) {
    const fs::path gifFile = dir.Path / ("display-" + std::to_string(k) + ".gif");
    const fs::path pngFile = dir.Path / ("display-" + std::to_string(k) + ".png");
    if (k > c.Displays) {
      EXPECT_FALSE(fs::exists(gifFile)) << gifFile;
      EXPECT_FALSE(fs::exists(pngFile)) << pngFile;
      continue;
    }
    const DecodedGif gif = DecodeGif(ReadBytes(gifFile.string()));
    ASSERT_TRUE(gif.Valid) << gifFile << ": " << gif.Error;
    // From --loop 0, which asks for endless repeating.
    EXPECT_EQ(gif.Repeats, 0);
    if (c.OnlyFrames > 0) {
      EXPECT_EQ(gif.Frames, c.OnlyFrames);
    }
    for (std::size_t i = 0; i + 1 < gif.Delays.size(); ++i) EXPECT_GE(gif.Delays[i], MinDelayCs);
    EXPECT_TRUE(SamePicture(AllFrames(gif).back(), ReadPng(pngFile.string()))) << gifFile;
  }
}

// "@" and a number give the second at which a key comes. The rows of zeros closing a case make no
// display: TwoDisplays enters three matrices and expects two.
INSTANTIATE_TEST_SUITE_P(
    Displays, ReplayGifEdge,
    testing::Values(
        EdgeCase{"ErrorAtThePrompt", {"text 1 x\\r"}, 106, 0, 0},
        // A key already waiting skips the pause and hurries the trace: all at one moment.
        EdgeCase{
            "EndsAtOnce",
            {"text 1 2\\r", "text -1 0.5\\r", "@0 text x", "text y", "text 0 0\\r", "text 0 0\\r"},
            0,
            1,
            1},
        EdgeCase{"PointMatrix",
                 {"text 1e-300 0\\r", "text 0 1e-300\\r", "text x", "text 0 0\\r", "text 0 0\\r"},
                 0,
                 1,
                 0},
        EdgeCase{
            "HurriedMidway",
            {"text 2 0\\r", "text 0 -1\\r", "@4.5 text x", "text y", "text 0 0\\r", "text 0 0\\r"},
            0,
            1,
            0},
        // Left in its final wait by Ctrl-Break: the screen stays, the animation up to then.
        EdgeCase{"BreakAtTheFinalWait", {"text 1 2\\r", "text 3 4\\r", "@20 break"}, 255, 1, 0},
        EdgeCase{"TwoDisplays",
                 {"text 1 2\\r", "text -1 0.5\\r", "text x", "text 0 1\\r", "text -1 0\\r",
                  "text x", "text 0 0\\r", "text 0 0\\r"},
                 0,
                 2,
                 0}),
    [](const testing::TestParamInfo<EdgeCase>& edge) { return edge.param.Name; });

TEST(ReplayGif, HeldLastFrameLastsUntilTheKeyThatEndsTheDisplay) {
  TempDir dir;
  WriteKeys(dir.Path / "keys",
            {"text 1 2\\r", "text -1 0.5\\r", "@15 text x", "text 0 0\\r", "text 0 0\\r"});
  ASSERT_EQ(Replay({"--keys", (dir.Path / "keys").string(), "--gif"}, dir.Path), 0);
  const DecodedGif gif = DecodeGif(ReadBytes((dir.Path / "display-1.gif").string()));
  ASSERT_TRUE(gif.Valid) << gif.Error;
  // Shown at 0 ms (both rows typed at once), left by the key at 15 s.
  EXPECT_EQ(gif.TotalCs, 1500);
  // The pause and the trace take about 11 of the 15 seconds, which leaves the finished picture
  // some 4 seconds; 3.5 allows for slack.
  EXPECT_GE(gif.Delays.back(), 350);
}

TEST(ReplayGif, MatrixIsTheKeysOfOneDisplay) {
  TempDir shortcut, keys;
  ASSERT_EQ(Replay({"--matrix", "1 2 -1 0.5", "--matrix", " 0.5  0 0 2 ", "--gif"}, shortcut.Path),
            0);
  // Each --matrix stands for two typed rows and a space, with its four numbers taken row by row;
  // the extra spaces in the second one must make no difference.
  WriteKeys(keys.Path / "keys", {"text 1 2\\r", "text -1 0.5\\r", "text  ", "text 0.5 0\\r",
                                 "text 0 2\\r", "text  ", "text 0 0\\r", "text 0 0\\r"});
  ASSERT_EQ(Replay({"--keys", (keys.Path / "keys").string(), "--gif"}, keys.Path), 0);
  for (const char* name : {"display-1.gif", "display-2.gif", "display-1.png", "display-2.png"}) {
    const std::vector<uint8_t> a = ReadBytes((shortcut.Path / name).string());
    // Without this, two files that both read as empty would count as equal.
    EXPECT_FALSE(a.empty()) << name;
    EXPECT_EQ(a, ReadBytes((keys.Path / name).string())) << name;
  }
}

TEST(ReplayGif, WrongArgumentsAreUsageErrors) {
  TempDir dir;
  WriteKeys(dir.Path / "keys", {"text 0 0\\r", "text 0 0\\r"});
  const std::string keys = (dir.Path / "keys").string();
  // Several cases sit just outside a limit: a scale of 5, 65537 plays, a hold of 60.01. Others are
  // malformed numbers, a matrix without exactly four of them, two sources of keys at once, or
  // --loop and --hold without the --gif they belong to.
  const std::vector<std::vector<std::string>> cases = {
      {"--matrix", "1 2 -1 0.5", "--keys", keys},
      {"--matrix", "1 2 -1"},
      {"--matrix", "1 2 -1 0.5 7"},
      {"--matrix", "1 2 -1 0.5", "--scale", "0"},
      {"--matrix", "1 2 -1 0.5", "--scale", "5"},
      {"--matrix", "1 2 -1 0.5", "--scale", "2x"},
      {"--matrix", "1 2 -1 0.5", "--gif", "--loop", "-1"},
      {"--matrix", "1 2 -1 0.5", "--gif", "--loop", "65537"},
      {"--matrix", "1 2 -1 0.5", "--loop", "2"},
      {"--matrix", "1 2 -1 0.5", "--gif", "--hold", "61"},
      {"--matrix", "1 2 -1 0.5", "--gif", "--hold", "60.01"},
      {"--matrix", "1 2 -1 0.5", "--gif", "--hold", "-1"},
      {"--matrix", "1 2 -1 0.5", "--gif", "--hold", "1e1"},
      {"--matrix", "1 2 -1 0.5", "--gif", "--hold", ""},
      {"--matrix", "1 2 -1 0.5", "--hold", "2"},
  };
  for (const auto& args : cases) {
    const fs::path out = dir.Path / "out";
    EXPECT_EQ(Replay(args, out), 2) << testing::PrintToString(args);
    EXPECT_FALSE(fs::exists(out / "display-1.png")) << testing::PrintToString(args);
    EXPECT_FALSE(fs::exists(out / "screen.txt")) << testing::PrintToString(args);
    // Each case starts without the directory, so files from one cannot fail the next.
    fs::remove_all(out);
  }
  // Found before anything is written.
  EXPECT_EQ(Replay({"--matrix", "1 2 -1"}, dir.Path / "new"), 2);
  EXPECT_FALSE(fs::exists(dir.Path / "new"));
}

}  // namespace
