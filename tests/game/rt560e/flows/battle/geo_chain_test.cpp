#include "game/rt560e/flows/battle/geo_chain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/field/unit/action_apply.h"
#include "game/rt560e/field/unit/passive_aggregates.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/kit/system/pause.h"
#include "tests/game/rt560e/flows/battle/geo_scene.h"

namespace {

using geotest::GeoScene;

class GeoPanelChain : public GeoScene {
protected:
    // A symbol of colour 2 (painting colour 1, marker 2) of level 10 on the
    // colour-1 patch.
    clsCharacter* PatchSymbol(int32_t index, int32_t cx, int32_t cz) { return Symbol(index, cx, cz, 2, 1, 10); }
    static int32_t RunChain() { return Run([] { return gGeoPanelChainStep(); }); }
};

TEST_F(GeoPanelChain, TheSpiralListsTheNearestRingFirst) {
    Break(PatchSymbol(100, 12, 12));
    ASSERT_EQ(g_GeoEventCount, 1);
    gGeoPanelChainStep();
    const std::vector<std::pair<int32_t, int32_t>> first = {{12, 12}, {12, 13}, {13, 13}, {13, 12}, {13, 11},
                                                            {12, 11}, {11, 11}, {11, 12}, {11, 13}, {11, 14},
                                                            {12, 14}, {13, 14}, {14, 14}, {14, 13}};
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(g_GeoPanelCells[i][0], first[i].first) << i;
        EXPECT_EQ(g_GeoPanelCells[i][1], first[i].second) << i;
    }
    // The whole patch, nothing of another colour, and not the panel 66
    // rings away.
    EXPECT_EQ(g_GeoPanelCellCount, 100);
    EXPECT_EQ(g_GeoStepState, 1);
    EXPECT_EQ(g_BattleWork.mGeoTimer, 40);
    EXPECT_EQ(g_BattleWork.mHudMode, 3);
}

TEST_F(GeoPanelChain, AMapOfOneColourListsEveryCell) {
    for (int32_t z = 0; z < 80; ++z)
        for (int32_t x = 0; x < 80; ++x) gSetCellMarker(x, z, 1);
    Break(PatchSymbol(100, 40, 40));
    gGeoPanelChainStep();
    // The 65 rings reach every cell with ground from the middle of the map
    // (all but the last row and column): far more than 512.
    int32_t ground = 0;
    for (int32_t z = 0; z < 80; ++z)
        for (int32_t x = 0; x < 80; ++x) ground += gGetCellStandHeight(x, z) != 0.0f ? 1 : 0;
    EXPECT_EQ(ground, 79 * 79);
    EXPECT_EQ(g_GeoPanelCellCount, ground);
}

TEST_F(GeoPanelChain, WhichBreaksQueueAnEvent) {
    struct Case {
        const char* name;
        int32_t cx, cz;
        int16_t colour, paint;
        bool queued;
    };
    const Case cases[] = {
        {"another colour on a panel", 12, 12, 2, 1, true},
        {"its own colour", 12, 12, 1, 0, false},
        {"no panel", 30, 12, 2, 1, false},
        {"no ground", 45, 12, 2, 1, false},
    };
    for (const Case& c : cases) {
        g_GeoEventCount = 0;
        if (c.cx == 45) gSetCellMarker(45, 12, 1), gSetCellStandHeight(45, 12, 0.0f);
        Break(Symbol(100, c.cx, c.cz, c.colour, c.paint));
        EXPECT_EQ(g_GeoEventCount, c.queued ? 1 : 0) << c.name;
        if (c.queued) {
            EXPECT_EQ(g_GeoEvents[0].mStartColour, 1) << c.name;
            EXPECT_EQ(g_GeoEvents[0].mPaintColour, c.paint) << c.name;
            EXPECT_EQ(g_GeoEvents[0].mUnit, 100) << c.name;
            // A symbol is a map object: once queued it leaves the board.
            EXPECT_FALSE(g_BattleUnits[100].mIsActive()) << c.name;
        }
    }
}

TEST_F(GeoPanelChain, ABrokenObjectLeavesTheBoardAndWhatStoodOnItStepsDown) {
    // A symbol on a panel of another colour with an object standing on it
    // (level 1) and another object beside it (level 1, not overlapping).
    gSetCellMarker(12, 12, 2);
    clsCharacter* symbol = Symbol(100, 12, 12, 1, 3);
    clsCharacter* onTop = Symbol(101, 12, 12, 4, 4);
    clsCharacter* beside = Symbol(102, 20, 20, 4, 4);
    StackOn(symbol, onTop);
    for (clsCharacter* u : {symbol, onTop, beside}) u->mPresent = 1;
    onTop->mTowerHeight = 1;
    beside->mTowerHeight = 1;
    EXPECT_EQ(gEffectOnUnitCell(100, -1), 0);
    EXPECT_EQ(g_GeoEventCount, 1);
    EXPECT_EQ(g_GeoEvents[0].mUnit, 100);
    EXPECT_FALSE(symbol->mIsActive());
    EXPECT_EQ(onTop->mTowerHeight, 0);
    EXPECT_EQ(beside->mTowerHeight, 1);
    EXPECT_TRUE(onTop->mIsActive());
}

TEST_F(GeoPanelChain, ObjectsRemovedInOneChainStaggerTheirVanishEffectsByFive) {
    // Six map objects of six paint colours break in one chain: their vanish
    // effects wait 0, 1, 2, 3, 4 and 0 updates, so after each update of the
    // effect tasks 4, 3, 2, 1 and then none are left waiting.
    gClearDrawCallbacks();
    for (int32_t i = 0; i < 6; ++i) {
        gSetCellMarker(50 + i, 50, static_cast<uint8_t>(1 + (i + 1) % 8));
        Symbol(100 + i, 50 + i, 50, static_cast<int16_t>(i + 1), static_cast<int16_t>(i));
        ASSERT_EQ(gEffectOnUnitCell(100 + i, -1), 0) << i;
        ASSERT_FALSE(g_BattleUnits[100 + i].mIsActive()) << i;
    }
    ASSERT_EQ(gGetDrawCallbackCount(), 6);
    std::vector<int32_t> waiting;
    for (int32_t update = 0; update < 6; ++update) {
        gRunDrawCallbacks();
        waiting.push_back(gGetDrawCallbackCount());
    }
    EXPECT_EQ(waiting, (std::vector<int32_t>{4, 3, 2, 1, 0, 0}));
    gClearDrawCallbacks();
}

TEST_F(GeoPanelChain, AnOrdinaryCharacterStaysWithItsColourCleared) {
    gSetCellMarker(12, 12, 2);
    clsCharacter* symbol = Symbol(100, 12, 12, 1, 3);
    symbol->mObjectKind = 0;
    EXPECT_EQ(gEffectOnUnitCell(100, -1), 0);
    EXPECT_EQ(g_GeoEventCount, 1);
    EXPECT_EQ(g_GeoEvents[0].mEventByte, 21);
    EXPECT_TRUE(symbol->mIsActive());
    EXPECT_EQ(symbol->mObjectVariant, 0);
}

TEST_F(GeoPanelChain, APaintColourQueuedOnceAndARemovalBlocksTheRest) {
    Fighter(0, 0, 5, 5);
    Break(PatchSymbol(100, 12, 12), 0);
    Break(PatchSymbol(101, 14, 14));  // the same paint colour
    EXPECT_EQ(g_GeoEventCount, 1);
    EXPECT_EQ(g_GeoEvents[0].mAttacker, 0);
    Break(Symbol(102, 16, 16, 3, -1));  // removes panels
    EXPECT_EQ(g_GeoEventCount, 2);
    Break(Symbol(103, 17, 17, 5, 4));  // after a removal nothing more
    EXPECT_EQ(g_GeoEventCount, 2);
    // The engine's application does not queue a unit of another class.
    Break(Fighter(1, 1, 18, 18));
    EXPECT_EQ(g_GeoEventCount, 2);
}

TEST_F(GeoPanelChain, PanelDamageGrowsWithTheChainLevel) {
    clsCharacter* near = Fighter(0, 1, 15, 15, 100, 100);
    Break(PatchSymbol(100, 12, 12));
    ASSERT_GT(RunChain(), 0);
    EXPECT_EQ(near->mRecord->hp, 100 - 23);
    EXPECT_EQ(gGetCellMarkerKind(15, 15), 2);
    // The panel 66 rings away changed at the end of the event.
    EXPECT_EQ(gGetCellMarkerKind(78, 78), 2);
    EXPECT_EQ(g_GeoEventCount, 0);
    EXPECT_EQ(g_GeoPanelsChanged, 0);

    // The third event of a chain: level 10 gives 69.
    clsCharacter* far = Fighter(1, 1, 41, 10, 100, 100);
    clsCharacter* symbol = Symbol(101, 40, 10, 5, 4, 10);
    symbol->mRecord->hp = 0;
    g_GeoEventCount = 3;
    for (int32_t i = 0; i < 3; ++i) g_GeoEvents[i] = {40, 10, 21, 3, 101, 4, 3, -1};
    g_GeoEventPos = 2;
    g_GeoStepState = 0;
    ASSERT_GT(RunChain(), 0);
    EXPECT_EQ(far->mRecord->hp, 100 - 69);
}

TEST_F(GeoPanelChain, BrokenSymbolsOnRepaintedCellsLengthenTheChain) {
    Fighter(0, 0, 5, 5);
    Break(PatchSymbol(100, 12, 12), 0);
    clsCharacter* second = Symbol(101, 16, 16, 1, 0);  // breaks on a repainted (colour 2) panel
    ASSERT_GT(RunChain(), 0);
    EXPECT_EQ(second->mRecord->hp, 0);
    EXPECT_EQ(second->mDefeatedBy, 0) << "the chain's attacker is credited with the break";
    // Its event ran at level 1 and repainted the patch back to colour 1.
    EXPECT_EQ(gGetCellMarkerKind(15, 15), 1);
    // 100 cells at level 0; at level 1 its own cell, the 99 others of the
    // patch and the far panel, now within 65 rings of the event.
    EXPECT_EQ(g_BattleWork.busyCountdown, 100 * 1 + 101 * 2);
}

TEST_F(GeoPanelChain, ClearingTheLastPanelGivesTheAllClearBonus) {
    gClearCellMarkers();
    gSetCellMarker(20, 20, 1);
    gSetCellMarker(21, 20, 1);
    gSetCellMarker(22, 20, 1);
    clsCharacter* symbol = Symbol(100, 20, 20, 2, -1, 10);
    symbol->mRecord->hp = 0;
    clsCharacter* enemy = Fighter(0, 1, 60, 60, 100, 100);
    clsCharacter* ally = Fighter(1, 0, 61, 60, 100, 100);
    const uint8_t starts[3] = {1, 1, 3};
    g_GeoEventCount = 3;
    for (int32_t i = 0; i < 3; ++i) g_GeoEvents[i] = {20, 20, 21, starts[i], 100, -1, 1, -1};
    const int32_t allClears = 41;
    std::memcpy(g_GameWork.reserveA + kGeoAllClearCountAt, &allClears, sizeof allClears);
    ASSERT_GT(RunChain(), 0);
    // Three panels removed at level 0, then 15 for each of the two start
    // colours.
    EXPECT_EQ(g_BattleWork.busyCountdown, 3 + 30);
    EXPECT_EQ(gGetGameWorkCount(kGeoAllClearCountAt), 42) << "the game work counts the all-clear";
    const int32_t full = 30000;
    std::memcpy(g_GameWork.reserveA + kGeoAllClearCountAt, &full, sizeof full);
    gCountGeoAllClear();
    EXPECT_EQ(gGetGameWorkCount(kGeoAllClearCountAt), 30000);
    std::memset(g_GameWork.reserveA + kGeoAllClearCountAt, 0, sizeof full);
    EXPECT_EQ(gGetCellMarkerKind(21, 20), -1);
    EXPECT_EQ(enemy->mRecord->hp, 100 - 23);
    EXPECT_EQ(ally->mRecord->hp, 100);
}

TEST_F(GeoPanelChain, ARepaintLeavesPanelsSoNoAllClear) {
    gClearCellMarkers();
    gSetCellMarker(20, 20, 1);
    clsCharacter* enemy = Fighter(0, 1, 60, 60, 100, 100);
    Break(Symbol(100, 20, 20, 2, 1));
    const int32_t before = gGetGameWorkCount(kGeoAllClearCountAt);
    ASSERT_GT(RunChain(), 0);
    EXPECT_EQ(gGetGameWorkCount(kGeoAllClearCountAt), before);
    EXPECT_EQ(gGetCellMarkerKind(20, 20), 2);
    EXPECT_EQ(enemy->mRecord->hp, 100);
    EXPECT_EQ(g_BattleWork.busyCountdown, 1);
}

TEST_F(GeoPanelChain, WaitsBetweenRepaints) {
    Break(PatchSymbol(100, 12, 12));
    gGeoPanelChainStep();
    EXPECT_EQ(g_BattleWork.mGeoTimer, 40);
    int32_t frames = 0;
    while (g_GeoPanelCellPos == 0 && frames < 100) gGeoPanelChainStep(), ++frames;
    EXPECT_EQ(frames, 40);
    EXPECT_EQ(g_BattleWork.mGeoTimer, 10);  // max(10 - 0 / 4, 4)
    for (int32_t i = 0; i < 10; ++i) gGeoPanelChainStep();
    EXPECT_EQ(g_GeoPanelCellPos, 2);
    EXPECT_EQ(g_BattleWork.mGeoTimer, 10);
    // A paused game holds the timer.
    gSetGamePaused(1);
    for (int32_t i = 0; i < 50; ++i) gGeoPanelChainStep();
    EXPECT_EQ(g_GeoPanelCellPos, 2);
    gSetGamePaused(0);
}

TEST_F(GeoPanelChain, QuickModeWaitsOneFrameACellAndThirtyAfterTheLast) {
    const int32_t saved = gGetOption(14);
    gSetOption(14, 1);  // the fast display
    Break(PatchSymbol(100, 12, 12));
    gGeoPanelChainStep();
    EXPECT_EQ(g_BattleWork.mGeoTimer, 10);
    int32_t frames = 0;
    while (g_GeoPanelCellPos == 0 && frames < 100) gGeoPanelChainStep(), ++frames;
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(g_BattleWork.mGeoTimer, 1);
    for (int32_t i = 0; i < 5; ++i) gGeoPanelChainStep();
    EXPECT_EQ(g_GeoPanelCellPos, 6);
    frames = 0;
    while (g_GeoPanelCellPos < g_GeoPanelCellCount && frames < 1000) gGeoPanelChainStep(), ++frames;
    EXPECT_EQ(g_BattleWork.mGeoTimer, 30) << "the wait after the last cell";
    gSetOption(14, saved);
}

TEST_F(GeoPanelChain, BonusLevelFromTheGauge) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {99, 1}, {100, 2}, {499, 5}, {1200, 5}};
    for (const auto& [points, level] : cases) {
        g_BattleWork.busyCountdown = points;
        gGeoUpdateBonusLevel();
        EXPECT_EQ(g_BattleWork.mBonusLevel, level) << points;
    }
    g_BattleWork.mBonusLevel = 0;
    g_BattleWork.busyCountdown = -150;
    gGeoUpdateBonusLevel();
    EXPECT_EQ(g_BattleWork.mBonusLevel, 1);
    g_BattleWork.mBonusLevel = 3;
    gGeoUpdateBonusLevel();
    EXPECT_EQ(g_BattleWork.mBonusLevel, 3);
}

struct BurstSeen {
    clsCharacter* unit;
    int32_t multiple;
};
std::vector<BurstSeen> g_BurstsSeen;

TEST_F(GeoPanelChain, ADefeatBurstGoesThroughThePresentationsValuePopup) {
    static const stcGeoPresentationHooks kWatch = {
        [](float, float, float, int32_t) {},
        [](int32_t, int64_t, float, float, float) {},
        [](clsCharacter* unit, int32_t multiple) { g_BurstsSeen.push_back({unit, multiple}); },
    };
    g_BurstsSeen.clear();
    gSetGeoPresentationHooks(&kWatch);
    clsCharacter* unit = Fighter(0, 1, 15, 15, 80, 100);
    gGeoPlayDefeatBurst(unit);
    gGeoPlayDefeatBurst(unit, 3);
    gGeoPlayDefeatBurst(nullptr);
    gSetGeoPresentationHooks(nullptr);
    ASSERT_EQ(g_BurstsSeen.size(), 2U);
    EXPECT_EQ(g_BurstsSeen[0].unit, unit);
    EXPECT_EQ(g_BurstsSeen[0].multiple, 1);
    EXPECT_EQ(g_BurstsSeen[1].multiple, 3);

    // Without a presentation the unit is still defeated.
    gGeoPlayDefeatBurst(unit);
    EXPECT_EQ(unit->mRecord->hp, 0);
}

TEST_F(GeoPanelChain, TheQueueHoldsOneEventPerUnit) {
    // Symbols of every paint colour on panels they differ from: the queue
    // takes each once and never more than its capacity.
    for (int32_t i = 0; i < 8; ++i) {
        gSetCellMarker(50 + i, 50, static_cast<uint8_t>(1 + (i + 1) % 8));
        Break(Symbol(100 + i, 50 + i, 50, static_cast<int16_t>(i + 1), static_cast<int16_t>(i)));
    }
    EXPECT_EQ(g_GeoEventCount, 8);
    EXPECT_EQ(gEffectOnUnitCell(100, -1), -1);  // queued already
    EXPECT_EQ(gEffectOnUnitCell(-1, -1), -1);
    EXPECT_EQ(gEffectOnUnitCell(162, -1), -1);
}

TEST_F(GeoPanelChain, AFullListTakesNoFurtherEntry) {
    // Every entry in use, none naming the symbol, its paint colour or a
    // removal: a break that would otherwise queue is refused and nothing is
    // written past the list.
    for (stcGeoEvent& e : g_GeoEvents) {
        e = stcGeoEvent{};
        e.mUnit = 200;
        e.mPaintColour = 50;
    }
    g_GeoEventCount = kGeoEventCapacity;
    gSetCellMarker(50, 50, 3);
    clsCharacter* symbol = Symbol(100, 50, 50, 1, 0);
    EXPECT_EQ(gEffectOnUnitCell(100, -1), -1);
    EXPECT_EQ(g_GeoEventCount, kGeoEventCapacity);
    EXPECT_NE(symbol->mObjectVariant, 0) << "a refused break leaves the symbol's event byte";
    // With one entry free the same break is queued in it.
    g_GeoEventCount = kGeoEventCapacity - 1;
    EXPECT_EQ(gEffectOnUnitCell(100, -1), 0);
    EXPECT_EQ(g_GeoEventCount, kGeoEventCapacity);
    EXPECT_EQ(g_GeoEvents[kGeoEventCapacity - 1].mUnit, 100);
}

TEST_F(GeoPanelChain, TheThirtyThirdBreakQueuesNothing) {
    // 33 symbols of distinct paint colours, each on a panel it differs from:
    // 32 events fit, the 33rd break is refused and leaves the queue as it was.
    for (int32_t i = 0; i < 33; ++i) {
        gSetCellMarker(10 + i, 60, 2);
        Break(Symbol(100 + i, 10 + i, 60, 1, static_cast<int16_t>(i)));
        EXPECT_EQ(g_GeoEventCount, i < 32 ? i + 1 : 32) << "break " << i;
    }
    EXPECT_EQ(g_GeoEvents[31].mUnit, 131);
    EXPECT_EQ(gEffectOnUnitCell(132, -1), -1);
    EXPECT_EQ(g_GeoEventCount, 32);
}

TEST_F(GeoPanelChain, AnAreaOfEffectSeventeenHoldsEverySymbolButOneOfVariantSeventeen) {
    // Two symbols on panels of colour 2, an area of effect 17: the ordinary
    // one queues nothing, the one of variant 17 queues its event.
    gSetCellMarker(30, 30, 2);
    gSetCellMarker(31, 30, 2);
    unittest::SetAreaEffect(unittest::AreaOfCell(30, 30), 17, 1);
    clsCharacter* held = Symbol(100, 30, 30, 1, 3);
    clsCharacter* own = Symbol(101, 31, 30, 1, 4);
    own->mObjectVariant = 17 + 1;
    held->mRefreshAreas(true);
    own->mRefreshAreas(true);
    EXPECT_NE(held->mGetAreaEffect(17), 0);
    EXPECT_EQ(gEffectOnUnitCell(100, -1), -1);
    EXPECT_EQ(gEffectOnUnitCell(101, -1), 0);
    EXPECT_EQ(g_GeoEventCount, 1);
    unittest::SetAreaEffect(unittest::AreaOfCell(30, 30), 17, 0);
}

TEST_F(GeoPanelChain, BlockModeCountsTheBreakAndStoresTheOrigin) {
    g_GeoBlockMode = 1;
    Break(Symbol(100, 33, 34, 4, 3, 10, 50, 1));
    EXPECT_EQ(g_GeoEventCount, 1);
    EXPECT_EQ(g_GeoOriginCell[0], 33);
    EXPECT_EQ(g_GeoOriginCell[1], 34);
}

}  // namespace
