// The battle's group data built from a committee block as the fixture
// writer lays it out: enrolment with its limits, leaders, piece members and
// the states they point at, and the key list.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/gamefuncs/group_data.h"
#include "tests/fixtures/committee_block_writer.h"

namespace {

// Load copies the writer's raw bytes straight over the struct, so a size that differs would read
// past the bytes or leave part of the block unset.
static_assert(sizeof(stcCommitteeBlock) == fixtures::kCommitteeBlockSize);

class GroupDataTest : public testing::Test {
protected:
    // The group is global data and not owned by the fixture, so it is cleared both before and
    // after a test.
    void SetUp() override {
        g = gGetGroupData(1);
        gClearGroupData(g);
    }
    void TearDown() override { gClearGroupData(g); }

    // The block is a local that is gone when Load returns. The tests read g->block afterwards, so
    // the group has to hold its own copy.
    void Load(const std::vector<fixtures::CommitteePiece>& pieces) {
        const std::vector<uint8_t> bytes = fixtures::MakeCommitteeBlock(pieces);
        stcCommitteeBlock block;
        std::memcpy(&block, bytes.data(), sizeof block);
        gCopyGroupCommitteeBlock(g, &block);
    }
    // Builds a record with only a roster index, which the leader rule compares, and the list of
    // committee keys. The number of keys must fit pairKey; nothing here checks it.
    stcCharaRecord* Member(int32_t roster, std::vector<uint8_t> keys) {
        records.emplace_back();
        stcCharaRecord* r = &records.back();
        r->mClear();
        r->byte4448 = static_cast<uint8_t>(roster);
        r->pairCount = static_cast<uint8_t>(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) r->pairKey[i] = keys[i];
        return r;
    }

    stcGroupData* g = nullptr;
    // A deque keeps the addresses of earlier records valid while more are added, which a vector
    // would not, and Member hands those addresses out.
    std::deque<stcCharaRecord> records;
};

// A piece is written as its committee id, special value and leader's roster index. Key 20 puts
// member 7 and then member 8 twice into piece 1, so its slots hold 7, 8, 8.
TEST_F(GroupDataTest, MembersJoinTheFirstPieceOfEachKeyAndLeadTheirPieces) {
    Load({{10, 0, 3}, {20, 711, -1}, {10, 0, -1}});
    EXPECT_EQ(g->block.pieceCount, 3);
    gAddGroupMember(g, 100, 7, Member(3, {10, 20}));
    gAddGroupMember(g, 101, 8, Member(4, {20, 20}));
    EXPECT_EQ(g->memberCount, 2);
    EXPECT_EQ(gGetPieceLeaderId(g, 0), 7) << "roster index 3 leads piece 0";
    EXPECT_EQ(gGetPieceLeaderId(g, 1), 0xFFFF) << "no leader";
    EXPECT_EQ(gGetPieceMemberCount(g, 0), 1);
    EXPECT_EQ(gGetPieceMemberCount(g, 2), 0) << "only the first piece of committee 10";
    ASSERT_EQ(gGetPieceMemberCount(g, 1), 3) << "a key twice lists the member twice";
    EXPECT_EQ(gGetPieceMemberId(g, 1, 0), 7);
    EXPECT_EQ(gGetPieceMemberId(g, 1, 2), 8);
    EXPECT_EQ(gGetPieceMemberKey(g, 1, 1), 101);
    EXPECT_EQ(gFindMemberIdByKey(g, 101), 8);
    EXPECT_EQ(gFindMemberIdByKey(g, 555), -1);
    EXPECT_TRUE(gIsPieceMemberState1(g, 1, 1));
    // Slots 1 and 2 of the piece are the same member, so a change made through key 101 shows in
    // both.
    gSetGroupEntryState2(g, 101);
    EXPECT_FALSE(gIsPieceMemberState1(g, 1, 1)) << "the pieces point at the member's state";
    gClearGroupEntryState(g, 101);
    EXPECT_TRUE(gIsPieceMemberStateZero(g, 1, 2));
    EXPECT_EQ(gGetPieceSpecialValue(g, 1, 711), 711);
    EXPECT_EQ(gGetPieceSpecialValue(g, 1, 712), 0);
    EXPECT_EQ(gGetPieceSpecialValue(g, 0, 0), 0) << "a special value of 0 never matches";
}

TEST_F(GroupDataTest, TheThirtyThirdMemberIsRefusedAndAFullPieceTakesNoMore) {
    Load({{10}});
    for (int32_t i = 0; i < 32; ++i) gAddGroupMember(g, 200 + i, i, Member(i, {10}));
    EXPECT_EQ(gGetPieceMemberCount(g, 0), 32);
    gAddGroupMember(g, 300, 40, Member(40, {10}));
    EXPECT_EQ(g->memberCount, 32);
    EXPECT_EQ(gFindMemberIdByKey(g, 300), -1);

    gClearGroupData(g);
    Load({{10}, {11}});
    // Sixteen members with key 10 twice fill the 32 slots of the piece while the group itself is
    // only half full, which separates the two limits.
    for (int32_t i = 0; i < 16; ++i) gAddGroupMember(g, i, i, Member(i, {10, 10}));
    EXPECT_EQ(gGetPieceMemberCount(g, 0), 32);
    gAddGroupMember(g, 50, 50, Member(50, {10, 11}));
    EXPECT_EQ(g->memberCount, 17) << "still enrolled";
    EXPECT_EQ(gGetPieceMemberCount(g, 0), 32) << "but the full piece takes no more";
    EXPECT_EQ(gGetPieceMemberCount(g, 1), 1);
}

TEST_F(GroupDataTest, KeysAreASetOfUpTo1024) {
    gAddGroupKey(g, 5);
    gAddGroupKey(g, 5);
    EXPECT_EQ(g->keyCount, 1);
    EXPECT_TRUE(gHasGroupKey(g, 5));
    EXPECT_FALSE(gHasGroupKey(g, 6));
    // Key 5 is already in, so 1000 to 2022 fill the other 1023 places and the later ones are
    // dropped.
    for (int32_t k = 0; k < 2000; ++k) gAddGroupKey(g, 1000 + k);
    EXPECT_EQ(g->keyCount, 1024);
    EXPECT_FALSE(gHasGroupKey(g, 2999));
}

TEST_F(GroupDataTest, ClearingEmptiesTheBlockAndEveryMember) {
    Load({{10, 0, 1}});
    gAddGroupMember(g, 1, 2, Member(1, {10}));
    // Any non-null address serves as the owner here; the test only checks that clearing removes
    // it.
    gSetGroupOwner(g, &records);
    gClearGroupData(g);
    EXPECT_EQ(g->block.pieceCount, 0);
    EXPECT_EQ(g->block.pieces[0].id, 0);
    EXPECT_EQ(g->memberCount, 0);
    EXPECT_EQ(g->memberKeys[0], -1);
    EXPECT_EQ(g->pieceMembers[0][0], -1);
    EXPECT_EQ(g->pieceMemberStates[0][0], nullptr);
    EXPECT_EQ(gGetGroupOwner(g), nullptr);
    EXPECT_EQ(gGetGroupData(2), nullptr);
}

}  // namespace
