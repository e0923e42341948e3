// What the replay tool writes into its folder, and how: each file whole or not at all, under the
// names below and no others.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device/screen.h"
#include "picture/recording.h"

// The names the tool writes: display-K.png, display-K.gif, display-K.txt, icon-SIZE.png,
// screen.txt, stdout.txt and calls.log.
bool IsOutputName(std::string_view name);

enum class FolderState {
  Ready,    // it exists and holds no outputs (any earlier ones removed, with force)
  Refused,  // it holds the outputs of an earlier run, and force was not given
  Failed,   // it could not be made, read or cleared
};
struct PreparedFolder {
  FolderState State = FolderState::Failed;
  std::string Message;  // for Refused and Failed, ready to print
};

// Makes the output folder when it is missing (and its parents). An earlier run's outputs in it are
// refused, or with force removed first (a symbolic link is removed itself, never followed).
PreparedFolder PrepareOutputFolder(const std::string& folder, bool force);

// Writes name in the folder whole (a temporary file, then renamed over the name: a symbolic link
// there is replaced, never followed). False, with a line on standard error, when it could not be.
bool WriteOutput(const std::string& folder, const std::string& name, std::string_view bytes);

// A line on standard error: "matrix-plane-replay: " and text.
void SayOnStandardError(const std::string& text);

// The text screen as UTF-8, one line a row (25), trailing blanks removed; control codes show as
// '?'.
std::string ScreenText(const Screen& screen);

// The graphics frame with each pixel as scale x scale pixels.
std::vector<uint8_t> ScaledPixels(const Screen& screen, int scale);

// A square icon of size x size from the middle of a display.
std::vector<uint8_t> IconPixels(const Screen& screen, int size);

// The print palette by colour number: 0 (the background) is white, and every other colour a dark
// one that reads on paper (a contrast of at least 4.5:1 against white), no two the same.
extern const std::array<Rgb, 16> PaperPalette;

// The end time at which the recording's last frame, as PlanFrames times it, lasts holdCs.
int64_t HeldEndMs(const Recording& recording, int holdCs);
