#pragma once
// The preview panels that show a character as it would be before the player
// commits: a character with an item put into one of its slots (a facility
// screen's panel) and, in battle, the partner after a combination with the
// acting unit (clsCharacter::mDrawCombinationPreview, unit/chara_unit.h).
// Both work on copies. Main thread only.

#include <cstdint>

struct stcCharaRecord;

// One frame of the panel of `changed` against `current` (slot 0-3 holds the
// new item); 1 on cancel (input consumed, sound 3), else 0.
int32_t gEquipPreviewScreen(int32_t mode, const stcCharaRecord* current, const stcCharaRecord* changed, int32_t slot);
