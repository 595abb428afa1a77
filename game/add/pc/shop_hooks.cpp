/*
 * Adapts the PC layer's drawing and popup functions to the signatures of the item shop's hook
 * table, filling in the arguments those screens do not pass. Calls arrive through one constant
 * table: installing hands over its address, removing puts null in its place. The table has static
 * storage, so the address stays valid for as long as it is installed.
 */
#include "game/add/pc/shop_hooks.h"

#include "game/add/pc/chara_status_window.h"
#include "game/add/pc/effect_chara_popups.h"
#include "game/add/pc/effect_popups.h"
#include "game/add/pc/info_panels.h"
#include "game/add/pc/pc_item_layouts.h"
#include "game/add/pc/trophy.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/facility/item_shop.h"

namespace {

int32_t ShopPopups() { return g_EffectPopupCount + g_EffectMessageCount; }
void ShopMessage(int32_t y, int32_t frames, const int32_t colour[4], const char* text) {
    gEffectMessageWindow(-1, y, -1, 1, frames, colour, text, nullptr, 0);
}
void ShopItemPopup(int32_t y, int32_t frames, const int32_t colour[4], const char* text, const stcItemWork* item) {
    gEffectItemPopup(-1, y, frames, colour, text, item, 0);
}
void ShopItemName(const stcItemWork* item, int32_t x, int32_t y, uint32_t depth, int32_t dimmed) {
    gDrawItemName(item, x, y, depth, dimmed != 0 ? 1 : 0, 0);
}
void ShopGauge(int32_t x, int32_t y, uint32_t depth, int32_t width, int64_t value, int64_t maximum) {
    gDrawGaugeBar(x, y, depth, width, value, maximum, g_UiColorBase);
}
void ShopStatus(int32_t x, int32_t y, const stcCharaRecord* record) { gCharaStatusWindow(x, y, record, 100, nullptr); }

// Filled by position, so the entries must keep the member order of stcShopScreenHooks; two
// neighbours of the same signature could be swapped without a compile error.
const stcShopScreenHooks kShopScreens = {
    ShopPopups,   ShopMessage, ShopItemPopup,  ShopItemName, gDrawItemEntryPages, gDrawItemHelpLine,
    ShopGauge,    gUnlockTrophy, ShopStatus,   gDrawMusicTitle,
};

}  // namespace

void gInstallShopScreenHooks() {
    gSetShopScreenHooks(&kShopScreens);
}

void gRemoveShopScreenHooks() {
    gSetShopScreenHooks(nullptr);
}
