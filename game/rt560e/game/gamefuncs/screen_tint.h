#pragma once
// The screen tint: while active and not paused its level steps, and a
// full-screen quad in the tint colour is queued.
//
// Stand-in until the game rules are built: no tint is ever active.

void gDrawScreenTint();
