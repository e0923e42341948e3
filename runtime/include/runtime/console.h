// Console, keyboard and clock services.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Once, first, on the device in use (the entry point chose it): finds the text colours, resets the
// keyboard state and the screen model.
void StartConsole();

void ClearScreen();

// Screen output at the cursor; on the screen when it returns.
void WriteScreen(std::string_view text);

// Keyboard line input: reads one edited line (at most 126 characters) and stores it followed by
// CR LF in buffer; returns the number of bytes stored. capacity must be at least 128.
std::size_t ReadKeyboardLine(char* buffer, std::size_t capacity);

bool KeyWaiting();
uint8_t ReadKeyCode();
void DelayMs(uint16_t ms);
void GetTimeOfDay(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);

// Called for every DelayMs and GetTimeOfDay with a description ("DelayMs 1000",
// "GetTimeOfDay 12:00:01.50"); the replay tool logs them.
void SetServiceLog(std::function<void(const std::string& call)> log);

// For the services themselves: take what input the device has now, and show the screen if it
// changed and a frame has passed.
void PollDevice();
void PresentIfChanged(bool now);
