#include "process/install_paths.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "process/paths.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// The folder of the running .js file (Node's __dirname), in memory from malloc; nullptr outside
// Node (a web page has no folder).
EM_JS(char*, ScriptDirectory, (),
      { return typeof __dirname == 'string' ? allocateUTF8(__dirname) : 0; });
#endif

// Set by the build from its install layout (bin, share/matrix-plane, lib/matrix-plane).
#if !defined(MATRIX_PLANE_DATA_FROM_BIN) || !defined(MATRIX_PLANE_MODULES_FROM_BIN)
#error "the build sets MATRIX_PLANE_DATA_FROM_BIN and MATRIX_PLANE_MODULES_FROM_BIN"
#endif

namespace {

std::string Below(const char* relative) {
  const std::string base = ExecutableDirectory();
  if (base.empty()) return "";
  return NormalPath(JoinPath(base, relative));
}

}  // namespace

std::string ExecutableDirectory() {
#ifdef __EMSCRIPTEN__
  // Under Node /proc/self/exe is Node itself: the tool is its .js file.
  const std::unique_ptr<char, decltype(&std::free)> script(ScriptDirectory(), &std::free);
  return script ? std::string(script.get()) : std::string();
#else
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || self.empty()) return "";
  return self.parent_path().string();
#endif
}

std::string InstalledDataDirectory() {
  return Below(MATRIX_PLANE_DATA_FROM_BIN);
}

std::string InstalledModuleDirectory() {
  return Below(MATRIX_PLANE_MODULES_FROM_BIN);
}
