// Loads the window device's module (window/module.h) when a window is asked for. The module is
// linked against the program's own services, which the program exports.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "process/install_paths.h"
#include "window/module.h"
#include "window/window.h"

// Set by the build: whether it made the module at all.
#ifndef MATRIX_PLANE_WINDOW_MODULE
#error "MATRIX_PLANE_WINDOW_MODULE must be 0 or 1"
#endif

namespace {

WindowModuleOpen Open = nullptr;  // kept once loaded; the module is never unloaded

bool LoadModule(std::string& problem) {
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
      problem = "cannot load the window module: " + std::string(why ? why : place.string());
      return false;
    }
    Open = reinterpret_cast<WindowModuleOpen>(dlsym(module, WindowModuleEntry));
    if (!Open) {
      problem = place.string() + " is not the window module";
      dlclose(module);
      return false;
    }
    return true;
  }
  problem = std::string("the window module ") + WindowModuleFile + " is not installed";
  return false;
}

// The display a window would open on; "" when none is named.
std::string NamedDisplay() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(variable); value && *value) return value;
  return "";
}

}  // namespace

std::unique_ptr<Device> OpenWindowDevice(std::string& whyNot) {
  whyNot.clear();
  if (!MATRIX_PLANE_WINDOW_MODULE) {
    whyNot = "this build has no window device";
    return nullptr;
  }
  // SDL_VIDEODRIVER names a driver of SDL's own (a test's offscreen one, say) and needs no display.
  const std::string display = NamedDisplay();
  const bool sdlDriverNamed = std::getenv("SDL_VIDEODRIVER") != nullptr;
  // With no display named there is nothing to open, and SDL is not even loaded.
  if (display.empty() && !sdlDriverNamed) {
    whyNot = "no display is named (DISPLAY is not set)";
    return nullptr;
  }
  if (!LoadModule(whyNot)) return nullptr;
  std::string problem;
  std::unique_ptr<Device> device(Open(&problem));
  if (device) return device;
  whyNot = display.empty() ? std::string("no window could be opened")
                           : "the display " + display + " cannot be opened";
  if (!problem.empty()) whyNot += " (SDL: " + problem + ")";
  return nullptr;
}
