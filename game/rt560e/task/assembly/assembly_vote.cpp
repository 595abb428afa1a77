// The vote's state machine (task 9): the frame of every state, the vote
// menu, the result display, the battle offer, the battle against the
// senators (request and return), the opening talks and the first special
// senator's speech.

#include "game/rt560e/task/assembly/assembly_vote.h"
#include "game/rt560e/task/assembly/bill_effects.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/battle/battle_helpers.h"
#include "game/rt560e/game/battle/team_relations.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/item_world_units.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/traceobj/camera_fit.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/senator_entry.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/loadanimetable/mode_anime_banks.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/assembly/assembly_state.h"
#include "game/rt560e/task/assembly/assembly_hall.h"
#include "game/rt560e/task/assembly/assembly_hooks.h"
#include "game/rt560e/task/entry/base_field_entry.h"
#include "game/rt560e/task/entry/battle_entry.h"
#include "anm/anm_play.h"

namespace {

// The first three are button numbers for gIsButtonPressed, the next three are masks for the mouse
// service; the two kinds are not interchangeable.
constexpr int32_t kVoteDecide = 8;
constexpr int32_t kVoteCancel = 7;
constexpr int32_t kVoteQuickButton = 9;
constexpr uint32_t kVoteLeftPress = 0x1;
constexpr uint32_t kVoteRightPress = 0x400;
constexpr uint32_t kVoteMiddle = 0x100000;
constexpr int32_t kVoteRowHeight = 28;
// Angles are in radians: the pitch is 30 degrees and the yaw -45 degrees.
constexpr float kVotePitch = 0.5235988f;
constexpr float kVoteYawBack = -0.7853982f;
constexpr int32_t kVoteVeil[4] = {64, 0, 0, 64};
constexpr int32_t kVoteText[4] = {128, 128, 128, 128};

// The return script of the battle against the senators was started.
bool g_VoteReturnScriptStarted = false;
// The topic a kind-94 senator drew for its speech (shared with the gift
// screen).
int32_t g_VoteSpecialTopic = 0;

// Just the answer 2 counts as a press; another nonzero answer does not.
bool VotePressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
// The cursor services are function pointers that may be unset. These wrappers then report no
// button, no movement and a position of (-1, -1), so the menus still work by buttons.
bool VoteMouse(uint32_t mask) {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseButtons != nullptr && s.mMouseButtons(mask);
}
bool VoteMouseMoved() {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseMoved != nullptr && s.mMouseMoved();
}
bool VotePointerIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t x = -1, y = -1;
    const stcCursorServices& s = gCursorServices();
    if (s.mMousePosition != nullptr) s.mMousePosition(&x, &y);
    // The right and lower edges are excluded, so a pointer on the border of two rows belongs to
    // the lower one alone.
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}
// A missing hook counts as no popup, which keeps the states that wait for popups from waiting
// forever.
int32_t VotePopups() {
    const stcAssemblyHooks& h = gAssemblyHooks();
    return h.mPopupCount != nullptr ? h.mPopupCount() : 0;
}
uint32_t VoteLanguage() { return gGetLanguageInfo() != nullptr ? gGetLanguageInfo()->mTextLanguage : 0; }
void VoteCaption(const char* text) {
    if (gAssemblyHooks().mDrawTopCaption != nullptr && text != nullptr) gAssemblyHooks().mDrawTopCaption(text, 35);
}
void VoteBillCaption() {
    const stcWishDat* bill = gAssemblyCurrentBill();
    if (bill != nullptr) VoteCaption(bill->mName);
}
void VoteCursorArrow(int32_t x, int32_t y) { gDrawCursorArrow(x, y, 35, 1); }

// Chooses a row of a small menu by the pointer; true when the pointer lies
// over one of the rows.
bool VotePointRow(int32_t x0, int32_t x1, int32_t y0, int32_t rows, int32_t* row) {
    for (int32_t r = 0; r < rows; ++r) {
        if (!VotePointerIn(x0, y0 + kVoteRowHeight * r, x1, y0 + kVoteRowHeight * (r + 1))) continue;
        // The pointer takes the row only when it moves or is pressed. A mouse left resting on the
        // menu therefore does not undo a choice made by buttons, though the function still returns
        // true for it. A press on another row both selects it and lets the caller decide on it in
        // the same frame.
        if ((VoteMouseMoved() || VoteMouse(kVoteLeftPress)) && *row != r) {
            *row = r;
            gPlaySe(2);
        }
        return true;
    }
    return false;
}

void VotePanelsVisible(stcAssemblySession* s, bool on) {
    for (ChrAnmObj& p : s->mPanels) {
        if (p.mIsActive()) p.mSetVisibleQuiet(on ? 1 : 0);
    }
}

// Sets a panel's animation, rewinds it and shows the panel. An inactive panel is left alone, and
// one without an animation object is simply shown.
void VotePanelPlay(stcAssemblySession* s, int32_t panel, int32_t animation) {
    ChrAnmObj& p = s->mPanels[panel];
    if (!p.mIsActive()) return;
    if (p.mAnim != nullptr) {
        p.mAnim->mChangeAnimation(animation, false, 0);
        p.mAnim->mRestart(0);
    }
    p.mSetVisibleQuiet(1);
}

void VoteLensTo(float value, float frames) { g_GameCamera.mSetLens(value, frames); }

// The hall's centre: the start marker's cell centre.
void VoteHallCentre(float out[3]) {
    // A cell is 12 units wide, so 6 leads from the marker to the middle. The height comes last
    // because it is looked up at the finished x and z.
    out[0] = g_MapGimmicks.mStart.mX + 6.0f;
    out[2] = g_MapGimmicks.mStart.mZ + 6.0f;
    out[1] = gGetStandHeight(out[0], out[2]);
}

// The counts are read from the voter order and the units' senator entries, so they are taken
// before the hall is released. The caller sets state 10000 afterwards, in which no step runs, so
// this is not repeated.
void VoteLeaveHall(stcAssemblySession* s) {
    gBumpSenatorSessionCounts(s);
    gReleaseAssemblyHall(s);
    gStartAssemblyEndScript();
}

// ---- First frame.
void VoteFirstFrame(stcAssemblySession* s) {
    gLoadModeAnmDat(6, 1);
    if (g_AssemblySessionEntryMode == 0) {
        // Entry mode 0 builds a new hall. When that fails, the failure path sets the idle state
        // and leads the game out.
        if (!gSetupAssemblyHall(s)) gLeaveFailedAssemblyHall(s);
        return;
    }
    // Back from the battle against the senators: the hall stays as it was.
    float c[3];
    VoteHallCentre(c);
    // Cursor and camera are placed with a time of 0, so the hall does not begin with a glide. The
    // state is not touched: VoteBattleRequest left it at 111, and VoteBattleReturn therefore runs
    // in this same frame.
    g_Cursor.mPos[0] = c[0];
    g_Cursor.mPos[1] = c[1];
    g_Cursor.mPos[2] = c[2];
    g_GameCamera.mSetTarget(c[0], c[1], c[2], 0.0f);
    g_GameCamera.mSetAngles(kVotePitch, kVoteYawBack, 0.0f, 0.0f);
    g_GameCamera.mSetDistance(1300.0f, 0.0f);
    gResetCameraRotation();
    g_CameraFollowTarget = 0;
    g_GameWork.g_MapType = 4;
    s->mAfterBattle = 0;
    gBuildCellHeightGrid(false);
}

// ---- Camera follow and the unit under the cursor.
void VoteCameraFollow() {
    // 0 follows the cursor, 1 and up follow the unit with that number less one, and a negative
    // value leaves the target alone, as VoteStart needs for its own camera move.
    const int32_t follow = g_CameraFollowTarget;
    if (follow == 0) {
        g_GameCamera.mSetTarget(g_Cursor.mPos[0], g_Cursor.mPos[1] - 9.0f, g_Cursor.mPos[2], 5.0f);
    } else if (follow > 0 && follow <= kBattleUnitCount) {
        const clsCharacter& u = g_BattleUnits[follow - 1];
        g_GameCamera.mSetTarget(u.mPos[0], u.mPos[1] - 9.0f, u.mPos[2], 10.0f);
    }
    g_GameCamera.mUpdate();
    g_GameCamera.mApply();
}

// Compares whole cells: x 114 and x 119 both give cell 9. The search runs from the last unit down,
// so the higher index wins when two share a cell. The result is -1 when no active unit stands
// there.
int32_t VoteUnitUnderCursor() {
    const int32_t cx = static_cast<int32_t>(g_Cursor.mPos[0] / 12.0f);
    const int32_t cz = static_cast<int32_t>(g_Cursor.mPos[2] / 12.0f);
    for (int32_t i = kBattleUnitCount - 1; i >= 0; --i) {
        const clsCharacter& u = g_BattleUnits[i];
        if (!u.mIsActive()) continue;
        if (static_cast<int32_t>(u.mPos[0] / 12.0f) == cx && static_cast<int32_t>(u.mPos[2] / 12.0f) == cz) return i;
    }
    return -1;
}

// ---- States 1200 and 1250, the bill's opening talk.
int32_t VoteIntroTalk(int32_t type) {
    switch (type) {
        case 403: return 2601100;
        case 404: return 2602100;
        case 411: return 2603100;
        case 450: return 2610090;
        // The types 501 to 509 step by 10, so 503 gives 2610020; type 450 takes the next number
        // after them. 0 means the bill has no talk.
        default: return type >= 501 && type <= 509 ? 2610000 + 10 * (type - 501) : 0;
    }
}

bool VoteQuiet() { return !script.mIsTalkActive() && !script.mIsAnyScriptRunning() && VotePopups() == 0; }

// State 1250 waits for quiet, then looks at mIntroTalkDone. While that is 0 it goes to 1200, which
// starts the talk, sets the flag and comes back; the next quiet frame frees the cursor. A bill
// without a talk takes the same path and sets the flag too.
void VoteIntroStep(stcAssemblySession* s) {
    if (s->mState == 1200) {
        const stcWishDat* bill = gAssemblyCurrentBill();
        const int32_t talk = VoteIntroTalk(bill != nullptr ? bill->mType : 0);
        if (talk != 0) script.mStartTalk(talk, 0, 0, nullptr);
        s->mIntroTalkDone = 1;
        s->mState = 1250;
        return;
    }
    if (!VoteQuiet()) return;
    if (s->mIntroTalkDone != 0) {
        s->mState = 0;
        g_Cursor.mSetVisible(1);
    } else {
        s->mState = 1200;
    }
}

// ---- States 1001 and 1002, the first special senator's speech.
void VoteSpeechStep(stcAssemblySession* s) {
    stcBattleAction* a = gSpecialSenatorAction();
    // Without a special senator, or with an index outside the units, `u` stays null and `kind` 0.
    // The state then still passes through, because the script is marked done below.
    const int32_t unit = g_SpecialSenatorCount > 0 ? g_SpecialSenatorUnits[0] : -1;
    clsCharacter* u = unit >= 0 && unit < kBattleUnitCount ? &g_BattleUnits[unit] : nullptr;
    const int32_t kind = u != nullptr && u->mSenator != nullptr ? u->mSenator->mKind : 0;
    if (s->mState == 1001) {
        if (VotePopups() > 0) return;
        s->mState = 1002;
        // The action is emptied and its done flag lowered before the script starts, since state
        // 1002 reads that flag to learn when the speech is over. The target cell is the senator's
        // own.
        a->mClear();
        a->mScriptDone = 0;
        if (u != nullptr) {
            a->mAddActor(unit);
            a->mTargetX = static_cast<int16_t>(u->mPos[0] / 12.0f);
            a->mTargetZ = static_cast<int16_t>(u->mPos[2] / 12.0f);
        }
        // For kind 5 the quick script is 14996100 and the full one 3714011.
        const uint32_t number = gIsQuickModeActive() ? static_cast<uint32_t>(kind * 100 + 14995600)
                                                     : static_cast<uint32_t>(kind * 1000 + 3709011);
        // A speech whose script cannot start does not hold the vote.
        if (u == nullptr || gStartScript(number, a) < 0) a->mScriptDone = 1;
        if (kind == 94 && u != nullptr) {
            // The drawn topic is also written into the senator's entry, so what it speaks about is
            // what it likes. The texts are set before the talk that shows them is started.
            g_VoteSpecialTopic = gRandomTopic();
            u->mSenator->mLikedKind = static_cast<uint8_t>(g_VoteSpecialTopic);
            char topic[128] = {};
            gTopicText(s, g_VoteSpecialTopic, topic, sizeof topic);
            script.mSetTalkTexts(topic, topic);
            script.mStartTalk(2690000, 0, 0, nullptr);
        }
        return;
    }
    // Kind 94 has a talk besides its script, so from 94 up the state waits until talks, scripts
    // and popups have all ended; lower kinds wait for the script's done flag.
    if (kind >= 94) {
        if (!VoteQuiet()) return;
        s->mState = 0;
        g_Cursor.mSetVisible(1);
    } else if (a->mScriptDone == 1) {
        s->mState = 0;
        g_Cursor.mSetVisible(1);
    }
}

// ---- State 10, the vote menu.
int32_t VoteMenuG() {
    const uint32_t l = VoteLanguage();
    return l == 0 || l == 3 ? 11 : (l == 2 ? 14 : 10);
}

void VoteStart(stcAssemblySession* s, bool quickButton) {
    gPlaySe(1);
    // The totals, the position in the voter order and the timer are cleared before state 301 casts
    // the first vote, so nothing of an earlier vote is counted.
    g_VoteYesWeight = g_VoteNoWeight = g_VoteYesCount = g_VoteNoCount = 0;
    g_VotePosition = 0;
    g_VoteTimer = 0;
    // Stops VoteCameraFollow from setting a target of its own, which would replace the 20-frame
    // move started below.
    g_CameraFollowTarget = -1;
    s->mState = 301;
    g_VoteQuick = quickButton || gIsQuickModeActive() ? 1 : 0;
    const float y = gGetStandHeight(78.0f, 102.0f);
    g_Cursor.mMoveTo(114.0f, y, 54.0f, 20.0f);
    g_GameCamera.mSetTarget(114.0f, y - 24.0f, 54.0f, 20.0f);
    g_GameCamera.mSetAngles(0.45378563f, kVoteYawBack, 0.0f, 20.0f);
    g_GameCamera.mSetDistance(1600.0f, 20.0f);
    g_Cursor.mSetVisible(0);
    // Panels 3 and 4 are left as they are; the rest restart their animation before they are shown.
    for (int32_t p : {0, 1, 2, 5, 6, 7, 8}) {
        ChrAnmObj& panel = s->mPanels[p];
        if (!panel.mIsActive()) continue;
        if (panel.mAnim != nullptr) panel.mAnim->mRestart(0);
        panel.mSetVisibleQuiet(1);
    }
}

}  // namespace

// Set when the vote starts: 1 if it was begun with the quick button or while quick mode is active,
// otherwise 0.
uint8_t g_VoteQuick = 0;

// The flags are tested in order and the first match wins, so 3413 hides the others. False means
// that no flag was set or the script did not start. gLeaveFailedAssemblyHall uses this to choose
// another way out.
bool gStartAssemblyEndScript() {
    if (gCheckGameFlag(3413) != 0) return gStartScript(26, nullptr) >= 0;
    if (gCheckGameFlag(3415) != 0) {
        gSetGameFlag(2361);
        return gStartScript(200202, nullptr) >= 0;
    }
    if (gCheckGameFlag(3410) != 0 || gCheckGameFlag(3414) != 0) return gStartScript(16, nullptr) >= 0;
    return false;
}

void gLeaveFailedAssemblyHall(stcAssemblySession* s) {
    s->mState = kVoteStateIdle;
    g_Cursor.mSetVisible(0);
    // With no script to lead the game on, the base field takes over, so the player is not left in
    // a hall that was not built.
    if (!gStartAssemblyEndScript()) ChangeTask(TASK_BASE_FIELD);
}

// Adds one to the vote count of the senators in the voter order. The whole array is scanned and
// its empty places skipped, so gaps do no harm.
void gBumpSenatorSessionCounts(stcAssemblySession* s) {
    const int32_t n = s->mVoterCount > 0 ? s->mVoterCount : 0;
    bool seen[kSenatorCapacity] = {};
    for (int32_t p = 0; p < kVoterOrderCapacity; ++p) {
        const uint8_t unit = s->mVoterOrder[p];
        if (unit == kVoterEmpty || unit >= kBattleUnitCount) continue;
        stcSenatorEntry* e = g_BattleUnits[unit].mSenator;
        if (e == nullptr) continue;
        // The distance from the start of the entry table is the senator's number. It is checked
        // before it indexes `seen`, which keeps a senator found twice from being counted twice.
        // The count stops at 9999.
        const int32_t id = static_cast<int32_t>(e - gSenatorEntries());
        if (id < 0 || id >= kSenatorCapacity || seen[id]) continue;
        seen[id] = true;
        if (e->mVoteCount < 9999) ++e->mVoteCount;
    }
    (void)n;
}

void gAssemblyVoteMenuStep(stcAssemblySession* s) {
    int32_t& row = g_AssemblySharedCursor[0];
    // The battle offer shares this cursor and can leave it at 2, so it is brought back to a row
    // that exists here.
    if (row < 0 || row > 1) row = 0;
    const int32_t g = VoteMenuG();
    const int32_t width = 24 * g + 20;
    const int32_t x = 912 - width;
    VoteBillCaption();
    gDrawWindowFrame(x, 77, 35, width, 68, 7);
    // Tests 3413 and then 3415, the same order as gStartAssemblyEndScript, so the label fits the
    // script that leaving will start. The help text below does the same.
    const uint32_t row1 = gCheckGameFlag(3413) != 0 ? 10168 : (gCheckGameFlag(3415) != 0 ? 10167 : 80087);
    gDrawText(x + 10, 83, 35, kVoteText, gGetTextOrEmpty(10166), 7, 0);
    gDrawText(x + 10, 83 + kVoteRowHeight, 35, kVoteText, gGetTextOrEmpty(row1), 7, 0);
    VoteCursorArrow(x - 20, 83 + kVoteRowHeight * row);
    uint32_t help = 0;
    if (row == 0) {
        help = g_GameWork.g_CameraDistance == 1900 ? 30008 : (gGetOption(14) != 0 ? 30073 : 30060);
    } else {
        help = gCheckGameFlag(3413) != 0 ? 30004 : (gCheckGameFlag(3415) != 0 ? 30050 : 80879);
    }
    gDrawHelpBar(gGetTextOrEmpty(help), kVoteText, 504, 35, 0);
    // A popup stops the input but not the drawing, so the menu stays visible behind it.
    if (VotePopups() > 0) return;

    if (VotePressed(1)) {
        row = (row + 1) % 2;
        gPlaySe(2);
    } else if (VotePressed(3)) {
        row = (row + 1) % 2;
        gPlaySe(2);
    }
    // 892 - 24 * g equals x, so the pointer area begins at the frame's left edge.
    const bool overRow = VotePointRow(892 - 24 * g, 912, 83, 2, &row);
    // Cancel is tested before decide and wins when both come in one frame.
    if (VotePressed(kVoteCancel) || VoteMouse(kVoteRightPress)) {
        gDisableInputThisFrame();
        gPlaySe(3);
        s->mState = 0;
        return;
    }
    const bool quick = VotePressed(kVoteQuickButton) || VoteMouse(kVoteMiddle);
    // The quick button decides on the first row only; on the second it does nothing. A decide
    // during a camera turn or zoom is dropped, so it has to be pressed again.
    const bool decide = VotePressed(kVoteDecide) || (overRow && VoteMouse(kVoteLeftPress)) || (quick && row == 0);
    if (!decide || gIsCameraRotating() || gIsCameraZooming()) return;
    gDisableInputThisFrame();
    if (row == 0) {
        if (g_GameWork.g_CameraDistance == 1900) {
            // The overview: the first decide only zooms in.
            g_GameWork.g_CameraDistance = 800;
            // The pitch returns to 30 degrees while yaw and roll stay. The menu stays open, and
            // the next decide starts the vote.
            g_GameCamera.mSetDistance(800.0f, 10.0f);
            float angles[3];
            g_GameCamera.mGetAngles(angles);
            g_GameCamera.mSetAngles(kVotePitch, angles[1], angles[2], 10.0f);
            gPlaySe(3);
            return;
        }
        VoteStart(s, quick);
        return;
    }
    gPlaySe(1);
    VoteLeaveHall(s);
    s->mState = 10000;
}

void gAssemblyVoteResultStep(stcAssemblySession* s) {
    // A pause holds the timer and with it the whole display.
    if (!gIsGamePaused()) ++g_VoteTimer;
    const bool passed = s->mVoteResult == 1;
    const int32_t t = g_VoteTimer;
    // After the battle the timer enters at 39 and its first step gives 40, so this panel change is
    // skipped and the display begins with the sound and the result effect.
    if (t == 1) {
        if (passed) {
            s->mPanels[4].mSetVisibleQuiet(0);
            VotePanelPlay(s, 5, 2604);
            VotePanelPlay(s, 6, 2501);
        } else {
            s->mPanels[3].mSetVisibleQuiet(0);
            VotePanelPlay(s, 5, 2502);
            VotePanelPlay(s, 6, 2603);
        }
        s->mPanels[7].mSetVisibleQuiet(0);
        s->mPanels[8].mSetVisibleQuiet(0);
    }
    if (t == 40) {
        if (passed) {
            gPlaySe(101);
            gPlaySeDelayed(101, 17);
        } else {
            gPlaySeDelayed(101, 15);
        }
        VoteLensTo(5.0f, 10.0f);
        const uint32_t language = VoteLanguage();
        stcEffectPlacement at{};
        at.mX = 480.0f;
        at.mY = language == 0 ? 162.0f : (language == 2 ? 212.0f : 252.0f);
        gEffectAnime(kHallPanelBank, passed ? 9 : 10, 120, 98.0f, 100.0f, &at, nullptr, 1);
    }
    if (!passed && t >= 40) gDrawRect(0, 0, 6, 960, 544, kVoteVeil, 7);
    if (t <= 160) return;
    // A passed vote, or one that comes back from the battle, goes to the result window. A first
    // failure leads to the battle offer and is counted. Outcome 0 is recorded just for a bill that
    // passed without a battle.
    if (passed || s->mAfterBattle != 0) {
        if (passed && s->mAfterBattle == 0) gAssemblySetBattleOutcome(0);
        s->mState = 102;
        g_VoteTimer = 0;
        return;
    }
    g_AssemblySharedCursor[0] = 0;
    s->mState = 101;
    gAddFailedVote();
}

void gAssemblyBattleOfferStep(stcAssemblySession* s) {
    const bool bribe = gBribeOffered();
    // The bribe is the last row, so leaving it out does not renumber the other two.
    const int32_t rows = bribe ? 3 : 2;
    int32_t& row = g_AssemblySharedCursor[0];
    if (row < 0 || row >= rows) row = 0;
    const uint32_t language = VoteLanguage();
    const int32_t g = language == 0 || language == 2 ? 12 : (language == 3 ? 11 : 10);
    const int32_t width = 24 * g + 20;
    const int32_t x = (940 - width) / 2;
    // Both box heights keep their middle at 272, half of the 544 screen height: 210 + 62 and 224 +
    // 48.
    const int32_t y = rows == 3 ? 210 : 224;
    const int32_t rowY = rows == 3 ? 244 : 258;
    gDrawRect(0, 0, 6, 960, 544, kVoteVeil, 7);
    gDrawWindowFrame(x, y, 35, width, rows == 3 ? 124 : 96, 7);
    gDrawText(x + 10, y + 6, 35, kVoteText, gGetTextOrEmpty(10174), 7, 0);
    static constexpr uint32_t kRows[3] = {10175, 10176, 80525};
    for (int32_t r = 0; r < rows; ++r) {
        gDrawText(x + 58, rowY + kVoteRowHeight * r, 35, kVoteText, gGetTextOrEmpty(kRows[r]), 7, 0);
    }
    VoteCursorArrow(x + 30, rowY + kVoteRowHeight * row);
    if (script.mIsAnyScriptRunning()) return;
    if (VotePressed(3)) {
        row = (row + rows - 1) % rows;
        gPlaySe(2);
    } else if (VotePressed(1)) {
        row = (row + 1) % rows;
        gPlaySe(2);
    }
    const bool overRow = VotePointRow(x, x + width, rowY, rows, &row);
    // There is no cancel here, so the state lasts until a row is decided.
    if (!VotePressed(kVoteDecide) && !(overRow && VoteMouse(kVoteLeftPress))) return;
    gDisableInputThisFrame();
    gPlaySe(1);
    gEffectAnimeStopAll();
    if (row == 0) {
        VoteLeaveHall(s);
        s->mState = 10000;
        return;
    }
    // The battle: the start script runs, the panels are hidden and the extra unit is released so
    // that it does not take part. State 112 then begins its wait with a fresh timer, and the music
    // changes at the current volume.
    if (row == 1) {
        gStartScript(200240, nullptr);
        VotePanelsVisible(s, false);
        if (s->mExtraUnit >= 0 && s->mExtraUnit < kBattleUnitCount) {
            clsCharacter& extra = g_BattleUnits[s->mExtraUnit];
            if (extra.mIsActive()) extra.mRelease();
        }
        static constexpr int32_t kFlash[4] = {128, 128, 128, 128};
        static constexpr int32_t kNoTurn[3] = {0, 0, 0};
        static constexpr int32_t kFull[3] = {100, 100, 100};
        const float at[3] = {0.0f, 0.0f, 0.0f};
        gEffectQuad(190, at, kNoTurn, kFlash, 0, kFull, 100, 100, 0, 60, 1);
        gPlaySe(417);
        s->mState = 112;
        g_VoteTimer = 0;
        gPlayBgm(23, gGetBgmLevel());
        return;
    }
    // Row 2 exists just while a bribe is offered, because the cursor was held below `rows`.
    gPrepareBribe(s);
}

namespace {

void VoteBeforeBattle(stcAssemblySession* s) {
    ++g_VoteTimer;
    // The wait ends on the 91st frame. The cursor and camera moves below take 30 frames, the same
    // time state 103 waits before it asks for the battle.
    if (g_VoteTimer <= 90) return;
    s->mState = 103;
    g_VoteTimer = 0;
    float c[3];
    VoteHallCentre(c);
    g_Cursor.mMoveTo(c[0], c[1], c[2], 30.0f);
    g_GameCamera.mSetTarget(c[0], c[1], c[2], 30.0f);
    g_GameCamera.mSetAngles(kVotePitch, kVoteYawBack, 0.0f, 30.0f);
    g_GameCamera.mSetDistance(1300.0f, 30.0f);
    for (clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive()) continue;
        u.mSetGravity(0.163f, false);
        stcCharaRecord* copy = u.mRecord;
        // Handles units that carry a temporary copy of a roster character. The copy names its
        // roster position in byte4448, and an index outside the roster is skipped.
        if (copy == nullptr || copy->reserve[kRecordTempCopyReserveByte] == 0) continue;
        const int32_t index = copy->byte4448;
        if (index < 0 || index >= kRosterCapacity) continue;
        stcCharaRecord& own = g_GameWork.roster[index];
        if (copy->reserve[kRecordSideReserveByte] != 0) {
            // A party member who voted against the bill fights for the
            // senators: the roster's own character is out of the battle.
            own.hp = 0;
        } else {
            // The hit points are carried over before the unit is switched to the roster's record;
            // the passive skill flag is then worked out from the new record. From here on the
            // battle changes the real character.
            own.hp = copy->hp;
            u.mRecord = &own;
            u.mUpdatePassiveSkillFlag730();
        }
    }
}

void VoteBattleRequest(stcAssemblySession* s) {
    ++g_VoteTimer;
    // An exact match makes the request happen once; later frames pass it by.
    if (g_VoteTimer != 30) return;
    gCountDeployableMembers();
    int8_t& count = gDeployableByte(g_GameWork);
    --count;
    int32_t n = 0;
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mIsActive() && u.mRecord != nullptr && u.mRecord->reserve[kRecordSideReserveByte] == 0) ++n;
    }
    const int32_t limit = g_DeployLimit;
    int32_t c = count;
    if (c >= limit) {
        c -= n;
    } else if (c + n > limit) {
        // A count below the limit is cut when the units already standing would push it over. With
        // limit 10, count 8 and 3 standing it becomes 7, while count 5 stays 5.
        c = 10 - n < limit ? 10 - n : limit;
    }
    count = static_cast<int8_t>(c);
    // The battle's sides are the vote's teams: whoever voted against the
    // bill fights the proposer's side (1), the senators who voted for it
    // stand with them (2).
    for (clsCharacter& u : g_BattleUnits) {
        // Team 0 marks a unit without a vote team, which keeps the side it has.
        if (u.mIsActive() && u.mVoteTeam != 0) u.mSide = u.mVoteTeam;
    }
    gSetBattleStartKind(1);
    // The state is stored before the task changes, because the return from battle resumes from it.
    // The script flag is lowered for the same return.
    s->mState = 111;
    g_VoteReturnScriptStarted = false;
    gSetTeamRelations(3);
    g_CameraFollowTarget = 0;
    ChangeTask(TASK_BATTLE);
}

// Runs on each frame until no popup is open, so the flag keeps the return script from starting
// again. After that it sets the vote to passed and hands over to the result display in state 110.
void VoteBattleReturn(stcAssemblySession* s) {
    if (!g_VoteReturnScriptStarted) {
        g_VoteReturnScriptStarted = true;
        gStartScript(200241, nullptr);
    }
    if (VotePopups() > 0) return;
    gPlaySe(80);
    VoteLensTo(5.0f, 10.0f);
    s->mAfterBattle = 1;
    s->mState = 110;
    g_VoteTimer = 39;
    s->mVoteResult = 1;
    // Every no turns into a yes.
    g_VoteYesWeight += g_VoteNoWeight;
    g_VoteYesCount += g_VoteNoCount;
    g_VoteNoWeight = g_VoteNoCount = 0;
    gResetCameraRotation();
    gBgSetGradientForMap();
    gAddSenatorBattle();
    // From the third senator battle on, the trophy is asked for each time.
    if (gSenatorBattleCount() >= 3 && gAssemblyHooks().mUnlockTrophy != nullptr) gAssemblyHooks().mUnlockTrophy(40);
}

}  // namespace

namespace {

// Under ZANT_TRACE_SCRIPTS each new state of the vote shows once ("vote:
// N"), its result as it is known ("vote result: 1" passed, 0 failed) and
// each new value of the bars and the approval gauge ("vote yes bar: N",
// "vote no bar: N", "vote gauge: N", 0-40).
struct stcVoteTrace {
    int32_t mState, mYesBar, mNoBar, mGauge;
};
// The values last reported; a trace line appears when the live value differs.
stcVoteTrace g_VoteTraced = {};

void VoteTrace(const stcAssemblySession* s, bool first) {
    stcVoteTrace& t = g_VoteTraced;
    // INT32_MIN is no state, so the first state is reported at once. The bars and the gauge start
    // from their current values and are reported only when they change.
    if (first) t = {INT32_MIN, g_VoteScreen.mYesBar, g_VoteScreen.mNoBar, g_VoteScreen.mGauge};
    if (s->mState != t.mState) {
        // The assignment inside the call stores the new state as it reports it. The bars and the
        // gauge below work the same way.
        gTraceScriptStart("vote", t.mState = s->mState);
        if (s->mState == 110) gTraceScriptStart("vote result", s->mVoteResult);
    }
    const stcVoteScreen& v = g_VoteScreen;
    if (v.mYesBar != t.mYesBar) gTraceScriptStart("vote yes bar", t.mYesBar = v.mYesBar);
    if (v.mNoBar != t.mNoBar) gTraceScriptStart("vote no bar", t.mNoBar = v.mNoBar);
    if (v.mGauge != t.mGauge) gTraceScriptStart("vote gauge", t.mGauge = v.mGauge);
}

}  // namespace

// Runs one frame of the vote; firstCall is 0 on the first call. One state's step runs in a frame,
// and a state it sets gets its own step in the next. The drawing at the end already sees the new
// state.
void gAssemblySessionStep(stcAssemblySession* s, int32_t firstCall) {
    if (firstCall == 0) {
        VoteFirstFrame(s);
        VoteTrace(s, true);
    }
    VoteCameraFollow();
    s->mUnitUnderCursor = VoteUnitUnderCursor();
    switch (s->mState) {
        case 0: gAssemblyHallFreeCursor(s); break;
        case 10: gAssemblyVoteMenuStep(s); break;
        case 20: gAssemblyGiftStep(s); break;
        case 30: gAssemblyStealStep(s); break;
        case 301:
            VoteBillCaption();
            gCastNextVote(s);
            break;
        case 302:
            VoteBillCaption();
            // When the special senator is finished, the panels come back, and the shared cursor
            // and timer are cleared before the voting goes on in state 301.
            if (gSpecialSenatorStep(s) == 1) {
                VotePanelsVisible(s, true);
                g_AssemblySharedCursor[0] = 0;
                g_VoteTimer = 0;
                s->mState = 301;
            }
            break;
        case 110: gAssemblyVoteResultStep(s); break;
        case 101: gAssemblyBattleOfferStep(s); break;
        case 120: gAssemblyBribeStep(s); break;
        case 112: VoteBeforeBattle(s); break;
        case 103: VoteBattleRequest(s); break;
        case 111: VoteBattleReturn(s); break;
        case 102: gAssemblyResultWindowStep(s); break;
        case 1300: gAssemblyClosingStep(s); break;
        case 1001:
        case 1002: VoteSpeechStep(s); break;
        case 1200:
        case 1250: VoteIntroStep(s); break;
        default: break;  // 10000: the end script takes the game elsewhere
    }
    gCameraRotateStep(&g_GameCamera);
    gUpdateAssemblyHall(s);
    VoteTrace(s, false);
}

// The farther the camera, the smaller the range: 800 gives 120, the 1300 of the battle return 80,
// and the 1600 of a running vote 40. The overview's 1900 is taken from the setting, so it counts
// before the camera has arrived.
int32_t gAssemblyHallDrawRange() {
    if (g_GameWork.g_CameraDistance == 1900) return 40;
    const float distance = g_GameCamera.mGetEasedDistance();
    return distance <= 1000.0f ? 120 : (distance <= 1300.0f ? 80 : 40);
}

void gUpdateAssemblyHall(stcAssemblySession* s) {
    const int32_t pending = gGetPendingTaskId();
    // The hall is drawn while the vote or the battle is the pending task. Once another task is
    // requested the drawing stops.
    if (pending != TASK_BATTLE && pending != TASK_ASSEMBLY_SESSION) return;
    const int32_t state = s->mState;
    const int32_t range = gAssemblyHallDrawRange();
    gUpdateApprovalGauge(s);
    // The backdrop: the map's gradient, then the background layers at the
    // camera's yaw.
    gBgDrawTilePattern();
    const float yaw = g_GameCamera.mGetYaw();
    // The limits keep the conversion to a whole number in range; a yaw that is not a number fails
    // both comparisons and gives 0.
    gBgDrawLayers(yaw > -100000.0f && yaw < 100000.0f ? static_cast<int32_t>(yaw) : 0);
    // The cursor floats up to 6 units above its standing height once a
    // second, drawn in front of the terrain.
    if (state != 10000) {
        g_Cursor.mUpdateDisplay(&g_GameCamera, 0);
        const float stored = g_Cursor.mPos[1];
        // The count runs down and up again within 60 frames: frame 0 lifts the cursor by 6, frame
        // 30 by 0 and frame 45 by 3. The stored height is put back after the display position is
        // taken, so the float does not add up and other code reads the true position.
        const int32_t bob = static_cast<int32_t>(g_PlayTime.mTotalFrames % 60);
        g_Cursor.mPos[1] = stored - static_cast<float>(bob > 30 ? bob - 30 : 30 - bob) / 5.0f;
        g_Cursor.mSyncDisplayPosition();
        g_Cursor.mPos[1] = stored;
        g_Cursor.mUpdateDepthAndShadow(static_cast<float>(range + 200));
    }
    // Hit point gauges are hidden in the free cursor, menu, gift, steal, talk and closing states,
    // and shown in the others, such as the voting and its result.
    const bool gauges = !(state == 0 || state == 10 || state == 20 || state == 30 || (state >= 1000 && state <= 1002) ||
                          state == 1200 || state == 1250 || state == 1300);
    for (clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || u.mPresent == 0) continue;
        // Ground height and update come first, then the cell is taken from the position, and the
        // camera fit is computed for the unit as it now stands. The markers are drawn 125 beyond
        // that fit.
        u.mUpdateGroundHeight();
        u.mUpdate(&g_GameCamera, 0, false);
        gSetUnitCellFromPosition(&u);
        const float fit = static_cast<float>(gFitCameraToUnit(&u, &g_HexMap, range));
        u.mDrawMarkerA(fit + 125.0f);
        u.mDrawMarkerB(fit + 125.0f);
        if (gauges && u.mRecord != nullptr) u.mDrawHpGauge(&g_GameCamera);
    }
    // The panels stand on the screen.
    for (ChrAnmObj& p : s->mPanels) {
        if (p.mIsActive()) p.mSyncDisplayPosition();
    }
    g_HexMap.mUpdate();
    g_HexMap.mDraw(g_GameCamera.mGetYawWholeDegrees());
}
