// The commands of the system and payment groups: the twins of the system
// calls, the facility screens on the task switch, the party snapshot, the
// party, item and payment commands.

#include <cstring>
#include <string>
#include <vector>

#include "anm/anm_file.h"
#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/add/pc/effect_popups.h"
#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/item_world_units.h"
#include "game/rt560e/game/character/unit/weapon_links.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/script/script_work.h"
#include "game/rt560e/game/script/system/system_commands.h"
#include "game/rt560e/game/script/system/system_hooks.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/task/assembly/assembly.h"
#include "game/rt560e/task/basefield/base_field.h"
#include "game/rt560e/task/basefield/base_field_objects.h"
#include "game/rt560e/task/facility/facility_screens.h"
#include "game/rt560e/task/field/field_walk.h"
#include "game/rt560e/task/menu/menu_screens.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/game/script/system/system_world.h"

namespace system_test {
namespace {

// Slot 0 is the entry the item tests look at: it reads as 0 when nothing was put in the bag, and
// as the item's id once a command has filled it.
int32_t FirstBagId() { return g_GameWork.bag[0].itemId; }

using TwinCommands = SystemCommands;

// One row per difference between a system call and its twin command: the
// same set-up through each, and what each must leave.
struct TwinCase {
    // Goes into the failure trace through SCOPED_TRACE, so it should say what separates the two
    // twins.
    const char* name;
    // Number and argument for the system call, paired below with an opcode and operands for the
    // command. The two inputs need not match, since the twins may number the same choice
    // differently.
    int32_t call;
    int64_t argument;
    int32_t opcode;
    std::vector<int64_t> operands;
    // Runs once before the call and again before the command, so it must give the same state both
    // times and keep nothing from its first run. It may be null when the fixture's own state is
    // enough.
    std::function<void()> prepare;
    // Both checks are called without a test for null, so every row has to supply them: an empty
    // std::function throws when it is called.
    std::function<void()> afterCall;
    std::function<void()> afterCommand;
};

// The gamble pair's scripted draw: 30, the band of the smallest gain.
constexpr int32_t kGambleDraw = 30;
// Kept at namespace scope because the set-up and the two checks of the 171 row are separate
// lambdas without captures, and the checks must read the limits that the draws made after the
// set-up were asked for.
stcRandScript g_GambleDraws;

// The kept floor notice on a random floor names the stage, except while
// the player's own crew holds the floor (a survival run or a raid), which
// shows the plain floor text.
TEST_F(TwinCommands, TheFloorNoticeOfTheOwnCrewsFloor) {
    // The value in slot 0 of the floor's pirate ids picks the prefix: 200 stands for the own crew
    // and gives text 80934, while 12 and 0 give the stage name.
    const struct {
        const char* name;
        int16_t slot0;
        bool plain;
    } cases[] = {
        {"the own crew", 200, true},
        {"a drawn pirate crew", 12, false},
        {"no crew", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_Notices.clear();
        Command(0x789c, {1}, nullptr, [&] {
            gSetGameFlag(3431);
            g_RandomFloorInfo.mFloorPirateIds[0] = c.slot0;
        });
        // The stage name is asked for after the command has run, so the expected prefix comes from
        // the same map state that the notice was built from.
        const std::string prefix = c.plain ? M(80934) : std::string(gGetBattleStageName());
        EXPECT_EQ(g_Notices.at(0).text1, prefix + M(80358));
    }
    g_RandomFloorInfo.mFloorPirateIds[0] = 0;
}

TEST_F(TwinCommands, EachDifferenceOfATwinPair) {
    // Two rows need arithmetic. Strength 20 becomes 120 through call 170, while 0x788a with 0 goes
    // the other way: 20 - 100 = -80, which an unsigned byte holds as 176. For the item count, 200
    // fits in 24 bits, but the same byte read as a signed 8-bit operand is 200 - 256 = -56, which
    // is why the command's operand is written that way.
    const std::vector<TwinCase> cases = {
        {"170 raises with 0, 0x788a with non-zero", 170, 0, 0x788a, {0}, [] { g_GameWork.strengthLevel = 20; },
         [] { EXPECT_EQ(g_GameWork.strengthLevel, 120); }, [] { EXPECT_EQ(g_GameWork.strengthLevel, 176); }},
        {"12 stores 0 for 6, 0x7884 stores 6", 12, 6, 0x7884, {6}, nullptr, [] { EXPECT_EQ(g_Bg.mMode, 0); },
         [] { EXPECT_EQ(g_Bg.mMode, 6); }},
        {"14 sets every colour from the map, 0x7880 only the targets", 14, 3, 0x7880, {3},
         [] {
             // The map's corner colours are filled with a non-zero byte and both gradients with
             // zero, so any gradient entry that is no longer zero must have been written by the
             // twin under test.
             g_GameWork.g_MapType = 1;
             std::memset(g_GameWork.currentMap.cornerColours, 40, sizeof g_GameWork.currentMap.cornerColours);
             std::memset(g_Bg.mGradient, 0, sizeof g_Bg.mGradient);
             std::memset(g_Bg.mGradientTarget, 0, sizeof g_Bg.mGradientTarget);
         },
         [] {
             // The call writes the current colour as well as the target, so the new colours show
             // at once. The fade length of 3 is stored all the same.
             EXPECT_NE(g_Bg.mGradient[0][0], 0);
             EXPECT_NE(g_Bg.mGradientTarget[0][0], 0);
             EXPECT_EQ(g_Bg.mFadeFramesLeft, 3);
         },
         [] {
             // Here the current colour is still zero while the target is set, so the change is
             // left to the 3 fade frames.
             EXPECT_EQ(g_Bg.mGradient[0][0], 0);
             EXPECT_NE(g_Bg.mGradientTarget[0][0], 0);
             EXPECT_EQ(g_Bg.mFadeFramesLeft, 3);
         }},
        {"49 sets 1954 for 15, 0x7890 leaves it clear", 49, 0, 0x7890, {},
         [] {
             // Fifteen records with ids 5301 to 5315, each active and with value48 set, make up
             // the full count at which call 49 sets flag 1954. The command sees the same fifteen
             // and must leave the flag clear.
             for (int32_t i = 0; i < 15; ++i) {
                 g_GameWork.mapRecords[i].mapId = static_cast<uint16_t>(5301 + i);
                 g_GameWork.mapRecords[i].active = 1;
                 g_GameWork.mapRecords[i].value48 = 1;
             }
         },
         [] { EXPECT_EQ(gCheckGameFlag(1954), 1); }, [] { EXPECT_EQ(gCheckGameFlag(1954), 0); }},
        {"24 stores 1, 0x7878 the cell-marker setting", 24, 1, 0x7878, {1}, [] { g_CellMarkerSetting = 3; },
         [] { EXPECT_EQ(g_CellMarkerSwitch, 1); }, [] { EXPECT_EQ(g_CellMarkerSwitch, 3); }},
        {"20 stores its argument, 0x787c the complement", 20, 0, 0x787c, {0}, [] { g_FieldLockMask = 5; },
         [] { EXPECT_EQ(g_FieldLockMask, 0); }, [] { EXPECT_EQ(g_FieldLockMask, -1); }},
        {"160 shows messages, 0x789c the kept text after its prefix", 160, 1, 0x789c, {1},
         [] {
             // With the same two flags set, the twins pick different prefixes: 80934 for the call
             // and 80937 for the command. The text after the prefix, 80358, is the same.
             gSetGameFlag(3431);
             gSetGameFlag(4220);
         },
         [] { EXPECT_EQ(g_Notices.at(0).text1, M(80934) + M(80358)); },
         [] { EXPECT_EQ(g_Notices.at(0).text1, M(80937) + M(80358)); }},
        {"175 shows habit names, 0x78a6 messages 50241 and 50188", 175, 0, 0x78a6, {0},
         [] { g_BaseNoticeCounter = 0; }, [] { EXPECT_EQ(g_Notices.at(0).text2, M(80360)); },
         [] { EXPECT_EQ(g_Notices.at(0).text2, M(50241) + M(80360)); }},
        {"177 shows messages 20134.., 0x78ac the kept texts 80347..", 177, 2, 0x78ac, {2}, nullptr,
         [] { EXPECT_EQ(g_Notices.at(0).text1, M(20145)); },
         [] { EXPECT_EQ(g_Notices.at(0).text1, M(80349) + M(80361)); }},
        {"161 shows no notice for 0, 0x7c28 shows one for every value", 161, 0, 0x7c28, {2}, nullptr,
         [] { EXPECT_TRUE(g_Notices.empty()); },
         [] {
             // ASSERT_EQ returns from this lambda alone, not from the test. It guards the indexing
             // below, and the loop still goes on to rebuild the fixture.
             ASSERT_EQ(g_Notices.size(), 1u);
             EXPECT_EQ(g_Notices[0].text1, M(20296));
             EXPECT_EQ(g_Notices[0].text2, "");
         }},
        {"161 shows 20276 for the small fee, 0x7c28 shows 80357", 161, 1, 0x7c28, {0},
         [] { g_GameWork.money = 5000; },
         [] {
             // Both twins take the small fee, 5000 - 1000 = 4000, though the call selects it with
             // 1 and the command with 0. What differs is the second line of the notice.
             EXPECT_EQ(g_GameWork.money, 4000);
             EXPECT_EQ(g_Notices.at(0).text2, M(20276));
         },
         [] {
             EXPECT_EQ(g_GameWork.money, 4000);
             EXPECT_EQ(g_Notices.at(0).text2, M(80357));
         }},
        {"162 does nothing for 4, 0x7c10 shows an empty notice", 162, 4, 0x7c10, {4},
         [] { g_BattleBonusCounter = 6; },
         [] {
             // Step 4 lies outside the known steps 0 to 3. Neither twin may move the counter from
             // 6, so the empty notice is the whole difference.
             EXPECT_TRUE(g_Notices.empty());
             EXPECT_EQ(g_BattleBonusCounter, 6);
         },
         [] {
             ASSERT_EQ(g_Notices.size(), 1u);
             EXPECT_EQ(g_Notices[0].text2, "");
             EXPECT_EQ(g_BattleBonusCounter, 6);
         }},
        {"9 takes a 24-bit count, 0x783e an 8-bit one", 9, 200, 0x783e, {-56}, [] { FillBoth(); },
         [] { EXPECT_EQ(gCheckGameFlag(1586), 1); }, [] { EXPECT_EQ(gCheckGameFlag(1586), 0); }},
        {"159 takes the own ship's slot off the map, 0x7898 only stops drawing its parts", 159, 1, 0x7898, {1},
         [] {
             // Slot, model number and part row are all 1 here, and ship id 100 makes this the own
             // crew's ship. The test for another crew's slot uses id 7 and separate numbers, so
             // the two cases take different paths.
             g_PirateShip.mReset();
             g_PirateShip.mSideModel[1] = 1;
             g_PirateShip.mSideShipId[1] = 100;
             g_PirateShip.mModelActive[1] = 1;
             for (int32_t& used : g_PirateShip.mPartActive[1]) used = 1;
         },
         [] {
             // The twins clear opposite halves of the state: the call drops the model and keeps
             // the parts in use, while the command keeps the model and clears the parts. The ship
             // is a global, so each check resets it when done.
             EXPECT_EQ(g_PirateShip.mModelActive[1], 0);
             EXPECT_EQ(g_PirateShip.mPartActive[1][3], 1);
             g_PirateShip.mReset();
         },
         [] {
             EXPECT_EQ(g_PirateShip.mModelActive[1], 1);
             EXPECT_EQ(g_PirateShip.mPartActive[1][3], 0);
             g_PirateShip.mReset();
         }},
        {"171 draws gRand(101) and shows the gain in red, 0x78aa gRand(100) in blue", 171, 1, 0x78aa, {1},
         [] {
             // A fresh script for each twin: without it, asked[0] would still hold the limit
             // recorded for the call when the command's check reads it.
             g_GambleDraws = stcRandScript{};
             g_GambleDraws.values = &kGambleDraw;
             g_GambleDraws.count = 1;
             gSetRandScript(&g_GambleDraws);
             // Starting from 0 makes the money afterwards equal to the gain itself, which is 500
             // for a draw of 30.
             g_GameWork.money = 0;
         },
         [] {
             // The script is taken out before the checks so that draws made by later rows do not
             // come from it.
             gSetRandScript(nullptr);
             EXPECT_EQ(g_GambleDraws.asked[0], 101);
             EXPECT_EQ(g_GameWork.money, 500);
             EXPECT_EQ(g_Notices.at(0).colour, SkinRed());
         },
         [] {
             gSetRandScript(nullptr);
             EXPECT_EQ(g_GambleDraws.asked[0], 100);
             EXPECT_EQ(g_GameWork.money, 500);
             EXPECT_EQ(g_Notices.at(0).colour, SkinBlue());
         }},
    };
    // Each row runs as two small tests in one body: call, check, rebuild the fixture, command,
    // check, rebuild. The check has to come before TearDown because it reads the state the twin
    // left behind.
    for (const TwinCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is emptied by hand only here. The command's check also reads entry 0, so it
        // relies on the rebuild between the twins to start with no notices.
        g_Notices.clear();
        Call(c.call, c.argument, nullptr, c.prepare);
        c.afterCall();
        TearDown();
        SetUp();
        Command(c.opcode, c.operands, nullptr, c.prepare);
        c.afterCommand();
        // The body must end with the fixture set up, because the test framework calls TearDown
        // once more after it returns.
        TearDown();
        SetUp();
    }
}

// The gamble twins: the command draws gRand(100) and shows the gain in blue;
// call 171 draws gRand(101) and shows it in red.
TEST_F(TwinCommands, GambleDrawsAndColours) {
    // The fixture is not rebuilt between the two passes, so the money adds up: 500 after the call,
    // then 500 more from the command makes the 1000 expected below.
    for (bool call : {true, false}) {
        const int32_t r = 30;
        stcRandScript draws;
        draws.values = &r;
        draws.count = 1;
        gSetRandScript(&draws);
        g_Notices.clear();
        if (call) {
            Call(171, 1);
        } else {
            Command(0x78aa, {1});
        }
        // Must come before the end of this pass: the script and the value it points to are locals
        // and go out of scope with it.
        gSetRandScript(nullptr);
        EXPECT_EQ(draws.asked[0], call ? 101 : 100);
        ASSERT_EQ(g_Notices.size(), 1u);
        EXPECT_EQ(g_Notices[0].colour, call ? SkinRed() : SkinBlue());
        EXPECT_EQ(g_Notices[0].delay, 10);
        EXPECT_EQ(g_GameWork.money, call ? 500 : 1000);
    }
}

// Another crew's ship: call 159 and 0x7898 alike take its model off the map
// and leave its parts in use; a slot outside 0..1 or one whose ship index
// names no model does nothing.
TEST_F(TwinCommands, TakingDownAnotherCrewsSlot) {
    // The slot selects an entry of mSideModel, and that entry is the model number that gets taken
    // down. Either step can be out of range: slots 2 and -1 fail at the first, index 5 at the
    // second.
    const struct {
        const char* name;
        int32_t slot;
        int8_t index;
        bool takenDown;
    } cases[] = {
        {"slot 0 on model 1", 0, 1, true},
        {"slot 2", 2, 1, false},
        {"slot -1", -1, 1, false},
        {"a ship index of no model", 0, 5, false},
    };
    for (const auto& c : cases) {
        for (const bool call : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (call ? " (159)" : " (0x7898)"));
            const auto prepare = [&c] {
                g_PirateShip.mReset();
                g_PirateShip.mSideModel[0] = c.index;
                g_PirateShip.mSideShipId[1] = 7;
                // Both models start active, so the checks can tell the right model going down from
                // the wrong one. With slot 0 on model 1, model 1 must go and model 0 must stay.
                g_PirateShip.mModelActive[0] = g_PirateShip.mModelActive[1] = 1;
                for (int32_t& used : g_PirateShip.mPartActive[0]) used = 1;
            };
            if (call) {
                // A call carries its argument in 24 bits, so slot -1 has to be passed as 0xffffff.
                // The command below takes the signed number as it is.
                Call(159, c.slot & 0xffffff, nullptr, prepare);
            } else {
                Command(0x7898, {c.slot}, nullptr, prepare);
            }
            EXPECT_EQ(g_PirateShip.mModelActive[1], c.takenDown ? 0 : 1);
            EXPECT_EQ(g_PirateShip.mModelActive[0], 1);
            EXPECT_EQ(g_PirateShip.mPartActive[0][0], 1);
            g_PirateShip.mReset();
        }
    }
}

// The units' icon markers: 0x7870 shows animation n of file 9004 on the
// marker of an active unit that has one and keeps n as its icon; 0 stops
// and hides it. 0x78d0 shows or hides the markers that hold file 9004.
TEST_F(TwinCommands, IconMarkersShowTheirIconAndHide) {
    // A minimal animation file, built in memory under the icon markers' file number. Its second
    // animation entry carries the number 3, which the commands below ask for.
    fixtures::AnmRecordDesc r;
    r.id = Script::SystemHandlers::kIconMarkerFile;
    r.anims = {{0, 0}, {3, 0}};
    fixtures::AnmKeyDesc key;
    key.control = 1;
    r.keys = {key};
    r.headers = {{0, 0, 0, 1}};
    r.sprites = {{}};
    r.transforms = {{}};
    const std::vector<uint8_t> packed = fixtures::MakeAnmLzs(fixtures::MakeAnmFile({r}));
    // The last of the file tables takes the image. It is cleared again at the end of the test, so
    // the file does not stay loaded for others.
    clsAnimeFileTable& table = g_AnimeFileTables[kAnmFileTableCount - 1];
    ASSERT_TRUE(table.mLoadLzsImage(packed.data(), packed.size()));
    // The play pools, as the presentation start-up makes them.
    anmInitTweenPool();
    ASSERT_TRUE(g_AnmTableControl.mInit());
    clsAnimPlayManager* marker = anmCreatePlayManager();
    ASSERT_NE(marker, nullptr);
    clsCharacter& unit = g_BattleUnits[7];
    // Passed as the set-up of each command that expects a usable marker, so unit 7 is active and
    // holds it again after the cases that take either away.
    const auto give = [&unit, marker] {
        unit.mActive = 1;
        unit.mIconPlayer = marker;
    };

    Command(0x7870, {7, 3}, nullptr, give);
    EXPECT_EQ(unit.mIconByte, 3);
    EXPECT_EQ(marker->entryId, Script::SystemHandlers::kIconMarkerFile);
    EXPECT_EQ(marker->animId, 3);
    EXPECT_TRUE(marker->mIsVisible());

    // Hiding by 0x78d0 is followed by showing without a new 0x7870, so the marker must keep its
    // animation while hidden. An icon of 0 goes further and also drops the item.
    Command(0x78d0, {0}, nullptr, give);
    EXPECT_FALSE(marker->mIsVisible());
    Command(0x78d0, {1}, nullptr, give);
    EXPECT_TRUE(marker->mIsVisible());
    // A marker holding another file is left as it is.
    marker->entryId = 500;
    // The marker was visible before this command and holds file 500 now, so a hide that ignored
    // the file number would show up here.
    Command(0x78d0, {0}, nullptr, give);
    EXPECT_TRUE(marker->mIsVisible());
    // The icon file is put back before the stop below, so that step starts from a marker that
    // really holds an icon.
    marker->entryId = static_cast<int16_t>(Script::SystemHandlers::kIconMarkerFile);

    Command(0x7870, {7, 0}, nullptr, give);
    EXPECT_EQ(unit.mIconByte, 0);
    EXPECT_FALSE(marker->mIsVisible());
    // No item left means the animation was stopped, not just made invisible.
    EXPECT_EQ(marker->item, nullptr);

    // An inactive unit and a unit without a marker take no icon.
    Command(0x7870, {7, 3}, nullptr, [&unit, marker] {
        // One condition is broken at a time: first an inactive unit with a marker, then an active
        // unit without one. The icon byte is 0 from the stop above, so a wrongly accepted 3 would
        // be seen.
        unit.mActive = 0;
        unit.mIconPlayer = marker;
    });
    EXPECT_EQ(unit.mIconByte, 0);
    EXPECT_EQ(marker->item, nullptr);
    Command(0x7870, {7, 3}, nullptr, [&unit] {
        unit.mActive = 1;
        unit.mIconPlayer = nullptr;
    });
    EXPECT_EQ(unit.mIconByte, 0);

    // The units are globals, so the pointer is cleared before the marker is released; otherwise
    // unit 7 would keep a pointer to a released manager. The file table goes last, after
    // everything that plays from it.
    unit.mIconPlayer = nullptr;
    anmReleasePlayManager(marker);
    g_AnmTableControl.mReleaseAll();
    table.mClear();
}

// 0x788a then call 170 with the same argument brings the difficulty back.
TEST_F(TwinCommands, HardModeAndItsCallUndoEachOther) {
    // A non-zero argument raises the strength here and lowers it in call 170. With the step of 100
    // seen in the twin table, 3 goes to 103 and back to 3.
    Command(0x788a, {1}, nullptr, [] { g_GameWork.strengthLevel = 3; });
    Call(170, 1);
    EXPECT_EQ(g_GameWork.strengthLevel, 3);
}

// The floor notice of a floor whose stage has a name: the name of the map the
// battle set-up made current is the notice's prefix (at most 62 bytes of it).
TEST_F(TwinCommands, TheFloorNoticeNamesTheCurrentStage) {
    // The 64-byte name fills its record with no terminator, so the reader must stop at its own
    // limit. It shows 62 bytes, and the kept text follows straight after them.
    const struct {
        const char* name;
        std::string stored;
        std::string shown;
    } cases[] = {
        {"a short name", "Ember Vault", "Ember Vault"},
        {"a name filling the record", std::string(64, 'n'), std::string(62, 'n')},
        {"no name", "", ""},
    };
    for (const auto& c : cases) {
        g_Notices.clear();
        Command(0x789c, {1}, nullptr, [&c] {
            gSetGameFlag(3431);
            // This second flag is what sets the case apart from the plain floor notice, where 3431
            // is set without it.
            gSetGameFlag(3430);
            // The record is zeroed before the copy because the copy brings no terminator: a short
            // name needs the zero bytes behind it to end.
            std::memset(g_GameWork.currentMap.bytes58, 0, sizeof g_GameWork.currentMap.bytes58);
            std::memcpy(g_GameWork.currentMap.bytes58, c.stored.data(), c.stored.size());
        });
        ASSERT_EQ(g_Notices.size(), 1u) << c.name;
        EXPECT_EQ(g_Notices[0].text1, c.shown + M(80358)) << c.name;
        // Rebuilding here drops the two flags and the stored name before the next case.
        TearDown();
        SetUp();
    }
}

// Gives every task id from 1 up an empty entry, so that a facility command can have its request
// accepted and recorded without a real screen behind it. Id 0 is left out on purpose: it stands
// for no task, and a request for it must change nothing.
class FacilityCommands : public SystemCommands {
protected:
    void SetUp() override {
        SystemCommands::SetUp();
        gResetTasks();
        for (int32_t id = 1; id < kTaskTableSize; ++id) RegisterTask(id, [](int32_t) {});
    }
    // The stub tasks are dropped before the base fixture is taken down, so they do not reach tests
    // that use other fixtures.
    void TearDown() override {
        gResetTasks();
        SystemCommands::TearDown();
    }
};

// Every type of the facility table asks for its task; a type the table does
// not hold asks for task 0.
TEST_F(FacilityCommands, EachTypeRequestsItsTask) {
    // Several types may share a task, as 20, 22 and 23 share 14, so the table cannot be read
    // backwards. The last two rows, 21 and -1, are not in the facility table and map to 0.
    const struct {
        int32_t type;
        int32_t task;
    } rows[] = {{10, 6},   {12, 6},   {20, 14},  {22, 14},  {23, 14},  {30, 10},  {32, 10},   {52, 9},
                {55, 7},   {60, 15},  {70, 11},  {80, 12},  {100, 4},  {110, 23}, {120, 13},  {130, 37},
                {140, 38}, {150, 39}, {160, 41}, {170, 16}, {180, 25}, {190, 42}, {200, 43},  {210, 44},
                {220, 45}, {230, 46}, {240, 47}, {250, 48}, {260, 40}, {281, 50}, {280, 51},  {290, 52},
                {300, 53}, {310, 54}, {320, 58}, {1000, 56}, {1500, 57}, {2000, 26}, {21, 0},  {-1, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        Command(0x7800, {row.type});
        EXPECT_EQ(FacilityTaskId(row.type), row.task);
        // Task 0 has no entry: the request changes nothing.
        EXPECT_EQ(gGetPendingTaskId(), row.task == 0 ? -1 : row.task);
        // The reset clears the pending request, so a row that expects -1 cannot see the previous
        // row's task. It also removes the registrations, which is why they are made again at once.
        gResetTasks();
        for (int32_t id = 1; id < kTaskTableSize; ++id) RegisterTask(id, [](int32_t) {});
    }
}

// A type whose task is not registered (the save screens before they are
// built) is not entered: no request, and none of its preparations run.
TEST_F(FacilityCommands, ATypeWithoutItsTaskIsNotEntered) {
    for (int32_t type : {52, 110, 180}) {
        SCOPED_TRACE(type);
        // Undoes the registrations made by SetUp, which is the whole condition under test.
        gResetTasks();
        // 7 is a marker value. Entering type 52 would set the mode to 0, so a 7 that survives
        // shows that the preparations were skipped along with the request.
        gSetAssemblySessionEntryMode(7);
        Command(0x7800, {type});
        EXPECT_EQ(gGetPendingTaskId(), -1);
        EXPECT_EQ(g_AssemblySessionEntryMode, 7);
    }
    gSetAssemblySessionEntryMode(0);
}

// Type 2000 yields: the next command runs one frame later.
TEST_F(FacilityCommands, Type2000WaitsAFrame) {
    // The fee test 0x7c20 serves as a witness: with no money it sets flag 2308, so the flag tells
    // whether the script has got past the facility command. It must be clear in the first frame
    // and set after one more.
    ScriptAssembler a;
    a.Op(0x7800, {Imm(2000)}).Op(0x7c20);
    Run(a, nullptr, [] { g_GameWork.money = 0; });
    EXPECT_EQ(gCheckGameFlag(2308), 0);
    script_test::StepFrame();
    EXPECT_EQ(gCheckGameFlag(2308), 1);
}

// The entry preparations by type.
TEST_F(FacilityCommands, PreparationsByType) {
    // Both values start as the opposite of what type 52 must leave, so the checks cannot pass on a
    // default.
    Command(0x7800, {52}, nullptr, [] {
        gAssemblyKeepState(0);
        gSetAssemblySessionEntryMode(4);
    });
    EXPECT_EQ(gAssemblyGetKeepState(), 1) << "the menu kept as the vote left it";
    EXPECT_EQ(g_AssemblySessionEntryMode, 0) << "a fresh hall";
    // The keep state is a global that the fixture does not own, so it is put back by hand before
    // the next type is tried.
    gAssemblyKeepState(0);
    Command(0x7800, {30}, nullptr, [] { gGetDungeonListState()->mMode = 3; });
    EXPECT_EQ(gGetDungeonListState()->mMode, 0);
}

// Leaving the base field for a facility takes the base's scene down, unless
// flag 2319 asks to keep it for the way back; type 52 takes it down from any
// screen.
TEST_F(FacilityCommands, LeavingTheBaseTakesItsSceneDownUnlessFlag2319KeepsIt) {
    // The third and fourth cases differ in type alone: from the title screen, type 70 leaves the
    // scene standing and type 52 takes it down.
    const struct {
        int32_t from;
        int32_t type;
        bool keep;
        bool down;
    } cases[] = {{TASK_BASE_FIELD, 70, false, true},
                 {TASK_BASE_FIELD, 70, true, false},
                 {TASK_TITLE, 70, false, false},
                 {TASK_TITLE, 52, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " type " << c.type << " keep " << c.keep);
        Command(0x7800, {c.type}, nullptr, [&c] {
            ChangeTask(c.from);
            // Flag 2319 is set or cleared outright in each case, because the one that keeps the
            // scene would otherwise leave it set for those after it.
            if (c.keep) gSetGameFlag(2319); else gClearGameFlag(2319);
            // The scene's active mark and the raised ground are two separate globals. Both are set
            // so that a take-down that reaches just one of them fails.
            g_BaseField.active = 1;
            g_PieceGroundRaise = 1;
        });
        EXPECT_EQ(g_BaseField.active, c.down ? 0 : 1);
        EXPECT_EQ(g_PieceGroundRaise, c.down ? 0 : 1);
    }
    g_BaseField.active = 0;
    g_PieceGroundRaise = 0;
    gClearGameFlag(2319);
}

// The torture room command pushes its entry mode over the base's current
// mode; the end of the world-map tutorial brings the base back to the walk
// with an empty mode stack.
TEST_F(FacilityCommands, TheBaseModeCommandsPushTheTortureRoomAndReturnToTheWalk) {
    // The mode below the top of the stack is the one that was current before the push, so peeking
    // one level down must give the command menu again.
    Command(0x788e, {}, nullptr, [] {
        gSetBaseFieldMode(kBaseModeCommandMenu);
    });
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeTortureEntry);
    EXPECT_EQ(gPeekBaseFieldMode(1), kBaseModeCommandMenu);
    // The field is brought back to its walk whole: the layout's cursor mark
    // goes, the leader unit is released and the avatar is the leader again,
    // with eight-way direction input back.
    const int32_t savedDirection = gGetDirectionInputMode();
    // Builds every piece of state the return must undo, each with a value other than the one
    // expected afterwards: a pushed mode, a cursor mark, direction mode 2, unit 5 as leader and a
    // full-size cursor. Missing one of these in the command leaves one check failing.
    Command(0x78af, {}, nullptr, [] {
        gPushBaseFieldMode(kBaseModeOptions);
        gSetLayoutCursorMark(&g_BaseFieldObjects, 1);
        gSetDirectionInputMode(2);
        g_BattleUnits[5].mActive = 1;
        g_LeaderUnit = 5;
        g_Cursor.mAppearance = 0;
        g_Cursor.mDisplayScale[0] = g_Cursor.mDisplayScale[1] = 1.0f;
    });
    EXPECT_EQ(gGetBaseFieldMode(), kBaseModeWalk);
    EXPECT_EQ(g_BaseFieldModeDepth, 0);
    EXPECT_EQ(g_LeaderUnit, -1);
    EXPECT_FALSE(g_BattleUnits[5].mIsActive()) << "the leader unit is released";
    EXPECT_EQ(g_BaseFieldObjects.cursorMark, 0);
    EXPECT_EQ(gGetDirectionInputMode(), 1);
    EXPECT_EQ(g_Cursor.mAppearance, 2) << "the avatar is the leader again";
    EXPECT_FLOAT_EQ(g_Cursor.mDisplayScale[0], 0.85f);
    EXPECT_FLOAT_EQ(g_Cursor.mDisplayScale[1], 0.85f);
    g_BattleUnits[5].mActive = 0;
    // The cursor, the direction mode and the base mode are globals and are put back by hand. The
    // display scale is set on its own after the reset.
    g_Cursor.mReset();
    g_Cursor.mDisplayScale[0] = g_Cursor.mDisplayScale[1] = 1.0f;
    gSetDirectionInputMode(savedDirection);
    gSetBaseFieldMode(kBaseModeWalk);
}

using PartyCommands = SystemCommands;

// The party snapshot: saved, the party changed, restored.
TEST_F(PartyCommands, TheSnapshotRoundTrips) {
    // One value from the roster and one from the bag are enough to show that the snapshot covers
    // both.
    g_GameWork.rosterCount = 1;
    g_GameWork.roster[0].hp = 77;
    g_GameWork.bag[0].itemId = 1851;
    Command(0x7840, {});
    // Both values are changed between the two commands, so reading them back as 77 and 1851 can
    // only come from the restore.
    g_GameWork.roster[0].hp = 1;
    g_GameWork.bag[0].itemId = 0;
    Command(0x7842, {});
    EXPECT_EQ(g_GameWork.roster[0].hp, 77);
    EXPECT_EQ(FirstBagId(), 1851);
}

TEST_F(PartyCommands, PayTestsTheMoneyFirst) {
    // One short of the price: 499 against 500 sets flag 0, the sign of refusal, and leaves the
    // money untouched.
    Command(0x7830, {-500}, nullptr, [] { g_GameWork.money = 499; });
    EXPECT_EQ(gCheckGameFlag(0), 1);
    EXPECT_EQ(g_GameWork.money, 499);
    // The exact price is accepted. Flag 0 is set beforehand to show that a successful payment
    // clears it instead of just leaving it alone.
    Command(0x7830, {-500}, nullptr, [] {
        g_GameWork.money = 500;
        gSetGameFlag(0);
    });
    EXPECT_EQ(gCheckGameFlag(0), 0);
    EXPECT_EQ(g_GameWork.money, 0);
    // The money is already 0 here, so the change of -5 must stop at 0 and not go negative.
    Command(0x7834, {-5});
    EXPECT_EQ(g_GameWork.money, 0);
}

// The quality operand: q + 1000 from 0, the complement below.
TEST_F(PartyCommands, QuietItemQuality) {
    // In the lower range the complement gives the quality: ~(-1) = 0 and ~(-3) = 2. From 0 upwards
    // the operand is a fixed quality, so 5 is handled as 1005 and stored as 5.
    const struct {
        int32_t q;
        int32_t rarity;
    } rows[] = {{-1, 0}, {0, 0}, {5, 5}, {-3, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.q);
        Command(0x7838, {1851, row.q});
        EXPECT_EQ(FirstBagId(), 1851);
        // The stored rarity is compared for the fixed qualities. For a negative operand the test
        // asks just that the item was made and placed.
        if (row.q >= 0) {
            EXPECT_EQ(g_GameWork.bag[0].rarity, row.rarity);
        }
        // Flag 2 reports failure, and the empty popup list shows that this command works without a
        // message, unlike 0x783c below.
        EXPECT_EQ(gCheckGameFlag(2), 0);
        EXPECT_TRUE(g_Items.empty());
        // A fresh world empties the bag, so the next row's item lands in slot 0 again.
        TearDown();
        SetUp();
    }
    Command(0x7838, {777, 0});
    EXPECT_EQ(gCheckGameFlag(2), 1) << "no row: creation fails";
    Command(0x7838, {1851, 0}, nullptr, [] { FillBoth(); });
    EXPECT_EQ(gCheckGameFlag(2), 1) << "no room";
}

// 0x783c inserts nothing and shows nothing for an item that cannot be made.
TEST_F(PartyCommands, GiveItemNeedsAnItem) {
    // Item 777 has no row in the test database, so nothing can be created and the bag slot must
    // read 0.
    Command(0x783c, {777, 0, 0});
    EXPECT_EQ(FirstBagId(), 0);
    EXPECT_TRUE(g_Items.empty());
    Command(0x783c, {1852, 0, 0});
    EXPECT_EQ(FirstBagId(), 1852);
    ASSERT_EQ(g_Items.size(), 1u);
    EXPECT_EQ(g_Items[0].text, M(10261));
    EXPECT_EQ(g_Items[0].y, 164);
    g_Items.clear();
    // The item can be made here, but there is nowhere to put it. A popup is still shown, with text
    // 50163 in place of 10261, so this differs from the silent case above.
    Command(0x783c, {1852, 0, 0}, nullptr, [] { FillBoth(); });
    ASSERT_EQ(g_Items.size(), 1u);
    EXPECT_EQ(g_Items[0].text, M(50163));
}

TEST_F(PartyCommands, ClassStatStaysInItsRange) {
    // The command's stat number counts from entry 8 of the stat array: stat 2 is stat[10], which
    // starts each command at 10.
    const auto prepare = [] {
        g_GameWork.rosterCount = 1;
        g_GameWork.roster[0].classId = 300;
        g_GameWork.roster[0].stat[8 + 2] = 10;
    };
    // 10 - 50 would be -40, so the value stops at 0.
    Command(0x78bc, {300, 2, -50}, nullptr, prepare);
    EXPECT_EQ(g_GameWork.roster[0].stat[10], 0);
    // 2000000000 + 10 still fits in 32 bits, so the sum itself is valid and the cap of 99999999
    // decides the result.
    Command(0x78bc, {300, 2, 2000000000}, nullptr, prepare);
    EXPECT_EQ(g_GameWork.roster[0].stat[10], 99999999);
    Command(0x78bc, {300, 8, 5}, nullptr, prepare);
    EXPECT_EQ(g_GameWork.roster[0].stat[10], 10) << "stat 8 does nothing";
    // Passive slot 6 is out of range, so 44 must not turn up in any slot. Slot 5 is accepted by
    // the command that follows.
    Command(0x78bb, {300, 6, 44}, nullptr, prepare);
    for (uint16_t id : g_GameWork.roster[0].equippedPassive) EXPECT_NE(id, 44);
    Command(0x78bb, {300, 5, 44}, nullptr, prepare);
    EXPECT_EQ(g_GameWork.roster[0].equippedPassive[5], 44);
}

// 0x7858 and 0x785c name battle units 0-161 only.
// The field's return stack is the base field's mode stack: 0x788e saves the
// current mode and makes the torture entry (220) current; the world-map
// tutorial's end (0x78af) empties the stack back to the walk mode.
TEST_F(PartyCommands, TheFieldReturnStackIsTheBaseFieldsModeStack) {
    // Mode 50 is current, so it moves one level down when 220 is pushed on top.
    Command(0x788e, {}, nullptr, [] { gSetBaseFieldMode(50); });
    EXPECT_EQ(gGetBaseFieldMode(), 220);
    EXPECT_EQ(gPeekBaseFieldMode(1), 50);
    const int32_t savedDirection = gGetDirectionInputMode();
    // Direction mode 0 and cursor appearance 0 both differ from the walk state's 1 and 2, so the
    // checks below see a real change.
    Command(0x78af, {}, nullptr, [] {
        gSetDirectionInputMode(0);
        g_Cursor.mAppearance = 0;
    });
    EXPECT_EQ(gGetBaseFieldMode(), 0);
    EXPECT_EQ(gPeekBaseFieldMode(1), 0) << "nothing is saved any more";
    EXPECT_EQ(gGetDirectionInputMode(), 1) << "the field's walk state is back too";
    EXPECT_EQ(g_Cursor.mAppearance, 2);
    g_Cursor.mReset();
    g_Cursor.mDisplayScale[0] = g_Cursor.mDisplayScale[1] = 1.0f;
    gSetDirectionInputMode(savedDirection);
    gSetBaseFieldMode(0);
}

TEST_F(PartyCommands, UnitIndexesAreBounded) {
    // 161 is the highest valid index, so these two commands must write to the last unit.
    Command(0x7858, {161, 0x123456, 2});
    EXPECT_EQ(g_BattleUnits[161].mTalkScript, 0x123456u);
    EXPECT_EQ(g_BattleUnits[161].mTalkMode, 2);
    Command(0x785c, {161, -9});
    EXPECT_EQ(g_UnitFieldWalkValues[161], -9);
    // One past the end, one below the start, and the largest 16-bit value. Each sends 5, so a
    // stray write to unit 161's script would replace 0x123456.
    for (int64_t index : {162, -1, 32767}) {
        Command(0x7858, {index, 5, 1});
        Command(0x785c, {index, 5});
    }
    EXPECT_EQ(g_BattleUnits[161].mTalkScript, 0x123456u);
    g_UnitFieldWalkValues[161] = 0;
}

// Supplies the character table that the join command looks classes up in, with three classes: 60,
// 2010 and 2020. The table is global and borrows its rows from this fixture, so it must be emptied
// before the fixture is destroyed.
class JoinCommands : public SystemCommands {
protected:
    void SetUp() override {
        SystemCommands::SetUp();
        std::vector<fixtures::RowBytes> rows;
        for (uint16_t id : {60, 2010, 2020}) rows.push_back(fixtures::ClassRow(id));
        mClassMember = fixtures::MakePlainMember(rows);
        g_CharacterDat.mCount = static_cast<int32_t>(rows.size());
        // The rows start 4 bytes into the built member, after its head. The table keeps a bare
        // pointer into the vector, so the vector must not be resized after this.
        g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(mClassMember.data() + 4);
        // Leaves room for the deployable count to rise, as the first join test expects it to go
        // from 2 to 3.
        g_DeployLimit = 10;
    }
    void TearDown() override {
        g_CharacterDat.mCount = 0;
        g_CharacterDat.mRows = nullptr;
        SystemCommands::TearDown();
    }
    // Owns the bytes behind g_CharacterDat.mRows. It is a member and not a local of SetUp because
    // the rows have to live as long as the test body.
    std::vector<uint8_t> mClassMember;
};

TEST_F(JoinCommands, JoinMakesACharacterAndTakesTheSnapshot) {
    Command(0x7850, {2010, 4}, nullptr, [] { gSetDeployableCount(2); });
    EXPECT_EQ(g_GameWork.rosterCount, 1);
    EXPECT_EQ(g_GameWork.roster[0].classId, 2010);
    EXPECT_EQ(gGetDeployableCount(), 3);
    // The snapshot is read without running 0x7840, so the join itself must have taken it.
    EXPECT_EQ(gGetPartySnapshot()->mRoster[0].classId, 2010);
    // A class already among the active members makes a second character.
    Command(0x7850, {2010, 4});
    EXPECT_EQ(g_GameWork.rosterCount, 2);
}

TEST_F(JoinCommands, AFullRosterSetsFlag3) {
    // Active members fill the roster from the front and departed ones sit at its tail. 62 + 2 = 64
    // uses up every slot, so the join has to be refused with flag 3.
    Command(0x7850, {2010, 4}, nullptr, [] {
        g_GameWork.rosterCount = 62;
        g_GameWork.tailGuestCount = 2;
    });
    EXPECT_EQ(gCheckGameFlag(3), 1);
    EXPECT_EQ(g_GameWork.rosterCount, 62);
}

// A class among the departed members and in the reserve brings back the
// departed one.
TEST_F(JoinCommands, TheDepartedMemberComesBackFirst) {
    // The departed members occupy slots 62 and 63, and the reserve has its own record of class
    // 2020 at its end, counted by words3276226[0]. The character numbers 501, 502 and 503 tell the
    // three records apart, so the checks can show which one was touched.
    Command(0x7850, {2020, 1}, nullptr, [] {
        g_GameWork.rosterCount = 1;
        g_GameWork.roster[0].classId = 2010;
        g_GameWork.tailGuestCount = 2;
        g_GameWork.roster[62].classId = 2020;
        g_GameWork.roster[62].charaNumber = 501;
        g_GameWork.roster[63].classId = 60;
        g_GameWork.roster[63].charaNumber = 503;
        g_GameWork.words3276226[0] = 1;
        g_GameWork.charas2[63].classId = 2020;
        g_GameWork.charas2[63].charaNumber = 502;
    });
    EXPECT_EQ(g_GameWork.rosterCount, 2);
    EXPECT_EQ(g_GameWork.roster[1].classId, 2020);
    EXPECT_EQ(g_GameWork.tailGuestCount, 1) << "the departed member came back";
    EXPECT_EQ(g_GameWork.roster[63].classId, 60) << "the other departed member stays";
    EXPECT_EQ(g_GameWork.charas2Count, 0);
    EXPECT_EQ(g_GameWork.words3276226[0], 1);
    EXPECT_EQ(g_GameWork.charas2[63].charaNumber, 502) << "the reserve record stays";
}

// A negative class key sends away the active member and a guest of the class.
TEST_F(JoinCommands, LeavingTakesTheMemberAndTheGuest) {
    // The key -60 means class 60 is to leave. The active member moves to the departed end, so the
    // roster count falls from 2 to 1 and the tail count rises to 1, while the guest of the same
    // class is simply removed.
    Command(0x7850, {-60, 0}, nullptr, [] {
        g_GameWork.rosterCount = 2;
        g_GameWork.roster[0].classId = 2010;
        g_GameWork.roster[1].classId = 60;
        g_GameWork.charas2Count = 1;
        g_GameWork.charas2[0].classId = 60;
    });
    EXPECT_EQ(g_GameWork.rosterCount, 1);
    EXPECT_EQ(g_GameWork.tailGuestCount, 1);
    EXPECT_EQ(g_GameWork.charas2Count, 0);
}

using PaymentCommands = SystemCommands;

TEST_F(PaymentCommands, FeeTests) {
    // The rows sit on both sides of the two prices. 999 is too little for the 1000 fee; 1000
    // covers that one exactly; 99999 still fails the 100000 fee and 100000 meets it. A flag of 1
    // means the money is short.
    const struct {
        int64_t money;
        int32_t f2308, f2309;
    } rows[] = {{999, 1, 1}, {1000, 0, 1}, {99999, 0, 1}, {100000, 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.money);
        Command(0x7c20, {}, nullptr, [&row] {
            g_GameWork.money = row.money;
            // Both flags are set beforehand, so a 0 in the table proves that the command clears a
            // flag when the money is enough.
            gSetGameFlag(2308);
            gSetGameFlag(2309);
        });
        EXPECT_EQ(gCheckGameFlag(2308), row.f2308);
        EXPECT_EQ(gCheckGameFlag(2309), row.f2309);
    }
}

TEST_F(PaymentCommands, FeesAreTakenEvenWhenShort) {
    // The small fee is 1000 and just 300 is there, so the payment takes everything and stops at 0.
    // Flag 3315 is set as for a full payment.
    Command(0x7c28, {0}, nullptr, [] { g_GameWork.money = 300; });
    EXPECT_EQ(g_GameWork.money, 0);
    EXPECT_EQ(gCheckGameFlag(3315), 1);
    ASSERT_EQ(g_Notices.size(), 1u);
    EXPECT_EQ(g_Notices[0].colour, kNoticeBlue);
    EXPECT_EQ(g_Notices[0].frames, 150);
    g_Notices.clear();
    // Operand 1 is the large fee: 250000 - 100000 = 150000, recorded in flag 3316.
    Command(0x7c28, {1}, nullptr, [] { g_GameWork.money = 250000; });
    EXPECT_EQ(g_GameWork.money, 150000);
    EXPECT_EQ(gCheckGameFlag(3316), 1);
    EXPECT_EQ(g_Notices.at(0).text2, M(20276));
    // For call 161, argument 1 is the small fee, so 10 is wiped out by a charge of 1000 and the
    // result is 0, not negative.
    Call(161, 1, nullptr, [] { g_GameWork.money = 10; });
    EXPECT_EQ(g_GameWork.money, 0);
}

TEST_F(PaymentCommands, BonusCounterSteps) {
    // Step 0 adds 5 and step 1 adds 3, while step 3 takes 5 off: 9 becomes 4, but 4 stops at 0 and
    // not -1. The falling steps 2 and 3 are shown in red, the rising ones in blue.
    const struct {
        int32_t step;
        int32_t before, after;
        uint32_t line2;
        bool red;
    } rows[] = {{0, 1000, 1005, 20349, false}, {1, 0, 3, 20341, false}, {2, 1, 0, 20263, true},
                {3, 4, 0, 20348, true},       {3, 9, 4, 20348, true}};
    // For steps 0 to 3 the command and the call must agree in every value, so one table serves
    // both. They part at step 4, which the twin table covers.
    for (bool call : {false, true}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.step);
            g_Notices.clear();
            g_BattleBonusCounter = row.before;
            if (call) {
                Call(162, row.step);
            } else {
                Command(0x7c10, {row.step});
            }
            EXPECT_EQ(g_BattleBonusCounter, row.after);
            ASSERT_EQ(g_Notices.size(), 1u);
            EXPECT_EQ(g_Notices[0].text1, M(20026));
            EXPECT_EQ(g_Notices[0].text2, M(row.line2));
            EXPECT_EQ(g_Notices[0].colour, row.red ? kNoticeRed : kNoticeBlue);
        }
    }
    g_BattleBonusCounter = 0;
}

TEST_F(PaymentCommands, TheNothingCommandsDecodeAndGoOn) {
    ScriptAssembler a;
    // Two of these carry an operand, which has to be consumed even though it has no effect;
    // otherwise the reader would take it for the next opcode. The fee test at the end sets flag
    // 2308 only if the script is still in step when it gets there.
    a.Op(0x7c00, {Imm(5)}).Op(0x7c40).Op(0x7c48).Op(0x7c4b).Op(0x78ad).Op(0x78b4, {Imm(9)}).Op(0x7c20);
    Run(a, nullptr, [] { g_GameWork.money = 0; });
    EXPECT_EQ(gCheckGameFlag(2308), 1);
}

using ScreenCommands = SystemCommands;

TEST_F(ScreenCommands, TrophyNumbers) {
    // The hook is a plain function pointer, so the lambda put into it cannot capture. A static
    // list is the way to reach it, and it is cleared in case the test runs more than once in a
    // process.
    static std::vector<int32_t> unlocked;
    unlocked.clear();
    void (*saved)(int32_t) = g_AchievementHook;
    g_AchievementHook = [](int32_t n) { unlocked.push_back(n); };
    // Eight numbers go in and five unlocks come out, in order, so three of the numbers must be
    // ignored without calling the hook.
    for (int64_t n : {1, 2, 11, 12, 29, 30, 0, -1}) Command(0x7892, {n});
    // Put back before the comparison, so the hook is restored whatever the result.
    g_AchievementHook = saved;
    EXPECT_EQ(unlocked, (std::vector<int32_t>{19, 9, 18, 20, 37}));
}

TEST_F(ScreenCommands, FacilityNoticeLines) {
    // Numbers without a line of their own show the common text 80361 alone, whereas 2 in the twin
    // table puts 80349 in front of it.
    for (int64_t n : {9, -1}) {
        g_Notices.clear();
        Command(0x78ac, {n});
        ASSERT_EQ(g_Notices.size(), 1u);
        EXPECT_EQ(g_Notices[0].text1, M(80361));
    }
}

// The notice buffers hold 128 bytes: a longer text is cut, never overrun.
TEST_F(ScreenCommands, NoticesAreCutToTheirBuffers) {
    Command(0x78a6, {1}, nullptr, [] {
        g_BaseNoticeCounter = 0;
        // Static, like the file built from it, so the bytes handed to the text loader are still
        // there after this lambda returns.
        static std::string longText(300, 'x');
        static std::vector<uint8_t> file;
        file = fixtures::MakeGameStringFile({{50188, 0, longText}});
        gLoadGameText(file.data(), file.size());
    });
    ASSERT_EQ(g_Notices.size(), 1u);
    // The name part is cut to 126 bytes, one byte of the kept text follows, and 127 bytes plus the
    // terminator fill the buffer of 128.
    EXPECT_EQ(g_Notices[0].text1.size(), 127u) << "126 of the name, the rest of the kept text";
    EXPECT_EQ(g_Notices[0].text1.substr(0, 127), std::string(126, 'x') + "m");
    g_BaseNoticeCounter = 0;
}

// A notice part and a name cut at their limits step back before a character
// the cut would split: the kept text never ends in half of one.
TEST_F(ScreenCommands, TextsAreCutBetweenCharacters) {
    // One character of two bytes in UTF-8. It is static so that the lambdas below can use it
    // without a capture.
    static const std::string kTwoByte = "\xc3\xa9";
    static std::vector<uint8_t> file;
    // 0x78a6 with 1: the part of text 50188 keeps at most 126 bytes.
    Command(0x78a6, {1}, nullptr, [] {
        g_BaseNoticeCounter = 0;
        // The two-byte character covers bytes 125 and 126, counted from 0, while the limit of 126
        // keeps bytes 0 to 125. Its first half alone would fit, so the cut steps back to 125. That
        // leaves 127 - 125 = 2 bytes for the kept text, hence the "m8" below.
        file = fixtures::MakeGameStringFile({{50188, 0, std::string(125, 'x') + kTwoByte + "yy"}});
        gLoadGameText(file.data(), file.size());
    });
    ASSERT_EQ(g_Notices.size(), 1u);
    EXPECT_EQ(g_Notices[0].text1, std::string(125, 'x') + "m8") << "the character at bytes 125-126 is left out whole";
    g_BaseNoticeCounter = 0;
    // Call 80 with 1: a name keeps at most 62 bytes.
    Call(80, 1, nullptr, [] {
        // 61 + 2 = 63 bytes against a limit of 62: the last character would be split, so the name
        // ends after the 61 plain letters.
        file = fixtures::MakeGameStringFile({{50062, 0, std::string(61, 'n') + kTwoByte}});
        gLoadGameText(file.data(), file.size());
        g_GameWork.rosterCount = 1;
        g_GameWork.roster[0].classId = 60;
    });
    EXPECT_EQ(std::string(g_GameWork.roster[0].name), std::string(61, 'n'));
}

TEST_F(ScreenCommands, GameResetEndsTheScript) {
    ScriptAssembler a;
    // The fee test after the reset would set flag 2308, as the money is 0. A clear flag therefore
    // shows that the script stopped at the reset.
    a.Op(0x78a8).Op(0x7c20);
    Run(a, nullptr, [] { g_GameWork.money = 0; });
    EXPECT_EQ(gCheckGameFlag(2308), 0) << "nothing after the reset runs";
}

// The program's own popups, with no recorder: the fee opens a message window
// and the given item its popup.
TEST_F(PaymentCommands, TheGamesOwnPopupsShowTheNotices) {
    // Replaces the recording hooks of the fixture, so the notice goes to the program's own message
    // window. That is why the message count rises by one while g_Notices stays empty.
    gInstallGameHooks();
    const int32_t before = g_EffectMessageCount;
    Command(0x7c28, {0}, nullptr, [] { g_GameWork.money = 5000; });
    EXPECT_EQ(g_EffectMessageCount, before + 1);
    EXPECT_TRUE(g_Notices.empty());
    gRemoveGameHooks();
    EXPECT_EQ(gSystemCommandHooks().mMessageWindow, nullptr);
    // Removal has left the hooks null, so they are installed again and the test does not end with
    // a null message window.
    gInstallGameHooks();
}

}  // namespace
}  // namespace system_test
