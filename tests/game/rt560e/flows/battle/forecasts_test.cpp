/*
 * Checks the estimates made before an attack: hit rate, damage, the comparison of two records and
 * the chance of a team-up. Attacker and target stand on neighbouring cells with fixed stats, and
 * the tests vary facing, height, passives and record bytes against values worked out by hand.
 * Within a test the changes often pile up, so the order of its steps matters. The global action
 * count is reset around each test, because a queued actor can raise a hit rate to 99.
 */
#include "game/rt560e/flows/battle/forecasts.h"

#include <gtest/gtest.h>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/flows/battle/field_scene.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fieldtest::FieldScene;

class Forecasts : public FieldScene {
protected:
    void SetUp() override {
        FieldScene::SetUp();
        Draw({"0000000", "0000000", "0000000"});
        g_BattleWork.actionCount = 0;
        // The attacker at (2, 1), the target one cell toward +x.
        a = Unit(0, 0, 2, 1);
        t = Unit(1, 1, 3, 1);
        // These two stats feed the hit formula: 100 against 300 gives 33 from the front on level
        // ground.
        a->mRecord->stat[6] = 100;
        t->mRecord->stat[5] = 300;
    }
    void TearDown() override {
        g_BattleWork.actionCount = 0;
        FieldScene::TearDown();
    }
    // The attacker looks toward +x (90) at its target: a target facing 90
    // shows it its back, -90 its front, 0 its side.
    void TargetFacing(int32_t degrees) { t->mSetFacing(degrees); }
    int32_t Hit() { return gForecastHitRate(0, 1, 1, 1, 0); }

    clsCharacter* a = nullptr;
    clsCharacter* t = nullptr;
};

TEST_F(Forecasts, TheHeightTermTakesARawDropAndFivePerLevelAbove) {
    // A = 100 x (a + 100), B = 300 x 100 at the front (class 0): H = (a + 100) / 3.
    TargetFacing(-90);
    const struct {
        const char* name;
        float attackerGround;
        float targetGround;
        int32_t expected;
    } cases[] = {
        {"level ground", 10.0f, 10.0f, 33},
        {"24 below its target: the raw -24", 34.0f, 10.0f, 25},
        {"24 above its target: two levels of 5", 10.0f, 34.0f, 36},
        {"11 above: no whole level", 10.0f, 21.0f, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A larger mGroundY is lower ground. At 34 against 10 the attacker is 24 below, and 76 / 3
        // gives 25; at 10 against 34 it is two levels above, and 110 / 3 gives 36.
        a->mGroundY = c.attackerGround;
        t->mGroundY = c.targetGround;
        EXPECT_EQ(Hit(), c.expected);
    }
}

TEST_F(Forecasts, PassiveSkill386IgnoresTheHeight) {
    TargetFacing(-90);
    a->mGroundY = 34.0f;
    // The target holds the passive; without it the drop of 24 would give 25.
    GivePassive(t->mRecord, 386);
    EXPECT_EQ(Hit(), 33);
}

TEST_F(Forecasts, FromBehindAtLeast80UnlessPassive385AndArea9CapsAt50) {
    t->mRecord->stat[5] = 500;  // H from behind: 100 x 100 x 100 / (500 x 60) = 33
    TargetFacing(90);
    EXPECT_EQ(Hit(), 80) << "raised to 80 from behind";
    TargetFacing(0);
    EXPECT_EQ(Hit(), 40) << "from the side: at least 40 (100 x 100 x 100 / (500 x 80) = 25)";
    TargetFacing(90);
    GivePassive(t->mRecord, 385);
    EXPECT_EQ(Hit(), 33) << "passive 385 keeps the plain value";

    t->mRecord->stat[5] = 100;  // behind: H = 166, then / 2 under area effect 9 = 83, capped at 50
    unittest::SetAreaEffect(unittest::AreaOfCell(3, 1), 9, 1);
    // The area effect was set after the target was placed, so the target has to refresh its areas
    // before the forecast can use it.
    t->mRefreshAreas(true);
    EXPECT_EQ(Hit(), 50);
}

TEST_F(Forecasts, SureHitsAndTheTargetsEvasionByte) {
    TargetFacing(-90);
    EXPECT_EQ(gForecastHitRate(0, 1, 1, 1, 13093), 99) << "a sure-hit skill";
    gRecordSureHit(*t->mRecord) = 1;
    EXPECT_EQ(Hit(), 99) << "the target's sure-hit byte";
    // Back to 0, or the sure hit would cover the effect of the evasion byte.
    gRecordSureHit(*t->mRecord) = 0;
    gRecordEvasion(*t->mRecord) = 50;
    EXPECT_EQ(Hit(), 16) << "(100 - 50) x 33 / 100";
    EXPECT_EQ(gForecastHitRate(0, 99, 1, 1, 0), 1) << "a slot without a unit";
}

TEST_F(Forecasts, TheLastQueuedActorsPassive448MakesEveryHitSure) {
    TargetFacing(-90);
    clsCharacter* other = Unit(2, 0, 0, 0);
    GivePassive(other->mRecord, 448);
    g_BattleActions[0].mClear();
    // The entry is filled while actionCount is still 0, so the first forecast shows that the count
    // decides whether its actor is looked at. That actor is neither attacker nor target.
    g_BattleActions[0].mAddActor(2);
    EXPECT_EQ(Hit(), 33) << "an empty queue";
    g_BattleWork.actionCount = 1;
    EXPECT_EQ(Hit(), 99);
}

TEST_F(Forecasts, OutclassingComparesSixBattleStatsWithAFifthMore) {
    stcCharaRecord* ra = a->mRecord;
    stcCharaRecord* rb = t->mRecord;
    // Zeroed so that the stats set below stand alone. Their indexes differ, 2 against 7, so the
    // comparison is not stat by stat. 100 and a fifth make 120, which still passes, while 121 does
    // not.
    for (int32_t i = 0; i < 16; ++i) ra->stat[i] = rb->stat[i] = 0;
    ra->stat[2] = 100;
    rb->stat[7] = 120;
    rb->stat[0] = 1000;  // HP and SP are not battle stats
    EXPECT_TRUE(gOutclasses(ra, rb));
    rb->stat[7] = 121;
    EXPECT_FALSE(gOutclasses(ra, rb));
    EXPECT_FALSE(gOutclasses(nullptr, rb));
}

TEST_F(Forecasts, ThePlainDamageForecastIsTheAttackFormulasEstimateAndTurnsNothingWithoutPassives) {
    for (int32_t i = 2; i < 8; ++i) a->mRecord->stat[i] = t->mRecord->stat[i] = 50;
    a->mRecord->stat[2] = 400;
    t->mRecord->hp = t->mRecord->stat[0] = 100000;
    TargetFacing(-90);
    const int64_t first = gForecastDamage(nullptr, a, t, -1, false);
    EXPECT_GT(first, 0);
    EXPECT_EQ(gForecastDamage(nullptr, a, t, -1, false), first) << "an estimate draws nothing";
    EXPECT_EQ(t->mFacing, -90);

    stcBattleAction action;
    action.mClear();
    action.mAddActor(0);
    // The entry names 0 while t is unit 1, so the forecast has no target to work on.
    action.mAddTarget(0, 2);
    EXPECT_EQ(gForecastDamage(&action, a, t, -1, true), 0) << "not among the action's targets";
}

TEST_F(Forecasts, TeamUpChances) {
    clsCharacter* b = Unit(2, 0, 2, 2);
    // Two units of class kind 1 with no weapon: both type 0, table 5, + 30,
    // + 10 (b has not acted), + 10 (b has not moved).
    EXPECT_EQ(gCalcTeamUpChance(0, 2), 55);
    b->mTurnState = 1;
    EXPECT_EQ(gCalcTeamUpChance(0, 2), 45);
    // The turn state stays set, so both deductions add up: 55 - 10 - 10 = 35, which is also the
    // base for the height checks below.
    b->mMoveState = 1;
    EXPECT_EQ(gCalcTeamUpChance(0, 2), 35);

    b->mPos[1] = a->mPos[1] - 13.0f;
    EXPECT_EQ(gCalcTeamUpChance(0, 2), 0) << "13 units apart";
    b->mPos[1] = a->mPos[1] - 12.0f;
    EXPECT_EQ(gCalcTeamUpChance(0, 2), 35) << "12 apart still counts";

    b->mRecord->classId = 3701;
    // 40 units are far beyond the limit of 12, which would give 0 with another class.
    b->mPos[1] = a->mPos[1] - 40.0f;
    EXPECT_EQ(gCalcTeamUpChance(0, 2), 99) << "class 3701 as partner, whatever the height";

    b->mRecord->classId = 1010;
    b->mPos[1] = a->mPos[1];
    gRecordTeamUpForce(*a->mRecord) = 1;
    EXPECT_EQ(gCalcTeamUpChance(0, 2), 99) << "the force byte";
    gPutGameFlag(4000, 1);
    EXPECT_EQ(gCalcTeamUpChance(0, 2), 100);
    // Flag 4000 and the force byte are both still set, so this also shows that flag 4089 wins over
    // them.
    gPutGameFlag(4089, 1);
    EXPECT_EQ(gCalcTeamUpChance(0, 2), 0) << "flag 4089 forbids team-ups";
}

TEST_F(Forecasts, ClassPairsRaiseToTheirMinimumAndTwoGroupsNeverJoin) {
    clsCharacter* b = Unit(2, 0, 2, 2);
    const struct {
        uint16_t attacker, partner;
        int32_t expected;
    } cases[] = {
        {10, 20, 99},      // raised to 100, then held to 99
        {20, 370, 80},     // raised to 80
        {10, 30, 55},      // no row
        {1261, 1275, 0},   // 1260s and 1270s never
        {1275, 1261, 0},
        {1261, 1262, 55},  // one group
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attacker << " with " << c.partner);
        // The second unit has neither acted nor moved, so the chance before the pair rules is 55.
        // A minimum of 80 lifts it, and the group rule turns it to 0 in either order.
        a->mRecord->classId = c.attacker;
        b->mRecord->classId = c.partner;
        EXPECT_EQ(gCalcTeamUpChance(0, 2), c.expected);
    }
}

TEST_F(Forecasts, TeamUpTypesAndTheirTable) {
    EXPECT_EQ(gTeamUpBase(1, 1), 20);
    EXPECT_EQ(gTeamUpBase(3, 0), 0);
    EXPECT_EQ(gTeamUpBase(9, 9), 10);
    EXPECT_EQ(gTeamUpBase(10, 0), 0);
    // Kind-1 characters take their type from their weapon's id.
    a->mRecord->equip[0].itemId = 801;
    EXPECT_EQ(gGetTeamUpType(*a), 8);
    a->mRecord->equip[0].itemId = 899;
    EXPECT_EQ(gGetTeamUpType(*a), 9);
    // 850 lies between 801 and 899 but gives 0, so the type is not simply the hundreds digit of
    // the id.
    a->mRecord->equip[0].itemId = 850;
    EXPECT_EQ(gGetTeamUpType(*a), 0);
    // Others read their record's byte, a negative byte as 0.
    clsCharacter* other = Place(3, Record(3, 1020), 1020, 4, 1);
    gRecordTeamUpType(*other->mRecord) = 6;
    EXPECT_EQ(gGetTeamUpType(*other), 6);
    gRecordTeamUpType(*other->mRecord) = -3;
    EXPECT_EQ(gGetTeamUpType(*other), 0);
}

}  // namespace
