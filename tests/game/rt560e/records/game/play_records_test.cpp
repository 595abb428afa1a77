// The play records that keep highest values, read back from the bytes of
// the game work's record block.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/play_record_levels.h"

namespace {

// Each test starts from a zeroed record block. Expected places are byte offsets within that block,
// not within the whole game work.
class PlayRecords : public testing::Test {
protected:
    void SetUp() override { std::memset(g_GameWork.encyclopediaRecords, 0, sizeof g_GameWork.encyclopediaRecords); }
    // Leaves the block zeroed for whatever runs next; its earlier contents are not kept.
    void TearDown() override { SetUp(); }
    // Copies exactly the width of T out of the block, so a test states both the place and the size
    // of a field, and the offset need not be aligned for T.
    template <class T>
    static T At(int32_t offset) {
        T value = 0;
        std::memcpy(&value, g_GameWork.encyclopediaRecords + offset, sizeof value);
        return value;
    }
};

TEST_F(PlayRecords, TheHighestLevelIsASixteenBitFieldBeforeTheRebirthRecord) {
    const uint16_t rebirths = 7;
    // The rebirth record takes the two bytes right after the level at 32, so a level written as 32
    // bits would wipe the 7.
    std::memcpy(g_GameWork.encyclopediaRecords + 34, &rebirths, sizeof rebirths);
    const struct {
        int32_t level;
        int32_t recorded;
    } steps[] = {{50, 50}, {20, 50}, {12000, 9999}, {9999, 9999}};
    // The steps build on each other: 20 is refused because 50 is already recorded, and 12000 is
    // stored as the cap, 9999.
    for (const auto& s : steps) {
        gRecordHighestLevel(s.level);
        EXPECT_EQ(gGetHighestLevelRecord(), s.recorded) << "after " << s.level;
        EXPECT_EQ(At<uint16_t>(32), s.recorded);
        EXPECT_EQ(At<uint16_t>(34), rebirths) << "the rebirth record stays";
    }
}

TEST_F(PlayRecords, DamageRecordsKeepTheLargerUpToTheirCap) {
    using Record = void (*)(int64_t);
    using Read = int64_t (*)();
    const struct {
        const char* name;
        Record record;
        Read read;
        int32_t offset;
    } records[] = {{"one hit", gRecordMaxHitDamage, gGetMaxHitDamageRecord, 0},
                   {"the running total", gRecordMaxDamageTotal, gGetMaxDamageTotalRecord, 8}};
    for (const auto& r : records) {
        SCOPED_TRACE(r.name);
        // Clears what the previous record's steps left, since the check at the end of the loop
        // expects the other record to be 0.
        SetUp();
        const struct {
            int64_t value;
            int64_t recorded;
        } steps[] = {{1234, 1234}, {-5, 1234}, {999, 1234}, {INT64_C(5000000000), INT64_C(5000000000)},
                     {INT64_MAX, INT64_C(99999999999999)}};
        // 5000000000 does not fit in 32 bits, so it shows that the whole path is 64 bits wide.
        // INT64_MAX is then held at the cap of 99999999999999.
        for (const auto& s : steps) {
            r.record(s.value);
            EXPECT_EQ(r.read(), s.recorded) << "after " << s.value;
            EXPECT_EQ(At<int64_t>(r.offset), s.recorded);
        }
        EXPECT_EQ(At<int64_t>(r.offset == 0 ? 8 : 0), 0) << "the other record stays";
    }
}

TEST_F(PlayRecords, TheGeoChainKeepsTheLargerAndTheCountsStopBelowTheirCap) {
    const struct {
        int32_t chain;
        int32_t recorded;
    } steps[] = {{12, 12}, {5, 12}, {70000, 59999}, {0, 59999}};
    // The cap has to be applied before the value is narrowed to 16 bits: 70000 cut to 16 bits
    // would be 4464, not 59999.
    for (const auto& s : steps) {
        gRecordMaxGeoChain(s.chain);
        EXPECT_EQ(gGetMaxGeoChainRecord(), s.recorded) << "after " << s.chain;
        EXPECT_EQ(At<uint16_t>(16), s.recorded);
        EXPECT_EQ(At<uint16_t>(18), 0) << "the friendly defeats stay";
    }
    const struct {
        int32_t offset;
        void (*count)();
        uint32_t (*get)();
    } counts[] = {{1112, gRecordUnitDefeated, gGetUnitDefeatedRecord}, {1116, gRecordSteal, gGetStealRecord}};
    for (const auto& c : counts) {
        c.count();
        EXPECT_EQ(c.get(), 1u) << c.offset;
        // One below the cap: the first count reaches 999999999 and the second must leave it there.
        const uint32_t nearCap = 999999998u;
        std::memcpy(g_GameWork.encyclopediaRecords + c.offset, &nearCap, sizeof nearCap);
        c.count();
        c.count();
        EXPECT_EQ(At<uint32_t>(c.offset), 999999999u) << c.offset;
    }
}

// Adding services take min(old + n, cap); one-step services add 1 only
// below their cap; keep-the-larger services store min(new, cap) over a
// smaller value and leave a larger one.
TEST_F(PlayRecords, EachServiceSaturatesAtItsCap) {
    const struct {
        const char* name;
        // A plain function pointer, so services that take an argument are wrapped in lambdas
        // without captures.
        void (*record)();
        size_t offset;
        int32_t width;  // bytes
        // The value placed in the field before the call and the one expected after it. Enemy
        // defeats, for example, go from 999999997 by 5 to the cap 999999999, while friendly
        // defeats of the cycle go from 9990 by 3 to 9993.
        uint64_t before, after;
    } cases[] = {
        {"friendly defeats at the cap", [] { gRecordFriendlyDefeats(1); }, 18, 2, 9999, 9999},
        {"friendly defeats of the cycle", [] { gRecordFriendlyDefeats(3); }, 20, 2, 9990, 9993},
        {"enemy defeats near the cap", [] { gRecordEnemyDefeats(5); }, 24, 4, 999999997, 999999999},
        {"the enemy defeats' copy", [] { gRecordEnemyDefeats(5); }, 104, 8, 999999997, 999999999},
        {"the deepest type-3 floor", [] { gRecordType3Deepest(150); }, 40, 2, 40, 100},
        {"the deepest type-3 floor already at 100", [] { gRecordType3Deepest(150); }, 40, 2, 100, 100},
        {"a shallower type-5 floor", [] { gRecordType5Deepest(3); }, 70, 2, 12, 12},
        {"type-3 runs started", gRecordType3RunStart, 38, 2, 9999, 9999},
        {"type-5 runs ended", gRecordType5RunEnd, 72, 4, 41, 42},
        {"the highest rebirth count", [] { gPlayRebirthCountRecord(20000); }, 34, 2, 5, 9999},
        {"rebirths", gCountRebirthRecord, 64, 4, 999999, 999999},
        {"hospital heals", gRecordHospitalHeal, 128, 8, 999999998, 999999999},
        {"battles cleared", gRecordBattleCleared, 136, 8, 999999999, 999999999},
        {"special maps cleared", gRecordSpecialMapCleared, 144, 8, 0, 1},
        {"new cycles, no cap", gRecordNewCycle, 152, 8, 999999999, 1000000000},
        {"flagged field entries", gRecordFlaggedFieldEntry, 1120, 4, 0, 1},
        {"start-kind-3 battles", gRecordStartKind3Battle, 1124, 4, 999999999, 999999999},
        {"assembly votes", gRecordAssemblyVote, 1132, 4, 2, 3},
        {"throws", gRecordThrow, 1136, 4, 0, 1},
        {"actions executed", gRecordActionExecuted, 1140, 4, 0, 1},
        {"senator gifts", gRecordSenatorGift, 1144, 4, 0, 1},
    };
    for (const auto& c : cases) {
        // One service may write several records, as the enemy defeats do at 24 and 104, so each
        // case starts from a zeroed block.
        SetUp();
        // Copies the first width bytes of a 64-bit value, which are its low bytes on a
        // little-endian machine; the test relies on that order.
        std::memcpy(g_GameWork.encyclopediaRecords + c.offset, &c.before, static_cast<size_t>(c.width));
        c.record();
        // Starts at 0 so that the bytes a narrower field does not fill compare as zero.
        uint64_t value = 0;
        std::memcpy(&value, g_GameWork.encyclopediaRecords + c.offset, static_cast<size_t>(c.width));
        EXPECT_EQ(value, c.after) << c.name;
    }
}

// A defeated enemy's kind mask joins the kinds record; kinds 0x1000, 0x2000
// (before or after game flag 3221) and 0x100 count in their own records.
TEST_F(PlayRecords, DefeatKindsCountInTheirRecords) {
    // The fixture resets only the record block, so the test itself keeps flag 3221 and puts it
    // back.
    const int32_t kept3221 = gCheckGameFlag(3221);
    gClearGameFlag(3221);
    for (int32_t mask : {0x1000, 0x2000, 0x100, 0x4, 0})
        gRecordDefeatedKind(mask);
    gSetGameFlag(3221);
    // The same kind again, now with the flag set: it must count in the late record and leave the
    // earlier one at 1.
    gRecordDefeatedKind(0x2000);
    gPutGameFlag(3221, kept3221);
    const stcPlayRecordBlock r = gGetPlayRecords();
    // The masks are joined by OR: 0x1000 | 0x2000 | 0x100 | 0x4 = 0x3104. The mask 0 adds nothing,
    // and the repeated 0x2000 changes nothing here.
    EXPECT_EQ(r.defeatedKinds, 0x3104u);
    EXPECT_EQ(r.kind1000Defeats, 1);
    EXPECT_EQ(r.kind1000Defeats32, 1u);
    EXPECT_EQ(r.kind2000Defeats, 1) << "before flag 3221";
    EXPECT_EQ(r.kind2000DefeatsLate, 1) << "after flag 3221";
    EXPECT_EQ(r.kind100Defeats, 1u);
}

// The cycle's defeat counts start again with a new cycle; the totals stay.
TEST_F(PlayRecords, ANewCycleClearsOnlyTheCycleCounts) {
    gRecordFriendlyDefeats(2);
    gRecordEnemyDefeats(7);
    gResetCycleRecords();
    // Counting after the reset shows that the two counts part ways: the total goes on from 7 to 8
    // while the cycle's starts again at 1.
    gRecordEnemyDefeats(1);
    const stcPlayRecordBlock r = gGetPlayRecords();
    EXPECT_EQ(r.friendlyDefeats, 2);
    EXPECT_EQ(r.friendlyDefeatsCycle, 0);
    EXPECT_EQ(r.enemyDefeats, 8u);
    EXPECT_EQ(r.enemyDefeatsCycle, 1u);
}

// The 30th ended type-3 run and every one after it report trophy 43.
TEST_F(PlayRecords, TheThirtiethEndedTypeThreeRunUnlocksTrophyFortyThree) {
    // Static because the hook is a plain function pointer and its lambda cannot capture a local.
    // It outlives the test body, hence the clear.
    static std::vector<int32_t> reported;
    reported.clear();
    void (*kept)(int32_t) = g_AchievementHook;
    g_AchievementHook = [](int32_t n) { reported.push_back(n); };
    // Of 31 ended runs only the 30th and 31st report, which gives the two entries expected below;
    // a report from an earlier run would lengthen the list.
    for (int32_t run = 1; run <= 31; ++run) gRecordType3RunEnd();
    g_AchievementHook = kept;
    EXPECT_EQ(reported, (std::vector<int32_t>{43, 43}));
    EXPECT_EQ(gGetPlayRecords().type3RunsEnded, 31u);
}

// A cursor jump counts in the 32-bit record and its 64-bit copy, each
// stopping at 999,999,999 on its own.
TEST_F(PlayRecords, ACursorJumpCountsInBothJumpRecordsUpToTheirCap) {
    gRecordCursorJump();
    EXPECT_EQ(gGetCursorJumpRecord(), 1u);
    EXPECT_EQ(gGetCursorJumpCopyRecord(), 1);
    EXPECT_EQ(At<uint32_t>(60), 0u) << "the item book's percentage after it stays";
    // The two fields are given different values, so a copy that was merely assigned from the count
    // would show. In the last step the copy is already at its cap while the count still goes from
    // 7 to 8.
    const struct {
        uint32_t count;
        int64_t copy;
        uint32_t countAfter;
        int64_t copyAfter;
    } steps[] = {{999999998u, 5, 999999999u, 6}, {999999999u, 999999998, 999999999u, 999999999},
                 {7u, 999999999, 8u, 999999999}};
    for (const auto& s : steps) {
        std::memcpy(g_GameWork.encyclopediaRecords + 56, &s.count, sizeof s.count);
        std::memcpy(g_GameWork.encyclopediaRecords + 120, &s.copy, sizeof s.copy);
        gRecordCursorJump();
        EXPECT_EQ(At<uint32_t>(56), s.countAfter) << s.count;
        EXPECT_EQ(At<int64_t>(120), s.copyAfter) << s.copy;
    }
}

}  // namespace
