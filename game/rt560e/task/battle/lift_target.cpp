/*
 * Runs two battle phases: choosing a unit to lift, and choosing which member of a tower throws.
 * gLiftTargetList either shows the candidates prepared in g_BattleWork or, when the unit already
 * carries one, only lets the player look around; a confirmed candidate goes to gLiftUnitOnto,
 * which moves it and rebuilds what depends on unit positions. gTowerThrowChoice steps
 * g_TowerChoice through the tower list, stores the thrower in g_BattleWork and pushes the throw
 * phase. Both draw before they read decide and cancel, and an open popup blocks those inputs.
 */
#include "game/rt560e/task/battle/lift_target.h"

#include <cstdio>
#include <cstring>

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/bonus_gauge.h"
#include "game/rt560e/game/battle/field/combat_helpers.h"
#include "game/rt560e/game/battle/field/geo_blocks.h"
#include "game/rt560e/game/battle/field/unit_turn_marks.h"
#include "game/rt560e/game/battle/team_relations.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/battle_cell_units.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/survival_units.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/character/unit/magic_borrowing.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/character/unit/unit_refresh.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_input.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/range_overlay.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/attack_target.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/battle_notices.h"
#include "game/rt560e/task/battle/choice_windows.h"
#include "game/rt560e/task/battle/command_menu.h"
#include "game/rt560e/task/battle/field_hud.h"
#include "game/rt560e/task/battle/throw_target.h"

// An index into mTowerList that outlives a single call. It may not fit a tower of another size, so
// gTowerThrowChoice checks it before use.
int16_t g_TowerChoice = 0;

namespace {

constexpr int32_t kLiftDecide = 8, kLiftCancel = 7;
constexpr int32_t kTowerNextButton = 5, kTowerNextHeld = 3, kTowerPreviousHeld = 1;
constexpr uint32_t kLiftLeft = 1, kLiftRight = 0x400, kLiftWheelUp = 0x200000, kLiftWheelDown = 0x400000;
constexpr int32_t kLiftSeDecide = 1, kLiftSeCursor = 2, kLiftSeCancel = 3, kLiftSeRefused = 4, kLiftSeLift = 31;
constexpr float kLiftGlide = 5.0f;
constexpr int32_t kListX = 514, kListY = 72, kListWidth = 398, kListRowX = 524;
constexpr int32_t kLiftRowHeight = 28;
constexpr int32_t kRefusalFrames = 90, kSpentFrames = 150;
constexpr int32_t kEnglish = 0, kFrench = 2, kKorean = 3;
constexpr int32_t kTowerButtonIcon = 5;

// Only the state 2 counts as a new press; LiftHeld below accepts any state but 0, so it is also
// true on the frame of the press.
bool LiftNewPress(int32_t b) { return gIsButtonPressed(b, 0) == 2; }
bool LiftHeld(int32_t b) { return gIsButtonPressed(b, 0) != 0; }
bool LiftMouse(uint32_t mask) { return gCursorServices().mMouseButtons(mask); }
bool LiftPopupShown() { return gCursorServices().mOpenPopups() > 0; }
// Falls back to English when there is no language info, so window widths always have a case to
// use.
uint32_t LiftLanguage() {
    const stcLanguageInfo* info = gGetLanguageInfo();
    return info != nullptr ? info->mTextLanguage : kEnglish;
}
// Replaces a missing text by an empty one, because the results are passed on as format strings and
// as %s arguments.
const char* LiftText(uint32_t id) {
    const char* t = gGetText(id);
    return t != nullptr ? t : "";
}

// Cursor and camera get the same target and the same glide value, so they travel together.
void GlideOnto(const clsCharacter& u) {
    gCallMoveTo(&g_Cursor, u.mPos[0], u.mGroundY, u.mPos[2], kLiftGlide);
    g_GameCamera.mSetTarget(u.mPos[0], u.mGroundY, u.mPos[2], kLiftGlide);
}

void RedMessage(uint32_t line1, uint32_t line2, int32_t frames) {
    static const int32_t kRed[4] = {128, 40, 40, 128};
    gChoiceWindowHooks().mMessageWindow(-1, -1, -1, 2, frames, kRed, LiftText(line1), LiftText(line2), 0);
    gPlaySe(kLiftSeRefused);
}

// Cancel of both phases: back to the command menu, or to the field when the
// shortcut opened the phase.
void LeavePhase() {
    stcBattleWork& w = g_BattleWork;
    if (w.mShortcutKind == -1) {
        gPopBattlePhase();
    } else {
        gSetDirectionInputMode(1);
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    }
}

// The cursor candidate's marker and colour pulse.
void PointCandidate(clsCharacter& c) {
    const int32_t t = gTargetPulse();
    clsCursor& marker = g_SubCursors[0];
    marker.mActive = 1;
    marker.mSetVisibleQuiet(1);
    marker.mResetColour(0);
    // Up is the negative y direction. At a pulse of 10 the marker stands 10 / 5 + 2 = 4 above the
    // ground, and the unit's colour becomes 158, 108, 108.
    marker.mSetPosition(c.mPos[0], c.mGroundY - static_cast<float>(t) / 5.0f - 2.0f, c.mPos[2]);
    c.mSetColour(128 + 3 * t, 128 - 2 * t, 128 - 2 * t, 128, 0);
}

// The name a candidate is listed with: its character's name, and for an
// object unit of another side its level after it.
void CandidateName(const clsCharacter& u, const clsCharacter& c, char* out, size_t size) {
    out[0] = '\0';
    if (c.mRecord == nullptr) return;
    // The name is cut at 126 bytes. With at most 63 bytes of level text and the terminator this
    // comes to 190, which fits the 192 byte buffer of LiftList.
    std::snprintf(out, size, "%.126s", c.mRecord->name);
    if (c.mSide == u.mSide || !gIsObjectUnit(c.mRecord)) return;
    char level[64];
    // mObjectPose counts from 0, so a pose of 0 is shown as level 1.
    gFormatMessageV(level, sizeof level, LiftText(60125), static_cast<int32_t>(c.mObjectPose) + 1);
    const size_t used = std::strlen(out);
    std::snprintf(out + used, size - used, "%s", level);
}

// Placed under the list, so it needs the number of rows shown. The right edge stays at 912 in each
// language and the width moves the left one: 284 in English gives x = 628.
void DrawInfoWindow(const clsCharacter& u, int32_t rows) {
    const uint32_t lang = LiftLanguage();
    const int32_t width = lang == kEnglish ? 284 : lang == kKorean ? 260 : 236;
    const int32_t x = 912 - width, y = rows * kLiftRowHeight + 82;
    gDrawWindowFrame(x, y, 35, width, 96, 7);
    char value[64];
    const int32_t reach = u.mGetThrowReach();
    // Heights grow towards negative y, so the sign is turned for display: a stand height of -24 is
    // shown as 24.
    const int32_t height = -static_cast<int32_t>(gGetCellStandHeight(u.mCellX, u.mCellZ));
    gFormatMessageV(value, sizeof value, "%3d%s", height, LiftText(600006));
    gDrawText(x + 10, y + 6, 20, g_UiColorBase, LiftText(60357), 0, 0);
    gDrawText(902 - gGetTextWidth(value, 1.0f), y + 6, 20, g_UiColorBase, value, 0, 0);
    gFormatMessageV(value, sizeof value, "%s%2d%s", LiftText(600003), reach, LiftText(600006));
    gDrawText(x + 10, y + 34, 20, g_UiColorBase, LiftText(60373), 0, 0);
    gDrawText(902 - gGetTextWidth(value, 1.0f), y + 34, 20, g_UiColorBase, value, 0, 0);
    gFormatMessageV(value, sizeof value, "%s%2d%s", LiftText(600004), reach, LiftText(600006));
    gDrawText(x + 10, y + 62, 20, g_UiColorBase, LiftText(60294), 0, 0);
    gDrawText(902 - gGetTextWidth(value, 1.0f), y + 62, 20, g_UiColorBase, value, 0, 0);
}

// The list mode of phase 130: cursor, pointer, wheel, the window and the
// cursor candidate's summary and marker. True when the pointer decided.
bool LiftList(clsCharacter& u) {
    // Needs at least one candidate, as the chosen index is read without a further test;
    // gLiftTargetList closes the phase on an empty list. The row is relative to the top line
    // shown, so the candidate index is always mLiftListFirst + mLiftListRow.
    stcBattleWork& w = g_BattleWork;
    stcBattleMenuWork& m = g_BattleMenuWork;
    const stcChoiceWindowHooks& hooks = gChoiceWindowHooks();
    const int32_t n = w.mLiftCandidateCount;
    const int32_t rows = n < kLiftListRows ? n : kLiftListRows;
    const bool popup = LiftPopupShown();
    hooks.mTopHelpBar(LiftText(30021), g_UiColorBase);
    if (!popup) {
        stcListCursor c{};
        // The buttons are handled before the pointer, so a pointer movement in the same call has
        // the last word on the row.
        gUpdateListCursor(&c, m.mLiftListRow, m.mLiftListFirst, n, kLiftListRows, 1);
        m.mLiftListRow = c.mRow;
        m.mLiftListFirst = c.mTop;
    }
    bool decide = false;
    const stcCursorServices& mouse = gCursorServices();
    if (!popup) {
        int32_t mx = 0, my = 0;
        mouse.mMousePosition(&mx, &my);
        const bool left = LiftMouse(kLiftLeft);
        for (int32_t i = 0; i < rows; ++i) {
            const int32_t top = kListY + 6 + kLiftRowHeight * i;
            // The lower bound is inclusive and the upper one exclusive, so a pointer on the border
            // between two rows belongs to just one.
            if (mx < kListX || mx >= kListX + kListWidth || my < top || my >= top + kLiftRowHeight) continue;
            // A resting pointer does not take the row; otherwise it would undo each move made with
            // the buttons.
            if ((mouse.mMouseMoved() || left) && i != m.mLiftListRow) {
                gPlaySe(kLiftSeCursor);
                m.mLiftListRow = i;
            }
            if (left) decide = true;
            break;
        }
        if (LiftMouse(kLiftWheelUp)) m.mLiftListFirst = gListWheelTop(m.mLiftListFirst, n, rows, false);
        if (LiftMouse(kLiftWheelDown)) m.mLiftListFirst = gListWheelTop(m.mLiftListFirst, n, rows, true);
    }
    // Brings both values back into range before they index the candidates, for instance after the
    // list became shorter. With 12 candidates and 8 rows the top may be 0 to 4; a top of 5 would
    // read past the end and returns to 0.
    if (m.mLiftListRow < 0 || m.mLiftListRow >= rows) m.mLiftListRow = 0;
    if (m.mLiftListFirst < 0 || m.mLiftListFirst + rows > n) m.mLiftListFirst = 0;

    gDrawWindowFrame(kListX, kListY, 35, kListWidth, rows * kLiftRowHeight + 12, 7);
    for (int32_t k = 0; k < rows; ++k) {
        const int32_t index = m.mLiftListFirst + k;
        const clsCharacter* c = gGetBattleUnit(w.mLiftCandidates[index]);
        if (c == nullptr || c->mRecord == nullptr) continue;
        char name[192];
        CandidateName(u, *c, name, sizeof name);
        // The cursor row's style wins over the one for flagged candidates, so a candidate that
        // will be refused still shows the cursor.
        const int32_t style = k == m.mLiftListRow ? 3 : (w.mLiftObjectFlags[index] != 0 ? -1 : 0);
        hooks.mNameWithPortrait(kListRowX, kListY + 6 + kLiftRowHeight * k, 20, name, c->mRecord->classId,
                                c->mRecord->variant, style, 0);
    }
    gDrawCursorArrow(kListRowX, kListY + 6 + kLiftRowHeight * m.mLiftListRow, 10, 1);

    // All candidates lose their tint first; without this the one the cursor just left would keep
    // the pulse colour.
    for (int32_t i = 0; i < n; ++i)
        if (clsCharacter* c = gGetBattleUnit(w.mLiftCandidates[i])) c->mResetColour(0);
    const int32_t chosen = w.mLiftCandidates[m.mLiftListFirst + m.mLiftListRow];
    clsCharacter* c = gGetBattleUnit(chosen);
    w.cursorUnit = chosen;
    gBattleTaskHooks().mDrawUnitSummary(48, 321, chosen, 0);
    if (c != nullptr) {
        hooks.mUnitCommitteeIcons(48 + 48, 281, c);
        // Glides only when the choice changes. Doing it on each call would keep pulling the camera
        // back to the unit.
        if (chosen != w.mPreviewUnit) {
            w.mPreviewUnit = chosen;
            GlideOnto(*c);
        }
        PointCandidate(*c);
    }
    gClearRangeOverlay();
    gMarkSelectableCells(u, 1, false, 3, 0);
    DrawInfoWindow(u, rows);
    return decide;
}

}  // namespace

// The last entry of the tower list is not a choice, so choices run from 0 to count - 2. With count
// = 4 the order is 0, 1, 2 and back to 0; with two entries or fewer the result is 0.
int32_t gNextTowerChoice(int32_t choice, int32_t count) {
    const int32_t last = count - 2;
    if (last <= 0) return 0;
    return choice >= last ? 0 : choice + 1;
}

// The same ring backwards: with count = 4, choice 0 goes to 2 and 2 goes to 1.
int32_t gPreviousTowerChoice(int32_t choice, int32_t count) {
    const int32_t last = count - 2;
    if (last <= 0) return 0;
    return choice <= 0 ? last : choice - 1;
}

// Makes u carry c. The steps depend on their order: the old position is saved before it is
// overwritten, the turn uses the cells from before the move, and the grids are rebuilt only after
// c has its new place. The caller checks that u has its hands free.
void gLiftUnitOnto(clsCharacter& u, clsCharacter& c) {
    c.mResetColour(0);
    if (u.mRecord != nullptr) gPlayVoiceKind5(u.mGetModelNumber(), u.mRecord->variant, 128, -1);
    gPlaySe(kLiftSeLift);
    // Kept before c takes over u's x and z below, as the old place would be lost otherwise.
    std::memcpy(c.mSavedPos, c.mPos, sizeof c.mSavedPos);
    u.mAddActionCount(1);
    u.mActionState = 1;
    u.mTurnTo(gGetFacingAngle(c.mCellX, c.mCellZ, u.mCellX, u.mCellZ));
    u.mLiftUnit(&c);
    uint8_t* lift = gUnitTurnMarks(c.mUnitIndex).mLiftBytes;
    // The current lift byte moves to the second place and the first is cleared, so the earlier
    // value survives one lift.
    lift[1] = lift[0];
    lift[0] = 0;
    c.mPos[0] = u.mPos[0];
    c.mPos[2] = u.mPos[2];

    if (gSurvivalIsGoalUnit(u.mUnitIndex)) {
        // The floor bonus is computed first because the crew announcement takes it as input; the
        // notices cover the sum of both.
        const int32_t f = gSurvivalFloorBonus(gSurvivalFloorsCleared(), 0);
        gShowUnlockNotices(f + gSurvivalAnnounceCrew(f));
        gSetBattlePhaseClear(BATTLE_PHASE_END_1006);
        gBattleEnd();
    } else {
        // The field phase lies at the bottom and the wait on top, so control returns to the player
        // after the units have settled.
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        gPushBattlePhase(BATTLE_PHASE_WAIT_UNITS);
    }

    gBuildCellHeightGrid(true);
    // The carried unit stands on top of the carrier, and up is negative: a carrier at y = -24 with
    // a class height of 16 puts it at -40.
    c.mPos[1] = c.mGroundY = u.mPos[1] - u.mClassHeight;
    // The cell is derived from the new position and has to be right before the occupancy and the
    // groups are built from the units.
    gSetUnitCellFromPosition(&c);
    gBuildReachCountGrids();
    gRebuildCellOccupancy();
    gGeoBuildGroups();
    gRefreshAllUnits(0, true);
    gLearnMagicInBattle(1);
    gTeachMagicToAllies();
    gSetDirectionInputMode(1);
}

void gLiftTargetList() {
    stcBattleWork& w = g_BattleWork;
    clsCharacter* up = gGetBattleUnit(w.activeUnit);
    gReadCameraRotateInput();
    if (up == nullptr) {
        gPopBattlePhase();
        return;
    }
    clsCharacter& u = *up;
    // A unit that already carries something gets no list. It can move the cursor and cancel, but
    // decide is ignored further down.
    const bool listing = u.mCarrying < 0;
    if (listing && w.mLiftCandidateCount <= 0) {
        gPopBattlePhase();
        return;
    }
    bool pointerDecide = false;
    if (listing) {
        pointerDecide = LiftList(u);
    } else {
        if (!LiftPopupShown()) gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
        gMarkUnitFrontCells(&u);
        gBattleTaskHooks().mDrawUnitSummary(48, 321, w.cursorUnit, 0);
        if (clsCharacter* c = gGetBattleUnit(w.cursorUnit)) gChoiceWindowHooks().mUnitCommitteeIcons(48 + 48, 281, c);
    }
    // Tested after the drawing, so the list and windows stay visible behind a popup.
    if (LiftPopupShown()) return;

    if (LiftNewPress(kLiftCancel) || LiftMouse(kLiftRight)) {
        gDisableInputThisFrame();
        gPlaySe(kLiftSeCancel);
        gHideTargetMarkers(8);
        g_Cursor.mShow(0);
        GlideOnto(u);
        // The pointed unit may still carry the pulse colour from LiftList, so it is reset before
        // the phase is left.
        if (clsCharacter* c = gGetBattleUnit(w.cursorUnit)) c->mResetColour(0);
        LeavePhase();
        return;
    }
    if (!listing || !(LiftNewPress(kLiftDecide) || pointerDecide)) return;
    gDisableInputThisFrame();
    const stcBattleMenuWork& m = g_BattleMenuWork;
    // LiftList has clamped both values in this same call, so the index lies within the candidate
    // list.
    const int32_t index = m.mLiftListFirst + m.mLiftListRow;
    clsCharacter* c = gGetBattleUnit(w.mLiftCandidates[index]);
    if (c == nullptr) return;
    // Flag 0 allows the lift. Flags 1 and 2 refuse it with the same first line and a different
    // reason in the second, and the list stays open.
    switch (w.mLiftObjectFlags[index]) {
    case 0:
        gHideTargetMarkers(1);
        GlideOnto(u);
        g_Cursor.mShow(0);
        if (u.mCarrying < 0) gLiftUnitOnto(u, *c);
        break;
    case 1: RedMessage(20294, 20422, kRefusalFrames); break;
    case 2: RedMessage(20294, 20115, kRefusalFrames); break;
    default: break;
    }
}

void gDrawTowerChoiceWindow(int32_t y, int32_t choice, int32_t count) {
    const uint32_t lang = LiftLanguage();
    const int32_t x = lang == kEnglish ? 700 : lang == kFrench ? 676 : 748;
    const int32_t width = lang == kEnglish || lang == kFrench ? 212 : 164;
    gDrawWindowFrame(x, y, 35, width, 74, 7);
    gDrawText(x + 10, y + 6, 20, g_UiColorBase, LiftText(10255), 0, 0);
    // A choice outside the list must not index mTowerList, so -1 is looked up instead. The
    // portrait appears only for a unit that has a record.
    const int32_t index = choice >= 0 && choice < count ? g_BattleWork.mTowerList[choice] : -1;
    if (const clsCharacter* member = gGetBattleUnit(index); member != nullptr && member->mRecord != nullptr)
        gChoiceWindowHooks().mNameWithPortrait(x + 10, y + 40, 20, "", member->mRecord->classId,
                                               member->mRecord->variant, 0, 0);
    static const int32_t kWhite[4] = {128, 128, 128, 128};
    gDrawIcon(x + width - 84, y + 40, 20, kTowerButtonIcon, kWhite, 100, 7);
    // Shown counting from 1, without the last entry: with count = 4 the first choice reads 1 of 3.
    gDrawFraction(x + width - 12, y + 40, 20, kWhite, choice + 1, count - 1, 0, 7);
}

void gTowerThrowChoice() {
    stcBattleWork& w = g_BattleWork;
    const int32_t count = w.mTowerCount;
    gUpdateCursorCellInfo(27);
    gReadCameraRotateInput();
    // A tower needs two members, one to throw and one to be thrown; this also keeps count - 2 from
    // going negative below.
    if (count < 2) {
        gPopBattlePhase();
        return;
    }
    // A choice left over from a taller tower starts again at 0.
    if (g_TowerChoice < 0 || g_TowerChoice > count - 2) g_TowerChoice = 0;
    clsCharacter* member = gGetBattleUnit(w.mTowerList[g_TowerChoice]);
    const bool french = LiftLanguage() == kFrench;
    const int32_t windowX = french ? 700 : 748, windowWidth = french ? 188 : 164;
    // Three windows are stacked without gaps: this one from 27 to 95, the tower choice from 95 to
    // 169 and the button from 169 to 209. The pointer tests below repeat these numbers, so they
    // must change together.
    gDrawWindowFrame(windowX, 27, 35, windowWidth, 68, 7);
    if (member != nullptr) {
        char line[128];
        gFormatMessageV(line, sizeof line, LiftText(60314), static_cast<int32_t>(member->mGetThrowRange()));
        gDrawText(windowX + 10, 33, 20, g_UiColorBase, line, 0, 0);
        gFormatMessageV(line, sizeof line, LiftText(60333), gGetThrowHeight(*member));
        gDrawText(windowX + 10, 61, 20, g_UiColorBase, line, 0, 0);
    }
    gDrawWindowFrame(windowX, 169, 35, windowWidth, 40, 7);
    gDrawText(windowX + 10, 175, 20, g_UiColorBase, LiftText(10001), 0, 0);

    if (!LiftPopupShown()) {
        int32_t mx = 0, my = 0;
        gCursorServices().mMousePosition(&mx, &my);
        const bool left = LiftMouse(kLiftLeft);
        const bool onButton = left && mx >= windowX && mx < windowX + windowWidth && my >= 169 && my < 209;
        // The band is the tower window, drawn at y = 95 with height 74. Its right edge is 676 +
        // 212 = 888 in French and 912 otherwise.
        const bool onTower = left && mx < (french ? 888 : 912) && my >= 95 && my < 169;
        if (LiftNewPress(kLiftDecide) || onButton) {
            gDisableInputThisFrame();
            // A member whose action state is 2 cannot throw; the message is shown and the choice
            // stays open.
            if (member != nullptr && member->mActionState == 2) {
                RedMessage(20369, 20330, kSpentFrames);
            } else if (member != nullptr) {
                // The thrower takes the ground height of the tower's lowest list entry, index 0,
                // before the throw phase starts.
                if (const clsCharacter* base = gGetBattleUnit(w.mTowerList[0])) member->mGroundY = base->mGroundY;
                gPlaySe(kLiftSeDecide);
                gPushBattlePhase(BATTLE_PHASE_THROW_TARGET);
            }
        } else if (LiftNewPress(kLiftCancel) || LiftMouse(kLiftRight)) {
            gDisableInputThisFrame();
            gPlaySe(kLiftSeCancel);
            LeavePhase();
            return;
        } else {
            const bool next = LiftNewPress(kTowerNextButton) || LiftHeld(kTowerNextHeld) ||
                              LiftMouse(kLiftWheelUp) || onTower;
            // Next wins when both directions are active, so one call moves by one step at most.
            const bool previous = !next && (LiftHeld(kTowerPreviousHeld) || LiftMouse(kLiftWheelDown));
            if (next || previous) {
                gPlaySe(kLiftSeCursor);
                g_TowerChoice = static_cast<int16_t>(next ? gNextTowerChoice(g_TowerChoice, count)
                                                          : gPreviousTowerChoice(g_TowerChoice, count));
                // Arriving at the end of the ring resets the buttons, so a held one does not run
                // straight on past it. With count = 4 this happens going forward onto 2 and going
                // back onto 0.
                if ((next && g_TowerChoice == count - 2) || (previous && g_TowerChoice == 0)) gResetButtonStates();
                if (clsCharacter* chosen = gGetBattleUnit(w.mTowerList[g_TowerChoice]))
                    g_Cursor.mSetPosition(chosen->mPos[0], chosen->mPos[1], chosen->mPos[2]);
            }
        }
    }
    // Stored after the input, so the throw phase pushed above finds the current member. Cancel
    // returns earlier and leaves mThrower as it was.
    w.mThrower = w.mTowerList[g_TowerChoice];
    gDrawTowerChoiceWindow(95, g_TowerChoice, count);
    gChoiceWindowHooks().mTopHelpBar(LiftText(40007), g_UiColorBase);
}
