#pragma once
// What the base field's room editor and ministry screens take from the PC
// layer's widgets and pickers, in one table. Installed by the game's
// start-up (gInstallGameHooks); until then the defaults draw nothing, no
// popup is open and the pickers stay open (answer 0). Main thread only.

#include <cstdint>

struct stcBaseScreenHooks {
    // Any effect popup on screen (gIsEffectPopupActive).
    bool (*mIsEffectPopupActive)();
    // A committee icon n at the given size (gDrawCommitteeIcon).
    void (*mDrawCommitteeIcon)(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h, int32_t n);
    // The bottom help bar with a text.
    void (*mDrawBottomHelpBar)(const char* text);
    // The up and down arrows of a list (x, y, w, h, top, visible, total).
    void (*mDrawScrollArrowsUD)(int32_t x, int32_t y, int32_t w, int32_t h, int32_t top, int32_t visible,
                                int32_t total);
    // Icon n of the icon sheet.
    void (*mDrawSheetIcon)(int32_t x, int32_t y, uint32_t depth, int32_t w, int32_t h, int32_t n);
    // The base menu state back to its start (gFieldMenuReset).
    void (*mFieldMenuReset)();
    // The compact roster picker (gRosterPickList) and the roster list
    // (gRosterSelectList): 1 chosen, -1 backed out, 0 open.
    int32_t (*mRosterPickList)();
    int32_t (*mRosterSelectList)();
    // The roster index the pickers chose (g_FieldMenuChara).
    int32_t (*mChosenRosterIndex)();
};
const stcBaseScreenHooks& gBaseScreenHooks();
// Null puts the defaults back.
void gSetBaseScreenHooks(const stcBaseScreenHooks* hooks);
