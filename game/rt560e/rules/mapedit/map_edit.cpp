/*
 * Carries calls from the game rules to the map editor through two installable function pointers;
 * while a pointer is null, its call does nothing. Marking a floor theme needs no hook: it finds
 * the theme's row in the shop table itself and records it as a game flag.
 */
#include "game/rt560e/rules/mapedit/map_edit.h"

#include "core/byte_order.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"

void (*g_MarkMapEditShopClassHook)(int32_t) = nullptr;
void (*g_MapEditSelectVariantHook)(int32_t) = nullptr;

void gMarkMapEditShopClass(int32_t classId) {
    if (g_MarkMapEditShopClassHook != nullptr) g_MarkMapEditShopClassHook(classId);
}

void gMapEditSelectVariant(int32_t variant) {
    if (g_MapEditSelectVariantHook != nullptr) g_MapEditSelectVariantHook(variant);
}

void gMarkFloorThemeSeen(int32_t set, int32_t entry) {
    // MapEditShop.dat: the id at 0, the flag number at 80, the English and
    // French offer byte at 84.
    constexpr size_t kThemeId = 0, kThemeFlagNo = 80, kThemeOfferEnFr = 84;
    constexpr int32_t kSkippedTheme = 358;
    // Halving the entry lets two neighbouring entries share a theme: set 3 with entry 2 or 3 gives
    // id 307.
    const int32_t wanted = 300 + 2 * set + entry / 2;
    if (g_MapEditShopData.mRows == nullptr || wanted < 300 || wanted > 399 || wanted == kSkippedTheme) return;
    const int32_t language = gGetOption(0);
    const bool enFr = language == 0 || language == 2;
    for (uint16_t i = 0; i < g_MapEditShopData.mCount; ++i) {
        const uint8_t* row = g_MapEditShopData.mRows[i].mBytes;
        if (Zant::Core::ReadU16(row + kThemeId) != wanted || (enFr && row[kThemeOfferEnFr] == 0)) continue;
        gSetGameFlag(2000 + static_cast<int16_t>(Zant::Core::ReadU16(row + kThemeFlagNo)));
        return;
    }
}
