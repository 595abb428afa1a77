#pragma once
// The shared frame gate: one counter for every caller, so that screens which
// wait on it open together. Main thread only.

#include <cstdint>

// False while the counter is below n (the counter advances), else the
// counter returns to 0 and the answer is true: true on every (n + 1)-th call.
bool gFrameGate(int32_t n);
// The counter back to 0 (a new run of the program or of a test).
void gResetFrameGate();
