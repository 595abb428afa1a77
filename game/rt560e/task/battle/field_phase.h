#pragma once
// Phase 0 of the battle, the field phase: the resting state of the player's
// turn. The cursor roams by pad, keys and mouse drag; the camera turns; the
// cursor jumps from unit to unit; a unit is turned in place, decided on
// (its command menu, or an enemy's reach), undone, or picked with the mouse
// and dropped on a cell (a move order); the base panel opens the base list;
// button 9 opens the battle menu. The battle task calls gBattleField once a
// frame while phase 0 is current, after it has set cursorUnit to the unit
// under the cursor. Main thread only.

#include <cstdint>

#include "game/rt560e/task/battle/battle_task_state.h"

class clsCharacter;

// Whether the pointer moved since the pick (the picked unit:
// g_FieldPickedUnit), and the latch that keeps button 14 from jumping to the
// enemies until it is let go.
extern uint8_t g_FieldPickMoved;
extern int32_t g_FieldHoldLatch;
// The battle menu's cursor values, zeroed before phase 100 is pushed.
extern int32_t g_BattleMenuValues[4];

// One frame of phase 0.
void gBattleField();

// The mouse event bits the field reads (the PC mouse's).
inline constexpr uint32_t kMouseLeftPress = 0x1;
inline constexpr uint32_t kMouseLeftHeld = 0x2;
inline constexpr uint32_t kMouseLeftRelease = 0x4;
inline constexpr uint32_t kMouseLeftClick = 0x8;
inline constexpr uint32_t kMouseRightPress = 0x400;
inline constexpr uint32_t kMouseRightClick = 0x2000;
inline constexpr uint32_t kMouseMiddlePress = 0x100000;

// Helpers the field's phases share: the cursor stopped (no velocity, no
// glide), any of the mouse bits this frame, and a left press over the
// cursor's cell (the cursor's cell itself: gFieldCellOf).
void gStopFieldCursor();
bool gFieldMouse(uint32_t bits);
bool gFieldMouseOverCursorCell();
