#include "replay/run.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "describe/describe.h"
#include "device/device.h"
#include "device/screen.h"
#include "picture/gif.h"
#include "picture/png.h"
#include "picture/recording.h"
#include "process/install_paths.h"
#include "process/output.h"
#include "process/printable.h"
#include "replay/keys_file.h"
#include "replay/outputs.h"
#include "runtime/console.h"
#include "runtime/graph.h"
#include "runtime/the_screen.h"
#include "scripted/scripted.h"

namespace fs = std::filesystem;

namespace {

// A GIF whose display was left the moment it was finished holds its last picture this long.
constexpr int DefaultHoldCs = 300;
constexpr int RunTimeErrorStatus = 106;

// The run under way.
const ReplayOptions* Options = nullptr;
ScriptedDevice* Scripted = nullptr;
std::string ProcessOutput;
std::string Calls;
bool OutputFailed = false;
int Displays = 0;        // displays that reached their final wait
Recording OnScreen;      // with --gif, the display on the screen
int Recorded = 0;        // the display OnScreen belongs to, once its final wait came; else 0
int64_t FinishedMs = 0;  // when that final wait came
Matrix Showing{};        // the matrix of the display on the screen

void Capture(std::string_view text) {
  ProcessOutput.append(text);
}

void Write(const std::string& name, std::string_view bytes) {
  if (!WriteOutput(Options->OutDirectory, name, bytes)) OutputFailed = true;
}

const std::array<Rgb, 16>& PictureColours(const std::array<Rgb, 16>& shown) {
  return Options->Paper ? PaperPalette : shown;
}

void WritePicture(const std::string& name, int width, int height, const uint8_t* pixels,
                  const std::array<Rgb, 16>& palette) {
  const std::vector<uint8_t> png = EncodePng(width, height, pixels, PictureColours(palette));
  if (png.empty()) {
    SayOnStandardError("cannot encode " + Printable(name));
    OutputFailed = true;
    return;
  }
  Write(name, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

// The keys of one display for --matrix: both rows, a key once the trace is done (it arrives at the
// program's wait for it), and so on to the next prompt.
void AddMatrixKeys(ScriptedDevice& device, const std::array<std::string, 4>& entries) {
  device.AddText(entries[0] + " " + entries[1] + "\r");
  device.AddText(entries[2] + " " + entries[3] + "\r");
  device.AddText(" ");
}

void AddKeysEvents(ScriptedDevice& device, const std::vector<KeysEvent>& events) {
  for (const KeysEvent& event : events) {
    switch (event.What) {
      case KeysEvent::Kind::Text:
        device.AddText(event.Codes, event.AtMs);
        break;
      case KeysEvent::Kind::Key:
        device.AddKey(event.Scan, event.AtMs);
        break;
      case KeysEvent::Kind::Break:
        device.AddBreak(event.AtMs);
        break;
    }
  }
}

// At a display's final wait: its icons, its picture and its description.
void WriteDisplay(const Screen& screen) {
  for (int size : Options->IconSizes)
    WritePicture("icon-" + std::to_string(size) + ".png", size, size,
                 IconPixels(screen, size).data(), screen.Palette);
  const std::string name = "display-" + std::to_string(++Displays);
  const int scale = Options->Scale;
  if (scale == 1)
    WritePicture(name + ".png", screen.Width, screen.Height, screen.Pixels.data(), screen.Palette);
  else
    WritePicture(name + ".png", screen.Width * scale, screen.Height * scale,
                 ScaledPixels(screen, scale).data(), screen.Palette);
  const auto& a = Showing.A;
  Write(name + ".txt", LongDescription(a[0][0], a[0][1], a[1][0], a[1][1]) + "\n");
}

// A display's animation is written when it leaves the screen, since its last picture stays until
// then; only a display that reached its final wait (and so has its PNG) gets one.
void FinishDisplay() {
  if (Recorded > 0 && !OnScreen.Changes.empty()) {
    int64_t endMs = Scripted->VirtualMs();
    std::optional<int> hold = Options->HoldCs;
    if (!hold && endMs == FinishedMs) hold = DefaultHoldCs;
    if (hold) endMs = HeldEndMs(OnScreen, *hold);
    OnScreen.Palette = PictureColours(OnScreen.Palette);
    const std::string name = "display-" + std::to_string(Recorded) + ".gif";
    const std::vector<uint8_t> bytes = EncodeGif(OnScreen, endMs, Options->Scale, Options->Plays);
    if (bytes.empty()) {
      SayOnStandardError("cannot encode " + Printable(name));
      OutputFailed = true;
    } else {
      Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
  }
  ClearRecording(OnScreen);
  Recorded = 0;
}

void Watch(ScriptedDevice& device) {
  WatchDisplays([](const Matrix& m) { Showing = m; });
  device.OnGraphicsWait = [](const Screen& screen) {
    WriteDisplay(screen);
    Recorded = Displays;
    FinishedMs = Scripted->VirtualMs();
  };
  if (!Options->Gif) return;
  device.OnPresent = [](const Screen& screen) {
    if (!screen.Graphics) FinishDisplay();
    RecordPresent(OnScreen, Scripted->VirtualMs(), screen);
  };
}

// The folder the driver file is looked for in, when not given: the tool's own.
std::string OwnDirectory() {
  const std::string own = ExecutableDirectory();
  return own.empty() ? fs::current_path().string() : own;
}

}  // namespace

int RunReplay(const ReplayOptions& options) {
  if (options.Gif && !GifSupported()) {
    SayOnStandardError("this build has no GIF support (it was built without giflib)");
    return ToolFailedStatus;
  }
  KeysFile keys;
  if (!options.KeysFile.empty()) {
    keys = ReadKeysFile(options.KeysFile);
    if (!keys.Problem.empty()) {
      if (keys.Line > 0)
        std::fputs((keys.Problem + "\n").c_str(), stderr);
      else
        SayOnStandardError(keys.Problem);
      return ToolFailedStatus;
    }
  }
  const PreparedFolder folder = PrepareOutputFolder(options.OutDirectory, options.Force);
  if (folder.State != FolderState::Ready) {
    SayOnStandardError(folder.Message);
    return folder.State == FolderState::Refused ? ToolFailedStatus : OutputFailedStatus;
  }

  ScriptedOptions device;
  device.StartTimeOfDay = options.StartTimeOfDay;
  device.NoAdapter = options.NoAdapter;
  SetDriverBaseDirectory(
      fs::absolute(options.DriverDirectory.empty() ? OwnDirectory() : options.DriverDirectory)
          .string());
  // Installed, the driver is not beside the tool; a --driver-dir given is the only place looked in.
  if (options.DriverDirectory.empty()) SetDriverFallbackDirectory(InstalledDataDirectory());

  Options = &options;
  auto owned = std::make_unique<ScriptedDevice>(device);
  Scripted = owned.get();
  if (!options.KeysFile.empty()) {
    AddKeysEvents(*Scripted, keys.Events);
  } else {
    for (const auto& entries : options.Matrices) AddMatrixKeys(*Scripted, entries);
    Scripted->AddText("0 0\r");
    Scripted->AddText("0 0\r");
  }
  Watch(*Scripted);
  SetServiceLog([](const std::string& call) {
    Calls += std::to_string(Scripted->VirtualMs()) + " " + call + "\n";
  });
  CaptureProcessOutput(Capture);
  UseDevice(std::move(owned));

  int status;
  try {
    status = RunProgram();
  } catch (const ScriptExhausted&) {
    SayOnStandardError("the program waits for a key at " + std::to_string(Scripted->VirtualMs()) +
                       " ms and the keys file has none left");
    status = ToolFailedStatus;
  }
  if (options.Gif) FinishDisplay();

  Write("screen.txt", ScreenText(TheScreen));
  const bool outputWritten = WriteOutput(options.OutDirectory, "stdout.txt", ProcessOutput);
  if (!outputWritten) OutputFailed = true;
  Write("calls.log", Calls);
  CaptureProcessOutput(nullptr);
  WatchDisplays(nullptr);

  if (status == RunTimeErrorStatus && !options.Matrices.empty() && outputWritten) {
    // Typed from the command line, the matrix at fault is the one of the display that never came.
    const auto at = static_cast<std::size_t>(Displays);
    if (at < options.Matrices.size()) {
      const auto& m = options.Matrices[at];
      SayOnStandardError("display " + std::to_string(Displays + 1) + " (--matrix \"" +
                         Printable(m[0] + " " + m[1] + " " + m[2] + " " + m[3]) +
                         "\") ended the program with a run-time error (status 106); its line went "
                         "to " +
                         Printable((fs::path(options.OutDirectory) / "stdout.txt").string()));
    }
  }
  return OutputFailed ? OutputFailedStatus : status;
}
