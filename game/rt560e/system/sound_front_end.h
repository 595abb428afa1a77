#pragma once
// Music changes and delayed sound effects, as the frame step drives them.
//
// Stand-in until the game sound front end is built: nothing is queued.

// Steps a pending music change (not while paused).
void gUpdateBgmChange();
// Plays the delayed sound effects whose delay has run out (not while paused).
void gUpdateDelayedSe();
