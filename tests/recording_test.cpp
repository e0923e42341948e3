#include "picture/recording.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct PlanCase {
  std::string Name;
  std::vector<int64_t> ShownMs;
  int64_t EndMs;
  std::vector<PlannedFrame> Expected;
};

void PrintTo(const PlanCase& c, std::ostream* out) {
  *out << c.Name;
}

class FramePlan : public testing::TestWithParam<PlanCase> {};

TEST_P(FramePlan, GivesTheFramesAndDelays) {
  const PlanCase& c = GetParam();
  const std::vector<PlannedFrame> frames = PlanFrames(c.ShownMs, c.EndMs);
  ASSERT_EQ(frames.size(), c.Expected.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].Begin, c.Expected[i].Begin) << "frame " << i;
    EXPECT_EQ(frames[i].End, c.Expected[i].End) << "frame " << i;
    EXPECT_EQ(frames[i].DelayCs, c.Expected[i].DelayCs) << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, FramePlan,
    testing::Values(
        PlanCase{"OnePictureEndingAtOnce", {500}, 500, {{0, 1, 0}}},
        PlanCase{"PauseThenHeld", {0, 1000}, 1000, {{0, 1, 100}, {1, 2, 0}}},
        PlanCase{"HeldUntilTheEnd", {0, 1000}, 4321, {{0, 1, 100}, {1, 2, 332}}},
        // 25 ms apart: 2.5, 5, 7.5 hundredths rounded from the start, so 3 2 3 2.
        PlanCase{
            "RoundingCarried", {0, 25, 50, 75}, 100, {{0, 1, 3}, {1, 2, 2}, {2, 3, 3}, {3, 4, 2}}},
        // 5 and 12 ms after the start fall in the first frame; it shows the later picture.
        PlanCase{"CloseOnesMerged", {0, 5, 12, 30}, 30, {{0, 3, 3}, {3, 4, 0}}},
        // The last present, 5 ms after one before it, shares its frame, held for 1 hundredth.
        PlanCase{"ShortLastFrame", {0, 100, 105}, 105, {{0, 1, 10}, {1, 3, 1}}},
        PlanCase{"LastPresentApart", {0, 100, 125}, 125, {{0, 1, 10}, {1, 2, 3}, {2, 3, 0}}},
        PlanCase{"ClockNeverGoesBack", {0, 100, 90}, 200, {{0, 1, 10}, {1, 3, 10}}},
        // Longer than one delay can say: repeats of the picture carry the rest.
        PlanCase{"LongHold", {0}, 700000, {{0, 1, 65535}, {1, 1, 4465}}},
        PlanCase{"LongHoldLeavesNoShortRest", {0}, 655360, {{0, 1, 65533}, {1, 1, 3}}},
        PlanCase{"LongHoldInTheMiddle",
                 {0, 1000000, 1000100},
                 1000100,
                 {{0, 1, 65535}, {1, 1, 34465}, {1, 2, 10}, {2, 3, 0}}}),
    [](const testing::TestParamInfo<PlanCase>& planCase) { return planCase.param.Name; });

TEST(FramePlan, NothingShownGivesNoFrames) {
  EXPECT_TRUE(PlanFrames({}, 1000).empty());
}

// Any schedule: the frames cover every present in order, the delays add up to the whole time
// within 10 ms, only the last is shorter than 2 hundredths, and each present is on the screen in
// its frame's time span, or within 2 hundredths before it.
TEST(FramePlan, AnyScheduleKeepsTheRules) {
  uint32_t seed = 12345;
  auto next = [&](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  for (int round = 0; round < 2000; ++round) {
    std::vector<int64_t> shown;
    int64_t t = next(100000);
    const auto count = 1 + next(40);
    for (uint32_t i = 0; i < count; ++i) {
      shown.push_back(t);
      const uint32_t kind = next(4);
      t += kind == 0 ? 0 : kind == 1 ? next(20) : kind == 2 ? next(120) : next(3000);
    }
    const int64_t end = t + (next(2) ? 0 : next(500));
    const std::vector<PlannedFrame> frames = PlanFrames(shown, end);
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().Begin, 0u);
    EXPECT_EQ(frames.back().End, shown.size());
    int64_t sumCs = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      if (i > 0) {
        EXPECT_EQ(frames[i].Begin, frames[i - 1].End);
      }
      if (i + 1 < frames.size()) {
        EXPECT_GE(frames[i].DelayCs, MinDelayCs);
      }
      EXPECT_GE(frames[i].DelayCs, 0);
      EXPECT_LE(frames[i].DelayCs, MaxDelayCs);
      for (std::size_t p = frames[i].Begin; p < frames[i].End; ++p) {
        const int64_t offset = shown[p] - shown.front();
        EXPECT_GE(offset, sumCs * 10 - 5);
        EXPECT_LE(offset, (sumCs + MinDelayCs) * 10 + 5);
      }
      sumCs += frames[i].DelayCs;
    }
    EXPECT_LE(std::llabs(sumCs * 10 - (end - shown.front())), 10);
  }
}

// Pictures of a 7x5 screen; a recording of them must give back each one, changes in tight boxes.
std::vector<uint8_t> Picture(std::initializer_list<std::array<int, 3>> set) {
  std::vector<uint8_t> pixels(7 * 5, 0);
  for (const auto& [x, y, colour] : set)
    pixels[static_cast<std::size_t>(y * 7 + x)] = static_cast<uint8_t>(colour);
  return pixels;
}

// As x, y, width, height.
std::array<int, 4> Box(const PixelRect& r) {
  return {r.X, r.Y, r.W, r.H};
}

TEST(Recording, KeepsChangedBoxesThatGiveBackEachPicture) {
  std::array<Rgb, 16> palette{};
  palette[15] = {255, 255, 255};
  const std::vector<std::vector<uint8_t>> pictures = {
      Picture({{3, 0, 15}, {3, 1, 15}}),
      Picture({{3, 0, 15}, {3, 1, 15}, {1, 4, 15}, {5, 2, 15}}),
      Picture({{3, 0, 15}, {3, 1, 15}, {1, 4, 15}, {5, 2, 15}}),  // nothing new: not kept
      Picture({{3, 0, 15}, {3, 1, 15}, {1, 4, 15}, {5, 2, 15}, {6, 4, 7}}),
  };
  Recording recording;
  for (std::size_t i = 0; i < pictures.size(); ++i)
    RecordPicture(recording, static_cast<int64_t>(i) * 100, 7, 5, pictures[i].data(), palette);

  ASSERT_EQ(recording.Changes.size(), 3u);
  const std::array<std::array<int, 4>, 3> boxes = {{{0, 0, 7, 5}, {1, 2, 5, 3}, {6, 4, 1, 1}}};
  const std::array<int64_t, 3> times = {0, 100, 300};
  const std::array<std::size_t, 3> pictureOf = {0, 1, 3};
  std::vector<uint8_t> canvas;
  for (std::size_t i = 0; i < 3; ++i) {
    const PictureChange& change = recording.Changes[i];
    EXPECT_EQ(change.AtMs, times[i]);
    EXPECT_EQ(Box(change.Area), boxes[i]);
    PixelRect box;
    ASSERT_TRUE(ApplyChanges(recording, i, i + 1, canvas, box));
    EXPECT_EQ(Box(box), boxes[i]);
    EXPECT_EQ(canvas, pictures[pictureOf[i]]) << "after change " << i;
  }
  // Several changes at once: their boxes joined.
  PixelRect box;
  canvas.clear();
  ASSERT_TRUE(ApplyChanges(recording, 1, 3, canvas, box));
  EXPECT_EQ(Box(box), (std::array<int, 4>{1, 2, 6, 3}));
}

TEST(Recording, StartsAgainOnANewPaletteOrSizeAndEndsWithTheTextScreen) {
  std::array<Rgb, 16> palette{};
  const std::vector<uint8_t> one = Picture({{0, 0, 15}});
  Recording recording;
  RecordPicture(recording, 0, 7, 5, one.data(), palette);
  RecordPicture(recording, 10, 7, 5, Picture({{1, 0, 15}}).data(), palette);
  ASSERT_EQ(recording.Changes.size(), 2u);

  palette[3] = {1, 2, 3};
  RecordPicture(recording, 20, 7, 5, one.data(), palette);
  ASSERT_EQ(recording.Changes.size(), 1u);
  EXPECT_EQ(recording.Changes[0].AtMs, 20);
  RecordPicture(recording, 30, 5, 7, one.data(), palette);
  ASSERT_EQ(recording.Changes.size(), 1u);
  EXPECT_EQ(recording.Width, 5);

  Screen text;
  text.Graphics = false;
  RecordPresent(recording, 40, text);
  EXPECT_TRUE(recording.Changes.empty());
  EXPECT_TRUE(recording.Picture.empty());
}

}  // namespace
