#pragma once
// Effect library start-up and shut-down.

#include <cstdint>

struct LumetInitParams {
    uint32_t value[4];  // the effect manager's three sizes, then the start-up value
};

LumetInitParams* InitLumetParams(LumetInitParams* params);
int InitLumet(const LumetInitParams* params);
int TermLumet();
