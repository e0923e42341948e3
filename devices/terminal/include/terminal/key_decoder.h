// The bytes a terminal sends for keys, turned into the PC's key events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/device.h"

// Cursor and function keys come as ESC [ ... or ESC O ... sequences, Alt with a key as ESC and the
// key's byte; a lone ESC can only be told from the start of one by time, so the caller calls Flush
// when nothing followed it for a short while.
class KeyDecoder {
 public:
  void Feed(uint8_t byte, std::vector<InputEvent>& out);
  // An escape sequence or a UTF-8 character is incomplete.
  bool Pending() const { return State != Ground; }
  // Nothing more came: a bare ESC is the Esc key, and what followed it ordinary keys.
  void Flush(std::vector<InputEvent>& out);

 private:
  enum Phase : uint8_t { Ground, Escape, Csi, Ss3, LinuxFunction, Utf8 };
  // The next byte in each phase but Ground; false when the byte ends the phase without being
  // taken, and then counts afresh.
  bool AfterEscape(uint8_t byte, std::vector<InputEvent>& out);
  bool InCsi(uint8_t byte, std::vector<InputEvent>& out);
  bool InSs3(uint8_t byte, std::vector<InputEvent>& out);
  bool InLinuxFunction(uint8_t byte, std::vector<InputEvent>& out);
  bool InUtf8(uint8_t byte, std::vector<InputEvent>& out);
  // A byte that starts afresh: a key of its own, or the start of a sequence or a character.
  void Start(uint8_t byte, std::vector<InputEvent>& out);
  void Finish(uint8_t final, std::vector<InputEvent>& out);
  bool AltKey(uint8_t byte, std::vector<InputEvent>& out);
  void StartUtf8(uint8_t lead, bool withAlt);
  Phase State = Ground;
  std::string Sequence;  // the bytes after ESC so far
  char Utf8Bytes[4] = {};
  int Utf8Have = 0;
  bool Utf8WithAlt = false;  // typed with Alt: no character
};
