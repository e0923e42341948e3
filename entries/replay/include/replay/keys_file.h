// The replay tool's keys file: one event a line, "[@SECONDS] text CHARS", "[@SECONDS] key SCAN" or
// "[@SECONDS] break"; blank lines and lines starting with # say nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct KeysEvent {
  enum class Kind { Text, Key, Break };
  Kind What = Kind::Text;
  std::optional<int64_t> AtMs;  // when it arrives; none: at the next wait for a key
  std::string Codes;            // Text: the character codes, escapes resolved
  uint8_t Scan = 0;             // Key: the scan code that follows the 0
};

// A line holds at most this many bytes before its line end; a longer one is refused before it is
// read whole (a keys file of /dev/zero ends at once).
constexpr std::size_t MaxKeysLine = std::size_t{1} << 20;

// One line, without its line end: true with event set, or true with no event for a line that says
// nothing; false with problem set (without the file and line number).
bool ParseKeysLine(std::string_view line, std::optional<KeysEvent>& event, std::string& problem);

struct KeysFile {
  std::vector<KeysEvent> Events;
  std::string Problem;  // "" when the whole file was read; else "FILE:N: ..." or why not readable
  int Line = 0;         // the line of the problem; 0 when the file could not be read
};

KeysFile ReadKeysFile(const std::string& path);
