#pragma once
// The title and the menu screens as the task table and the frame step reach
// them.
//
// The title (TitleTask) and its reload (TitleReloadTask) are in
// game/rt560e/screens/title and game/rt560e/screens/titlereload; gEmptyTask does
// nothing.

#include <cstdint>

// The dungeon list (task 10), the event viewer (tasks 50, 51) and the name
// entry, which the task table and the other screens reach through here.
#include "game/rt560e/screens/menu/dungeon_list.h"
#include "game/rt560e/screens/menu/event_viewer.h"
#include "game/rt560e/screens/menu/name_entry.h"
// The survival-attack entry (task 43), the character-world entry (16) and
// the event-scene field (53).
#include "game/rt560e/screens/menu/chara_world_entry.h"
#include "game/rt560e/screens/menu/field_overlay.h"
#include "game/rt560e/screens/menu/survival_entry.h"

void TitleTask(int32_t firstCall);
void TitleReloadTask(int32_t firstCall);
void gEmptyTask(int32_t firstCall);
