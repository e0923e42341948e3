// Elapsed seconds since a start call, measured from the time of day.
#pragma once

#include "numeric/real48.h"

void InitStopwatch();  // not started
void StartStopwatch();
Real48 ElapsedSeconds();  // 0 before the first start; negative across midnight
