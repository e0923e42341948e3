// The GIF encoder, on Debian's giflib (its LZW coder and block writer).
#include "picture/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>

namespace {

int Append(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + length);
  return length;
}

struct Closer {
  void operator()(GifFileType* gif) const {
    int error = 0;
    EGifCloseFile(gif, &error);
  }
};

// The loop block viewers read: how often to repeat after the first play, 0 for ever.
bool PutLoop(GifFileType* gif, int repeats) {
  const GifByteType name[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  const GifByteType count[] = {1, static_cast<GifByteType>(repeats & 0xFF),
                               static_cast<GifByteType>(repeats >> 8)};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof name, name) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof count, count) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool PutDelay(GifFileType* gif, int delayCs) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;  // each frame draws over the one before
  control.UserInputFlag = false;
  control.DelayTime = delayCs;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType bytes[4];
  const auto length = static_cast<int>(EGifGCBToExtension(&control, bytes));
  return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, length, bytes) == GIF_OK;
}

// The box of canvas, each pixel scale x scale.
bool PutImage(GifFileType* gif, const std::vector<uint8_t>& canvas, int canvasWidth,
              const PixelRect& box, int scale, std::vector<GifPixelType>& row) {
  const int width = box.W * scale;
  if (EGifPutImageDesc(gif, box.X * scale, box.Y * scale, width, box.H * scale, false, nullptr) !=
      GIF_OK)
    return false;
  row.resize(static_cast<std::size_t>(width));
  for (int y = box.Y; y < box.Y + box.H; ++y) {
    const uint8_t* in = canvas.data() +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(canvasWidth) +
                        static_cast<std::size_t>(box.X);
    for (int x = 0; x < box.W; ++x)
      std::fill_n(row.begin() + x * scale, scale, static_cast<GifPixelType>(in[x]));
    // giflib masks the row to the colour bits in place, which leaves it the same for the repeats.
    for (int repeat = 0; repeat < scale; ++repeat)
      if (EGifPutLine(gif, row.data(), width) != GIF_OK) return false;
  }
  return true;
}

}  // namespace

bool GifSupported() {
  return true;
}

std::vector<uint8_t> EncodeGif(const Recording& recording, int64_t endMs, int scale, int plays) {
  if (recording.Changes.empty() || scale < 1 || scale > MaxGifScale || plays < 0 ||
      plays > MaxGifPlays)
    return {};
  std::vector<int64_t> times;
  times.reserve(recording.Changes.size());
  for (const PictureChange& change : recording.Changes) times.push_back(change.AtMs);
  const std::vector<PlannedFrame> frames = PlanFrames(times, endMs);

  std::vector<uint8_t> out;
  int error = 0;
  std::unique_ptr<GifFileType, Closer> gif(EGifOpen(&out, Append, &error));
  if (!gif) return {};
  EGifSetGifVersion(gif.get(), true);  // GIF89a: delays and the loop block

  GifColorType colours[16];
  for (std::size_t i = 0; i < 16; ++i)
    colours[i] = {recording.Palette[i].R, recording.Palette[i].G, recording.Palette[i].B};
  ColorMapObject* map = GifMakeMapObject(16, colours);
  if (!map) return {};
  const int screenResult =
      EGifPutScreenDesc(gif.get(), recording.Width * scale, recording.Height * scale, 8, 0, map);
  GifFreeMapObject(map);
  if (screenResult != GIF_OK) return {};
  if (plays != 1 && !PutLoop(gif.get(), plays == 0 ? 0 : plays - 1)) return {};

  std::vector<uint8_t> canvas;
  std::vector<GifPixelType> row;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const PlannedFrame& frame = frames[i];
    PixelRect box;
    if (!ApplyChanges(recording, frame.Begin, frame.End, canvas, box)) return {};
    // The first frame is the whole picture; a repeat redraws one unchanged pixel.
    if (i == 0) box = {0, 0, recording.Width, recording.Height};
    if (box.Empty()) box = {0, 0, 1, 1};
    if (!PutDelay(gif.get(), frame.DelayCs) ||
        !PutImage(gif.get(), canvas, recording.Width, box, scale, row))
      return {};
  }

  GifFileType* done = gif.release();
  if (EGifCloseFile(done, &error) != GIF_OK) return {};
  return out;
}
