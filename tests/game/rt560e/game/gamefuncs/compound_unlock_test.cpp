/*
 * Checks the rule that decides whether a compound class row is met. A case supplies a row, a
 * roster and game flags. The test writes the roster and flags into the global game state, then
 * asks both gTestCompoundUnlockRow and gIsUnlockConditionMet, which must agree. The state is
 * cleared around each case, because roster and flags are shared by the whole program.
 */
#include "game/rt560e/game/gamefuncs/compound_unlock.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"

namespace {

// Gives the family directly, since the rows compare families. The test derives a class id as
// family times 10.
struct Member {
    int16_t family;
    int16_t level;
    uint8_t origin = 0;
};

// The words of row are the class id, the rule type, the level asked for and up to four families,
// with 0 for an unused place.
struct Case {
    const char* name;
    uint16_t row[7];
    std::vector<Member> roster;
    std::vector<int32_t> flags;
    bool holds;
};

// The roster: family 101 at level 30, family 102 at level 10, family 103 at
// level 20 (and a borrowed character of family 104 at 99, which never counts).
const std::vector<Member> kRoster = {{101, 30}, {102, 10}, {103, 20}, {104, 99, 2}};

// Type 0 wants both of the first two families, type 1 one from each pair, type 2 any of the four.
// Type 3 also accepts flag 799 or 2111 instead of a level, and type 4 wants both families and flag
// 899 or 2111. Type 10 ignores levels and needs flags 2111 and 2000 together. In SecondPairShort,
// 102 has only level 10 and 105 has no member, so neither reaches 20.
const Case kCases[] = {
    {"BothFamiliesReached", {1060, 0, 20, 101, 103, 0, 0}, kRoster, {}, true},
    {"SecondFamilyShort", {1060, 0, 20, 101, 102, 0, 0}, kRoster, {}, false},
    {"BorrowedCharacterDoesNotCount", {1060, 0, 20, 101, 104, 0, 0}, kRoster, {}, false},
    {"EmptyRosterNeverReachesLevelOne", {1060, 0, 1, 101, 103, 0, 0}, {}, {}, false},
    {"OneOfEachPair", {1160, 1, 20, 102, 101, 105, 103}, kRoster, {}, true},
    {"SecondPairShort", {1160, 1, 20, 101, 103, 102, 105}, kRoster, {}, false},
    {"FirstPairShort", {1160, 1, 20, 102, 105, 101, 103}, kRoster, {}, false},
    {"AnyFamilyTheLast", {1080, 2, 20, 105, 106, 102, 103}, kRoster, {}, true},
    {"AnyFamilyNone", {1080, 2, 31, 101, 102, 103, 0}, kRoster, {}, false},
    {"AnyFamilyOrFlagNeitherSet", {1140, 3, 100, 101, 0, 0, 0}, kRoster, {}, false},
    {"AnyFamilyOrFlag799", {1140, 3, 100, 101, 0, 0, 0}, kRoster, {799}, true},
    {"AnyFamilyOrFlag2111", {1140, 3, 100, 101, 0, 0, 0}, kRoster, {2111}, true},
    {"AnyFamilyReachedWithoutFlags", {1140, 3, 30, 101, 0, 0, 0}, kRoster, {}, true},
    {"BothReachedWithoutFlag", {1190, 4, 20, 101, 103, 0, 0}, kRoster, {}, false},
    {"BothReachedFlag899", {1190, 4, 20, 101, 103, 0, 0}, kRoster, {899}, true},
    {"BothReachedFlag2111", {1190, 4, 20, 101, 103, 0, 0}, kRoster, {2111}, true},
    {"FlagButShort", {1190, 4, 20, 101, 102, 0, 0}, kRoster, {899, 2111}, false},
    {"TwoFlagsBoth", {1200, 10, 30, 0, 0, 0, 0}, {}, {2111, 2000}, true},
    {"TwoFlagsOnlyOne", {1200, 10, 30, 0, 0, 0, 0}, kRoster, {2111}, false},
    {"TwoFlagsOnlyOther", {1200, 10, 30, 0, 0, 0, 0}, kRoster, {2000}, false},
    {"NeverEvenWithEverything", {1210, 99, 1, 101, 101, 101, 101}, kRoster, {799, 899, 2000, 2111}, false},
    {"TypeSevenAlways", {1220, 7, 999, 0, 0, 0, 0}, {}, {}, true},
    // Only the low byte names the type: 0x163 is type 99, 0x100 type 0,
    // 0xFF the signed -1 that no rule names.
    {"HighByteIgnoredNever", {1230, 0x163, 1, 0, 0, 0, 0}, {}, {}, false},
    {"HighByteIgnoredTypeZero", {1230, 0x100, 20, 101, 102, 0, 0}, kRoster, {}, false},
    {"NegativeTypeAlways", {1230, 0xFF, 999, 0, 0, 0, 0}, {}, {}, true},
};

class CompoundUnlock : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        gClearGameFlags();
        for (auto& r : g_GameWork.roster) r.mClear();
        g_GameWork.rosterCount = 0;
    }
};

TEST_P(CompoundUnlock, HoldsAsItsTypeSays) {
    const Case& c = GetParam();
    // The records beyond this count were cleared in SetUp, so a case with an empty roster really
    // has no levels to find.
    g_GameWork.rosterCount = static_cast<int16_t>(c.roster.size());
    for (size_t i = 0; i < c.roster.size(); ++i) {
        stcCharaRecord& r = g_GameWork.roster[i];
        r.classFamily = c.roster[i].family;
        r.classId = static_cast<uint16_t>(c.roster[i].family * 10);
        r.level = c.roster[i].level;
        r.origin = c.roster[i].origin;
    }
    for (int32_t flag : c.flags) gPutGameFlag(flag, 1);
    EXPECT_EQ(gTestCompoundUnlockRow(c.row), c.holds);
    // The unlock lists reach the same test through their entry point.
    EXPECT_EQ(gIsUnlockConditionMet(c.row), c.holds);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, CompoundUnlock, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A null row counts as a condition not met, so a caller may pass on a failed row lookup.
TEST(CompoundUnlockRow, NoRowNeverHolds) { EXPECT_FALSE(gTestCompoundUnlockRow(nullptr)); }

}  // namespace
