#pragma once
// What the battle item commands need of work that is not built yet, in the
// least form they use. Main thread only.

#include <cstdint>

// The field menu's return flag, cleared when a floor item is used.
// Stand-in until the field menu's return flag is built: a byte of its own.
extern uint8_t g_FieldMenuReturnFlag;
void gClearFieldMenuReturnFlag();
