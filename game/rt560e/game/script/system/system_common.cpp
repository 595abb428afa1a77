/*
 * Gives the system script commands their common helpers: notices and item popups, bounded text
 * building, item grants and unit lookup. The windows are reached through a hook table that has to
 * be set first; while a hook is empty, its helper returns without drawing. GrantItem joins the
 * parts: it makes the item, looks for room in two storages, and lets the outcome choose the text,
 * colour and sound.
 */
#include "game/rt560e/game/script/system/system_common.h"

#include <cstring>

#include "core/assert.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/script/system/system_hooks.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/window_kit.h"

namespace {

const stcSystemCommandHooks kNoSystemHooks = {};
stcSystemCommandHooks g_SystemHooks = {};

}  // namespace

void gSetSystemCommandHooks(const stcSystemCommandHooks* hooks) {
    // The table is copied, so the caller's struct may go afterwards; null puts back the empty
    // table.
    g_SystemHooks = hooks != nullptr ? *hooks : kNoSystemHooks;
}
const stcSystemCommandHooks& gSystemCommandHooks() { return g_SystemHooks; }

namespace Script::SystemCommon {

const int32_t kNoticeBlue[4] = {16, 16, 64, 128};
const int32_t kNoticeRed[4] = {64, 16, 16, 128};

const char* Text(uint32_t id) {
    const char* text = gGetText(id);
    return text != nullptr ? text : "";
}

const char* FixedText(uint32_t id) { return gScriptFixedText(id); }

void Notice(int32_t y, int32_t lines, int32_t frames, const int32_t colour[4], const char* line1, const char* line2,
            int32_t delay) {
    if (g_SystemHooks.mMessageWindow == nullptr) return;
    g_SystemHooks.mMessageWindow(-1, y, -1, lines, frames, colour, line1, lines == 1 ? nullptr : line2, delay);
}

void ItemPopup(int32_t y, int32_t frames, const int32_t colour[4], const char* text, const stcItemWork* item,
               int32_t delay) {
    if (g_SystemHooks.mItemPopup == nullptr) return;
    g_SystemHooks.mItemPopup(-1, y, frames, colour, text, item, delay);
}

void AppendPart(char* out, size_t size, const char* part) {
    if (size == 0) return;
    if (part == nullptr) part = "";
    const size_t max = kNoticePartMax + 1;
    const size_t len = std::strlen(part);
    ZANT_ASSERT(max > len);
    // The part is cut to kNoticePartMax bytes, then to the room left before the terminator: with
    // size 16 and 10 bytes in use, 5 more fit. A full buffer gains nothing but stays terminated.
    size_t n = len < kNoticePartMax ? len : kNoticePartMax;
    const size_t used = strnlen(out, size - 1);
    if (n > size - 1 - used) n = size - 1 - used;
    std::memcpy(out + used, part, n);
    out[used + n] = '\0';
}

void CopyName(char* field, const char* text) {
    if (text == nullptr) text = "";
    const size_t max = 63;
    const size_t len = std::strlen(text);
    ZANT_ASSERT(max > len);
    // Copies at most 62 bytes plus the terminator, so the field must hold 63.
    const size_t n = len < 62 ? len : 62;
    std::memcpy(field, text, n);
    field[n] = '\0';
}

ItemPlace CreateAndInsert(stcItemWork* item, int32_t itemId, int32_t quality, int32_t* created) {
    std::memset(static_cast<void*>(item), 0, sizeof *item);
    const int32_t made = item->mCreate(static_cast<uint16_t>(itemId), quality, 0);
    if (created != nullptr) *created = made;
    // Storage 0 is tried before storage 1. If both refuse, the item exists in the caller's struct
    // alone, but created still receives the result of mCreate.
    if (gInsertItem(0, item) >= 0) return ItemPlace::kBag;
    if (gInsertItem(1, item) >= 0) return ItemPlace::kWarehouse;
    return ItemPlace::kNowhere;
}

ItemPlace GrantItem(int32_t itemId, int32_t quality, int32_t y, int32_t frames, int32_t delay, bool delayedSound) {
    stcItemWork item;
    const ItemPlace place = CreateAndInsert(&item, itemId, quality);
    const char* text = Text(place == ItemPlace::kBag ? 10261 : place == ItemPlace::kWarehouse ? 10262 : 50163);
    const int32_t* colour = place == ItemPlace::kNowhere ? g_UiColorRed : g_UiColorBlue;
    const int32_t sound = place == ItemPlace::kNowhere ? 4 : 15;
    if (delayedSound) {
        gEffectDelayedSE(sound, g_SeVolume, 0, delay);
    } else {
        gPlaySe(sound);
    }
    // Shown for a failed grant too. The item is a local that ends with this call, so the hook must
    // not keep the pointer.
    ItemPopup(y, frames, colour, text, &item, delay);
    return place;
}

clsCharacter* UnitOfActor(int32_t actor, clsScriptWork* work) {
    const int32_t index = gResolveScriptUnitIndex(actor, work);
    return index >= 0 ? gGetBattleUnit(index) : nullptr;
}

clsCharacter* ActiveUnit(int32_t index) {
    // An inactive slot gives null just as an index out of range does.
    if (index < 0 || index >= kBattleUnitCount) return nullptr;
    clsCharacter* unit = &g_BattleUnits[index];
    return unit->mIsActive() ? unit : nullptr;
}

}  // namespace Script::SystemCommon
