/*
 * Fills the roster a new game starts with and holds small helpers over characters, floor seats and
 * the game work. The roster is built from a constant table: each row becomes a record, gets its
 * equipment, points, flag and name, and the rows behind the party are then moved to the tail. Two
 * point counters live as raw 16-bit words inside g_GameWork and go through one pair of read and
 * write functions. Most lookups report failure as -1 or null, so callers must test for that.
 */
#include "game/rt560e/game/gamefuncs/starting_roster.h"

#include <cstring>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/game/game/text_copy.h"

namespace {

// One row of the starting table. An item id of 0 leaves that equipment slot alone, marked says
// whether the items are also registered in the encyclopedia, and a nameText of 0 keeps the name
// the record was created with.
struct StartingChara {
    uint16_t classId;
    int16_t level;
    uint16_t items[4];
    int32_t points;  // -1: none given
    bool marked;
    int8_t flag;     // 1 set, 0 cleared, -1 left
    uint32_t nameText;
};

// The order matters: the first 8 rows stay in front as the party and the 14 rows after them are
// moved to the tail. Adding or removing a row means adjusting kPartySize or kGuestMoves, so that 8
// + 14 still equals the 22 rows.
constexpr StartingChara kStarting[] = {
    {10, 1, {201, 1001, 1901, 0}, 50, true, 1, 0},
    {20, 1, {101, 1001, 1201, 0}, 50, true, 1, 0},
    {1010, 1, {601, 1001, 0, 0}, -1, true, -1, 0},
    {1030, 1, {701, 1001, 0, 0}, -1, true, -1, 0},
    {1050, 1, {401, 1001, 0, 0}, -1, true, -1, 0},
    {2060, 1, {801, 1001, 0, 0}, 0, true, -1, 50064},
    {2070, 1, {801, 1001, 0, 0}, -1, true, -1, 0},
    {2070, 1, {801, 1001, 0, 0}, -1, true, -1, 0},
    {30, 30, {712, 1012, 0, 0}, 500, false, 0, 0},
    {40, 15, {605, 1007, 0, 0}, 300, false, 0, 0},
    {50, 24, {810, 1012, 0, 0}, 500, false, 0, 0},
    {60, 39, {515, 1016, 0, 0}, 1000, false, 0, 0},
    {100, 1000, {231, 1031, 1308, 1908}, 3000, false, -1, 0},
    {110, 500, {360, 1028, 1205, 1905}, 2000, false, -1, 0},
    {120, 200, {723, 1023, 1304, 1905}, 1500, false, -1, 0},
    {80, 100, {121, 1021, 1101, 0}, 1200, false, -1, 0},
    {140, 300, {873, 1023, 1303, 0}, 1700, false, -1, 0},
    {150, 1500, {527, 1027, 1407, 1907}, 4000, false, -1, 0},
    {190, 150, {828, 1033, 1905, 0}, 1200, false, -1, 0},
    {130, 4000, {238, 1035, 1038, 1908}, 7000, false, -1, 0},
    {490, 110, {923, 1026, 1406, 0}, 1000, false, 0, 0},
    {500, 150, {730, 1026, 1306, 0}, 1200, false, 0, 0},
};
constexpr int32_t kPartySize = 8;
constexpr int32_t kGuestMoves = 14;
constexpr size_t kMaxName = 62;

// Help rows: the character id at row byte 0.
const stcCharacterHelpDat* HelpRowOf(int32_t charaId) {
    // A table that is not loaded has null rows and ends the loop at once, giving null just like an
    // unknown id. The first matching row wins.
    for (uint32_t i = 0; g_CharacterHelpDat.mRows != nullptr && i < g_CharacterHelpDat.mCount; ++i)
        if (Zant::Core::ReadU16(g_CharacterHelpDat.mRows[i].mBytes) == charaId) return &g_CharacterHelpDat.mRows[i];
    return nullptr;
}

void CopyText(char* target, size_t size, const char* text) { gCopyText(target, size, text, kMaxName); }

int32_t g_EditorMarker = 0;

constexpr uint8_t kColourTable[8][4] = {
    {255, 255, 255, 255}, {255, 64, 64, 255}, {64, 255, 64, 255}, {64, 64, 255, 255},
    {255, 255, 64, 255},  {255, 64, 255, 255}, {64, 255, 255, 255}, {0, 0, 0, 255},
};

// The signed 16-bit values of the game work's random-floor words.
constexpr size_t kModePointOffset = 1506574;
// Both offsets count bytes from the start of g_GameWork, so a layout change in front of these
// words would make the counters read and write other data.
constexpr size_t kBoundedCounterOffset = 1506424;
constexpr int32_t kBoundedLimit = 19999;

// Goes through bytes, so the word needs no alignment, and the cast brings back the sign: 0xFFFE
// reads as -2.
int16_t ReadWorkWord(size_t offset) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&g_GameWork);
    return static_cast<int16_t>(Zant::Core::ReadU16(bytes + offset));
}
// Stores the low byte first and drops everything above 16 bits; callers keep the value in range.
// 19999 is 0x4E1F and is stored as 1F 4E.
void WriteWorkWord(size_t offset, int32_t value) {
    auto* bytes = reinterpret_cast<uint8_t*>(&g_GameWork);
    bytes[offset] = static_cast<uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

void gCreateStartingRoster() {
    for (const StartingChara& c : kStarting) {
        stcCharaRecord* r = gAddRosterCharacterFromClass(c.classId, c.level);
        // A record that cannot be added ends the filling, so the rows after it are not tried.
        if (r == nullptr) break;
        for (int32_t slot = 0; slot < 4; ++slot) {
            if (c.items[slot] == 0) continue;
            // The item must be created in the slot before it is registered, because the
            // registration is given the slot itself.
            r->equip[slot].mCreate(c.items[slot], 0, 0);
            if (c.marked) g_RegisterItemInEncyclopedia(&r->equip[slot]);
        }
        // Zero is a real value here and is written; only -1 keeps the points the class creation
        // left.
        if (c.points >= 0) r->points = static_cast<uint32_t>(c.points);
        if (c.flag >= 0) r->mTailByte(kStartingRosterFlagByte) = static_cast<uint8_t>(c.flag);
        if (c.nameText != 0) {
            const char* name = gGetText(c.nameText);
            if (name != nullptr) CopyText(r->name, sizeof r->name, name);
        }
    }
    // The index stays at 8 for all 14 moves instead of counting up, so each move relies on the
    // next record having closed up into that place.
    for (int32_t i = 0; i < kGuestMoves; ++i) gMoveCharacterToTail(kPartySize, 0);
}

// Only character 20 is renamed, and only while flag 1380 is set. The buffer must have room for 64
// bytes, since its size is not passed in. A missing text leaves the name as it was.
void gApplyStoryNameOverride(char* name, int32_t charaId) {
    if (name == nullptr || charaId != 20 || gCheckGameFlag(1380) == 0) return;
    const char* text = gGetText(50193);
    if (text != nullptr) CopyText(name, 64, text);
}

// Swaps a help row for a variant: with flag 1380 set, 20 becomes 21 and 370 becomes 371. Row 80
// becomes 5412 when the record bears the name in text 50046. If the variant is not in the table
// the result is null, not the row passed in, so callers need a null check even for a valid row.
const stcCharacterHelpDat* gResolveCharaHelpRow(const stcCharacterHelpDat* row, const stcCharaRecord* record) {
    if (row == nullptr) return nullptr;
    const int32_t id = Zant::Core::ReadU16(row->mBytes);
    if (gCheckGameFlag(1380) != 0) {
        if (id == 20) return HelpRowOf(21);
        if (id == 370) return HelpRowOf(371);
    }
    if (id == 80 && record != nullptr) {
        // The comparison is bounded by the size of the name field, so a name that fills it without
        // a terminator is not read past its end.
        const char* text = gGetText(50046);
        if (text != nullptr && std::strncmp(record->name, text, sizeof record->name) == 0) return HelpRowOf(5412);
    }
    return row;
}

int32_t gFindFreeFloorSeat() {
    const stcGameWork& work = g_GameWork;
    // Roster and tail guests share 64 places, so 50 + 14 already counts as full and no seat is
    // offered.
    const bool noRoom = work.rosterCount + work.tailGuestCount >= 64;
    const int32_t first = work.floorFirstSeat < 0 ? 0 : work.floorFirstSeat;
    // The seat range is cut to 0..255 at both ends before it indexes the seats.
    const int32_t last = work.mGetLastFloorSeatIndex() > 255 ? 255 : work.mGetLastFloorSeatIndex();
    for (int32_t i = first; i <= last; ++i) {
        const stcPlacedSeat& seat = work.seats[i];
        if (!seat.mIsUsed()) continue;
        if (noRoom) return -1;
        // A seat must be in use, not taken and available to be chosen; the lowest such index wins.
        if (!seat.mIsTaken() && seat.mIsAvailable()) return i;
    }
    return -1;
}

void gShiftPirateCrews() {
    clsPirate* crews = g_GameWork.pirates;
    crews[0] = crews[1];
    crews[1] = crews[2];
    crews[2] = crews[0];
}

void gSetEditorMarker(int32_t value) { g_EditorMarker = value; }
int32_t gGetEditorMarker() { return g_EditorMarker; }

// Gives 1 or -1 and never 0, so the result must be compared and not used as a truth value. An
// empty or null list gives -1.
int32_t gIsIntInList(int32_t value, int32_t n, const int32_t* list) {
    if (list == nullptr) return -1;
    for (int32_t i = 0; i < n; ++i)
        if (list[i] == value) return 1;
    return -1;
}

// Reads 64 records whatever number of them is filled, so the array must be that long. The first
// match wins when a number occurs twice.
int32_t gFindCharaIndexByUid(const stcCharaRecord* records, int32_t uid) {
    if (records == nullptr) return -1;
    for (int32_t i = 0; i < 64; ++i)
        if (records[i].charaNumber == uid) return i;
    return -1;
}

const uint8_t* gGetColourTableEntry(int32_t i) { return i >= 0 && i < 8 ? kColourTable[i] : nullptr; }

bool gTestCharaEither(const stcCharaRecord* record, bool flag) {
    if (record == nullptr) return false;
    return flag ? record->mIsClassFamily207() : record->mIsClass190GroupEx();
}

void gUpdateCharaWrapper(stcCharaRecord* record) {
    if (record != nullptr) record->mSplitMerged(nullptr, nullptr, 0);
}

// Caps at the limit where gAddBoundedCounter refuses: 19990 plus 20 is stored here as 19999.
void gAddModePoints(int32_t n) {
    const int32_t sum = static_cast<int16_t>(ReadWorkWord(kModePointOffset) + n);
    WriteWorkWord(kModePointOffset, sum > kBoundedLimit ? kBoundedLimit : sum);
}

// An addition that would pass the limit is dropped whole: 19990 plus 20 stays 19990, while 19990
// plus 9 gives 19999.
void gAddBoundedCounter(int32_t n) {
    const int32_t sum = ReadWorkWord(kBoundedCounterOffset) + n;
    if (sum <= kBoundedLimit) WriteWorkWord(kBoundedCounterOffset, sum);
}

// Spends all or nothing and does not report which: with 5 stored, spending 8 leaves 5. A caller
// that needs to know must compare with gGetBoundedCounter first.
void gSpendBoundedCounter(int32_t n) {
    const int32_t value = ReadWorkWord(kBoundedCounterOffset);
    if (value >= n) WriteWorkWord(kBoundedCounterOffset, value - n);
}

int32_t gGetModePointValue() { return ReadWorkWord(kModePointOffset); }
int32_t gGetBoundedCounter() { return ReadWorkWord(kBoundedCounterOffset); }

void gDoNothingRules() {}

// The battle table is the battle statistics' 32 stored values and the
// counter their next-entry index: row (counter - 1) is the value stored
// last (row 31 before any; row 30 once the index stops at 31), read as a
// signed 32-bit value; an empty row reads 234.
int32_t gGetCycledRowValue() {
    // The remainder of a negative number is negative in C++, so 32 is added and the remainder
    // taken again: index 0 gives -1, then 31, while index 5 gives row 4.
    const int32_t row = ((g_BattleStats.mValueIndex - 1) % kStatValueCount + kStatValueCount) % kStatValueCount;
    const auto value = static_cast<int32_t>(g_BattleStats.mValues[row]);
    return value != 0 ? value : 234;
}
