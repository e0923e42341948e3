// matrix-plane-replay: runs the program on the scripted device and writes what a person would
// have seen. See docs/replay.md.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "device/device.h"
#include "device/screen.h"
#include "device/utf8.h"
#include "picture/gif.h"
#include "picture/png.h"
#include "picture/recording.h"
#include "process/install_paths.h"
#include "process/output.h"
#include "runtime/console.h"
#include "runtime/graph.h"
#include "runtime/the_screen.h"
#include "scripted/scripted.h"

namespace fs = std::filesystem;

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// The directory of the running .js file, in memory from malloc.
EM_JS(char*, ScriptDirectory, (), { return allocateUTF8(__dirname); });
#endif

namespace {

// Collects what Capture is handed, in order. It stands outside main because Capture is a plain
// function and cannot hold a reference to a local.
std::string ProcessOutput;
void Capture(std::string_view text) {
  ProcessOutput.append(text);
}

// Ends the tool with status 2. As it does not return, callers may use an optional straight after a
// check such as if (!time) Usage(...).
[[noreturn]] void Usage(const std::string& problem) {
  std::cerr << "matrix-plane-replay: " << problem << "\n"
            << "usage: matrix-plane-replay [--start HH:MM:SS.CC] [--adapter none] "
               "[--driver-dir DIR] [--icon SIZE]...\n"
               "         [--gif [--loop N]] [--scale N] (--keys FILE | --matrix \"A B C D\"...) "
               "--out DIR\n";
  std::exit(2);
}

[[noreturn]] void BadScript(const std::string& file, int line, const std::string& problem) {
  std::cerr << file << ":" << line << ": " << problem << "\n";
  std::exit(2);
}

// Hundredths of a second since midnight, or nothing for a wrong time: 01:02:03.04 gives ((1 * 60 +
// 2) * 60 + 3) * 100 + 4 = 372304.
std::optional<int32_t> ParseTimeOfDay(const std::string& text) {
  unsigned h, m, s, c;
  char tail;
  // The closing %c matches when something follows the hundredths, which makes the count 5, so
  // asking for exactly 4 refuses both a short text and one with a tail.
  if (std::sscanf(text.c_str(), "%2u:%2u:%2u.%2u%c", &h, &m, &s, &c, &tail) != 4) return {};
  if (h > 23 || m > 59 || s > 59 || c > 99) return {};
  return static_cast<int32_t>(((h * 60 + m) * 60 + s) * 100 + c);
}

// A whole decimal number from low to high, both included, or nothing. errno is cleared first
// because strtol leaves it alone on success, and the range is checked before the cast to int.
std::optional<int> ParseCount(const std::string& text, int low, int high) {
  char* stop = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &stop, 10);
  if (text.empty() || *stop != '\0' || errno != 0 || value < low || value > high) return {};
  return static_cast<int>(value);
}

// The four entries of --matrix, as typed.
std::vector<std::string> MatrixEntries(const std::string& argument) {
  std::istringstream in(argument);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  if (words.size() != 4) Usage("--matrix takes the four entries in one argument, \"A B C D\"");
  return words;
}

// The keys of one display for --matrix: both rows, a key once the trace is done (it arrives at the
// program's wait for it), and so on to the next prompt.
void AddMatrixKeys(ScriptedDevice& device, const std::vector<std::string>& entries) {
  // For "1 2 3 4" the device gets "1 2" and Enter, "3 4" and Enter, then one blank as the key
  // after the trace.
  device.AddText(entries[0] + " " + entries[1] + "\r");
  device.AddText(entries[2] + " " + entries[3] + "\r");
  device.AddText(" ");
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Resolves the escapes of a text event, or gives nothing when one is unknown or cut off, and
// LoadScript then names the whole argument as bad.
std::optional<std::string> Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out.push_back(text[i]);
      continue;
    }
    if (++i == text.size()) return {};
    switch (text[i]) {
      case 'r':
        out.push_back('\r');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'e':
        out.push_back('\x1b');
        break;
      case 'b':
        out.push_back('\b');
        break;
      case 't':
        out.push_back('\t');
        break;
      case '\\':
        out.push_back('\\');
        break;
      case 'x': {
        // Each index is checked before it is used, so \x4 at the end of the text gives lo = -1 and
        // is refused. \x1b gives 1 * 16 + 11 = 27.
        int hi = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        int lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) return {};
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        break;
      }
      default:
        return {};
    }
  }
  return out;
}

// Feeds the device line by line, in file order. A wrong line ends the tool through BadScript,
// before main has started the program.
void LoadScript(ScriptedDevice& device, const std::string& file) {
  std::ifstream in(file);
  if (!in) Usage("cannot read the keys file " + file);
  std::string line;
  // The count goes up in the loop header, so lines skipped by continue are counted too and
  // messages give the true line.
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::string rest = line.substr(start);

    std::optional<int64_t> at;
    if (rest[0] == '@') {
      std::size_t end = rest.find_first_of(" \t");
      std::string number_text = rest.substr(1, end == std::string::npos ? end : end - 1);
      char* stop = nullptr;
      double seconds = std::strtod(number_text.c_str(), &stop);
      if (number_text.empty() || *stop != '\0' || !(seconds >= 0) || seconds > 1e9)
        BadScript(file, number, "bad time '" + number_text + "'");
      at = static_cast<int64_t>(seconds * 1000.0 + 0.5);
      if (end == std::string::npos) BadScript(file, number, "a time needs an event after it");
      rest = rest.substr(rest.find_first_not_of(" \t", end));
    }

    std::size_t word_end = rest.find_first_of(" \t");
    std::string word = rest.substr(0, word_end);
    // Blanks after the first one stay in the argument, so a text event can begin with them.
    std::string argument = word_end == std::string::npos ? "" : rest.substr(word_end + 1);
    if (word == "text") {
      auto codes = Unescape(argument);
      if (!codes) BadScript(file, number, "bad escape in '" + argument + "'");
      device.AddText(*codes, at);
    } else if (word == "key") {
      char* stop = nullptr;
      long scan = std::strtol(argument.c_str(), &stop, 0);
      if (argument.empty() || *stop != '\0' || scan < 0 || scan > 255)
        BadScript(file, number, "a key needs a scan code 0..255");
      device.AddKey(static_cast<uint8_t>(scan), at);
    } else if (word == "break") {
      device.AddBreak(at);
    } else {
      BadScript(file, number, "unknown event '" + word + "' (text, key or break)");
    }
  }
}

// The text screen as UTF-8: cells hold Latin-1 codes; control codes show as '?'.
std::string ScreenText(const Screen& screen) {
  std::string out;
  for (int row = 0; row < TextRows; ++row) {
    std::string line;
    for (int column = 0; column < TextColumns; ++column) {
      uint8_t code = screen.Cells[static_cast<std::size_t>(row * TextColumns + column)];
      // Latin-1 codes have the same numbers in Unicode, so a cell from 128 up can be passed on as
      // a code point without a table.
      AppendUtf8(code < 32 || code == 127 ? uint32_t{'?'} : code, line);
    }
    // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row
    // is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

void WriteFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  if (!out) std::cerr << "matrix-plane-replay: cannot write " << path << "\n";
}

// Each pixel as scale x scale pixels.
std::vector<uint8_t> Scaled(const Screen& screen, int scale) {
  const auto width = static_cast<std::size_t>(screen.Width);
  const auto factor = static_cast<std::size_t>(scale);
  std::vector<uint8_t> out;
  out.reserve(screen.Pixels.size() * factor * factor);
  // Each screen row is widened once here and then added scale times: at scale 2 the pixels 1 2
  // become 1 1 2 2, twice.
  std::vector<uint8_t> row(width * factor);
  for (int y = 0; y < screen.Height; ++y) {
    const uint8_t* in = screen.Pixels.data() + static_cast<std::size_t>(y) * width;
    for (std::size_t x = 0; x < width; ++x)
      std::fill_n(row.begin() + static_cast<std::ptrdiff_t>(x * factor), factor, in[x]);
    for (int repeat = 0; repeat < scale; ++repeat) out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// A square icon of size x size from the middle of a display: the central square of half its
// height, each icon pixel the brightest colour index of the screen pixels it covers, so that lines
// one pixel wide stay lines at any size.
std::vector<uint8_t> IconPixels(const Screen& screen, int size) {
  // On a screen of 640 x 480, side is 240, left 200 and top 120.
  const int side = screen.Height / 2;
  const int left = (screen.Width - side) / 2, top = (screen.Height - side) / 2;
  std::vector<uint8_t> icon(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      uint8_t brightest = 0;
      // With side 240 and size 48, icon row 1 covers rows 5 to 9 of the square. When the icon is
      // larger than the square both quotients can be equal, and the + 1 then keeps one row
      // covered; without it the pixel would stay 0.
      for (int sy = y * side / size; sy < std::max((y + 1) * side / size, y * side / size + 1);
           ++sy)
        for (int sx = x * side / size; sx < std::max((x + 1) * side / size, x * side / size + 1);
             ++sx)
          brightest = std::max(
              brightest,
              screen.Pixels[static_cast<std::size_t>((top + sy) * screen.Width + left + sx)]);
      icon[static_cast<std::size_t>(y * size + x)] = brightest;
    }
  }
  return icon;
}

// The folder the running tool lies in, where main looks for the driver when no --driver-dir is
// given. When the link cannot be read, the current folder is used.
fs::path OwnDirectory() {
#ifdef __EMSCRIPTEN__
  // Under Node /proc/self/exe is Node itself: the tool's own directory is that of its .js file.
  std::unique_ptr<char, decltype(&std::free)> script(ScriptDirectory(), &std::free);
  if (script) return fs::path(script.get());
#endif
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::current_path() : self.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  ScriptedOptions options;
  std::string keys, out, driver_dir;
  std::vector<std::vector<std::string>> matrices;
  bool gif = false;
  int scale = 1;
  // Unset means --loop was not given; a plain 1 could not be told from --loop 1 in the check
  // against --gif.
  std::optional<int> plays;
  std::vector<int> icon_sizes;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the argument after the option and moves i on to it, so that the loop does not read it
    // again as an option.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--start") {
      auto time = ParseTimeOfDay(value());
      if (!time) Usage("--start takes HH:MM:SS.CC");
      options.StartTimeOfDay = *time;
    } else if (arg == "--adapter") {
      if (value() != "none") Usage("--adapter takes only 'none'");
      options.NoAdapter = true;
    } else if (arg == "--driver-dir") {
      driver_dir = value();
    } else if (arg == "--icon") {
      const auto pixels = ParseCount(value(), 16, 1024);
      if (!pixels) Usage("--icon takes a size of 16 to 1024 pixels");
      icon_sizes.push_back(*pixels);
    } else if (arg == "--keys") {
      keys = value();
    } else if (arg == "--matrix") {
      matrices.push_back(MatrixEntries(value()));
    } else if (arg == "--out") {
      out = value();
    } else if (arg == "--gif") {
      gif = true;
    } else if (arg == "--loop") {
      plays = ParseCount(value(), 0, MaxGifPlays);
      if (!plays) Usage("--loop takes how often the animation plays, 0 (for ever) to 65536");
    } else if (arg == "--scale") {
      auto factor = ParseCount(value(), 1, MaxGifScale);
      if (!factor) Usage("--scale takes 1 to 4");
      scale = *factor;
    } else {
      Usage("unknown argument " + arg);
    }
  }
  if (!keys.empty() && !matrices.empty()) Usage("--keys and --matrix cannot be used together");
  if ((keys.empty() && matrices.empty()) || out.empty())
    Usage("--keys or --matrix, and --out, are required");
  if (plays && !gif) Usage("--loop is for --gif");
  // Asked before the output folder is made, so a build without GIFs leaves no folder behind.
  if (gif && !GifSupported()) {
    std::cerr << "matrix-plane-replay: this build has no GIF support (it was built without "
                 "giflib)\n";
    return 2;
  }
  SetDriverBaseDirectory(
      fs::absolute(driver_dir.empty() ? OwnDirectory() : fs::path(driver_dir)).string());
  // Installed, the driver is not beside the tool; a --driver-dir given is the only place looked in.
  if (driver_dir.empty()) SetDriverFallbackDirectory(InstalledDataDirectory());

  std::error_code error;
  fs::create_directories(out, error);
  if (error) Usage("cannot create " + out + ": " + error.message());

  auto owned = std::make_unique<ScriptedDevice>(options);
  // Kept because owned is given away below, while the callbacks and the code after the run still
  // use the device.
  ScriptedDevice& device = *owned;
  if (!keys.empty()) {
    LoadScript(device, keys);
  } else {
    for (const auto& entries : matrices) AddMatrixKeys(device, entries);
    // After the last matrix come two rows of zeros, without the blank that AddMatrixKeys adds.
    device.AddText("0 0\r");
    device.AddText("0 0\r");
  }

  int displays = 0;
  // Each call saves one display: the icons, then a PNG whose number counts the calls from 1. An
  // icon's name holds its size alone, so later displays use the same icon file.
  device.OnGraphicsWait = [&](const Screen& screen) {
    for (int size : icon_sizes) {
      const fs::path file = fs::path(out) / ("icon-" + std::to_string(size) + ".png");
      if (!WritePng(file.string(), size, size, IconPixels(screen, size).data(), screen.Palette))
        std::cerr << "matrix-plane-replay: cannot write " << file << "\n";
    }
    fs::path file = fs::path(out) / ("display-" + std::to_string(++displays) + ".png");
    bool written = scale == 1 ? WritePng(file.string(), screen.Width, screen.Height,
                                         screen.Pixels.data(), screen.Palette)
                              : WritePng(file.string(), screen.Width * scale, screen.Height * scale,
                                         Scaled(screen, scale).data(), screen.Palette);
    if (!written) std::cerr << "matrix-plane-replay: cannot write " << file << "\n";
  };

  // A display's animation is written when it leaves the screen, since its last picture stays
  // until then; only a display that reached its final wait (and so has its PNG) gets one.
  Recording shown;
  int recorded = 0;  // the display the recording belongs to, once its PNG is written
  // Writes the GIF of the display just ended, if it had its PNG, and clears the recording either
  // way so that the next display starts empty. With recorded back at 0, a second call writes
  // nothing.
  auto finishDisplay = [&]() {
    if (recorded > 0 && !shown.Changes.empty()) {
      fs::path file = fs::path(out) / ("display-" + std::to_string(recorded) + ".gif");
      // The current virtual time is the end of the recording, so the last picture lasts until the
      // display left the screen.
      const std::vector<uint8_t> bytes =
          EncodeGif(shown, device.VirtualMs(), scale, plays.value_or(1));
      if (bytes.empty())
        std::cerr << "matrix-plane-replay: cannot encode " << file << "\n";
      else
        WriteFile(file, std::string(bytes.begin(), bytes.end()));
    }
    ClearRecording(shown);
    recorded = 0;
  };
  if (gif) {
    device.OnPresent = [&](const Screen& screen) {
      // A text screen means that the display is gone. This comes before RecordPresent, so the new
      // screen does not get into the old animation.
      if (!screen.Graphics) finishDisplay();
      RecordPresent(shown, device.VirtualMs(), screen);
    };
    // Copied first, since the assignment below replaces the handler that the new one has to call.
    auto writePng = device.OnGraphicsWait;
    device.OnGraphicsWait = [&, writePng](const Screen& screen) {
      writePng(screen);
      // Set after writePng, which raises displays; before it, this would be the number of the
      // previous display.
      recorded = displays;
    };
  }

  std::string calls;
  // Each call is logged with the virtual time in front, so calls.log can be set against the times
  // in the keys file.
  SetServiceLog([&](const std::string& call) {
    calls += std::to_string(device.VirtualMs()) + " " + call + "\n";
  });
  CaptureProcessOutput(Capture);
  // Passes on ownership alone: the object stays where it is, so device and the callbacks set above
  // still refer to it. The callbacks are in place before the program starts.
  UseDevice(std::move(owned));

  int status;
  try {
    status = RunProgram();
  } catch (const ScriptExhausted&) {
    // Running out of keys is caught here rather than ending the tool, so the outputs below are
    // still written.
    std::cerr << "matrix-plane-replay: the program waits for a key at " << device.VirtualMs()
              << " ms and the keys file has none left\n";
    status = 2;
  }
  // The last display may still be on the screen, with no text screen after it to trigger its GIF.
  // If one did come, recorded is 0 and nothing is written.
  if (gif) finishDisplay();

  WriteFile(fs::path(out) / "screen.txt", ScreenText(TheScreen));
  WriteFile(fs::path(out) / "stdout.txt", ProcessOutput);
  WriteFile(fs::path(out) / "calls.log", calls);
  CaptureProcessOutput(nullptr);
  return status;
}
