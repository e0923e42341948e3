// Running the built matrix-plane-replay as a process, in a temporary folder of its own.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temp_folder.h"

#ifndef MATRIX_PLANE_BUILD_DIR
#define MATRIX_PLANE_BUILD_DIR "."
#endif

struct TempDir : TempFolder {
  TempDir() : TempFolder("matrix-plane-gif") {}
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove(Path.string() + ".log", ignored);  // the tool's output, for --out Path
  }
};

inline std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

#ifndef MATRIX_PLANE_EMULATOR
#define MATRIX_PLANE_EMULATOR ""
#endif

// The shell command that runs the tool with args, ended after two minutes at most.
inline std::string ReplayCommand(const std::vector<std::string>& args) {
  std::string command = "timeout -k 5 120 " MATRIX_PLANE_EMULATOR +
                        Quote(std::string(MATRIX_PLANE_BUILD_DIR) + "/matrix-plane-replay");
  for (const std::string& arg : args) command += " " + Quote(arg);
  return command;
}

// The exit status of a shell command (-1 when it did not exit).
inline int ShellStatus(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs matrix-plane-replay with the arguments given and --out DIR; its exit status. Its standard
// output and error go to DIR.log.
inline int Replay(const std::vector<std::string>& args, const std::filesystem::path& out) {
  return ShellStatus(ReplayCommand(args) + " --out " + Quote(out.string()) + " >" +
                     Quote(out.string() + ".log") + " 2>&1");
}

inline void WriteKeys(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file);
  for (const std::string& line : lines) out << line << "\n";
}
