/*
 * Carries out the shared steps of the script commands: it shows notices through an installed hook
 * table, makes and stores items, finds units, and keeps a few level values in a raw byte block of
 * the game work. GrantItem runs the longest path, from CreateAndInsert through the choice of text,
 * colour and sound to ItemPopup. RollShopLevel reads the floor strength, stores the map's item
 * level and then rolls the item table at it. While no hook is installed, windows and popups are
 * dropped silently, yet items are still granted and sounds still play.
 */
#include "game/rt560e/commands/system/system_common.h"

#include <cstring>

#include "core/assert.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/rules/gamefuncs/item_roll_table.h"
#include "game/rt560e/rules/randommap/pirate_crews.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/kit/system/effect_tasks.h"
#include "game/rt560e/flows/script/script_actors.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/commands/system/system_hooks.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/window_kit.h"

namespace {

const stcSystemCommandHooks kNoSystemHooks = {};
stcSystemCommandHooks g_SystemHooks = {};

}  // namespace

// A partly filled table is accepted, so code that calls a hook has to test that one pointer first,
// as Notice and ItemPopup do.
void gSetSystemCommandHooks(const stcSystemCommandHooks* hooks) {
    g_SystemHooks = hooks != nullptr ? *hooks : kNoSystemHooks;
}
const stcSystemCommandHooks& gSystemCommandHooks() { return g_SystemHooks; }

namespace Script::SystemCommon {

const int32_t kNoticeBlue[4] = {16, 16, 64, 128};
const int32_t kNoticeRed[4] = {64, 16, 16, 128};

const char* Text(uint32_t id) { return gGetTextOrEmpty(id); }

const char* FixedText(uint32_t id) { return gScriptFixedText(id); }

void Notice(int32_t y, int32_t lines, int32_t frames, const int32_t colour[4], const char* line1, const char* line2,
            int32_t delay) {
    if (g_SystemHooks.mMessageWindow == nullptr) return;
    // For one line the second text is replaced by null, so callers may pass anything as line2
    // then; for other counts it is handed on unchecked.
    g_SystemHooks.mMessageWindow(-1, y, -1, lines, frames, colour, line1, lines == 1 ? nullptr : line2, delay);
}

void ItemPopup(int32_t y, int32_t frames, const int32_t colour[4], const char* text, const stcItemWork* item,
               int32_t delay) {
    if (g_SystemHooks.mItemPopup == nullptr) return;
    g_SystemHooks.mItemPopup(-1, y, frames, colour, text, item, delay);
}

void AppendPart(char* out, size_t size, const char* part) {
    if (size == 0) return;
    // The search stops at size - 1, so even a buffer without a terminator leaves one byte for the
    // copy. With 100 characters in a 128-byte buffer, the part gets the remaining 28 bytes,
    // terminator included.
    const size_t used = strnlen(out, size - 1);
    gCopyText(out + used, size - used, part, kNoticePartMax);
}

void CopyName(char (&field)[64], const char* text) { gCopyText(field, sizeof field, text, kMaxNameText); }

ItemPlace CreateAndInsert(stcItemWork* item, int32_t itemId, int32_t quality, int32_t* created) {
    // The whole record is zeroed first, so a field that mCreate leaves alone holds 0 and not stack
    // contents.
    std::memset(static_cast<void*>(item), 0, sizeof *item);
    const int32_t made = item->mCreate(static_cast<uint16_t>(itemId), quality, 0);
    if (created != nullptr) *created = made;
    // A negative answer means the list did not take the item. List 1 is tried only after list 0
    // refuses, so one grant never lands in both.
    if (gInsertItem(0, item) >= 0) return ItemPlace::kBag;
    if (gInsertItem(1, item) >= 0) return ItemPlace::kWarehouse;
    return ItemPlace::kNowhere;
}

ItemPlace GrantItem(int32_t itemId, int32_t quality, int32_t y, int32_t frames, int32_t delay, bool delayedSound) {
    // The item lives on this stack frame and the popup receives its address, so a hook that draws
    // it after the delay must copy it before returning.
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
    ItemPopup(y, frames, colour, text, &item, delay);
    return place;
}

clsCharacter* UnitOfActor(int32_t actor, clsScriptWork* work) {
    // A negative index means the actor id names no unit, and it must not reach gGetBattleUnit.
    const int32_t index = gResolveScriptUnitIndex(actor, work);
    return index >= 0 ? gGetBattleUnit(index) : nullptr;
}

clsCharacter* ActiveUnit(int32_t index) {
    // The range test has to come before the array access; a slot in range that is not active also
    // gives null.
    if (index < 0 || index >= kBattleUnitCount) return nullptr;
    clsCharacter* unit = &g_BattleUnits[index];
    return unit->mIsActive() ? unit : nullptr;
}

namespace {

constexpr size_t kFloorStrengthAt = 0;
constexpr size_t kMapItemLevelAt = 2;
constexpr size_t kShopFloorAt = 4;
constexpr size_t kCrewByteAt = 6;

// The block is an array of bytes, so the word is copied out with memcpy, which avoids alignment
// and aliasing trouble. The result is signed.
int16_t ReadWord(size_t at) {
    int16_t v;
    std::memcpy(&v, g_GameWork.block3274064 + at, sizeof v);
    return v;
}
void WriteWord(size_t at, int32_t value) {
    // Only the low 16 bits are kept: 40000 would read back as -25536.
    const int16_t v = static_cast<int16_t>(value);
    std::memcpy(g_GameWork.block3274064 + at, &v, sizeof v);
}

}  // namespace

// The byte is read as signed, so a stored 200 comes back as -56; the crew byte below is read
// unsigned, as 0-255.
int32_t FloorStrength() { return static_cast<int8_t>(g_GameWork.block3274064[kFloorStrengthAt]); }
void SetFloorStrength(int32_t value) { g_GameWork.block3274064[kFloorStrengthAt] = static_cast<uint8_t>(value); }
int32_t MapItemLevel() { return ReadWord(kMapItemLevelAt); }
void SetMapItemLevel(int32_t level) { WriteWord(kMapItemLevelAt, level); }
int32_t ShopFloorWord() { return ReadWord(kShopFloorAt); }
void SetShopFloorWord(int32_t value) { WriteWord(kShopFloorAt, value); }
int32_t CurrentCrewByte() { return g_GameWork.block3274064[kCrewByteAt]; }
void SetCurrentCrewByte(int32_t value) { g_GameWork.block3274064[kCrewByteAt] = static_cast<uint8_t>(value); }

const char* CurrentCrewName() {
    // One buffer serves all calls, so the returned name lasts only until the next successful
    // lookup. The extra byte holds the terminator of a name that fills its whole field.
    static char name[kPirateRowId + 1];
    const int32_t id = CurrentCrewByte();
    for (uint32_t i = 0; i < g_PirateDat.mCount; ++i) {
        const uint8_t* row = g_PirateDat.mRows[i].mBytes;
        // The row id is 16 bits, low byte first. Bytes 5 and 1 make 261, which can never match
        // because the crew byte ends at 255.
        if ((row[kPirateRowId] | row[kPirateRowId + 1] << 8) != id) continue;
        size_t n = 0;
        for (; n < kPirateRowId && row[kPirateRowName + n] != 0; ++n) name[n] = static_cast<char>(row[kPirateRowName + n]);
        name[n] = 0;
        return name;
    }
    return nullptr;
}

void RollShopLevel(int32_t spread) {
    const int32_t d = FloorStrength();
    // Divisions drop the remainder. Strength 10, a draw of 3 and floor level 14 give 3 + 10 + 3 +
    // 3 = 19. A negative strength can push the sum below 1, which the clamp catches before the
    // level is stored and used.
    int32_t level = d / 3 + d + gRand(spread) + (gGetRandomFloorLevel() + 1) / 5;
    if (level < 1) level = 1;
    if (level > 70) level = 70;
    SetMapItemLevel(level);
    gRollItemTable(level, 0, 0);
}

}  // namespace Script::SystemCommon
