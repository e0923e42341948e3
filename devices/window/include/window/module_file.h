// Where the window module is taken from, and the checks of its file before it is loaded: loading a
// file runs its code, and a cut-off file kills the process inside the dynamic loader.
#pragma once

#include <string>
#include <string_view>

// The module's folder: a program that runs from its build folder (or below it, as the unit tests
// do) takes its own build's lib/matrix-plane and nothing else; any other, an installed one, its
// install's (installedDir, ../lib/matrix-plane from its executable).
std::string WindowModuleFolder(const std::string& executableDir, const std::string& buildDir,
                               const std::string& installedDir);

struct ModuleFile {
  int Fd = -1;          // open on the file when Problem is empty; the caller closes it
  std::string Problem;  // why it is not loaded, one line naming the file; "" when it can be
};

// The module at path, opened and checked: it and its folder belong to this user or to root and
// nobody else may write to them (as the dynamic loader requires of what it loads for a setuid
// program); it is an ELF shared object for this machine whose file holds every segment it maps;
// and its note (owner WindowModuleNoteOwner) names interface, the interface it was built for.
ModuleFile OpenModuleFile(const std::string& path, std::string_view interface);

constexpr const char* WindowModuleNoteOwner = "matrix-plane";
constexpr unsigned WindowModuleNoteType = 1;
