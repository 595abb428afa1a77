#pragma once
// Small helpers of the battle screens: the quick display and the animation
// skip, both switched by a system option that holding button 14 inverts.

#include <cstdint>

// True when the quick display is on for this frame: button 9 newly pressed
// on the keyboard, or system option 14 and the held state of button 14
// differ (holding the button inverts the option).
bool gIsQuickModeActive();
// True when system option 13 (kind non-zero) or 12 (kind 0) and the held
// state of button 14 differ.
bool gIsAnimSkipActive(int32_t kind);

// The button states the tests read, which the game's input keeps above the
// game data. Installed by the game's input start-up (gInitGameInput); the
// defaults see no button.
struct stcQuickModeInput {
    // The button newly pressed on the keyboard this frame.
    bool (*mKeyTriggered)(int32_t button);
    // The button held.
    bool (*mHeld)(int32_t button);
};
const stcQuickModeInput& gQuickModeInput();
// Null puts the defaults back.
void gSetQuickModeInput(const stcQuickModeInput* input);
