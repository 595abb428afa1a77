#pragma once
// The game mode type (1-5, 0 before any is set), which the screens' set-ups
// and the figures read. The script actors' gSetGameModeType sets it and
// loads the mode's animation pack. Main thread only.

#include <cstdint>

extern int32_t g_GameModeType;
int32_t gGetGameModeType();
