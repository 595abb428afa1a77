/*
 * Answers two display questions by comparing a system option with the held state of one button,
 * read through replaceable function pointers. Both tests share the one installed input table. It
 * starts with functions that see no button, so until another is installed the options alone
 * decide.
 */
#include "game/rt560e/rules/battle/battle_helpers.h"

#include "game/rt560e/records/game/game_work.h"

namespace {

constexpr int32_t kQuickKey = 9;
constexpr int32_t kInvertButton = 14;
constexpr int32_t kQuickOption = 14;
constexpr int32_t kSkipOptionPlayer = 13;
constexpr int32_t kSkipOptionOther = 12;

bool NoButton(int32_t) { return false; }
constexpr stcQuickModeInput kNoInput = {NoButton, NoButton};
stcQuickModeInput g_QuickInput = kNoInput;

bool InvertHeld() { return g_QuickInput.mHeld != nullptr && g_QuickInput.mHeld(kInvertButton); }

}  // namespace

const stcQuickModeInput& gQuickModeInput() { return g_QuickInput; }
// The struct is copied, so the caller's own may go away after the call; the functions it points to
// must stay valid.
void gSetQuickModeInput(const stcQuickModeInput* input) { g_QuickInput = input != nullptr ? *input : kNoInput; }

bool gIsQuickModeActive() {
    if (g_QuickInput.mKeyTriggered != nullptr && g_QuickInput.mKeyTriggered(kQuickKey)) return true;
    // Option on and button held compare as true != true, so the answer is false; option off and
    // button held gives true.
    return (gGetOption(kQuickOption) != 0) != InvertHeld();
}

bool gIsAnimSkipActive(int32_t kind) {
    const int32_t option = kind != 0 ? kSkipOptionPlayer : kSkipOptionOther;
    return (gGetOption(option) != 0) != InvertHeld();
}
