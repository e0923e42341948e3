// Graphics screen services.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
// The directory the driver look-up takes as the current one, for a path that is not absolute and
// for the bare name: the replay tool's own, so that it finds the driver beside itself. "" (the
// default) for the process's current directory.
void SetDriverBaseDirectory(std::string directory);
// Where an installed program keeps its driver file: looked in after the path and the bare name have
// both failed, so a driver file in the current directory still wins. "" (the default) for none.
void SetDriverFallbackDirectory(std::string directory);
// Asked before the graphics services take memory for the driver or their work buffer: false
// refuses it, and the start fails as when memory has run out (GrNoLoadMem). Without one (the
// default) memory is always granted; the tests install one to reach that failure.
void SetGraphicsMemoryCheck(std::function<bool(std::size_t bytes)> check);
int16_t GraphStatus();
void RestoreTextMode();
int16_t ScreenMaxX();
int16_t ScreenMaxY();
uint16_t MaxColour();
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void SetPixel(int16_t x, int16_t y, uint16_t colour);
void DrawText(int16_t x, int16_t y, std::string_view text);
