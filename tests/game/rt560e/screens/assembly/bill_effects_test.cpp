// A passed bill's effects on the game state, its closing talk and the
// closing's notices and end, through the game's own wiring.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/facility_work.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_unlocks.h"
#include "game/rt560e/rules/script/script_roster.h"
#include "game/rt560e/screens/assembly/assembly.h"
#include "game/rt560e/screens/assembly/assembly_hall.h"
#include "game/rt560e/screens/assembly/assembly_hooks.h"
#include "game/rt560e/screens/assembly/bill_effects.h"
#include "game/rt560e/screens/assembly/bill_rules.h"
#include "game/rt560e/screens/assembly/item_bills.h"
#include "tests/fixtures/assembly_rows.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace bill_effects_test {

using game_test::BoundTable;

// Builds single bill rows, applies them with gApplyBillEffectFor and reads the outcome back from
// the global game state. Row lets the fixture writer lay out the bytes and copies them over an
// stcWishDat, so a test needs no bound bill table. The fixture resets flags, difficulty, money,
// shop values and the world item around each test. It does not reset the roster, the new-class
// list or the base layout, so tests that change those undo it themselves. The last test steps
// gAssemblyClosingStep with its own window hooks to watch notices and the vote's state.
stcWishDat Row(uint16_t type, std::vector<uint16_t> setFlags = {}, std::vector<uint16_t> clearFlags = {}) {
    fixtures::WishRowDesc d;
    d.type = type;
    d.set = setFlags;
    d.clear = clearFlags;
    stcWishDat row;
    const fixtures::RowBytes bytes = fixtures::WishRow(d);
    std::memcpy(&row, bytes.bytes().data(), sizeof row);
    return row;
}

class BillEffects : public testing::Test {
protected:
    void SetUp() override {
        gInstallGameHooks();
        gClearGameFlags();
        g_GameWork.strengthLevel = 0;
        g_GameWork.money = 0;
        g_ShopLevel = 0;
        g_ShopGrade = 0;
        g_GameWork.g_ItemWorldItem.mClear();
        // TearDown leaves this alone, so the weight a test writes stays until the next SetUp
        // clears it here.
        g_AssemblyAttendees.mWeightTotal = 0;
    }
    void TearDown() override {
        gClearGameFlags();
        g_GameWork.strengthLevel = 0;
        g_GameWork.money = 0;
        g_ShopLevel = 0;
        g_ShopGrade = 0;
        g_GameWork.g_ItemWorldItem.mClear();
        gRemoveGameHooks();
    }
};

// Types 3 and 4 move the difficulty by 1, types 9 and 10 by 5, and types 11 and 12 put it at 20
// and 0. A step past the range 0..20 is cut to the limit, not refused: type 10 at 4 gives 0, type
// 9 at 15 gives 20.
TEST_F(BillEffects, DifficultyAndShopLevelKeepTheirLimits) {
    struct Case {
        uint16_t type;
        int32_t before, after;
    };
    const Case cases[] = {
        {3, 19, 20}, {3, 20, 20}, {4, 1, 0},   {4, 0, 0},    {9, 14, 19}, {9, 15, 20}, {9, 0, 5},
        {10, 5, 0},  {10, 4, 0},  {10, 20, 15}, {11, 3, 20}, {12, 17, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.before);
        g_GameWork.strengthLevel = static_cast<uint8_t>(c.before);
        const stcWishDat row = Row(c.type);
        gApplyBillEffectFor(&row);
        EXPECT_EQ(gBillDifficulty(), c.after);
    }
    // The grade is the shop level's upper limit here: three raises from 0 end at 2, and three
    // lowerings end at 0, so the third bill of each kind meets the limit.
    g_ShopGrade = 2;
    const stcWishDat up = Row(1), down = Row(2);
    for (int32_t i = 0; i < 3; ++i) gApplyBillEffectFor(&up);
    EXPECT_EQ(g_ShopLevel, 2);
    for (int32_t i = 0; i < 3; ++i) gApplyBillEffectFor(&down);
    EXPECT_EQ(g_ShopLevel, 0);
}

TEST_F(BillEffects, UnlistedTypeChangesNothingNotEvenItsFlags) {
    const stcWishDat row = Row(5, {2900}, {2901});
    // Set beforehand so that a wrongly applied clear list would show; 2900 starts clear for the
    // same reason.
    gSetGameFlag(2901);
    g_GameWork.strengthLevel = 7;
    gApplyBillEffectFor(&row);
    EXPECT_EQ(gCheckGameFlag(2900), 0);
    EXPECT_NE(gCheckGameFlag(2901), 0);
    EXPECT_EQ(gBillDifficulty(), 7);
    // A flags-only type sets, then clears.
    const stcWishDat flags = Row(57, {2900}, {2901});
    // The flag lists equal those of the type 5 row, so the type alone decides whether they are
    // applied.
    gApplyBillEffectFor(&flags);
    EXPECT_NE(gCheckGameFlag(2900), 0);
    EXPECT_EQ(gCheckGameFlag(2901), 0);
}

TEST_F(BillEffects, MoneyIsTenTimesTheChosenSenatorsWeight) {
    // Written directly instead of seating senators; money starts at 0, so 36 x 10 is the whole
    // amount.
    g_AssemblyAttendees.mWeightTotal = 36;
    const stcWishDat row = Row(60);
    gApplyBillEffectFor(&row);
    EXPECT_EQ(g_GameWork.money, 360);
}

TEST_F(BillEffects, ItemBytesStopAtTheirTops) {
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    item.itemId = 1;
    const stcWishDat slots = Row(335);
    // Twelve bills end at 8 slots, so the count is capped and does not grow with each bill.
    for (int32_t i = 0; i < 12; ++i) gApplyBillEffectFor(&slots);
    EXPECT_EQ(item.habitSlots, 8);
    // Near enough to the top for one bill to reach 255. The second bill then starts at the top,
    // where a plain byte addition would wrap round to a small number.
    item.byte235 = 250;
    const stcWishDat d = Row(331);
    gApplyBillEffectFor(&d);
    EXPECT_EQ(item.byte235, 255);
    gApplyBillEffectFor(&d);
    EXPECT_EQ(item.byte235, 255);
    item.byte232 = 255;
    const stcWishDat a = Row(336);
    gApplyBillEffectFor(&a);
    EXPECT_EQ(item.byte232, 255);
    // The per-stat percentages are signed: a raise stops at 127, never
    // turning negative.
    item.statPercent[2] = 120;
    const stcWishDat s = Row(323);
    gApplyBillEffectFor(&s);
    EXPECT_EQ(item.statPercent[2], 127);
    // Type 311 raises entry 0 where type 323 raised entry 2, so the type picks the stat. The entry
    // was cleared in SetUp, which makes 5 the whole raise.
    const stcWishDat s5 = Row(311);
    gApplyBillEffectFor(&s5);
    EXPECT_EQ(item.statPercent[0], 5);
}

// The third value of a habit is its mark. Habits 11 and 13 carry 0 and go; 12 and 14 carry 1 and 2
// and stay. The survivors keep their order and move to the front, which leaves slot 2 empty.
TEST_F(BillEffects, UnmarkedHabitsAreEmptiedAndTheRestCompacted) {
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    item.itemId = 1;
    item.habitSlots = 8;
    item.habit[0] = {3, 11, 0, 1};
    item.habit[1] = {4, 12, 1, 1};
    item.habit[2] = {5, 13, 0, 1};
    item.habit[3] = {6, 14, 2, 1};
    const stcWishDat row = Row(341);
    gApplyBillEffectFor(&row);
    EXPECT_EQ(item.habit[0].habitId, 12);
    EXPECT_EQ(item.habit[1].habitId, 14);
    EXPECT_EQ(item.habit[2].habitId, 0);
}

TEST_F(BillEffects, ClassBillsAddTheirClass) {
    const stcWishDat row = Row(88, {2902});
    gApplyBillEffectFor(&row);
    EXPECT_NE(gCheckGameFlag(2902), 0);
    EXPECT_TRUE(gIsInNewClassList(1150));
    // SetUp does not touch the new-class list, so the class has to be taken out here or later
    // tests would find it.
    gRemoveNewClass(1150, 1);
}

TEST_F(BillEffects, LayoutUnlockAddsEachFlaggedCommitteeOnce) {
    // Each pair is a committee and its unlock flag. 41 has its flag before the bill, 42 gets it
    // from the bill itself, and 43 with flag 0 is not added. Finding 42 after one bill shows that
    // the flags are applied before the committees are looked through.
    BoundTable table(&g_CommitteeDat, fixtures::MakeCommitteeUnlockMember({{41, 2910}, {42, 2911}, {43, 0}}));
    stcBaseLayout saved = g_GameWork.baseLayout;
    gSetGameFlag(2910);
    const stcWishDat row = Row(250, {2911});
    gApplyBillEffectFor(&row);
    // A reference, so the piece count below also sees what the second bill does.
    const stcBaseLayout& layout = g_GameWork.baseLayout;
    EXPECT_NE(layout.mFindPiece(41), nullptr);
    EXPECT_NE(layout.mFindPiece(42), nullptr);  // its flag set by the bill's own flags
    EXPECT_EQ(layout.mFindPiece(43), nullptr);
    const int32_t pieces = layout.mGetPieceCount();
    gApplyBillEffectFor(&row);
    EXPECT_EQ(layout.mGetPieceCount(), pieces);
    // Reached even when a check fails, because EXPECT does not leave the test. An ASSERT above
    // would skip this restore.
    g_GameWork.baseLayout = saved;
}

TEST_F(BillEffects, TheTwoCharactersOfType450JoinOnce) {
    const int16_t roster = g_GameWork.rosterCount;
    const stcWishDat row = Row(450);
    gApplyBillEffectFor(&row);
    const int32_t after = g_GameWork.rosterCount;
    gApplyBillEffectFor(&row);
    EXPECT_EQ(g_GameWork.rosterCount, after);
    EXPECT_NE(gCheckGameFlag(2231), 0);
    EXPECT_NE(gCheckGameFlag(2232), 0);
    EXPECT_NE(gCheckGameFlag(9036), 0);
    // Removes from the end down to the old count, so the indices still to be visited do not shift.
    for (int32_t i = g_GameWork.rosterCount - 1; i >= roster; --i) gRemoveRosterCharacter(i);
}

TEST_F(BillEffects, ClosingTalksByType) {
    // Types 501 and 509 lie 80 apart in talk number, ten for each type; 450, 403, 404 and 411 have
    // numbers outside that step. A result of 0 means the bill has no closing talk.
    const std::pair<int32_t, int32_t> cases[] = {{403, 2601200}, {404, 2602200}, {411, 2603200}, {450, 2610091},
                                                 {501, 2610001}, {509, 2610081}, {60, 0},        {51, 0}};
    for (const auto& [type, talk] : cases) EXPECT_EQ(gBillClosingTalk(type), talk) << "type " << type;
}

std::vector<std::string> g_Notices;
int32_t g_OpenPopups = 0;
// Records the text and counts the popup as open. Nothing here lowers the count, so the test
// decides when the popups are gone. A null text is kept as an empty string, since a std::string
// must not be built from null.
void NoteWindow(int32_t, int32_t, int32_t, const int32_t*, const char* t1, const char*, int32_t) {
    g_Notices.push_back(t1 != nullptr ? t1 : "");
    ++g_OpenPopups;
}
int32_t CountPopups() { return g_OpenPopups; }

TEST_F(BillEffects, ClosingNoticesComeOneAFrameThenTheVoteIdles) {
    gAssemblyOpen();  // no bill: another test's row may point into its freed table
    // Starts from the hooks in use, so only the window and the popup count are replaced.
    stcAssemblyHooks hooks = gAssemblyHooks();
    hooks.mMessageWindow = NoteWindow;
    hooks.mPopupCount = CountPopups;
    gSetAssemblyHooks(&hooks);
    g_Notices.clear();
    g_OpenPopups = 0;
    // Four flags lead to three notices: 2220 is answered by 2221, 2231 and 2232 together by 2233
    // and 2234, and 2235 by 2236. The answering flag marks a notice as given.
    gSetGameFlag(2220);
    gSetGameFlag(2231);
    gSetGameFlag(2232);
    gSetGameFlag(2235);
    stcAssemblySession& s = g_AssemblySession;
    s.mState = kVoteStateClosing;
    gAssemblyClosingStep(&s);
    EXPECT_NE(gCheckGameFlag(2221), 0);
    EXPECT_EQ(gCheckGameFlag(2233), 0);
    gAssemblyClosingStep(&s);
    EXPECT_NE(gCheckGameFlag(2233), 0);
    EXPECT_NE(gCheckGameFlag(2234), 0);
    EXPECT_EQ(gCheckGameFlag(2236), 0);
    gAssemblyClosingStep(&s);
    EXPECT_NE(gCheckGameFlag(2236), 0);
    EXPECT_EQ(g_Notices.size(), 3u);
    // The popups still show: the vote waits.
    gAssemblyClosingStep(&s);
    EXPECT_EQ(s.mState, kVoteStateClosing);
    // Stands for the player closing the popups; only then may the step leave the closing state.
    g_OpenPopups = 0;
    gAssemblyClosingStep(&s);
    EXPECT_EQ(s.mState, kVoteStateIdle);
    EXPECT_EQ(g_Notices.size(), 3u);
    // Each notice only once in a game.
    s.mState = kVoteStateClosing;
    gAssemblyClosingStep(&s);
    EXPECT_EQ(g_Notices.size(), 3u);
    // With nothing left to tell and no popup open, a single step is enough to go idle.
    EXPECT_EQ(s.mState, kVoteStateIdle);
    gSetAssemblyHooks(nullptr);
    gInstallGameHooks();
}

}  // namespace bill_effects_test
