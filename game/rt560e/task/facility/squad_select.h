#pragma once
// The squad selection (task 57) and what the battle runs of squad mode: the
// start of a squad battle and the write-back of the copies after one. The
// squad object and its lists: game/rt560e/game/gamefuncs/squad.h. Main
// thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/task/entry/facility_entry.h"

struct stcSquad;

// The game work's second battle start byte, which the squad's start clears.
// No rule places it, so it takes the first byte of the squad's block of the
// first reserve.
inline constexpr size_t kSquadSecondStartAt = 26624;
static_assert(kSquadSecondStartAt < sizeof(g_GameWork.reserveA));
inline uint8_t& g_SecondBattleStartByte = g_GameWork.reserveA[kSquadSecondStartAt];

// The start of the squad's battle: deployed count 0, the chosen stage's map
// record current, game flag 2201 cleared, the second battle start byte 0,
// the field reset; the copies healed to full, their pair lists cleared,
// relations reset, leader byte and slots set, side 3 and the squad flag
// (which the battle's defeat test counts) set; start kind 0, event script
// 11, state 12.
void gSquadStart(stcSquad* squad);
