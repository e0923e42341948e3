#include "replay/outputs.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "device/screen_text.h"
#include "numeric/digits.h"
#include "picture/scaling.h"
#include "process/files.h"
#include "process/printable.h"

namespace fs = std::filesystem;

namespace {

// text is prefix, digits (at least one), then suffix.
bool Numbered(std::string_view text, std::string_view prefix, std::string_view suffix) {
  if (text.size() <= prefix.size() + suffix.size() || !text.starts_with(prefix) ||
      !text.ends_with(suffix))
    return false;
  const std::string_view digits =
      text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  return std::all_of(digits.begin(), digits.end(), [](char c) { return DigitValue(c, 10) >= 0; });
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return (fs::path(folder) / name).string();
}

}  // namespace

bool IsOutputName(std::string_view name) {
  return name == "screen.txt" || name == "stdout.txt" || name == "calls.log" ||
         Numbered(name, "display-", ".png") || Numbered(name, "display-", ".gif") ||
         Numbered(name, "display-", ".txt") || Numbered(name, "icon-", ".png");
}

PreparedFolder PrepareOutputFolder(const std::string& folder, bool force) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error)
    return {FolderState::Failed, "cannot create " + Printable(folder) + ": " + error.message()};
  std::vector<std::string> earlier;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error))
    if (IsOutputName(entry->path().filename().string()))
      earlier.push_back(entry->path().filename().string());
  if (error)
    return {FolderState::Failed, "cannot read " + Printable(folder) + ": " + error.message()};
  if (earlier.empty()) return {FolderState::Ready, ""};
  std::sort(earlier.begin(), earlier.end());
  if (!force)
    return {FolderState::Refused,
            Printable(folder) + " holds the outputs of an earlier run (" + Printable(earlier[0]) +
                (earlier.size() > 1 ? " and " + std::to_string(earlier.size() - 1) + " more" : "") +
                "); give --force to replace them"};
  for (const std::string& name : earlier) {
    // unlink removes a symbolic link itself and refuses a directory.
    const std::string path = InFolder(folder, name);
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
      return {FolderState::Failed,
              "cannot remove " + Printable(path) + ": " + std::strerror(errno)};
  }
  return {FolderState::Ready, ""};
}

void SayOnStandardError(const std::string& text) {
  const std::string line = "matrix-plane-replay: " + text + "\n";
  std::fputs(line.c_str(), stderr);
}

bool WriteOutput(const std::string& folder, const std::string& name, std::string_view bytes) {
  const std::string path = InFolder(folder, name);
  const FileWriteResult result = WriteWholeFile(path, bytes, true);
  if (result.Outcome == FileWrite::Written) return true;
  SayOnStandardError("cannot write " + Printable(path) + ": " + result.Reason);
  return false;
}

std::string ScreenText(const Screen& screen) {
  std::string out;
  for (int row = 0; row < TextRows; ++row) out += TextRowUtf8(screen, row, '?') + "\n";
  return out;
}

std::vector<uint8_t> ScaledPixels(const Screen& screen, int scale) {
  const auto width = static_cast<std::size_t>(screen.Width);
  const auto factor = static_cast<std::size_t>(scale);
  std::vector<uint8_t> out;
  out.reserve(screen.Pixels.size() * factor * factor);
  std::vector<uint8_t> row(width * factor);
  for (int y = 0; y < screen.Height; ++y) {
    const uint8_t* in = screen.Pixels.data() + static_cast<std::size_t>(y) * width;
    for (std::size_t x = 0; x < width; ++x)
      std::fill_n(row.begin() + static_cast<std::ptrdiff_t>(x * factor), factor, in[x]);
    for (int repeat = 0; repeat < scale; ++repeat) out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// The central square of 3/8 of the display's height, where a matrix's picture is, each icon pixel
// the brightest of the screen pixels it covers, so that lines one pixel wide stay lines at any
// size; then every line drawn wider, to about a 32nd of the icon (2 pixels at 48), so that the
// shape reads on a desktop.
std::vector<uint8_t> IconPixels(const Screen& screen, int size) {
  const int side = screen.Height * 3 / 8;
  const int left = (screen.Width - side) / 2, top = (screen.Height - side) / 2;
  const ScaledAxis axis = MapScaledAxis(size, side, size, side);
  const auto stride = static_cast<std::size_t>(screen.Width);
  const auto edge = static_cast<std::size_t>(size);
  std::vector<uint8_t> shrunk(edge * edge);
  for (std::size_t y = 0; y < edge; ++y)
    for (std::size_t x = 0; x < edge; ++x)
      shrunk[y * edge + x] = BrightestIndex(
          screen.Pixels.data() + static_cast<std::size_t>(top + axis.First[y]) * stride +
              static_cast<std::size_t>(left + axis.First[x]),
          stride, axis.Count[x], axis.Count[y]);
  // Each pixel the brightest of the stroke x stroke pixels around it.
  const int stroke = (size + 31) / 32;
  const int before = (stroke - 1) / 2;
  std::vector<uint8_t> icon(edge * edge);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int x0 = std::max(x - before, 0), y0 = std::max(y - before, 0);
      const int x1 = std::min(x - before + stroke, size), y1 = std::min(y - before + stroke, size);
      icon[static_cast<std::size_t>(y) * edge + static_cast<std::size_t>(x)] = BrightestIndex(
          shrunk.data() + static_cast<std::size_t>(y0) * edge + static_cast<std::size_t>(x0), edge,
          x1 - x0, y1 - y0);
    }
  }
  return icon;
}

int64_t HeldEndMs(const Recording& recording, int holdCs) {
  std::vector<int64_t> times;
  for (const PictureChange& change : recording.Changes) times.push_back(change.AtMs);
  if (times.empty()) return 0;
  // The last frame starts where the delays of those before it add up to.
  int64_t lastStartCs = 0;
  for (const PlannedFrame& frame : PlanFrames(times, times.back()))
    if (frame.End < times.size()) lastStartCs += frame.DelayCs;
  return times.front() + (lastStartCs + holdCs) * 10;
}

// Each colour a deep shade of its own hue, the bright ones (8 to 15) a little lighter and more
// saturated than their plain ones, so that they still tell apart; the greys reversed (white, the
// lines' colour, becomes black).
const std::array<Rgb, 16> PaperPalette = {{{255, 255, 255},
                                           {0, 0, 128},
                                           {0, 96, 0},
                                           {0, 80, 80},
                                           {128, 0, 0},
                                           {112, 0, 112},
                                           {112, 56, 0},
                                           {64, 64, 64},
                                           {112, 112, 112},
                                           {0, 0, 224},
                                           {0, 128, 0},
                                           {0, 112, 128},
                                           {192, 0, 0},
                                           {160, 0, 160},
                                           {136, 96, 0},
                                           {0, 0, 0}}};
