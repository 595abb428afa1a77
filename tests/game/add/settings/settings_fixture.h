#pragma once
// The system object with a user data folder of the test's own, as the game's
// start-up leaves it, and the PC settings object on it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/system/win_target_system.h"
#include "game/add/settings/configmanager.h"
#include "platform/window/window.h"
#include "tests/fixtures/environment.h"
#include "tests/fixtures/file_fixtures.h"

namespace settings_test {

class SettingsTest : public testing::Test {
protected:
    void SetUp() override {
        savedSystem = g_WinTargetSystem;
        savedConfig = g_ConfigManager;
        system = std::make_unique<Zant::Core::System::CWinTargetSystem>(platform::window::GetModuleHandle());
        g_WinTargetSystem = system.get();
        ASSERT_TRUE(system->setUserFolder("Company", "Title", 0));
        folder = Zant::Core::System::GetUserFolderUtf8(*system).c_str();
        config = std::make_unique<clsConfigManager>();
        g_ConfigManager = config.get();
    }
    void TearDown() override {
        // Whatever stood there before (a game started by an earlier test)
        // comes back, so that no later test runs without it.
        g_ConfigManager = savedConfig;
        g_WinTargetSystem = savedSystem;
    }

    std::string file(const char* name) const { return folder + "/" + name; }
    void writeText(const char* name, const std::string& text) const {
        fixtures::WriteFileBytes(file(name), std::vector<uint8_t>(text.begin(), text.end()));
    }
    std::string readText(const char* name) const {
        const std::vector<uint8_t> bytes = fixtures::ReadFileBytes(file(name));
        return std::string(bytes.begin(), bytes.end());
    }

    fixtures::TempFolder data;
    fixtures::ScopedEnv dataHome{"XDG_DATA_HOME", data.path().c_str()};
    fixtures::ScopedEnv locale{"LC_ALL", "C"};
    std::unique_ptr<Zant::Core::System::CWinTargetSystem> system;
    std::unique_ptr<clsConfigManager> config;
    std::string folder;
    Zant::Core::System::CWinTargetSystem* savedSystem = nullptr;
    clsConfigManager* savedConfig = nullptr;
};

}  // namespace settings_test
