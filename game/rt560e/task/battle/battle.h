#pragma once
// The battle as the task table and the frame step reach it.
//
// Stand-in until the battle is built: the task does nothing.

#include <cstdint>

// Task entry of TASK_BATTLE.
void BattleTask(int32_t firstCall);
// Per-frame hook; works only while TASK_BATTLE is current and the battle is
// in one of its sub-modes 6, 7 or 9.
void gBattleFrameHook();
