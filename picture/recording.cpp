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
  packed.shrink_to_fit();
  return packed;
}

void AddChange(Recording& recording, int64_t atMs, int x, int y, int width, int height) {
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int row = y; row < y + height; ++row) {
    const uint8_t* line =
        recording.Shown.data() +
        static_cast<std::size_t>(row) * static_cast<std::size_t>(recording.Width) +
        static_cast<std::size_t>(x);
    raw.insert(raw.end(), line, line + width);
  }
  recording.Changes.push_back({atMs, x, y, width, height, Pack(raw)});
}

// Milliseconds to hundredths, rounded half up.
int64_t RoundCs(int64_t ms) {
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
  if (recording.Changes.empty() || width != recording.Width || height != recording.Height ||
      palette != recording.Palette) {
    ClearRecording(recording);
    recording.Width = width;
    recording.Height = height;
    recording.Palette = palette;
    recording.Shown.assign(pixels, pixels + size);
    AddChange(recording, atMs, 0, 0, width, height);
    return;
  }

  // The box around every changed pixel, taken into the shown picture on the way.
  std::vector<PixelRect> changed;
  FindChangedRects(pixels, w, recording.Shown.data(), w, width, height, changed);
  const PixelRect box = BoundingRect(changed);
  if (box.W > 0) AddChange(recording, atMs, box.X, box.Y, box.W, box.H);
}

void RecordPresent(Recording& recording, int64_t atMs, const Screen& screen) {
  if (!screen.Graphics) {
    if (!recording.Changes.empty()) ClearRecording(recording);
    return;
  }
  if (screen.Pixels.size() !=
      static_cast<std::size_t>(screen.Width) * static_cast<std::size_t>(std::max(screen.Height, 0)))
    return;
  RecordPicture(recording, atMs, screen.Width, screen.Height, screen.Pixels.data(), screen.Palette);
}

std::size_t RecordingBytes(const Recording& recording) {
  std::size_t bytes = sizeof recording + recording.Shown.capacity() +
                      recording.Changes.capacity() * sizeof(PictureChange);
  for (const PictureChange& change : recording.Changes) bytes += change.Packed.capacity();
  return bytes;
}

bool ApplyChanges(const Recording& recording, std::size_t begin, std::size_t end,
                  std::vector<uint8_t>& canvas, std::array<int, 4>& box) {
  const auto w = static_cast<std::size_t>(recording.Width);
  canvas.resize(w * static_cast<std::size_t>(recording.Height));
  std::vector<uint8_t> raw;
  for (std::size_t i = begin; i < end && i < recording.Changes.size(); ++i) {
    const PictureChange& change = recording.Changes[i];
    if (change.X < 0 || change.Y < 0 || change.Width <= 0 || change.Height <= 0 ||
        change.X + change.Width > recording.Width || change.Y + change.Height > recording.Height)
      return false;
    const auto width = static_cast<std::size_t>(change.Width);
    raw.resize(width * static_cast<std::size_t>(change.Height));
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &size, change.Packed.data(),
                   static_cast<uLong>(change.Packed.size())) != Z_OK ||
        size != raw.size())
      return false;
    for (int row = 0; row < change.Height; ++row)
      std::memcpy(canvas.data() + static_cast<std::size_t>(change.Y + row) * w +
                      static_cast<std::size_t>(change.X),
                  raw.data() + static_cast<std::size_t>(row) * width, width);

    if (box[2] <= 0 || box[3] <= 0) {
      box = {change.X, change.Y, change.Width, change.Height};
    } else {
      const int x = std::min(box[0], change.X), y = std::min(box[1], change.Y);
      const int right = std::max(box[0] + box[2], change.X + change.Width);
      const int bottom = std::max(box[1] + box[3], change.Y + change.Height);
      box = {x, y, right - x, bottom - y};
    }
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
    const int64_t at = std::max(RoundCs(shownMs[i] - origin), last);
    last = at;
    if (at - start < MinDelayCs) continue;
    add(begin, i, at - start);
    begin = i;
    start = at;
  }
  add(begin, shownMs.size(), std::max(RoundCs(endMs - origin), last) - start);
  return frames;
}
