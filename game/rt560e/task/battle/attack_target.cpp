/*
 * Runs the target choice for a plain attack, one frame per call, and turns the result into queued
 * battle actions. gBattlePhaseAttackTarget takes the list of the current link step from
 * g_BattleWork, moves the list cursor, stores the chosen unit in cursorUnit and draws list, range,
 * forecast and partners for it. The frame can end in Cancel, which pops the phase, or in Decide,
 * which fills the queue. mLinkCount ties the steps together: Decide raises it to 1 and pushes the
 * same phase again, and Cancel lowers it.
 */
#include "game/rt560e/task/battle/attack_target.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/action_queue.h"
#include "game/rt560e/game/battle/field/ai_choice.h"
#include "game/rt560e/game/battle/field/combat_helpers.h"
#include "game/rt560e/game/battle/field/forecasts.h"
#include "game/rt560e/game/battle/team_relations.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_recalc.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/range_overlay.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/choice_windows.h"
#include "game/rt560e/task/battle/command_menu.h"
#include "game/rt560e/task/battle/field_hud.h"

namespace {

constexpr int32_t kAttackDecide = 8, kAttackCancel = 7, kAttackForecastPage = 14;
constexpr uint32_t kAttackLeft = 1, kAttackRight = 0x400, kAttackWheelUp = 0x200000, kAttackWheelDown = 0x400000;
constexpr int32_t kAttackSeDecide = 1, kAttackSeCursor = 2, kAttackSeCancel = 3;
constexpr float kAttackGlideFrames = 5.0f;

bool AttackNewPress(int32_t b) { return gIsButtonPressed(b, 0) == 2; }
bool AttackMouse(uint32_t mask) { return gCursorServices().mMouseButtons(mask); }

int32_t AttackTruncate(float v) { return static_cast<int32_t>(v); }
// Cells are 12 units wide. The cast rounds towards zero, so a negative position is moved one cell
// down: -3 gives 0 and then -1, while 3 stays in cell 0.
int32_t AttackCell(float v) {
    const int32_t c = static_cast<int32_t>(v / 12.0f);
    return v < 0.0f ? c - 1 : c;
}

void GlideTo(const clsCharacter& u, float frames) {
    gCallMoveTo(&g_Cursor, u.mPos[0], u.mGroundY, u.mPos[2], frames);
    g_GameCamera.mSetTarget(u.mPos[0], u.mGroundY, u.mPos[2], frames);
}

// Must run before gPointTargetMarker in a frame: it clears the pulse colour left on the previous
// candidate, and the marker then colours the current one alone. Entries without a unit are
// skipped.
void ResetListedColours(int32_t step) {
    const stcBattleWork& w = g_BattleWork;
    const int32_t n = w.mAttackTargetCounts[step];
    for (int32_t i = 0; i < n && i < kBattleUnitCount; ++i)
        if (clsCharacter* t = gGetBattleUnit(w.mAttackTargets[step][i])) t->mResetColour(0);
}

int32_t TowerCount(const clsCharacter& u) {
    int32_t list[kBattleUnitCount];
    return gGetUnitTower(&u, list);
}

// The top of the objects on the unit's cell.
bool ObjectTopDiffers(const clsCharacter& t) {
    const float top = gGetUnitsTopHeight(t.mPos[0], t.mPos[2], -1);
    return AttackTruncate(top) != AttackTruncate(t.mPos[1] - t.mClassHeight);
}

// Looks for another active unit on the target's cell that is neither carried nor an object. A unit
// without a record passes the object test and counts as a fighter.
bool FighterOnCell(const clsCharacter& t) {
    for (const clsCharacter& u : g_BattleUnits) {
        if (&u == &t || !u.mIsActive() || u.mCarriedBy >= 0) continue;
        if (u.mRecord != nullptr && gIsObjectUnit(u.mRecord)) continue;
        if (u.mOccupiesCell(t.mCellX, t.mCellZ)) return true;
    }
    return false;
}

void DrawList(const clsCharacter& u, int32_t step, int32_t n, int32_t v) {
    const stcBattleWork& w = g_BattleWork;
    const stcChoiceWindowHooks& hooks = gChoiceWindowHooks();
    gDrawWindowFrame(514, 67, 35, 398, 28 * v + 12, 7);
    const bool mapType4 = g_GameWork.g_MapType == 4;
    for (int32_t k = 0; k < v; ++k) {
        const int32_t index = w.targetListTop + k;
        if (index < 0 || index >= n) continue;
        const clsCharacter* t = gGetBattleUnit(w.mAttackTargets[step][index]);
        if (t == nullptr || t->mRecord == nullptr) continue;
        const stcCharaRecord& r = *t->mRecord;
        const bool own = t->mSide == u.mSide;
        const bool object = gIsObjectUnit(&r);
        int32_t style = own ? 2 : 0;
        char name[128];
        std::snprintf(name, sizeof name, "%s", r.name);
        // An object on another side gets its level added to the name; on map type 4 this holds for
        // side 2 alone. pileLevel counts from zero, so 0 is shown as 1.
        const bool objectName = !own && object && (!mapType4 || t->mSide == 2);
        if (mapType4 && !object && t->mSide == 2) style = 2;
        if (objectName) {
            char level[64];
            const char* format = gGetText(60125);
            gFormatMessageV(level, sizeof level, format != nullptr ? format : "%d", t->mPlacement.pileLevel + 1);
            std::snprintf(name, sizeof name, "%s%s", r.name, level);
        }
        const bool cursorRow = k == w.targetListCursor;
        hooks.mNameWithPortrait(524, 73 + 28 * k, 20, name, r.classId, r.variant, cursorRow ? 3 : style, 0);
    }
    gDrawCursorArrow(524, 73 + 28 * w.targetListCursor, 10, 1);
    hooks.mScrollArrows(514, 67, 398, 28 * v + 12, w.targetListTop, v, n);
}

// Takes candidates from gFindTeamAttackPartners, then drops the whole set if target, height, load
// or distance rules a team attack out. It passes cursorUnit, so the current target must be stored
// there first.
void DrawPartners(clsCharacter& u, clsCharacter& t) {
    int16_t list[3] = {-1, -1, -1};
    int32_t s = gFindTeamAttackPartners(u, list, u.mTurnTarget, g_BattleWork.cursorUnit);
    const bool object = t.mRecord != nullptr && gIsObjectUnit(t.mRecord);
    if (object && (FighterOnCell(t) || ObjectTopDiffers(t))) s = 0;
    // The height difference is cut to a whole number, so 12.9 passes as 12 and 13 does not. A unit
    // carrying another gets no partners either.
    if (std::abs(AttackTruncate(u.mPos[1] - t.mPos[1])) >= 13 || u.mCarrying >= 0) s = 0;
    if (s == 0 || !gUnitsWithinDistance(u, t, 1)) return;
    int16_t shown[3];
    int32_t j = 0;
    for (int32_t i = 0; i < s; ++i) {
        const clsCharacter* p = gGetBattleUnit(list[i]);
        // Partners standing in the target's cell are left out and the rest packed to the front.
        // Entries of shown from j on stay unset, and the window height follows j: two partners
        // give 104.
        if (p != nullptr && !p->mOccupiesCell(t.mCellX, t.mCellZ)) shown[j++] = list[i];
    }
    if (j == 0) return;
    gDrawWindowFrameSkin3(48, 143, 35, 356, 28 * j + 48, 6);
    gDrawText(58, 149, 20, g_UiColorBase, gGetText(10318), 0, 0);
    gDrawWindowPanelSkin3(48, 177, 35, 356);
    for (int32_t i = 0; i < j; ++i) {
        const clsCharacter* p = gGetBattleUnit(shown[i]);
        if (p == nullptr || p->mRecord == nullptr) continue;
        gDrawText(58, 185 + 28 * i, 20, g_UiColorBase, p->mRecord->name, 0, 0);
        char chance[64];
        const char* percent = gGetText(80467);
        std::snprintf(chance, sizeof chance, "%3d%s", gCalcTeamUpChance(g_BattleWork.activeUnit, shown[i]),
                      percent != nullptr ? percent : "");
        gDrawText(298, 185 + 28 * i, 20, g_UiColorBase, chance, 0, 0);
    }
}

// Goes back one step. For a linked unit past its first choice, the pop uncovers the first target
// phase, which still needs its markers. Otherwise the choice is over, so the markers are hidden
// and the camera glides back to the unit.
void Cancel(clsCharacter& u, clsCharacter* t) {
    stcBattleWork& w = g_BattleWork;
    gDisableInputThisFrame();
    g_Cursor.mDragging = 0;
    gPlaySe(kAttackSeCancel);
    if (u.mCanUseLinkAction() && w.mLinkCount > 0 && w.mAttackTargetCounts[0] > 0) {
        // Decide may have queued several actions for the first step, one per attack, so removal
        // repeats until nothing is left under this unit's key.
        while (gRemoveActionByKey(u.mUnitIndex)) {
        }
        --w.mLinkCount;
    } else {
        g_Cursor.mStopWalking();
        if (t != nullptr) t->mResetColour(0);
        gHideTargetMarkers(kSubCursorCount);
        g_Cursor.mShow(0);
        GlideTo(u, kAttackGlideFrames);
    }
    gPopBattlePhase();
}

int32_t Decide(clsCharacter& u, clsCharacter& t) {
    stcBattleWork& w = g_BattleWork;
    const int32_t step = w.mLinkCount;
    const bool link = u.mCanUseLinkAction();
    gDisableInputThisFrame();
    g_Cursor.mDragging = 0;
    gPlaySe(kAttackSeDecide);
    t.mResetColour(0);
    // The first choice of a linked unit leaves the turn state alone, since Cancel can still take
    // the queued attack back. If no second choice follows, the state is set further down.
    if (!(link && step == 0)) {
        if (u.mTurnState == 1) u.mTurnMark = 1;
        u.mTurnState = 1;
    }
    const int32_t facing = gGetFacingAngle(AttackTruncate(t.mPos[0]), AttackTruncate(t.mPos[2]),
                                           AttackTruncate(u.mPos[0]), AttackTruncate(u.mPos[2]));
    const int32_t attacks = u.mGetAttackCount(0);
    for (int32_t k = 0; k < attacks; ++k) {
        stcBattleAction* a = gNextActionSlot();
        if (a == nullptr) continue;
        a->mClear();
        a->mAddActor(w.activeUnit);
        a->mAddTarget(0, w.cursorUnit);
        a->mSetSkill(0, -1);
        // The centre of the target's cell: cell 3 gives 12 * 3 + 6 = 42.
        a->mTargetX = static_cast<int16_t>(12 * t.mCellX + 6);
        a->mTargetZ = static_cast<int16_t>(12 * t.mCellZ + 6);
        if (link && step >= 1) a->mUseSubWeapon = 1;
        a->mSetWeaponSlot(step);
        a->mFacing = static_cast<int16_t>(facing);
        u.mTurnTo(facing);
        u.mAttackTargetCell[0] = t.mCellX;
        u.mAttackTargetCell[1] = t.mCellZ;
        gAppendActionSlot();
    }
    if (link && step >= 1) {
        u.mLinkedAttackSwitch = 1;
        u.mLinkedStartCell[0] = static_cast<int16_t>(AttackCell(u.mPos[0]));
        u.mLinkedStartCell[1] = static_cast<int16_t>(AttackCell(u.mPos[2]));
    } else {
        u.mAttackStartCell[0] = static_cast<int16_t>(AttackCell(u.mPos[0]));
        u.mAttackStartCell[1] = static_cast<int16_t>(AttackCell(u.mPos[2]));
    }
    // With mLinkCount at 1 the pushed phase reads the second list. lookUnit at -1 matches no unit,
    // so cursor and camera glide to the first candidate even if it is the one just chosen. The
    // action is not spent yet.
    if (link && step == 0 && w.mAttackTargetCounts[1] > 0) {
        w.mLinkCount = 1;
        gPushBattlePhase(BATTLE_PHASE_ATTACK_TARGET);
        w.lookUnit = -1;
        return 255;
    }
    if (link && step == 0) u.mTurnState = 1;
    gHideTargetMarkers(kSubCursorCount);
    u.mAddActionCount(-1);
    g_Cursor.mStopWalking();
    GlideTo(u, kAttackGlideFrames);
    g_Cursor.mShow(0);
    gSetDirectionInputMode(1);
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    return 0;
}

}  // namespace

// Moves the list by a page and stops at its ends. With 20 entries and 6 rows, going down takes the
// top from 6 to 12 and then to 14, where the last six show; going up from 4 gives 0. A list
// shorter than a page stays at 0.
int32_t gListWheelTop(int32_t top, int32_t n, int32_t rows, bool down) {
    if (!down) return top - rows < 0 ? 0 : top - rows;
    const int32_t visible = n < rows ? n : rows;
    top += rows;
    if (top + rows >= n) top = n - visible;
    return top < 0 ? 0 : top;
}

// Falls from 30 at counter 0 to 0 at 30 and climbs back by 60. The cast comes before the
// subtraction so that abs gets a negative number for low counters.
int32_t gTargetPulse() { return std::abs(static_cast<int32_t>(g_PlayTime.mFrameInSecond % 61) - 30); }

void gHideTargetMarkers(int32_t count) {
    for (int32_t i = 0; i < count && i < kSubCursorCount; ++i) g_SubCursors[i].mSetVisibleQuiet(0);
}

// Uses marker 0 alone. At pulse 30 the marker is offset by 6 and the colour is 218, 68, 68; at
// pulse 0 there is no offset and the colour is an even 128.
void gPointTargetMarker(clsCharacter& unit) {
    const int32_t a = gTargetPulse();
    clsCursor& marker = g_SubCursors[0];
    marker.mActive = 1;
    marker.mSetVisibleQuiet(1);
    marker.mResetColour(0);
    marker.mSetPosition(unit.mPos[0], unit.mGroundY - static_cast<float>(a) / 5.0f, unit.mPos[2]);
    unit.mSetColour(128 + 3 * a, 128 - 2 * a, 128 - 2 * a, 128, 0);
}

// Picks one of three sources: the tower count, the equipped entry of the link step, or the class
// value. lineOnly is written on all paths and must not be null.
int32_t gAttackTargetRange(const clsCharacter& u, int32_t step, bool* lineOnly) {
    const stcCharaRecord* r = u.mRecord;
    const int32_t tower = TowerCount(u);
    int32_t range;
    bool line = false;
    if (tower > 0) {
        range = gGetTowerAttackRange(tower, nullptr);
    } else {
        const int32_t s862 = gSumAdjacentAllyPassiveValue(&u, 862);
        if (u.mCanUseLinkAction() && r != nullptr && step >= 0 && step < 2) {
            const stcItemWork& entry = r->equip[step];
            range = gItemRangeByte(entry);
            // The passive number is built from the weapon kind, so kind 5 looks up passive 45. An
            // empty slot gets neither this bonus nor the one from allies.
            if (entry.itemId != 0) range += r->mGetPassiveSkillValue(entry.kind + 40) + s862;
            if (step >= 1) line = entry.kind == 5 && !gHasPassiveSkill(r, 829);
        } else {
            range = (r != nullptr ? r->classByte424 : 0) + s862;
        }
        if (!u.mCanUseLinkAction()) line = gUnitHasLineWeapon(u);
    }
    *lineOnly = line;
    return range < 1 ? 1 : (range > 9 ? 9 : range);
}

int32_t gBattlePhaseAttackTarget() {
    stcBattleWork& w = g_BattleWork;
    clsCharacter* up = gGetBattleUnit(w.activeUnit);
    const int32_t step = w.mLinkCount < 0 ? 0 : (w.mLinkCount > 1 ? 1 : w.mLinkCount);
    const int32_t n = up != nullptr ? w.mAttackTargetCounts[step] : 0;
    if (up == nullptr || n <= 0) {
        gPopBattlePhase();
        return 0;
    }
    clsCharacter& u = *up;
    const stcChoiceWindowHooks& hooks = gChoiceWindowHooks();
    // An open popup stops list movement, cancel and decide, while the drawing goes on.
    const bool held = gCursorServices().mOpenPopups() > 0;
    hooks.mTopHelpBar(gGetText(30021), g_UiColorBase);
    gReadCameraRotateInput();

    const int32_t v = n < kAttackTargetRows ? n : kAttackTargetRows;
    bool decide = false;
    if (!held) {
        stcListCursor cursor{};
        gUpdateListCursor(&cursor, w.targetListCursor, w.targetListTop, n, kAttackTargetRows, 0);
        w.targetListCursor = cursor.mRow;
        w.targetListTop = cursor.mTop;
        decide = AttackNewPress(kAttackDecide);
        const bool left = AttackMouse(kAttackLeft);
        // The pointer takes the list cursor after a move or a click; at rest it would otherwise
        // override the buttons. Row 0 covers y 73 to 100, and a click on a row also decides.
        if (gCursorServices().mMouseMoved() || left) {
            int32_t mx = 0, my = 0;
            gCursorServices().mMousePosition(&mx, &my);
            for (int32_t i = 0; i < v; ++i) {
                if (mx < 514 || mx >= 912 || my < 73 + 28 * i || my >= 101 + 28 * i) continue;
                if (i != w.targetListCursor) gPlaySe(kAttackSeCursor);
                w.targetListCursor = i;
                if (left) decide = true;
                break;
            }
        }
        if (AttackMouse(kAttackWheelUp)) w.targetListTop = gListWheelTop(w.targetListTop, n, kAttackTargetRows, false);
        if (AttackMouse(kAttackWheelDown)) w.targetListTop = gListWheelTop(w.targetListTop, n, kAttackTargetRows, true);
    }
    // Cursor and top are shared by both link steps. Row 5 and top 2, left by a list of eight, do
    // not fit a list of two: the row is set to 0 first, because the test of the top adds it, and
    // then the top becomes 0.
    if (w.targetListCursor < 0 || w.targetListCursor >= v) w.targetListCursor = 0;
    if (w.targetListTop < 0 || w.targetListTop + w.targetListCursor >= n) w.targetListTop = 0;

    const int32_t targetIndex = w.mAttackTargets[step][w.targetListCursor + w.targetListTop];
    clsCharacter* tp = gGetBattleUnit(targetIndex);
    if (tp == nullptr) {
        gPopBattlePhase();
        return 0;
    }
    clsCharacter& t = *tp;
    // Glides on a change of target; without this test the glide would be started again in every
    // frame.
    if (targetIndex != w.lookUnit) {
        w.lookUnit = static_cast<int16_t>(targetIndex);
        GlideTo(t, kAttackGlideFrames);
    }

    DrawList(u, step, n, v);
    ResetListedColours(step);
    // DrawPartners and Decide read cursorUnit, so it is set before either runs.
    w.cursorUnit = targetIndex;
    gBattleTaskHooks().mDrawUnitSummary(48, 321, targetIndex, 0);
    hooks.mUnitCommitteeIcons(48 + 48, 281, &t);
    if (t.mSide == u.mSide) {
        gDrawWindowFrame(514, 28 * v + 79, 35, 398, 40, 7);
        gDrawText(524, 28 * v + 85, 20, g_UiColorRed, gGetText(10317), 0, 0);
    }
    gPointTargetMarker(t);

    bool lineOnly = false;
    const int32_t range = gAttackTargetRange(u, step, &lineOnly);
    gClearRangeOverlay();
    gMarkSelectableCells(u, range, lineOnly, 3, 0);

    const int32_t targets[1] = {targetIndex};
    (void)kAttackForecastPage;
    hooks.mAttackForecast(48, 67, &u, targets, 1);
    gDrawActionQueueStrip(-50, 10, 0);
    DrawPartners(u, t);

    if (held) return 0;
    // Cancel is tested first, so it wins if both come in one frame.
    if (AttackNewPress(kAttackCancel) || AttackMouse(kAttackRight)) {
        Cancel(u, &t);
        return 0;
    }
    if (decide || hooks.mMouseOverCursorCell()) return Decide(u, t);
    return 0;
}
