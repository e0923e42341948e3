// Built when giflib is not found: no GIF support.
#include "platform/gif.h"

bool GifSupported() {
  return false;
}

std::vector<uint8_t> EncodeGif(const Recording& recording, int64_t endMs, int scale, int plays) {
  (void)recording;
  (void)endMs;
  (void)scale;
  (void)plays;
  return {};
}
