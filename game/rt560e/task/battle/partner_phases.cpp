/*
 * Runs the phases in which the acting unit picks a partner for a link or joint command. Each
 * handler wraps its own list and its stored cursor state in an stcPartnerPhase and calls
 * PartnerFrame, which moves the cursor, settles the target, draws the list or the full window and
 * marks the board. Only after drawing does it act on input: PartnerCancel leaves the phase, while
 * PartnerDecide fills the first sub-action record, starts the command's script and pushes the wait
 * phase. The cursor state lives in g_BattleWork, since the wrapper is built anew each frame.
 */
#include "game/rt560e/task/battle/partner_phases.h"

#include <cstdint>

#include "game/rt560e/game/character/unit/survival_units.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/battle/battle_challenge.h"
#include "game/rt560e/game/battle/battle_helpers.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/combat_helpers.h"
#include "game/rt560e/game/battle/team_relations.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_input.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/game_work_tallies.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/hexmap/range_overlay.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/attack_target.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/game/battle/field/geo_standins.h"
#include "game/rt560e/task/battle/choice_windows.h"
#include "game/rt560e/task/battle/field_hud.h"
#include "game/rt560e/task/battle/command_services.h"
#include "game/rt560e/task/facility/services/encyclopedia.h"

namespace {

// The mode-points battle's link challenge (kind 5): each decided link
// command counts; once the count reaches the challenge's size it is met and
// pays its points.
void CountLinkChallenge() {
    stcBattleChallenge& c = g_BattleChallenge;
    if (!c.mIsOpen(5)) return;
    // Stops at INT16_MAX so that the counter cannot wrap to a negative value.
    if (c.mCounter < INT16_MAX) ++c.mCounter;
    // With a size of 3 the first two commands return here and the third goes on to the points and
    // the notice.
    if (c.mCounter < c.mSize) return;
    const int32_t points = c.mMeet();
    gAddModePoints(points);
    char line[128] = {};
    gFormatMessageV(line, sizeof line, gGetText(60030), static_cast<int64_t>(points));
    gShowBattleNotice(line, gGetText(20128), -1, 164, -1, 150, kNoticeBlue, 0);
    gPlaySe(25);
}

constexpr int32_t kPartnerDecide = 8, kPartnerCancel = 7, kPartnerToggle = 6, kPartnerQuick = 9;
constexpr uint32_t kPartnerLeft = 1, kPartnerRight = 0x400, kPartnerMiddle = 0x100000, kPartnerWheelUp = 0x200000,
                   kPartnerWheelDown = 0x400000;
constexpr int32_t kPartnerSeDecide = 1, kPartnerSeCursor = 2, kPartnerSeCancel = 3, kPartnerSeToggle = 9;
constexpr float kPartnerGlide = 5.0f;

enum class ePartnerKind { kLink, kJoint };

// A view for one frame: list and state point into g_BattleWork and are not owned, so changes made
// through state last into the next frame.
struct stcPartnerPhase {
    const int16_t* list;
    int32_t count;
    int32_t* state;  // cursor, top, display mode
    bool merged;
};

bool PartnerNewPress(int32_t b) { return gIsButtonPressed(b, 0) == 2; }
bool PartnerMouse(uint32_t mask) { return gCursorServices().mMouseButtons(mask); }
uint32_t PartnerLanguage() {
    // Without language information the kind is 0, which also selects the window width for 0.
    const stcLanguageInfo* lang = gGetLanguageInfo();
    return lang != nullptr ? lang->mTextLanguage : 0;
}

// Cursor and camera get the same target and the same 5 frames, so they arrive together.
void PartnerGlide(const clsCharacter& u) {
    gCallMoveTo(&g_Cursor, u.mPos[0], u.mGroundY, u.mPos[2], kPartnerGlide);
    g_GameCamera.mSetTarget(u.mPos[0], u.mGroundY, u.mPos[2], kPartnerGlide);
}

// In a merged list each entry decides its own kind, and link comes first: a partner that can link
// is never offered as joint there. An unmerged list takes the handler's kind untested.
ePartnerKind EntryKind(const stcPartnerPhase& p, const clsCharacter& u, const clsCharacter& t, ePartnerKind own) {
    if (!p.merged) return own;
    return t.mCanLinkWith(u) ? ePartnerKind::kLink : ePartnerKind::kJoint;
}

void ResetColours(const stcPartnerPhase& p) {
    // List entries may no longer have a unit behind them, so null ones are skipped.
    for (int32_t i = 0; i < p.count; ++i)
        if (clsCharacter* t = gGetBattleUnit(p.list[i])) t->mResetColour(0);
}

// Cursor row and top are kept for the next opening; only the display mode goes back to the full
// window.
void PartnerCancel(const stcPartnerPhase& p, const clsCharacter& u) {
    stcBattleWork& w = g_BattleWork;
    gDisableInputThisFrame();
    g_Cursor.mDragging = 0;
    gPlaySe(kPartnerSeCancel);
    gHideTargetMarkers(8);
    g_Cursor.mShow(0);
    PartnerGlide(u);
    ResetColours(p);
    // With menuMode 255 the phase beneath is resumed; otherwise the phases are replaced by the
    // field phase and direction input is set for it.
    if (w.menuMode == 255) {
        gPopBattlePhase();
    } else {
        gSetDirectionInputMode(1);
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    }
    p.state[2] = 0;
}

void PartnerDecide(const stcPartnerPhase& p, clsCharacter& u, clsCharacter& t, ePartnerKind kind, bool quick) {
    stcBattleWork& w = g_BattleWork;
    g_Cursor.mDragging = 0;
    gPlaySe(kPartnerSeDecide);
    gSetDirectionInputMode(1);
    // Flag 3400 keeps the command out of the link command tally, though the survival score is
    // still added.
    if (gCheckGameFlag(3400) == 0) gCountLinkCommand();
    gSurvivalAddScore(1);
    gHideTargetMarkers(1);

    // The script gets a pointer to this record, so it has to be a global that outlives the call,
    // not a local. It is cleared first so that no actor or target of an earlier action remains.
    stcBattleAction& record = g_BattleSubActions[0];
    record.mClear();
    record.mAddActor(w.activeUnit);
    record.mAddTarget(0, w.cursorUnit);
    const bool link = kind == ePartnerKind::kLink;
    if (link) {
        // A link takes its facing from the target's position to that same position, with fractions
        // dropped; a joint command does the same with the acting unit's.
        const int32_t tx = static_cast<int32_t>(t.mPos[0]), tz = static_cast<int32_t>(t.mPos[2]);
        record.mFacing = static_cast<int16_t>(gGetFacingAngle(tx, tz, tx, tz));
        record.mSkillId = 911;
    } else {
        // The joint command's area value: from the unit's position to itself.
        const int32_t ux = static_cast<int32_t>(u.mPos[0]), uz = static_cast<int32_t>(u.mPos[2]);
        record.mSetFacing(ux, uz, ux, uz);
        t.mResetColour(0);
        g_Cursor.mShow(0);
    }
    gSetGameFlag(3599);
    // Both ends are included, so one hundred flags are cleared before the script starts.
    for (int32_t f = 3900; f <= 3999; ++f) gClearGameFlag(f);
    // Quick mode, or the quick button for this one command, picks the short scripts 220 and 260 in
    // place of 210 and 250. Only the full scripts enter the skill in the encyclopedia.
    if (gIsQuickModeActive() || quick) {
        gDisableInputThisFrame();
        gStartScript(link ? 220 : 260, &record);
    } else {
        gStartScript(link ? 210 : 250, &record);
        gRegisterMagicInEncyclopedia(link ? 911 : 915);
    }
    // The distance is stored before the zoom band below is set, so it holds the value from before
    // the command.
    w.cameraDistance = static_cast<uint16_t>(g_GameWork.g_CameraDistance);
    gSetCameraZoomBand(1300, w.cameraZoomFrames);
    // A link drops the phases beneath down to the field before the wait phase goes on top; a joint
    // command leaves them in place under it.
    if (link) gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_WAIT_10004);
    p.state[2] = 0;
    // Comes after the script start and the phase push, and counts links only, in battles with flag
    // 3434 set.
    if (link && gCheckGameFlag(3434) != 0) CountLinkChallenge();
    gHudRefresh();
}

// The list of modes 0 and 1: input (pointer rows, wheel) and drawing.
void PartnerList(const stcPartnerPhase& p, const clsCharacter& u, bool held, bool* decide, bool* quick) {
    const stcChoiceWindowHooks& hooks = gChoiceWindowHooks();
    int32_t& cursor = p.state[0];
    int32_t& top = p.state[1];
    // Visible rows: the whole list if it is short, else kPartnerRows. The window height follows
    // from it as 28 per row plus 12.
    const int32_t v = p.count < kPartnerRows ? p.count : kPartnerRows;
    int32_t mx = 0, my = 0;
    gCursorServices().mMousePosition(&mx, &my);
    const bool left = !held && PartnerMouse(kPartnerLeft), middle = !held && PartnerMouse(kPartnerMiddle);
    // The pointer picks a row only on a frame in which it moved or was pressed, so one left
    // resting on the list does not override the buttons.
    if (!held && (gCursorServices().mMouseMoved() || left || middle)) {
        for (int32_t i = 0; i < v; ++i) {
            // Rows are 28 high and start at 73: row 2 takes y 129 to 156, and x runs from 594 to
            // 895.
            if (mx < 594 || mx >= 896 || my < 73 + 28 * i || my >= 101 + 28 * i) continue;
            if (i != cursor) gPlaySe(kPartnerSeCursor);
            cursor = i;
            if (left) *decide = true;
            if (middle) *quick = true;
            break;
        }
    }
    if (!held && PartnerMouse(kPartnerWheelUp)) top = gListWheelTop(top, p.count, kPartnerRows, false);
    if (!held && PartnerMouse(kPartnerWheelDown)) top = gListWheelTop(top, p.count, kPartnerRows, true);
    if (p.count > kPartnerRows && left && mx >= 896 && mx < 916 && my >= 67 &&
        my < 67 + 28 * v + 12) {
        // The click's height in the bar is scaled to the range of first rows. With 5 of 9 entries
        // visible, span is 152 and last is 4, so a click 76 below the top gives 76 * 4 / 152 = 2.
        const int32_t span = 28 * v + 12;
        const int32_t last = p.count - v;
        top = (my - 67) * last / (span > 0 ? span : 1);
        if (top > last) top = last;
    }
    gDrawWindowFrame(594, 67, 35, 302, 28 * v + 12, 7);
    for (int32_t k = 0; k < v; ++k) {
        const clsCharacter* t = gGetBattleUnit(p.list[top + k]);
        if (t == nullptr || t->mRecord == nullptr) continue;
        // The cursor row's style wins over the side: 3 under the cursor, else 2 for units on the
        // acting unit's side and 0 for others.
        const int32_t style = k == cursor ? 3 : (t->mSide == u.mSide ? 2 : 0);
        hooks.mNameWithPortrait(604, 73 + 28 * k, 20, t->mRecord->name, t->mRecord->classId, t->mRecord->variant,
                                style, 0);
    }
    gDrawCursorArrow(604, 73 + 28 * cursor, 10, 1);
    hooks.mScrollArrows(594, 67, 302, 28 * v + 12, top, v, p.count);
    if (p.count > kPartnerRows) gDrawScrollBar(896, 67, 20, 20, 28 * v + 12, top, v, p.count);
}

void PartnerFrame(const stcPartnerPhase& p, ePartnerKind own) {
    stcBattleWork& w = g_BattleWork;
    clsCharacter* up = gGetBattleUnit(w.activeUnit);
    // Leaves the phase when the acting unit is gone or the list is empty; past this point the list
    // has at least one entry.
    if (up == nullptr || p.count <= 0) {
        gPopBattlePhase();
        return;
    }
    clsCharacter& u = *up;
    const stcChoiceWindowHooks& hooks = gChoiceWindowHooks();
    int32_t& cursor = p.state[0];
    int32_t& top = p.state[1];
    int32_t& mode = p.state[2];
    // An open popup blocks input but not drawing, so the windows stay visible behind it.
    const bool held = gCursorServices().mOpenPopups() > 0;
    const int32_t v = p.count < kPartnerRows ? p.count : kPartnerRows;

    if (!held) {
        stcListCursor c{};
        gUpdateListCursor(&c, cursor, top, p.count, kPartnerRows, 0);
        cursor = c.mRow;
        top = c.mTop;
    }
    // cursor is a row in the window and top the first entry shown, so the entry is their sum. With
    // three entries all visible, cursor 2 and top 4 give 6, so top falls to 0 and entry 2 is used.
    // After both checks the sum is inside the list.
    if (cursor < 0 || cursor >= v) cursor = 0;
    if (top < 0 || top + cursor >= p.count) top = 0;
    const int32_t targetIndex = p.list[cursor + top];
    clsCharacter* tp = gGetBattleUnit(targetIndex);
    if (tp == nullptr) {
        gPopBattlePhase();
        return;
    }
    clsCharacter& t = *tp;
    // The glide starts only when the target changes; started anew each frame, it would keep
    // restarting.
    if (targetIndex != w.lookUnit) {
        w.lookUnit = static_cast<int16_t>(targetIndex);
        PartnerGlide(t);
    }
    const ePartnerKind kind = EntryKind(p, u, t, own);
    const bool link = kind == ePartnerKind::kLink;

    const int32_t width = gPartnerToggleWidth(PartnerLanguage());
    int32_t mx = 0, my = 0;
    gCursorServices().mMousePosition(&mx, &my);
    bool toggle = !held && PartnerNewPress(kPartnerToggle);
    // Clicking the window's third line also toggles, but only in mode 0, because mode 1 does not
    // draw that window.
    if (!held && mode == 0 && PartnerMouse(kPartnerLeft) && mx >= 912 - width && mx < 912 && my >= 483 && my < 511)
        toggle = true;
    if (toggle) {
        gDisableInputThisFrame();
        g_Cursor.mDragging = 0;
        mode = mode == 0 ? 1 : 0;
        gPlaySe(kPartnerSeToggle);
    }

    bool decide = false, quick = false;
    // A unit that is already carrying can look and cancel but not decide: the last line of the
    // frame checks this again, which also covers mode 1.
    const bool carries = u.mCarrying >= 0;
    if (mode == 1) {
        hooks.mTopHelpBar(gGetText(link ? 30068 : 30040), g_UiColorBase);
        PartnerList(p, u, held, &decide, &quick);
        if (!held && PartnerNewPress(kPartnerDecide)) decide = true;
        if (!held && PartnerNewPress(kPartnerQuick)) quick = true;
        // The two previews take their units in opposite order: target first for a link, acting
        // unit first for a joint command.
        if (link) hooks.mLinkPreview(&t, &u);
        else hooks.mJointPreview(&u, &t);
    } else if (!carries) {
        const bool option = gGetOption(14) != 0;
        const uint32_t help = link ? (option ? 80872 : 30069) : (option ? 80873 : 30041);
        hooks.mTopHelpBar(gGetText(help), g_UiColorBase);
        PartnerList(p, u, held, &decide, &quick);
        gBattleTaskHooks().mDrawUnitSummary(48, 321, targetIndex, 0);
        hooks.mUnitCommitteeIcons(48 + 48, 281, &t);
        // The right edge stays at 912 and the left moves with the language's width: a width of 260
        // puts it at 652.
        gDrawWindowFrame(912 - width, 421, 45, width, 96, 7);
        // Language kind 2 has its text drawn at 95 percent, in addition to the widest window.
        const float scale = PartnerLanguage() == 2 ? 0.95f : 1.0f;
        gDrawTextScaled(912 - width + 10, 427, 20, g_UiColorBase, gGetText(10319), scale, scale, 0, 0);
        gDrawTextScaled(912 - width + 10, 455, 20, g_UiColorBase, gGetText(80583), scale, scale, 0, 0);
        gDrawTextScaled(912 - width + 10, 483, 20, g_UiColorBase, gGetText(link ? 10320 : 10321), scale, scale, 0, 0);
        if (!held) {
            // The lines start at 427, 455 and 483. The first decides and the second decides
            // quickly; the third is the toggle, handled before drawing.
            const bool left = PartnerMouse(kPartnerLeft) && mx >= 912 - width && mx < 912;
            if (PartnerNewPress(kPartnerDecide) || (left && my >= 427 && my < 455)) decide = true;
            if (PartnerNewPress(kPartnerQuick) || (left && my >= 455 && my < 483)) quick = true;
        }
    } else {
        // Here the cursor roams freely and the summary shows whatever unit it is on, so cursorUnit
        // is not tied to the list.
        if (!held) gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
        if (w.cursorUnit >= 0) gBattleTaskHooks().mDrawUnitSummary(48, 321, w.cursorUnit, 0);
        decide = quick = false;
    }

    if (!carries) {
        // All list units are reset before the current target is marked, so the mark of the
        // previous target does not stay.
        ResetColours(p);
        // PartnerDecide records cursorUnit as the action's target, so it has to match the target
        // shown.
        w.cursorUnit = targetIndex;
        gPointTargetMarker(t);
        // The overlay is rebuilt each frame; without the clear, cells of an earlier target would
        // stay marked.
        gClearRangeOverlay();
        gMarkSelectableCells(u, gHasPassiveSkill(u.mRecord, 618) ? 2 : 1, false, 3, 0);
        // A joint target adds the cells of its own footprint to the marked ones.
        if (!link) {
            gPushUnitFootprintCells(t.mCellX, t.mCellZ, &t, true);
        }
    }
    if (held) return;
    // Tested before decide, so when both come in one frame the cancel wins.
    if (PartnerNewPress(kPartnerCancel) || PartnerMouse(kPartnerRight)) {
        PartnerCancel(p, u);
        return;
    }
    if (!carries && (decide || quick)) PartnerDecide(p, u, t, kind, quick);
}

}  // namespace

int32_t gPartnerToggleWidth(uint32_t languageKind) {
    if (languageKind == 0) return 260;
    return languageKind == 2 ? 284 : 212;
}

void gBattlePhaseLinkPartner() {
    stcBattleWork& w = g_BattleWork;
    const stcPartnerPhase p = {w.mLinkPartners, w.mLinkPartnerCount, w.partnerList141, false};
    PartnerFrame(p, ePartnerKind::kLink);
}

void gBattlePhaseJointPartner() {
    stcBattleWork& w = g_BattleWork;
    const stcPartnerPhase p = {w.mLiftPartners, w.mLiftPartnerCount, w.partnerList145, false};
    PartnerFrame(p, ePartnerKind::kJoint);
}

void gBattlePhaseMergedPartner() {
    stcBattleWork& w = g_BattleWork;
    const stcPartnerPhase p = {w.mPartners, w.mPartnerCount, w.partnerList146, true};
    // The kind passed here has no effect, as a merged list works it out per entry.
    PartnerFrame(p, ePartnerKind::kLink);
}
