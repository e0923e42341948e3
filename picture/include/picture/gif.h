// Animated GIF of a recorded display, with giflib. A build without giflib has no GIF support:
// GifSupported() is false and EncodeGif gives nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/recording.h"

bool GifSupported();

// The whole GIF file: the recording's frames as PlanFrames times them, the last one held until
// endMs, every pixel scale x scale (1 to 4), in the recording's 16 colours. Each frame after the
// first holds only the rectangle that changed. plays is how often a viewer plays it: 1 (no loop
// block) stays on the last frame after one play, 0 repeats it forever. Empty when the recording
// is empty or the arguments are out of range.
std::vector<uint8_t> EncodeGif(const Recording& recording, int64_t endMs, int scale, int plays);

constexpr int MaxGifScale = 4;
constexpr int MaxGifPlays = 65536;
