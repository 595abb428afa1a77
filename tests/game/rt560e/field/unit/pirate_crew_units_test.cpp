// Pirate crew members: built from pirate.dat rows (class, level by the
// row's percent with the excess over 9999 kept, ship, position), taken from
// another crew, and the per-side check of living crew members.

#include "game/rt560e/field/unit/pirate_crew_units.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/enemy_generation.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/pirate_rows.h"

namespace {

// The bytes are zeroed before mReset, so checks such as classId 0 for an unbuilt member do not
// rest on what the constructor leaves behind. The cast to void* tells the compiler that writing
// over a class object bytewise is intended.
std::unique_ptr<clsPirate> NewCrew() {
    auto crew = std::make_unique<clsPirate>();
    std::memset(static_cast<void*>(crew.get()), 0, sizeof *crew);
    crew->mReset();
    return crew;
}

class PirateCrewUnits : public ::testing::Test {
protected:
    // With the cleared item the division gives 100.24, cut to 100, so a percent in a crew row
    // reads directly as the level it should produce.
    void SetUp() override {
        gClearGameFlags();
        g_GameWork.g_ItemWorldItem.mClear();
        g_GameWork.enemyStatBoost = 0;
        g_GameWork.strengthLevel = 0;
        // A cleared item (rank 0, base 56) on floor 233: level 56 x 358 / 200
        // = 100.
        g_GameWork.randomFloorLevel = 233;
        // The builders find their row through this entry, so it has to match the id of the row
        // made in BindCrewTables. One test sets it to 9 to make the lookup fail.
        g_RandomFloorInfo.mFloorPirateIds[0] = 3;
    }
    // Runs before the fixture's members are destroyed, so the tables are cleared while the bytes
    // in mKeep still exist.
    void TearDown() override {
        g_PirateDat.mClear();
        g_ShipDat.mClear();
        g_ShipPartsData.mClear();
        g_CharacterDat.mClear();
        g_GameWork.randomFloorLevel = 0;
        g_GameWork.enemyStatBoost = 0;
        g_RandomFloorInfo.mFloorPirateIds[0] = 0;
        // Covers a spawn test that stops at a failed assertion before it frees its own slot; the
        // battle units are global and would stay active for the next test.
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        gClearGameFlags();
    }
    template <class Table>
    void Bind(Table* table, const std::vector<fixtures::RowBytes>& rows) {
        // The bytes are stored before they are bound, because the table is given their address and
        // must find them there for as long as it is in use.
        mKeep.push_back(std::make_unique<std::vector<uint8_t>>(fixtures::MakePlainMember(rows)));
        ASSERT_TRUE(gBindDataBase(table, mKeep.back()->data(), mKeep.back()->size(), "test member"));
    }
    // Pirate 3 with ship 7 (body 101, top 600); its captain and member 1 are
    // of class 1010.
    void BindCrewTables(uint16_t captainPercent) {
        fixtures::PirateCrewRowDesc d;
        d.name = "Gull";
        d.id = 3;
        // Six different values, so the checks on mShipValues can tell which column each slot was
        // filled from.
        d.shipValues = {11, 12, 13, 14, 15, 16};
        d.mark = 4;
        d.memberCount = 200;  // held to 15
        d.ship = 7;
        // Only members 0 and 1 have a class. The missing-row test relies on this when it asks for
        // member 2.
        d.classes = {1010, 1010};
        d.levelPercents = {captainPercent, 50};
        // These are not the stored values: x and z gain 6 when a member is built and y stays, so
        // 24, -30, 36 becomes 30, -30, 42.
        d.positions = {{{24, -30, 36}}, {{48, -30, 12}}};
        Bind(&g_PirateDat, {fixtures::PirateCrewRow(d)});
        fixtures::ShipDatRowDesc ship;
        ship.key = 7;
        ship.turnValue = 6;
        ship.parts = {101, 0, 0, 0, 0, 600};
        Bind(&g_ShipDat, {fixtures::ShipDatRow(ship)});
        // Ship parts need their own table writer, so this repeats the steps of Bind instead of
        // calling it. Only the body, 101, sets a mount set; part 600 has to pick its triple 7, 8,
        // 9 through the body's column.
        mKeep.push_back(std::make_unique<std::vector<uint8_t>>(fixtures::MakeShipPartTable(
            {fixtures::ShipPartRow(101).mountSet(1).position(1, 1, 2, 3), fixtures::ShipPartRow(600).position(1, 7, 8, 9)})));
        ASSERT_TRUE(gBindDataBase(&g_ShipPartsData, mKeep.back()->data(), mKeep.back()->size(), "ShipParts.dat"));
        Bind(&g_CharacterDat, {fixtures::ClassRow(1010)});
    }
    // Owns the row bytes behind the bound tables. Emptying it means binding all four tables again
    // before anything reads them.
    std::vector<std::unique_ptr<std::vector<uint8_t>>> mKeep;
};

TEST_F(PirateCrewUnits, TheCaptainsLevelFollowsThePercentAndKeepsTheExcessOver9999) {
    // Guards the base the cases are computed from. At level 100, 10500 percent gives 10500, which
    // is held to 9999 and leaves 501 as the excess.
    ASSERT_EQ(gCalcItemWorldEnemyLevel(&g_GameWork.g_ItemWorldItem, 233), 100);
    const struct {
        uint16_t percent;
        int32_t level, excess;
    } cases[] = {{10500, 9999, 501}, {9999, 9999, 0}, {150, 150, 0}, {1, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        mKeep.clear();
        BindCrewTables(c.percent);
        // The first case leaves 501 here; without the reset, the 0 expected by the next case could
        // be judged against a stale value.
        g_GameWork.enemyStatBoost = 0;
        auto crew = NewCrew();
        gBuildPirateCaptain(crew.get(), 0);
        EXPECT_EQ(crew->mMembers[0].level, c.level);
        EXPECT_EQ(g_GameWork.enemyStatBoost, c.excess);
    }
}

TEST_F(PirateCrewUnits, TheCaptainTakesTheRowsShipNameAndPlace) {
    BindCrewTables(100);
    auto crew = NewCrew();
    gBuildPirateCaptain(crew.get(), 0);
    EXPECT_EQ(crew->mMembers[0].classId, 1010);
    EXPECT_EQ(crew->mKind, 3);
    EXPECT_EQ(crew->mMemberMark[0], 4);
    EXPECT_EQ(crew->mMemberCount, 15) << "a member count is held to 15";
    EXPECT_EQ(crew->mTurnValue, 6);
    EXPECT_STREQ(crew->mName, "Gull");
    EXPECT_EQ(crew->mMemberX[0], 30);
    EXPECT_EQ(crew->mMemberY[0], -30);
    EXPECT_EQ(crew->mMemberZ[0], 42);
    EXPECT_EQ(crew->mPartIds[0], 101);
    EXPECT_EQ(crew->mPartIds[1], 0);
    EXPECT_EQ(crew->mPartIds[5], 600);
    // Every part takes the triple of the body's size column (1).
    EXPECT_EQ(crew->mPartValueA[0], 1);
    EXPECT_EQ(crew->mPartValueC[0], 3);
    EXPECT_EQ(crew->mPartValueB[5], 8);
    // The row's values 11 to 16 do not keep their order: the third lands in slot 0 and the sixth
    // in slot 3, while the first two go to slots 6 and 7.
    EXPECT_EQ(crew->mShipValues[0], 13);
    EXPECT_EQ(crew->mShipValues[3], 16);
    EXPECT_EQ(crew->mShipValues[6], 11);
    EXPECT_EQ(crew->mShipValues[7], 12);
    EXPECT_EQ(gRecordPirateSideOf(crew->mMembers[0]), 1);
    // Built into the same crew after its captain: 50 percent of level 100 is 50, and x 48 plus 6
    // is 54.
    gBuildPirateMember(crew.get(), 0, 1);
    EXPECT_EQ(crew->mMembers[1].level, 50);
    EXPECT_EQ(crew->mMemberX[1], 54);
}

TEST_F(PirateCrewUnits, MissingRowsLeaveTheMemberUnbuilt) {
    BindCrewTables(100);
    auto crew = NewCrew();
    g_RandomFloorInfo.mFloorPirateIds[0] = 9;  // no such pirate
    gBuildPirateCaptain(crew.get(), 0);
    EXPECT_EQ(crew->mMembers[0].classId, 0);
    g_RandomFloorInfo.mFloorPirateIds[0] = 3;
    gBuildPirateMember(crew.get(), 0, 2);  // the row has no class for member 2
    EXPECT_EQ(crew->mMembers[2].classId, 0);
    // Index 15 lies past the last member of a crew held to 15, and the next call has no crew at
    // all. No expectation follows; both calls only have to return.
    gBuildPirateMember(crew.get(), 0, 15);
    gBuildPirateCaptain(nullptr, 0);
}

// A spawned captain of the player's own crew (kind 200) and a stored crew
// member keep their record's pair list and start with fresh relations; a
// crew of pirate.dat starts with none. Every spawned member carries the
// crew's marks and skills.
TEST_F(PirateCrewUnits, OwnCrewsKeepTheirPairsWhenSpawned) {
    BindCrewTables(100);
    const struct {
        const char* name;
        uint16_t kind;
        bool stored;
        int32_t pairs;
    } cases[] = {{"the player's crew", 200, false, 2}, {"a stored crew", 3, true, 2}, {"a pirate.dat crew", 3, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto crew = NewCrew();
        gBuildPirateCaptain(crew.get(), 0);
        // Set after the build, which writes the row's id 3 here. The kind decides whether
        // gSpawnPirateCaptain keeps the pairs: 200 keeps both, 3 drops them.
        crew->mKind = c.kind;
        crew->mCrewSkills[2] = 830;
        stcCharaRecord& member = crew->mMembers[0];
        member.mAddPairEntry(5, 2);
        member.mAddPairEntry(9, 3);
        // A fill that differs from a reset relation, so a spawn that merely copied the old bytes
        // would fail the comparison below.
        std::memset(&member.relation, 0x11, sizeof member.relation);
        const int32_t index = c.stored ? gSpawnCrewMember(crew.get(), 0, 7, 1) : gSpawnPirateCaptain(crew.get(), 1);
        const clsCharacter* unit = gGetBattleUnit(index);
        ASSERT_NE(unit, nullptr);
        ASSERT_NE(unit->mRecord, nullptr);
        stcCharaRecord& spawned = *unit->mRecord;
        ASSERT_EQ(spawned.mGetPairCount(), c.pairs);
        if (c.pairs > 0) {
            EXPECT_EQ(spawned.mGetPairKey(0), 5);
            EXPECT_EQ(spawned.mGetPairKey(1), 9);
        }
        if (c.pairs > 0) {
            stcCharaRelation fresh;
            fresh.mReset();
            EXPECT_EQ(std::memcmp(&spawned.relation, &fresh, sizeof fresh), 0) << "the relations start afresh";
        }
        EXPECT_EQ(unit->mPirateFlag, 2);
        EXPECT_EQ(gRecordCrewFlagOf(spawned), 1);
        EXPECT_EQ(gRecordCrewSlot(spawned), 1);
        EXPECT_EQ(gRecordCrewSkill(spawned, 2), 830);
        // Frees the slot before the next case, whose crew is a new object. It goes through the
        // array because unit points to const.
        g_BattleUnits[index].mActive = 0;
    }
}

TEST_F(PirateCrewUnits, AMemberWithoutHpIsNotTakenAndTheCrewStaysAsItWas) {
    auto source = NewCrew();
    auto crew = NewCrew();
    source->mMembers[2].classId = 1010;
    // The class is set, so the missing HP is the only thing that can make this member be refused.
    source->mMembers[2].hp = 0;
    source->mMembers[3].classId = 1020;
    source->mMembers[3].hp = 40;
    source->mMemberX[3] = 66;
    EXPECT_EQ(gTakeCrewMember(crew.get(), source.get(), 2, 0), -1);
    EXPECT_EQ(crew->mMemberCount, 0);
    EXPECT_EQ(crew->mMembers[0].classId, 0);
    EXPECT_EQ(gTakeCrewMember(crew.get(), source.get(), 3, 0), 0);
    // The same member can be taken twice, since the source keeps it. The result is the slot filled
    // in the new crew, not the stage passed last: the side test below expects 0 for stage 1 too.
    EXPECT_EQ(gTakeCrewMember(crew.get(), source.get(), 3, 1), 1);
    EXPECT_EQ(crew->mMemberCount, 2);
    EXPECT_EQ(crew->mMembers[1].classId, 1020);
    EXPECT_EQ(crew->mMemberX[1], 66);
    EXPECT_EQ(gTakeCrewMember(crew.get(), source.get(), 15, 0), -1);
    // Member 3 was accepted twice above, so the count alone causes this refusal.
    crew->mMemberCount = 15;
    EXPECT_EQ(gTakeCrewMember(crew.get(), source.get(), 3, 0), -1) << "a full crew takes no one";
}

// The side a member of the player's crew fights on is its record's team
// byte, the one its battle unit takes: a taken member's by its stage and
// the pirate HUD, a copy of crew A's by the pirate rules, its stage, the
// start kind and crew A's chosen side.
TEST_F(PirateCrewUnits, TakenAndCopiedMembersFightOnTheSideTheirStageGives) {
    // For taken members flag 3438 swaps the stages: with it stage 0 gives side 2 and stage 1 gives
    // 0, without it the reverse. For copies under 3437 and 3438, start kind 2 turns the 2 of stage
    // 0 into 1.
    const struct {
        const char* name;
        bool copy;
        std::vector<int32_t> flags;
        int32_t stage, startKind;
        uint8_t side;
    } cases[] = {
        {"taken, stage 0 under the HUD: the commanded team", false, {3438}, 0, 0, 2},
        {"taken, stage 1 under the HUD", false, {3438}, 1, 0, 0},
        {"taken, stage 0 without the HUD", false, {}, 0, 0, 0},
        {"taken, stage 1 without the HUD", false, {}, 1, 0, 2},
        {"copied, pirate rules and HUD, stage 0", true, {3437, 3438}, 0, 0, 2},
        {"copied, pirate rules, stage 0", true, {3437}, 0, 0, 0},
        {"copied, pirate rules, stage 0 of start kind 2", true, {3437, 3438}, 0, 2, 1},
        {"copied, pirate rules and HUD, stage 1 of start kind 2", true, {3437, 3438}, 1, 2, 0},
        {"copied, pirate rules, stage 1: crew A's record's own", true, {3437}, 1, 0, 7},
        {"copied under flag 4220", true, {4220}, 0, 0, 2},
        {"copied: crew A's chosen side", true, {}, 0, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gClearGameFlags();
        for (int32_t f : c.flags) gSetGameFlag(f);
        g_CrewStartKind = c.startKind;
        auto crew = NewCrew();
        if (c.copy) {
            g_FloorPirateCrewA.mReset();
            // Crew A's chosen side is 3 and its captain's own team byte is 7. No other case yields
            // either number, so the result shows which source was used.
            g_FloorPirateCrewA.mCrewSide = 3;
            g_FloorPirateCrewA.mMemberCount = 1;
            g_FloorPirateCrewA.mMembers[0].classId = 1010;
            g_FloorPirateCrewA.mMembers[0].origin = 7;
            gCopyPlayerCaptain(crew.get(), c.stage);
            EXPECT_EQ(crew->mMembers[0].origin, c.side);
        } else {
            auto source = NewCrew();
            source->mMembers[0].classId = 1010;
            // Any HP above 0 will do; gTakeCrewMember returns -1 for a member without it.
            source->mMembers[0].hp = 5;
            ASSERT_EQ(gTakeCrewMember(crew.get(), source.get(), 0, c.stage), 0);
            EXPECT_EQ(crew->mMembers[0].origin, c.side);
        }
    }
    // Both are globals that TearDown does not touch, so the test puts them back itself.
    g_CrewStartKind = 0;
    g_FloorPirateCrewA.mReset();
}

TEST_F(PirateCrewUnits, ASideLosesItsCrewWhenItsLastLivingMemberFalls) {
    stcPirateSideState state;
    // The flag has to be up beforehand: the update is expected to keep it while a member lives and
    // to drop it afterwards.
    state.mCrewAlive[0] = 1;
    clsCharacter& unit = g_BattleUnits[5];
    auto record = std::make_unique<stcCharaRecord>();
    record->mClear();
    // The accessors return references into the record, so these lines mark it as a crew member of
    // side 0.
    gRecordCrewFlag(*record) = 1;
    gRecordCrewSide(*record) = 0;
    record->hp = 3;
    unit.mActive = 1;
    unit.mRecord = record.get();
    gUpdatePirateCrewAlive(&state);
    EXPECT_EQ(state.mCrewAlive[0], 1);
    EXPECT_EQ(state.mCrewAlive[1], 0) << "a side that never had its flag stays 0";
    // Unit and record stay in place, so losing the last HP is enough to end the crew.
    record->hp = 0;
    gUpdatePirateCrewAlive(&state);
    EXPECT_EQ(state.mCrewAlive[0], 0);
    // The record dies with this test while the unit is global, and TearDown clears only mActive,
    // so the pointer must be dropped here.
    unit.mRecord = nullptr;
    unit.mActive = 0;
}

}  // namespace
