// What a matrix does to the plane, in words: the text alternative of a display, for screen
// readers, and for a picture put on a slide or a course page. The text is the same on every
// processor: it is computed in the program's own arithmetic, and its numbers are written with
// three significant digits as C's %.3g writes them.
#pragma once

#include <cstddef>
#include <string>

constexpr std::size_t ShortDescriptionLimit = 150;  // characters

// For the matrix with rows (a, b) and (c, d), its entries as the program holds them.

// One sentence: the matrix and what the unit circle becomes, for example
// "Matrix 1 2 / -1 0.5: the unit circle and its image, an ellipse."
std::string ShortDescription(double a, double b, double c, double d);

// A few sentences in a teacher's words: the column vectors; the image of the unit circle (an
// ellipse with its semi-axes and the direction of its long axis, a circle, a segment or a point);
// how areas and orientation change; the eigenvalues and the directions they keep; and what
// reaches outside the picture's window of -10 to 10. UTF-8 (the eigenvalues' "±").
std::string LongDescription(double a, double b, double c, double d);
