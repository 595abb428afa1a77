#include "game/rt560e/flows/battle/geo_blocks.h"

#include <gtest/gtest.h>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/geo_chain.h"
#include "game/rt560e/records/game/game_work.h"
#include "tests/game/rt560e/flows/battle/geo_scene.h"

namespace {

using geotest::GeoScene;

class GeoBlocks : public GeoScene {
protected:
    void SetUp() override {
        GeoScene::SetUp();
        g_GeoBlockMode = 1;
    }
    static int32_t RunClearing() {
        g_GeoStepState = 0;
        return Run([] { return gGeoBlockClearStep(); });
    }
    static bool Vanishing(const clsCharacter* u) { return u->mRemoveTimer > 0 || !u->mIsActive(); }
};

TEST_F(GeoBlocks, TwoSinglesPlacedSideBySideClear) {
    clsCharacter* a = Symbol(100, 50, 50, 4, 3);
    clsCharacter* b = Symbol(101, 51, 50, 4, 3);
    g_GeoOriginCell[0] = 50;
    g_GeoOriginCell[1] = 50;
    ASSERT_GT(RunClearing(), 0);
    EXPECT_FALSE(a->mIsActive());
    EXPECT_FALSE(b->mIsActive());
    EXPECT_EQ(g_GeoChainCount, 1U);
    // One pass on an ordinary map: 2 per cleared symbol.
    EXPECT_EQ(g_BattleWork.busyCountdown, 4);
}

TEST_F(GeoBlocks, AGroupOfThreeThatLosesOneKeepsTwo) {
    clsCharacter* a = Symbol(100, 50, 50, 4, 3);
    clsCharacter* b = Symbol(101, 51, 50, 4, 3);
    clsCharacter* c = Symbol(102, 52, 50, 4, 3);
    gGeoBuildGroups();
    EXPECT_EQ(a->mGeoGroupSize, 3);
    EXPECT_EQ(c->mGeoGroupSize, 3);
    c->mActive = 0;
    ASSERT_GT(RunClearing(), 0);
    EXPECT_TRUE(a->mIsActive());
    EXPECT_TRUE(b->mIsActive());
    EXPECT_EQ(a->mRemoveTimer, 0);
    EXPECT_EQ(a->mGeoGroupSize, 2);
    EXPECT_EQ(g_GeoChainCount, 0U);
}

TEST_F(GeoBlocks, WhatNeverLinks) {
    struct Case {
        const char* name;
        int16_t colourA, colourB;
        int32_t bx, bz, level;
        int16_t size;
    };
    const Case cases[] = {
        {"side by side", 4, 4, 51, 50, 0, 2},
        {"colour 0", 0, 0, 51, 50, 0, 0},
        {"colour 7", 7, 7, 51, 50, 0, 0},
        {"diagonal", 4, 4, 51, 51, 0, 0},
        {"two cells apart", 4, 4, 52, 50, 0, 0},
        {"one level higher", 4, 4, 51, 50, 1, 0},
        {"other colours", 4, 5, 51, 50, 0, 0},
    };
    for (const Case& c : cases) {
        clsCharacter* a = Symbol(100, 50, 50, c.colourA, 3);
        clsCharacter* b = Symbol(101, c.bx, c.bz, c.colourB, 3, 10, 50, c.level);
        gGeoBuildGroups();
        EXPECT_EQ(a->mGeoGroupSize, c.size) << c.name;
        EXPECT_EQ(b->mGeoGroupSize, c.size) << c.name;
    }
}

TEST_F(GeoBlocks, AStackOfOneColourLinksInItsCell) {
    clsCharacter* bottom = Symbol(100, 50, 50, 4, 3);
    clsCharacter* top = Symbol(101, 50, 50, 4, 3);
    StackOn(bottom, top);
    gGeoBuildGroups();
    EXPECT_EQ(bottom->mGeoGroupSize, 2);
    EXPECT_EQ(top->mGeoGroupSize, 2);
}

TEST_F(GeoBlocks, ClearedCellsHurtTheUnitsInThemButNeverTheLastPoint) {
    // The fixture's stack of two colour-4 symbols on (30, 30) and the one
    // beside it on (31, 30).
    PlaceTerrainSymbols(100);
    clsCharacter* twice = Fighter(0, 1, 30, 30, 100, 100);
    clsCharacter* once = Fighter(1, 1, 31, 30, 100, 100);
    clsCharacter* weak = Fighter(2, 1, 30, 30, 1, 100);
    g_GeoOriginCell[0] = 30;
    g_GeoOriginCell[1] = 30;
    ASSERT_GT(RunClearing(), 0);
    EXPECT_EQ(twice->mRecord->hp, 100 - 2 * 100 / 5);
    EXPECT_EQ(once->mRecord->hp, 100 - 100 / 5);
    EXPECT_EQ(weak->mRecord->hp, 1);
    EXPECT_FALSE(g_BattleUnits[103].mIsActive());
    EXPECT_FALSE(g_BattleUnits[104].mIsActive());
    EXPECT_FALSE(g_BattleUnits[105].mIsActive());
}

TEST_F(GeoBlocks, ObjectUnitsOnlySettleWhateverTheSpeed) {
    // An object unit of class 5210 in a cleared cell settles; one of class
    // 5291 takes its special effect and falls.
    Symbol(100, 50, 50, 4, 3);
    Symbol(101, 51, 50, 4, 3);
    stcCharaRecord* crate = Record(0, 5210, 100, 100);
    clsCharacter* c = Place(0, crate, 5210, 50, 50);
    stcCharaRecord* special = Record(1, 5291, 100, 100);
    clsCharacter* s = Place(1, special, 5291, 51, 50);
    c->mPos[1] = s->mPos[1] = geotest::GeoLevel(0);
    ASSERT_GT(RunClearing(), 0);
    EXPECT_EQ(c->mRecord->hp, 100);
    EXPECT_EQ(s->mRecord->hp, 0);
    EXPECT_EQ(g_BattleWork.effectBusy, 90);
}

TEST_F(GeoBlocks, ChainedPassesFeedTheGaugeTwoEightEighteen) {
    // Pass 1 clears the colour-4 pair under the colour-5 symbol, which falls
    // beside the other colour-5 symbol (pass 2); that one carried a colour-6
    // symbol, which falls beside the last colour-6 one (pass 3).
    clsCharacter* a = Symbol(100, 50, 50, 4, 3);
    clsCharacter* c = Symbol(101, 52, 50, 4, 3);
    clsCharacter* b = Symbol(102, 50, 50, 5, 4);
    StackOn(a, b);
    clsCharacter* f = Symbol(103, 49, 50, 5, 4);
    clsCharacter* g = Symbol(104, 49, 50, 6, 5);
    StackOn(f, g);
    Symbol(105, 48, 50, 6, 5);
    gGeoBuildGroups();
    // Nothing linked so far: different colours, heights or cells apart.
    for (int32_t i = 100; i <= 105; ++i) EXPECT_EQ(g_BattleUnits[i].mGeoGroupSize, 0) << i;
    // The colour-4 symbol is pushed beside its partner after the grouping.
    c->mPos[0] = 51 * 12 + 6;
    c->mCellX = 51;
    g_GeoOriginCell[0] = 50;
    g_GeoOriginCell[1] = 50;
    ASSERT_GT(RunClearing(), 0);
    EXPECT_EQ(g_GeoChainCount, 3U);
    EXPECT_EQ(g_BattleWork.busyCountdown, 2 * 2 + 2 * 8 + 2 * 18);
    for (int32_t i = 100; i <= 105; ++i) EXPECT_FALSE(g_BattleUnits[i].mIsActive()) << i;
}

TEST_F(GeoBlocks, TheChainValueOnARandomFloorScoresBySurvivalTable) {
    const int32_t expected[] = {0, 1, 2, 4, 8, 16, 32, 48, 64, 96, 96, 96};
    for (int32_t v = 0; v < 12; ++v) EXPECT_EQ(gGeoChainScore(v), expected[v]) << v;
    // Map kind 5 writes the chain value and adds (chain + 1)^2 x (i + 6).
    g_GameWork.g_MapType = 5;
    Symbol(100, 50, 50, 4, 3);
    Symbol(101, 51, 50, 4, 3);
    ASSERT_GT(RunClearing(), 0);
    EXPECT_EQ(g_GeoLastChainValue, 1);
    EXPECT_EQ(g_BattleWork.busyCountdown, 6 + 7);
}

TEST_F(GeoBlocks, CountdownsBreakSymbolsAndTheTurnEndRegroups) {
    clsCharacter* a = Symbol(100, 50, 50, 4, 3);
    clsCharacter* b = Symbol(101, 60, 60, 5, 4);
    clsCharacter* fighter = Fighter(0, 1, 50, 50, 100, 100);
    a->mAiParam1 = 1;
    b->mAiParam1 = 3;
    g_GeoStepState = 0;
    ASSERT_GT(Run([] { return gGeoCountdownStep(0); }), 0);
    EXPECT_FALSE(a->mIsActive());
    EXPECT_EQ(b->mAiParam1, 2);
    EXPECT_EQ(fighter->mRecord->hp, 100 - 100 / 5);
    EXPECT_EQ(g_GeoOriginCell[0], 50);
    // With skip 1 nothing counts down.
    g_GeoStepState = 0;
    ASSERT_GT(Run([] { return gGeoCountdownStep(1); }), 0);
    EXPECT_EQ(b->mAiParam1, 2);
    // The turn-end step forgets the earlier groups: a pair that met during
    // the turn clears.
    clsCharacter* d = Symbol(102, 61, 60, 5, 4);
    g_GeoStepState = 0;
    ASSERT_GT(Run([] { return gGeoBlockTurnEndStep(); }), 0);
    EXPECT_FALSE(b->mIsActive());
    EXPECT_FALSE(d->mIsActive());
}

TEST_F(GeoBlocks, ADenseClusterNeverOverflowsItsLists) {
    // 162 symbols of one colour in a 9 x 9 square, two high.
    for (int32_t i = 0; i < 162; ++i) {
        clsCharacter* u = Symbol(i, 20 + (i % 81) % 9, 20 + (i % 81) / 9, 4, 3);
        if (i >= 81) StackOn(&g_BattleUnits[i - 81], u);
    }
    gGeoBuildGroups();
    EXPECT_EQ(g_BattleUnits[0].mGeoGroupSize, 162);
    int32_t groups = 0;
    for (int32_t g = 0; g < g_GeoGroupCount; ++g) groups += g_GeoGroupSize[g] > 0 ? 1 : 0;
    EXPECT_EQ(groups, 1);
}

}  // namespace
