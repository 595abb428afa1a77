#pragma once
// Small helpers of the battle screens.

// True when the quick display is on for this frame (button 9 newly pressed
// on the keyboard, or option 14 inverted while button 14 is held).
// Stand-in until the battle helpers are built: the quick display is never on.
bool gIsQuickModeActive();
