// The one screen of the run, which the console and graphics services change and show.
#pragma once

#include "device/screen.h"

extern Screen TheScreen;

inline void MarkScreenChanged() {
  ++TheScreen.Version;
}
