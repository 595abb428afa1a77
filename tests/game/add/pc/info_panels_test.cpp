#include "game/add/pc/info_panels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/ui_part.h"
#include "tests/game/add/pc/pc_screen_fixture.h"
#include "tests/fixtures/base_layout_writer.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/game/add/pc/popup_text_probe.h"
#include "tests/game/rt560e/game/table_fixture.h"
#include "tests/game/wrap/tisk/sound/game_sound_fixture.h"

namespace {

const char* PanelText(int32_t id) {
    switch (id) {
        case 10129: return "scroll";
        case 10158: return "vacant";
        case 10159: return "linked";
        case 60366: return "nomap";
        case 60425: return "unclaimed";
        case 60426: return "claimed %s";
        case 10513: return "wild";
        case 10514: return "tame";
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
        // The records are the fixture's and go with it: a unit left pointing
        // at one would have a later release write into freed memory.
        for (clsCharacter& unit : g_BattleUnits) {
            unit.mActive = 0;
            unit.mRecord = nullptr;
        }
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

TEST_F(Panels, TheGeoSymbolListsScrollFollowsThePointerOverItsBar) {
    // Twelve pairs at (300, 20): the bar is x 560-576, y 20-428; the span
    // is 408 - 6 x 408 / 12 = 204 pixels, so the scroll is 6 x (y - 20) / 204.
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (int32_t i = 0; i < 12; ++i) pairs.push_back({i % 3, 10 + i});
    symbols(pairs);
    struct Case {
        const char* what;
        int32_t x, y;
        uint32_t events;
        bool moved;
        int32_t scroll;
    };
    for (const Case& c : {
             Case{"a press halfway down", 565, 122, kMouseLeftPress, false, 3},
             Case{"a drag below the span ends at the last scroll", 570, 300, kMouseLeftHold, true, 6},
             Case{"a drag at the top", 561, 20, kMouseLeftHold, true, 0},
             Case{"a held button that does not move", 565, 300, kMouseLeftHold, false, 1},
             Case{"a press beside the bar", 590, 300, kMouseLeftPress, false, 1},
         }) {
        g_SymbolListScroll = 1;
        mouseAt(c.x, c.y, c.events, c.moved);
        poll();
        gDrawCellEffectList(300, 20, -1);
        EXPECT_EQ(g_SymbolListScroll, c.scroll) << c.what;
        EXPECT_EQ(mouse.mEvents == 0, c.scroll != 1) << c.what << ": the frame's events are taken";
        mouseIdle();
    }
    // Six pairs show no bar, and the pointer moves nothing.
    symbols({{0, 10}, {0, 11}, {0, 12}, {1, 10}, {1, 11}, {1, 12}});
    mouseAt(565, 122, kMouseLeftPress, false);
    poll();
    gDrawCellEffectList(300, 20, -1);
    EXPECT_EQ(g_SymbolListScroll, 0);
    mouseIdle();
}

// The resident panel's last text: 10514 (blue) for a marked entry or flag
// outside habits 200-299, else 10513 (red), at (x + 72, y + 70).
TEST_F(Panels, AResidentPanelTellsAMarkedResidentFromAWildOne) {
    struct Case {
        uint16_t habitId;
        uint8_t mark;
        int32_t flag;
        const char* text;
    };
    for (const Case& c : {Case{100, 1, 0, "tame"}, Case{100, 0, 1, "tame"}, Case{100, 0, 0, "wild"},
                          Case{250, 1, 1, "wild"}}) {
        stcItemHabit entry{5, c.habitId, c.mark, 0};
        pc_test::TextProbeFont texts;
        gDrawHabitPanel(100, 50, &entry, c.flag);
        const auto lines = texts.takeLines();
        EXPECT_EQ(lines.count(120) != 0 ? lines.at(120) : "", c.text) << c.habitId << " " << int(c.mark) << c.flag;
    }
    pc_test::TextProbeFont texts;
    gDrawHabitPanel(100, 50, nullptr, 1);
    EXPECT_TRUE(texts.takeLines().empty());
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

// Seat 1 (type 11) of the floor, on map 700, linked to the types in
// `links`; Ada sits on it and Bo on seat 2 (type 12).
class SeatWindow : public Panels {
protected:
    void SetUp() override {
        Panels::SetUp();
        fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        g_GameWork.floorFirstSeat = 0;
        g_GameWork.floorSeatCount = 3;
        for (uint32_t i = 0; i < 3; ++i) gInitPlacedSeat(&g_GameWork.seats[i], g_SeatDat.mRows[i].mBytes);
        g_GameWork.rosterCount = 2;
        const char* names[2] = {"Ada", "Bo"};
        for (int32_t r = 0; r < 2; ++r) {
            stcCharaRecord& c = g_GameWork.roster[r];
            c.mClear();
            std::strcpy(c.name, names[r]);
            c.seatIndex = static_cast<int16_t>(1 + r);
        }
    }
    void TearDown() override {
        fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
        EXPECT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        Panels::TearDown();
    }
    static std::vector<uint8_t> Seats() {
        fixtures::RowBytes linked = fixtures::SeatRow(11, 2, 2, 700);
        linked.u8(15, 3).u8(16, 12).u8(17, 13).u8(18, 11);
        return fixtures::MakePlainMember(
            {fixtures::SeatRow(10, 0, 0), linked, fixtures::SeatRow(12, 4, 4), fixtures::SeatRow(13, 6, 6)});
    }
    // The window of a seat at (100, 50), its lines by y offset (a name sits
    // a pixel below its row).
    std::map<int32_t, std::string> draw(int32_t seat = 1) {
        pc_test::TextProbeFont texts;
        EXPECT_EQ(gDrawSeatWindow(seat, 100, 50), 0);
        std::map<int32_t, std::string> lines;
        for (auto& [y, text] : texts.takeLines()) {
            const int32_t off = y - 50;
            const int32_t member = off >= 98 ? off - (off - 98) % 29 : -1;
            lines[off >= 98 ? member : (off == 35 ? 34 : off)] = text;
        }
        return lines;
    }
    game_test::BoundTable<clsDataBase<stcSeatDat>> mSeats{&g_SeatDat, Seats()};
};

// The members' window of seat 1 (member types 12, 13, 11): Bo, nobody,
// Ada in rows 29 apart from y + 35; the hidden flag and the row count come
// from the current floor's seat at that index.
TEST_F(SeatWindow, TheMembersWindowListsTheIndexsMembersByTheFloorSeatsCount) {
    auto draw = [] {
        pc_test::TextProbeFont texts;
        EXPECT_EQ(gDrawSeatMembersWindow(1, 100, 50), 0);
        std::map<int32_t, std::string> lines;
        for (auto& [y, text] : texts.takeLines()) lines[y - 50] = text;
        return lines;
    };
    auto lines = draw();
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines.count(36) != 0 ? lines.at(36) : "", "Bo");
    EXPECT_EQ(lines.count(64) != 0 ? lines.at(64) : "", "vacant");
    EXPECT_EQ(lines.count(94) != 0 ? lines.at(94) : "", "Ada");
    // The floor starting at seat 1: the floor's seat at index 1 is seat 2,
    // which has no members, so no row shows.
    g_GameWork.floorFirstSeat = 1;
    EXPECT_TRUE(draw().empty());
    g_GameWork.floorFirstSeat = 0;
    g_GameWork.seats[1].value92 = 1;
    EXPECT_TRUE(draw().empty()) << "hidden";
    g_GameWork.seats[1].value92 = 0;
    EXPECT_EQ(gDrawSeatMembersWindow(-1, 100, 50), 0);
    EXPECT_EQ(gDrawSeatMembersWindow(kSeatCount, 100, 50), 0);
}

TEST_F(SeatWindow, ShowsTheSitterAndTheCharactersOnTheLinkedTypes) {
    const auto lines = draw();
    EXPECT_EQ(lines.at(6), "nomap") << "no map record of 700";
    EXPECT_EQ(lines.at(34), "Ada");
    EXPECT_EQ(lines.at(70), "linked");
    EXPECT_EQ(lines.at(98), "Bo");
    EXPECT_EQ(lines.at(98 + 29), "vacant") << "nobody sits on type 13";
    EXPECT_EQ(lines.at(98 + 58), "Ada") << "the seat's own type";
    EXPECT_EQ(lines.count(98 + 87), 0u);
    g_GameWork.roster[0].seatIndex = -1;
    EXPECT_EQ(draw().at(34), "vacant");
}

TEST_F(SeatWindow, TheTitleFollowsTheMapRecord) {
    stcMapRecord& map = g_GameWork.mapRecords[0];
    map.mapId = 700;
    std::memset(map.bytes58, 0, sizeof map.bytes58);
    std::memcpy(map.bytes58, "Marsh", 5);
    map.value48 = 0;
    EXPECT_EQ(draw().at(6), "unclaimed");
    map.value48 = 3;
    EXPECT_EQ(draw().at(6), "claimedMarsh");
    // A name without a terminator stops at its field, cut to 62 characters.
    std::memset(map.bytes58, 'm', sizeof map.bytes58);
    map.active = 'X';
    testing::internal::CaptureStderr();
    EXPECT_EQ(draw().at(6), "claimed" + std::string(62, 'm'));
    testing::internal::GetCapturedStderr();
}

// A hidden seat, an index outside the placed seats and a damaged member
// count: nothing drawn, or no more than the four member types a seat holds.
TEST_F(SeatWindow, HiddenSeatsBadIndicesAndDamagedCountsStayInBounds) {
    g_GameWork.seats[1].value92 = 1;
    EXPECT_TRUE(draw().empty());
    g_GameWork.seats[1].value92 = 0;
    for (int32_t seat : {-1, kSeatCount}) EXPECT_TRUE(draw(seat).empty()) << seat;
    g_GameWork.seats[1].cellCount = 60000;
    const auto lines = draw();
    EXPECT_EQ(lines.count(98 + 29 * 3), 1u);
    EXPECT_EQ(lines.count(98 + 29 * 4), 0u);
}

TEST(PanelHelpers, SpecialMagicFamilies) {
    EXPECT_TRUE(gIsSpecialMagicFamily(10050));
    EXPECT_TRUE(gIsSpecialMagicFamily(10489));
    EXPECT_FALSE(gIsSpecialMagicFamily(10060));
}

}  // namespace
