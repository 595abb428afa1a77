#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "game/rt560e/game/battle/battle_challenge.h"
#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/character/chara_exp.h"
#include "game/rt560e/game/character/unit/action_apply.h"
#include "game/rt560e/game/character/unit/battle_watch.h"
#include "game/rt560e/game/character/unit/passive_damage.h"
#include "game/rt560e/game/gamefuncs/group_data.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/play_record_levels.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "game/rt560e/game/character/item_work.h"
#include "tests/game/rt560e/game/table_fixture.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/game/rt560e/game/character/unit/unit_world.h"
#include "game/rt560e/game/savedata/version110.h"

namespace {

using unittest::AreaOfCell;
using unittest::PaintCell;
using unittest::SetAreaEffect;
using unittest::TheWorld;

// The class row's defeat money (16-bit).
constexpr size_t kDefeatMoney = 426;

// What the fake battle flow saw.
struct Flow {
    int32_t enemiesCounted = 0;
};
Flow g_Flow;

// Party units 0-2 and enemies 5-6 stand on the map; the flow's counts go
// to g_Flow and nothing else of the battle is there.
// The bonus list as a new game leaves it, with uses given to the two entries.
void BonusUses(int32_t entry1, int32_t entry2) {
    gResetV110BonusList();
    gV110AddCount(gV110BonusList(), gV110Find(gV110BonusList(), 1), entry1);
    gV110AddCount(gV110BonusList(), gV110Find(gV110BonusList(), 2), entry2);
}

class ActionApply : public unittest::UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        gBuildExpTable();
        g_Flow = Flow{};
        std::memset(g_PlayRecords, 0, sizeof g_PlayRecords);
        g_DefeatCounts = stcDefeatCounts{};
        gClearUnitDefeatInfo();
        mHooks = gActionApplyHooks();
        mHooks.mCountEnemyDefeated = [] { ++g_Flow.enemiesCounted; };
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
        gV110Work()->bonusList = stcV110CountList{};
        gSetActionApplyHooks(nullptr);
        gPutGameFlag(4095, 0);
        gPutGameFlag(1177, 0);
        gSetGameWorkWord(2, 0);
        g_CharacterDat.mRows[0].mBytes[kDefeatMoney] = 0;
        gSetGameWorkWord(3, 0);
        gSetGameWorkWord(4, 0);
        g_GameWork.g_MapType = 0;
        g_SkillDat.mClear();
        g_MagicDat.mClear();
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
    void BindPassive(uint16_t id, uint8_t value) { BindPassives({{id, value}}); }
    void BindPassives(const std::vector<std::pair<uint16_t, uint8_t>>& values) {
        std::vector<fixtures::RowBytes> rows;
        for (const auto& [id, value] : values) rows.push_back(fixtures::SkillRow(id, value));
        mSkillBytes = fixtures::MakePlainMember(rows);
        ASSERT_TRUE(gBindDataBase(&g_SkillDat, mSkillBytes.data(), mSkillBytes.size(), "mskill.dat"));
    }
    // One skill row of the type whose effect letters are the text's.
    void BindSkill(uint16_t id, uint8_t type, const char* letters = "") {
        fixtures::RowBytes row = fixtures::MagicRow(id, type);
        for (size_t k = 0; letters[k] != '\0' && k < 5; ++k) row.u8(312 + k, static_cast<uint8_t>(letters[k]));
        mMagicBytes = fixtures::MakePlainMember({row});
        ASSERT_TRUE(gBindDataBase(&g_MagicDat, mMagicBytes.data(), mMagicBytes.size(), "magic.dat"));
    }

    stcActionApplyHooks mHooks{};
    clsCharacter* mParty[3]{};
    clsCharacter* mFoes[2]{};
    std::vector<uint8_t> mSkillBytes;
    std::vector<uint8_t> mMagicBytes;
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
    // The foe (level 60, defeat factor 0, class row without defeat points or
    // experience, 10 defeat money) is worth: points clamp(60 x 0 / 100, 5,
    // 999) = 5, x game-work word 3 (1000) / 100 = 50, x (0 + 2) x 50 / 100 =
    // 50; experience (0 + 6) x (0 + 2) = 12, halved below strength level 100
    // = 6, x word 2 (1000) / 100 = 60; money (0 + 2) x 63 x 62 / 2 = 3906,
    // x 10 / 10 = 3906, x word 4 (100) / 100.
    EXPECT_EQ(mParty[0]->mRecord->points, 50u);
    EXPECT_EQ(mParty[0]->mRecord->exp, 60);
    EXPECT_EQ(g_DefeatCounts.battleMoney, 3906);
    EXPECT_EQ(g_DefeatCounts.enemiesDefeatedByParty, 1);
    EXPECT_EQ(mFoes[0]->mDefeatedBy, 0);
    // A second application finds the target down.
    EXPECT_EQ(gApplyActionToTarget(mParty[0], mFoes[0], &a, 0, 0, false), 1);
    EXPECT_EQ(g_DefeatCounts.enemiesDefeatedByParty, 1);
}

// On an edited map (type 6) the foes' records belong to group data record 0;
// the one that falls leaves its members there, the other stays.
TEST_F(ActionApply, AFallenUnitLeavesItsGroupData) {
    const uint8_t mapType = g_GameWork.g_MapType;
    g_GameWork.g_MapType = 6;
    stcGroupData* group = gGetGroupData(0);
    gClearGroupData(group);
    gAddGroupMember(group, mFoes[0]->mUnitIndex, 0, nullptr);
    gAddGroupMember(group, mFoes[1]->mUnitIndex, 1, nullptr);
    mFoes[0]->mRecord->hp = 100;
    stcBattleAction a = Action(1, {5}, 0);
    EXPECT_EQ(gApplyActionToTarget(mParty[0], mFoes[0], &a, 0, 2, false), 1);
    EXPECT_EQ(group->memberStates[0], 0) << "the fallen foe";
    EXPECT_EQ(group->memberStates[1], 1) << "the other foe";
    gClearGroupData(group);
    g_GameWork.g_MapType = mapType;
}

// The record's own reward percents, quarter-experience flag and special-kind
// word change what a forced defeat of the foe above (50 points, 60
// experience, 3,906 money, defeat kind bit 0) gives.
TEST_F(ActionApply, RewardPercentsQuarterFlagAndSpecialKindOfTheRecords) {
    using Setup = void (*)(stcCharaRecord* actor, stcCharaRecord* foe);
    const struct {
        const char* name;
        Setup setup;
        uint32_t points;
        int64_t exp;
        int64_t money;
        uint8_t specialRecord;
    } cases[] = {
        {"nothing set", [](stcCharaRecord*, stcCharaRecord*) {}, 50, 60, 3906, 0},
        {"money percent of the actor",
         [](stcCharaRecord* a, stcCharaRecord*) { a->bonusWords[kRecordBonusMoney] = 50; }, 50, 60, 5859, 0},
        {"points percent of the actor",
         [](stcCharaRecord* a, stcCharaRecord*) { a->bonusWords[kRecordBonusPoints] = 20; }, 60, 60, 3906, 0},
        {"experience percents of the actor", [](stcCharaRecord* a, stcCharaRecord*) {
             a->bonusWords[kRecordBonusExp] = 50;
             a->bonusWords[kRecordBonusExp2] = 50;
         }, 50, 120, 3906, 0},
        {"experience-value percent of the foe", [](stcCharaRecord*, stcCharaRecord* f) {
             f->bonusWords[kRecordBonusExpValue] = -50;
         }, 50, 30, 3906, 0},
        {"the foe's quarter-experience flag", [](stcCharaRecord*, stcCharaRecord* f) {
             f->reserve[kRecordQuarterExpReserveByte] = 1;
         }, 50, 15, 3906, 0},
        {"special kind 132 sets the first defeat record",
         [](stcCharaRecord*, stcCharaRecord* f) { f->rankValue = 132; }, 50, 60, 3906, 1},
        // A new game's bonus list with uses given: entry 1 raises the
        // experience by 500 percent, entry 2 the points.
        {"bonus entry 1 with a use left", [](stcCharaRecord*, stcCharaRecord*) { BonusUses(1, 0); }, 50, 360, 3906, 0},
        {"bonus entry 2 with a use left", [](stcCharaRecord*, stcCharaRecord*) { BonusUses(0, 3); }, 300, 60, 3906, 0},
        {"bonus entry 1 switched off", [](stcCharaRecord*, stcCharaRecord*) {
             BonusUses(1, 0);
             gV110ClearFlags(gV110BonusList(), 0, 1);
         }, 50, 60, 3906, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup(mParty[0]->mRecord, mFoes[0]->mRecord);
        mFoes[0]->mRecord->hp = 100;
        stcBattleAction a = Action(1, {5}, 0);
        EXPECT_EQ(gApplyActionToTarget(mParty[0], mFoes[0], &a, 0, 2, false), 1);
        EXPECT_EQ(mParty[0]->mRecord->points, c.points);
        EXPECT_EQ(mParty[0]->mRecord->exp, c.exp);
        EXPECT_EQ(g_DefeatCounts.battleMoney, c.money);
        EXPECT_EQ(g_DefeatCounts.defeatRecord[0], c.specialRecord);
        TearDown();
        SetUp();
    }
}

// The preview (simulation flag) keeps a falling target at 1 in its pool and
// answers 1, while the result value keeps what the hit does; a target
// without SP is not lifted by a hit that leaves it standing.
TEST_F(ActionApply, SimulationLeavesOneHpWithoutMarkingDown) {
    const struct {
        const char* name;
        int64_t sp;
        int64_t damage;
        int32_t result;
        int64_t hp;
    } cases[] = {
        {"lethal", 20, 500, 1, 1},
        {"lethal on a target without SP", 0, 500, 1, 1},
        {"small hit on a target without SP", 0, 3, 0, 4},
        {"small hit", 20, 3, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gPutGameFlag(4095, 1);
        mFoes[0]->mRecord->hp = 7;
        mFoes[0]->mRecord->sp = c.sp;
        stcBattleAction a = Action(1, {5}, c.damage);
        EXPECT_EQ(gApplyActionToTarget(mParty[0], mFoes[0], &a, 0, 0, true), c.result);
        EXPECT_EQ(mFoes[0]->mRecord->hp, c.hp);
        EXPECT_EQ(mFoes[0]->mRecord->sp, c.sp);
        EXPECT_EQ(a.mGetResult(0), c.damage) << "the preview shows the whole hit";
        EXPECT_EQ(a.mDefeated[0], 0);
        EXPECT_EQ(mFoes[0]->mRemoveTimer, 0);
    }
}

// Three acting units share points and experience; the money is whole.
TEST_F(ActionApply, ComboOfThreeDividesPointsAndExperience) {
    stcBattleAction one = Action(1, {5}, 500);
    gApplyActionToTarget(mParty[0], mFoes[0], &one, 0, 0, false);
    const int64_t soloPoints = mParty[0]->mRecord->points;
    const int64_t soloExp = mParty[0]->mRecord->exp;
    const int64_t soloMoney = g_DefeatCounts.battleMoney;
    ASSERT_EQ(soloPoints, 50);
    ASSERT_EQ(soloExp, 60);
    ASSERT_EQ(soloMoney, 3906);
    mParty[0]->mRecord->points = 0;
    mParty[0]->mRecord->exp = 0;

    stcBattleAction three = Action(3, {6}, 500);
    gApplyActionToTarget(mParty[0], mFoes[1], &three, 0, 0, false);
    for (clsCharacter* u : mParty) {
        EXPECT_EQ(u->mRecord->points, 16u);
        EXPECT_EQ(u->mRecord->exp, 20);
    }
    EXPECT_EQ(g_DefeatCounts.battleMoney, 2 * 3906);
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
    // The play records count the defeat as a friendly one, here and in this cycle.
    const stcPlayRecordBlock records = gGetPlayRecords();
    EXPECT_EQ(records.friendlyDefeats, 1);
    EXPECT_EQ(records.friendlyDefeatsCycle, 1);
    EXPECT_EQ(records.friendlyDefeatsCopy, 1);
    EXPECT_EQ(records.enemyDefeats, 0u);
}

// Under game flag 3434 a party unit felling a party unit meets the battle's
// open bonus condition of type 2, once, and earns its points; a condition
// of another type is left alone.
TEST_F(ActionApply, AnAllyDefeatMeetsTheOpenBonusConditionOfTypeTwo) {
    gPutGameFlag(3434, 1);
    for (const auto& [kind, points] : {std::pair{2, 30}, std::pair{3, 0}}) {
        SCOPED_TRACE(kind);
        const int32_t before = gGetModePointValue();
        g_BattleChallenge = stcBattleChallenge{};
        g_BattleChallenge.mActive = 1;
        g_BattleChallenge.mKind = static_cast<int16_t>(kind);
        g_BattleChallenge.mPoints = 30;
        for (int32_t victim : {1, 2}) {
            mParty[victim]->mRecord->hp = 100;
            stcBattleAction a = Action(1, {victim}, 500);
            gApplyActionToTarget(mParty[0], mParty[victim], &a, 0, 0, false);
        }
        EXPECT_EQ(gGetModePointValue() - before, points) << "met once, by the first fall";
        EXPECT_EQ(g_BattleChallenge.mMetCount, points > 0 ? 1 : 0);
    }
    g_BattleChallenge = stcBattleChallenge{};
    gPutGameFlag(3434, 0);
}

// On map kind 2 a foe that stands for a habit of the game work's floor item
// subdues that habit when the party fells it.
TEST_F(ActionApply, AFallenFoeSubduesItsHabitOfTheFloorItem) {
    game_test::BoundTable habits(&g_HabitDat, fixtures::MakeHabitTable({fixtures::HabitTableRow(25).cap(200).formula(3)}));
    const uint8_t mapType = g_GameWork.g_MapType;
    g_GameWork.g_MapType = 2;
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    item.mClear();
    item.itemId = 1;
    item.habitSlots = 4;
    item.habit[0] = stcItemHabit{40, 25, 0, 0};
    mFoes[0]->mRecord->byte4439 = 0;
    mFoes[0]->mRecord->hp = 100;
    stcBattleAction a = Action(1, {5}, 0);
    EXPECT_EQ(gApplyActionToTarget(mParty[0], mFoes[0], &a, 0, 2, false), 1);
    EXPECT_EQ(item.habit[0].habitLevel, 40);
    EXPECT_EQ(item.habit[0].multiplier, 1) << "the habit is subdued";
    item.mClear();
    g_GameWork.g_MapType = mapType;
}

// In squad mode side 3 is the home side: a side-3 unit felling another
// gets a quarter of the experience, as between party units; without squad
// mode the whole of it.
TEST_F(ActionApply, SquadSideDefeatingSquadSideGetsQuarterExpInSquadMode) {
    for (const bool squad : {false, true}) {
        SCOPED_TRACE(squad ? "squad mode" : "squad mode off");
        gPutGameFlag(8611, squad ? 1 : 0);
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
    gPutGameFlag(8611, 0);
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
    g_BattleWork.mPartyProtection = 1;
    mParty[1]->mRecord->hp = 30;
    stcBattleAction a = Action(1, {1}, c.result);
    gApplyActionToTarget(mParty[0], mParty[1], &a, 0, c.kind, true);
    g_BattleWork.mPartyProtection = 0;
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

// ---------------------------------------------------------------- money (step 24)

// The defeat money of the foe (3906, above) through each of its factors, in
// the order written: area effect 3 and the money-bonus status, the bonus
// word, passives 401 and 705, then game-work word 4; passive 824 keeps it
// out of the battle's total.
TEST_F(ActionApply, DefeatMoneyThroughEachFactor) {
    const struct {
        const char* name;
        int8_t status21;
        uint8_t p401, p705;
        int32_t word4;
        bool area3;
        bool p824;
        int64_t money;
    } cases[] = {
        {"plain", 0, 0, 0, 100, false, false, 3906},
        {"money-bonus status 20", 20, 0, 0, 100, false, false, 4687},        // 3906 x 120 / 100
        {"passives 401 and 705: 10 + 15", 0, 10, 15, 100, false, false, 4882},  // x 125 / 100
        {"passive 705 alone", 0, 0, 25, 100, false, false, 4882},
        {"game-work word 4 at 150", 0, 0, 0, 150, false, false, 5859},
        {"area effect 3 under the target", 0, 0, 0, 100, true, false, 5859},  // x (50 + 100) / 100
        // 3906 x 170 / 100 = 6640, x 125 / 100 = 8300, x 150 / 100 = 12450.
        {"all of them", 20, 10, 15, 150, true, false, 12450},
        {"passive 824", 0, 0, 0, 100, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_DefeatCounts = stcDefeatCounts{};
        BindPassives({{401, c.p401}, {705, c.p705}, {824, 1}});
        stcCharaRecord* ra = Record(0, 1010, 50, 50);
        ASSERT_EQ(ra, mParty[0]->mRecord);
        ra->origin = 0;
        ra->level = 10;
        ra->linkPartner[0] = ra->linkPartner[1] = -1;
        if (c.p401 != 0) GivePassive(ra, 401);
        if (c.p705 != 0) GivePassive(ra, 705);
        if (c.p824) GivePassive(ra, 824);
        ra->statusValue[21] = c.status21;
        gSetGameWorkWord(4, c.word4);
        gClearAreaEffects();
        if (c.area3) SetAreaEffect(AreaOfCell(10, 12), 3, 1);
        mFoes[0]->mRecord->hp = 7;
        mFoes[0]->mRemoveTimer = 0;
        mFoes[0]->mRefreshAreas(true);
        stcBattleAction a = Action(1, {5}, 500);
        EXPECT_EQ(gApplyActionToTarget(mParty[0], mFoes[0], &a, 0, 0, false), 1);
        EXPECT_EQ(g_DefeatCounts.battleMoney, c.money);
    }
}

// ---------------------------------------------------------------- points per hit (step 11)

// A plain hit gives holders of passive 414 a share of the target's points:
// B = 50 x (0 + 2) x 50 / 100 = 50, then x (bonuses + 100) / 100 x value /
// 100, capped at 9,999,999.
TEST_F(ActionApply, PlainHitsGivePassive414ItsShareOfPoints) {
    const struct {
        const char* name;
        bool has414;
        int8_t status22;
        bool quiet;
        int32_t skill;
        uint32_t before;
        uint32_t after;
    } cases[] = {
        {"40 percent of 50", true, 0, false, 0, 0, 20},
        {"with points-bonus status 50", true, 50, false, 0, 0, 30},  // 50 x 150 / 100 x 40 / 100
        {"without the passive", false, 0, false, 0, 0, 0},
        {"in the preview", true, 0, true, 0, 0, 0},
        {"a skill's hit", true, 0, false, 1, 0, 0},
        {"capped", true, 0, false, 0, 9999990, 9999999},
    };
    BindPassive(414, 40);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stcCharaRecord* ra = mParty[0]->mRecord;
        ra->equippedPassiveSlots = 0;
        if (c.has414) GivePassive(ra, 414);
        ra->statusValue[22] = c.status22;
        ra->points = c.before;
        mFoes[0]->mRecord->hp = 7;
        stcBattleAction a = Action(1, {5}, 3);
        a.mSkillId = static_cast<int16_t>(c.skill);
        EXPECT_EQ(gApplyActionToTarget(mParty[0], mFoes[0], &a, 0, 0, c.quiet), 0);
        EXPECT_EQ(mFoes[0]->mRecord->hp, 4);
        EXPECT_EQ(ra->points, c.after);
    }
}

// On the special map a party hit on a living enemy is noted, unless the
// caller applies quietly; a fallen target takes nothing.
TEST_F(ActionApply, APartyHitOnALivingEnemyIsNotedOnTheSpecialMap) {
    const struct {
        const char* name;
        bool quiet;
        int64_t hp;
        int32_t flag;
    } cases[] = {
        {"a living enemy", false, 7, 1},
        {"applied quietly", true, 7, 0},
        {"a fallen enemy", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gResetBattleStats();
        g_BattleStats.mSpecialMapFlag = 1;
        mFoes[0]->mRecord->hp = c.hp;
        stcBattleAction a = Action(1, {5}, 3);
        gApplyActionToTarget(mParty[0], mFoes[0], &a, 0, 0, c.quiet);
        EXPECT_EQ(gGetPlayerHitFlag(), c.flag);
    }
    gResetBattleStats();
}

// ---------------------------------------------------------------- provoking

// A hit wakes or turns the target by the map kind: on kinds 2 and 4 a
// neutral (side 2) unit that is hit, or struck by a weakening skill, turns
// enemy; kinds 3 and 5 change nothing; elsewhere a waiting unit (AI 1) with
// a defeat factor becomes active.
TEST_F(ActionApply, ProvokingByTheMapKind) {
    const struct {
        const char* name;
        uint8_t mapKind;
        uint8_t side;
        int16_t ai;
        uint8_t defeatFactor;
        uint16_t classId;
        int64_t result;
        bool weakening;
        uint8_t sideAfter;
        int16_t aiAfter;
    } cases[] = {
        {"kind 2: a hit neutral turns enemy", 2, 2, 1, 0, 1010, 5, false, 1, 2},
        {"kind 4: the same", 4, 2, 0, 0, 1010, 5, false, 1, 2},
        {"kind 2: a miss leaves it", 2, 2, 1, 0, 1010, 0, false, 2, 1},
        {"kind 2: a weakening skill without damage", 2, 2, 1, 0, 1010, 0, true, 1, 2},
        {"kind 2: an enemy stays as it is", 2, 1, 1, 0, 1010, 5, false, 1, 1},
        {"kind 2: a class 5000 object stays", 2, 2, 1, 0, 5000, 5, false, 2, 1},
        {"kind 3: nothing", 3, 2, 1, 3, 1010, 5, false, 2, 1},
        {"kind 5: nothing", 5, 1, 1, 3, 1010, 5, false, 1, 1},
        {"kind 0: a waiting unit with a defeat factor wakes", 0, 1, 1, 3, 1010, 5, false, 1, 2},
        {"kind 1: by a weakening skill", 1, 1, 1, 3, 1010, 0, true, 1, 2},
        {"kind 0: without a defeat factor it waits", 0, 1, 1, 0, 1010, 5, false, 1, 1},
        {"kind 0: another AI is left alone", 0, 1, 10, 3, 1010, 5, false, 1, 10},
    };
    BindSkill(77, 6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_GameWork.g_MapType = c.mapKind;
        clsCharacter* T = mFoes[0];
        stcCharaRecord* rt = T->mRecord;
        rt->classId = c.classId;
        rt->classFamily = static_cast<int16_t>(c.classId / 10);
        rt->classGroup = static_cast<uint16_t>(c.classId / 100);
        rt->origin = c.side;
        rt->defeatFactor = c.defeatFactor;
        rt->hp = -5;
        T->mSide = c.side;
        T->mAiType = c.ai;
        stcBattleAction a = Action(1, {5}, c.result);
        a.mSkillId = static_cast<int16_t>(c.weakening ? 77 : 0);
        gProvokeTarget(mParty[0], T, &a, 0);
        EXPECT_EQ(T->mSide, c.sideAfter);
        EXPECT_EQ(rt->origin, c.sideAfter);
        EXPECT_EQ(T->mAiType, c.aiAfter);
        EXPECT_EQ(rt->hp, c.sideAfter != c.side ? 0 : -5) << "a turned unit's HP is raised to 0";
    }
}

// ---------------------------------------------------------------- map-kind hooks (step 27)

int32_t g_EffectUnit = -2, g_EffectKiller = -2;

// What a defeat counts by the map kind: kind 1 the current map's count of
// enemies, kinds 2, 3 and 5 the battle's defeat count (no map objects);
// every defeat then starts the effect on the fallen unit's cell.
TEST_F(ActionApply, DefeatCountsByTheMapKind) {
    const struct {
        const char* name;
        uint8_t mapKind;
        uint8_t side;
        int16_t objectKind;
        int32_t mapDefeats;
        int32_t battleCount;
    } cases[] = {
        {"kind 1: an enemy", 1, 1, 0, 1, 0},
        {"kind 1: a neutral", 1, 2, 0, 0, 0},
        {"kind 2", 2, 1, 0, 0, 1},
        {"kind 3: a neutral", 3, 2, 0, 0, 1},
        {"kind 3: a map object", 3, 1, 1, 0, 0},
        {"kind 5", 5, 1, 0, 0, 1},
        {"kind 0", 0, 1, 0, 0, 0},
        {"kind 6", 6, 1, 0, 0, 0},
    };
    mHooks.mEffectOnUnitCell = [](int32_t unit, int32_t killer) { g_EffectUnit = unit, g_EffectKiller = killer; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(static_cast<void*>(&g_GameWork.currentMap), 0, sizeof g_GameWork.currentMap);
        g_EffectUnit = g_EffectKiller = -2;
        g_DefeatCounts = stcDefeatCounts{};
        g_GameWork.g_MapType = c.mapKind;
        clsCharacter* T = mFoes[0];
        T->mRecord->hp = 7;
        T->mRecord->origin = c.side;
        T->mSide = c.side;
        T->mObjectKind = c.objectKind;
        stcBattleAction a = Action(1, {5}, 500);
        EXPECT_EQ(gApplyActionToTarget(mParty[0], T, &a, 0, 0, false), 1);
        EXPECT_EQ(gMapRecordDefeatCount(&g_GameWork.currentMap), c.mapDefeats);
        EXPECT_EQ(g_DefeatCounts.battleDefeatCount, c.battleCount);
        EXPECT_EQ(g_EffectUnit, 5);
        EXPECT_EQ(g_EffectKiller, 0);
    }
}

// ---------------------------------------------------------------- squad mode

// In squad mode (game flag 8611) the fall of class 5251 gives every side-3
// unit a fifth of its maximum SP, of 5252 a fifth of its maximum HP, both
// capped; outside it nothing.
TEST_F(ActionApply, SquadHealOnTheFallOfItsClasses) {
    const struct {
        const char* name;
        bool squad;
        uint16_t classId;
        int64_t sp1, hp1, sp2, hp2;
    } cases[] = {
        {"5251: SP", true, 5251, 28, 20, 40, 45},
        {"5252: HP", true, 5252, 20, 30, 38, 50},
        {"outside squad mode", false, 5251, 20, 20, 38, 45},
        {"another class", true, 5250, 20, 20, 38, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gPutGameFlag(8611, c.squad ? 1 : 0);
        // Units 1 and 2 stand for the squad side: SP 20 and 38 of 40, HP 20
        // and 45 of 50.
        mParty[1]->mSide = mParty[2]->mSide = 3;
        mParty[1]->mRecord->sp = 20;
        mParty[1]->mRecord->hp = 20;
        mParty[2]->mRecord->sp = 38;
        mParty[2]->mRecord->hp = 45;
        mFoes[0]->mRecord->classId = c.classId;
        mFoes[0]->mRecord->hp = 7;
        stcBattleAction a = Action(1, {5}, 500);
        gApplyActionToTarget(mParty[0], mFoes[0], &a, 0, 0, false);
        EXPECT_EQ(mParty[1]->mRecord->sp, c.sp1);
        EXPECT_EQ(mParty[1]->mRecord->hp, c.hp1);
        EXPECT_EQ(mParty[2]->mRecord->sp, c.sp2);
        EXPECT_EQ(mParty[2]->mRecord->hp, c.hp2);
    }
}

// In squad mode a unit of the battle kind's side (3) that fells one of its
// own side takes a quarter of the experience (60 / 4), as between friends.
TEST_F(ActionApply, SquadSideFellingItsOwnTakesAQuarterOfTheExperience) {
    const struct {
        const char* name;
        bool squad;
        uint8_t targetSide;
        int64_t exp;
    } cases[] = {
        {"squad mode, same side", true, 3, 15},
        {"squad mode, an enemy", true, 1, 60},
        {"outside squad mode", false, 3, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gPutGameFlag(8611, c.squad ? 1 : 0);
        mParty[0]->mSide = 3;
        mParty[0]->mRecord->exp = 0;
        mFoes[0]->mSide = c.targetSide;
        mFoes[0]->mRecord->origin = c.targetSide;
        mFoes[0]->mRecord->hp = 7;
        stcBattleAction a = Action(1, {5}, 500);
        gApplyActionToTarget(mParty[0], mFoes[0], &a, 0, 0, false);
        EXPECT_EQ(mParty[0]->mRecord->exp, c.exp);
        EXPECT_EQ(g_DefeatCounts.battleMoney, 0) << "money is the party's only";
    }
}

// Passive 815 steals 10 percent of stats 2-7 once per defeat: the party's
// defeat of an enemy, or in squad mode the battle kind's side felling
// another side.
TEST_F(ActionApply, StatStealOfThePartyAndOfTheSquadSide) {
    const struct {
        const char* name;
        bool squad;
        uint8_t actorSide;
        uint8_t targetSide;
        int32_t steals;
    } cases[] = {
        {"the party", false, 0, 1, 1},
        {"the squad side in squad mode", true, 3, 1, 1},
        {"the squad side outside squad mode", false, 3, 1, 0},
        {"the squad side felling its own", true, 3, 3, 0},
        {"the party in squad mode", true, 0, 1, 1},
    };
    BindPassive(815, 10);
    GivePassive(mParty[0]->mRecord, 815);
    stcCharaRecord* thief = mParty[0]->mRecord;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gPutGameFlag(8611, c.squad ? 1 : 0);
        std::fill(std::begin(thief->battleTotals), std::end(thief->battleTotals), 0);
        mParty[0]->mSide = c.actorSide;
        mFoes[0]->mSide = c.targetSide;
        mFoes[0]->mRecord->hp = 7;
        for (int32_t k = 2; k <= 7; ++k) mFoes[0]->mRecord->stat[k] = 100 * (k - 1);
        stcBattleAction a = Action(1, {5}, 500);
        gApplyActionToTarget(mParty[0], mFoes[0], &a, 0, 0, false);
        // The stolen amounts are the stored stat bonuses of stats 2-7.
        for (int32_t k = 2; k <= 7; ++k) EXPECT_EQ(thief->battleTotals[k], c.steals * 10 * (k - 1)) << "stat " << k;
        EXPECT_EQ(thief->battleTotals[0], 0);
        EXPECT_EQ(thief->battleTotals[1], 0);
    }
}

// ---------------------------------------------------------------- support and guard experience (steps 28, 29)

// A healing, strengthening or weakening skill earns its user a share: the
// actor's own defeat worth (60) / 5 = 12, x (status 20 + 100) / 100, added
// at half rate.
TEST_F(ActionApply, SupportSkillsEarnTheirUserExperience) {
    const struct {
        const char* name;
        uint8_t type;
        bool plain;
        int8_t status20;
        int8_t status5;
        int64_t exp;
    } cases[] = {
        {"healing", 4, false, 0, 0, 6},
        {"strengthening", 5, false, 0, 0, 6},
        {"weakening", 6, false, 0, 0, 6},
        {"with experience-bonus status 50", 4, false, 50, 0, 9},  // 12 x 150 / 100 = 18, half 9
        {"blocked by status 5", 4, false, 0, 1, 0},
        {"another type", 3, false, 0, 0, 0},
        {"a plain attack", 4, true, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BindSkill(88, c.type);
        stcCharaRecord* ra = mParty[0]->mRecord;
        ra->exp = 0;
        ra->statusValue[20] = c.status20;
        ra->statusValue[5] = c.status5;
        stcBattleAction a = Action(1, {1}, -5);
        a.mSkillId = static_cast<int16_t>(c.plain ? 0 : 88);
        gApplyActionToTarget(mParty[0], mParty[1], &a, 0, 0, true);
        EXPECT_EQ(ra->exp, c.exp);
    }
}

// A guarding target that takes damage earns the same share of its own worth
// (the foe: 60 / 5 = 12, at half rate), outside the preview.
TEST_F(ActionApply, AGuardingTargetEarnsExperienceWhenHit) {
    const struct {
        const char* name;
        bool guarding;
        bool quiet;
        int64_t result;
        int64_t exp;
    } cases[] = {
        {"guarding and hit", true, false, 3, 6},
        {"in the preview", true, true, 3, 0},
        {"not guarding", false, false, 3, 0},
        {"missed", true, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clsCharacter* T = mFoes[0];
        T->mRecord->hp = 7;
        T->mRecord->exp = 0;
        T->mStandingGuard = c.guarding ? 1 : 0;  // a side not in its own turn guards this way
        stcBattleAction a = Action(1, {5}, c.result);
        gApplyActionToTarget(mParty[0], T, &a, 0, 0, c.quiet);
        EXPECT_EQ(T->mRecord->exp, c.exp);
    }
}

// ---------------------------------------------------------------- level-ups of the actors (step 30)

// The actors are refreshed through the program's own recalculation, which
// raises a level to what the experience reaches. With the class's
// experience factor 1 a level needs the table's figure: level 11 needs
// 10 x 11 x 11 x 1.4 / 4 = 508 (from 508.2), level 12 11 x 12 x 12 x 1.44 / 4
// = 673 (from 673.92), level 13 12 x 13 x 13 x 1.48 / 4 = 875 (from 875.42).
// A plain hit that leaves the foe standing adds no experience, so each
// level below comes from the experience given. A combo refreshes each of its
// actors that is not down; an actor alone only while its HP is above 0. The
// rise adds to the unit's level-ups of the battle, and passive 431 refills
// HP and SP on a rise.
TEST_F(ActionApply, ActorsRiseToTheLevelTheirExperienceReaches) {
    const struct {
        const char* name;
        int32_t actors;
        int64_t exp[3];
        int64_t hp[3];
        int8_t asleep1;  // status 2 of the second actor
        bool has431;     // the first actor
        int16_t levelUpsBefore;
        int16_t level[3];
        int16_t levelUps[3];
        int64_t hp0After, sp0After;
    } cases[] = {
        {"one level", 1, {508, 0, 0}, {20, 50, 50}, 0, false, 0, {11, 10, 10}, {1, 0, 0}, 20, 20},
        {"just short of it", 1, {507, 0, 0}, {20, 50, 50}, 0, false, 0, {10, 10, 10}, {0, 0, 0}, 20, 20},
        {"two levels at once", 1, {673, 0, 0}, {20, 50, 50}, 0, false, 0, {12, 10, 10}, {2, 0, 0}, 20, 20},
        {"added to the battle's count", 1, {673, 0, 0}, {20, 50, 50}, 0, false, 3, {12, 10, 10}, {5, 0, 0}, 20, 20},
        {"passive 431 refills on a rise", 1, {508, 0, 0}, {20, 50, 50}, 0, true, 0, {11, 10, 10}, {1, 0, 0}, 50, 40},
        {"passive 431 without a rise", 1, {507, 0, 0}, {20, 50, 50}, 0, true, 0, {10, 10, 10}, {0, 0, 0}, 20, 20},
        {"an actor alone at 0 HP", 1, {673, 0, 0}, {0, 50, 50}, 0, false, 0, {10, 10, 10}, {0, 0, 0}, 0, 20},
        {"the others of an actor alone", 1, {0, 673, 875}, {20, 50, 50}, 0, false, 0, {10, 10, 10}, {0, 0, 0}, 20, 20},
        {"a combo of three", 3, {508, 673, 875}, {20, 50, 50}, 0, false, 0, {11, 12, 13}, {1, 2, 3}, 20, 20},
        {"a fallen member of a combo", 3, {508, 673, 875}, {20, 0, 50}, 0, false, 0, {11, 10, 13}, {1, 0, 3}, 20, 20},
        {"a combo whose actor is down", 3, {508, 673, 875}, {0, 50, 50}, 0, false, 0, {10, 12, 13}, {0, 2, 3}, 0, 20},
        {"an asleep member of a combo", 3, {508, 673, 875}, {20, 50, 50}, 1, false, 0, {11, 12, 13}, {1, 2, 3}, 20, 20},
    };
    uint8_t* factor = g_CharacterDat.mRows[0].mBytes + 418;
    factor[0] = 1;
    factor[1] = 0;
    BindPassive(431, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t k = 0; k < 3; ++k) {
            stcCharaRecord* r = mParty[k]->mRecord;
            r->level = 10;
            r->exp = c.exp[k];
            r->hp = c.hp[k];
            r->sp = 20;
            r->statusValue[2] = k == 1 ? c.asleep1 : 0;
            r->equippedPassiveSlots = 0;
            g_UnitDefeatInfo[k] = stcUnitDefeatInfo{};
            g_UnitDefeatInfo[k].levelUps = k == 0 ? c.levelUpsBefore : 0;
        }
        if (c.has431) GivePassive(mParty[0]->mRecord, 431);
        mFoes[0]->mRecord->hp = 7;
        stcBattleAction a = Action(c.actors, {5}, 3);
        gApplyActionToTarget(mParty[0], mFoes[0], &a, 0, 0, false);
        ASSERT_EQ(mFoes[0]->mRecord->hp, 4) << "the foe stands";
        for (int32_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(mParty[k]->mRecord->level, c.level[k]);
            EXPECT_EQ(mParty[k]->mRecord->exp, c.exp[k]) << "no experience was added";
            EXPECT_EQ(g_UnitDefeatInfo[k].levelUps, c.levelUps[k]);
        }
        EXPECT_EQ(mParty[0]->mRecord->hp, c.hp0After);
        EXPECT_EQ(mParty[0]->mRecord->sp, c.sp0After);
    }
    factor[0] = 0;
}

// ---------------------------------------------------------------- letters and passive 425 (steps 31, 32)

// When the target falls to a skill, the skill's letters act on the actor:
// H raises status 31, N stores the home position once (status 37's turns), O
// counts up to 100; a plain attack that fells refills a passive-425 holder.
TEST_F(ActionApply, LettersOfAFellingSkillAndPassive425) {
    const struct {
        const char* name;
        const char* letters;
        bool plain;
        bool has425;
        int64_t result;
        int8_t status31After;
        int8_t turns37Before, turns37After;
        uint8_t letterOBefore, letterOAfter;
        bool homeStored;
        bool refilled;
    } cases[] = {
        {"H", "H", false, false, 500, 3, 0, 0, 0, 0, false, false},
        {"N", "N", false, false, 500, 2, 0, 1, 0, 0, true, false},
        {"N with status 37 running", "N", false, false, 500, 2, 2, 2, 0, 0, false, false},
        {"O", "O", false, false, 500, 2, 0, 0, 4, 5, false, false},
        {"O held at 100", "O", false, false, 500, 2, 0, 0, 100, 100, false, false},
        {"all three", "HNO", false, false, 500, 3, 0, 1, 0, 1, true, false},
        {"letters without a fall", "HNO", false, false, 3, 2, 0, 0, 0, 0, false, false},
        {"passive 425 on a plain fall", "", true, true, 500, 2, 0, 0, 0, 0, false, true},
        {"passive 425 on a skill's fall", "", false, true, 500, 2, 0, 0, 0, 0, false, false},
        {"passive 425 without a fall", "", true, true, 3, 2, 0, 0, 0, 0, false, false},
    };
    BindPassive(425, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BindSkill(99, 0, c.letters);
        clsCharacter* A = mParty[0];
        stcCharaRecord* ra = A->mRecord;
        ra->equippedPassiveSlots = 0;
        if (c.has425) GivePassive(ra, 425);
        ra->hp = 20;
        ra->sp = 10;
        ra->statusValue[31] = 2;
        ra->statusTurns[37] = c.turns37Before;
        stcUnitDefeatInfo& info = g_UnitDefeatInfo[0];
        info = stcUnitDefeatInfo{};
        info.letterO = c.letterOBefore;
        info.homeX = info.homeZ = -1.0f;
        info.returnFields[0] = info.returnFields[1] = 7;
        mFoes[0]->mRecord->hp = 7;
        stcBattleAction a = Action(1, {5}, c.result);
        a.mSkillId = static_cast<int16_t>(c.plain ? 0 : 99);
        gApplyActionToTarget(A, mFoes[0], &a, 0, 0, false);
        EXPECT_EQ(ra->statusValue[31], c.status31After);
        EXPECT_EQ(ra->statusTurns[37], c.turns37After);
        EXPECT_EQ(info.letterO, c.letterOAfter);
        if (c.homeStored) {
            EXPECT_FLOAT_EQ(info.homeX, A->mPos[0]);
            EXPECT_FLOAT_EQ(info.homeZ, A->mPos[2]);
            EXPECT_EQ(info.returnFields[0], 0);
            EXPECT_EQ(info.returnFields[1], 0);
        } else {
            EXPECT_FLOAT_EQ(info.homeX, -1.0f);
            EXPECT_EQ(info.returnFields[0], 7);
        }
        EXPECT_EQ(ra->hp, c.refilled ? 50 : 20);
        EXPECT_EQ(ra->sp, c.refilled ? 40 : 10);
    }
}

// What a hit applied leaves on its target is what the target's revenge
// (passive 331) adds when it strikes back; a preview leaves nothing.
TEST_F(ActionApply, TheLastHitShownOnAUnitFeedsItsCounterAttack) {
    BindPassive(331, 1);
    stcCharaRecord* ra = mParty[0]->mRecord;
    ra->equippedPassiveSlots = 0;
    GivePassive(ra, 331);
    ra->hp = 50;
    // A foe strikes party unit 0 for 30.
    stcBattleAction hit;
    hit.mClear();
    hit.mAddActor(5);
    hit.mAddTarget(0, 0);
    hit.mSetResult(0, 30);
    gApplyActionToTarget(mFoes[0], mParty[0], &hit, 0, 0, true);
    EXPECT_EQ(mParty[0]->mLastResultValue, 0) << "a preview shows nothing";
    ra->hp = 50;
    gApplyActionToTarget(mFoes[0], mParty[0], &hit, 0, 0, false);
    EXPECT_EQ(ra->hp, 20);
    EXPECT_EQ(mParty[0]->mLastResultValue, 30);
    // Party unit 0 strikes back at the foe.
    stcBattleAction counter = Action(1, {5}, 0);
    counter.mCounterDepth = 1;
    EXPECT_EQ(gApplyPassiveSkillDamageModifiers(mParty[0], mFoes[0], &counter, 100), 130);
    counter.mCounterDepth = 0;
    EXPECT_EQ(gApplyPassiveSkillDamageModifiers(mParty[0], mFoes[0], &counter, 100), 100);
}

// The battle record's watch: the first hostile blow of an outsider on the
// army sets its flag; the army's own blows, support skills and a battle not
// watched leave it clear.
TEST_F(ActionApply, TheBattleWatchFlagsAnOutsidersHostileBlowOnTheArmy) {
    struct Case {
        const char* name;
        bool watched;
        bool foeActs;      // a foe acts on party unit 0, else party unit 0 on a foe
        uint8_t skillType;  // 0 the plain attack
        bool flagged;
    };
    const Case cases[] = {
        {"foe strikes the army", true, true, 0, true},
        {"foe strikes with a skill", true, true, 2, true},
        {"foe supports the army", true, true, 4, false},
        {"foe's type-5 skill", true, true, 5, false},
        {"the army strikes a foe", true, false, 0, false},
        {"not watched", false, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gResetBattleStats();
        if (c.watched) gStartBattleWatch();
        if (c.skillType != 0) BindSkill(99, c.skillType);
        mParty[0]->mRecord->hp = 50;
        mFoes[0]->mRecord->hp = 7;
        stcBattleAction a;
        a.mClear();
        a.mAddActor(c.foeActs ? 5 : 0);
        a.mAddTarget(0, c.foeActs ? 0 : 5);
        a.mSetResult(0, 1);
        a.mSkillId = static_cast<int16_t>(c.skillType != 0 ? 99 : 0);
        gApplyActionToTarget(c.foeActs ? mFoes[0] : mParty[0], c.foeActs ? mParty[0] : mFoes[0], &a, 0, 0, false);
        EXPECT_EQ(gIsBattleWatchFlagSet(), c.flagged);
        EXPECT_EQ(gIsBattleWatchOn(), c.watched);
    }
    gResetBattleStats();
}

}  // namespace

namespace {

// The kind-1 count lives in the map record: the current record and the map
// list's record of the same map rise together, up to 65000 (the save keeps
// them: savedata/unit_values_save_test.cpp).
TEST_F(ActionApply, TheMapRecordsDefeatCountRisesInBothRecords) {
    g_GameWork.mapRecords[3] = stcMapRecord{};
    g_GameWork.mapRecords[3].mapId = 1207;
    g_GameWork.mapRecords[3].active = 1;
    g_GameWork.currentMap = g_GameWork.mapRecords[3];
    gCountMapRecordDefeat();
    gCountMapRecordDefeat();
    EXPECT_EQ(gMapRecordDefeatCount(&g_GameWork.currentMap), 2);
    EXPECT_EQ(gMapRecordDefeatCount(&g_GameWork.mapRecords[3]), 2) << "the list's record keeps it for the next visit";
    EXPECT_EQ(g_GameWork.currentMap.mapId, 1207) << "the map's own fields stay";

    const uint16_t nearCap = 64999;
    std::memcpy(reinterpret_cast<uint8_t*>(&g_GameWork.currentMap) + kMapRecordDefeatCountAt, &nearCap, 2);
    gCountMapRecordDefeat();
    gCountMapRecordDefeat();
    EXPECT_EQ(gMapRecordDefeatCount(&g_GameWork.currentMap), 65000);
    EXPECT_EQ(gMapRecordDefeatCount(&g_GameWork.mapRecords[3]), 4);
    g_GameWork.mapRecords[3] = stcMapRecord{};
    g_GameWork.currentMap = stcMapRecord{};
}

}  // namespace
