/*
 * Returns a unit's attached animation player to its pool and draws the plain link lines.
 */
#include "game/rt560e/screens/basefield/base_field_parts.h"

#include "anm/tovanm.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/kit/system/window_kit.h"

void gDropUnitAttachedAnimation(clsCharacter* unit) {
    if (unit == nullptr) return;
    if (unit->mIconPlayer != nullptr) anmReleasePlayManager(unit->mIconPlayer);
    // Cleared after the release, so a second drop does not release the same player twice.
    unit->mIconPlayer = nullptr;
    unit->mIconByte = 0;
}

void gDrawLinkSpriteH(int32_t x, int32_t y, uint32_t depth, int32_t length) {
    gDrawRect(x, y - 1, depth, length, 2, g_UiColorBase, 7);
}

void gDrawLinkSpriteV(int32_t x, int32_t y, uint32_t depth, int32_t length) {
    gDrawRect(x - 1, y, depth, 2, length, g_UiColorBase, 7);
}
