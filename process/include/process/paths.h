// File names as strings, with the meaning std::filesystem gives them on POSIX, so that the
// driver file's search and its messages need none of std::filesystem, which would be a tenth of
// the web page.
#pragma once

#include <string>
#include <string_view>

bool IsAbsolutePath(std::string_view path);

// directory / name: name itself when it is absolute, else name under directory (a slash between
// them unless directory is empty or ends with one).
std::string JoinPath(std::string_view directory, std::string_view name);

// path under the process's current directory unless it is absolute; path itself when the current
// directory cannot be told.
std::string AbsolutePath(std::string_view path);

// path without "." and "name/.." parts and without repeated slashes ("a/./b/../c//" is "a/c/"),
// as std::filesystem::path::lexically_normal gives it; "." for a path that comes to nothing, "" for
// "".
std::string NormalPath(std::string_view path);
