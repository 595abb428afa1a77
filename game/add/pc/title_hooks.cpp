/*
 * Adapts PC-layer functions to the signatures the opening and title tasks expect, and collects
 * them in two constant hook tables. Each table is built once during static initialization from the
 * set its getter returns, with selected members replaced. Installing hands the tasks pointers to
 * these tables, and removing hands them null.
 */
#include "game/add/pc/title_hooks.h"

#include "game/add/pc/battle_panels.h"
#include "game/add/pc/effect_popups.h"
#include "game/add/pc/option_menu.h"
#include "game/add/pc/trophy.h"
#include "game/add/pc/window_hook.h"
#include "game/rt560e/task/opening/opening.h"
#include "game/rt560e/task/title/title.h"

namespace {

// Splits the returned size into two out values; both pointers are written unconditionally, so
// neither may be null.
void OpeningClientSize(int32_t* width, int32_t* height) {
    const stcClientSize size = gGetClientSize();
    *width = size.mWidth;
    *height = size.mHeight;
}

const stcOpeningWindowHooks kOpeningWindow = [] {
    stcOpeningWindowHooks hooks = gOpeningWindowHooks();
    hooks.mSetKeepWindowMode1 = gSetExclusiveFullScreenAllowed;
    hooks.mApplyWindowMode = gApplyWindowMode;
    hooks.mGetClientSize = OpeningClientSize;
    hooks.mSetViewportForClient = gSetViewportForClient;
    hooks.mApplyPendingViewport = gApplyPendingViewport;
    return hooks;
}();

int32_t TitleOptionMenu() { return gOptionMenu(220, 27); }
void TitleOptionCursor(int32_t cursor) { g_OptionMenuCursor = cursor; }
void TitleNoticePopup(int32_t y, const int32_t colour[4], const char* text1, const char* text2) {
    gEffectMessageWindow(-1, y, -1, 2, 30, colour, text1, text2, 30);
}

const stcTitleScreenHooks kTitleScreen = [] {
    // Members not assigned below keep the values that gTitleScreenHooks returned.
    stcTitleScreenHooks hooks = gTitleScreenHooks();
    hooks.mOptionMenu = TitleOptionMenu;
    hooks.mSetOptionMenuCursor = TitleOptionCursor;
    hooks.mNoticePopup = TitleNoticePopup;
    hooks.mUnlockTrophy = gUnlockTrophy;
    hooks.mResetStatusWindowToggle = gResetBonusPanelMode;
    return hooks;
}();

}  // namespace

void gInstallTitleHooks() {
    gSetOpeningWindowHooks(&kOpeningWindow);
    gSetTitleScreenHooks(&kTitleScreen);
}

void gRemoveTitleHooks() {
    gSetOpeningWindowHooks(nullptr);
    gSetTitleScreenHooks(nullptr);
}
