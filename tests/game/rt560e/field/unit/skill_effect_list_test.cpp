#include "game/rt560e/field/unit/skill_effect_list.h"

#include <gtest/gtest.h>

#include "game/rt560e/records/game/unit_rules_reserve.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/weapon_links.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/field/unit/unit_world.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fixtures::MakePlainMember;
using fixtures::SkillRow;
using game_test::BoundTable;

// Value texts of the fixture: most show "+n%"; 80382 carries a conversion
// the formatter has no value for, which must come out as it stands.
std::vector<uint8_t> Texts() {
    return fixtures::MakeGameStringFile({{80379, 0, "+%d%%"},
                                         {80381, 0, "foe %d"},
                                         {80382, 0, "%s up %d"},
                                         {80383, 0, "down %d"},
                                         {80386, 0, "lose %d"},
                                         {80924, 0, "gain %d"}});
}

class SkillEffectList : public unittest::UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        mTexts = Texts();
        g_GameText.mBind(mTexts.data(), mTexts.size());
        g_GameWork.battleTurn = 1;
        mRecords.resize(24);
        std::memset(mLines, 0xAB, sizeof mLines);
    }
    void TearDown() override {
        gSetSkillListSources(nullptr);
        g_GameWork.battleTurn = 0;
        g_GameText.mRelease();
        UnitScene::TearDown();
    }

    clsCharacter* Unit(int32_t i, uint8_t side, int32_t cx, int32_t cz, uint16_t classId = 1010, int64_t hp = 100,
                       int64_t maxHp = 100) {
        stcCharaRecord* r = Record(i, classId, hp, maxHp);
        r->origin = side;
        clsCharacter* u = Place(i, r, classId, cx, cz);
        u->mSide = side;
        return u;
    }
    int32_t List(const clsCharacter* unit) { return gListUnitSkillEffectsEntry(mLines, unit); }
    // The line of an id, or null.
    const stcSkillLine* LineOf(int32_t id, int32_t n) const {
        for (int32_t i = 0; i < n; ++i)
            if (mLines[i].mId == id) return &mLines[i];
        return nullptr;
    }

    BoundTable<clsDataBase<stcSkillDat>> mSkills{
        &g_SkillDat, MakePlainMember({SkillRow(181, 30), SkillRow(694, 40), SkillRow(111, 20), SkillRow(641, 10),
                                      SkillRow(642, 10), SkillRow(812, 3), SkillRow(841, 7), SkillRow(696, 30),
                                      SkillRow(129, 1), SkillRow(8, 5), SkillRow(327, 4), SkillRow(210, 9), SkillRow(121, 15),
                                      SkillRow(675, 10), SkillRow(808, 10)})};
    std::vector<uint8_t> mTexts;
    stcSkillLine mLines[kSkillLineCapacity + 4];
};

TEST_F(SkillEffectList, NothingEquippedAndNobodyAroundGivesNoLines) {
    clsCharacter* x = Unit(0, 0, 10, 10);
    Unit(1, 0, 11, 10);
    Unit(2, 1, 10, 11);
    EXPECT_EQ(List(x), 0);
}

// Allies beside the unit that carry 181 (worth 30) add up, up to 100. Its
// text has a conversion without a value, which stays as it stands.
TEST_F(SkillEffectList, AllyCarriersNearAddUpToTheCap) {
    struct Case {
        int32_t carriers;
        const char* text;
    };
    for (const Case& c : {Case{1, "%s up 30"}, Case{2, "%s up 60"}, Case{3, "%s up 90"}, Case{4, "%s up 100"}}) {
        clsCharacter* x = Unit(0, 0, 10, 10);
        const int32_t cells[4][2] = {{11, 10}, {9, 10}, {10, 11}, {10, 9}};
        for (int32_t k = 0; k < 4; ++k) {
            clsCharacter* a = Unit(1 + k, 0, cells[k][0], cells[k][1]);
            if (k < c.carriers) GivePassive(a->mRecord, 181);
        }
        // A carrier two cells off and an enemy carrier beside it do not count.
        GivePassive(Unit(5, 0, 12, 10)->mRecord, 181);
        GivePassive(Unit(6, 1, 11, 11)->mRecord, 181);
        const int32_t n = List(x);
        ASSERT_EQ(n, 1) << c.carriers;
        EXPECT_EQ(mLines[0].mId, 181);
        EXPECT_EQ(mLines[0].mKind, 2);
        EXPECT_STREQ(mLines[0].mValueText, c.text);
        EXPECT_STREQ(mLines[0].mFirstText, "");
    }
}

// 808 (10) is worth 10 a cell nearer than 10 cells to the point the event
// scripts mark, for the player's army only; without a marked point nothing.
TEST_F(SkillEffectList, TheScriptsMarkedPointDrawsPassive808) {
    clsCharacter* x = Unit(0, 0, 10, 10);
    GivePassive(x->mRecord, 808);
    gClearMarkedMapPoint();
    EXPECT_EQ(LineOf(808, List(x)), nullptr) << "no point marked";
    gSetMarkedMapPoint(12 * 12, 10 * 12);  // two cells off
    const stcSkillLine* line = LineOf(808, List(x));
    ASSERT_NE(line, nullptr);
    EXPECT_NE(std::strstr(line->mValueText, "80"), nullptr) << line->mValueText;
    gSetMarkedMapPoint(30 * 12, 10 * 12);
    EXPECT_EQ(LineOf(808, List(x)), nullptr) << "too far to be worth anything";
    gSetMarkedMapPoint(12 * 12, 10 * 12);
    x->mRecord->origin = 1;
    EXPECT_EQ(LineOf(808, List(x)), nullptr) << "not of the player's army";
    gClearMarkedMapPoint();
}

// 121 (15) lists only with no ally on the map and, for the player's army,
// nobody left to deploy: the game work's deployable count.
TEST_F(SkillEffectList, AloneRowWaitsForTheDeployableCount) {
    for (const int32_t deployable : {0, 2}) {
        gSetDeployableCount(deployable);
        clsCharacter* x = Unit(0, 0, 10, 10);
        GivePassive(x->mRecord, 121);
        Unit(1, 1, 11, 10);
        const int32_t n = List(x);
        EXPECT_EQ(LineOf(121, n) != nullptr, deployable == 0) << deployable;
    }
    gSetDeployableCount(0);
}

// 694 (40) takes 10 off for every cell between the unit and its leader.
TEST_F(SkillEffectList, LeaderDistanceRow) {
    struct Case {
        int32_t dx;
        const char* text;  // null: no line
    };
    for (const Case& c : {Case{1, "+40%"}, Case{3, "+20%"}, Case{5, nullptr}}) {
        clsCharacter* x = Unit(0, 0, 10, 10);
        GivePassive(x->mRecord, 694);
        Unit(1, 0, 10 + c.dx, 10, 10);
        const int32_t n = List(x);
        const stcSkillLine* line = LineOf(694, n);
        if (c.text == nullptr) {
            EXPECT_EQ(line, nullptr) << c.dx;
            continue;
        }
        ASSERT_NE(line, nullptr) << c.dx;
        EXPECT_EQ(line->mKind, 2);
        EXPECT_STREQ(line->mValueText, c.text);
    }
}

TEST_F(SkillEffectList, EnemyCarrierRowStopsAtFifty) {
    clsCharacter* x = Unit(0, 0, 10, 10);
    x->mRecord->classKind = 2;
    const int32_t cells[3][2] = {{11, 10}, {9, 10}, {10, 11}};
    for (int32_t k = 0; k < 3; ++k) GivePassive(Unit(1 + k, 1, cells[k][0], cells[k][1])->mRecord, 111);
    const int32_t n = List(x);
    const stcSkillLine* line = LineOf(111, n);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->mKind, 3);
    EXPECT_STREQ(line->mValueText, "foe 50");
}

// 675 (10) counts the game work's throw count byte of the character's own
// side, the byte the battle's bonus pass reads too; up to 100.
TEST_F(SkillEffectList, ThrowCountRowReadsTheSidesByte) {
    struct Case {
        uint8_t side;
        uint32_t bytes;     // sides 0-3, low byte first
        const char* text;   // null: no line
    };
    for (const Case& c : {Case{0, 0x00000300u, nullptr}, Case{1, 0x00000300u, "+30%"},
                          Case{2, 0x000C0000u, "+100%"}, Case{3, 0x01000000u, "+10%"}}) {
        g_GameWork.throwValue.mSet(c.bytes);
        clsCharacter* x = Unit(0, c.side, 10, 10);
        GivePassive(x->mRecord, 675);
        const int32_t n = List(x);
        const stcSkillLine* line = LineOf(675, n);
        if (c.text == nullptr) {
            EXPECT_EQ(line, nullptr) << int(c.side);
            continue;
        }
        ASSERT_NE(line, nullptr) << int(c.side);
        EXPECT_STREQ(line->mValueText, c.text);
    }
    g_GameWork.throwValue.mSet(0);
}

// The message texts are formats from the data files: a conversion without a
// value is copied, never read from the stack.
TEST_F(SkillEffectList, TurnParityAndTextsAsFormats) {
    struct Case {
        int32_t turn;
        int32_t kind641, kind642;
        const char *text641, *text642;
    };
    for (const Case& c : {Case{1, 1, 0, "lose 10", "%s up 10"}, Case{2, 0, 1, "gain 10", "down 10"}}) {
        g_GameWork.battleTurn = static_cast<uint16_t>(c.turn);
        clsCharacter* x = Unit(0, 0, 10, 10);
        GivePassive(x->mRecord, 641);
        GivePassive(x->mRecord, 642);
        const int32_t n = List(x);
        ASSERT_EQ(n, 2) << c.turn;
        EXPECT_EQ(mLines[0].mId, 641);
        EXPECT_EQ(mLines[0].mKind, c.kind641);
        EXPECT_STREQ(mLines[0].mValueText, c.text641);
        EXPECT_EQ(mLines[1].mKind, c.kind642);
        EXPECT_STREQ(mLines[1].mValueText, c.text642);
    }
}

// 812 (3) counts the lowest HP percentage of the leader's group; one with
// no maximum HP counts as 0 instead of being divided by; a member who is
// down is not counted.
TEST_F(SkillEffectList, LeaderGroupHpRow) {
    struct Case {
        int64_t hp, maxHp;
        const char* text;
    };
    for (const Case& c : {Case{50, 100, "+85%"}, Case{100, 100, "+70%"}, Case{5, 0, "+100%"}, Case{0, 100, "+70%"}}) {
        clsCharacter* x = Unit(0, 0, 10, 10);
        GivePassive(x->mRecord, 812);
        Unit(1, 0, 30, 30, 10, c.hp, c.maxHp);
        const int32_t n = List(x);
        const stcSkillLine* line = LineOf(812, n);
        ASSERT_NE(line, nullptr) << c.hp << "/" << c.maxHp;
        EXPECT_STREQ(line->mValueText, c.text) << c.hp << "/" << c.maxHp;
    }
}

TEST_F(SkillEffectList, SixOtherCarriersAnywhere) {
    for (int32_t others : {5, 6}) {
        clsCharacter* x = Unit(0, 0, 10, 10);
        GivePassive(x->mRecord, 841);
        for (int32_t k = 0; k < others; ++k) GivePassive(Unit(1 + k, 0, 20 + 2 * k, 20)->mRecord, 841);
        const int32_t n = List(x);
        EXPECT_EQ(LineOf(841, n) != nullptr, others == 6) << others;
    }
}

TEST_F(SkillEffectList, HpThirdsRow) {
    struct Case {
        int64_t hp;
        const char* text;
    };
    for (const Case& c : {Case{30, "+60%"}, Case{50, "+30%"}, Case{70, nullptr}}) {
        clsCharacter* x = Unit(0, 0, 10, 10, 1010, c.hp, 100);
        GivePassive(x->mRecord, 696);
        const int32_t n = List(x);
        const stcSkillLine* line = LineOf(696, n);
        if (c.text == nullptr) {
            EXPECT_EQ(line, nullptr);
        } else {
            ASSERT_NE(line, nullptr) << c.hp;
            EXPECT_STREQ(line->mValueText, c.text);
        }
    }
}

// 129 counts the different poses of family-481 units; its table keeps 16.
TEST_F(SkillEffectList, PoseCountStopsAtSixteen) {
    clsCharacter* x = Unit(0, 0, 10, 10);
    GivePassive(x->mRecord, 129);
    for (int32_t k = 0; k < 20; ++k) {
        clsCharacter* u = Unit(1 + k, 1, 40 + k, 40);
        u->mRecord->classFamily = 481;
        u->mPose = static_cast<int16_t>(k);
    }
    const int32_t n = List(x);
    const stcSkillLine* line = LineOf(129, n);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->mValueText, "+16%");
}

// The caller's buffer is the limit: lines past it are not written.
TEST_F(SkillEffectList, ListingStopsAtTheBuffer) {
    clsSkillLineList list;
    list.mLines = mLines;
    for (int32_t i = 0; i < 200; ++i) list.mAddLine(0, 8, 0, "", 0, "%d", 1 + i % 50);
    EXPECT_EQ(list.mCount, kSkillLineCapacity);
    const uint8_t* guard = reinterpret_cast<const uint8_t*>(&mLines[kSkillLineCapacity]);
    for (size_t b = 0; b < 4 * sizeof(stcSkillLine); ++b) ASSERT_EQ(guard[b], 0xAB) << b;

    clsCharacter* x = Unit(0, 0, 10, 10);
    for (uint16_t id : {8, 327, 812}) GivePassive(x->mRecord, id);
    clsSkillLineList small;
    small.mCapacity = 2;
    std::memset(mLines, 0xAB, sizeof mLines);
    EXPECT_EQ(gListUnitSkillEffects(&small, mLines, x), 2);
    EXPECT_EQ(mLines[0].mId, 812);
    EXPECT_EQ(mLines[1].mId, 8);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&mLines[2])[0], 0xAB);
}

// The clamps of the add-line rules, good kinds against bad ones.
TEST_F(SkillEffectList, AddLineClampRules) {
    struct Case {
        int32_t rule, id, kind;
        int64_t value;
        const char* text;  // null: no line
    };
    const Case cases[] = {
        {0, 1, 0, 150, "100"},  {0, 1, 0, -5, "0"},  {0, 1, 3, 80, "50"},    {0, 114, 3, 80, "80"},
        {1, 1, 2, 2500, "2000"}, {1, 1, 1, 150, "100"}, {2, 1, 1, -80, "-50"}, {2, 1, 0, -80, "0"},
        {4, 1, 3, 9999, "9999"}, {0, 1, 0, 0, nullptr}, {5, 1, 0, 0, "0"},
    };
    for (const Case& c : cases) {
        clsSkillLineList list;
        list.mLines = mLines;
        list.mAddLine(c.rule, c.id, c.kind, "", 0, "%d", c.value);
        if (c.text == nullptr) {
            EXPECT_EQ(list.mCount, 0);
            continue;
        }
        ASSERT_EQ(list.mCount, 1);
        EXPECT_STREQ(mLines[0].mValueText, c.text) << c.rule << " " << c.id << " " << c.kind << " " << c.value;
    }
}

// ---------------------------------------------------------------- seats and layout groups

// Roster character 0 sits in seat 0, linked to the seat types 33 and 35
// that characters 2 and 1 hold; all three are in layout group 50, which its
// pair key names. The lines read the game work itself.
class SeatAndGroupLines : public SkillEffectList {
protected:
    void SetUp() override {
        SkillEffectList::SetUp();
        g_GameWork.rosterCount = 3;
        g_GameWork.floorFirstSeat = 0;
        for (int32_t i = 0; i < 3; ++i) {
            stcCharaRecord& r = g_GameWork.roster[i];
            r.mClear();
            r.inUse = 1;
            r.classId = 1010;
            r.classRow = 0;
            r.hp = r.stat[0] = 100;
            r.byte4448 = static_cast<uint8_t>(i);
            r.classKind = 1;
            r.seatIndex = static_cast<int16_t>(i);
            r.mClearPairList();
            r.mAddPairEntry(50, 0);
            g_GameWork.seats[i] = stcPlacedSeat{};
        }
        g_GameWork.seats[0].cellCount = 2;
        g_GameWork.seats[0].cells[0] = 33;
        g_GameWork.seats[0].cells[1] = 35;
        g_GameWork.seats[1].seatType = 35;
        g_GameWork.seats[2].seatType = 33;
        stcBaseLayout& layout = g_GameWork.baseLayout;
        layout.mClear();
        layout.groupCount = 1;
        stcLayoutGroup& group = layout.groups[0];
        group.id = 50;
        group.inUse = 1;
        std::memset(group.members, kNoLayoutMember, sizeof group.members);
        for (uint8_t i = 0; i < 3; ++i) group.members[i] = i;
        group.memberCount = 3;
        group.leader = kNoLayoutMember;
    }
    void TearDown() override {
        for (int32_t i = 0; i < 3; ++i) {
            g_GameWork.roster[i].mClear();
            g_GameWork.seats[i] = stcPlacedSeat{};
        }
        g_GameWork.rosterCount = 0;
        g_GameWork.baseLayout.mClear();
        SkillEffectList::TearDown();
    }
    static stcCharaRecord& Roster(int32_t i) { return g_GameWork.roster[i]; }
    // The value text of the id's line of character 0's unit, or null.
    std::string ValueOf(int32_t id) {
        clsCharacter* unit = Place(0, &Roster(0), 1010, 10, 10);
        unit->mSide = 0;
        const stcSkillLine* line = LineOf(id, List(unit));
        return line != nullptr ? line->mValueText : "none";
    }
    BoundTable<clsDataBase<stcSkillDat>> mSeatSkills{
        &g_SkillDat, MakePlainMember({SkillRow(603, 4), SkillRow(854, 7), SkillRow(857, 5), SkillRow(658, 10)})};
};

TEST_F(SeatAndGroupLines, LinkedSeatsHeldCountForPassive854) {
    GivePassive(&Roster(0), 854);
    EXPECT_EQ(ValueOf(854), "+14%") << "both linked seat types are held";
    g_GameWork.seats[1].seatType = 36;
    EXPECT_EQ(ValueOf(854), "+7%");
}

TEST_F(SeatAndGroupLines, GroupMembersCountForPassive857) {
    GivePassive(&Roster(0), 857);
    EXPECT_EQ(ValueOf(857), "+15%") << "three members, the character among them";
    g_GameWork.baseLayout.groups[0].id = 51;
    EXPECT_EQ(ValueOf(857), "none") << "a group the pair keys do not name";
}

TEST_F(SeatAndGroupLines, GroupMembersPassivesSumForPassive658WithoutTheCharacter) {
    for (int32_t i = 0; i < 3; ++i) GivePassive(&Roster(i), 658);
    EXPECT_EQ(ValueOf(658), "+20%");
}

TEST_F(SeatAndGroupLines, TheFirstHolderOfALinkedSeatWithTheSkillGivesPassive603) {
    GivePassive(&Roster(0), 603);
    EXPECT_EQ(ValueOf(603), "none") << "nobody on a linked seat has 603";
    GivePassive(&Roster(1), 603);
    EXPECT_EQ(ValueOf(603), "+4%") << "the holder of seat type 35";
    Roster(1).seatIndex = -1;
    EXPECT_EQ(ValueOf(603), "none") << "a character without a seat";
}

}  // namespace
