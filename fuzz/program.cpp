// The whole program on the scripted device, fed arbitrary keys: prompts, line editing, numbers,
// leftovers between matrices, keys during the display, scan codes and Ctrl-Break all meet here.
//
// Input: a set-up byte, then the keys. The set-up byte's bit 0 takes the graphics adapter away
// (every matrix then meets "Graphics initialisation failed."), bit 1 starts the clock five seconds
// before midnight (a trace across it). The keys: as for the line input, every byte is a key code,
// except that 0 starts a pair: 0 0xFF is Ctrl-Break, 0 s a key with scan code s. Each key arrives
// when the program waits for one.
//
// The program must end in one of its three ways (status 0 on the text screen, 106 with the
// run-time error line, 255 after Ctrl-Break) or wait for a key the input does not have; never
// crash, never write anything else to the process output.
//
// A display costs a whole trace (629 points in virtual time), and keys that arrive only when the
// program waits for one cannot reach a trace: what one display does, with keys after it, is all a
// second one could show here. So an input ends, with the same checks on what was written so far,
// where nothing new can follow: when a second display starts, and when a display starts with no
// keys left (the trace and the wait for a key the input lacks follow from the matrix alone, which
// fuzz-world-drawing and the unit tests cover).
#include "app/program.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "device/device.h"
#include "device/screen.h"
#include "process/output.h"
#include "runtime/driver_file.h"
#include "runtime/graph.h"
#include "runtime/the_screen.h"
#include "scripted/scripted.h"

namespace {

std::string Directory;
std::string Output;

// Thrown from a present where the rest of the input can show nothing new.
struct NothingNewFollows {};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char directory[] = "/tmp/fuzz-program-XXXXXX";
  if (!mkdtemp(directory)) std::abort();
  Directory = directory;
  const std::vector<uint8_t> file = BuildDriverFile(VgaDriverInfo());
  const std::filesystem::path path = std::filesystem::path(Directory) / "EGAVGA.BGI";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size()) std::abort();
  std::fclose(out);
  std::atexit([] { std::filesystem::remove_all(Directory); });
  SetDriverBaseDirectory(Directory);
  CaptureProcessOutput([](std::string_view text) { Output.append(text); });
  // Why graphics did not start (no adapter), once a matrix: not the process output checked here.
  CaptureDiagnostics([](std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ScriptedOptions options;
  options.NoAdapter = (data[0] & 1) != 0;
  if ((data[0] & 2) != 0) options.StartTimeOfDay = 24 * 360000 - 500;
  auto owned = std::make_unique<ScriptedDevice>(options);
  bool anyBreak = false;
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] != 0) {
      owned->AddText(std::string(1, static_cast<char>(data[i])));
    } else if (i + 1 < size) {
      ++i;
      if (data[i] == 0xFF) {
        anyBreak = true;
        owned->AddBreak();
      } else {
        owned->AddKey(data[i]);
      }
    }
  }
  ScriptedDevice& device = *owned;
  int displays = 0;
  bool graphicsShown = false;
  device.OnPresent = [&](const Screen& screen) {
    const bool starts = screen.Graphics && !graphicsShown;
    graphicsShown = screen.Graphics;
    if (starts && (++displays == 2 || device.ScriptDone())) throw NothingNewFollows{};
  };
  UseDevice(std::move(owned));
  Output.clear();

  try {
    const int status = RunProgram();
    static const std::regex RuntimeError("Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n");
    switch (status) {
      case 0:
        if (!Output.empty() || TheScreen.Graphics) std::abort();
        break;
      case 106:
        if (!std::regex_match(Output, RuntimeError)) std::abort();
        break;
      case 255:
        if (!anyBreak || !Output.empty()) std::abort();
        break;
      default:
        std::abort();
    }
  } catch (const ScriptExhausted&) {
    if (!Output.empty()) std::abort();
  } catch (const NothingNewFollows&) {
    if (!Output.empty()) std::abort();
  }
  // The services left as a fresh start finds them, so that every input frees what it allocated
  // (whenever one does not, libFuzzer runs it again to look for a leak).
  CloseDevice();
  StartGraphics();
  TheScreen = Screen{};
  return 0;
}
