// The graphics display of one matrix: world window, static scene and the animated trace.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/matrix.h"

int16_t WorldToScreenX(double x);
int16_t WorldToScreenY(double y);
void PlotWorldPoint(double x, double y);

void DrawAxes();
std::string FormatEntry(double entry);  // at most 5 characters
void DrawEntries(Matrix m);
void DrawColumnVector(std::string_view label, double x1, double y1, double x2, double y2);

void Visualise(Matrix m);
void WaitForKey();
