// A real 2x2 matrix: what the program reads and what the display shows.
#pragma once

// Indexed [row - 1][column - 1]: a11, a12, a21, a22 in memory order.
struct Matrix {
  double A[2][2];
};
