// Loads the window device's module (window/module.h) when a window is asked for. The module is
// linked against the program's own services, which the program exports.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "process/install_paths.h"
#include "process/printable.h"
#include "window/interface.h"
#include "window/module.h"
#include "window/module_file.h"
#include "window/window.h"

// Set by the build: whether it made the module at all, and where its build folder is.
#ifndef MATRIX_PLANE_WINDOW_MODULE
#error "MATRIX_PLANE_WINDOW_MODULE must be 0 or 1"
#endif
#ifndef MATRIX_PLANE_BUILD_FOLDER
#error "MATRIX_PLANE_BUILD_FOLDER must be set"
#endif

namespace {

WindowModuleOpen Open = nullptr;  // kept once loaded; the module is never unloaded

bool LoadModule(std::string& problem) {
  if (Open) return true;
  // The executable's folder is told without symbolic links: so must the build folder be.
  std::error_code error;
  const std::filesystem::path build =
      std::filesystem::weakly_canonical(MATRIX_PLANE_BUILD_FOLDER, error);
  const std::string folder =
      WindowModuleFolder(ExecutableDirectory(), error ? MATRIX_PLANE_BUILD_FOLDER : build.string(),
                         InstalledModuleDirectory());
  const std::string place = (std::filesystem::path(folder) / WindowModuleFile).string();
  ModuleFile file = OpenModuleFile(place, WindowModuleInterface);
  if (!file.Problem.empty()) {
    problem = file.Problem;
    return false;
  }
  // Loaded through the descriptor that was checked, so that it is that file, whatever happens to
  // the name meanwhile.
  const std::string descriptor = "/proc/self/fd/" + std::to_string(file.Fd);
  void* module = dlopen(access(descriptor.c_str(), R_OK) == 0 ? descriptor.c_str() : place.c_str(),
                        RTLD_NOW | RTLD_LOCAL);
  close(file.Fd);
  if (!module) {
    // SDL itself not installed, most likely.
    const char* why = dlerror();
    problem = "cannot load the window module: " + Printable(why ? why : place);
    return false;
  }
  Open = reinterpret_cast<WindowModuleOpen>(dlsym(module, WindowModuleEntry));
  if (!Open) {
    problem = Printable(place) + " is not the window module";
    dlclose(module);
    return false;
  }
  return true;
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
  // The module says why not itself: it alone knows what SDL made of the display.
  std::unique_ptr<Device> device(Open(&whyNot));
  if (!device && whyNot.empty()) whyNot = "no window could be opened";
  return device;
}
