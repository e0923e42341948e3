// Runs the whole program, or just the services, on the scripted device.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "device/device.h"
#include "device/screen.h"
#include "process/output.h"
#include "runtime/console.h"
#include "runtime/graph.h"
#include "runtime/the_screen.h"
#include "scripted/scripted.h"

#ifndef MATRIX_PLANE_BUILD_DIR
#define MATRIX_PLANE_BUILD_DIR "."
#endif

inline std::string& CapturedOutput() {
  static std::string text;
  return text;
}

// Installs a fresh scripted device, with the driver looked for in driverDirectory and memory
// always granted, and captures the process output.
inline ScriptedDevice& InstallScriptedDevice(ScriptedOptions options = {},
                                             std::string driverDirectory = MATRIX_PLANE_BUILD_DIR) {
  SetDriverBaseDirectory(std::move(driverDirectory));
  SetGraphicsMemoryCheck(nullptr);
  auto device = std::make_unique<ScriptedDevice>(options);
  ScriptedDevice& ref = *device;
  UseDevice(std::move(device));
  CapturedOutput().clear();
  CaptureProcessOutput([](std::string_view text) { CapturedOutput().append(text); });
  SetServiceLog(nullptr);
  return ref;
}

// A text screen row with trailing blanks removed.
inline std::string ScreenRow(int row) {
  std::string line(reinterpret_cast<const char*>(TheScreen.Cells.data()) + row * TextColumns,
                   TextColumns);
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// The program's two prompts, as it writes them.
inline const std::string FirstPrompt = "Enter first row of matrix: ";
inline const std::string SecondPrompt = "Enter 2nd row of matrix: ";

// The entry labels of a display, in drawing order.
inline std::vector<std::string> EntryLabels(const Screen& display) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < 4 && i < display.Texts.size(); ++i)
    texts.push_back(display.Texts[i].Text);
  return texts;
}

struct ProgramRun {
  int Status = -1;
  bool Exhausted = false;        // the program waited for a key the script did not have
  std::string Output;            // the process output
  std::vector<Screen> Displays;  // the graphics screen at each final key wait
  std::vector<std::string> Calls;
  int64_t VirtualMs = 0;
};

inline ProgramRun RunProgramWith(const std::function<void(ScriptedDevice&)>& script,
                                 ScriptedOptions options = {},
                                 std::string driverDirectory = MATRIX_PLANE_BUILD_DIR) {
  ScriptedDevice& device = InstallScriptedDevice(options, std::move(driverDirectory));
  script(device);
  ProgramRun run;
  device.OnGraphicsWait = [&](const Screen& screen) { run.Displays.push_back(screen); };
  SetServiceLog([&](const std::string& call) { run.Calls.push_back(call); });
  try {
    run.Status = RunProgram();
  } catch (const ScriptExhausted&) {
    run.Exhausted = true;
  }
  SetServiceLog(nullptr);
  run.Output = CapturedOutput();
  run.VirtualMs = device.VirtualMs();
  return run;
}
