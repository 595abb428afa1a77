// The screens at the end of a visit or a run, under an X server of their
// own: the explored item's growth (phase 1101), the survival summary (1105),
// the run's bonus item (1110) and the explored character's growth (1201),
// each drawn by the battle task in its phase. Every glyph is a light block
// in a 14-pixel cell, so the window read back shows each line of the
// screen's layout at its place: the first and last characters lit, the cell
// before the line and the cell after it not. (The texts hold no inner
// spaces: the text core sets a space narrower than a character.)

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/battle_results.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/randommap/chara_floor_record.h"
#include "game/rt560e/flows/placement/floor_setup.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/kit/system/frame_gate.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/screens/battle/battle_end_flow.h"
#include "game/rt560e/screens/battle/chara_growth.h"
#include "game/rt560e/screens/battle/exit_standins.h"
#include "game/rt560e/screens/battle/item_growth.h"
#include "game/rt560e/screens/battle/survival_results.h"
#include "game/rt560e/screens/menu/chara_world_entry.h"
#include "tests/fixtures/action_script_fake.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/fixtures/roster_fixture.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/own_display.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "tests/game/rt560e/screens/battle/battle_gpu_text.h"
#include "tests/game/rt560e/screens/battle/battle_hud_gpu.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace end_screens_gpu_test {

using tisk_test::Rgb;

constexpr int32_t kDecide = 8, kDown = 1;

// A line as the screen's layout places it: its left edge (a right-aligned
// line ends at its x), its top and its text.
struct PlacedLine {
    int32_t left, y;
    std::string text;
};

std::vector<PlacedLine> Placed(const stcSurvivalSummary& summary) {
    std::vector<PlacedLine> lines;
    for (int32_t i = 0; i < summary.count; ++i) {
        const stcSurvivalLine& l = summary.lines[i];
        lines.push_back({l.x, l.y, l.text});
    }
    return lines;
}

std::vector<PlacedLine> Placed(const stcGrowthScreen& screen) {
    std::vector<PlacedLine> lines;
    for (int32_t i = 0; i < screen.count; ++i) {
        const stcGrowthLine& l = screen.lines[i];
        const int32_t width = battlegpu::kBlockGlyph * static_cast<int32_t>(std::strlen(l.text));
        lines.push_back({l.alignRight ? l.x - width : l.x, l.y, l.text});
    }
    return lines;
}

class EndScreensGpu : public battlegpu::BattleHudGpuTest {
protected:
    EndScreensGpu() : BattleHudGpuTest(80) {}
    void prepareBattle() override {
        gResetFrameGate();
        savedLanguage = gGetOption(0);
        gSetOption(0, 1);
        text = fixtures::MakeGameStringFile({
            {10297, 0, "Deeper"}, {10298, 0, "Stay"}, {10299, 0, "Specials"}, {10300, 0, "K135"},
            {10302, 0, "K137"}, {10303, 0, "Boss"}, {10305, 0, "Kind136"}, {50018, 0, "Milestone"},
            {50121, 0, "Which"}, {50210, 0, "Record"}, {50240, 0, "Passed"}, {60041, 0, "Raise:%d"},
            {60043, 0, "Points:%d"}, {60208, 0, "Levels:%d"}, {60237, 0, "Floor"}, {60245, 0, "Floors"},
            {60246, 0, "Left"}, {60266, 0, "Special"}, {60274, 0, "Levels"}, {60299, 0, "Crew"},
            {60318, 0, "Defeated"}, {60322, 0, "Rate"}, {60338, 0, "Score:%d"}, {60364, 0, "Best:%d"},
            {60400, 0, "Rank:%d"}, {60406, 0, "Steps"}, {60407, 0, "Enemies"}, {80042, 0, "Bonus"},
            {80467, 0, "%"}, {80882, 0, "x"},
        });
        gLoadGameText(text.data(), text.size());
        driver = std::make_unique<fixtures::BattlePhaseDriver>(BATTLE_PHASE_FIELD);
    }
    void releaseBattle() override {
        driver.reset();
        g_GameText.mRelease();
        cursortest::ReleaseButtons();
        gSetOption(0, savedLanguage);
    }

    // One frame of the battle task in `phase`, read back.
    std::vector<gra_test::Texel> phaseFrame(int32_t phase) {
        gSetBattlePhaseClear(phase);
        return frame([this] { driver->Frame(); });
    }

    static bool lit(const Rgb& c) { return c.r > 160 && c.g > 160 && c.b > 160; }

    // Each line with text: its first and last characters' cells lit, the
    // cells just before and just after it dark.
    void expectLinesDrawn(const char* screen, const std::vector<gra_test::Texel>& pixels,
                          const std::vector<PlacedLine>& lines, size_t expectedLines) {
        size_t checked = 0;
        for (const PlacedLine& l : lines) {
            const size_t first = l.text.find_first_not_of(' ');
            if (first == std::string::npos) continue;
            const size_t last = l.text.find_last_not_of(' ');
            ++checked;
            const int32_t y = l.y + 10;
            const auto cell = [&](int32_t i) { return l.left + battlegpu::kBlockGlyph * i + battlegpu::kBlockGlyph / 2; };
            EXPECT_TRUE(lit(at(pixels, cell(int32_t(first)), y))) << screen << ": \"" << l.text << "\" begins lit";
            EXPECT_TRUE(lit(at(pixels, cell(int32_t(last)), y))) << screen << ": \"" << l.text << "\" ends lit";
            EXPECT_FALSE(lit(at(pixels, cell(int32_t(first)) - battlegpu::kBlockGlyph, y)))
                << screen << ": nothing before \"" << l.text << "\"";
            EXPECT_FALSE(lit(at(pixels, cell(int32_t(last)) + battlegpu::kBlockGlyph, y)))
                << screen << ": nothing after \"" << l.text << "\"";
        }
        EXPECT_EQ(checked, expectedLines) << screen;
    }

    int32_t savedLanguage = 0;
    std::vector<uint8_t> text;
    std::unique_ptr<fixtures::BattlePhaseDriver> driver;
};

TEST_F(EndScreensGpu, EachScreenDrawsItsLinesWhereItsLayoutPlacesThem) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const int32_t frameNo = 0;

    // The survival summary: a ranked score run with a new record and the
    // milestone, held on the screen until a button.
    g_SurvivalResults = {};
    g_SurvivalResults.kind = 2;
    g_SurvivalResults.a = 3;
    g_SurvivalResults.d = 5;
    g_SurvivalResults.newRecord = 1;
    g_SurvivalResults.milestone = 1;
    g_SurvivalWork.mScore = 250;
    {
        const std::vector<gra_test::Texel> pixels = phaseFrame(BATTLE_PHASE_REWARD_SUMMARY);
        EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_REWARD_SUMMARY);
        stcSurvivalSummary summary;
        gLayoutSurvivalSummary(&summary, frameNo);
        expectLinesDrawn("survival summary", pixels, Placed(summary), 6);
    }

    // The bonus item: points, levels and the crew's raise, while the step
    // delay runs.
    g_SurvivalResults.points = 3500;
    g_SurvivalResults.levels = 6;
    g_SurvivalResults.crewRaise = 30;
    g_BattleWork.endTimer = 30;
    {
        const std::vector<gra_test::Texel> pixels = phaseFrame(BATTLE_PHASE_BONUS_ITEMS);
        EXPECT_EQ(g_BattleWork.endTimer, 29);
        stcSurvivalSummary summary;
        gLayoutBonusItemSummary(&summary, frameNo);
        expectLinesDrawn("bonus item", pixels, Placed(summary), 5);
    }

    // The item's growth: the reward of four floors and two special kinds,
    // all levels already paid.
    g_RewardFloors = 4;
    g_RewardTotal = 12;
    g_CaptureBonus = 1;
    g_RandomFloorInfo.mBonusRate = 2;
    g_PendingLevelGain = 0;
    g_BonusApplied = 1;
    g_VisitEnemies = 8;
    g_VisitDefeats = 6;
    for (int32_t& n : g_SpecialEnemyCounts) n = 0;
    g_SpecialEnemyCounts[0] = 1;
    g_SpecialEnemyCounts[2] = 2;
    g_BattleWork.endTimer = 30;
    {
        const std::vector<gra_test::Texel> pixels = phaseFrame(BATTLE_PHASE_REWARD_ITEMS);
        EXPECT_EQ(g_BattleWork.endTimer, 29);
        stcGrowthScreen screen;
        gLayoutItemGrowthScreen(&screen, frameNo);
        ASSERT_TRUE(screen.defeatPanel);
        expectLinesDrawn("item growth", pixels, Placed(screen), 15);
    }

    // The character's growth: three steps done of three, the special-defeat
    // panel of a boss.
    g_ExploredCharacter = 99;
    g_GrowthSteps = {};
    g_GrowthSteps.total = 3;
    g_GrowthSteps.step = 3;
    g_VisitFloors = 4;
    for (int32_t& n : g_SpecialEnemyCounts) n = 0;
    g_SpecialEnemyCounts[3] = 2;
    g_BattleWork.endTimer = 30;
    {
        const std::vector<gra_test::Texel> pixels = phaseFrame(BATTLE_PHASE_VICTORY_GROWTH);
        EXPECT_EQ(g_BattleWork.endTimer, 29);
        stcGrowthScreen screen;
        gLayoutGrowthScreen(&screen, frameNo);
        ASSERT_TRUE(screen.defeatPanel);
        expectLinesDrawn("character growth", pixels, Placed(screen), 16);
    }
    g_RewardFloors = g_RewardTotal = g_CaptureBonus = g_RandomFloorInfo.mBonusRate = 0;
    g_VisitFloors = g_VisitEnemies = g_VisitDefeats = 0;
    for (int32_t& n : g_SpecialEnemyCounts) n = 0;
    g_SurvivalResults = {};
}

// The end of an item-world floor through the end flow's own phases, for an
// item whose floor limit is 59: the floor set-up keeps that limit as the
// floor row's last floor, so on floor 29 the route question opens ("Which"
// centred at y 182, its answers at y 210 and 238), and on floor 59, the
// item's last, the flow leaves the world without it and the item's growth
// screen shows.
TEST_F(EndScreensGpu, AnItemsLastFloorShowsItsGrowthWhereFloor29AskedTheRoute) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    const stcItemWork savedItem = g_GameWork.g_ItemWorldItem;
    // "Which" is five glyphs and the window 20 wider, centred.
    constexpr int32_t kRouteX = (960 - (5 * battlegpu::kBlockGlyph + 20)) / 2;
    const std::vector<PlacedLine> route = {{kRouteX + 10, 182, "Which"}, {kRouteX + 58, 210, "Deeper"},
                                           {kRouteX + 58, 238, "Stay"}};
    const auto endOfFloor = [&](uint16_t floor) {
        stcItemWork& item = g_GameWork.g_ItemWorldItem;
        item = stcItemWork{};
        item.word204 = 59;
        g_RandomFloorInfo.mInit();
        gPrepareRandomFloor(&item, 4);
        g_GameWork.g_MapType = 3;
        g_GameWork.randomFloorLevel = floor;
        gSetBattlePhaseClear(BATTLE_PHASE_RETURN_SELECT);
        for (int32_t f = 0; f < 10 && fixtures::BattlePhaseDriver::Phase() != BATTLE_PHASE_END_NOTICE &&
                            fixtures::BattlePhaseDriver::Phase() != BATTLE_PHASE_REWARD_ITEMS;
             ++f)
            frame([this] { driver->Frame(); });
        return frame([this] { driver->Frame(); });
    };

    {
        SCOPED_TRACE("floor 29");
        const std::vector<gra_test::Texel> pixels = endOfFloor(29);
        EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_END_NOTICE) << "the route is asked";
        expectLinesDrawn("route question", pixels, route, 3);
    }
    {
        SCOPED_TRACE("floor 59");
        const std::vector<gra_test::Texel> pixels = endOfFloor(59);
        EXPECT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_REWARD_ITEMS) << "the world is left";
        for (const PlacedLine& l : route) {
            EXPECT_FALSE(lit(at(pixels, l.left + battlegpu::kBlockGlyph / 2, l.y + 10))) << "no \"" << l.text << "\"";
        }
        stcGrowthScreen screen;
        gLayoutItemGrowthScreen(&screen, 0);
        expectLinesDrawn("item growth", pixels, Placed(screen), static_cast<size_t>(screen.count));
    }
    g_GameWork.g_ItemWorldItem = savedItem;
    g_RandomFloorInfo.mInit();
    g_GameWork.g_MapType = 0;
    g_GameWork.randomFloorLevel = 0;
}

// A character's world entered through the character-world entry's own
// buttons with roster slot 2, Kestrel, while slot 0 is Al: the start makes
// Kestrel the explored character, and when the run's tenth floor ends, the
// end flow's growth screen shows Kestrel's status window at (48, 329), her
// name from x 58 at y 339 in seven glyphs, and the growth steps go to her.
TEST_F(EndScreensGpu, TheCharacterFloorsGrowthShowsTheCharacterThatEnteredItsWorld) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    gInstallGameHooks();
    const fixtures::SavedRecordBytes image =
        fixtures::MakeEntryRosterImage({{100, 20, 3010, 0, 0}, {100, 20, 3010, 0, 0}, {100, 40, 3010, 0, 0}});
    ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
    std::snprintf(g_GameWork.roster[0].name, sizeof g_GameWork.roster[0].name, "Al");
    std::snprintf(g_GameWork.roster[2].name, sizeof g_GameWork.roster[2].name, "Kestrel");
    g_ExploredCharacter = 0;
    fixtures::ActionScriptFake scripts({10, 13, 16}, 1);
    ASSERT_TRUE(scripts.Loaded());

    // The entry: its menu's first entry, the list's third row, the first
    // option, the confirmation.
    const auto entryFrame = [](int32_t firstCall, int32_t button) {
        gBeginScriptFrame();
        cursortest::SetButtons({}, button < 0 ? std::map<int32_t, int32_t>{} : std::map<int32_t, int32_t>{{button, 2}});
        gRosterSkillScreenTask(firstCall);
        cursortest::ReleaseButtons();
    };
    entryFrame(0, -1);
    for (const int32_t button : {kDecide, kDown, kDown, kDecide, kDecide, kDecide}) entryFrame(1, button);
    ASSERT_EQ(gCharaWorldEntryGetState()->mStarted, 1) << "the run started";
    EXPECT_EQ(g_GameWork.g_MapType, 5);
    EXPECT_EQ(g_ExploredCharacter, 2) << "the entering character is the explored one";

    // The run's tenth floor ends.
    int32_t before[2][8];
    for (int32_t s = 0; s < 8; ++s) {
        before[0][s] = gGrowthCount(g_GameWork.roster[0], s);
        before[1][s] = gGrowthCount(g_GameWork.roster[2], s);
    }
    g_GameWork.randomFloorLevel = 9;
    gSetBattlePhaseClear(BATTLE_PHASE_RETURN_SELECT);
    std::vector<gra_test::Texel> pixels;
    int32_t frames = 0;
    for (; frames < 10 && fixtures::BattlePhaseDriver::Phase() != BATTLE_PHASE_VICTORY_GROWTH; ++frames)
        frame([this] { driver->Frame(); });
    ASSERT_EQ(fixtures::BattlePhaseDriver::Phase(), BATTLE_PHASE_VICTORY_GROWTH) << "the growth screen";
    pixels = frame([this] { driver->Frame(); });
    expectLinesDrawn("status window", pixels, {{58, 339, "Kestrel"}}, 1);
    for (; frames < 600 && g_GrowthSteps.step < g_GrowthSteps.total; ++frames) frame([this] { driver->Frame(); });
    ASSERT_GT(g_GrowthSteps.total, 0);
    EXPECT_EQ(g_GrowthSteps.step, g_GrowthSteps.total) << "every step given";
    int32_t given[2] = {};
    for (int32_t s = 0; s < 8; ++s) {
        given[0] += gGrowthCount(g_GameWork.roster[0], s) - before[0][s];
        given[1] += gGrowthCount(g_GameWork.roster[2], s) - before[1][s];
    }
    EXPECT_EQ(given[1], g_GrowthSteps.total) << "Kestrel grew";
    EXPECT_EQ(given[0], 0) << "Al did not";
    gRemoveGameHooks();
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
}

}  // namespace end_screens_gpu_test
