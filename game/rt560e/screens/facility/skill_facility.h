#pragma once
// The spell and skill facility (task 13): the party's characters spend
// their point totals on spells and passive skills of the skill table
// (mskill.dat): learning what their class and the general offer hold,
// raising and lowering spell levels, selling passive skills back and, in
// random-floor rooms, learning what fellow group members know. The lists
// are rebuilt on entry and after every change. Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/records/game/game_work.h"

struct stcCharaRecord;

inline constexpr int32_t kSkillFacilityCategories = 8;
inline constexpr int32_t kSkillFacilityCharacters = 64;
inline constexpr int32_t kSkillFacilityEntries = 512;
inline constexpr int32_t kSkillFacilityMenuCapacity = 8;

// The categories of the lists.
enum : int32_t {
    kSkillLearnPassive = 0,
    kSkillLearnMagic = 1,
    kSkillRaiseLevel = 2,
    kSkillLowerLevel = 3,
    kSkillGroupMagic = 4,
    kSkillGroupPassive = 5,
    kSkillSellBack = 6,
};

struct stcSkillFacility {
    int32_t mState;
    int32_t mCategory;
    int32_t mMenu[kSkillFacilityMenuCapacity];
    uint8_t mMenuCount;
    uint8_t mDetailOpen;
    int16_t mCharas[kSkillFacilityCategories][kSkillFacilityCharacters];
    int16_t mCharaCount[kSkillFacilityCategories];
    int16_t mChosen;
    int16_t mEntries[kSkillFacilityCategories][kSkillFacilityCharacters][kSkillFacilityEntries];
    int16_t mEntryCount[kSkillFacilityCategories][kSkillFacilityCharacters];
    uint8_t mBuildCounter[kSkillFacilityCategories];
    uint8_t mBuildResume[kSkillFacilityCategories];
    uint8_t mLearned;
    uint8_t mLimit;
    uint8_t mLimitClosed;
    uint8_t mAlternateOffer;
    int16_t mCursor;
    int16_t mTop;
    // The skill table row chosen for the sell-back question (-1 none) and
    // the confirmation's answer line.
    int16_t mSellRow;
};
extern stcSkillFacility g_SkillFacility;

// The random floor's price modifier c (gRandomFloorPriceModifier,
// randommap/random_floor.h): the group offers cost price x (100 - c) x 10 /
// 100.

// ---- The skill table's rows.
// The row's price (-1 never offered), list id, prerequisite and class rule.
int32_t gSkillRowPrice(int32_t row);
int32_t gSkillRowListId(int32_t row);
int32_t gSkillRowPrerequisite(int32_t row);
int32_t gSkillRowClassRule(int32_t row);
// The first row of a list id, -1 when none.
int32_t gFindSkillRowIndex(int32_t listId);
// The row with list id 10101, where the general spell offer starts; -1.
int32_t gSkillSpellOfferStart();
// The character knows the list id (a passive in either passive list, a
// spell in either spell list).
bool gCharaKnowsListId(const stcCharaRecord* record, int32_t listId);
// The level (0-9) of the spell of a list id: the spell list, else the
// second spell list, else 0.
int32_t gSkillFacilityMagicLevel(const stcCharaRecord* record, int32_t listId);

// ---- The lists.
// Appends a row to the entry list unless it is there or full (512).
void gAddFacilityEntry(stcSkillFacility* f, int32_t category, int32_t chara, int32_t row);
void gBuildPassiveLearnList(stcSkillFacility* f);
void gBuildMagicLearnList(stcSkillFacility* f);
void gBuildLevelLists(stcSkillFacility* f);
void gBuildGroupMagicList(stcSkillFacility* f);
void gBuildGroupPassiveList(stcSkillFacility* f);
void gBuildSellBackList(stcSkillFacility* f);
inline void gRebuildLevelUpList(stcSkillFacility* f) { gBuildLevelLists(f); }
inline void gRebuildLevelDownList(stcSkillFacility* f) { gBuildLevelLists(f); }
// The entry: menu by room, limits, the alternate offer rolled, the lists.
void gSkillFacilityEnter(stcSkillFacility* f);

// ---- Prices and changes.
// The price of an entry of a category: the row's price, the group offers
// scaled by the price modifier (held to 0..100).
int64_t gSkillFacilityPrice(int32_t category, int32_t row);
// The price of a level step of the spell of the row: +1 the magic row's
// price of the next level (-1 past 9 and below 0), -1 nothing.
int64_t gSkillFacilityLevelCost(const stcCharaRecord* record, int32_t row, int32_t step);
// Adds delta (1, or 255 for -1, as an 8-bit level) to the spell's level in
// the spell list, else in the second spell list.
void gSkillFacilityChangeLevel(stcCharaRecord* record, int32_t row, int32_t delta);
// The sell-back refund of a row: half its price, rounded down.
int64_t gSkillFacilityRefund(int32_t row);
// Learns the row for the character: points paid, the passive or spell
// added; false when the points fall short.
bool gSkillFacilityLearn(stcCharaRecord* record, int32_t category, int32_t row);
// Sells the passive of the row back: points + refund (capped at
// 9,999,999), the skill removed from the equipped slots or else the
// learned list.
void gSkillFacilitySell(stcCharaRecord* record, int32_t row);

// The task entry (task 13).
void gSkillFacilityMain(stcSkillFacility* f, int32_t first);
