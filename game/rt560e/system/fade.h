#pragma once
// The screen fade as the frame step drives it.
//
// Stand-in until the fades are built: no fade runs.

// Steps the fade level (not while paused).
void gUpdateFade();
// Queues the fade's full-screen quad.
void gDrawFade();
