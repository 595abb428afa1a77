#include "game/rt560e/kit/system/config_options.h"

#include <gtest/gtest.h>

#include <string>

#include "game/rt560e/records/game/game_work.h"
#include "tests/game/add/settings/settings_fixture.h"

namespace {

class ConfigOptions : public settings_test::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        config->mInit();
        gBindConfigOptions();
    }
    void TearDown() override {
        g_ConfigOptionAccess = savedAccess;
        SettingsTest::TearDown();
    }

    const stcConfigOptionAccess* savedAccess = g_ConfigOptionAccess;
};

struct OptionWrite {
    int32_t option;
    int32_t written;
    int32_t read;  // by the game, from the manager and after config.ini
};

// Each value differs from the default, so a write that misses the manager
// or the file shows.
const OptionWrite kWrites[] = {
    {0, 2, 2},  // text language FR
    {1, 1, 1},  // voice language JP
    {3, 7, 1},  // split-size resolution, a flag
    {4, 2, 2},  // window mode
    {5, 0, 0},  // vertical sync
    {6, 0, 0},  // anti-aliasing
    {7, 3, 3},  // button guide
    {8, 0, 0},  // mouse use
};

TEST_F(ConfigOptions, OptionsWrittenByTheGameSurviveConfigIni) {
    for (const OptionWrite& w : kWrites) gSetOption(w.option, w.written);
    // The options screen reads the manager's settings.
    EXPECT_EQ(config->mTextLanguage, 2);
    EXPECT_EQ(config->mVoiceLanguage, 1);
    EXPECT_EQ(config->mSplitSizeResolution, 1);
    EXPECT_EQ(config->mWindowMode, 2);
    EXPECT_EQ(config->mVSync, 0);
    EXPECT_EQ(config->mAA, 0);
    EXPECT_EQ(config->mButtonGuide, 3);
    EXPECT_EQ(config->mUseMouse, 0);
    config->mWriteConfigIni();
    const std::string ini = readText("config.ini");
    EXPECT_NE(ini.find("TextLanguage=FR\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("WindowMode=2\r\n"), std::string::npos) << ini;

    clsConfigManager again;
    g_ConfigManager = &again;
    again.mInit();
    for (const OptionWrite& w : kWrites) EXPECT_EQ(gGetOption(w.option), w.read) << "option " << w.option;
}

TEST_F(ConfigOptions, SettingsChangedOnTheManagerAreTheGamesOptions) {
    config->mWindowMode = 1;
    config->mUseMouse = 5;  // a flag reads 0 or 1 whatever the byte holds
    config->mSetTextLanguage(4);
    EXPECT_EQ(gGetOption(4), 1);
    EXPECT_EQ(gGetOption(8), 1);
    EXPECT_EQ(gGetOption(0), 4);
    // The option rules still hold in front of the manager.
    gSetOption(0, 6);
    gSetOption(4, 255);
    EXPECT_EQ(config->mTextLanguage, 4);
    EXPECT_EQ(config->mWindowMode, 1);
}

TEST_F(ConfigOptions, WithoutAManagerTheOptionsReadZero) {
    g_ConfigManager = nullptr;
    gSetOption(7, 3);
    EXPECT_EQ(gGetOption(7), 0);
    EXPECT_EQ(gGetOption(5), 0);
}

}  // namespace
