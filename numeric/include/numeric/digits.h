// The value of one digit in a base up to 16, for everything that reads numbers from text (the
// conversion of the program's numbers, the replay tool's keys file, a link's percent escapes).
#pragma once

// c's value as a digit of base (both cases for the letters); -1 when it is not one.
constexpr int DigitValue(char c, int base) {
  int digit = -1;
  if (c >= '0' && c <= '9') {
    digit = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    digit = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    digit = c - 'A' + 10;
  }
  return digit < base ? digit : -1;
}
