#pragma once
// The options screen: 27 settings on three pages (rows 0-10, 11-20 and
// 21-28), the key assignment for the keyboard or a pad, the dialog that
// restores the default values and the list of owned save icons. Its caller
// calls gOptionMenu once a frame while the screen is up; it answers 1 on the
// frame the player leaves. The screen writes files only when the key
// assignment finishes (the system save, config.ini, then keysettings.bin);
// closing the window writes them too. Main thread only.

#include <cstdint>

// The cursor row 0-28; -1 asks for a fresh start on row 0.
extern int32_t g_OptionMenuCursor;

struct stcOptionMenuState {
    uint8_t mDefaultsOpen = 0;
    uint8_t mResizePending = 0;
    int32_t mPendingWidth = 0;
    int32_t mPendingHeight = 0;
    uint8_t mKeyboardConfigOpen = 0;
    uint8_t mPadConfigOpen = 0;
    uint8_t mOverApply = 0;
    uint8_t mListOpen = 0;
    int32_t mListTop = 0;
    int32_t mListCursor = 0;
    int32_t mIcons[100] = {};
    int32_t mIconCount = 0;
    // The window mode row 4 shows until it is applied.
    int32_t mPendingWindowMode = 0;
};
extern stcOptionMenuState g_OptionMenuState;

// Both arguments are ignored; the screen is drawn at (48, 27).
int32_t gOptionMenu(int32_t ignoredX, int32_t ignoredY);
// True while the dialog stays open.
bool gRestoreDefaultsDialog();
// Opens the save-icon list over the owned icons (ascending numbers).
void gOpenSaveIconList();

// The page of a row (0-2).
int32_t gOptionRowPage(int32_t row);

// What the key assignment's end writes, one call before each file (0 the
// system save, 1 config.ini, 2 keysettings.bin); null for none. For
// observing the order only.
void gSetOptionMenuWriteObserver(void (*observer)(int32_t file));
