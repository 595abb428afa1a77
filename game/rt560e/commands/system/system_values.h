#pragma once
// Values the system calls keep that no record of a lower layer holds: the
// map tint fade, the map's edit byte and the battle's two scripted
// counters. Main thread only.

#include <cstdint>

struct stcVec4Fade;

// The map tint: the first of the six shared fades the frame step advances
// (game_work.h, g_SharedFades). Its current values (colour units, 128 full)
// colour the map gimmicks when a script tints the map.
stcVec4Fade& gMapTintFade();

// The map's edit byte: the scripts that load or clear the editing map set it
// back to 0.
extern uint8_t g_MapEditByte;

// Two counters event scripts keep over a battle; the tutorial map's call
// clears them.
extern int32_t g_BattleScriptedCounters[2];
