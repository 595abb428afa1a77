#include "game/rt560e/game/townedit/town_edit.h"

void (*g_ResetBgColoursHook)() = nullptr;

void gResetBgColours() {
    if (g_ResetBgColoursHook != nullptr) g_ResetBgColoursHook();
}
