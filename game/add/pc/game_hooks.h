#pragma once
// The one place the program installs the game rules' hook tables and hook
// pointers whose work lies above the game rules (the trophies, the map
// cursor, the task system): each table starts from its defaults and gets the
// members whose work exists. Work built later sets its own members here.
// Called by the game's start-up; the shut-down puts the defaults back.

void gInstallGameHooks();
void gRemoveGameHooks();
