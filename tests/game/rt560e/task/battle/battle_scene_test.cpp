#include "game/rt560e/task/battle/battle_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/gamefuncs/ship_parts.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/game/game/facility_work.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/character/unit/gimmick_actors.h"
#include "game/rt560e/game/character/unit/team_recount.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/text_core.h"
#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/task/battle/pirate_arrival.h"
#include "game/rt560e/task/battle/battle.h"
#include "game/rt560e/task/battle/pirate_battle.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/hexmap/flat_map.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/pirate_rows.h"
#include "tests/fixtures/item_table_writer.h"

namespace {

class BattleScene : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        mMapType = g_GameWork.g_MapType;
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    }
    void TearDown() override {
        g_GameWork.g_MapType = mMapType;
        g_ScoreSkip = 0;
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        CursorScene::TearDown();
    }
    uint8_t mMapType = 0;
};

TEST_F(BattleScene, UnitHudAlphas) {
    const struct {
        int32_t phase, word;
        float view;
        int32_t first, second;
    } cases[] = {{200, 1900, 2000.0f, 15, 0}, {40, 1300, 1000.0f, 60, 0}, {40, 1300, 1000.5f, 20, 0},
                 {0, 1300, 1000.0f, 120, 80}, {0, 1900, 500.0f, 40, 30},  {0, 1300, 1500.0f, 80, 10}};
    for (const auto& c : cases) {
        int32_t first = -1, second = -1;
        gGetUnitHudAlphas(c.phase, c.word, c.view, &first, &second);
        EXPECT_EQ(first, c.first) << c.phase << " " << c.word << " " << c.view;
        EXPECT_EQ(second, c.second) << c.phase << " " << c.word << " " << c.view;
    }
}

TEST_F(BattleScene, DefeatRoutes) {
    const struct {
        int32_t flag;
        uint8_t mapType;
        int32_t phase;
    } cases[] = {{3437, 0, 30}, {3433, 0, 1104}, {8611, 0, 10131}, {0, 6, 1300}, {0, 7, 1300},
                 {0, 4, 600}};
    for (const auto& c : cases) {
        gClearGameFlags();
        if (c.flag != 0) gSetGameFlag(c.flag);
        g_GameWork.g_MapType = c.mapType;
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        gPushBattlePhase(30);
        gBeginDefeatRoute();
        EXPECT_EQ(gGetBattlePhase(), c.phase) << "flag " << c.flag << " map type " << int(c.mapType);
        if (c.phase != 30) {
            EXPECT_EQ(g_BattleWork.phaseDepth, 0) << "the stack is emptied";
        }
    }
    gClearGameFlags();
}

TEST_F(BattleScene, ScoreWindowWithTheSkipFlagEndsOnItsFirstFrame) {
    g_ScoreSkip = 1;
    gSetBattlePhaseClear(BATTLE_PHASE_SCORE_RESULT);
    gScoreResultPhase();
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_SCORE_RESULT2);
    EXPECT_EQ(g_BattleEndTimer, 1);
}

// The glyphs drawn while a test runs (one-byte characters, whose code holds
// the byte at its top), each a cell of 10 pixels.
class SidePanelFont : public clsTextFont {
public:
    struct Glyph {
        uint32_t code;
        int32_t x, y;
    };
    int32_t mClassifyChar(uint8_t) const override { return 2; }
    int32_t mUtf8Length(uint8_t b) const override { return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }
    uint32_t mToFullWidth(uint32_t code, uint8_t) const override { return code; }
    uint32_t mAlnumToFullWidth(uint32_t code, uint8_t) const override { return code; }
    uint32_t mNarrowPunct(uint32_t code) const override { return code; }
    void mDrawGlyph(uint32_t code, int32_t x, int32_t y, uint32_t, const int32_t*, int32_t, int32_t,
                    int32_t) const override {
        glyphs.push_back({code, x, y});
    }
    int32_t mGetAdvance(uint32_t) const override { return 10; }
    int32_t mGetAltAdvance(uint32_t) const override { return 10; }
    // The codes drawn in the box from (x, y), 100 wide and 30 high.
    std::string TextAt(int32_t x, int32_t y) const {
        std::string text;
        for (const Glyph& g : glyphs) {
            if (g.x >= x && g.x < x + 100 && g.y >= y && g.y < y + 30) text += static_cast<char>(g.code >> 24);
        }
        return text;
    }
    mutable std::vector<Glyph> glyphs;
};

// The score screens of a contested battle show its side panel: side 2's
// score on the left at (120, 27), side 1's on the right at (884, 27).
TEST_F(BattleScene, TheScoreScreensShowTheSidePanel) {
    const struct {
        const char* what;
        void (*run)();
    } cases[] = {
        {"the score window (1050)", [] {
             g_ScoreSkip = 1;
             gSetBattlePhaseClear(BATTLE_PHASE_SCORE_RESULT);
             gScoreResultPhase();
         }},
        {"after the score window (1051)", [] {
             fixtures::BattlePhaseDriver driver(BATTLE_PHASE_SCORE_RESULT2);
             g_BattleEndTimer = 5;
             driver.Frame();
         }},
    };
    SidePanelFont font;
    gSetTextFont(&font);
    for (const auto& c : cases) {
        font.glyphs.clear();
        gGetPirateBattle()->mTeams[2].mScore = 37;
        gGetPirateBattle()->mTeams[1].mScore = 58;
        c.run();
        EXPECT_EQ(font.TextAt(120, 27), "37") << c.what;
        EXPECT_EQ(font.TextAt(884, 27), "58") << c.what;
    }
    gSetTextFont(nullptr);
    gResetPirateBattle();
}

}  // namespace

namespace battle_scene_test {

// The battle screen as the game frame runs it: task 6 current and requested,
// on a flat 40 x 40 map whose ground stands at -10.
class BattleSceneFrame : public BattleScene {
protected:
    void SetUp() override {
        BattleScene::SetUp();
        terraintest::ResetFlatMap(40, 40);
        cursortest::ResetHeights(-10.0f);
        // The team records as the battle's frame counts them from the units
        // (none here); records an earlier battle left would decide whether the
        // player still fights, and so whether the end tests and floor events run.
        gRecountTeams(g_BattleTeams);
        gResetTasks();
        RegisterTask(TASK_BATTLE, [](int32_t) {});
        StartTask(TASK_BATTLE);
        ChangeTask(TASK_BATTLE);
    }
    void TearDown() override {
        for (ChrAnmObj& a : g_EventActors) a.mActive = 0;
        for (ChrAnmObj& a : g_EventActors2) a.mActive = 0;
        for (clsCursor& c : g_SubCursors) c.mActive = 0;
        g_BattleWork.mHudMode = 0;
        g_BattleWork.effectBusy = 0;
        gSetGimmickActorHooks(nullptr);
        gResetTasks();
        cursortest::ResetHeights();
        terraintest::ResetFlatMap(0, 0);
        BattleScene::TearDown();
    }
};

// Every present event actor of both sets and every present sub-cursor is
// shown on the cell it stands on; a sub-cursor without its shadow. An actor
// not present is left alone.
TEST_F(BattleSceneFrame, EventActorsAndSubCursorsStandOnTheirCells) {
    const struct {
        ChrAnmObj* figure;
        bool present;
        float x, z;
        int16_t cellX, cellZ;
    } cases[] = {{&g_EventActors[3], true, 30.0f, 54.0f, 2, 4},
                 {&g_EventActors[4], false, 30.0f, 54.0f, 9, 9},
                 {&g_EventActors2[1], true, -5.0f, 13.0f, -1, 1},
                 {&g_SubCursors[2], true, 100.0f, 100.0f, 8, 8}};
    for (const auto& c : cases) {
        c.figure->mActive = c.present ? 1 : 0;
        c.figure->mPos[0] = c.x;
        c.figure->mPos[1] = -10.0f;
        c.figure->mPos[2] = c.z;
        c.figure->mCellX = c.figure->mCellZ = 9;
        c.figure->mShadowMode = 1;
    }
    gUpdateBattleScene();
    for (const auto& c : cases) {
        EXPECT_EQ(c.figure->mCellX, c.cellX) << c.x << ", " << c.z;
        EXPECT_EQ(c.figure->mCellZ, c.cellZ) << c.x << ", " << c.z;
    }
    EXPECT_EQ(g_SubCursors[2].mShadowMode, 0);
    EXPECT_EQ(g_EventActors[3].mShadowMode, 1);
}

// The cursor is shown on its cell unless the battle HUD hides it (bit 0).
TEST_F(BattleSceneFrame, TheCursorIsShownOnItsCellUnlessTheHudHidesIt) {
    for (int32_t mode : {0, 1, 3}) {
        g_BattleWork.mHudMode = mode;
        g_Cursor.mPos[0] = 66.0f;
        g_Cursor.mPos[2] = 150.0f;
        g_Cursor.mCellX = g_Cursor.mCellZ = 0;
        gUpdateBattleScene();
        const bool hidden = (mode & 1) != 0;
        EXPECT_EQ(g_Cursor.mCellX, hidden ? 0 : 5) << "mode " << mode;
        EXPECT_EQ(g_Cursor.mCellZ, hidden ? 0 : 12) << "mode " << mode;
        EXPECT_FLOAT_EQ(g_Cursor.mPos[1], gGetStandHeight(66.0f, 150.0f)) << "its stored height is the cell's";
    }
}

// When the settle time of a panel effect runs out, the gimmick set's
// special actors are put back on the ground; before, they stay.
TEST_F(BattleSceneFrame, TheEndOfAPanelEffectPutsTheGimmicksBackOnTheGround) {
    gInstallGimmickActors();
    ChrAnmObj* actor = gGetGimmickActor(kGimmickKind11);
    ASSERT_NE(actor, nullptr);
    for (int32_t busy : {2, 1}) {
        actor->mPos[0] = actor->mPos[2] = 30.0f;
        actor->mPos[1] = 50.0f;
        g_BattleWork.effectBusy = busy;
        gUpdateBattleScene();
        EXPECT_EQ(g_BattleWork.effectBusy, busy - 1);
        EXPECT_FLOAT_EQ(actor->mPos[1], busy == 1 ? gGetStandHeight(30.0f, 30.0f) : 50.0f) << "busy " << busy;
    }
}

// Game flag 4214 on an ordinary random floor: set once the crew of the side
// that has just come (side step 1: side 0, side step 2: side 1) has no unit
// left on team 1; not while it has, nor for an id the pirate table lacks,
// nor outside map type 3.
TEST_F(BattleSceneFrame, ABeatenCrewOfTheSideThatCameSetsFlag4214) {
    fixtures::PirateRowDesc a, b;
    a.key = 7;
    b.key = 12;
    std::vector<uint8_t> bytes = fixtures::MakePlainMember({fixtures::PirateRow(a), fixtures::PirateRow(b)});
    ASSERT_TRUE(gBindDataBase(&g_PirateDat, bytes.data(), bytes.size(), "test"));
    const stcFloorCrews savedCrews = g_FloorCrews;
    const struct {
        uint8_t mapType, step, id0, id1;
        int32_t count0, count1;
        bool flag;
    } cases[] = {{3, 1, 7, 12, 0, 2, true},   {3, 1, 7, 12, 1, 0, false}, {3, 2, 7, 12, 1, 0, true},
                 {3, 2, 7, 12, 0, 1, false},  {3, 0, 7, 12, 0, 0, false}, {3, 1, 9, 12, 0, 0, false},
                 {5, 1, 7, 12, 0, 0, false}};
    for (const auto& c : cases) {
        gClearGameFlags();
        gSetGameFlag(3431);
        g_GameWork.g_MapType = c.mapType;
        g_FloorCrews.mPlaced = c.step;
        g_FloorCrews.mCrewId[0] = c.id0;
        g_FloorCrews.mCrewId[1] = c.id1;
        // The scene's own recount would find no unit: the counts stand as
        // the task left them.
        g_BattleTeams[1].mPirateCount[0] = c.count0;
        g_BattleTeams[1].mPirateCount[1] = c.count1;
        gUpdateBattleScene();
        EXPECT_EQ(gCheckGameFlag(4214) != 0, c.flag)
            << "map type " << int(c.mapType) << " step " << int(c.step) << " id " << int(c.id0);
    }
    gClearGameFlags();
    g_BattleTeams[1].mPirateCount[0] = g_BattleTeams[1].mPirateCount[1] = 0;
    g_FloorCrews = savedCrews;
    g_PirateDat.mClear();
}

// A random floor's crew whose members have all gone from team 1 is announced
// once, on a frame a unit vanished: text 20262 over the crew's name, padded
// to six characters, and sound 25. A crew with members left, the player's
// own crew (id 200), a pirate battle and a frame without a vanished unit
// announce nothing. Once every crew is beaten the music turns to the track
// of the first music setting slot.
std::vector<std::pair<std::string, std::string>> g_CrewNotices;
void ObserveCrewNotice(const char* first, const char* second, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    g_CrewNotices.push_back({first != nullptr ? first : "", second != nullptr ? second : ""});
}
std::vector<int32_t> g_CrewSounds;
void ObserveCrewSound(int32_t number) { g_CrewSounds.push_back(number); }

TEST_F(BattleSceneFrame, ABeatenCrewIsAnnouncedOnce) {
    fixtures::PirateRowDesc a, b;
    a.key = 7;
    b.key = 12;
    fixtures::RowBytes rowA = fixtures::PirateRow(a);
    fixtures::PutText(rowA, 0, "Gull");
    fixtures::RowBytes rowB = fixtures::PirateRow(b);
    fixtures::PutText(rowB, 0, "Storm Petrels");
    std::vector<uint8_t> bytes = fixtures::MakePlainMember({rowA, rowB});
    ASSERT_TRUE(gBindDataBase(&g_PirateDat, bytes.data(), bytes.size(), "test"));
    const std::vector<uint8_t> text = fixtures::MakeGameStringFile({{20262, 0, "Crew beaten"}});
    gLoadGameText(text.data(), text.size());
    stcBattleNoticeHooks hooks = gBattleNoticeHooks();
    hooks.mWindow = ObserveCrewNotice;
    gSetBattleNoticeHooks(&hooks);
    gSetSePlayedHook(ObserveCrewSound);
    const int16_t savedIds[2] = {g_RandomFloorInfo.mFloorPirateIds[0], g_RandomFloorInfo.mFloorPirateIds[1]};

    const struct {
        const char* name;
        uint8_t mapType;
        int16_t id0, id1;
        int32_t count0, count1;
        int32_t flag;  // a game flag set, 0 none
        bool vanish;
        std::vector<std::string> names;
        bool music;  // the slot's track scheduled
    } cases[] = {
        {"side 0's crew beaten", 3, 7, 12, 0, 2, 0, true, {"Gull  "}, false},
        {"both beaten on a character floor", 5, 7, 12, 0, 0, 0, true, {"Gull  ", "Storm Petrels"}, true},
        {"members left", 3, 7, 12, 1, 1, 0, true, {}, false},
        {"the own crew", 3, 200, 0, 0, 0, 0, true, {}, false},
        {"no unit vanished", 3, 7, 12, 0, 0, 0, false, {}, false},
        {"a pirate battle", 3, 7, 12, 0, 0, 3437, true, {}, false},
        {"outside the random floors", 1, 7, 12, 0, 0, 0, true, {}, false},
    };
    const uint32_t keptSlot = gGetMusicSlot(0);
    constexpr int32_t kSlotTrack = 9;
    gSetMusicSlot(0, kSlotTrack);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_BgmChange = {};
        gClearGameFlags();
        if (c.flag != 0) gSetGameFlag(c.flag);
        g_GameWork.g_MapType = c.mapType;
        g_RandomFloorInfo.mFloorPirateIds[0] = c.id0;
        g_RandomFloorInfo.mFloorPirateIds[1] = c.id1;
        g_BattleWork.mCrewAnnounced[0] = g_BattleWork.mCrewAnnounced[1] = 0;
        g_CrewNotices.clear();
        g_CrewSounds.clear();
        for (int32_t frame = 0; frame < 2; ++frame) {
            if (c.vanish) {
                clsCharacter* fallen = Place(1, Record(1, 1010), 1010, 20, 20);
                fallen->mSide = 1;
                fallen->mDefeatedBy = -1;
                fallen->mRemoveTimer = 1;
            }
            g_BattleTeams[1].mPirateCount[0] = c.count0;
            g_BattleTeams[1].mPirateCount[1] = c.count1;
            gUpdateBattleScene();
        }
        std::vector<std::string> names;
        for (const auto& [heading, name] : g_CrewNotices) {
            if (heading != "Crew beaten") continue;
            names.push_back(name);
        }
        EXPECT_EQ(names, c.names) << "once, over two frames";
        EXPECT_EQ(std::count(g_CrewSounds.begin(), g_CrewSounds.end(), 25),
                  static_cast<std::ptrdiff_t>(c.names.size()));
        EXPECT_EQ(g_BgmChange.mPending, c.music ? 1 : 0);
        if (c.music) {
            EXPECT_EQ(g_BgmChange.mNext, kSlotTrack) << "slot 0's track";
        }
    }
    g_BgmChange = {};
    gSetMusicSlot(0, keptSlot);
    gClearGameFlags();
    gSetSePlayedHook(nullptr);
    gSetBattleNoticeHooks(nullptr);
    g_RandomFloorInfo.mFloorPirateIds[0] = savedIds[0];
    g_RandomFloorInfo.mFloorPirateIds[1] = savedIds[1];
    g_BattleWork.mCrewAnnounced[0] = g_BattleWork.mCrewAnnounced[1] = 0;
    g_BattleTeams[1].mPirateCount[0] = g_BattleTeams[1].mPirateCount[1] = 0;
    g_PirateDat.mClear();
    g_GameText.mRelease();
}

// A beaten crew whose row names a ship part leaves it: the part is obtained
// and a message names it, before the crew's announcement. A part already
// held, one without a table row, or none leaves no message.
TEST_F(BattleSceneFrame, ABeatenCrewLeavesTheShipPartOfItsRow) {
    fixtures::PirateRowDesc desc;
    desc.key = 7;
    fixtures::RowBytes pirate = fixtures::PirateRow(desc);
    fixtures::PutText(pirate, 0, "Gull");
    std::vector<uint8_t> pirates;
    std::vector<uint8_t> parts =
        fixtures::MakeShipPartTable({fixtures::ShipPartRow(301).name("Crow's nest"), fixtures::ShipPartRow(302)});
    ASSERT_TRUE(gBindDataBase(&g_ShipPartsData, parts.data(), parts.size(), "test"));
    const std::vector<uint8_t> text = fixtures::MakeGameStringFile(
        {{20262, 0, "Crew beaten"}, {20304, 0, "It is the ship's now"}, {60393, 0, "Took the %s"}});
    gLoadGameText(text.data(), text.size());
    stcBattleNoticeHooks hooks = gBattleNoticeHooks();
    hooks.mWindow = ObserveCrewNotice;
    gSetBattleNoticeHooks(&hooks);
    const int16_t savedIds[2] = {g_RandomFloorInfo.mFloorPirateIds[0], g_RandomFloorInfo.mFloorPirateIds[1]};

    using Notices = std::vector<std::pair<std::string, std::string>>;
    const std::pair<std::string, std::string> beaten = {"Crew beaten", "Gull  "};
    const struct {
        const char* name;
        uint16_t part;
        bool held;
        Notices notices;
    } cases[] = {
        {"a part with its row", 301, false, {{"Took the Crow's nest", "It is the ship's now"}, beaten}},
        {"a part held already", 301, true, {beaten}},
        {"a part without a row", 303, false, {beaten}},
        {"no part", 0, false, {beaten}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pirate.u16(kPirateRowRewardPart, c.part);
        pirates = fixtures::MakePlainMember({pirate});
        ASSERT_TRUE(gBindDataBase(&g_PirateDat, pirates.data(), pirates.size(), "test"));
        for (int32_t i = 0; i < 300; ++i) gSetShipPartEntry(i, stcShipPartEntry{});
        g_GameWork.shipPartCount = 0;
        if (c.held) {
            ASSERT_EQ(gObtainShipPart(c.part), 1);
        }
        gClearGameFlags();
        g_GameWork.g_MapType = 3;
        g_RandomFloorInfo.mFloorPirateIds[0] = 7;
        g_RandomFloorInfo.mFloorPirateIds[1] = 0;
        g_BattleWork.mCrewAnnounced[0] = g_BattleWork.mCrewAnnounced[1] = 0;
        g_CrewNotices.clear();
        clsCharacter* fallen = Place(1, Record(1, 1010), 1010, 20, 20);
        fallen->mSide = 1;
        fallen->mDefeatedBy = -1;
        fallen->mRemoveTimer = 1;
        g_BattleTeams[1].mPirateCount[0] = 0;
        gUpdateBattleScene();
        EXPECT_EQ(g_CrewNotices, c.notices);
        EXPECT_EQ(gHasShipPart(301), c.part == 301);
    }
    for (int32_t i = 0; i < 300; ++i) gSetShipPartEntry(i, stcShipPartEntry{});
    g_GameWork.shipPartCount = 0;
    gClearGameFlags();
    gSetBattleNoticeHooks(nullptr);
    g_RandomFloorInfo.mFloorPirateIds[0] = savedIds[0];
    g_RandomFloorInfo.mFloorPirateIds[1] = savedIds[1];
    g_BattleWork.mCrewAnnounced[0] = g_BattleWork.mCrewAnnounced[1] = 0;
    g_PirateDat.mClear();
    g_ShipPartsData.mClear();
    g_GameText.mRelease();
}

}  // namespace battle_scene_test
