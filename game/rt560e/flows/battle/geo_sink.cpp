/*
 * Turns the landings recorded on the sinking terrain into raised cells, then settles what that
 * does to the units. gSinkApplyFill drives the steps: RaisePass reads the mark and count grids,
 * DamageMarkedCells reads the same grids to hit whoever stands there, and a defeat among them
 * commits further candidates and brings a second RaisePass. Special objects may then lift the
 * whole area, and the finishing rule runs over the units last, after the raises and hits. The
 * landing grids have to be filled before the call.
 */
#include "game/rt560e/flows/battle/geo_sink.h"

#include <cstdint>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/geo_chain.h"
#include "game/rt560e/flows/battle/battle_small_ops.h"
#include "game/rt560e/flows/battle/geo_standins.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/action_apply.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/sink_terrain.h"
#include "game/rt560e/field/unit/unit_lookups.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/records/game/play_record_levels.h"

namespace {

using passive::Val;

constexpr int32_t kFillCell = 12;

float FillCentre(int32_t c) { return static_cast<float>(c * kFillCell + 6); }

bool FillCellInside(int32_t x, int32_t z) { return x >= 0 && x < kSinkCells && z >= 0 && z < kSinkCells; }

// Every marked cell rises once per mark and recorded landing while it is
// still sunk; the raises.
int32_t RaisePass() {
    int32_t raises = 0;
    for (int32_t z = 0; z < kSinkCells; ++z) {
        for (int32_t x = 0; x < kSinkCells; ++x) {
            // Mark and landings multiply: mark 1 with 3 landings allows 3 raises, while a zero in
            // either grid allows none. The sunk test is repeated before each raise, so a cell that
            // surfaces after the second stops there and counts 2.
            const int32_t times = g_SinkLandingMarks[z][x] * g_SinkLandingCount[z][x];
            const int32_t wx = x * kFillCell + 6, wz = z * kFillCell + 6;
            for (int32_t i = 0; i < times && gIsCellSunk(wx, wz); ++i) {
                gEffectCellGlow(FillCentre(x), FillCentre(z));
                gRaiseCell(wx, wz, 1);
                ++raises;
            }
        }
    }
    g_MapGimmicks.mReseatOnGround();
    g_SinkCandidateTotal = 0;
    return raises;
}

// The bounds test also serves the callers, which index the cell grids with mCellZ and mCellX right
// after a true result. The record is checked for null before its class is asked.
bool IsFillTarget(const clsCharacter& u) {
    return u.mIsActive() && gGetUnitLifeState(&u) != 2 && u.mCarriedBy < 0 && u.mRecord != nullptr &&
           !u.mRecord->mIsClassFamily370or523() && !u.mIsGeoExempt() && FillCellInside(u.mCellX, u.mCellZ);
}

void DefeatInFill(clsCharacter& u) {
    g_BattleWork.effectBusy = 90;
    if (u.mIsClass190Group()) gRecordUnitDefeated();
    gGeoPlayDefeatBurst(&u);
    u.mRequestMotion(106);
    u.mHitTimer = 30;
}

// Damage on the units of the marked cells; true when one was defeated.
bool DamageMarkedCells() {
    bool defeated = false;
    for (clsCharacter& u : g_BattleUnits) {
        if (!IsFillTarget(u) || g_SinkLandingMarks[u.mCellZ][u.mCellX] == 0) continue;
        if (gTestCharaEither(u.mRecord, true)) {
            DefeatInFill(u);
            u.mSinkCollectCandidates(1);
            // The argument is 0 for the first unit defeated in this pass and 1 for later ones, so
            // the flag may be set only after this call.
            gSinkCommitCandidates(defeated ? 1 : 0);
            defeated = true;
        } else if (u.mRecord->mIsClass5290Group()) {
            u.mGeoHitSpecialClass();
        } else {
            gGeoDamageByFifths(&u, g_SinkLandingCount[u.mCellZ][u.mCellX]);
        }
    }
    return defeated;
}

// A special object above or below a landing raises the whole area; the
// units of the cells that lay deep are hit. True when one reacted.
bool SpecialObjectsReact() {
    static bool deep[kSinkCells][kSinkCells];
    for (int32_t z = 0; z < kSinkCells; ++z) {
        for (int32_t x = 0; x < kSinkCells; ++x) {
            // Depths are noted before gRaiseSinkArea runs, because the hits below depend on how
            // the cells lay beforehand. The test is strict: a cell at exactly -12 is not deep.
            deep[z][x] = g_HexMap.mGetHeightAt(static_cast<float>(x * kFillCell), static_cast<float>(z * kFillCell)) <
                         -static_cast<float>(kFillCell);
        }
    }
    int32_t reacted = 0;
    for (clsCharacter& u : g_BattleUnits) {
        if (!gIsSinkSpecialObject(&u)) continue;
        u.mRemoveTimer = 20;
        // Called once per special object, so two of them ask for two raises.
        gRaiseSinkArea(1);
        ++reacted;
    }
    for (int32_t z = 0; z < kSinkCells; ++z) {
        for (int32_t x = 0; x < kSinkCells; ++x) {
            const int32_t wx = x * kFillCell + 6, wz = z * kFillCell + 6;
            if (gIsCellSunk(wx, wz)) gEffectCellGlow(FillCentre(x), FillCentre(z));
        }
    }
    for (clsCharacter& u : g_BattleUnits) {
        if (!IsFillTarget(u) || !deep[u.mCellZ][u.mCellX]) continue;
        if (gTestCharaEither(u.mRecord, true)) {
            DefeatInFill(u);
        } else if (u.mRecord->mIsClass5290Group()) {
            u.mGeoHitSpecialClass();
        } else {
            gGeoDamageByFifths(&u, 1);
        }
    }
    return reacted > 0;
}

}  // namespace

bool gSinkApplyFill(int32_t damage) {
    if (!gIsSinkTerrainMode()) return false;
    bool changed = RaisePass() > 0;
    // RaisePass stands left of the || so that it runs even when the first pass already raised
    // something; swapped, the short circuit would skip it.
    if (damage == 1 && DamageMarkedCells()) changed = RaisePass() > 0 || changed;
    if (g_SinkOnRaisedCount != 0 && SpecialObjectsReact()) changed = true;
    bool finished = false;
    for (clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || u.mCarriedBy >= 0 || u.mRecord == nullptr || u.mRecord->mIsClassFamily370or523() ||
            gIsObjectUnit(u.mRecord))
            continue;
        // The same operand order keeps the rule running for the units after the first one it
        // applied to. The result only triggers the sounds, once however many units fell, and does
        // not enter the return value.
        finished = gGeoFinishingRule(&u) || finished;
    }
    if (finished) {
        gPlaySeRate(414, 30000);
        gPlaySeRate(414, 22050);
        gPlaySeRate(405, 30000);
    }
    return changed;
}
