// The play records that keep highest values, read back from the bytes of
// the game work's record block.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/play_record_levels.h"

namespace {

class PlayRecords : public testing::Test {
protected:
    // Zeroes the whole block, so a test's first recorded value competes with 0 and untouched
    // neighbours read as 0. TearDown runs the same step because g_GameWork is global and outlives
    // the test.
    void SetUp() override { std::memset(g_GameWork.encyclopediaRecords, 0, sizeof g_GameWork.encyclopediaRecords); }
    void TearDown() override { SetUp(); }
    // Reads a value at a byte offset of the block. The copy through memcpy works for any alignment
    // and lets one byte array be read as 16, 32 or 64-bit fields.
    template <class T>
    static T At(int32_t offset) {
        T value = 0;
        std::memcpy(&value, g_GameWork.encyclopediaRecords + offset, sizeof value);
        return value;
    }
};

TEST_F(PlayRecords, TheHighestLevelIsASixteenBitFieldBeforeTheRebirthRecord) {
    const uint16_t rebirths = 7;
    // Offset 34 directly follows the two bytes of the level at 32, so a level written as 32 bits
    // would overwrite this 7.
    std::memcpy(g_GameWork.encyclopediaRecords + 34, &rebirths, sizeof rebirths);
    // The steps share one record: 20 after 50 leaves 50, and 12000 is stored as 9999.
    const struct {
        int32_t level;
        int32_t recorded;
    } steps[] = {{50, 50}, {20, 50}, {12000, 9999}, {9999, 9999}};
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
        // Clears what the previous row recorded, which the check of the other offset below relies
        // on.
        SetUp();
        // 5000000000 does not fit 32 bits, so this step fails if the value is narrowed on the way.
        // The negative value loses to the record like any smaller one.
        const struct {
            int64_t value;
            int64_t recorded;
        } steps[] = {{1234, 1234}, {-5, 1234}, {999, 1234}, {INT64_C(5000000000), INT64_C(5000000000)},
                     {INT64_MAX, INT64_C(99999999999999)}};
        for (const auto& s : steps) {
            r.record(s.value);
            EXPECT_EQ(r.read(), s.recorded) << "after " << s.value;
            EXPECT_EQ(At<int64_t>(r.offset), s.recorded);
        }
        EXPECT_EQ(At<int64_t>(r.offset == 0 ? 8 : 0), 0) << "the other record stays";
    }
}

TEST_F(PlayRecords, TheGeoChainKeepsTheLargerAndTheCountsStopBelowTheirCap) {
    // 70000 has to be capped before it is narrowed: cut to 16 bits it would become 4464 instead of
    // 59999.
    const struct {
        int32_t chain;
        int32_t recorded;
    } steps[] = {{12, 12}, {5, 12}, {70000, 59999}, {0, 59999}};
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
        // Starts one below the cap: the first count reaches 999999999 and the second must leave it
        // there.
        const uint32_t nearCap = 999999998u;
        std::memcpy(g_GameWork.encyclopediaRecords + c.offset, &nearCap, sizeof nearCap);
        c.count();
        c.count();
        EXPECT_EQ(At<uint32_t>(c.offset), 999999999u) << c.offset;
    }
}

// A cursor jump counts in the 32-bit record and its 64-bit copy, each
// stopping at 999,999,999 on its own.
TEST_F(PlayRecords, ACursorJumpCountsInBothJumpRecordsUpToTheirCap) {
    gRecordCursorJump();
    EXPECT_EQ(gGetCursorJumpRecord(), 1u);
    EXPECT_EQ(gGetCursorJumpCopyRecord(), 1);
    EXPECT_EQ(At<uint32_t>(60), 0u) << "the item book's percentage after it stays";
    // Each row seeds both fields itself. In the last one the copy is already full while the count
    // still goes from 7 to 8, so neither cap holds back the other field.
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
