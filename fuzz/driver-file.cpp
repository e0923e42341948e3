// The driver-file loader on arbitrary bytes: ParseDriverFile gives a result code and never
// crashes; a file it accepts is exactly the one BuildDriverFile writes for what it read (the format
// has no slack), with every mode within the limits. The same bytes as EGAVGA.BGI then go through
// InitGraph, whose result must agree, and a graphics start on whatever mode the file describes
// must survive drawing the static scene. Each input is tried as it is and with its checksum set
// right.
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/device.h"
#include "device/screen.h"
#include "process/output.h"
#include "runtime/console.h"
#include "runtime/driver_file.h"
#include "runtime/graph.h"
#include "scripted/scripted.h"
#include "visual/matrix.h"
#include "visual/visual.h"

namespace {

std::filesystem::path DriverPath;

std::size_t Diagnostics = 0;

void WriteDriver(const uint8_t* data, std::size_t size) {
  std::FILE* out = std::fopen(DriverPath.c_str(), "wb");
  if (!out || std::fwrite(data, 1, size, out) != size) std::abort();
  std::fclose(out);
}

void Check(const uint8_t* data, std::size_t size) {
  const DriverParse parsed = ParseDriverFile(std::span<const uint8_t>(data, size));
  if (parsed.Code != GrOk && parsed.Code != GrInvalidDriver) std::abort();
  if (parsed.Code == GrOk) {
    const DriverInfo& info = parsed.Info;
    if (info.Modes.empty() || info.Modes.size() > MaxDriverModes) std::abort();
    for (const DriverMode& mode : info.Modes)
      if (mode.Width < 1 || mode.Width > MaxDriverExtent || mode.Height < 1 ||
          mode.Height > MaxDriverExtent || mode.Colours < 2 || mode.Colours > 16)
        std::abort();
    if (BuildDriverFile(info) != std::vector<uint8_t>(data, data + size)) std::abort();
  }

  WriteDriver(data, size);
  StartGraphics();  // forget the driver an earlier input loaded
  int16_t driver = 0, mode = 0;
  Diagnostics = 0;
  InitGraph(driver, mode, ".");
  const int16_t status = GraphStatus();
  const bool usable = parsed.Code == GrOk && parsed.Info.Family == DriverFamily::EgaVga &&
                      parsed.Info.Modes.size() > 2;
  if (status != (usable ? GrOk : GrInvalidDriver)) std::abort();
  if ((Diagnostics != 0) != (status != GrOk)) std::abort();  // a refusal says why, a start nothing
  if (status != GrOk) return;

  const DriverMode& detected = parsed.Info.Modes[2];
  if (ScreenMaxX() != detected.Width - 1 || ScreenMaxY() != detected.Height - 1 ||
      MaxColour() != detected.Colours - 1)
    std::abort();
  DrawAxes();
  DrawEntries(Matrix{{{1.0, -2.5}, {1e10, -0.0}}});
  DrawColumnVector("col1", 0.0, 0.0, 1e300, -1e300);
  DrawColumnVector("col2", 0.0, 0.0, 0.5, 0.25);
  PlotWorldPoint(10.0, -10.0);
  RestoreTextMode();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Each input is written as the driver file twice: in memory (tmpfs) where there is one, as on a
  // disk every write costs more than all of the checks.
  const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string directory = base + "/fuzz-driver-XXXXXX";
  if (!mkdtemp(directory.data())) std::abort();
  DriverPath = std::filesystem::path(directory) / "EGAVGA.BGI";
  CaptureDiagnostics([](std::string_view) { ++Diagnostics; });
  SetDriverBaseDirectory(directory);
  UseDevice(std::make_unique<ScriptedDevice>());
  StartConsole();
  std::atexit([] { std::filesystem::remove_all(DriverPath.parent_path()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Check(data, size);
  // Again with a correct checksum in the last four bytes: a mutation that changes the contents
  // would otherwise almost never get past the checksum to the checks behind it.
  if (size >= 4) {
    std::vector<uint8_t> fixed(data, data + size);
    const uint32_t crc = static_cast<uint32_t>(
        crc32(crc32(0, nullptr, 0), fixed.data(), static_cast<uInt>(size - 4)));
    for (std::size_t i = 0; i < 4; ++i) fixed[size - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
    Check(fixed.data(), size);
  }
  return 0;
}
