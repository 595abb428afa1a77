#pragma once
// The animation table loader as the game's start-up and frame drive it.
//
// Stand-in until the animation table loader is built: no table loads.

#include <cstdint>

void gInitAnimeTables();
void gEnableAnimeTables(int32_t enabled);
// Steps the loads of the animation tables.
void gUpdateAnimeTables();
