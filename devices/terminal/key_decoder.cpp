#include "terminal/key_decoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "device/keys.h"
#include "device/utf8.h"

namespace {

constexpr uint8_t EscapeCode = 0x1b;

InputEvent Key(uint8_t code) {
  return {InputKind::Key, code, 0};
}

// The keys of the final byte shared by ESC [ x and ESC O x; PcKey::Count for none.
PcKey CursorKey(uint8_t final) {
  switch (final) {
    case 'A':
      return PcKey::Up;
    case 'B':
      return PcKey::Down;
    case 'C':
      return PcKey::Right;
    case 'D':
      return PcKey::Left;
    case 'H':
      return PcKey::Home;
    case 'F':
      return PcKey::End;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<PcKey>(static_cast<int>(PcKey::F1) + (final - 'P'));
    default:
      return PcKey::Count;
  }
}

// ESC [ n ~ as the VT220 and xterm number their editing and function keys.
PcKey TildeKey(int n) {
  constexpr PcKey None = PcKey::Count;
  constexpr PcKey Keys[] = {None,
                            PcKey::Home,
                            PcKey::Insert,
                            PcKey::Delete,
                            PcKey::End,
                            PcKey::PageUp,
                            PcKey::PageDown,
                            PcKey::Home,
                            PcKey::End,
                            None,
                            None,
                            PcKey::F1,
                            PcKey::F2,
                            PcKey::F3,
                            PcKey::F4,
                            PcKey::F5,
                            None,
                            PcKey::F6,
                            PcKey::F7,
                            PcKey::F8,
                            PcKey::F9,
                            PcKey::F10,
                            None,
                            PcKey::F11,
                            PcKey::F12};
  return n >= 0 && n < static_cast<int>(std::size(Keys)) ? Keys[n] : None;
}

// xterm's modifier parameter is 1 plus Shift 1, Alt 2, Ctrl 4, Meta 8.
unsigned Modifiers(int parameter) {
  const int held = parameter > 1 ? parameter - 1 : 0;
  return ((held & 1) ? KeyShift : 0u) | ((held & (2 | 8)) ? KeyAlt : 0u) |
         ((held & 4) ? KeyCtrl : 0u);
}

void PushKey(PcKey key, unsigned modifiers, std::vector<InputEvent>& out) {
  InputEvent event;
  if (key != PcKey::Count && PcKeyCode(key, modifiers, event)) out.push_back(event);
}

// The numbers of a parameter string "n;m" (0 where absent).
void ParseParameters(std::string_view text, int& first, int& second) {
  first = second = 0;
  int* at = &first;
  for (char c : text) {
    if (c == ';') {
      if (at == &second) return;
      at = &second;
    } else if (c >= '0' && c <= '9' && *at < 1000) {
      *at = *at * 10 + (c - '0');
    }
  }
}

}  // namespace

void KeyDecoder::Feed(uint8_t byte, std::vector<InputEvent>& out) {
  bool taken = false;
  switch (State) {
    case Ground:
      break;
    case Escape:
      taken = AfterEscape(byte, out);
      break;
    case Csi:
      taken = InCsi(byte, out);
      break;
    case Ss3:
      taken = InSs3(byte, out);
      break;
    case LinuxFunction:
      taken = InLinuxFunction(byte, out);
      break;
    case Utf8:
      taken = InUtf8(byte, out);
      break;
  }
  if (!taken) Start(byte, out);
}

bool KeyDecoder::AfterEscape(uint8_t byte, std::vector<InputEvent>& out) {
  if (byte == '[' || byte == 'O') {
    State = byte == '[' ? Csi : Ss3;
    Sequence.assign(1, static_cast<char>(byte));
    return true;
  }
  State = Ground;
  if (AltKey(byte, out)) return true;
  out.push_back(Key(EscapeCode));  // Esc, then the byte on its own
  return false;
}

bool KeyDecoder::InCsi(uint8_t byte, std::vector<InputEvent>& out) {
  if (byte >= 0x20 && byte <= 0x3f) {
    if (Sequence.size() < 32) Sequence += static_cast<char>(byte);
    return true;
  }
  State = Ground;
  if (byte < 0x40 || byte > 0x7e) return false;  // a broken sequence is dropped
  if (byte == '[' && Sequence == "[") {          // the Linux console's ESC [ [ A..E for F1..F5
    State = LinuxFunction;
    return true;
  }
  Finish(byte, out);
  return true;
}

bool KeyDecoder::InSs3(uint8_t byte, std::vector<InputEvent>& out) {
  if ((byte >= '0' && byte <= '9') || byte == ';') {  // modifiers some terminals add
    if (Sequence.size() < 32) Sequence += static_cast<char>(byte);
    return true;
  }
  State = Ground;
  if (byte < 0x40 || byte > 0x7e) return false;
  int first = 0, second = 0;
  ParseParameters(std::string_view(Sequence).substr(1), first, second);
  PushKey(CursorKey(byte), Modifiers(second != 0 ? second : first), out);
  return true;
}

bool KeyDecoder::InLinuxFunction(uint8_t byte, std::vector<InputEvent>& out) {
  State = Ground;
  if (byte >= 'A' && byte <= 'E') {
    PushKey(static_cast<PcKey>(static_cast<int>(PcKey::F1) + (byte - 'A')), 0, out);
    return true;
  }
  return byte >= 0x40 && byte <= 0x7e;
}

bool KeyDecoder::InUtf8(uint8_t byte, std::vector<InputEvent>& out) {
  if ((byte & 0xc0) != 0x80) {
    State = Ground;  // a cut-off character is dropped
    return false;
  }
  Utf8Bytes[Utf8Have++] = static_cast<char>(byte);
  if (Utf8Have < Utf8SequenceLength(static_cast<uint8_t>(Utf8Bytes[0]))) return true;
  State = Ground;
  std::size_t pos = 0;
  char32_t codePoint = 0;
  uint8_t code = 0;
  if (DecodeUtf8(std::string_view(Utf8Bytes, static_cast<std::size_t>(Utf8Have)), pos, codePoint) &&
      TypedTextCode(codePoint, code) && !Utf8WithAlt)
    out.push_back(Key(code));
  return true;
}

void KeyDecoder::Start(uint8_t byte, std::vector<InputEvent>& out) {
  if (byte == EscapeCode) {
    State = Escape;
    Sequence.clear();
  } else if (byte == 3) {
    out.push_back({InputKind::Break, 0, 0});  // Ctrl-C stands for Ctrl-Break here
  } else if (byte == 127) {
    out.push_back(Key(8));
  } else if (byte == 0) {
    PushKey(PcKey::Digit2, KeyCtrl, out);  // Ctrl-@
  } else if (byte < 0x80) {
    out.push_back(Key(byte));
  } else if (Utf8SequenceLength(byte) > 1) {
    StartUtf8(byte, false);
  }
  // Stray continuation bytes and invalid leads are ignored.
}

void KeyDecoder::Finish(uint8_t final, std::vector<InputEvent>& out) {
  std::string_view params = std::string_view(Sequence).substr(1);
  // Private reports (mouse, focus) and anything with intermediates are no keys.
  if (!params.empty() && std::strchr("<=>?", params.front()) != nullptr) return;
  if (std::any_of(params.begin(), params.end(), [](char c) { return c >= 0x20 && c <= 0x2f; }))
    return;
  int first = 0, second = 0;
  ParseParameters(params, first, second);
  if (final == '~')
    PushKey(TildeKey(first), Modifiers(second), out);
  else if (final == 'Z')
    PushKey(PcKey::Tab, KeyShift, out);
  else
    PushKey(CursorKey(final), Modifiers(second), out);
}

void KeyDecoder::Flush(std::vector<InputEvent>& out) {
  // ESC [ and ESC O with nothing after them are Alt+[ and Alt+Shift+O.
  if ((State == Csi || State == Ss3) && Sequence.size() == 1 &&
      AltKey(static_cast<uint8_t>(Sequence[0]), out)) {
    State = Ground;
    Sequence.clear();
    return;
  }
  if (State == Escape || State == Csi || State == Ss3 || State == LinuxFunction) {
    out.push_back(Key(EscapeCode));
    for (char c : Sequence) out.push_back(Key(static_cast<uint8_t>(c)));
    if (State == LinuxFunction) out.push_back(Key('['));
  }
  State = Ground;
  Sequence.clear();
}

void KeyDecoder::StartUtf8(uint8_t lead, bool withAlt) {
  State = Utf8;
  Utf8Bytes[0] = static_cast<char>(lead);
  Utf8Have = 1;
  Utf8WithAlt = withAlt;
}

// ESC then a key's byte is that key with Alt, as terminals send Alt (or Meta) combinations. True
// when the byte was taken so (Alt with a key that has no PC code gives nothing); false for bytes
// that stand on their own after an Esc (another ESC, Ctrl-C, NUL).
bool KeyDecoder::AltKey(uint8_t byte, std::vector<InputEvent>& out) {
  PcKey key = PcKey::Count;
  unsigned modifiers = 0;
  if (byte >= 0x20 && byte < 0x7f) {
    PcKeyForCharacter(byte, key, modifiers);
  } else if (byte == 0x7f || byte == '\b') {
    key = PcKey::Backspace;
  } else if (byte == '\r') {
    key = PcKey::Enter;
  } else if (byte == '\t') {
    key = PcKey::Tab;
  } else if (byte >= 1 && byte <= 26 && byte != 3) {
    key = static_cast<PcKey>(static_cast<int>(PcKey::A) + byte - 1);  // Ctrl+Alt+letter
  } else if (byte >= 0x80) {
    if (Utf8SequenceLength(byte) > 1) StartUtf8(byte, true);
    return true;
  } else {
    return false;
  }
  PushKey(key, modifiers | KeyAlt, out);
  return true;
}
