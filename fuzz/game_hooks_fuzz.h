#pragma once
// The game's hooks as the start-up installs them (gInstallGameHooks: the
// windows, the facility frame, the editors' screens, the assembly's panels,
// the script and load services) and the animation players' pool the start-up
// makes, once per process, so that a target's work reaches the services it
// reaches in play (a unit or actor takes a player as in play). Targets that
// call this link zant_game_pc.
#include "anm/tovanm.h"
#include "game/add/pc/game_hooks.h"

namespace hooksfuzz {

inline void InstallGameHooks() {
    static const bool installed = [] {
        gInstallGameHooks();
        anmInitShadow();
        return true;
    }();
    (void)installed;
}

}  // namespace hooksfuzz
