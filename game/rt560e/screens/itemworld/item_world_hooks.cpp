/*
 * Holds the table of drawing and popup callbacks through which the item-world gate reaches its
 * widgets. The table starts as a copy of do-nothing defaults, so the gate can call through it
 * before an installer has run, and gSetItemWorldGateHooks replaces it as a whole.
 */
#include "game/rt560e/screens/itemworld/item_world_hooks.h"

namespace {

int32_t GateNoPopups() { return 0; }
void GateNoMessage(int32_t, int32_t, int32_t, const int32_t*, const char*, const char*) {}
void GateNoHelpBar(const char*, int32_t) {}
void GateNoItemName(const stcItemWork*, int32_t, int32_t, uint32_t, int32_t) {}
void GateNoPages(const stcItemWork*, int32_t, int32_t, uint32_t) {}
void GateNoPortrait(int32_t, int32_t, uint32_t, const char*, int32_t, int32_t) {}
void GateNoHabitWindow(int32_t, int32_t, const stcItemHabit*, int32_t) {}
void GateNoArrows(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

const stcItemWorldGateHooks kDefaultGateHooks = {
    .mPopupCount = GateNoPopups,
    .mMessageWindow = GateNoMessage,
    .mDrawBottomHelpBar = GateNoHelpBar,
    .mDrawItemName = GateNoItemName,
    .mDrawItemEntryPages = GateNoPages,
    .mDrawNameWithPortrait = GateNoPortrait,
    .mDrawHabitInfoWindow = GateNoHabitWindow,
    .mDrawScrollArrows = GateNoArrows,
};
stcItemWorldGateHooks g_ItemWorldGateHookTable = kDefaultGateHooks;

}  // namespace

const stcItemWorldGateHooks& gItemWorldGateHooks() { return g_ItemWorldGateHookTable; }

// The table is copied, so the caller's own may go away afterwards. Members are not checked one by
// one and the gate calls them without a null test, so each must be set.
void gSetItemWorldGateHooks(const stcItemWorldGateHooks* hooks) {
    g_ItemWorldGateHookTable = hooks != nullptr ? *hooks : kDefaultGateHooks;
}
