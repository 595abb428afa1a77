/*
 * Draws the cabinet's link lines as plain rectangles and does nothing for a unit's attached
 * animation.
 */
#include "game/rt560e/task/basefield/hH_standins.h"

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/basefield/base_field.h"

void gDropUnitAttachedAnimation(clsCharacter*) {}

void gDrawLinkSpriteH(int32_t x, int32_t y, uint32_t depth, int32_t length) {
    // Starting one pixel up centres the line on y: for y 263 it covers rows 262 and 263. The
    // vertical line does the same in x.
    gDrawRect(x, y - 1, depth, length, 2, g_UiColorBase, 7);
}

void gDrawLinkSpriteV(int32_t x, int32_t y, uint32_t depth, int32_t length) {
    gDrawRect(x - 1, y, depth, 2, length, g_UiColorBase, 7);
}
