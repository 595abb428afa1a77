#pragma once
// What the item-world gate asks of the PC layer's popups, help bar and
// item and habit widgets. Installed by the game's start-up
// (gInstallGameHooks); until then the defaults draw nothing and no popup
// is open. Main thread only.

#include <cstdint>

struct stcItemHabit;
struct stcItemWork;

struct stcItemWorldGateHooks {
    // Message popups on screen (g_EffectPopupCount).
    int32_t (*mPopupCount)();
    // A message popup centred horizontally at y, one line when text2 is null.
    void (*mMessageWindow)(int32_t y, int32_t lines, int32_t frames, const int32_t colour[4], const char* text1,
                           const char* text2);
    // The bottom help bar (gDrawBottomHelpBar) in the base colour.
    void (*mDrawBottomHelpBar)(const char* text, int32_t halfWidth);
    // An item's name row with its icon (gDrawItemName), dimmed or not; an
    // empty slot shows its own text.
    void (*mDrawItemName)(const stcItemWork* item, int32_t x, int32_t y, uint32_t depth, int32_t dimmed);
    // The item's habit pages (gDrawItemEntryPages).
    void (*mDrawItemEntryPages)(const stcItemWork* item, int32_t x, int32_t y, uint32_t depth);
    // A habit's name line with its portrait (gDrawNameWithPortrait).
    void (*mDrawNameWithPortrait)(int32_t x, int32_t y, uint32_t depth, const char* name, int32_t classId,
                                  int32_t highlight);
    // The habit's information window (the habit panel).
    void (*mDrawHabitInfoWindow)(int32_t x, int32_t y, const stcItemHabit* entry, int32_t mover);
    // The up and down arrows of a list.
    void (*mDrawScrollArrows)(int32_t x, int32_t y, int32_t w, int32_t h, int32_t top, int32_t visible,
                              int32_t total);
};
const stcItemWorldGateHooks& gItemWorldGateHooks();
// Null puts the defaults back.
void gSetItemWorldGateHooks(const stcItemWorldGateHooks* hooks);
