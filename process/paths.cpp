#include "process/paths.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

bool IsAbsolutePath(std::string_view path) {
  return !path.empty() && path.front() == '/';
}

std::string JoinPath(std::string_view directory, std::string_view name) {
  if (IsAbsolutePath(name)) return std::string(name);
  std::string joined(directory);
  if (!joined.empty() && joined.back() != '/') joined += '/';
  return joined.append(name);
}

std::string AbsolutePath(std::string_view path) {
  if (IsAbsolutePath(path)) return std::string(path);
  std::vector<char> buffer(256);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::string(path);
    buffer.resize(buffer.size() * 2);
  }
  return JoinPath(buffer.data(), path);
}

std::string NormalPath(std::string_view path) {
  // A root alone stays as it was written, slashes and all (libstdc++ does so).
  if (path.find_first_not_of('/') == std::string_view::npos) return std::string(path);
  const bool root = IsAbsolutePath(path);
  // The names between slashes, each with whether a slash follows it.
  struct Part {
    std::string_view Name;
    bool Slash;
  };
  std::vector<Part> parts;
  for (std::size_t at = 0; at < path.size();) {
    if (path[at] == '/') {
      ++at;
      continue;
    }
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string_view name = path.substr(at, end - at);
    const bool slash = end < path.size();
    at = end;
    if (name == ".") {
      if (!slash && !parts.empty()) parts.back().Slash = true;  // "a/." is "a/"
    } else if (name != "..") {
      parts.push_back({name, slash});
    } else if (!parts.empty() && parts.back().Name != "..") {
      parts.pop_back();  // "name/.." and the slash after it
    } else if (!parts.empty() || !root) {
      parts.push_back({name, slash});  // ".." right after the root goes
    }
  }
  if (!parts.empty() && parts.back().Name == "..") parts.back().Slash = false;
  std::string normal = root ? "/" : "";
  for (const Part& part : parts) normal.append(part.Name).append(part.Slash ? "/" : "");
  return normal.empty() ? "." : normal;
}
