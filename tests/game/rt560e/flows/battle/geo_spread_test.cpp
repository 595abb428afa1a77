/*
 * Checks how geo symbols return after enemies fall and how symbols spread panels. The respawn step
 * is driven frame by frame from state 0; it reads the defeat count, the area's layout colours and
 * the floor's enemy level, and places symbols of class 4810. The two spread functions work in a
 * single call on the cell markers, so their tests lay out panels, call once and look at which
 * cells changed. Several tests set the shared globals directly instead of playing the events that
 * would fill them.
 */
#include "game/rt560e/flows/battle/geo_spread.h"

#include <gtest/gtest.h>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/geo_chain.h"
#include "game/rt560e/field/unit/geo_class.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "tests/game/rt560e/flows/battle/geo_scene.h"

namespace {

using geotest::GeoScene;

class GeoSpread : public GeoScene {
protected:
    void SetUp() override {
        GeoScene::SetUp();
        // The spawned symbols are expected to show these values: mGeoColour 3 with mObjectPose 2,
        // and mObjectVariant 21, one more than the 20 of the second row.
        g_AreaSummary.mGeoLayoutCounts[0] = 2;
        g_AreaSummary.mGeoLayoutColours[0][0] = 3;
        g_AreaSummary.mGeoLayoutColours[0][1] = 3;
        g_AreaSummary.mGeoLayoutColours[1][0] = 20;
        g_AreaSummary.mGeoLayoutColours[1][1] = 20;
        mEnemyLevel = g_RandomFloorInfo.mEnemyLevel;
        // 37 differs from the levels the tests give their symbols (10 and 23), so a level taken
        // from the floor can be told from a copied one. The old value is put back in TearDown.
        g_RandomFloorInfo.mEnemyLevel = 37;
    }
    void TearDown() override {
        g_RandomFloorInfo.mEnemyLevel = mEnemyLevel;
        g_MapGimmicks.mFloorExitOpen = 0;
        GeoScene::TearDown();
    }
    // Counts class 4810 only; symbols placed by the scene are of class 4811 and stay out of the
    // number.
    static int32_t NewSymbols() {
        int32_t n = 0;
        for (const clsCharacter& u : g_BattleUnits) {
            if (u.mIsActive() && u.mRecord != nullptr && u.mRecord->classId == 4810) ++n;
        }
        return n;
    }
    // Answers the frames taken: 1 when the first step already ends the respawn, -1 when it never
    // ends within the bound.
    static int32_t RunRespawn() {
        g_GeoStepState = 0;
        return Run([] { return gGeoRespawnStep(); });
    }
    // A variant-k symbol (object variant k) of the marker kind on the cell.
    clsCharacter* Spreader(int32_t index, int32_t cx, int32_t cz, int32_t variant, int16_t kind) {
        clsCharacter* u = Symbol(index, cx, cz, 2, 1);
        // The field holds the variant plus one, so variant 32 is stored as 33.
        u->mObjectVariant = static_cast<int16_t>(variant + 1);
        u->mGeoSpreadKind = kind;
        return u;
    }
    int32_t mEnemyLevel = 0;
};

TEST_F(GeoSpread, TwoFallenEnemiesBringFourSymbols) {
    clsCharacter* a = Fighter(0, 1, 60, 60);
    clsCharacter* b = Fighter(1, 1, 62, 60);
    Fighter(2, 0, 64, 60);
    Symbol(100, 40, 40, 5, 4, 23);
    Break(a, 2);
    Break(b, 2);
    EXPECT_EQ(g_GeoRespawnDefeatCount, 2);
    ASSERT_GT(RunRespawn(), 0);
    // Two symbols come for each fallen enemy. Their colour is the layout's 3, not the 5 of the
    // symbol already on the board.
    EXPECT_EQ(g_GeoRespawnSpawned, 4);
    EXPECT_EQ(NewSymbols(), 4);
    for (const clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || u.mRecord == nullptr || u.mRecord->classId != 4810) continue;
        EXPECT_EQ(u.mGeoColour, 3);
        EXPECT_EQ(u.mObjectPose, 2);
        EXPECT_EQ(u.mObjectVariant, 21);
        EXPECT_EQ(gGetGeoClassId(*u.mRecord), 4813) << "4810 + the symbol's colour";
    }
}

TEST_F(GeoSpread, NewSymbolsTakeTheFloorLevelWhenNoSymbolIsLeft) {
    // An earlier scan found a colour of level 23; now no symbol is left.
    Symbol(100, 40, 40, 5, 4, 23);
    g_GeoStepState = 0;
    RunRespawn();
    EXPECT_EQ(g_GeoRespawnKinds[0].mLevel, 23);
    // Switching the unit off directly bypasses the defeat path, so the defeat count is set by hand
    // below.
    g_BattleUnits[100].mActive = 0;
    g_GeoRespawnDefeatCount = 1;
    ASSERT_GT(RunRespawn(), 0);
    EXPECT_EQ(g_GeoRespawnFound, 2);
    EXPECT_EQ(g_GeoRespawnKinds[0].mColour, 0);
    // The 23 left by the first run must be overwritten here, not carried over.
    EXPECT_EQ(g_GeoRespawnKinds[0].mLevel, 37);
    EXPECT_EQ(g_GeoRespawnKinds[1].mLevel, 37);
}

TEST_F(GeoSpread, NothingSpawnsPastNinetyEightSymbolsOrWhileAPanelEffectRuns) {
    g_GeoRespawnDefeatCount = 3;
    g_BattleWork.effectBusy = 5;
    g_GeoStepState = 0;
    // One step is enough: no frame clears the busy value, so a full run would only reach its
    // bound.
    EXPECT_EQ(gGeoRespawnStep(), 0);
    EXPECT_EQ(NewSymbols(), 0);
    g_BattleWork.effectBusy = 0;
    // 99 symbols are one more than the limit. They fill row 50 and run on into row 51, index 80
    // standing on (0, 51).
    for (int32_t i = 0; i < 99; ++i) Symbol(i, i % 80, 50 + i / 80, 4, 3);
    EXPECT_EQ(RunRespawn(), 1);
    EXPECT_EQ(NewSymbols(), 0);
}

TEST_F(GeoSpread, NothingRespawnsOnceTheFloorExitIsOpen) {
    g_GeoRespawnDefeatCount = 2;
    g_MapGimmicks.mFloorExitOpen = 1;
    g_GeoStepState = 0;
    // The refused step answers 1 but leaves the defeat count at 2, which is why the run after the
    // exit closes still brings four symbols.
    EXPECT_EQ(gGeoRespawnStep(), 1);
    EXPECT_EQ(NewSymbols(), 0);
    g_MapGimmicks.mClear();
    EXPECT_EQ(g_MapGimmicks.mFloorExitOpen, 0) << "a new map closes it";
    ASSERT_GT(RunRespawn(), 0);
    EXPECT_EQ(NewSymbols(), 4);
}

TEST_F(GeoSpread, ARingSymbolPaintsOutToItsFirstUnfilledRing) {
    gClearCellMarkers();
    // Its own cell and the first ring already carry kind 5.
    const int32_t cx = 40, cz = 40;
    gSetCellMarker(cx, cz, 5);
    gSetCellMarker(cx + 1, cz, 5);
    gSetCellMarker(cx - 1, cz, 5);
    gSetCellMarker(cx, cz + 1, 5);
    gSetCellMarker(cx, cz - 1, 5);
    Spreader(100, cx, cz, 32, 5);
    gGeoSpreadRings();
    // Ring n holds the cells whose x and z distances add up to n. Rings 0 and 1 are full, so ring
    // 2 is painted, (2, 0) and (1, 1) among it, and ring 3 stays empty.
    EXPECT_EQ(gGetCellMarkerKind(cx + 2, cz), 5);
    EXPECT_EQ(gGetCellMarkerKind(cx + 1, cz + 1), 5);
    EXPECT_EQ(gGetCellMarkerKind(cx, cz - 2), 5);
    EXPECT_EQ(gGetCellMarkerKind(cx + 3, cz), -1);
    EXPECT_EQ(gGetCellMarkerKind(cx + 2, cz + 1), -1);
    // A symbol on a cell without a panel spreads nothing.
    Spreader(101, 70, 70, 32, 6);
    // Symbol 100 is still active and takes part in this call too, so only a cell beside the second
    // symbol is checked.
    gGeoSpreadRings();
    EXPECT_EQ(gGetCellMarkerKind(71, 70), -1);
}

TEST_F(GeoSpread, AColourCarriedByAVariant64SymbolGrowsOneCell) {
    gClearCellMarkers();
    gSetCellMarker(40, 40, 3);
    gSetCellMarker(41, 40, 3);
    gSetCellMarker(60, 60, 4);  // no symbol of variant 64 carries kind 4
    // The spread kind is 0 while the panels grow as kind 3, so the colour comes from the panel
    // under the symbol.
    Spreader(100, 40, 40, 64, 0);
    gGeoSpreadColours();
    EXPECT_EQ(gGetCellMarkerKind(39, 40), 3);
    // This cell borders (41, 40), which has no symbol on it: one symbol lets the other panel of
    // its colour grow as well.
    EXPECT_EQ(gGetCellMarkerKind(42, 40), 3);
    EXPECT_EQ(gGetCellMarkerKind(40, 41), 3);
    EXPECT_EQ(gGetCellMarkerKind(41, 39), 3);
    // Cells painted in this call do not spread further in it.
    EXPECT_EQ(gGetCellMarkerKind(38, 40), -1);
    EXPECT_EQ(gGetCellMarkerKind(43, 40), -1);
    EXPECT_EQ(gGetCellMarkerKind(61, 60), -1);
    // In block mode the colour spread does nothing.
    g_GeoBlockMode = 1;
    // Outside block mode this second call would reach (38, 40), because (39, 40) was painted by
    // the first.
    gGeoSpreadColours();
    EXPECT_EQ(gGetCellMarkerKind(38, 40), -1);
}

}  // namespace
