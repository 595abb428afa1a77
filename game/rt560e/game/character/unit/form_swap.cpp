/*
 * Exchanges a character between two class forms, either in the roster or in the second character
 * list. The arriving form comes from a one-place stash or is newly created, the leaving form has
 * its story flags and relations cleared, and a copy of it goes into the stash if that is free.
 * Both swaps share the static arriving record, so they must not be nested. In the roster the
 * exchange moves entries, so units holding record pointers are noted beforehand and pointed at the
 * right records afterwards. The layout group and unit repointing helpers can also be called on
 * their own.
 */
#include "game/rt560e/game/character/unit/form_swap.h"

#include <initializer_list>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/gamefuncs/progress_tables.h"
#include "game/rt560e/game/gamefuncs/treasure.h"
#include "game/rt560e/game/script/script_roster.h"

namespace {

// Level, points and items apply only to a form created new; one taken from the stash keeps what it
// had.
constexpr int32_t kNewFormLevel = 1500;
constexpr int64_t kNewFormPoints = 1500;
constexpr uint16_t kNewFormItems[3] = {531, 1032, 1406};
constexpr int32_t kStashCapacity = 1;

// Clamps the stored count to 0 or 1, so a bad value cannot lead the loop past the stash.
int32_t StashCount() {
    const int32_t n = g_GameWork.spareCharaCount;
    return n < 0 ? 0 : n > kStashCapacity ? kStashCapacity : n;
}

// Takes the stashed record of the class out of the stash; false when none.
bool TakeFromStash(uint16_t classId, stcCharaRecord* out) {
    const int32_t count = StashCount();
    for (int32_t i = 0; i < count; ++i) {
        if (g_GameWork.spareChara[i].classId != classId) continue;
        *out = g_GameWork.spareChara[i];
        // The record is copied out first, since this call removes it from the stash.
        gRemoveStoredChara(classId);
        return true;
    }
    return false;
}

// An occupied stash keeps its occupant, and the leaving record is then not saved.
void StashIfEmpty(const stcCharaRecord& leaving) {
    if (StashCount() != 0) return;
    g_GameWork.spareChara[0] = leaving;
    g_GameWork.spareCharaCount = 1;
}

// Must run before the leaving form is stashed: taking the arriving form out frees the single place
// that the leaving one then fills, which is how two forms can alternate through one stash.
void ArrivingForm(uint16_t arriving, stcCharaRecord* out) {
    out->mClear();
    if (TakeFromStash(arriving, out)) return;
    gCreateCharaFromClass(out, arriving, kNewFormLevel, 0);
    out->mAddPoints(kNewFormPoints, 1.0f);
    for (int32_t slot = 0; slot < 3; ++slot) {
        out->mCreateEquipItem(kNewFormItems[slot], slot);
        // A new form 160's items are seen in the encyclopedia's item records.
        if (arriving == kFormClassB) g_RegisterItemInEncyclopedia(&out->equip[slot]);
    }
}

// The relations that name the leaving character, and its own.
void ClearRelationsOf(stcCharaRecord& leaving) {
    const int32_t number = leaving.charaNumber;
    auto clearSlot = [](stcCharaRelation& rel, int32_t i) {
        rel.active[i] = 0;
        rel.state[i] = 0;
        rel.partner[i] = 0;
        rel.progress[i] = 0;
    };
    const int32_t count = g_GameWork.rosterCount < 0 ? 0 : g_GameWork.rosterCount > 64 ? 64 : g_GameWork.rosterCount;
    for (int32_t r = 0; r < count; ++r) {
        stcCharaRecord& other = g_GameWork.roster[r];
        // Cleared relation slots hold partner 0, so searching for number 0 would match the empty
        // slots of everyone. The leaving record itself is cleared whole after the loop.
        if (&other == &leaving || number == 0) continue;
        for (int32_t i = 0; i < 8; ++i)
            if (other.relation.partner[i] == number) clearSlot(other.relation, i);
    }
    for (int32_t i = 0; i < 8; ++i) clearSlot(leaving.relation, i);
}

// Changes the record in place, so calling it before the stash copy means the stashed form comes
// back without relations.
void LeavingBookkeeping(stcCharaRecord& leaving) {
    gResetClassStoryFlags(&leaving);
    ClearRelationsOf(leaving);
}

// The pointer goes straight into the roster and holds only until entries move.
stcCharaRecord* RosterByNumber(int32_t number) {
    const int32_t index = gFindRosterIndexByUid(number);
    return index >= 0 ? &g_GameWork.roster[index] : nullptr;
}

// Direction 1 goes from form B to form A; any other value goes from A to B.
bool Forms(uint16_t* leaving, uint16_t* arriving, int32_t direction) {
    *leaving = direction == 1 ? kFormClassB : kFormClassA;
    *arriving = direction == 1 ? kFormClassA : kFormClassB;
    return true;
}

// The arriving form of a swap, kept aside while the roster moves.
stcCharaRecord g_Arriving;
stcCharaRecord g_Leaving;

}  // namespace

void gSwapFormInRoster(stcCharaRecord* record, int32_t direction) {
    uint16_t leaving = 0, arriving = 0;
    Forms(&leaving, &arriving, direction);
    if (record == nullptr || record->classId != leaving) return;
    // Pointer difference gives the slot, so the record must be an element of the roster array
    // itself, not a copy: roster + 5 gives 5.
    const int32_t slot = static_cast<int32_t>(record - g_GameWork.roster);
    if (slot < 0 || slot >= 64) return;

    ArrivingForm(arriving, &g_Arriving);

    struct Noted {
        clsCharacter* unit;
        uint16_t classId;
        int32_t number;
    };
    Noted noted[kBattleUnitCount];
    int32_t notedCount = 0;
    for (clsCharacter& unit : g_BattleUnits) {
        // Notes inactive units whose record has origin 0. Class and number are saved by value
        // because the record behind the pointer may be another character's once the roster has
        // moved.
        if (unit.mActive != 0 || unit.mRecord == nullptr || unit.mRecord->origin != 0) continue;
        noted[notedCount++] = {&unit, unit.mRecord->classId, unit.mRecord->charaNumber};
    }

    LeavingBookkeeping(*record);
    // Everything needed from the record is read before the roster removal below, after which the
    // pointer may show a different character.
    gRemoveCharaFromLayoutGroups(record->byte4448);
    StashIfEmpty(*record);
    g_Leaving = *record;

    // Removing before appending frees a place, so the swap also works with a full roster. The
    // arriving form gets its number before it is appended.
    gRemoveRosterCharacter(slot);
    gAssignCharacterNumber(&g_Arriving);
    gAppendRosterCharacter(&g_Arriving);

    // A unit whose character is still in the roster follows it by number. One whose number is gone
    // and whose class was the leaving one gets the arriving form; any other keeps its pointer.
    for (int32_t i = 0; i < notedCount; ++i) {
        stcCharaRecord* same = RosterByNumber(noted[i].number);
        if (same != nullptr) {
            noted[i].unit->mRecord = same;
        } else if (noted[i].classId == leaving) {
            if (stcCharaRecord* form = gFindRosterCharacterByClass(arriving)) noted[i].unit->mRecord = form;
        }
    }
}

// Overwrites the entry at the same index, so nothing else in the list moves and no units need
// repointing here.
void gSwapFormInCharas2(int32_t index, int32_t direction) {
    uint16_t leaving = 0, arriving = 0;
    Forms(&leaving, &arriving, direction);
    if (index < 0 || index >= 64) return;
    stcCharaRecord& entry = g_GameWork.charas2[index];
    if (entry.classId != leaving) return;
    ArrivingForm(arriving, &g_Arriving);
    LeavingBookkeeping(entry);
    StashIfEmpty(entry);
    gAssignCharacterNumber(&g_Arriving);
    // A form from the stash still carries the values it left with, so both are reset before the
    // copy.
    g_Arriving.byte4448 = 255;
    g_Arriving.seatIndex = -1;
    entry = g_Arriving;
}

void gRevertClass160() {
    if (stcCharaRecord* form = gFindRosterCharacterByClass(kFormClassB)) gSwapFormInRoster(form, 1);
    // Caps the count at the array size; a negative count simply skips the loop.
    const int32_t count = g_GameWork.charas2Count > 64 ? 64 : g_GameWork.charas2Count;
    for (int32_t i = 0; i < count; ++i)
        if (g_GameWork.charas2[i].classId == kFormClassB) gSwapFormInCharas2(i, 1);
}

void gResetClassStoryFlags(const stcCharaRecord* record) {
    if (record == nullptr) return;
    const int32_t classId = record->classId;
    if (classId == 510) {
        gPutGameFlag(2231, 0);
        gPutGameFlag(8623, 1);
    } else if (classId == 520) {
        gPutGameFlag(2232, 0);
        gPutGameFlag(8622, 1);
    }
    // Each of the two classes leaves its own mark, and the second to go triggers the reset: after
    // 510 has set 8623, the departure of 520 sets 8622 and all five flags return to 0, ready for
    // another round.
    if (gCheckGameFlag(8623) != 0 && gCheckGameFlag(8622) != 0)
        for (int32_t flag : {8620, 8623, 8622, 2233, 2234}) gPutGameFlag(flag, 0);
    if (classId == 90)
        for (int32_t flag : {8615, 2220, 2221}) gPutGameFlag(flag, 0);

    const stcClassUnlockRow* row = gGetClassUnlockRowByClass(classId);
    if (row == nullptr || row->rosterCount == 0) return;
    // In this row -1 stands for no flag, so it must not reach the flag call.
    if (row->gateFlag != -1) gPutGameFlag(row->gateFlag, 0);
    if (row->closingFlag != -1) gPutGameFlag(row->closingFlag, 0);
    if (row->mapId != 0 && row->thirdValue == 0) {
        const uint16_t mapId = static_cast<uint16_t>(row->mapId);
        // The map record is looked up only when the map has a dungeon row; otherwise the map stays
        // as it is.
        stcMapRecord* map = gFindDungeonRowByMap(mapId) != nullptr ? gFindMapRecord(mapId) : nullptr;
        if (map != nullptr) {
            map->value48 = 0;
            map->bytes50[0] = map->bytes50[1] = 0;
        }
    }
    if (row->rosterFlag != -1) gPutGameFlag(row->rosterFlag, 0);
}

void gRemoveCharaFromLayoutGroups(int32_t rosterSlot) {
    stcBaseLayout& layout = g_GameWork.baseLayout;
    for (int32_t g = 0; g < layout.mGetGroupCount(); ++g) {
        stcLayoutGroup& group = layout.groups[g];
        bool removed = false;
        for (int32_t i = 0; i < kLayoutMemberCapacity; ++i) {
            // The test for an empty place also protects the loop: without it, a slot number equal
            // to the filler would match the refilled tail forever.
            if (group.members[i] == kNoLayoutMember || group.members[i] != rosterSlot) continue;
            for (int32_t k = i; k + 1 < kLayoutMemberCapacity; ++k) group.members[k] = group.members[k + 1];
            group.members[kLayoutMemberCapacity - 1] = kNoLayoutMember;
            if (group.memberCount > 0) --group.memberCount;
            removed = true;
            // The shift moved the next member into this index, so it is looked at again. With {3,
            // 5, 5, 8} and slot 5, the first pass leaves {3, 5, 8} and the second {3, 8}.
            --i;
        }
        if (!removed) continue;
        // The leader is cleared before the recalculation, and groups that lost nobody skip both.
        if (group.leader == rosterSlot) group.leader = kNoLayoutMember;
        gRecalcLayoutGroupMembers(&group);
    }
}

// Matches on mRecordIndex, which is used here as a character number and not as a roster position.
// A unit whose number is not found keeps its old pointer.
void gRepointUnitsByCharaNumber() {
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mHas3DModel() || unit.mRecordIndex == 0 || unit.mSide != 0) continue;
        if (stcCharaRecord* record = RosterByNumber(unit.mRecordIndex)) unit.mRecord = record;
    }
}
