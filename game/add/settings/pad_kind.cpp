/*
 * Answers questions about a pad by looking up its input state afresh on each call and testing one
 * or two flags. Nothing is cached here, so answers follow device changes, and a null state gives
 * false.
 */
#include "game/add/settings/pad_kind.h"

#include "input/pad.h"

namespace {

const Zant::Input::CPadState* StateOf(int32_t pad) { return Zant::Input::GetPadState(pad); }

}  // namespace

bool gPadIsPresent(int32_t pad) {
    const auto* state = StateOf(pad);
    return state && state->open;
}

bool gPadIsSteamController(int32_t pad) {
    const auto* state = StateOf(pad);
    return state && state->isSteamController;
}

bool gPadIsPs3(int32_t pad) {
    const auto* state = StateOf(pad);
    return state && state->isPs3;
}

bool gPadIsPlayStation(int32_t pad) {
    const auto* state = StateOf(pad);
    // A PS4 style pad passes here but fails gPadIsPs3.
    return state && (state->isPs3 || state->isPs4);
}

bool gPadIsXbox(int32_t pad) {
    const auto* state = StateOf(pad);
    return state && state->isXbox;
}

bool gPadIsSwitchPro(int32_t pad) {
    const auto* state = StateOf(pad);
    return state && state->isSwitchPro;
}

bool gPadTypeFromSteamInput(int32_t pad) {
    const auto* state = StateOf(pad);
    return state && state->typedBySteam;
}
