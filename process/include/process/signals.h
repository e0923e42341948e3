// The signals the program handles, all in one table, and how they are held back at the end.
#pragma once

#include <span>

enum class SignalRole : unsigned char {
  Break,     // Ctrl-Break
  Resize,    // the terminal changed its size
  Stop,      // job control: stop, the terminal given back first
  Continue,  // resumed after a stop: take the terminal back and show the screen again
  End,       // sent by others, ends the process by default: the terminal first, then that end
  Fault,     // raised by a fault of the program itself: the terminal first, then the default
};

struct HandledSignal {
  int Number;
  SignalRole Role;
};

// Every signal the program handles, the real-time ones included.
std::span<const HandledSignal> HandledSignals();

// Once the program has decided how it ends: from here on no signal sent from outside (a storm of
// Ctrl-Breaks, a late SIGTERM) can run a handler again or change the exit status. Faults still
// end the process as they would.
void HoldSignalsUntilExit();
