// A recorded display and its GIF on arbitrary pictures and times, read back with giflib.
//
// Input: width (1..48), height (1..32), scale (1..4), then presents: a time step (2 bytes, ms),
// a run count and runs of (position 2 bytes, length, colour). For every input:
// - the GIF decodes; the screen is the picture times the scale, with the 16 colours given;
// - its last frame is the last picture (scaled), its first the last one presented less than 2
//   hundredths after the first (those are merged);
// - the delays add up to the time from the first present to the end within 10 ms, and no frame
//   but the last is shorter than 2 hundredths.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gif/read_pictures.h"
#include "picture/gif.h"
#include "picture/recording.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "gif-recording: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int width = 1 + data[0] % 48, height = 1 + data[1] % 32, scale = 1 + data[2] % 4;
  std::size_t at = 3;
  auto byte = [&]() -> unsigned { return at < size ? data[at++] : 0u; };

  std::array<Rgb, 16> palette{};
  for (std::size_t i = 0; i < 16; ++i)
    palette[i] = {static_cast<uint8_t>(i * 17), static_cast<uint8_t>(i * 5), 200};
  std::vector<uint8_t> picture(static_cast<std::size_t>(width * height), 0);
  std::vector<uint8_t> first;
  Recording recording;
  int64_t t = 0, start = -1;
  for (int presents = 0; at < size && presents < 200; ++presents) {
    t += byte() | byte() << 8;
    for (unsigned runs = byte() % 4; runs > 0; --runs) {
      const unsigned position = (byte() | byte() << 8) % picture.size();
      const unsigned length = byte() % 16;
      const auto colour = static_cast<uint8_t>(byte() % 16);
      for (unsigned k = 0; k < length && position + k < picture.size(); ++k)
        picture[position + k] = colour;
    }
    RecordPicture(recording, t, width, height, picture.data(), palette);
    if (start < 0) start = t;
    if ((t - start + 5) / 10 < MinDelayCs) first = picture;
  }
  if (start < 0) return 0;
  const int64_t end = t + byte() * 100;

  const DecodedGif gif = DecodeGif(EncodeGif(recording, end, scale, 1));
  Check(gif.Valid, "the GIF does not decode");
  Check(gif.Width == width * scale && gif.Height == height * scale, "wrong screen size");
  Check(gif.Palette.size() == 16, "not 16 colours");
  Check(std::llabs(int64_t{gif.TotalCs} * 10 - (end - start)) <= 10, "delays off the duration");
  for (std::size_t i = 0; i + 1 < gif.Delays.size(); ++i)
    Check(gif.Delays[i] >= MinDelayCs, "a short frame before the last");
  const std::vector<Rgb> colours(palette.begin(), palette.end());
  const Picture last = ScaledPicture({width, height, picture, colours}, scale);
  const Picture opening = ScaledPicture({width, height, first, colours}, scale);
  int index = 0;
  bool lastSeen = false;
  gif.ForEachFrame([&](const GifFrame& frame) {
    if (index == 0) Check(SamePicture(*frame.Canvas, opening), "the first frame differs");
    if (++index == gif.Frames) lastSeen = SamePicture(*frame.Canvas, last);
  });
  Check(lastSeen, "the last frame differs");
  return 0;
}
