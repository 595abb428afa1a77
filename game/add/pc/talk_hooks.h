#pragma once
// The talk layer's and the scene commands' services, from the PC layer:
// input, message voices, sounds, the window-kit drawing, the portrait
// animations, the background layers and the animation file tables.

// Installs both tables (from gInstallGameHooks); gRemoveTalkHooks empties
// them and stops the portrait animations.
void gInstallTalkHooks();
void gRemoveTalkHooks();
