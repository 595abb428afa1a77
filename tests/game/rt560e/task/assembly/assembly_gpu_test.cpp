// The assembly on the screen, under an X server of its own, driven through
// the program's own input poll with the PC layer's hooks installed as the
// game installs them; every glyph is a block in its text's colour. The bill
// list greys the bill its proposer may not put forward; the chosen bill's
// hall (task 9) draws the hall map's backdrop, its seated senators and the
// proposer as their figures (class 1010: a yellow block); a quick vote
// started by input fills the yes and no bars and moves the approval gauge
// vote by vote. The hall's animation file is the sample's: the gauge, the
// yes bar and the no bar are plain bars n x 6 pixels wide for value n,
// centred on column 480 at their rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "anm/anm_file.h"
#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/senator_entry.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/arc_motion.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/task/assembly/assembly.h"
#include "game/rt560e/task/assembly/assembly_hall.h"
#include "game/rt560e/task/assembly/assembly_vote.h"
#include "game/rt560e/task/assembly/bill_rules.h"
#include "game/rt560e/task/assembly/class_choice.h"
#include "game/rt560e/task/assembly/creation_screens.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "tests/fixtures/database_rows.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/fixtures/assembly_rows.h"
#include "tests/fixtures/assembly_sample.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/own_display.h"
#include "tests/fixtures/rule_draws.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/table_fixture.h"
#include "tests/game/rt560e/task/battle/battle_gpu_text.h"
#include "tests/game/rt560e/task/screen_gpu_fixture.h"

namespace assembly_gpu_test {

using tisk_test::Rgb;

constexpr int32_t kDecide = 8;
constexpr int32_t kCancel = 7;
constexpr int32_t kQuickVote = 9;
constexpr int32_t kHallMapIndex = 3;
constexpr uint16_t kFigureClass = 1010;
constexpr uint32_t kYellow = 0xFFFFFF00u;
// The line of the rebirth's popup under the character's name.
constexpr uint32_t kRebornText = 20156;
// The grade table's first grade name and a rebirth's carry-over label.
constexpr uint32_t kGradeName0 = 60176;
constexpr uint32_t kCarryOverText = 60310;

// Each glyph a block in the text's colour (128 full), drawn as the game's
// glyph font draws (its text's layer, no depth written).
using TintedBlockFont = battlegpu::GlyphLayerFont;

// Class 1010's figure: every idle motion (1000-1009) a yellow block, tall
// enough to stand out of its shadow, on its foot point.
fixtures::AnmRecordDesc SenatorFigure() { return fixtures::StandingFigure(kFigureClass, kYellow, 1200); }

// The cursor tests' world of units, class rows and flat terrain, brought up
// inside the drawn test.
class HallScene : public cursortest::CursorScene {
public:
    void Up() { SetUp(); }
    void Down() { TearDown(); }
    void TestBody() override {}
};

class AssemblyGpu : public screen_gpu::ScreenGpuTest {
protected:
    void SetUp() override {
        if (!startScreen({{10189, 0, "BILLS"}, {10344, 0, "SEATS"}, {kRebornText, 0, "REBORN AGAIN"},
                          {60273, 0, "LEVEL"}, {kGradeName0, 0, "LOW"}, {kCarryOverText, 0, "KEEPS"},
                          {80034, 0, "PRICE"}, {80868, 0, "CALM"}, {111002, 0, "NEXT"}, {500028, 0, "SHOP"},
                          {80065, 0, "LOOKS"}, {80869, 0, "%s GOES"}, {10195, 0, "FOR GOOD"}})) {
            return;
        }
        gSetTextFont(&tinted);
        anmInit();
        anmStarted = true;
        const std::vector<uint8_t> figures = fixtures::MakeAnmLzs(fixtures::MakeAnmFile({SenatorFigure()}));
        ASSERT_TRUE(g_AnimeFileTables[2].mLoadLzsImage(figures.data(), figures.size()));
        fixtures::WriteFileBytes(folder.path() / "Data/DATA/ANM_HI.dat",
                                 fixtures::MakeArchive(fixtures::AssemblyHallArchiveEntries()));
        ASSERT_EQ(gLoadAnmHiTables(), 1);
        scene = std::make_unique<HallScene>();
        scene->Up();
        gInstallGameHooks();
        gClearGameFlags();
        gSetGameFlag(1511);  // not the first vote: no opening talk
        cursortest::ResetHeights(-10.0f);
        saved = {g_GameWork.rosterCount, g_GameWork.currentMap, g_GameWork.currentMapIndex, g_GameWork.g_MapType};
        std::memcpy(savedUnlocked, g_GameWork.unlockedClasses, sizeof savedUnlocked);
        savedUnlockedCount = g_GameWork.g_UnlockedClassCount;
        for (int32_t i = 0; i < 2; ++i) {
            stcCharaRecord& r = g_GameWork.roster[i];
            r.mClear();
            r.classId = kFigureClass;
            r.classFamily = kFigureClass / 10;
            r.hp = r.stat[0] = 100;
            r.level = 10;
            r.points = 1000;
            r.byte4448 = static_cast<uint8_t>(i);
            r.seatIndex = -1;
            std::snprintf(r.name, sizeof r.name, "Chara %d", i);
        }
        g_GameWork.rosterCount = 2;
        std::memset(g_GameWork.block659624, 0, sizeof g_GameWork.block659624);
        g_GameWork.word1505482 = 0;
        stcMapRecord& hall = g_GameWork.mapRecords[kHallMapIndex];
        hall = {};
        hall.mapId = kAssemblyHallMap;
        for (int32_t corner = 0; corner < 4; ++corner) {
            for (int32_t channel = 0; channel < 3; ++channel) {
                hall.cornerColours[4 * channel + corner] = fixtures::kSampleHallSky[channel];
            }
            hall.cornerColours[12 + corner] = 128;
        }
        g_AssemblyAttendees = {};
        gAssemblyKeepState(0);
        g_VoteQuick = 0;
        g_VoteScreen = {};
    }
    void TearDown() override {
        if (scene) {
            gReleaseAssemblyHall(&g_AssemblySession);
            for (clsCharacter& u : g_BattleUnits) {
                if (u.mIsActive()) u.mRelease();
                u.mSenator = nullptr;
                u.mVote = 0;
                u.mVoteTeam = 0;
            }
            g_GameWork.mapRecords[kHallMapIndex] = {};
            g_GameWork.rosterCount = saved.rosterCount;
            g_GameWork.currentMap = saved.currentMap;
            g_GameWork.currentMapIndex = saved.currentMapIndex;
            g_GameWork.g_MapType = saved.mapType;
            std::memcpy(g_GameWork.unlockedClasses, savedUnlocked, sizeof savedUnlocked);
            g_GameWork.g_UnlockedClassCount = savedUnlockedCount;
            gAssemblyForgetModel();
            std::memset(g_GameWork.block659624, 0, sizeof g_GameWork.block659624);
            g_GameWork.word1505482 = 0;
            gResetScripts();
            script.mAbortTalk();
            gAssemblySetState(0);
            gSetAssemblySessionEntryMode(0);
            g_VoteQuick = 0;
            g_VoteScreen = {};
            g_SpecialSenatorCount = 0;
            gResetTasks();
            gClearGameFlags();
            wish.reset();
            cursortest::ResetHeights();
            scene->Down();
            scene.reset();
        }
        gReleaseAnmHiTables();
        if (anmStarted) {
            anmReleaseAllPlayManagers();
            anmTerm();
            for (clsAnimeFileTable& table : g_AnimeFileTables) table.mClear();
        }
        stopScreen();
    }

    // Three senators of class 1010 (kinds 10, 20, 30, weight 1 each) and the
    // bills: a vote bill the proposer may put forward and a shop-level fall
    // (type 2), refused while the shop stands at level 0.
    void Bills() {
        for (uint8_t kind : {10, 20, 30}) {
            fixtures::SenatorEntryDesc senator;
            senator.kind = kind;
            senator.classId = kFigureClass;
            const std::vector<uint8_t> b = fixtures::SenatorEntryBytes(senator);
            std::memcpy(&gSenatorEntries()[g_GameWork.word1505482++], b.data(), b.size());
        }
        wish = std::make_unique<game_test::BoundTable<clsDataBase<stcWishDat>>>(
            &g_WishDat, fixtures::MakePlainMember({fixtures::WishRow({.type = 20, .name = "OPEN"}),
                                                   fixtures::WishRow({.type = 2, .name = "SHUT"})}));
    }

    // One drawn frame of the game's order over a black screen (the hall
    // draws its own backdrop): the current task, the switch it asked for,
    // the animations stepped and drawn at the camera's distance.
    std::vector<gra_test::Texel> gameFrame(const std::map<int32_t, int32_t>& pressed = {}) {
        return drawn([] { RunTasks(); }, pressed);
    }
    // One frame of the menu as the base runs it: its step, then the camera
    // updated and applied, the popups drawn, the animations stepped and
    // drawn.
    std::vector<gra_test::Texel> menuDrawn(const std::map<int32_t, int32_t>& pressed = {}) {
        return drawn(
            [] {
                gAssemblyTask(1);
                g_GameCamera.mUpdate();
                g_GameCamera.mApply();
                gRunDrawCallbacks();
            },
            pressed);
    }
    template <class Run>
    std::vector<gra_test::Texel> drawn(Run run, const std::map<int32_t, int32_t>& pressed) {
        cursortest::SetButtons({}, pressed);
        tovFrameBegin();
        tovSceneBegin();
        run();
        anmStepAll();
        anmDrawAll(g_GameCamera.mGetEasedDistance());
        tovFlushPackets();
        tovSceneFlush();
        std::vector<gra_test::Texel> pixels = gra_test::SampleView(g_RenderContext->sceneTarget->shaderResourceView);
        tovFrameEnd();
        tovReleaseFrameDrawResources();
        cursortest::ReleaseButtons();
        return pixels;
    }
    // Task 9 entered as the vote request's screen change enters it (the
    // switch asked for, then applied at the end of a frame), its set-up
    // run (the bill's opening talk) and its free cursor reached.
    void SeatHall() {
        ASSERT_NO_FATAL_FAILURE(EnterHall());
        gameFrame();
        ASSERT_EQ(S().mState, 1250) << "the set-up ran: the bill's opening talk";
        for (int32_t f = 0; f < 10 && S().mState != 0; ++f) gameFrame();
        ASSERT_EQ(S().mState, 0) << "the free cursor";
    }
    void EnterHall() {
        gResetTasks();
        RegisterTask(TASK_IDLE, [](int32_t) {});
        RegisterTask(TASK_ASSEMBLY_SESSION, gAssemblySessionTask);
        ASSERT_EQ(StartTask(TASK_IDLE), 0);
        ASSERT_EQ(ChangeTask(TASK_ASSEMBLY_SESSION), 0);
        RunTasks();
        ASSERT_EQ(gGetCurrentTaskId(), TASK_ASSEMBLY_SESSION);
    }
    std::vector<gra_test::Texel> menuFrame(const std::map<int32_t, int32_t>& pressed = {}) {
        return step([] { gAssemblyTask(1); }, pressed);
    }

    static bool near(Rgb a, Rgb b, int tolerance = 12) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    static Rgb RgbOf(uint32_t rgb) { return {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)}; }
    // The widest run of the colour along the rows within 12 of `row`.
    static int BarWidth(const std::vector<gra_test::Texel>& pixels, int row, uint32_t rgb) {
        int widest = 0;
        for (int y = row - 12; y <= row + 12; ++y) {
            int n = 0;
            for (int x = 0; x < 960; ++x) n += near(at(pixels, x, y), RgbOf(rgb)) ? 1 : 0;
            widest = std::max(widest, n);
        }
        return widest;
    }
    // Pixels of the figure's yellow (whatever tint the unit's colour gives
    // it) in the 120 x 120 box around the unit's projected foot.
    static int FigurePixels(const std::vector<gra_test::Texel>& pixels, const clsCharacter& u) {
        if (u.mAnim == nullptr) return 0;
        const int fx = static_cast<int>(480.0f + u.mAnim->screenX), fy = static_cast<int>(272.0f + u.mAnim->screenY);
        int n = 0;
        for (int y = std::max(0, fy - 80); y < std::min(544, fy + 40); ++y) {
            for (int x = std::max(0, fx - 60); x < std::min(960, fx + 60); ++x) {
                const Rgb c = at(pixels, x, y);
                n += c.r > 100 && c.g > 100 && c.b < 60 ? 1 : 0;
            }
        }
        return n;
    }
    static Rgb Sky() {
        return {2 * fixtures::kSampleHallSky[0], 2 * fixtures::kSampleHallSky[1], 2 * fixtures::kSampleHallSky[2]};
    }
    static stcAssemblySession& S() { return g_AssemblySession; }

    struct Saved {
        int16_t rosterCount;
        stcMapRecord currentMap;
        int16_t currentMapIndex;
        uint8_t mapType;
    } saved{};
    stcUnlockedClass savedUnlocked[kClassChoiceListSize] = {};
    uint16_t savedUnlockedCount = 0;
    TintedBlockFont tinted;
    bool anmStarted = false;
    std::unique_ptr<HallScene> scene;
    std::unique_ptr<game_test::BoundTable<clsDataBase<stcWishDat>>> wish;
};

// The bill list shows the refused bill greyed; the allowed bill's vote is
// requested and task 9 seats the hall: the map's backdrop behind it, every
// senator and the proposer standing as their figures.
TEST_F(AssemblyGpu, TheBillListGreysARefusalThenTheHallSeatsItsVoters) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    Bills();
    gAssemblyOpen();
    menuFrame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 2) << "the first character proposes";
    std::vector<gra_test::Texel> pixels = menuFrame();
    // Row i's name at (74, 99 + 28 i); its first glyph's block.
    const Rgb open = at(pixels, 74 + 7, 99 + 10), shut = at(pixels, 74 + 7, 99 + 28 + 10);
    EXPECT_TRUE(near(open, {255, 255, 255})) << open.r << "," << open.g << "," << open.b;
    EXPECT_TRUE(near(shut, {128, 128, 128})) << "the refused bill is greyed: " << shut.r << "," << shut.g << "," << shut.b;

    menuFrame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyResult(), 3) << "the vote is requested";
    EXPECT_EQ(g_GameWork.currentMap.mapId, kAssemblyHallMap);
    ASSERT_NO_FATAL_FAILURE(SeatHall());
    pixels = gameFrame();
    for (const auto& [x, y] : {std::pair{4, 4}, std::pair{955, 4}}) {
        const Rgb c = at(pixels, x, y);
        EXPECT_TRUE(near(c, Sky())) << "the backdrop at " << x << "," << y << ": " << c.r << "," << c.g << "," << c.b;
    }
    ASSERT_EQ(S().mVoterCount, 3);
    EXPECT_GT(FigurePixels(pixels, g_BattleUnits[S().mPartyLeaderUnit]), 8) << "the proposer before the cursor";
    // Button 11 takes the cursor, and the camera after it, from senator to
    // senator: each stands at the screen's centre as its figure.
    std::set<int32_t> visited;
    for (int32_t jump = 0; jump < 3; ++jump) {
        SCOPED_TRACE(jump);
        gameFrame({{11, 2}});
        for (int32_t f = 0; f < 25; ++f) pixels = gameFrame();
        const int32_t unit = S().mUnitUnderCursor;
        ASSERT_GE(unit, 0) << "the cursor stands on a unit";
        const clsCharacter& u = g_BattleUnits[unit];
        EXPECT_NE(u.mSenator, nullptr) << "a senator";
        visited.insert(unit);
        EXPECT_GT(FigurePixels(pixels, u), 8) << "its figure";
        EXPECT_LT(std::abs(u.mAnim->screenX), 120.0f) << "near the screen's centre";
    }
    EXPECT_EQ(visited.size(), 3u) << "each senator in turn";
}

// The menu's windows as the lists show them, in the text's colour (white
// for the menu's own lines): in mode 0 the seat line under the proposer
// list; on the bill list the price column's header, the shop-level window
// of a shop bill under the points and the switch window at the bottom
// right; on the senator list the highlighted senator's favour label and its
// values.
TEST_F(AssemblyGpu, TheListsShowTheirWindows) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    Bills();
    wish.reset();  // the senators stay; these bills in place of its
    wish = std::make_unique<game_test::BoundTable<clsDataBase<stcWishDat>>>(
        &g_WishDat, fixtures::MakePlainMember({fixtures::WishRow({.type = 2, .name = "SHUT"}),
                                               fixtures::WishRow({.type = 40, .name = "WHO"})}));
    gSetGameFlag(3415);
    gAssemblyOpen();
    ASSERT_EQ(gAssemblyMode(), 0);
    const Rgb white = {255, 255, 255};
    const auto expectText = [&](const std::vector<gra_test::Texel>& pixels, const char* what, int x, int y) {
        const Rgb c = at(pixels, x + 7, y + 10);
        EXPECT_TRUE(near(c, white)) << what << " at " << x << "," << y << ": " << c.r << "," << c.g << "," << c.b;
    };
    std::vector<gra_test::Texel> pixels = menuFrame();
    // Two rows: the list ends at 72 + 2 x 28 + 12.
    expectText(pixels, "the seat line", 58, 140 + 6);
    menuFrame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 2);
    pixels = menuFrame();
    // "PRICE" at 0.75 ends at 596: five glyphs of 10 from 546.
    expectText(pixels, "the price header", 546, 78);
    expectText(pixels, "the shop level under the points", 652, 107 + 6);
    expectText(pixels, "the switch window", 638, 483);
    menuFrame({{1, 2}});
    menuFrame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 30) << "the senator list";
    pixels = menuFrame();
    expectText(pixels, "the favour label", 428, 33);
    expectText(pixels, "the level line", 428, 73);
}

// The bill screens' smaller windows: the deletion's question about a
// character whose class the unlocks name (90) adds the warning window at
// (460, 207) with text 80869 (in the warning colour) and 10195 below it;
// the look change shows its help bar (80065) at the bottom.
TEST_F(AssemblyGpu, TheDeletionWarnsAndTheLookChangeHelps) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    g_GameWork.roster[1].classId = 90;
    g_GameWork.roster[1].classFamily = 9;
    // The current item the look change works on: a kind it takes (2-7).
    const stcItemWork savedItem = g_GameWork.g_ItemWorldItem;
    g_GameWork.g_ItemWorldItem.mClear();
    g_GameWork.g_ItemWorldItem.itemId = 5;
    g_GameWork.g_ItemWorldItem.kind = 3;
    wish = std::make_unique<game_test::BoundTable<clsDataBase<stcWishDat>>>(
        &g_WishDat, fixtures::MakePlainMember({fixtures::WishRow({.type = 52}), fixtures::WishRow({.type = 350})}));
    ASSERT_EQ(gCheckGameFlag(3413), 0) << "the deletion first, offered outside the item world";
    gAssemblyOpen();
    menuFrame({{kDecide, 2}});
    menuFrame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 21) << "the deletion";
    menuFrame({{1, 2}});  // down to roster character 1
    menuFrame({{kDecide, 2}});
    std::vector<gra_test::Texel> pixels = menuFrame();
    const Rgb warning = {2 * g_UiColorRed[0], 2 * g_UiColorRed[1], 2 * g_UiColorRed[2]};
    const Rgb first = at(pixels, 470 + 7, 213 + 10), second = at(pixels, 470 + 7, 241 + 10);
    EXPECT_TRUE(near(first, warning)) << "text 80869: " << first.r << "," << first.g << "," << first.b;
    EXPECT_TRUE(near(second, {255, 255, 255})) << "text 10195: " << second.r << "," << second.g << "," << second.b;
    menuFrame({{kCancel, 2}});
    menuFrame({{kCancel, 2}});
    ASSERT_EQ(gAssemblyGetState(), 2) << "back on the bill list";
    // The item bills are offered in the item world's assembly (flag 3413).
    menuFrame({{kCancel, 2}});
    gSetGameFlag(3413);
    menuFrame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyBillCount(), 1);
    menuFrame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 41) << "the look change";
    pixels = menuFrame();
    const Rgb help = at(pixels, 60 + 7, 485 + 10);
    const Rgb base = {2 * g_UiColorBase[0], 2 * g_UiColorBase[1], 2 * g_UiColorBase[2]};
    EXPECT_TRUE(near(help, base, 6)) << "text 80065: " << help.r << "," << help.g << "," << help.b;
    menuFrame({{kCancel, 2}});
    g_GameWork.g_ItemWorldItem = savedItem;
}

// Button 9 opens the vote menu and button 9 again starts the quick vote:
// one voter a frame, the bars follow the cast weight (10 of 30 → 13, 20 of
// 30 → 27) and the gauge eases towards the share against; the bill passes
// and the result shows the yes bar alone.
TEST_F(AssemblyGpu, AQuickVoteByInputFillsTheBarsAndTheGauge) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    Bills();
    gAssemblyOpen();
    menuFrame({{kDecide, 2}});
    menuFrame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyResult(), 3);
    ASSERT_NO_FATAL_FAILURE(SeatHall());
    ASSERT_EQ(S().mVoterCount, 3) << "attendees " << g_AssemblyAttendees.mCount << " senators " << gSenatorCount();
    // The voters in order: yes, no, yes.
    const int16_t favours[3] = {120, -120, 120};
    for (int32_t p = 0; p < 3; ++p) g_BattleUnits[S().mVoterOrder[p]].mFavour = favours[p];
    fixtures::RuleDraws draws(1, std::vector<int32_t>(64, 50));

    gameFrame({{kQuickVote, 2}});
    ASSERT_EQ(S().mState, 10) << "the vote menu";
    std::vector<gra_test::Texel> pixels = gameFrame({{kQuickVote, 2}});
    ASSERT_EQ(S().mState, 301) << "the quick vote";
    ASSERT_EQ(g_VoteQuick, 1);
    EXPECT_EQ(BarWidth(pixels, fixtures::kSampleHallYesBarRow, fixtures::kSampleHallYesBarColour), 0);

    struct Seen {
        int yes, no, gauge;
    };
    std::vector<Seen> widths, values;
    for (int32_t f = 0; f < 12 && S().mState == 301; ++f) {
        pixels = gameFrame();
        widths.push_back({BarWidth(pixels, fixtures::kSampleHallYesBarRow, fixtures::kSampleHallYesBarColour),
                          BarWidth(pixels, fixtures::kSampleHallNoBarRow, fixtures::kSampleHallNoBarColour),
                          BarWidth(pixels, fixtures::kSampleHallGaugeRow, fixtures::kSampleHallGaugeColour)});
        // The result's first frame shows the gauge standing at the share
        // against.
        values.push_back({g_VoteScreen.mYesBar, g_VoteScreen.mNoBar,
                          S().mState == 301 ? g_VoteScreen.mGauge : 40 - S().mApproval});
    }
    ASSERT_EQ(S().mState, 110) << "the result";
    EXPECT_EQ(S().mVoteResult, 1);
    ASSERT_GE(widths.size(), 4u);
    // Each frame draws the bars of the votes cast before it.
    const int expectedYes[4] = {0, 13, 13, 27}, expectedNo[4] = {0, 0, 13, 13};
    for (size_t f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(values[f].yes, expectedYes[f]);
        EXPECT_EQ(values[f].no, expectedNo[f]);
        EXPECT_NEAR(widths[f].yes, 6 * expectedYes[f], 3);
        EXPECT_NEAR(widths[f].no, 6 * expectedNo[f], 3);
    }
    for (size_t f = 0; f < widths.size(); ++f) {
        SCOPED_TRACE(f);
        EXPECT_NEAR(widths[f].gauge, 6 * values[f].gauge, 3) << "the gauge as the vote holds it";
    }
    EXPECT_GT(values.back().gauge, 0) << "one vote in three against moves the gauge";
    // The result: the no bar is hidden, the gauge stands at the share against.
    for (int32_t f = 0; f < 3; ++f) pixels = gameFrame();
    EXPECT_NEAR(BarWidth(pixels, fixtures::kSampleHallYesBarRow, fixtures::kSampleHallYesBarColour), 6 * 27, 3);
    EXPECT_EQ(BarWidth(pixels, fixtures::kSampleHallNoBarRow, fixtures::kSampleHallNoBarColour), 0);
    EXPECT_NEAR(BarWidth(pixels, fixtures::kSampleHallGaugeRow, fixtures::kSampleHallGaugeColour), 6 * (40 - S().mApproval),
                3);
}

// Eight families of two classes, each family's figures in a colour of its
// own (class anime 3000 + 10 f, its variants 0, 1 and 4 alike).
constexpr uint32_t kFamilyColours[8] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u,
                                        0xFF00FFFFu, 0xFFFF00FFu, 0xFFFFFFFFu, 0xFFFF8000u};

fixtures::AnmRecordDesc FamilyFigure(uint16_t id, uint32_t argb) {
    fixtures::AnmRecordDesc r = SenatorFigure();
    r.id = id;
    r.images[0].pixels.assign(32, argb);
    return r;
}

// The family whose colour the figure standing on the actor's projected foot
// shows, -1 none.
int FamilyAt(const std::vector<gra_test::Texel>& pixels, const ChrAnmObj& a) {
    if (a.mAnim == nullptr) return -1;
    const int fx = static_cast<int>(480.0f + a.mAnim->screenX), fy = static_cast<int>(272.0f + a.mAnim->screenY);
    int votes[8] = {};
    for (int y = std::max(0, fy - 40); y < std::min(544, fy - 2); ++y) {
        for (int x = std::max(0, fx - 3); x <= std::min(959, fx + 3); ++x) {
            const gra_test::Texel& t = pixels[size_t(y) * 960 + size_t(x)];
            const int r = int(std::lround(t[0] * 255)), g = int(std::lround(t[1] * 255)), b = int(std::lround(t[2] * 255));
            for (int f = 0; f < 8; ++f) {
                const uint32_t k = kFamilyColours[f];
                if (std::abs(r - int(k >> 16 & 0xFF)) < 50 && std::abs(g - int(k >> 8 & 0xFF)) < 50 &&
                    std::abs(b - int(k & 0xFF)) < 50) {
                    ++votes[f];
                }
            }
        }
    }
    const int best = int(std::max_element(votes, votes + 8) - votes);
    return votes[best] > 4 ? best : -1;
}

// The creation bill's class choice: seven families stand on the drum, the
// chosen one in the middle; each turn of the drum (button 3) brings the
// next family to the middle, and after the eighth the first comes back.
TEST_F(AssemblyGpu, TheCarouselTurnsOverEightFamilies) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    std::vector<fixtures::RowBytes> rows;
    std::vector<fixtures::AnmRecordDesc> figures;
    for (uint16_t f = 0; f < 8; ++f) {
        for (uint16_t k = 0; k < 2; ++k) {
            const uint16_t id = static_cast<uint16_t>(1010 + 10 * f + k);
            fixtures::RowBytes row = fixtures::ClassRow(id, static_cast<int16_t>(3000 + 10 * f));
            row.u8(kClassRowDisplayType, 1).u16(kClassRowHeight, 24).u16(kClassRowWidth, 6);
            fixtures::WithClassCreation(row, 100);
            rows.push_back(row);
            g_GameWork.unlockedClasses[2 * f + k].classId = id;
        }
        for (uint16_t v : {0, 1, 4}) figures.push_back(FamilyFigure(static_cast<uint16_t>(3000 + 10 * f + v), kFamilyColours[f]));
    }
    g_GameWork.g_UnlockedClassCount = 16;
    game_test::BoundTable<clsDataBase<stcCharacterDat>> classes(&g_CharacterDat, fixtures::MakePlainMember(rows));
    const std::vector<uint8_t> packed = fixtures::MakeAnmLzs(fixtures::MakeAnmFile(figures));
    ASSERT_TRUE(g_AnimeFileTables[3].mLoadLzsImage(packed.data(), packed.size()));
    wish = std::make_unique<game_test::BoundTable<clsDataBase<stcWishDat>>>(
        &g_WishDat, fixtures::MakePlainMember({fixtures::WishRow({.baseCost = 10, .type = 51})}));
    gAssemblyOpen();
    menuFrame({{kDecide, 2}});
    menuFrame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 10) << "the class choice";
    const stcClassChoiceScreen& s = g_ClassChoiceScreen;
    ASSERT_EQ(s.mFamilyCount, 8);
    // The figure of family f's first class on the drum.
    const auto figureOf = [&](int32_t f) -> const ChrAnmObj* {
        const int16_t id = static_cast<int16_t>(1010 + 10 * ((f % 8 + 8) % 8));
        for (int32_t slot = 0; slot < kClassChoiceListed && slot < kEventActorCount; ++slot) {
            if (s.mActorClass[slot] == id) return &g_EventActors[slot];
        }
        return nullptr;
    };
    std::vector<gra_test::Texel> pixels;
    for (int32_t f = 0; f < 3; ++f) pixels = menuDrawn();
    for (int32_t turn = 0; turn <= 8; ++turn) {
        SCOPED_TRACE(turn);
        const int32_t middle = s.mFamily;
        EXPECT_EQ(middle, turn % 8);
        // The middle three columns: their figures in their families'
        // colours, across the screen in the drum's order (the next family
        // stands to the chosen one's left).
        float previous = 1e9f;
        for (int32_t j = -1; j <= 1; ++j) {
            const ChrAnmObj* a = figureOf(middle + j);
            ASSERT_NE(a, nullptr) << "family " << middle + j << " on the drum";
            EXPECT_EQ(FamilyAt(pixels, *a), ((middle + j) % 8 + 8) % 8) << "column " << j;
            EXPECT_LT(a->mAnim->screenX, previous) << "column " << j;
            previous = a->mAnim->screenX;
        }
        EXPECT_LT(std::abs(figureOf(middle)->mAnim->screenX), 60.0f) << "the chosen family stands in the middle";
        if (turn == 8) break;
        menuDrawn({{3, 2}});
        for (int32_t k = 0; k < 6; ++k) pixels = menuDrawn();
    }
}

// The class choice's page names the skills the chosen class starts with
// (magic.dat's names), one row each in the window under the cost line, and
// shows the proposer's points: no raw ids.
TEST_F(AssemblyGpu, TheClassChoiceNamesTheClassSkills) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    // Learn ids 10005 and 10007 are the skills 5 and 7.
    std::vector<fixtures::RowBytes> magic;
    for (const auto& [id, name] : {std::pair<uint16_t, const char*>{5, "FIRE"}, {7, "ICE"}}) {
        fixtures::RowBytes row = fixtures::MagicRow(id);
        fixtures::WriteRowText(row, 184, 64, name);
        fixtures::WriteRowText(row, 248, 64, name);
        magic.push_back(row);
    }
    game_test::BoundTable<clsMagicDat> spells(&g_MagicDat, fixtures::MakePlainMember(magic));
    stcCharaRecord preview;
    preview.mClear();
    preview.classId = kFigureClass;
    preview.magicId[0] = 10005;
    preview.magicId[1] = 10007;
    preview.magicCount = 2;
    const std::vector<gra_test::Texel> pixels =
        step([&] { gDrawClassChoiceLayout(48, 27, &preview, &g_GameWork.roster[0], nullptr); });
    // The names start 27 right of the skill icons at 626, rows 28 apart from
    // y 117; a third row stays empty.
    for (int32_t i = 0; i < 3; ++i) {
        const Rgb c = at(pixels, 626 + 27 + 7, 117 + 28 * i + 10);
        const Rgb base = {2 * g_UiColorBase[0], 2 * g_UiColorBase[1], 2 * g_UiColorBase[2]};
        const bool glyph = near(c, base, 6);
        EXPECT_EQ(glyph, i < 2) << "skill row " << i << ": " << c.r << "," << c.g << "," << c.b;
    }
}

// The light glyph pixels of the band where the popups stand (y 150-240,
// the screen's middle).
int PopupGlyphs(const std::vector<gra_test::Texel>& pixels) {
    int n = 0;
    for (int y = 150; y < 240; ++y) {
        for (int x = 330; x < 630; ++x) {
            const gra_test::Texel& t = pixels[size_t(y) * 960 + size_t(x)];
            n += t[0] > 0.9f && t[1] > 0.9f && t[2] > 0.9f ? 1 : 0;
        }
    }
    return n;
}

// A rebirth bill by injected input: the class choice starts on the
// proposer's class, the grade, look, name and stat screens and the
// confirmation remake the proposer at level 1, and the popup naming it
// shows over the screen until it goes.
TEST_F(AssemblyGpu, ARebirthByInputReachesItsPopup) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    std::vector<fixtures::RowBytes> rows;
    for (uint16_t id : {1010, 1011}) {
        fixtures::RowBytes row = fixtures::ClassRow(id, static_cast<int16_t>(3000));
        row.u8(kClassRowDisplayType, 1).u16(kClassRowHeight, 24).u16(kClassRowWidth, 6);
        fixtures::WithClassCreation(row, 100);
        rows.push_back(row);
    }
    g_GameWork.unlockedClasses[0].classId = 1010;
    g_GameWork.unlockedClasses[1].classId = 1011;
    g_GameWork.g_UnlockedClassCount = 2;
    game_test::BoundTable<clsDataBase<stcCharacterDat>> classes(&g_CharacterDat, fixtures::MakePlainMember(rows));
    wish = std::make_unique<game_test::BoundTable<clsDataBase<stcWishDat>>>(
        &g_WishDat, fixtures::MakePlainMember({fixtures::WishRow({.baseCost = 10, .type = 56})}));
    stcCharaRecord& proposer = g_GameWork.roster[0];
    proposer.mMarkInUse();
    proposer.classId = 1011;
    proposer.points = 5000;
    gAssemblyOpen();
    menuFrame({{kDecide, 2}});
    menuFrame({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 10) << "the class choice";
    EXPECT_EQ(gClassChoiceSelectedClass(&g_ClassChoiceScreen), 1011) << "on the proposer's own class";
    menuDrawn();
    menuDrawn({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 11) << "the grade";
    // The grade table: grade 0's name from (72, 148), the rebirth's
    // carry-over line from (638, 67), both in the base colour.
    {
        const std::vector<gra_test::Texel> grades = menuDrawn();
        const Rgb base = {2 * g_UiColorBase[0], 2 * g_UiColorBase[1], 2 * g_UiColorBase[2]};
        for (const auto& [x, y] : {std::pair{72, 148}, std::pair{638, 67}}) {
            const Rgb c = at(grades, x + 7, y + 10);
            EXPECT_TRUE(near(c, base, 6)) << "the grade table's text at " << x << "," << y << ": " << c.r << "," << c.g
                                          << "," << c.b;
        }
    }
    menuDrawn({{1, 2}});
    menuDrawn({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 12) << "the look";
    menuDrawn({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 13) << "the name entry";
    menuDrawn({{3, 2}});  // up from the first row: the entry's buttons
    menuDrawn({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 14) << "the stat points";
    for (int32_t i = 0; i < 20 && g_CreationInput.mPool > 0; ++i) menuDrawn({{2, 2}});
    ASSERT_EQ(g_CreationInput.mPool, 0);
    menuDrawn({{kDecide, 2}});
    ASSERT_EQ(gAssemblyGetState(), 15) << "the confirmation";
    std::vector<gra_test::Texel> pixels = menuDrawn();
    const int before = PopupGlyphs(pixels);
    menuDrawn({{kDecide, 2}});
    EXPECT_EQ(proposer.level, 1) << "the proposer is reborn";
    // The popup opens, shows its two lines, and goes again before the
    // screen reports the rebirth.
    int shown = 0, result = 0;
    for (int32_t i = 0; i < 130 && result == 0; ++i) {
        pixels = menuDrawn();
        shown = std::max(shown, PopupGlyphs(pixels));
        result = gAssemblyResult();
    }
    EXPECT_GT(shown, before + 200) << "the popup's two lines";
    EXPECT_EQ(result, 2) << "the rebirth reported";
    EXPECT_LE(PopupGlyphs(pixels), before) << "the popup has gone";
}

}  // namespace assembly_gpu_test
