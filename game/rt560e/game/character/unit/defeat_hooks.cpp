// What a fall means on the item world and survival maps.

#include "game/rt560e/game/character/unit/defeat_hooks.h"

#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/savedata/version110.h"
#include "game/rt560e/game/game/text_copy.h"

namespace {

constexpr int32_t kSubdueText = 20048;
constexpr int32_t kSubdueSound = 23;
constexpr int32_t kBigBonusWaitFlag = 3430;
constexpr int32_t kSurvivalFlag = 3433;
// Counted without the terminator, so a buffer for the name needs one byte more.
constexpr int32_t kHabitNameLimit = 126;

const stcBattleNoticeHooks& H() { return gBattleNoticeHooks(); }

const char* Text(int32_t id) {
    const char* t = gGetText(static_cast<uint32_t>(id));
    // An id without a text becomes an empty string, so the notice and format calls get a non-null
    // pointer.
    return t != nullptr ? t : "";
}

// A number followed by a text, as the second line of a window.
void NumberThenText(char* out, size_t size, int64_t value, int32_t textId) {
    gFormatMessageV(out, size, "%d%s", value, Text(textId));
}

// Row layout used here: the maximum as 32 bits at byte 0, the name from byte 8, the formula type
// at byte 220.
int32_t RowMaximum(const stcHabitDatRow* row) { return static_cast<int32_t>(Zant::Core::ReadU32(row->mBytes + 0)); }
int32_t RowFormulaType(const stcHabitDatRow* row) { return row->mBytes[220]; }
// The row's name, cut to the window's limit.
void RowName(const stcHabitDatRow* row, char* out) {
    // Two limits apply: 126 characters for the window, and 212 bytes, the room between the name's
    // start and the formula type at byte 220.
    gCopyText(out, kHabitNameLimit + 1, reinterpret_cast<const char*>(row->mBytes + 8), kHabitNameLimit, 220 - 8);
}

// The highest value a doubled habit may keep; 100 for the ids whose values
// above 50 round up to the full value.
int32_t DoubledHabitLevel(int32_t id, int32_t doubled) {
    auto in = [id](int32_t lo, int32_t hi) { return id >= lo && id <= hi; };
    auto cap = [doubled](int32_t limit) { return doubled > limit ? limit : doubled; };
    // For these ids a doubled 50 stays 50, while a doubled 52 becomes 100. The other ids are only
    // cut: id 71 at a doubled 40 ends at 25.
    if (in(21, 26) || in(31, 34) || in(41, 45)) return doubled > 50 ? 100 : doubled;
    if (in(46, 48) || id == 111 || id == 112) return cap(100);
    if (in(51, 59)) return cap(500);
    if (in(61, 63) || id == 65) return cap(300);
    if (id == 64) return cap(1900);
    if (id == 71 || id == 72) return cap(25);
    return cap(9999);
}

void SubdueSound() { gPlayBattleSound(kSubdueSound, 0); }

// Copies the offered habit at index into the item's first empty slot. The index is tested only
// against the upper end here, so the caller must have ruled out negative values.
void SubdueOffered(stcItemWork& item, const clsCharacter& A, int32_t index) {
    if (index >= static_cast<int32_t>(sizeof g_GameWork.g_HabitOffers / sizeof g_GameWork.g_HabitOffers[0])) return;
    // The item's own slot count is held to the array size, so the search below cannot run past
    // habit[].
    const int32_t slots = item.habitSlots < kItemHabitCount ? item.habitSlots : kItemHabitCount;
    stcItemHabit* free = nullptr;
    for (int32_t e = 0; e < slots && free == nullptr; ++e)
        if (item.habit[e].habitId == 0) free = &item.habit[e];
    // With every usable slot taken the offer is dropped without a notice.
    if (free == nullptr) return;
    *free = g_GameWork.g_HabitOffers[index];
    // A multiplier of 0 marks a habit not yet subdued. Without area effect 43 the level is halved
    // but stays at least 1: 7 becomes 3, and 1 stays 1.
    if (free->multiplier == 0) {
        free->multiplier = 1;
        // The offer shows the effective value; the multiplier doubles it.
        if (A.mGetAreaEffect(43) == 0) free->habitLevel = free->habitLevel / 2 > 1 ? free->habitLevel / 2 : 1;
        gCountV110Event3();
    }
    // Only the notice and sound depend on open windows; the habit has been stored by now. A
    // missing count hook is taken as no window open.
    if (H().mOpenWindowCount == nullptr || H().mOpenWindowCount() == 0) {
        gShowBattleNotice(Text(kSubdueText), nullptr, -1, 164, -1, 120, kNoticeBlue, 0);
        SubdueSound();
    }
}

}  // namespace

// Moves the first row-kind-25 item among the target's four equipment slots to the player's storage
// and announces where it went.
void gDropCarriedKeyItem(clsCharacter* actor, clsCharacter* target) {
    (void)actor;
    if (target == nullptr || target->mDropMark != 2) return;
    const stcItemWork* key = nullptr;
    for (int32_t i = 0; i < 4 && key == nullptr; ++i) {
        const stcItemWork* item = target->mGetEquipItem(i);
        if (item != nullptr && item->mIsRowKind25()) key = item;
    }
    if (key == nullptr) return;
    // These start as the values for a lost item and stand only if both the bag (list 0) and the
    // warehouse (list 1) refuse it.
    int32_t text = 50163, colour = kNoticeRed, sound = 4;
    if (gInsertItem(0, key) >= 0) {
        text = 10261, colour = kNoticeBlue, sound = 15;
    } else if (gInsertItem(1, key) >= 0) {
        text = 10262, colour = kNoticeBlue, sound = 15;
    }
    // Runs after the insertions so that the owned flags are worked out from the new storage
    // contents.
    gUpdateItemOwnedFlags();
    if (H().mItemPopup != nullptr) H().mItemPopup(key, Text(text), -1, 82, 120, colour, sound, 0);
}

// Subdues the habit the fallen target stands for: byte4439 of its record is the index of the entry
// in the item's habit list. The level is first changed by area effect 43, then raised by the
// bonus, then capped, and the order matters because the bonus is a share of the changed level.
void gSubdueItemHabit(stcItemWork* item, clsCharacter* actor, clsCharacter* target) {
    if (item == nullptr || actor == nullptr || target == nullptr || target->mRecord == nullptr) return;
    const stcCharaRecord& rt = *target->mRecord;
    const int32_t index = static_cast<int8_t>(rt.byte4439);
    // A negative index means the unit stands for no habit. The division excludes ranks 130 to 139,
    // which together with 1000 cover the ranks the two defeat hooks below count. Only an actor of
    // side 0 can subdue.
    if (index < 0 || rt.rankValue / 10 == 13 || rt.rankValue == 1000 || actor->mSide != 0) return;
    // Under this flag the index refers to the offer list and not to the item's own entries, so it
    // is not held to kItemHabitCount.
    if (gCheckGameFlag(kBigBonusWaitFlag) != 0) return SubdueOffered(*item, *actor, index);

    // An index past the entries, an empty entry or a habit without a row
    // has nothing to subdue: the level cap and the formula come from the row.
    if (index >= kItemHabitCount) return;
    stcItemHabit& e = item->habit[index];
    if (e.habitId == 0 || g_HabitDat.mFindRow(e.habitId) == nullptr) return;

    // An entry already subdued only repeats the notice. Leaving here keeps its level from being
    // doubled or raised a second time.
    if (e.multiplier != 0) {
        gShowBattleNotice(Text(kSubdueText), nullptr, -1, 164, -1, 120, kNoticeBlue, 0);
        SubdueSound();
        return;
    }
    if (target->mGetAreaEffect(43) != 0) {
        if (e.habitId == 114) {
            item->mAddRandomHabit(index);
        } else {
            // Doubled in 64 bits and then held to the 32-bit maximum: a level of 1500000000 would
            // give 3000000000 and is kept as 2147483647.
            const int64_t doubled = static_cast<int64_t>(e.habitLevel) * 2;
            const int32_t held = doubled > 2147483647 ? 2147483647 : static_cast<int32_t>(doubled);
            e.habitLevel = DoubledHabitLevel(e.habitId, held);
        }
    }
    bool replaced = false;
    if (e.habitId == 114) {
        item->mAddRandomHabit(index);
        replaced = true;
    }
    // Looked up again because the entry may hold another habit id by now; the maximum, formula
    // type and name must belong to the new one.
    const stcHabitDatRow* row = g_HabitDat.mFindRow(e.habitId);
    if (row == nullptr) return;  // a replacement without a row
    int32_t bonus = 0;
    const int32_t type = RowFormulaType(row);
    // Other formula types get no bonus. The percentage comes from column 441 for the item's
    // current cell: level 200 at 15 percent gives 30, with fractions dropped.
    if (type == 0 || type == 1 || type == 2 || type == 4 || type == 5 || type == 7) {
        const int32_t percent = gPickByLevelColumn(&g_RandomFloorInfo, &g_ItemWorldInfo, gItemCurrentCell(item), 441);
        bonus = static_cast<int32_t>(static_cast<double>(e.habitLevel) * percent / 100.0);
    }
    e.habitLevel += bonus;
    e.multiplier = 1;
    // The stored level is doubled by the multiplier when used, so half the row's maximum is the
    // most it may hold: a maximum of 300 allows 150.
    const int32_t limit = RowMaximum(row) / 2;
    if (e.habitLevel > limit) e.habitLevel = limit;
    gCountV110Event3();

    if (replaced) {
        char name[kHabitNameLimit + 1];
        RowName(row, name);
        char second[256];
        gFormatMessageV(second, sizeof second, "%s%s", name, Text(80435));
        gShowBattleNotice(Text(kSubdueText), second, -1, 164, -1, 120, kNoticeBlue, 0);
    } else {
        gShowBattleNotice(Text(kSubdueText), nullptr, -1, 164, -1, 120, kNoticeBlue, 0);
    }
    if (bonus > 0) gShowBattleNotice(Text(20199), Text(20044), -1, 246, -1, 150, kNoticeBlue, 0);
    SubdueSound();
}

void gDefeatHookSpecialEnemy(clsCharacter* actor, clsCharacter* target) {
    (void)actor;
    if (target == nullptr || target->mRecord == nullptr) return;
    // In survival mode the target can give moves, time, both or nothing, and the rank counters
    // below are not touched.
    if (gCheckGameFlag(kSurvivalFlag) != 0) {
        const int32_t s = gSurvivalMoveBonus(target->mRecord);
        char line[256];
        if (s != 0) {
            NumberThenText(line, sizeof line, s, 20094);
            gShowBattleNotice(Text(20093), line, -1, 164, -1, 150, kNoticeBlue, 0);
            gPlayBattleSound(23, 0);
            gSurvivalAddScore(s);
        }
        const int32_t t = gSurvivalMoveBonus4(target->mRecord);
        if (t != 0) {
            NumberThenText(line, sizeof line, t, 80436);
            gShowBattleNotice(Text(20146), line, -1, 164, -1, 150, kNoticeBlue, 0);
            gPlayBattleSound(23, 0);
            gSurvivalAddTime(t);
        }
        return;
    }
    const bool flag3434 = gCheckGameFlag(3434) != 0;
    int32_t count, text;
    // Maps the rank to a counter and a text. Ranks 133 and 134 share counter 2 and differ only in
    // their text; other ranks leave without any effect.
    switch (target->mRecord->rankValue) {
    case 131: count = 0, text = flag3434 ? 20107 : 20030; break;
    case 132: count = 1, text = flag3434 ? 20107 : 20031; break;
    case 133: count = 2, text = 20033; break;
    case 134: count = 2, text = 20032; break;
    default: return;
    }
    ++g_SpecialEnemyCounts[count];
    gShowBattleNotice(Text(text), nullptr, -1, 164, -1, 150, kNoticeBlue, 0);
    gPlayBattleSound(23, 0);
    g_SpecialDefeatByte = 1;
}

void gDefeatHookMapKind5(clsCharacter* actor, clsCharacter* target) {
    (void)actor;
    if (target == nullptr || target->mRecord == nullptr) return;
    const int32_t rank = target->mRecord->rankValue;
    // With this flag set only ranks 135 to 138 count, and they add to the survival score instead
    // of the counters.
    if (gCheckGameFlag(3435) != 0) {
        if (rank < 135 || rank > 138) return;
        // Floors 99, 199 and so on leave 99 and give 20 points; other floors give 5.
        const int32_t r = gGetRandomFloorLevel() % 100;
        gShowBattleNotice(Text(20093), nullptr, -1, 164, -1, 150, kNoticeBlue, 0);
        gPlayBattleSound(23, 0);
        // The delay of 150 equals the first notice's duration, so the second notice and its sound
        // follow it.
        gShowBattleNotice(Text(r == 99 ? 20017 : 20019), Text(20094), -1, 164, -1, 150, kNoticeBlue, 150);
        gPlayBattleSound(25, 150);
        gSurvivalAddScore(r == 99 ? 20 : 5);
        return;
    }
    // These are the same counters gDefeatHookSpecialEnemy uses, but with other ranks behind each
    // index, so a count can only be read together with the kind of map.
    int32_t count, text;
    switch (rank) {
    case 135: count = 0, text = 20074; break;
    case 136: count = 1, text = 20073; break;
    case 137:
    case 138: count = 2, text = 20075; break;
    case 1000: count = 3, text = 20320; break;
    default: return;
    }
    ++g_SpecialEnemyCounts[count];
    // Without a stagger hook the notice appears at once at height 164. A step of 2 delays it by
    // 240 and its sound by 241.
    int32_t y = 164, step = 0;
    if (H().mPopupStagger != nullptr) H().mPopupStagger(&y, &step);
    gShowBattleNotice(Text(text), Text(20081), -1, y, -1, 120, kNoticeBlue, 120 * step);
    gPlayBattleSound(23, 120 * step + 1);
}
