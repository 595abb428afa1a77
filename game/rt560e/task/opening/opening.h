#pragma once
// The opening, the first screen task and the screen of the attract loop:
// the first run shows the two logos of "Data/DATA/LOGO.dat" (each fades in
// over 90 frames, holds until frame 300, fades out over 90 frames; a skip
// ends it 10 frames later), then the opening movie of the text language;
// later runs show only the movie. With a window mode other than windowed,
// the window is switched for the movie and the program waits 60 frames for
// the switch to settle before the movie starts and after it ends. However
// it ends (the movie finished or failed, or none played), the game sound's
// playback gate opens and the task switches to the next task. Main thread
// only.

#include <cstdint>

#include "game/rt560e/task/entry/title_entry.h"

class clsTovTexture;

// Task entry of TASK_OPENING.
void OpeningTask(int32_t firstCall);
int32_t gGetOpeningNextTask();
// The movie of a text language (0-5; French plays the English one).
const char* gGetOpeningMoviePath(uint32_t textLanguage);
// True at once when no settle wait runs; else counts the call and answers
// true on the 60th, ending the wait.
bool gOpeningSettleWait();
// The task-end hook while the movie plays: stops and closes it.
void gOpeningEndHook(int32_t argument);

// The opening's state, for the screens and tests that follow it.
enum EOpeningState : int32_t {
    kOpeningEntry = 0,
    kOpeningFirstLogo = 1,
    kOpeningSecondLogo = 2,
    kOpeningClearFade = 3,
    kOpeningStartMovie = 4,
    kOpeningMoviePlaying = 5,
    kOpeningEnd = 6,
};
struct stcOpeningView {
    int32_t mState;
    int32_t mFrame;      // frames of the current logo
    int32_t mLogoState;  // 0 not loaded, 1 loaded, 2 released
    int32_t mSettle;     // -1 no settle wait
    const char* mMoviePath;
    clsTovTexture* mLogos[2];
};
stcOpeningView gGetOpeningView();
// Back to the program-start state (the logos shown again); releases logos
// still held.
void gResetOpening();

// What the opening asks of the PC layer's window: the window mode switch
// for the movie and the viewport it settles on. Installed by the game's
// start-up (gInstallGameHooks); until then nothing is switched.
struct stcOpeningWindowHooks {
    // Whether window mode 1 is kept as it is (else applied as mode 2).
    void (*mSetKeepWindowMode1)(uint8_t keep);
    void (*mApplyWindowMode)();
    void (*mGetClientSize)(int32_t* width, int32_t* height);
    void (*mSetViewportForClient)(int32_t width, int32_t height, uint8_t updateMouseAndWindow, uint8_t clearSplitSize);
    void (*mApplyPendingViewport)();
};
const stcOpeningWindowHooks& gOpeningWindowHooks();
// Null puts the defaults back.
void gSetOpeningWindowHooks(const stcOpeningWindowHooks* hooks);
