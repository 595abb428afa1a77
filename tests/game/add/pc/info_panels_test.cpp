#include "game/add/pc/info_panels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/ui_part.h"
#include "tests/game/add/pc/pc_screen_fixture.h"
#include "tests/game/add/pc/popup_text_probe.h"
#include "tests/game/wrap/tisk/sound/game_sound_fixture.h"

namespace {

const char* PanelText(int32_t id) {
    switch (id) {
        case 10129: return "scroll";
        default: return "";
    }
}

// The panels with the game input of the screens: scripted presses, texts
// read through a probe font.
class Panels : public pc_test::PcScreenTest {
protected:
    void SetUp() override {
        PcScreenTest::SetUp();
        saved = gGetUiSources();
        stcUiSources sources = saved;
        sources.mGetText = PanelText;
        gSetUiSources(sources);
        sound.start({1, 2, 3, 9});
    }
    void TearDown() override {
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        gSetUiSources(saved);
        g_SymbolListScroll = 0;
        sound.stop();
        PcScreenTest::TearDown();
    }
    // Geo symbols standing for the (group, effect) pairs.
    void symbols(const std::vector<std::pair<int32_t, int32_t>>& pairs) {
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        for (size_t i = 0; i < pairs.size(); ++i) {
            records[i] = stcCharaRecord{};
            records[i].classFamily = 481;
            records[i].hp = 1;
            clsCharacter& unit = g_BattleUnits[i];
            unit.mActive = 1;
            unit.mRecord = &records[i];
            unit.mPose = static_cast<int16_t>(pairs[i].first);
            unit.mObjectVariant = static_cast<int16_t>(pairs[i].second + 1);
        }
    }
    gamesound::EffectSound sound;
    stcUiSources saved{};
    stcCharaRecord records[16];
};

TEST_F(Panels, ResidentsGoFourToAPage) {
    struct Case {
        int32_t residents, lastPage;
    };
    for (const Case& c : {Case{0, 0}, Case{4, 0}, Case{5, 1}, Case{8, 1}, Case{9, 2}}) {
        EXPECT_EQ(gLastResidentPage(c.residents), c.lastPage) << c.residents;
    }
    stcItemWork item;
    item.itemId = 3000;
    item.habitSlots = 8;
    for (int32_t i = 0; i < 5; ++i) item.habit[i] = {1, uint16_t(100 + i), 0, 0};
    g_ItemEntryPage = 0;
    gDrawItemPanel(&item, 10, 10, 35, 2);
    EXPECT_EQ(g_ItemEntryPage, 1) << "type 2 opens on the second page";
    gDrawItemPanel(&item, 10, 10, 35, 1);
    EXPECT_EQ(g_ItemEntryPage, 0) << "type 1 on the first";
}

TEST_F(Panels, TheGeoSymbolListScrollsOnlyPastSixPairs) {
    struct Case {
        size_t pairs;
        int32_t scrollAfterTwoPresses;
        bool bar;
    };
    for (const Case& c : {Case{6, 0, false}, Case{7, 1, true}}) {
        std::vector<std::pair<int32_t, int32_t>> pairs;
        for (size_t i = 0; i < c.pairs; ++i) pairs.push_back({int32_t(i % 3), int32_t(10 + i)});
        pairs.push_back(pairs.front());  // a second symbol of a pair counts once
        symbols(pairs);
        int32_t found[16];
        EXPECT_EQ(gCollectGeoSymbolPairs(found, 16), int32_t(c.pairs));
        g_SymbolListScroll = 0;
        pc_test::TextProbeFont texts;
        for (int32_t i = 0; i < 2; ++i) {
            press(13);
            poll();
            gDrawCellEffectList(300, 20, -1);
        }
        EXPECT_EQ(g_SymbolListScroll, c.scrollAfterTwoPresses) << c.pairs;
        EXPECT_EQ(texts.takeLines().count(443) == 1, c.bar) << c.pairs << ": the scroll help";
    }
}

TEST_F(Panels, YesNoFlipsOncePerButtonSoBothKeepTheChoice) {
    struct Case {
        std::vector<int32_t> buttons;
        int32_t choice;
        size_t sounds;
    };
    for (const Case& c : {Case{{}, 0, 0}, Case{{3}, 1, 1}, Case{{1}, 1, 1}, Case{{3, 1}, 0, 2}}) {
        for (int32_t b : c.buttons) press(b);
        poll();
        EXPECT_EQ(gSelectYesNo(100, 100, 0), c.choice) << c.buttons.size();
        EXPECT_EQ(gamesound::EffectSound::takeStarted().size(), c.sounds) << c.buttons.size();
        poll();
    }
}

// The wide group summary sets the effect lines beside the title: x + 130,
// or x + 154 in French, plus 3 from the first coloured group on.
TEST_F(Panels, GroupSummaryLinesStandBesideTheTitle) {
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    struct Case {
        uint32_t language;
        int32_t group, lineX;
    };
    for (const Case& c : {Case{2, 3, 100 + 3 + 154}, Case{0, 3, 100 + 3 + 130}, Case{2, 0, 100 + 154}}) {
        gSetLanguageInfo(gGetLanguageInfo(), c.language);
        std::memset(g_AreaEffects[c.group], 0, sizeof g_AreaEffects[c.group]);
        g_AreaEffects[c.group][10] = 1;
        pc_test::TextProbeFont texts;
        const int32_t below = gDrawGroupEffectSummary(100, 50, c.group);
        EXPECT_EQ(texts.firstX(56), c.lineX) << c.language << " " << c.group;
        EXPECT_EQ(below, 50 + 28 + 12);
        g_AreaEffects[c.group][10] = 0;
    }
    gSetLanguageInfo(gGetLanguageInfo(), language);
}

TEST(PanelHelpers, SpecialMagicFamiliesAndBoundedNames) {
    EXPECT_TRUE(gIsSpecialMagicFamily(10050));
    EXPECT_TRUE(gIsSpecialMagicFamily(10489));
    EXPECT_FALSE(gIsSpecialMagicFamily(10060));
    char name[64 + 4];
    std::memset(name, 'x', sizeof name);
    testing::internal::CaptureStderr();
    gCopyText(name, std::string(100, 'n').c_str());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("max > len"), std::string::npos);
    EXPECT_EQ(std::strlen(name), 62u);
    EXPECT_EQ(name[63], 'x');
}

}  // namespace
