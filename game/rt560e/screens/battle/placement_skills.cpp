/*
 * Carries out skills that act on one chosen cell or on one fallen roster character. The select
 * functions redraw their help on each call, read keys and mouse, and on an accepted decision pay
 * the SP and start the effect. The effect either finishes at once and returns to the field phase,
 * or starts scripts and leaves the rest to a waiting phase. Selection state lives in g_BattleWork
 * and g_TargetSelect, and action scripts receive their actors and targets through
 * g_BattleSubActions. A phase that waits on scripts must undo what its starter set, such as game
 * flags and camera zoom.
 */
#include "game/rt560e/screens/battle/placement_skills.h"

#include <cstdlib>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/enemy_generation.h"
#include "game/rt560e/field/unit/magic_borrowing.h"
#include "game/rt560e/field/unit/situational_bonus.h"
#include "game/rt560e/field/unit/station_unit.h"
#include "game/rt560e/field/unit/unit_cell_grid.h"
#include "game/rt560e/field/unit/unit_refresh.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/field/cursor/camera_control.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/magic_reach.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/kit/system/effect_tasks.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/battle/battle_list_hooks.h"
#include "game/rt560e/screens/battle/command_menu.h"
#include "game/rt560e/screens/battle/command_services.h"
#include "game/rt560e/screens/battle/target_area.h"
#include "game/rt560e/screens/facility/services/encyclopedia.h"

namespace {

constexpr int32_t kConfirm = 8, kCancel = 7;
constexpr uint32_t kLeftButton = 1, kRightButton = 0x400;
constexpr int32_t kSeDecide = 1, kSeCursor = 2, kSeCancel = 3, kSeRefused = 4;
constexpr int32_t kReviveRows = 6;
constexpr int32_t kReviveListX = 594, kReviveListY = 67, kReviveDepth = 45;
constexpr uint32_t kWheelUp = 0x200000, kWheelDown = 0x400000;
constexpr int32_t kRosterSize = 64;

stcBattleWork& W() { return g_BattleWork; }
stcTargetSelectState& T() { return g_TargetSelect; }
clsCharacter* Acting() { return gGetBattleUnit(g_BattleWork.activeUnit); }
bool NewPress(int32_t b) { return gIsButtonPressed(b, 0) == 2; }
bool MouseDown(uint32_t mask) { return gCursorServices().mMouseButtons(mask); }

// World coordinate of a cell's middle, with cells 12 units wide: cell 3 gives 3 * 12 + 6 = 42.
float Centre(int32_t c) { return static_cast<float>(c * 12 + 6); }

// Answers 0 without a record or with a slot outside the magic array. The switches below treat 0 as
// an unlisted skill: no help text, and execution just returns to the field phase.
int32_t SkillId(const clsCharacter& u) {
    const int32_t slot = W().mSkillSlot;
    if (u.mRecord == nullptr || slot < 0 || slot >= kMagicCapacity) return 0;
    return gSkillIdFromLearnId(u.mRecord->magicId[slot]);
}

// Charges the skill's level-1 cost and then recalculates, so values derived from the record are
// refreshed after the SP change. It does not compare SP with the cost itself.
void PaySkill(clsCharacter& u, int32_t skillId) {
    stcCharaRecord* r = u.mRecord;
    if (r == nullptr) return;
    r->sp -= r->mCalcSkillSpCost(static_cast<uint16_t>(skillId), 1);
    gRecalcCharacter(r, 1, 0);
}

// Centres the cursor on the given cell and the unit on its own cell, not on the target. Both keep
// their height.
void Snap(clsCharacter& u, int32_t cx, int32_t cz) {
    g_Cursor.mSetPosition(Centre(cx), g_Cursor.mPos[1], Centre(cz));
    u.mSetPosition(Centre(u.mCellX), u.mPos[1], Centre(u.mCellZ));
}

// Quarter turns: draws 0, 1, 2, 3 give -90, 0, 90, 180 degrees.
int32_t SpawnFacing() { return 90 * static_cast<int32_t>(gRandFixed(4)) - 90; }

// The revive list: the visible entries with portrait and name (other sides'
// in the second colour type), the chosen one highlighted with the cursor
// arrow, the scroll bar and arrows, the chosen character's name and class
// line from a recalculated copy (unless flag 4093), and the hint window.
void DrawReviveList(const int16_t* entries, int32_t n, int32_t row, int32_t top) {
    // `row` counts from the first visible entry, so the chosen entry is `top + row`. The frame
    // grows with the rows shown: 6 rows give 28 * 6 + 12 = 180, and an empty list leaves a frame
    // 12 high.
    const stcBattleListHooks& hooks = gBattleListHooks();
    const int32_t rows = n < kReviveRows ? n : kReviveRows;
    const int32_t height = 28 * rows + 12;
    gDrawWindowFrame(kReviveListX, kReviveListY, kReviveDepth, 302, height, 7);
    for (int32_t i = 0; i < rows && top + i < n; ++i) {
        const stcCharaRecord& r = g_GameWork.roster[entries[top + i]];
        hooks.mCharaNameWithPortrait(kReviveListX + 10, kReviveListY + 6 + 28 * i, 20, &r, r.origin != 0 ? 1 : 0,
                                     i == row ? 1 : 0);
    }
    if (n > 0) {
        gDrawScrollBar(kReviveListX + 302, kReviveListY, kReviveDepth, 16, height, top, kReviveRows, n);
        hooks.mScrollArrows(kReviveListX, kReviveListY, 302, height, top, kReviveRows, n);
        gDrawCursorArrow(kReviveListX + 10, kReviveListY + 6 + 28 * row, 19, 1);
    }
    const int32_t chosen = top + row;
    if (gCheckGameFlag(4093) == 0 && chosen >= 0 && chosen < n) {
        // Recalculation writes to the record, so it runs on a copy; drawing the list must not
        // change the roster.
        stcCharaRecord copy = g_GameWork.roster[entries[chosen]];
        gRecalcCharacter(&copy, 1, 0);
        hooks.mNameClassLine(48, 321, &copy, 0);
    }
    gDrawWindowFrame(676, 477, kReviveDepth, 236, 40, 7);
    gDrawText(686, 483, 20, g_UiColorBase, gGetText(80564), 7, 0);
}

// The effect of a placement at the unit raised by 5: no rotation, full
// colour, half scale, 120 frames.
constexpr int32_t kMoveQuad = 102, kSpawnQuad = 15;
void PlacementQuad(int32_t effect, const clsCharacter& unit, int32_t speed, int32_t drawValue) {
    static const int32_t kRotation[3] = {0, 0, 0};
    static const int32_t kColour[4] = {100, 100, 100, 100};
    static const int32_t kScale[3] = {50, 50, 50};
    // Height grows downward here, so subtracting 5 raises the effect.
    const float above[3] = {unit.mPos[0], unit.mPos[1] - 5.0f, unit.mPos[2]};
    gEffectQuad(effect, above, kRotation, kColour, 0, kScale, speed, drawValue, 0, 120, 1);
}

// Gives a freshly spawned unit its final height and makes it count on the map. The unit's own
// index is left out of the height query, so it lands on top of the others in the cell and not on
// itself. Height, stack count and presence are set before the cell height grid is rebuilt and the
// unit's areas are refreshed. A null unit is ignored, so callers may pass the index of a failed
// spawn.
void SettleSpawned(int32_t index) {
    clsCharacter* unit = gGetBattleUnit(index);
    if (unit == nullptr) return;
    const float y = gGetUnitsTopHeightExcept(unit->mPos[0], unit->mPos[2], index);
    unit->mPos[1] = y;
    unit->mGroundY = y;
    unit->mStackCount = static_cast<int16_t>(gCountUnitsInCellAll(unit->mCellX, unit->mCellZ, -1));
    unit->mPresent = 1;
    gBuildCellHeightGrid(true);
    gRefreshUnitAreas(unit, true);
}

}  // namespace

// ---------------------------------------------------------------- placement

int32_t gPlacementProblems(const clsCharacter& actor, int32_t skillId, int32_t cx, int32_t cz) {
    // Uses the height limits held in the battle state, so those must already belong to the skill
    // being placed.
    return gPlacementProblemsWithin(actor, skillId, cx, cz, W().mHeightLimitUp, W().mHeightLimitDown);
}

int32_t gPlacementProblemsWithin(const clsCharacter& actor, int32_t skillId, int32_t cx, int32_t cz, int32_t limitUp,
                                 int32_t limitDown) {
    // Each of the five tests adds at most one, so the result runs from 0 to 5. Callers here only
    // ask whether it is 0, meaning the cell can be used.
    int32_t c = g_MapGimmicks.mIsAnyOnCell(cx, cz) ? 1 : 0;
    const float stand = gGetCellStandHeight(cx, cz);
    if (stand == 0.0f || g_HexMap.mGetCellAttr(cx, cz) != 0) ++c;
    // A negative difference means the cell is higher than the actor. With the actor at -10 and the
    // ground at -40, d is -30: an upward limit of 30 allows it, 29 does not. The fraction is cut
    // off before comparing.
    const int32_t d = static_cast<int32_t>(stand - actor.mPos[1]);
    if ((d < 0 && -d > limitUp) || (d >= 0 && d > limitDown)) ++c;
    // Skills 13091 and 13092 create a new unit, so the standing test has no unit to name; skill
    // 955 tests the actor itself. The other skills skip this test.
    if ((skillId == 13091 || skillId == 13092) && gCanStandOnCell(nullptr, cx, cz) == 0) ++c;
    if (skillId == 955 && gCanStandOnCell(&actor, cx, cz) == 0) ++c;
    // Objects do not block here, only active units of object kind 0. The loop stops at the first,
    // so several units on the cell still count as one problem.
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mIsActive() && u.mObjectKind == 0 && u.mOccupiesCell(cx, cz)) {
            ++c;
            break;
        }
    }
    return c;
}

bool gHasPlacementTargetCell(const clsCharacter* unit, const uint8_t* skillRow) {
    if (unit == nullptr || unit->mRecord == nullptr || skillRow == nullptr) return false;
    const auto* row = reinterpret_cast<const stcMagicDatRow*>(skillRow);
    int32_t tower[kBattleUnitCount];
    // The number of carried units picks the reach: a unit carrying others uses the tower range, a
    // lone one the range byte of its record.
    const int32_t carried = unit->mCollectTower(tower);
    const int32_t range = carried > 0 ? gGetTowerAttackRange(carried, row) : unit->mRecord->classByte424;
    const int32_t shape = gGetMagicRangeShapeForUnit(*unit, row);
    const int32_t up = skillRow[kMagicDatHeightUp], down = skillRow[kMagicDatHeightDown];
    // Scans the square around the unit and lets the range shape cut it down; a range of 2 visits
    // 25 cells including the unit's own, which is skipped. The first cell without problems ends
    // the search.
    for (int32_t cz = unit->mCellZ - range; cz <= unit->mCellZ + range; ++cz) {
        for (int32_t cx = unit->mCellX - range; cx <= unit->mCellX + range; ++cx) {
            if ((cx == unit->mCellX && cz == unit->mCellZ) || !gIsCellOnMap(cx, cz)) continue;
            if (!gIsCellInRange(unit->mCellX, unit->mCellZ, cx, cz, range, shape)) continue;
            if (gPlacementProblemsWithin(*unit, 955, cx, cz, up, down) == 0) return true;
        }
    }
    return false;
}

// Being out of range takes precedence over cell problems; otherwise each skill has one text for a
// usable cell and one for a blocked cell.
uint32_t gPlacementHelpText(int32_t skillId, bool outOfRange, int32_t problems) {
    if (outOfRange) return 30058;
    const bool bad = problems != 0;
    switch (skillId) {
    case 955: return bad ? 30015 : 30032;
    case 960: return bad ? 30016 : 30033;
    case 10906: return bad ? 30014 : 30030;
    case 13091: return bad ? 30017 : 30070;
    case 13092: return bad ? 30013 : 30024;
    default: return 0;
    }
}

void gDrawPlacementHelp(int32_t skillId, bool outOfRange, int32_t problems) {
    const uint32_t text = gPlacementHelpText(skillId, outOfRange, problems);
    if (text != 0) gDrawHelpBar(gGetText(text), g_UiColorBase, 27, 40, 480);
}

// Handles one frame of choosing the cell. The area marking and help line are refreshed before
// input is looked at, so they follow the cursor even when nothing is pressed. A nonzero mMoveLock
// holds back the decision but not the drawing.
void gSelectPlacementCell(bool cannotStay, bool outOfRange) {
    clsCharacter* up = Acting();
    if (up == nullptr) return;
    clsCharacter& u = *up;
    const int32_t skillId = SkillId(u);
    const int32_t cx = gWorldToCell(g_Cursor.mPos[0]), cz = gWorldToCell(g_Cursor.mPos[2]);
    gMarkTargetArea(W().mAreaChoice + 1, W().mAreaFacing, cx, cz);
    const int32_t problems = gPlacementProblems(u, skillId, cx, cz);
    gDrawPlacementHelp(skillId, outOfRange, problems);
    if (!(NewPress(kConfirm) || MouseDown(kLeftButton)) || T().mMoveLock != 0) return;
    gDisableInputThisFrame();
    // Cursor and unit are centred before the checks, so a refused press snaps them too. The cell
    // was computed beforehand and stays the same.
    Snap(u, cx, cz);
    // Only skill 960 has this extra condition, since it moves the station and not a unit.
    const bool reachable = skillId != 960 || Station::clsStationUnit::mIsCellReachable(cx, cz);
    if (outOfRange || problems != 0 || cannotStay || !reachable) {
        gPlaySe(kSeRefused);
        return;
    }
    // Past this point nothing can refuse: the turn state, action count and SP are settled first,
    // and gExecutePlacementSkill repeats none of the checks.
    u.mTurnState = 2;
    u.mAddActionCount(1);
    PaySkill(u, skillId);
    gExecutePlacementSkill();
}

// Applies the effect on the cell under the cursor, which must still be where gSelectPlacementCell
// left it. Each case ends by setting the next battle phase.
void gExecutePlacementSkill() {
    clsCharacter* up = Acting();
    if (up == nullptr) return;
    clsCharacter& u = *up;
    const int32_t skillId = SkillId(u);
    for (int32_t f = 3900; f <= 3999; ++f) gClearGameFlag(f);
    gRegisterMagicInEncyclopedia(skillId);
    const int32_t cx = gWorldToCell(g_Cursor.mPos[0]), cz = gWorldToCell(g_Cursor.mPos[2]);
    const float px = Centre(cx), pz = Centre(cz);
    switch (skillId) {
    case 955: {
        // Sub-action 0 describes the whole group, with the acting unit first and the carried units
        // joined to it. Sub-actions 1 and up each hold one carried unit with the same target and
        // facing.
        stcBattleAction& lead = g_BattleSubActions[0];
        lead.mClear();
        lead.mAddActor(u.mUnitIndex);
        int32_t tower[kBattleUnitCount];
        int32_t n = gGetUnitTower(&u, tower);
        // A negative count is the bitwise complement of the real one: -3 becomes 2, and -1 becomes
        // 0.
        if (n < 0) n = ~n;
        // One record is taken by the lead, so the carried units are capped to what remains in the
        // array.
        if (n > kBattleSubActionCount - 1) n = kBattleSubActionCount - 1;
        for (int32_t i = 0; i < n; ++i) {
            lead.mAddActor(tower[i]);
            ++lead.mJoinCount;
        }
        // Sets one flag for the acting unit and one for each joined unit: with two joined, 3611,
        // 3612 and 3613.
        for (int32_t f = 3611; f <= 3611 + lead.mJoinCount; ++f) gSetGameFlag(f);
        lead.mTargetX = static_cast<int16_t>(px);
        lead.mTargetZ = static_cast<int16_t>(pz);
        lead.mSetFacing(u.mCellX, u.mCellZ, cx, cz);
        gStartScript(450, &lead);
        for (int32_t i = 0; i < n; ++i) {
            stcBattleAction& sub = g_BattleSubActions[i + 1];
            sub.mClear();
            sub.mTargetX = lead.mTargetX;
            sub.mTargetZ = lead.mTargetZ;
            sub.mFacing = lead.mFacing;
            sub.mAddActor(tower[i]);
            if (clsCharacter* s = gGetBattleUnit(tower[i])) {
                s->mResetMoveOrigin();
                gSetUnitCellFromPosition(s);
            }
            // The lead runs script 450 and the carried units 451, 452 and so on, each with its own
            // record. The records must stay untouched while these scripts use them.
            gStartScript(451 + static_cast<uint32_t>(i), &sub);
        }
        W().mSavedZoomBand = static_cast<int16_t>(gSetCameraZoomBand(1300, 15));
        gSetBattlePhaseClear(BATTLE_PHASE_SCRIPT_WAIT_9002);
        return;
    }
    case 960:
        Station::clsStationUnit::mMoveTo(cx, cz);
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        return;
    case 10906:
        // The position comes first because the unit's cell is derived from it. The unit's areas,
        // the cell occupancy and finally the other units are then refreshed from the new cell.
        u.mSetPosition(px, gGetCellStandHeight(cx, cz), pz);
        u.mResetMoveOrigin();
        gSetUnitCellFromPosition(&u);
        gRefreshUnitAreas(&u, true);
        gRebuildCellOccupancy();
        gRefreshAllUnits(0, true);
        gLearnMagicInBattle(1);
        gTeachMagicToAllies();
        PlacementQuad(kMoveQuad, u, 100, 0);
        gPlaySeRate(404, 35000);
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        return;
    case 13091:
    case 13092: {
        // The new unit takes the acting unit's level, or 1 if that unit has no record.
        const int32_t level = u.mRecord != nullptr ? u.mRecord->level : 1;
        const int32_t index = gSpawnEnemy(skillId == 13091 ? 5213 : 5215, 2, level, px, gGetStandHeight(px, pz), pz,
                                          SpawnFacing(), 0, false);
        SettleSpawned(index);
        // The unit is looked up again because the spawn may have given none; the effect is then
        // left out and the phase still ends.
        if (const clsCharacter* spawned = gGetBattleUnit(index)) PlacementQuad(kSpawnQuad, *spawned, 200, 2);
        gPlaySeRate(50, 35000);
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        return;
    }
    default: gSetBattlePhaseClear(BATTLE_PHASE_FIELD); return;
    }
}

// ---------------------------------------------------------------- revive

int64_t gReviveHp(int64_t hp, int64_t maxHp, int64_t percent) {
    // With a maximum of 250 and 30 percent, a character at 0 HP gets 75 and one at 80 keeps 80.
    // With a maximum of 3 and 10 percent the division gives 0, which is raised to 1.
    int64_t least = percent * maxHp / 100;
    if (least < 1) least = 1;
    return hp < least ? least : hp;
}

// Keeps roster order and stops at the roster count, the roster size or the caller's capacity,
// whichever comes first. Characters in life state 2 qualify unless their class family is 481 or
// their class group is 51.
int32_t gListReviveEntries(int16_t* out, int32_t capacity) {
    int32_t n = 0;
    for (int32_t i = 0; i < g_GameWork.rosterCount && i < kRosterSize && n < capacity; ++i) {
        const stcCharaRecord& r = g_GameWork.roster[i];
        if (gGetCharacterLifeState(&r) != 2 || r.classFamily == 481 || r.classGroup == 51) continue;
        out[n++] = static_cast<int16_t>(i);
    }
    return n;
}

// Handles one frame of the revive list. The entries are gathered anew each time, while the row and
// the first visible entry persist in g_TargetSelect. Both arguments are ignored, because no cell
// is being chosen.
void gSelectReviveTarget(bool, bool) {
    clsCharacter* up = Acting();
    if (up == nullptr) return;
    clsCharacter& u = *up;
    stcTargetSelectState& t = T();
    int16_t entries[kRosterSize];
    const int32_t n = gListReviveEntries(entries, kRosterSize);
    if (n > 0) {
        stcListCursor cursor{};
        gUpdateListCursor(&cursor, t.mReviveRow, t.mReviveTop, n, kReviveRows, 0);
        t.mReviveRow = cursor.mRow;
        t.mReviveTop = cursor.mTop;
    }
    bool clicked = false;
    const bool leftDown = MouseDown(kLeftButton);
    // Pointer position matters only when the mouse moved or was clicked, so a resting pointer does
    // not override the keys. A click counts as a decision only if it falls on a visible row.
    if (gCursorServices().mMouseMoved() || leftDown) {
        int32_t mx = 0, my = 0;
        gCursorServices().mMousePosition(&mx, &my);
        const int32_t rows = n < kReviveRows ? n : kReviveRows;
        for (int32_t i = 0; i < rows; ++i) {
            // Rows are 28 high and start 6 below the frame's top: row 0 covers y 73 to 100, row 1
            // y 101 to 128.
            if (mx < 594 || mx >= 896 || my < 73 + 28 * i || my >= 101 + 28 * i) continue;
            if (i != t.mReviveRow) gPlaySe(kSeCursor);
            t.mReviveRow = i;
            clicked = leftDown;
        }
    }
    // The wheel scrolls six entries, never past either end.
    if (MouseDown(kWheelUp)) t.mReviveTop = t.mReviveTop > kReviveRows ? t.mReviveTop - kReviveRows : 0;
    // With 15 entries the last page starts at 9, so scrolling from 6 stops at 9 and not at 12. The
    // highlighted row keeps its place on screen.
    if (MouseDown(kWheelDown)) {
        const int32_t last = n > kReviveRows ? n - kReviveRows : 0;
        t.mReviveTop = t.mReviveTop + kReviveRows < last ? t.mReviveTop + kReviveRows : last;
    }
    // Leaving costs nothing, as SP is paid only after a valid choice. The phase is popped, which
    // returns to the one that opened the list.
    if (NewPress(kCancel) || MouseDown(kRightButton)) {
        gDisableInputThisFrame();
        gPlaySe(kSeCancel);
        gPopBattlePhase();
        gSetDirectionInputMode(2);
        return;
    }
    gDrawHelpBar(gGetText(n == 0 ? 80563 : 80562), g_UiColorBase, 27, 40, 480);
    DrawReviveList(entries, n, t.mReviveRow, t.mReviveTop);
    if (!(NewPress(kConfirm) || clicked)) return;
    const int32_t chosen = t.mReviveTop + t.mReviveRow;
    // Entries of another origin are listed, in the second colour, but cannot be chosen. An empty
    // list also ends here.
    if (n == 0 || chosen < 0 || chosen >= n || g_GameWork.roster[entries[chosen]].origin != 0) {
        gPlaySe(kSeRefused);
        return;
    }
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive()) unit.mResetMoveOrigin();
    }
    const int32_t skillId = SkillId(u);
    PaySkill(u, skillId);
    stcCharaRecord& r = g_GameWork.roster[entries[chosen]];
    // All eight status slots are emptied before the recalculation, and the HP below is taken from
    // the maximum that this recalculation yields.
    for (int32_t k = 0; k < 8; ++k) {
        r.statusValue[k] = 0;
        r.statusTurns[k] = 0;
    }
    gRecalcCharacter(&r, 1, 0);
    const stcMagicDatRow* row = g_MagicDat.mFindRow(static_cast<uint16_t>(skillId));
    const int32_t level = u.mRecord != nullptr ? u.mRecord->mGetSkillLevel(static_cast<uint16_t>(skillId)) : 0;
    // The skill's power value serves as the percentage of maximum HP to restore.
    const int64_t p = gGetMagicPowerValue(u.mRecord, row, level);
    r.hp = gReviveHp(r.hp, r.stat[0], p);
    t.mSummonKind = 0;
    stcBattleAction& record = g_BattleSubActions[0];
    record.mClear();
    record.mAddActor(u.mUnitIndex);
    // The acting unit is its own target, since the revived character is a roster entry and not a
    // unit on the map.
    record.mAddTarget(0, u.mUnitIndex);
    record.mSkillId = static_cast<int16_t>(skillId);
    if (u.mRecord != nullptr) record.mResult[0] = u.mRecord->stat[0] > u.mRecord->stat[1] ? u.mRecord->stat[0] : u.mRecord->stat[1];
    record.mRuleWordA = 0;
    // Both flags stay set while the script runs; gBattlePhaseSkillEnd clears them.
    gSetGameFlag(2070);
    gSetGameFlag(3599);
    // A skill already in the encyclopedia plays script 12113212, with 2200000 as the fallback when
    // that cannot start. The first use plays 12013212 and registers the skill afterwards, so this
    // test must come before the registration.
    if (gIsMagicRegistered(skillId)) {
        if (gStartScript(12113212, &record) < 0) gStartScript(2200000, &record);
    } else {
        gStartScript(12013212, &record);
        gRegisterMagicInEncyclopedia(skillId);
    }
    // The returned zoom band is kept so that gBattlePhaseSkillEnd can restore it.
    W().mSavedZoomBand = static_cast<int16_t>(gSetCameraZoomBand(800, 15));
    gSetBattlePhaseClear(BATTLE_PHASE_EVENT_2001);
    gDisableInputThisFrame();
    gSetDirectionInputMode(1);
}

// ---------------------------------------------------------------- phases 2000 and 2001

void gBattlePhaseSummon() {
    // The phase is entered again each frame and does nothing until every script has ended. The
    // rest then runs once, because it ends by changing the phase.
    if (script.mIsAnyScriptRunning()) return;
    const clsCharacter* actor = Acting();
    const int32_t actorLevel = actor != nullptr && actor->mRecord != nullptr ? actor->mRecord->level : 1;
    // Takes 80 percent of the actor's level plus a random share, each part rounded down. At level
    // 50 a draw of 25 gives 40 + 12 = 52; at level 1 both parts are 0 and the minimum of 1
    // applies.
    int32_t level = actorLevel * 80 / 100 + gRand(40) * actorLevel / 100;
    if (level < 1) level = 1;
    // A kind outside 0 to 2 falls back to 0, which keeps the spawned id within 3610 to 3612.
    const int32_t kind = T().mSummonKind < 0 || T().mSummonKind > 2 ? 0 : T().mSummonKind;
    const float x = static_cast<float>(T().mSummonX), z = static_cast<float>(T().mSummonZ);
    // The height passed is only a placeholder; SettleSpawned sets the real one.
    const int32_t index = gSpawnEnemy(3610 + kind, 3, level, x, 0.0f, z, SpawnFacing(), 0, false);
    clsCharacter* unit = gGetBattleUnit(index);
    if (unit == nullptr) {
        // No free unit: a one-line message centred at y 246.
        gBattleNoticeHooks().mWindow(gGetText(80560), nullptr, -1, 246, -1, 90, 0, 10);
    } else {
        SettleSpawned(index);
        if (unit->mRecord != nullptr) {
            // Equipment, skills, magic and the situational bonus go in before the recalculation,
            // because HP and SP are then filled from the resulting maxima. The gauge is set last
            // so that it shows the full HP.
            gEquipGeneratedEnemy(unit->mRecord, 0);
            gGiveGeneratedEnemySkill(unit->mRecord, 60 + gRand(41));
            gGiveGeneratedEnemyMagic(unit->mRecord, 60 + gRand(41));
            unit->mSetWeaponLayers(false);
            unit->mBonusLevel = static_cast<int16_t>(gCalcSituationalBonus(unit));
            gRecalcCharacter(unit->mRecord, 1, 0);
            unit->mRecord->hp = unit->mRecord->stat[0];
            unit->mRecord->sp = unit->mRecord->stat[1];
            unit->mSetHpGauge(unit->mRecord->hp, 0);
            gCopyText(unit->mRecord->name, sizeof unit->mRecord->name, gGetText(80561));
        }
    }
    // This closing part also runs when no unit could be spawned, so the flags, the caption and the
    // input mode are reset either way.
    gStartScript(12000003, nullptr);
    gClearGameFlag(3599);
    gClearGameFlag(3605);
    W().captionText[0] = '\0';
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gSetDirectionInputMode(1);
}

// Closes what gSelectReviveTarget opened, once its script has ended: flags 3599 and 2070, the
// saved camera zoom and the direction input mode.
void gBattlePhaseSkillEnd() {
    if (script.mIsAnyScriptRunning()) return;
    gStartScript(12000003, nullptr);
    gClearGameFlag(3599);
    gClearGameFlag(2070);
    gSetCameraZoomBand(W().mSavedZoomBand, 15);
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gSetDirectionInputMode(1);
}
