// The text screen's rows as text, for what shows it as characters rather than pixels (the page's
// screen-reader mirror, the replay tool's screen.txt).
#pragma once

#include <string>

#include "device/screen.h"

// Row row (0 to TextRows - 1) as UTF-8, its trailing blanks removed: cells hold Latin-1 codes, and
// a control code (below 32, or 127) shows as control.
std::string TextRowUtf8(const Screen& screen, int row, char control);
