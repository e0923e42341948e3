#pragma once

#include <cstdint>
#include <functional>

#include "visual/matrix.h"

// The whole program on the device in use; returns its exit status.
int RunProgram();

// Starts every service the program uses (console, graphics, stopwatch, number reader), or puts
// them back as at start: the program, the tests and the benchmarks all start so, on the device
// their entry point put in use.
void StartServices();

// Called with the matrix of each display, as the program holds it, when the display starts (the
// graphics screen is up, nothing drawn yet); nullptr stops it. An entry point passes it on to
// whatever describes the displays.
void WatchDisplays(std::function<void(const Matrix& m)> watcher);

bool ReadMatrix(Matrix& m);
void ShowTransformation(Matrix m);

// Ends the statement at location: flush and the I/O check (run-time error on a pending code).
void CheckIo(uint16_t segment, uint16_t offset);
