/*
 * Answers small questions of the rules and the screens from the game work and the database tables,
 * and changes the saved values behind them: play counters, field position, guest HP and SP,
 * random-floor enemies and ministry posts. Table rows are read as raw bytes at fixed offsets, and
 * a table without rows behaves as an empty one. The random-floor picks are remembered in two lists
 * ended by -1, which later picks can draw from until they are cleared. Ministry posts store
 * character numbers, not roster indices, so a holder is looked up in the roster whenever its
 * record is needed.
 */
#include "game/rt560e/game/game/game_lookups.h"

#include <cstddef>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/progress_tables.h"
#include "game/rt560e/game/gamefuncs/rule_standins.h"

using Zant::Core::ReadU16;
using Zant::Core::ReadU32;

namespace {

// The caps lie below what the counter types can hold (99 of 255, 9999 of 65535), so a counter
// stops at its cap and never wraps to 0.
constexpr uint8_t kCap8 = 99;
constexpr uint16_t kCap16 = 9999;
constexpr uint32_t kCap32 = 99999;
constexpr int32_t kAchievementRecord22 = 48;
constexpr int32_t kLayoutGroupKey = 27;
constexpr int32_t kFlagAlternateField = 3413;

// Compares before adding: 98 becomes 99 and then stays there under a cap of 99. A counter already
// above its cap is left as it is, not pulled down.
template <class T>
void CountUp(T& counter, T cap) {
    if (counter < cap) ++counter;
}

// Field position words inside the game work, by their image offsets.
constexpr size_t kBaseFieldX = 1505306;
// The y word lies some 800 bytes behind x and z, so a position cannot be copied as one block; each
// word is stored and loaded alone.
constexpr size_t kBaseFieldY = 1506114;
constexpr size_t kBaseFieldZ = 1505308;
constexpr size_t kAltFieldX = 1505318;
constexpr size_t kAltFieldY = 1506116;
constexpr size_t kAltFieldZ = 1505320;
// One facing word serves both the base and the alternate position.
constexpr size_t kFieldFacing = 1505310;

// Works on raw image offsets through memcpy, so the place needs no alignment and no declared
// field. The offset is not checked; pass only the constants above.
void StoreWord(size_t offset, int16_t value) {
    uint8_t* work = reinterpret_cast<uint8_t*>(&g_GameWork);
    std::memcpy(work + offset, &value, sizeof value);
}

int16_t LoadWord(size_t offset) {
    int16_t value = 0;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&g_GameWork) + offset, sizeof value);
    return value;
}

// MinistryMap.dat rows.
constexpr size_t kPostNumber = 0;
constexpr size_t kPostStoryFlag = 34;
constexpr size_t kPostPassive = 178;

// RandomDungeonEnemy.dat rows.
constexpr size_t kEnemyFloorKind = 2;
constexpr size_t kEnemyClassId = 4;
constexpr size_t kEnemyWeight = 40;
constexpr int32_t kEnemyPoolCapacity = 1024;

// GE.dat rows.
constexpr size_t kGeoName = 2;
constexpr size_t kGeoNameSize = 192;
constexpr size_t kGeoMultiplier = 194;

// Counts up to the first -1, so a list must stay packed: entries behind a -1 are not seen. A list
// without any -1 is full and gives its capacity.
int32_t ListLength(const int32_t* list, int32_t capacity) {
    int32_t n = 0;
    while (n < capacity && list[n] != -1) ++n;
    return n;
}

// Writes over the first -1, which keeps the list packed as long as the places behind it are -1
// too. A value that is already present, or that finds the list full, changes nothing.
void AppendUnlessPresent(int32_t* list, int32_t capacity, int32_t value) {
    const int32_t n = ListLength(list, capacity);
    for (int32_t i = 0; i < n; ++i) {
        if (list[i] == value) return;
    }
    if (n < capacity) list[n] = value;
}

// A family is a class id without its last digit, so these are the ids 1210-1259 and 2200-2209.
bool FamilyNeedsNewClass(int32_t family) { return (family >= 121 && family <= 125) || family == 220; }

// The result is used directly as an index below n, so callers make sure that n is above 0 first.
int32_t Draw(int32_t n, int32_t fixed) {
    return fixed != 0 ? static_cast<int32_t>(gRandFixed(static_cast<uint32_t>(n))) : gRand(n);
}

// Turns a missing text into an empty one, so that the result can go to a %s or serve as a format
// without a null check.
const char* Text(uint32_t id) {
    const char* text = gGetText(id);
    return text == nullptr ? "" : text;
}

bool IsSpacedLanguage() {
    const int32_t language = gGetOption(0);
    return language == 0 || language == 2;
}

}  // namespace

// ---------------------------------------------------------------- counters

void stcPlayRecords::mCount7() { CountUp(counter7, kCap8); }
// The index into counters8 is (method number - 8) / 2, so mCount24 raises index 8. Index 7 has no
// method here, because stcGameWork::mCountRecord22 raises it together with the achievement hook.
void stcPlayRecords::mCount8() { CountUp(counters8[0], kCap16); }
void stcPlayRecords::mCount10() { CountUp(counters8[1], kCap16); }
void stcPlayRecords::mCount12() { CountUp(counters8[2], kCap16); }
void stcPlayRecords::mCount14() { CountUp(counters8[3], kCap16); }
void stcPlayRecords::mCount16() { CountUp(counters8[4], kCap16); }
void stcPlayRecords::mCount18() { CountUp(counters8[5], kCap16); }
void stcPlayRecords::mCount20() { CountUp(counters8[6], kCap16); }
void stcPlayRecords::mCount24() { CountUp(counters8[8], kCap16); }
void stcPlayRecords::mCount36() { CountUp(counter36, kCap16); }
void stcPlayRecords::mCount28() { CountUp(counter28, kCap32); }
void stcPlayRecords::mCount32() { CountUp(counter32, kCap32); }

// The hook is called on the use that brings the counter to 100 and again on each later one, also
// while the counter rests at its cap. g_TortureUseCount rises on every call, whatever the counter
// does.
void stcGameWork::mCountRecord22() {
    uint16_t& counter = playRecords.counters8[7];
    CountUp(counter, kCap16);
    if (counter >= 100 && g_AchievementHook != nullptr) g_AchievementHook(kAchievementRecord22);
    ++g_TortureUseCount;
}

void stcGameWork::mCount1505789() { CountUp(counter1505789, kCap8); }
void stcGameWork::mCount1505790() { CountUp(counter1505790, kCap8); }

// Three uses plus one for each layout group with the key: two such groups give a limit of 5. The
// value is only as fresh as the last call, so it has to be set again after the layout changes.
void stcGameWork::mSetByte844209Limit() {
    g_TortureUseLimit = static_cast<uint8_t>(3 + gGetLayoutGroupCountByKey(kLayoutGroupKey));
}

// Changes SP by a percentage of the maximum, not of the current value. The division drops the
// fraction, so a change that comes out as 0 is made 1 in the direction of the percentage: 1
// percent of 50 gives 1, -1 percent gives -1, and 0 percent stays 0. The result is held between 0
// and the maximum.
void stcGuestRecord::mChangeSp(int32_t percent) {
    const int64_t maximum = chara.stat[1];
    int64_t change = static_cast<int64_t>(percent) * maximum / 100;
    if (change == 0 && maximum != 0) change = percent > 0 ? 1 : percent < 0 ? -1 : 0;
    int64_t sp = chara.sp + change;
    if (sp > maximum) sp = maximum;
    if (sp < 0) sp = 0;
    chara.sp = sp;
}

// Same steps as mChangeSp with the HP maximum, stat[0]. A large enough negative percentage brings
// HP to 0; nothing else in the record changes here.
void stcGuestRecord::mChangeHpPercent(int32_t percent) {
    const int64_t maximum = chara.stat[0];
    int64_t change = static_cast<int64_t>(percent) * maximum / 100;
    if (change == 0 && maximum != 0) change = percent > 0 ? 1 : percent < 0 ? -1 : 0;
    int64_t hp = chara.hp + change;
    if (hp > maximum) hp = maximum;
    if (hp < 0) hp = 0;
    chara.hp = hp;
}

// ---------------------------------------------------------------- game work

int32_t gSetFieldPosition(int16_t x, int16_t y, int16_t z, int16_t facing) {
    if (gCheckGameFlag(kFlagAlternateField) != 0) {
        StoreWord(kAltFieldX, x);
        StoreWord(kAltFieldY, y);
        StoreWord(kAltFieldZ, z);
    } else {
        StoreWord(kBaseFieldX, x);
        StoreWord(kBaseFieldY, y);
        StoreWord(kBaseFieldZ, z);
    }
    StoreWord(kFieldFacing, facing);
    return facing;
}

// Reads the base words whatever the alternate-field flag says. The facing is the shared word, so
// it may come from a position last stored for the alternate field.
stcFieldPosition gGetBaseFieldPosition() {
    return {LoadWord(kBaseFieldX), LoadWord(kBaseFieldY), LoadWord(kBaseFieldZ), LoadWord(kFieldFacing)};
}

// Stores the alternate point without asking the flag and leaves the shared facing alone, unlike
// gSetFieldPosition.
void gSetAltFieldPoint(int16_t x, int16_t y, int16_t z) {
    StoreWord(kAltFieldX, x);
    StoreWord(kAltFieldY, y);
    StoreWord(kAltFieldZ, z);
}

stcFieldPosition gGetAltFieldPosition() {
    return {LoadWord(kAltFieldX), LoadWord(kAltFieldY), LoadWord(kAltFieldZ), LoadWord(kFieldFacing)};
}

int32_t gGetRandomFloorLevel() { return g_GameWork.randomFloorLevel; }
// Any value other than 0 and 1 in this option byte answers false to both questions.
bool gIsOption31Clear() { return g_GameWork.optionBytes[31] == 0; }
bool gIsOption31One() { return g_GameWork.optionBytes[31] == 1; }

// The thirteen words the settings screens read lie back to back: words 0-6
// the named seven, 7-10 the eight bytes behind them, 11-12 the two halves of
// the 32-bit value at 1,505,814.
static_assert(offsetof(stcGameWork, state1505806) == offsetof(stcGameWork, gameWorkWords) + 14 &&
              sizeof(stcGameWork::state1505806) == 8);
static_assert(offsetof(stcGameWork, word1505814) == offsetof(stcGameWork, gameWorkWords) + 22 &&
              sizeof(stcGameWork::word1505814) == 4);

namespace {
// Does no range check, so both callers test the index first. Word 7 lands at +14, on state1505806,
// and word 11 at +22, on word1505814, as the checks above require.
uint8_t* GameWorkWordBytes(int32_t i) {
    return reinterpret_cast<uint8_t*>(&g_GameWork) + offsetof(stcGameWork, gameWorkWords) + 2 * size_t(i);
}
}  // namespace

// A 0 can mean a stored zero or an index outside the range.
uint16_t gGetGameWorkWord(int32_t i) {
    if (i < 0 || i >= kGameWorkWordCount) return 0;
    uint16_t value;
    std::memcpy(&value, GameWorkWordBytes(i), sizeof value);
    return value;
}

void gSetGameWorkWord(int32_t i, uint16_t value) {
    if (i >= 0 && i < kGameWorkWordCount) std::memcpy(GameWorkWordBytes(i), &value, sizeof value);
}

bool gIsClassRange603To605(int32_t id) { return id >= 603 && id <= 605; }

// Indices 0-8 give texts 80442-80450; any other index falls back to the text of 0.
const char* gGetSummaryKindText(int32_t i) { return Text(80442 + static_cast<uint32_t>(i >= 0 && i <= 8 ? i : 0)); }

// ---------------------------------------------------------------- level money

const int32_t g_LevelMoneyTable[kLevelMoneyCount] = {
    30,      50,      100,     200,     350,     550,     800,     1100,    1500,    2000,    2500,    3000,
    4000,    5000,    7000,    10000,   15000,   20000,   25000,   30000,   40000,   50000,   60000,   70000,
    80000,   100000,  120000,  150000,  200000,  250000,  300000,  350000,  400000,  450000,  500000,  550000,
    600000,  650000,  700000,  750000,  800000,  850000,  900000,  950000,  1000000, 1100000, 1200000, 1300000,
    1400000, 1500000, 1500000, 1500000, 1500000, 1500000, 1500000, 1500000, 1500000, 1500000, 1500000, 1500000,
};

// Each level moves three quarters of an entry, and levels above 70 count as 70. Level 10 with
// offset 2 gives (2 + 30) / 4 = 8, the entry 1500; level 70 with offset 0 gives 210 / 4 = 52, the
// entry 1500000. The 64-bit sum keeps extreme arguments from overflowing before the index is
// limited.
int32_t gGetLevelMoneyValue(int32_t level, int32_t offset) {
    const int64_t index = (static_cast<int64_t>(offset) + 3 * static_cast<int64_t>(level < 70 ? level : 70)) / 4;
    // An offset or a level that reaches past either end takes that end's entry.
    return g_LevelMoneyTable[index < 0 ? 0 : index >= kLevelMoneyCount ? kLevelMoneyCount - 1 : index];
}

// Divides after the lookup and drops the fraction: the entry 30 gives 7.
int32_t gGetLevelMoneyValueQuarter(int32_t level, int32_t offset) { return gGetLevelMoneyValue(level, offset) / 4; }

// ---------------------------------------------------------------- geo effects

int64_t gScaleGeoEffectValue(const stcGeoEffectDat* row, int64_t value) {
    return row == nullptr ? 0 : value * ReadU16(row->mBytes + kGeoMultiplier);
}

// Word 5 of the record, at byte 10, is the percentage added to entry i: an entry of 250 with 20
// there gives 250 * 120 / 100 = 300. The result is at least 1, also for a zero entry or no record.
uint16_t gScaleByPercent(const uint8_t* record, int32_t i) {
    if (record == nullptr) return 1;
    const int64_t entry = ReadU16(record + 2 * static_cast<int64_t>(i));
    const int64_t percent = ReadU16(record + 10);
    const uint16_t scaled = static_cast<uint16_t>(entry * (percent + 100) / 100);
    return scaled < 1 ? 1 : scaled;
}

// Looks up the effect's row, scales the value by it and picks a sentence form by effect number. An
// effect without a row has an empty name and a scaled value of 0, but still goes through the same
// choice.
char* gFormatGeoEffectText(char* out, size_t size, int32_t effect, int32_t value) {
    if (out == nullptr || size == 0) return out;
    out[0] = '\0';
    const stcGeoEffectDat* row =
        g_GeoEffectDat.mRows != nullptr && effect >= 0 && effect < g_GeoEffectDat.mCount ? &g_GeoEffectDat.mRows[effect]
                                                                                            : nullptr;
    // One byte longer than the field and zeroed, because a name that fills all 192 bytes has no
    // end mark of its own.
    char name[kGeoNameSize + 1] = {};
    if (row != nullptr) {
        const uint8_t* field = row->mBytes + kGeoName;
        size_t length = 0;
        while (length < kGeoNameSize && field[length] != 0) ++length;
        std::memcpy(name, field, length);
    }
    const int64_t v = gScaleGeoEffectValue(row, value);
    const bool spaced = IsSpacedLanguage();
    const char* four = spaced ? "%s %s%s%s" : "%s%s%s%s";
    const char* three = spaced ? "%s %s%s" : "%s%s%s";
    char number[24];

    // Tested before the switch, so an effect above 80 gets this fixed text even when the table has
    // a row for it.
    if (effect > 80) {
        gFormatMessageV(out, size, "%s", Text(50200));
        return out;
    }
    switch (effect) {
        case 2: case 3: case 4: case 6: case 11: case 24: case 26: case 28: case 38: case 44: case 50:
        case 52: case 68: case 70: case 72: case 74: case 76: case 80:
            gFormatMessageV(number, sizeof number, "%lld", v);
            gFormatMessageV(out, size, four, name, Text(600003), number, Text(80467));
            return out;
        // Differs from the group before only in the text between name and number, 600004 instead
        // of 600003.
        case 5: case 7: case 25: case 27: case 29: case 46: case 69: case 71: case 73: case 75: case 77:
            gFormatMessageV(number, sizeof number, "%lld", v);
            gFormatMessageV(out, size, four, name, Text(600004), number, Text(80467));
            return out;
        case 0: case 1: case 18: case 54: case 78: case 79: case 33:
            // Effect 33 ignores the row's multiplier and shows ten times the plain value: 3 gives
            // 30.
            gFormatMessageV(number, sizeof number, "%lld", effect == 33 ? static_cast<int64_t>(value) * 10 : v);
            gFormatMessageV(out, size, three, name, number, Text(80467));
            return out;
        // From here on the text itself is the format, so its conversions must match the arguments:
        // one 32-bit value, or for effect 12 the name and a 64-bit number.
        case 8: gFormatMessageV(out, size, Text(60326), value); return out;
        case 12: gFormatMessageV(out, size, Text(60074), name, v); return out;
        case 20: gFormatMessageV(out, size, Text(60290), value); return out;
        case 21: gFormatMessageV(out, size, Text(60288), value); return out;
        case 48: gFormatMessageV(out, size, Text(60463), value); return out;
        case 49: gFormatMessageV(out, size, Text(80451), value); return out;
        case 51: gFormatMessageV(out, size, Text(60222), value); return out;
        default: gFormatMessageV(out, size, "%s", name); return out;
    }
}

// ---------------------------------------------------------------- random floors

int32_t g_RandomFloorFamilies[kRandomFloorFamilyCapacity] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};
// Every place is written out as -1 because a place left to default would be 0 and count as an
// entry; a larger capacity needs more of them.
int32_t g_RandomFloorClasses[kRandomFloorClassCapacity] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};

// Fills all places rather than only the first, since an append relies on finding -1 behind the
// place it writes.
void gClearRandomFloorPicks() {
    for (int32_t& family : g_RandomFloorFamilies) family = -1;
    for (int32_t& id : g_RandomFloorClasses) id = -1;
}

// Modes 0 and 1 draw from the table rows of the floor kind by weight; any other mode draws evenly
// from the classes already picked. Returns 0 when there is nothing to draw from, and
// kEnemyListsFull when either list is full at the start, even if the pick would have been a
// repeat.
int32_t gPickRandomDungeonEnemy(int32_t floorKind, int32_t mode, int32_t fixed) {
    const int32_t families = ListLength(g_RandomFloorFamilies, kRandomFloorFamilyCapacity);
    const int32_t classes = ListLength(g_RandomFloorClasses, kRandomFloorClassCapacity);
    if (families >= kRandomFloorFamilyCapacity || classes >= kRandomFloorClassCapacity) return kEnemyListsFull;

    int32_t id = 0;
    if (mode == 0 || mode == 1) {
        // Shared by all calls and refilled from the start each time, so two calls must not
        // overlap.
        static int32_t pool[kEnemyPoolCapacity];
        int32_t count = 0;
        for (uint32_t i = 0; g_RandomDungeonEnemyData.mRows != nullptr && i < g_RandomDungeonEnemyData.mCount; ++i) {
            const uint8_t* row = g_RandomDungeonEnemyData.mRows[i].mBytes;
            if (row[kEnemyFloorKind] != floorKind) continue;
            const int32_t classId = static_cast<int32_t>(ReadU32(row + kEnemyClassId));
            if (!gFindClassUnlockEntry(classId & 0xffff)) continue;
            const int32_t family = classId / 10;
            if (FamilyNeedsNewClass(family) && !gIsInNewClassList(family * 10)) continue;
            // Weight is the number of copies in the pool: rows of weight 3 and 1 fill four places,
            // and the first is drawn three times in four. A weight of 0 is never drawn, and copies
            // beyond the capacity are dropped.
            for (int32_t w = 0; w < row[kEnemyWeight] && count < kEnemyPoolCapacity; ++w) pool[count++] = classId;
        }
        if (count > 0) id = pool[Draw(count, fixed)];
    } else if (classes > 0) {
        id = g_RandomFloorClasses[Draw(classes, fixed)];
    }
    // Nothing to pick is no class: the lists keep only real picks.
    if (id == 0) return 0;
    AppendUnlessPresent(g_RandomFloorFamilies, kRandomFloorFamilyCapacity, id / 10);
    AppendUnlessPresent(g_RandomFloorClasses, kRandomFloorClassCapacity, id);
    return id;
}

int32_t gPickRandomDungeonEnemy10(int32_t floorKind, int32_t mode, int32_t fixed) {
    return gPickRandomDungeonEnemy(floorKind, mode, fixed);
}

// ---------------------------------------------------------------- ministry

void stcPassiveValue::mAddTo(const stcPassiveValue& entry) {
    // Only values and steps add up; the level and the skill stay those of the entry already held.
    valueA = static_cast<int8_t>(valueA + entry.valueA);
    valueB = static_cast<int8_t>(valueB + entry.valueB);
    stepA = static_cast<int8_t>(stepA + entry.stepA);
    stepB = static_cast<int8_t>(stepB + entry.stepB);
}

// Cuts n first, so that the values grow only by levels really gained: from level 7, adding 5 gives
// level 9 and two steps, not five.
void stcPassiveValue::mAddLevels(int32_t n) {
    const int32_t old = level;
    if (old + n > 9) n = 9 - old;
    level = static_cast<int8_t>(old + n);
    valueA = static_cast<int8_t>(valueA + n * stepA);
    valueB = static_cast<int8_t>(valueB + n * stepB);
}

void stcMinistryPosts::mClearPost(int32_t post) {
    if (post < 0 || post >= kMinistryPostCount) return;
    holder[post] = -1;
    for (stcPassiveValue& entry : values[post]) entry.mReset();
    entryCount[post] = 0;
}

// The posts know only the character number, so call this while the roster entry still holds the
// character. It goes on after a match, as one character may hold several posts.
void stcMinistryPosts::mReleaseCharacter(int32_t rosterIndex) {
    if (rosterIndex < 0 || rosterIndex >= g_GameWork.rosterCount || rosterIndex >= kRosterCapacity) return;
    const int32_t number = g_GameWork.roster[rosterIndex].charaNumber;
    for (int32_t p = 0; p < kMinistryPostCount; ++p) {
        if (holder[p] == number) mClearPost(p);
    }
}

// The first table row with this post number decides the passive. Entry 0 and the count change only
// if that row names a skill; emptying a post is the work of mClearPost.
void stcMinistryPosts::mAssign(int32_t post, int32_t charaNumber) {
    if (post < 0 || post >= kMinistryPostCount) return;
    holder[post] = charaNumber;
    for (uint32_t i = 0; g_MinistryMapData.mRows != nullptr && i < g_MinistryMapData.mCount; ++i) {
        const uint8_t* row = g_MinistryMapData.mRows[i].mBytes;
        if (ReadU16(row + kPostNumber) != post) continue;
        const uint16_t skill = ReadU16(row + kPostPassive);
        if (skill != 0) {
            gMakeSkillInfo(&values[post][0], skill);
            values[post][0].mAddLevels(1);
            entryCount[post] = 1;
        }
        return;
    }
}

int32_t stcMinistryPosts::mGetHolder(int32_t post) const {
    return post >= 0 && post < kMinistryPostCount ? holder[post] : -1;
}

int32_t stcMinistryPosts::mGetHolderRosterIndex(int32_t post) const {
    const int32_t number = mGetHolder(post);
    return number == -1 ? -1 : g_GameWork.mFindRosterIndexById(number);
}

// Returns the index of the table row, not the post number. The test for -1 keeps a free post from
// matching a record whose own number is -1.
int32_t stcMinistryPosts::mFindPostOf(const stcCharaRecord* record) const {
    if (record == nullptr) return -1;
    for (uint32_t i = 0; g_MinistryMapData.mRows != nullptr && i < g_MinistryMapData.mCount; ++i) {
        const int32_t post = ReadU16(g_MinistryMapData.mRows[i].mBytes + kPostNumber);
        if (post < kMinistryPostCount && holder[post] != -1 && holder[post] == record->charaNumber) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Adds up one skill over the posts that reach this character, in table order. The result is reset
// first, so without a match the caller gets a reset entry.
stcPassiveValue* gSumMinistryPassiveSkill(const stcMinistryPosts* posts, stcPassiveValue* out, int32_t skillId,
                                          const stcCharaRecord* record) {
    if (out == nullptr) return out;
    out->mReset();
    if (posts == nullptr || record == nullptr || skillId == 0) return out;
    int32_t matches = 0;
    for (uint32_t i = 0; g_MinistryMapData.mRows != nullptr && i < g_MinistryMapData.mCount; ++i) {
        const uint8_t* row = g_MinistryMapData.mRows[i].mBytes;
        const uint16_t flag = ReadU16(row + kPostStoryFlag);
        // A set story flag takes the row out of the sum; a flag number of 0 means the row has no
        // such condition.
        if (flag != 0 && gCheckGameFlag(flag) != 0) continue;
        const int32_t post = ReadU16(row + kPostNumber);
        if (post >= kMinistryPostCount) continue;
        const int32_t number = posts->holder[post];
        if (number == -1) continue;
        const int32_t index = g_GameWork.mFindRosterIndexById(number);
        if (index < 0) continue;
        // A post works for its holder and for characters that share a committee with the holder.
        if (number != record->charaNumber && !gCharasShareCommittee(&g_GameWork.roster[index], record)) continue;
        const int32_t entries = posts->entryCount[post] < 0                       ? 0
                                : posts->entryCount[post] > kMinistryPostEntries ? kMinistryPostEntries
                                                                                 : posts->entryCount[post];
        for (int32_t e = 0; e < entries; ++e) {
            const stcPassiveValue& entry = posts->values[post][e];
            if (entry.skillId != skillId) continue;
            // The first match is copied whole, with its skill and level; later ones only add
            // values and steps, so a valueA of 5 and one of 3 give 8. After a match the loop
            // leaves the post, so each row counts at most one entry.
            if (matches == 0) {
                std::memcpy(static_cast<void*>(out), &entry, 16);
                out->value16 = entry.value16;
            } else {
                out->mAddTo(entry);
            }
            ++matches;
            break;
        }
    }
    return out;
}

// Runs the full sum, so the answer follows the same flag, holder and committee rules.
bool gFindMinistryPassiveSkill(const stcMinistryPosts* posts, int32_t skillId, const stcCharaRecord* record) {
    stcPassiveValue result{};
    return gSumMinistryPassiveSkill(posts, &result, skillId, record)->mHasSkill();
}
