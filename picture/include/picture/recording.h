// A graphics display as it was shown, kept so that it can be written as an animation: the first
// picture and, for every later present that changed something, the rectangle that changed and the
// time it was shown. The window keeps one for Shift+PrintScreen, the replay tool one per display.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/screen.h"
#include "picture/pixel_rect.h"

struct PictureChange {
  int64_t AtMs = 0;  // when it was presented
  PixelRect Area;
  std::vector<uint8_t> Packed;  // the area's colour indices, row by row, deflated
};

struct Recording {
  int Width = 0, Height = 0;
  std::array<Rgb, 16> Palette{};
  std::vector<PictureChange> Changes;  // the first covers the whole picture
  std::vector<uint8_t> Picture;        // as the last change left it
};

// Adds a present to the recording. A graphics frame is kept when it differs from the one shown (a
// frame of another size or palette starts the recording again); the text screen ends the display,
// and the recording is dropped.
void RecordPresent(Recording& recording, int64_t atMs, const Screen& screen);
// The same for one picture of width x height colour indices.
void RecordPicture(Recording& recording, int64_t atMs, int width, int height, const uint8_t* pixels,
                   const std::array<Rgb, 16>& palette);
void ClearRecording(Recording& recording);
// The memory the recording holds, in bytes.
std::size_t RecordingBytes(const Recording& recording);

// Applies changes [begin, end) to canvas (Width x Height, all 0 before the first) and widens box
// to cover their areas. False when a change does not unpack to its area.
bool ApplyChanges(const Recording& recording, std::size_t begin, std::size_t end,
                  std::vector<uint8_t>& canvas, PixelRect& box);

// One frame of an animation: changes [Begin, End) applied, then shown for DelayCs hundredths. An
// empty range repeats the picture (a hold longer than one frame's delay can say).
struct PlannedFrame {
  std::size_t Begin = 0, End = 0;
  int DelayCs = 0;
};

// Frames for changes shown at shownMs (in order), the last staying until endMs. Frame times are
// the presents' times rounded to hundredths from the first, so that the delays add up to the whole
// duration within 5 ms; a present less than 2 hundredths after the start of the frame it falls in
// is merged into that frame (browsers slow shorter frames down), except in the last frame, which
// is held.
std::vector<PlannedFrame> PlanFrames(const std::vector<int64_t>& shownMs, int64_t endMs);

// The longest delay one frame can carry, in hundredths.
constexpr int MaxDelayCs = 65535;
// Frames below this are slowed down by browsers; only the held last frame may be shorter.
constexpr int MinDelayCs = 2;
