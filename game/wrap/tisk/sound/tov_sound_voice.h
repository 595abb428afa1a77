#pragma once
// The four game sound players (music, sound effects, message voices, voices)
// as the presentation layer starts, steps and stops them.
//
// Stand-in until the game sound players are built: nothing plays.

void InitWrapSound();
void UpdateWrapSound();
void TermWrapSound();
