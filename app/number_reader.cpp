// Reading reals from standard input: tokens taken from the line buffer and converted by the
// floating-point run-time.
#include "app/number_reader.h"

#include <algorithm>

#include "numeric/convert_real.h"
#include "runtime/console.h"

uint16_t PendingIoError = 0;

namespace {

constexpr uint16_t InvalidNumber = 106;

// The line buffer of standard input, filled a whole line at a time.
constexpr std::size_t BufferSize = 128;
constexpr std::size_t TokenLimit = 64;  // characters of a token that count
char Buffer[BufferSize];
std::size_t BufferPos = 0;
std::size_t BufferEnd = 0;
LineSource Source = ReadKeyboardLine;

bool IsSeparator(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

double ReadReal() {
  if (PendingIoError != 0) return 0.0;
  for (;;) {
    while (BufferPos < BufferEnd && IsSeparator(Buffer[BufferPos])) ++BufferPos;
    if (BufferPos < BufferEnd) break;
    BufferEnd = std::min(Source(Buffer, BufferSize), BufferSize);
    BufferPos = 0;
  }
  const std::size_t start = BufferPos;
  while (BufferPos < BufferEnd && !IsSeparator(Buffer[BufferPos])) ++BufferPos;
  double value;
  if (!ConvertReal({Buffer + start, std::min(BufferPos - start, TokenLimit)}, value)) {
    PendingIoError = InvalidNumber;
    return 0.0;
  }
  return value;
}

void ResetNumberReader() {
  BufferPos = 0;
  BufferEnd = 0;
  PendingIoError = 0;
}

void SetLineSource(LineSource source) {
  Source = source != nullptr ? source : ReadKeyboardLine;
}
