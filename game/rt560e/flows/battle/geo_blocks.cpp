/*
 * Links touching symbols of one colour into groups, clears the groups that have grown, lets the
 * rest fall, hurts units in the cells that were hit and links again until a pass clears nothing.
 * Three step functions drive this for a clear, a turn end and a countdown; each does a little per
 * call and returns 1 when finished. They share one step state, one set of group tables and one
 * chain count, so one run has to end before another starts.
 */
#include "game/rt560e/flows/battle/geo_blocks.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/rt560e/rules/battle/battle_helpers.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/geo_chain.h"
#include "game/rt560e/flows/battle/geo_sink.h"
#include "game/rt560e/flows/battle/geo_standins.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/action_apply.h"
#include "game/rt560e/field/unit/battle_cell_units.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/passive_aggregates.h"
#include "game/rt560e/field/unit/sink_terrain.h"
#include "game/rt560e/field/unit/unit_lookups.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/play_record_levels.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/kit/system/pause.h"

// A row holds unit indices and is valid up to its g_GeoGroupSize. Merging empties a row without
// closing the gap, so a row below g_GeoGroupCount can have size 0.
int16_t g_GeoGroups[kGeoGroupCapacity][kGeoGroupMemberCapacity];
int16_t g_GeoGroupSize[kGeoGroupCapacity];
int16_t g_GeoGroupCount = 0;
int16_t g_GeoPrevGroups[kGeoGroupCapacity][kGeoGroupMemberCapacity];
int16_t g_GeoPrevGroupSize[kGeoGroupCapacity];
int16_t g_GeoPrevGroupCount = 0;
int16_t g_GeoPrevGroupColour[kGeoGroupCapacity];
int16_t g_GeoOriginCell[3] = {};
int32_t g_GeoRemovals[162];
int32_t g_GeoRemovalDelays[162];
int32_t g_GeoRemovalCount = 0;
int32_t g_GeoPassUnits[kGeoPassCapacity];
int32_t g_GeoPassDelays[kGeoPassCapacity];
int32_t g_GeoPassCount = 0;
int32_t g_GeoPassMaxDelay = 0;
int32_t g_GeoBlockClearCount = 0;
int32_t g_GeoLastChainValue = 0;

namespace {

using passive::Val;

constexpr int32_t kBlockUnits = kBattleUnitCount;
constexpr float kFallAcceleration = 0.163f;
constexpr float kBlockFocusDistance = 1500.0f;

bool BlockQuick() { return gIsQuickModeActive(); }

bool PresentLiving(const clsCharacter& u) { return u.mIsActive() && gGetUnitLifeState(&u) != 2; }

bool Is370or523(const clsCharacter& u) { return u.mRecord != nullptr && u.mRecord->mIsClassFamily370or523(); }

// The two lift states of a unit: it lifts another (the lifter's mark), and
// it is lifted (its carrier is a lifter, not a tower it stands on).
uint8_t SecondLiftFlag(const clsCharacter& u) {
    const clsCharacter* carrier = gGetBattleUnit(u.mCarriedBy);
    return static_cast<uint8_t>(carrier != nullptr && carrier->mThreeWords[1] != 0);
}

// Both end with the carry links, which the callers cut too.
void ClearLiftFlags(clsCharacter& u) { u.mThreeWords[1] = 0; }

// Membership of each current group, for the test on insert.
struct stcGroupBits {
    uint64_t mWords[3];
    bool mHas(int32_t u) const { return (mWords[u >> 6] >> (u & 63) & 1U) != 0; }
    void mSet(int32_t u) { mWords[u >> 6] |= uint64_t{1} << (u & 63); }
};
// The bits mirror g_GeoGroups. GroupAppend and GroupEmpty change both together, and a change made
// to one alone would break the duplicate test.
stcGroupBits g_GroupBits[kGeoGroupCapacity];

bool GroupHas(int32_t g, int32_t u) { return g_GroupBits[g].mHas(u); }

void GroupAppend(int32_t g, int32_t u) {
    if (u < 0 || u >= kBlockUnits || GroupHas(g, u) || g_GeoGroupSize[g] >= kGeoGroupMemberCapacity) return;
    g_GeoGroups[g][g_GeoGroupSize[g]++] = static_cast<int16_t>(u);
    g_GroupBits[g].mSet(u);
}

void GroupEmpty(int32_t g) {
    g_GeoGroupSize[g] = 0;
    g_GroupBits[g] = {};
}

int32_t FirstGroupOf(int32_t u) {
    for (int32_t g = 0; g < g_GeoGroupCount; ++g) {
        if (GroupHas(g, u)) return g;
    }
    return -1;
}

bool GroupsShare(int32_t a, int32_t b) {
    for (int32_t w = 0; w < 3; ++w) {
        if ((g_GroupBits[a].mWords[w] & g_GroupBits[b].mWords[w]) != 0) return true;
    }
    return false;
}

// ---- the link pass

bool HeightsMeet(const clsCharacter& a, const clsCharacter& b) {
    const float dy = a.mPos[1] - b.mPos[1];
    // Half of a's own height decides, so the test can hold for (a, b) and fail for (b, a);
    // LinkPass tries both orders and one success is enough.
    const float half = a.mClassHeight / 2.0f;
    return dy >= -half && dy <= half;
}

// footprint: the test of the group rebuild (units overlapping, footprints
// within one cell); otherwise the same cell, or cells one step apart.
bool ShouldLink(const clsCharacter& a, const clsCharacter& b, bool samePlaceByFootprint, bool nearByFootprint) {
    const bool samePlace = samePlaceByFootprint ? gUnitsOverlap(a, b) : a.mCellX == b.mCellX && a.mCellZ == b.mCellZ;
    if (samePlace) {
        if (SecondLiftFlag(a) != SecondLiftFlag(b)) return false;
        if (a.mGeoStackPos == b.mGeoStackPos + 1 || a.mGeoStackPos + 1 == b.mGeoStackPos) return true;
        return HeightsMeet(a, b);
    }
    // Without footprints one step means |dx| + |dz| <= 1, so diagonal cells, at 2, do not link. A
    // lifted symbol links with nothing beside it.
    const bool near = nearByFootprint ? gUnitsWithinDistance(a, b, 1)
                                      : std::abs(a.mCellX - b.mCellX) + std::abs(a.mCellZ - b.mCellZ) <= 1;
    return near && SecondLiftFlag(a) == 0 && SecondLiftFlag(b) == 0 && HeightsMeet(a, b);
}

// Rebuilds the groups from the units' positions. The old groups are saved first, since saving also
// empties the tables that the loop fills; forgetPrevious then discards the saved copy, which
// leaves gGeoFindJoiningSymbol nothing to compare with.
void LinkPass(bool forgetPrevious, bool samePlaceByFootprint, bool nearByFootprint) {
    gGeoSaveGroups();
    if (forgetPrevious) g_GeoPrevGroupCount = 0;
    for (int32_t i = 0; i < kBlockUnits; ++i) {
        clsCharacter& a = g_BattleUnits[i];
        if (!PresentLiving(a) || !gIsGeoBlockSymbol(a) || Is370or523(a)) continue;
        // The size moves to the previous slot before it is zeroed, because the clear limit is
        // taken from it. Group sizes then read 0 until WriteGroupSizes or ClearingPass writes
        // them.
        a.mGeoPrevGroupSize = a.mGeoGroupSize;
        a.mGeoGroupSize = 0;
        a.mGeoStackPos = static_cast<uint8_t>(gCountUnitsInCell(a.mCellX, a.mCellZ, i));
        gCountStackedUnits(&a);
        for (int32_t j = 0; j < kBlockUnits; ++j) {
            const clsCharacter& b = g_BattleUnits[j];
            if (j == i || !PresentLiving(b) || !gIsGeoBlockSymbol(b) || b.mGeoColour != a.mGeoColour) continue;
            if (ShouldLink(a, b, samePlaceByFootprint, nearByFootprint)) gGeoLinkPair(i, j);
        }
    }
    gGeoNormaliseGroups();
}

void WriteGroupSizes() {
    for (int32_t g = 0; g < g_GeoGroupCount; ++g) {
        for (int32_t k = 0; k < g_GeoGroupSize[g]; ++k) g_BattleUnits[g_GeoGroups[g][k]].mGeoGroupSize = g_GeoGroupSize[g];
    }
}

// ---- the step machines

enum eGeoMachine : int32_t { kClearing = 0, kTurnEnd = 1, kCountdown = 2 };

// State of one step machine. mCalls counts the opening calls, mFrames the calls waited towards
// mTotal, mFalling marks that gravity has been switched on, and mBroke tells whether a countdown
// reached 0 in this run.
struct stcGeoMachine {
    int32_t mFrames;
    int32_t mTotal;
    int32_t mCalls;
    bool mPendingFill;
    bool mFalling;
    bool mBroke;
    float mTarget[3];
};
stcGeoMachine g_Machines[3];

void TargetOrigin(stcGeoMachine& m) {
    m.mTarget[0] = static_cast<float>(g_GeoOriginCell[0] * 12 + 6);
    m.mTarget[1] = static_cast<float>(g_GeoOriginCell[2]);
    m.mTarget[2] = static_cast<float>(g_GeoOriginCell[1] * 12 + 6);
}

void SetOriginAt(const clsCharacter& u) {
    g_GeoOriginCell[0] = u.mCellX;
    g_GeoOriginCell[1] = u.mCellZ;
    g_GeoOriginCell[2] = static_cast<int16_t>(gGeoHeightLevel(u));
}

bool AnyUnitMovingVertically() {
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mIsActive() && u.mVel[1] != 0.0f) return true;
    }
    return false;
}

void EmptyPassData() {
    g_GeoPassCount = 0;
    g_GeoPassMaxDelay = 0;
    g_GeoRemovalCount = 0;
    std::memset(g_GeoCellHits, 0, sizeof g_GeoCellHits);
    gSinkClearLandingMarks();
}

int32_t& CellHits(const clsCharacter& u) {
    // A cell outside the grid gets a spare counter that is reset at each such request, so a hit
    // counted there is never seen by the damage sweep.
    static int32_t outside = 0;
    if (u.mCellX < 0 || u.mCellX >= kSinkCells || u.mCellZ < 0 || u.mCellZ >= kSinkCells) {
        outside = 0;
        return outside;
    }
    return g_GeoCellHits[u.mCellZ][u.mCellX];
}

// Takes a symbol off its stack before it vanishes.
void Unstack(clsCharacter& u) {
    gMoveTowerWithUnit(&u);
    u.mCarrying = -1;
    u.mCarriedBy = -1;
    ClearLiftFlags(u);
    gSetCellStandHeight(u.mCellX, u.mCellZ,
                        static_cast<float>(static_cast<int32_t>(gGetStandHeightOnUnits(u.mPos[0], u.mPos[2]))));
}

bool InRemovals(int32_t u) {
    for (int32_t i = 0; i < g_GeoRemovalCount; ++i) {
        if (g_GeoRemovals[i] == u) return true;
    }
    return false;
}

// The bonus of one cleared symbol (the clearing step only).
void ClearBonus(int32_t entry) {
    // g_GeoChainCount goes up after the pass's bonuses, so all symbols of the first pass count as
    // step 1. On map type 5 the second pass gives 2 * 2 * 6 = 24 for its first symbol and 28 for
    // the next; elsewhere each gives 2 * 2 * 2 = 8.
    const int32_t step = static_cast<int32_t>(g_GeoChainCount) + 1;
    if (g_GameWork.g_MapType == 5) {
        ++g_GeoBlockClearCount;
        g_GeoLastChainValue = step;
        g_BattleWork.busyCountdown += step * step * (entry + 6);
    } else {
        g_BattleWork.busyCountdown += 2 * step * step;
    }
}

// One clearing pass; true when something was cleared.
bool ClearingPass(eGeoMachine kind, stcGeoMachine& m) {
    // Groups are merged and the clear limits set before they are read below. The counters of the
    // former pass must go too, or DamageSweep would hit cells cleared earlier.
    gGeoNormaliseGroups();
    g_GeoPassCount = 0;
    g_GeoPassMaxDelay = 0;
    g_GeoRemovalCount = 0;
    std::memset(g_GeoCellHits, 0, sizeof g_GeoCellHits);
    gSinkClearLandingMarks();
    bool joiningFound = false;
    const int32_t k = BlockQuick() ? 5 : 15;
    for (int32_t g = 0; g < g_GeoGroupCount; ++g) {
        const int32_t n = g_GeoGroupSize[g];
        for (int32_t i = 0; i < n; ++i) {
            const int32_t index = g_GeoGroups[g][i];
            clsCharacter& u = g_BattleUnits[index];
            u.mGeoGroupSize = static_cast<int16_t>(n);
            // A group clears when it is larger than the smallest size any member had before.
            // Groups of 2 and 3 that join make 5 with limit 2 and clear; a group of 5 that shrinks
            // to 3 keeps limit 5 and stays.
            if (u.mGeoClearLimit >= n || InRemovals(index) || g_GeoRemovalCount >= kBlockUnits) continue;
            // The origin moves at most once per pass, to the first joining symbol found, so that
            // the delays spread out from a symbol new to its group.
            if (kind == kClearing && !joiningFound) {
                if (const clsCharacter* j = gGetBattleUnit(gGeoFindJoiningSymbol(u.mGeoColour))) {
                    SetOriginAt(*j);
                    joiningFound = true;
                }
            }
            Unstack(u);
            // The wait grows with the distance in cells and levels: 2 cells and 1 level away gives
            // 15 * (2 + 1 + 1) = 60, or 20 in quick mode. The + 1 gives the origin itself one
            // step.
            const int32_t delay = k * (std::abs(u.mCellX - g_GeoOriginCell[0]) + std::abs(u.mCellZ - g_GeoOriginCell[1]) +
                                       std::abs(gGeoHeightLevel(u) - g_GeoOriginCell[2]) + 1);
            g_GeoRemovals[g_GeoRemovalCount] = index;
            g_GeoRemovalDelays[g_GeoRemovalCount] = delay;
            ++g_GeoRemovalCount;
            ++CellHits(u);
            u.mSinkMarkLanding();
        }
    }
    for (int32_t i = 0; i < g_GeoRemovalCount && g_GeoPassCount < kGeoPassCapacity; ++i) {
        g_GeoPassUnits[g_GeoPassCount] = g_GeoRemovals[i];
        g_GeoPassDelays[g_GeoPassCount] = g_GeoRemovalDelays[i];
        ++g_GeoPassCount;
        g_GeoPassMaxDelay = std::max(g_GeoPassMaxDelay, g_GeoRemovalDelays[i]);
    }
    int32_t maxTimer = 0, minTimer = 0;
    const clsCharacter* minUnit = nullptr;
    for (int32_t i = 0; i < g_GeoPassCount; ++i) {
        clsCharacter& u = g_BattleUnits[g_GeoPassUnits[i]];
        u.mRemoveTimer = static_cast<int16_t>(g_GeoPassDelays[i]);
        if (kind == kClearing) ClearBonus(i);
        u.mRemoveTimer = static_cast<int16_t>(u.mRemoveTimer + (BlockQuick() ? 5 : 20));
        if (i == 0 || u.mRemoveTimer > maxTimer) maxTimer = u.mRemoveTimer;
        if (minUnit == nullptr || u.mRemoveTimer < minTimer) {
            minTimer = u.mRemoveTimer;
            minUnit = &u;
        }
    }
    const int32_t gap = (BlockQuick() ? 5 : 15) + (BlockQuick() ? 20 : 50);
    // In the first clearing pass the cursor stays on the origin and the wait is the longest timer.
    // Later passes and the other two machines aim at the symbol that vanishes first and count from
    // it: timers of 50 and 80 give 80 - 50 + 65 = 95.
    if (kind != kClearing || (g_GeoChainCount != 0 && minUnit != nullptr)) {
        if (minUnit != nullptr) {
            m.mTarget[0] = minUnit->mPos[0];
            m.mTarget[1] = minUnit->mPos[1];
            m.mTarget[2] = minUnit->mPos[2];
        }
        m.mTotal = maxTimer - minTimer + gap;
    } else {
        m.mTotal = maxTimer;
    }
    if (g_GeoPassCount == 0) return false;
    if (kind == kClearing) ++g_GeoChainCount;
    for (clsCharacter& u : g_BattleUnits) {
        u.mVel[1] = 0.0f;
        u.mGravity = 0.0f;
        if (u.mRemoveTimer > 0) {
            // Timers are shifted so that the earliest becomes 35, or 10 in quick mode, while the
            // distances between them stay: 50 and 80 become 35 and 65.
            u.mRemoveTimer = static_cast<int16_t>(u.mRemoveTimer - minTimer + (BlockQuick() ? 5 : 15) +
                                                  (BlockQuick() ? 5 : 20));
        }
    }
    const int32_t frames = BlockQuick() ? 5 : 20;
    gGeoPresentationHooks().mMoveCursor(m.mTarget[0], m.mTarget[1], m.mTarget[2], frames);
    if (kind != kCountdown) g_GameCamera.mSetDistance(kBlockFocusDistance, static_cast<float>(frames));
    if (kind == kCountdown && !m.mBroke) m.mTotal += 90;
    return true;
}

void DefeatSpecial(clsCharacter& u) {
    // effectBusy holds TurnSteps in state 3 until it has run down to 0.
    g_BattleWork.effectBusy = 90;
    if (u.mIsClass190Group()) gRecordUnitDefeated();
    gGeoPlayDefeatBurst(&u);
    u.mRequestMotion(106);
    u.mHitTimer = 20;
    u.mSinkMarkLanding();
}

// The damage sweep after the fall. One rule at every display speed: an
// object unit only settles unless it is of class 5211, 5215 or 5290-5299 or
// special.
void DamageSweep() {
    for (int32_t i = 0; i < kBlockUnits; ++i) {
        clsCharacter& u = g_BattleUnits[i];
        // A carried unit is passed over, so in a stack the unit at the bottom takes the hit.
        if (!PresentLiving(u) || u.mCarriedBy >= 0 || Is370or523(u)) continue;
        const int32_t c = CellHits(u);
        if (c <= 0) continue;
        const stcCharaRecord* r = u.mRecord;
        const int32_t id = r != nullptr ? r->classId : 0;
        const bool special = gTestCharaEither(r, true);
        const bool settles =
            gIsGeoBlockSymbol(u) ||
            (gIsObjectChara(r) && id != 5211 && id != 5215 && !(r != nullptr && r->mIsClass5290Group()) && !special);
        if (settles) {
            u.mGeoStackPos = static_cast<uint8_t>(gCountUnitsInCell(u.mCellX, u.mCellZ, i));
            gCountStackedUnits(&u);
            gMoveTowerWithUnit(&u);
        } else if (special) {
            DefeatSpecial(u);
        } else if (r != nullptr && r->mIsClass5290Group()) {
            u.mGeoHitSpecialClass();
        } else {
            gGeoDamageByFifths(&u, c);
        }
    }
}

// The wait, the fall and the damage sweep; true when done.
bool WaitAndDamage(eGeoMachine kind, stcGeoMachine& m) {
    if (kind == kClearing && gIsGamePaused()) return false;
    // The turn-end and countdown machines wait 50 calls more, or 20 in quick mode. Right after a
    // broken countdown mTotal is still 0, so this is the whole wait.
    const int32_t threshold = kind == kClearing ? m.mTotal : m.mTotal + (BlockQuick() ? 20 : 50);
    if (!m.mFalling) {
        if (++m.mFrames < threshold) return false;
        for (clsCharacter& u : g_BattleUnits) {
            u.mVel[1] = 0.0f;
            u.mGravity = kFallAcceleration;
        }
        m.mFalling = true;
        // Returning here matters: the speeds were just set to 0, and testing them in the same call
        // would end the fall before it began.
        return false;
    }
    if (AnyUnitMovingVertically()) return false;
    DamageSweep();
    // A fill can set units moving again, so the answer is kept and the next link pass waits for
    // them to stop.
    m.mPendingFill = gSinkApplyFill(0);
    m.mFalling = false;
    m.mFrames = 0;
    return true;
}

void StartMachine(stcGeoMachine& m) {
    m = {};
    // The saved groups are forgotten but the sizes carried by the units are not, so the first
    // clearing pass still finds groups that grew since the sizes were last written.
    gGeoBuildGroups();
    g_GeoChainCount = 0;
    TargetOrigin(m);
}

// The countdowns of the symbols; true when one broke.
bool Countdown(int32_t skip, stcGeoMachine& m) {
    bool broke = false;
    for (int32_t i = 0; i < kBlockUnits; ++i) {
        clsCharacter& u = g_BattleUnits[i];
        if (!PresentLiving(u) || !gIsGeoBlockSymbol(u) || u.mAiParam1 <= 0) continue;
        if (skip != 1) --u.mAiParam1;
        if (u.mGeoColour > 0) u.ChrAnmObj::mSetPose(u.mAiParam1 + 10 * u.mGeoColour);
        if (u.mAiParam1 != 0) continue;
        if (!broke) {
            SetOriginAt(u);
            broke = true;
        }
        gMoveTowerWithUnit(&u);
        u.mCarrying = -1;
        u.mCarriedBy = -1;
        ClearLiftFlags(u);
        u.mRemoveTimer = 10;
        if (u.mRecord != nullptr) u.mRecord->hp = 0;
        gSetCellStandHeight(u.mCellX, u.mCellZ,
                            static_cast<float>(static_cast<int32_t>(gGetStandHeightOnUnits(u.mPos[0], u.mPos[2]))));
        ++CellHits(u);
        u.mSinkMarkLanding();
    }
    m.mBroke = broke;
    if (broke) {
        const float x = static_cast<float>(g_GeoOriginCell[0] * 12 + 6), z = static_cast<float>(g_GeoOriginCell[1] * 12 + 6);
        gGeoPresentationHooks().mMoveCursor(x, gGetCellStandHeight(g_GeoOriginCell[0], g_GeoOriginCell[1]), z, 20);
        g_GameCamera.mSetDistance(kBlockFocusDistance, BlockQuick() ? 5.0f : 20.0f);
    }
    return broke;
}

// States 2-5 of the turn-end and countdown steps.
int32_t TurnSteps(eGeoMachine kind, stcGeoMachine& m) {
    // The loop is 2, 3, 4 and back to 2: wait and hurt, link what has landed, clear what has
    // grown. It leaves through 5 when a pass clears nothing. g_GeoStepState stays at 5 then, so a
    // new run needs it set to 0 first.
    switch (g_GeoStepState) {
    case 2:
        if (WaitAndDamage(kind, m)) g_GeoStepState = 3;
        return 0;
    case 3:
        if (g_BattleWork.effectBusy > 0) return 0;
        if (m.mPendingFill && AnyUnitMovingVertically()) return 0;
        LinkPass(false, false, false);
        g_GeoStepState = 4;
        return 0;
    case 4: g_GeoStepState = ClearingPass(kind, m) ? 2 : 5; return 0;
    case 5: gBuildCellHeightGrid(true); return 1;
    default: return 0;
    }
}

void Closing() {
    // The last link pass zeroed the sizes on the units; without this the next run would take 0 as
    // every group's former size and clear it.
    WriteGroupSizes();
    g_GameCamera.mSetDistance(static_cast<float>(g_GameWork.g_CameraDistance), 20.0f);
    g_GeoStepState = 0;
    gGeoUpdateBonusLevel();
    gBuildReachCountGrids();
    if (g_GeoLastChainValue > 0) gSurvivalAddScore(gGeoChainScore(g_GeoLastChainValue));
}

}  // namespace

bool gIsGeoBlockSymbol(const clsCharacter& unit) {
    return unit.mRecord != nullptr && unit.mRecord->classFamily == 481 && unit.mGeoColour != 0 && unit.mGeoColour != 7 &&
           gIsObjectStack(&unit);
}

// Levels are 12 units high with an offset of 6, and the cast drops the fraction: 30 gives 2, 29
// gives 1.
int32_t gGeoHeightLevel(const clsCharacter& unit) { return static_cast<int32_t>((unit.mGroundY - 6.0f) / 12.0f); }

void gGeoSaveGroups() {
    for (int32_t g = 0; g < g_GeoGroupCount; ++g) {
        std::memcpy(g_GeoPrevGroups[g], g_GeoGroups[g], sizeof(int16_t) * static_cast<size_t>(g_GeoGroupSize[g]));
        g_GeoPrevGroupSize[g] = g_GeoGroupSize[g];
        g_GeoPrevGroupColour[g] = g_GeoGroupSize[g] > 0 ? g_BattleUnits[g_GeoGroups[g][0]].mGeoColour : int16_t{0};
    }
    g_GeoPrevGroupCount = g_GeoGroupCount;
    for (int32_t g = 0; g < kGeoGroupCapacity; ++g) GroupEmpty(g);
    g_GeoGroupCount = 0;
}

int32_t gGeoLinkPair(int32_t a, int32_t b) {
    const int32_t ga = FirstGroupOf(a), gb = FirstGroupOf(b);
    // When both are already grouped, each joins the other's group and the overlap is left for
    // gGeoNormaliseGroups to merge.
    if (ga >= 0) {
        if (gb >= 0) GroupAppend(gb, a);
        GroupAppend(ga, b);
    } else if (gb >= 0) {
        GroupAppend(gb, a);
    } else if (g_GeoGroupCount < kGeoGroupCapacity) {
        const int32_t g = g_GeoGroupCount++;
        GroupEmpty(g);
        GroupAppend(g, a);
        GroupAppend(g, b);
    }
    return 1;
}

void gGeoNormaliseGroups() {
    for (int32_t i = 0; i < g_GeoGroupCount; ++i) {
        if (g_GeoGroupSize[i] == 0) continue;
        // The scan starts at 0, not at i + 1, because a merge can create an overlap with a group
        // already passed. With {1,2}, {3,4}, {2,3} the first row takes the third and becomes
        // {1,2,3}, and the second row then takes the first.
        for (int32_t c = 0; c < g_GeoGroupCount; ++c) {
            if (c == i || g_GeoGroupSize[c] == 0 || !GroupsShare(i, c)) continue;
            for (int32_t k = 0; k < g_GeoGroupSize[c]; ++k) GroupAppend(i, g_GeoGroups[c][k]);
            GroupEmpty(c);
        }
    }
    for (int32_t g = 0; g < g_GeoGroupCount; ++g) {
        if (g_GeoGroupSize[g] == 0) continue;
        // The limit is the smallest previous size in the group, so one symbol that had no group
        // before brings it to 0 and lets the whole group clear.
        int32_t limit = kBlockUnits;
        for (int32_t k = 0; k < g_GeoGroupSize[g]; ++k) {
            limit = std::min<int32_t>(limit, g_BattleUnits[g_GeoGroups[g][k]].mGeoPrevGroupSize);
        }
        for (int32_t k = 0; k < g_GeoGroupSize[g]; ++k) {
            g_BattleUnits[g_GeoGroups[g][k]].mGeoClearLimit = static_cast<int16_t>(limit);
        }
    }
}

void gGeoBuildGroups() {
    LinkPass(true, true, true);
    WriteGroupSizes();
}

// Compares the largest saved group of the colour with the largest present one. Saved {4, 9}
// against present {4, 9, 12} gives 12; without a saved group or without growth the answer is -1.
int32_t gGeoFindJoiningSymbol(int32_t colour) {
    int32_t prev = -1, cur = -1;
    for (int32_t g = 0; g < g_GeoPrevGroupCount; ++g) {
        if (g_GeoPrevGroupSize[g] > 0 && g_GeoPrevGroupColour[g] == colour &&
            (prev < 0 || g_GeoPrevGroupSize[g] > g_GeoPrevGroupSize[prev]))
            prev = g;
    }
    for (int32_t g = 0; g < g_GeoGroupCount; ++g) {
        if (g_GeoGroupSize[g] > 0 && g_BattleUnits[g_GeoGroups[g][0]].mGeoColour == colour &&
            (cur < 0 || g_GeoGroupSize[g] > g_GeoGroupSize[cur]))
            cur = g;
    }
    if (prev < 0 || cur < 0 || g_GeoPrevGroupSize[prev] >= g_GeoGroupSize[cur]) return -1;
    for (int32_t k = 0; k < g_GeoGroupSize[cur]; ++k) {
        const int16_t u = g_GeoGroups[cur][k];
        const int16_t* first = g_GeoPrevGroups[prev];
        if (std::find(first, first + g_GeoPrevGroupSize[prev], u) == first + g_GeoPrevGroupSize[prev]) return u;
    }
    return -1;
}

// State 0 does not rebuild the groups, unlike the other two machines, so growth is measured
// against the sizes already on the units. After the fifth call in state 1 it goes round 2, 3 and 4
// until nothing clears.
int32_t gGeoBlockClearStep() {
    stcGeoMachine& m = g_Machines[kClearing];
    switch (g_GeoStepState) {
    case 0:
        m = {};
        g_GeoChainCount = 0;
        g_GeoStepState = 1;
        return 0;
    case 1:
        if (++m.mCalls < 5) return 0;
        TargetOrigin(m);
        g_GeoStepState = 2;
        return 0;
    case 2:
        if (m.mPendingFill && AnyUnitMovingVertically()) return 0;
        LinkPass(false, false, true);
        g_GeoStepState = 3;
        return 0;
    case 3: g_GeoStepState = ClearingPass(kClearing, m) ? 4 : 5; return 0;
    case 4:
        if (WaitAndDamage(kClearing, m)) g_GeoStepState = 2;
        return 0;
    case 5:
        LinkPass(false, false, true);
        g_GeoStepState = 6;
        return 0;
    case 6: Closing(); return 1;
    default: g_GeoStepState = 0; return 0;
    }
}

int32_t gGeoBlockTurnEndStep() {
    stcGeoMachine& m = g_Machines[kTurnEnd];
    switch (g_GeoStepState) {
    case 0:
        StartMachine(m);
        g_GeoStepState = 1;
        return 0;
    case 1:
        if (++m.mCalls < 5) return 0;
        EmptyPassData();
        // State 4 comes next rather than 3 because StartMachine has already linked the symbols.
        g_GeoStepState = 4;
        return 0;
    default: return TurnSteps(kTurnEnd, m);
    }
}

int32_t gGeoCountdownStep(int32_t skip) {
    stcGeoMachine& m = g_Machines[kCountdown];
    switch (g_GeoStepState) {
    case 0:
        StartMachine(m);
        g_GeoStepState = 1;
        return 0;
    case 1:
        if (++m.mCalls < 5) return 0;
        EmptyPassData();
        // A broken symbol first needs the fall and the damage sweep; otherwise the run goes
        // straight to clearing.
        g_GeoStepState = Countdown(skip, m) ? 2 : 4;
        return 0;
    default: return TurnSteps(kCountdown, m);
    }
}

int32_t gGeoChainScore(int32_t v) {
    static constexpr int32_t kScores[10] = {0, 1, 2, 4, 8, 16, 32, 48, 64, 96};
    if (v <= 0) return 0;
    // Long chains all score the last entry: 7 gives 48, 9 and more give 96.
    return v < 10 ? kScores[v] : 96;
}

void clsCharacter::mGeoHitSpecialClass() {
    g_BattleWork.effectBusy = 90;
    const int32_t id = mRecord != nullptr ? mRecord->classId : 0;
    int32_t kind = 20;
    switch (id) {
    case 5291: kind = 21; break;
    case 5292: kind = 22; break;
    case 5293: kind = 23; break;
    case 5294: kind = 24; break;
    case 5296: kind = 43; break;
    case 5297: kind = 42; break;
    case 5298: kind = 41; break;
    case 5299: kind = 40; break;
    default: break;
    }
    // The effect reads the halved hit points before the damage below, which equals the unit's
    // current hit points, is applied.
    gGeoPresentationHooks().mSpawnMapEffect(kind, mRecord != nullptr ? gGetHalvedHp(mRecord) : 0, mPos[0], mPos[1],
                                            mPos[2]);
    if (mRecord != nullptr) gApplyFixedDamage(nullptr, this, mRecord->hp, 1, nullptr, -1);
}
