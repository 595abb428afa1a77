/*
 * Works out how senators lean, what their votes weigh and what goods they offer. A favour change
 * is clamped, stored, and then spread to attending senators through the relation table, with their
 * units recoloured by favour band. The approval estimate joins favour, class preference and vote
 * weight into one percentage. One table of game flags by class feeds both the weight and the
 * preference. The functions read shared tables, the attendee list and the session's voter order,
 * so those have to be filled beforehand.
 */
#include "game/rt560e/task/assembly/senator_rules.h"

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/senator_entry.h"
#include "game/rt560e/task/assembly/assembly_state.h"
#include "game/rt560e/task/assembly/assembly_hall.h"

stcSenatorGoodsEntry g_SenatorGoods[kSenatorGoodsSlots][kSenatorGoodsEntries];

namespace {

int32_t SenClamp(int32_t v) { return v < -kFavourLimit ? -kFavourLimit : (v > kFavourLimit ? kFavourLimit : v); }

// The game flags that sway one senator class. plusFlag and minusFlag move its preference by 20 up
// or down.
struct stcSenClassFlags {
    int16_t classId;
    int16_t doubleFlag;  // doubles the weight, 0 none
    int16_t plusFlag;
    int16_t minusFlag;
};
constexpr stcSenClassFlags kSenClassFlags[] = {
    {2010, 3333, 3361, 3362}, {2070, 3334, 3363, 3364}, {2080, 3335, 3365, 3366},
    {2090, 3336, 3367, 3368}, {2130, 3337, 3369, 3370}, {2180, 3338, 3371, 3372},
    {2150, 3339, 3373, 3374}, {2170, 3340, 3375, 3376}, {2190, 0, 3377, 3378},
};

const stcSenClassFlags* SenClassFlags(int32_t classId) {
    for (const stcSenClassFlags& f : kSenClassFlags) {
        if (f.classId == classId) return &f;
    }
    return nullptr;
}

}  // namespace

// k counts from 1 and picks the row, while j picks a column shifted by one: k 3 and j 5 read
// mRows[2].mShare[6]. Anything out of range gives 0, so no favour is passed on.
int32_t gSenatorRelationShare(int32_t k, int32_t j) {
    if (k < 1 || j < 0 || 1 + j >= static_cast<int32_t>(stcSenatorRelationDat::kRowSize)) return 0;
    if (g_SenatorRelationDat.mRows == nullptr || k - 1 >= g_SenatorRelationDat.mCount) return 0;
    return g_SenatorRelationDat.mRows[k - 1].mShare[1 + j];
}

// Changes the favour in the senator's lasting entry and on its unit in the hall, then passes part
// of it to the other attending senators. Does nothing for a unit that is not a senator.
void gChangeSenatorFavour(stcAssemblySession* session, clsCharacter* unit, int32_t change) {
    if (unit == nullptr || unit->mSenator == nullptr) return;
    stcSenatorEntry* entry = unit->mSenator;
    // Clamped before the cast, so the sum is cut to the limit before it is narrowed to 8 bits.
    entry->mFavour = static_cast<int8_t>(SenClamp(entry->mFavour + change));
    unit->mFavour = static_cast<int16_t>(SenClamp(unit->mFavour + change));
    const int32_t k = entry->mKind;
    // Kinds from 91 on neither spread a change nor, by the test in the loop, receive one.
    if (k >= 91 || session == nullptr) return;
    const int32_t attending = g_AssemblyAttendees.mCount < kVoterOrderCapacity ? g_AssemblyAttendees.mCount
                                                                               : kVoterOrderCapacity;
    for (int32_t i = 0; i < attending; ++i) {
        const uint8_t index = session->mVoterOrder[i];
        if (index == kVoterEmpty || index >= kBattleUnitCount) continue;
        clsCharacter& other = g_BattleUnits[index];
        if (other.mSenator == nullptr || other.mSenator->mKind >= 91) continue;
        const int32_t share = gSenatorRelationShare(k, other.mSenator->mKind);
        // Here the unit's favour changes but not the other senator's entry. The division drops
        // fractions: a change of 5 at a share of 30 adds 1.
        other.mFavour = static_cast<int16_t>(SenClamp(other.mFavour + change * share / 100));
        int32_t colour[4];
        gFavourColour(session, colour, other.mFavour);
        other.mSetColour(colour[0], colour[1], colour[2], colour[3], 0);
    }
}

// Sorts favour into eleven bands, with 5 as the neutral middle from -4 to 4. A favour of -12 gives
// band 3. When the session has mAllYes set, everyone falls in band 10.
int32_t gFavourBand(const stcAssemblySession* session, int32_t f) {
    if (session != nullptr && session->mAllYes != 0) return 10;
    if (f <= -40) return 0;
    if (f <= -26) return 1;
    if (f <= -16) return 2;
    if (f <= -11) return 3;
    if (f <= -5) return 4;
    if (f <= 4) return 5;
    if (f <= 10) return 6;
    if (f <= 15) return 7;
    if (f <= 25) return 8;
    if (f <= 39) return 9;
    return 10;
}

// Neutral is 128 in all four parts. Lower bands raise the first part and higher bands the third,
// while the other two colours sink by half as much. Band 0 gives 255, 65, 65 and band 3 gives 178,
// 103, 103.
void gFavourColour(const stcAssemblySession* session, int32_t colour[4], int32_t favour) {
    const int32_t b = gFavourBand(session, favour);
    colour[0] = colour[1] = colour[2] = colour[3] = 128;
    if (b <= 4) {
        const int32_t m = (5 - b) * 127 / 5;
        colour[0] = 128 + m;
        colour[1] = colour[2] = 128 - m / 2;
    } else if (b >= 6) {
        const int32_t m = (b - 5) * 127 / 5;
        colour[2] = 128 + m;
        colour[0] = colour[1] = 128 - m / 2;
    }
}

// The entry's own weight, doubled while the flag of its class is set. A doubleFlag of 0 is not
// looked up.
int32_t gSenatorVoteWeight(const stcSenatorEntry* entry) {
    if (entry == nullptr) return 0;
    const int32_t w = entry->mWeight;
    const stcSenClassFlags* f = SenClassFlags(entry->mClassId);
    return f != nullptr && f->doubleFlag != 0 && gCheckGameFlag(f->doubleFlag) != 0 ? w * 2 : w;
}

// Bands by level: below 10 gives 1, 57 gives 5, 250 gives 12, and 500 or more gives 15. Band 10
// does not occur, since 100 already gives 11.
int32_t gLevelWeightBand(const stcAssemblySession*, const stcCharaRecord* record) {
    const int32_t level = record != nullptr ? record->level : 0;
    if (level < 100) return level / 10 < 1 ? 1 : level / 10;
    if (level < 500) return level / 100 + 10;
    return 15;
}

// Icons 1 to 4, chosen by weight for senators and by level for other voters. gVoteNoIcon adds 4 to
// reach the matching no icons.
int32_t gVoteYesIcon(const stcAssemblySession*, const clsCharacter* unit) {
    if (unit == nullptr) return 1;
    if (unit->mSenator != nullptr) {
        switch (unit->mSenator->mWeight) {
            case 1: return 1;
            case 5: return 2;
            case 10: return 3;
            default: return 4;
        }
    }
    const int32_t level = unit->mRecord != nullptr ? unit->mRecord->level : 0;
    if (level < 50) return 1;
    if (level < 100) return 2;
    if (level < 500) return 3;
    return 4;
}

int32_t gVoteNoIcon(const stcAssemblySession* session, const clsCharacter* unit) {
    return gVoteYesIcon(session, unit) + 4;
}

// The weighted mean of the attendees' scores, kept between 1 and 99. Scores of 80 at weight 10 and
// 40 at weight 5 give 1000 / 15 = 66.
int32_t gEstimateApproval(const stcWishDat* bill, const stcCharaRecord* proposer) {
    if (bill == nullptr) return 1;
    int64_t sum = 0;
    int64_t weights = 0;
    const int32_t count = g_AssemblyAttendees.mCount < kAttendeeCapacity ? g_AssemblyAttendees.mCount
                                                                         : kAttendeeCapacity;
    for (int32_t i = 0; i < count; ++i) {
        const stcSenatorEntry* entry = gSenatorEntry(g_AssemblyAttendees.mIds[i]);
        // A senator whose required level is above the bill's adds neither score nor weight.
        if (entry == nullptr || entry->mRequiredLevel > bill->mLevel) continue;
        const int32_t s = 50 + bill->mFavourBonus + entry->mFavour + gSenatorPreferenceBonus(entry, proposer);
        const int32_t w = gSenatorVoteWeight(entry);
        sum += static_cast<int64_t>(s) * w;
        weights += w;
    }
    // Testing the weights first avoids a division by zero when no senator counts.
    if (weights > 0 && sum / weights > 0) return sum / weights > 99 ? 99 : static_cast<int32_t>(sum / weights);
    return 1;
}

// Gives 25 when the proposer meets the class's condition, then 20 up and 20 down for the two class
// flags, so the result lies between -20 and 45. Without a proposer the flags still count.
int32_t gSenatorPreferenceBonus(const stcSenatorEntry* entry, const stcCharaRecord* chara) {
    if (entry == nullptr) return 0;
    bool met = false;
    if (chara != nullptr) {
        const uint16_t base = static_cast<uint16_t>(entry->mBaseLevel);
        const uint16_t level = static_cast<uint16_t>(chara->level);
        const int32_t category = chara->classKind;
        switch (entry->mClassId) {
            case 2010: met = base >= level; break;
            case 2070: met = base <= level; break;
            case 2080: met = category == 2 || category == 12; break;
            case 2090: met = category == 1 || category == 11; break;
            case 2130: met = category == 1 || category == 2; break;
            case 2150: met = chara->stat[12] >= chara->stat[10]; break;
            case 2170: met = chara->stat[10] >= chara->stat[12]; break;
            case 2180: met = category == 11 || category == 12; break;
            default: break;
        }
    }
    int32_t bonus = met ? 25 : 0;
    if (const stcSenClassFlags* f = SenClassFlags(entry->mClassId)) {
        if (gCheckGameFlag(f->plusFlag) != 0) bonus += 20;
        if (gCheckGameFlag(f->minusFlag) != 0) bonus -= 20;
    }
    return bonus;
}

// Entry 3 at level 10 with a roll of 4 gives (3 + 4 + 20) / 4 + 1 = 7.
int32_t gSenatorGoodsRank(int32_t i, int32_t level, int32_t roll) { return (i + roll + 2 * level) / 4 + 1; }

int32_t gSenatorGoodsRarity(int32_t i) {
    if (gCheckGameFlag(3312) != 0) return i < 5 ? 6 : 7;
    if (i <= 2) return 3;
    if (i <= 5) return 4;
    if (i <= 7) return 5;
    return 6;
}

// Rolls the first kSenatorGoodsRolled entries of one slot anew. Entries after those are left as
// they are.
void gFillSenatorItemStock(int32_t slot, int32_t level) {
    if (slot < 0 || slot >= kSenatorGoodsSlots) return;
    // A negative level becomes 0, so the roll below has a range of at least 1.
    const int32_t L = level < 0 ? 0 : level;
    for (int32_t i = 0; i < kSenatorGoodsRolled; ++i) {
        stcSenatorGoodsEntry& e = g_SenatorGoods[slot][i];
        e.mKind = 0;
        e.mValue = 0;
        int32_t j = gSenatorGoodsRank(i, L, gRand(L + 1));
        // High ranks are thinned out: in 70 of 100 cases a rank of 38 or more is replaced by 37 or
        // 38.
        if (j >= 38 && gRand(100) < 70) j = 37 + gRand(2);
        const uint16_t id = g_ItemDat.mPickRandomItem(j, -1, 0);
        const int32_t m = gSenatorGoodsRarity(i);
        const bool second = g_GameWork.g_MapType == 3 || g_GameWork.g_MapType == 5;
        e.mItem.mCreate(id, m, second ? 1 : 0);
        if (second) e.mItem.mRecalc();
    }
}
