#pragma once
// The talk layer's and the scene commands' services, from the PC layer:
// input, message voices, sounds, the window-kit drawing, the portrait
// animations, the background layers and the animation file tables.

#include <cstdint>

class clsAnime;

// Installs both tables (from gInstallGameHooks); gRemoveTalkHooks empties
// them and stops the portrait and window part animations.
void gInstallTalkHooks();
void gRemoveTalkHooks();
// The animation a message window part (kWindowFrame .. kWindowNameTag)
// plays, null while it plays none.
const clsAnime* gTalkWindowPartAnime(int32_t part);
