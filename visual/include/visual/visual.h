// The graphics display of one matrix: world window, static scene and the animated trace.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "numeric/extended.h"
#include "numeric/real48.h"
#include "visual/matrix.h"

// The window [-10, 10] x [-10, 10] stretched over the screen. A value whose rounded screen
// coordinate leaves the 16-bit range saturates to -32768 or 32767 (NaN gives -32768), which is off
// every screen (a driver's modes are at most 4096 pixels a side): a point mapped so is clipped,
// never wrapped onto the screen.
int16_t WorldToScreenX(double x);
int16_t WorldToScreenY(double y);
// The rounded screen coordinate before it is narrowed, for a given screen extent: a line between
// two mapped points needs it, since a saturated end would change its slope.
Extended ScreenValueX(Extended x, int16_t maxX);
Extended ScreenValueY(Extended y, int16_t maxY);
// SetPixel at the point's screen coordinates in the largest colour.
void PlotWorldPoint(double x, double y);

void DrawAxes();
std::string FormatEntry(double entry);  // at most 5 characters
void DrawEntries(Matrix m);
// A segment whose screen coordinates would leave 16 bits is clipped in world coordinates first,
// so only its visible part is drawn; the label is left out when its position does not fit.
void DrawColumnVector(std::string_view label, double x1, double y1, double x2, double y2);

void Visualise(Matrix m);
void WaitForKey();
// The milliseconds to sleep at a pacing check. A negative elapsed reading (the clock passed
// midnight) counts as the next day's; the result never exceeds what is left of the ten-second
// schedule, nor 10000.
int16_t PacingDelay(Real48 target, Real48 elapsed);
