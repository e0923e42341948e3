// What goes to the terminal for codes written to the text screen: only codes that are safe to
// send as they are, every other one as the glyph the PC showed for it, in UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode character a code 0..255 of the screen is shown as: Latin-1 for the printable codes,
// the old PC glyphs for the control codes, '?' for the C1 range (which has no glyphs). Never a
// control character.
uint32_t GlyphFor(uint8_t code);

// Appends what to send to the terminal for text written to the text screen: CR, BS and BEL as
// they are, LF as a line feed that keeps the column, every other code as its glyph in UTF-8.
// previous is the last code sent before (for CR LF pairs); it is updated. Without escapes (a dumb
// terminal) a lone LF is sent as it is.
void AppendTextOutput(std::string_view text, uint8_t& previous, bool escapes, std::string& out);
