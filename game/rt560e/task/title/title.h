#pragma once
// The title screen (task 4): on entry the game is reset to a fresh new game
// that keeps the options, and the animated title scene of 15 objects is
// built; then a menu of four rows (new game, load, options, exit) runs. Left
// idle for 3600 frames while an opening movie could play, it fades out and
// starts the opening again. A new game starts talk 100; load switches to the
// load screen (task 24) 21 frames later; a changed text language switches
// to the title reload (task 5); exit, confirmed, posts the window's destroy
// message, whose handling writes the system save and ends the program. Main
// thread only.

#include <cstdint>

#include "game/rt560e/system/game_buttons.h"

void TitleTask(int32_t firstCall);
void gEmptyTask(int32_t firstCall);
// The set-up of every entry: state, cursor and delays reset, the scene built.
void gTitleSetup();
// One frame of the menu (state 0).
void gTitleMenuStep();
// One frame of the title animation's timeline.
void gTitleAnimate();

enum ETitleState : int32_t {
    kTitleMenu = 0,
    kTitleToLoad = 1,
    kTitleOptions = 100,
    kTitleExitBox = 150,
    kTitleToReload = 200,
    kTitleToOpening = 2000,
};
struct stcTitleState {
    int32_t mState;
    int32_t mCursor;
    int32_t mPreviousCursor;
    int32_t mIdleFrames;
    int32_t mDelay;
    int32_t mDelayMode;
    int32_t mChosen;
    int32_t mIntroFrame;
    int32_t mSkipCountdown;
    int32_t mSavedLanguage;
    uint8_t mExitBoxOpen;
    int32_t mExitCursor;
    int32_t mNoticeShown;
    int32_t mRefade;
};
stcTitleState& gTitleState();

// The hidden input sequence: 13 steps, seven presses with a release step
// between each two. A press step holds the bits that must be set in an
// entry; a release step (negative) holds every bit but those that must be
// clear.
inline constexpr int32_t kTitleSequenceSteps = 13;
// The game buttons of the seven presses, in order.
extern const int32_t kTitleSequenceButtons[7];
// The steps over game-button bits (the key history).
void gTitleKeySequence(int32_t steps[kTitleSequenceSteps]);
// The steps over pad 0's bits, from the buttons' pad assignments.
void gTitlePadSequence(int32_t steps[kTitleSequenceSteps]);
// Whether the history, walked back from this frame's entry, holds the steps.
bool gTitleMatchSequence(const stcInputHistory& history, const int32_t steps[kTitleSequenceSteps]);

// What the title asks of the PC layer: the options screen, the start-up
// notice and its popup, a trophy and the reset of the battle panel's
// display toggle. Installed by the game's start-up (gInstallGameHooks);
// until then the options screen closes at once and no notice shows.
struct stcTitleScreenHooks {
    // One frame of the options screen; non-zero once it has closed.
    int32_t (*mOptionMenu)();
    void (*mSetOptionMenuCursor)(int32_t cursor);
    // A two-line message popup centred horizontally at y for the frames.
    void (*mNoticePopup)(int32_t y, const int32_t colour[4], const char* text1, const char* text2);
    void (*mUnlockTrophy)(int32_t gameKey);
    // Back to the damage forecast of the battle's panel (the status
    // window toggle, gResetBonusPanelMode).
    void (*mResetStatusWindowToggle)();
};
const stcTitleScreenHooks& gTitleScreenHooks();
// Null puts the defaults back.
void gSetTitleScreenHooks(const stcTitleScreenHooks* hooks);
