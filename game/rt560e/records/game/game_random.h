#pragma once
// The game's two random generators, the only random sources of its rules.
//
// gRand mixes the microsecond clock into its state for ordinary randomness;
// gRandFixed is fully determined by its seed, for draws that must repeat.
// Each rule fixes the order of its draws, and that order is part of its
// behaviour. Main thread only.

#include <cstdint>

// 0 .. |n| - 1; 0 when n is 0 (the state still advances).
int32_t gRand(int32_t n);
void gSeedRand(uint32_t seed);
// 0 .. n - 1; 0 when n is 0.
uint32_t gRandFixed(uint32_t n);
void gSeedRandFixed(uint32_t seed);
// One clock-mixed step: 0 .. n - 1; 0 when n is 0 (nothing advances).
uint32_t gRandClock(uint32_t n);
// One fixed step: 0 .. n - 1; 0 when n is 0 (the state still advances).
uint32_t gRandFixedStep(uint32_t n);

// The clock gRand and gRandClock mix in, in microseconds: the presentation
// layer's clock, or another (a test's); null restores the presentation
// layer's.
using RandClock = int64_t (*)();
void gSetRandClock(RandClock clock);

// Starts a run's random numbers, both generators and the C library's: from
// the clock's microseconds, or, while an input script is in force
// (platform/input/input_script.h), from the script's seed, and the clock
// gRand mixes in becomes the script's frame clock, so that a scripted run
// draws the same numbers each time.
void gSeedRandForRun(int64_t clockMicroseconds);

// The generators' state words, for a test that starts them from a known
// state.
struct stcRandState {
    uint64_t clockState;    // chained state of gRand and gRandClock
    uint64_t clockPart[3];  // gRand's three components
    uint64_t clockTurn;     // 0-2: gRand's place in its rotation
    uint64_t fixedState;    // chained state of gRandFixed and gRandFixedStep
    uint64_t fixedPart[3];
    uint64_t fixedTurn;
};
stcRandState gGetRandState();
void gSetRandState(const stcRandState& state);

// A test's hold on gRand: while a script is set, gRand notes every range it
// is asked for and answers the script's values in turn (each reduced to the
// range as a draw is), then the generator's own once the values run out.
// The generator's state advances as in play either way.
struct stcRandScript {
    static constexpr int32_t kAskedCapacity = 64;

    const int32_t* values = nullptr;
    int32_t count = 0;
    int32_t used = 0;               // values answered so far
    int32_t asked[kAskedCapacity];  // the ranges asked, in order (the first 64)
    int32_t askedCount = 0;         // every range asked, also beyond 64
};
// Null ends the script.
void gSetRandScript(stcRandScript* script);
