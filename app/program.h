#pragma once

#include <cstdint>

#include "app/matrix.h"

// The whole program on the device in use; returns its exit status.
int RunProgram();

bool ReadMatrix(Matrix& m);
void ShowTransformation(Matrix m);

// Ends the statement at location: flush and the I/O check (run-time error on a pending code).
void CheckIo(uint16_t segment, uint16_t offset);
