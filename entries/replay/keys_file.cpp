/*
 * Turns the text of a keys file into a list of events, stopping at the first line that is wrong.
 * ReadKeysFile owns the open file, and ReadKeys collects its bytes in large blocks, cuts them into
 * lines and passes each line to ParseKeysLine, which judges it with no memory of the lines before.
 * An event reaches the list once its whole line has proved right, and a failure gives back a
 * message with no events, so a caller does not get half a script.
 */
#include "replay/keys_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "numeric/digits.h"
#include "process/printable.h"

namespace {

constexpr const char* Blanks = " \t";

// The escapes that stand for one character, besides \xHH.
struct NamedEscape {
  char Name, Code;
};
constexpr NamedEscape NamedEscapes[] = {{'r', '\r'}, {'n', '\n'}, {'e', '\x1b'},
                                        {'b', '\b'}, {'t', '\t'}, {'\\', '\\'}};

// Gives nothing when an escape is unknown or cut off: a text ending in a single backslash, or \x
// without two hexadecimal digits. \x41 gives 4 * 16 + 1 = 65.
std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out.push_back(text[i]);
      continue;
    }
    if (++i == text.size()) return {};
    if (text[i] == 'x') {
      const int hi = i + 1 < text.size() ? DigitValue(text[i + 1], 16) : -1;
      const int lo = i + 2 < text.size() ? DigitValue(text[i + 2], 16) : -1;
      if (hi < 0 || lo < 0) return {};
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
      continue;
    }
    const auto named = std::find_if(std::begin(NamedEscapes), std::end(NamedEscapes),
                                    [&](const NamedEscape& e) { return e.Name == text[i]; });
    if (named == std::end(NamedEscapes)) return {};
    out.push_back(named->Code);
  }
  return out;
}

// A scan code: decimal, or hexadecimal after 0x; 0 to 255.
std::optional<uint8_t> ScanCode(std::string_view text) {
  int base = 10;
  // A bare 0x has no digits, so it stays decimal and fails at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return {};
  int value = 0;
  for (char c : text) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return {};
    value = value * base + digit;
    // Checked after every digit, so a long row of digits is refused before value can overflow.
    if (value > 255) return {};
  }
  return static_cast<uint8_t>(value);
}

}  // namespace

bool ParseKeysLine(std::string_view line, std::optional<KeysEvent>& event, std::string& problem) {
  event.reset();
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::size_t start = line.find_first_not_of(Blanks);
  if (start == std::string_view::npos || line[start] == '#') return true;
  std::string_view rest = line.substr(start);

  KeysEvent parsed;
  if (rest[0] == '@') {
    const std::size_t end = rest.find_first_of(Blanks);
    // For "@1.5 key 59" the first blank is at 4, so the number is the 3 characters after the @.
    const std::string number(rest.substr(1, end == std::string_view::npos ? end : end - 1));
    char* stop = nullptr;
    const double seconds = std::strtod(number.c_str(), &stop);
    // Written as !(seconds >= 0) so that a NaN, which strtod accepts, is refused too. The upper
    // limit refuses infinity and keeps the milliseconds well inside int64_t.
    if (number.empty() || *stop != '\0' || !(seconds >= 0) || seconds > 1e9) {
      problem = "bad time '" + Printable(number) + "'";
      return false;
    }
    // Rounds to the nearest millisecond: 0.0126 gives 12.6 + 0.5, cut to 13.
    parsed.AtMs = static_cast<int64_t>(seconds * 1000.0 + 0.5);
    const std::size_t next =
        end == std::string_view::npos ? end : rest.find_first_not_of(Blanks, end);
    if (next == std::string_view::npos) {
      problem = "a time needs an event after it";
      return false;
    }
    rest = rest.substr(next);
  }

  const std::size_t wordEnd = rest.find_first_of(Blanks);
  const std::string_view word = rest.substr(0, wordEnd);
  // Drops just one blank after the word; further ones belong to the argument, so a text event can
  // type leading blanks.
  const std::string_view argument =
      wordEnd == std::string_view::npos ? std::string_view() : rest.substr(wordEnd + 1);
  if (word == "text") {
    auto codes = Unescape(argument);
    if (!codes) {
      problem = "bad escape in '" + Printable(argument) + "'";
      return false;
    }
    parsed.What = KeysEvent::Kind::Text;
    parsed.Codes = std::move(*codes);
  } else if (word == "key") {
    // Blanks before the number are allowed.
    const std::size_t digits = argument.find_first_not_of(Blanks);
    const auto scan =
        ScanCode(digits == std::string_view::npos ? std::string_view() : argument.substr(digits));
    if (!scan) {
      problem = "a key needs a scan code 0..255";
      return false;
    }
    parsed.What = KeysEvent::Kind::Key;
    parsed.Scan = *scan;
  } else if (word == "break") {
    parsed.What = KeysEvent::Kind::Break;
  } else {
    problem = "unknown event '" + Printable(word) + "' (text, key or break)";
    return false;
  }
  // The one place where event is set, so after a refusal it is still empty from the reset above.
  event = std::move(parsed);
  return true;
}

namespace {

KeysFile Unreadable(const std::string& path, int error) {
  return {{}, "cannot read the keys file " + Printable(path) + ": " + std::strerror(error), 0};
}

// The events of the open file, line by line.
KeysFile ReadKeys(int file, const std::string& path) {
  struct stat info {};
  if (fstat(file, &info) != 0) return Unreadable(path, errno);
  // A directory opens, and reads as an empty file on some systems.
  if (S_ISDIR(info.st_mode)) return Unreadable(path, EISDIR);

  KeysFile keys;
  std::string line;
  int number = 1;
  // number goes up after a line has been accepted, so here it still names the line at fault.
  auto fault = [&](const std::string& problem) {
    return KeysFile{{}, Printable(path) + ":" + std::to_string(number) + ": " + problem, number};
  };
  // The line read so far as one more line: false with problem set when it is wrong.
  auto endLine = [&](std::string& problem) {
    std::optional<KeysEvent> event;
    if (!ParseKeysLine(line, event, problem)) return false;
    if (event) keys.Events.push_back(std::move(*event));
    line.clear();
    ++number;
    return true;
  };
  std::string problem;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(file, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Unreadable(path, errno);
    if (got == 0) break;
    for (std::string_view chunk(buffer, static_cast<std::size_t>(got)); !chunk.empty();) {
      const std::size_t end = chunk.find('\n');
      const std::string_view part = chunk.substr(0, end);
      // Tested before the append, so line never grows past the limit even when no line end ever
      // comes.
      if (line.size() + part.size() > MaxKeysLine) return fault("line too long");
      line.append(part);
      // The start of an unfinished line stays in line, and the next block continues it.
      if (end == std::string_view::npos) break;
      chunk.remove_prefix(end + 1);
      if (!endLine(problem)) return fault(problem);
    }
  }
  // The last line may have no line end.
  if (!line.empty() && !endLine(problem)) return fault(problem);
  return keys;
}

}  // namespace

KeysFile ReadKeysFile(const std::string& path) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return Unreadable(path, errno);
  // ReadKeys puts errno into its message before it returns, so close cannot change the reason
  // given.
  KeysFile keys = ReadKeys(file, path);
  close(file);
  return keys;
}
