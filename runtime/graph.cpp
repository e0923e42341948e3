// Graphics screen services: detection, the driver file, one 16-colour frame in TheScreen.
//
// Choices worth knowing:
// - Detection knows one family: a device that can show graphics has a VGA-class adapter, driver
//   number 9 in mode 2 (640x480, 16 colours). The driver argument is always treated as "detect";
//   on success driver and mode receive what was detected, on failure driver receives the result
//   code and mode is left alone.
// - The driver file is looked up at path plus name, then by bare name. The first of the two that
//   exists at all is the one used: a directory or an unreadable file there is an invalid driver,
//   not a reason to look further.
// - ScreenMaxX/ScreenMaxY give the extents of the last mode set, also after RestoreTextMode, and 0
//   before any InitGraph succeeded.
// - SetPixel keeps only the colour number modulo the mode's colours, as the hardware would.

#include "runtime/graph.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device/device.h"
#include "device/screen.h"
#include "picture/font.h"
#include "process/output.h"
#include "runtime/driver_file.h"
#include "runtime/the_screen.h"

namespace {

constexpr int16_t VgaDriver = 9;
constexpr int16_t VgaHiMode = 2;
constexpr const char* VgaDriverName = "EGAVGA.BGI";
constexpr std::size_t WorkBufferBytes = 4096;

enum class Phase : uint8_t {
  NeverStarted,  // no InitGraph yet
  Failed,        // the last InitGraph failed
  Showing,       // graphics on the screen
  Restored,      // RestoreTextMode after a successful InitGraph
};

struct GraphState {
  Phase Now = Phase::NeverStarted;
  int16_t Status = GrOk;
  std::optional<DriverInfo> Driver;  // loaded at the first call that gets this far, then kept
  bool HaveWorkBuffer = false;
  int Width = 0, Height = 0;  // of the last mode set
  uint16_t Colours = 0;
  uint8_t DrawColour = 0;
};

GraphState State;
// Kept over StartGraphics: they are the installation's and the caller's, not the run's.
std::string BaseDirectory;
std::string FallbackDirectory;
std::function<bool(std::size_t)> MemoryCheck;
std::string Reason;  // why the last InitGraph failed, for the user

// Reads the driver file; the code says why it could not.
struct DriverRead {
  int16_t Code;
  std::vector<uint8_t> Bytes;
};

std::filesystem::path Resolve(const std::string& name) {
  const std::filesystem::path candidate(name);
  if (BaseDirectory.empty() || candidate.is_absolute()) return candidate;
  return std::filesystem::path(BaseDirectory) / candidate;
}

DriverRead ReadDriverFile(std::string_view path, const std::string& name) {
  std::string prefix(path);
  if (!prefix.empty() && prefix.back() != ':' && prefix.back() != '/') prefix += '/';

  std::optional<std::filesystem::path> found;
  std::string tried;
  std::vector<std::filesystem::path> candidates = {Resolve(prefix + name), Resolve(name)};
  if (!FallbackDirectory.empty())
    candidates.push_back(std::filesystem::path(FallbackDirectory) / name);
  for (const std::filesystem::path& candidate : candidates) {
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::status(candidate, error))) {
      found = candidate;
      break;
    }
    const std::string where =
        std::filesystem::absolute(candidate, error).lexically_normal().string();
    if (tried.find(where) == std::string::npos) tried += (tried.empty() ? "" : " and ") + where;
  }
  if (!found) {
    Reason = "no graphics driver file " + name + " (looked for " + tried + ")";
    return {GrFileNotFound, {}};
  }

  Reason = "the graphics driver " + found->string() + " is not a valid driver file";
  std::error_code error;
  if (!std::filesystem::is_regular_file(*found, error)) return {GrInvalidDriver, {}};
  std::FILE* file = std::fopen(found->c_str(), "rb");
  if (!file) return {GrInvalidDriver, {}};
  // One byte more than allowed tells an over-long file from one that is just right.
  std::vector<uint8_t> bytes(MaxDriverFileBytes + 1);
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed || got > MaxDriverFileBytes) return {GrInvalidDriver, {}};
  bytes.resize(got);
  return {GrOk, std::move(bytes)};
}

bool GrantMemory(std::size_t bytes) {
  return !MemoryCheck || MemoryCheck(bytes);
}

// Loads the driver unless an earlier call did.
int16_t LoadDriver(std::string_view path) {
  if (State.Driver) return GrOk;
  DriverRead read = ReadDriverFile(path, VgaDriverName);
  if (read.Code != GrOk) return read.Code;
  DriverParse parsed = ParseDriverFile(read.Bytes);
  if (parsed.Code != GrOk) return parsed.Code;
  if (parsed.Info.Family != DriverFamily::EgaVga ||
      parsed.Info.Modes.size() <= static_cast<std::size_t>(VgaHiMode))
    return GrInvalidDriver;
  if (!GrantMemory(read.Bytes.size())) {
    Reason = "not enough memory for the graphics driver";
    return GrNoLoadMem;
  }
  State.Driver = std::move(parsed.Info);
  return GrOk;
}

int16_t StartMode(int16_t& driver, int16_t& mode, std::string_view path) {
  if (!TheDevice().HasGraphics()) {
    Reason = NoGraphicsReason();
    return GrNotDetected;
  }
  if (const int16_t code = LoadDriver(path); code != GrOk) return code;
  if (!State.HaveWorkBuffer) {
    if (!GrantMemory(WorkBufferBytes)) {
      Reason = "not enough memory for the graphics work buffer";
      return GrNoLoadMem;
    }
    State.HaveWorkBuffer = true;
  }

  const DriverMode& table = State.Driver->Modes[static_cast<std::size_t>(VgaHiMode)];
  driver = VgaDriver;
  mode = VgaHiMode;
  TheScreen.Graphics = true;
  TheScreen.Width = table.Width;
  TheScreen.Height = table.Height;
  TheScreen.Pixels.assign(static_cast<std::size_t>(table.Width) * table.Height, 0);
  TheScreen.Palette = State.Driver->Palette;
  TheScreen.Texts.clear();
  State.Width = table.Width;
  State.Height = table.Height;
  State.Colours = table.Colours;
  State.DrawColour = static_cast<uint8_t>(table.Colours - 1);
  MarkScreenChanged();
  TheDevice().ModeChanged(TheScreen.Graphics);
  return GrOk;
}

// Drawing on a screen that is not there is a programming error: say which, and end the program.
void RequireGraphics() {
  if (State.Now == Phase::Showing) return;
  WriteProcessOutput(State.Now == Phase::Restored
                         ? "BGI Error:  Not in graphics mode\n"
                         : "BGI Error: Graphics not initialized (use InitGraph)\n");
  EndProgram(1);
}

bool Plot(int x, int y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= TheScreen.Width || y >= TheScreen.Height) return false;
  uint8_t& pixel =
      TheScreen.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(TheScreen.Width) +
                       static_cast<std::size_t>(x)];
  if (pixel == colour) return false;
  pixel = colour;
  return true;
}

// Smallest integer >= numerator / denominator, for denominator > 0.
int64_t CeilDiv(int64_t numerator, int64_t denominator) {
  const int64_t quotient = numerator / denominator;
  return quotient + ((numerator % denominator != 0 && numerator > 0) ? 1 : 0);
}

// Step i of a line runs along the major axis by i and along the minor axis by
// Minor(i) = floor((2*i*minor + major) / (2*major)), the nearest integer to i*minor/major with
// halves going up: the pixels the incremental Bresenham walk lights. Because Minor is
// monotonic, the steps that land on screen form one range, found here by arithmetic, so a line
// from far off screen costs no more than its visible part.
struct StepRange {
  int64_t First, Last;  // empty when First > Last
};

// The steps i in 0..major whose coordinate start + sign*i lies in 0..limit-1.
StepRange MajorSteps(int64_t start, int sign, int64_t major, int64_t limit) {
  StepRange range =
      sign > 0 ? StepRange{-start, limit - 1 - start} : StepRange{start - (limit - 1), start};
  return {std::max<int64_t>(range.First, 0), std::min(range.Last, major)};
}

// The steps i >= 0 whose minor offset Minor(i) lies in low..high.
StepRange MinorSteps(int64_t low, int64_t high, int64_t major, int64_t minor) {
  if (high < 0 || low > high) return {1, 0};
  if (minor == 0) return low <= 0 ? StepRange{0, INT64_MAX} : StepRange{1, 0};
  // Minor(i) >= k  <=>  2*i*minor >= 2*major*k - major
  const int64_t first = low <= 0 ? 0 : CeilDiv(2 * major * low - major, 2 * minor);
  // Minor(i) <= k  <=>  2*i*minor < 2*major*(k+1) - major
  const int64_t last = CeilDiv(2 * major * (high + 1) - major, 2 * minor) - 1;
  return {first, last};
}

}  // namespace

void StartGraphics() {
  State = GraphState{};
}

void InitGraph(int16_t& driver, int16_t& mode, std::string_view path) {
  const int16_t code = StartMode(driver, mode, path);
  State.Status = code;
  if (code == GrOk) {
    State.Now = Phase::Showing;
  } else {
    State.Now = Phase::Failed;
    driver = code;
    WriteDiagnostic("no graphics: " + Reason);
  }
}

void SetDriverBaseDirectory(std::string directory) {
  BaseDirectory = std::move(directory);
}

void SetDriverFallbackDirectory(std::string directory) {
  FallbackDirectory = std::move(directory);
}

void SetGraphicsMemoryCheck(std::function<bool(std::size_t bytes)> check) {
  MemoryCheck = std::move(check);
}

int16_t GraphStatus() {
  const int16_t code = State.Status;
  State.Status = GrOk;
  return code;
}

void RestoreTextMode() {
  if (!TheScreen.Graphics) return;
  if (State.Now == Phase::Showing) State.Now = Phase::Restored;
  TheScreen.Graphics = false;
  BlankTextScreen();
  TheDevice().ModeChanged(TheScreen.Graphics);
}

int16_t ScreenMaxX() {
  return static_cast<int16_t>(std::max(State.Width - 1, 0));
}
int16_t ScreenMaxY() {
  return static_cast<int16_t>(std::max(State.Height - 1, 0));
}

uint16_t MaxColour() {
  RequireGraphics();
  return static_cast<uint16_t>(State.Colours - 1);
}

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  RequireGraphics();
  const int32_t dx = int32_t{x2} - x1;
  const int32_t dy = int32_t{y2} - y1;
  if (dx < -32768 || dx > 32767 || dy < -32768 || dy > 32767) return;

  const bool alongX = std::abs(dx) >= std::abs(dy);
  const int64_t majorStart = alongX ? x1 : y1, minorStart = alongX ? y1 : x1;
  const int64_t major = std::abs(alongX ? dx : dy), minor = std::abs(alongX ? dy : dx);
  const int majorSign = (alongX ? dx : dy) < 0 ? -1 : 1;
  const int minorSign = (alongX ? dy : dx) < 0 ? -1 : 1;
  const int64_t majorLimit = alongX ? TheScreen.Width : TheScreen.Height;
  const int64_t minorLimit = alongX ? TheScreen.Height : TheScreen.Width;

  const StepRange onMajor = MajorSteps(majorStart, majorSign, major, majorLimit);
  // The minor offsets, counted away from the start, that stay on screen.
  const int64_t low = minorSign > 0 ? -minorStart : minorStart - (minorLimit - 1);
  const int64_t high = minorSign > 0 ? minorLimit - 1 - minorStart : minorStart;
  const StepRange onMinor = major == 0 ? StepRange{low <= 0 && high >= 0 ? 0 : 1, 0}
                                       : MinorSteps(low, high, major, minor);

  bool changed = false;
  for (int64_t i = std::max(onMajor.First, onMinor.First);
       i <= std::min(onMajor.Last, onMinor.Last); ++i) {
    const int64_t offset = major == 0 ? 0 : (2 * i * minor + major) / (2 * major);
    const int64_t along = majorStart + majorSign * i;
    const int64_t across = minorStart + minorSign * offset;
    const int64_t x = alongX ? along : across, y = alongX ? across : along;
    changed |= Plot(static_cast<int>(x), static_cast<int>(y), State.DrawColour);
  }
  if (changed) MarkScreenChanged();
}

void SetPixel(int16_t x, int16_t y, uint16_t colour) {
  RequireGraphics();
  if (Plot(x, y, static_cast<uint8_t>(colour % State.Colours))) MarkScreenChanged();
}

void DrawText(int16_t x, int16_t y, std::string_view text) {
  RequireGraphics();
  if (x < 0 || text.empty()) return;
  ForEachTextPixel(text, x, y, TheScreen.Width,
                   [](int px, int py) { Plot(px, py, State.DrawColour); });
  TheScreen.Texts.push_back(TextRun{x, y, std::string(text)});
  MarkScreenChanged();
}
