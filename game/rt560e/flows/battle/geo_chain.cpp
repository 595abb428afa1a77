/*
 * Turns symbols standing on panels of another colour into a queue of repaint events and plays that
 * queue one small step per call. gEffectOnUnitCell fills the queue, and gGeoPanelChainStep then
 * runs it through g_GeoStepState: 0 picks an event and gathers its cells, 1 repaints them one at a
 * time and hurts the units on them, 2 waits and moves on. The queue length is read again at each
 * event, so events added while the chain runs are still played. The zero-based position in the
 * queue doubles as the chain level, which scales damage and points. g_GeoStepState must be 0 and
 * the counters cleared before the first call of a new chain.
 */
#include "game/rt560e/flows/battle/geo_chain.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "game/rt560e/rules/battle/battle_helpers.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/battle_small_ops.h"
#include "game/rt560e/flows/battle/geo_blocks.h"
#include "game/rt560e/flows/battle/geo_standins.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/action_apply.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/passive_aggregates.h"
#include "game/rt560e/field/unit/unit_cell_grid.h"
#include "game/rt560e/field/unit/unit_lookups.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/play_record_levels.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/kit/system/effect_tasks.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"

int32_t g_GeoBlockMode = 0;
// In block mode this is a bare tally that may exceed kGeoEventCapacity, so code that indexes
// g_GeoEvents by it has to go through QueuedEvents.
int32_t g_GeoEventCount = 0;
int32_t g_GeoEventPos = 0;
int32_t g_GeoStepState = 0;
stcGeoEvent g_GeoEvents[kGeoEventCapacity];
// Cells of the running event in repaint order. Entry 0 is the event's own cell, and the rest
// follow from near to far.
uint8_t g_GeoPanelCells[kGeoPanelCellCapacity][2];
int32_t g_GeoPanelCellCount = 0;
int32_t g_GeoPanelCellPos = 0;
// A weighted total rather than a plain count: each panel adds its event's chain level, so three
// panels repainted in the second event add 6.
int32_t g_GeoPanelsChanged = 0;
// Number of different starting colours when the last finished event left no panel on the map,
// otherwise 0. AfterEvent uses non-zero as its sign that the map was emptied.
uint32_t g_GeoChainCount = 0;

namespace {

// The events the chain walks: the block mode only counts its breaks, so the
// count may pass the queue's room.
int32_t QueuedEvents() { return std::min(g_GeoEventCount, kGeoEventCapacity); }

}  // namespace

// EndChain does not put the event position back to 0, so a later chain starts at its first event
// only once the position has been reset, as is done here.
void gClearGeoChainCounters() {
    g_GeoEventCount = 0;
    g_GeoEventPos = 0;
    g_GeoPanelsChanged = 0;
}

// Indexed by paint colour. RepaintEffect also falls back to the last row for a paint outside 0 to
// 7, such as -1.
const float kGeoPaintColours[8][3] = {
    {1.0f, 0.22f, 0.31f}, {0.53f, 1.0f, 0.03f}, {0.22f, 0.375f, 1.0f}, {1.0f, 0.78f, 0.156f},
    {1.0f, 0.25f, 1.0f},  {0.25f, 1.0f, 1.0f},  {1.0f, 1.0f, 1.0f},    {1.0f, 1.0f, 1.0f},
};

namespace {

using passive::Has;
using passive::Val;

constexpr int32_t kChainCells = 80;
constexpr int32_t kSymbolClassGroup = 48;
constexpr int32_t kSymbolFamily = 481;
constexpr int32_t kGeoHoldAreaEffect = 17;
constexpr float kFocusDistance = 1500.0f;
constexpr int32_t kBurstSound = 205;

void NoCursor(float, float, float, int32_t) {}
void NoMapEffect(int32_t, int64_t, float, float, float) {}
// The cursor and map effect hooks are called without a null check, so the defaults are empty
// functions. The burst hook may be null, which selects the built-in behaviour in
// gGeoPlayDefeatBurst.
const stcGeoPresentationHooks kDefaultGeoPresentation = {NoCursor, NoMapEffect, nullptr};
const stcGeoPresentationHooks* g_GeoPresentation = &kDefaultGeoPresentation;

bool Quick() { return gIsQuickModeActive(); }

// Cells are 12 units wide, so cell 3 spans 36 to 48 and its centre is 42.
float CellCentre(int32_t c) { return static_cast<float>(c * 12 + 6); }

void MoveCursorToCell(int32_t cx, int32_t cz, int32_t frames) {
    g_GeoPresentation->mMoveCursor(CellCentre(cx), gGetCellStandHeight(cx, cz), CellCentre(cz), frames);
}

// The event's symbol level term: (level x 2 + 3) x (chain level + 1),
// raised by the attacker's passive skill 801.
int64_t PanelDamage(const stcGeoEvent& e) {
    const clsCharacter* symbol = gGetBattleUnit(e.mUnit);
    const int64_t level = symbol != nullptr && symbol->mRecord != nullptr ? symbol->mRecord->level : 0;
    // With level 50 the first event gives 103 and the third 309; an 801 value of 20 then makes
    // that 309 * 120 / 100 = 370. The result depends on g_GeoEventPos, so call this before the
    // position is moved on.
    int64_t d = (level * 2 + 3) * (g_GeoEventPos + 1);
    const clsCharacter* attacker = gGetBattleUnit(e.mAttacker);
    if (attacker != nullptr && attacker->mRecord != nullptr) d = d * (100 + Val(attacker->mRecord, 801)) / 100;
    return d;
}

// Panel damage on a unit other than a symbol, with the mode points of a
// fall and the finishing rule.
void DamageUnit(clsCharacter& u, int64_t amount) {
    // A holder of passive 800 leaves here, so it skips the finishing rule as well as the damage.
    if (Has(u.mRecord, 800)) return;
    gApplyFixedDamage(nullptr, &u, amount, 0, nullptr, -1);
    // Tested before the finishing rule, so points are added here only for a unit that the panel
    // damage itself brought down.
    if (gCheckGameFlag(3434) != 0 && gGetUnitLifeState(&u) == 2) gAddModePoints(u.mGetModePoints());
    gGeoFinishingRule(&u);
}

// The damage starts from the symbol's whole current hp instead of PanelDamage, so neither symbol
// level nor chain level matters. The defeat details are written first, so they are in place when
// the damage is applied.
void BreakSymbol(clsCharacter& u, const stcGeoEvent& e) {
    if (u.mRecord == nullptr) return;
    int64_t g = static_cast<int32_t>(u.mRecord->hp);
    const clsCharacter* attacker = gGetBattleUnit(e.mAttacker);
    if (attacker != nullptr && attacker->mRecord != nullptr) g = g * (100 + Val(attacker->mRecord, 801)) / 100;
    u.mDefeatedBy = e.mAttacker;
    const int32_t index = gUnitOwnIndex(&u);
    if (index >= 0) g_UnitDefeatInfo[index].killedBySkill = 0;
    gApplyFixedDamage(nullptr, &u, g, 1, nullptr, -1);
}

// Markers are stored one above the paint colour, because a panel value of 0 means no panel: paint
// 2 becomes marker 3, and a negative paint removes the panel.
void PaintCell(int32_t cx, int32_t cz, int32_t paint) {
    gSetCellMarker(cx, cz, static_cast<uint8_t>(paint >= 0 ? paint + 1 : kCellMarkerNone));
}

// ---- state 0

// The spiral around the event cell, nearest ring first.
void CollectSpiral(const stcGeoEvent& e, int32_t replaced) {
    static constexpr int32_t kDirs[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    // Each ring starts one cell beyond the previous one's corner. Ring 0 begins at (x, z + 1) and
    // its sides of 1, 2, 2 and 3 steps cover the 8 neighbours; ring 1 takes 3, 4, 4 and 5 steps
    // for the next 16 cells. The event cell itself is not visited, since StartEvent has already
    // listed it.
    int32_t x = e.mX, z = e.mZ + 1;
    for (int32_t r = 0; r < kGeoSpiralRings; ++r) {
        const int32_t steps[4] = {2 * r + 1, 2 * r + 2, 2 * r + 2, 2 * r + 3};
        for (int32_t side = 0; side < 4; ++side) {
            for (int32_t s = 0; s < steps[side]; ++s) {
                // The ground test also rejects coordinates off the map, so negative values never
                // reach the uint8_t casts below.
                if (gGeoCellHasGround(x, z) && gGeoPanelValue(x, z) != 0 && gGeoPanelValue(x, z) == replaced &&
                    g_GeoPanelCellCount < kGeoPanelCellCapacity) {
                    g_GeoPanelCells[g_GeoPanelCellCount][0] = static_cast<uint8_t>(x);
                    g_GeoPanelCells[g_GeoPanelCellCount][1] = static_cast<uint8_t>(z);
                    ++g_GeoPanelCellCount;
                }
                x += kDirs[side][0];
                z += kDirs[side][1];
            }
        }
    }
}

void StartEvent() {
    stcGeoEvent& e = g_GeoEvents[g_GeoEventPos];
    g_GeoPanelCells[0][0] = e.mX;
    g_GeoPanelCells[0][1] = e.mZ;
    g_GeoPanelCellCount = 1;
    // The panel is read afresh, because an earlier event may have repainted this cell since the
    // event was queued. -1 stands for no panel to replace.
    const int32_t value = gGeoPanelValue(e.mX, e.mZ);
    const int32_t d = gGeoCellHasGround(e.mX, e.mZ) && value != 0 ? value : -1;
    e.mReplacedColour = static_cast<int8_t>(d);
    // If the panel already has the new colour, there is nothing to spread and only the event's own
    // cell is played.
    if (d != e.mPaintColour + 1) CollectSpiral(e, d);
    int32_t sx = 0, sz = 0;
    for (int32_t i = 0; i < g_GeoPanelCellCount; ++i) {
        sx += g_GeoPanelCells[i][0];
        sz += g_GeoPanelCells[i][1];
    }
    // The camera looks at the average cell, rounded down: cells (10,10), (11,10) and (12,11) give
    // (11,10). The count is at least 1, so the division cannot be by zero.
    const int32_t fx = sx / g_GeoPanelCellCount, fz = sz / g_GeoPanelCellCount;
    g_GeoPanelCellPos = 0;
    const int32_t frames = Quick() ? 5 : 20;
    g_BattleWork.mGeoTimer = Quick() ? 10 : 40;
    g_BattleWork.mHudMode = 3;
    MoveCursorToCell(fx, fz, frames);
    g_GameCamera.mSetDistance(kFocusDistance, static_cast<float>(frames));
    gTurnBanner(1, e.mPaintColour);
    g_GeoStepState = 1;
}

// Resetting the count leaves the event entries intact, which is why the first event's unit can
// still be looked up below to bring the cursor back to it.
void EndChain() {
    gRebuildCellOccupancy();
    g_GeoPanelsChanged = 0;
    g_GeoEventCount = 0;
    g_BattleWork.mHudMode = 0;
    if (const clsCharacter* first = gGetBattleUnit(g_GeoEvents[0].mUnit)) {
        g_GeoPresentation->mMoveCursor(first->mPos[0], first->mPos[1], first->mPos[2], 20);
    }
    g_GameCamera.mSetDistance(static_cast<float>(g_GameWork.g_CameraDistance), 20.0f);
    gGeoUpdateBonusLevel();
    gTurnBanner(2, -1);
}

// ---- state 1

void RepaintEffect(int32_t cx, int32_t cz, int32_t paint) {
    static constexpr int32_t kAnimByPaint[6] = {6, 3, 0, 2, 5, 4};
    const float* rgb = kGeoPaintColours[paint >= 0 && paint < 8 ? paint : 7];
    const float at[3] = {CellCentre(cx), gGetCellStandHeight(cx, cz), CellCentre(cz)};
    const int32_t rotation[3] = {0, 0, 0};
    const int32_t colour[4] = {static_cast<int32_t>(rgb[0] * 100.0f), static_cast<int32_t>(rgb[1] * 100.0f),
                               static_cast<int32_t>(rgb[2] * 100.0f), 100};
    const int32_t scale[3] = {100, 100, 100};
    const int32_t anim = paint >= 0 && paint < 6 ? kAnimByPaint[paint] : 1;
    gEffectQuad(187, at, rotation, colour, anim, scale, Quick() ? 200 : 100, 0, 0, Quick() ? 30 : 60, 1);
    gPlaySeById(102, 64, 26000, 0);
}

// Plays one panel of the running event. The timer set here is the wait before state 1 acts again,
// so it also spaces the panels out.
void RepaintNext() {
    const stcGeoEvent& e = g_GeoEvents[g_GeoEventPos];
    const int32_t pos = g_GeoPanelCellPos;
    const bool last = pos == g_GeoPanelCellCount - 1;
    // Outside quick mode the wait shrinks as the event goes on: 10 at the first panel, 8 at
    // position 8, and 4 from position 24. The last panel is held longer, so its effect can be seen
    // before FinishEvent runs.
    g_BattleWork.mGeoTimer = Quick() ? (last ? 30 : 1) : (last ? 45 : std::max(10 - pos / 4, 4));
    const int32_t step = g_GeoEventPos + 1;
    g_BattleWork.busyCountdown += step;
    // The cap applies to the running total only; busyCountdown above receives the full step.
    g_GeoPanelsChanged = std::min(g_GeoPanelsChanged + step, kGeoPanelsChangedCap);
    gRecordMaxGeoChain(g_GeoPanelsChanged);
    const int32_t cx = g_GeoPanelCells[pos][0], cz = g_GeoPanelCells[pos][1];
    RepaintEffect(cx, cz, e.mPaintColour);
    PaintCell(cx, cz, e.mPaintColour);
    gRebuildCellMarkers();
    if (!Quick()) MoveCursorToCell(cx, cz, 8);
    const int64_t d = PanelDamage(e);
    for (clsCharacter& u : g_BattleUnits) {
        // Carried units are passed over. A unit occupying several cells can be hit again for each
        // of its cells that is repainted.
        if (!u.mIsActive() || u.mCarriedBy >= 0 || !u.mOccupiesCell(cx, cz)) continue;
        gPlaySeRate(209, 22050);
        if (gIsGeoSymbolUnit(u)) {
            BreakSymbol(u, e);
        } else {
            DamageUnit(u, d);
        }
        u.mRequestMotion(115);
        u.mHitTimer = static_cast<int16_t>(Quick() ? 5 : 10);
    }
    ++g_GeoPanelCellPos;
}

// Counts different starting colours over the whole queue, including events that have not been
// played: starting colours 3, 3 and 5 give 2, which adds 30 to busyCountdown.
void AllClear(const stcGeoEvent& e) {
    bool seen[8] = {};
    uint32_t colours = 0;
    for (int32_t i = 0; i < QueuedEvents(); ++i) {
        const int32_t c = g_GeoEvents[i].mStartColour;
        if (c < 8 && !seen[c]) {
            seen[c] = true;
            ++colours;
        }
    }
    g_GeoChainCount = colours;
    g_BattleWork.busyCountdown += 15 * static_cast<int32_t>(colours);
    const stcGeoEvent& lastEvent = g_GeoEvents[QueuedEvents() - 1];
    const int32_t frames = Quick() ? 5 : 20;
    MoveCursorToCell(lastEvent.mX, lastEvent.mZ, frames);
    g_GameCamera.mSetDistance(kFocusDistance, static_cast<float>(frames));
    stcBattleAction& action = g_BattleSubActions[0];
    // The first sub-action is cleared and reused to carry the target cell to the script, so
    // whatever it held before is lost.
    action.mClear();
    action.mSetSkill(0, -1);
    action.mTargetX = static_cast<int16_t>(CellCentre(lastEvent.mX));
    action.mTargetY = 0;
    action.mTargetZ = static_cast<int16_t>(CellCentre(lastEvent.mZ));
    gStartScript(3600000, &action);
    // Keeps state 2 waiting while the script and the delayed sounds play; the damage to the units
    // follows when the timer has run out.
    g_BattleWork.mGeoTimer = 176;
    gPlaySeRate(309, 22050);
    gEffectDelayedSE(306, 128, 22050, 25);
    gEffectDelayedSE(52, 90, 22050, 30);
    gEffectDelayedSE(912, 128, 22050, 70);
    gCountGeoAllClear();
    (void)e;
}

// Cells beyond the spiral change too; then the all-clear test.
void FinishEvent() {
    const stcGeoEvent& e = g_GeoEvents[g_GeoEventPos];
    int32_t left = 0;
    for (int32_t z = 0; z < kChainCells; ++z) {
        for (int32_t x = 0; x < kChainCells; ++x) {
            if (!gGeoCellHasGround(x, z)) continue;
            // The spiral stops at a fixed number of rings and cells, so matching panels it did not
            // list are repainted here. They add no points and hurt nobody.
            if (gGeoPanelValue(x, z) == e.mReplacedColour) PaintCell(x, z, e.mPaintColour);
            // The value is read again after painting, so the cell counts by its new state and an
            // event that removes panels can leave the map empty.
            if (gGeoPanelValue(x, z) != 0) ++left;
        }
    }
    gRebuildCellMarkers();
    for (clsCharacter& u : g_BattleUnits) gUpdateUnitOwnerRecord(&u, 0, &g_HexMap);
    // Cleared for each event, so that AfterEvent does not act on the result of an earlier one;
    // AllClear sets it again.
    g_GeoChainCount = 0;
    if (left > 0) {
        g_BattleWork.mGeoTimer = 0;
        return;
    }
    AllClear(e);
}

// ---- state 2

void AfterEvent() {
    g_BattleWork.mGeoTimer -= gIsGameRunning();
    // State 2 waits until the timer is below zero, while state 1 already goes on at zero.
    if (g_BattleWork.mGeoTimer >= 0) return;
    if (g_GeoChainCount != 0) {
        // Worked out once, before the position changes, so the damage uses the level of the event
        // that emptied the map.
        const int64_t d = PanelDamage(g_GeoEvents[g_GeoEventPos]);
        for (clsCharacter& u : g_BattleUnits) {
            // Side 0 is spared, as are carried units and, below, class families 370 and 523.
            if (!u.mIsActive() || u.mSide == 0 || u.mCarriedBy >= 0) continue;
            if (u.mRecord == nullptr || u.mRecord->mIsClassFamily370or523()) continue;
            DamageUnit(u, d);
        }
        // Ends the chain at once. The count is read after the damage loop, so events still
        // waiting, or queued during that loop, are dropped as well.
        g_GeoEventPos = g_GeoEventCount;
    } else {
        ++g_GeoEventPos;
    }
    g_GeoStepState = 0;
}

}  // namespace

// An installed burst hook replaces the whole default, including the damage that takes the unit's
// remaining hp, so the hook must deal with the defeat itself. The default ignores multiple.
void gGeoPlayDefeatBurst(clsCharacter* unit, int32_t multiple) {
    if (unit == nullptr || unit->mRecord == nullptr) return;
    if (g_GeoPresentation->mDefeatBurst != nullptr) {
        g_GeoPresentation->mDefeatBurst(unit, multiple);
        return;
    }
    gEffectDelayedSE(kBurstSound, 128, 25000, 0);
    gApplyFixedDamage(nullptr, unit, unit->mRecord->hp, 1, nullptr, -1);
}

const stcGeoPresentationHooks& gGeoPresentationHooks() { return *g_GeoPresentation; }
// Only the pointer is kept, so the table must outlive its use. Null restores the defaults; a
// custom table must fill in the cursor and map effect entries.
void gSetGeoPresentationHooks(const stcGeoPresentationHooks* hooks) {
    g_GeoPresentation = hooks != nullptr ? hooks : &kDefaultGeoPresentation;
}

bool gIsGeoSymbolUnit(const clsCharacter& unit) {
    return unit.mRecord != nullptr && unit.mRecord->classFamily == kSymbolFamily;
}

// A stand height of exactly 0 means the cell has no ground. The bounds are tested first, so the
// height is never looked up for a cell off the map.
bool gGeoCellHasGround(int32_t cx, int32_t cz) {
    return cx >= 0 && cx < kChainCells && cz >= 0 && cz < kChainCells && gGetCellStandHeight(cx, cz) != 0.0f;
}

// Returns 0 for no panel or a cell off the map. Block mode returns the cell index instead of the
// marker.
int32_t gGeoPanelValue(int32_t cx, int32_t cz) {
    if (cx < 0 || cx >= kChainCells || cz < 0 || cz >= kChainCells) return 0;
    if (g_GeoBlockMode != 0) return gGetCellIndex(cx, cz);
    // In panel mode a panel is the cell's marker, on every kind of map.
    const int32_t kind = gGetCellMarkerKind(cx, cz);
    return kind < 0 ? 0 : kind;
}

void gDrawGeoChainHud(int32_t panels, int32_t level) {
    constexpr uint32_t kDepth = 35;
    constexpr int32_t kLayer = 7;
    gDrawWindowFrame(kGeoChainHudX, kGeoChainHudY, kDepth, kGeoChainHudWidth, kGeoChainHudHeight, kLayer);
    char line[16];
    // The clamp keeps the number within four digits, well inside the line buffer.
    std::snprintf(line, sizeof line, "%d", std::clamp(panels, 0, 9999));
    gDrawText(kGeoChainHudX + 10, kGeoChainHudY + 6, kDepth, g_UiColorBase, line, kLayer, 0);
    std::snprintf(line, sizeof line, "x%d", level);
    gDrawText(kGeoChainHudX + 10, kGeoChainHudY + 34, kDepth, g_UiColorBase, line, kLayer, 0);
}

// Returns 1 only in state 0 with no event left, and 0 while there is more to play. The HUD is
// drawn before the step, so it shows the totals from before this call.
int32_t gGeoPanelChainStep() {
    gDrawGeoChainHud(std::min(g_GeoPanelsChanged, 9999), g_GeoEventPos + 1);
    switch (g_GeoStepState) {
    case 0:
        if (g_GeoEventPos >= QueuedEvents()) {
            EndChain();
            return 1;
        }
        StartEvent();
        return 0;
    case 1:
        g_BattleWork.mGeoTimer -= gIsGameRunning();
        // Still waiting. Once the time is up, each call repaints one panel, and a further call
        // after the last one finishes the event.
        if (g_BattleWork.mGeoTimer > 0) return 0;
        if (g_GeoPanelCellPos < g_GeoPanelCellCount) {
            RepaintNext();
        } else {
            FinishEvent();
            g_GeoStepState = 2;
        }
        return 0;
    case 2: AfterEvent(); return 0;
    default: g_GeoStepState = 0; return 0;
    }
}

namespace {

// A broken map object leaves the board: its shatter quad (staggered by the
// queue position) and sound, one stack level less for the objects standing
// on it, then its release. Its event keeps the cell, colours and unit index
// the chain reads.
void RemoveBrokenObject(clsCharacter& u, int32_t before) {
    const float at[3] = {u.mPos[0], u.mPos[1] - 2.5f, u.mPos[2]};
    const int32_t rotation[3] = {0, 0, 0};
    const int32_t colour[4] = {100, 100, 100, 100};
    const int32_t scale[3] = {100, 100, 100};
    gEffectQuad(240, at, rotation, colour, 0, scale, 135, 10, before % 5, 70, 0);
    gPlaySe(86);
    for (clsCharacter& o : g_BattleUnits) {
        if (&o == &u || !o.mIsActive() || o.mPresent == 0 || gGetUnitLifeState(&o) == 2) continue;
        if (!gUnitsOverlap(o, u) || !gIsObjectUnit(o.mRecord)) continue;
        // A level never drops below the ground's.
        if (o.mTowerHeight < u.mTowerHeight || o.mTowerHeight == 0) continue;
        --o.mTowerHeight;
    }
    u.mActive = 0;
    u.mRelease();
}

}  // namespace

// Returns 0 when the symbol was counted or queued and -1 when it was refused. Outside block mode,
// a symbol whose object kind is not 0 is released before the return, so the caller must not go on
// using it.
int32_t gEffectOnUnitCell(int32_t unit, int32_t attacker) {
    clsCharacter* u = gGetBattleUnit(unit);
    if (u == nullptr || u->mRecord == nullptr || u->mRecord->classGroup != kSymbolClassGroup) return -1;
    if (g_GeoBlockMode != 0) {
        // No duplicate or room check applies here. A later call overwrites the origin, so the
        // clearing is measured from the last symbol reported.
        ++g_GeoEventCount;
        g_GeoOriginCell[0] = u->mCellX;
        g_GeoOriginCell[1] = u->mCellZ;
        // Same formula as gGeoHeightLevel in form: a ground height of 30 gives level 2.
        g_GeoOriginCell[2] = static_cast<int16_t>((u->mGroundY - 6.0f) / 12.0f);
        return 0;
    }
    // A symbol standing in an area of effect 17 queues nothing unless it is
    // itself of variant 17.
    if (u->mGetAreaEffect(kGeoHoldAreaEffect) != 0 && u->mGetObjectVariant() != kGeoHoldAreaEffect) return -1;
    const int32_t cx = u->mCellX, cz = u->mCellZ;
    const int32_t value = gGeoPanelValue(cx, cz);
    // A symbol on a panel of its own colour, or on no panel, starts nothing.
    if (!gGeoCellHasGround(cx, cz) || value == 0 || value == u->mGeoColour) return -1;
    if (g_GeoEventCount >= kGeoEventCapacity) return -1;
    for (int32_t i = 0; i < g_GeoEventCount; ++i) {
        const stcGeoEvent& e = g_GeoEvents[i];
        // Finished events stay in the list until the count is reset, so a unit or a paint colour
        // gets one event per chain. After an event with paint -1 nothing more is accepted.
        if (e.mUnit == unit || e.mPaintColour == u->mObjectPose || e.mPaintColour == -1) return -1;
    }
    stcGeoEvent& e = g_GeoEvents[g_GeoEventCount++];
    e.mX = static_cast<uint8_t>(cx);
    e.mZ = static_cast<uint8_t>(cz);
    // Copied before the variant is zeroed or the unit released below.
    e.mEventByte = static_cast<uint8_t>(u->mObjectVariant);
    e.mStartColour = static_cast<uint8_t>(value);
    e.mUnit = static_cast<uint8_t>(unit);
    e.mPaintColour = static_cast<int8_t>(u->mObjectPose);
    e.mReplacedColour = static_cast<int8_t>(value);
    e.mAttacker = static_cast<int8_t>(attacker >= 0 && attacker < kBattleUnitCount ? attacker : -1);
    if (u->mGetObjectKind() == 0) {
        u->mObjectVariant = 0;
        return 0;
    }
    RemoveBrokenObject(*u, g_GeoEventCount - 1);
    return 0;
}

// Applies when passive 802 gives a non-zero value for stat[0], the maximum hp: damage equal to the
// current hp is then dealt. Returns false, with nothing changed, for a missing unit or record or a
// zero value.
bool gGeoFinishingRule(clsCharacter* unit) {
    if (unit == nullptr || unit->mRecord == nullptr) return false;
    stcCharaRecord* r = unit->mRecord;
    if (r->mGetPassiveSkillValue(802, r->stat[0]) == 0) return false;
    const float stand = gGetStandHeight(unit->mPos[0], unit->mPos[2]);
    g_GeoPresentation->mSpawnMapEffect(12, gGetHalvedHp(r), unit->mPos[0], stand + 3.0f, unit->mPos[2]);
    gApplyFixedDamage(nullptr, unit, r->hp, 1, nullptr, -1);
    g_BattleWork.effectBusy = 90;
    return true;
}

// Takes fifths of the maximum but leaves at least 1: with a maximum of 1000 and 300 left, 2 fifths
// is 400 and is cut to 299. Under area effect 42 the figures come from sp instead of hp. The unit
// must not be null.
void gGeoDamageByFifths(clsCharacter* unit, int32_t fifths) {
    stcCharaRecord* r = unit->mRecord;
    if (r == nullptr || passive::Has(r, 800)) return;
    const bool sp = unit->mHasAreaEffect42();
    const int64_t current = sp ? r->sp : r->hp;
    const int64_t maximum = sp ? r->stat[1] : r->stat[0];
    int64_t amount = static_cast<int64_t>(fifths) * maximum / 5;
    // With 1 or less left the amount is 0, but the branches below still run, so the finishing rule
    // can still apply.
    if (current <= 1) {
        amount = 0;
    } else if (amount >= current) {
        amount = current - 1;
    }
    if (passive::Has(r, 477)) {
        // Passive 477 reverses the sign after the limit was applied, and this path skips the
        // finishing rule.
        gApplyFixedDamage(nullptr, unit, -amount, 1, nullptr, -1);
    } else {
        gApplyFixedDamage(nullptr, unit, amount, 0, nullptr, -1);
        gGeoFinishingRule(unit);
    }
}

// One level per full 100 of busyCountdown, starting at 1 and ending at 5: 99 gives 1, 250 gives 3,
// 400 and above give 5. Division truncates toward zero, so only -100 and below count as negative;
// the level is then kept, but raised to 1 if lower.
void gGeoUpdateBonusLevel() {
    const int32_t q = g_BattleWork.busyCountdown / 100;
    int16_t& level = g_BattleWork.mBonusLevel;
    if (q >= 5) {
        level = 5;
    } else if (q >= 0) {
        level = static_cast<int16_t>(q + 1);
    } else if (level < 1) {
        level = 1;
    }
}
