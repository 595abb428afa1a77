/*
 * Checks how the settings manager fills itself, writes config.ini and offers resolutions.
 * ConfigIniTest writes a file or sets the locale, calls mInit and reads the fields, or calls
 * mWriteConfigIni and compares the text. ResolutionListTest gives the system object a monitor and
 * display modes, then builds the list and looks at its entries and the selected one. The manager
 * and the system object are shared through the fixture, so the order of calls counts: mInit passes
 * switches on to the system, and the list keeps modes it fetched earlier until something makes it
 * fetch again.
 */
#include "game/add/settings/configmanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/add/settings/anti_alias.h"
#include "tests/game/add/settings/settings_fixture.h"

namespace {

using settings_test::SettingsTest;
using Zant::Core::System::DisplayModeSize;

class ConfigIniTest : public SettingsTest {};

TEST_F(ConfigIniTest, DefaultsComeFromTheLocaleAndTheMonitor) {
    struct Case {
        const char* lang;
        int32_t text, voice;
    };
    const Case cases[] = {{"ja_JP.UTF-8", 1, 1}, {"fr_FR.UTF-8", 2, 0}, {"zh_TW.UTF-8", 4, 1},
                          {"zh_CN.UTF-8", 4, 1}, {"ko_KR.UTF-8", 3, 1}, {"en_GB.UTF-8", 0, 0},
                          {"de_DE.UTF-8", 0, 0}};
    // LC_ALL and LC_MESSAGES take precedence over LANG, so a value from the machine running the
    // tests would hide the cases.
    fixtures::ScopedEnv noAll("LC_ALL", nullptr);
    fixtures::ScopedEnv noMessages("LC_MESSAGES", nullptr);
    for (const Case& c : cases) {
        fixtures::ScopedEnv lang("LANG", c.lang);
        // mInit runs again on the same manager for each locale, so it must set both languages
        // afresh and not keep those of the case before.
        config->mInit();
        EXPECT_EQ(config->mTextLanguage, c.text) << c.lang;
        EXPECT_EQ(config->mVoiceLanguage, c.voice) << c.lang;
    }
    EXPECT_EQ(config->mWindowWidth, 1280);
    EXPECT_EQ(config->mWindowHeight, 720);
    EXPECT_EQ(config->mResolutionWidth, 1280);
    EXPECT_EQ(config->mResolutionHeight, 720);
    EXPECT_EQ(config->mWindowMode, 0);
    EXPECT_EQ(config->mVSync, 1);
    EXPECT_EQ(config->mAA, 1);
    EXPECT_EQ(config->mUseMouse, 1);
    EXPECT_EQ(config->mMovieVolume, 8);
    EXPECT_EQ(config->mButtonGuide, 0);
    EXPECT_EQ(gGetAntiAlias(), 1);
    EXPECT_FALSE(system->fixedBufferSize);
    // mInit forgets the display modes it fetched.
    EXPECT_TRUE(config->mResolutionList.empty());
    // A negative width stands for no aspect, as no real screen can match it.
    EXPECT_EQ(config->mCachedAspectWidth, -1.0f);
}

TEST_F(ConfigIniTest, WrittenSettingsReadBackTheSame) {
    config->mInit();
    // Values differ from the defaults, such as volume 10 instead of 8 and vertical sync 0 instead
    // of 1, so a key that is lost on the way shows up as a wrong number.
    config->mTextLanguage = 5;
    config->mVoiceLanguage = 1;
    config->mWindowWidth = 1600;
    config->mWindowHeight = 900;
    config->mResolutionWidth = 1920;
    config->mResolutionHeight = 1080;
    config->mWindowX = 40;
    config->mWindowY = 50;
    config->mWindowMode = 2;
    config->mMaximized = 1;
    config->mSplitSizeResolution = 1;
    config->mVSync = 0;
    config->mAA = 0;
    config->mButtonGuide = 3;
    config->mUseMouse = 0;
    config->mMovieVolume = 10;
    config->mMovieSkip = 1;
    config->mWriteConfigIni();
    // The whole text is compared, so the order of the keys, their spelling and the CR LF line ends
    // are part of the format.
    EXPECT_EQ(readText("config.ini"),
              "[ConfigSettings]\r\nTextLanguage=CN\r\nVoiceLanguage=JP\r\nWindowSizeWidth=1600\r\n"
              "WindowSizeHeight=900\r\nResolutionWidth=1920\r\nResolutionHeight=1080\r\nWindowPosX=40\r\n"
              "WindowPosY=50\r\nWindowMode=2\r\nMaximized=1\r\nSplitSizeResolution=1\r\nVsync=0\r\nAA=0\r\n"
              "ButtonGuide=3\r\nUseMouse=0\r\nMovieVolume=10\r\nMovieSkip=1\r\n");

    // A fresh manager can have these values from the file alone, not from the fields set above.
    clsConfigManager again;
    g_ConfigManager = &again;
    again.mInit();
    EXPECT_EQ(again.mTextLanguage, 5);
    EXPECT_EQ(again.mVoiceLanguage, 1);
    EXPECT_EQ(again.mWindowWidth, 1600);
    EXPECT_EQ(again.mWindowHeight, 900);
    EXPECT_EQ(again.mResolutionWidth, 1920);
    EXPECT_EQ(again.mResolutionHeight, 1080);
    EXPECT_EQ(again.mWindowX, 40);
    EXPECT_EQ(again.mWindowY, 50);
    EXPECT_EQ(again.mWindowMode, 2);
    EXPECT_EQ(again.mMaximized, 1);
    EXPECT_EQ(again.mSplitSizeResolution, 1);
    EXPECT_EQ(again.mVSync, 0);
    EXPECT_EQ(again.mAA, 0);
    EXPECT_EQ(again.mButtonGuide, 3);
    EXPECT_EQ(again.mUseMouse, 0);
    EXPECT_EQ(again.mMovieVolume, 10);
    EXPECT_EQ(again.mMovieSkip, 1);
    // The switches reach those who use them.
    EXPECT_EQ(gGetAntiAlias(), 0);
    // The split-size setting arrives as the system's fixed buffer size, which was false under the
    // defaults.
    EXPECT_TRUE(system->fixedBufferSize);
}

TEST_F(ConfigIniTest, OtherSectionsSurviveAndTheSectionIsWrittenWhole) {
    // The input has bare LF line ends and a key that is no longer known. The other section keeps
    // its contents but gets CR LF, while the own section is replaced, not merged, so OldKey goes.
    writeText("config.ini", "[Mine]\nkeep=1\n[ConfigSettings]\nOldKey=5\nTextLanguage=JP\n");
    config->mInit();
    config->mWindowWidth = 0;  // a minimised window
    config->mWindowX = -300;   // left of the primary monitor
    config->mWindowY = -1;
    // 9 has no language code, so EN is written for it.
    config->mTextLanguage = 9;
    config->mWriteConfigIni();
    const std::string text = readText("config.ini");
    // A search backwards from position 0 can match at the start alone, which makes this a test of
    // how the text begins.
    EXPECT_EQ(text.rfind("[Mine]\r\nkeep=1\r\n[ConfigSettings]\r\nTextLanguage=EN\r\n", 0), 0u) << text;
    EXPECT_EQ(text.find("OldKey"), std::string::npos);
    EXPECT_NE(text.find("WindowSizeWidth=1280\r\n"), std::string::npos);
    EXPECT_NE(text.find("WindowPosX=0\r\nWindowPosY=0\r\n"), std::string::npos);
}

TEST_F(ConfigIniTest, KeysAreFoundWithoutRegardToCaseButCodesAreExact) {
    struct Case {
        const char* text;
        int32_t textLanguage, voiceLanguage;
        uint8_t vsync;
    };
    // Codes must be in capitals: jp is not known, so both languages stay at 0, while HN gives 3
    // and CH gives 4. A code may be valid for the text and not for the voice: FR sets the text to
    // 2 and leaves the voice at 0.
    const Case cases[] = {
        {"[ConfigSettings]\nVSync=0\n", 0, 0, 0},
        {"[ConfigSettings]\nVsync=0\n", 0, 0, 0},
        {"[configsettings]\nvsync=7\n", 0, 0, 1},
        {"[ConfigSettings]\nTextLanguage=jp\nVoiceLanguage=jp\n", 0, 0, 1},
        {"[ConfigSettings]\nTextLanguage=HN\nVoiceLanguage=JP\n", 3, 1, 1},
        {"[ConfigSettings]\nTextLanguage=CH\n", 4, 0, 1},
        {"[ConfigSettings]\nTextLanguage=FR\nVoiceLanguage=FR\n", 2, 0, 1},
    };
    for (const Case& c : cases) {
        writeText("config.ini", c.text);
        config->mInit();
        EXPECT_EQ(config->mTextLanguage, c.textLanguage) << c.text;
        EXPECT_EQ(config->mVoiceLanguage, c.voiceLanguage) << c.text;
        EXPECT_EQ(config->mVSync, c.vsync) << c.text;
    }
}

TEST_F(ConfigIniTest, ValuesOutOfTheirRangesKeepTheirDefaults) {
    struct Case {
        const char* lines;
        int32_t windowWidth, windowHeight, width, height, mode, guide, volume;
    };
    // Width and height stand or fall together: 800 x 0 drops the good 800 too. The limits
    // themselves are allowed, 640 x 360 for the window and 16384 for the resolution. 258 is 256 +
    // 2 and would pass as mode 2 if cut to a byte before the range check. A number is read up to
    // the first character that doesn't fit, so 7x gives 7.
    const Case cases[] = {
        {"WindowSizeWidth=640\nWindowSizeHeight=360\n", 640, 360, 1280, 720, 0, 0, 8},
        {"WindowSizeWidth=639\nWindowSizeHeight=360\n", 1280, 720, 1280, 720, 0, 0, 8},
        {"WindowSizeWidth=800\nWindowSizeHeight=0\n", 1280, 720, 1280, 720, 0, 0, 8},
        {"ResolutionWidth=16384\nResolutionHeight=16384\n", 1280, 720, 16384, 16384, 0, 0, 8},
        {"ResolutionWidth=16385\nResolutionHeight=900\n", 1280, 720, 1280, 720, 0, 0, 8},
        {"ResolutionWidth=-1600\nResolutionHeight=900\n", 1280, 720, 1280, 720, 0, 0, 8},
        {"WindowMode=2\nButtonGuide=4\nMovieVolume=0\n", 1280, 720, 1280, 720, 2, 4, 0},
        {"WindowMode=3\nButtonGuide=5\nMovieVolume=11\n", 1280, 720, 1280, 720, 0, 0, 8},
        {"WindowMode=258\nButtonGuide=-1\nMovieVolume=-3\n", 1280, 720, 1280, 720, 0, 0, 8},
        {"WindowMode=x\nMovieVolume=7x\n", 1280, 720, 1280, 720, 0, 0, 7},
    };
    for (const Case& c : cases) {
        writeText("config.ini", std::string("[ConfigSettings]\n") + c.lines);
        config->mInit();
        EXPECT_EQ(config->mWindowWidth, c.windowWidth) << c.lines;
        EXPECT_EQ(config->mWindowHeight, c.windowHeight) << c.lines;
        EXPECT_EQ(config->mResolutionWidth, c.width) << c.lines;
        EXPECT_EQ(config->mResolutionHeight, c.height) << c.lines;
        EXPECT_EQ(config->mWindowMode, c.mode) << c.lines;
        EXPECT_EQ(config->mButtonGuide, c.guide) << c.lines;
        EXPECT_EQ(config->mMovieVolume, c.volume) << c.lines;
    }
}

TEST_F(ConfigIniTest, AMalformedFileLeavesTheDefaults) {
    const std::vector<std::string> files = {
        std::string("\0\0\xFF\xFE[Config", 12),
        "[ConfigSettings",
        "ConfigSettings]\nWindowMode=2\n",
        "[ConfigSettings]\n=2\nWindowMode\n==\n",
        std::string(3000, '['),
    };
    for (const std::string& text : files) {
        writeText("config.ini", text);
        config->mInit();
        EXPECT_EQ(config->mWindowMode, 0);
        EXPECT_EQ(config->mWindowWidth, 1280);
        EXPECT_EQ(config->mResolutionHeight, 720);
        EXPECT_EQ(config->mVSync, 1);
        EXPECT_EQ(config->mMovieVolume, 8);
    }
}

// A monitor of 1920 x 1080 with its display modes, as the window code
// leaves them.
class ResolutionListTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // The monitor sets both the aspect that entries must match and the largest size a window
        // is offered.
        system->monitorInfo.monitor = platform::window::Rect{0, 0, 1920, 1080};
        std::snprintf(system->monitorInfo.device, sizeof system->monitorInfo.device, "DISPLAY1");
        // The first two are 4:3 and must be left out on this monitor. 1366 x 768 is not exactly
        // 16:9 but is near enough to be kept.
        setModes({{800, 600}, {1024, 768}, {1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}});
    }
    void setModes(std::initializer_list<DisplayModeSize> modes) {
        system->displayModes.clear();
        for (const DisplayModeSize& mode : modes) system->displayModes.push_back(mode);
    }
    std::vector<std::pair<int32_t, int32_t>> list() const {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const stcResolution& entry : config->mResolutionList) out.emplace_back(entry.mWidth, entry.mHeight);
        return out;
    }
    void select(int32_t width, int32_t height) {
        // Current and selected size are set alike, so a selection that differs after a build was
        // changed by that build.
        config->mResolutionWidth = config->mSelectedWidth = width;
        config->mResolutionHeight = config->mSelectedHeight = height;
    }
};

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

TEST_F(ResolutionListTest, FullScreenOffersTheDisplayModesAlone) {
    select(1600, 900);
    config->mBuildResolutionList(1, true);
    EXPECT_EQ(list(), (Pairs{{1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}}));
    // The index counts the entries left after the 4:3 modes are dropped, so 1600 x 900 is at 2 and
    // not at its place among the modes.
    EXPECT_EQ(config->mSelectedIndex, 2);
    EXPECT_EQ(config->mSelectedWidth, 1600);
}

TEST_F(ResolutionListTest, AWindowAddsTheStandardWidthsThatFitAndTheCurrentSize) {
    select(2560, 1440);  // larger than the monitor, but the current size
    config->mBuildResolutionList(0, true);
    // The list is sorted by width and free of doubles: 1280, 1600 and 1920 come both from the
    // display modes and from the standard widths but stand once. 1366 x 768 comes from the modes
    // alone.
    EXPECT_EQ(list(), (Pairs{{640, 360}, {960, 540}, {1280, 720}, {1366, 768}, {1440, 810}, {1600, 900},
                             {1920, 1080}, {2560, 1440}}));
    EXPECT_EQ(config->mSelectedIndex, 7);
    EXPECT_EQ(config->mSelectedHeight, 1440);

    // With split-size resolution the current size is not added; the nearest
    // standard size is selected.
    config->mSplitSizeResolution = 1;
    select(2000, 1125);
    config->mBuildResolutionList(0, true);
    // 2000 x 1125 is 16:9 but is neither a mode nor a standard size, so 1920 x 1080 stays last and
    // is the closest entry.
    EXPECT_EQ(list().back(), (std::pair<int32_t, int32_t>{1920, 1080}));
    EXPECT_EQ(config->mSelectedWidth, 1920);
}

TEST_F(ResolutionListTest, ACurrentSizeOffTheAspectIsBentToIt) {
    select(1000, 1000);
    config->mBuildResolutionList(0, true);
    const Pairs entries = list();
    // The width is kept and the height follows from it: 1000 * 9 / 16 is 562.5, cut to 562.
    EXPECT_NE(std::find(entries.begin(), entries.end(), std::pair<int32_t, int32_t>{1000, 562}), entries.end());
    EXPECT_EQ(config->mSelectedWidth, 1000);
    EXPECT_EQ(config->mSelectedHeight, 562);
}

TEST_F(ResolutionListTest, ATargetMissingFromTheListKeepsTheNearestEntry) {
    // 1000 x 563 is close enough to 16:9 to stand; the list already holds
    // 1000 x 562, so the current size is not added.
    setModes({{1000, 562}, {1280, 720}});
    select(1000, 563);
    config->mBuildResolutionList(0, true);
    EXPECT_EQ(config->mSelectedIndex, 2);  // after 640 and 960
    EXPECT_EQ(config->mSelectedWidth, 1000);
    EXPECT_EQ(config->mSelectedHeight, 562);
}

TEST_F(ResolutionListTest, AnEmptyListKeepsTheCurrentResolution) {
    setModes({});
    select(1600, 900);
    config->mBuildResolutionList(1, true);
    EXPECT_TRUE(config->mResolutionList.empty());
    // Index 0 names no entry here, so code that uses the index must first check that the list is
    // not empty.
    EXPECT_EQ(config->mSelectedIndex, 0);
    EXPECT_EQ(config->mSelectedWidth, 1600);
    EXPECT_EQ(config->mSelectedHeight, 900);
}

TEST_F(ResolutionListTest, WithoutForceAndWithoutAChangeNothingIsBuiltAgain) {
    select(1280, 720);
    config->mBuildResolutionList(1, true);
    const Pairs first = list();
    // The modes change behind the manager's back. As long as the old list comes out, they have not
    // been read again.
    setModes({{1920, 1080}});
    config->mBuildResolutionList(1, false);
    EXPECT_EQ(list(), first);
    // A changed resolution rebuilds the list from the modes already fetched.
    config->mWindowMode = 0;
    // The window mode is set to 0 first because mSetResolution ignores the call in mode 1. The
    // change raises a flag that the next build clears.
    config->mSetResolution(1440, 810);
    EXPECT_EQ(config->mResolutionChanged, 1);
    config->mBuildResolutionList(1, false);
    EXPECT_EQ(config->mResolutionChanged, 0);
    EXPECT_EQ(list(), first);
    // Another aspect fetches them again.
    config->mBuildResolutionList(2, false);
    // 1366 x 768 is gone, which shows that the new modes were read. The smaller sizes now come
    // from the standard widths, as in a window.
    EXPECT_EQ(list(), (Pairs{{640, 360}, {960, 540}, {1280, 720}, {1440, 810}, {1600, 900}, {1920, 1080}}));
}

TEST_F(ResolutionListTest, SetResolutionFollowsTheWindowModeAndTheSplitSwitch) {
    select(1280, 720);
    // Mode 1 and the split switch each block the change by themselves, so they are tried one at a
    // time before the call that goes through.
    config->mWindowMode = 1;
    config->mSetResolution(1600, 900);
    EXPECT_EQ(config->mResolutionWidth, 1280);
    config->mWindowMode = 0;
    config->mSplitSizeResolution = 1;
    config->mSetResolution(1600, 900);
    EXPECT_EQ(config->mResolutionWidth, 1280);
    config->mSplitSizeResolution = 0;
    config->mSetResolution(1600, 900);
    EXPECT_EQ(config->mResolutionWidth, 1600);

    // Unlike mSetResolution, this takes the mode as an argument and works although mWindowMode is
    // still 0. Mode 2 also asks the system for the new size.
    const stcResolution result = config->mSetResolutionForMode(1920, 1080, 2);
    EXPECT_EQ(result.mWidth, 1920);
    EXPECT_EQ(config->mResolutionHeight, 1080);
    EXPECT_EQ(system->requestedWidth, 1920);
    config->mSetResolutionForMode(1280, 720, 0);
    // In mode 0 the manager's own resolution changes while the system's requested size keeps the
    // 1920 of the call before.
    EXPECT_EQ(system->requestedWidth, 1920);
    EXPECT_EQ(config->mResolutionWidth, 1280);
}

}  // namespace
