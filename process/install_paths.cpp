#include "process/install_paths.h"

#include <filesystem>
#include <system_error>

// Set by the build from its install layout (bin, share/matrix-plane, lib/matrix-plane).
#if !defined(MATRIX_PLANE_DATA_FROM_BIN) || !defined(MATRIX_PLANE_MODULES_FROM_BIN)
#error "the build sets MATRIX_PLANE_DATA_FROM_BIN and MATRIX_PLANE_MODULES_FROM_BIN"
#endif

namespace {

std::string Below(const char* relative) {
  const std::string base = ExecutableDirectory();
  if (base.empty()) return "";
  return (std::filesystem::path(base) / relative).lexically_normal().string();
}

}  // namespace

std::string ExecutableDirectory() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || self.empty()) return "";
  return self.parent_path().string();
}

std::string InstalledDataDirectory() {
  return Below(MATRIX_PLANE_DATA_FROM_BIN);
}

std::string InstalledModuleDirectory() {
  return Below(MATRIX_PLANE_MODULES_FROM_BIN);
}
