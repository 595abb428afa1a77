/*
 * Routes two map-editor calls through hooks that start null; until one is set, its call answers
 * 8800 or does nothing.
 */
#include "game/rt560e/game/mapedit/map_edit.h"

int32_t (*g_MarkMapEditShopClassHook)(int32_t) = nullptr;
void (*g_MapEditSelectVariantHook)(int32_t) = nullptr;

int32_t gMarkMapEditShopClass(int32_t classId) {
    return g_MarkMapEditShopClassHook != nullptr ? g_MarkMapEditShopClassHook(classId) : 8800;
}

void gMapEditSelectVariant(int32_t variant) {
    if (g_MapEditSelectVariantHook != nullptr) g_MapEditSelectVariantHook(variant);
}
