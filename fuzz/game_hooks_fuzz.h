#pragma once
// The game's hooks as the start-up installs them (gInstallGameHooks: the
// windows, the facility frame, the editors' screens, the assembly's panels,
// the script and load services), once per process, so that a target's work
// reaches the services it reaches in play. Targets that call this link
// zant_game_pc.
#include "game/add/pc/game_hooks.h"

namespace hooksfuzz {

inline void InstallGameHooks() {
    static const bool installed = [] {
        gInstallGameHooks();
        return true;
    }();
    (void)installed;
}

}  // namespace hooksfuzz
