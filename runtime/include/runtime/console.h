// Console, keyboard and clock services.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Once, first, on the device in use (the entry point chose it): finds the text colours, resets the
// keyboard state and the screen model.
void StartConsole();

void ClearScreen();

// Screen output at the cursor; on the screen when it returns.
void WriteScreen(std::string_view text);

// Keyboard line input: reads one edited line (at most 126 characters) and stores it followed by
// CR LF in buffer; returns the number of bytes stored. capacity must be at least 128.
std::size_t ReadKeyboardLine(char* buffer, std::size_t capacity);

// Keys typed for the user, as if at the keyboard (the matrices an entry point was given): each
// text's characters (UTF-8; CR is Enter) are keys, the first text's given at the first line read,
// each next one's at the first line read once every key of the one before has been read (the next
// prompt, after the display they led to). Keys typed by hand before that stay in front of them.
// Kept across StartConsole, which starts again from the first text.
void TypeAtLineStarts(std::vector<std::string> texts);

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
