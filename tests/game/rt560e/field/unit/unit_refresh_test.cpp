// Unit refresh on a small grid, the status counters of a turn, the seats
// linked to a character's seat and the transformation into class 2080.

#include "game/rt560e/field/unit/unit_refresh.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/chara_creation.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/field/unit/unit_world.h"

namespace {

// The recalculations the refreshes ask for, observed: the record, the bonus
// and the battle flag.
struct RefreshCall {
    const stcCharaRecord* record;
    int32_t bonus, battle;
};
// Calls stay in the order they were made, repeats included, so the comparisons check order and
// number as well as which records were refreshed.
std::vector<RefreshCall> g_RefreshCalls;
void ObserveRecalc(stcCharaRecord* record, int32_t bonus, int32_t battle) {
    g_RefreshCalls.push_back({record, bonus, battle});
}

class UnitRefresh : public unittest::UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        g_RefreshCalls.clear();
        g_RecalcCharacterHook = ObserveRecalc;
        // Three units side by side and one two cells away; a fifth is down.
        for (int32_t i = 0; i < 5; ++i) {
            // Units 0 to 4 stand at x 10, 11, 12, 14 and 20, all at z 10. throwRange is 2 + i,
            // different for each, so a copied value shows whose record it came from.
            stcCharaRecord* r = Record(i, 1020, i == 4 ? 0 : 50, 50);
            r->throwRange = static_cast<uint8_t>(2 + i);
            r->linkPartner[0] = r->linkPartner[1] = -1;
            mUnits[i] = Place(i, r, 1020, i == 3 ? 14 : i == 4 ? 20 : 10 + i, 10);
        }
    }
    void TearDown() override {
        // The hook is a global and would go on recording in later tests, also in those without
        // this fixture.
        g_RecalcCharacterHook = nullptr;
        UnitScene::TearDown();
    }
    std::vector<const stcCharaRecord*> Recalculated() const {
        std::vector<const stcCharaRecord*> seen;
        for (const RefreshCall& c : g_RefreshCalls) seen.push_back(c.record);
        return seen;
    }
    const stcCharaRecord* R(int32_t i) const { return mUnits[i]->mRecord; }

    clsCharacter* mUnits[5] = {};
};

TEST_F(UnitRefresh, OneUnitIsRecalculatedInBattleAndKeepsItsThrowRangeAndWeaponKind) {
    // Zeroed so that the values checked below must come from the record: throwRange is 2 + 1 = 3
    // for unit 1, and attackType is 4.
    mUnits[1]->mThrowRange = 0;
    mUnits[1]->mWeaponKind = 0;
    mUnits[1]->mRecord->attackType = 4;
    gRefreshUnitParams(mUnits[1]);
    ASSERT_EQ(g_RefreshCalls.size(), 1u);
    EXPECT_EQ(g_RefreshCalls[0].record, R(1));
    EXPECT_EQ(g_RefreshCalls[0].battle, 1);
    EXPECT_EQ(mUnits[1]->mThrowRange, 3);
    EXPECT_EQ(mUnits[1]->mWeaponKind, 4);
}

TEST_F(UnitRefresh, AMoveRefreshesTheNeighboursWithinOneCell) {
    // Unit 0 stands at (10, 10), 1 at (11, 10), 2 at (12, 10), 3 at (14, 10).
    gRefreshUnitAndNeighbours(mUnits[1], 0);
    EXPECT_EQ(Recalculated(), (std::vector<const stcCharaRecord*>{R(0), R(1), R(2)}))
        << "an unchanged bonus: only the neighbour pass, the unit itself among them";
    g_RefreshCalls.clear();
    // Forcing recalculates the unit itself first. The neighbour pass then goes by index and
    // reaches it again, hence R(1) twice. Unit 3 is three cells away and stays out.
    gRefreshUnitAndNeighbours(mUnits[1], 1);
    EXPECT_EQ(Recalculated(), (std::vector<const stcCharaRecord*>{R(1), R(0), R(1), R(2)})) << "forced";
    g_RefreshCalls.clear();
    mUnits[2]->mCarriedBy = 1;
    gRefreshUnitAndNeighbours(mUnits[1], 0);
    EXPECT_EQ(Recalculated(), (std::vector<const stcCharaRecord*>{R(0), R(1)})) << "a carried unit is left alone";
}

TEST_F(UnitRefresh, AnAreaRefreshesTheUnitsAtOrNextToTheCell) {
    // Unit 3 at (14, 10) is one cell off in z, while unit 2 at (12, 10) is two off in x and is
    // left out.
    gRefreshUnitsInArea(14, 11);
    EXPECT_EQ(Recalculated(), (std::vector<const stcCharaRecord*>{R(3)}));
    g_RefreshCalls.clear();
    gRefreshUnitsInArea(11, 10);
    EXPECT_EQ(Recalculated(), (std::vector<const stcCharaRecord*>{R(0), R(1), R(2)}));
}

TEST_F(UnitRefresh, TheWholeMapPassesOverUnitsThatAreDown) {
    mUnits[2]->mCarriedBy = 1;
    // A stale bonus, so the 0 expected below proves a write. Unlike the neighbour pass, the
    // whole-map refresh does include carried units.
    mUnits[2]->mBonusLevel = 33;
    // Unit 3 gets 2 + 3 = 5 back, while unit 4 keeps the 0 written here.
    for (clsCharacter* u : mUnits) u->mThrowRange = 0;
    gRefreshAllUnits(0, false);
    EXPECT_EQ(Recalculated(), (std::vector<const stcCharaRecord*>{R(0), R(1), R(2), R(3)}));
    EXPECT_EQ(mUnits[2]->mBonusLevel, 0) << "a carried unit is recalculated with bonus 0";
    for (const RefreshCall& c : g_RefreshCalls) EXPECT_EQ(c.battle, 1);
    EXPECT_EQ(mUnits[3]->mThrowRange, 5);
    EXPECT_EQ(mUnits[4]->mThrowRange, 0) << "the unit that is down is not touched";
}

TEST_F(UnitRefresh, ObjectClassesAreLeftOutWhenAsked) {
    // Group 51 makes unit 0 an object class. The flag leaves it out; without the flag it is
    // recalculated too, and comes first because the pass goes by index.
    mRecords[0].classGroup = 51;
    gRefreshAllUnits(0, true);
    EXPECT_EQ(Recalculated(), (std::vector<const stcCharaRecord*>{R(1), R(2), R(3)}));
    g_RefreshCalls.clear();
    gRefreshAllUnits(0, false);
    EXPECT_EQ(Recalculated().size(), 4u);
    EXPECT_EQ(g_RefreshCalls[0].bonus, 0) << "an object class takes no situational bonus";
}

// ---------------------------------------------------------------- status counters

TEST(StatusCounters, EachSlotCountsDownByItsRule) {
    // Normally a counter drops by one, and reaching 0 clears the value: 5 with counter 1 ends as 0
    // and 0, 5 with counter 3 as 5 and 2. The other rows show exceptions: slot 9 is frozen under
    // 668 only while it has a value, slot 46 stops at 98, and slot 50 keeps its value when the
    // counter reaches 0.
    const struct {
        const char* name;
        int32_t slot;
        // Both are signed bytes, so 200 becomes -56, which ends the status at once instead of
        // running for 200 turns.
        int8_t value, counter;
        bool passive668;
        int8_t valueAfter, counterAfter;
    } cases[] = {
        {"slot 1 runs out", 1, 5, 1, false, 0, 0},
        {"slot 3 goes on", 3, 5, 3, false, 5, 2},
        {"slot 9 without 668", 9, 20, 1, false, 0, 0},
        {"slot 9 held by 668", 9, 20, 1, true, 20, 1},
        {"slot 9 without a value under 668", 9, 0, 2, true, 0, 1},
        {"a counter of 200 reads as -56", 20, 7, static_cast<int8_t>(200), false, 0, 0},
        {"slot 46 at 99 drops to 98", 46, 4, 99, false, 4, 98},
        {"slot 46 at 98 stays", 46, 4, 98, false, 4, 98},
        {"slot 50 counts without clearing", 50, 9, 1, false, 9, 0},
        {"slot 0 is not touched", 0, 9, 1, false, 9, 1},
        {"slot 31 is not touched", 31, 9, 1, false, 9, 1},
        {"slot 49 is the battle flow's", 49, 9, 1, false, 9, 1},
        {"slot 47 runs out", 47, 9, 1, false, 0, 0},
    };
    // The global table points into this vector, where the rows begin 4 bytes in. It must therefore
    // outlive the loop, and the table is unbound at the end, before the vector goes.
    std::vector<uint8_t> skills = fixtures::MakePlainMember({fixtures::SkillRow(668, 1)});
    g_SkillDat.mCount = 1;
    g_SkillDat.mRows = reinterpret_cast<stcSkillDat*>(skills.data() + 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stcCharaRecord r;
        r.mClear();
        r.statusValue[c.slot] = c.value;
        r.statusTurns[c.slot] = c.counter;
        if (c.passive668) {
            r.equippedPassive[0] = 668;
            r.equippedPassiveSlots = 1;
            r.equippedPassiveCount = 1;
        }
        gTickStatusCounters(&r);
        EXPECT_EQ(r.statusValue[c.slot], c.valueAfter);
        EXPECT_EQ(r.statusTurns[c.slot], c.counterAfter);
    }
    g_SkillDat.mCount = 0;
    g_SkillDat.mRows = nullptr;
}

// The class alone changes nothing. With the flag set, the tick writes value 1 and 3 turns to slot
// 1, and those 3 are not counted down in the same tick.
TEST(StatusCounters, Class5386SleepsUnderFlag1380) {
    gClearGameFlags();
    stcCharaRecord r;
    r.mClear();
    r.classId = 5386;
    gTickStatusCounters(&r);
    EXPECT_EQ(r.statusValue[1], 0);
    gSetGameFlag(1380);
    gTickStatusCounters(&r);
    EXPECT_EQ(r.statusValue[1], 1);
    EXPECT_EQ(r.statusTurns[1], 3);
    gClearGameFlags();
}

// ---------------------------------------------------------------- linked seats

TEST_F(UnitRefresh, TheOccupantsOfLinkedSeatTypesAreRecalculated) {
    stcGameWork& work = g_GameWork;
    // g_GameWork outlives the test, so the first seat is saved here and the seats, roster and
    // count are reset at the end.
    const int16_t savedFirst = work.floorFirstSeat;
    work.floorFirstSeat = 0;
    work.rosterCount = 3;
    for (int32_t i = 0; i < 3; ++i) work.roster[i].mClear(), work.roster[i].seatIndex = -1;
    work.seats[0].seatType = 10;  // links types 20 and 30
    work.seats[0].cellCount = 2;
    work.seats[0].cells[0] = 20;
    work.seats[0].cells[1] = 30;
    work.seats[1].seatType = 30;
    work.seats[2].seatType = 20;
    // Entry 1 sits in the seat of type 30 and entry 2 in that of type 20, so the expected result
    // can only come from following the cells list, not the roster or seat order.
    work.roster[0].seatIndex = 0;
    work.roster[1].seatIndex = 1;
    work.roster[2].seatIndex = 2;
    gRecalcLinkedSeatOccupants(&work.roster[0]);
    EXPECT_EQ(Recalculated(), (std::vector<const stcCharaRecord*>{&work.roster[2], &work.roster[1]}))
        << "type 20 first, then type 30";
    g_RefreshCalls.clear();
    gRecalcLinkedSeatOccupants(&work.roster[1]);
    EXPECT_TRUE(g_RefreshCalls.empty()) << "a seat that links nothing";
    work.seats[0] = work.seats[1] = work.seats[2] = stcPlacedSeat{};
    for (int32_t i = 0; i < 3; ++i) work.roster[i].mClear();
    work.rosterCount = 0;
    work.floorFirstSeat = savedFirst;
}

// ---------------------------------------------------------------- class 2080

class Transform2080 : public UnitRefresh {
protected:
    // The 2080 row comes second, which is why classRow is expected to be 1. The 2, 3 and 555
    // written at offsets 422, 424 and 436 come back as classByte422, classByte424 and the first
    // equipped passive.
    void BindWith2080(bool present) {
        std::vector<fixtures::RowBytes> rows;
        rows.push_back(fixtures::ClassRow(1020));
        if (present) {
            fixtures::RowBytes row = fixtures::ClassRow(2080, 0, 6);
            row.u8(422, 2).u8(424, 3).u16(436, 555);
            rows.push_back(row);
        }
        mRows = fixtures::MakePlainMember(rows);
        g_CharacterDat.mCount = static_cast<uint16_t>(rows.size());
        g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(mRows.data() + 4);
    }
    // The table is unbound while mRows, which it points into, still exists.
    void TearDown() override {
        g_CharacterDat.mCount = 0;
        g_CharacterDat.mRows = nullptr;
        UnitRefresh::TearDown();
    }
    std::vector<uint8_t> mRows;
};

TEST_F(Transform2080, WithoutTheClassRowNothingChanges) {
    BindWith2080(false);
    stcCharaRecord* r = mUnits[0]->mRecord;
    // Gives the record something to lose: a transformation that started before looking up the
    // class row would show in the byte comparison.
    r->equip[0].itemId = 101;
    const auto* bytes = reinterpret_cast<const uint8_t*>(r);
    const std::vector<uint8_t> before(bytes, bytes + sizeof(stcCharaRecord));
    EXPECT_EQ(gTransformToClass2080(r, mUnits[0]), -1);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + sizeof(stcCharaRecord)), before);
}

TEST_F(Transform2080, TheCharacterBecomesClass2080OfItsTeam) {
    BindWith2080(true);
    // The team follows the unit's mark: 3 without a unit or with mark 0, and 1 with mark 1.
    const struct {
        const char* name;
        bool unit;
        uint32_t mark;
        uint8_t team;
    } cases[] = {{"no unit", false, 0, 3}, {"an unmarked unit", true, 0, 3}, {"a converted unit", true, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built again for each case, since the case before has turned the record into class 2080.
        stcCharaRecord* r = Record(0, 1020, 50, 50);
        r->linkPartner[0] = r->linkPartner[1] = -1;
        r->level = 12;
        r->equip[0].itemId = 101;
        r->equip[3].itemId = 404;
        r->magicCount = 2;
        // 701 is also listed as class magic and 702 is not; both have to be gone afterwards.
        r->magicId[0] = 701;
        r->magicId[1] = 702;
        r->classMagic[0] = 701;
        r->classMagicCount = 1;
        r->linkActive = 1;
        mUnits[0]->mCaptureMark = c.mark;
        EXPECT_GE(gTransformToClass2080(r, c.unit ? mUnits[0] : nullptr), 0);
        EXPECT_EQ(r->origin, c.team);
        EXPECT_EQ(r->classId, 2080);
        // Family and group are the class id without its last digit and its last two: 2080 gives
        // 208 and 20.
        EXPECT_EQ(r->classFamily, 208);
        EXPECT_EQ(r->classGroup, 20);
        EXPECT_EQ(r->classRow, 1);
        EXPECT_EQ(r->classByte422, 2);
        EXPECT_EQ(r->classByte424, 3);
        EXPECT_EQ(r->modelVariant, 6);
        EXPECT_EQ(r->linkActive, 0);
        EXPECT_EQ(r->equip[0].itemId, 0);
        EXPECT_EQ(r->equip[3].itemId, 0);
        EXPECT_EQ(r->classMagic[0], 0);
        EXPECT_EQ(r->magicCount, 0);
        EXPECT_EQ(r->magicId[1], 0);
        EXPECT_EQ(r->equippedPassive[0], 555);
        EXPECT_EQ(r->fixedMagicLevel, 1);
    }
}

}  // namespace
