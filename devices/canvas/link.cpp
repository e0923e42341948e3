/*
 * Decodes a fragment's percent escapes and checks the result as UTF-8, then splits it at
 * semicolons into groups and at commas into tokens. One bad escape, group or token refuses the
 * whole fragment, so no partial list comes out. The note for a refused fragment quotes the raw
 * text, still escaped.
 */
#include "canvas/link.h"

#include <cstddef>

#include "device/utf8.h"
#include "numeric/digits.h"

namespace {

// %XX escapes decoded, as decodeURIComponent does: a stray '%' or bytes that are not UTF-8 make
// the whole fragment unreadable.
std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two characters must follow the '%'. A bad first digit makes low negative too, so one test
    // covers both. %2C gives 2 * 16 + 12 = 44, a comma, which later separates tokens like a plain
    // one.
    const int high = i + 2 < text.size() ? DigitValue(text[i + 1], 16) : -1;
    const int low = high >= 0 ? DigitValue(text[i + 2], 16) : -1;
    if (low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  char32_t c = 0;
  for (std::size_t at = 0; at < out.size();)
    if (!DecodeUtf8(out, at, c)) return std::nullopt;
  return out;
}

// What JavaScript's \s matches: a token holds none of it.
bool IsSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f ||
         c == 0x3000 || c == 0xfeff;
}

bool IsToken(std::string_view text) {
  if (text.empty()) return false;
  char32_t c = 0;
  // Unescaped has checked the UTF-8, so decoding stops only at the end.
  for (std::size_t at = 0; DecodeUtf8(text, at, c);)
    if (IsSpace(c)) return false;
  return true;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find(separator, at);
    // Empty parts are kept: a trailing ';' gives an empty last group, which fails the count of
    // four.
    parts.push_back(text.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return parts;
    at = end + 1;
  }
}

}  // namespace

std::optional<std::vector<std::string>> LinkedMatrices(std::string_view fragment) {
  std::vector<std::string> matrices;
  // Split would give one empty group here, and the fragment would be refused.
  if (fragment.empty()) return matrices;
  const std::optional<std::string> text = Unescaped(fragment);
  if (!text) return std::nullopt;
  for (std::string_view group : Split(*text, ';')) {
    const std::vector<std::string_view> t = Split(group, ',');
    if (t.size() != 4) return std::nullopt;
    for (std::string_view token : t)
      if (!IsToken(token)) return std::nullopt;
    std::string keys;
    for (std::size_t i = 0; i < 4; ++i) {
      keys += t[i];
      keys += i % 2 == 0 ? ' ' : '\r';
    }
    matrices.push_back(std::move(keys));
  }
  return matrices;
}

std::string RefusedLinkNote(std::string_view fragment) {
  // Shown as it stands in the address, cut to a length that fits a line (not inside a character).
  std::size_t cut = 0;
  char32_t c = 0;
  // Counts undecoded characters: %20 takes three of the sixty.
  for (std::size_t at = 0, count = 0; count < 60 && at < fragment.size(); ++count) {
    DecodeUtf8(fragment, at, c);
    cut = at;
  }
  return "The link\xe2\x80\x99s #" + std::string(fragment.substr(0, cut)) +
         " is not four numbers separated by commas (or several such groups separated by "
         "semicolons); nothing was typed.";
}
