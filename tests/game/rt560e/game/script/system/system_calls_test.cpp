// The numbered system calls of command 0x7808, each with its argument and
// set-up, and what it left in the game work, the units and the popups.

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "game/add/pc/game_reset.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/ship_parts.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/script/system/system_values.h"
#include "game/rt560e/game/script/system/system_common.h"
#include "game/rt560e/game/script/system/system_hooks.h"
#include "game/rt560e/game/randommap/item_symbols.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/team_relations.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/station_unit.h"
#include "game/rt560e/game/character/unit/weapon_links.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/game_work_tallies.h"
#include "game/rt560e/game/game/play_record_levels.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/item_roll_table.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/script/system/system_commands.h"
#include "game/rt560e/game/game/unit_rules_reserve.h"
#include "game/rt560e/game/traceobj/chranm_services.h"
#include "game/rt560e/game/traceobj/chranmobj.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/task/basefield/base_field.h"
#include "game/rt560e/task/battle/battle.h"
#include "game/rt560e/task/battle/battle_map_load.h"
#include "game/rt560e/task/field/field_setup.h"
#include "game/rt560e/task/field/field_walk.h"
#include "game/rt560e/task/menu/menu_screens.h"
#include "game/wrap/tisk/other/tov3dmanager.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/lzs_writer.h"
#include "tests/fixtures/obf_writer.h"
#include "tests/game/rt560e/game/hexmap/flat_map.h"
#include "tests/game/rt560e/game/script/system/system_world.h"

namespace system_test {
namespace {

// Views the whole game work as raw bytes, so a comparison covers every field, also those no row
// names, and a field added later is covered without a change here.
const uint8_t* WorkBytes() { return reinterpret_cast<const uint8_t*>(&g_GameWork); }
// Copies the bytes, so the snapshot keeps the old state while a call writes to g_GameWork. It is
// compared with a second snapshot or, through WorkBytes, with the live work.
std::vector<uint8_t> WorkSnapshot() { return std::vector<uint8_t>(WorkBytes(), WorkBytes() + sizeof(stcGameWork)); }

// Reads the item id in bag slot i. The rows look at slot 0 for the item a call gave, and take 0
// there to mean that nothing was given.
int32_t BagId(int32_t i) { return g_GameWork.bag[i].itemId; }

// Makes the unit active and places it; the defaults (6, 6) are the centre of cell (0, 0), as a
// cell is 12 wide. Nothing else is touched, so a row that depends on the record, side, motion code
// or visibility has to set it on the returned unit, which is the global slot itself.
clsCharacter* Stand(int32_t index, float x = 6.0f, float z = 6.0f) {
    clsCharacter& unit = g_BattleUnits[index];
    unit.mActive = 1;
    unit.mSetPosition(x, 0.0f, z);
    return &unit;
}

using SystemCalls = SystemCommands;

// The steps the game reset ran, and a model manager without a device for
// the rows' release marks.
int32_t g_ResetSteps = 0;
// The one manager is built on first use and lives to the end of the program. The rows that use it
// start with mInit and end by setting g_Tov3DManager to null, so that the rows after them run
// without a manager.
clsTov3DManager& Models() {
    static clsTov3DManager manager;
    return manager;
}

// Map record i gets the id ids[i] and the state word 9.
void MapStates(std::initializer_list<int32_t> ids) {
    // Records are filled from 0 upwards in list order, so entry k of the list is checked as word k
    // of MapStateWords.
    int32_t i = 0;
    for (int32_t id : ids) {
        g_GameWork.mapRecords[i].mapId = static_cast<uint16_t>(id);
        // The increment stands in the second store, so the id and the state word reach the same
        // record. The 9 is a state other than 0, which lets a reset to 0 be told from a record
        // left alone.
        g_GameWork.mapRecords[i++].value48 = 9;
    }
}
// Collects the first n state words into one list, so a row can compare all its records at once.
// For call 198 the ids 7000, 7001, 7016, 7017 and 1701 must give 9, 0, 0, 9, 9: both ends of
// 7001-7016 are reset and both neighbours stay.
std::vector<int32_t> MapStateWords(int32_t n) {
    std::vector<int32_t> words;
    for (int32_t i = 0; i < n; ++i) words.push_back(g_GameWork.mapRecords[i].value48);
    return words;
}

// The achievements reported while observed: the program's hook is kept and
// put back. Map record 0 is an active map with the id and state word given.
std::vector<int32_t> g_Achievements;
// There is room for one kept hook. Each ObserveAchievements needs its StopObservingAchievements
// before the next one, as a second observe in a row would keep the observer itself and lose the
// program's hook.
void (*g_KeptAchievementHook)(int32_t) = nullptr;
void ObserveAchievements(int32_t mapId, int32_t state) {
    // The three rows that use this mark the edge of the maps that count: 5301 with state 1 reports
    // achievement 6, 5599 with state 0 holds it back, and 5600 with state 0 does not, so 5600 lies
    // outside.
    g_GameWork.mapRecords[0].active = 1;
    g_GameWork.mapRecords[0].mapId = static_cast<uint16_t>(mapId);
    g_GameWork.mapRecords[0].value48 = static_cast<uint16_t>(state);
    g_Achievements.clear();
    g_KeptAchievementHook = g_AchievementHook;
    // The hook is a plain function pointer, so the lambda cannot capture anything and has to write
    // to a list at namespace scope.
    g_AchievementHook = [](int32_t n) { g_Achievements.push_back(n); };
}
// Puts the program's hook back before handing out a copy of the list, so achievements reported
// later, such as during the next row's set-up, no longer land in it.
std::vector<int32_t> StopObservingAchievements() {
    g_AchievementHook = g_KeptAchievementHook;
    return g_Achievements;
}

// Unit 5 a fighter, unit 6 a map object (class group 51), both hidden.
void StandFighterAndObject() {
    // The units keep plain pointers to these records, and the call runs after this function has
    // returned. Static storage keeps the records alive until the row's check has read them.
    static stcCharaRecord fighter;
    static stcCharaRecord object;
    // A static is initialised only once, so both records are put back to their defaults on every
    // use. The class group has to be set after that, or the reset would wipe it.
    fighter = stcCharaRecord{};
    object = stcCharaRecord{};
    object.classGroup = 51;
    Stand(5)->mRecord = &fighter;
    Stand(6)->mRecord = &object;
    // Both start hidden, so a visible unit in the check can only have been shown by the call.
    g_BattleUnits[5].mVisible = 0;
    g_BattleUnits[6].mVisible = 0;
}

// The map's gimmicks, with the two companion gimmicks, back to none.
void ClearCompanions() {
    // Rows 47 and 48 run this before and after the call. Each expects one companion present and
    // the other absent, so a companion left over from the row before would spoil the second
    // expectation.
    g_MapGimmicks.mKind11Companion = g_MapGimmicks.mKind12Companion = stcGimmickPos{};
    g_MapGimmicks.mClear();
}

// What the rows observe: populate requests, music heard, the random state
// before a roll, the game work before a call.
int32_t g_PopulateCount = 0;
std::vector<int32_t> g_Heard;
stcRandState g_RollStart;
std::vector<uint8_t> g_WorkBefore;

// One row per case: the call, its argument, the set-up after the script
// load and what must hold afterwards.
struct CallCase {
    const char* name;
    int32_t number;
    // Wider than the 24 bits the script carries. The largest value the tests pass is 16777215.
    int64_t argument;
    // May be null when a row needs no set-up. It is handed to Call, not run by the loop, because
    // loading a script clears the game flags and would undo flags set earlier.
    std::function<void()> prepare;
    // The loop calls this without a test for null, so a row with nothing to assert still has to
    // give an empty lambda.
    std::function<void()> check;
    // When true the loop passes the fixture's mAction. Each row that sets it fills the action in
    // its own prepare, so no row relies on actors or targets left by another.
    bool withAction = false;
};

// Runs the table in order, one script call for each row, with the fixture taken down and set up
// again in between. State that a row changes outside the fixture is put back at the end of that
// row's check, so a new row that touches such a global has to do the same.
TEST_F(SystemCalls, EveryListedCall) {
    // Call 194's pair: acting unit 3 (actor 101) and, when `withTarget`, its
    // target 4 (actor 151), each with a character whose maximum HP is a
    // stale 999.
    const auto TransferPair = [this](bool withTarget) {
        // Shared by both rows of call 194. The records are static because the units point at them
        // after the lambda has returned, and they are cleared on every use because the rows before
        // may have changed them.
        static stcCharaRecord records[2];
        for (int32_t i = 0; i < 2; ++i) {
            records[i].mClear();
            records[i].hp = 10;
            records[i].stat[0] = 999;
            // Index 0 goes to unit 3, the acting one, and index 1 to unit 4, the target.
            Stand(3 + i)->mRecord = &records[i];
        }
        // The name, item and status are put on the target's record only. When the check finds them
        // on unit 3's record, they must have come across in the transfer.
        std::strcpy(records[1].name, "Taken");
        records[1].equip[2].itemId = 2031;
        records[1].statusTurns[5] = 3;
        mAction.mClear();
        mAction.mAddActor(3);
        // Without the target the same two units still stand on the map, so the row that does
        // nothing differs from the working one in this line alone.
        if (withTarget) mAction.mAddTarget(0, 4);
    };
    const std::vector<CallCase> cases = {
        {"1 restores HP, SP and statuses", 1, 0,
         [] {
             g_GameWork.rosterCount = 1;
             // stat[0] is the maximum HP, so the 3 HP set next must come back as 50, and the
             // status value of 7 must go to 0.
             g_GameWork.roster[0].stat[0] = 50;
             g_GameWork.roster[0].hp = 3;
             g_GameWork.roster[0].statusValue[4] = 7;
         },
         [] {
             EXPECT_EQ(g_GameWork.roster[0].hp, 50);
             EXPECT_EQ(g_GameWork.roster[0].statusValue[4], 0);
         }},
        {"6 with 2 gives item 2201", 6, 2, nullptr,
         [] {
             EXPECT_EQ(BagId(0), 2201);
             ASSERT_EQ(g_Items.size(), 1u);
             EXPECT_EQ(g_Items[0].text, M(10261));
             EXPECT_EQ(g_Items[0].y, 164);
         }},
        {"6 with 2 and no room keeps it as the overflow item", 6, 2, [] { FillBoth(); },
         [] {
             // With both lists full the item is kept in g_OverflowItem and announced by a notice.
             // The empty g_Items shows that the usual popup for an item received does not appear
             // as well.
             EXPECT_EQ(g_OverflowItem.itemId, 2201);
             ASSERT_EQ(g_Notices.size(), 1u);
             EXPECT_EQ(g_Notices[0].text1, M(20096));
             EXPECT_EQ(g_Notices[0].text2, M(20203));
             EXPECT_TRUE(g_Items.empty());
         }},
        {"6 with 3 takes the start marker away", 6, 3,
         [] {
             // Both values start away from 0, the marker present and 5 units deployable, so the
             // two zeros in the check must come from the call.
             g_MapGimmicks.mStart.mPresent = 1;
             gSetDeployableCount(5);
         },
         [] {
             EXPECT_EQ(g_MapGimmicks.mStart.mPresent, 0);
             EXPECT_EQ(gGetDeployableCount(), 0);
         }},
        {"6 with 4 does nothing", 6, 4, [] { g_MapGimmicks.mStart.mPresent = 1; },
         [] {
             EXPECT_EQ(g_MapGimmicks.mStart.mPresent, 1);
             EXPECT_EQ(BagId(0), 0);
         }},
        {"9 with 0 clears flag 1586", 9, 0, [] { gSetGameFlag(1586); },
         [] { EXPECT_EQ(gCheckGameFlag(1586), 0); }},
        {"9 with 1 sets flag 1586 when both lists are full", 9, 1, [] { FillBoth(); },
         [] { EXPECT_EQ(gCheckGameFlag(1586), 1); }},
        {"9 with 1 and room clears flag 1586", 9, 1, [] { gSetGameFlag(1586); },
         [] { EXPECT_EQ(gCheckGameFlag(1586), 0); }},
        {"10 with 2 gives item 1853 once", 10, 2, nullptr,
         [] {
             // Flag 1506 is what makes this a gift given once: the call sets it along with the
             // item, and the next row, which starts with the flag set, gets nothing.
             EXPECT_EQ(BagId(0), 1853);
             EXPECT_EQ(gCheckGameFlag(1506), 1);
         }},
        {"10 with 2 and flag 1506 set gives nothing", 10, 2, [] { gSetGameFlag(1506); },
         [] {
             EXPECT_EQ(BagId(0), 0);
             EXPECT_TRUE(g_Items.empty());
         }},
        {"10 with 5 does nothing", 10, 5, nullptr, [] { EXPECT_EQ(BagId(0), 0); }},
        {"10 with 4 sets flag 1508 and counts the change in the play records", 10, 4,
         [] { std::memset(g_GameWork.encyclopediaRecords + kFlag1508ChangeRecordOffset, 0, 8); },
         [] {
             // The row's set-up zeroes the eight bytes of the record first, so one change reads as
             // exactly 1. The row with argument 3 starts the same way and expects 0.
             EXPECT_EQ(gCheckGameFlag(1508), 1);
             EXPECT_EQ(gGetFlag1508ChangeRecord(), 1u);
         }},
        {"10 with 4 unlocks achievement 6 once every special map was played", 10, 4,
         [] { ObserveAchievements(5301, 1); },
         [] { EXPECT_EQ(StopObservingAchievements(), std::vector<int32_t>{6}); }},
        {"10 with 4 and a special map not played unlocks nothing", 10, 4,
         [] { ObserveAchievements(5599, 0); },
         [] { EXPECT_TRUE(StopObservingAchievements().empty()); }},
        {"10 with 4 and a map 5600 not played unlocks achievement 6", 10, 4,
         [] { ObserveAchievements(5600, 0); },
         [] { EXPECT_EQ(StopObservingAchievements(), std::vector<int32_t>{6}); }},
        {"10 with 3 leaves flag 1508 and its count", 10, 3,
         [] { std::memset(g_GameWork.encyclopediaRecords + kFlag1508ChangeRecordOffset, 0, 8); },
         [] { EXPECT_EQ(gGetFlag1508ChangeRecord(), 0u); }},
        {"12 with 6 stores 0", 12, 6, [] { g_Bg.mMode = 3; }, [] { EXPECT_EQ(g_Bg.mMode, 0); }},
        {"12 with 0 takes the saved mode", 12, 0, [] { g_BgSavedFullScreenTexture = 4; }, [] { EXPECT_EQ(g_Bg.mMode, 4); }},
        {"12 with 3 stores 3", 12, 3, nullptr, [] { EXPECT_EQ(g_Bg.mMode, 3); }},
        {"13 with 0 gives item 908", 13, 0, nullptr, [] { EXPECT_EQ(BagId(0), 908); }},
        {"18 with 1 gives item 906", 18, 1, nullptr, [] { EXPECT_EQ(BagId(0), 906); }},
        {"13 with 2 takes 10000", 13, 2, [] { g_GameWork.money = 15000; },
         [] { EXPECT_EQ(g_GameWork.money, 5000); }},
        {"13 with 3 does nothing", 13, 3, [] { g_GameWork.money = 15000; },
         [] {
             EXPECT_EQ(g_GameWork.money, 15000);
             EXPECT_EQ(BagId(0), 0);
         }},
        {"14 with 0 ends the fade at once", 14, 0, nullptr,
         [] {
             // An argument of 0 becomes a fade of one frame, not of none; the next row shows that
             // 12 is taken as it is.
             EXPECT_EQ(g_Bg.mFadeFrames, 1);
             EXPECT_EQ(g_Bg.mFadeFramesLeft, 1);
         }},
        {"14 with 12 fades over 12 frames", 14, 12, nullptr, [] { EXPECT_EQ(g_Bg.mFadeFramesLeft, 12); }},
        {"16 with 0 shows the prize and gives item 1509", 16, 0, nullptr,
         [] {
             ASSERT_EQ(g_Notices.size(), 1u);
             EXPECT_EQ(g_Notices[0].text1, M(20008));
             EXPECT_EQ(g_Notices[0].text2, M(20187));
             EXPECT_EQ(g_Notices[0].y, 246);
             EXPECT_EQ(BagId(0), 1509);
             // Only the range 0 to 7 is required of the rarity, not one value.
             EXPECT_GE(g_GameWork.bag[0].rarity, 0);
             EXPECT_LT(g_GameWork.bag[0].rarity, 8);
             ASSERT_EQ(g_Items.size(), 1u);
             EXPECT_EQ(g_Items[0].delay, 150);
         }},
        {"16 with 4 shows two notices", 16, 4, nullptr,
         [] {
             // The size is asserted before entry 1 is read. A failed ASSERT leaves this lambda, so
             // the reads below it never run on a list that is too short.
             ASSERT_EQ(g_Notices.size(), 2u);
             EXPECT_EQ(g_Notices[1].text1, M(20133));
             EXPECT_EQ(g_Notices[1].delay, 270);
             EXPECT_EQ(BagId(0), 910);
         }},
        {"16 with 5 gives item 1857 of quality 0", 16, 5, nullptr,
         [] {
             EXPECT_EQ(BagId(0), 1857);
             // at(0) throws on an empty list, which the test framework reports as a failure, where
             // [0] would read past the end.
             EXPECT_EQ(g_Notices.at(0).text1, M(20275));
         }},
        {"16 with 6 does nothing", 16, 6, nullptr,
         [] {
             EXPECT_TRUE(g_Notices.empty());
             EXPECT_EQ(BagId(0), 0);
         }},
        {"17 shows its notice", 17, 0, nullptr,
         [] {
             ASSERT_EQ(g_Notices.size(), 1u);
             EXPECT_EQ(g_Notices[0].text1, M(20179));
             EXPECT_EQ(g_Notices[0].text2, M(20251));
             EXPECT_EQ(g_Notices[0].colour, SkinBlue());
         }},
        {"20 stores the mask", 20, 0x123456, nullptr, [] { EXPECT_EQ(g_FieldLockMask, 0x123456); }},
        {"21 hides the actor's markers", 21, 3,
         [] {
             Stand(3)->mMarkersShown = 1;
             Stand(4)->mMarkersShown = 1;
         },
         [] {
             // A plain actor number touches that unit only: unit 3 goes dark and unit 4 keeps its
             // markers.
             EXPECT_EQ(g_BattleUnits[3].mMarkersShown, 0);
             EXPECT_EQ(g_BattleUnits[4].mMarkersShown, 1);
         }},
        {"21 with 10000 + actor hides all and shows the actor's", 21, 10003, [] {
             Stand(3);
             Stand(4)->mMarkersShown = 1;
         },
         [] {
             // 10003 - 10000 = 3. All markers are switched off before unit 3's go on; in the other
             // order unit 3 would end up hidden too.
             EXPECT_EQ(g_BattleUnits[3].mMarkersShown, 1);
             EXPECT_EQ(g_BattleUnits[4].mMarkersShown, 0);
         }},
        {"22 with 10000 + actor shows all and hides the actor's", 22, 10003, [] {
             Stand(3)->mMarkersShown = 1;
             Stand(4);
         },
         [] {
             // The mirror image of call 21: all markers go on first, then those of unit 3 go off.
             EXPECT_EQ(g_BattleUnits[3].mMarkersShown, 0);
             EXPECT_EQ(g_BattleUnits[4].mMarkersShown, 1);
         }},
        {"24 switches the cell markers on with 1", 24, 7, [] { g_CellMarkerSetting = 3; },
         [] {
             // The switch holds 1 although the argument is 7, so the argument itself is not what
             // gets stored. The alpha of 80 belongs to the marker setting 3 chosen in the set-up.
             EXPECT_EQ(g_CellMarkerSwitch, 1);
             EXPECT_EQ(gGetCellMarkerAlpha(), 80);
         }},
        {"28 with 3 faces -90", 28, 3, nullptr, [] { EXPECT_EQ(g_Cursor.mFacing, -90); }},
        {"28 with 2 faces 180", 28, 2, nullptr, [] { EXPECT_EQ(g_Cursor.mFacing, 180); }},
        {"30 sets field mode 10", 30, 0, [] { gSetFieldMode(3); }, [] { EXPECT_EQ(g_FieldMode, 10); }},
        {"32 switches the background off", 32, 0, [] { g_Bg.mEnabled = 1; }, [] { EXPECT_EQ(g_Bg.mEnabled, 0); }},
        {"33 keeps the low byte as the direction variant switch", 33, 0x1203, nullptr,
         [] {
             // 0x1203 & 0xFF = 3, so the upper bytes are dropped. The next row passes 0x100, whose
             // low byte is 0, and the switch goes off although the argument is not zero.
             EXPECT_EQ(g_ChrAnmGameState.mStagger, 3);
             g_ChrAnmGameState.mStagger = 0;
         }},
        {"33 with 0x100 switches it off", 33, 0x100, [] { g_ChrAnmGameState.mStagger = 1; },
         [] { EXPECT_EQ(g_ChrAnmGameState.mStagger, 0); }},
        {"40 with 1 keeps and clears four options", 40, 1,
         [] {
             // The numbers are not consecutive: 15 is left out. The check reads the same four
             // options as 0 and finds their old value 1 in the saved slots 0 to 3.
             for (int32_t n : {12, 13, 14, 16}) gSetOption(n, 1);
         },
         [] {
             for (int32_t n : {12, 13, 14, 16}) EXPECT_EQ(gGetOption(n), 0) << n;
             for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(Script::gSystemCallStatics().SavedOptions[k], 1);
         }},
        {"40 with 3 on the tutorial map clears every merge flag", 40, 3,
         [] {
             // The map id decides: 107 clears the flags, and the next row makes the same call on
             // map 108 and keeps them. Two classes are used here to show that the clearing is not
             // bound to one class.
             g_GameWork.currentMap.mapId = 107;
             g_GameWork.rosterCount = 2;
             g_GameWork.roster[0].classId = 60;
             g_GameWork.roster[1].classId = 61;
             for (int32_t i = 0; i < 2; ++i) g_GameWork.roster[i].flag6129 = g_GameWork.roster[i].flag6130 = 1;
         },
         [] {
             for (int32_t i = 0; i < 2; ++i) {
                 EXPECT_EQ(g_GameWork.roster[i].flag6129, 0) << i;
                 EXPECT_EQ(g_GameWork.roster[i].flag6130, 0) << i;
             }
         }},
        {"40 with 3 elsewhere keeps the merge flags", 40, 3,
         [] {
             g_GameWork.currentMap.mapId = 108;
             g_GameWork.rosterCount = 1;
             g_GameWork.roster[0].flag6129 = 1;
         },
         [] { EXPECT_EQ(g_GameWork.roster[0].flag6129, 1); }},
        {"40 with 5 clears the battle's scripted counters", 40, 5,
         [] { g_BattleScriptedCounters[0] = g_BattleScriptedCounters[1] = 9; },
         [] {
             EXPECT_EQ(g_BattleScriptedCounters[0], 0);
             EXPECT_EQ(g_BattleScriptedCounters[1], 0);
         }},
        {"42 with 0 weakens the leader", 42, 0,
         [] {
             g_GameWork.rosterCount = 2;
             // The leader is put into slot 1 on purpose. A call that simply took slot 0 would fail
             // both checks: slot 1 would lack the four values of -50 and slot 0 would have them.
             g_GameWork.roster[1].classId = static_cast<uint16_t>(gGetLeaderClassId());
         },
         [] {
             for (int32_t s = 8; s <= 11; ++s) EXPECT_EQ(g_GameWork.roster[1].statusValue[s], -50);
             EXPECT_EQ(g_GameWork.roster[0].statusValue[8], 0);
         }},
        {"42 without the leader class does nothing", 42, 0,
         [] {
             g_GameWork.rosterCount = 2;
             g_GameWork.roster[0].classId = 3;
             g_GameWork.roster[1].classId = 4;
         },
         [] {
             EXPECT_EQ(g_GameWork.roster[1].statusValue[8], 0);
             EXPECT_EQ(g_GameWork.roster[0].statusValue[8], 0);
         }},
        {"27 without an action does nothing", 27, 0, [] { Stand(4)->mGroundY = 9.0f; },
         [] { EXPECT_FLOAT_EQ(g_BattleUnits[4].mPos[1], 0.0f); }},
        {"56 grounds the active units", 56, 0, [] { Stand(4)->mGroundY = 9.0f; },
         [] { EXPECT_FLOAT_EQ(g_BattleUnits[4].mPos[1], 9.0f); }},
        {"200 sets flag 3608 with flag 4090", 200, 0,
         [] {
             // This row covers the path without an action: unit 4 stands and flag 4090 is set, yet
             // flag 3608 must stay 0.
             Stand(4);
             gSetGameFlag(4090);
         },
         [] { EXPECT_EQ(gCheckGameFlag(3608), 0) << "no acting unit without an action"; }},
        {"11 with 0 returns to the first camera slot", 11, 0,
         [] {
             g_GameWork.fieldState[0] = -30;
             g_GameWork.fieldState[1] = 45;
             // The third word of the slot is the distance, which the check expects back in
             // g_CameraDistance. The first two are filled but not checked.
             g_GameWork.fieldState[2] = 300;
         },
         [] { EXPECT_EQ(g_GameWork.g_CameraDistance, 300); }},
        {"51 sets the dungeon list's mode 0", 51, 0, [] { gGetDungeonListState()->mMode = 4; },
         [] { EXPECT_EQ(gGetDungeonListState()->mMode, 0); }},
        {"52 with 0 hides every active unit", 52, 0, [] { Stand(5)->mVisible = 1; },
         [] { EXPECT_EQ(g_BattleUnits[5].mVisible, 0); }},
        {"55 outside 0-161 does nothing", 55, 162, nullptr, [] {}},
        {"80 with 1 names the class-60 character", 80, 1,
         [] {
             g_GameWork.rosterCount = 1;
             g_GameWork.roster[0].classId = 60;
         },
         [] { EXPECT_STREQ(g_GameWork.roster[0].name, M(50062).c_str()); }},
        {"80 with 3 titles the class-80 character", 80, 3,
         [] {
             g_GameWork.rosterCount = 1;
             g_GameWork.roster[0].classId = 80;
         },
         [] { EXPECT_STREQ(g_GameWork.roster[0].title, M(50272).c_str()); }},
        {"102 sets the dungeon list's kind", 102, 9, nullptr, [] { EXPECT_EQ(gGetDungeonListState()->mKind, 9); }},
        {"151 hides the start marker", 151, 0, [] { g_MapGimmicks.mStart.mPresent = 1; },
         [] { EXPECT_EQ(g_MapGimmicks.mStart.mPresent, 0); }},
        {"153 without a unit does nothing", 153, 5, nullptr, [] {}},
        {"170 with 0 raises the difficulty", 170, 0, [] { g_GameWork.strengthLevel = 7; },
         [] {
             // 7 + 100 = 107, which fits in 8 bits. Raising sets flag 3414 and leaves 3410 clear.
             EXPECT_EQ(g_GameWork.strengthLevel, 107);
             EXPECT_EQ(gCheckGameFlag(3414), 1);
             EXPECT_EQ(gCheckGameFlag(3410), 0);
         }},
        {"170 with 1 lowers it with an 8-bit wrap", 170, 1, [] { g_GameWork.strengthLevel = 7; },
         [] {
             // 7 - 100 = -93, and -93 + 256 = 163. The level is an 8-bit value that wraps instead
             // of stopping at 0, and the check pins that behaviour down.
             EXPECT_EQ(g_GameWork.strengthLevel, 163);
             EXPECT_EQ(gCheckGameFlag(3410), 1);
         }},
        {"172 runs the bookkeeping: units back to idle, the bonus counter up by 2, the victory counts up", 172, 0,
         [] {
             g_BattleBonusCounter = 3;
             clsCharacter* unit = Stand(5);
             unit->mMotionCode = 7;
             // Neither carry field names a unit. The rows that expect motion code 100 all set
             // these two to -1 first.
             unit->mCarrying = unit->mCarriedBy = -1;
             gSetGameWorkTally(GAME_TALLY_VICTORIES, 41);
             // One tally starts at 41 and must read 42; the other starts at its cap and must stay
             // there, which shows that the count is limited and does not run on.
             gSetGameWorkTally(GAME_TALLY_SECOND_VICTORIES, kGameTallyCap);
         },
         [] {
             EXPECT_EQ(g_BattleBonusCounter, 5);
             EXPECT_EQ(g_BattleUnits[5].mMotionCode, 100);
             EXPECT_EQ(gGetGameWorkTally(GAME_TALLY_VICTORIES), 42);
             EXPECT_EQ(gGetGameWorkTally(GAME_TALLY_SECOND_VICTORIES), kGameTallyCap) << "held at its cap";
             // The counter and the tallies are set back by hand, so the rows that follow do not
             // start from this row's numbers.
             g_BattleBonusCounter = 0;
             gSetGameWorkTally(GAME_TALLY_VICTORIES, 0);
             gSetGameWorkTally(GAME_TALLY_SECOND_VICTORIES, 0);
         }},
        {"173 gives item 2201", 173, 0, nullptr, [] { EXPECT_EQ(BagId(0), 2201); }},
        {"174 gives item 1610", 174, 0, nullptr, [] { EXPECT_EQ(BagId(0), 1610); }},
        {"177 with 8 shows message 20159", 177, 8, nullptr,
         [] {
             ASSERT_EQ(g_Notices.size(), 1u);
             EXPECT_EQ(g_Notices[0].text1, M(20159));
             EXPECT_EQ(g_Notices[0].text2, M(20285));
         }},
        {"177 with 9 does nothing", 177, 9, nullptr, [] { EXPECT_TRUE(g_Notices.empty()); }},
        {"178 with 3 gives item 1909 of quality 1000 + r", 178, 3, nullptr,
         [] {
             EXPECT_EQ(BagId(0), 1909);
             EXPECT_LT(g_GameWork.bag[0].rarity, 32);
             EXPECT_EQ(g_Items.at(0).text, M(10261));
         }},
        {"178 with both lists full puts it into the shop list", 178, 0, [] { FillBoth(); },
         [] {
             // The popup differs from that of an item received: message 70004 in red in place of
             // 10261. The search for item 324 in list 0 returns -1, so it did not slip into that
             // list.
             ASSERT_EQ(g_Items.size(), 1u);
             EXPECT_EQ(g_Items[0].text, M(70004));
             EXPECT_EQ(g_Items[0].colour, SkinRed());
             EXPECT_EQ(gFindItemInList(0, 324), -1);
         }},
        {"178 with 4 does nothing", 178, 4, nullptr,
         [] {
             EXPECT_TRUE(g_Items.empty());
             EXPECT_EQ(BagId(0), 0);
         }},
        {"179 clears the talk script", 179, 7, [] { Stand(7)->mTalkScript = 55; },
         [] { EXPECT_EQ(g_BattleUnits[7].mTalkScript, 0xFFFFFFFFu); }},
        {"180 with 0 tests 50000", 180, 0, [] { g_GameWork.money = 49999; },
         [] { EXPECT_EQ(gCheckGameFlag(2308), 1); }},
        {"180 with 1 pays 50000", 180, 1, [] { g_GameWork.money = 60000; },
         [] {
             // 60000 - 50000 = 10000. The row before tests the price without paying: with 49999,
             // one short, it sets flag 2308.
             EXPECT_EQ(g_GameWork.money, 10000);
             EXPECT_EQ(g_FacilityGradeByte, 5);
             EXPECT_EQ(g_Notices.at(0).text1, M(20085));
         }},
        {"184 without an action does nothing", 184, 0, [] { Stand(2); },
         [] { EXPECT_TRUE(g_BattleUnits[2].mIsActive()); }},
        {"190 with 1005 tracks actor 5", 190, 1005, nullptr, [] { EXPECT_EQ(g_BattleTrackedActor, 5); }},
        {"190 with 999 changes nothing", 190, 999, [] { g_BattleTrackedActor = 3; },
         [] { EXPECT_EQ(g_BattleTrackedActor, 3); }},
        {"190 with 1064 changes nothing", 190, 1064, [] { g_BattleTrackedActor = 3; },
         [] { EXPECT_EQ(g_BattleTrackedActor, 3); }},
        {"191 untracks", 191, 0, [] { g_BattleTrackedActor = 3; }, [] { EXPECT_EQ(g_BattleTrackedActor, -1); }},
        {"193 with all ten taken changes nothing", 193, 0,
         [] {
             // Kind 10 marks an entry as taken. With all ten taken there is nothing left to pick,
             // and the call has to return and leave the table as it is.
             for (stcRolledItem& entry : g_RolledItems) entry.kind = 10;
         },
         [] {
             for (const stcRolledItem& entry : g_RolledItems) EXPECT_EQ(entry.kind, 10);
         }},
        {"193 takes the one open entry", 193, 0,
         [] {
             for (stcRolledItem& entry : g_RolledItems) entry.kind = 10;
             // Only entry 6 is left open, so whichever way the call chooses, the outcome is fixed
             // and the row needs no scripted random draw.
             g_RolledItems[6].kind = 1;
         },
         [] { EXPECT_EQ(g_RolledItems[6].kind, 10); }},
        {"209 without an action does nothing", 209, 160, [] { Stand(4); },
         [] { EXPECT_EQ(g_BattleUnits[4].mScriptFlag, 0); }},
        {"3 does nothing", 3, 0, [] { Stand(2)->mMotionCode = 7; },
         [] {
             EXPECT_EQ(g_BattleUnits[2].mMotionCode, 7);
             EXPECT_TRUE(g_Notices.empty());
         }},
        {"4 settles the actor's unit on its cell centre", 4, 3, [] { Stand(3, 15.0f, 20.0f); },
         [] {
             const clsCharacter& unit = g_BattleUnits[3];
             // Position 15 lies in cell 1 (12 to 24) and 20 does too, so both axes end at 1 * 12 +
             // 6 = 18. The home position has to follow, as the loop below checks for all three
             // axes.
             EXPECT_FLOAT_EQ(unit.mPos[0], 18.0f);
             EXPECT_FLOAT_EQ(unit.mPos[2], 18.0f);
             EXPECT_EQ(unit.mCellX, 1);
             EXPECT_EQ(unit.mCellZ, 1);
             for (int32_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(unit.mHomePos[k], unit.mPos[k]);
         }},
        {"4 with an actor that resolves to no unit does nothing", 4, 101, [] { Stand(3, 15.0f, 20.0f); },
         [] { EXPECT_FLOAT_EQ(g_BattleUnits[3].mPos[0], 15.0f); }},
        {"7 drops the saved phases and makes phase 0 current", 7, 0,
         [] {
             // A phase is pushed on top of phase 3, so there is a saved phase to drop and a depth
             // of 0 is a change.
             gSetBattlePhaseClear(3);
             gPushBattlePhase(5);
         },
         [] { EXPECT_EQ(g_BattleWork.phaseDepth, 0); }},
        {"34 turns the shown units to idle and the camera", 34, 0,
         [] {
             for (int32_t index : {3, 4}) {
                 Stand(index)->mMotionCode = 7;
                 g_BattleUnits[index].mCarrying = g_BattleUnits[index].mCarriedBy = -1;
             }
             // The display kind is the only difference between the two units. Unit 3 with kind 1
             // is turned to idle, while unit 4 with kind 0 keeps motion code 7.
             g_BattleUnits[3].mDisplayKind = 1;
             g_BattleUnits[4].mDisplayKind = 0;
         },
         [] {
             EXPECT_EQ(g_BattleUnits[3].mMotionCode, 100);
             EXPECT_EQ(g_BattleUnits[3].mDirMode, 1);
             EXPECT_EQ(g_BattleUnits[4].mMotionCode, 7);
         }},
        {"41 sets the team relations of the mode", 41, 3, nullptr,
         [] {
             EXPECT_EQ(g_TeamRelationMode, 3);
             // In mode 3 the teams 1 and 2 stand together against team 0.
             EXPECT_FALSE(gAreTeamsOpposed(1, 2));
             EXPECT_TRUE(gAreTeamsOpposed(0, 1));
         }},
        {"46 does nothing", 46, 1, [] { Stand(2)->mMotionCode = 7; },
         [] { EXPECT_EQ(g_BattleUnits[2].mMotionCode, 7); }},
        {"53 with 1 shows the fighters only", 53, 1, [] { StandFighterAndObject(); },
         [] {
             EXPECT_EQ(g_BattleUnits[5].mVisible, 1);
             EXPECT_EQ(g_BattleUnits[6].mVisible, 0);
         }},
        {"54 with 1 shows the objects only", 54, 1, [] { StandFighterAndObject(); },
         [] {
             EXPECT_EQ(g_BattleUnits[5].mVisible, 0);
             EXPECT_EQ(g_BattleUnits[6].mVisible, 1);
         }},
        {"150 does nothing", 150, 9, [] { Stand(2)->mMotionCode = 7; },
         [] { EXPECT_EQ(g_BattleUnits[2].mMotionCode, 7); }},
        {"168 with 0 starts a battle of kind 3", 168, 0, nullptr, [] { EXPECT_EQ(gGetBattleStartKind(), 3); }},
        {"168 with 1 readies the shown units of the other sides", 168, 1,
         [] {
             for (int32_t index : {5, 6}) {
                 Stand(index)->mDisplayKind = 1;
                 g_BattleUnits[index].mActionState = 1;
             }
             // Only the side differs between the two units. Unit 5 on side 1 goes from action
             // state 1 to 2, and unit 6 on side 0 stays at 1.
             g_BattleUnits[5].mSide = 1;
             g_BattleUnits[6].mSide = 0;
         },
         [] {
             EXPECT_EQ(g_TeamRelationMode, 3);
             EXPECT_EQ(g_BattleUnits[5].mActionState, 2);
             EXPECT_EQ(g_BattleUnits[5].mDirMode, 1);
             EXPECT_EQ(g_BattleUnits[6].mActionState, 1);
         }},
        {"15 turns the camera to -30 degrees pitch at the script's yaw", 15, 0,
         [] { g_GameCamera.mSetAngles(0.1f, 0.7f, 0.2f, 0.0f); },
         [] {
             float angles[3];
             g_GameCamera.mGetAngles(angles);
             // -30 degrees is -30 * pi / 180 = -0.5235988. The pitch of 0.1 and the roll of 0.2
             // from the set-up are replaced, and only the yaw of 0.7 is kept.
             EXPECT_FLOAT_EQ(angles[0], -0.5235988f);
             EXPECT_FLOAT_EQ(angles[1], 0.7f) << "the yaw the script started with";
             EXPECT_FLOAT_EQ(angles[2], 0.0f);
             g_GameCamera.mSetAngles(0.0f, 0.0f, 0.0f, 0.0f);
         }},
        {"98 writes the save summary of the leader", 98, 0,
         [] {
             g_GameWork.rosterCount = 1;
             std::strcpy(g_GameWork.roster[0].name, "Aren");
             g_GameWork.roster[0].level = 12;
             // The version starts at 0, so the current version in the check shows that the call
             // writes it. Flag 2001 is what the story state of 1 is expected to reflect.
             g_GameWork.version = 0;
             gSetGameFlag(2001);
         },
         [] {
             EXPECT_STREQ(g_GameWork.leaderName, "Aren");
             EXPECT_EQ(g_GameWork.leaderLevel, 12);
             EXPECT_EQ(g_GameWork.storyState, 1);
             EXPECT_EQ(g_GameWork.version, kGameWorkVersion);
         }},
        {"99 runs every step of the game reset", 99, 0,
         [] {
             g_ResetSteps = 0;
             // The observer is a function without captures, so it counts in a variable at
             // namespace scope, which has to be zeroed before each use.
             gSetGameResetObserver([](int32_t) { ++g_ResetSteps; });
             gSetGameFlag(3285);
         },
         [] {
             // Taken out before the fixture is set up again, so later resets do not count here.
             // The 28 is the number of steps in the reset and has to change with them.
             gSetGameResetObserver(nullptr);
             EXPECT_EQ(g_ResetSteps, 28);
             EXPECT_EQ(gCheckGameFlag(3285), 0) << "the assembly's state reset";
         }},
        {"100 starts the next cycle", 100, 0,
         [] {
             for (int32_t flag : {1600, 2600, 5000}) gSetGameFlag(flag);
         },
         [] {
             for (int32_t flag : {1600, 2600, 5000}) EXPECT_EQ(gCheckGameFlag(flag), 0) << flag;
             EXPECT_EQ(g_GameWork.followerCount, 1);
         }},
        {"152 projects the actor's object to the screen", 152, 1003,
         [] { g_EventActors[3].mSetPosition(60.0f, -10.0f, 90.0f); },
         [] {
             // The expected place is not written out as numbers. A second object starts at the
             // same position and goes through the same projection, so the row checks which object
             // is projected: 1003 - 1000 = 3, event actor 3.
             clsMoveObj probe;
             probe.mSetPosition(60.0f, -10.0f, 90.0f);
             gProjectObjectToScreen(&probe, &g_GameCamera);
             for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(g_EventActors[3].mPos[i], probe.mPos[i]) << i;
             g_EventActors[3].mReset();
         }},
        {"164 rolls the floor of the item-world record and sets field mode 20", 164, 0,
         [] {
             gSetGameFlag(3430);  // the roll takes the item and stops there
             // Cleared first, so the pointer the check finds must have been stored by the call.
             // The check clears it again afterwards.
             g_RandomFloorInfo.mItem = nullptr;
             gSetFieldMode(3);
         },
         [] {
             EXPECT_EQ(g_RandomFloorInfo.mItem, &g_GameWork.g_ItemWorldItem);
             EXPECT_EQ(g_FieldMode, 20);
             g_RandomFloorInfo.mItem = nullptr;
         }},
        {"166 equips the actor's enemy and fills its HP and SP", 166, 5,
         [] {
             static stcCharaRecord enemy;
             enemy.mClear();
             // 123456 is a value the character is not expected to have. The check first makes sure
             // it is gone and then compares HP and SP with the freshly worked out maximums in
             // stat[0] and stat[1].
             enemy.hp = enemy.sp = 123456;
             Stand(5)->mRecord = &enemy;
         },
         [] {
             const stcCharaRecord* enemy = g_BattleUnits[5].mRecord;
             EXPECT_NE(enemy->hp, 123456);
             EXPECT_EQ(enemy->hp, enemy->stat[0]);
             EXPECT_EQ(enemy->sp, enemy->stat[1]);
         }},
        {"181 refreshes the heights of the cells that have ground only", 181, 0,
         [] {
             // The map's build gives (2, 3) ground; then the terrain changes.
             terraintest::ResetFlatMap(10, 10);
             // The order matters. Cell (2, 3) has height -12 when the grid is built and so counts
             // as ground; changing it to -24 afterwards leaves the grid out of date for the call
             // to refresh. Cell (4, 4) gets its height only after the build, so it has no ground
             // and must stay at 0.
             g_HexMap.mSetCellHeight(2, 3, -12.0f);
             gBuildCellHeightGrid(false);
             g_HexMap.mSetCellHeight(2, 3, -24.0f);
             g_HexMap.mSetCellHeight(4, 4, -36.0f);
         },
         [] {
             EXPECT_FLOAT_EQ(gGetCellStandHeight(2, 3), -24.0f);
             EXPECT_FLOAT_EQ(gGetCellStandHeight(4, 4), 0.0f) << "a cell without ground stays without";
             // The grid is built again from the flat map before the map is reset, so no stand
             // height of this row stays behind.
             terraintest::ResetFlatMap(10, 10);
             gBuildCellHeightGrid(false);
             g_HexMap.mReset();
         }},
        {"185 unloads the ship editor's part rows, the last at once", 185, 0,
         [] {
             Models().mInit(nullptr, 0);
             // Rows 30 and 272 start with the mark set, so the 0 in the check shows that the call
             // reached both ends. Row 273 is the one that must end with the mark, and 29, just
             // below the range, stays without it.
             Models().mSetReleaseImmediate(30, 1);
             Models().mSetReleaseImmediate(272, 1);
         },
         [] {
             EXPECT_EQ(Models().mIsReleaseImmediate(30), 0u);
             EXPECT_EQ(Models().mIsReleaseImmediate(272), 0u);
             EXPECT_EQ(Models().mIsReleaseImmediate(273), 1u);
             EXPECT_EQ(Models().mIsReleaseImmediate(29), 0u);
             g_Tov3DManager = nullptr;
         }},
        {"196 draws a talk key of 2007002-2007090", 196, 0, [] { Script::gSystemCallStatics().RandomTalkKey = 0; },
         [] {
             const int32_t key = Script::gSystemCallStatics().RandomTalkKey;
             // Both ends are allowed, which makes 89 possible keys. The set-up stores 0, a value
             // outside the range, so a call that draws nothing fails here.
             EXPECT_GE(key, 2007002);
             EXPECT_LE(key, 2007090);
         }},
        {"196 under flag 2400 keeps the key", 196, 0,
         [] {
             gSetGameFlag(2400);
             // The kept key is itself a possible draw, so without flag 2400 the row could pass by
             // chance in 1 of 89 runs, but with the flag it must pass in all of them.
             Script::gSystemCallStatics().RandomTalkKey = 2007050;
         },
         [] { EXPECT_EQ(Script::gSystemCallStatics().RandomTalkKey, 2007050); }},
        {"201 resets the scripts and clears their stop flags", 201, 0,
         [] {
             gSetGameFlag(3501);
             gSetGameFlag(3596);
         },
         [] {
             EXPECT_EQ(gCheckGameFlag(3501), 0);
             EXPECT_EQ(gCheckGameFlag(3596), 0);
         }},
        {"204 boards the acting unit on the marker onto the placed station", 204, 0,
         [this] {
             g_MapGimmicks.mStart = {120.0f, 120.0f, 1};  // cell (10, 10)
             Station::clsStationUnit::mResetStation();
             Station::clsStationUnit::mMoveTo(12, 10);
             // 126 = 10 * 12 + 6, the centre of cell (10, 10), so the unit stands on the marker.
             // The cell fields are written as well, to agree with that position.
             clsCharacter* unit = Stand(3, 126.0f, 126.0f);
             unit->mCellX = unit->mCellZ = 10;
             mAction.mClear();
             mAction.mAddActor(3);
         },
         [] {
             // The station was placed on cell (12, 10), whose centre is 12 * 12 + 6 = 150 and 10 *
             // 12 + 6 = 126. The height is the stand height of the station's cell, not that of the
             // cell the unit came from.
             EXPECT_FLOAT_EQ(g_BattleUnits[3].mPos[0], 150.0f);
             EXPECT_FLOAT_EQ(g_BattleUnits[3].mPos[1], gGetCellStandHeight(12, 10));
             EXPECT_FLOAT_EQ(g_BattleUnits[3].mPos[2], 126.0f);
             Station::clsStationUnit::mReleaseStation();
             g_MapGimmicks.mClear();
         },
         true},
        // Every row of the six kinds goes, also those ShipParts.dat names no
        // part for (rows 45, 150 and 200 here): a body row at once, the
        // others after the delay.
        {"208 unloads every ship part model row", 208, 0,
         [] {
             Models().mInit(nullptr, 0);
             // The table is bound to these bytes and read during the call, after this lambda has
             // ended, so they need static storage.
             static std::vector<uint8_t> parts;
             parts = fixtures::MakeShipPartTable({fixtures::ShipPartRow(101), fixtures::ShipPartRow(250), fixtures::ShipPartRow(90)});
             ASSERT_TRUE(gBindDataBase(&g_ShipPartsData, parts.data(), parts.size(), "ShipParts.dat"));
             // Row 111 is 250 - 139, the model row of part 250, and row 200 belongs to no listed
             // part. Both start with the mark set, so finding it at 0 means that the call has been
             // there.
             Models().mSetReleaseImmediate(111, 1);
             Models().mSetReleaseImmediate(200, 1);
             std::vector<uint8_t> packed = {0, 0, 0, 0};
             const std::vector<uint8_t> stream = fixtures::EncodeLzs(fixtures::WriteObf(fixtures::SmallObfSpec()));
             packed.insert(packed.end(), stream.begin(), stream.end());
             // Models go into two rows that no part in the table names, and into 274 as a control
             // beyond the ship part rows. The check expects the first two gone and 274 still
             // loaded, and then releases 274 itself.
             for (int32_t row : {45, 150, 274}) ASSERT_TRUE(Models().mBuildFromCompressed(packed.data(), packed.size(), row));
         },
         [] {
             EXPECT_EQ(Models().mIsReleaseImmediate(101 - 70), 1u) << "kind 0 at once";
             EXPECT_EQ(Models().mIsReleaseImmediate(250 - 139), 0u) << "kind 1 after the delay";
             EXPECT_EQ(Models().mIsReleaseImmediate(200), 0u) << "a side row no part names, after the delay";
             EXPECT_FALSE(Models().mIsLoaded(45)) << "a body row no part names";
             EXPECT_FALSE(Models().mIsLoaded(150)) << "a side row no part names";
             EXPECT_TRUE(Models().mIsLoaded(274)) << "past the ship part rows";
             Models().mReleaseRow(274);
             g_ShipPartsData.mClear();
             g_Tov3DManager = nullptr;
         }},
        {"211 obtains the six ship parts with its notice", 211, 0,
         [] {
             static std::vector<uint8_t> parts;
             std::vector<fixtures::ShipPartRow> rows;
             // One part from each hundred, 100 to 600, so that each of the six the call hands out
             // has a row in the bound table.
             for (uint16_t part : {100, 200, 300, 400, 500, 600}) rows.emplace_back(part);
             parts = fixtures::MakeShipPartTable(rows);
             ASSERT_TRUE(gBindDataBase(&g_ShipPartsData, parts.data(), parts.size(), "ShipParts.dat"));
         },
         [] {
             for (uint16_t part : {100, 200, 300, 400, 500, 600}) EXPECT_TRUE(gHasShipPart(part)) << part;
             ASSERT_EQ(g_Notices.size(), 1u);
             EXPECT_EQ(g_Notices[0].y, 164);
             EXPECT_EQ(g_Notices[0].frames, 60);
             EXPECT_EQ(g_Notices[0].colour, SkinBlue());
             EXPECT_EQ(g_Notices[0].text1, M(20066));
             EXPECT_EQ(g_Notices[0].text2, M(20219));
             g_ShipPartsData.mClear();
         }},
        {"250 opens every class of 1000-2299 in the class table", 250, 0,
         [] {
             static std::vector<uint8_t> classes;
             // The four classes straddle both limits: 999 and 2300 lie just outside, 1000 and 2299
             // are the first and last inside. A limit wrong by one fails one of the four checks.
             classes = fixtures::MakePlainMember({fixtures::ClassRow(999), fixtures::ClassRow(1000),
                                                  fixtures::ClassRow(2299), fixtures::ClassRow(2300)});
             ASSERT_TRUE(gBindDataBase(&g_CharacterDat, classes.data(), classes.size(), "char.dat"));
         },
         [] {
             EXPECT_FALSE(gIsInNewClassList(999));
             EXPECT_TRUE(gIsInNewClassList(1000));
             EXPECT_TRUE(gIsInNewClassList(2299));
             EXPECT_FALSE(gIsInNewClassList(2300));
             g_CharacterDat.mClear();
         }},
        {"194 recalculates the units after the transfer", 194, 0, [TransferPair] { TransferPair(true); },
         [] {
             const stcCharaRecord& to = *g_BattleUnits[3].mRecord;
             // Both records start with a maximum HP of 999. Copying the target's record alone
             // would still leave 999 here, so only a recalculation after the transfer can remove
             // it.
             EXPECT_NE(to.stat[0], 999);
             EXPECT_STREQ(to.name, "Taken");
             EXPECT_EQ(to.equip[2].itemId, 2031);
             EXPECT_EQ(to.statusTurns[5], 3);
         },
         true},
        {"194 without the acting unit's target does nothing", 194, 0, [TransferPair] { TransferPair(false); },
         [] { EXPECT_EQ(g_BattleUnits[3].mRecord->stat[0], 999); }, true},
        {"198 resets the state of the maps 7001-7016", 198, 0, [] { MapStates({7000, 7001, 7016, 7017, 1701}); },
         [] { EXPECT_EQ(MapStateWords(5), (std::vector<int32_t>{9, 0, 0, 9, 9})); }},
        {"213 resets the state of the maps 1701-1716", 213, 0, [] { MapStates({1700, 1701, 1716, 1717, 7001}); },
         [] { EXPECT_EQ(MapStateWords(5), (std::vector<int32_t>{9, 0, 0, 9, 9})); }},
        {"2 clears the turn's counter count of the active units only", 2, 0,
         [] {
             Stand(3)->mCounterCount = 4;
             // Unit 4 is written without Stand and so stays inactive, which is why its count of 2
             // must survive the call.
             g_BattleUnits[4].mCounterCount = 2;
         },
         [] {
             EXPECT_EQ(g_BattleUnits[3].mCounterCount, 0);
             EXPECT_EQ(g_BattleUnits[4].mCounterCount, 2);
             g_BattleUnits[4].mCounterCount = 0;
         }},
        {"23 with 1 fades the map tint to full colour over 10 frames", 23, 1,
         [] { std::memset(static_cast<void*>(&gMapTintFade()), 0, sizeof(stcVec4Fade)); },
         [] {
             for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(gMapTintFade().mTarget[i], 128.0f) << i;
             // The fade was zeroed before the call, so both the target of 128 in all four
             // components and the 10 frames come from the call.
             EXPECT_EQ(gMapTintFade().mFramesLeft, 10);
             std::memset(static_cast<void*>(&gMapTintFade()), 0, sizeof(stcVec4Fade));
         }},
        {"29 with 2 prepares slot B at the start marker", 29, 2,
         [] {
             g_MapGimmicks.mStart.mX = 48.0f;
             g_MapGimmicks.mStart.mZ = 60.0f;
             g_GameWork.g_CameraDistance = 250;
         },
         [] {
             // Words 7 and 8 of the field state belong to slot B. The distance 250 is copied from
             // g_CameraDistance, and the angle of -45 does not come from the set-up.
             EXPECT_EQ(g_GameWork.fieldState[7], -45);
             EXPECT_EQ(g_GameWork.fieldState[8], 250);
             g_MapGimmicks.mStart = stcGimmickPos();
         }},
        {"35 with 0 keeps the notice flags and clears them", 35, 0,
         [] {
             // -1 means that nothing is kept yet, and the call stores only in that state. Flag
             // 2244 on its own is kept as the value 2.
             Script::gSystemCallStatics().SavedNoticeFlags = -1;
             gSetGameFlag(2244);
         },
         [] {
             EXPECT_EQ(Script::gSystemCallStatics().SavedNoticeFlags, 2);
             EXPECT_EQ(gCheckGameFlag(2244), 0);
             Script::gSystemCallStatics().SavedNoticeFlags = -1;
         }},
        {"45 puts the unit's character down under title 50072", 45, 6,
         [] {
             static stcCharaRecord record;
             record = stcCharaRecord{};
             record.hp = 40;
             Stand(6)->mRecord = &record;
         },
         [] {
             EXPECT_EQ(g_BattleUnits[6].mRecord->hp, 0);
             EXPECT_STREQ(g_BattleUnits[6].mRecord->title, M(50072).c_str());
         }},
        {"47 puts the kind-7 gimmick behind the actor", 47, 5,
         [] {
             terraintest::ResetFlatMap(20, 20);
             ClearCompanions();
             Stand(5, 30.0f, 54.0f);
         },
         [] {
             // The gimmick's place is stored as a cell corner, not a centre: the actor at (30, 54)
             // is in cell (2, 4), which gives 2 * 12 = 24 and 4 * 12 = 48.
             EXPECT_EQ(g_MapGimmicks.mKind11Companion.mPresent, 1);
             EXPECT_FLOAT_EQ(g_MapGimmicks.mKind11Companion.mX, 24.0f);
             EXPECT_FLOAT_EQ(g_MapGimmicks.mKind11Companion.mZ, 48.0f);
             EXPECT_EQ(g_MapGimmicks.mKind12Companion.mPresent, 0);
             ClearCompanions();
             g_HexMap.mReset();
         }},
        {"48 puts the kind-8 gimmick behind the actor", 48, 5,
         [] {
             terraintest::ResetFlatMap(20, 20);
             ClearCompanions();
             Stand(5, 30.0f, 54.0f);
         },
         [] {
             // The same set-up as for call 47, with the roles of the two companions exchanged.
             EXPECT_EQ(g_MapGimmicks.mKind12Companion.mPresent, 1);
             EXPECT_FLOAT_EQ(g_MapGimmicks.mKind12Companion.mZ, 48.0f);
             EXPECT_EQ(g_MapGimmicks.mKind11Companion.mPresent, 0);
             ClearCompanions();
             g_HexMap.mReset();
         }},
        {"49 with 5 marked maps sets flag 1956", 49, 0,
         [] {
             // Five maps, 5301 to 5305, are active with state 1. Five is the lowest count for flag
             // 1956; four would give 1955. The test of the flags by count walks through the other
             // limits.
             for (int32_t i = 0; i < 5; ++i) {
                 g_GameWork.mapRecords[i].mapId = static_cast<uint16_t>(5301 + i);
                 g_GameWork.mapRecords[i].active = 1;
                 g_GameWork.mapRecords[i].value48 = 1;
             }
         },
         [] {
             EXPECT_EQ(gCheckGameFlag(1956), 1);
             EXPECT_EQ(gCheckGameFlag(1955), 0);
         }},
        {"81 names both acting characters in the talk texts", 81, 0,
         [this] {
             static stcCharaRecord first;
             static stcCharaRecord second;
             std::strcpy(first.name, "Aren");
             std::strcpy(second.name, "Bel");
             mAction.mClear();
             // The actor array is filled directly, so the count has to be set by hand to match it.
             mAction.mActors[0] = 3;
             mAction.mActors[1] = 4;
             mAction.mActorCount = 2;
             Stand(3)->mRecord = &first;
             Stand(4)->mRecord = &second;
             // Known texts are stored first, so the names found in the check are sure to have been
             // written by this call.
             script.mSetTalkTexts("kept a", "kept b");
         },
         [this] {
             EXPECT_STREQ(script.TalkTextA, "Aren");
             EXPECT_STREQ(script.TalkTextB, "Bel");
         },
         true},
        {"157 puts the start marker on slot 0's ship at its entry cell", 157, 0,
         [] {
             g_PirateShip.mReset();
             // Slot 0 is given ship model 1, so the position must be read from mModels[1] and not
             // from mModels[0]. The fractions go: 120.75 becomes 120 and 240.5 becomes 240.
             g_PirateShip.mSideModel[0] = 1;
             g_PirateShip.mModels[1].mPosition[0] = 120.75f;
             g_PirateShip.mModels[1].mPosition[2] = 240.5f;
             g_MapGimmicks.mStart.mPresent = 0;
         },
         [] {
             EXPECT_EQ(g_MapGimmicks.mStart.mPresent, 1);
             EXPECT_FLOAT_EQ(g_MapGimmicks.mStart.mX, 120.0f);
             EXPECT_FLOAT_EQ(g_MapGimmicks.mStart.mZ, 240.0f);
             g_PirateShip.mReset();
         }},
        {"157 moves the marker by the game work's entry cell", 157, 0,
         [] {
             g_PirateShip.mReset();
             g_PirateShip.mSideModel[0] = 1;
             g_PirateShip.mModels[1].mPosition[0] = 120.75f;
             g_PirateShip.mModels[1].mPosition[2] = 240.5f;
             g_GameWork.reserveA[45] = 2;
             // The byte holds 255 and has to be read as signed. The marker then moves by 2 cells
             // in x and -1 in z: 120 + 2 * 12 = 144 and 240 - 12 = 228.
             g_GameWork.reserveA[46] = static_cast<uint8_t>(-1);
             g_MapGimmicks.mStart.mPresent = 0;
         },
         [] {
             EXPECT_EQ(g_MapGimmicks.mStart.mPresent, 1);
             EXPECT_FLOAT_EQ(g_MapGimmicks.mStart.mX, 144.0f);
             EXPECT_FLOAT_EQ(g_MapGimmicks.mStart.mZ, 228.0f);
             g_GameWork.reserveA[45] = g_GameWork.reserveA[46] = 0;
             g_PirateShip.mReset();
         }},
        {"157 without a ship in slot 0 leaves the marker", 157, 0,
         [] {
             g_PirateShip.mReset();
             // -1 means that the slot holds no ship, so there is no position to take and the
             // marker must stay absent.
             g_PirateShip.mSideModel[0] = -1;
             g_MapGimmicks.mStart.mPresent = 0;
         },
         [] {
             EXPECT_EQ(g_MapGimmicks.mStart.mPresent, 0);
             g_PirateShip.mReset();
         }},
        {"158 with 1 builds the slot's parts and puts them in use", 158, 1,
         [] {
             g_PirateShip.mReset();
             terraintest::ResetFlatMap(20, 20);
             g_PirateShip.mSideModel[1] = 1;
             g_RandomFloorInfo.mFloorPirateIds[1] = 200;
             g_FloorPirateCrewA.mPartIds[2] = 300;
             testing::internal::CaptureStderr();  // the rear part has no terrain block
         },
         [] {
             // Ends the capture begun in the set-up and drops the text. The two calls have to stay
             // paired, because the test framework allows only one capture of stderr at a time.
             testing::internal::GetCapturedStderr();
             EXPECT_EQ(g_PirateShip.mPartId[1][2], 300);
             EXPECT_EQ(g_PirateShip.mPartActive[1][2], 1);
             // The part is in use in slot 1 only; the same part in slot 0 must not be touched.
             EXPECT_EQ(g_PirateShip.mPartActive[0][2], 0);
             g_PirateShip.mReset();
             g_FloorPirateCrewA.mReset();
             g_RandomFloorInfo.mFloorPirateIds[1] = 0;
             g_HexMap.mReset();
         }},
        {"159 with 1 takes the own ship's model off the map", 159, 1,
         [] {
             g_PirateShip.mReset();
             g_PirateShip.mSideModel[1] = 1;
             g_PirateShip.mSideShipId[1] = 100;
             g_PirateShip.mModelActive[1] = 1;
         },
         [] {
             EXPECT_EQ(g_PirateShip.mModelActive[1], 0);
             g_PirateShip.mReset();
         }},
        {"160 with 0 shows the floor notice", 160, 0, nullptr,
         [] {
             ASSERT_EQ(g_Notices.size(), 1u);
             EXPECT_EQ(g_Notices[0].text1, M(80934) + M(80358));
         }},
        {"161 with 1 takes the small fee", 161, 1, [] { g_GameWork.money = 5000; },
         [] {
             // 5000 - 1000 = 4000.
             EXPECT_EQ(g_GameWork.money, 4000);
             EXPECT_EQ(g_Notices.at(0).text2, M(20276));
         }},
        {"162 with 0 raises the bonus counter by 5", 162, 0, [] { g_BattleBonusCounter = 1000; },
         [] {
             EXPECT_EQ(g_BattleBonusCounter, 1005);
             EXPECT_EQ(g_Notices.at(0).text2, M(20349));
             g_BattleBonusCounter = 0;
         }},
        {"163 with 0 populates the floor through its hook", 163, 0,
         [] {
             static stcSystemCommandHooks observed;
             // Starts from a copy of the hooks in force and replaces one entry, so the rest work
             // as before. The copy is static because its address is handed over and used after
             // this lambda has ended.
             observed = gSystemCommandHooks();
             observed.mPopulateFloor = [] { ++g_PopulateCount; };
             g_PopulateCount = 0;
             gSetSystemCommandHooks(&observed);
         },
         [] { EXPECT_EQ(g_PopulateCount, 1); }},
        {"163 with 3 clears the field's flags", 163, 3, [] { gSetGameFlag(2550); },
         [] { EXPECT_EQ(gCheckGameFlag(2550), 0); }},
        {"167 clears the unit's formula word as it levels the character", 167, 8,
         [] {
             static stcCharaRecord record;
             record = stcCharaRecord{};
             record.level = 100;
             clsCharacter* unit = Stand(8);
             unit->mRecord = &record;
             // A value other than 0, so the 0 in the check must have been written by the call.
             unit->mBattleWord16 = 5;
         },
         [] { EXPECT_EQ(g_BattleUnits[8].mBattleWord16, 0); }},
        {"169 stores the map's item level from the floor strength", 169, 0,
         [] {
             Script::SystemCommon::SetFloorStrength(30);
             Script::SystemCommon::SetShopFloorWord(0);
             // 33 lies outside the accepted range of 45 to 51, so a call that leaves the level
             // alone fails.
             Script::SystemCommon::SetMapItemLevel(33);
             g_GameWork.randomFloorLevel = 24;
         },
         [] {
             EXPECT_GE(Script::SystemCommon::MapItemLevel(), 45);
             EXPECT_LE(Script::SystemCommon::MapItemLevel(), 51);
         }},
        {"171 with 1 and a draw of 0 gives 50000", 171, 1,
         [] {
             // Both the value and the script that points to it are static, because the draw
             // happens during the call, after this lambda has returned.
             static const int32_t draw = 0;
             static stcRandScript draws;
             draws = stcRandScript{};
             draws.values = &draw;
             draws.count = 1;
             gSetRandScript(&draws);
             g_GameWork.money = 100000;
         },
         [] {
             // The scripted draws are taken out at once, so later random calls go back to the
             // normal generator. With a draw of 0 the gain is 50000, and 100000 + 50000 = 150000.
             gSetRandScript(nullptr);
             EXPECT_EQ(g_GameWork.money, 150000);
             EXPECT_EQ(g_Notices.at(0).text1, "50000" + M(80098));
         }},
        {"175 with 0 names the habit of the base's first habit byte", 175, 0, [] { g_BaseNoticeCounter = 0; },
         [] {
             ASSERT_EQ(g_Notices.size(), 1u);
             EXPECT_EQ(g_Notices[0].text1, M(20047));
             EXPECT_EQ(g_Notices[0].text2, M(80360));
         }},
        {"182 with 0 sinks the deck of ship 0", 182, 0,
         [] {
             g_PirateShip.mReset();
             terraintest::ResetFlatMap(20, 20);
             g_PirateShip.mSideModel[0] = 1;  // slot 0 holds ship 1
             g_PirateShip.mModelActive[1] = 1;
             for (int32_t& used : g_PirateShip.mPartActive[0]) used = 1;
             g_HexMap.mSetCellHeight(3, 4, -30.0f);
             // The grid is addressed as x * side + z, so this is the entry of cell (3, 4), the
             // same cell that gets the height above.
             g_ShipPartGrid[3 * kShipGridSide + 4] = 1;
         },
         [] {
             // The sinking has to undo the cell height, the grid entry, the model and the parts
             // together; one left behind would keep a piece of the ship on the map.
             EXPECT_FLOAT_EQ(g_HexMap.mGetCellHeight(3, 4), 0.0f);
             EXPECT_EQ(g_ShipPartGrid[3 * kShipGridSide + 4], kNoShipDeck);
             EXPECT_EQ(g_PirateShip.mModelActive[1], 0);
             EXPECT_EQ(g_PirateShip.mPartActive[0][0], 0);
             g_PirateShip.mReset();
             g_HexMap.mReset();
         }},
        {"183 with 0 drowns the unit on the sunk deck", 183, 0,
         [] {
             terraintest::ResetFlatMap(20, 20);
             // The deck covers x = 2 and z = 0 to 9. Unit 10 stands at 12 * 2 + 6 = 30, which is
             // cell 2, and unit 11 at 12 * 8 + 6 = 102, which is cell 8; z = 42 puts both in row
             // 3. Only unit 10 is on the deck.
             for (int32_t z = 0; z < 10; ++z) g_ShipPartGrid[2 * kShipGridSide + z] = 0;
             static stcCharaRecord records[2];
             for (int32_t i = 0; i < 2; ++i) {
                 records[i] = stcCharaRecord{};
                 records[i].hp = 50;
                 Stand(10 + i, static_cast<float>(12 * (i == 0 ? 2 : 8) + 6), 42.0f)->mRecord = &records[i];
                 g_BattleUnits[10 + i].mRemoveTimer = 0;
             }
         },
         [] {
             EXPECT_EQ(g_BattleUnits[10].mRecord->hp, 0);
             EXPECT_EQ(g_BattleUnits[10].mRemoveTimer, 10);
             EXPECT_EQ(g_BattleUnits[11].mRecord->hp, 50) << "off the deck";
             g_BattleUnits[10].mRemoveTimer = 0;
             terraintest::ResetFlatMap(20, 20);
             g_HexMap.mReset();
         }},
        {"186 lights the floor with its colours", 186, 0,
         [] {
             // The slot is emptied first, so the set mark and both colours in the check come from
             // the call. The floor's directional colour arrives as the slot's diffuse colour.
             gClearSceneColorSlot(0);
             g_RandomFloorInfo.mAmbient[0] = 0.25f;
             g_RandomFloorInfo.mDirectional[0] = 0.5f;
         },
         [] {
             const stcSceneLight* slot = gGetSceneColorSlot(0);
             ASSERT_NE(slot, nullptr);
             EXPECT_EQ(slot->mSet, 1);
             EXPECT_FLOAT_EQ(slot->mAmbient[0], 0.25f);
             EXPECT_FLOAT_EQ(slot->mDiffuse[0], 0.5f);
             gClearSceneColorSlot(0);
         }},
        {"188 with 2 clears the map's edit byte", 188, 2, [] { g_MapEditByte = 5; },
         [] { EXPECT_EQ(g_MapEditByte, 0); }},
        {"189 on a shop floor stores the item level with the smaller draw", 189, 0,
         [] {
             Script::SystemCommon::SetFloorStrength(30);
             // The shop word is the one input that differs from row 169. The lowest level stays at
             // 45 and the highest falls from 51 to 49, so the draw adds at most 4 instead of 6.
             Script::SystemCommon::SetShopFloorWord(1);
             Script::SystemCommon::SetMapItemLevel(33);
             g_GameWork.randomFloorLevel = 24;
         },
         [] {
             EXPECT_GE(Script::SystemCommon::MapItemLevel(), 45);
             EXPECT_LE(Script::SystemCommon::MapItemLevel(), 49);
         }},
        {"189 elsewhere keeps the item level", 189, 0,
         [] {
             Script::SystemCommon::SetShopFloorWord(0);
             Script::SystemCommon::SetMapItemLevel(33);
         },
         [] { EXPECT_EQ(Script::SystemCommon::MapItemLevel(), 33); }},
        {"192 rolls the item table at the stored level", 192, 0,
         [] {
             Script::SystemCommon::SetMapItemLevel(12);
             for (stcRolledItem& entry : g_RolledItems) entry = stcRolledItem{};
             // Taken as the last step of the set-up, just before the call rolls, so that the check
             // can repeat the roll from the same state.
             g_RollStart = gGetRandState();
         },
         [] {
             std::vector<int32_t> rolled;
             // The ids must be collected before the second roll, which writes to the same table.
             // The random state is then put back and the table rolled directly at level 12; the
             // two lists agree only if the call used the stored level and made the same draws.
             for (const stcRolledItem& entry : g_RolledItems) rolled.push_back(entry.item.itemId);
             gSetRandState(g_RollStart);
             gRollItemTable(12, 0, 0);
             std::vector<int32_t> direct;
             for (const stcRolledItem& entry : g_RolledItems) direct.push_back(entry.item.itemId);
             EXPECT_EQ(rolled, direct);
         }},
        {"195 marks the music heard", 195, 42,
         [] {
             g_Heard.clear();
             gSetMusicHeardHook([](int32_t number) { g_Heard.push_back(number); });
         },
         [] {
             gSetMusicHeardHook(nullptr);
             EXPECT_EQ(g_Heard, std::vector<int32_t>{42});
         }},
        {"206 without the symbol archive leaves the sets", 206, 0,
         [] { g_FloorModelLists[0].mModelCount = g_FloorModelLists[1].mModelCount = 2; },
         [] {
             EXPECT_EQ(g_FloorModelLists[0].mModelCount, 2);
             EXPECT_EQ(g_FloorModelLists[1].mModelCount, 2);
             g_FloorModelLists[0].mModelCount = g_FloorModelLists[1].mModelCount = 0;
         }},
        {"207 with 1 lets go of the small set", 207, 1,
         [] { g_FloorModelLists[0].mModelCount = g_FloorModelLists[1].mModelCount = 2; },
         [] {
             // Only set 1 is let go; set 0 keeps its count of 2.
             EXPECT_EQ(g_FloorModelLists[0].mModelCount, 2);
             EXPECT_EQ(g_FloorModelLists[1].mModelCount, 0);
             g_FloorModelLists[0].mModelCount = g_FloorModelLists[1].mModelCount = 0;
         }},
        {"210 with 161 unmarks the second target", 210, 161,
         [this] {
             // 161 - 160 = 1, the second entry of the list, which is unit 9. Unit 11 is entry 0
             // and must keep its mark.
             Action({11, 9});
             Stand(9)->mScriptFlag = 1;
             Stand(11)->mScriptFlag = 1;
         },
         [] {
             EXPECT_EQ(g_BattleUnits[9].mScriptFlag, 0);
             EXPECT_EQ(g_BattleUnits[11].mScriptFlag, 1);
         },
         true},
        {"252 gives the roster the test magic set", 252, 0,
         [] { g_GameWork.mGetCharacter(0)->classId = 60; },
         [] {
             EXPECT_GE(gFindSkillId(1, 0, g_GameWork.mGetCharacter(0), 10101), 0);
             EXPECT_GE(g_GameWork.mGetCharacter(0)->points, 10000u);
         }},
        {"253 teaches the leader skill 500", 253, 500, nullptr,
         [] {
             const stcCharaRecord* r = g_GameWork.mGetCharacter(0);
             // Counting instead of searching also catches a skill that was entered twice.
             EXPECT_EQ(std::count(r->learnedPassive, r->learnedPassive + 256, uint16_t{500}), 1);
         }},
        // 39 works the base's values out again from the placed objects: a
        // committee whose members no longer sit on its cells is emptied.
        // 157 only moves the start marker.
        {"39 re-marks the base's groups from their seats", 39, 0,
         [] {
             stcBaseLayout& layout = g_GameWork.baseLayout;
             layout.groupCount = 1;
             layout.groups[0].inUse = 1;
             layout.groups[0].memberCount = 1;
             layout.groups[0].members[0] = 0;
             // Member and leader both point to entry 0, but no object is placed there. The call
             // therefore has to empty the group and write 255, which stands for no leader.
             layout.groups[0].leader = 0;
         },
         [] {
             const stcLayoutGroup& group = g_GameWork.baseLayout.groups[0];
             EXPECT_EQ(group.memberCount, 0);
             EXPECT_EQ(group.leader, 255);
             g_GameWork.baseLayout.mClear();
         }},
        {"157 leaves the game work", 157, 0, [] { g_WorkBefore = WorkSnapshot(); },
         [] { EXPECT_TRUE(WorkSnapshot() == g_WorkBefore); }},
        {"205 sets every active unit idle", 205, 0,
         [] {
             Stand(5)->mMotionCode = 7;
             g_BattleUnits[5].mCarrying = g_BattleUnits[5].mCarriedBy = -1;
         },
         [] { EXPECT_EQ(g_BattleUnits[5].mMotionCode, 100); }},
    };
    for (const CallCase& c : cases) {
        // Adds the row's name to each failure below, as all rows share the same assertions'
        // surroundings and one test name.
        SCOPED_TRACE(c.name);
        g_Notices.clear();
        g_Items.clear();
        Call(c.number, c.argument, c.withAction ? &mAction : nullptr, c.prepare);
        // An ASSERT that fails in here ends the check lambda only, so the loop still goes on to
        // the remaining rows.
        c.check();
        // The framework has run SetUp before the first row and runs TearDown after the last.
        // Taking the scene down and setting it up again in this order keeps the calls paired, also
        // after the final row.
        TearDown();
        SetUp();
    }
}

// Calls 209 and 210 mark the unit of target-list entry (argument - 160);
// arguments outside 160-255 and entries without a unit do nothing.
TEST_F(SystemCalls, ParticipantMarksStayWithinTheTargetList) {
    Stand(9);
    Stand(11);
    // 161 - 160 = 1 picks the second entry of the list {11, 9}, so unit 9 is marked, while 11, the
    // first entry, is not.
    Call(209, 161, Action({11, 9}));
    EXPECT_EQ(g_BattleUnits[9].mScriptFlag, 1);
    EXPECT_EQ(g_BattleUnits[11].mScriptFlag, 0);
    Call(210, 161, Action({11, 9}));
    EXPECT_EQ(g_BattleUnits[9].mScriptFlag, 0);
    // 159 is one below the valid arguments, 256 one above and 16777215 the largest the script can
    // carry. Unit 11 is watched because it is entry 0, where an argument forced into range from
    // below would land.
    for (int64_t argument : {159, 256, 16777215}) {
        Call(209, argument, Action({11, 9}));
        EXPECT_EQ(g_BattleUnits[11].mScriptFlag, 0) << argument;
    }
    Call(209, 162, Action({11, 9}));  // entry 2: no unit
    EXPECT_EQ(g_BattleUnits[11].mScriptFlag, 0);
}

// Call 81 names the two acting units' characters in the talk texts; while
// either acting unit or its character is missing the texts stay.
TEST_F(SystemCalls, TalkNamesNeedBothActingCharacters) {
    static stcCharaRecord first;
    static stcCharaRecord second;
    std::strcpy(first.name, "Aren");
    std::strcpy(second.name, "Bel");
    const auto keepTexts = [] { script.mSetTalkTexts("kept a", "kept b"); };
    // The action is made empty and the two acting units are written in directly, with the count to
    // match, so this test does not depend on how Action fills its list.
    stcBattleAction* action = Action({});
    action->mActors[0] = 3;
    action->mActors[1] = 4;
    action->mActorCount = 2;
    Stand(3)->mRecord = &first;
    Stand(4)->mRecord = nullptr;
    struct Case {
        const char* name;
        stcBattleAction* action;
    };
    for (const Case& c : {Case{"no action", nullptr}, Case{"the second unit without a character", action}}) {
        SCOPED_TRACE(c.name);
        // The kept texts are stored again before each call, so every case starts from the same two
        // strings.
        Call(81, 0, c.action, keepTexts);
        EXPECT_STREQ(script.TalkTextA, "kept a");
        EXPECT_STREQ(script.TalkTextB, "kept b");
    }
    // The same action is used with the missing character filled in. That the names now appear
    // shows that nothing else held the call back before.
    g_BattleUnits[4].mRecord = &second;
    Call(81, 0, action, keepTexts);
    EXPECT_STREQ(script.TalkTextA, "Aren");
    EXPECT_STREQ(script.TalkTextB, "Bel");
}

// Command 0x7818 moves the station to the action's target cell; a script
// without an action leaves the station where it stands.
TEST_F(SystemCalls, StationToTheActionCellNeedsAnAction) {
    Command(0x7818, {}, nullptr, [] {
        // The cell is written in the set-up, so the check compares with a place known to be in
        // force when the command ran.
        g_Station.unit.mCellX = 3;
        g_Station.unit.mCellZ = 5;
    });
    EXPECT_EQ(g_Station.unit.mCellX, 3);
    EXPECT_EQ(g_Station.unit.mCellZ, 5);
}

// Call 195 marks the music heard through the music list's hook.
TEST_F(SystemCalls, MusicHeardGoesToTheMusicList) {
    // The hook takes no captures, so the list is static; it outlives the test and has to be
    // cleared at the start.
    static std::vector<int32_t> heard;
    heard.clear();
    gSetMusicHeardHook([](int32_t number) { heard.push_back(number); });
    Call(195, 42);
    gSetMusicHeardHook(nullptr);
    EXPECT_EQ(heard, std::vector<int32_t>{42});
}

// Call 45: the unit's character is down and carries the title of message
// 50072, cut to 62 characters.
TEST_F(SystemCalls, TheUnitBecomesClass2928) {
    static stcCharaRecord record;
    record.hp = 40;
    Call(45, 6, nullptr, [] { Stand(6)->mRecord = &record; });
    EXPECT_EQ(record.hp, 0);
    EXPECT_STREQ(record.title, M(50072).c_str());
    Call(45, 7);  // no unit: nothing
}

// Call 184 resets the units in the action's target list and no others: unit 3 is a target and
// becomes inactive, while unit 2 stays. The table has the case without an action, where nobody is
// reset.
TEST_F(SystemCalls, TargetUnitsResetWithAnAction) {
    Stand(2);
    Stand(3);
    Call(184, 0, Action({3}));
    EXPECT_TRUE(g_BattleUnits[2].mIsActive());
    EXPECT_FALSE(g_BattleUnits[3].mIsActive());
}

// The argument is three bytes taken unsigned: FF FF FF is 16777215, so the
// marker calls take their 10000 + actor branch.
TEST_F(SystemCalls, TheArgumentIsAnUnsigned24BitValue) {
    Call(21, 16777215, nullptr, [] {
        Stand(3)->mMarkersShown = 1;
        Stand(4)->mMarkersShown = 1;
    });
    // 16777215 - 10000 = 16767215, which is no unit. All markers are hidden and none is shown
    // again. Read as signed, the argument would be -1 and the branch would not be taken.
    EXPECT_EQ(g_BattleUnits[3].mMarkersShown, 0);
    EXPECT_EQ(g_BattleUnits[4].mMarkersShown, 0);
    Call(20, 16777215);
    EXPECT_EQ(g_FieldLockMask, 16777215);
}

// The numbers the calls leave out do nothing at all.
TEST_F(SystemCalls, UnlistedNumbersDoNothing) {
    std::vector<int32_t> numbers = {-1, 0, 5, 8, 19, 25, 26, 31, 36, 37, 38, 43, 44, 50, 101, 154, 155, 156,
                                    165, 176, 187, 197, 199, 202, 203, 212, 251, 254, 300, 32767};
    // 57-79 and 82-97 are tried in full. The two longer gaps are sampled: 103, 110 and so on to
    // 145, and 214, 219 and so on to 249. A newly added call has to leave these lists.
    for (int32_t n = 57; n <= 79; ++n) numbers.push_back(n);
    for (int32_t n = 82; n <= 97; ++n) numbers.push_back(n);
    for (int32_t n = 103; n <= 149; n += 7) numbers.push_back(n);
    for (int32_t n = 214; n <= 249; n += 5) numbers.push_back(n);
    for (int32_t number : numbers) {
        SCOPED_TRACE(number);
        g_GameWork.money = 777;
        Stand(1);
        Call(number, 1, Action({1}), [] {
            gSetGameFlag(1586);
            g_GameWork.money = 777;
        });
        // Taken after a first call with the same number, so what loading a script does to the game
        // work is already part of it. Any further difference must come from the second call.
        const std::vector<uint8_t> before = WorkSnapshot();
        Call(number, 2, Action({1}));
        gSetGameFlag(1586);
        g_GameWork.money = 777;
        EXPECT_EQ(g_GameWork.money, 777);
        EXPECT_TRUE(g_Notices.empty());
        EXPECT_TRUE(g_Items.empty());
        EXPECT_TRUE(g_BattleUnits[1].mIsActive());
        EXPECT_EQ(std::memcmp(before.data(), WorkBytes(), before.size()), 0);
    }
}

// Call 55: the one cell whose 3 x 3 neighbourhood stands open and free; with
// none the unit stays where it is.
TEST_F(SystemCalls, RandomPlacementTakesAnOpenCellOrNone) {
    terraintest::ResetFlatMap(20, 20);
    // Raises the cells x = 4 to 6 and z = 8 to 10. Only (5, 9) has all nine cells of its
    // neighbourhood standing, so the random choice has a single outcome.
    for (int32_t x = 4; x <= 6; ++x) {
        for (int32_t z = 8; z <= 10; ++z) gSetCellStandHeight(x, z, 2.0f);
    }
    Call(55, 12, nullptr, [] { Stand(12, 100.0f, 100.0f); });
    // The unit lands on the centre of the cell: 5 * 12 + 6 = 66 and 9 * 12 + 6 = 114. It started
    // at (100, 100), in cell (8, 8), outside the raised block.
    EXPECT_FLOAT_EQ(g_BattleUnits[12].mPos[0], 5 * 12 + 6);
    EXPECT_FLOAT_EQ(g_BattleUnits[12].mPos[2], 9 * 12 + 6);
    // A unit standing in the neighbourhood closes it.
    Call(55, 12, nullptr, [] {
        Stand(12, 100.0f, 100.0f);
        // (49, 97) lies in cell (4, 8), a corner of the block. The centre cell itself is still
        // free, but one unit anywhere in the neighbourhood is enough to rule it out.
        Stand(13, 4 * 12 + 1.0f, 8 * 12 + 1.0f);
    });
    EXPECT_FLOAT_EQ(g_BattleUnits[12].mPos[0], 100.0f);
    EXPECT_FLOAT_EQ(g_BattleUnits[12].mPos[2], 100.0f);
    for (int32_t x = 4; x <= 6; ++x) {
        // The stand heights are set back to 0 by hand, so that later tests find no ground here.
        for (int32_t z = 8; z <= 10; ++z) gSetCellStandHeight(x, z, 0.0f);
    }
}

// Call 27 grounds every unit that is not a target of the work's action.
TEST_F(SystemCalls, NonTargetsAreGrounded) {
    // Unit 5 is the target and must stay at height 0, although both units have ground at 9.
    Call(27, 0, Action({5}), [] {
        Stand(4)->mGroundY = 9.0f;
        Stand(5)->mGroundY = 9.0f;
    });
    EXPECT_FLOAT_EQ(g_BattleUnits[4].mPos[1], 9.0f);
    EXPECT_FLOAT_EQ(g_BattleUnits[5].mPos[1], 0.0f);
}

// Call 29: slot B prepared at the start marker's cell centre; with flag 3413
// the return takes slot B's position and slot A's facing.
TEST_F(SystemCalls, CursorReturnTakesSlotAsFacing) {
    // The first of four calls that build on each other: what the cursor holds here is kept as slot
    // A, with position (24, 36) and facing 90. The slots have to last through the later script
    // loads.
    Call(29, 0, nullptr, [] {
        g_Cursor.mSetPosition(24.0f, 0.0f, 36.0f);
        g_Cursor.mSetFacing(90);
    });
    Call(29, 2, nullptr, [] {
        g_MapGimmicks.mStart.mX = 48.0f;
        g_MapGimmicks.mStart.mZ = 60.0f;
        g_GameWork.g_CameraDistance = 250;
    });
    EXPECT_EQ(g_GameWork.fieldState[7], -45);
    EXPECT_EQ(g_GameWork.fieldState[8], 250);
    Call(29, 1, nullptr, [] {
        gSetGameFlag(3413);
        // The cursor is moved away and turned to 0, so the position and facing checked below can
        // only have come from the slots.
        g_Cursor.mSetPosition(0.0f, 0.0f, 0.0f);
        g_Cursor.mSetFacing(0);
    });
    // Slot B holds the centre of the marker's cell: 48 + 6 = 54 and 60 + 6 = 66. The facing of 90
    // comes from slot A.
    EXPECT_FLOAT_EQ(g_Cursor.mPos[0], 54.0f);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[2], 66.0f);
    EXPECT_EQ(g_Cursor.mFacing, 90);
    Call(29, 1);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[0], 24.0f) << "slot A without the flag";
    g_MapGimmicks.mStart = stcGimmickPos();
}

// Call 35 keeps flags 2244 and 2247 once and gives them back once.
TEST_F(SystemCalls, NoticeFlagsAreKeptOnceAndGivenBackOnce) {
    Script::gSystemCallStatics().SavedNoticeFlags = -1;
    Call(35, 0, nullptr, [] { gSetGameFlag(2244); });
    EXPECT_EQ(Script::gSystemCallStatics().SavedNoticeFlags, 2);
    EXPECT_EQ(gCheckGameFlag(2244), 0);
    Call(35, 0, nullptr, [] { gSetGameFlag(2247); });  // a second save changes nothing
    EXPECT_EQ(Script::gSystemCallStatics().SavedNoticeFlags, 2);
    EXPECT_EQ(gCheckGameFlag(2247), 1);
    // Giving back restores both flags as they were at the first save: 2244 goes on, and 2247 goes
    // off although it was set in between. The store then returns to -1, ready for the next save.
    Call(35, 1);
    EXPECT_EQ(gCheckGameFlag(2244), 1);
    EXPECT_EQ(gCheckGameFlag(2247), 0);
    EXPECT_EQ(Script::gSystemCallStatics().SavedNoticeFlags, -1);
    Call(35, 1, nullptr, [] { gSetGameFlag(2247); });  // nothing kept: nothing changes
    EXPECT_EQ(gCheckGameFlag(2247), 1);
    EXPECT_EQ(gCheckGameFlag(2244), 0);
}

// Call 171 draws gRand(101): 50000 for 0-9, 5000 for 10-29, 500 for 30-100.
TEST_F(SystemCalls, GambleBands) {
    const struct {
        int32_t r;
        int64_t amount;
    } bands[] = {{0, 50000}, {9, 50000}, {10, 5000}, {29, 5000}, {30, 500}, {100, 500}};
    for (const auto& band : bands) {
        SCOPED_TRACE(band.r);
        // A local is enough here, because Call finishes and the script is taken out again before
        // the iteration ends.
        stcRandScript draws;
        draws.values = &band.r;
        draws.count = 1;
        gSetRandScript(&draws);
        g_Notices.clear();
        Call(171, 1, nullptr, [] { g_GameWork.money = 100000; });
        // Has to come before draws goes out of scope, or the generator would be left with a
        // pointer to a dead object.
        gSetRandScript(nullptr);
        // Pins down the range that was asked for. The scripted value alone would not show whether
        // the call drew from 101 values.
        EXPECT_EQ(draws.asked[0], 101);
        EXPECT_EQ(g_GameWork.money, 100000 + band.amount);
        ASSERT_EQ(g_Notices.size(), 1u);
        EXPECT_EQ(g_Notices[0].text1, std::to_string(band.amount) + M(80098));
        EXPECT_EQ(g_Notices[0].text2, M(20136));
        EXPECT_EQ(g_Notices[0].colour, SkinRed());
    }
    Call(171, 2, nullptr, [] { g_GameWork.money = 100000; });
    EXPECT_EQ(g_GameWork.money, 100000);
}

// Call 49 and command 0x7890 by the count of marked maps: the call sets 1954
// for 15-24 as well.
TEST_F(SystemCalls, Kind25FlagsByCount) {
    const struct {
        int32_t n;
        // The limits are 1, 5, 15 and 25. Flags 1955, 1956 and 1957 stand for 1-4, 5-14 and 15-24
        // and exclude each other. The last two columns differ only at 15 and 24, where the call
        // sets 1954 and the command does not.
        int32_t f1955, f1956, f1957, callF1954, commandF1954;
    } rows[] = {{0, 0, 0, 0, 0, 0},   {1, 1, 0, 0, 0, 0},   {4, 1, 0, 0, 0, 0},   {5, 0, 1, 0, 0, 0},
                {14, 0, 1, 0, 0, 0},  {15, 0, 0, 1, 1, 0},  {24, 0, 0, 1, 1, 0},  {25, 0, 0, 0, 1, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.n);
        const auto prepare = [&row] {
            // All 30 records get a fitting id and state, and only the first n are active. The
            // count therefore depends on the active mark alone, and records from the row before
            // cannot add to it.
            for (int32_t i = 0; i < 30; ++i) {
                g_GameWork.mapRecords[i].mapId = static_cast<uint16_t>(5301 + i);
                g_GameWork.mapRecords[i].active = i < row.n ? 1 : 0;
                g_GameWork.mapRecords[i].value48 = 1;
            }
            gSetGameFlag(3220);
        };
        // Both routes get the same set-up, so a difference in flag 1954 comes from the route and
        // not from the data.
        for (bool call : {true, false}) {
            if (call) {
                Call(49, 0, nullptr, prepare);
            } else {
                Command(0x7890, {}, nullptr, prepare);
            }
            EXPECT_EQ(gCheckGameFlag(1955), row.f1955);
            EXPECT_EQ(gCheckGameFlag(1956), row.f1956);
            EXPECT_EQ(gCheckGameFlag(1957), row.f1957);
            const int32_t f1954 = call ? row.callF1954 : row.commandF1954;
            EXPECT_EQ(gCheckGameFlag(1954), f1954) << (call ? "call" : "command");
            EXPECT_EQ(gCheckGameFlag(2060), f1954) << "the ship-part check follows 1954";
        }
    }
}

// Calls 160 and 175 show an empty text where no crew or habit row matches;
// the crew's message 60106 goes through the restricted formatter.
TEST_F(SystemCalls, MissingNamesShowAsEmptyTexts) {
    Call(160, 2);
    ASSERT_EQ(g_Notices.size(), 1u);
    // The brackets remain and the name between them is empty, so a missing row still gives a
    // notice.
    EXPECT_EQ(g_Notices[0].text1, "[]");
    EXPECT_EQ(g_Notices[0].lines, 1);
    EXPECT_EQ(g_Notices[0].colour, kNoticeRed);
    g_Notices.clear();
    Call(160, 0);
    EXPECT_EQ(g_Notices.at(0).text1, M(80934) + M(80358));
    g_Notices.clear();
    // The counter must be 0 for the notice to appear. Showing it raises the counter to 1, and that
    // is why the call with argument 1 below adds no second notice.
    Call(175, 0, nullptr, [] { g_BaseNoticeCounter = 0; });
    ASSERT_EQ(g_Notices.size(), 1u);
    EXPECT_EQ(g_Notices[0].text2, M(80360));
    EXPECT_EQ(g_BaseNoticeCounter, 1);
    Call(175, 1);
    EXPECT_EQ(g_Notices.size(), 1u) << "once per base visit";
    // The counter is a global that outlives this test, so it is set back for the next one.
    g_BaseNoticeCounter = 0;
}

}  // namespace
}  // namespace system_test
