#pragma once
// What the assembly asks of the PC layer above it: the message popups (their
// count and a centred window), the top caption, a unit's summary, a trophy
// and a character's status window. Installed by the game's
// hook set-up (gInstallGameHooks); the defaults show nothing and count no
// popup and unlock nothing. Main thread only.

#include <cstdint>

struct stcCharaRecord;

struct stcAssemblyHooks {
    // Message popups on screen (g_EffectPopupCount).
    int32_t (*mPopupCount)();
    // A message window centred at y: `lines` lines (text2 may be null) for
    // `frames` frames in `colour`, shown after `delay` frames.
    void (*mMessageWindow)(int32_t y, int32_t lines, int32_t frames, const int32_t colour[4], const char* text1,
                           const char* text2, int32_t delay);
    // The caption at the top of the screen.
    void (*mDrawTopCaption)(const char* text, uint32_t depth);
    // A unit's summary window at (x, y) (gDrawUnitSummaryWindow).
    void (*mDrawUnitSummary)(int32_t x, int32_t y, int32_t unit);
    // A trophy (the vote's third battle against the senators unlocks 40).
    void (*mUnlockTrophy)(int32_t gameKey);
    // A character's paged status window at (x, y) in a mode (gCharaStatusWindow;
    // the creation's confirmation shows the new record in mode 11).
    void (*mDrawCharaStatus)(int32_t x, int32_t y, const stcCharaRecord* record, int32_t mode);
};
const stcAssemblyHooks& gAssemblyHooks();
// Null puts the defaults back.
void gSetAssemblyHooks(const stcAssemblyHooks* hooks);
