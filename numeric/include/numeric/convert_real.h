// Text to a real, as the 80-bit floating-point run-time converts it: a sign, digits with an
// optional point, and an optional exponent (E or e, a sign, decimal digits or $ and hexadecimal
// digits).
#pragma once

#include <string_view>

// Converts a whole token; false (and value 0.0) when it is not a valid real or lies beyond the
// double range.
bool ConvertReal(std::string_view token, double& value);
