#pragma once
// Helpers of the game data tests: a table bound to a member the test built,
// and gRand held to a script.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_random.h"
#include "tests/fixtures/base_layout_writer.h"

namespace game_test {

// A cleared record on the heap (the records are 10 KiB).
inline std::unique_ptr<stcCharaRecord> NewRecord() {
    auto record = std::make_unique<stcCharaRecord>();
    record->mClear();
    return record;
}

// Binds the member's bytes to the table for the object's life, then empties
// the table.
template <class Table>
class BoundTable {
public:
    BoundTable(Table* table, std::vector<uint8_t> bytes) : mTable(table), mBytes(std::move(bytes)) {
        EXPECT_TRUE(gBindDataBase(mTable, mBytes.data(), mBytes.size(), "test member"));
    }
    ~BoundTable() { mTable->mClear(); }
    BoundTable(const BoundTable&) = delete;
    BoundTable& operator=(const BoundTable&) = delete;

private:
    Table* mTable;
    std::vector<uint8_t> mBytes;
};

// Binds committee.dat to one row per (committee id, group key) pair, each
// committee hosting that group; an empty list leaves the table empty.
inline void BindCommitteeGroups(const std::vector<std::pair<uint16_t, int8_t>>& committeeGroups) {
    static std::vector<uint8_t> bytes;
    g_CommitteeDat.mClear();
    if (committeeGroups.empty()) return;
    bytes = fixtures::MakeCommitteeGroupMember(committeeGroups);
    EXPECT_TRUE(gBindDataBase(&g_CommitteeDat, bytes.data(), bytes.size(), "committee.dat"));
}

// gRand answers the values in turn while the object lives (the generator's
// own draws after them) and notes the ranges asked.
class ScopedRandScript {
public:
    explicit ScopedRandScript(std::vector<int32_t> values = {}) : mValues(std::move(values)) {
        mScript.values = mValues.data();
        mScript.count = static_cast<int32_t>(mValues.size());
        gSetRandScript(&mScript);
    }
    ~ScopedRandScript() { gSetRandScript(nullptr); }
    ScopedRandScript(const ScopedRandScript&) = delete;
    ScopedRandScript& operator=(const ScopedRandScript&) = delete;

    std::vector<int32_t> Asked() const {
        const int32_t n = mScript.askedCount < stcRandScript::kAskedCapacity ? mScript.askedCount
                                                                             : stcRandScript::kAskedCapacity;
        return std::vector<int32_t>(mScript.asked, mScript.asked + n);
    }
    int32_t Used() const { return mScript.used; }

private:
    std::vector<int32_t> mValues;
    stcRandScript mScript;
};

// gRand seeded for a test: a clock that stands still and the generators'
// state words cleared before the seed, so that one seed gives one sequence.
// The earlier state and clock come back afterwards.
class SeededRand {
public:
    explicit SeededRand(uint32_t seed) : mSaved(gGetRandState()) {
        gSetRandClock(StillClock);
        gSetRandState(stcRandState{});
        gSeedRand(seed);
    }
    ~SeededRand() {
        gSetRandClock(nullptr);
        gSetRandState(mSaved);
    }
    SeededRand(const SeededRand&) = delete;
    SeededRand& operator=(const SeededRand&) = delete;

private:
    static int64_t StillClock() { return 1000; }
    stcRandState mSaved;
};

}  // namespace game_test
