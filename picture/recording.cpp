/*
 * Keeps a display as a chain of deflated rectangles, plays it back and plans its animation frames.
 * RecordPresent filters what arrives and passes graphics frames to RecordPicture, which compares
 * them with Picture, the last state recorded, and stores the difference through AddChange.
 * ApplyChanges reverses this on the caller's canvas; a change holds only its own area, so changes
 * must be applied in order from the first, on the same canvas from call to call. PlanFrames works
 * from times alone and yields index ranges that fit ApplyChanges.
 */
#include "picture/recording.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "picture/changed_rects.h"

namespace {

// Deflated, a change of the trace is a few dozen bytes and the first picture a few kilobytes,
// where as raw indices they would take a megabyte for one display.
std::vector<uint8_t> Pack(const std::vector<uint8_t>& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(size);
  if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) !=
      Z_OK)
    return {};
  packed.resize(size);
  // The buffer was sized for the worst case, which is larger than the raw input; without this a
  // change of a few bytes would keep all that room.
  packed.shrink_to_fit();
  return packed;
}

// Reads the pixels from recording.Picture, so the new ones must already be there. The area must
// lie inside the picture.
void AddChange(Recording& recording, int64_t atMs, const PixelRect& area) {
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(area.W) * static_cast<std::size_t>(area.H));
  for (int row = area.Y; row < area.Y + area.H; ++row) {
    const uint8_t* line =
        recording.Picture.data() +
        static_cast<std::size_t>(row) * static_cast<std::size_t>(recording.Width) +
        static_cast<std::size_t>(area.X);
    raw.insert(raw.end(), line, line + area.W);
  }
  recording.Changes.push_back({atMs, area, Pack(raw)});
}

// Milliseconds to hundredths, rounded half up.
int64_t RoundCs(int64_t ms) {
  // 14 ms gives 1 and 15 ms gives 2; a time before the origin counts as 0.
  return ms < 0 ? 0 : (ms + 5) / 10;
}

}  // namespace

void ClearRecording(Recording& recording) {
  recording = Recording{};
}

void RecordPicture(Recording& recording, int64_t atMs, int width, int height, const uint8_t* pixels,
                   const std::array<Rgb, 16>& palette) {
  if (width <= 0 || height <= 0 || !pixels) return;
  const auto w = static_cast<std::size_t>(width);
  const std::size_t size = w * static_cast<std::size_t>(height);
  // Size and palette are held once for the whole recording, so a frame that differs in either
  // cannot be stored as a change to the old ones.
  if (recording.Changes.empty() || width != recording.Width || height != recording.Height ||
      palette != recording.Palette) {
    ClearRecording(recording);
    recording.Width = width;
    recording.Height = height;
    recording.Palette = palette;
    recording.Picture.assign(pixels, pixels + size);
    AddChange(recording, atMs, {0, 0, width, height});
    return;
  }

  // The box around every changed pixel, taken into the recording's picture on the way.
  std::vector<PixelRect> changed;
  FindChangedRects(pixels, w, recording.Picture.data(), w, width, height, changed);
  const PixelRect box = BoundingRect(changed);
  // A present equal to the picture leaves no entry; the earlier change simply lasts longer.
  if (box.W > 0) AddChange(recording, atMs, box);
}

void RecordPresent(Recording& recording, int64_t atMs, const Screen& screen) {
  if (!screen.Graphics) {
    if (!recording.Changes.empty()) ClearRecording(recording);
    return;
  }
  // RecordPicture reads width * height bytes, so a frame with another pixel count is passed over
  // and the recording stays as it is.
  if (screen.Pixels.size() !=
      static_cast<std::size_t>(screen.Width) * static_cast<std::size_t>(std::max(screen.Height, 0)))
    return;
  RecordPicture(recording, atMs, screen.Width, screen.Height, screen.Pixels.data(), screen.Palette);
}

std::size_t RecordingBytes(const Recording& recording) {
  // Capacities, not sizes, since reserved room is memory held too.
  std::size_t bytes = sizeof recording + recording.Picture.capacity() +
                      recording.Changes.capacity() * sizeof(PictureChange);
  for (const PictureChange& change : recording.Changes) bytes += change.Packed.capacity();
  return bytes;
}

bool ApplyChanges(const Recording& recording, std::size_t begin, std::size_t end,
                  std::vector<uint8_t>& canvas, PixelRect& box) {
  const auto w = static_cast<std::size_t>(recording.Width);
  // An empty canvas is filled with zeros here; on later calls the size already fits and the pixels
  // stay.
  canvas.resize(w * static_cast<std::size_t>(recording.Height));
  std::vector<uint8_t> raw;
  for (std::size_t i = begin; i < end && i < recording.Changes.size(); ++i) {
    const PictureChange& change = recording.Changes[i];
    const PixelRect& area = change.Area;
    // Checked before the area sizes a buffer or places a copy. On failure, changes applied earlier
    // in the call stay in canvas and box.
    if (area.X < 0 || area.Y < 0 || area.Empty() || area.X + area.W > recording.Width ||
        area.Y + area.H > recording.Height)
      return false;
    const auto width = static_cast<std::size_t>(area.W);
    raw.resize(width * static_cast<std::size_t>(area.H));
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &size, change.Packed.data(),
                   static_cast<uLong>(change.Packed.size())) != Z_OK ||
        size != raw.size())
      return false;
    for (int row = 0; row < area.H; ++row)
      std::memcpy(canvas.data() + static_cast<std::size_t>(area.Y + row) * w +
                      static_cast<std::size_t>(area.X),
                  raw.data() + static_cast<std::size_t>(row) * width, width);
    box = Covering(box, area);
  }
  return true;
}

std::vector<PlannedFrame> PlanFrames(const std::vector<int64_t>& shownMs, int64_t endMs) {
  std::vector<PlannedFrame> frames;
  if (shownMs.empty()) return frames;
  const int64_t origin = shownMs.front();
  // Delays longer than one frame can carry go on in frames that repeat the picture; no part is
  // left below the shortest delay.
  auto add = [&](std::size_t begin, std::size_t end, int64_t delay) {
    while (delay > MaxDelayCs) {
      // A remainder of 1 would be too short, so this part gives up 2: 65536 splits into 65533 and
      // 3, but 65537 into 65535 and 2.
      const int part = delay - MaxDelayCs >= MinDelayCs ? MaxDelayCs : MaxDelayCs - MinDelayCs;
      frames.push_back({begin, end, part});
      delay -= part;
      begin = end;
    }
    frames.push_back({begin, end, static_cast<int>(delay)});
  };

  std::size_t begin = 0;
  int64_t start = 0, last = 0;
  for (std::size_t i = 1; i < shownMs.size(); ++i) {
    // Held at or above the previous time, so that times running backwards cannot give a negative
    // delay.
    const int64_t at = std::max(RoundCs(shownMs[i] - origin), last);
    last = at;
    // Presents at 0, 10 and 40 ms ending at 100 ms fall at 0, 1 and 4 hundredths: the second joins
    // the first frame, giving [0, 2) for 4 and [2, 3) for 6.
    if (at - start < MinDelayCs) continue;
    add(begin, i, at - start);
    begin = i;
    start = at;
  }
  // An end before the last present is taken as that present's time, so this delay can be 0 but not
  // negative.
  add(begin, shownMs.size(), std::max(RoundCs(endMs - origin), last) - start);
  return frames;
}
