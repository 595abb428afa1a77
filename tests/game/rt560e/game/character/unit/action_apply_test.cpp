#include <gtest/gtest.h>

#include <vector>

#include "game/rt560e/game/character/chara_exp.h"
#include "game/rt560e/game/character/unit/action_apply.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flow.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/game/character/unit/unit_world.h"

namespace {

// The class row's defeat money (16-bit).
constexpr size_t kDefeatMoney = 426;

// What the fake battle flow saw.
struct Flow {
    int32_t allyRecords = 0;
    int32_t enemyRecords = 0;
    int32_t enemiesCounted = 0;
};
Flow g_Flow;

// Party units 0-2 and enemies 5-6 stand on the map; the flow's counts go
// to g_Flow and nothing else of the battle is there.
class ActionApply : public unittest::UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        gBuildExpTable();
        g_Flow = Flow{};
        g_DefeatCounts = stcDefeatCounts{};
        gClearUnitDefeatInfo();
        mHooks = gActionApplyHooks();
        mHooks.mAllyDefeatRecords = [](int32_t n) { g_Flow.allyRecords += n; };
        mHooks.mEnemyDefeatRecords = [](int32_t n) { g_Flow.enemyRecords += n; };
        mHooks.mCountEnemyDefeated = [] { ++g_Flow.enemiesCounted; };
        mHooks.mRefreshUnitParams = [](clsCharacter*) {};
        gSetActionApplyHooks(&mHooks);
        gSetGameWorkWord(2, 1000);
        // Defeating a 1010 is worth some money (the row's defeat money).
        g_CharacterDat.mRows[0].mBytes[kDefeatMoney] = 10;
        gSetGameWorkWord(3, 1000);
        gSetGameWorkWord(4, 100);
        for (int32_t i = 0; i < 3; ++i) {
            stcCharaRecord* r = Record(i, 1010, 50, 50);
            r->origin = 0;
            r->level = 10;
            r->stat[1] = 40;
            r->sp = 20;
            r->linkPartner[0] = r->linkPartner[1] = -1;
            mParty[i] = Place(i, r, 1010, 10 + i, 10);
        }
        for (int32_t i = 0; i < 2; ++i) {
            stcCharaRecord* r = Record(5 + i, 1010, 7, 100);
            r->origin = 1;
            r->level = 60;
            mFoes[i] = Place(5 + i, r, 1010, 10 + i, 12);
            mFoes[i]->mSide = 1;
        }
    }
    void TearDown() override {
        gSetActionApplyHooks(nullptr);
        gSetGameFlag(4095, 0);
        gSetGameFlag(1177, 0);
        gSetGameWorkWord(2, 0);
        g_CharacterDat.mRows[0].mBytes[kDefeatMoney] = 0;
        gSetGameWorkWord(3, 0);
        gSetGameWorkWord(4, 0);
        g_SkillDat.mClear();
        UnitScene::TearDown();
    }
    // An action of the party's first `actors` units on the foes listed.
    static stcBattleAction Action(int32_t actors, std::vector<int32_t> targets, int64_t result) {
        stcBattleAction a;
        a.mClear();
        for (int32_t k = 0; k < actors; ++k) a.mAddActor(k);
        a.mJoinCount = static_cast<int8_t>(actors - 1);
        for (size_t k = 0; k < targets.size(); ++k) {
            a.mAddTarget(static_cast<int32_t>(k), targets[k]);
            a.mSetResult(static_cast<int32_t>(k), result);
        }
        return a;
    }
    void BindPassive(uint16_t id, uint8_t value) {
        mSkillBytes = fixtures::MakePlainMember({fixtures::SkillRow(id, value)});
        ASSERT_TRUE(gBindDataBase(&g_SkillDat, mSkillBytes.data(), mSkillBytes.size(), "mskill.dat"));
    }

    stcActionApplyHooks mHooks{};
    clsCharacter* mParty[3]{};
    clsCharacter* mFoes[2]{};
    std::vector<uint8_t> mSkillBytes;
};

// Half and leave-one act on the HP the target has on entry, half first.
struct PoolCase {
    const char* name;
    bool halve;
    bool leaveOne;
    int64_t damage;
};
class ActionApplyPool : public ActionApply, public ::testing::WithParamInterface<PoolCase> {};

TEST_P(ActionApplyPool, HalfAndLeaveOneOnSevenHp) {
    const PoolCase& c = GetParam();
    stcBattleAction a = Action(1, {5}, 100);
    a.mHalfHp[0] = c.halve ? 1 : 0;
    a.mResultFlagA[0] = c.leaveOne ? 1 : 0;
    EXPECT_EQ(gApplyActionToTarget(mParty[0], mFoes[0], &a, 0, 0, true), 0);
    EXPECT_EQ(7 - mFoes[0]->mRecord->hp, c.damage);
    EXPECT_EQ(a.mGetResult(0), c.damage);
}

INSTANTIATE_TEST_SUITE_P(Cases, ActionApplyPool,
                         ::testing::Values(PoolCase{"Half", true, false, 3}, PoolCase{"LeaveOne", false, true, 6},
                                           PoolCase{"Both", true, true, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionApply, ForcedDefeatFellsAFullTargetAndRewards) {
    mFoes[0]->mRecord->hp = 100;
    stcBattleAction a = Action(1, {5}, 0);
    EXPECT_EQ(gApplyActionToTarget(mParty[0], mFoes[0], &a, 0, 2, false), 1);
    EXPECT_EQ(mFoes[0]->mRecord->hp, 0);
    EXPECT_EQ(mFoes[0]->mRemoveTimer, 20);
    EXPECT_EQ(a.mDefeated[0], 1);
    EXPECT_GT(mParty[0]->mRecord->points, 0u);
    EXPECT_EQ(g_DefeatCounts.enemiesDefeatedByParty, 1);
    EXPECT_EQ(g_UnitDefeatInfo[5].killedBy, 0);
    // A second application finds the target down.
    EXPECT_EQ(gApplyActionToTarget(mParty[0], mFoes[0], &a, 0, 0, false), 1);
    EXPECT_EQ(g_DefeatCounts.enemiesDefeatedByParty, 1);
}

TEST_F(ActionApply, SimulationLeavesOneHpWithoutMarkingDown) {
    gSetGameFlag(4095, 1);
    stcBattleAction a = Action(1, {5}, 500);
    EXPECT_EQ(gApplyActionToTarget(mParty[0], mFoes[0], &a, 0, 0, true), 1);
    EXPECT_EQ(mFoes[0]->mRecord->hp, 1);
    EXPECT_EQ(a.mDefeated[0], 0);
    EXPECT_EQ(mFoes[0]->mRemoveTimer, 0);
}

// Three acting units share points and experience; the money is whole.
TEST_F(ActionApply, ComboOfThreeDividesPointsAndExperience) {
    stcBattleAction one = Action(1, {5}, 500);
    gApplyActionToTarget(mParty[0], mFoes[0], &one, 0, 0, false);
    const int64_t soloPoints = mParty[0]->mRecord->points;
    const int64_t soloExp = mParty[0]->mRecord->exp;
    const int64_t soloMoney = g_DefeatCounts.battleMoney;
    ASSERT_GT(soloPoints, 3);
    ASSERT_GT(soloExp, 3);
    ASSERT_GT(soloMoney, 0);
    mParty[0]->mRecord->points = 0;
    mParty[0]->mRecord->exp = 0;

    stcBattleAction three = Action(3, {6}, 500);
    gApplyActionToTarget(mParty[0], mFoes[1], &three, 0, 0, false);
    for (clsCharacter* u : mParty) {
        EXPECT_EQ(u->mRecord->points, static_cast<uint32_t>(soloPoints / 3));
        EXPECT_EQ(u->mRecord->exp, soloExp / 3);
    }
    EXPECT_EQ(g_DefeatCounts.battleMoney, 2 * soloMoney);
}

TEST_F(ActionApply, PartyDefeatingPartyGetsFullPointsQuarterExpNoMoney) {
    stcCharaRecord* victim = mParty[1]->mRecord;
    const int64_t pointsOfVictim = victim->mCalcPointsForDefeat();
    const int64_t expOfVictim = victim->mCalcExpForDefeat();
    ASSERT_GT(expOfVictim, 4);
    stcBattleAction a = Action(1, {1}, 500);
    gApplyActionToTarget(mParty[0], mParty[1], &a, 0, 0, false);
    EXPECT_EQ(mParty[0]->mRecord->points, static_cast<uint32_t>(pointsOfVictim));
    EXPECT_EQ(mParty[0]->mRecord->exp, expOfVictim / 4);
    EXPECT_EQ(g_DefeatCounts.battleMoney, 0);
    EXPECT_EQ(g_DefeatCounts.partyDefeatedByParty, 1);
    EXPECT_EQ(g_Flow.allyRecords, 1);
    EXPECT_EQ(g_Flow.enemyRecords, 0);
}

// In squad mode side 3 is the home side: a side-3 unit felling another
// gets a quarter of the experience, as between party units; without squad
// mode the whole of it.
TEST_F(ActionApply, SquadSideDefeatingSquadSideGetsQuarterExpInSquadMode) {
    for (const bool squad : {false, true}) {
        SCOPED_TRACE(squad ? "squad mode" : "squad mode off");
        gSetGameFlag(8611, squad ? 1 : 0);
        for (clsCharacter* u : {mParty[0], mParty[1]}) {
            u->mSide = 3;
            u->mRecord->origin = 3;
        }
        mParty[0]->mRecord->exp = 0;
        mParty[1]->mRecord->hp = 50;
        const int64_t expOfVictim = mParty[1]->mRecord->mCalcExpForDefeat();
        ASSERT_GT(expOfVictim, 4);
        stcBattleAction a = Action(1, {1}, 500);
        gApplyActionToTarget(mParty[0], mParty[1], &a, 0, 0, false);
        EXPECT_EQ(mParty[0]->mRecord->exp, squad ? expOfVictim / 4 : expOfVictim);
    }
    gSetGameFlag(8611, 0);
}

// The map kind is the game work's map type: on map kind 2 a neutral unit
// that is hit turns enemy, and its fall raises the battle's defeat count.
// Nothing of the application is faked here.
TEST_F(ActionApply, MapKindTwoProvokesTheNeutralAndCountsItsDefeat) {
    gSetActionApplyHooks(nullptr);
    g_GameWork.g_MapType = 2;
    clsCharacter* neutral = mFoes[0];
    neutral->mSide = 2;
    neutral->mRecord->origin = 2;
    neutral->mAiType = 1;
    neutral->mRecord->hp = 100;
    stcBattleAction hit = Action(1, {5}, 10);
    gApplyActionToTarget(mParty[0], neutral, &hit, 0, 0, false);
    EXPECT_EQ(neutral->mSide, 1);
    EXPECT_EQ(neutral->mRecord->origin, 1);
    EXPECT_EQ(neutral->mAiType, 2);
    EXPECT_EQ(g_DefeatCounts.battleDefeatCount, 0);
    stcBattleAction fell = Action(1, {5}, 500);
    gApplyActionToTarget(mParty[0], neutral, &fell, 0, 0, false);
    EXPECT_EQ(g_DefeatCounts.battleDefeatCount, 1);
    g_GameWork.g_MapType = 0;
}

TEST_F(ActionApply, PartyDefeatCountsStopAtOneBillion) {
    g_DefeatCounts.partyDefeatedByParty = 999999999;
    g_DefeatCounts.enemiesDefeatedByParty = 999999999;
    for (int32_t round = 0; round < 2; ++round) {
        mParty[1]->mRecord->hp = 50;
        mFoes[0]->mRecord->hp = 7;
        stcBattleAction ally = Action(1, {1}, 500);
        gApplyActionToTarget(mParty[0], mParty[1], &ally, 0, 0, false);
        stcBattleAction enemy = Action(1, {5}, 500);
        gApplyActionToTarget(mParty[0], mFoes[0], &enemy, 0, 0, false);
    }
    EXPECT_EQ(g_DefeatCounts.partyDefeatedByParty, 1000000000);
    EXPECT_EQ(g_DefeatCounts.enemiesDefeatedByParty, 1000000000);
}

// Passive 843 (50 percent of the cost of 10) pays once per action, however
// many targets fall.
TEST_F(ActionApply, SpRefundPaidOncePerAction) {
    BindPassive(843, 50);
    GivePassive(mParty[0]->mRecord, 843);
    stcBattleAction a = Action(1, {5, 6}, 500);
    a.mSkillId = 1;
    a.mSpCost = 10;
    const int64_t sp = mParty[0]->mRecord->sp;
    gApplyActionToTarget(mParty[0], mFoes[0], &a, 0, 0, false);
    gApplyActionToTarget(mParty[0], mFoes[1], &a, 1, 0, false);
    EXPECT_EQ(mFoes[1]->mRecord->hp, 0);
    EXPECT_EQ(mParty[0]->mRecord->sp, sp + 5);
    EXPECT_TRUE(a.mIsSpRefundDone());
}

// Flag 1177 is set by the party's defeat of class 5405 only.
struct FlagCase {
    const char* name;
    int32_t actorSide;
    uint16_t classId;
    int32_t flag;
};
class ActionApplyFlag : public ActionApply, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(ActionApplyFlag, Class5405SetsFlag1177) {
    const FlagCase& c = GetParam();
    mParty[0]->mSide = static_cast<uint8_t>(c.actorSide);
    mFoes[0]->mRecord->classId = c.classId;
    stcBattleAction a = Action(1, {5}, 500);
    gApplyActionToTarget(mParty[0], mFoes[0], &a, 0, 0, false);
    EXPECT_EQ(gCheckGameFlag(1177), c.flag);
    // A second defeat leaves it as it is.
    mFoes[1]->mRecord->classId = c.classId;
    stcBattleAction b = Action(1, {6}, 500);
    gApplyActionToTarget(mParty[0], mFoes[1], &b, 0, 0, false);
    EXPECT_EQ(gCheckGameFlag(1177), c.flag);
}

INSTANTIATE_TEST_SUITE_P(Cases, ActionApplyFlag,
                         ::testing::Values(FlagCase{"Party", 0, 5405, 1}, FlagCase{"Enemy", 1, 5405, 0},
                                           FlagCase{"OtherClass", 0, 5404, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Under the battle's party protection a party unit takes no damage unless
// the application is forced; healing always lands.
struct GuardCase {
    const char* name;
    int64_t result;
    int32_t kind;
    int64_t hp;
};
class ActionApplyGuard : public ActionApply, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(ActionApplyGuard, ProtectedPartyUnit) {
    const GuardCase& c = GetParam();
    mHooks.mPartyProtectionCount = [] { return 1; };
    mParty[1]->mRecord->hp = 30;
    stcBattleAction a = Action(1, {1}, c.result);
    gApplyActionToTarget(mParty[0], mParty[1], &a, 0, c.kind, true);
    EXPECT_EQ(mParty[1]->mRecord->hp, c.hp);
}

INSTANTIATE_TEST_SUITE_P(Cases, ActionApplyGuard,
                         ::testing::Values(GuardCase{"Damage", 10, 0, 30}, GuardCase{"ForcedDamage", 10, 1, 20},
                                           GuardCase{"Healing", -10, 0, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

// Passive 700 strengthens only allies within a cell; 890 also refills them,
// but a unit beyond the cell gets neither when both are held.
struct AuraCase {
    const char* name;
    int32_t allyCellX;
    int32_t slot8;
};
class ActionApplyAura : public ActionApply, public ::testing::WithParamInterface<AuraCase> {};

TEST_P(ActionApplyAura, PassivesOfTheFallen) {
    const AuraCase& c = GetParam();
    mSkillBytes = fixtures::MakePlainMember({fixtures::SkillRow(700, 20), fixtures::SkillRow(890, 30)});
    ASSERT_TRUE(gBindDataBase(&g_SkillDat, mSkillBytes.data(), mSkillBytes.size(), "mskill.dat"));
    GivePassive(mFoes[0]->mRecord, 700);
    GivePassive(mFoes[0]->mRecord, 890);
    mFoes[1] = Place(6, mFoes[1]->mRecord, 1010, c.allyCellX, 12);
    mFoes[1]->mSide = 1;
    stcBattleAction a = Action(1, {5}, 500);
    gApplyActionToTarget(mParty[0], mFoes[0], &a, 0, 0, false);
    EXPECT_EQ(mFoes[1]->mRecord->statusValue[8], c.slot8);
    EXPECT_EQ(mFoes[1]->mRecord->hp, c.slot8 != 0 ? 100 : 7);
}

INSTANTIATE_TEST_SUITE_P(Cases, ActionApplyAura,
                         ::testing::Values(AuraCase{"Adjacent", 11, 30}, AuraCase{"Beyond", 14, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionApply, FixedDamageWithoutActorAndOnFallenTarget) {
    gApplyFixedDamage(nullptr, mFoes[0], 3, 0, nullptr, -1);
    EXPECT_EQ(mFoes[0]->mRecord->hp, 4);
    gApplyFixedDamage(nullptr, mFoes[0], -2, 0, nullptr, -1);
    EXPECT_EQ(mFoes[0]->mRecord->hp, 6);
    mFoes[0]->mRecord->hp = 0;
    gApplyFixedDamage(nullptr, mFoes[0], 5, 2, nullptr, -1);
    EXPECT_EQ(mFoes[0]->mRemoveTimer, 0);
}

}  // namespace
