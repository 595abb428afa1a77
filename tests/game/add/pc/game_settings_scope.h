#pragma once
// The game's start makes a settings manager and binds options 0-8 to it; its
// end leaves both, as the program keeps them until it exits. A test that
// starts the game holds this scope so that the tests after it get back the
// manager and the option store they had.

#include "game/add/settings/configmanager.h"
#include "game/rt560e/records/game/game_work.h"

namespace pc_test {

class GameSettingsScope {
public:
    GameSettingsScope() = default;
    GameSettingsScope(const GameSettingsScope&) = delete;
    GameSettingsScope& operator=(const GameSettingsScope&) = delete;
    ~GameSettingsScope() {
        if (g_ConfigManager != mManager) {
            delete g_ConfigManager;
            g_ConfigManager = mManager;
        }
        g_ConfigOptionAccess = mOptionAccess;
    }

private:
    clsConfigManager* mManager = g_ConfigManager;
    const stcConfigOptionAccess* mOptionAccess = g_ConfigOptionAccess;
};

}  // namespace pc_test
