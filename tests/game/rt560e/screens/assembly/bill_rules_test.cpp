// The bill table's rules and the senators' favour, weights, preferences and
// goods, on rows written by the fixture writers.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/senator_entry.h"
#include "game/rt560e/screens/assembly/assembly.h"
#include "game/rt560e/screens/assembly/assembly_hall.h"
#include "game/rt560e/screens/assembly/bill_rules.h"
#include "game/rt560e/screens/assembly/senator_rules.h"
#include "tests/fixtures/assembly_rows.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace bill_rules_test {

using game_test::BoundTable;

// Checks the rules for a bill's cost, refusal, listing and flags, and the senators' arithmetic, by
// calling each function directly without running the menu. Row copies fixture bytes over one
// stcWishDat, while SenatorRules::Entry writes a senator into the live table and returns a
// reference to it. BillRules supplies a proposer that tests alter between calls; SenatorRules
// clears the session, the attendees and the senator data. Flags and globals persist within a test,
// so several checks depend on the ones before them.
stcWishDat Row(const fixtures::WishRowDesc& d) {
    stcWishDat row;
    const fixtures::RowBytes bytes = fixtures::WishRow(d);
    std::memcpy(&row, bytes.bytes().data(), sizeof row);
    return row;
}

class BillRules : public testing::Test {
protected:
    void SetUp() override {
        gClearGameFlags();
        proposer.mClear();
        proposer.classId = 1010;
        // The family is the class id without its last digit: 1010 gives 101. The cost cases keep
        // the two in step as well.
        proposer.classFamily = 101;
        // Far above the base cost of 100 used for refusals, so a refusal comes from the case's own
        // condition unless the case lowers the points.
        proposer.points = 100000;
        g_GameWork.strengthLevel = 0;
        g_DismissedCount = 0;
    }
    void TearDown() override {
        gClearGameFlags();
        g_GameWork.strengthLevel = 0;
        g_DismissedCount = 0;
    }
    stcCharaRecord proposer;
};

// A promotion reads the tier from the class id's last digit: 1034 is tier 4. A rebirth costs 100
// doubled once per earlier rebirth, less the discount: count 5 gives 3200 - 320 = 2880. At count
// 40 the price is capped at 999999, and the half taken off is rounded down to 499999, which leaves
// 500000. A generic class pays from a flat 100 whatever its count, so 99 % off leaves 1.
TEST_F(BillRules, CostsByType) {
    struct Case {
        const char* name;
        uint16_t type;
        uint32_t base;
        int32_t difficulty, classId, family, rebirths, discount;
        int32_t cost;
    };
    const Case cases[] = {
        {"type 3 at difficulty 7", 3, 0, 7, 1010, 101, 0, 0, 450},
        {"type 2", 2, 77, 0, 1010, 101, 0, 0, 10},
        {"promotion of tier 4", 54, 5, 0, 1034, 103, 0, 0, 10000},
        {"promotion of family 103 at tier 1 (tier 2)", 54, 5, 0, 1031, 103, 0, 0, 1000},
        {"promotion of class 1000 or below: the base", 54, 5, 0, 1000, 100, 0, 0, 5},
        {"promotion of tier 7: the base", 54, 5, 0, 1017, 101, 0, 0, 5},
        {"rebirth: count 3, discount 50", 56, 0, 0, 1010, 101, 3, 50, 400},
        {"rebirth: count 5, discount 10", 56, 0, 0, 1010, 101, 5, 10, 2880},
        {"rebirth of a generic class, discount 99", 56, 0, 0, 500, 50, 9, 99, 1},
        {"rebirth at count 40: the cap less the discount", 56, 0, 0, 1010, 101, 40, 50, 500000},
        {"any other type: the base", 300, 1234, 0, 1010, 101, 0, 0, 1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_GameWork.strengthLevel = static_cast<uint8_t>(c.difficulty);
        proposer.classId = static_cast<uint16_t>(c.classId);
        proposer.classFamily = static_cast<int16_t>(c.family);
        // The proposer is shared by the cases, so discount and rebirth count are written each
        // time, even when 0; otherwise a case would inherit them from the one before.
        gSetDiscountPercent(&proposer, c.discount);
        gSetCharaRebirthCount(&proposer, c.rebirths);
        const stcWishDat row = Row({.baseCost = c.base, .type = c.type});
        EXPECT_EQ(gWishGetCost(&row, &proposer), c.cost);
    }
    // The discount is held to 0..99, and the byte a creation sets to 2
    // (4447) is no discount.
    proposer.classId = 1010;
    proposer.classFamily = 101;
    gSetCharaRebirthCount(&proposer, 3);
    const stcWishDat rebirth = Row({.baseCost = 0, .type = 56});
    // At count 3 the price is 800 before the discount. A discount of 150 is held at 99, which
    // takes off 792 and leaves 8.
    const struct {
        int32_t set, held, cost;
    } discounts[] = {{-5, 0, 800}, {150, 99, 8}, {50, 50, 400}};
    for (const auto& d : discounts) {
        gSetDiscountPercent(&proposer, d.set);
        EXPECT_EQ(proposer.mGetDiscountPercent(), d.held) << d.set;
        EXPECT_EQ(gWishGetCost(&rebirth, &proposer), d.cost) << d.set;
    }
    // The loop leaves a discount of 50, which would give 400 and hide what the byte does.
    gSetDiscountPercent(&proposer, 0);
    proposer.byte4447 = 2;
    EXPECT_EQ(gWishGetCost(&rebirth, &proposer), 800);
}

TEST_F(BillRules, RefusalsGiveTheirTextsAndTheFinalCostCheck) {
    // The lambda sets up one condition after the defaults are restored. Most limits are tried on
    // both sides, such as 63 and 64 dismissed or 99 and 100 points against a cost of 100.
    struct Case {
        const char* name;
        uint16_t type;
        std::function<void()> set;
        int32_t choosable;
    };
    std::vector<uint8_t> texts;
    const Case cases[] = {
        {"type 3 at difficulty 20", 3, [] { g_GameWork.strengthLevel = 20; }, 0},
        {"type 4 at difficulty 0", 4, [] {}, 0},
        {"type 4 at difficulty 1", 4, [] { g_GameWork.strengthLevel = 1; }, 1},
        {"type 401 with 64 dismissed", 401, [] { g_DismissedCount = 64; }, 0},
        {"type 401 with 63 dismissed", 401, [] { g_DismissedCount = 63; }, 1},
        {"type 402 with none dismissed", 402, [] {}, 0},
        {"type 53 for class 1000", 53, [this] { proposer.classId = 1000; }, 0},
        {"type 53 for class 1001", 53, [this] { proposer.classId = 1001; }, 1},
        {"unaffordable", 300, [this] { proposer.points = 99; }, 0},
        {"exactly affordable", 300, [this] { proposer.points = 100; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Run again for every case so that nothing carries over: the case with none dismissed
        // would otherwise still see the 63 set earlier.
        SetUp();
        c.set();
        const stcWishDat row = Row({.baseCost = 100, .type = c.type});
        char text[kBillRefusalSize];
        // A known text shows whether the call wrote to the buffer.
        std::strcpy(text, "untouched");
        EXPECT_EQ(gWishGetRefusal(&row, &proposer, text), c.choosable);
        if (c.choosable == 1) {
            EXPECT_STREQ(text, "untouched") << "a choosable row leaves the text";
        }
    }
}

TEST_F(BillRules, TheUnlockTableServesTypes501To509) {
    EXPECT_EQ(gGetBillUnlockRow(500), nullptr);
    EXPECT_EQ(gGetBillUnlockRow(510), nullptr);
    // Fatal on purpose, because the next line dereferences the row.
    ASSERT_NE(gGetBillUnlockRow(501), nullptr);
    EXPECT_EQ(gGetBillUnlockRow(501)->mItems[0], 5000);
    EXPECT_EQ(gGetBillUnlockRow(508)->mKey, 8) << "key 7 is no type's";
    EXPECT_EQ(gGetBillUnlockRow(509)->mItems[0], 5102);
    // A negative count is priced like 0. Count 13 gives 100 x 8192 = 819200, the last doubling
    // below the cap; count 14 would be 1638400 and so falls under the cap of 999999.
    EXPECT_EQ(gRebirthCost(-3), 100);
    EXPECT_EQ(gRebirthCost(13), 819200);
    EXPECT_EQ(gRebirthCost(99), 999999);
}

TEST_F(BillRules, ListingFollowsFlag3413AndTheHideByte) {
    const stcWishDat vote = Row({.type = 20});
    const stcWishDat senators = Row({.type = 40});
    const stcWishDat inner = Row({.type = 350});
    const stcWishDat never = Row({.type = 41});
    EXPECT_EQ(gWishIsOffered(&vote, &proposer), 1);
    EXPECT_EQ(gWishIsOffered(&inner, &proposer), 0) << "types 300-399 only under flag 3413";
    EXPECT_EQ(gWishIsOffered(&never, &proposer), 0);
    // The flag swaps what is on offer: type 20 disappears, while type 350, refused a moment ago,
    // is listed.
    gSetGameFlag(3413);
    EXPECT_EQ(gWishIsOffered(&vote, &proposer), 0);
    EXPECT_EQ(gWishIsOffered(&senators, &proposer), 1);
    EXPECT_EQ(gWishIsOffered(&inner, &proposer), 1);
    // Type 20 is offered only without this flag, so it has to go before the hide byte can be
    // tested.
    gClearGameFlag(3413);
    proposer.points = 10;
    // The cost is one point more than the proposer has. The two rows differ only in the hide byte,
    // so it alone decides between leaving the bill out and listing it.
    const stcWishDat hidden = Row({.baseCost = 11, .type = 20, .hideUnaffordable = 1});
    const stcWishDat shown = Row({.baseCost = 11, .type = 20});
    EXPECT_EQ(gWishIsOffered(&hidden, &proposer), 0);
    EXPECT_EQ(gWishIsOffered(&shown, &proposer), 1) << "listed, refused by its cost";
    // Flags: required set, forbidden clear.
    const stcWishDat flagged = Row({.type = 3, .required = {100, 101}, .forbidden = {102}});
    EXPECT_EQ(gWishIsOffered(&flagged, &proposer), 0);
    gSetGameFlag(100);
    gSetGameFlag(101);
    EXPECT_EQ(gWishIsOffered(&flagged, &proposer), 1);
    // Both required flags are still set here; one forbidden flag is enough to withdraw the bill.
    gSetGameFlag(102);
    EXPECT_EQ(gWishIsOffered(&flagged, &proposer), 0);
}

TEST_F(BillRules, APassedBillSetsThenClearsItsFlags) {
    // Set first so that the clear list has something to take away.
    gSetGameFlag(201);
    const stcWishDat row = Row({.type = 20, .set = {200, 202}, .clear = {201, 202}});
    gWishApplyFlags(&row);
    EXPECT_EQ(gCheckGameFlag(200), 1);
    EXPECT_EQ(gCheckGameFlag(201), 0);
    EXPECT_EQ(gCheckGameFlag(202), 0) << "cleared after being set";
}

// A WISH.dat count above 4 would read past its own list: held to 4 at bind.
TEST_F(BillRules, FlagCountsAboveFourAreHeldAtBind) {
    // The counts are given apart from the lists, which stay empty, so they can be out of range.
    const std::vector<uint8_t> member = fixtures::MakePlainMember(
        {fixtures::WishRow({.type = 20, .requiredCount = 9, .forbiddenCount = 4, .setCount = 200, .clearCount = 0})});
    // The limit is applied while the table is bound, so this test needs a real table; Row only
    // copies bytes and would keep the 9.
    BoundTable<clsDataBase<stcWishDat>> table(&g_WishDat, member);
    // Stops the test before row 0 is read if the table did not bind.
    ASSERT_EQ(g_WishDat.mCount, 1);
    EXPECT_EQ(g_WishDat.mRows[0].mRequiredCount, 4);
    EXPECT_EQ(g_WishDat.mRows[0].mForbiddenCount, 4);
    EXPECT_EQ(g_WishDat.mRows[0].mSetCount, 4);
    EXPECT_EQ(g_WishDat.mRows[0].mClearCount, 0);
}

// ---- favour, weights, preferences, goods

class SenatorRules : public testing::Test {
protected:
    void SetUp() override {
        gClearGameFlags();
        g_AssemblySession.mAllYes = 0;
        g_AssemblyAttendees = {};
        std::memset(g_GameWork.block659624, 0, sizeof g_GameWork.block659624);
        g_GameWork.word1505482 = 0;
    }
    // Clearing again afterwards keeps entries, attendees and the all-yes flag out of later tests.
    void TearDown() override { SetUp(); }
    // Writes over slot id and returns that slot itself, so later changes through the reference are
    // seen by the rules. A second call with the same id replaces the senator behind any reference
    // taken earlier.
    stcSenatorEntry& Entry(int32_t id, const fixtures::SenatorEntryDesc& d) {
        const std::vector<uint8_t> b = fixtures::SenatorEntryBytes(d);
        std::memcpy(&gSenatorEntries()[id], b.data(), b.size());
        // Keeps the number of entries above the highest id written; it only grows, so entries may
        // be written in any order.
        if (g_GameWork.word1505482 <= id) g_GameWork.word1505482 = static_cast<int16_t>(id + 1);
        return gSenatorEntries()[id];
    }
};

// Negative favour shades to red and positive to blue, with the same steps on both sides: -4 to 4
// is grey, and the strong channel is 153 at 5, 204 at 20 and 255 at the far ends. The fourth value
// stays 128.
TEST_F(SenatorRules, FavourColoursByBand) {
    struct Case {
        int32_t favour;
        int32_t colour[4];
    };
    const Case cases[] = {
        {-40, {255, 65, 65, 128}}, {-20, {204, 90, 90, 128}}, {-5, {153, 116, 116, 128}}, {-4, {128, 128, 128, 128}},
        {4, {128, 128, 128, 128}}, {5, {116, 116, 153, 128}}, {20, {90, 90, 204, 128}},  {120, {65, 65, 255, 128}},
    };
    for (const Case& c : cases) {
        int32_t colour[4];
        gFavourColour(&g_AssemblySession, colour, c.favour);
        EXPECT_EQ(std::vector<int32_t>(colour, colour + 4), std::vector<int32_t>(c.colour, c.colour + 4)) << c.favour;
    }
    g_AssemblySession.mAllYes = 1;
    int32_t colour[4];
    // The lowest favour is used because it would normally be full red with a blue of 65.
    gFavourColour(&g_AssemblySession, colour, -120);
    EXPECT_EQ(colour[2], 255) << "every voter shows band 10 under the all-yes flag";
}

TEST_F(SenatorRules, WeightsAndLevelBands) {
    stcSenatorEntry& e = Entry(0, {.classId = 2150, .weight = 5});
    EXPECT_EQ(gSenatorVoteWeight(&e), 5);
    gSetGameFlag(3339);
    EXPECT_EQ(gSenatorVoteWeight(&e), 10);
    // Changes the entry in place with flag 3339 still set, so only the class can bring the weight
    // back to 5.
    e.mClassId = 2190;
    EXPECT_EQ(gSenatorVoteWeight(&e), 5) << "class 2190 is never doubled";
    stcCharaRecord r;
    r.mClear();
    // Below 100 the band is the level divided by 10, but at least 1, so 19 gives 1 and 99 gives 9.
    // From 100 on it is 10 plus the hundreds: 499 gives 14.
    const std::pair<int16_t, int32_t> bands[] = {{0, 1}, {19, 1}, {20, 2}, {99, 9}, {100, 11}, {499, 14}, {500, 15}};
    for (const auto& [level, band] : bands) {
        r.level = level;
        EXPECT_EQ(gLevelWeightBand(&g_AssemblySession, &r), band) << level;
    }
}

TEST_F(SenatorRules, FavourChangesClampAndSpreadByRelation) {
    // Each pair is a senator kind and the percentage of a change passed to it. The first row gives
    // 50 % to kind 1, the changed senator's own kind, and -50 % to kind 2.
    const std::vector<uint8_t> relations = fixtures::MakePlainMember(
        {fixtures::SenatorRelationRow({{1, 50}, {2, -50}}), fixtures::SenatorRelationRow({}),
         fixtures::SenatorRelationRow({})});
    BoundTable<clsDataBase<stcSenatorRelationDat>> table(&g_SenatorRelationDat, relations);
    stcSenatorEntry& a = Entry(0, {.kind = 1, .favour = 100});
    stcSenatorEntry& b = Entry(1, {.kind = 2});
    stcSenatorEntry& c = Entry(2, {.kind = 95});
    clsCharacter* units[3] = {&g_BattleUnits[10], &g_BattleUnits[11], &g_BattleUnits[12]};
    stcSenatorEntry* entries[3] = {&a, &b, &c};
    // Empties every seat first, so that a change can spread only to the three voters placed below.
    std::memset(g_AssemblySession.mVoterOrder, kVoterEmpty, sizeof g_AssemblySession.mVoterOrder);
    for (int32_t i = 0; i < 3; ++i) {
        units[i]->mSenator = entries[i];
        // The unit carries its own favour beside the entry's. Spread shares reach only the unit,
        // so the two drift apart and must start equal.
        units[i]->mFavour = entries[i]->mFavour;
        g_AssemblySession.mVoterOrder[i] = static_cast<uint8_t>(10 + i);
    }
    g_AssemblyAttendees.mCount = 3;
    gChangeSenatorFavour(&g_AssemblySession, units[0], 7);
    EXPECT_EQ(a.mFavour, 107);
    EXPECT_EQ(units[0]->mFavour, 110) << "its own row's share (50 % of 7 = 3) besides the change";
    EXPECT_EQ(units[1]->mFavour, -3) << "-50 % of 7, truncated";
    EXPECT_EQ(b.mFavour, 0) << "a spread share leaves the entry";
    EXPECT_EQ(units[2]->mFavour, 0) << "nothing passes to a special senator";
    // Both values pass the limit and are cut to it: the entry would be 107 + 50 = 157, the unit
    // 110 + 50 + 25 = 185.
    gChangeSenatorFavour(&g_AssemblySession, units[0], 50);
    EXPECT_EQ(a.mFavour, 120);
    EXPECT_EQ(units[0]->mFavour, 120);
    gChangeSenatorFavour(&g_AssemblySession, units[2], -300);
    EXPECT_EQ(c.mFavour, -120);
    // The sum is -3 from the first change and -25, half of 50, from the second; the -300 adds
    // nothing.
    EXPECT_EQ(units[1]->mFavour, -28) << "a special senator passes nothing on";
    // The battle units are global and outlive the test, so their links to these entries are
    // removed.
    for (clsCharacter* u : units) u->mSenator = nullptr;
}

TEST_F(SenatorRules, PreferenceBonusByClass) {
    stcCharaRecord r;
    r.mClear();
    // The classes 2010 and 2070 compare their base level with this one, and a base level of 9
    // earns nothing. Class 2080 looks at the record's category instead.
    r.level = 10;
    struct Case {
        const char* name;
        int16_t classId;
        int16_t baseLevel;
        uint8_t category;
        int32_t bonus;
    };
    const Case cases[] = {
        {"2010 at the character's level", 2010, 10, 0, 25}, {"2070 at the character's level", 2070, 10, 0, 25},
        {"2010 below", 2010, 9, 0, 0},                     {"2080 category 12", 2080, 0, 12, 25},
        {"2090 category 3", 2090, 0, 3, 0},                {"2180 category 0", 2180, 0, 0, 0},
        {"2190", 2190, 99, 1, 0},
    };
    for (const Case& c : cases) {
        stcSenatorEntry& e = Entry(0, {.baseLevel = c.baseLevel, .classId = c.classId});
        r.classKind = c.category;
        EXPECT_EQ(gSenatorPreferenceBonus(&e, &r), c.bonus) << c.name;
    }
    stcSenatorEntry& e = Entry(0, {.baseLevel = 10, .classId = 2010});
    // The flags add up from here on. 3361 raises 25 to 45, 3362 on top of it brings the bonus back
    // to 25, and the -20 at the end is reached with all three flags set.
    gSetGameFlag(3361);
    EXPECT_EQ(gSenatorPreferenceBonus(&e, &r), 45);
    gSetGameFlag(3362);
    EXPECT_EQ(gSenatorPreferenceBonus(&e, &r), 25);
    e.mClassId = 2190;
    gSetGameFlag(3378);
    EXPECT_EQ(gSenatorPreferenceBonus(&e, &r), -20);
}

TEST_F(SenatorRules, TheApprovalEstimate) {
    // Class 2190 has no preference bonus and no doubled weight, so each chance is simply 50 plus
    // the favour: 60 and 30.
    Entry(0, {.classId = 2190, .weight = 1, .favour = 10});
    Entry(1, {.classId = 2190, .weight = 5, .favour = -20});
    // Needs level 6 while the bill has level 5. If it counted, its 50 x 9 would bring the result
    // to 660 / 15 = 44.
    Entry(2, {.classId = 2190, .weight = 9, .requiredLevel = 6});
    g_AssemblyAttendees.mCount = 3;
    g_AssemblyAttendees.mIds[0] = 0;
    g_AssemblyAttendees.mIds[1] = 1;
    g_AssemblyAttendees.mIds[2] = 2;
    stcCharaRecord r;
    r.mClear();
    const stcWishDat bill = Row({.type = 20, .level = 5});
    EXPECT_EQ(gEstimateApproval(&bill, &r), 35) << "(60 x 1 + 30 x 5) / 6; the level-6 senator stays out";
    // A bonus of 100 either way pushes the average outside the scale, and the estimate is held to
    // 1..99.
    const stcWishDat low = Row({.type = 20, .level = 5, .favourBonus = -100});
    EXPECT_EQ(gEstimateApproval(&low, &r), 1);
    const stcWishDat high = Row({.type = 20, .level = 5, .favourBonus = 100});
    EXPECT_EQ(gEstimateApproval(&high, &r), 99);
    // Leaves only the senator that does not count, so the total weight is 0 and the estimate has
    // to give its minimum without dividing.
    g_AssemblyAttendees.mCount = 1;
    g_AssemblyAttendees.mIds[0] = 2;
    EXPECT_EQ(gEstimateApproval(&bill, &r), 1) << "no senator of a low enough level";
}

TEST_F(SenatorRules, VoteIcons) {
    stcSenatorEntry& e = Entry(0, {.weight = 10});
    clsCharacter& u = g_BattleUnits[20];
    u.mSenator = &e;
    EXPECT_EQ(gVoteYesIcon(&g_AssemblySession, &u), 3);
    EXPECT_EQ(gVoteNoIcon(&g_AssemblySession, &u), 7);
    // Without a senator the icon follows the level in the unit's record, and it changes between 49
    // and 50.
    u.mSenator = nullptr;
    stcCharaRecord r;
    r.mClear();
    u.mRecord = &r;
    r.level = 49;
    EXPECT_EQ(gVoteYesIcon(&g_AssemblySession, &u), 1);
    r.level = 50;
    EXPECT_EQ(gVoteYesIcon(&g_AssemblySession, &u), 2);
    // The record is a local of this test, so the global unit must not keep pointing at it.
    u.mRecord = nullptr;
}

TEST_F(SenatorRules, GoodsRanksAndRarities) {
    for (int32_t i = 0; i < kSenatorGoodsRolled; ++i) {
        for (int32_t roll = 0; roll <= 10; ++roll) {
            // Every rolled slot is tried with every roll from 0 to 10; for rank 10 the result may
            // fall at most 4 below.
            const int32_t rank = gSenatorGoodsRank(i, 10, roll);
            EXPECT_GE(rank, 6);
            EXPECT_LE(rank, 10);
        }
    }
    EXPECT_EQ(gSenatorGoodsRarity(0), 3);
    EXPECT_EQ(gSenatorGoodsRarity(5), 4);
    EXPECT_EQ(gSenatorGoodsRarity(7), 5);
    EXPECT_EQ(gSenatorGoodsRarity(9), 6);
    // The flag raises the rarity of the same slot: slot 5 goes from 4 to 7.
    gSetGameFlag(3312);
    EXPECT_EQ(gSenatorGoodsRarity(4), 6);
    EXPECT_EQ(gSenatorGoodsRarity(5), 7);
    // A slot outside the goods gets nothing, and nothing is drawn for it.
    stcRandScript script;
    // The script counts the random numbers asked for. The two slots tried lie just before the
    // first and just after the last valid one.
    gSetRandScript(&script);
    gFillSenatorItemStock(-1, 10);
    gFillSenatorItemStock(kSenatorGoodsSlots, 10);
    // Unhooked before the script goes out of scope; its count can still be read.
    gSetRandScript(nullptr);
    EXPECT_EQ(script.askedCount, 0);
}

}  // namespace bill_rules_test
