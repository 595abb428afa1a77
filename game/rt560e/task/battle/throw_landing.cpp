/*
 * Carries a thrown battle unit from the end of its flight to its result: caught, relayed onward,
 * merged, knocked on, sent to the base, burst, or taken out of the floor by an exit. The throw
 * phase calls in repeatedly, and each call either returns early to wait for merge preparation or
 * movement, or resolves one landing. A relay or knock-on searches for a further cell, starts
 * another flight and makes the flying unit the thrown one, so the next landing comes back through
 * the same path. The battle work and the throw chain hold the state between calls; a landing that
 * stays put ends in gFinishThrowLanding.
 */
#include "game/rt560e/task/battle/throw_landing.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "game/rt560e/game/battle/battle_challenge.h"
#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/action_queue.h"
#include "game/rt560e/game/battle/field/battle_results.h"
#include "game/rt560e/game/battle/field/bonus_gauge.h"
#include "game/rt560e/game/battle/field/geo_blocks.h"
#include "game/rt560e/game/battle/field/geo_chain.h"
#include "game/rt560e/game/battle/field/geo_sink.h"
#include "game/rt560e/game/battle/field/throw_towers.h"
#include "game/rt560e/game/battle/throw_chain.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/action_apply.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/pirate_crew_units.h"
#include "game/rt560e/game/character/unit/sink_terrain.h"
#include "game/rt560e/game/character/unit/survival_units.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/character/unit/magic_borrowing.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/character/unit/unit_refresh.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/game/play_record_levels.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/game/traceobj/chranmobj.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/task/battle/battle_notices.h"
#include "game/rt560e/task/battle/unit_merge.h"
#include "game/rt560e/task/battle/command_services.h"
#include "game/rt560e/task/battle/contest.h"
#include "game/rt560e/task/battle/exec_standins.h"
#include "game/rt560e/task/battle/result_tally.h"
#include "game/rt560e/task/battle/throw_base_rules.h"
#include "game/rt560e/task/battle/unit_merge.h"
#include "game/rt560e/task/battle/throw_target.h"

namespace {

// The battle's defeat counter stops here, as the defeats' own counts do.
constexpr int32_t kBurstDefeatCap = 9999;
// The dust of a landing: quad 207 at the feet, shown for 90 frames.
constexpr int32_t kLandingQuad = 207, kLandingQuadFrames = 90;
// The bonus notice waits 150 frames behind the exit notice and then shows for 180, which is where
// the 330 in gLeaveFloorByExit comes from.
constexpr int32_t kFloorBonusFrames = 180, kFloorBonusDelay = 150;

stcBattleWork& LW() { return g_BattleWork; }
// Cells are 12 units wide, so cell 3 spans 36 to 48 and its centre is 42.
float LandCentre(int32_t c) { return static_cast<float>(c * 12 + 6); }

// The cast truncates towards zero, so a negative coordinate is taken one cell lower: -5 gives 0
// and then -1, instead of sharing cell 0 with +5.
int32_t LandCellOf(float v) {
    int32_t c = static_cast<int32_t>(v) / 12;
    if (v < 0.0f) --c;
    return c;
}

// A unit without a record counts as alive, so such units still take part in the landing checks.
bool LandAlive(const clsCharacter& u) { return u.mRecord == nullptr || gGetCharacterLifeState(u.mRecord) != 2; }

// `first` is a format text that receives the name and `second` is the lower line; a null name
// becomes an empty string before it reaches the formatter.
void LandNotice(uint32_t first, const char* name, uint32_t second) {
    char line[128] = {};
    gFormatMessageV(line, sizeof line, gGetText(first), name != nullptr ? name : "");
    gShowBattleNotice(line, gGetText(second), -1, 164, -1, 150, kNoticeBlue, 0);
}

// A met battle challenge of the mode-points battles: its points become mode
// points, and text 60030 with the points shows over text 20128 for 150
// frames, with sound 25.
void ChallengeMet(int32_t points) {
    gAddModePoints(points);
    char line[128] = {};
    gFormatMessageV(line, sizeof line, gGetText(60030), static_cast<int64_t>(points));
    gShowBattleNotice(line, gGetText(20128), -1, 164, -1, 150, kNoticeBlue, 0);
    gPlaySe(25);
}

const char* LandName(const clsCharacter& u) { return u.mRecord != nullptr ? u.mRecord->name : ""; }

// The receiver a landing at a candidate cell meets, by the search's rules:
// -1 free, -2 blocked, else the unit that takes the lander (a merge
// request is noted when it merges).
int32_t SearchReceiver(clsCharacter& lander, int32_t u) {
    clsCharacter* found = gGetBattleUnit(u);
    if (found == nullptr) return -1;
    int32_t list[kBattleUnitCount];
    const int32_t tower = gListTowerFromBottom(found, list);
    // The decision is made on the top of the tower, since that is the unit the lander would touch;
    // the queue test below still looks at the unit that was found.
    clsCharacter& r = *gGetBattleUnit(gGetTowerTop(found));
    if (tower > 0 && gIsUnitKeyQueued(found->mUnitIndex)) return -2;
    bool takes = false;
    // The three ways to take a lander are tried in order. A foe that carries nothing may merge; a
    // player-side unit with relay stance 0 may catch; otherwise a unit ready to relay may pass it
    // on. A player-side unit with stance 0 that fails the catch test is refused without trying the
    // relay test.
    if (!gIsOnPlayerSide(lander) && lander.mCarrying < 0 && !gCannotMerge(&lander, &r)) {
        takes = true;
    } else if (gIsOnPlayerSide(r) && r.mRelayStance == 0) {
        const clsCharacter* top = gGetBattleUnit(gGetTowerTop(&r));
        takes = r.mCarrying < 0 || (top != nullptr && !gIsThrowObjectUnit(*top) && top->mRelayStance == 0);
    } else if (gIsReadyToRelay(r) && (tower == 0 || gIsTowerThrowEnabled(r))) {
        takes = true;
    }
    if (!takes) return -2;
    // Vetoes that hold even for a willing receiver: one on a start marker or with a queued action,
    // one under an object unless the lander is an object too, and any receiver when the lander is
    // a special throw unit.
    if (g_MapGimmicks.mIsStartMarkerOnCell(r.mCellX, r.mCellZ) || gIsUnitKeyQueued(r.mUnitIndex)) return -2;
    if (gGetTopObjectUnit(&r) >= 0 && !gIsThrowObjectUnit(lander)) return -2;
    if (gIsSpecialThrowUnit(lander)) return -2;
    return r.mUnitIndex;
}

// Judges the cell alone, without looking at units. A stand height of 0 means there is nothing to
// land on, and a nonzero cell attribute also refuses.
bool CandidateCellAccepts(clsCharacter& lander, int32_t cx, int32_t cz) {
    if (gGetCellStandHeight(cx, cz) == 0.0f || g_HexMap.mGetCellAttr(cx, cz) != 0) return false;
    if (g_MapGimmicks.mIsStartMarkerOnCell(cx, cz)) {
        if (!gThrowCanEnterBase(lander)) return false;
        if (g_GameWork.g_MapType == 4 && lander.mSide != 0) return false;
        // A unit of another side may come down on the start marker only when it could be taken in:
        // the flag is set, the roster test passes and the roster has room. gEnterBasePanel then
        // adds it to the roster.
        if (lander.mSide != 0 && (gCheckGameFlag(4156) == 0 || !gThrowRosterTestPasses() ||
                                  !g_GameWork.mHasRosterRoom(false)))
            return false;
    }
    if (g_MapGimmicks.mIsSubOnCell(cx, cz) && (!gThrowCanEnterBase(lander) || lander.mSide != 0)) return false;
    if ((g_MapGimmicks.mIsKind11OnCell(cx, cz) || g_MapGimmicks.mIsKind12OnCell(cx, cz) ||
         g_MapGimmicks.mIsOtherOnCell(cx, cz)) &&
        !lander.mCanLandOnGimmick())
        return false;
    return true;
}

// Samples n points on the straight line from the mover to the target, one for each cell of
// distance, the target itself included as i == n. The first sample that refuses rejects the whole
// flight.
bool SearchPathClear(clsCharacter& mover, clsCharacter& lander, float tx, float tz, int32_t n, const int32_t table[36]) {
    const int32_t limit = gGetThrowHeight(mover);
    for (int32_t i = 1; i <= n; ++i) {
        const float px = std::trunc(mover.mPos[0] + (tx - mover.mPos[0]) * static_cast<float>(i) / static_cast<float>(n));
        const float pz = std::trunc(mover.mPos[2] + (tz - mover.mPos[2]) * static_cast<float>(i) / static_cast<float>(n));
        const int32_t cx = LandCellOf(px), cz = LandCellOf(pz);
        // A cell with no ground does not stop the flight, so gaps can be thrown across;
        // CandidateCellAccepts has already refused such a cell as the target.
        if (gGetCellStandHeight(cx, cz) == 0.0f) continue;
        if (gCanStandOnCell(&lander, cx, cz) == 0) return false;
        if (gThrowPanelRefuses(lander, cx, cz, table)) return false;
        if (g_MapGimmicks.mIsStartMarkerOnCell(cx, cz) && lander.mSide != 0 && !gThrowCanEnterBase(lander))
            return false;
        // Heights grow towards negative y, so the difference is how far the obstacle, units
        // included, rises above the mover. A mover at -12 and a top at -60 give 48, which a limit
        // of 36 refuses.
        if (mover.mPos[1] - gGetStandHeightOnUnits(px, pz) > static_cast<float>(limit)) return false;
    }
    return true;
}

// The y at which a lander would stand on the receiver's tower. Up is negative, so the top unit's
// class height is subtracted: a top unit at -24 with height 12 gives -36.
float ReceiverTop(const clsCharacter* r) {
    const clsCharacter* top = r != nullptr ? gGetBattleUnit(gGetTowerTop(r)) : nullptr;
    return top != nullptr ? top->mPos[1] - top->mClassHeight : 0.0f;
}

// Finds where `lander` comes down when sent by `mover` along its facing, writes the spot and
// starts the jump. A preview leaves out the jump alone: the mover's facing, the lander's landing
// lock and the chain are still changed.
bool SearchLanding(clsCharacter* mover, clsCharacter* lander, float* outX, float* outZ, int32_t* offsetX,
                   int32_t* offsetZ, bool preview) {
    if (mover == nullptr || lander == nullptr) return false;
    clsCharacter& m = *mover;
    clsCharacter& l = *lander;
    const int32_t snapped = gNormaliseAngle180(gSnapAngleTo90(m.mFacing));
    m.mSetFacing(snapped);
    // Facing 0 points along +z, 90 along +x, -90 along -x, and both 180 and -180 along -z, so one
    // of dx and dz is nonzero for these angles.
    const int32_t dx = snapped == -90 ? -1 : (snapped == 90 ? 1 : 0);
    const int32_t dz = snapped == 0 ? 1 : (snapped == 180 || snapped == -180 ? -1 : 0);
    const int32_t ox = offsetX != nullptr ? *offsetX : 0, oz = offsetZ != nullptr ? *offsetZ : 0;
    // The jump's arc grows with the mover's full throw range and not with the distance chosen: a
    // range of 5 gives 21, even for a one-cell flight.
    const float arc = static_cast<float>(3 * m.mGetThrowRange() + 6);
    stcThrowChain& chain = g_ThrowChain;
    // In mode 1 nothing is searched: the flight goes to a point already stored in the chain.
    // gRelayThrow switches to this mode once a relay finds no cell ahead.
    if (chain.mGetMode() == 1) {
        // Back along the recorded points.
        chain.mUndo();
        const stcThrowChainEntry* e = chain.mGetEntry(chain.mCount);
        if (e == nullptr) return false;
        const float x = e->mX + static_cast<float>(e->mOffsetX * 12), z = e->mZ + static_cast<float>(e->mOffsetZ * 12);
        const int32_t cx = LandCellOf(x), cz = LandCellOf(z);
        int32_t receiver = -1;
        for (const clsCharacter& u : g_BattleUnits) {
            // The bottom unit stands for its whole tower, so carried units are skipped;
            // SearchReceiver climbs to the top by itself.
            if (&u == &m || &u == &l || !u.mIsActive() || !LandAlive(u) || u.mCarriedBy >= 0) continue;
            if ((u.mRecord != nullptr && u.mRecord->mIsClassFamily370or523()) || gIsThrowObjectUnit(u)) continue;
            if (u.mFootprintCovers(u.mCellX, u.mCellZ, cx, cz)) {
                receiver = SearchReceiver(l, u.mUnitIndex);
                break;
            }
        }
        *outX = x;
        *outZ = z;
        l.mLandingLock = static_cast<int16_t>(5 * e->mDistance + 30);
        if (!preview) {
            // The receiver matters here only for the height to aim at. When no unit takes the
            // lander, the ground height at the point is used, and the flight goes ahead either
            // way.
            const clsCharacter* r = gGetBattleUnit(receiver);
            const float h = r != nullptr ? ReceiverTop(r) : gGetStandHeight(x, z);
            l.mJumpTo(x, h, z, arc, static_cast<float>(5 * e->mDistance + 15));
        }
        return true;
    }
    int32_t table[36];
    gMarkSidesOnColourAreas(l.mUnitIndex, table);
    // The step table ends at 15 cells.
    int32_t range = m.mGetThrowRange();
    if (range > kLandingSearchMaxCells) range = kLandingSearchMaxCells;
    // Goes from the farthest cell towards the mover and takes the first that passes every test.
    // With range 4 and facing 90 the cells at +4, +3, +2 and +1 in x are tried in that order.
    for (int32_t n = range; n >= 1; --n) {
        const int32_t cx = m.mCellX + n * dx + ox, cz = m.mCellZ + n * dz + oz;
        // 1.
        if (m.mFootprintCovers(m.mCellX, m.mCellZ, cx, cz)) continue;
        const float x = LandCentre(cx), z = LandCentre(cz);
        // 2.
        const int32_t u = gFindUnitNearLanding(&m, &l, x, z);
        // A unit already in the chain cannot receive again, which keeps a relay from bouncing for
        // ever between the same units.
        if (u >= 0 && chain.mContains(u)) continue;
        const int32_t receiver = SearchReceiver(l, u);
        if (receiver == -2) continue;
        // 3-4.
        if (!CandidateCellAccepts(l, cx, cz)) continue;
        if (!SearchPathClear(m, l, x, z, n, table)) continue;
        // 5.
        if (!gObjectStackFits(&l, receiver)) continue;
        *outX = x;
        *outZ = z;
        // The lock is 15 longer than the last argument of the jump below: 4 cells give 50 against
        // 35. Change both together to keep that margin.
        l.mLandingLock = static_cast<int16_t>(5 * n + 30);
        if (!preview) {
            const clsCharacter* r = gGetBattleUnit(receiver);
            const float h = r != nullptr ? ReceiverTop(r) : gGetStandHeight(x, z);
            l.mJumpTo(x, h, z, arc, static_cast<float>(5 * n + 15));
        }
        // The callers in this file that extend a chain name the sending unit with mSetUnit first;
        // distance, point and offsets are filled in here, and the commit comes last so that the
        // entry is complete.
        chain.mSetDistance(n);
        chain.mSetPoint(x, z);
        chain.mSetOffsets(ox, oz);
        chain.mCommit();
        return true;
    }
    // Nothing fitted. The out values and the chain entry are left unwritten, so callers set x and
    // z to a usable default beforehand; the mover's facing stays snapped.
    return false;
}

// The throwing voice (kind 6 of the unit's class) of whoever sends a unit
// flying.
void ThrowVoice(const clsCharacter& thrower) {
    if (thrower.mRecord != nullptr) gPlayVoiceKind6(thrower.mGetModelNumber(), thrower.mRecord->variant, 128, -1);
}

// The thrown unit in flight again (after a relay or a knock-on), sent by
// `sender`, whose voice plays.
void FlyOn(clsCharacter& unit, const clsCharacter& sender, float x, float z) {
    stcBattleWork& w = LW();
    g_Cursor.mMoveTo(x, gGetStandHeight(x, z), z, 5.0f);
    // The flying unit itself is left out of the count of units in the target cell.
    unit.mStackCount = static_cast<int16_t>(gCountUnitsInCellAll(LandCellOf(x), LandCellOf(z), unit.mUnitIndex));
    gCountStackedUnits(&unit);
    unit.mShadowMode = 1;
    unit.mLanding = 0;
    // This hands the throw to the new flyer: the next gExecuteThrow call works on this unit. The
    // acting unit stays recorded as the thrower, although `sender` is the one that passed it on.
    w.mThrownUnit = unit.mUnitIndex;
    w.mThrowingActor = w.activeUnit;
    // Stored as index + 1 so that 0 can mean no marker, the value the landing code writes back
    // when it is done.
    w.mStackMarker = unit.mUnitIndex + 1;
    w.mThrowFacing = unit.mFacing;
    ThrowVoice(sender);
    gPlaySeRate(32, 22050);
}

void RebuildAfterLanding() {
    gRebuildCellOccupancy();
    gRefreshAllUnits(0, true);
    gLearnMagicInBattle(1);
}

// A unit landing on an object tower whose top is o, the tower standing on
// j.
void LandOnObjectTower(clsCharacter& l, clsCharacter& o) {
    l.mLandedOnUnit = 0;
    // Stands the lander on the object's top; y falls as height rises, hence the subtraction.
    l.mPos[1] = o.mPos[1] - o.mClassHeight;
    gUpdateCellStandHeight(l.mCellX, l.mCellZ);
    const clsCharacter* b = gGetBattleUnit(gGetTowerBottomIndex(&o));
    if (b == nullptr) b = &o;
    // A carrier with relay stance 0 has its move marked as spent by the landing, whatever its move
    // state was before.
    if (b->mRelayStance == 0) {
        clsCharacter& bottom = *gGetBattleUnit(b->mUnitIndex);
        bottom.mMoveState = 2;
    }
}

// Set when the merge request's preparation has finished in this throw:
// the battle's throw record then holds the merged character of the
// request's two units, in the request's order.
bool g_ThrowMergePrepared = false;

// Merges two units with the prepared record. The preparation built the
// record on one unit's record as its base; the merge is made in the
// preparation's order so that this unit is the one that survives. A pair
// the request did not prepare (a knock-on or relay can bring two foes
// together that no aim judged) is prepared here, all steps at once, so that
// no unit takes a blank or stale record. Answers the merged unit.
clsCharacter* MergeInto(clsCharacter& first, clsCharacter& second, int32_t flag, bool landedOn) {
    (void)flag;  // the merge itself reads no flag
    const stcBattleWork& w = LW();
    clsCharacter* a = &first;
    clsCharacter* b = &second;
    const bool asRequested = w.mMergeUnits[0] == first.mUnitIndex && w.mMergeUnits[1] == second.mUnitIndex;
    const bool swapped = w.mMergeUnits[0] == second.mUnitIndex && w.mMergeUnits[1] == first.mUnitIndex;
    // The prepared record is used only if it is complete and belongs to exactly these two units,
    // in either order; otherwise it would describe some other pair.
    if (g_ThrowMergePrepared && g_MergeStage == 2 && (asRequested || swapped)) {
        if (swapped) std::swap(a, b);
    } else {
        g_MergeStage = 0;
        // A step that answers nonzero ends the preparation. The bound keeps the loop finite if
        // that answer does not come.
        for (int32_t i = 0; i < kMergeChunkCapacity + 2; ++i)
            if (gMergeLevelStep(a, b, &g_BattleThrowRecord, 1) != 0) break;
    }
    // The record serves one merge; clearing the mark makes the next pair prepare its own.
    g_ThrowMergePrepared = false;
    clsCharacter* merged = gMergeUnits(a, b, &g_BattleThrowRecord);
    // Without a merged unit the first one is returned unchanged, with no effect played and no
    // throw counted, so the caller always has a unit to go on with.
    if (merged == nullptr) return &first;
    gPlayMergeEffect(merged, 0);
    if (merged->mRecord != nullptr) {
        // The merged unit takes its side from the record's origin, so neither parent's current
        // side is carried over directly.
        merged->mSide = merged->mRecord->origin;
        merged->mSetHpGauge(merged->mRecord->hp, 0);
    }
    merged->mLandedOnUnit = landedOn ? 1 : 0;
    gCountThrow();
    return merged;
}

// Answers true when the landing cell held an exit that ends the floor or battle; the caller must
// then stop, because the exit has already dealt with the phases and throw links.
bool UnitLeftByGimmick(clsCharacter& l, int32_t* value) {
    const clsMapGimmickSet& g = g_MapGimmicks;
    const int32_t x = l.mCellX, z = l.mCellZ;
    if (g.mKind11.mPresent != 0 && g.mIsKind11OnCell(x, z)) {
        *value = gLeaveFloorByExit(&l, *value);
        return true;
    }
    const int32_t level = g_RandomFloorInfo.mFloorNumber;
    if (g.mFloor[0].mPresent != 0 && g.mIsFloorGimmick1OnCell(x, z)) {
        g_FloorExitGimmick = 1;
        // The division is whole: floor number 9 adds 10 / 5 = 2 to the counter, while the other
        // floor gimmick below adds one more, 3. The exit kind and counter are set before
        // gLeaveFloorByExit runs.
        g_FloorBonusCounter = static_cast<int16_t>(g_FloorBonusCounter + (level + 1) / 5);
        *value = gLeaveFloorByExit(&l, *value);
        return true;
    }
    if (g.mFloor[2].mPresent != 0 && g.mIsFloorGimmick3OnCell(x, z)) {
        g_FloorExitGimmick = 2;
        g_FloorBonusCounter = static_cast<int16_t>(g_FloorBonusCounter + (level + 1) / 5 + 1);
        *value = gLeaveFloorByExit(&l, *value);
        return true;
    }
    if (g.mKind12.mPresent != 0 && g.mIsKind12OnCell(x, z)) {
        LandNotice(60093, LandName(l), 50289);
        gPlaySe(29);
        gBattleEnd();
        gSetBattlePhaseClear(BATTLE_PHASE_END_SCRIPT);
        gClearThrowLinks();
        return true;
    }
    return false;
}

// Step 8 of a frame: after the landing of the thrown unit.
int32_t AfterLanding(clsCharacter& l, int32_t value, bool landedOn, bool onObject) {
    stcBattleWork& w = LW();
    // The order matters: a special unit bursts and a class-5290 unit triggers its geo hit before
    // exits are considered, so neither of them leaves by an exit gimmick. Exits are open to side 0
    // alone.
    if (gIsSpecialThrowUnit(l)) {
        value = gBurstThrownUnit(&l, value);
    } else if (gIsClass5290Group(l)) {
        l.mGeoHitSpecialClass();
    } else if (l.mSide == 0 && UnitLeftByGimmick(l, &value)) {
        return value;
    }
    if (gCheckGameFlag(3433) != 0) {
        bool goal = gSurvivalIsGoalUnit(l.mUnitIndex);
        int32_t list[kBattleUnitCount];
        const int32_t n = gListTowerFromBottom(&l, list);
        // The goal unit also counts when it is elsewhere in the lander's tower, not just when it
        // is the thrown unit itself.
        for (int32_t i = 0; i < n && !goal; ++i) goal = gSurvivalIsGoalUnit(list[i]);
        if (goal) {
            // Each announcement is timed from the end of the one before: the floor bonus extends
            // `value`, the crew notice starts from that sum, and the unlock notices come after
            // both.
            value += gSurvivalFloorBonus(gSurvivalFloorsCleared(), value);
            value += gSurvivalAnnounceCrew(value);
            gShowUnlockNotices(value);
            gSetBattlePhaseClear(BATTLE_PHASE_END_1006);
            gBattleEnd();
            gClearThrowLinks();
            return value;
        }
    }
    // A player-side unit in line-move mode 1 gets the direction from its landing cell back to the
    // thrower's cell.
    if (l.mLineMoveMode == 1 && gIsOnPlayerSide(l)) {
        const clsCharacter* actor = gGetBattleUnit(w.mThrowingActor);
        if (actor != nullptr)
            l.mLineMoveDir = static_cast<uint8_t>(gGetCellDirection(l.mCellX, l.mCellZ, actor->mCellX, actor->mCellZ));
    }
    // The wait phase must be set before gFinishThrowLanding, which may push further phases on top;
    // setting it afterwards would clear them.
    gSetBattlePhaseClear(BATTLE_PHASE_WAIT_5F);
    gFinishThrowLanding(&l, value, landedOn, onObject, 0, -1);
    return value;
}

}  // namespace

// ---------------------------------------------------------------- searches

bool gSearchLanding(clsCharacter* mover, clsCharacter* lander, float* outX, float* outZ, int32_t* offsetX,
                    int32_t* offsetZ, bool preview) {
    return SearchLanding(mover, lander, outX, outZ, offsetX, offsetZ, preview);
}

// Starts a real flight, as a relay is already being carried out.
bool gSearchRelayLanding(clsCharacter* mover, clsCharacter* lander, float* outX, float* outZ, int32_t* offsetX,
                         int32_t* offsetZ) {
    return SearchLanding(mover, lander, outX, outZ, offsetX, offsetZ, false);
}

// Runs the same search without the jump, for showing where a knocked-on unit would go; the side
// effects of a preview still apply.
bool gPreviewKnockOn(clsCharacter* mover, clsCharacter* lander, float* outX, float* outZ, int32_t* offsetX,
                     int32_t* offsetZ) {
    return SearchLanding(mover, lander, outX, outZ, offsetX, offsetZ, true);
}

// ---------------------------------------------------------------- outcomes

void gClearThrowLinks() {
    // Turns the temporary link value -2 back into -1, no link. Real unit indices are left alone,
    // so towers stay joined.
    for (clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive()) continue;
        if (u.mCarrying == -2) u.mCarrying = -1;
        if (u.mCarriedBy == -2) u.mCarriedBy = -1;
    }
}

// Puts `thrown` into the receiver's hands. `base` is the bottom of the receiver's tower, or the
// receiver itself when null is passed.
void gCatchThrownUnit(clsCharacter* receiver, clsCharacter* base, clsCharacter* thrown) {
    if (receiver == nullptr || thrown == nullptr) return;
    if (base == nullptr) base = receiver;
    gPlaySe(31);
    thrown->mStoreHomePosition();
    base->mStoreHomePosition();
    receiver->mStoreHomePosition();
    // A state of 1 becomes 2 for both the tower's bottom and the catcher. When they are the same
    // unit the second pass changes nothing.
    for (clsCharacter* u : {base, receiver}) {
        if (u->mTurnState == 1) u->mTurnState = 2;
        if (u->mMoveState == 1) u->mMoveState = 2;
    }
    if (receiver->mRelayReady == 1) receiver->mRelayReady = 0;
    receiver->mRequestMotion(110);
    // A thrown unit that carries others itself keeps its present motion.
    if (thrown->mCarrying < 0) thrown->mRequestMotion(106);
    // The two links must be set as a pair, one on each unit, and before the occupancy is rebuilt.
    thrown->mCarriedBy = receiver->mUnitIndex;
    thrown->mShadowMode = 0;
    receiver->mCarrying = thrown->mUnitIndex;
    receiver->mThreeWords[1] = 1;
    gRebuildCellOccupancy();
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
}

void gRelayThrow(clsCharacter* relay, clsCharacter* base, clsCharacter* thrown, int32_t* out, int32_t* offsetX,
                 int32_t* offsetZ) {
    if (relay == nullptr || thrown == nullptr) return;
    if (base == nullptr) base = relay;
    stcThrowChain& chain = g_ThrowChain;
    // Starting from the thrown unit's own position means that a search that writes nothing leaves
    // the unit coming down where it is.
    float x = thrown->mPos[0], z = thrown->mPos[2];
    if (chain.mGetMode() == 0) {
        // The tower's bottom is recorded, not the relaying unit on top, so the chain check in the
        // search shuts out the whole tower.
        chain.mSetUnit(base->mUnitIndex);
        if (!gSearchRelayLanding(relay, thrown, &x, &z, offsetX, offsetZ)) {
            // No cell ahead: the chain turns round. mUndo runs here and again at the start of the
            // mode 1 search, which then reads the entry at mCount. Later relays see the mode is
            // not 0 and go straight to the stored points.
            chain.mSetMode(1);
            chain.mUndo();
            gSearchRelayLanding(relay, thrown, &x, &z, offsetX, offsetZ);
        }
    } else {
        gSearchRelayLanding(relay, thrown, &x, &z, offsetX, offsetZ);
    }
    FlyOn(*thrown, *base, x, z);
    // The first two chain entries are not counted as relays: a count of 3 gives 1, and 1 or 2
    // gives 0. gFinishThrowLanding judges the relay challenge by this number.
    const int32_t relays = chain.mCount - 2;
    thrown->mRelayCount = static_cast<uint8_t>(relays > 0 ? relays : 0);
    if (out != nullptr) *out = gGetTopObjectUnitAt(LandCellOf(x), LandCellOf(z));
}

int32_t gEnterBasePanel(clsCharacter* unit, int32_t value) {
    stcBattleWork& w = LW();
    if (unit == nullptr) return value;
    w.mCapturedRosterIndex = -1;
    int32_t list[kBattleUnitCount + 1];
    list[0] = unit->mUnitIndex;
    // The entering unit fills slot 0 and the rest of its tower follows, which is why the list has
    // one slot more than the unit count.
    const int32_t n = gListTowerFromBottom(unit, list + 1) + 1;
    for (int32_t i = 0; i < n; ++i) {
        clsCharacter* u = gGetBattleUnit(list[i]);
        if (u == nullptr) continue;
        if (u->mSide == 0) {
            gWithdrawUnit(u);
            // The base keeps whether it acted and moved this turn, so it
            // cannot come out again to act twice.
            if (u->mRecord != nullptr) {
                // Both states must be copied before mRelease gives up the unit.
                u->mRecord->battleBytes[kEntryStateByteA] = u->mActionState;
                u->mRecord->battleBytes[kEntryStateByteB] = u->mMoveState;
            }
            u->mRelease();
            if (w.mSentToBaseCount < 255) ++w.mSentToBaseCount;
        } else {
            // A unit of another side joins the roster. A negative index means it was not added and
            // it stays on the field unlinked; otherwise it is hidden but not released, and its
            // index is kept for the contest phase.
            const int32_t index = gAddCharaToRoster(u->mRecord);
            w.mCapturedRosterIndex = index;
            if (index < 0) {
                u->mCarriedBy = -1;
            } else {
                w.mCapturedUnit = u->mUnitIndex;
                u->mSetVisibleQuiet(0);
                u->mShowMarkers(false);
            }
        }
    }
    w.mStackMarker = 0;
    gClearThrowLinks();
    // With no capture play returns to the field at once; a capture leads to the contest, whose
    // record is reset first.
    if (w.mCapturedRosterIndex < 0) {
        unit->mLandingLock = 10;
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    } else {
        gResetContestRecord();
        gSetBattlePhaseClear(BATTLE_PHASE_CONTEST);
    }
    RebuildAfterLanding();
    for (clsCharacter& u : g_BattleUnits)
        if (u.mIsActive()) u.mSetIdleMotion();
    return value;
}

int32_t gBurstThrownUnit(clsCharacter* unit, int32_t value) {
    stcBattleWork& w = LW();
    if (unit == nullptr) return value;
    if (g_DefeatCounts.battleDefeatCount < kBurstDefeatCap) ++g_DefeatCounts.battleDefeatCount;
    w.effectBusy = 90;
    // The sink list is used in a fixed order: cleared here, collected from the unit after its
    // defeat is counted, then committed and applied.
    gSinkClearCandidates();
    if (unit->mIsClass190Group()) {
        // The side is checked against 4 before it indexes the defeat counts; units of other sides
        // are simply not tallied there.
        if (unit->mSide < 4) ++gBattleFlowCounters().mGeoDefeats[unit->mSide];
        gRecordUnitDefeated();
        if (gCheckGameFlag(3433) != 0) gAddModePoints(unit->mGetModePoints());
    }
    const clsCharacter* thrower = gGetBattleUnit(w.mThrowingActor);
    // The thrower's passive 674 multiplies the defeat number; no thrower, no record or a value of
    // 0 all give a multiple of 1.
    const int32_t multiple = thrower != nullptr && thrower->mRecord != nullptr ? thrower->mRecord->mGetPassiveSkillValue(674) : 0;
    // The strong burst of the class-190 group counts a chain whose number
    // nothing hands over here: both kinds pop the plain value.
    gDefeatWithNumber(unit, multiple != 0 ? multiple : 1, 0);
    unit->mSinkCollectCandidates(0);
    unit->mRequestMotion(106);
    unit->mLandingLock = 10;
    gSinkCommitCandidates(0);
    gSinkApplyFill(1);
    return value;
}

int32_t gLeaveFloorByExit(clsCharacter* unit, int32_t value) {
    if (unit == nullptr) return value;
    gUpdatePirateCrewAlive(&g_PirateSideState);
    // The floor result names the unit that left (the walk keeps it the same
    // way).
    if (unit->mRecord != nullptr)
        gCopyText(g_FloorResultName, sizeof g_FloorResultName, unit->mRecord->name, kMaxNameText,
                  sizeof unit->mRecord->name);
    const uint8_t mapType = g_GameWork.g_MapType;
    // On map types 6 and 7 an exit wins the battle outright, so the floor bonus and unlock notices
    // below are passed over.
    if (mapType == 6 || mapType == 7) {
        LandNotice(60093, LandName(*unit), 20089);
        gPlaySe(73);
        gBattleVictory();
        gClearThrowLinks();
        return value;
    }
    // Floor numbers ending in 9 (9, 19, 29) leave without the exit notice and its sound.
    if (g_RandomFloorInfo.mFloorNumber % 10 != 9) {
        LandNotice(60093, LandName(*unit), 20297);
        gPlaySe(29);
    }
    gCountCapturedSpecialUnits();
    // `base` is when the following notices may start: after the 150 frames of the exit notice, or
    // at 330 with a bonus, whose notice begins at 150 and lasts 180.
    int32_t base = 150;
    if (g_FloorBonusPoints > 0) {
        // The floor's bonus: under the survival attack the running total,
        // else the floor's own points, after the exit notice.
        char points[128] = {};
        const char* second = nullptr;
        if (gCheckGameFlag(3434) != 0) {
            // The running total is raised first, so both the figure shown and the test against 7
            // include this floor: a total of 5 with 2 points shows 7 and takes text 20150.
            g_EffectBonusTotal = static_cast<int16_t>(g_EffectBonusTotal + g_FloorBonusPoints);
            gFormatMessageV(points, sizeof points, "%lld%s", static_cast<long long>(g_EffectBonusTotal),
                            gGetText(80567));
            second = gGetText(g_EffectBonusTotal < 7 ? 20020 : 20150);
        } else {
            gFormatMessageV(points, sizeof points, "%lld%s", static_cast<long long>(g_FloorBonusPoints),
                            gGetText(80568));
            second = gGetText(20027);
        }
        gShowBattleNotice(points, second, -1, 164, -1, kFloorBonusFrames, kNoticeBlue, kFloorBonusDelay);
        gEffectDelayedSE(25, 128, 22000, kFloorBonusDelay);
        base = 330;
    }
    gShowUnlockNotices(base + gSurvivalFloorBonus(gSurvivalFloorsCleared(), base));
    gSetBattlePhaseClear(BATTLE_PHASE_END_1006);
    gBattleEnd();
    gClearThrowLinks();
    return value;
}

// Settles the field once the thrown unit stays where it is: frees the links, sets units idle,
// refreshes ground heights, judges the relay challenge and may start the geo blocks. The unnamed
// parameters are not read.
void gFinishThrowLanding(clsCharacter* thrown, int32_t, bool landedOnUnit, bool onObject, int32_t, int32_t) {
    stcBattleWork& w = LW();
    g_ThrowMergePrepared = false;
    if (thrown == nullptr) return;
    clsCharacter& l = *thrown;
    l.mLandingLock = 10;
    w.mStackMarker = 0;
    gClearThrowLinks();
    for (clsCharacter& u : g_BattleUnits)
        if (u.mIsActive()) u.mSetIdleMotion();
    for (clsCharacter& u : g_BattleUnits) {
        // Script-placed and carried units are left out, as are units that are not landing.
        if (!u.mIsActive() || u.mScriptPlaced != 0 || u.mCarriedBy >= 0 || u.mLanding == 0) continue;
        // The ground is measured in three ways: objects and resting units leave themselves out of
        // the measurement so as not to stand on their own top, while a unit still moving uses the
        // height with units included.
        if (gIsThrowObjectUnit(u)) {
            u.mGroundY = gGetStandHeightWithUnits(u.mPos[0], u.mPos[2], u.mUnitIndex, -1);
        } else if (u.mMoveFramesLeft > 0) {
            u.mGroundY = gGetStandHeightOnUnits(u.mPos[0], u.mPos[2]);
        } else {
            u.mGroundY = gGetStandHeightExcept(u.mPos[0], u.mPos[2], u.mUnitIndex);
        }
    }
    for (clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || u.mScriptPlaced != 0) continue;
        const clsCharacter* below = gGetBattleUnit(u.mCarriedBy);
        if (below == nullptr) continue;
        u.mPos[0] = below->mPos[0];
        u.mPos[1] = below->mPos[1] - below->mClassHeight;
    }
    if (!onObject) gSetCellStandHeight(l.mCellX, l.mCellZ, std::trunc(gGetStandHeight(l.mPos[0], l.mPos[2])));
    int32_t points = 0;
    if (gCheckGameFlag(3434) != 0 && gMeetRelayChallenge(l.mSide, l.mRelayCount, &points)) ChallengeMet(points);
    l.mLandingFinished = 1;
    if (l.mMoveState != 0) l.mMoveState = 2;
    RebuildAfterLanding();
    // The geo blocks start from a landing on the ground; a special throw unit starts them even if
    // it came down on another unit.
    if ((!landedOnUnit || gIsSpecialThrowUnit(l)) && g_GeoBlockMode == 1) {
        g_GeoOriginCell[0] = static_cast<int16_t>(static_cast<int32_t>(l.mPos[0]) / 12);
        g_GeoOriginCell[1] = static_cast<int16_t>(static_cast<int32_t>(l.mPos[2]) / 12);
        // Taking 6 off moves the point half a cell up before dividing, so a height slightly off a
        // whole level still finds its layer: -24 gives -30 / 12, truncated to -2.
        g_GeoOriginCell[2] = static_cast<int16_t>(static_cast<int32_t>(l.mGroundY - 6.0f) / 12);
        g_GeoStepState = 0;
        gPushBattlePhase(BATTLE_PHASE_WAIT_SCRIPT);
        gPushBattlePhase(BATTLE_PHASE_WAIT_UNITS);
        gPushBattlePhase(BATTLE_PHASE_PANEL_CHAIN2);
    }
}

// ---------------------------------------------------------------- the phase

int32_t gExecuteThrow(int32_t value) {
    stcBattleWork& w = LW();
    clsCharacter* lp = gGetBattleUnit(w.mThrownUnit);
    if (lp == nullptr) {
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        return value;
    }
    clsCharacter& l = *lp;
    // 1.
    l.mLandingFinished = 0;
    // 2. A merge waits for its preparation.
    if (w.mMergeRequest != 0) {
        clsCharacter* a = gGetBattleUnit(w.mMergeUnits[0]);
        clsCharacter* b = gGetBattleUnit(w.mMergeUnits[1]);
        // The first step of a request discards whatever an earlier preparation left behind.
        if (w.mMergeStepCount == 0) {
            g_MergeStage = 0;
            g_ThrowMergePrepared = false;
        }
        // One step is made per call, and 0 means more remain, so the work is spread over calls. If
        // either unit no longer exists, the request is dropped and nothing is marked as prepared.
        if (a != nullptr && b != nullptr && gMergeLevelStep(a, b, &g_BattleThrowRecord, 1) == 0) {
            ++w.mMergeStepCount;
            return value;
        }
        w.mMergeRequest = 0;
        g_ThrowMergePrepared = a != nullptr && b != nullptr;
        int32_t points = 0;
        if (gCheckGameFlag(3434) != 0 && gMeetMergeChallenge(&points)) ChallengeMet(points);
    }
    // 3.
    for (const clsCharacter& u : g_BattleUnits)
        if (u.mIsActive() && u.mMoveFramesLeft > 0) return value;
    // 4. The landing, at the cell the flight ended on.
    gSetUnitCellFromPosition(&l);
    if (gIsThrowObjectUnit(l)) l.mGroundY = gGetCellStandHeight(l.mCellX, l.mCellZ);
    if (gIsOnPlayerSide(l)) {
        gCountBattleKindThrow();
        // Heights above zero are negative, so the magnitude is taken.
        gSetLandingHeight(std::fabs(gGetStandHeight(l.mPos[0], l.mPos[2])));
    }
    // Passive 681 heals a percentage of the maximum HP on landing, passed as negative damage: 300
    // HP at 5 gives 15. The division rounds down.
    const int64_t heal = passive::Val(l.mRecord, 681);
    if (heal > 0 && l.mRecord != nullptr) {
        const int64_t amount = l.mGetMaxHp() * heal / 100;
        gApplyFixedDamage(nullptr, &l, -amount, -1, nullptr, -1);
    }
    l.mRelayReady = 0;
    l.mLandedOnUnit = 0;
    gUpdateCellStandHeight(l.mCellX, l.mCellZ);
    l.mLanding = 1;
    l.mGravity = 0.163f;
    g_GameCamera.mShakeVertical(8.0f, 15);
    if (!gIsSpecialThrowUnit(l)) {
        static const int32_t kLandRotation[3] = {0, 0, 0};
        static const int32_t kLandColour[4] = {100, 100, 100, 100};
        static const int32_t kLandScale[3] = {100, 200, 100};
        const float feet[3] = {l.mPos[0], l.mPos[1] - 2.5f, l.mPos[2]};
        gEffectQuad(kLandingQuad, feet, kLandRotation, kLandColour, 0, kLandScale, 100, 0, 0, kLandingQuadFrames, 1);
        gPlaySe(33);
    }
    // 5. The base panel.
    if (g_MapGimmicks.mIsStartMarkerOnCell(l.mCellX, l.mCellZ)) return gEnterBasePanel(&l, value);
    // 6. The unit landed on.
    clsCharacter* j = nullptr;
    // A special throw unit looks for nobody to land on, except in map area 11; elsewhere it goes
    // straight to AfterLanding and bursts.
    if (!gIsSpecialThrowUnit(l) || w.mapArea == 11) {
        for (clsCharacter& u : g_BattleUnits) {
            // Skipping carried units makes j the bottom of its tower; the code below finds the top
            // through it.
            if (&u == &l || !u.mIsActive() || u.mCarriedBy >= 0 || !LandAlive(u)) continue;
            if ((u.mRecord != nullptr && u.mRecord->mIsClassFamily370or523()) || gIsThrowObjectUnit(u)) continue;
            // A lander with its own footprint is compared area against area; one without is tested
            // as a single cell.
            const bool touches = l.mFootprintCount > 0 ? u.mFootprintTouches(u.mCellX, u.mCellZ, l, l.mCellX, l.mCellZ)
                                                       : u.mFootprintCovers(u.mCellX, u.mCellZ, l.mCellX, l.mCellZ);
            if (touches) {
                j = &u;
                break;
            }
        }
    }
    if (j == nullptr) return AfterLanding(l, value, false, false);
    int32_t ox = 0, oz = 0;
    // A merged unit covers several cells, so the hit cell's offset from its centre is kept for the
    // onward search: a hit at x 11 on a unit centred at x 10 gives ox 1.
    if (j->mIsMerged()) {
        ox = l.mCellX - j->mCellX;
        oz = l.mCellZ - j->mCellZ;
    }
    l.mLandedOnUnit = 1;
    // 7.
    if (!gIsOnPlayerSide(*j)) {
        if (!gIsOnPlayerSide(l)) {
            clsCharacter* merged = MergeInto(*j, l, 0, false);
            return AfterLanding(*merged, value, true, false);
        }
        // Knock-on: the foe flies on from the thrown unit's place.
        g_ThrowChain.mSetUnit(l.mUnitIndex);
        float x = j->mPos[0], z = j->mPos[2];
        gSearchLanding(&l, j, &x, &z, &ox, &oz, false);
        j->mLanding = 0;
        // The foe becomes the thrown unit, and the throw phase set below handles its landing in
        // turn.
        FlyOn(*j, l, x, z);
        gSetBattlePhaseClear(BATTLE_PHASE_THROW);
        return value;
    }
    int32_t list[kBattleUnitCount];
    // 0 means j stands alone. A negative result gives the number of listed units as its magnitude,
    // and the loop below looks among them for one of another side.
    const int32_t tower = gGetUnitTower(j, list);
    clsCharacter* topObject = gGetBattleUnit(gGetTopObjectUnit(j));
    if (tower == 0) {
        if (gIsReadyToRelay(*j)) {
            gRelayThrow(j, j, &l, nullptr, &ox, &oz);
            gSetBattlePhaseClear(BATTLE_PHASE_THROW);
            return value;
        }
        gCatchThrownUnit(j, j, &l);
        return AfterLanding(l, value, true, false);
    }
    // An object on top of the tower is dealt with before any relay, merge or catch, so such a
    // tower acts as a platform.
    if (topObject != nullptr) {
        LandOnObjectTower(l, *topObject);
        return AfterLanding(l, value, true, true);
    }
    if (tower < 0) {
        // A foe in the ally's tower: the thrown unit merges with it.
        clsCharacter* foe = nullptr;
        for (int32_t i = 0; i < -tower && foe == nullptr; ++i) {
            clsCharacter* u = gGetBattleUnit(list[i]);
            if (u != nullptr && u->mSide != j->mSide) foe = u;
        }
        if (foe != nullptr) {
            // The lander is moved onto the foe before merging; MergeInto gets the foe first, so
            // the foe is the fallback result if no merged unit is made.
            l.mSetPosition(foe->mPos[0], foe->mPos[1], foe->mPos[2]);
            l.mStopMotion(false);
            clsCharacter* merged = MergeInto(*foe, l, 1, true);
            gCountThrowStack();
            gPlaySe(31);
            if (j->mTurnState == 1) j->mTurnState = 2;
            if (j->mMoveState == 1) j->mMoveState = 2;
            gRebuildCellOccupancy();
            gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
            return AfterLanding(*merged, value, true, false);
        }
    }
    clsCharacter* top = gGetBattleUnit(gGetTowerTop(j));
    if (top != nullptr && gIsReadyToRelay(*top)) {
        // The top unit throws, while j, the bottom, is recorded in the chain and lends its voice.
        gRelayThrow(top, j, &l, nullptr, &ox, &oz);
        gSetBattlePhaseClear(BATTLE_PHASE_THROW);
        return value;
    }
    gCatchThrownUnit(top != nullptr ? top : j, j, &l);
    return AfterLanding(l, value, true, false);
}

void gBattlePhaseThrow(int32_t value) { gExecuteThrow(value); }
