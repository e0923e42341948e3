// The page's link as the matrices it types: its fragment (after '#', percent escapes as the
// browser leaves them) holds one matrix, four tokens separated by commas (#1,2,-1,0.5), or several
// separated by semicolons (#1,0,0,1;0,-1,1,0;1,1,0,1).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Each matrix as the keys that type it, two rows each ending with Enter ("1 2\r-1 0.5\r"); none
// for an empty fragment; nullopt when the fragment is not a list of groups of four tokens (a
// token is anything but whitespace, commas and semicolons: a malformed number is typed as it is).
std::optional<std::vector<std::string>> LinkedMatrices(std::string_view fragment);

// The note under the picture for a fragment LinkedMatrices refuses (one line).
std::string RefusedLinkNote(std::string_view fragment);
