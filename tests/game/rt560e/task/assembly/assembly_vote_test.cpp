// The assembly vote after the hall's set-up: decisions, tallies, bars and
// the pass rule, the bribe, the special senators' actions on the tallies,
// the gift and steal rules, and the state machine through the program's task
// table with the battle against the senators faked.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "game/add/pc/effect_popups.h"
#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/action_apply.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/character/unit/team_recount.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/senator_entry.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/game/gamefuncs/damage_numbers.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/task/assembly/assembly.h"
#include "game/rt560e/task/assembly/assembly_hall.h"
#include "game/rt560e/task/assembly/assembly_vote.h"
#include "game/rt560e/task/assembly/bill_effects.h"
#include "game/rt560e/task/assembly/senator_rules.h"
#include "game/rt560e/task/field/field_setup.h"
#include "tests/fixtures/action_script_fake.h"
#include "tests/fixtures/assembly_sample.h"
#include "tests/fixtures/assembly_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/task/battle/battle_gpu_text.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/fake_task_switcher.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/rule_draws.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace assembly_vote_test {

using game_test::BoundTable;

constexpr int32_t kDecide = 8;
constexpr int32_t kHallMapIndex = 3;

std::vector<int32_t>* g_VoteSounds = nullptr;

class AssemblyVote : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        if (HasFatalFailure()) return;
        gInstallGameHooks();
        gClearGameFlags();
        gSetGameFlag(1511);  // not the first vote
        cursortest::ResetHeights(-10.0f);
        g_VoteSounds = &sounds;
        gSetSePlayedHook([](int32_t n) { g_VoteSounds->push_back(n); });
        savedCount = g_GameWork.rosterCount;
        savedMap = g_GameWork.currentMap;
        savedMapIndex = g_GameWork.currentMapIndex;
        savedMapType = g_GameWork.g_MapType;
        savedMoney = g_GameWork.money;
        for (int32_t i = 0; i < 4; ++i) Chara(i, 1010);
        g_GameWork.rosterCount = 4;
        std::memset(g_GameWork.block659624, 0, sizeof g_GameWork.block659624);
        std::memset(&g_GameWork.reserveA[32768], 0, 1024);
        g_GameWork.word1505482 = 0;
        g_GameWork.mapRecords[kHallMapIndex].mapId = kAssemblyHallMap;
        g_AssemblyAttendees = {};
        gAssemblyKeepState(0);
        g_VoteQuick = 0;
        g_VoteScreen = {};
        g_SpecialVoteYes = 0;
    }
    void TearDown() override {
        gSetSePlayedHook(nullptr);
        g_VoteSounds = nullptr;
        gSetRandScript(nullptr);
        gReleaseAssemblyHall(&g_AssemblySession);
        for (clsCharacter& u : g_BattleUnits) {
            if (u.mIsActive()) u.mRelease();
            u.mSenator = nullptr;
            u.mVote = 0;
            u.mVoteTeam = 0;
        }
        g_AssemblySession.mAllYes = 0;
        g_GameWork.mapRecords[kHallMapIndex].mapId = 0;
        g_GameWork.currentMap = savedMap;
        g_GameWork.currentMapIndex = savedMapIndex;
        g_GameWork.g_MapType = savedMapType;
        g_GameWork.money = savedMoney;
        gResetScripts();
        script.mAbortTalk();
        gResetEffectPopups();
        g_GameWork.rosterCount = savedCount;
        std::memset(g_GameWork.block659624, 0, sizeof g_GameWork.block659624);
        std::memset(&g_GameWork.reserveA[32768], 0, 1024);
        g_GameWork.word1505482 = 0;
        gAssemblySetState(0);
        g_VoteQuick = 0;
        g_SpecialSenatorCount = 0;
        gClearGameFlags();
        gRemoveGameHooks();
        cursortest::ResetHeights();
        CursorScene::TearDown();
    }
    static stcCharaRecord& Chara(int32_t i, uint16_t classId) {
        stcCharaRecord& r = g_GameWork.roster[i];
        r.mClear();
        r.classId = classId;
        r.classFamily = static_cast<int16_t>(classId / 10);
        r.hp = 100;
        r.stat[0] = 100;
        r.level = 10;
        r.points = 1000;
        r.byte4448 = static_cast<uint8_t>(i);
        r.seatIndex = -1;
        std::snprintf(r.name, sizeof r.name, "Chara %d", i);
        return r;
    }
    static void Senators(const std::vector<fixtures::SenatorEntryDesc>& list) {
        for (size_t i = 0; i < list.size(); ++i) {
            const std::vector<uint8_t> b = fixtures::SenatorEntryBytes(list[i]);
            std::memcpy(&gSenatorEntries()[i], b.data(), b.size());
        }
        g_GameWork.word1505482 = static_cast<int16_t>(list.size());
    }
    static void MenuFrame(const std::map<int32_t, int32_t>& pressed = {}) {
        cursortest::SetButtons({}, pressed);
        gAssemblyTask(1);
        cursortest::ReleaseButtons();
    }
    // A vote bill chosen by roster character 0 and the hall set up.
    void Hall(uint16_t type = 20) {
        wish.reset();  // unbound before the new table binds
        wish = std::make_unique<BoundTable<clsDataBase<stcWishDat>>>(
            &g_WishDat, fixtures::MakePlainMember({fixtures::WishRow({.type = type})}));
        gAssemblyOpen();
        MenuFrame({{kDecide, 2}});
        ASSERT_EQ(gAssemblyGetState(), 2);
        MenuFrame({{kDecide, 2}});
        ASSERT_EQ(gAssemblyResult(), 3);
        ASSERT_TRUE(gSetupAssemblyHall(&g_AssemblySession));
        sounds.clear();
    }
    static stcAssemblySession& S() { return g_AssemblySession; }
    static clsCharacter& Voter(int32_t p) { return g_BattleUnits[S().mVoterOrder[p]]; }
    static void Step(const std::map<int32_t, int32_t>& pressed = {}) {
        cursortest::SetButtons({}, pressed);
        gAssemblySessionStep(&g_AssemblySession, 1);
        cursortest::ReleaseButtons();
    }
    // Starts the vote from the vote menu (state 10) with decide, or with
    // button 9 for the quick vote.
    void StartVote(bool quick) {
        S().mState = 10;
        g_AssemblySharedCursor[0] = 0;
        Step({{quick ? 9 : kDecide, 2}});
        ASSERT_EQ(S().mState, 301);
    }
    static void ClearTallies() {
        g_VoteYesWeight = g_VoteNoWeight = g_VoteYesCount = g_VoteNoCount = 0;
        g_VotePosition = 0;
        g_VoteTimer = 0;
    }
    // Moves a unit onto a cell with a facing.
    static void Place(clsCharacter& u, int32_t cx, int32_t cz, int16_t facing) {
        u.mPos[0] = 12.0f * cx + 6.0f;
        u.mPos[2] = 12.0f * cz + 6.0f;
        u.mFacing = facing;
    }

    std::vector<int32_t> sounds;
    std::unique_ptr<BoundTable<clsDataBase<stcWishDat>>> wish;
    int16_t savedCount = 0;
    stcMapRecord savedMap = {};
    int16_t savedMapIndex = 0;
    uint8_t savedMapType = 0;
    int64_t savedMoney = 0;
};

// ---- Rules of the tallies.

TEST(VoteRules, BarsOverTheTotalWeight) {
    struct Case {
        int32_t weight, total, bar;
    };
    for (const Case& c : {Case{100, 300, 13}, Case{150, 300, 20}, Case{100, 0, 0}, Case{100, -10, 0},
                          Case{300, 300, 40}, Case{500, 300, 40}, Case{-50, 300, 0}, Case{0, 300, 0}}) {
        EXPECT_EQ(gVoteBarValue(c.weight, c.total), c.bar) << c.weight << " of " << c.total;
    }
}

TEST(VoteRules, TheBillPassesAtHalfTheCastWeightOrWhenNothingWasCast) {
    struct Case {
        int32_t yes, no, approval;
        bool passes;
    };
    for (const Case& c : {Case{100, 100, 20, true}, Case{90, 100, 18, false}, Case{0, 0, 0, true},
                          Case{0, 100, 0, false}, Case{100, 0, 40, true}}) {
        EXPECT_EQ(gVoteApproval(c.yes, c.no), c.approval) << c.yes << " against " << c.no;
        EXPECT_EQ(gVotePasses(c.yes, c.no), c.passes) << c.yes << " against " << c.no;
    }
}

TEST(VoteRules, StealChances) {
    EXPECT_EQ(gStealChance(0, 0, false), 45) << "row 0, first try";
    EXPECT_EQ(gStealChance(9, 0, true), 9) << "row 9 with habit 113";
    EXPECT_EQ(gStealChance(0, 1, false), 60);
    EXPECT_EQ(gStealChance(0, 2, false), 75) << "the third try's base is 100";
    EXPECT_EQ(gStealChance(0, 7, false), 75);
}

TEST_F(AssemblyVote, GiftFavourChanges) {
    stcSenatorEntry e{};
    e.mLikedHue = 10;
    e.mLikedKind = 12;
    e.mKind = 5;
    clsCharacter& u = g_BattleUnits[0];
    u.mSenator = &e;
    EXPECT_EQ(gGiftFavourChange(&u, 1, 10, 12), 8) << "hue distance 0 with the liked kind";
    EXPECT_EQ(gGiftFavourChange(&u, 1, 138, 3), -5) << "distance 128 without";
    e.mLikedHue = 0;
    EXPECT_EQ(gGiftFavourChange(&u, 1, 200, 3), gGiftFavourChange(&u, 1, 56, 3)) << "200 counts as 56";
    EXPECT_EQ(gGiftFavourChange(&u, 7103, 200, 3), 1);
    EXPECT_EQ(gGiftFavourChange(&u, 2072, 200, 3), 8);
    e.mKind = 94;
    EXPECT_EQ(gGiftFavourChange(&u, 1, 0, 12), 0) << "kind 94 is not moved by gifts";
    u.mSenator = nullptr;
}

// Yes chances: a scripted draw at the threshold says yes, one above says no.
TEST_F(AssemblyVote, YesChancesByFavourStatusAndBill) {
    stcSenatorEntry e{};
    e.mKind = 5;
    e.mWeight = 1;
    stcCharaRecord record{};
    record.mClear();
    clsCharacter& u = g_BattleUnits[0];
    u.mRecord = &record;
    stcAssemblySession& s = S();
    s.mAllYes = 0;
    stcWishDat bill{};
    bill.mType = 20;
    struct Case {
        bool senator;
        int32_t favour;
        std::vector<int32_t> draws;
        int32_t yes;
    };
    const std::vector<Case> cases = {
        {false, 0, {90}, 1},  {false, 0, {91}, 0},  {true, -48, {2}, 1}, {true, -48, {3}, 0},
        {true, -120, {2}, 1}, {true, 0, {50}, 1},   {true, 0, {51}, 0},  {true, 47, {97}, 1},
        {true, 47, {98}, 0},  {true, 120, {97}, 1}, {true, 120, {98}, 0},
    };
    for (const Case& c : cases) {
        u.mSenator = c.senator ? &e : nullptr;
        u.mFavour = static_cast<int16_t>(c.favour);
        fixtures::RuleDraws draws(1, c.draws);
        EXPECT_EQ(gDecideVote(&s, &bill, &u), c.yes) << c.senator << " " << c.favour << " draw " << c.draws[0];
    }
    // Status 4: a second draw above 50 flips the answer.
    u.mSenator = &e;
    u.mFavour = 0;
    record.statusValue[4] = 3;
    {
        fixtures::RuleDraws draws(1, {0, 51});
        EXPECT_EQ(gDecideVote(&s, &bill, &u), 0);
    }
    {
        fixtures::RuleDraws draws(1, {0, 50});
        EXPECT_EQ(gDecideVote(&s, &bill, &u), 1);
    }
    // The all-yes flag wins over everything.
    s.mAllYes = 1;
    {
        fixtures::RuleDraws draws(1, {99, 99});
        EXPECT_EQ(gDecideVote(&s, &bill, &u), 1);
    }
    s.mAllYes = 0;
    record.statusValue[4] = 0;
    // Acclaimed bills pass without a draw.
    for (uint16_t type : {403, 404, 411, 450, 501, 505, 509}) {
        bill.mType = type;
        fixtures::RuleDraws draws(1, {99});
        EXPECT_EQ(gDecideVote(&s, &bill, &u), 1) << type;
        EXPECT_EQ(draws.count(), 0) << type;
    }
    u.mSenator = nullptr;
    u.mRecord = nullptr;
}

// ---- Casting.

// The slow vote casts 60 frames after the start and every 20 frames after
// that; the quick vote one voter a frame.
TEST_F(AssemblyVote, VotersFollowEachOtherByTheInterval) {
    Senators({{.kind = 10}, {.kind = 20}, {.kind = 30}});
    ASSERT_NO_FATAL_FAILURE(Hall());
    for (bool quick : {false, true}) {
        SCOPED_TRACE(quick);
        for (int32_t p = 0; p < 3; ++p) Voter(p).mVote = 1;
        StartVote(quick);
        std::vector<int32_t> castAt;
        for (int32_t frame = 1; frame <= 200 && S().mState == 301; ++frame) {
            const int32_t before = g_VoteYesCount + g_VoteNoCount;
            gCastNextVote(&S());
            if (g_VoteYesCount + g_VoteNoCount != before) castAt.push_back(frame);
        }
        EXPECT_EQ(castAt, quick ? (std::vector<int32_t>{1, 2, 3}) : (std::vector<int32_t>{60, 80, 100}));
        EXPECT_EQ(S().mState, 110);
        EXPECT_EQ(g_VoteYesCount + g_VoteNoCount, 3);
        for (int32_t p = 0; p < 3; ++p) {
            clsCharacter& u = Voter(p);
            EXPECT_EQ(u.mVoteTeam, u.mVote == 1 ? 2 : 1);
            u.mVoteTeam = 0;
            if (u.mVote == 0) u.mPos[2] -= 12.0f;  // (it stepped back)
        }
    }
}

// A sleeping voter casts nothing and leaves the total; when every voter
// slept the bill passes.
TEST_F(AssemblyVote, SleepersLeaveTheTotalAndAllAsleepPasses) {
    Senators({{.kind = 10, .weight = 5}, {.kind = 20, .weight = 5}});
    ASSERT_NO_FATAL_FAILURE(Hall());
    for (int32_t p = 0; p < 2; ++p) Voter(p).mRecord->statusValue[2] = 3;
    EXPECT_EQ(S().mTotalWeight, 100);
    StartVote(true);
    for (int32_t f = 0; f < 10 && S().mState == 301; ++f) gCastNextVote(&S());
    EXPECT_EQ(S().mTotalWeight, 0);
    EXPECT_EQ(S().mVoterCount, 0);
    EXPECT_EQ(Voter(0).mVote, 255);
    EXPECT_EQ(S().mState, 110);
    EXPECT_EQ(S().mVoteResult, 1);
    EXPECT_EQ(g_VoteScreen.mYesBar, 0) << "total 0: bars 0";
}

// A party voter's yes leaves its team byte 0; its no sets team 1.
TEST_F(AssemblyVote, APartyVotersYesLeavesItsTeamByte) {
    GivePassive(&g_GameWork.roster[2], 721);
    Senators({{.kind = 10}});
    ASSERT_NO_FATAL_FAILURE(Hall());
    ASSERT_EQ(S().mPartyVoterCount, 1);
    clsCharacter& party = g_BattleUnits[S().mPartyVoters[0]];
    StartVote(true);
    fixtures::RuleDraws draws(1, {0, 0});
    for (int32_t f = 0; f < 10 && S().mState == 301; ++f) gCastNextVote(&S());
    EXPECT_EQ(party.mVote, 1);
    EXPECT_EQ(party.mVoteTeam, 0);
    EXPECT_EQ(party.mRecord->reserve[kRecordSideReserveByte], 0);
    EXPECT_EQ(g_VoteYesWeight, 10 + 10);
}

// ---- The bribe.

TEST_F(AssemblyVote, BribeSuggestionAndChanceAtPrice1000) {
    BoundTable<clsItemDat> items(&g_ItemDat, fixtures::MakeItemTable({fixtures::ItemTableRow(2072).price(1000)}));
    Senators({{.kind = 10}, {.kind = 20}, {.kind = 30}});
    ASSERT_NO_FATAL_FAILURE(Hall());
    EXPECT_EQ(gBribePrice(), 1000);
    struct Case {
        int32_t favour;
        int64_t suggestion;
    };
    Voter(1).mVote = 1;  // voted yes: not counted
    Voter(2).mVote = 255;  // asleep: not counted
    for (const Case& c : {Case{0, 12000}, Case{-120, 24000}, Case{120, 0}, Case{119, 1000}}) {
        Voter(0).mVote = 0;
        Voter(0).mFavour = static_cast<int16_t>(c.favour);
        EXPECT_EQ(gBribeSuggestion(&S()), c.suggestion) << c.favour;
    }
    // 20,000 buys ten steps of 10 favour, spent in list order.
    Voter(0).mFavour = 0;
    Voter(1).mVote = 0;
    Voter(1).mFavour = 50;
    EXPECT_EQ(gBribeChance(&S(), 20000), 75);
    Voter(0).mRecord->statusValue[4] = 3;
    EXPECT_EQ(gBribeChance(&S(), 20000), 50);
    Voter(0).mRecord->statusValue[4] = 0;
    // Never below 1, never above 99; 1 when nobody counts.
    Voter(0).mFavour = Voter(1).mFavour = -120;
    EXPECT_EQ(gBribeChance(&S(), 0), 1);
    Voter(0).mFavour = Voter(1).mFavour = 120;
    EXPECT_EQ(gBribeChance(&S(), 0), 99);
    Voter(0).mVote = Voter(1).mVote = 1;
    EXPECT_EQ(gBribeChance(&S(), 0), 1);
}

// No bribe row while item 2072 has no row or is not priced above 0.
TEST_F(AssemblyVote, TheBribeRowNeedsAPricedItem2072) {
    g_BribeUsed = 0;
    {
        BoundTable<clsItemDat> items(&g_ItemDat, fixtures::MakeItemTable({fixtures::ItemTableRow(101).price(5)}));
        EXPECT_FALSE(gBribeOffered());
    }
    {
        BoundTable<clsItemDat> items(&g_ItemDat, fixtures::MakeItemTable({fixtures::ItemTableRow(2072).price(0)}));
        EXPECT_FALSE(gBribeOffered());
    }
    {
        BoundTable<clsItemDat> items(&g_ItemDat, fixtures::MakeItemTable({fixtures::ItemTableRow(2072).price(-3)}));
        EXPECT_FALSE(gBribeOffered());
        EXPECT_EQ(gBribeSuggestion(&S()), 0);
    }
    BoundTable<clsItemDat> items(&g_ItemDat, fixtures::MakeItemTable({fixtures::ItemTableRow(2072).price(7)}));
    EXPECT_TRUE(gBribeOffered());
    g_BribeUsed = 1;
    EXPECT_FALSE(gBribeOffered()) << "paid once a vote";
    g_BribeUsed = 0;
}

// With money 0 the amount stays 0 and deciding is refused; a paid bribe
// takes the money and settles the vote.
TEST_F(AssemblyVote, TheBribeScreenRefusesZeroAndTakesTheMoney) {
    BoundTable<clsItemDat> items(&g_ItemDat, fixtures::MakeItemTable({fixtures::ItemTableRow(2072).price(1000)}));
    Senators({{.kind = 10}});
    ASSERT_NO_FATAL_FAILURE(Hall());
    Voter(0).mVote = 0;
    Voter(0).mFavour = 0;
    g_GameWork.money = 0;
    gPrepareBribe(&S());
    EXPECT_EQ(S().mState, 120);
    EXPECT_EQ(S().mBribeSuggestion, 12000);
    EXPECT_EQ(S().mBribeAmount, 0);
    Step({{3, 2}});  // one up: held to the money
    EXPECT_EQ(S().mBribeAmount, 0);
    sounds.clear();
    Step({{kDecide, 2}});
    EXPECT_EQ(sounds, std::vector<int32_t>{4});
    EXPECT_EQ(S().mState, 120);
    g_GameWork.money = 50000;
    gPrepareBribe(&S());
    EXPECT_EQ(S().mBribeAmount, 12000);
    fixtures::RuleDraws draws(1, {0});
    Step({{kDecide, 2}});
    EXPECT_EQ(g_GameWork.money, 38000);
    EXPECT_EQ(S().mState, 110);
    EXPECT_EQ(S().mVoteResult, 1);
    EXPECT_EQ(g_BribeUsed, 1);
    g_BribeUsed = 0;
}

// ---- Special senators on the tallies. The hall is set up with ordinary
// senators; one of them is made special, voting last, with its neighbours
// placed around its seat. Quick vote: no windows; without script data the
// action ends at once.

class SpecialSenators : public AssemblyVote {
protected:
    // Five senators; the last voter becomes special of `kind` at cell
    // (10, 10) facing 0 (neighbours 0..3: (12,10), (8,10), (10,12), (10,8)).
    void Special(int32_t kind) {
        Senators({{.kind = 10, .weight = 1}, {.kind = 20, .weight = 2}, {.kind = 30, .weight = 3},
                  {.kind = 40, .weight = 4}, {.kind = 50, .weight = 5}});
        ASSERT_NO_FATAL_FAILURE(Hall());
        ASSERT_EQ(S().mVoterCount, 5 + S().mPartyVoterCount);
        // The last senator votes last, after the party voters.
        const int32_t last = S().mVoterCount - 1;
        const int32_t from = S().mLastSenatorPosition;
        special = S().mVoterOrder[from];
        for (int32_t p = from; p < last; ++p) S().mVoterOrder[p] = S().mVoterOrder[p + 1];
        S().mVoterOrder[last] = static_cast<uint8_t>(special);
        g_BattleUnits[special].mSenator->mKind = static_cast<uint8_t>(kind);
        g_SpecialSenatorUnits[0] = static_cast<int16_t>(special);
        g_SpecialSenatorCount = 1;
        Place(g_BattleUnits[special], 10, 10, 0);
        for (int32_t p = 0; p < last; ++p) Place(Voter(p), 2 + 2 * p, 1, 0);  // out of the way
        for (int32_t p = 0; p <= last; ++p) Voter(p).mRecord->hp = 100;
        g_VoteQuick = 1;
    }
    // Casts the ordinary voters with the given votes (1 yes, 0 no) as the
    // vote would, then runs the special senator's step to its end.
    void Cast(const std::vector<int32_t>& votes) {
        ClearTallies();
        for (size_t p = 0; p < votes.size(); ++p) {
            clsCharacter& u = Voter(static_cast<int32_t>(p));
            const int32_t w = gVoterWeight10(&S(), &u);
            u.mVote = static_cast<uint8_t>(votes[p]);
            u.mVoteTeam = votes[p] == 1 ? 2 : 1;
            (votes[p] == 1 ? g_VoteYesCount : g_VoteNoCount) += 1;
            (votes[p] == 1 ? g_VoteYesWeight : g_VoteNoWeight) += w;
        }
        g_VotePosition = S().mVoterCount;  // the special's place passed
        S().mState = 302;
        gResetSpecialSenatorStep();
    }
    int32_t RunStep() {
        for (int32_t frame = 1; frame <= 400; ++frame) {
            gBeginScriptFrame();
            if (gSpecialSenatorStep(&S()) == 1) return frame;
        }
        return -1;
    }
    int32_t special = -1;
};

// Kind 92 voting yes turns a neighbour that voted no into a yes voter; a
// neighbour that voted yes keeps the tallies; a party voter's yes (team 0)
// is counted as the yes it is.
TEST_F(SpecialSenators, Kind92TurnsItsNeighboursToItsVote) {
    GivePassive(&g_GameWork.roster[2], 721);
    ASSERT_NO_FATAL_FAILURE(Special(92));
    ASSERT_EQ(S().mPartyVoterCount, 1);
    // The party voter sits before the special in the order.
    clsCharacter& party = g_BattleUnits[S().mPartyVoters[0]];
    Place(Voter(0), 12, 10, 0);  // neighbour 0: voted no
    Place(Voter(1), 8, 10, 0);   // neighbour 1: voted yes
    Place(party, 10, 12, 90);    // neighbour 2: party voter, yes
    Cast({0, 1, 1, 1, 1});
    party.mVoteTeam = 0;  // a party voter's yes leaves its team byte 0
    const int32_t w0 = gVoterWeight10(&S(), &Voter(0));
    const int32_t yesBefore = g_VoteYesWeight, noBefore = g_VoteNoWeight;
    S().mAllYes = 1;  // the special votes yes
    EXPECT_GT(RunStep(), 0);
    const int32_t wS = gVoterWeight10(&S(), &g_BattleUnits[special]);
    EXPECT_EQ(Voter(0).mVote, 1);
    EXPECT_EQ(Voter(0).mVoteTeam, 2);
    EXPECT_EQ(g_VoteNoWeight, noBefore - w0);
    EXPECT_EQ(g_VoteYesWeight, yesBefore + w0 + wS) << "the turned no, then the special's own yes";
    EXPECT_EQ(g_VoteNoCount, 0);
    EXPECT_EQ(party.mVoteTeam, 2) << "the party voter turns to the special's side";
    EXPECT_EQ(g_BattleUnits[special].mVote, 1);
}

// Kind 92 voting no moves a neighbour's yes onto no, also a party voter's
// (team 0).
TEST_F(SpecialSenators, Kind92VotingNoTakesItsNeighboursYes) {
    GivePassive(&g_GameWork.roster[2], 721);
    ASSERT_NO_FATAL_FAILURE(Special(92));
    clsCharacter& party = g_BattleUnits[S().mPartyVoters[0]];
    Place(party, 12, 10, 0);
    Cast({1, 1, 1, 1, 1});
    party.mVoteTeam = 0;
    const int32_t wp = gVoterWeight10(&S(), &party);
    const int32_t yesBefore = g_VoteYesWeight;
    fixtures::RuleDraws draws(1, std::vector<int32_t>(8, 99));  // the special's decision: no
    g_BattleUnits[special].mFavour = -120;
    EXPECT_GT(RunStep(), 0);
    EXPECT_EQ(party.mVote, 0);
    EXPECT_EQ(party.mVoteTeam, 1);
    EXPECT_EQ(g_VoteYesWeight, yesBefore - wp);
    EXPECT_EQ(g_VoteNoWeight, wp + gVoterWeight10(&S(), &g_BattleUnits[special]));
}

// Kind 101 dismisses its displayed neighbours and votes with weight x 3.
TEST_F(SpecialSenators, Kind101DismissesAndVotesThreefold) {
    ASSERT_NO_FATAL_FAILURE(Special(101));
    g_BattleUnits[special].mDisplayKind = 1;
    Place(Voter(0), 12, 10, 0);
    Place(Voter(1), 8, 10, 0);
    Voter(0).mDisplayKind = 1;
    Voter(1).mDisplayKind = 1;
    const uint8_t gone0 = S().mVoterOrder[0], gone1 = S().mVoterOrder[1];
    Cast({1, 0, 1, 1});
    const int32_t w0 = gVoterWeight10(&S(), &Voter(0)), w1 = gVoterWeight10(&S(), &Voter(1));
    const int32_t total = S().mTotalWeight, yes = g_VoteYesWeight;
    S().mAllYes = 1;
    EXPECT_GT(RunStep(), 0);
    EXPECT_FALSE(g_BattleUnits[gone0].mIsActive());
    EXPECT_FALSE(g_BattleUnits[gone1].mIsActive());
    const int32_t wS = gVoterWeight10(&S(), &g_BattleUnits[special]);
    EXPECT_EQ(S().mTotalWeight, total - w0 - w1);
    EXPECT_EQ(S().mVoterCount, 3);
    EXPECT_EQ(g_VoteNoWeight, 0);
    EXPECT_EQ(g_VoteYesWeight, yes - w0 + 3 * wS);
}

// A class group reaching the proposer (outside the voter list) changes no
// tally for it; a sleeper in the group neither.
TEST_F(SpecialSenators, TargetsWithoutACountedVoteLeaveTheTallies) {
    ASSERT_NO_FATAL_FAILURE(Special(97));
    clsCharacter& leader = g_BattleUnits[S().mPartyLeaderUnit];
    leader.mRecord->classId = 2150;
    Voter(0).mRecord->classId = 2150;
    Voter(1).mRecord->classId = 2150;
    Cast({1, 1, 0, 0});
    Voter(1).mVote = 255;  // asleep
    const int32_t w0 = gVoterWeight10(&S(), &Voter(0));
    const int32_t yes = g_VoteYesWeight, total = S().mTotalWeight;
    S().mAllYes = 1;
    EXPECT_GT(RunStep(), 0);
    const int32_t wS = gVoterWeight10(&S(), &g_BattleUnits[special]);
    EXPECT_EQ(g_VoteYesWeight, yes + w0 + wS) << "only the counted yes is strengthened";
    EXPECT_EQ(S().mTotalWeight, total + w0);
}

// Kind 93 puts a class to sleep: their votes leave the tallies and the
// count; a sleeper is not counted twice.
TEST_F(SpecialSenators, Kind93PutsAClassToSleep) {
    ASSERT_NO_FATAL_FAILURE(Special(93));
    for (clsCharacter& u : g_BattleUnits) {
        if (u.mIsActive() && u.mRecord != nullptr) u.mRecord->classId = 1010;
    }
    Voter(0).mRecord->classId = 2070;
    Voter(2).mRecord->classId = 2070;
    Cast({1, 1, 0, 1});
    const int32_t w0 = gVoterWeight10(&S(), &Voter(0)), w2 = gVoterWeight10(&S(), &Voter(2));
    const int32_t yes = g_VoteYesWeight, no = g_VoteNoWeight, total = S().mTotalWeight;
    S().mAllYes = 1;
    EXPECT_GT(RunStep(), 0);
    const int32_t wS = gVoterWeight10(&S(), &g_BattleUnits[special]);
    EXPECT_EQ(g_VoteYesWeight, yes - w0 + wS);
    EXPECT_EQ(g_VoteNoWeight, no - w2);
    EXPECT_EQ(S().mTotalWeight, total - w0 - w2);
    EXPECT_EQ(Voter(0).mVote, 255);
    EXPECT_EQ(Voter(0).mRecord->statusValue[2], 3);
    EXPECT_TRUE(Voter(0).mIsActive()) << "sleepers stay on the map";
}

// The action script holds the step until it ends (the script fake ends it
// after 12 frames).
TEST_F(SpecialSenators, TheActionScriptHoldsTheStep) {
    ASSERT_NO_FATAL_FAILURE(Special(99));
    Place(Voter(0), 12, 10, 0);
    fixtures::ActionScriptFake scripts({15004750 + 100 * (99 - 91)}, 12);
    ASSERT_TRUE(scripts.Loaded());
    Cast({1, 1, 1, 1});
    int32_t frame = 0;
    for (; frame < 200; ++frame) {
        gBeginScriptFrame();
        if (gSpecialSenatorStep(&S()) == 1) break;
        fixtures::ActionScriptFake::Frame();
        if (frame == 5) {
            EXPECT_EQ(gSpecialSenatorStepState(), 2) << "waiting on the script";
            EXPECT_EQ(Voter(0).mRecord->hp, 100);
        }
    }
    EXPECT_GE(frame, 12);
    EXPECT_LT(frame, 200);
    EXPECT_EQ(Voter(0).mRecord->hp, 1) << "kind 99 leaves its targets at 1 HP";
}

// ---- The battle against the senators.

// State 112 gives party members back: a yes voter its own record, a no
// voter and one turned by kind 92 (record side byte set) are out.
TEST_F(AssemblyVote, BeforeTheBattlePartyVotersTakeTheirRecordsBack) {
    for (int32_t i : {1, 2, 3}) GivePassive(&g_GameWork.roster[i], 721);
    Senators({{.kind = 10}});
    ASSERT_NO_FATAL_FAILURE(Hall());
    ASSERT_EQ(S().mPartyVoterCount, 3);
    clsCharacter* party[3];
    for (int32_t k = 0; k < 3; ++k) party[k] = &g_BattleUnits[S().mPartyVoters[k]];
    const int32_t roster[3] = {party[0]->mRecord->byte4448, party[1]->mRecord->byte4448, party[2]->mRecord->byte4448};
    party[0]->mRecord->hp = 77;                                 // yes: side byte 0
    party[1]->mRecord->reserve[kRecordSideReserveByte] = 1;     // no
    party[2]->mRecord->reserve[kRecordSideReserveByte] = 2;     // turned by kind 92
    S().mState = 112;
    g_VoteTimer = 0;
    for (int32_t f = 0; f < 91; ++f) Step();
    EXPECT_EQ(S().mState, 103);
    EXPECT_EQ(party[0]->mRecord, &g_GameWork.roster[roster[0]]);
    EXPECT_EQ(g_GameWork.roster[roster[0]].hp, 77);
    EXPECT_EQ(g_GameWork.roster[roster[1]].hp, 0);
    EXPECT_EQ(g_GameWork.roster[roster[2]].hp, 0);
}

// Back from the battle (state 111): the no side moves onto the yes side and
// the bill passes.
TEST_F(AssemblyVote, TheBattlesReturnMovesNoOntoYes) {
    Senators({{.kind = 10}});
    ASSERT_NO_FATAL_FAILURE(Hall());
    g_VoteYesWeight = 30;
    g_VoteYesCount = 1;
    g_VoteNoWeight = 50;
    g_VoteNoCount = 2;
    S().mVoteResult = 0;
    S().mState = 111;
    Step();
    EXPECT_EQ(S().mState, 110);
    EXPECT_EQ(g_VoteTimer, 39);
    EXPECT_EQ(S().mVoteResult, 1);
    EXPECT_EQ(S().mAfterBattle, 1);
    EXPECT_EQ(g_VoteYesWeight, 80);
    EXPECT_EQ(g_VoteYesCount, 3);
    EXPECT_EQ(g_VoteNoWeight, 0);
    EXPECT_EQ(g_VoteNoCount, 0);
    EXPECT_EQ(gSenatorBattleCount(), 1);
    EXPECT_EQ(sounds.front(), 80);
}

// The sample's hall magic (the leader's weapon in e2e.assembly_fight) strikes
// every seat of the hall from the proposer's cell and facing as the set-up
// leaves them, through the attack map's own turning of its cells.
TEST_F(AssemblyVote, TheSampleHallMagicReachesEverySeatFromTheProposer) {
    Senators({{.kind = 10}});
    ASSERT_NO_FATAL_FAILURE(Hall());
    const std::vector<fixtures::RowBytes> cells = fixtures::AssemblyHallMagicCells();
    BoundTable<clsAttackMapDataBase> areas{
        &g_AttackMapDataBase,
        fixtures::MakeAttackMapMember({fixtures::AttackAreaEntry(fixtures::kSampleHallMagicArea, 0,
                                                                 static_cast<uint8_t>(cells.size()))},
                                      cells)};
    ASSERT_GE(S().mPartyLeaderUnit, 0);
    const clsCharacter& leader = g_BattleUnits[S().mPartyLeaderUnit];
    const int32_t lx = static_cast<int32_t>(leader.mPos[0]) / 12, lz = static_cast<int32_t>(leader.mPos[2]) / 12;
    std::set<std::pair<int32_t, int32_t>> struck;
    const int32_t first = g_AttackMapDataBase.mGetCellIndex(fixtures::kSampleHallMagicArea, 0);
    const int32_t count = g_AttackMapDataBase.mGetCellCount(fixtures::kSampleHallMagicArea);
    ASSERT_EQ(count, static_cast<int32_t>(cells.size()));
    for (int32_t k = 0; k < count; ++k) {
        uint8_t cell[3];
        g_AttackMapDataBase.mGetCell(cell, first + k, leader.mGetFacingDirection(), static_cast<uint8_t>(lx),
                                     static_cast<uint8_t>(lz));
        struck.insert({cell[0], cell[1]});
    }
    for (const stcHallSeat& seat : kHallSeats) {
        EXPECT_TRUE(struck.count({seat.mX, seat.mZ}) == 1)
            << "seat (" << seat.mX << ", " << seat.mZ << ") from the proposer at (" << lx << ", " << lz << ")";
    }
}

// The whole road through the program's task table: a failed quick vote,
// the fight row, the battle (faked: its exit sends the game back as the
// battle's exit does) and the won return, which passes the bill and closes
// the vote.
TEST_F(AssemblyVote, AFailedBillFoughtThroughPasses) {
    Senators({{.kind = 10, .weight = 5}, {.kind = 20, .weight = 5}});
    ASSERT_NO_FATAL_FAILURE(Hall());
    fixtures::FakeTaskSwitcher tasks;
    tasks.Real(TASK_ASSEMBLY_SESSION, gAssemblySessionTask);
    tasks.Fake(TASK_BATTLE, 3, [] {
        gAssemblySetBattleOutcome(0);
        gSetAssemblySessionEntryMode(1);
        ChangeTask(TASK_ASSEMBLY_SESSION);
    });
    gSetAssemblySessionEntryMode(1);  // the hall is set up already
    ASSERT_EQ(StartTask(TASK_ASSEMBLY_SESSION), 0);
    for (int32_t p = 0; p < 2; ++p) Voter(p).mFavour = -120;
    S().mState = 10;
    g_AssemblySharedCursor[0] = 0;
    cursortest::SetButtons({}, {{9, 2}});
    RunTasks();
    cursortest::ReleaseButtons();
    ASSERT_EQ(S().mState, 301);
    fixtures::RuleDraws draws(1, std::vector<int32_t>(8, 99));  // every senator says no
    int32_t frames = 0;
    for (; frames < 400 && S().mState != 101; ++frames) RunTasks();
    ASSERT_EQ(S().mState, 101);
    EXPECT_EQ(S().mVoteResult, 0);
    EXPECT_EQ(gFailedVoteCount(), 1);
    // The fight row.
    g_AssemblySharedCursor[0] = 1;
    cursortest::SetButtons({}, {{kDecide, 2}});
    RunTasks();
    cursortest::ReleaseButtons();
    EXPECT_EQ(S().mState, 112);
    for (frames = 0; frames < 300 && gGetCurrentTaskId() != TASK_BATTLE; ++frames) RunTasks();
    ASSERT_EQ(gGetCurrentTaskId(), TASK_BATTLE);
    EXPECT_EQ(frames, 90 + 30 + 1) << "the request 90 + 30 frames after the fight row, applied at the frame's end";
    // Those who voted against the bill are the battle's enemies.
    for (int32_t p = 0; p < 2; ++p) EXPECT_EQ(Voter(p).mSide, 1) << p;
    EXPECT_EQ(g_BattleUnits[S().mPartyLeaderUnit].mSide, 0);
    gRecountTeams(g_BattleTeams);
    EXPECT_EQ(gGetTeamRecord(g_BattleTeams, 1)->mUnitCount, 2) << "the battle has its enemies to beat";
    EXPECT_EQ(S().mState, 111);
    for (frames = 0; frames < 400 && S().mState != 102; ++frames) RunTasks();
    ASSERT_EQ(S().mState, 102) << "the result window waits for its decide";
    cursortest::SetButtons({}, {{kDecide, 2}});
    RunTasks();
    cursortest::ReleaseButtons();
    for (frames = 0; frames < 400 && S().mState != 10000; ++frames) RunTasks();
    EXPECT_EQ(tasks.Visits(TASK_BATTLE), 1);
    EXPECT_EQ(gGetCurrentTaskId(), TASK_ASSEMBLY_SESSION);
    EXPECT_EQ(S().mVoteResult, 1) << "the won battle passes the bill";
    EXPECT_EQ(S().mState, 10000);
    EXPECT_EQ(gSenatorBattleCount(), 1);
    gSetAssemblySessionEntryMode(0);
}

// A hall entered with no proposer chosen cannot place it: the set-up fails,
// gives the hall back, and the vote leaves for the base as the leave row
// does (its end script, or the base field itself when no end script
// starts) instead of standing in a state no frame ever leaves.
TEST_F(AssemblyVote, AHallWithoutItsProposerLeavesForTheBase) {
    struct Case {
        const char* name;
        int32_t endFlag;  // 0: none of the end script's flags
        uint32_t endScript;
        bool scriptData;  // the end script exists
        bool baseByScript;
    };
    for (const Case& c : {Case{"flag 3410 starts script 16", 3410, 16, true, true},
                          Case{"flag 3414 starts script 16", 3414, 16, true, true},
                          Case{"from the base (flag 3415): script 200202", 3415, 200202, true, true},
                          Case{"no end flag", 0, 16, true, false},
                          Case{"script 16 missing", 3410, 16, false, false}}) {
        SCOPED_TRACE(c.name);
        Senators({{.kind = 10}});
        wish = std::make_unique<BoundTable<clsDataBase<stcWishDat>>>(
            &g_WishDat, fixtures::MakePlainMember({fixtures::WishRow({.type = 20})}));
        gAssemblyOpen();  // the menu reset: no proposer
        ASSERT_EQ(gAssemblyProposerIndex(), -1);
        std::unique_ptr<fixtures::ActionScriptFake> scripts;
        if (c.scriptData) {
            scripts = std::make_unique<fixtures::ActionScriptFake>(std::vector<uint32_t>{16, 200202}, 30);
            ASSERT_TRUE(scripts->Loaded());
        }
        fixtures::FakeTaskSwitcher tasks;
        tasks.Real(TASK_ASSEMBLY_SESSION, gAssemblySessionTask);
        tasks.Fake(TASK_BASE_FIELD);
        gSetAssemblySessionEntryMode(0);
        sounds.clear();
        for (int32_t flag : {3410, 3414, 3415}) gClearGameFlag(flag);
        if (c.endFlag != 0) gSetGameFlag(c.endFlag);
        gBeginScriptFrame();
        ASSERT_EQ(StartTask(TASK_ASSEMBLY_SESSION), 0);
        gBeginScriptFrame();
        RunTasks();
        EXPECT_EQ(S().mState, 10000) << "idle until the task changes, not -1";
        EXPECT_EQ(S().mPartyLeaderUnit, -1);
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.back(), 4) << "the refusal sound";
        for (const clsCharacter& u : g_BattleUnits) EXPECT_FALSE(u.mIsActive()) << "the hall's units released";
        EXPECT_EQ(gAssemblyGetState(), 2) << "the menu back on the bill list";
        EXPECT_EQ(script.mIsScriptRunning(c.endScript), c.baseByScript);
        RunTasks();
        EXPECT_EQ(tasks.Visits(TASK_BASE_FIELD), c.baseByScript ? 0 : 1)
            << "without an end script the base field is opened at once";
        scripts.reset();
        gResetScripts();
    }
}

// The battle's hook for a senator defeated on the assembly map.
TEST_F(AssemblyVote, ADefeatedSenatorLosesMoodAndCountsTheDefeat) {
    Senators({{.kind = 10, .favour = -97}});
    ASSERT_NO_FATAL_FAILURE(Hall());
    clsCharacter& u = Voter(0);
    ASSERT_NE(u.mSenator, nullptr);
    fixtures::RuleDraws draws(1, {4});
    gActionApplyHooks().mSenatorDefeated(&u);  // as the program installs it
    EXPECT_EQ(u.mSenator->mFavour, -99) << "not below -99";
    EXPECT_EQ(gSenatorDefeatCount(0), 1);
}

// The free cursor: button 11 glides the cursor to the next senator-side
// unit, with button 6 held to the previous one; off the units button 5
// shows the cell markers and hides them again.
TEST_F(AssemblyVote, TheFreeCursorJumpsFromSenatorToSenatorAndTogglesTheMarkers) {
    Senators({{.kind = 10}, {.kind = 20}, {.kind = 30}});
    ASSERT_NO_FATAL_FAILURE(Hall());
    // The hall's frame steps the figures while task 9 is the latest request.
    fixtures::FakeTaskSwitcher tasks;
    tasks.Real(TASK_ASSEMBLY_SESSION, gAssemblySessionTask);
    ASSERT_EQ(ChangeTask(TASK_ASSEMBLY_SESSION), 0);
    S().mState = 0;
    const auto settle = [] {
        for (int32_t f = 0; f < 20; ++f) Step();
    };
    std::vector<int32_t> order;
    for (int32_t jump = 0; jump < 3; ++jump) {
        Step({{11, 2}});
        settle();
        ASSERT_GE(S().mUnitUnderCursor, 0);
        EXPECT_NE(g_BattleUnits[S().mUnitUnderCursor].mSenator, nullptr);
        order.push_back(S().mUnitUnderCursor);
    }
    EXPECT_LT(order[0], order[1]) << "forwards through the units";
    EXPECT_LT(order[1], order[2]);
    cursortest::SetButtons({6}, {{11, 2}});
    gAssemblySessionStep(&g_AssemblySession, 1);
    cursortest::ReleaseButtons();
    settle();
    EXPECT_EQ(S().mUnitUnderCursor, order[1]) << "back with button 6 held";
    // Off the units: the cursor on an empty cell.
    g_Cursor.mPos[0] = g_Cursor.mPos[2] = 6.0f;
    Step();
    ASSERT_LT(S().mUnitUnderCursor, 0);
    const uint8_t shown = g_FieldGridShown;
    Step({{5, 2}});
    EXPECT_EQ(g_FieldGridShown, shown != 0 ? 0 : 1);
    EXPECT_EQ(gGetCellMarkerAlpha(), shown != 0 ? 0 : 80);
    Step({{5, 2}});
    EXPECT_EQ(g_FieldGridShown, shown);
}

// From the overview (camera distance 1900) the first decide only zooms in;
// the next one starts the vote.
TEST_F(AssemblyVote, TheOverviewsFirstDecideOnlyZoomsIn) {
    Senators({{.kind = 10}});
    ASSERT_NO_FATAL_FAILURE(Hall());
    S().mState = 10;
    g_AssemblySharedCursor[0] = 0;
    g_GameWork.g_CameraDistance = 1900;
    Step({{kDecide, 2}});
    EXPECT_EQ(S().mState, 10);
    EXPECT_EQ(sounds, std::vector<int32_t>{3});
    EXPECT_EQ(g_GameWork.g_CameraDistance, 800);
    for (int32_t f = 0; f < 30; ++f) Step();  // the zoom eases
    Step({{kDecide, 2}});
    EXPECT_EQ(S().mState, 301);
    EXPECT_EQ(g_VoteQuick, 0) << "decide gives the slow vote";
}

// A passed vote shows its result for 161 frames, then the bill's result
// window waits for decide, and the closing ends the vote.
TEST_F(AssemblyVote, APassedVoteShowsItsResultThenCloses) {
    Senators({{.kind = 10}});
    ASSERT_NO_FATAL_FAILURE(Hall());
    S().mState = 110;
    S().mVoteResult = 1;
    S().mAfterBattle = 0;
    g_VoteTimer = 0;
    int32_t frames = 0;
    for (; frames < 400 && S().mState == 110; ++frames) Step();
    EXPECT_EQ(frames, 161);
    EXPECT_EQ(S().mState, 102);
    Step();
    EXPECT_EQ(S().mState, 102) << "the result window waits for its decide";
    Step({{kDecide, 2}});
    for (frames = 0; frames < 400 && S().mState != 10000; ++frames) Step();
    EXPECT_EQ(S().mState, 10000);
    EXPECT_EQ(gSenatorEntries()[0].mVoteCount, 1) << "the attending senator's count";
    EXPECT_EQ(gFailedVoteCount(), 0);
}

// The vote's close by bill type: an ordinary bill in the item world ends by
// script 26; the creations (51) and the item bills that go on in a menu
// screen (301, 407) end by the base's script instead, take direction input
// mode 2, and the item bills keep the menu state their effect set.
TEST_F(AssemblyVote, TheCloseKeepsTheItemBillsMenuState) {
    struct Case {
        uint16_t type;
        int32_t menuState;  // set by the effect before the close
        uint32_t endScript;
        int32_t menuAfter;
        int32_t directionMode;
    };
    for (const Case& c : {Case{20, 2, 26, 2, 1}, Case{51, 11, 200202, 12, 2}, Case{301, 40, 200202, 40, 2},
                          Case{407, 45, 200202, 45, 2}}) {
        SCOPED_TRACE(c.type);
        Senators({{.kind = 10}});
        ASSERT_NO_FATAL_FAILURE(Hall());
        g_WishDat.mRows[0].mType = c.type;
        ASSERT_EQ(gAssemblyCurrentBill()->mType, c.type);
        fixtures::ActionScriptFake scripts({26, 200202}, 30);
        ASSERT_TRUE(scripts.Loaded());
        gSetGameFlag(3413);
        gSetGameFlag(3415);
        gSetDirectionInputMode(1);
        gAssemblySetState(c.menuState);
        S().mState = kVoteStateClosing;
        gAssemblyClosingStep(&S());
        EXPECT_EQ(S().mState, kVoteStateIdle);
        EXPECT_EQ(gAssemblyGetState(), c.menuAfter);
        EXPECT_TRUE(script.mIsScriptRunning(c.endScript));
        EXPECT_EQ(gGetDirectionInputMode(), c.directionMode);
        gClearGameFlag(3413);
        gClearGameFlag(3415);
    }
}

// A senator of a kind above 101 is seated as an ordinary senator: it is not
// in the special senators' list and votes as the others do (it does not
// start the listed special senator's action again).
TEST_F(AssemblyVote, AnUnlistedSpecialKindVotesAsAnOrdinarySenator) {
    Senators({{.kind = 10}, {.kind = 20}});
    ASSERT_NO_FATAL_FAILURE(Hall());
    Voter(0).mSenator->mKind = 150;
    ASSERT_EQ(g_SpecialSenatorCount, 0);
    StartVote(true);
    for (int32_t f = 0; f < 20 && S().mState == 301; ++f) gCastNextVote(&S());
    EXPECT_EQ(S().mState, 110);
    EXPECT_EQ(g_VoteYesCount + g_VoteNoCount, 2);
}

// ---- Gifts and steals.

// A gift of the liked kind and hue moves the favour by 8, leaves the bag and
// counts as a welcome gift; a sleeping senator refuses any gift but the
// blast, and the item stays.
TEST_F(AssemblyVote, AGiftMovesFavourAndASleeperRefusesIt) {
    Senators({{.kind = 10, .likedHue = 40, .likedKind = 12}});
    ASSERT_NO_FATAL_FAILURE(Hall());
    clsCharacter& senator = Voter(0);
    senator.mFavour = 0;
    stcItemWork& item = g_GameWork.bag[0];
    item.mClear();
    item.itemId = 5;
    item.kind = 12;
    item.tail[1] = 40;
    S().mSelectedUnit = S().mVoterOrder[0];
    S().mState = 20;
    g_AssemblySharedCursor[0] = g_AssemblySharedCursor[1] = 0;
    senator.mRecord->statusValue[2] = 3;
    Step({{kDecide, 2}});
    EXPECT_EQ(item.itemId, 5) << "kept";
    EXPECT_EQ(senator.mFavour, 0);
    EXPECT_EQ(sounds.back(), 4);
    gResetEffectPopups();
    senator.mRecord->statusValue[2] = 0;
    sounds.clear();
    Step({{kDecide, 2}});
    EXPECT_EQ(item.itemId, 0) << "given";
    EXPECT_EQ(senator.mFavour, 8);
    EXPECT_EQ(gWelcomeGiftCount(), 1);
    EXPECT_EQ(sounds.front(), 23);
    EXPECT_EQ(S().mState, 20) << "the screen stays open for the next gift";
    gResetEffectPopups();
    Step({{7, 2}});
    EXPECT_EQ(S().mState, 0);
}

// The gift screen's bottom bar reads "SORT", the help mode's icon, "/" and
// "HELP" from x 607 (glyphs 14 wide, the icon 24): button 15 or a click on
// "HELP" (705..761) steps the help mode, a click on "SORT" (607..663) sorts
// the bag, each with sound 1; a click on the icon does neither.
TEST_F(AssemblyVote, TheGiftBarsTextsSortTheBagAndStepTheHelpMode) {
    Senators({{.kind = 10}});
    ASSERT_NO_FATAL_FAILURE(Hall());
    const std::vector<uint8_t> texts =
        fixtures::MakeGameStringFile({{10051, 0, "SORT"}, {10052, 0, "HELP"}, {600008, 0, "/"}});
    gLoadGameText(texts.data(), texts.size());
    battlegpu::BlockFont font;
    gSetTextFont(&font);
    S().mSelectedUnit = S().mVoterOrder[0];
    S().mState = 20;
    g_AssemblySharedCursor[0] = g_AssemblySharedCursor[1] = 0;
    // Two items out of the sort's order: the sort puts item 5 first.
    for (stcItemWork& it : g_GameWork.bag) it.mClear();
    g_GameWork.bag[0].itemId = 9;
    g_GameWork.bag[1].itemId = 5;
    const uint16_t savedBagCount = g_GameWork.g_ItemListCounts[0];
    g_GameWork.g_ItemListCounts[0] = 2;
    const int32_t savedMode = g_HelpMode;
    struct Case {
        const char* what;
        int32_t x;
        std::map<int32_t, int32_t> pressed;
        bool steps, sorts;
    };
    const auto savedSort = g_GameWork.itemSortMode;
    g_GameWork.itemSortMode = 0;  // by kind, then id
    const Case cases[] = {
        {"a click on SORT", 620, {}, false, true},
        {"button 15", -1, {{15, 2}}, true, false},
        {"a click on HELP", 730, {}, true, false},
        {"a click on the icon", 675, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sounds.clear();
        const int32_t mode = g_HelpMode;
        if (c.x >= 0) {
            cursortest::TheInput().mouseX = c.x;
            cursortest::TheInput().mouseY = 300;
            cursortest::TheInput().mouseBits = 0x1;
        }
        Step(c.pressed);
        cursortest::TheInput().mouseBits = 0;
        EXPECT_EQ(g_HelpMode != mode, c.steps);
        if (c.sorts) {
            EXPECT_EQ(g_GameWork.bag[0].itemId, 5) << "sorted";
        }
        EXPECT_EQ(sounds, c.steps || c.sorts ? std::vector<int32_t>{1} : std::vector<int32_t>{});
        EXPECT_EQ(S().mState, 20);
    }
    g_HelpMode = savedMode;
    g_GameWork.itemSortMode = savedSort;
    g_GameWork.g_ItemListCounts[0] = savedBagCount;
    for (stcItemWork& it : g_GameWork.bag) it.mClear();
    gSetTextFont(nullptr);
    gLoadGameText(nullptr, 0);
}

// A theft: within the attempts, the drawn chance takes the goods row (marked
// 2 even without room); past the attempts nothing is tried.
TEST_F(AssemblyVote, StealingTakesGoodsWithinTheAttempts) {
    Senators({{.kind = 10, .stockSlot = 3}});
    ASSERT_NO_FATAL_FAILURE(Hall());
    ASSERT_EQ(S().mStealAttempts, 3);
    const int32_t unit = S().mVoterOrder[0];
    g_SenatorGoods[3][0].mItem.mClear();
    g_SenatorGoods[3][0].mItem.itemId = 77;
    S().mSelectedUnit = unit;
    S().mState = 30;
    g_AssemblySharedCursor[0] = g_AssemblySharedCursor[1] = 0;
    for (stcItemWork& it : g_GameWork.bag) it.mClear();
    {
        fixtures::RuleDraws draws(1, {44});  // below 45: taken
        Step({{kDecide, 2}});
    }
    EXPECT_EQ(S().mStealMarks[0][0], 2);
    EXPECT_EQ(g_GameWork.bag[0].itemId, 77);
    EXPECT_EQ(g_BattleUnits[unit].mStolenFrom, 1);
    EXPECT_EQ(gStealsUsed(), 1);
    EXPECT_EQ(gStealTries(unit)[0], 1);
    EXPECT_EQ(sounds.back(), 24);
    gResetEffectPopups();
    // The same row again: refused, nothing used.
    Step({{kDecide, 2}});
    EXPECT_EQ(gStealsUsed(), 1);
    EXPECT_EQ(sounds.back(), 4);
    // A missed try on row 1, then no attempt left.
    g_AssemblySharedCursor[0] = 1;
    {
        fixtures::RuleDraws draws(1, {99});
        Step({{kDecide, 2}});
    }
    EXPECT_EQ(sounds.back(), 250);
    EXPECT_EQ(S().mStealMarks[0][1], 0);
    gResetEffectPopups();
    gSetStealsUsed(3);
    Step({{kDecide, 2}});
    EXPECT_EQ(sounds.back(), 4);
    EXPECT_EQ(gStealsUsed(), 3);
    g_GameWork.bag[0].mClear();
    gSetStealsUsed(0);
}

}  // namespace assembly_vote_test
