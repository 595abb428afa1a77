/*
 * Maintains a character's learned and forgotten magic, raises magic levels from experience, and
 * compares entries for sorted lists. Both lists are parallel arrays packed at the front with a
 * count, so an entry's fields must move together. Entries hold learn ids while the adding
 * functions take magic ids, and conversions run between the two. The comparisons share a mode and
 * a direction kept in two globals.
 */
#include "game/rt560e/rules/gamefuncs/magic_learning.h"

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/skill_lists.h"
#include "game/rt560e/rules/script/script_roster.h"

namespace {

constexpr int32_t kTopLevel = 99;
constexpr int32_t kTopSkillLevel = 9;
constexpr uint8_t kSourceFromPartner = 6;

// Counts held to their arrays (a damaged image may hold any value).
int32_t MagicCount(const stcCharaRecord& r) {
    return r.magicCount < 0 ? 0 : r.magicCount > kMagicCapacity ? kMagicCapacity : r.magicCount;
}
int32_t ForgottenCount(const stcCharaRecord& r) {
    return r.forgottenCount < 0 ? 0 : r.forgottenCount > kForgottenCapacity ? kForgottenCapacity : r.forgottenCount;
}

int32_t FindLearned(const stcCharaRecord& r, uint16_t learnId) {
    for (int32_t i = 0; i < MagicCount(r); ++i) {
        if (r.magicId[i] == learnId) return i;
    }
    return -1;
}

int32_t FindForgotten(const stcCharaRecord& r, uint16_t learnId) {
    for (int32_t i = 0; i < ForgottenCount(r); ++i) {
        // The stored id is signed; without the cast, 40000 would read back as -25536 and never
        // match.
        if (static_cast<uint16_t>(r.forgottenId[i]) == learnId) return i;
    }
    return -1;
}

// A forgotten entry whose learn id converts to the magic id.
int32_t FindForgottenMagic(const stcCharaRecord& r, uint16_t magicId) {
    for (int32_t i = 0; i < ForgottenCount(r); ++i) {
        if (gSkillIdFromLearnId(static_cast<uint16_t>(r.forgottenId[i])) == magicId) return i;
    }
    return -1;
}

bool IsAddable(uint16_t magicId) { return magicId != 0 && g_MagicDat.mFindRow(magicId) != nullptr; }

// A known entry learned again: a frozen level starts at 0, the skill level
// never falls.
void Relearn(int8_t* level, int8_t* skillLevel, int32_t wanted) {
    // Thawing drops the old skill level before the comparison below: a frozen entry with skill
    // level 5 relearned at 3 ends at 3, while an active one stays at 5.
    if (*level == -1) {
        *level = 0;
        *skillLevel = 0;
    }
    if (*skillLevel < wanted) *skillLevel = static_cast<int8_t>(wanted);
}

void RemoveForgotten(stcCharaRecord& r, int32_t at) {
    const int32_t count = ForgottenCount(r);
    // The count before removal is passed as the end, so the shift also clears the last used slot;
    // only then is the count lowered.
    gShiftOutForgottenMagic(&r, at, count);
    r.forgottenCount = static_cast<int16_t>(count - 1);
}

}  // namespace

// Total experience needed to reach a level, not the step from the one before: 50 for level 1, 150
// for level 2, 247500 for level 99.
uint32_t gMagicExpForLevel(int32_t level) {
    return static_cast<uint32_t>(25 * static_cast<int64_t>(level) * (level + 1));
}

// Returns the index of an entry that was already known, -1 when a new entry was appended, and -2
// when nothing was done. A caller that needs the new entry's index must look it up, as
// gCopyPartnerClassMagic does.
int32_t gAddMagic(stcCharaRecord* record, int32_t magicId, int32_t level, int32_t skillLevel, int32_t restore,
                  int32_t source) {
    if (record == nullptr) return -2;
    stcCharaRecord& r = *record;
    const uint16_t magic = static_cast<uint16_t>(magicId);
    const int32_t count = MagicCount(r);
    // Capacity is tested before the search for a known entry, so a full list gives -2 even for
    // magic it already holds.
    if (count >= kMagicCapacity || !IsAddable(magic)) return -2;
    const uint16_t learnId = gLearnIdFromSkillId(magic);
    const int32_t known = FindLearned(r, learnId);
    // For a known entry the level, restore and source arguments have no effect, and its experience
    // is kept.
    if (known >= 0) {
        Relearn(&r.magicLevel[known], &r.magicSkillLevel[known], skillLevel);
        return known;
    }
    const int32_t forgotten = restore != 0 ? FindForgottenMagic(r, magic) : -1;
    if (forgotten >= 0) {
        // The forgotten entry was matched by magic id, so its own learn id is carried over rather
        // than the one computed above.
        r.magicId[count] = static_cast<uint16_t>(r.forgottenId[forgotten]);
        r.magicLevel[count] = r.forgottenLevel[forgotten];
        r.magicSkillLevel[count] = r.forgottenSkillLevel[forgotten];
        r.magicExp[count] = r.forgottenExp[forgotten];
        r.magicGainKind[count] = static_cast<uint8_t>(source);
        r.magicGrowFlag[count] = r.magicLevel[count] > 0 ? 1 : 0;
        if (r.magicSkillLevel[count] < skillLevel) r.magicSkillLevel[count] = static_cast<int8_t>(skillLevel);
        // Removal comes after the copy because the shift overwrites this slot with the next entry.
        RemoveForgotten(r, forgotten);
    } else {
        r.magicId[count] = learnId;
        r.magicLevel[count] = static_cast<int8_t>(level);
        r.magicSkillLevel[count] = static_cast<int8_t>(skillLevel);
        // Experience starts at the threshold of the given level, so gLevelUpMagic does not raise
        // the entry until more is gained.
        r.magicExp[count] = gMagicExpForLevel(level);
        r.magicGrowFlag[count] = static_cast<uint8_t>(restore);
        r.magicGainKind[count] = static_cast<uint8_t>(source);
    }
    r.magicCount = static_cast<int8_t>(count + 1);
    return -1;
}

int32_t gAddForgottenMagic(stcCharaRecord* record, int32_t magicId, int32_t level, int32_t skillLevel,
                           int32_t checkDuplicate) {
    if (record == nullptr) return -2;
    stcCharaRecord& r = *record;
    const uint16_t magic = static_cast<uint16_t>(magicId);
    const int32_t count = ForgottenCount(r);
    if (count >= kForgottenCapacity || !IsAddable(magic)) return -2;
    const uint16_t learnId = gLearnIdFromSkillId(magic);
    const int32_t known = FindForgotten(r, learnId);
    if (known >= 0) {
        Relearn(&r.forgottenLevel[known], &r.forgottenSkillLevel[known], skillLevel);
        return known;
    }
    // The search above compared learn ids; this one also catches an entry under another learn id
    // that converts to the same magic. The answer is -1, as for an entry that was added.
    if (checkDuplicate != 0 && FindForgottenMagic(r, magic) >= 0) return -1;
    r.forgottenId[count] = static_cast<int16_t>(learnId);
    r.forgottenLevel[count] = static_cast<int8_t>(level);
    r.forgottenSkillLevel[count] = static_cast<int8_t>(skillLevel);
    r.forgottenExp[count] = gMagicExpForLevel(level);
    r.forgottenCount = static_cast<int16_t>(count + 1);
    return -1;
}

// Returns the learn id of an entry that left level 0, or -1 if none did. With several in one call,
// the last in list order is reported.
int32_t gLevelUpMagic(stcCharaRecord* record) {
    if (record == nullptr) return -1;
    stcCharaRecord& r = *record;
    int32_t newlyUsable = -1;
    for (int32_t i = 0; i < MagicCount(r); ++i) {
        int8_t& level = r.magicLevel[i];
        if (level == -1) continue;
        // One call may pass several levels: from level 0, 400 experience passes 50, 150 and 300
        // and stops at level 3, short of 500.
        while (level < kTopLevel && r.magicExp[i] >= gMagicExpForLevel(level + 1)) {
            if (level == 0) newlyUsable = r.magicId[i];
            ++level;
        }
        // At the top level experience is pinned to that level's threshold, so any surplus is
        // dropped.
        if (level >= kTopLevel) {
            level = kTopLevel;
            r.magicExp[i] = gMagicExpForLevel(kTopLevel);
        } else if (r.magicSkillLevel[i] > kTopSkillLevel) {
            r.magicSkillLevel[i] = kTopSkillLevel;
        }
    }
    return newlyUsable;
}

void gCopyPartnerClassMagic(stcCharaRecord* record, int32_t slot, int32_t fromRoster) {
    if (record == nullptr || slot < 0 || slot > 1) return;
    const int32_t index = record->linkPartner[slot];
    if (index == -1) return;
    const stcCharaRecord* partner = nullptr;
    // The partner index refers to one of two arrays: the temporary records for a record with
    // nonzero origin, unless fromRoster is 1, otherwise the roster. Each is checked against its
    // own size.
    if (record->origin != 0 && fromRoster != 1) {
        if (index >= 0 && index < kTempCharaRecordCount) partner = &g_TempCharaRecords[index];
    } else if (index >= 0 && index < static_cast<int32_t>(sizeof g_GameWork.roster / sizeof g_GameWork.roster[0])) {
        partner = g_GameWork.mGetCharacter(index);
    }
    if (partner == nullptr || partner == record) return;
    // The link counts only while the partner still has the class recorded with it.
    if (partner->classId != static_cast<uint16_t>(record->linkClassId[slot])) return;
    for (int32_t i = 0; i < MagicCount(*partner); ++i) {
        const uint16_t learnId = partner->magicId[i];
        const uint16_t magic = gSkillIdFromLearnId(learnId);
        if (!gIsMagicOfFamily(magic, partner->classFamily)) continue;
        const int32_t at = gAddMagic(record, magic, partner->magicLevel[i], partner->magicSkillLevel[i], 0,
                                     kSourceFromPartner);
        // An entry the character already had takes the partner's progress only for slot 0. A
        // negative result gives no index, so the entry is looked up by learn id.
        int32_t target = -1;
        if (at >= 0)
            target = slot == 0 ? at : -1;
        else
            target = FindLearned(*record, learnId);
        // gAddMagic sets experience to the level's threshold, so the partner's exact amount is
        // copied here: at level 2 with 200 it would otherwise stay at 150.
        if (target >= 0) {
            record->magicLevel[target] = partner->magicLevel[i];
            record->magicExp[target] = partner->magicExp[i];
        }
    }
}

// Two draws are made before the map type is tested and are used up even when the answer is 1.
// Moving them would shift every later random result.
int32_t gRollEnemyMagicLevel(const stcCharaRecord* record) {
    const int32_t a = gRand(100);
    const int32_t b = gRand(81);
    const int64_t level = record != nullptr ? record->level : 0;
    // At level 50 with b = 30 the span is 5000, so the final draw is asked for 10; when a is 0 or
    // 1 the span is 15000 and it is asked for 30.
    const int64_t span = level * (b + 70 + (a == 0 || a == 1 ? 200 : 0));
    const int32_t mapType = g_GameWork.g_MapType;
    if (mapType != 3 && mapType != 5) return 1;
    const int32_t c = gRand(100);
    const int32_t e = gRand(10);
    const int32_t bonus = c < 5 ? e : 0;
    const int32_t result = gRand(static_cast<int32_t>(span / 500)) + bonus + 1;
    return result < 80 ? result : 80;
}

// ---------------------------------------------------------------- orderings

int32_t g_MagicOrderMode = 0;
int32_t g_MagicOrderDirection = 1;

namespace {

// Empty entries go behind keys below this in rising order, and ahead of them when the direction is
// reversed.
constexpr int64_t kEmptyOrderKey = 100000;
constexpr size_t kMagicElement = 326;

// Place of an element on the ring: elements 1-6 at their own number, none
// at 8, elements 7-10 at 0 and 11 (or above) at 9.
int64_t ElementPlace(int32_t element) {
    static constexpr int8_t kPlaces[] = {8, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 9};
    if (element < 0) element = 0;
    if (element > 11) element = 11;
    return kPlaces[element];
}

int64_t OrderKey(const stcCharaRecord& r, uint16_t learnId) {
    if (learnId == 0) return kEmptyOrderKey;
    const int32_t mode = g_MagicOrderMode >= 0 && g_MagicOrderMode < kMagicOrderModeCount ? g_MagicOrderMode : 0;
    const uint16_t skillId = gSkillIdFromLearnId(learnId);
    if (mode == 0) {
        int32_t position = gFindSkillId(1, 0, &r, learnId);
        if (position < 0) position = kClassMagicCapacity;
        // Fixed skills come first: their keys end at kClassMagicCapacity, used when no position is
        // found, and the others start one above it.
        return (gIsSkillIdFixed(&r, learnId) ? 0 : kClassMagicCapacity + 1) + position;
    }
    if (mode <= 7) {
        static constexpr int32_t kOffsets[] = {2, 9, 8, 7, 6, 5, 4};
        const stcMagicDatRow* row = g_MagicDat.mFindRow(skillId);
        const int32_t element = row != nullptr ? static_cast<int8_t>(row->mBytes[kMagicElement]) : 0;
        // The offset turns the ring so that the mode's chosen element gets 0. Mode 3 adds 8:
        // element 2 gives 0, element 3 gives 1 and element 1 wraps round to 9.
        return (kOffsets[mode - 1] + ElementPlace(element)) % 10;
    }
    const int32_t level = gGetListedMagicLevel(learnId, &r);
    if (mode == 8) return level;
    if (g_MagicDat.mFindRow(skillId) == nullptr) return 0;
    return r.mCalcSkillSpCostAtLevel(level, skillId, 1);
}

int32_t Compare(const stcCharaRecord* record, uint16_t a, uint16_t b) {
    if (record == nullptr) return 0;
    const int64_t ka = OrderKey(*record, a);
    const int64_t kb = OrderKey(*record, b);
    const int32_t order = ka < kb ? -1 : ka > kb ? 1 : 0;
    // Only the sign is flipped, so equal keys stay equal in both directions; a direction of 0
    // counts as rising.
    return order * (g_MagicOrderDirection < 0 ? -1 : 1);
}

}  // namespace

void gResetMagicOrder() {
    g_MagicOrderMode = 0;
    g_MagicOrderDirection = 1;
}

int32_t gCompareMagicEntries(const stcCharaRecord* record, int32_t i, int32_t j) {
    if (record == nullptr) return 0;
    const int32_t n = MagicCount(*record);
    // An index outside the list reads as id 0 and is ordered like an empty entry.
    const uint16_t a = i >= 0 && i < n ? record->magicId[i] : 0;
    const uint16_t b = j >= 0 && j < n ? record->magicId[j] : 0;
    return Compare(record, a, b);
}

int32_t gCompareMagicListIds(const stcCharaRecord* record, uint16_t a, uint16_t b) { return Compare(record, a, b); }

// Removes slot at from the range ending before end, without touching the count, which the caller
// must lower. With at 1 and end 4, slots 2 and 3 move to 1 and 2, and slot 3 is cleared.
void gShiftOutForgottenMagic(stcCharaRecord* record, int32_t at, int32_t end) {
    if (record == nullptr || at < 0 || end > kForgottenCapacity || at >= end) return;
    stcCharaRecord& r = *record;
    for (int32_t i = at; i + 1 < end; ++i) {
        r.forgottenExp[i] = r.forgottenExp[i + 1];
        r.forgottenId[i] = r.forgottenId[i + 1];
        r.forgottenLevel[i] = r.forgottenLevel[i + 1];
        r.forgottenSkillLevel[i] = r.forgottenSkillLevel[i + 1];
    }
    r.forgottenExp[end - 1] = 0;
    r.forgottenId[end - 1] = 0;
    r.forgottenLevel[end - 1] = 0;
    r.forgottenSkillLevel[end - 1] = 0;
}
