/*
 * Splits text by searching alternately for a non-blank and a blank.
 */
#include "process/arguments.h"

std::vector<std::string> BlankSeparatedWords(std::string_view text) {
  constexpr std::string_view Blanks = " \t\n\v\f\r";
  std::vector<std::string> words;
  for (std::size_t at = text.find_first_not_of(Blanks); at != std::string_view::npos;
       at = text.find_first_not_of(Blanks, at)) {
    const std::size_t end = text.find_first_of(Blanks, at);
    // With no blank left, end is npos: substr takes the rest, and the next search from npos ends
    // the loop.
    words.emplace_back(text.substr(at, end == std::string_view::npos ? end : end - at));
    at = end;
  }
  return words;
}
