/*
 * Keeps the lists of classes, committee bills and ministry posts in g_GameWork, and derives
 * chapter, item ranks and party limits from game flags. Classes live in two lists: newClasses, a
 * fixed array of packed entries sorted by class id, and unlockedClasses, a counted array in order
 * of addition. gRefreshUnlocks brings the second list up to date from the compound rows and the
 * roster's levels, then refreshes bills and posts. Adding to newClasses can run
 * g_NewClassAddedHook, which may add further classes. AppendUnlocked leaves the copy of the
 * unlocked count alone, so CopyUnlockedCount has to follow a batch of additions.
 */
#include "game/rt560e/game/gamefuncs/class_unlocks.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "core/byte_order.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/compound_unlock.h"
#include "game/rt560e/game/gamefuncs/progress_tables.h"
#include "game/rt560e/game/gamefuncs/rule_standins.h"

using Zant::Core::ReadU16;

// Word 0 is the class a row opens; the whole row goes to gTestCompoundUnlockRow, which judges the
// condition. gInitStartingClasses leaves out the classes named here, so a new row can also take
// its class out of the starting set.
const uint16_t kCompoundUnlocks[kCompoundUnlockCount][kCompoundUnlockWords] = {
    {1060, 0, 15, 102, 105, 0, 0},   {1070, 0, 15, 103, 109, 0, 0},     {1080, 2, 20, 101, 0, 0, 0},
    {1100, 0, 30, 109, 103, 0, 0},   {1110, 0, 30, 106, 102, 0, 0},     {1120, 0, 15, 101, 102, 0, 0},
    {1130, 0, 15, 103, 104, 0, 0},   {1140, 3, 100, 108, 0, 0, 0},      {1150, 0, 20, 118, 105, 0, 0},
    {1160, 1, 30, 101, 102, 103, 104}, {1170, 0, 25, 101, 109, 0, 0},   {1180, 0, 30, 113, 110, 0, 0},
    {1190, 4, 30, 108, 101, 0, 0},   {1200, 10, 30, 0, 0, 0, 0},        {1210, 99, 1, 0, 0, 0, 0},
    {1220, 99, 1, 0, 0, 0, 0},       {1230, 99, 1, 0, 0, 0, 0},         {1240, 99, 1, 0, 0, 0, 0},
    {1250, 99, 1, 0, 0, 0, 0},       {1260, 99, 1, 0, 0, 0, 0},         {1270, 99, 1, 0, 0, 0, 0},
    {1280, 99, 1, 0, 0, 0, 0},       {1290, 99, 1, 0, 0, 0, 0},         {1300, 99, 1, 0, 0, 0, 0},
};

namespace {

// The tier families: base class B, tier t is class B + t, and reaching the
// level R[t] opens class B + t + 1. A negative level pools the tier's level
// into the next one instead.
struct TierFamily {
    int16_t base;
    // Indexed by tier: in family 1010, class 1010 at level 15 opens 1011, 1011 at 40 opens 1012,
    // and 1014 at 320 opens 1015.
    int16_t levels[5];
};
constexpr TierFamily kTierFamilies[] = {
    {1010, {15, 40, 80, 160, 320}},     {1020, {15, 40, 80, 160, 320}},     {1050, {15, 40, 80, 160, 320}},
    {1090, {15, 40, 80, 160, 320}},     {2010, {15, 40, 80, 160, 320}},     {2020, {15, 40, 80, 160, 320}},
    {2030, {15, 40, 80, 160, 320}},     {2040, {15, 40, 80, 160, 320}},     {2050, {15, 40, 80, 160, 320}},
    {2060, {15, 40, 80, 160, 320}},     {2070, {15, 40, 80, 160, 320}},     {1220, {15, 40, 80, 160, 320}},
    {1060, {20, 50, 100, 200, 400}},    {1070, {20, 50, 100, 200, 400}},    {1080, {20, 50, 100, 200, 400}},
    {1120, {20, 50, 100, 200, 400}},    {1130, {20, 50, 100, 200, 400}},    {2080, {20, 50, 100, 200, 400}},
    {2200, {20, 50, 100, 200, 400}},    {1100, {25, 60, 120, 240, 480}},    {1110, {25, 60, 120, 240, 480}},
    {1170, {25, 60, 120, 240, 480}},    {2100, {25, 60, 120, 240, 480}},    {2110, {25, 60, 120, 240, 480}},
    {1230, {25, 60, 120, 240, 480}},    {1180, {30, 70, 140, 280, 560}},    {1160, {30, 70, 140, 280, 560}},
    {2130, {30, 70, 140, 280, 560}},    {2090, {30, 70, 140, 280, 560}},    {1210, {30, 70, 140, 280, 560}},
    {1240, {30, 70, 140, 280, 560}},    {1250, {30, 70, 140, 280, 560}},    {1140, {35, 80, 160, 320, 640}},
    {2140, {35, 80, 160, 320, 640}},    {2180, {35, 80, 160, 320, 640}},    {1150, {40, 90, 180, 360, 720}},
    {2120, {40, 90, 180, 360, 720}},    {2150, {40, 90, 180, 360, 720}},    {2160, {45, 100, 200, 400, 800}},
    {2170, {45, 100, 200, 400, 800}},   {2190, {45, 100, 200, 400, 800}},   {1190, {50, 110, 220, 440, 880}},
    {1200, {80, 180, 360, 720, 1440}},  {1030, {-1, -1, 50, 150, 450}},     {1040, {-1, -1, 50, 150, 450}},
};

// Game flags.
constexpr int32_t kFlagBillsClosed = 2512;
constexpr int32_t kFlagChapterRanks = 2670;
// The same flag that gGetStoryChapter tests for chapter 10, as 10 * 100 + 99.
constexpr int32_t kFlagStoryEnd = 1099;
constexpr int32_t kFlagPostGame = 2111;
constexpr int32_t kFlagHigherItemRanks = 3221;
constexpr int32_t kFlagLargeParty = 1300;

// committee.dat rows: the 16-bit id at byte 4.
constexpr size_t kCommitteeId = 4;
// MinistryMap.dat rows: the story flag at 34; the two requirement words
// are taken as the words at 180 and 182.
constexpr size_t kPostStoryFlag = 34;
constexpr size_t kPostRequirement = 180;
constexpr size_t kPostRosterRequirement = 182;

// Where the lists' counts live in the game work: the unlocked-class count's
// copy in the word after it, the committee count in the byte after its list
// (its copy in the next byte), the 32-bit counter of bill 11 at the next
// word boundary, and the open posts in the first 32 of the second word list
// with their count in the word after them.
uint16_t* UnlockedCountCopy() { return reinterpret_cast<uint16_t*>(g_GameWork.state1505780); }
uint8_t& CommitteeCount() { return g_GameWork.unlockBytes[0]; }
// The value lies inside an array declared with another type, so it is copied out bytewise instead
// of being read through a cast pointer.
int32_t Bill11Counter() {
    int32_t value;
    std::memcpy(&value, g_GameWork.state1506258 + 2, sizeof value);
    return value;
}
uint16_t* OpenPosts() { return g_GameWork.unlockWords2238040; }
// The count sits directly behind the last post, so a post written at index kOpenPostCapacity would
// overwrite it; gAddMinistryPost must keep its bound.
uint16_t& OpenPostCount() { return g_GameWork.unlockWords2238040[kOpenPostCapacity]; }

// An entry holds the class id in the upper 16 bits and a value in the lower 16: class 1011 with
// value 0 is 0x03F30000. Class 0 marks an empty entry.
uint16_t EntryClass(uint32_t entry) { return static_cast<uint16_t>(entry >> 16); }
uint32_t MakeEntry(uint16_t value, uint16_t classId) { return uint32_t(classId) << 16 | value; }

// Clamped, so that a stored count that is too large cannot lead the loops past the end of the
// array.
int32_t UnlockedCount() {
    const int32_t count = g_GameWork.g_UnlockedClassCount;
    return count < kUnlockedClassCapacity ? count : kUnlockedClassCapacity;
}

void SortNewClasses() {
    auto& list = g_GameWork.newClasses;
    // A Shell sort: each pass is an insertion sort over entries `gap` apart, and the last pass,
    // with gap 1, completes the order. Gaps beyond the capacity do nothing. Empty entries have
    // class 0 and so gather at the front, with the used ones behind them in ascending order.
    for (int32_t gap : {121, 40, 13, 4, 1}) {
        for (int32_t i = gap; i < kNewClassCapacity; ++i) {
            const uint32_t entry = list[i].mGet();
            int32_t j = i;
            for (; j >= gap && EntryClass(list[j - gap].mGet()) > EntryClass(entry); j -= gap)
                list[j].mSet(list[j - gap].mGet());
            list[j].mSet(entry);
        }
    }
}

int32_t FindNewClassEntry(int32_t classId) {
    // Id 0 has to be turned away, or it would match the first empty entry; ids above 0xffff do not
    // fit an entry.
    if (classId <= 0 || classId > 0xffff) return -1;
    for (int32_t i = 0; i < kNewClassCapacity; ++i) {
        if (EntryClass(g_GameWork.newClasses[i].mGet()) == classId) return i;
    }
    return -1;
}

// Does not look for duplicates, so callers check gFindUnlockedClass first. A full list drops the
// class without a sign to the caller.
void AppendUnlocked(uint16_t value, uint16_t classId) {
    const int32_t count = UnlockedCount();
    if (count >= kUnlockedClassCapacity) return;
    g_GameWork.unlockedClasses[count] = {value, classId};
    g_GameWork.g_UnlockedClassCount = static_cast<uint16_t>(count + 1);
}

void CopyUnlockedCount() { *UnlockedCountCopy() = g_GameWork.g_UnlockedClassCount; }

// The highest value that `pick` gives over the roster records with origin 0. The result starts at
// 0, so an empty roster or no match gives 0.
template <class Pick>
int32_t MaxOverRoster(Pick pick) {
    int32_t best = 0;
    const int32_t count = g_GameWork.rosterCount < kRosterCapacity ? g_GameWork.rosterCount : kRosterCapacity;
    for (int32_t i = 0; i < count; ++i) {
        const stcCharaRecord& record = g_GameWork.roster[i];
        if (record.origin != 0) continue;
        const int32_t value = pick(record);
        if (value > best) best = value;
    }
    return best;
}

void EnterClass(int32_t classId) {
    gAddNewClass(classId);
    // Looked up only after gAddNewClass, since the hook run there may already have put the class
    // on this list.
    if (gFindUnlockedClass(classId) < 0) AppendUnlocked(0, static_cast<uint16_t>(classId));
}

bool IsCompoundClass(int32_t classId) {
    for (const auto& row : kCompoundUnlocks) {
        if (row[0] == classId) return true;
    }
    return false;
}

}  // namespace

// While null, additions to newClasses run no further check.
void (*g_NewClassAddedHook)() = nullptr;

bool gIsUnlockConditionMet(const uint16_t* row) { return row != nullptr && gTestCompoundUnlockRow(row); }

// ---------------------------------------------------------------- class lists

int32_t gAddNewClass(int32_t classId) {
    // A class already on the list returns at once, with no sort and no hook, so repeated calls are
    // harmless.
    const int32_t present = FindNewClassEntry(classId);
    if (present >= 0) return present;
    int32_t slot = -1;
    for (int32_t i = 0; i < kNewClassCapacity && slot < 0; ++i) {
        if (EntryClass(g_GameWork.newClasses[i].mGet()) == 0) slot = i;
    }
    if (slot < 0 || classId <= 0 || classId > 0xffff) return -1;
    g_GameWork.newClasses[slot].mSet(MakeEntry(0, static_cast<uint16_t>(classId)));
    SortNewClasses();
    // The check may bring the tiers up to date and add classes itself: it
    // runs once, for the outermost addition.
    static bool checking = false;
    if (g_NewClassAddedHook != nullptr && !checking) {
        checking = true;
        g_NewClassAddedHook();
        checking = false;
    }
    // Searched again because the sort, and any additions made by the hook, can have moved the
    // entry away from `slot`.
    return FindNewClassEntry(classId);
}

// Does nothing when the class is not in newClasses, even if alsoUnlocked is set and the class
// stands in the other list.
void gRemoveNewClass(int32_t classId, int32_t alsoUnlocked) {
    const int32_t index = FindNewClassEntry(classId);
    if (index < 0) return;
    g_GameWork.newClasses[index].mSet(0);
    // Moves the emptied entry to the front and so closes the hole among the used ones.
    SortNewClasses();
    if (alsoUnlocked == 0) return;
    const int32_t at = gFindUnlockedClass(classId);
    if (at < 0) return;
    const int32_t count = UnlockedCount();
    // Shifts later entries down to keep their order: with 5 entries and `at` 1, entries 2-4 move
    // to 1-3, entry 4 is cleared and the count becomes 4.
    for (int32_t i = at; i + 1 < count; ++i) g_GameWork.unlockedClasses[i] = g_GameWork.unlockedClasses[i + 1];
    g_GameWork.unlockedClasses[count - 1] = {};
    g_GameWork.g_UnlockedClassCount = static_cast<uint16_t>(count - 1);
    CopyUnlockedCount();
}

void gUnlockListedClass(int32_t classId, int32_t mode, int32_t value) {
    if (classId < 1000 || classId >= 2300 || !gFindClassUnlockEntry(classId)) return;
    // Presence in newClasses alone ends the call, so a class missing only from unlockedClasses is
    // not added here.
    if (FindNewClassEntry(classId) >= 0) return;
    gAddNewClass(classId);
    // Mode 1 keeps ids below 2000 out of the unlocked list: 1240 would enter newClasses only, 2200
    // both lists.
    if (gFindUnlockedClass(classId) < 0 && !(mode == 1 && classId < 2000)) {
        AppendUnlocked(static_cast<uint16_t>(value), static_cast<uint16_t>(classId));
    }
}

// Returns the id when it was added, and -1 when it is already listed, outside the range or without
// room. The copy of the count is left to the caller's side.
int32_t gAddUnlockedClass(int32_t classId, int32_t rangeMode, int32_t value) {
    if (gFindUnlockedClass(classId) >= 0) return -1;
    bool allowed = true;
    if (classId != 2299) {
        // Mode 0 admits 1000-2298 and mode 1 only 2000-2298. Other modes set no range, and 2299
        // passes in each mode.
        if (rangeMode == 0) allowed = classId >= 1000 && classId <= 2298;
        if (rangeMode == 1) allowed = classId >= 2000 && classId <= 2298;
    }
    if (!allowed || classId < 0 || classId > 0xffff || UnlockedCount() >= kUnlockedClassCapacity) return -1;
    AppendUnlocked(static_cast<uint16_t>(value), static_cast<uint16_t>(classId));
    return classId;
}

// Gives 0, not -1, for an id outside 1000-2299 or without an unlock entry; -1 means that the id
// qualifies but is not on the list. gIsInNewClassList gives a plain yes or no.
int32_t gFindNewClassIndex(int32_t classId) {
    if (classId < 1000 || classId > 2299 || !gFindClassUnlockEntry(classId)) return 0;
    return FindNewClassEntry(classId);
}

bool gIsInNewClassList(int32_t classId) { return classId != 0 && FindNewClassEntry(classId) >= 0; }

int32_t gFindUnlockedClass(int32_t classId) {
    const int32_t count = UnlockedCount();
    for (int32_t i = 0; i < count; ++i) {
        if (g_GameWork.unlockedClasses[i].classId == classId) return i;
    }
    return -1;
}

// ---------------------------------------------------------------- tiers

void gUpdateClassTierUnlocks(int32_t mode) {
    for (const TierFamily& family : kTierFamilies) {
        // Holds the levels pooled by negative entries. In family 1030, with 1030 at level 20, 1031
        // at 18 and 1032 at 15, the pool grows to 20 and then 38, and 15 + 38 = 53 reaches the 50
        // that opens 1033.
        int32_t carry = 0;
        for (int32_t t = 0; t < 5; ++t) {
            const int32_t required = family.levels[t];
            const int32_t sum = gMaxLevelOfClass(family.base + t) + carry;
            // A tier that falls short does not end the family: later tiers are still tested on
            // their own levels.
            if (required > sum) continue;
            if (required < 0) {
                carry = sum;
                continue;
            }
            const int32_t next = family.base + t + 1;
            // Mode 0 fills newClasses, which can run the hook; other modes fill unlockedClasses
            // with value 0 and leave newClasses alone.
            if (mode == 0) {
                gAddNewClass(next);
            } else {
                gAddUnlockedClass(next, next > 2000 ? 1 : 0, 0);
            }
            carry = 0;
        }
    }
}

int32_t gMaxLevelInFamily(int32_t family) {
    return MaxOverRoster([family](const stcCharaRecord& r) { return r.classFamily == family ? int32_t(r.level) : 0; });
}

// Gives 0 when no roster record with origin 0 has the class. The lowest positive level in
// kTierFamilies is 15, so a class nobody holds opens nothing by itself.
int32_t gMaxLevelOfClass(int32_t classId) {
    return MaxOverRoster([classId](const stcCharaRecord& r) { return r.classId == classId ? int32_t(r.level) : 0; });
}

int32_t gMaxRosterByte(int32_t i) {
    // `i` is a byte offset into the record, so the size of the record bounds it; a field wider
    // than one byte is seen only in part.
    if (i < 0 || i >= static_cast<int32_t>(sizeof(stcCharaRecord))) return 0;
    return MaxOverRoster([i](const stcCharaRecord& r) { return int32_t(reinterpret_cast<const uint8_t*>(&r)[i]); });
}

void gInitStartingClasses() {
    for (int32_t classId = 1010; classId <= 1300; classId += 10) {
        // Of the steps of ten up to 1300, this leaves 1010, 1020, 1030, 1040, 1050 and 1090.
        if (IsCompoundClass(classId)) continue;
        EnterClass(classId);
        // The first two levels of these families are negative in kTierFamilies and only pool, so
        // tiers 1 and 2 are not opened by levels and have to be given here.
        if (classId == 1030 || classId == 1040) {
            EnterClass(classId + 1);
            EnterClass(classId + 2);
        }
    }
    for (int32_t classId : {2070, 2060, 2020}) EnterClass(classId);
    // One copy after the whole batch, since EnterClass does not update it.
    CopyUnlockedCount();
}

// ---------------------------------------------------------------- bills and posts

int32_t gAddCommitteeKey(int32_t id) {
    // A key already held returns its id just like a new one; only a full list gives -1.
    if (gFindCommitteeKey(id) >= 0) return id;
    const int32_t count = CommitteeCount();
    if (count >= kCommitteeKeyCapacity) return -1;
    g_GameWork.unlockWords[count] = static_cast<uint16_t>(id);
    CommitteeCount() = static_cast<uint8_t>(count + 1);
    return id;
}

int32_t gFindCommitteeKey(int32_t id) {
    const int32_t count = CommitteeCount() < kCommitteeKeyCapacity ? CommitteeCount() : kCommitteeKeyCapacity;
    for (int32_t i = 0; i < count; ++i) {
        if (g_GameWork.unlockWords[i] == id) return i;
    }
    return -1;
}

// Posts are stored by their row index in MinistryMap.dat, not by an id, so reordering that table
// would change what a stored post means.
int32_t gAddMinistryPost(int32_t row) {
    if (gFindMinistryPost(row) >= 0) return row;
    const int32_t count = OpenPostCount();
    if (count >= kOpenPostCapacity) return -1;
    OpenPosts()[count] = static_cast<uint16_t>(row);
    OpenPostCount() = static_cast<uint16_t>(count + 1);
    return row;
}

int32_t gFindMinistryPost(int32_t row) {
    const int32_t count = OpenPostCount() < kOpenPostCapacity ? OpenPostCount() : kOpenPostCapacity;
    for (int32_t i = 0; i < count; ++i) {
        if (OpenPosts()[i] == row) return i;
    }
    return -1;
}

bool gIsMinistryPostOpen(int32_t row) { return gFindMinistryPost(row) >= 0; }

bool gIsCommitteeBillOpen(int32_t committeeId) {
    // Closes each bill at once, whatever its own condition says.
    if (gCheckGameFlag(kFlagBillsClosed)) return false;
    const stcPlayRecords& p = g_GameWork.playRecords;
    const int32_t chapter = gGetStoryChapter();
    // Takes a byte offset within the play records. The counters start at offset 8 and are two
    // bytes wide, so counter(14) reads counters8[3].
    auto counter = [&p](int32_t offset) { return int32_t(p.counters8[(offset - 8) / 2]); };
    switch (committeeId) {
        case 3: return p.bytes0[0] != 0;
        // Chapter 4 is reached once flags 199, 299 and 399 are all set; see gGetStoryChapter.
        case 4: return chapter >= 4;
        case 6: return p.bytes0[1] != 0;
        case 8: return p.bytes0[6] != 0;
        case 11: return Bill11Counter() > 0 || gGetRuntimeSwitch() != 0;
        case 14: return counter(8) >= 10;
        case 15: return p.bytes0[2] != 0;
        case 17: return p.bytes0[3] != 0;
        case 18: return p.bytes0[4] != 0;
        case 19: return counter(14) >= 30;
        case 21: return counter(12) >= 3;
        case 23: return chapter >= 5;
        case 24: {
            const int32_t count =
                g_GameWork.rosterCount < kRosterCapacity ? g_GameWork.rosterCount : kRosterCapacity;
            for (int32_t i = 0; i < count; ++i) {
                const stcCharaRecord& record = g_GameWork.roster[i];
                if (record.origin != 0) continue;
                // One of stats 2 to 7 at 20000000 or more, on a single record with origin 0, is
                // enough; the stats are not added up.
                for (int32_t s = 2; s <= 7; ++s) {
                    if (record.stat[s] >= 20000000) return true;
                }
            }
            return false;
        }
        case 25: return chapter >= 3;
        case 26: return chapter >= 8;
        case 27: return counter(10) >= 3;
        case 30: return counter(18) >= 4;
        case 31: return counter(16) >= 50;
        default: return false;
    }
}

void gRefreshCommitteeAndPosts() {
    for (uint32_t i = 0; g_CommitteeDat.mRows != nullptr && i < g_CommitteeDat.mCount; ++i) {
        const uint16_t id = ReadU16(g_CommitteeDat.mRows[i].mBytes + kCommitteeId);
        // A bill is passed over when the base layout already holds a piece with its id. Keys are
        // only added here, never taken away when a condition stops holding.
        if (g_GameWork.baseLayout.mFindPiece(id) != nullptr || !gIsCommitteeBillOpen(id)) continue;
        if (gFindCommitteeKey(id) < 0 && CommitteeCount() < kCommitteeKeyCapacity) gAddCommitteeKey(id);
    }
    for (uint32_t j = 0; g_MinistryMapData.mRows != nullptr && j < g_MinistryMapData.mCount; ++j) {
        const uint8_t* row = g_MinistryMapData.mRows[j].mBytes;
        const uint16_t requirement = ReadU16(row + kPostRequirement);
        const uint16_t rosterNeeded = ReadU16(row + kPostRosterRequirement);
        // The first word is only compared with zero: if either word is 0 the post is open,
        // otherwise the roster needs at least rosterNeeded records, whatever their origin.
        const bool open = requirement == 0 || rosterNeeded == 0 || g_GameWork.rosterCount >= rosterNeeded;
        if (!open || gFindMinistryPost(static_cast<int32_t>(j)) >= 0 || OpenPostCount() > kOpenPostCapacity - 1)
            continue;
        gAddMinistryPost(static_cast<int32_t>(j));
        // Reached only when the post is newly added, because listed posts were skipped above; the
        // story flag is therefore set once and not again on each refresh.
        const int16_t flag = static_cast<int16_t>(ReadU16(row + kPostStoryFlag));
        if (flag != 0) gPutGameFlag(flag, 1);
    }
}

void gRefreshUnlocks() {
    // Kept so that the copy of the count is written only if one of the two steps below added a
    // class.
    const uint16_t before = g_GameWork.g_UnlockedClassCount;
    for (const auto& row : kCompoundUnlocks) {
        const int32_t classId = row[0];
        if (!gIsUnlockConditionMet(row)) continue;
        // The lookup keeps a condition that stays true from adding its class on each refresh.
        // Classes from compound rows enter with value 1, those from tiers with 0.
        if (gFindUnlockedClass(classId) < 0 && classId >= 1000 && classId <= 2299) {
            AppendUnlocked(1, static_cast<uint16_t>(classId));
        }
    }
    gUpdateClassTierUnlocks(1);
    if (g_GameWork.g_UnlockedClassCount != before) CopyUnlockedCount();
    gRefreshCommitteeAndPosts();
}

// ---------------------------------------------------------------- chapters and ranks

int32_t gGetStoryChapter() {
    // The first chapter whose closing flag is clear wins, whatever later flags say: with 199 and
    // 299 set and 399 clear the result is 3. With all ten set it is 11.
    for (int32_t chapter = 1; chapter <= 10; ++chapter) {
        if (!gCheckGameFlag(chapter * 100 + 99)) return chapter;
    }
    return 11;
}

int32_t gAdjustRankByChapter(int32_t value) {
    // The reduction applies only while flag 2670 is set and neither 1099 nor 2111 is.
    if (!gCheckGameFlag(kFlagChapterRanks) || gCheckGameFlag(kFlagStoryEnd) || gCheckGameFlag(kFlagPostGame))
        return value;
    int32_t reduction = 40;
    // Searches downward for the highest finished chapter, so gaps in the earlier flags do not
    // matter. With chapter 3 finished the reduction is 40 - 12 = 28 and a value of 50 becomes 22;
    // with none finished it stays 40.
    for (int32_t chapter = 9; chapter >= 1; --chapter) {
        if (gCheckGameFlag(chapter * 100 + 99)) {
            reduction = 40 - 4 * chapter;
            break;
        }
    }
    const int32_t result = value - reduction;
    // Keeps the rank at 1 or more: 20 less 28 gives 1, not -8.
    return result < 1 ? 1 : result;
}

int32_t gAdjustRankForItem(int32_t value, int32_t itemId) {
    const bool adjusted = (itemId >= 1701 && itemId <= 1716) || (itemId >= 6001 && itemId <= 6004) ||
                          (itemId >= 7001 && itemId <= 7016);
    return adjusted ? gAdjustRankByChapter(value) : value;
}

int32_t gCapEnemyItemRank(int32_t rank) {
    const int32_t cap = gCheckGameFlag(kFlagHigherItemRanks) != 0 ? 39 : 34;
    return rank < cap ? rank : cap;
}

int32_t gRaiseEnemyItemRank(int32_t rank) {
    // Without the flag the result is also capped, so a rank above 34 comes down: 33 gives 34, and
    // 36 gives 34 too.
    if (!gCheckGameFlag(kFlagHigherItemRanks)) {
        const int32_t raised = rank < 34 ? rank + 1 : rank;
        return raised < 34 ? raised : 34;
    }
    // With the flag set, ranks climb one at a time up to 41, beyond the 39 of gCapEnemyItemRank;
    // from 41 on they stay as they are.
    if (rank < 40) return rank + 1;
    if (rank == 40) return 41;
    return rank;
}

// Stores the same limit in both 16-bit halves of partyLimit: 10 gives 10 << 16 | 10 = 655370, and
// 40 gives 2621480. The return value is the flag, not the limit.
int32_t gSetPartyLimits() {
    const int32_t flag = gCheckGameFlag(kFlagLargeParty);
    const int32_t half = flag ? 40 : 10;
    g_GameWork.partyLimit = half << 16 | half;
    return flag;
}

int32_t gGetFixedMapId30001() { return 30001; }
