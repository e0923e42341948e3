// Reads a GIF with giflib's decoder, for the end-to-end tests.
//
//   gif-frames frame GIF N|last OUT_PNG   the picture after frame N (from 0) as a PNG
//   gif-frames timing GIF                 "FRAMES TOTAL_MS SHORT": the frame count, the sum of
//                                         the delays, and how many frames but the last are
//                                         shorter than 2 hundredths
#include <cstdio>
#include <cstdlib>
#include <string>

#include "picture/png.h"
#include "read_pictures.h"

int main(int argc, char** argv) {
  const std::string command = argc > 2 ? argv[1] : "";
  const DecodedGif gif = command.empty() ? DecodedGif{} : DecodeGif(ReadBytes(argv[2]));
  if (!command.empty() && !gif.Valid) {
    std::fprintf(stderr, "gif-frames: %s: %s\n", argv[2], gif.Error.c_str());
    return 1;
  }
  if (command == "timing" && argc == 3) {
    int shortFrames = 0;
    for (std::size_t i = 0; i + 1 < gif.Delays.size(); ++i)
      if (gif.Delays[i] < 2) ++shortFrames;
    std::printf("%d %d %d\n", gif.Frames, gif.TotalCs * 10, shortFrames);
    return 0;
  }
  if (command == "frame" && argc == 5) {
    const std::string which = argv[3];
    const int wanted = which == "last" ? gif.Frames - 1 : std::atoi(which.c_str());
    if (wanted < 0 || wanted >= gif.Frames || gif.Palette.size() > 16) return 1;
    std::array<Rgb, 16> palette{};
    std::copy(gif.Palette.begin(), gif.Palette.end(), palette.begin());
    int index = 0;
    bool written = false;
    gif.ForEachFrame([&](const GifFrame& frame) {
      if (index++ == wanted)
        written = WritePng(argv[4], frame.Canvas->Width, frame.Canvas->Height,
                           frame.Canvas->Pixels.data(), palette);
    });
    return written ? 0 : 1;
  }
  std::fprintf(stderr,
               "usage: gif-frames frame GIF N|last OUT_PNG\n"
               "       gif-frames timing GIF\n");
  return 2;
}
