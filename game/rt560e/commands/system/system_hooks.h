#pragma once
// What the system and payment commands show through the popups of the layer
// above them: the centred message windows and the item popup. The game's
// start-up installs both (gInstallGameHooks); without them nothing is shown.
// Main thread only.

#include <cstdint>

struct stcItemWork;

struct stcSystemCommandHooks {
    // A message window: x -1 centres it, width -1 sizes it to its texts;
    // lines 1 leaves the second text out.
    void (*mMessageWindow)(int32_t x, int32_t y, int32_t width, int32_t lines, int32_t frames,
                           const int32_t colour[4], const char* text1, const char* text2, int32_t delay);
    // The item's name and icon over a text.
    void (*mItemPopup)(int32_t x, int32_t y, int32_t frames, const int32_t colour[4], const char* text,
                       const stcItemWork* item, int32_t delay);
    // The field's party steps of system call 163: 0 populates a generated
    // floor, 1 keeps the characters standing on the field, 2 puts them back.
    void (*mPopulateFloor)();
    void (*mKeepFieldParty)();
    void (*mRestoreFieldParty)();
};

// Null puts back the empty table. The table is copied.
void gSetSystemCommandHooks(const stcSystemCommandHooks* hooks);
const stcSystemCommandHooks& gSystemCommandHooks();
