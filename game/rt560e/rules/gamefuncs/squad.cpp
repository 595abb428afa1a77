/*
 * Sorts roster characters into strength categories and keeps the cursors and lists from which a
 * squad's leader and members are chosen. gGetSquad creates the one object on first use; the mBuild
 * functions start the candidate and chosen lists afresh, and the mRefresh functions rebuild the
 * candidates without marked records after pulling the cursor back. Candidate and chosen lists hold
 * roster indices with -1 for empty, while mLeader and mMembers hold whole character records.
 * gSquadFitsCategory decides on a recalculated copy, so the test leaves the roster record
 * unchanged.
 */
#include "game/rt560e/rules/gamefuncs/squad.h"

#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/script/script_roster.h"

void (*g_SquadDirectionInputHook)(int32_t mode) = nullptr;

namespace {

constexpr int32_t kSquadListRows = 4;
constexpr int32_t kSquadRosterSize = 64;

// The candidate lists gain at most one entry per roster record, so this clamp also limits them to
// 64 entries.
int32_t SquadRosterCount() {
    const int32_t n = g_GameWork.rosterCount;
    return n < 0 ? 0 : (n > kSquadRosterSize ? kSquadRosterSize : n);
}

// Pulls the cursor back when it stood on the last of `count` rows: the
// first shown row moves up when the list was scrolled to its end, else the
// row moves up.
void PullBack(stcSquadCursor& c, int32_t count) {
    // With 10 rows, top 6 and row 3 the cursor is on the last one; top becomes 5 and it stands on
    // index 8, the last of 9. With 3 rows, top 0 and row 2, the row becomes 1 instead.
    if (count <= 0 || c.mTop + c.mRow != count - 1) return;
    if (c.mTop > 0 && c.mTop + kSquadListRows >= count) {
        --c.mTop;
    } else if (c.mRow > 0) {
        --c.mRow;
    }
}

void EmptyList(int32_t* list, int32_t n) {
    for (int32_t i = 0; i < n; ++i) list[i] = -1;
}

}  // namespace

int32_t stcSquad::mGetLeaders(stcCharaRecord** out, int32_t capacity) {
    if (out == nullptr || capacity < 1 || !mLeader[0].mIsInUse()) return 0;
    out[0] = &mLeader[0];
    return 1;
}

int32_t stcSquad::mGetMembers(stcCharaRecord** out, int32_t capacity) {
    if (out == nullptr) return 0;
    const int32_t n = capacity < kSquadMemberCount ? (capacity < 0 ? 0 : capacity) : kSquadMemberCount;
    // Unused members are passed as null in their own position, so the result is the number of
    // entries written, not of members in use.
    for (int32_t i = 0; i < n; ++i) out[i] = mMembers[i].mIsInUse() ? &mMembers[i] : nullptr;
    return n;
}

void stcSquad::mBuildStageList() {
    mStageCount = 0;
    for (int32_t i = 0; i < kSquadStageSearch && i < kMapRecordCount; ++i) {
        const stcMapRecord& r = g_GameWork.mapRecords[i];
        if (r.active == 0 || r.value56 == 0) continue;
        // Passes ids from 9000 up that end in 1, such as 9101 or 9201.
        if (r.mapId < 9000 || r.mapId % 10 != 1) continue;
        if (r.mapId == 9201 && gCheckGameFlag(2161) == 0) continue;
        if (r.mapId == 9301 && gCheckGameFlag(2162) == 0) continue;
        if (r.mapId == 9401 && gCheckGameFlag(2163) == 0) continue;
        if (mStageCount >= kSquadStageCapacity) break;
        // Stores the index of the map record, not the map id.
        mStages[mStageCount++] = static_cast<uint16_t>(i);
    }
}

void stcSquad::mBuildLeaderCandidates() {
    EmptyList(mLeaderCandidates, kSquadCandidateCapacity);
    EmptyList(mChosenLeader, kSquadLeaderCapacity);
    mLeaderCandidateCount = 0;
    mLeaderCount = 0;
    for (int32_t i = 0; i < SquadRosterCount(); ++i) {
        stcCharaRecord& r = g_GameWork.roster[i];
        // Cleared for each roster record in range, whether or not it fits the category.
        r.facilityValue = 0;
        if (gSquadFitsCategory(mCategory, &r)) mLeaderCandidates[mLeaderCandidateCount++] = i;
    }
}

void stcSquad::mRefreshLeaderCandidates() {
    // Must run before the count is reset, since it compares the cursor with the length of the old
    // list.
    PullBack(mLeaderCandidateCursor, mLeaderCandidateCount);
    EmptyList(mLeaderCandidates, kSquadCandidateCapacity);
    mLeaderCandidateCount = 0;
    for (int32_t i = 0; i < SquadRosterCount(); ++i) {
        const stcCharaRecord& r = g_GameWork.roster[i];
        if (!gSquadMarked(r) && gSquadFitsCategory(mCategory, &r)) mLeaderCandidates[mLeaderCandidateCount++] = i;
    }
}

void stcSquad::mBuildMemberCandidates() {
    EmptyList(mMemberCandidates, kSquadCandidateCapacity);
    EmptyList(mChosenMembers, kSquadMemberCount);
    mMemberCandidateCount = 0;
    mMemberCount = 0;
    for (int32_t i = 0; i < SquadRosterCount(); ++i) {
        const stcCharaRecord& r = g_GameWork.roster[i];
        // The mark is tested first, which spares marked records the copy and recalculation behind
        // gSquadFitsCategory.
        if (!gSquadMarked(r) && gSquadFitsCategory(mCategory, &r)) mMemberCandidates[mMemberCandidateCount++] = i;
    }
}

void stcSquad::mRefreshMemberCandidates() {
    PullBack(mMemberCandidateCursor, mMemberCandidateCount);
    EmptyList(mMemberCandidates, kSquadCandidateCapacity);
    mMemberCandidateCount = 0;
    for (int32_t i = 0; i < SquadRosterCount(); ++i) {
        stcCharaRecord& r = g_GameWork.roster[i];
        if (gSquadLeaderSlot(r) != 0 || gSquadMarked(r) || !gSquadFitsCategory(mCategory, &r)) continue;
        mMemberCandidates[mMemberCandidateCount++] = i;
    }
    // Drops chosen members that are no longer marked and closes the gaps in order: if 4 and 9 were
    // chosen and 4 lost its mark, 9 moves to the front and -1 follows.
    int32_t kept[kSquadMemberCount];
    int32_t n = 0;
    for (int32_t i = 0; i < kSquadMemberCount; ++i) {
        const int32_t index = mChosenMembers[i];
        if (index >= 0 && index < kSquadRosterSize && gSquadMarked(g_GameWork.roster[index])) kept[n++] = index;
    }
    for (int32_t i = 0; i < kSquadMemberCount; ++i) mChosenMembers[i] = i < n ? kept[i] : -1;
}

stcSquad* gGetSquad() {
    // The lists are filled with -1 here because gSquadReset does not touch them. The reset runs
    // inside the static's initialisation, so the direction hook must not call gGetSquad during the
    // first call.
    static stcSquad* const squad = [] {
        static stcSquad object;
        EmptyList(object.mLeaderCandidates, kSquadCandidateCapacity);
        EmptyList(object.mMemberCandidates, kSquadCandidateCapacity);
        EmptyList(object.mChosenLeader, kSquadLeaderCapacity);
        EmptyList(object.mChosenMembers, kSquadMemberCount);
        gSquadReset(&object);
        return &object;
    }();
    return squad;
}

void gSquadReset(stcSquad* squad) {
    if (squad == nullptr) return;
    squad->mState = kSquadTopMenu;
    squad->mTopMenuCursor = {};
    squad->mStageCursor = {};
    squad->mLeaderCandidateCursor = {};
    squad->mMemberCandidateCursor = {};
    squad->mCategoryCursor = {};
    squad->mEnded = 0;
    if (g_SquadDirectionInputHook != nullptr) g_SquadDirectionInputHook(2);
    squad->mLeader[0].mClear();
    for (stcCharaRecord& member : squad->mMembers) member.mClear();
    gClearTempCharaRecords();
    gSetGameFlag(8611);
}

// Areas 91 to 94 with floors 1 to 5 number 1 to 20: 9203 gives (92 - 91) * 5 + 3 = 8. Other maps
// count as 1.
int32_t gSquadStageNumber(int32_t mapId) {
    const int32_t area = mapId / 100;
    const int32_t floor = mapId % 100;
    if (area < 91 || area > 94 || floor < 1 || floor > 5) return 1;
    return (area - 91) * 5 + floor;
}

int32_t gGetSquadBonus(const stcSquad*) { return gSquadStageNumber(g_GameWork.currentMap.mapId); }

// Each limit belongs to the higher category: 49999 gives 0 and 50000 gives 1.
int32_t gSquadCategoryOfTotal(int64_t total) {
    if (total < 50000) return 0;
    if (total < 120000) return 1;
    if (total < 500000) return 2;
    return 3;
}

uint32_t gSquadCategoryText(int32_t category) {
    static constexpr uint32_t kNames[kSquadCategoryCount] = {80755, 80756, 80757, 80758};
    return category >= 0 && category < kSquadCategoryCount ? kNames[category] : 0;
}

void gSquadCopyCharacter(stcCharaRecord* copy, const stcCharaRecord& source) {
    *copy = source;
    // The pair list is cleared before the recalculation, so that it works on the copy without its
    // pairs.
    copy->mClearPairList();
    gRecalcCharacter(copy, 0, 0);
}

bool gSquadFitsCategory(int32_t category, const stcCharaRecord* record) {
    if (record == nullptr || !record->mIsInUse()) return false;
    // One copy for the test; a record of 10 KB is kept off the stack.
    static stcCharaRecord copy;
    // The static copy is overwritten by each call, so no reference to it may be kept and calls
    // must not overlap.
    gSquadCopyCharacter(&copy, *record);
    return gSquadCategoryOfTotal(copy.mGetStatTotal()) == category;
}
