/*
 * Checks that gAddFallenMemberBonus adds a tenth of each fallen fellow member's base stats into an
 * eight-value array. Groups come from two places: the base layout in g_GameWork for roster
 * characters, and group record 0 over an edited map for generated ones. The fixture tests build
 * the first and vary one condition at a time, while the last test builds the second by hand. Both
 * kinds write to global game state, so each puts it back before the next test runs.
 */
#include "game/rt560e/rules/gamefuncs/layout_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/game_work_records.h"
#include "game/rt560e/rules/gamefuncs/group_data.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

// Committee 40 hosts group 50; roster characters 0-3 with base stat 8 of
// 1,234, 5,678, 100 and 990 (stat 9 ten times those); 0 leads, 0-2 are
// members, 3 is outside the group.
class FallenMembers : public ::testing::Test {
protected:
    
    // The bonus needs several links at once: a piece whose committee hosts the group, that piece
    // granting 714, a place in group.members, and an entry for group 50 in the character's pair
    // list. Character 3 gets the pair entry but no place, so the two membership conditions can be
    // tested apart.
    void SetUp() override {
        game_test::BindCommitteeGroups({{40, 50}});
        stcBaseLayout& layout = g_GameWork.baseLayout;
        layout.pieceCount = 1;
        layout.pieces[0].id = 40;
        layout.pieces[0].grantedSkill = 714;
        layout.groupCount = 1;
        stcLayoutGroup& group = layout.groups[0];
        group.id = 50;
        std::memset(group.members, kNoLayoutMember, sizeof group.members);
        group.members[0] = 0;
        group.members[1] = 1;
        group.members[4] = 2;  // a gap in the slots
        group.memberCount = 3;
        group.leader = 0;
        const int64_t base[4] = {1234, 5678, 100, 990};
        for (int i = 0; i < 4; ++i) {
            stcCharaRecord& r = g_GameWork.roster[i];
            r.mClear();
            r.byte4448 = static_cast<uint8_t>(i);
            r.hp = 0;
            r.stat[8] = base[i];
            r.stat[9] = base[i] * 10;
            r.mClearPairList();
            r.mAddPairEntry(50, 0);
        }
        g_GameWork.roster[2].hp = 40;  // standing
    }
    // Also called in the middle of a test by the case loop below, so it has to leave a state from
    // which SetUp can start again.
    void TearDown() override {
        stcBaseLayout& layout = g_GameWork.baseLayout;
        layout.pieces[0] = stcLayoutPiece{};
        layout.groups[0] = stcLayoutGroup{};
        layout.pieceCount = 0;
        layout.groupCount = 0;
        for (int i = 0; i < 4; ++i) g_GameWork.roster[i].mClear();
        game_test::BindCommitteeGroups({});
    }
};

TEST_F(FallenMembers, FallenMembersLendATenthOfTheirBaseStats) {
    // The nonzero start values show that the bonus is added to what the array holds and does not
    // replace it.
    int64_t values[8] = {1, 2, 0, 0, 0, 0, 0, 0};
    gAddFallenMemberBonus(&g_GameWork.roster[0], values);
    // Only member 1 is down besides the character itself.
    EXPECT_EQ(values[0], 1 + 567);
    // Stat 9 feeds the second value: member 1 has 56,780 there, and a tenth is 5,678.
    EXPECT_EQ(values[1], 2 + 5678);
    EXPECT_EQ(values[2], 0);

    g_GameWork.roster[2].hp = 0;
    int64_t both[8] = {};
    gAddFallenMemberBonus(&g_GameWork.roster[0], both);
    EXPECT_EQ(both[0], 567 + 10) << "members 1 and 2";
    int64_t fromTwo[8] = {};
    gAddFallenMemberBonus(&g_GameWork.roster[2], fromTwo);
    // The tenth is cut to a whole number per member before adding: 123 + 567 = 690, where a tenth
    // of the sum 6,912 would give 691.
    EXPECT_EQ(fromTwo[0], 123 + 567) << "1,234 and 5,678 lend 690; the character never counts itself";
}

TEST_F(FallenMembers, NothingWithoutTheGrantOrTheMembership) {
    const struct {
        const char* name;
        void (*arrange)();
        int whose;
    } cases[] = {
        {"the piece grants another effect", [] { g_GameWork.baseLayout.pieces[0].grantedSkill = 713; }, 0},
        {"the character is not in the group", [] {}, 3},
        {"the character's pair list lacks the group", [] { g_GameWork.roster[0].mRemovePairKey(50); }, 0},
        {"the group is gone", [] { g_GameWork.baseLayout.groupCount = 0; }, 0},
    };
    // Each arrange step spoils the shared layout or roster, so the fixture is torn down and built
    // again before every case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.arrange();
        int64_t values[8] = {};
        gAddFallenMemberBonus(&g_GameWork.roster[c.whose], values);
        for (int64_t v : values) EXPECT_EQ(v, 0);
    }
}

// A tenth of 500,000,000 is 50,000,000; on top of the 80,000,000 already there it would make
// 130,000,000, which is held at the limit.
TEST_F(FallenMembers, SumsStopAt99999999) {
    g_GameWork.roster[1].stat[8] = 500000000;
    int64_t values[8] = {80000000};
    gAddFallenMemberBonus(&g_GameWork.roster[0], values);
    EXPECT_EQ(values[0], 99999999);
}

// Generated characters: the entries of their group data. On a played
// edited map group record 0 describes the map's characters; the members
// whose state is 0 (fallen) lend, those standing by do not, and outside the
// edited-map types the character has no group data.
TEST(FallenMembersOfGroupData, MembersInStateZeroLend) {
    auto map = std::make_unique<stcEditedMap>();
    for (stcCharaRecord& r : map->units) r.mClear();
    const int64_t stats[3] = {5000, 1234, 5678};
    for (int32_t i = 0; i < 3; ++i) {
        stcCharaRecord& r = map->units[i];
        r.origin = 1;
        r.byte4448 = static_cast<uint8_t>(i);
        r.mClearPairList();
        r.mAddPairEntry(7, 0);
        r.stat[8] = stats[i];
    }
    stcCommitteeBlock block;
    gClearLayoutPieces(&block);
    block.pieces[0].id = 7;
    block.pieces[0].grantedSkill = 714;
    block.pieceCount = 1;
    stcGroupData* group = gGetGroupData(0);
    gClearGroupData(group);
    gCopyGroupCommitteeBlock(group, &block);
    gSetGroupOwner(group, map.get());
    // Entry ids are 20 + i and differ from the character index i, so the state call below must
    // name entry 21 to reach character 1.
    for (int32_t i = 0; i < 3; ++i) gAddGroupMember(group, 20 + i, i, &map->units[i]);
    gClearGroupEntryState(group, 21);  // character 1 has fallen
    const uint8_t mapType = g_GameWork.g_MapType;

    // The same group gives a bonus under map type 6 and nothing under type 1 further down; only
    // the type changes between the two calls.
    g_GameWork.g_MapType = 6;
    stcGroupEntryView entry{};
    ASSERT_TRUE(gGetGroupEntry(&map->units[0], 7, &entry));
    EXPECT_EQ(entry.granted, 714);
    EXPECT_EQ(entry.memberCount, 3);
    EXPECT_EQ(entry.member[1], &map->units[1]);
    EXPECT_FALSE(gGetGroupEntry(&map->units[0], 8, &entry)) << "no piece of that committee";
    int64_t values[8] = {};
    gAddFallenMemberBonus(&map->units[0], values);
    // Only unit 1 lends, 1,234 / 10 = 123: unit 0 is the receiver and unit 2 still stands.
    EXPECT_EQ(values[0], 123);

    g_GameWork.g_MapType = 1;
    int64_t none[8] = {};
    gAddFallenMemberBonus(&map->units[0], none);
    EXPECT_EQ(none[0], 0) << "no group data: nothing";
    g_GameWork.g_MapType = mapType;
    gClearGroupData(group);
}

}  // namespace
