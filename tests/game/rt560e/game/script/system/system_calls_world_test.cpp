// System calls over the map gimmicks, the units' turn values, the roster's
// magic lists, the habit names and the arc motions, through command 0x7808
// and the map tint's twin command 0x7874.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/gimmick_actors.h"
#include "game/rt560e/game/character/unit/station_unit.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/item_roll_table.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/noresidentobjmanager/noresidentobjmanager.h"
#include "game/rt560e/game/randommap/item_symbols.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/script/system/system_common.h"
#include "game/rt560e/game/script/system/system_values.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/traceobj/chranmobj.h"
#include "game/rt560e/system/arc_motion.h"
#include "game/rt560e/task/basefield/base_field.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/game/hexmap/flat_map.h"
#include "tests/game/rt560e/game/script/system/system_world.h"
#include "tests/game/rt560e/game/traceobj/chranm_world.h"

namespace system_world_calls_test {
namespace {

using system_test::g_Notices;
using system_test::M;
using system_test::SystemCommands;

clsCharacter* StandAt(int32_t index, float x, float z) {
    clsCharacter& unit = g_BattleUnits[index];
    unit.mActive = 1;
    unit.mSetPosition(x, 0.0f, z);
    return &unit;
}

using SystemCallsWorld = SystemCommands;

// Call 2 clears the counter of counters each active unit took this turn,
// the value the change of turns clears; inactive units keep theirs.
TEST_F(SystemCallsWorld, TheTurnCounterOfActiveUnitsIsCleared) {
    Call(2, 0, nullptr, [] {
        StandAt(3, 6.0f, 6.0f)->mCounterCount = 4;
        g_BattleUnits[4].mActive = 0;
        g_BattleUnits[4].mCounterCount = 2;
    });
    EXPECT_EQ(g_BattleUnits[3].mCounterCount, 0);
    EXPECT_EQ(g_BattleUnits[4].mCounterCount, 2);
}

// Call 23 and command 0x7874 fade the map tint toward 60 percent with alpha
// 0 (argument 0) or full colour (other) over 10 frames; every present
// gimmick takes the fade's current colour over 10 frames, the others none.
TEST_F(SystemCallsWorld, TheMapTintFadesAndColoursThePresentGimmicks) {
    struct Case {
        const char* name;
        bool command;
        int32_t argument;
        float target[4];
    };
    const Case cases[] = {
        {"call 23 with 0", false, 0, {76.8f, 76.8f, 76.8f, 0.0f}},
        {"call 23 with 1", false, 1, {128.0f, 128.0f, 128.0f, 128.0f}},
        {"command 0x7874 with 0", true, 0, {76.8f, 76.8f, 76.8f, 0.0f}},
        {"command 0x7874 with -3", true, -3, {128.0f, 128.0f, 128.0f, 128.0f}},
    };
    static stcModelSlot slots[2];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(static_cast<void*>(slots), 0, sizeof slots);
        std::memset(static_cast<void*>(&gMapTintFade()), 0, sizeof(stcVec4Fade));
        for (int i = 0; i < 4; ++i) gMapTintFade().mCurrent[i] = 50.0f;
        ChrAnmObj* present = gGetGimmickActor(kGimmickKind11Companion);
        ChrAnmObj* absent = gGetGimmickActor(kGimmickFloor1);
        ASSERT_NE(present, nullptr);
        ASSERT_NE(absent, nullptr);
        present->mDisplayKind = absent->mDisplayKind = 2;
        present->mModelSlot = &slots[0];
        absent->mModelSlot = &slots[1];
        g_MapGimmicks.mKind11Companion.mPresent = 1;
        g_MapGimmicks.mFloor[0].mPresent = 0;
        if (c.command) Command(0x7874, {c.argument});
        else Call(23, c.argument);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(gMapTintFade().mTarget[i], c.target[i]) << i;
        EXPECT_EQ(gMapTintFade().mFramesLeft, 10);
        // The gimmick's colour fade goes to the tint's current 50 (of 128)
        // over 10 frames.
        EXPECT_EQ(slots[0].mColour.mFramesLeft, 10);
        EXPECT_NEAR(slots[0].mColour.mTarget[0], 50.0f / 128.0f, 1e-5f);
        EXPECT_EQ(slots[1].mColour.mFramesLeft, 0);
        EXPECT_FLOAT_EQ(slots[1].mColour.mTarget[0], 0.0f);
        present->mModelSlot = absent->mModelSlot = nullptr;
        present->mDisplayKind = absent->mDisplayKind = 0;
        g_MapGimmicks.mKind11Companion.mPresent = 0;
    }
    std::memset(static_cast<void*>(&gMapTintFade()), 0, sizeof(stcVec4Fade));
}

// Calls 47 and 48 put the kind-7 and kind-8 gimmicks (the two companion
// gimmicks) on the cell 6 units back from the actor; a gimmick already on
// that cell keeps it, and a cell another gimmick holds leaves the gimmick
// present at the actor's own position, unplaced.
TEST_F(SystemCallsWorld, KindSevenAndEightGimmicksGoToTheActorsCell) {
    terraintest::ResetFlatMap(20, 20);
    struct Case {
        int32_t number;
        stcGimmickPos* gimmick;
    };
    const Case cases[] = {{47, &g_MapGimmicks.mKind11Companion}, {48, &g_MapGimmicks.mKind12Companion}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        *c.gimmick = stcGimmickPos{};
        Call(c.number, 5, nullptr, [] { StandAt(5, 30.0f, 54.0f); });
        EXPECT_EQ(c.gimmick->mPresent, 1);
        EXPECT_FLOAT_EQ(c.gimmick->mX, 24.0f);
        EXPECT_FLOAT_EQ(c.gimmick->mZ, 48.0f);
        // Once more from the same cell: it stays as it was.
        Call(c.number, 5, nullptr, [] { StandAt(5, 31.0f, 55.0f); });
        EXPECT_FLOAT_EQ(c.gimmick->mX, 24.0f);
        EXPECT_FLOAT_EQ(c.gimmick->mZ, 48.0f);
        // The start marker holds the cell of an actor further on.
        Call(c.number, 5, nullptr, [] {
            StandAt(5, 66.0f, 90.0f);
            g_MapGimmicks.mStart.mPresent = 1;
            g_MapGimmicks.mStart.mX = 60.0f;
            g_MapGimmicks.mStart.mZ = 84.0f;
        });
        EXPECT_EQ(c.gimmick->mPresent, 1);
        EXPECT_FLOAT_EQ(c.gimmick->mX, 66.0f);
        EXPECT_FLOAT_EQ(c.gimmick->mZ, 90.0f);
        g_MapGimmicks.mStart = stcGimmickPos{};
        *c.gimmick = stcGimmickPos{};
        // No actor: nothing.
        Call(c.number, 900);
        EXPECT_EQ(c.gimmick->mPresent, 0);
    }
}

// Call 252 gives every roster record a fixed magic set in list t: slots 1-63
// emptied, two class magics from class 2000 on, the fixed ids of t, and a
// point total of 10000 + a draw below 50.
TEST_F(SystemCallsWorld, TheTestSkillSetFillsEveryRosterRecord) {
    Call(252, 0, nullptr, [] {
        stcCharaRecord* high = g_GameWork.mGetCharacter(0);
        high->classId = 2100;
        high->classMagic[5] = 777;
        stcCharaRecord* low = g_GameWork.mGetCharacter(1);
        low->classId = 60;
    });
    const stcCharaRecord* high = g_GameWork.mGetCharacter(0);
    const stcCharaRecord* low = g_GameWork.mGetCharacter(1);
    EXPECT_EQ(high->classMagicSlots, 64);
    EXPECT_EQ(high->classMagicSlotsBase, 64);
    EXPECT_EQ(std::count(high->classMagic, high->classMagic + 64, 777), 0);
    EXPECT_GE(gFindSkillId(1, 0, high, 12105), 0);
    EXPECT_GE(gFindSkillId(1, 0, high, 12106), 0);
    EXPECT_LT(gFindSkillId(1, 0, low, 10065), 0);
    for (int32_t id : {10101, 10606, 10951, 10953, 10734}) {
        EXPECT_GE(gFindSkillId(1, 0, high, id), 0) << id;
        EXPECT_GE(gFindSkillId(1, 0, low, id), 0) << id;
    }
    EXPECT_LT(gFindSkillId(1, 0, low, 10801), 0);
    for (const stcCharaRecord* record : {high, low}) {
        EXPECT_GE(record->points, 10000u);
        EXPECT_LT(record->points, 10050u);
    }
    // Another list type takes the second set.
    Call(252, 1, nullptr, [] { g_GameWork.mGetCharacter(0)->classId = 60; });
    EXPECT_GE(gFindSkillId(1, 1, g_GameWork.mGetCharacter(0), 10836), 0);
    EXPECT_LT(gFindSkillId(1, 1, g_GameWork.mGetCharacter(0), 10101), 0);
}

// Call 175 names the habit row of the base's first habit byte (its text
// from byte 8), cut to the notice's part; an id without a row shows as an
// empty text.
TEST_F(SystemCallsWorld, TheHabitNoticeNamesTheHabitRow) {
    fixtures::RowBytes named(stcHabitDatRow::kRowSize);
    named.u16(4, 12);
    const char* text = "Sharp Edge";
    for (size_t i = 0; text[i] != 0; ++i) named.u8(8 + i, static_cast<uint8_t>(text[i]));
    // No terminator before the pick weights at 200.
    fixtures::RowBytes unterminated(stcHabitDatRow::kRowSize);
    unterminated.u16(4, 13);
    for (size_t i = 8; i < 200; ++i) unterminated.u8(i, 'w');
    unterminated.u8(200, 'X');
    std::vector<uint8_t> table = fixtures::MakePlainMember({named, unterminated});
    ASSERT_TRUE(gBindDataBase(&g_HabitDat, table.data(), table.size(), "HABIT.dat"));
    const struct {
        uint8_t id;
        std::string name;
    } cases[] = {{12, "Sharp Edge"}, {13, std::string(126, 'w')}, {14, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.id));
        g_Notices.clear();
        Call(175, 0, nullptr, [&c] {
            g_BaseNoticeCounter = 0;
            g_BaseHabitBytes[0] = c.id;
        });
        ASSERT_EQ(g_Notices.size(), 1u);
        EXPECT_EQ(g_Notices[0].text2, c.name + M(80360).substr(0, 126 + 1 - std::min<size_t>(c.name.size(), 127)));
    }
    // Argument 1: the second habit byte picks an entry of the game work's
    // habit offers, whose habit id names the row; a byte past the sixteen
    // entries names nothing.
    const struct {
        uint8_t entry;
        std::string name;
    } offers[] = {{3, "Sharp Edge"}, {15, std::string(126, 'w')}, {16, ""}, {255, ""}};
    for (const auto& c : offers) {
        SCOPED_TRACE(int(c.entry));
        g_Notices.clear();
        Call(175, 1, nullptr, [&c] {
            g_BaseNoticeCounter = 0;
            g_GameWork.g_HabitOffers[3].habitId = 12;
            g_GameWork.g_HabitOffers[3].habitLevel = 13;
            g_GameWork.g_HabitOffers[15].habitId = 13;
            g_BaseHabitBytes[0] = 12;
            g_BaseHabitBytes[1] = c.entry;
        });
        ASSERT_EQ(g_Notices.size(), 1u);
        EXPECT_EQ(g_Notices[0].text1, c.name + M(80356).substr(0, 126 + 1 - std::min<size_t>(c.name.size(), 127)));
        EXPECT_EQ(g_Notices[0].text2, M(20307));
    }
    g_HabitDat.mClear();
    g_BaseHabitBytes[0] = 0;
    g_BaseHabitBytes[1] = 0;
    g_GameWork.g_HabitOffers[3] = stcItemHabit{};
    g_GameWork.g_HabitOffers[15] = stcItemHabit{};
}

// Call 200 stops every arc motion before it looks at the partner.
TEST_F(SystemCallsWorld, ThePartnerCheckStopsTheArcMotions) {
    const float start[3] = {0, 0, 0}, shape[3] = {0.5f, 0, 10}, end[3] = {48, 0, 0};
    Call(200, 0, nullptr, [&] { ASSERT_GE(gStartArcMotion(1, start, shape, end, 30, 0), 0); });
    EXPECT_EQ(gCountArcMotions(), 0);
}

// Calls 169, 189 and command 0x7894 store the map's item level d / 3 + d +
// a draw + (the floor level + 1) / 5, held to 1-70 (189 only with a shop
// floor, and with a smaller draw); call 192 rolls the table at the stored
// level.
TEST_F(SystemCallsWorld, TheShopLevelFollowsTheFloorStrength) {
    namespace sc = Script::SystemCommon;
    struct Case {
        const char* name;
        int32_t opcode;  // 0x7808 for a call
        int32_t number;
        int32_t strength, floorLevel, shopFloor;
        int32_t low, high;
    };
    const Case cases[] = {
        {"169", 0x7808, 169, 30, 24, 0, 45, 51},
        {"169 held to 70", 0x7808, 169, 127, 0, 0, 70, 70},
        {"169 held to 1", 0x7808, 169, -128, 0, 0, 1, 1},
        {"0x7894", 0x7894, 0, 30, 24, 0, 45, 51},
        {"189 on a shop floor", 0x7808, 189, 30, 24, 1, 45, 49},
        {"189 elsewhere", 0x7808, 189, 30, 24, 0, 33, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto prepare = [&c] {
            sc::SetFloorStrength(c.strength);
            sc::SetShopFloorWord(c.shopFloor);
            sc::SetMapItemLevel(33);
            g_GameWork.randomFloorLevel = static_cast<uint16_t>(c.floorLevel);
        };
        if (c.opcode == 0x7808) Call(c.number, 0, nullptr, prepare);
        else Command(c.opcode, {}, nullptr, prepare);
        EXPECT_GE(sc::MapItemLevel(), c.low);
        EXPECT_LE(sc::MapItemLevel(), c.high);
        EXPECT_EQ(sc::FloorStrength(), c.strength) << "the strength byte is signed";
    }
    // 192 rolls what a direct roll at the stored level gives.
    gSetRandClock([]() -> int64_t { return 0; });
    static stcRandState start;
    Call(192, 0, nullptr, [] {
        sc::SetMapItemLevel(12);
        start = gGetRandState();
    });
    struct Entry {
        int32_t kind, value, itemId;
        bool operator==(const Entry&) const = default;
    };
    const auto entries = [] {
        std::vector<Entry> out;
        for (const stcRolledItem& e : g_RolledItems) out.push_back({e.kind, e.value, e.item.itemId});
        return out;
    };
    const std::vector<Entry> rolled = entries();
    gSetRandState(start);
    gRollItemTable(12, 0, 0);
    EXPECT_TRUE(rolled == entries());
    gSetRandClock(nullptr);
}

// Call 160 with 2 formats message 60106 with the name of the pirate.dat row
// whose id is the current crew byte.
TEST_F(SystemCallsWorld, TheFloorNoticeNamesTheCurrentCrew) {
    fixtures::RowBytes crew(784);
    const char* name = "Gull Wing";
    for (size_t i = 0; name[i] != 0; ++i) crew.u8(i, static_cast<uint8_t>(name[i]));
    crew.u16(64, 7);
    std::vector<uint8_t> table = fixtures::MakePlainMember({crew});
    ASSERT_TRUE(gBindDataBase(&g_PirateDat, table.data(), table.size(), "pirate.dat"));
    Call(160, 2, nullptr, [] { Script::SystemCommon::SetCurrentCrewByte(7); });
    ASSERT_EQ(g_Notices.size(), 1u);
    EXPECT_EQ(g_Notices[0].text1, "[Gull Wing]");
    g_PirateDat.mClear();
}

// Call 186 lights a random floor: slot 0 set with the floor's two light
// colours and a unit direction, which the camera follows again.
TEST_F(SystemCallsWorld, TheFloorLightTakesTheFloorsColours) {
    Call(186, 0, nullptr, [] {
        gClearSceneColorSlot(0);
        for (int i = 0; i < 3; ++i) {
            g_RandomFloorInfo.mAmbient[i] = 0.1f * static_cast<float>(i + 1);
            g_RandomFloorInfo.mDirectional[i] = 0.5f + 0.1f * static_cast<float>(i);
        }
    });
    const stcSceneLight* slot = gGetSceneColorSlot(0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->mSet, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(slot->mAmbient[i], 0.1f * static_cast<float>(i + 1));
        EXPECT_FLOAT_EQ(slot->mDiffuse[i], 0.5f + 0.1f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(g_GameCamera.mLightDir[i], slot->mDirection[i]);
    }
    const float* d = slot->mDirection;
    EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1.0f, 1e-5f);
    EXPECT_EQ(g_GameCamera.mLightFollows, 1);
    gClearSceneColorSlot(0);
}

// Call 188 leaves the map's edit byte 0 for every argument; 1 also clears
// the map.
TEST_F(SystemCallsWorld, TheEditMapCallClearsTheEditByte) {
    terraintest::ResetFlatMap(20, 20);
    Call(188, 2, nullptr, [] { g_MapEditByte = 5; });
    EXPECT_EQ(g_MapEditByte, 0);
    EXPECT_EQ(g_HexMap.m_width, 20) << "argument 2 keeps the map";
    Call(188, 1, nullptr, [] { g_MapEditByte = 5; });
    EXPECT_EQ(g_MapEditByte, 0);
    EXPECT_NE(g_HexMap.m_width, 20);
}

// Leaving a battle field: call 163 with 3 (and command 0x78a4 with 3)
// clears the field's flags and resets the cursor while the gimmicks keep
// their places; command 0x7805 releases every on-demand model requested.
TEST_F(SystemCallsWorld, LeavingTheBattleFieldClearsItsFlagsAndModels) {
    for (const bool command : {false, true}) {
        SCOPED_TRACE(command ? "0x78a4" : "call 163");
        const auto prepare = [] {
            for (int32_t flag : {2550, 2551, 2552, 3430, 3796, 3797}) gSetGameFlag(flag);
            g_Cursor.mAppearance = 2;
            g_MapGimmicks.mStart = {120.0f, 120.0f, 1};
        };
        if (command) Command(0x78a4, {3}, nullptr, prepare);
        else Call(163, 3, nullptr, prepare);
        for (int32_t flag : {2550, 2551, 2552, 3430, 3796}) EXPECT_EQ(gCheckGameFlag(flag), 0) << flag;
        EXPECT_EQ(gCheckGameFlag(3797), 1);
        EXPECT_EQ(g_Cursor.mAppearance, 0);
        EXPECT_EQ(g_MapGimmicks.mStart.mPresent, 1) << "the actors are reset, the places kept";
        g_MapGimmicks.mStart = stcGimmickPos{};
    }
    static clsNoResidentObjManager manager;
    g_NoResidentObjMgr = &manager;
    Command(0x7805, {}, nullptr, [] {
        manager.mAddToList(3, 0);
        manager.mAddToList(5, 1);
    });
    EXPECT_TRUE(manager.mGetList(0).empty());
    EXPECT_TRUE(manager.mGetList(1).empty());
    EXPECT_EQ(manager.mGetRefCount(3), 0);
    g_NoResidentObjMgr = nullptr;
}

// Call 167 clears the unit's battle-formula word while it raises the
// character to the floor's level; without a unit nothing changes.
TEST_F(SystemCallsWorld, TheFloorLevelCallClearsTheFormulaWord) {
    static stcCharaRecord record;
    record.level = 100;
    Call(167, 8, nullptr, [] {
        clsCharacter* unit = StandAt(8, 6.0f, 6.0f);
        unit->mRecord = &record;
        unit->mBattleWord16 = 5;
    });
    EXPECT_EQ(g_BattleUnits[8].mBattleWord16, 0);
    g_BattleUnits[9].mBattleWord16 = 5;
    Call(167, 9);
    EXPECT_EQ(g_BattleUnits[9].mBattleWord16, 5);
}

// Command 0x7897 gives an inactive event actor 1000-1063 the model of a
// ship part: kind k of side list 0 or 1, less the kind's row base; other
// lists, actors and active actors are left alone.
TEST_F(SystemCallsWorld, AnEventActorTakesAShipPartModel) {
    // The ship parts are models of row 2.
    chranmtest::ModelRows rows{2};
    g_PirateShip.mPartId[1][1] = 250;
    g_PirateShip.mPartId[0][5] = 400;
    const struct {
        const char* name;
        int32_t actor, kind, list;
        bool active;
        int32_t model;  // -1: untouched
    } cases[] = {
        {"side 1, kind 1", 1003, 1, 1, false, 250 - 139},
        {"side 0, kind 5", 1003, 5, 0, false, 400 - 371},
        {"a kind outside 0-5 takes model 0", 1003, 7, 0, false, 0},
        {"list 2", 1003, 1, 2, false, -1},
        {"an active actor", 1003, 1, 1, true, -1},
        {"actor 1064", 1064, 1, 1, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* a = gResolveScriptActor(c.actor, nullptr);
        ASSERT_NE(a, nullptr);
        a->mReset();
        a->mModelNumber = -7;
        a->mActive = c.active ? 1 : 0;
        Command(0x7897, {c.actor, c.kind, c.list});
        if (c.model < 0) {
            EXPECT_EQ(a->mModelNumber, -7);
        } else {
            EXPECT_EQ(a->mModelNumber, c.model);
            ASSERT_NE(a->mModelSlot, nullptr);
            ASSERT_NE(a->mModelSlot->mHeldModel(), nullptr);
            EXPECT_EQ(a->mModelSlot->mHeldModel()->mModel.mId, c.model);
            EXPECT_EQ(a->mDisplayKind, 2);
            EXPECT_EQ(a->mUnitIndex, c.actor - 1000);
            EXPECT_EQ(a->mRecord, nullptr);
        }
        a->mReset();
    }
    g_PirateShip.mPartId[1][1] = g_PirateShip.mPartId[0][5] = 0;
}

// The cell of a unit standing at the centre of cell (x, z).
clsCharacter* StandOnCell(int32_t index, int32_t x, int32_t z) {
    return StandAt(index, static_cast<float>(12 * x + 6), static_cast<float>(12 * z + 6));
}

uint8_t& DeckAt(int32_t x, int32_t z) { return g_ShipPartGrid[x * kShipGridSide + z]; }

struct ShipSlotsWorld : SystemCommands {
    void SetUp() override {
        SystemCommands::SetUp();
        g_PirateShip.mReset();
        terraintest::ResetFlatMap(20, 20);
    }
    void TearDown() override {
        g_PirateShip.mReset();
        g_FloorPirateCrewA.mReset();
        g_RandomFloorInfo.mFloorPirateIds[0] = g_RandomFloorInfo.mFloorPirateIds[1] = 0;
        Station::clsStationUnit::mReleaseStation();
        g_HexMap.mReset();
        SystemCommands::TearDown();
    }
};

// Call 158 builds a slot's parts on its ship and marks each part that has
// an id in use; a slot outside 0..1 does nothing.
TEST_F(ShipSlotsWorld, RaisingASlotPutsItsPartsInUse) {
    testing::internal::CaptureStderr();  // the rear part has no terrain block
    Call(158, 1, nullptr, [] {
        g_PirateShip.mSideModel[1] = 1;
        g_RandomFloorInfo.mFloorPirateIds[1] = 200;
        g_FloorPirateCrewA.mPartIds[2] = 300;
    });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_PirateShip.mPartId[1][2], 300);
    EXPECT_EQ(g_PirateShip.mPartActive[1][2], 1);
    EXPECT_EQ(g_PirateShip.mPartId[1][0], -1);
    EXPECT_EQ(g_PirateShip.mPartActive[1][0], 0);
    EXPECT_EQ(g_PirateShip.mPartActive[0][2], 0) << "the other slot is left alone";
    Call(158, 2);
    Call(158, 0xffffff);
    EXPECT_EQ(g_PirateShip.mPartActive[0][2], 0);
}

// Call 182 sinks the deck of the slot's ship index (not of the slot's
// number): its cells go to height 0 and off the deck, the station standing
// there goes, the slot's parts stop drawing and its ship is no longer
// placed. Cells of the other ship, of no ship and in row or column 79 stay.
TEST_F(ShipSlotsWorld, SinkingASlotFlattensOnlyItsDeck) {
    Call(182, 0, nullptr, [] {
        g_PirateShip.mSideModel[0] = 1;
        g_PirateShip.mModelActive[1] = 1;
        g_PirateShip.mModelActive[0] = 1;
        for (int32_t& used : g_PirateShip.mPartActive[0]) used = 1;
        for (int32_t& used : g_PirateShip.mPartActive[1]) used = 1;
        for (const auto& [x, z, deck] : {std::tuple{3, 4, 1}, {3, 5, 1}, {6, 6, 0}, {8, 8, -1}}) {
            g_HexMap.mSetCellHeight(x, z, -30.0f);
            if (deck >= 0) DeckAt(x, z) = static_cast<uint8_t>(deck);
        }
        DeckAt(79, 2) = 1;
        g_Station.unit.mActive = 1;
        g_Station.unit.mCellX = 3;
        g_Station.unit.mCellZ = 5;
    });
    for (const auto& [x, z] : {std::pair{3, 4}, {3, 5}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(z));
        EXPECT_FLOAT_EQ(g_HexMap.mGetCellHeight(x, z), 0.0f);
        EXPECT_EQ(DeckAt(x, z), kNoShipDeck);
    }
    EXPECT_FLOAT_EQ(g_HexMap.mGetCellHeight(6, 6), -30.0f);
    EXPECT_EQ(DeckAt(6, 6), 0);
    EXPECT_FLOAT_EQ(g_HexMap.mGetCellHeight(8, 8), -30.0f) << "a cell of no deck is not ship 0's";
    EXPECT_EQ(DeckAt(79, 2), 1);
    EXPECT_FALSE(g_Station.unit.mIsPlaced());
    EXPECT_EQ(g_PirateShip.mModelActive[1], 0);
    EXPECT_EQ(g_PirateShip.mModelActive[0], 1);
    for (int32_t k = 0; k < kShipKindCount; ++k) {
        EXPECT_EQ(g_PirateShip.mPartActive[0][k], 0) << k;
        EXPECT_EQ(g_PirateShip.mPartActive[1][k], 1) << k;
    }
    // A slot outside 0..1 sinks nothing.
    Call(182, 2, nullptr, [] { DeckAt(6, 6) = 0; });
    EXPECT_EQ(DeckAt(6, 6), 0);
}

// A new map has no deck: sinking ship 0 leaves every cell of it alone.
TEST_F(ShipSlotsWorld, ANewMapHasNoDeckToSink) {
    DeckAt(5, 5) = 0;
    terraintest::ResetFlatMap(20, 20);
    g_HexMap.mSetCellHeight(5, 5, -30.0f);
    Call(182, 0);
    EXPECT_FLOAT_EQ(g_HexMap.mGetCellHeight(5, 5), -30.0f);
    EXPECT_EQ(DeckAt(5, 5), kNoShipDeck);
}

// Call 183 for slot 0 (ship index 0, the deck at x 0..4): who falls (HP 0,
// removal timer 10) by crew and deck; the carrier of a fallen member of the
// slot's own crew lets go.
TEST_F(ShipSlotsWorld, DrowningTakesThoseTheSunkDeckLeavesInTheWater) {
    const struct {
        const char* name;
        int32_t crewSlot;  // -1 not of a crew
        int32_t x;
        bool falls;
    } cases[] = {
        {"no crew on the sunk deck", -1, 2, true},
        {"no crew elsewhere", -1, 8, false},
        {"the slot's crew elsewhere", 0, 8, true},
        {"the slot's crew on the sunk deck", 0, 2, false},
        {"another slot's crew on the sunk deck", 1, 2, true},
        {"another slot's crew elsewhere", 1, 8, false},
    };
    static stcCharaRecord records[std::size(cases)];
    Call(183, 0, nullptr, [&cases] {
        for (int32_t x = 0; x < 5; ++x)
            for (int32_t z = 0; z < 10; ++z) DeckAt(x, z) = 0;
        for (size_t i = 0; i < std::size(cases); ++i) {
            records[i] = stcCharaRecord{};
            records[i].hp = 50;
            gRecordCrewFlag(records[i]) = cases[i].crewSlot >= 0 ? 1 : 0;
            gRecordCrewSlot(records[i]) = static_cast<uint8_t>(std::max(cases[i].crewSlot, 0));
            clsCharacter* unit = StandOnCell(static_cast<int32_t>(10 + i), cases[i].x, 3);
            unit->mRecord = &records[i];
            unit->mRemoveTimer = 0;
        }
        // Unit 20 carries the slot's crew member that falls.
        StandOnCell(20, 8, 4)->mCarrying = 12;
        g_BattleUnits[12].mCarriedBy = 20;
    });
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(records[i].hp, cases[i].falls ? 0 : 50);
        EXPECT_EQ(g_BattleUnits[10 + i].mRemoveTimer, cases[i].falls ? 10 : 0);
    }
    EXPECT_EQ(g_BattleUnits[20].mCarrying, -1);
    EXPECT_EQ(g_BattleUnits[12].mCarriedBy, -1);
    EXPECT_EQ(g_BattleUnits[20].mRemoveTimer, 0) << "the carrier, of no crew, stands off the deck";
    for (size_t i = 0; i < std::size(cases); ++i) g_BattleUnits[10 + i].mRemoveTimer = 0;
    g_BattleUnits[12].mCarriedBy = -1;
}

// Call 253 adds a skill id to roster character 0's learned skill list,
// except 0, 701-730, the fixed excluded ids, ids already there and ids
// beyond 16 bits.
TEST_F(SystemCallsWorld, TheLeaderLearnsAllowedSkillsOnce) {
    const auto count = [](int32_t id) {
        const stcCharaRecord* r = g_GameWork.mGetCharacter(0);
        return std::count(r->learnedPassive, r->learnedPassive + 256, static_cast<uint16_t>(id));
    };
    Call(253, 500);
    EXPECT_EQ(count(500), 1);
    Call(253, 500);
    EXPECT_EQ(count(500), 1) << "an id already there is not added again";
    for (int32_t id : {705, 730, 18}) {
        Call(253, id);
        EXPECT_EQ(count(id), 0) << id;
    }
    Call(253, 65536 + 600);
    EXPECT_EQ(count(600), 0) << "no 16-bit truncation";
}

// Call 207 lets go of the big (0) or small (1) item symbol set's placed
// models; other arguments touch neither set. Call 206 without the symbol
// archive loads nothing and leaves the sets alone.
TEST_F(SystemCallsWorld, SymbolModelCallsTakeTheirSetOnly) {
    const struct {
        const char* name;
        int32_t number, argument;
        int32_t big, small;  // model counts afterwards
    } cases[] = {
        {"207 with 0", 207, 0, 0, 2},
        {"207 with 1", 207, 1, 2, 0},
        {"207 with 2", 207, 2, 2, 2},
        {"206 with 0 and no archive", 206, 0, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Call(c.number, c.argument, nullptr, [] { g_FloorModelLists[0].mModelCount = g_FloorModelLists[1].mModelCount = 2; });
        EXPECT_EQ(g_FloorModelLists[0].mModelCount, c.big);
        EXPECT_EQ(g_FloorModelLists[1].mModelCount, c.small);
    }
    g_FloorModelLists[0].mModelCount = g_FloorModelLists[1].mModelCount = 0;
}

}  // namespace
}  // namespace system_world_calls_test
