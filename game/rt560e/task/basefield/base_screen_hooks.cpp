#include "game/rt560e/task/basefield/base_screen_hooks.h"

namespace {

void BaseNoHelpBar(const char*) {}
void BaseNoMessage(int32_t, int32_t, const int32_t*, const char*, const char*) {}
bool BaseNoCellClick() { return false; }
void BaseNoSeatWindow(int32_t, int32_t, int32_t) {}
int32_t BaseNoPicker(int32_t, int32_t*) { return -1; }
void BaseNoMenuReset() {}
void BaseNoCursor(int32_t) {}

const stcBaseScreenHooks kDefaultBaseScreenHooks = {BaseNoHelpBar,  BaseNoMessage,   BaseNoCellClick,
                                                    BaseNoSeatWindow, BaseNoPicker, BaseNoMenuReset,
                                                    BaseNoCursor,   BaseNoCursor};
stcBaseScreenHooks g_BaseScreenHookTable = kDefaultBaseScreenHooks;

}  // namespace

const stcBaseScreenHooks& gBaseScreenHooks() { return g_BaseScreenHookTable; }

void gSetBaseScreenHooks(const stcBaseScreenHooks* hooks) {
    g_BaseScreenHookTable = hooks != nullptr ? *hooks : kDefaultBaseScreenHooks;
}
