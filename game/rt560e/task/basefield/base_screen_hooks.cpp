#include "game/rt560e/task/basefield/base_screen_hooks.h"

namespace {

bool ScreenNoPopup() { return false; }
void ScreenNoCommitteeIcon(int32_t, int32_t, uint32_t, int32_t, int32_t, int32_t) {}
void ScreenNoHelpBar(const char*) {}
void ScreenNoArrows(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void ScreenNoSheetIcon(int32_t, int32_t, uint32_t, int32_t, int32_t, int32_t) {}
void ScreenNoMenuReset() {}
int32_t ScreenPickerOpen() { return 0; }
int32_t ScreenNoChoice() { return -1; }

const stcBaseScreenHooks kDefaultBaseScreenHooks = {ScreenNoPopup,    ScreenNoCommitteeIcon, ScreenNoHelpBar,
                                                    ScreenNoArrows,   ScreenNoSheetIcon,     ScreenNoMenuReset,
                                                    ScreenPickerOpen, ScreenPickerOpen,      ScreenNoChoice};
stcBaseScreenHooks g_BaseScreenHookTable = kDefaultBaseScreenHooks;

}  // namespace

const stcBaseScreenHooks& gBaseScreenHooks() { return g_BaseScreenHookTable; }

void gSetBaseScreenHooks(const stcBaseScreenHooks* hooks) {
    g_BaseScreenHookTable = hooks != nullptr ? *hooks : kDefaultBaseScreenHooks;
}
