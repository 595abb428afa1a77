// The strikes of the battle's flying objects, through the battle task's
// pass over the 128 slots: the start delay, the removal of objects off the
// map, passive 802's burst, the level-up flag and the defeat follow-ups of
// kinds 10 and 12.

#include "game/rt560e/screens/battle/thrown_object_hits.h"

#include <gtest/gtest.h>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/thrown_objects.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/screens/battle/exec_standins.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

namespace thrown_object_hits_test {

constexpr float kObjectGround = -10.0f;

class ThrownObjectHits : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        for (stcThrownObject& o : g_ThrownObjects) gResetThrownObject(&o);
        g_BattleWork.effectBusy = 0;
        for (int32_t& n : gBattleFlowCounters().mGeoDefeats) n = 0;
        mUnit = Place(0, Record(0, 1010, 100, 100), 1010, 10, 10);
        mUnit->mSide = 1;
        mUnit->mPresent = 1;
        mUnit->mMoveTo(10 * 12 + 6.0f, kObjectGround, 10 * 12 + 6.0f, 0.0f);
    }
    void TearDown() override {
        for (stcThrownObject& o : g_ThrownObjects) gResetThrownObject(&o);
        g_BattleWork.effectBusy = 0;
        for (int32_t& n : gBattleFlowCounters().mGeoDefeats) n = 0;
        for (clsCharacter& u : g_BattleUnits) u.mActive = 0;
        CursorScene::TearDown();
    }
    stcThrownObject& Object(float x, float z, int32_t kind) {
        stcThrownObject& o = g_ThrownObjects[0];
        gResetThrownObject(&o);
        o.mActive = 1;
        o.mKind = kind;
        o.mPos[0] = x;
        o.mPos[1] = kObjectGround;
        o.mPos[2] = z;
        o.mReach = 100.0f;
        o.mDamage = 7;
        return o;
    }
    clsCharacter* mUnit = nullptr;
};

TEST_F(ThrownObjectHits, AStartDelayOfThreeStrikesOnTheFourthFrame) {
    stcThrownObject& o = Object(126.0f, 126.0f, 20);
    o.mStartDelay = 3;
    mUnit->mHitTimer = 5;
    for (int32_t frame = 1; frame <= 3; ++frame) {
        gUpdateThrownObjectHits();
        EXPECT_EQ(mUnit->mRecord->hp, 100) << "frame " << frame;
        EXPECT_NE(o.mActive, 0);
    }
    gUpdateThrownObjectHits();
    EXPECT_EQ(mUnit->mRecord->hp, 93);
    EXPECT_EQ(o.mActive, 0) << "an object that struck is used up";
    EXPECT_EQ(mUnit->mHitTimer, 4) << "the strike shortens the hit reaction by a frame";
    EXPECT_EQ(mUnit->mMotionTimer, 6) << "a unit at rest reacts for six frames";
}

TEST_F(ThrownObjectHits, ObjectsOffTheMapAreRemovedWithoutStriking) {
    const float places[][2] = {{961.0f, 126.0f}, {126.0f, 961.0f}, {-13.0f, 126.0f}};
    for (const auto& p : places) {
        stcThrownObject& o = Object(p[0], p[1], 99);
        o.mReach = 1.0e9f;
        gUpdateThrownObjectHits();
        EXPECT_EQ(o.mActive, 0);
        EXPECT_EQ(mUnit->mRecord->hp, 100);
    }
    stcThrownObject& o = Object(126.0f, 126.0f, 20);
    o.mLife = 1;
    gUpdateThrownObjectHits();
    EXPECT_EQ(o.mActive, 0) << "its life ran out";
    EXPECT_EQ(mUnit->mRecord->hp, 100);
}

// A struck unit with passive 802 bursts: it loses what HP the strike left
// and the panel waits 90 frames. Without the passive it keeps them.
TEST_F(ThrownObjectHits, AStruckUnitWithPassive802Bursts) {
    const struct {
        const char* name;
        bool passive;
        int64_t hp;
        int32_t panel;
    } cases[] = {{"with passive 802", true, 0, 90}, {"without", false, 93, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mUnit->mRecord->hp = 100;
        mUnit->mRecord->equippedPassiveSlots = mUnit->mRecord->equippedPassiveCount = 0;
        if (c.passive) GivePassive(mUnit->mRecord, 802);
        g_BattleWork.effectBusy = 0;
        Object(126.0f, 126.0f, 20);
        gUpdateThrownObjectHits();
        EXPECT_EQ(mUnit->mRecord->hp, c.hp);
        EXPECT_EQ(g_BattleWork.effectBusy, c.panel);
    }
}

// The level-up flag raises the level by five percent (at least one) and
// gives the unit the experience of its new level.
TEST_F(ThrownObjectHits, TheLevelUpFlagGivesTheNewLevelsExperience) {
    const struct {
        int16_t level, raised;
    } cases[] = {{10, 11}, {40, 42}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        stcCharaRecord* r = mUnit->mRecord;
        r->hp = 100;
        r->level = c.level;
        r->exp = 123456789;
        stcThrownObject& o = Object(126.0f, 126.0f, 20);
        o.mDamage = 0;
        o.mLevelUp = 1;
        gUpdateThrownObjectHits();
        EXPECT_EQ(r->level, c.raised);
        EXPECT_EQ(r->exp, gGetExpForLevel(r->classRow, c.raised));
    }
}

// A unit that falls to an object of kind 10 or 12 plays its defeat burst,
// holds the panel and draws the camera; one of the class-190 group counts
// as a geo defeat of its side. Other kinds leave the fall to the action.
TEST_F(ThrownObjectHits, AFallToKindTenOrTwelveBurstsAndCountsGeoDefeats) {
    const struct {
        const char* name;
        int32_t kind;
        bool geo;
        bool burst;
        int32_t geoDefeats;
    } cases[] = {
        {"kind 10, class-190 group", 10, true, true, 1},
        {"kind 12, plain", 12, false, true, 0},
        {"kind 20, class-190 group", 20, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t& n : gBattleFlowCounters().mGeoDefeats) n = 0;
        g_BattleWork.effectBusy = 0;
        mUnit->mActive = 1;
        mUnit->mRecord->hp = 5;
        mUnit->mRecord->classFamily = c.geo ? 207 : 0;
        mUnit->mDefeatMarker = 0;
        mUnit->mMotionTimer = 0;
        Object(126.0f, 126.0f, c.kind);
        gUpdateThrownObjectHits();
        EXPECT_EQ(mUnit->mRecord->hp, 0);
        EXPECT_EQ(mUnit->mDefeatMarker, c.burst ? 1 : 0);
        EXPECT_EQ(gBattleFlowCounters().mGeoDefeats[1], c.geoDefeats);
        EXPECT_EQ(g_BattleWork.effectBusy, c.burst ? 90 : 0);
        EXPECT_EQ(g_ThrownFirstDefeat, c.burst ? 0 : -1);
        if (c.burst) {
            EXPECT_EQ(mUnit->mMotionTimer, 60);
        }
    }
}

// A kind-10 object under flags 3435 and 3436 against a geo symbol whose
// hit counter runs takes all its HP on the counter's last hit and nothing
// before; other kinds, other units and other flags take the plain damage.
TEST_F(ThrownObjectHits, KindTenCountsDownAGeoSymbolsHits) {
    const struct {
        const char* name;
        int32_t kind;
        bool flags;
        int16_t family, counter;
        int64_t hpAfter;
    } cases[] = {
        {"the last hit", 10, true, 481, 1, 0},
        {"a hit before the last", 10, true, 481, 2, 50},
        {"without the flags", 10, false, 481, 2, 43},
        {"kind 12", 12, true, 481, 2, 43},
        {"not a geo symbol", 10, true, 0, 2, 43},
        {"no counter", 10, true, 481, 0, 43},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t flag : {3435, 3436}) gPutGameFlag(flag, c.flags ? 1 : 0);
        mUnit->mActive = 1;
        mUnit->mRecord->hp = 50;
        mUnit->mRecord->classFamily = c.family;
        mUnit->mAiParam1 = c.counter;
        Object(126.0f, 126.0f, c.kind);
        gUpdateThrownObjectHits();
        EXPECT_EQ(mUnit->mRecord->hp, c.hpAfter);
    }
    for (int32_t flag : {3435, 3436}) gPutGameFlag(flag, 0);
    mUnit->mAiParam1 = 0;
    mUnit->mRecord->classFamily = 0;
}

// An object with the lift flag combines the unit it strikes, which then has
// acted; not a unit already merged nor one with an order waiting.
TEST_F(ThrownObjectHits, TheLiftFlagCombinesTheStruckUnit) {
    const struct {
        const char* name;
        bool lift, queued, merged;
        int32_t members;
        uint8_t turnState;
    } cases[] = {
        {"the lift flag", true, false, false, 1, 2},
        {"no lift flag", false, false, false, 0, 1},
        {"an order waiting", true, true, false, 0, 1},
        {"already merged", true, false, true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mUnit->mActive = 1;
        mUnit->mRecord->hp = 100;
        mUnit->mRecord->merge = {};
        if (c.merged) mUnit->mRecord->merge.mAddMember(nullptr, 0);
        mUnit->mTurnState = 1;
        g_BattleActions[0].mClear();
        g_BattleActions[0].mAddActor(0);
        g_BattleWork.actionCount = c.queued ? 1 : 0;
        stcThrownObject& o = Object(126.0f, 126.0f, 20);
        o.mDamage = 0;
        o.mLift = c.lift ? 1 : 0;
        gUpdateThrownObjectHits();
        EXPECT_EQ(mUnit->mRecord->merge.memberCount, c.members);
        EXPECT_EQ(mUnit->mTurnState, c.turnState);
    }
    g_BattleWork.actionCount = 0;
    g_BattleActions[0].mClear();
    mUnit->mRecord->merge = {};
}

}  // namespace thrown_object_hits_test
