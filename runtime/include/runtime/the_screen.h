// The one screen of the run, which the console and graphics services change and show.
#pragma once

#include "device/screen.h"

extern Screen TheScreen;

inline void MarkScreenChanged() {
  ++TheScreen.Version;
}

// Blanks the text screen and homes the cursor, and tells the device.
void BlankTextScreen();
