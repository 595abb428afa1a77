#pragma once
// What the game data calls of the town and ship editors.
//
// Stand-in until the editors are built: the background colour set has no
// default of its own to go back to.

// Resets the background and light colours to their built-in default.
extern void (*g_ResetBgColoursHook)();
void gResetBgColours();
