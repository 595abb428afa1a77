#pragma once
// Small windows and popups several battle phases share: the floor's prize
// and captured-resident lists (phase 1004), the notices of newly unlocked
// characters, classes and features after a battle, the contested battle's
// side panel with its turns-left window and the unit HP bars in it, and the
// blinking wait notice. The popups and item lines are the PC layer's,
// reached through the battle task's hooks (task/battle/battle.h). Main
// thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/task/entry/battle_entry.h"

class clsCharacter;

void gDrawCapturedResidents(int32_t x, int32_t y);
void gDrawFloorPrizes(int32_t x, int32_t y);
// Queue the unlock notices starting `delay` frames from now; both 0. The
// twin refreshes only the new-class list, uses 356 wide feature popups and
// runs no trophy check.
int32_t gShowUnlockNotices(int32_t delay);
int32_t gShowUnlockNoticesAlt(int32_t delay);
// Mode 0 adds the turns-left window.
void gDrawSidePanel(int32_t mode);
void gDrawUnitHpBar(const clsCharacter* unit, int32_t x, int32_t y);
// The HP bar's gauge colour table: six gradients by the unit's gauge colour
// index (its side), each two colours (top, then bottom; R, G, B, A with 128
// full): 0 the player's side blue, 1 the enemies red, 2 the third side
// gold, 3 the fourth side green, 4 violet, 5 grey. An index outside 0-5
// takes row 0.
inline constexpr int32_t kHpBarGradientRows = 6;
// The AI type icon beside an enemy's class icon: for the AI types 1, 2, 3,
// 6, 7, 13, 15, 18, 22, 23, 24, 26, 27 and 99 a plain 28 x 20 dark plate at
// (x, y) with the type's number on it; nothing for other values.
void gDrawAiTypeIcon(int32_t x, int32_t y, int32_t aiType);
const int32_t* gHpBarGradient(int32_t index);
void gDrawWaitNotice();

