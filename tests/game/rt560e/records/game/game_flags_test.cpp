/*
 * Checks the numbered on/off flags kept as bits in the game work, through their set, clear, put
 * and check calls and through the raw bytes these change. The fixture saves a window over the
 * game, battle and sub flag arrays, clears the arrays, and puts the window back afterwards. It
 * also routes debug output into a list, so a test can count the lines that refused flag numbers
 * write. Expected places are written as absolute byte offsets, which pins the layout: game flags
 * from 210, battle flags from 2710, sub flags from 2774.
 */
#include "game/rt560e/records/game/game_flags.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/debug_output.h"

namespace {

// Points at the running test's list. The handler is a plain function and cannot reach the fixture
// by itself.
std::vector<std::string>* g_FlagDebugLines = nullptr;
void CatchFlagDebugLine(const char* text) {
    if (g_FlagDebugLines != nullptr) g_FlagDebugLines->emplace_back(text);
}

// Every test starts from clear arrays and restores what the game work held.
class GameFlags : public ::testing::Test {
protected:
    void SetUp() override {
        std::memcpy(mSaved, Bytes(), kSize);
        // The first 8 bytes of the window lie before the arrays and are skipped, as are the last
        // 8, so only the 3814 flag bytes are cleared. The save above has to come first.
        std::memset(Bytes() + 8, 0, 2500 + 64 + 1250);
        mPrevious = platform::os::SetDebugOutputHandler(CatchFlagDebugLine);
        g_FlagDebugLines = &mLines;
    }
    void TearDown() override {
        // Dropped before the handler is put back, so a late line cannot be added to a list that is
        // about to be destroyed.
        g_FlagDebugLines = nullptr;
        platform::os::SetDebugOutputHandler(mPrevious);
        std::memcpy(Bytes(), mSaved, kSize);
    }
    // The three arrays and the bytes on either side of them.
    static constexpr size_t kFirst = 210 - 8;
    // The extra 16 are 8 bytes before and 8 after the arrays, so the window runs from offset 202
    // through 4031.
    static constexpr size_t kSize = 2500 + 64 + 1250 + 16;
    uint8_t mSaved[kSize];
    std::vector<std::string> mLines;
    platform::os::DebugOutputHandler mPrevious = nullptr;

    static uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(&g_GameWork) + kFirst; }
    // Takes an offset from the start of the game work, while Bytes() starts at 202.
    static uint8_t At(size_t offset) { return reinterpret_cast<const uint8_t*>(&g_GameWork)[offset]; }
};

struct FlagBit {
    int32_t flag;
    size_t byte;
    uint8_t mask;
};

TEST_F(GameFlags, NumbersAddressTheirBitOfTheGameWork) {
    // A flag sits in byte flag / 8 under mask 1 << (flag % 8): 19999 gives byte 2499 and bit 7,
    // the last flag of the array.
    const FlagBit cases[] = {{0, 0, 0x01}, {7, 0, 0x80}, {8, 1, 0x01}, {19999, 2499, 0x80}};
    for (const FlagBit& c : cases) {
        SCOPED_TRACE(c.flag);
        std::memset(g_GameWork.GameFlags, 0, sizeof g_GameWork.GameFlags);
        gSetGameFlag(c.flag);
        EXPECT_EQ(At(210 + c.byte), c.mask);
        EXPECT_EQ(gCheckGameFlag(c.flag), 1);
        // The other seven flags of the byte stay as they were.
        g_GameWork.GameFlags[c.byte] = static_cast<uint8_t>(0xFF);
        gClearGameFlag(c.flag);
        EXPECT_EQ(g_GameWork.GameFlags[c.byte], static_cast<uint8_t>(0xFF & ~c.mask));
        EXPECT_EQ(gCheckGameFlag(c.flag), 0);
    }
}

TEST_F(GameFlags, PutSetsOnAnyNonZeroValue) {
    // 0x100 has a zero low byte, so a put that narrowed its value to a byte would clear here
    // instead of setting.
    const int32_t values[] = {1, 2, -1, 0x100};
    for (int32_t value : values) {
        SCOPED_TRACE(value);
        // Each value starts from a cleared flag; otherwise the bit set by the previous value would
        // hide a put that did nothing.
        gPutGameFlag(500, 0);
        EXPECT_EQ(gCheckGameFlag(500), 0);
        gPutGameFlag(500, value);
        EXPECT_EQ(gCheckGameFlag(500), 1);
    }
    gPutGameFlag(500, 0);
    EXPECT_EQ(gCheckGameFlag(500), 0);
    gPutSubFlag(500, -1);
    EXPECT_EQ(gCheckSubFlag(500), 1);
    EXPECT_EQ(gCheckGameFlag(500), 0);
    gPutSubFlag(500, 0);
    EXPECT_EQ(gCheckSubFlag(500), 0);
}

TEST_F(GameFlags, BattleSidesAreZeroAndEveryOtherValue) {
    gSetBattleFlag(5, 1);
    EXPECT_EQ(gCheckBattleFlag(5, 1), 1);
    EXPECT_EQ(gCheckBattleFlag(5, 7), 1);
    EXPECT_EQ(gCheckBattleFlag(5, -1), 1);
    EXPECT_EQ(gCheckBattleFlag(5, 0), 0);
    // Flag 5 is bit 5 of its side's first byte. Side 0 fills 32 bytes from 2710, and the side
    // shared by all non-zero values fills the next 32.
    EXPECT_EQ(At(2710 + 32), 0x20);
    gSetBattleFlag(5, 0);
    EXPECT_EQ(At(2710), 0x20);
    // Side 7 clears the bit that was set through side 1, and side 0 keeps its own.
    gClearBattleFlag(5, 7);
    EXPECT_EQ(gCheckBattleFlag(5, 1), 0);
    EXPECT_EQ(gCheckBattleFlag(5, 0), 1);
    gSetBattleFlag(255, 0);
    EXPECT_EQ(At(2710 + 31), 0x80);
}

TEST_F(GameFlags, ClearingOneBattleSideLeavesEverythingElse) {
    std::memset(Bytes(), 0xFF, kSize);
    gClearBattleFlags(0);
    for (size_t offset = kFirst; offset < kFirst + kSize; ++offset) {
        const bool side0 = offset >= 2710 && offset < 2742;
        EXPECT_EQ(At(offset), side0 ? 0x00 : 0xFF) << "byte " << offset;
    }
    // Side 3 picks the non-zero half, 2742 to 2773; the bytes next to the battle array must still
    // be 0xFF.
    gClearBattleFlags(3);
    EXPECT_EQ(gCheckBattleFlag(0, 1), 0);
    EXPECT_EQ(gCheckBattleFlag(255, 1), 0);
    EXPECT_EQ(At(2774), 0xFF);
    EXPECT_EQ(At(2709), 0xFF);
}

TEST_F(GameFlags, SubFlagsAreTheirOwnArray) {
    gSetSubFlag(12);
    EXPECT_EQ(gCheckSubFlag(12), 1);
    EXPECT_EQ(gCheckGameFlag(12), 0);
    EXPECT_EQ(At(2774 + 1), 0x10);
    gSetSubFlag(9999);
    EXPECT_EQ(At(2774 + 1249), 0x80);
    gClearSubFlag(12);
    EXPECT_EQ(gCheckSubFlag(12), 0);
    EXPECT_EQ(gCheckSubFlag(9999), 1);
}

// Flag numbers from data columns and scripts may be anything: outside the
// array a test answers 0, a change touches no byte, and a debug line says so.
TEST_F(GameFlags, NumbersOutsideTheArrayChangeNothing) {
    // Each number's calls end with a clear, so a stray write shows only where a bit starts out
    // set. 0xA5 has bits 0 and 7 set, the ones that numbers just past either end of an array would
    // fall on.
    std::memset(Bytes(), 0xA5, kSize);
    std::vector<uint8_t> before(Bytes(), Bytes() + kSize);

    const int32_t gameNumbers[] = {-1, 20000, INT32_MIN, INT32_MAX};
    for (int32_t n : gameNumbers) {
        SCOPED_TRACE(n);
        EXPECT_EQ(gCheckGameFlag(n), 0);
        gSetGameFlag(n);
        gClearGameFlag(n);
        gPutGameFlag(n, 1);
        gPutGameFlag(n, 0);
    }
    const int32_t battleNumbers[] = {-1, 256};
    for (int32_t n : battleNumbers) {
        SCOPED_TRACE(n);
        EXPECT_EQ(gCheckBattleFlag(n, 0), 0);
        EXPECT_EQ(gCheckBattleFlag(n, 1), 0);
        gSetBattleFlag(n, 0);
        gSetBattleFlag(n, 1);
        gClearBattleFlag(n, 0);
        gClearBattleFlag(n, 1);
    }
    const int32_t subNumbers[] = {-1, 10000};
    for (int32_t n : subNumbers) {
        SCOPED_TRACE(n);
        EXPECT_EQ(gCheckSubFlag(n), 0);
        gSetSubFlag(n);
        gClearSubFlag(n);
        gPutSubFlag(n, 1);
        gPutSubFlag(n, 0);
    }
    EXPECT_EQ(std::vector<uint8_t>(Bytes(), Bytes() + kSize), before);
    // One line for each refused call, 20 + 12 + 10 = 42, so a put reports once and not again for
    // the set or clear it stands for.
    EXPECT_EQ(mLines.size(), 4u * 5 + 2u * 6 + 2u * 5);
    ASSERT_FALSE(mLines.empty());
    EXPECT_EQ(mLines.front(), "gCheckGameFlag: flag -1 is out of range; ignored\n");
}

TEST_F(GameFlags, NumbersInsideTheArrayWriteNoDebugLine) {
    gSetGameFlag(19999);
    gSetBattleFlag(255, 1);
    gSetSubFlag(9999);
    // These are the highest valid numbers of each array; the sum is 3 when each check answers
    // exactly 1.
    EXPECT_EQ(gCheckGameFlag(19999) + gCheckBattleFlag(255, 1) + gCheckSubFlag(9999), 3);
    EXPECT_TRUE(mLines.empty());
}

TEST_F(GameFlags, ClearGameFlagsClearsOnlyGameFlags) {
    std::memset(Bytes(), 0xFF, kSize);
    gClearGameFlags();
    for (size_t offset = kFirst; offset < kFirst + kSize; ++offset) {
        const bool game = offset >= 210 && offset < 2710;
        EXPECT_EQ(At(offset), game ? 0x00 : 0xFF) << "byte " << offset;
    }
}

}  // namespace
