/*
 * Checks how a gain of experience or points made by one unit spreads to others, and what passives
 * and geo effects add to it. The fixture fills six roster records, stands the first four on the
 * map and builds one committee, whose granted skill the committee tests choose through Grant. A
 * test then calls a gain on a battle unit or its record and reads the totals back from the roster.
 * The roster, base layout, skill table and refresh hook are globals, so the fixture resets them
 * after each test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/rt560e/game/character/chara_exp.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/game/character/unit/unit_world.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

// Party characters in roster places 0-3 stand on the map as units 0-3;
// place 0 shares a committee (key 40, piece 9) with places 2 and 5 (5 is
// not on the map).
class UnitGains : public unittest::UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        gBuildExpTable();
        for (int32_t i = 0; i < 6; ++i) {
            stcCharaRecord& r = g_GameWork.roster[i];
            r = *Record(0, 1010);
            r.byte4448 = static_cast<uint8_t>(i);
            // Partners are roster places and 0 is a valid one, so -1 stands for no partner.
            r.linkPartner[0] = r.linkPartner[1] = -1;
            // The unit works on the roster record itself, so a gain made through the unit shows in
            // R(i). Places 4 and 5 get no unit.
            if (i < 4) Place(i, &r, 1010, 10 + i, 10);
        }
        for (int32_t i = 0; i < 6; ++i) g_GameWork.roster[i].points = 0, g_GameWork.roster[i].exp = 0;
        stcBaseLayout& layout = g_GameWork.baseLayout;
        layout = stcBaseLayout{};
        layout.groupCount = 1;
        layout.groups[0].id = 40;
        layout.groups[0].memberCount = 3;
        const uint8_t members[] = {0, 2, 5};
        std::memcpy(layout.groups[0].members, members, sizeof members);
        layout.pieceCount = 1;
        layout.pieces[0].id = 9;
        // The ids must agree: pairKey 40 on place 0 names the group, and the pair {9, 40} ties
        // that group to the piece carrying the granted skill.
        game_test::BindCommitteeGroups({{9, 40}});
        R(0).pairCount = 1;
        R(0).pairKey[0] = 40;
        // As the program's start-up does.
        gInstallCommitteeMemberRefresh();
    }
    void TearDown() override {
        g_GameWork.baseLayout = stcBaseLayout{};
        game_test::BindCommitteeGroups({});
        g_RefreshCommitteeMemberHook = nullptr;
        for (int32_t i = 0; i < 6; ++i) g_GameWork.roster[i].mClear();
        UnitScene::TearDown();
    }
    static stcCharaRecord& R(int32_t i) { return g_GameWork.roster[i]; }
    static void Grant(int16_t effect) { g_GameWork.baseLayout.pieces[0].grantedSkill = effect; }
    // 702: 25 percent; 728: 50 percent; 709: the whole amount.
    std::vector<uint8_t> mSkillBytes = fixtures::MakePlainMember(
        {fixtures::SkillRow(702, 25), fixtures::SkillRow(728, 50), fixtures::SkillRow(709, 0)});
    // Members initialise in declaration order, so mSkillBytes is filled before it is bound here.
    // The result is kept for the tests to assert.
    bool mBound = gBindDataBase(&g_SkillDat, mSkillBytes.data(), mSkillBytes.size(), "mskill.dat");
    // The destructor body runs before the members are destroyed, so the table is cleared while
    // mSkillBytes still exists.
    ~UnitGains() override { g_SkillDat.mClear(); }
};

TEST_F(UnitGains, ACommitteeThatTakesTheWholeAmountLeavesTheUnitNoPoints) {
    ASSERT_TRUE(mBound);
    const struct {
        int16_t effect;
        uint32_t own;
        uint32_t member;
    } cases[] = {{0, 100, 0}, {702, 100, 25}, {709, 0, 100}};
    // With 702 the members' 100 * 25 / 100 = 25 comes on top of the unit's own 100. With 709 the
    // unit gets nothing and each member gets the full 100; it is not split between them.
    for (const auto& c : cases) {
        for (int32_t i = 0; i < 6; ++i) R(i).points = 0;
        Grant(c.effect);
        g_BattleUnits[0].mGainPoints(100);
        EXPECT_EQ(R(0).points, c.own) << "effect " << c.effect;
        EXPECT_EQ(R(2).points, c.member) << "effect " << c.effect;
        EXPECT_EQ(R(5).points, c.member) << "effect " << c.effect;
        EXPECT_EQ(R(1).points, 0u) << "effect " << c.effect;
    }
}

TEST_F(UnitGains, ALinkPartnersCommitteeAlsoStopsThePoints) {
    // Place 1 is linked with place 3, whose committee takes the whole amount.
    R(0).pairCount = 0;
    // Place 3 holds the key without being in the member list, so the 80 points go to places 0 and
    // 2 but not to place 3.
    R(3).pairCount = 1;
    R(3).pairKey[0] = 40;
    R(1).linkActive = 1;
    R(1).linkPartner[0] = 3;
    Grant(709);
    g_BattleUnits[1].mGainPoints(80);
    EXPECT_EQ(R(1).points, 0u);
    EXPECT_EQ(R(3).points, 0u) << "nor the partner, whose share is part of the record's";
    EXPECT_EQ(R(0).points, 80u);
    EXPECT_EQ(R(2).points, 80u);
}

TEST_F(UnitGains, CommitteeExperienceRefreshesAMemberOnTheMap) {
    ASSERT_TRUE(mBound);
    Grant(728);
    // HP and gauge start out different, so the gauge can only reach 77 through a refresh. Place 5
    // has no unit to refresh and still receives its 200 * 50 / 100 = 100.
    R(2).hp = 77;
    g_BattleUnits[2].mGaugeHp = 5;
    g_BattleUnits[0].mGainExp(200);
    EXPECT_EQ(R(0).exp, 200);
    EXPECT_EQ(R(2).exp, 100);
    EXPECT_EQ(R(5).exp, 100);
    EXPECT_EQ(g_BattleUnits[2].mGaugeHp, 77) << "the member's gauge shows its HP at once";
}

TEST_F(UnitGains, CommitteeSharingBeforeAnyUnitGainRefreshesAMemberOnTheMap) {
    // Sharing reached through the record, with no unit having gained
    // anything yet, still refreshes the member's unit.
    ASSERT_TRUE(mBound);
    Grant(728);
    R(2).hp = 77;
    g_BattleUnits[2].mGaugeHp = 5;
    // The factor 1.0 agrees with the test above, where place 0 kept its full 200 under the same
    // effect.
    EXPECT_EQ(R(0).mShareExpWithCommittees(200), 1.0f);
    EXPECT_EQ(R(2).exp, 100);
    EXPECT_EQ(g_BattleUnits[2].mGaugeHp, 77);
}

TEST_F(UnitGains, AShareLinkGivesThePlayersUnitsWithPassive870TheSameGain) {
    // Without the key no committee can pass anything on, so the 0 of place 2 comes from its
    // missing passive alone.
    R(0).pairCount = 0;
    GivePassive(&R(1), 870);
    GivePassive(&R(3), 870);
    g_BattleUnits[3].mSide = 1;  // not the player's side
    g_BattleUnits[0].mShareLink = 1;
    g_BattleUnits[0].mGainExp(40);
    g_BattleUnits[0].mGainPoints(7);
    EXPECT_EQ(R(0).exp, 40);
    EXPECT_EQ(R(1).exp, 40);
    EXPECT_EQ(R(1).points, 7u);
    EXPECT_EQ(R(2).exp, 0);
    EXPECT_EQ(R(3).exp, 0);

    // Unit 0 gains a second 40 here; were it still shared, place 1 would stand at 80.
    g_BattleUnits[0].mShareLink = -1;
    g_BattleUnits[0].mGainExp(40);
    EXPECT_EQ(R(1).exp, 40) << "no share link, no sharing";
}

TEST_F(UnitGains, RewardAndGeoBonuses) {
    // Geo effects 2 and 80 under unit 0, scaled by the GE.dat multipliers.
    std::vector<fixtures::RowBytes> rows;
    for (int32_t i = 0; i <= 80; ++i) rows.push_back(fixtures::GeoEffectRow("geo", i == 2 ? 3 : i == 80 ? 5 : 0));
    std::vector<uint8_t> geo = fixtures::MakePlainMember(rows);
    ASSERT_TRUE(gBindDataBase(&g_GeoEffectDat, geo.data(), geo.size(), "GE.dat"));
    // Only the cell of unit 0 belongs to area 1; unit 1 stands at (11, 10), so its bonus stays 0.
    unittest::PaintCell(10, 10, 1);
    unittest::SetAreaEffect(1, 2, 4);
    unittest::SetAreaEffect(1, 80, 2);
    g_BattleUnits[0].mRefreshAreas(true);
    EXPECT_EQ(clsCharacter::mGetGeoExpBonus(&g_BattleUnits[0]), 4 * 3 + 2 * 5);
    EXPECT_EQ(clsCharacter::mGetGeoExpBonus(&g_BattleUnits[1]), 0);
    // The fixture clears only the skill table, so the geo table has to be cleared here.
    g_GeoEffectDat.mClear();

    // Passive values: 208 summed over the side, 402 for a defeat, 296 with
    // status 5, and 814 replacing the sum for a defeat.
    std::vector<uint8_t> skills = fixtures::MakePlainMember({fixtures::SkillRow(208, 10), fixtures::SkillRow(402, 7),
                                                             fixtures::SkillRow(296, 3), fixtures::SkillRow(814, 150)});
    // This replaces the fixture's skill table; from here on only these four skills have rows.
    ASSERT_TRUE(gBindDataBase(&g_SkillDat, skills.data(), skills.size(), "mskill.dat"));
    GivePassive(&R(0), 208);
    GivePassive(&R(1), 208);
    GivePassive(&R(0), 402);
    GivePassive(&R(0), 296);
    // Units 0 and 1 each bring 10 from 208. A defeat adds 7 for 27, and status 5 adds 3 for 23.
    EXPECT_EQ(clsCharacter::mGetRewardBonus(&g_BattleUnits[0], 0), 20);
    EXPECT_EQ(clsCharacter::mGetRewardBonus(&g_BattleUnits[0], 1), 27);
    R(0).statusValue[5] = 1;
    EXPECT_EQ(clsCharacter::mGetRewardBonus(&g_BattleUnits[0], 0), 23);
    GivePassive(&R(0), 814);
    // The row value 150 yields 50, in place of the 20 + 7 + 3 = 30 the other passives would give.
    EXPECT_EQ(clsCharacter::mGetRewardBonus(&g_BattleUnits[0], 1), 50);
    EXPECT_EQ(clsCharacter::mGetRewardBonus(&g_BattleUnits[0], 0), 23);
}

}  // namespace
