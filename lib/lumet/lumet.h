#pragma once
// Effect library start-up, per-frame step and shut-down.

#include <cstdint>

struct LumetInitParams {
    uint32_t value[4];  // the effect manager's three sizes, then the start-up value
};

LumetInitParams* InitLumetParams(LumetInitParams* params);
int InitLumet(const LumetInitParams* params);
// The effect library's step of one frame, after the sound step: every loaded
// package's per-frame step, then the return of finished emitters to their
// pool (the client's draws of the last frame are done by then).
int UpdateLumet();
int TermLumet();
