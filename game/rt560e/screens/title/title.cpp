/*
 * Runs the title screen: an intro animation, a four-row menu, the option screen, the exit box, and
 * the way on to a new game, the load screen or the opening. TitleTask sets up through EnterTitle,
 * then on each call updates the camera and runs the step for g_Title.mState. In the menu state
 * gTitleMenuStep reads input and runs the countdowns, then gTitleAnimate shows the result by
 * comparing mCursor with mPreviousCursor, which must be stored before the input. A hidden button
 * sequence is tested beside the menu.
 */
#include "game/rt560e/screens/title/title.h"

#include <cstring>

#include "anm/anm_play.h"
#include "core/system/win_target_system.h"
#include "game/add/settings/configmanager.h"
#include "game/add/settings/pad_kind.h"
#include "game/add/task/savetask/save_common.h"
#include "game/add/task/savetask/save_screens.h"
#include "game/add/task/savetask/savetask.h"
#include "game/rt560e/flows/battle/bonus_gauge.h"
#include "game/rt560e/flows/game/new_game.h"
#include "game/rt560e/field/cursor/camera_control.h"
#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/field/cursor/title_objects.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/progress_scaling.h"
#include "game/rt560e/rules/gamefuncs/progress_tables.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/field/traceobj/chranmobj.h"
#include "game/rt560e/kit/system/fade.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/entry/title_entry.h"
#include "gramovie/movie.h"
#include "platform/window/window.h"

// Button numbers from 6 to 9, oldest press first. BuildSequence subtracts 6 to index its four
// masks, so a number outside that range would read past them.
const int32_t kTitleSequenceButtons[7] = {9, 9, 6, 7, 6, 7, 8};

namespace {

constexpr int32_t kTitleRows = 4;
// Ten frames after the last cue; the cursor row's highlight appears on this frame and the menu
// opens after it.
constexpr int32_t kIntroEnd = 472;
constexpr int32_t kIdleLimit = 3600;
// One more than the 20-frame fade it follows, so the fade can finish before the load task is asked
// for.
constexpr int32_t kLoadDelay = 21;
constexpr int32_t kSequenceFlag = 2670;
constexpr int32_t kNoticeShownFlag = 3311;
constexpr uint32_t kMouseLeftGoingDown = 0x1;
constexpr uint32_t kMouseRightGoingDown = 0x400;
constexpr int32_t kButtonUp = 3;
constexpr int32_t kButtonDown = 1;
constexpr int32_t kSeAccept = 1;
constexpr int32_t kSeCursor = 2;
constexpr float kTitleCameraSpan = 5120.0f;

stcTitleState g_Title = {};
stcTitleScreenHooks g_TitleHooks = {};

struct stcIntroCue {
    int32_t mFrame;
    int32_t mObject;
    int16_t mMotion;
};
// Frame, object and motion. A cue fires when the intro frame equals its number, so the counter
// must not step over one.
constexpr stcIntroCue kIntroCues[] = {{0, 0, 1000},   {330, 1, 500}, {422, 2, 710}, {438, 3, 110},
                                      {446, 4, 210}, {454, 5, 310}, {462, 6, 360}};

ChrAnmObj& Highlight(int32_t row) { return g_TitleObjects[kTitleFirstHighlight + row]; }

// The motion is set before the object becomes visible, so it does not appear in its previous one.
void PlayShown(ChrAnmObj& object, int16_t motion) {
    object.mPlayMotionId(motion, false, 0);
    object.mSetVisibleQuiet(1);
    if (object.mAnim != nullptr) object.mAnim->mPlay(0);
}

// A missing hook counts as no popup; the mouse helpers below treat theirs the same way, as no
// input.
bool PopupOnScreen() {
    const stcCursorServices& s = gCursorServices();
    return s.mOpenPopups != nullptr && s.mOpenPopups() > 0;
}
bool MouseBits(uint32_t mask) {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseButtons != nullptr && s.mMouseButtons(mask);
}
bool MouseMoved() {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseMoved != nullptr && s.mMouseMoved();
}
// Starts from -1, -1, so without a hook the pointer lies outside the areas tested on this screen.
void MousePosition(int32_t* x, int32_t* y) {
    *x = *y = -1;
    const stcCursorServices& s = gCursorServices();
    if (s.mMousePosition != nullptr) s.mMousePosition(x, y);
}
// The first of `rows` rectangles (x1..x2, y0 + step i .. y0 + height + step i)
// under the pointer; -1 none.
int32_t RowUnderPointer(int32_t x1, int32_t x2, int32_t y0, int32_t height, int32_t step, int32_t rows) {
    int32_t x = 0;
    int32_t y = 0;
    MousePosition(&x, &y);
    if (x < x1 || x > x2) return -1;
    for (int32_t i = 0; i < rows; ++i) {
        // Both edges count, so neighbouring rows can share a line and the upper one wins: with y0
        // 298 and height and step 45, y 343 gives row 0 and y 344 gives row 1.
        if (y >= y0 + step * i && y <= y0 + height + step * i) return i;
    }
    return -1;
}
bool NewPress(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
// Also true while the button is held, unlike NewPress, which accepts only the value 2.
bool PressedOrHeld(int32_t button) { return gIsButtonPressed(button, 0) > 0; }
bool ScriptOrTalkActive() { return script.mIsAnyScriptRunning() || script.mIsTalkActive(); }

// Bit 31 is left out because a negative step means "released" to gTitleMatchSequence. A bit out of
// range gives 0, a step that cannot fit.
int32_t StepMask(int32_t bit) { return bit >= 0 && bit < 31 ? static_cast<int32_t>(1u << bit) : 0; }

// Writes 13 steps: seven presses with a release of the same button between them. A release is
// stored as the inverted mask, for example 64 for the press and -65 for the release.
void BuildSequence(int32_t steps[kTitleSequenceSteps], const int32_t masks[4]) {
    for (int32_t i = 0; i < 7; ++i) {
        const int32_t mask = masks[kTitleSequenceButtons[i] - 6];
        steps[i * 2] = mask;
        if (i < 6) steps[i * 2 + 1] = ~mask;
    }
}

void TestHiddenSequence() {
    int32_t padSteps[kTitleSequenceSteps];
    int32_t keySteps[kTitleSequenceSteps];
    gTitlePadSequence(padSteps);
    gTitleKeySequence(keySteps);
    const bool matched =
        gTitleMatchSequence(gGetPadHistory(0), padSteps) || gTitleMatchSequence(gGetKeyHistory(), keySteps);
    // The history can still match on the following frames; the flag keeps the voice from playing
    // again.
    if (!matched || gCheckGameFlag(kSequenceFlag)) return;
    gSetGameFlag(kSequenceFlag);
    gPlayVoice(112, 112, 100, 0);
    // Keeps the last press of the sequence from also acting on the menu in this frame.
    gDisableInputThisFrame();
}

// Puts the objects where the full intro would have left them, while the screen is covered by the
// skip's fade.
void SkipToIntroEnd() {
    // Any value past kIntroEnd will do: no cue fires any more, and the menu takes input once the
    // skip countdown is over.
    g_Title.mIntroFrame = 999;
    if (g_TitleObjects[0].mAnim != nullptr) g_TitleObjects[0].mAnim->mRestart(320);
    g_TitleObjects[1].mSetAnimSpeed(100.0f);
    for (int32_t i = 1; i <= 6; ++i) {
        ChrAnmObj& object = g_TitleObjects[i];
        if (object.mAnim != nullptr) object.mAnim->mPlay(0);
        object.mSetVisibleQuiet(1);
    }
    // The intro shows this highlight on frame kIntroEnd, which the jump passes over, so it is
    // shown here.
    ChrAnmObj& highlight = Highlight(g_Title.mCursor);
    if (highlight.mAnim != nullptr) highlight.mAnim->mPlay(0);
    highlight.mPlayMotionId(460, false, 0);
    highlight.mSetVisibleQuiet(1);
}

// Runs for any chosen row, also for the options and the exit box.
void ClearSelectionWork() {
    g_GameWork.state1505788 = 0;
    g_GameWork.playRecords.bytes38[2] = 0;
    for (int32_t i = 0; i < 300; ++i) {
        // Records are 16 bytes apart. Bytes 0 to 5 and 8 to 12 are cleared; 6, 7 and 13 to 15 keep
        // their values.
        uint8_t* record = g_GameWork.shipBlock + i * 16;
        std::memset(record + 0, 0, 4);
        std::memset(record + 4, 0, 2);
        std::memset(record + 8, 0, 4);
        record[12] = 0;
    }
    for (clsPirate& crew : g_GameWork.pirates) crew.mReset();
}

// Prepares the game data and starts the first talk, but leaves mState at the menu: the title goes
// on being drawn behind the talk, and MenuInput ignores input while it runs.
void StartNewGame() {
    for (int32_t track : {120, 15, 19}) gMarkMusicHeard(track);
    // Option 31 at 1 forces option 30 on; otherwise the draw mode just follows option 30.
    if (gGetOption(31) == 1) {
        gSetOption(30, 1);
        anmSetDrawFlagMode(1);
    } else {
        anmSetDrawFlagMode(gGetOption(30) != 0 ? 1 : 0);
    }
    for (int32_t flag : {3401, 3402, 3403, 3404, 3406, 3407, 2511, 2512, 2513}) gSetGameFlag(flag);
    gClearGameFlag(3703);
    gSetGameFlag(9040);
    gSetGameFlag(9041);
    gUpdateClassUnlocks();
    g_GameWork.playHours = 0;
    g_GameWork.playMinutes = 0;
    g_GameWork.playSeconds = 0;
    g_GameWork.playFrames = 0;
    gSetGameStartTime(g_GameWork, gSaveCalendarSeconds());
    if (g_TitleHooks.mUnlockTrophy) g_TitleHooks.mUnlockTrophy(8);
    script.mStartTalk(100, 0, 0, nullptr);
    std::memset(g_GameWork.entries128, 0, sizeof g_GameWork.entries128);
    g_GameWork.block3292144[0] = 3;
    // Picked up by gTitleAnimate in this same step, which plays the choice motions and clears it.
    g_Title.mChosen = 1;
    if (gCheckGameFlag(kSequenceFlag)) gApplyFlag2670Set();
}

void ChooseRow(int32_t row) {
    g_Title.mIdleFrames = 0;
    ClearSelectionWork();
    gPlaySe(kSeAccept);
    switch (row) {
        case 0:
            StartNewGame();
            break;
        case 1:
            gStartFade(127, 20);
            // The countdown in gTitleMenuStep already takes one off in this call; when it reaches
            // 0 with mode 0 the state becomes kTitleToLoad. Menu input is blocked meanwhile.
            g_Title.mDelay = kLoadDelay;
            g_Title.mDelayMode = 0;
            g_Title.mChosen = 1;
            break;
        case 2:
            g_Title.mState = kTitleOptions;
            if (g_TitleHooks.mSetOptionMenuCursor) g_TitleHooks.mSetOptionMenuCursor(-1);
            // Compared when the option screen closes; a different language sends the title to the
            // reload task.
            g_Title.mSavedLanguage = gGetOption(0);
            break;
        default:
            g_Title.mState = kTitleExitBox;
            g_Title.mExitBoxOpen = 1;
            // Row 0 of the box is the answer that closes the program.
            g_Title.mExitCursor = 0;
            break;
    }
}

void MenuInput() {
    if (ScriptOrTalkActive()) return;
    if (PressedOrHeld(kButtonUp)) {
        g_Title.mCursor = g_Title.mCursor == 0 ? kTitleRows - 1 : g_Title.mCursor - 1;
        // Resetting the buttons on arrival at the end row makes a held button stop there instead
        // of wrapping straight on.
        if (g_Title.mCursor == 0) gResetButtonStates();
        g_Title.mIdleFrames = 0;
        gPlaySe(kSeCursor);
    } else if (PressedOrHeld(kButtonDown)) {
        g_Title.mCursor = g_Title.mCursor == kTitleRows - 1 ? 0 : g_Title.mCursor + 1;
        if (g_Title.mCursor == kTitleRows - 1) gResetButtonStates();
        g_Title.mIdleFrames = 0;
        gPlaySe(kSeCursor);
    }
    // The pointer takes the cursor only when it moves, so a resting mouse does not undo what the
    // buttons chose.
    if (MouseMoved()) {
        const int32_t row = RowUnderPointer(410, 550, 298, 45, 45, kTitleRows);
        if (row >= 0 && row != g_Title.mCursor) {
            g_Title.mCursor = row;
            gPlaySe(kSeCursor);
        }
    }
    if (g_Title.mCursor > kTitleRows - 1) g_Title.mCursor = kTitleRows - 1;
    // Decide comes before the click, so at most one row is chosen per call.
    if (NewPress(g_DecideButton)) {
        ChooseRow(g_Title.mCursor);
    } else if (MouseBits(kMouseLeftGoingDown)) {
        // The click areas grow from the top of the menu: the first that
        // holds the pointer picks its row.
        int32_t x = 0;
        int32_t y = 0;
        MousePosition(&x, &y);
        int32_t picked = -1;
        if (x >= 410 && x <= 550) {
            for (int32_t i = 0; i < kTitleRows && picked < 0; ++i) {
                // The top edge is the same for all rows and the bottom edge moves down by 45. At y
                // 400 rows 0 and 1 end at 343 and 388, row 2 ends at 433, so row 2 is picked.
                if (y >= 298 && y <= 343 + 45 * i) picked = i;
            }
        }
        if (picked >= 0) ChooseRow(picked);
    }
}

void ExitBoxStep() {
    const char* question = gGetTextOrEmpty(550101);
    // Ten pixels of margin on each side of the question. A text 300 wide gives a box of 320
    // starting at x 320.
    const int32_t w = gGetTextWidth(question, 1.0f) + 20;
    const int32_t x = (960 - w) / 2;
    gDrawWindowFrame(x, 224, 6, w, 96, 7);
    gDrawText(x + 10, 230, 6, g_UiColorBase, question, 7, 0);
    const int32_t column = gGetOption(0) == 2 ? 430 : 454;
    gDrawText(column, 258, 6, g_UiColorBase, gGetTextOrEmpty(80061), 7, 0);
    gDrawText(column, 286, 6, g_UiColorBase, gGetTextOrEmpty(80062), 7, 0);
    // 258 or 286, the same lines the two answers are drawn on.
    gDrawCursorArrow(column, 258 + 28 * g_Title.mExitCursor, 6, 1);
    if (PressedOrHeld(kButtonUp)) {
        // With two rows both directions just swap the cursor.
        g_Title.mExitCursor = g_Title.mExitCursor == 0 ? 1 : g_Title.mExitCursor - 1;
        gResetButtonStates();
        gPlaySe(kSeCursor);
    } else if (PressedOrHeld(kButtonDown)) {
        g_Title.mExitCursor = g_Title.mExitCursor == 1 ? 0 : g_Title.mExitCursor + 1;
        gResetButtonStates();
        gPlaySe(kSeCursor);
    }
    bool click = false;
    // A click is tested even when the mouse did not move, and the cursor goes to the row below the
    // pointer first, so the click answers that row. A click beside the rows does nothing.
    if (MouseMoved() || MouseBits(kMouseLeftGoingDown)) {
        const int32_t row = RowUnderPointer(x, x + w, 258, 28, 28, 2);
        if (row >= 0) {
            if (row != g_Title.mExitCursor) gPlaySe(kSeCursor);
            g_Title.mExitCursor = row;
            click = MouseBits(kMouseLeftGoingDown);
        }
    }
    if (NewPress(g_DecideButton) || click) {
        if (g_Title.mExitCursor == 0) {
            if (g_WinTargetSystem != nullptr) {
                // The message is posted, not handled here, so this frame still runs to its end and
                // the box stays open.
                platform::window::PostMessage(g_WinTargetSystem->hWnd, platform::window::kWmDestroy, 0, 0);
            }
        } else {
            g_Title.mState = kTitleMenu;
            g_Title.mExitBoxOpen = 0;
        }
    } else if (NewPress(g_CancelButton) || MouseBits(kMouseRightGoingDown)) {
        g_Title.mState = kTitleMenu;
        g_Title.mExitBoxOpen = 0;
    }
}

void EnterTitle() {
    int32_t options[64];
    // gNewGame resets the game data, so the 64 options are copied out first and written back
    // afterwards.
    for (int32_t i = 0; i < 64; ++i) options[i] = gGetOption(i);
    gNewGame();
    for (int32_t i = 0; i < 64; ++i) gSetOption(i, options[i]);
    // The sound levels are set again from the restored options 25 to 28.
    gSetBgmLevel(gGetOption(25));
    gSetBgmLevel2(gGetOption(25));
    gSetSeLevel(gGetOption(26));
    gSetMsgLevel(gGetOption(27));
    gSetVoiceLevel(gGetOption(28));
    gStopAllVoices(gGetOption(1));
    if (g_AutoSave != nullptr) {
        g_AutoSave->pending = 0;
        g_AutoSave->mCancel();
    }
    // The battle's return mark: the new game has no battle to come back from.
    g_PostBattleFlag = 0;
    gTitleSetup();
    gChangeBgm(1, 128);
    gSetBgmIdAndVolume(g_LastBgmId, 128);
    gSetDirectionInputMode(2);
}

void TitleEndHook(int32_t) { gTitleResetObjects(); }

// The idle counter in TitleTask runs only while this is true, so without a movie that got its
// outputs the title does not leave for the opening.
bool MovieStarted() { return g_GraMovie != nullptr && g_GraMovie->outputsReady.load() != 0; }

}  // namespace

stcTitleState& gTitleState() { return g_Title; }

void gTitleKeySequence(int32_t steps[kTitleSequenceSteps]) {
    // For the keyboard the history bits are the button numbers themselves.
    const int32_t masks[4] = {StepMask(6), StepMask(7), StepMask(8), StepMask(9)};
    BuildSequence(steps, masks);
}

void gTitlePadSequence(int32_t steps[kTitleSequenceSteps]) {
    int32_t masks[4];
    // For the pad each button goes through the player's assignment; one without a usable bit gives
    // mask 0, so the sequence cannot be completed with it.
    for (int32_t i = 0; i < 4; ++i) masks[i] = StepMask(gPadAssignToBit(6 + i));
    if (gPadIsSwitchPro(0)) {
        // On this pad 6 trades places with 9 and 7 with 8.
        std::swap(masks[0], masks[3]);
        std::swap(masks[1], masks[2]);
    }
    BuildSequence(steps, masks);
}

// Walks the ring of inputs from the newest entry backwards while walking the steps from last to
// first, and matches when the steps run out. Each pass either uses up a step or moves to an older
// entry, and moves is capped at the ring's length, so the loop ends.
bool gTitleMatchSequence(const stcInputHistory& history, const int32_t steps[kTitleSequenceSteps]) {
    if (history.mStart == nullptr || history.mPosition < 0 || history.mPosition >= kInputHistoryLength) return false;
    int32_t step = kTitleSequenceSteps - 1;
    int32_t index = history.mPosition;
    int32_t fitted = 0;
    int32_t misses = 0;
    for (int32_t moves = 0; step >= 0 && moves < kInputHistoryLength;) {
        const uint32_t entry = history.mStart[index];
        const int32_t value = steps[step];
        // A step that asks for nothing (an unassigned button) never fits.
        const bool fits = value < 0 ? (entry & ~static_cast<uint32_t>(value)) == 0
                                    : value != 0 && (entry & static_cast<uint32_t>(value)) == static_cast<uint32_t>(value);
        if (fits) {
            --step;
            ++fitted;
            // The entry is not left behind after a fit: holding button 8 with button 7 up fits
            // both the last press and the release before it.
            continue;
        }
        // Misses are counted over the whole walk. At the second one at least two steps must have
        // fitted, so a sequence that ended well before the newest entries is dropped early.
        if (++misses == 2 && fitted < 2) return false;
        // Entry 0 is preceded by the last slot of the ring.
        index = index == 0 ? kInputHistoryLength - 1 : index - 1;
        ++moves;
    }
    return step < 0;
}

void gTitleSetup() {
    g_Title.mState = kTitleMenu;
    g_Title.mDelay = 0;
    g_Title.mIdleFrames = 0;
    g_Title.mChosen = 0;
    // The cursor starts on the second row, and the previous cursor equals it so that no highlight
    // change is played.
    g_Title.mCursor = 1;
    g_Title.mPreviousCursor = 1;
    g_Title.mExitBoxOpen = 0;
    gTitleCreateObjects();
    // The objects play the title's animation bank, which the next task's
    // bank replaces: every switch away resets them, also one a script asks
    // for while the new game's talk runs over the title.
    SetTaskEndHook(TitleEndHook);
    g_Title.mIntroFrame = 0;
    g_Title.mSkipCountdown = 0;
    // Covers the screen at once, then uncovers it over 150 frames.
    gStartFade(127, 0);
    gStartFade(0, 150);
    if (g_TitleHooks.mResetStatusWindowToggle) g_TitleHooks.mResetStatusWindowToggle();
    g_GameCamera.mReset();
    g_GameCamera.mSetTarget(0.0f, 0.0f, 0.0f, 0.0f);
    g_GameCamera.mSetAngles(0.0f, 0.0f, 0.0f, 0.0f);
    g_GameCamera.mSetDistance(950.0f, 0.0f);
    g_GameCamera.mSetLens(kTitleCameraSpan, 0.0f);
    g_HexMapDisplayByte = 1;
    // One full camera update here, so the view is already right before the first step.
    gCameraRotateStep(&g_GameCamera);
    g_GameCamera.mUpdate();
    g_GameCamera.mApply();
    const int32_t notices = gGetPendingNoticeCount();
    // mNoticeShown is not cleared in this setup, so returning to the title does not bring the
    // notice up again.
    if (notices > 0 && g_Title.mNoticeShown == 0) {
        if (g_TitleHooks.mNoticePopup) {
            g_TitleHooks.mNoticePopup(246, g_UiColorRed, gGetTextOrEmpty(80850), gGetTextOrEmpty(80851));
        }
        // The fade-in runs on behind the popup; this makes gTitleMenuStep start it again once the
        // popup is gone.
        g_Title.mRefade = 1;
        g_Title.mNoticeShown = 1;
    }
    gClearGameFlag(kNoticeShownFlag);
}

void gTitleMenuStep() {
    TestHiddenSequence();
    g_Title.mPreviousCursor = g_Title.mCursor;
    // The branch order sets priorities: a running delay or popup blocks input, then the intro
    // takes a skip press, and the menu follows when no skip is counting.
    if (g_Title.mDelay > 0 || PopupOnScreen()) {
        // Only the countdowns run.
    } else if (g_Title.mIntroFrame <= kIntroEnd && g_Title.mSkipCountdown == 0) {
        if (g_Title.mRefade != 0) {
            g_Title.mRefade = 0;
            gStartFade(127, 0);
            gStartFade(0, 150);
        }
        if (NewPress(g_DecideButton) || MouseBits(kMouseLeftGoingDown)) {
            gStartFade(127, 3);
            // This call already counts down to 12. The value 9 comes three calls later, when the
            // 3-frame fade has covered the screen, and at 8 an uncovering fade of 8 frames begins,
            // ending about when the menu opens.
            g_Title.mSkipCountdown = 13;
        }
    } else if (g_Title.mSkipCountdown == 0) {
        MenuInput();
    }
    if (g_Title.mDelay > 0 && --g_Title.mDelay == 0 && g_Title.mDelayMode == 0) g_Title.mState = kTitleToLoad;
    if (g_Title.mSkipCountdown > 0) {
        --g_Title.mSkipCountdown;
        if (g_Title.mSkipCountdown == 9) SkipToIntroEnd();
        if (g_Title.mSkipCountdown == 8) gStartFade(0, 8);
    }
    // Comes last so that it sees this call's cursor and choice.
    gTitleAnimate();
}

void gTitleAnimate() {
    if (!PopupOnScreen()) {
        // The frame is read before it is raised, so the first call handles frame 0. A popup holds
        // the intro where it is.
        const int32_t frame = g_Title.mIntroFrame++;
        for (const stcIntroCue& cue : kIntroCues) {
            if (cue.mFrame == frame) PlayShown(g_TitleObjects[cue.mObject], cue.mMotion);
        }
        if (frame == kIntroEnd) PlayShown(Highlight(g_Title.mCursor), 460);
        if (frame > kIntroEnd && g_Title.mSkipCountdown == 0 && g_Title.mCursor != g_Title.mPreviousCursor) {
            // Only the first row's highlight was shown: the row the cursor
            // comes to shows its own as it plays it on.
            PlayShown(Highlight(g_Title.mCursor), 480);
            Highlight(g_Title.mPreviousCursor).mPlayMotionId(490, false, 0);
        }
    }
    // Outside the popup test, so a choice is shown in the step that made it even if a popup opens.
    if (g_Title.mChosen != 0) {
        g_Title.mChosen = 0;
        Highlight(g_Title.mCursor).mPlayMotionId(490, false, 0);
        // The first two rows also have a choice motion on their own object; the other rows play
        // just the highlight's.
        if (g_Title.mCursor == 0) g_TitleObjects[3].mPlayMotionId(130, false, 0);
        if (g_Title.mCursor == 1) g_TitleObjects[4].mPlayMotionId(230, false, 0);
    }
}

void TitleTask(int32_t firstCall) {
    // Unlike OpeningTask, the entry call goes on and runs a first step as well.
    if (firstCall == 0) EnterTitle();
    gCameraRotateStep(&g_GameCamera);
    g_GameCamera.mUpdate();
    g_GameCamera.mApply();
    switch (g_Title.mState) {
        case kTitleMenu:
            gTitleMenuStep();
            // Choosing a row or moving the cursor by button sets the counter back. More than 3600
            // steps without that start the opening.
            if (MovieStarted() && ++g_Title.mIdleFrames > kIdleLimit) {
                g_Title.mIdleFrames = 0;
                g_Title.mState = kTitleToOpening;
                gSetFadeColor(0, 0, 0);
                gStartFade(127, 40);
                gSetBgmVolume(0, 40, 1);
            }
            break;
        case kTitleToLoad:
            ChangeTask(TASK_LOAD_GAME);
            g_Title.mState = kTitleMenu;
            break;
        case kTitleOptions: {
            const int32_t closed = g_TitleHooks.mOptionMenu ? g_TitleHooks.mOptionMenu() : 1;
            // A missing option hook counts as closed, so the state cannot get stuck there.
            if (closed != 0) g_Title.mState = gGetOption(0) != g_Title.mSavedLanguage ? kTitleToReload : kTitleMenu;
            break;
        }
        case kTitleExitBox:
            if (g_Title.mExitBoxOpen != 0) ExitBoxStep();
            break;
        case kTitleToReload:
            ChangeTask(TASK_TITLE_RELOAD);
            g_Title.mIdleFrames = 0;
            break;
        case kTitleToOpening:
            // The counter is reused to wait for the 40-frame fades of picture and music before the
            // music is stopped.
            if (++g_Title.mIdleFrames > 40) {
                gStopBgm();
                ChangeTask(TASK_OPENING);
                // Sends the opening back here when it ends and tells its entry to clear the fade
                // this screen left.
                gSetOpeningNextTask(TASK_TITLE);
                g_Title.mIdleFrames = 0;
            }
            break;
        default:
            break;
    }
}

void gEmptyTask(int32_t) {}

const stcTitleScreenHooks& gTitleScreenHooks() { return g_TitleHooks; }
void gSetTitleScreenHooks(const stcTitleScreenHooks* hooks) {
    // The hooks are copied, and null empties them all. Callers test a hook before using it.
    g_TitleHooks = hooks != nullptr ? *hooks : stcTitleScreenHooks{};
}
