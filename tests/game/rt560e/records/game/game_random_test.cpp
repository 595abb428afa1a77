#include "game/rt560e/records/game/game_random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/input/input_script.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using game_test::ScopedRandScript;

int64_t StillClock() { return 1000; }

class GameRandom : public ::testing::Test {
protected:
    void SetUp() override {
        mSaved = gGetRandState();
        gSetRandClock(StillClock);
    }
    void TearDown() override {
        gSetRandClock(nullptr);
        gSetRandState(mSaved);
    }
    stcRandState mSaved{};
};

std::vector<int32_t> Draws(int32_t n, int32_t count) {
    std::vector<int32_t> draws;
    for (int32_t i = 0; i < count; ++i) draws.push_back(gRand(n));
    return draws;
}

TEST(GameRandomSeeded, OneSeedOneSequence) {
    std::vector<int32_t> first;
    {
        game_test::SeededRand seeded(1234);
        first = Draws(1000, 8);
    }
    gRand(5);  // whatever ran in between
    {
        game_test::SeededRand seeded(1234);
        EXPECT_EQ(Draws(1000, 8), first);
    }
    {
        game_test::SeededRand seeded(1235);
        EXPECT_NE(Draws(1000, 8), first);
    }
}

TEST_F(GameRandom, ScriptAnswersInTurnThenTheGeneratorTakesOver) {
    gSeedRand(7);
    const stcRandState start = gGetRandState();
    const std::vector<int32_t> plain = Draws(100, 4);
    gSetRandState(start);
    {
        ScopedRandScript script({5, 250, -1});
        EXPECT_EQ(gRand(10), 5);
        EXPECT_EQ(gRand(100), 50);  // reduced to the range
        EXPECT_EQ(gRand(0), 0);     // no range: 0, the value used all the same
        // Out of values: the generator's own draw, as without the script.
        EXPECT_EQ(gRand(100), plain[3]);
        EXPECT_EQ(script.Asked(), (std::vector<int32_t>{10, 100, 0, 100}));
        EXPECT_EQ(script.Used(), 3);
    }
    // Ended: the generator alone again.
    gSetRandState(start);
    EXPECT_EQ(Draws(100, 4), plain);
}

TEST_F(GameRandom, ScriptLeavesTheFixedGeneratorAlone) {
    gSeedRandFixed(99);
    const uint32_t expected = gRandFixed(1000);
    ScopedRandScript script({1, 2, 3});
    gSeedRandFixed(99);
    EXPECT_EQ(gRandFixed(1000), expected);
    EXPECT_TRUE(script.Asked().empty());
}

// A run under an input script starts from the script's seed, whatever was
// drawn before and whatever clock was set, and its draws mix in the
// script's clock; without a script a run starts from the clock's value as
// gSeedRand does, on the clock that was set.
TEST_F(GameRandom, ARunUnderAnInputScriptStartsFromItsSeedWhateverCameBefore) {
    ASSERT_TRUE(platform::input::LoadInputScript("seed 9\n", nullptr));
    gSeedRandForRun(111);
    const std::vector<int32_t> first = Draws(1000, 8);
    const int firstC = std::rand();
    gSetRandClock(StillClock);
    Draws(7, 5);
    gSeedRandForRun(222);
    EXPECT_EQ(Draws(1000, 8), first);
    EXPECT_EQ(std::rand(), firstC);
    platform::input::LoadInputScript("", nullptr);

    gSetRandClock(StillClock);
    const stcRandState before = gGetRandState();
    gSeedRandForRun(111);
    const std::vector<int32_t> plain = Draws(1000, 8);
    gSetRandState(before);
    gSeedRand(111);
    EXPECT_EQ(Draws(1000, 8), plain);
    EXPECT_NE(plain, first);
}

}  // namespace
