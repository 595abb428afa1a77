/*
 * Converts between levels and experience, pays out experience and points, and works out what a
 * defeated unit is worth. Both tables start as zeros, so gBuildExpTable and gBuildStepTable have
 * to run before any lookup gives a useful answer. A gain is scaled once to an integer share, and
 * GiveShared then hands that whole share to each linked or merged record instead of dividing it.
 * The committee functions are a separate path: they take the unscaled amount, pay the other roster
 * members of the record's committees and return a float. The defeat values depend on the class
 * row, the map type, game flags and words of the game work.
 */
#include "game/rt560e/game/character/chara_exp.h"

#include <algorithm>
#include <initializer_list>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/item_use_caps.h"
#include "game/rt560e/game/script/script_roster.h"

int64_t g_ExpTable[kExpTableLevels + 1] = {};
int32_t g_StepTable[kStepTableSize] = {};
bool (*g_RefreshCommitteeMemberHook)(stcCharaRecord* member) = nullptr;

namespace {

// Class row fields.
constexpr size_t kClassExpFactor = 418;
constexpr size_t kClassDefeatMoney = 426;
constexpr size_t kClassDefeatExp = 428;
constexpr size_t kClassDefeatPoints = 434;

constexpr int32_t kRosterPlaces = 64;
// Stands for an empty place in a group's member bytes, and is refused as a committee key too.
constexpr uint8_t kNoMember = 255;

// Committee effects: a share of experience, a share of points, and the
// whole of the points.
constexpr uint16_t kCommitteeExpShare = 728;
constexpr uint16_t kCommitteeExpShareExtra = 701;
constexpr uint16_t kCommitteePointShare = 702;
constexpr uint16_t kCommitteeAllPoints = 709;

// The field is signed, so a stored 65535 reads as -1. A missing row reads as 0.
int32_t ClassRowInt16(const uint8_t* row, size_t offset) {
    return row == nullptr ? 0 : static_cast<int16_t>(Zant::Core::ReadU16(row + offset));
}

bool IsSquadMode() { return gIsSquadModeOn() != 0; }
bool IsMapType6or7() { return g_GameWork.g_MapType == 6 || g_GameWork.g_MapType == 7; }

// A share: amount x rate in single precision, truncated, held to what the
// target type can take (a float beyond it would not convert).
int64_t ShareOf(int64_t amount, float rate) {
    const float share = static_cast<float>(amount) * rate;
    // Only NaN differs from itself; converting it to an integer would be undefined.
    if (!(share == share)) return 0;
    // INT64_MAX has no exact float, so the literal rounds to 2 to the 63rd; every float below that
    // still converts.
    if (share >= 9.2233720e18f) return INT64_MAX;
    if (share <= -9.2233720e18f) return INT64_MIN;
    return static_cast<int64_t>(share);
}

int32_t PointShareOf(int64_t amount, float rate) {
    const float share = static_cast<float>(amount) * rate;
    if (!(share == share)) return 0;
    // 2147483520 is the largest float below 2 to the 31st, so a share that reaches it is already
    // held at INT32_MAX.
    if (share >= 2147483520.0f) return INT32_MAX;
    if (share <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(share);
}

void AddExpTo(stcCharaRecord* record, int64_t amount) {
    if (record == nullptr) return;
    int64_t total = 0;
    // On overflow the sign of the amount tells which end was passed.
    if (__builtin_add_overflow(record->exp, amount, &total)) total = amount > 0 ? kMaxExp : INT64_MIN;
    record->exp = std::min(total, kMaxExp);
}

void AddPointsTo(stcCharaRecord* record, int32_t amount) {
    if (record == nullptr) return;
    // A negative amount lowers the points to 0 at most, never around to
    // the cap.
    const int64_t total = static_cast<int64_t>(record->points) + amount;
    record->points = static_cast<uint32_t>(std::clamp<int64_t>(total, 0, kPointCap));
}

// A merge member's record: a roster place for a party character, a
// temporary record of side 3 otherwise. A roster place of 64 or more is a
// damaged index and names nobody.
stcCharaRecord* MemberRecord(int32_t index, bool side3) {
    // -1 is an unused place and is skipped quietly; other bad roster indexes are reported below.
    if (index == -1) return nullptr;
    if (side3) return gGetRosterCharacter(index, 1);
    if (index < 0 || index >= kRosterPlaces) {
        Zant::Core::ReportAssertion("statusIndex >= 0 && statusIndex < STMAX", "character", 658);
        return nullptr;
    }
    return gGetRosterCharacter(index, 0);
}

// Applies no range check of its own, unlike MemberRecord; the index goes to gGetRosterCharacter as
// it is.
stcCharaRecord* PartnerRecord(int32_t index, bool side3) {
    if (index == -1) return nullptr;
    return gGetRosterCharacter(index, side3 ? 1 : 0);
}

// Gives every present member of the merge block the share.
template <class Give>
void GiveMembers(const stcCharaRecord& merged, bool side3, Give give) {
    // Walks every place instead of stopping at memberCount, so unused places have to hold -1.
    for (int16_t index : merged.merge.member) {
        if (stcCharaRecord* member = MemberRecord(index, side3)) give(member);
    }
}

// The linked and merged paths of an addition; false when the record is
// neither linked nor merged (nothing was given).
template <class Give>
bool GiveShared(stcCharaRecord& record, Give give) {
    // Origin 0 looks its companions up in the roster, and origin 3 looks them up on side 3, but
    // only in squad mode. A linked or merged record of any other kind gets the share for itself
    // alone.
    const bool squadSide3 = IsSquadMode() && record.origin == 3;
    // The link is tested first and returns, so a linked record that is also merged does not pay
    // its own merge members.
    if (record.linkActive != 0) {
        for (bool side3 : {false, true}) {
            if (side3 ? !squadSide3 : record.origin != 0) continue;
            for (int16_t index : record.linkPartner) {
                stcCharaRecord* partner = PartnerRecord(index, side3);
                if (partner == nullptr) continue;
                // A merged partner passes the share on before taking it. One partner with two
                // members means four full shares: the two members, the partner and the record
                // itself.
                if (partner->merge.memberCount > 0) GiveMembers(*partner, side3, give);
                give(partner);
            }
        }
        give(&record);
        return true;
    }
    if (record.merge.memberCount > 0) {
        if (record.origin == 0) GiveMembers(record, false, give);
        if (squadSide3) GiveMembers(record, true, give);
        give(&record);
        return true;
    }
    return false;
}

// Whether a piece of the base layout grants the effect and its committee
// hosts the group with this key.
bool CommitteeCarries(int32_t key, uint16_t effect) {
    const stcBaseLayout& layout = g_GameWork.baseLayout;
    for (int32_t i = 0; i < layout.mGetPieceCount(); ++i) {
        const stcLayoutPiece& piece = layout.pieces[i];
        // An id of 0 marks an unused piece, which must not match even if its skill field still
        // holds the effect.
        if (piece.id == 0 || static_cast<uint16_t>(piece.grantedSkill) != effect) continue;
        if (gGetCommitteeGroupKey(piece.id) == key) return true;
    }
    return false;
}

// The committee group with the key, null when the layout holds none.
const stcLayoutGroup* CommitteeGroup(int32_t key) {
    // Negative keys are refused before the cast, which would turn -1 into the valid-looking key
    // 65535.
    if (key < 0 || key == kNoMember) return nullptr;
    return g_GameWork.baseLayout.mFindGroup(static_cast<uint16_t>(key));
}

// The stored count is capped so that a damaged one cannot lead a loop past the member array.
int32_t GroupMemberCount(const stcLayoutGroup& group) {
    return std::min<int32_t>(group.memberCount, kLayoutMemberCapacity);
}

int32_t PairKeyCount(const stcCharaRecord& record) { return std::min<int32_t>(record.pairCount, kPairCapacity); }

int64_t Clamp64(__int128 v) {
    if (v > INT64_MAX) return INT64_MAX;
    if (v < INT64_MIN) return INT64_MIN;
    return static_cast<int64_t>(v);
}

// Levels beyond the table use its nearest end, so at the top the step from one level to the next
// is 0.
int32_t TableLevel(int32_t level) { return std::clamp(level, 0, kExpTableLevels); }

}  // namespace

// ---------------------------------------------------------------- tables

void gBuildExpTable() {
    // The single-precision 4.92 widened, as the growth limit always was.
    const double kGrowthLimit = static_cast<double>(4.92f);
    // For n = 26, x is 25, g is 2 and y is 25, so the entry is 26 * 26 * 27 * 2 / 4 = 9126.
    // Entries 0 and 1 come out as 0, and entry 2 is 3.12 truncated to 3.
    for (int32_t n = 0; n <= kExpTableLevels; ++n) {
        const double x = static_cast<double>(n - 1);
        const double g = x / 25.0 + 1.0;
        // Past x = 98 the first factor flattens out: the added part approaches 20, so y stays
        // below 123. At x = 118 it is 20 / 2 + 103 = 113.
        const double y = x > 98.0 ? (x - 98.0) / ((x - 98.0) / 20.0 + 1.0) + 103.0 : x;
        double v = (y + 1.0) * (x + 1.0);
        v = v * (x + 2.0);
        v = v * std::min(kGrowthLimit, g);
        v = v * 0.25;
        g_ExpTable[n] = static_cast<int64_t>(v);
    }
}

void gBuildStepTable() {
    // The quadratic and the straight part meet at n = 20, where both give 21000; from there each
    // step adds 2000.
    for (int32_t n = 0; n < kStepTableSize; ++n) g_StepTable[n] = n <= 20 ? 50 * n * (n + 1) : 2000 * n - 19000;
}

int32_t gGetClassExpFactor(int32_t classRow) { return ClassRowInt16(gClassRowAt(classRow), kClassExpFactor); }

int64_t gGetExpForLevel(int32_t classRow, int32_t level) {
    return gGetClassExpFactor(classRow) * g_ExpTable[TableLevel(level)];
}

int32_t gGetLevelForExp(int32_t classRow, int64_t exp) {
    const int64_t factor = gGetClassExpFactor(classRow);
    const auto above = [&](int32_t level) { return exp < factor * g_ExpTable[level]; };
    // A factor of 0, as a missing row gives, takes the halving path and answers 9999 for any exp
    // of 0 or more.
    if (factor < 0) {
        // A negative factor turns the table over: search it as it stands.
        for (int32_t level = 2; level <= kExpTableLevels; ++level) {
            if (above(level)) return level - 1;
        }
        return 9999;
    }
    // The table grows with the level, so the first level above exp is found
    // by halving.
    int32_t low = 2, high = kExpTableLevels + 1;
    // The range ends one past the table, which stands for no level above exp. With factor 1 and
    // exp 3, entry 2 is 3 and not above, entry 3 is 9 and is, so low ends at 3 and the level is 2.
    while (low < high) {
        const int32_t mid = low + (high - low) / 2;
        if (above(mid)) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return low > kExpTableLevels ? 9999 : low - 1;
}

int32_t gGetStepTableValue(int32_t n) { return g_StepTable[std::clamp(n, 0, 256)]; }

// The result fits 32 bits up to n = 9267.
int32_t gCalcQuadraticCost(int32_t n) { return 25 * n * (n + 1); }

// The pieces join at their borders: level 500 gives 120 and level 2000 gives 195. Integer division
// makes it rise in steps, so level 119 still gives 100.
int64_t gCalcHpSpLevelFactor(int32_t level) {
    if (level <= 100) return 100;
    if (level <= 500) return (level - 100) / 20 + 100;
    if (level <= 2000) return (level - 500) / 20 + 120;
    return (level - 2000) / 80 + 195;
}

// Continuous at the borders as well: 200 at level 100, 400 at level 500 and 700 at level 2000.
int64_t gCalcLevelGearFactor(int32_t level) {
    if (level <= 100) return level + 100;
    if (level <= 500) return (level - 100) / 2 + 200;
    if (level <= 2000) return (level - 500) / 5 + 400;
    return (level - 2000) / 10 + 700;
}

// ---------------------------------------------------------------- gains

void stcCharaRecord::mAddExp(int64_t amount, float rate) {
    const int64_t share = ShareOf(amount, rate);
    // GiveShared has already paid this record when it returns true; the second call covers only a
    // record standing alone.
    if (!GiveShared(*this, [share](stcCharaRecord* r) { AddExpTo(r, share); })) AddExpTo(this, share);
}

void stcCharaRecord::mAddPoints(int64_t amount, float rate) {
    const int32_t share = PointShareOf(amount, rate);
    if (!GiveShared(*this, [share](stcCharaRecord* r) { AddPointsTo(r, share); })) AddPointsTo(this, share);
}

// Pays a percentage of the amount to the other members of each committee that carries effect 728
// or 701. With both, the percentages add up: 10 and 5 would turn 2000 into 300 for each member. A
// member who shares two such committees with this record is paid once for each.
float stcCharaRecord::mShareExpWithCommittees(int64_t amount) {
    if (origin != 0) return 1.0f;
    for (int32_t i = 0; i < PairKeyCount(*this); ++i) {
        const int32_t key = pairKey[i];
        const stcLayoutGroup* group = CommitteeGroup(key);
        if (group == nullptr) continue;
        const bool share728 = CommitteeCarries(key, kCommitteeExpShare);
        const bool share701 = CommitteeCarries(key, kCommitteeExpShareExtra);
        if (!share728 && !share701) continue;
        int32_t percent = 0;
        if (share728) percent += gFindSkillRowValue(kCommitteeExpShare, 0);
        if (share701) percent += gFindSkillRowValue(kCommitteeExpShareExtra, 1);
        const int64_t gain = ShareOf(amount, static_cast<float>(percent) / 100.0f);
        for (int32_t m = 0; m < GroupMemberCount(*group); ++m) {
            const uint8_t index = group->members[m];
            // byte4448 is this record's own roster index, so it takes no part of its own share.
            if (index == kNoMember || index == byte4448) continue;
            stcCharaRecord* member = gGetRosterCharacter(index, 0);
            if (member == nullptr) continue;
            AddExpTo(member, gain);
            // The hook can take over the refresh by returning true; otherwise the member is
            // recalculated here, since its experience has changed.
            if (g_RefreshCommitteeMemberHook == nullptr || !g_RefreshCommitteeMemberHook(member)) {
                gRecalcCharacter(member, 0, 0);
            }
        }
    }
    return 1.0f;
}

// Effect 709 gives each member the whole amount and takes precedence over the percentage of effect
// 702. The result falls to 0 only once a member has really been paid the whole, and then stays 0
// for the remaining committees.
float stcCharaRecord::mSharePointsWithCommittees(int64_t amount) {
    if (origin != 0) return 1.0f;
    float result = 1.0f;
    for (int32_t i = 0; i < PairKeyCount(*this); ++i) {
        const int32_t key = pairKey[i];
        const stcLayoutGroup* group = CommitteeGroup(key);
        if (group == nullptr) continue;
        const bool all = CommitteeCarries(key, kCommitteeAllPoints);
        if (!all && !CommitteeCarries(key, kCommitteePointShare)) continue;
        const int64_t gain = all ? amount : amount * gFindSkillRowValue(kCommitteePointShare, 0) / 100;
        const int32_t given = static_cast<int32_t>(std::clamp<int64_t>(gain, INT32_MIN, INT32_MAX));
        for (int32_t m = 0; m < GroupMemberCount(*group); ++m) {
            const uint8_t index = group->members[m];
            if (index == kNoMember || index == byte4448) continue;
            stcCharaRecord* member = gGetRosterCharacter(index, 0);
            if (member == nullptr) continue;
            AddPointsTo(member, given);
            if (all) result = 0.0f;
        }
    }
    return result;
}

// ---------------------------------------------------------------- defeats

int64_t stcCharaRecord::mCalcExpForDefeat() const {
    // With a level step of 3, a class value of 100, a first-row factor of 50 and defeatFactor 0,
    // the base is (300 + 6) * 2 = 612. A strength level below 100 halves that to 306.
    const int64_t d = g_ExpTable[TableLevel(level + 1)] - g_ExpTable[TableLevel(level)];
    const int64_t defeatExp = ClassRowInt16(mGetClassRow(), kClassDefeatExp);
    // The factor comes from class row 0, not from the defeated unit's own row.
    const int64_t firstFactor = ClassRowInt16(gClassRowAt(0), kClassExpFactor);
    __int128 v = (static_cast<__int128>(d) * defeatExp * firstFactor / 50 + 6) * (defeatFactor + 2);
    if (g_GameWork.strengthLevel < 100) v /= 2;
    if (gIsObjectUnit(this)) v /= 2;
    // Each merged member adds a fifth, so two members give 14 / 10.
    if (merge.memberCount > 0) v = (2 * merge.memberCount + 10) * v / 10;
    if (IsMapType6or7()) v /= 4;
    if (gCheckGameFlag(3432) && gCheckGameFlag(3318)) v *= 2;
    if (IsSquadMode() && g_GameWork.currentMap.mapId > 9000) {
        // The last digit of the map id multiplies the value when it is 2 to 5: map 9013 triples
        // it.
        const int32_t digit = g_GameWork.currentMap.mapId % 10;
        if (digit >= 2 && digit <= 5) v *= digit;
    }
    v = v * gGetGameWorkWord(2) / 100;
    return Clamp64(v);
}

int64_t stcCharaRecord::mCalcPointsForDefeat() const {
    const int64_t f = IsMapType6or7() || origin == 0 ? 10 : ClassRowInt16(mGetClassRow(), kClassDefeatPoints);
    // The limits of 5 and 999 apply before the doublings, so the two together can raise 999 to
    // 3996 ahead of the final percentage.
    int64_t p = std::clamp<int64_t>(level * f / 100, 5, 999);
    if (g_GameWork.strengthLevel >= 100) p *= 2;
    if (gCheckGameFlag(3432) && gCheckGameFlag(3317)) p *= 2;
    return p * gGetGameWorkWord(3) / 100;
}

int64_t stcCharaRecord::mCalcDefeatTally() const {
    // With defeatFactor 0 and level 1 this is 2 * 4 * 3 / 2 = 12. The class value counts in
    // tenths, so a value of 10 leaves it at 12.
    const int64_t c = static_cast<int64_t>(defeatFactor + 2) * (level + 3) * (level + 2) / 2;
    if (IsMapType6or7() || origin == 0) return c / 10;
    return c * ClassRowInt16(mGetClassRow(), kClassDefeatMoney) / 10;
}
