// Reading reals from standard input: the 128-byte line buffer filled by the keyboard line input,
// and the pending I/O error of the statement being run.
#pragma once

#include <cstddef>
#include <cstdint>

extern uint16_t PendingIoError;

// Reads one real; on a malformed token sets PendingIoError to 106 and gives 0.0. While an error
// is pending, gives 0.0 without reading.
double ReadReal();

// Empties the line buffer and clears the pending error (program start).
void ResetNumberReader();

// Where lines come from; the keyboard line input unless a test sets another (nullptr: the keyboard
// again). A source returns the number of bytes stored, at most capacity (128).
using LineSource = std::size_t (*)(char* buffer, std::size_t capacity);
void SetLineSource(LineSource source);
