#pragma once
// The game's window-message hooks and its 16:9 viewport. The hooks run on the
// window thread: they keep the windowed client area at 16:9, compute the
// viewport (the part of the client area that shows the 960 x 544 screen,
// letter- or pillar-boxed), ask before the game is closed and save the
// settings when the window goes. A viewport computed there is applied by the
// main thread at the next frame end.

#include <cstdint>

#include "core/system/win_target_system.h"

struct stcSystemSaveData;

struct stcViewportRect {
    int32_t mLeft, mTop, mRight, mBottom;
};
struct stcClientSize {
    int32_t mWidth, mHeight;
};

// The first hook: sizes, activation, the exit confirmation and the saves on
// WM_DESTROY. Handled (result 1) where the window procedure's own handling is
// to be skipped.
Zant::Core::System::CWinTargetSystem::EWinWmdCallbackReturn gWindowMessageHook(
    void* context, platform::window::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
    intptr_t& result);
// Registers the second hook, which counts the posted window changes down as
// the window thread sees them, and switches the present's frame pacing on.
void gInstallWindowChangeHook();

// The exit box's activation hook: on the first activation it removes itself
// and moves the box, keeping its size, to the centre of the game window.
intptr_t gCenterMessageBoxHook(int code, uintptr_t wParam, intptr_t lParam);

// The viewport of a client area: the whole area within 26 units of 16:9,
// else the centred 16:9 part.
stcViewportRect gComputeViewport(int32_t width, int32_t height);
// Computes the pending viewport for the current client area; 1 when it did,
// 0 when the call was ignored (minimised, sizing, no device, ...).
int32_t gOnWindowResize(platform::window::WindowHandle window, uintptr_t wParam);
// Computes the pending viewport for that client size and posts the change.
void gSetViewportForClient(int32_t width, int32_t height, uint8_t updateMouseAndWindow, uint8_t clearSplitSize);
// Main thread, at frame end: applies a pending viewport (to the PC mouse, the
// window size and the split-size switch) and counts the posted changes down
// once the graphics manager has been idle for 32 frames.
void gApplyPendingViewport();
// Window mode = option 4, full screen becoming borderless unless allowed.
void gApplyWindowMode();
// The last steps of the graphics start-up, from the configuration: the
// window moved to its configured place and client size, the configured
// resolution as the full-screen one, then by the window mode: windowed, the
// window maximised or the viewport set for its client; a full-screen mode,
// the resolution checked against the display's modes (an unknown one gives
// way to the last mode), the mode applied and the viewport set for the
// resolution. Then the anti-aliasing setting.
void gPlaceWindowFromConfig();
void gSetExclusiveFullScreenAllowed(uint8_t allowed);

stcViewportRect gGetViewport();
stcClientSize gGetClientSize();
// True while a posted change is outstanding or a viewport waits.
bool gIsWindowChangePending();
// 0-5: the language of the exit box, from the user's default locale.
int32_t gExitDialogLanguage();
int32_t gExitDialogLanguageFor(uint32_t localeId);
// The exit box's caption and question in that language (UTF-8).
const char* gExitDialogCaption(int32_t language);
const char* gExitDialogQuestion(int32_t language);

// The settings, the key bindings and the system save on WM_DESTROY. The
// save-data code installs its writer and says when the options in the game
// work came from a save; the window thread asks the main thread
// (gServiceSystemSaveRequest, once a frame), which writes the settings and
// bindings at once and the save once the start-up load or title reload has
// ended, and waits, sleeping between polls, for its answer. The window
// thread writes the settings itself only when no main loop answers (none
// yet, or it has stopped), and never the save.
// The writer gets the system save record and answers 0 when it was written.
using SystemSaveWriter = int32_t (*)(const stcSystemSaveData* body);
// Installed by the game's start-up (gGameInit): gWriteSystemSave.
void gSetSystemSaveWriter(SystemSaveWriter writer);
void gSetSystemOptionsLoaded(bool loaded);
void gServiceSystemSaveRequest();
// The longest the window thread waits for the main loop to answer, in
// milliseconds, once the main loop has stopped passing frames.
void gSetSystemSaveWaitLimit(uint32_t milliseconds);

// Test access: forget every flag and viewport.
void gResetWindowHookState();
