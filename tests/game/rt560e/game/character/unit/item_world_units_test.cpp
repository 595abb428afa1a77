/*
 * Spawns units for the item world and checks the records they end up with, then covers the helpers
 * around them: towers of carried units, facing, deploy counts, form magic, seats, origins and the
 * screen flash. Apart from the flash test, the tests run on a SpawnScene and work directly on the
 * globals g_BattleUnits and g_GameWork, so the fixture clears flags, floor picks and roster before
 * and after a test. A spawn function answers an index into g_BattleUnits or -1, and the tests
 * assert on it before indexing. Random results are pinned with a stcRandScript, which must be
 * uninstalled before the local holding it dies.
 */
#include "game/rt560e/game/character/unit/item_world_units.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/rt560e/game/character/chara_record_ops.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/damage_numbers.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/magic_learning.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/game/character/unit/spawn_scene.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace unittest {
namespace {

using game_test::BoundTable;

// Writes the name over a plain habit row from byte 8 on. The terminator is not copied, so the name
// ends only where the row already holds a zero, and nothing here checks that the text fits.
fixtures::RowBytes NamedHabitRow(uint16_t id, const char* name) {
    fixtures::RowBytes row = fixtures::HabitRow(id, 100);
    for (size_t i = 0; name[i] != 0; ++i) row.u8(8 + i, static_cast<uint8_t>(name[i]));
    return row;
}

// The failure tests compare this count before and after a refused spawn to show that no unit was
// taken.
int32_t ActiveUnits() {
    int32_t n = 0;
    for (const clsCharacter& u : g_BattleUnits) n += u.mActive != 0 ? 1 : 0;
    return n;
}

// Fills the random floor's family list, so every enemy pick fails.
void FillFloorPicks() {
    for (int32_t& f : g_RandomFloorFamilies) f = 1;
}

// Towers, the failure cases and the deploy cases derive from this fixture, so their overrides call
// this SetUp first and this TearDown last.
class ItemWorldUnits : public SpawnScene {
protected:
    void SetUp() override {
        SpawnScene::SetUp();
        gClearGameFlags();
        gClearRandomFloorPicks();
        for (auto& r : g_GameWork.roster) r.mClear();
        g_GameWork.rosterCount = 0;
    }
    void TearDown() override {
        // Scripts are locals of the tests, so the pointer must not outlive the test that set it.
        gSetRandScript(nullptr);
        gClearRandomFloorPicks();
        for (auto& r : g_GameWork.roster) r.mClear();
        g_GameWork.rosterCount = 0;
        g_GameWork.state1505791 = 0;
        gClearGameFlags();
        SpawnScene::TearDown();
    }

    // Bound from construction to destruction of the fixture. It holds the single habit 5, which is
    // why the entries that should spawn name id 5.
    BoundTable<clsHabitDat> mHabits{&g_HabitDat, fixtures::MakePlainMember({NamedHabitRow(5, "Blaze")})};
};

TEST_F(ItemWorldUnits, HabitUnitCarriesItsHabit) {
    stcItemHabit habits[8] = {};
    // The second value is the habit's id. The entry sits at index 2, so that the index, which ends
    // up in byte4439, cannot be confused with the id, which ends up in rankValue.
    habits[2] = {10, 5, 3, 0};
    const int32_t i = gSpawnHabitUnit(habits, 2, 4, 6, 30, 1010);
    ASSERT_GE(i, 0);
    const clsCharacter& u = g_BattleUnits[i];
    ASSERT_NE(u.mRecord, nullptr);
    EXPECT_EQ(u.mRecord->classId, 1010);
    EXPECT_EQ(u.mRecord->level, 30);
    EXPECT_EQ(u.mRecord->byte4439, 2);
    EXPECT_EQ(u.mRecord->rankValue, 5);
    EXPECT_STREQ(u.mRecord->title, "Blaze");
    EXPECT_EQ(u.mAiType, 2);
    // A cell turns into a position at its middle, 12 units to a cell: 4 * 12 + 6 = 54 and 6 * 12 +
    // 6 = 78.
    EXPECT_EQ(u.mPos[0], 54.0f);
    EXPECT_EQ(u.mPos[2], 78.0f);
    EXPECT_EQ(u.mSide, 2);
}

TEST_F(ItemWorldUnits, HabitUnitNamesAreCutAt62Bytes) {
    const std::string longName(70, 'n');
    // The short name comes through whole. The one of 70 letters keeps its first 62.
    const std::pair<std::string, std::string> cases[] = {{"Ashen", "Ashen"}, {longName, longName.substr(0, 62)}};
    stcItemHabit habits[8] = {};
    habits[0] = {10, 5, 1, 0};
    // The table is bound inside the loop, so each case's text is released before the next one is
    // bound. The zero is appended explicitly because a string's own terminator is not part of its
    // contents.
    for (const auto& [text, expected] : cases) {
        // Every list names the one string, so any draw gives it.
        BoundTable<clsMultiInplicativeUnitedData<char, 5>> names(
            &g_MultiInplicativeUnitedData,
            fixtures::MakeNameMember({{0}, {0}, {0}, {0}, {}}, text + std::string(1, '\0')));
        const int32_t i = gSpawnHabitUnit(habits, 0, 2, 2, 10, 1010);
        ASSERT_GE(i, 0);
        EXPECT_EQ(std::string(g_BattleUnits[i].mRecord->name), expected);
    }
}

TEST_F(ItemWorldUnits, HabitOfferUnitIsLevelledAndHeldBelowTenThousand) {
    g_GameWork.g_HabitOffers[1] = {10, 5, 0, 0};
    // The roll is a percentage added to the level: 100 with a roll of 50 gives 150. 9000 with a
    // roll of 99 would give 17910 and is held at 9999.
    const std::pair<int32_t, int32_t> cases[] = {{100, 150}, {9000, 9999}};
    const int32_t rolls[] = {50, 99};
    for (size_t c = 0; c < 2; ++c) {
        stcRandScript script;
        // Each case hands over just one value, its own element of rolls.
        script.values = &rolls[c];
        script.count = 1;
        gSetRandScript(&script);
        const int32_t i = gSpawnHabitOfferUnit(1, 3, 3, cases[c].first, 1010);
        // Uninstalled before the assertion, because a failing ASSERT leaves the function at once.
        gSetRandScript(nullptr);
        ASSERT_GE(i, 0);
        // The script also records the range of each draw; the level roll asks for one of 100.
        EXPECT_EQ(script.asked[0], 100);
        EXPECT_EQ(g_BattleUnits[i].mRecord->level, cases[c].second) << cases[c].first;
        EXPECT_EQ(g_BattleUnits[i].mAiType, 3);
        EXPECT_EQ(g_BattleUnits[i].mRecord->byte4439, 1);
    }
}

// Every failure answers -1 before a unit is taken.
struct Failure {
    const char* name;
    bool listsFull;
    bool unitsFull;
    // Zero marks an empty entry. The other cases use 5, the habit the fixture binds, so that only
    // the full lists or the full units can be the cause.
    uint16_t habitId;
};

const Failure kFailures[] = {
    {"EmptyHabit", false, false, 0},
    {"EnemyListsFull", true, false, 5},
    {"NoFreeUnit", false, true, 5},
};

class ItemWorldFailures : public ItemWorldUnits, public ::testing::WithParamInterface<Failure> {};

TEST_P(ItemWorldFailures, HabitAndOfferUnitsAnswerMinusOne) {
    const Failure& f = GetParam();
    if (f.listsFull) FillFloorPicks();
    if (f.unitsFull) FillUnits();
    // Counted after the units are filled, so the full case compares against a full array and the
    // others against what the scene starts with.
    const int32_t before = ActiveUnits();
    stcItemHabit habits[8] = {};
    habits[0] = {10, f.habitId, 0, 0};
    // The offer gets the same entry as the list, so both functions face the same cause of failure.
    g_GameWork.g_HabitOffers[0] = habits[0];
    EXPECT_EQ(gSpawnHabitUnit(habits, 0, 3, 3, 10, 1010), -1);
    // An offer whose class pick fails is refused as the habit unit is.
    EXPECT_EQ(gSpawnHabitOfferUnit(0, 3, 3, 10, 1010), -1);
    EXPECT_EQ(ActiveUnits(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ItemWorldFailures, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

TEST_F(ItemWorldUnits, HabitEntryOutsideTheListIsRefused) {
    stcItemHabit habits[8] = {};
    // Index 8 is the first past the eight entries of the list, and 16 is refused for the offers. A
    // missing list is refused as well, even with an index that would be valid.
    EXPECT_EQ(gSpawnHabitUnit(habits, 8, 3, 3, 10, 1010), -1);
    EXPECT_EQ(gSpawnHabitUnit(nullptr, 0, 3, 3, 10, 1010), -1);
    EXPECT_EQ(gSpawnHabitOfferUnit(16, 3, 3, 10, 1010), -1);
}

TEST_F(ItemWorldUnits, FloorEnemyPicksByKindAndLevelsUpToAThirdMore) {
    // The two rows differ in both kind and class, so class 1020 in the result shows that the pick
    // went by kind 2 and not to the row of kind 6.
    BoundTable<clsDataBase<stcRandomDungeonEnemyData>> enemies(
        &g_RandomDungeonEnemyData, fixtures::MakePlainMember({fixtures::EnemyRow(2, 1020, 1), fixtures::EnemyRow(6, 1010, 1)}));
    // p 80, q 0: g = 2; a roll of 40 picks kind 2; the pick's own draw; the
    // level roll.
    const int32_t rolls[] = {40, 0, 30};
    stcRandScript script;
    script.values = rolls;
    script.count = 3;
    gSetRandScript(&script);
    const int32_t i = gSpawnFloorEnemy(80, 0, 100, 5, 5);
    gSetRandScript(nullptr);
    ASSERT_GE(i, 0);
    const clsCharacter& u = g_BattleUnits[i];
    EXPECT_EQ(u.mRecord->classId, 1020);
    // The third roll, 30, raises the level of 100 to 130.
    EXPECT_EQ(u.mRecord->level, 130);
    // No habit stands behind this unit, so byte4439 and rankValue hold 255 and 1000 instead of an
    // entry index and a habit id. The roster double below gets the same pair.
    EXPECT_EQ(u.mRecord->byte4439, 255);
    EXPECT_EQ(u.mRecord->rankValue, 1000);
    EXPECT_EQ(u.mAiType, 2);
    // p 40 and q 30 give g = 3: a low roll picks kind 8, which has no enemy.
    const int32_t low[] = {10};
    // Resetting the whole struct drops what the first run left in it before the new values go in.
    script = {};
    script.values = low;
    script.count = 1;
    gSetRandScript(&script);
    EXPECT_EQ(gSpawnFloorEnemy(40, 30, 100, 6, 6), -1);
    gSetRandScript(nullptr);
    FillFloorPicks();
    // The same 80 and 0 spawned a unit above. With the family list full they fail, whatever the
    // unscripted rolls give.
    EXPECT_EQ(gSpawnFloorEnemy(80, 0, 100, 7, 7), -1);
}

TEST_F(ItemWorldUnits, RosterDoubleCopiesTheCharacterOnTheEnemySide) {
    g_GameWork.rosterCount = 2;
    stcCharaRecord& source = g_GameWork.roster[1];
    source.classId = 1010;
    source.level = 12;
    // stat[8] and stat[9] become the double's hp and sp. The source's hp of 1 differs from 400 on
    // purpose: the double starts full instead of inheriting the wound.
    source.stat[8] = 400;
    source.stat[9] = 40;
    source.hp = 1;
    source.attackType = 3;
    source.modelVariant = 2;
    source.seatIndex = -1;
    std::strcpy(source.name, "Twin");
    source.pairCount = 3;
    // Holds the roster index of the member to copy; 1 is valid because rosterCount is 2.
    g_GameWork.state1505791 = 1;
    const int32_t i = gSpawnRosterDouble(8, 0.0f, 9, 20000);
    ASSERT_GE(i, 0);
    const clsCharacter& u = g_BattleUnits[i];
    ASSERT_NE(u.mRecord, nullptr);
    EXPECT_NE(u.mRecord, &source);
    EXPECT_STREQ(u.mRecord->name, "Twin");
    EXPECT_EQ(u.mRecord->origin, 2);
    // The source's three pairs are not carried over to the double.
    EXPECT_EQ(u.mRecord->pairCount, 0);
    EXPECT_EQ(u.mRecord->hp, 400);
    EXPECT_EQ(u.mRecord->sp, 40);
    // The copy has the low six bits of classValue all set.
    EXPECT_EQ(u.mRecord->classValue & 63u, 63u);
    EXPECT_EQ(u.mRecord->rankValue, 1000);
    EXPECT_EQ(u.mRecord->byte4439, 255);
    EXPECT_EQ(u.mAttackType, 3);
    EXPECT_EQ(u.mPose, 2);
    EXPECT_EQ(u.mAiType, 2);
    // Cell 8 again gives the middle of the cell: 8 * 12 + 6 = 102.
    EXPECT_EQ(u.mPos[0], 102.0f);
    EXPECT_TRUE(u.mRecord->mIsInUse()) << "the temporary record stays taken";
    // The changes to origin and hp go to the double's own record and leave the roster member as it
    // was.
    EXPECT_EQ(source.origin, 0);
    EXPECT_EQ(source.hp, 1);
}

TEST_F(ItemWorldUnits, RosterDoubleIndexAtOrPastTheRosterCountSpawnsNothing) {
    g_GameWork.rosterCount = 2;
    // With a class in this slot, the refusal can only come from comparing the index with
    // rosterCount, not from finding the slot empty.
    g_GameWork.roster[2].classId = 1010;  // a stale record past the roster
    // 2 equals the count and is the first index refused; 255 is the largest value the byte can
    // hold.
    for (uint8_t index : {2, 63, 255}) {
        g_GameWork.state1505791 = index;
        EXPECT_EQ(gSpawnRosterDouble(8, 0.0f, 9, 10), -1) << int(index);
    }
    EXPECT_EQ(ActiveUnits(), 0);
}

// Three units stacked: 0 carries 1, 1 carries 2.
class Towers : public ItemWorldUnits {
protected:
    void SetUp() override {
        ItemWorldUnits::SetUp();
        for (int32_t i = 0; i < 3; ++i) {
            mUnits[i] = Place(i, Record(i, 1010), 1010, 4, 4);
            // Both links are kept in step, since the count follows mCarrying upward and mCarriedBy
            // downward. Unit 0 gets -1 and 1, unit 1 gets 0 and 2, unit 2 gets 1 and -1, where -1
            // ends the chain.
            mUnits[i]->mCarriedBy = static_cast<int16_t>(i - 1);
            mUnits[i]->mCarrying = static_cast<int16_t>(i < 2 ? i + 1 : -1);
        }
    }
    clsCharacter* mUnits[3] = {};
};

TEST_F(Towers, CountStopsAtTheFirstUnitGoneOrDown) {
    // The starting unit is not counted: true counts those above it and false those below it.
    EXPECT_EQ(gCountTowerUnits(mUnits[0], true), 2);
    EXPECT_EQ(gCountTowerUnits(mUnits[2], false), 2);
    EXPECT_EQ(gCountTowerUnits(mUnits[1], true), 1);
    mUnits[1]->mRecord->hp = 0;  // the middle unit is down
    // The walk ends at the unit that is down and does not step over it, so the healthy unit beyond
    // is not counted either.
    EXPECT_EQ(gCountTowerUnits(mUnits[2], false), 0);
    EXPECT_EQ(gCountTowerUnits(mUnits[0], true), 0);
    // The middle unit is revived first, so that the inactive top unit is the only thing left to
    // stop the walk.
    mUnits[1]->mRecord->hp = 100;
    mUnits[2]->mActive = 0;
    EXPECT_EQ(gCountTowerUnits(mUnits[0], true), 1);
}

TEST_F(Towers, ALinkLoopEnds) {
    // The top unit now carries the bottom one, so no -1 ends the chain. The count gives up after
    // kBattleUnitCount steps, and for the facing call returning at all is the check.
    mUnits[2]->mCarrying = 0;
    EXPECT_EQ(gCountTowerUnits(mUnits[0], true), kBattleUnitCount);
    gSetUnitFacing(mUnits[0], 0);
}

TEST_F(Towers, FacingTurnsTheUnitAndWhatItCarries) {
    // A unit's offset applies to the unit it carries, added to the carrier's own turn. For
    // direction 0 the three turns are 180, 180 + 90 = 270 and 270 - 90 = 180.
    mUnits[0]->mLiftFacingOffset = 90;
    mUnits[1]->mLiftFacingOffset = -90;
    const std::pair<int32_t, int32_t> turns[] = {{0, 180}, {1, -90}, {2, 0}, {3, 90}};
    // Folds an angle into 0 to 359, so that -90 and 270 compare equal. The remainder of a negative
    // number is negative in C++, hence the added 360 and the second remainder.
    const auto turn = [](const clsCharacter* u) { return ((u->mTurnTarget % 360) + 360) % 360; };
    const auto deg = [](int32_t a) { return ((a % 360) + 360) % 360; };
    for (const auto& [direction, angle] : turns) {
        gSetUnitFacing(mUnits[0], direction);
        EXPECT_EQ(turn(mUnits[0]), deg(angle)) << direction;
        EXPECT_EQ(turn(mUnits[1]), deg(angle + 90)) << direction;
        EXPECT_EQ(turn(mUnits[2]), deg(angle)) << direction;
    }
    // A direction past 3 keeps the unit's turn; those on top still follow it.
    mUnits[1]->mLiftFacingOffset = 0;
    gSetUnitFacing(mUnits[0], 5);
    EXPECT_EQ(turn(mUnits[0]), 90);
    EXPECT_EQ(turn(mUnits[2]), 180);
    gSetUnitFacing(mUnits[0], -1);
    EXPECT_EQ(turn(mUnits[2]), 180);
}

// A roster member that cannot be deployed, by its reason.
struct Skip {
    const char* name;
    // Plain function pointer, so the lambdas in the list cannot capture; they reach game state
    // through globals.
    void (*apply)(stcCharaRecord& r);
};

// The two flag cases only raise their flag. The test body then gives member 5 the values that the
// flag rules out.
const Skip kSkips[] = {
    {"Down", [](stcCharaRecord& r) { r.hp = 0; }},
    {"Flag8403", [](stcCharaRecord& r) { r.flag8403 = 1; }},
    {"Borrowed", [](stcCharaRecord& r) { r.origin = 1; }},
    {"NotFamily207UnderFlag3312",
     [](stcCharaRecord&) { gPutGameFlag(3312, 1); }},
    {"Class10OnMap60",
     [](stcCharaRecord& r) {
         r.classId = 10;
         g_GameWork.currentMap.mapId = 6003;
     }},
    {"NoFacilityUnderFlag3433", [](stcCharaRecord&) { gPutGameFlag(3433, 1); }},
};

// Also used by a plain TEST_F, where GetParam is not available, so SetUp must not ask for the
// parameter.
class Deploy : public ItemWorldUnits, public ::testing::WithParamInterface<Skip> {
protected:
    void SetUp() override {
        ItemWorldUnits::SetUp();
        g_GameWork.rosterCount = 10;
        for (int32_t i = 0; i < 10; ++i) {
            stcCharaRecord& r = g_GameWork.roster[i];
            // Family 207 and a facility value of 1 keep these members deployable even while flag
            // 3312 or 3433 is set, so only the member a case alters drops out.
            r.classId = 2070;
            r.classFamily = 207;
            r.facilityValue = 1;
            r.stat[0] = 100;
            r.stat[8] = 100;
            // 25 of 100 is exactly a quarter and does not count as low, which makes 3 the expected
            // number of recomputed members.
            r.hp = i < 3 ? 24 : 25;  // three below a quarter
        }
        g_GameWork.currentMap.mapId = 0;
        mSavedLimit = g_DeployLimit;
        // High enough not to cap the ten members. The limit is a global, so TearDown puts the
        // saved value back.
        g_DeployLimit = 99;
    }
    void TearDown() override {
        g_DeployLimit = mSavedLimit;
        g_GameWork.currentMap.mapId = 0;
        ItemWorldUnits::TearDown();
    }
    int16_t mSavedLimit = 0;
};

TEST_F(Deploy, EveryMemberCountsAndTheLowOnesAreRecomputed) {
    gCountDeployableMembers();
    EXPECT_EQ(gGetDeployCount(), 10);
    EXPECT_EQ(TheSpawnWorld().recalcs, 3);
    // The count is the smaller of the deployable members and the limit: ten members under a limit
    // of 8 give 8.
    g_DeployLimit = 8;
    gCountDeployableMembers();
    EXPECT_EQ(gGetDeployCount(), 8);
}

TEST_P(Deploy, SkipsTheMember) {
    stcCharaRecord& r = g_GameWork.roster[5];
    GetParam().apply(r);
    // The flags are cleared in SetUp, so this branch runs only for the case that raised 3312.
    // Member 5 alone leaves family 207, which takes the count from 10 to 9.
    if (gCheckGameFlag(3312) != 0) {
        for (int32_t i = 0; i < 10; ++i)
            if (i != 5) g_GameWork.roster[i].classFamily = 207;
        r.classFamily = 101;
        r.classId = 1010;
    }
    if (gCheckGameFlag(3433) != 0) r.facilityValue = 0;
    gCountDeployableMembers();
    EXPECT_EQ(gGetDeployCount(), 9);
}

INSTANTIATE_TEST_SUITE_P(Reasons, Deploy, ::testing::ValuesIn(kSkips),
                         [](const ::testing::TestParamInfo<Skip>& info) { return std::string(info.param.name); });

// The form's four magic leave the list with the form.
TEST_F(ItemWorldUnits, FormMagicIsForgottenWithTheForm) {
    std::vector<fixtures::RowBytes> rows;
    for (uint16_t magic : {101, 102, 103, 104, 105}) {
        rows.push_back(fixtures::MagicRow(magic));
        fixtures::WithMagicGrant(rows.back(), 0);
    }
    game_test::BoundTable<clsMagicDat> magic(&g_MagicDat, fixtures::MakePlainMember(rows));
    stcCharaRecord* r = Record(0, 1010);
    for (uint16_t magic : {101, 102, 103, 104, 105}) gAddMagic(r, magic, 1, 0, 1, 1);
    ASSERT_EQ(r->magicCount, 5);
    // Without a form there is nothing to forget: the answer is 0 and the list stays at five.
    EXPECT_EQ(gForgetFormMagic(r), 0);
    EXPECT_EQ(r->magicCount, 5);
    // Form 100 owns magic 101 to 104. Magic 105 lies just past them and must be the one that
    // stays.
    r->formId = 100;
    EXPECT_EQ(gForgetFormMagic(r), 1);
    EXPECT_EQ(r->formId, 0);
    ASSERT_EQ(r->magicCount, 1);
    // The list stores learn ids, which have to be turned back into skill ids before comparing.
    EXPECT_EQ(gSkillIdFromLearnId(r->magicId[0]), 105);
}

TEST_F(ItemWorldUnits, SeatIsFreedRelativeToTheFloorsFirstSeat) {
    struct SeatCase {
        int16_t first, index;
        int32_t freed;  // -1 none
    };
    // The seat is first + index: 10 + 3 frees 13. 250 + 10 = 260 lies past the 256 seats, -5 + 2
    // is negative and an index of -1 means no seat, so those three free nothing. The character's
    // own index becomes -1 in all five cases.
    const SeatCase cases[] = {{10, 3, 13}, {0, 0, 0}, {250, 10, -1}, {0, -1, -1}, {-5, 2, -1}};
    stcCharaRecord* r = Record(0, 1010);
    for (const SeatCase& c : cases) {
        for (auto& seat : g_GameWork.seats) seat.taken = 1;
        g_GameWork.floorFirstSeat = c.first;
        r->seatIndex = c.index;
        gReleaseCharacterSeat(r);
        EXPECT_EQ(r->seatIndex, -1);
        int32_t freed = -1, count = 0;
        // Every seat starts taken, so a free one was freed by the call. The count catches a second
        // seat freed by mistake, which freed alone would hide.
        for (int32_t s = 0; s < 256; ++s)
            if (g_GameWork.seats[s].taken == 0) freed = s, ++count;
        EXPECT_EQ(freed, c.freed) << c.first << "+" << c.index;
        EXPECT_LE(count, 1);
    }
    // Put back by hand, since the teardown of ItemWorldUnits does not touch the seats.
    for (auto& seat : g_GameWork.seats) seat.taken = 0;
    g_GameWork.floorFirstSeat = 0;
}

TEST_F(ItemWorldUnits, ReservedPlacesAndOrigins) {
    g_GameWork.reservedPlaces = 7;
    gClearReservedPlaces();
    EXPECT_EQ(g_GameWork.reservedPlaces, 0);
    clsCharacter* u = Place(0, Record(0, 1010), 1010, 2, 3);
    u->mSetPosition(30.0f, -12.0f, 42.0f);
    u->mTurnTarget = 270;
    clsCharacter* idle = &g_BattleUnits[1];
    // This unit was never placed, so its origin has to keep the 5 while the placed unit takes over
    // its position.
    idle->mOriginX = 5.0f;
    gSetAllUnitOrigins();
    EXPECT_EQ(u->mOriginX, 30.0f);
    EXPECT_EQ(u->mOriginY, -12.0f);
    EXPECT_EQ(u->mGroundY, -12.0f);
    EXPECT_EQ(u->mOriginZ, 42.0f);
    // The turn is folded to the short way round: 270 becomes -90.
    EXPECT_EQ(u->mNormTurnTarget, -90);
    EXPECT_EQ(idle->mOriginX, 5.0f);
}

TEST(ScreenFlash, StartsTowardItsTarget) {
    struct FlashCase {
        const char* name;
        // from is the intensity before the start; the fields after frames are the expected state.
        int32_t from, target, frames;
        uint8_t active;
        int32_t intensity, goal, step, left;
    };
    // Over several frames the step is the distance divided by the frames: (100 - 20) / 4 = 20 and
    // (0 - 90) / 3 = -30. With 0 frames the intensity jumps to the target. A jump to 0 ends the
    // flash, while a fade to 0 stays active until its frames have run.
    const FlashCase cases[] = {
        {"OverFrames", 20, 100, 4, 1, 20, 100, 20, 4},
        {"Value127IsTaken129", 0, 127, 0, 1, 129, 129, 0, 0},
        {"AtOnce", 50, 10, 0, 1, 10, 10, 0, 0},
        {"ZeroAtOnceEnds", 50, 0, 0, 0, 0, 0, 0, 0},
        {"FadeOut", 90, 0, 3, 1, 90, 0, -30, 3},
    };
    for (const FlashCase& c : cases) {
        // Each case starts from a stopped flash, and the starting intensity is written afterwards
        // so that the stop cannot change it.
        gStopScreenFlash();
        g_ScreenFlash.mIntensity = c.from;
        gStartScreenFlash(c.target, c.frames);
        EXPECT_EQ(g_ScreenFlash.mActive, c.active) << c.name;
        EXPECT_EQ(g_ScreenFlash.mIntensity, c.intensity) << c.name;
        EXPECT_EQ(g_ScreenFlash.mTarget, c.goal) << c.name;
        EXPECT_EQ(g_ScreenFlash.mStep, c.step) << c.name;
        EXPECT_EQ(g_ScreenFlash.mFramesLeft, c.left) << c.name;
    }
    gStopScreenFlash();
}

}  // namespace
}  // namespace unittest
