/*
 * Moves character records between the roster, the second list and a small temp pool, and keeps
 * everything that names a roster index in step with the moves. Each list holds two groups: active
 * members or guests fill it from the front, departed members or the reserve from the back, with
 * free records between. Pair entries, layout groups and unit links refer to members by index, so
 * reordering goes through gSwapRosterCharacters or gRelinkPairs, not plain copies. Leaving
 * functions free the seat before they touch the groups, and joining functions recalculate the
 * record once it is in place. Counts are read through clamping getters.
 */
#include "game/rt560e/rules/script/script_roster.h"

#include <cstring>
#include <initializer_list>

#include "core/assert.h"
#include "game/rt560e/rules/character/chara_relation.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/play_record_levels.h"
#include "game/rt560e/records/game/senator_entry.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/rules/gamefuncs/progress_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"

// Scratch records outside both lists. A slot counts as free while its inUse is 0.
stcCharaRecord g_TempCharaRecords[kTempCharaRecordCount];
void (*g_RequestCharaAnimeFileHook)(const stcCharaRecord*) = nullptr;
// All hooks start out null, so each call through this table tests its pointer first and skips the
// step when nothing is installed.
stcRosterHooks g_RosterHooks = {};

namespace {

// The 64 records of each list are scanned, departed members and the reserve
// included, so that no two characters of the party share a number.
bool NumberInList(const stcCharaRecord* list, int32_t number) {
    for (int32_t i = 0; i < kRosterCapacity; ++i) {
        if (list[i].charaNumber == number) return true;
    }
    return false;
}

// Departed members count too, because they occupy the same array from its far end: 60 active and 4
// departed fill all 64 records.
bool RosterFull(const stcGameWork&) { return gRosterActiveCount() + gRosterDepartedCount() >= kRosterCapacity; }

constexpr uint8_t kNoPartner = 255;
constexpr uint8_t kNoKey = 255;

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : (value > high ? high : value); }

// The reserve has no named count field; its size is kept in the first of these words, which
// gRosterReserveCount reads back clamped.
void SetReserveCount(int32_t count) { g_GameWork.words3276226[0] = static_cast<uint16_t>(count); }

// Releases the seat in the shared table and sets the record's own index to -1. An index outside
// the table leaves the table alone, but the record still ends up without a seat.
void FreeSeatOf(stcCharaRecord& record) {
    const int32_t seat = record.mGetSeatIndex();
    if (seat >= 0 && seat < kSeatCount) g_GameWork.seats[seat].taken = 0;
    record.seatIndex = -1;
}

// Gives the record the next free seat, or -1 when there is none or it lies before the current
// floor's first seat. The record stores the seat relative to that floor while the taken mark uses
// the absolute index: seat 25 on a floor starting at 20 is stored as 5 and marks seats[25].
void TakeFreeSeat(stcCharaRecord& record) {
    stcGameWork& work = g_GameWork;
    const int32_t seat = gFindFreeSeatIndex();
    const int32_t relative = seat - work.floorFirstSeat;
    if (seat >= 0 && seat < kSeatCount && relative >= 0) {
        record.seatIndex = static_cast<int16_t>(relative);
        work.seats[seat].taken = 1;
    } else {
        record.seatIndex = -1;
    }
}

// byte4448 repeats each record's own index. Copying a record carries the old value along, so this
// must run after records change places.
void RenumberRoster() {
    for (int32_t i = 0; i < kRosterCapacity; ++i) g_GameWork.roster[i].byte4448 = static_cast<uint8_t>(i);
}

// Ids 603-605 in the record's equipped list mean its seat lends to linked
// seats: their occupants are recalculated when it joins.
bool LendsToLinkedSeats(const stcCharaRecord& record) {
    // The clamp keeps the scan to at most six entries even when the stored count is out of range.
    const int32_t count = Clamp(record.equippedPassiveSlots, 0, 6);
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t id = record.equippedPassive[i];
        if (id >= 603 && id <= 605) return true;
    }
    return false;
}

// Call this once the record stands in its final roster place, since the hook receives a pointer to
// it.
void RecalcLinkedSeatsOnJoin(const stcCharaRecord& record) {
    if (LendsToLinkedSeats(record) && g_RosterHooks.recalcLinkedSeatOccupants != nullptr) {
        g_RosterHooks.recalcLinkedSeatOccupants(&record);
    }
}

void ClearItemFlags(const stcCharaRecord& record) {
    for (const stcItemWork& item : record.equip) gSetItemLinkedFlag(item.itemId, true);
    gUpdateItemOwnedFlags();
}

void SetReturnFlags(uint16_t classId) {
    if (classId == 40) gPutGameFlag(2150, 1);
    if (classId == 50) gPutGameFlag(2151, 1);
    if (classId == 30) gPutGameFlag(2152, 1);
    if (classId == 60) gPutGameFlag(2153, 1);
}

// Runs last in a return, when the level is final and the record lies in its new place; the items
// are handed over by address.
void AfterReturn(const stcCharaRecord& record) {
    gRecordHighestLevel(record.level);
    for (const stcItemWork& item : record.equip) {
        if (item.itemId != 0 && g_RosterHooks.registerItem != nullptr) g_RosterHooks.registerItem(&item);
    }
}

// The layout group that a key slot names; null.
stcLayoutGroup* GroupOfKey(uint16_t* keySlot) {
    return keySlot == nullptr ? nullptr : g_GameWork.baseLayout.mFindGroup(*keySlot);
}

uint16_t* KeySlotOf(uint8_t key) {
    // Both 0 and 255 mean that a pair entry has no group, so callers get null for them without a
    // search of the layout.
    if (key == kNoKey || key == 0) return nullptr;
    return gFindLayoutKey(&g_GameWork.baseLayout, key);
}

// Takes the roster index out of every layout group that holds it.
void RemoveFromLayoutGroups(int32_t rosterIndex) {
    stcBaseLayout& layout = g_GameWork.baseLayout;
    bool changed = false;
    for (int32_t g = 0; g < layout.mGetGroupCount(); ++g) {
        stcLayoutGroup& group = layout.groups[g];
        // The other members keep their places: their pair entries name them.
        for (int32_t i = 0; i < kLayoutMemberCapacity; ++i) {
            if (group.members[i] == kNoLayoutMember || group.members[i] != rosterIndex) continue;
            group.members[i] = kNoLayoutMember;
            if (group.memberCount > 0) --group.memberCount;
            changed = true;
        }
        // The leader is stored apart from the member list, so it has to be cleared on its own.
        if (group.leader == rosterIndex) {
            group.leader = kNoLayoutMember;
            changed = true;
        }
    }
    if (changed) gRemarkAllLayoutGroups(&layout);
}

// Removes the number from the first member-id list whose first `limit`
// entries hold it; the later ids move up and the last entry becomes 0.
void RemoveFromMemberIdLists(int32_t number, int32_t limit) {
    // The lists hold 16-bit ids with 0 as the empty mark. Looking for 0 would match an empty
    // entry, and a larger number could not be stored there.
    if (number <= 0 || number > 0xFFFF) return;
    const int32_t bound = Clamp(limit, 0, kMemberIdListSize);
    for (int32_t l = 0; l < kMemberIdListCount; ++l) {
        uint16_t* list = gGetMemberIdList(l);
        for (int32_t i = 0; i < bound; ++i) {
            if (list[i] != number) continue;
            // The shift runs over the whole list, not just the searched part, so that ids beyond
            // the limit close up as well.
            for (int32_t k = i; k + 1 < kMemberIdListSize; ++k) list[k] = list[k + 1];
            list[kMemberIdListSize - 1] = 0;
            return;
        }
    }
}

// Records on their way between places (too large for the stack).
stcCharaRecord g_MovedRecord;
// Every swap overwrites this buffer. A record that must survive a swap or a shift is therefore
// parked in g_MovedRecord instead.
stcCharaRecord g_SwapRecord;

}  // namespace

// Flag 0 picks the roster, any other value the temp pool. Every roster slot is reachable, free and
// departed ones included, so a non-null answer does not mean that an active member stands there.
stcCharaRecord* gGetRosterCharacter(int32_t index, int32_t flag) {
    if (flag == 0) return index >= 0 && index < kRosterCapacity ? &g_GameWork.roster[index] : nullptr;
    return index >= 0 && index < kTempCharaRecordCount ? &g_TempCharaRecords[index] : nullptr;
}

// Answers the first free slot after clearing it, or -1 when all are taken. No inUse mark is
// written here: the slot is held only once the caller fills in a record that has inUse set.
int32_t gTakeTempCharaRecord() {
    for (int32_t i = 0; i < kTempCharaRecordCount; ++i) {
        if (g_TempCharaRecords[i].inUse == 0) {
            g_TempCharaRecords[i].mClear();
            return i;
        }
    }
    return -1;
}

stcCharaRecord* gGetTempCharaRecord(int32_t index) {
    return index >= 0 && index < kTempCharaRecordCount ? &g_TempCharaRecords[index] : nullptr;
}

void gClearTempCharaRecords() {
    for (stcCharaRecord& record : g_TempCharaRecords) record.mClear();
}

void gAssignCharacterNumber(stcCharaRecord* record) {
    if (record == nullptr) return;
    // A unique class has a fixed number taken from its class id, so id 120 would give 12. It
    // neither reads nor advances the counter.
    if (gIsUniqueClassId(record->classId)) {
        record->charaNumber = record->classId / 10;
        return;
    }
    stcGameWork& work = g_GameWork;
    // The roster first, then the second list; at most 128 records can hold a
    // number, so neither scan restarts more often than that.
    for (const stcCharaRecord* list : {work.roster, work.charas2}) {
        for (int32_t tries = 0; tries <= kRosterCapacity; ++tries) {
            if (!NumberInList(list, static_cast<int32_t>(work.charaNumberCounter + 100))) break;
            ++work.charaNumberCounter;
        }
    }
    // Other characters are numbered from 100 upward. The counter then steps past the number just
    // given, so the next call begins its search one higher.
    record->charaNumber = static_cast<int32_t>(work.charaNumberCounter + 100);
    ++work.charaNumberCounter;
}

// Copies the record behind the last active member with its pair list and character number
// unchanged, gives it a seat and answers its index, or -1 when refused. A caller that needs a new
// number assigns it afterwards.
int32_t gAppendRosterCharacter(const stcCharaRecord* record) {
    stcGameWork& work = g_GameWork;
    // The raw counts are tested because the getters would turn a negative count into 0 and hide
    // it.
    if (record == nullptr || work.rosterCount < 0 || work.tailGuestCount < 0 || RosterFull(work)) return -1;
    const int32_t index = gRosterActiveCount();
    stcCharaRecord& added = work.roster[index];
    added = *record;
    added.byte4448 = static_cast<uint8_t>(index);
    TakeFreeSeat(added);
    // The count goes up before the groups are re-marked, so that the new member already belongs to
    // the active range by then.
    work.rosterCount = static_cast<int16_t>(index + 1);
    gRemarkAllLayoutGroups(&work.baseLayout);
    gRecalcCharacter(&added, 0, 0);
    return index;
}

// Builds the character in a static buffer, as a record is too large for the stack, and appends a
// copy. The pointer returned is the roster's own record and holds only until the roster is
// reordered.
stcCharaRecord* gAddRosterCharacterFromClass(uint16_t classId, int32_t level) {
    if (RosterFull(g_GameWork)) return nullptr;
    static stcCharaRecord created;
    gCreateCharaFromClass(&created, classId, level, 0);
    const int32_t index = gAppendRosterCharacter(&created);
    if (index < 0) return nullptr;
    stcCharaRecord* added = &g_GameWork.roster[index];
    gAssignCharacterNumber(added);
    RecalcLinkedSeatsOnJoin(*added);
    return added;
}

// Moves a record from either list to the departed end of the roster. The departed group grows
// downward: with 3 departed in slots 61 to 63, the next one goes to 60.
void gMoveCharacterToTail(int32_t place, int32_t secondList) {
    stcGameWork& work = g_GameWork;
    stcCharaRecord* list = secondList != 0 ? work.charas2 : work.roster;
    const int32_t count = secondList != 0 ? work.charas2Count : work.rosterCount;
    if (place < 0 || place >= count || count > kRosterCapacity || work.tailGuestCount < 0) return;
    // Taking from the roster frees its own place; from the second list a
    // place must be left.
    const int32_t rosterAfter = work.rosterCount - (secondList != 0 ? 0 : 1);
    if (rosterAfter + work.tailGuestCount + 1 > kRosterCapacity) return;
    static stcCharaRecord moved;
    // The copy is taken before the shift, which overwrites the place. With 60 active and 4
    // departed the target is slot 59, the very slot the shift has just emptied.
    moved = list[place];
    for (int32_t i = place; i + 1 < count; ++i) list[i] = list[i + 1];
    list[count - 1].mClear();
    if (secondList != 0) {
        --work.charas2Count;
    } else {
        --work.rosterCount;
    }
    ++work.tailGuestCount;
    work.roster[kRosterCapacity - work.tailGuestCount] = moved;
}

void gRemoveRosterCharacter(int32_t slot) {
    stcGameWork& work = g_GameWork;
    const int32_t count = gRosterActiveCount();
    if (slot < 0 || slot >= count) return;
    // The seat goes first: the groups' re-marking seats whoever sits in them.
    FreeSeatOf(work.roster[slot]);
    RemoveFromLayoutGroups(slot);
    // Entries that name the leaving member lose their partner now. The swaps below would otherwise
    // carry the reference along to the last slot, which is then cleared.
    for (stcCharaRecord& record : work.roster) {
        for (int32_t e = 0; e < record.mGetPairCount(); ++e) {
            if (record.pairPartner[e] == slot) record.pairPartner[e] = kNoPartner;
        }
    }
    ClearItemFlags(work.roster[slot]);
    // The leaving record's own entries would put it back into its groups at
    // every swap on its way to the end.
    work.roster[slot].mClearPairList();
    // Moving the member to the end by neighbour swaps keeps the order of the others and updates
    // their indices in pairs and groups at each step.
    for (int32_t i = slot; i + 1 < count; ++i) gSwapRosterCharacters(i, i + 1);
    work.rosterCount = static_cast<int16_t>(count - 1);
    work.roster[count - 1].mClear();
}

// ------------------------------------------------------------ party areas

uint16_t* gGetMemberIdList(int32_t list) {
    stcGameWork& work = g_GameWork;
    switch (list) {
        case 0: return work.words82;
        case 1: return work.words4136;
        case 2: return work.words1471148;
        default: return nullptr;
    }
}

int32_t gRosterActiveCount() { return Clamp(g_GameWork.rosterCount, 0, kRosterCapacity); }
// Clamped to what the active members leave free, so the two ranges cannot overlap even with bad
// counts. With 10 active and 3 departed, slots 0 to 9 and 61 to 63 are in use.
int32_t gRosterDepartedCount() {
    return Clamp(g_GameWork.tailGuestCount, 0, kRosterCapacity - gRosterActiveCount());
}
int32_t gRosterGuestCount() { return Clamp(g_GameWork.charas2Count, 0, kCharas2Capacity); }
int32_t gRosterReserveCount() {
    return Clamp(g_GameWork.words3276226[0], 0, kCharas2Capacity - gRosterGuestCount());
}

// Unlike gAppendRosterCharacter this takes no seat and drops the pair entries and relations, which
// describe the place the record was copied from.
int32_t gAppendRosterCopy(const stcCharaRecord* record) {
    stcGameWork& work = g_GameWork;
    if (record == nullptr || work.rosterCount < 0 || work.tailGuestCount < 0 || RosterFull(work)) return -1;
    const int32_t index = gRosterActiveCount();
    stcCharaRecord& added = work.roster[index];
    added = *record;
    added.byte4448 = static_cast<uint8_t>(index);
    added.seatIndex = -1;
    added.mClearPairList();
    added.relation.mReset();
    work.rosterCount = static_cast<int16_t>(index + 1);
    gRecalcCharacter(&added, 0, 0);
    return index;
}

// Adds a second limit to the append: places held in reserve count as used, so 60 active members
// and 4 reserved places refuse a newcomer. The append then checks the departed members itself.
int32_t gAddCharaToRoster(const stcCharaRecord* record) {
    const stcGameWork& work = g_GameWork;
    if (work.rosterCount < 0 || work.reservedPlaces < 0 || work.rosterCount + work.reservedPlaces >= kRosterCapacity)
        return -1;
    return gAppendRosterCopy(record);
}

// A one-way redirect for a record that moves into a slot nobody refers to. If entries already
// named the target, both sets would merge and could not be told apart again.
void gRelinkPairs(int32_t from, int32_t to) {
    for (stcCharaRecord& record : g_GameWork.roster) {
        for (int32_t e = 0; e < record.mGetPairCount(); ++e) {
            if (record.pairKey[e] != kNoKey && record.pairPartner[e] == from) {
                record.pairPartner[e] = static_cast<uint8_t>(to);
            }
        }
    }
}

// Exchanges two roster records together with everything that refers to them by index. Equal or
// out-of-range indices do nothing.
void gSwapRosterCharacters(int32_t a, int32_t b) {
    stcGameWork& work = g_GameWork;
    if (a < 0 || a >= kRosterCapacity || b < 0 || b >= kRosterCapacity || a == b) return;
    // Both directions are handled in one pass with else-if. Two separate passes would turn a into
    // b and then straight back into a.
    for (stcCharaRecord& record : work.roster) {
        for (int32_t e = 0; e < record.mGetPairCount(); ++e) {
            if (record.pairPartner[e] == a) {
                record.pairPartner[e] = static_cast<uint8_t>(b);
            } else if (record.pairPartner[e] == b) {
                record.pairPartner[e] = static_cast<uint8_t>(a);
            }
        }
    }
    // Called before the records change places, since the two character numbers are read from the
    // old slots and paired with the new ones.
    if (g_RosterHooks.relinkUnits != nullptr) {
        g_RosterHooks.relinkUnits(work.roster[a].charaNumber, b, work.roster[b].charaNumber, a);
    }
    g_SwapRecord = work.roster[a];
    work.roster[a] = work.roster[b];
    work.roster[b] = g_SwapRecord;
    RenumberRoster();
    // The groups the records belong to take their new indices; a leader set
    // for slot a is not set again for slot b.
    stcLayoutGroup* ledByA[kPairCapacity];
    int32_t ledByACount = 0;
    for (int32_t slot : {a, b}) {
        const stcCharaRecord& record = work.roster[slot];
        // The layout groups still hold the indices from before the swap, so each record is looked
        // up under the index it came from.
        const int32_t old = slot == a ? b : a;
        for (int32_t e = 0; e < record.mGetPairCount(); ++e) {
            uint16_t* keySlot = KeySlotOf(record.pairKey[e]);
            stcLayoutGroup* group = GroupOfKey(keySlot);
            if (group == nullptr) continue;
            const int32_t position = record.pairValue[e];
            if (position < 0 || position >= kLayoutMemberCapacity) continue;
            const bool wasLeader = gGetLayoutGroupMember(keySlot, position) == old &&
                                   gGetLayoutGroupSpecial(keySlot) == old;
            group->members[position] = static_cast<uint8_t>(slot);
            if (!wasLeader) continue;
            bool already = false;
            for (int32_t k = 0; k < ledByACount; ++k) already = already || ledByA[k] == group;
            // Say slots 2 and 5 share a group led by 5. The pass for slot 2 sets the leader to 2;
            // in the pass for slot 5 the old index is 2, which now looks like the leader. Without
            // this test the lead would go back to 5, to the wrong character.
            if (slot == b && already) continue;
            group->leader = static_cast<uint8_t>(slot);
            if (slot == a && ledByACount < kPairCapacity) ledByA[ledByACount++] = group;
        }
    }
}

// Area 0 sends an active member to the departed end of the roster, area 1 a guest to the reserve
// end of the second list. Other areas and bad indices change nothing.
void gRosterDismissMember(int32_t index, int32_t area) {
    stcGameWork& work = g_GameWork;
    if (area == 0) {
        const int32_t n = gRosterActiveCount();
        const int32_t d = gRosterDepartedCount();
        if (index < 0 || index >= n) return;
        const int32_t target = kRosterCapacity - 1 - d;
        stcCharaRecord& leaving = work.roster[index];
        // The seat goes first: the groups' re-marking seats whoever sits in them.
        FreeSeatOf(leaving);
        RemoveFromLayoutGroups(index);
        leaving.mClearPairList();
        RemoveFromMemberIdLists(leaving.charaNumber, n);
        // The swaps carry every reference to the leaving member along to the
        // last active slot; from there they follow it to its departed slot.
        for (int32_t i = index; i + 1 < n; ++i) gSwapRosterCharacters(i, i + 1);
        // With 10 active and 3 departed the member travels from slot 9 to 60. With 61 active and 3
        // departed the last active slot is already the target, and clearing it would erase the
        // member.
        if (target != n - 1) {
            gRelinkPairs(n - 1, target);
            work.roster[target] = work.roster[n - 1];
            work.roster[n - 1].mClear();
        }
        // The swaps left the number of the last active slot in the record, so it is set to the
        // departed slot here.
        work.roster[target].byte4448 = static_cast<uint8_t>(target);
        work.rosterCount = static_cast<int16_t>(n - 1);
        work.tailGuestCount = static_cast<int16_t>(d + 1);
        gRemarkAllLayoutGroups(&work.baseLayout);
        return;
    }
    if (area != 1) return;
    const int32_t g = gRosterGuestCount();
    const int32_t r = gRosterReserveCount();
    if (index < 0 || index >= g) return;
    // Parked first, because the shift overwrites the place and, in a full list, the target is the
    // guest slot that the shift frees.
    g_MovedRecord = work.charas2[index];
    for (int32_t i = index; i + 1 < g; ++i) work.charas2[i] = work.charas2[i + 1];
    work.charas2[g - 1].mClear();
    work.charas2Count = static_cast<uint8_t>(g - 1);
    work.charas2[kCharas2Capacity - 1 - r] = g_MovedRecord;
    SetReserveCount(r + 1);
}

// Brings a departed member or a reserve record back behind the last active one. The slot is an
// index into the whole array, not a position within the departed group. Answers 0 on success and
// -1 when refused.
int32_t gRosterReturnMember(int32_t slot, int32_t area) {
    stcGameWork& work = g_GameWork;
    if (area == 0) {
        const int32_t n = gRosterActiveCount();
        const int32_t d = gRosterDepartedCount();
        const int32_t first = kRosterCapacity - d;
        if (d == 0 || slot < first || slot >= kRosterCapacity) return -1;
        if (!work.mHasRosterRoom(true)) return -1;
        SetReturnFlags(work.roster[slot].classId);
        // References to the returning member must leave this slot number before the shift below
        // hands it to a neighbour; later the two could not be told apart.
        gRelinkPairs(slot, n);
        // This may rebuild the record from its class, so it comes before the copy; otherwise the
        // old version would return.
        gRefreshByStory(&work.roster[slot]);
        g_MovedRecord = work.roster[slot];
        // Closes the gap from the high end down, so the departed group stays one block that ends
        // at the last slot. Each step also moves the references to the shifted member.
        for (int32_t s = slot; s > first; --s) {
            work.roster[s] = work.roster[s - 1];
            gRelinkPairs(s - 1, s);
        }
        work.roster[first].mClear();
        gAssignCharacterNumber(&g_MovedRecord);
        work.roster[n] = g_MovedRecord;
        work.tailGuestCount = static_cast<int16_t>(d - 1);
        RenumberRoster();
        stcCharaRecord& back = work.roster[n];
        TakeFreeSeat(back);
        work.rosterCount = static_cast<int16_t>(n + 1);
        gRemarkAllLayoutGroups(&work.baseLayout);
        RecalcLinkedSeatsOnJoin(back);
        gRecalcCharacter(&back, 0, 0);
        // Refilled only after the recalculation, since both values come from the stats it has just
        // produced.
        back.hp = back.stat[0];
        back.sp = back.stat[1];
        AfterReturn(back);
        return 0;
    }
    if (area != 1) return -1;
    const int32_t g = gRosterGuestCount();
    const int32_t r = gRosterReserveCount();
    const int32_t first = kCharas2Capacity - r;
    if (r == 0 || slot < first || slot >= kCharas2Capacity) return -1;
    if (g >= 65 - r) return -1;
    SetReturnFlags(work.charas2[slot].classId);
    gRefreshByStory(&work.charas2[slot]);
    g_MovedRecord = work.charas2[slot];
    for (int32_t s = slot; s > first; --s) work.charas2[s] = work.charas2[s - 1];
    work.charas2[first].mClear();
    gAssignCharacterNumber(&g_MovedRecord);
    work.charas2[g] = g_MovedRecord;
    SetReserveCount(r - 1);
    stcCharaRecord& back = work.charas2[g];
    gRecalcCharacter(&back, 0, 0);
    back.hp = back.stat[0];
    back.sp = back.stat[1];
    work.charas2Count = static_cast<uint8_t>(g + 1);
    AfterReturn(back);
    return 0;
}

// Answers the new guest index, or -1 when the index is bad or the second list has no room.
int32_t gMoveMemberToGuests(int32_t index) {
    stcGameWork& work = g_GameWork;
    const int32_t n = gRosterActiveCount();
    const int32_t g = gRosterGuestCount();
    if (index < 0 || index >= n) return -1;
    // The guests and the reserve share the second list: a full list refuses.
    if (g + gRosterReserveCount() >= kCharas2Capacity) return -1;
    stcCharaRecord& member = work.roster[index];
    gDropPendingRelations(&member);
    // Freed before the copy, so that the guest record carries no seat index either.
    FreeSeatOf(member);
    work.charas2[g] = member;
    // 255 lies outside the roster's range, so a guest cannot be mistaken for the holder of a
    // roster slot.
    work.charas2[g].byte4448 = 255;
    work.charas2Count = static_cast<uint8_t>(g + 1);
    // Must precede the removal: afterwards the reference points at whichever member moved into
    // this slot, and the number would be wrong.
    RemoveFromMemberIdLists(member.charaNumber, n);
    gRemoveRosterCharacter(index);
    return g;
}

// The append comes first, so a full roster leaves the guest where it was. The character number is
// kept, unlike in gRosterReturnMember, which assigns one anew.
int32_t gTakeGuestIntoRoster(int32_t index) {
    stcGameWork& work = g_GameWork;
    const int32_t g = gRosterGuestCount();
    if (index < 0 || index >= g) return -1;
    if (gAppendRosterCharacter(&work.charas2[index]) < 0) return -1;
    work.charas2[index].mMarkFree();
    RenumberRoster();
    for (int32_t i = index; i + 1 < g; ++i) work.charas2[i] = work.charas2[i + 1];
    work.charas2[g - 1].mClear();
    work.charas2Count = static_cast<uint8_t>(g - 1);
    return gRosterActiveCount() - 1;
}

void gRemoveGuest(int32_t index) {
    stcGameWork& work = g_GameWork;
    const int32_t g = gRosterGuestCount();
    if (index < 0 || index >= g) return;
    stcCharaRecord& guest = work.charas2[index];
    const int32_t seat = guest.mGetSeatIndex();
    if (seat >= 1 && seat <= 254) work.seats[seat].taken = 0;
    guest.seatIndex = -1;
    ClearItemFlags(guest);
    for (int32_t i = index; i + 1 < g; ++i) work.charas2[i] = work.charas2[i + 1];
    work.charas2[g - 1].mClear();
    work.charas2Count = static_cast<uint8_t>(g - 1);
}

// Matches the exact class id. Active members and the reserve are not searched: the first loop
// starts at the departed block and the second stops at the guest count.
bool gIsClassAmongDepartedOrGuests(uint16_t classId) {
    const stcGameWork& work = g_GameWork;
    for (int32_t i = kRosterCapacity - gRosterDepartedCount(); i < kRosterCapacity; ++i) {
        if (work.roster[i].classId == classId) return true;
    }
    for (int32_t i = 0; i < gRosterGuestCount(); ++i) {
        if (work.charas2[i].classId == classId) return true;
    }
    return false;
}

// The reserve count is clamped to what the guests leave over, so the result cannot be negative.
int32_t gGetSecondListRoom() { return kCharas2Capacity - gRosterReserveCount() - gRosterGuestCount(); }

namespace {

// Sort criterion 6: the best standing the member has in its groups.
int64_t GroupStandingKey(int32_t i, int32_t n) {
    const stcCharaRecord& record = g_GameWork.roster[i];
    // A member without a group ranks by its present place, which keeps such members in their
    // current order.
    int64_t key = n - i;
    const uint16_t* keys = g_GameWork.baseLayout.keys;
    for (int32_t e = 0; e < record.mGetPairCount(); ++e) {
        uint16_t* keySlot = KeySlotOf(record.pairKey[e]);
        if (keySlot == nullptr) continue;
        const int64_t order = keySlot - keys;
        // Each key slot has a band of 100, earlier slots higher. In slot 0 the leader gets 6499
        // and the member at position 2 gets 6405; the leader of slot 1 gets 6399 and comes after
        // both.
        int64_t value = 6400 - 100 * order;
        if (gGetLayoutGroupSpecial(keySlot) == i) {
            value += 99;
        } else {
            value += 7 - gFindLayoutGroupMember(keySlot, i);
        }
        if (value > key) key = value;
    }
    return key;
}

// A larger key sorts nearer the front. An unknown criterion gives every member 0, which leaves the
// roster as it is.
int64_t SortKey(int32_t criterion, int32_t i, int32_t n) {
    const stcCharaRecord& record = g_GameWork.roster[i];
    switch (criterion) {
        // The place part is at most 64 and cannot outweigh a level step of 256. With ten members,
        // level 5 at index 3 gives 1287 and level 6 at index 9 gives 1537; equal levels keep the
        // earlier member ahead.
        case 0: return static_cast<int64_t>(record.level) * 256 + (n - i);
        // The full 64-bit values: a value above 2^31 must not come out
        // negative and sort last.
        case 1: return record.stat[0];
        case 2: return record.stat[2];
        case 3: return record.stat[4];
        // The 1500 is far above any place value, so one kind comes wholly before the other and
        // each keeps its inner order. The next criterion reverses the two kinds.
        case 4: return gIsKind1Chara(&record) ? n - i : n - i + 1500;
        case 5: return gIsKind1Chara(&record) ? n - i + 1500 : n - i;
        case 6: return GroupStandingKey(i, n);
        case 7:
        case 10: return 10000 - static_cast<int64_t>(record.classId);
        default: return 0;
    }
}

}  // namespace

int32_t gSortRoster(int32_t criterion) {
    const int32_t n = gRosterActiveCount();
    int64_t keys[kRosterCapacity];
    // Every key is taken before the first swap, since many depend on the member's index or its
    // place in a group.
    for (int32_t i = 0; i < n; ++i) keys[i] = SortKey(criterion, i, n);
    // Shell sort with gaps 1, 4, 13, 40: for 64 members it starts at 40 and divides by 3 down to
    // 1. Equal keys are not exchanged, but long gaps can still change their order where the key
    // has no place part.
    int32_t gap = 1;
    while (gap < n / 3) gap = gap * 3 + 1;
    for (; gap > 0; gap /= 3) {
        for (int32_t i = gap; i < n; ++i) {
            for (int32_t j = i; j >= gap && keys[j] > keys[j - gap]; j -= gap) {
                const int64_t held = keys[j];
                keys[j] = keys[j - gap];
                keys[j - gap] = held;
                // Keys and records must move together. The record swap goes through the full
                // function so that pairs, groups and units follow the member.
                gSwapRosterCharacters(j - gap, j);
            }
        }
    }
    return 1;
}

void gInitSenators() {
    constexpr size_t kMaxName = 62;
    stcGameWork& work = g_GameWork;
    work.word1505482 = 0;
    const int32_t rows = g_SenatorDat.mRows != nullptr ? g_SenatorDat.mCount : 0;
    // Rows beyond the capacity are ignored, and entries beyond the rows keep their old contents.
    // The count word grows by one per entry written.
    for (int32_t i = 0; i < rows && i < kSenatorCapacity; ++i) {
        const stcSenatorDat& row = g_SenatorDat.mRows[i];
        stcSenatorEntry& entry = gSenatorEntries()[i];
        std::memset(&entry, 0, sizeof entry);
        entry.mBaseLevel = row.mLevel;
        entry.mClassId = static_cast<int16_t>(row.mClassId);
        entry.mKind = static_cast<uint8_t>(row.mKey);
        entry.mWeight = row.mWeight;
        entry.mRequiredLevel = row.mRequiredLevel;
        entry.mLikedHue = static_cast<uint8_t>(gRand(2560) / 10);
        // The shift binds tighter than the OR, so the low byte is 1 and the high byte the entry's
        // group of seven: entry 15 gives 2 there, 513 in all.
        entry.mPresence = static_cast<uint16_t>(1 | (i / 7) << 8);
        entry.mLikedKind = row.mLikedKind;
        gCopyText(entry.mName, sizeof entry.mName, row.mName, kMaxName, sizeof entry.mName);
        entry.mFavour = static_cast<int8_t>(gRand(31) - 20);
        entry.mStockSlot = static_cast<int8_t>(i);
        work.word1505482 = static_cast<int16_t>(work.word1505482 + 1);
    }
}

// The answer depends only on the class, with its last digit dropped: 497 is tested as 490. Modes
// other than 0 and 1 leave both outputs untouched, so the caller must preset them.
bool gGetClassWeaponMode(uint16_t classId, int32_t mode, int32_t* out, int32_t* out2) {
    const bool kind1 = gIsKind1ClassId(classId / 10 * 10);
    if (mode == 0 || mode == 1) {
        if (out != nullptr) *out = mode;
        if (out2 != nullptr) *out2 = -1;
    }
    return kind1;
}

// Either hands the level back unchanged or replaces it altogether with one set by the story flags.
int32_t gLevelByStoryProgress(int32_t level) {
    if (!gCheckGameFlag(2670) || gCheckGameFlag(1099) || gCheckGameFlag(2111)) return level;
    static constexpr int32_t kSteps[][2] = {{999, 90}, {899, 80}, {799, 70}, {699, 60}, {599, 50},
                                            {499, 37}, {399, 25}, {299, 16}, {199, 9}};
    // Ordered from the latest step down, and the first set flag wins: with 199 and 399 both set
    // the level is 25. With none set it is 4.
    for (const auto& step : kSteps) {
        if (gCheckGameFlag(step[0])) return step[1];
    }
    return 4;
}

int32_t gFindClassStoryFlag(uint16_t classId) {
    for (const stcClassUnlockRow& row : g_ClassUnlockTable) {
        if (row.newCycleValue == 1 && row.rosterFlag != -1 && row.classId == static_cast<int16_t>(classId))
            return row.rosterFlag;
    }
    return -1;
}

// Brings a record in line with the story once; the rebuilt mark then makes later calls return
// early. A class without a story flag is left unmarked and is looked up again next time.
void gRefreshByStory(stcCharaRecord* record) {
    if (record == nullptr) return;
    if (gCheckGameFlag(1099)) {
        record->rebuilt = 1;
        return;
    }
    if (record->rebuilt != 0) return;
    const int32_t flag = gFindClassStoryFlag(record->classId);
    if (flag < 0) return;
    if (gCheckGameFlag(flag)) {
        record->rebuilt = 1;
        return;
    }
    // Only the item ids survive the rebuild. The items are made anew from them, and a slot that
    // was empty keeps whatever the class creation put there.
    uint16_t items[4];
    for (int32_t s = 0; s < 4; ++s) items[s] = record->equip[s].itemId;
    // Copied out because the creation rewrites the record that holds it.
    const uint16_t classId = record->classId;
    gCreateCharaFromClass(record, classId, gLevelByStoryProgress(record->level), 0);
    for (int32_t s = 0; s < 4; ++s) {
        if (items[s] != 0) record->equip[s].mCreate(items[s], 0, 0);
    }
    // Comes after the restore on purpose: this class ends up with item 923 in its first slot
    // whatever it carried before.
    if (classId == 490) record->equip[0].mCreate(923, 0, 0);
    // Set at the very end, since the creation above writes the whole record anew.
    record->rebuilt = 1;
}

// Numbers up to 9 name a bank directly. Anything higher is resolved by option 31: bank 1 when it
// is 1, else bank 2.
int32_t gResolveAnmBank(int32_t number) {
    if (number <= 9) return number;
    return gGetOption(31) == 1 ? 1 : 2;
}

// The class plays no part in the result. Codes other than 0 and 1 leave both outputs as the caller
// set them.
void gGetClassMotion(uint16_t, int32_t code, int32_t* motion, int32_t* frame) {
    if (code != 0 && code != 1) return;
    if (motion != nullptr) *motion = code;
    if (frame != nullptr) *frame = -1;
}


void gRequestCharaAnimeFile(const stcCharaRecord* record) {
    if (record != nullptr && g_RequestCharaAnimeFileHook != nullptr) g_RequestCharaAnimeFileHook(record);
}
