#include "game/rt560e/screens/field/field_screen_hooks.h"

#include "game/rt560e/kit/system/game_buttons.h"

namespace {

void ScreenNoIcon(int32_t, int32_t, const int32_t*, int32_t, int32_t, const char*, const char*) {}
void ScreenNoChara(int32_t, int32_t, int32_t, int32_t, const int32_t*, const char*, const char*, int32_t) {}
void ScreenNoPair(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const int32_t*, const char*, const char*,
                  int32_t) {}
void ScreenNoEntry(int32_t, int32_t, int32_t) {}
void ScreenNoMessage(int32_t, int32_t, int32_t, int32_t, int32_t, const int32_t*, const char*, const char*) {}
void ScreenNoPages(const stcItemWork*, int32_t, int32_t, uint32_t) {}
void ScreenNoStatus(int32_t, int32_t, const stcCharaRecord*, int32_t) {}
void ScreenNoReset() {}
int32_t ScreenFirstChara() { return 0; }
void ScreenNoAuto(int32_t, int32_t, int32_t, const int32_t*, const char*) {}

// Without the PC layer's list: the decide button picks the current guest,
// the cancel button cancels.
int32_t ScreenGuestPicker() {
    if (gIsButtonPressed(g_DecideButton, 0) == 2) return 1;
    if (gIsButtonPressed(g_CancelButton, 0) == 2) return -1;
    return 0;
}

// The defaults before the PC layer installs its popups, panels and lists
// (gInstallFieldWalkHooks, from gInstallGameHooks): nothing shows and the
// first guest is the chosen one.
const stcFieldScreenHooks kFieldScreenDefaults = {ScreenNoIcon,    ScreenNoChara,  ScreenNoPair,  ScreenNoEntry,
                                                  ScreenNoEntry,   ScreenNoMessage, ScreenNoPages, ScreenNoStatus,
                                                  ScreenNoReset,   ScreenFirstChara, ScreenGuestPicker,
                                                  ScreenNoAuto};
stcFieldScreenHooks g_FieldScreenHookTable = kFieldScreenDefaults;

}  // namespace

const stcFieldScreenHooks& gFieldScreenHooks() { return g_FieldScreenHookTable; }

void gSetFieldScreenHooks(const stcFieldScreenHooks* hooks) {
    g_FieldScreenHookTable = hooks != nullptr ? *hooks : kFieldScreenDefaults;
}
