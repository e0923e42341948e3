// The keyboard line input on arbitrary key sequences through the scripted device: codes 0-255,
// keys that give 0 and a scan code, and Ctrl-Break.
//
// Input: the first byte chooses how keys arrive (bit 0 set: in runs, as fast typing delivers them
// while the program is busy; clear: one key each time the program waits). Then every byte is a
// key code, except that 0 starts a pair: 0 0xFF is Ctrl-Break, 0 s a key with scan code s.
//
// Always: each line is at most 126 codes of 32 or more followed by CR LF, the cursor stays on the
// screen, and the program ends only through Ctrl-Break, with status 255. One key at a time, the
// lines must also be what a small model of the editing keys gives, as long as the copy-back keys
// (Ctrl-D, Ctrl-F), whose template rules the model leaves out, are not used.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "device/device.h"
#include "device/screen.h"
#include "process/output.h"
#include "runtime/console.h"
#include "runtime/the_screen.h"
#include "scripted/scripted.h"

namespace {

struct Key {
  enum Kind : uint8_t { Code, Scan, Break } What;
  uint8_t Value;
};

std::vector<Key> Decode(const uint8_t* data, std::size_t size) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      keys.push_back({Key::Code, data[i]});
    } else if (i + 1 < size) {
      ++i;
      keys.push_back(data[i] == 0xFF ? Key{Key::Break, 0} : Key{Key::Scan, data[i]});
    }
  }
  return keys;
}

// The lines that the keys make, and whether Ctrl-Break ends the input first.
struct Expected {
  std::vector<std::string> Lines;
  bool Break = false;
};

Expected Model(const std::vector<Key>& keys) {
  Expected out;
  std::string line;
  for (const Key& key : keys) {
    if (key.What == Key::Break) {
      out.Break = true;
      break;
    }
    if (key.What == Key::Scan) continue;
    switch (key.Value) {
      case 8:
      case 19:
        if (!line.empty()) line.pop_back();
        break;
      case 27:
      case 1:
        line.clear();
        break;
      case 13:
        out.Lines.push_back(line + "\r\n");
        line.clear();
        break;
      default:
        if (key.Value >= 32 && line.size() < 126) line.push_back(static_cast<char>(key.Value));
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool inRuns = (data[0] & 1) != 0;
  const std::vector<Key> keys = Decode(data + 1, size - 1);

  auto owned = std::make_unique<ScriptedDevice>();
  ScriptedDevice& device = *owned;
  std::string run;
  auto flush = [&] {
    if (!run.empty()) device.AddText(run);
    run.clear();
  };
  bool copyBack = false, anyBreak = false;
  for (const Key& key : keys) {
    if (key.What == Key::Code) {
      copyBack |= key.Value == 4 || key.Value == 6;
      if (inRuns) {
        run.push_back(static_cast<char>(key.Value));
      } else {
        device.AddText(std::string(1, static_cast<char>(key.Value)));
      }
      continue;
    }
    flush();
    if (key.What == Key::Break) {
      anyBreak = true;
      device.AddBreak();
    } else {
      device.AddKey(key.Value);
    }
  }
  flush();
  UseDevice(std::move(owned));
  StartConsole();

  std::vector<std::string> lines;
  bool ended = false;
  try {
    for (;;) {
      char buffer[128];
      const std::size_t length = ReadKeyboardLine(buffer, sizeof buffer);
      if (length < 2 || length > 128 || buffer[length - 2] != '\r' || buffer[length - 1] != '\n')
        std::abort();
      for (std::size_t i = 0; i + 2 < length; ++i)
        if (static_cast<uint8_t>(buffer[i]) < 32) std::abort();
      if (TheScreen.CursorRow < 0 || TheScreen.CursorRow >= TextRows ||
          TheScreen.CursorColumn < 0 || TheScreen.CursorColumn >= TextColumns)
        std::abort();
      lines.emplace_back(buffer, length);
    }
  } catch (const ScriptExhausted&) {
  } catch (const ProgramEnd& end) {
    if (end.Status != 255 || !anyBreak) std::abort();
    ended = true;
  }

  if (!inRuns && !copyBack) {
    const Expected expected = Model(keys);
    if (lines != expected.Lines || ended != expected.Break) std::abort();
  }
  CloseDevice();
  return 0;
}
