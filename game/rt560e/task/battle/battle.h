#pragma once
// The battle screen, screen task 6. BattleTask owns only the order of one
// frame's work: the set-up on the first frame, the camera's ease to its
// focus, the list of units on the cursor's cell (button 5 cycles them), the
// team recount, the pirate music, the handler of the current battle phase
// (battle/battle_work.h), the follow-ups of an idle field and the scene
// update. gBattleFrameHook, called by the game frame beside the task, draws
// the battle's overlays. Main thread only.

#include <cstdint>

#include "game/rt560e/game/battle/field/geo_chain.h"
#include "game/rt560e/task/battle/battle_task_state.h"

// Task entry of TASK_BATTLE: frame is 0 on the first call after the task
// became current, non-zero afterwards.
void BattleTask(int32_t frame);
// Works only while task 6 is current and the last requested task is 6, 7
// or 9: the caption window, the bonus gauge window, the markers, then the
// map, the ship, the item symbols and the map layers.
void gBattleFrameHook();

// The event actor (0-63) whose place the bonus gauge window follows while
// game flag 3660 is set; -1 none, and none at every battle start. Script
// system calls 190 and 191 set and clear it.
extern int16_t g_BattleTrackedActor;

// The geo events queued for an idle field and the geo step state: in panel
// mode (g_GeoBlockMode 0) a queued event starts the panel chain (phase 150),
// in block mode 1 the block clearing (151, then the unit wait 180 and the
// cell scripts 190).
// (g_GeoEventCount, g_GeoEventPos, g_GeoStepState, g_GeoBlockMode:
// battle/field/geo_chain.h)

