#pragma once
// The title reload (task 5), after the player changed the text language in
// the options screen: behind the loading screen it waits a dozen frames,
// then drops and reloads everything that depends on the text language (the
// language record, the animation tables, the backgrounds, the game texts,
// the effects, the database, the language textures, the save icons, the
// fonts), and once all of it has finished rebuilds the name-entry pages,
// parses the script data, resets the survival mode's names, loads the mode
// animation bank and returns to the title. A pack, texture or font that
// cannot be opened ends its item with a line on the error stream; a game-
// string file that cannot be read keeps the texts loaded before. Main
// thread only.

#include <cstdint>

void TitleReloadTask(int32_t firstCall);
// The reload's work, queued in ring 1 of the load queue and on its two
// start-up items (the language's effect pack and effect banks).
void ReloadStartupData();
// One frame of the reload's items; true once they and the load queue are
// done and the reload's last steps have run.
bool gTitleReloadPoll();
// The callback items of the reload (each waits until ring 0 is empty).
bool gReloadSystemTextures();
bool gCloseReloadPacks();

// The reload's phase: 0 wait, 1 reload, 2 end; and the frames of phase 0.
int32_t gGetTitleReloadPhase();
