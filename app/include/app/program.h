#pragma once

#include <cstdint>

#include "visual/matrix.h"

// The whole program on the device in use; returns its exit status.
int RunProgram();

// Starts every service the program uses (console, graphics, stopwatch, number reader), or puts
// them back as at start: the program, the tests and the benchmarks all start so. The console
// start-up opens the default device unless one is in use.
void StartServices();

bool ReadMatrix(Matrix& m);
void ShowTransformation(Matrix m);

// Ends the statement at location: flush and the I/O check (run-time error on a pending code).
void CheckIo(uint16_t segment, uint16_t offset);
