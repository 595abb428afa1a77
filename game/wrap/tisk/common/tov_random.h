#pragma once
// The presentation layer's random numbers: one 64-bit linear congruential
// state (multiplier 214013, increment 2531011, full 64-bit arithmetic) whose
// outputs are the high 32 bits of each new state. Setting the state replays
// its sequence. Main thread only.

#include <cstdint>

// 1 at program start.
extern uint64_t g_TovRandState;

// 0 for n = 0 without advancing; else the next output mod n.
uint32_t tovRand(uint32_t n);
// The next output.
uint32_t tovRandNext();
// lo + (hi - lo) x output x 2^-32, the product in single precision; rounding
// may carry it to hi.
float tovRandRange(float lo, float hi);
uint64_t tovGetRandState();
void tovSetRandState(uint64_t state);
