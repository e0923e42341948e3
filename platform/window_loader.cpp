// Loads the window device's module (see platform/devices/window_module.h) when a window is asked
// for. The module is linked against the program's own services, which the program exports.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/devices/window_module.h"
#include "platform/install_paths.h"

#ifndef MATRIX_PLANE_WINDOW
#define MATRIX_PLANE_WINDOW 1
#endif

namespace {

std::string Problem;
WindowModuleOpen Open = nullptr;  // kept once loaded; the module is never unloaded

bool LoadModule() {
  if (Open) return true;
  std::vector<std::filesystem::path> places;
  // Installed (and, for the unit tests in tests/, the build tree); then the build tree's
  // lib/matrix-plane below the program's folder.
  if (const std::string dir = InstalledModuleDirectory(); !dir.empty())
    places.push_back(std::filesystem::path(dir) / WindowModuleFile);
  if (const std::string dir = ExecutableDirectory(); !dir.empty())
    places.push_back(std::filesystem::path(dir) / "lib/matrix-plane" / WindowModuleFile);
  for (const std::filesystem::path& place : places) {
    std::error_code error;
    if (!std::filesystem::exists(place, error)) continue;
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      // SDL itself not installed, most likely.
      const char* why = dlerror();
      Problem = why ? why : "cannot load " + place.string();
      return false;
    }
    Open = reinterpret_cast<WindowModuleOpen>(dlsym(module, WindowModuleEntry));
    if (!Open) {
      Problem = place.string() + " is not the window module";
      dlclose(module);
      return false;
    }
    return true;
  }
  Problem = std::string("the window module ") + WindowModuleFile + " is not installed";
  return false;
}

}  // namespace

std::unique_ptr<Device> OpenWindowDevice() {
  Problem.clear();
  if (!MATRIX_PLANE_WINDOW) {
    Problem = "this build has no window device";
    return nullptr;
  }
  // With no display named there is nothing to open, and SDL is not even loaded.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
      !std::getenv("SDL_VIDEODRIVER")) {
    Problem = "no graphical display is named (DISPLAY, WAYLAND_DISPLAY)";
    return nullptr;
  }
  if (!LoadModule()) return nullptr;
  std::unique_ptr<Device> device(Open(&Problem));
  if (!device && Problem.empty()) Problem = "the display cannot be opened";
  return device;
}

std::string WindowDeviceProblem() {
  return Problem;
}
