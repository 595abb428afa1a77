#pragma once
// The frame and back buffers and the screen effects, as the game's start-up,
// frame and shut-down drive them.
//
// Stand-in until the screen buffers are built: no buffer is made and no
// effect runs.

void gInitScreenBuffers();
void gTermScreenBuffers();
// Steps the screen effects (not while paused).
void gUpdateScreenEffects();
// Queues the screen effects' draws.
void gDrawScreenEffects();
