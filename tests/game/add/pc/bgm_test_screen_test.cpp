#include "game/add/pc/bgm_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/add/system/load/loadqueue/pc_tables.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/wrap/tisk/sound/tov_sound_bgm.h"
#include "tests/fixtures/sound_table_writer.h"
#include "tests/game/add/pc/bgm_test_world.h"
#include "tests/game/add/pc/pc_screen_fixture.h"

namespace bgm_test_screen_test {

using Zant::Sound::CSndData;
using Zant::Sound::CSndPlay;

constexpr int32_t kDecide = 8, kCancel = 7, kTail = 5;

// Lengths are samples x 1000 / rate in 64 bits, none at rate 0.
TEST(BgmTestLength, IsMillisecondsOfTheSamplesAtTheRate) {
    struct Case {
        uint32_t samples, rate;
        int64_t ms;
    };
    const Case cases[] = {
        {48000, 48000, 1000}, {22050, 44100, 500}, {0, 44100, 0}, {12345, 0, 0},
        // A count whose product with 1000 passes 32 bits.
        {4000000000u, 48000, 83333333}, {44099, 44100, 999},
    };
    for (const Case& c : cases) EXPECT_EQ(gBgmLengthMs(c.samples, c.rate), c.ms) << c.samples << " at " << c.rate;
}

// The screen over a music table of its own with names, and the music
// player holding a track of a test's rate behind getPlayer.
class BgmTestScreen : public pc_test::PcScreenTest {
protected:
    void SetUp() override {
        PcScreenTest::SetUp();
        std::vector<uint32_t> offsets;
        const std::vector<uint8_t> names = fixtures::MakeBgmStringArea({"Opening", "Short"}, &offsets);
        ASSERT_TRUE(world.start(
            {
                {5, 100.0f, offsets[0], 48000 * 60},
                {7, 100.0f, offsets[1], 48000 * 3},
                {9, 100.0f, 9999, 48000},  // a name past the string area
            },
            names));
    }
    void TearDown() override {
        world.stop();
        for (CSndPlay* p : players) delete p;
        for (CSndData* d : tracks) delete d;
        PcScreenTest::TearDown();
    }
    // The player sounds a track at `rate` (none: no data).
    void sounding(uint32_t number, uint16_t rate) {
        auto* player = new CSndPlay();
        players.push_back(player);
        if (rate != 0) {
            sound.push_back(fixtures::MakeShortSound(64, rate));
            auto* data = new CSndData();
            tracks.push_back(data);
            ASSERT_TRUE(data->describe(sound.back().data(), sound.back().size()));
            player->mData = Zant::Sound::CSndDataPtr(data);
        }
        bgm.mCurrent = new clsSound_BGM::stcBGMQueue();
        bgm.mCurrent->mNumber = number;
        bgm.mCurrent->mPlayer = Zant::Sound::CSndPlayPtr(player);
        bgm.mPending.reset();
    }
    void frame(std::initializer_list<int32_t> presses = {}, int32_t reopen = 1) {
        for (int32_t b : presses) press(b);
        poll();
        gBgmTestScreen(reopen);
    }
    // What the last play asked the player for: number and start in ms.
    std::pair<uint32_t, int32_t> requested() const {
        if (!bgm.mPending) return {0, -1};
        return {bgm.mPending->mNumber, bgm.mPending->mStart};
    }

    bgm_test_world::BgmTestWorld world;
    stcPcTableSet& tables = world.tables;
    clsSound_BGM& bgm = world.bgm;
    std::vector<CSndPlay*> players;
    std::vector<CSndData*> tracks;
    std::vector<std::vector<uint8_t>> sound;
};

// Names come from the string area; an offset outside it, a row outside
// the table or a table without the area give an empty name.
TEST_F(BgmTestScreen, RowNamesStayInsideTheStringArea) {
    char name[64];
    EXPECT_STREQ(gBgmTestRowName(0, name, sizeof name), "Opening");
    EXPECT_STREQ(gBgmTestRowName(1, name, sizeof name), "Short");
    EXPECT_STREQ(gBgmTestRowName(2, name, sizeof name), "");
    EXPECT_STREQ(gBgmTestRowName(3, name, sizeof name), "");
    EXPECT_STREQ(gBgmTestRowName(-1, name, sizeof name), "");
    std::vector<uint8_t> bare = fixtures::MakeBgmTable({{5, 100.0f, 0, 10}});
    stcPcTableSet other;
    ASSERT_EQ(other.mBgm.mBind(bare.data(), bare.size(), "bare"), PcTableBind::kBound);
    g_PcTables = &other;
    EXPECT_STREQ(gBgmTestRowName(0, name, sizeof name), "");
    g_PcTables = &tables;
    // A name running to the area's end without its terminator is cut there.
    std::vector<uint8_t> open = fixtures::MakeBgmTable({{5, 100.0f, 0, 10}}, {'A', 'B', 'C'});
    ASSERT_EQ(other.mBgm.mBind(open.data(), open.size(), "open"), PcTableBind::kBound);
    g_PcTables = &other;
    EXPECT_STREQ(gBgmTestRowName(0, name, sizeof name), "ABC");
    g_PcTables = &tables;
}

// A decide plays the cursor row; button 5 plays its last five seconds, or
// from the start when it is shorter or its rate is unknown; a cancel stops
// it and the header goes.
TEST_F(BgmTestScreen, PlaysStopsAndPlaysTheTail) {
    frame({}, 0);
    EXPECT_EQ(g_BgmTestCount, 3);
    struct Case {
        const char* what;
        int32_t row;
        uint16_t rate;
        int32_t start;
    };
    const Case cases[] = {
        {"a minute at the player's rate", 0, 48000, 55000},
        {"a minute at half the rate lasts two", 0, 24000, 115000},
        {"three seconds: from the start", 1, 48000, 0},
        {"rate 0: from the start", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_BgmTestCursor = c.row;
        bgm.mPending.reset();
        frame({kDecide});
        EXPECT_EQ(g_BgmTestPlaying, c.row);
        const uint32_t number = tables.mBgm.mRows[c.row].mId;
        EXPECT_EQ(requested(), std::make_pair(number, 0));
        sounding(number, c.rate);
        frame({kTail});
        EXPECT_EQ(requested(), std::make_pair(number, c.start));
    }
    frame({kCancel});
    EXPECT_EQ(g_BgmTestPlaying, -1);
    EXPECT_FALSE(bgm.mCurrent) << "stopped";
    // Button 5 with nothing playing asks for nothing.
    bgm.mPending.reset();
    frame({kTail});
    EXPECT_EQ(requested().second, -1);
}

// The play time is the player's position split into minutes, seconds and
// milliseconds; 0 when nothing plays.
TEST_F(BgmTestScreen, PlayTimeSplitsThePosition) {
    int32_t m = -1, s = -1, ms = -1;
    gBgmTestPlayTime(&m, &s, &ms);
    EXPECT_EQ(m + s + ms, 0);
    sounding(5, 48000);
    bgm.mPosition = 48000 * 125 + 48 * 250;  // 2:05.250
    gBgmTestPlayTime(&m, &s, &ms);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 5);
    EXPECT_EQ(ms, 250);
}

}  // namespace bgm_test_screen_test
