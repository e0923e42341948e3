// The name a saved picture gets: matrix-plane-YYYYMMDD-HHMMSS.EXT from the local time, and
// -2, -3, ... before the extension for the second, third, ... picture of the same second.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

std::string PictureName(std::time_t when, int number, std::string_view extension);
