// What a command-line argument holds: --matrix "A B C D" is its words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The words of text, split at blanks (space, tab, and the line and page ends).
std::vector<std::string> BlankSeparatedWords(std::string_view text);
