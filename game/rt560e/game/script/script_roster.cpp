/*
 * Keeps the player's roster, the second character list and the temporary records that scripts work
 * with. The roster array is filled from both ends: its characters from place 0 upward, the tail
 * guests from the last place downward, so adding needs a free place between them. A character made
 * from a class is built in a scratch record and then copied in by the append, which also gives it
 * a seat and has it recomputed. Removing or moving one closes the gap, so later indexes and
 * pointers then refer to other characters.
 */
#include "game/rt560e/game/script/script_roster.h"

#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"

stcCharaRecord g_TempCharaRecords[kTempCharaRecordCount];
void (*g_RequestCharaAnimeFileHook)(const stcCharaRecord*) = nullptr;

namespace {

// Only counted entries are compared, and the capacity bound keeps too large a count from reading
// past either array.
bool NumberHeld(const stcGameWork& work, int32_t number) {
    for (int32_t i = 0; i < work.rosterCount && i < kRosterCapacity; ++i) {
        if (work.roster[i].charaNumber == number) return true;
    }
    for (int32_t i = 0; i < work.charas2Count && i < kCharas2Capacity; ++i) {
        if (work.charas2[i].charaNumber == number) return true;
    }
    return false;
}

bool RosterFull(const stcGameWork& work) { return work.rosterCount + work.tailGuestCount >= kRosterCapacity; }

}  // namespace

// The index is checked against the capacity and not the count, so empty places and tail guests can
// be reached too.
stcCharaRecord* gGetRosterCharacter(int32_t index, int32_t flag) {
    if (flag == 0) return index >= 0 && index < kRosterCapacity ? &g_GameWork.roster[index] : nullptr;
    return index >= 0 && index < kTempCharaRecordCount ? &g_TempCharaRecords[index] : nullptr;
}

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
    if (gIsUniqueClassId(record->classId)) {
        // The last digit is dropped, so class ids 120 to 129 would all give number 12.
        record->charaNumber = record->classId / 10;
        return;
    }
    stcGameWork& work = g_GameWork;
    // The counter is saved: bounded so that a damaged one cannot spin.
    for (int32_t tries = 0; tries < kRosterCapacity + kCharas2Capacity; ++tries) {
        // With the counter at 5 and number 105 held, it moves to 6; the record gets 106 and the
        // counter is left at 7 for the next one. If the tries run out, the number reached is used
        // as it is.
        if (!NumberHeld(work, static_cast<int32_t>(work.charaNumberCounter + 100))) break;
        ++work.charaNumberCounter;
    }
    record->charaNumber = static_cast<int32_t>(work.charaNumberCounter + 100);
    ++work.charaNumberCounter;
}

int32_t gAppendRosterCharacter(const stcCharaRecord* record) {
    stcGameWork& work = g_GameWork;
    // A negative count is refused because it would put the new entry before the array or hide that
    // it is full.
    if (record == nullptr || work.rosterCount < 0 || work.tailGuestCount < 0 || RosterFull(work)) return -1;
    const int32_t index = work.rosterCount;
    stcCharaRecord& added = work.roster[index];
    added = *record;
    added.byte4448 = static_cast<uint8_t>(index);
    const int32_t seat = gFindFreeSeatIndex();
    // The record stores the seat counted from the floor's first one: first seat 40 and free seat
    // 43 store 3 and mark 43 as taken. Without a usable seat the character is still added, with
    // -1.
    const int32_t relative = seat - work.floorFirstSeat;
    if (seat >= 0 && seat < kSeatCount && relative >= 0) {
        added.seatIndex = static_cast<int16_t>(relative);
        work.seats[seat].taken = 1;
    } else {
        added.seatIndex = -1;
    }
    // Raised before the groups are re-marked and the character recomputed, so the count already
    // covers the new entry.
    ++work.rosterCount;
    gRemarkAllLayoutGroups(&work.baseLayout);
    gRecalcCharacter(&added, 0, 0);
    return index;
}

stcCharaRecord* gAddRosterCharacterFromClass(uint16_t classId, int32_t level) {
    if (RosterFull(g_GameWork)) return nullptr;
    // One shared record, overwritten by the next call; the caller gets a pointer to the roster's
    // copy.
    static stcCharaRecord created;
    gCreateCharaFromClass(&created, classId, level, 0);
    const int32_t index = gAppendRosterCharacter(&created);
    return index < 0 ? nullptr : &g_GameWork.roster[index];
}

void gMoveCharacterToTail(int32_t place, int32_t secondList) {
    stcGameWork& work = g_GameWork;
    stcCharaRecord* list = secondList != 0 ? work.charas2 : work.roster;
    const int32_t count = secondList != 0 ? work.charas2Count : work.rosterCount;
    if (place < 0 || place >= count || count > kRosterCapacity || work.tailGuestCount < 0) return;
    // Taking from the roster frees its own place; from the second list a
    // place must be left.
    const int32_t rosterAfter = work.rosterCount - (secondList != 0 ? 0 : 1);
    // With 60 in the roster and 4 guests, a move from the roster passes (59 + 4 + 1 = 64), while
    // one from the second list is refused (60 + 4 + 1 = 65).
    if (rosterAfter + work.tailGuestCount + 1 > kRosterCapacity) return;
    static stcCharaRecord moved;
    // Copied out first, because closing the gap overwrites this place.
    moved = list[place];
    for (int32_t i = place; i + 1 < count; ++i) list[i] = list[i + 1];
    list[count - 1].mClear();
    if (secondList != 0) {
        --work.charas2Count;
    } else {
        --work.rosterCount;
    }
    ++work.tailGuestCount;
    // The first guest goes to place 63, the second to 62. In a full roster this is the very place
    // just cleared above, so the write must come after the shift and the clearing.
    work.roster[kRosterCapacity - work.tailGuestCount] = moved;
}

void gRemoveRosterCharacter(int32_t slot) {
    stcGameWork& work = g_GameWork;
    const int32_t count = work.rosterCount < kRosterCapacity ? work.rosterCount : kRosterCapacity;
    if (slot < 0 || slot >= count) return;
    for (stcItemWork& item : work.roster[slot].equip) item.mClear();
    for (int32_t i = slot; i + 1 < count; ++i) work.roster[i] = work.roster[i + 1];
    work.roster[count - 1].mClear();
    // Stores the bounded count less one, so a count above the capacity comes back into range.
    work.rosterCount = static_cast<int16_t>(count - 1);
}

int32_t gResolveAnmBank(int32_t number) {
    if (number <= 9) return number;
    return gGetOption(31) == 1 ? 1 : 2;
}

void gGetClassMotion(uint16_t, int32_t code, int32_t* motion, int32_t* frame) {
    if (code != 0 && code != 1) return;
    if (motion != nullptr) *motion = code;
    if (frame != nullptr) *frame = -1;
}


void gRequestCharaAnimeFile(const stcCharaRecord* record) {
    if (record != nullptr && g_RequestCharaAnimeFileHook != nullptr) g_RequestCharaAnimeFileHook(record);
}
