#include "game/rt560e/task/basefield/base_screen_hooks.h"

namespace {

void BaseNoHelpBar(const char*) {}
void BaseNoMessage(int32_t, int32_t, const int32_t*, const char*, const char*) {}
bool BaseNoCellClick() { return false; }
void BaseNoSeatWindow(int32_t, int32_t, int32_t) {}
int32_t BaseNoPicker(int32_t, int32_t*) { return -1; }
void BaseNoMenuReset() {}
void BaseNoCursor(int32_t) {}
int32_t BaseNoScreen() { return -1; }
int32_t BaseNoHeight() { return 0; }
bool BaseNoPartyPick() { return false; }

const stcBaseScreenHooks kDefaultBaseScreenHooks = {BaseNoHelpBar,  BaseNoMessage,   BaseNoCellClick,
                                                    BaseNoSeatWindow, BaseNoPicker, BaseNoMenuReset,
                                                    BaseNoCursor,   BaseNoCursor,    BaseNoScreen,
                                                    BaseNoHeight,   BaseNoHeight,    BaseNoScreen,
                                                    BaseNoHeight,   BaseNoScreen,    BaseNoScreen,
                                                    BaseNoScreen,   BaseNoPartyPick, BaseNoScreen,
                                                    BaseNoScreen,   BaseNoScreen};
stcBaseScreenHooks g_BaseScreenHookTable = kDefaultBaseScreenHooks;

}  // namespace

const stcBaseScreenHooks& gBaseScreenHooks() { return g_BaseScreenHookTable; }

void gSetBaseScreenHooks(const stcBaseScreenHooks* hooks) {
    g_BaseScreenHookTable = hooks != nullptr ? *hooks : kDefaultBaseScreenHooks;
}
