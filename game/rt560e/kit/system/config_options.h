#pragma once
// Options 0-8 of the game (gGetOption, gSetOption) kept in the configuration
// manager: the game, the options screen and config.ini see one set of values.

// Installs the access to g_ConfigManager (read at every call, so a manager
// made anew is followed); while there is none, those options read 0 and
// writes are dropped.
void gBindConfigOptions();
