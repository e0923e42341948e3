/*
 * Reads the replay tool's arguments into ReplayOptions and builds its help, version and usage
 * texts. ParseReplayCommandLine takes the arguments in one pass, giving each value to a small
 * parser that returns nothing when the text is malformed or out of range; the first such failure
 * ends the parse through Refused. Rules that involve several options are checked only after the
 * pass, so options may come in any order. Times are kept as whole hundredths of a second
 * throughout.
 */
#include "replay/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "numeric/digits.h"
#include "picture/gif.h"
#include "process/arguments.h"
#include "process/printable.h"

// Set by the build, from the project's version.
#ifndef MATRIX_PLANE_VERSION
#error "MATRIX_PLANE_VERSION must be set"
#endif

namespace {

// Heads the help text and follows the problem in the usage text.
constexpr std::string_view Synopsis =
    "usage: matrix-plane-replay [--start HH:MM:SS.CC] [--adapter none] [--driver-dir DIR]\n"
    "         [--icon SIZE]... [--gif [--loop N] [--hold SECONDS]] [--scale N] [--paper]\n"
    "         (--keys FILE | --matrix \"A B C D\"...) --out DIR [--force]\n"
    "       matrix-plane-replay --help | --version\n";

// The refusal of --hold and the help text spell this limit out as 60, so they change with it.
constexpr int MaxHoldSeconds = 60;

// HH:MM:SS.CC, exactly two digits in each field.
std::optional<int32_t> ParseTimeOfDay(std::string_view text) {
  // Fixing the length and separators first keeps the digit positions read below (0, 1, 3, 4, 6, 7,
  // 9, 10) inside the text.
  if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return {};
  int fields[4];
  for (int i = 0; i < 4; ++i) {
    const int tens = DigitValue(text[static_cast<std::size_t>(3 * i)], 10);
    const int ones = DigitValue(text[static_cast<std::size_t>(3 * i + 1)], 10);
    if (tens < 0 || ones < 0) return {};
    fields[i] = tens * 10 + ones;
  }
  if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return {};
  // Hundredths since midnight: 12:00:00.00 gives 4320000, and the largest, 23:59:59.99, gives
  // 8639999, well within int32_t.
  return ((fields[0] * 60 + fields[1]) * 60 + fields[2]) * 100 + fields[3];
}

// A whole decimal number from low to high, both included; nothing for other text.
std::optional<int> ParseCount(const std::string& text, int low, int high) {
  char* stop = nullptr;
  // strtol sets errno when the number does not fit a long but does not clear it on success, so a
  // value left by an earlier call would look like a failure.
  errno = 0;
  const long value = std::strtol(text.c_str(), &stop, 10);
  // Empty text needs its own test: strtol gives 0 and stops at the terminator, which --loop would
  // take as playing for ever. The range is checked on the long, before the cast could cut it.
  if (text.empty() || *stop != '\0' || errno != 0 || value < low || value > high) return {};
  return static_cast<int>(value);
}

// Seconds from 0 to 60 as a decimal (digits, then a point and digits if any) in hundredths,
// rounded to the nearest; the GIF's delays count hundredths.
std::optional<int> ParseHoldCs(std::string_view text) {
  // Without a point, find gives npos and substr then takes the whole text as seconds.
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Digits are required on both sides of a point, so ".5" and "3." are refused.
  if (whole.empty() || (point != std::string_view::npos && fraction.empty())) return {};
  int seconds = 0;
  for (char c : whole) {
    const int digit = DigitValue(c, 10);
    if (digit < 0) return {};
    seconds = seconds * 10 + digit;
    // Tested after each digit, so a long run of digits is refused before the int can overflow.
    if (seconds > MaxHoldSeconds) return {};
  }
  int hundredths = 0;
  for (std::size_t i = 0; i < fraction.size(); ++i) {
    const int digit = DigitValue(fraction[i], 10);
    if (digit < 0) return {};
    // Two digits are kept and the third rounds; later ones are still checked to be digits. In
    // "1.995" the 99 becomes 100, which carries into the seconds below as 200 hundredths.
    if (i < 2) hundredths = hundredths * 10 + digit;
    if (i == 2 && digit >= 5) ++hundredths;
    // At 60 seconds only zeros may follow: "60.00" passes, while "60.001" is refused although it
    // would round to the limit.
    if (digit > 0 && seconds == MaxHoldSeconds) return {};
  }
  // A single digit counts tenths: "0.5" has left 5 here and must give 50.
  if (fraction.size() == 1) hundredths *= 10;
  const int cs = seconds * 100 + hundredths;
  return cs;
}

// The four entries of --matrix, as typed (words between white space); false for anything but
// four words.
bool MatrixEntries(const std::string& argument, std::array<std::string, 4>& entries) {
  const std::vector<std::string> words = BlankSeparatedWords(argument);
  // Also keeps the copy below within the four-element array.
  if (words.size() != entries.size()) return false;
  std::copy(words.begin(), words.end(), entries.begin());
  return true;
}

// Returns fresh options, so nothing parsed before the mistake reaches the caller.
ReplayOptions Refused(std::string problem) {
  ReplayOptions options;
  options.Action = ReplayAction::Usage;
  options.Problem = std::move(problem);
  return options;
}

}  // namespace

// A repeated --icon or --matrix adds to its list; for the other options that take a value, the
// last one given counts.
ReplayOptions ParseReplayCommandLine(int argc, const char* const* argv) {
  ReplayOptions options;
  // Lets the check after the loop tell a given --loop from the default; HoldCs needs no flag,
  // being empty until --hold sets it.
  bool loopGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Returns at once, so later arguments are not looked at, but a mistake before this one has
    // already been refused.
    if (arg == "--help") {
      options.Action = ReplayAction::Help;
      return options;
    }
    if (arg == "--version") {
      options.Action = ReplayAction::Version;
      return options;
    }
    // An option that takes a value must be listed here as well as in the chain below; otherwise
    // its value stays empty and the next argument is read as an option.
    const bool takesValue = arg == "--start" || arg == "--adapter" || arg == "--driver-dir" ||
                            arg == "--icon" || arg == "--keys" || arg == "--matrix" ||
                            arg == "--out" || arg == "--loop" || arg == "--hold" ||
                            arg == "--scale";
    if (takesValue && i + 1 >= argc) return Refused(arg + " needs a value");
    const std::string value = takesValue ? argv[++i] : "";
    if (arg == "--start") {
      const auto time = ParseTimeOfDay(value);
      if (!time) return Refused("--start takes HH:MM:SS.CC");
      options.StartTimeOfDay = *time;
    } else if (arg == "--adapter") {
      if (value != "none") return Refused("--adapter takes only 'none'");
      options.NoAdapter = true;
    } else if (arg == "--driver-dir") {
      options.DriverDirectory = value;
    } else if (arg == "--icon") {
      const auto pixels = ParseCount(value, 16, 1024);
      if (!pixels) return Refused("--icon takes a size of 16 to 1024 pixels");
      options.IconSizes.push_back(*pixels);
    } else if (arg == "--keys") {
      options.KeysFile = value;
    } else if (arg == "--matrix") {
      std::array<std::string, 4> entries;
      if (!MatrixEntries(value, entries))
        return Refused("--matrix takes the four entries in one argument, \"A B C D\"");
      options.Matrices.push_back(entries);
    } else if (arg == "--out") {
      options.OutDirectory = value;
    } else if (arg == "--force") {
      options.Force = true;
    } else if (arg == "--gif") {
      options.Gif = true;
    } else if (arg == "--loop") {
      const auto plays = ParseCount(value, 0, MaxGifPlays);
      // The bounds in this message are literal text, to be kept in step with MaxGifPlays.
      if (!plays)
        return Refused("--loop takes how often the animation plays, 0 (for ever) to 65536");
      options.Plays = *plays;
      loopGiven = true;
    } else if (arg == "--hold") {
      options.HoldCs = ParseHoldCs(value);
      if (!options.HoldCs) return Refused("--hold takes seconds from 0 to 60, such as 3 or 0.5");
    } else if (arg == "--scale") {
      const auto factor = ParseCount(value, 1, MaxGifScale);
      if (!factor) return Refused("--scale takes 1 to 4");
      options.Scale = *factor;
    } else if (arg == "--paper") {
      options.Paper = true;
    } else {
      return Refused("unknown argument " + arg);
    }
  }
  if (!options.KeysFile.empty() && !options.Matrices.empty())
    return Refused("--keys and --matrix cannot be used together");
  // An empty value, as in --out "", counts as not given.
  if ((options.KeysFile.empty() && options.Matrices.empty()) || options.OutDirectory.empty())
    return Refused("--keys or --matrix, and --out, are required");
  if (loopGiven && !options.Gif) return Refused("--loop is for --gif");
  if (options.HoldCs && !options.Gif) return Refused("--hold is for --gif");
  return options;
}

std::string ReplayHelpText() {
  return std::string(Synopsis) +
         "\n"
         "Runs matrix-plane on scripted keys in virtual time and writes what it showed into\n"
         "DIR: display-K.png and display-K.txt (the display in words) for each display,\n"
         "screen.txt, stdout.txt and calls.log.\n"
         "\n"
         "  --start HH:MM:SS.CC  the local time at the start (default 12:00:00.00)\n"
         "  --adapter none       no graphics adapter is found\n"
         "  --driver-dir DIR     where the graphics driver is looked for\n"
         "  --icon SIZE          also icon-SIZE.png, the middle of each display (16 to 1024)\n"
         "  --keys FILE          the keys to type, one event a line: [@SECONDS] text CHARS,\n"
         "                       [@SECONDS] key SCAN, [@SECONDS] break\n"
         "  --matrix \"A B C D\"   instead of a keys file: one display of that matrix "
         "(repeatable)\n"
         "  --out DIR            where the outputs go (created when missing)\n"
         "  --force              replace the outputs of an earlier run in DIR\n"
         "  --gif                also display-K.gif, the display as an animation\n"
         "  --loop N             the GIF plays N times, 0 for ever (default 1)\n"
         "  --hold SECONDS       the GIF holds the finished picture so long (0 to 60; default\n"
         "                       3 when the display was left at once, else as long as it stayed)\n"
         "  --scale N            every pixel as N x N pixels (1 to 4)\n"
         "  --paper              dark on white, for print\n"
         "  --help, --version    this text, the tool's version\n"
         "\n"
         "Exit status: the program's own (0, 1, 106, 255), 2 for a wrong command line or keys\n"
         "file or when the keys ran out, 3 when an output could not be written.\n";
}

std::string ReplayVersionText() {
  return "matrix-plane-replay " MATRIX_PLANE_VERSION "\n";
}

// Refused gets the user's argument raw, as in "unknown argument", so Printable is applied here to
// the whole problem.
std::string ReplayUsageText(const std::string& problem) {
  return "matrix-plane-replay: " + Printable(problem) + "\n" + std::string(Synopsis) +
         "Try 'matrix-plane-replay --help' for more.\n";
}
