// Graphics screen services.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int16_t GrOk = 0;
constexpr int16_t GrNotDetected = -2;
constexpr int16_t GrFileNotFound = -3;
constexpr int16_t GrInvalidDriver = -4;
constexpr int16_t GrNoLoadMem = -5;

// Once at start-up, before the other operations; changes nothing on the screen.
void StartGraphics();

void InitGraph(int16_t& driver, int16_t& mode, std::string_view path);
// Where an installed program keeps its driver file: looked in after the path and the bare name have
// both failed, so a driver file in the current directory still wins. "" (the default) for none.
void SetDriverFallbackDirectory(std::string directory);
int16_t GraphStatus();
void RestoreTextMode();
int16_t ScreenMaxX();
int16_t ScreenMaxY();
uint16_t MaxColour();
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void SetPixel(int16_t x, int16_t y, uint16_t colour);
void DrawText(int16_t x, int16_t y, std::string_view text);
