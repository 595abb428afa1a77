/*
 * Checks how symbols lying on the map become counts per area and effect kind, and how standing,
 * placement, side marks and attack-area markers are worked out from cells and units. A normal map
 * shares one area among all cells of a colour, while a random floor gives each cell its own, so
 * many tests run the same scene both ways. gRebuildCellOccupancy fills the global table from the
 * current units and has to run again after units or the floor mode change. Units learn their areas
 * in a separate refresh.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "game/rt560e/field/unit/unit_cell_grid.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/field/unit/unit_terrain_scene.h"
#include "tests/game/rt560e/records/table_fixture.h"

using fixtures::CellCentre;

namespace {

class CellGrid : public unittest::TerrainUnitScene {
protected:
    // Areas 0 to 8 belong to the colours, and the uncoloured cells follow in rows of 80. Cell (33,
    // 33) is 9 + 33 + 33 x 80 = 2682.
    int32_t OwnArea(int32_t cx, int32_t cz) const { return 9 + cx + cz * 80; }
    // Adds up the whole table, so a matching total also proves that nothing was counted in an area
    // the test does not look at.
    int32_t Counted() const {
        int32_t n = 0;
        for (const auto& record : g_AreaEffects)
            for (uint8_t c : record) n += c;
        return n;
    }
};

// ---------------------------------------------------------------- the area effect table

TEST_F(CellGrid, AMapWithoutSymbolsGivesAnEmptyTable) {
    Crate(0, 15, 15, 12.0f, 0);  // a plain crate is no symbol
    // A value the rebuild has to overwrite; otherwise the 0 expected below could be left over from
    // before.
    g_AreaSummary.mFirstFreeArea = 99;
    gRebuildCellOccupancy();
    EXPECT_EQ(Counted(), 0);
    EXPECT_EQ(g_AreaSummary.mFirstFreeArea, 0);
}

TEST_F(CellGrid, SymbolsCountOnColoursAndOwnCells) {
    PlaceFixtureCrates(0);
    gRebuildCellOccupancy();
    EXPECT_EQ(gGetCellRecordByte(1, 20), 2) << "two symbols of kind 20 on colour 1";
    EXPECT_EQ(gGetCellRecordByte(OwnArea(33, 33), 15), 1) << "an uncoloured cell counts in its own area";
    EXPECT_EQ(gGetCellRecordByte(2, 60), 1);
    EXPECT_EQ(Counted(), 4);
    EXPECT_EQ(g_AreaSummary.mFirstFreeArea, 0);
    // Colours: 9 cells of 1, 4 of 2, 1 of 3; colour 4 lies in the pit.
    const int16_t colours[9] = {0, 9, 4, 1, 0, 0, 0, 0, 0};
    for (int32_t c = 0; c < 9; ++c) EXPECT_EQ(g_AreaSummary.mColourCells[c], colours[c]) << "colour " << c;
    // Three colours have a cell count above zero: 1, 2 and 3.
    EXPECT_EQ(g_AreaSummary.mColoursPresent, 3);

    // Every cell of colour 1 then shows the effect to a unit on it.
    clsCharacter* u = Fighter(20, 10, 12);
    // The two symbols of kind 20 lie on (11, 11) and (12, 12), while this unit stands on (10, 12).
    // Sharing the colour is enough to get both.
    u->mRefreshAreas(true);
    EXPECT_EQ(u->mGetAreaEffect(20), 2);
    clsCharacter* v = Fighter(21, 33, 33);
    v->mRefreshAreas(true);
    EXPECT_EQ(v->mGetAreaEffect(15), 1);
}

TEST_F(CellGrid, ARandomFloorNumbersEveryCell) {
    PlaceFixtureCrates(0);
    g_HexMap.mRandomFloor = 1;
    gRebuildCellOccupancy();
    // Without the offset of 9, cell (11, 11) is area 11 + 880 = 891. The two symbols that shared
    // colour 1 on the normal map now count once each on their own cells.
    EXPECT_EQ(gGetCellRecordByte(11 + 11 * 80, 20), 1);
    EXPECT_EQ(gGetCellRecordByte(12 + 12 * 80, 20), 1);
    EXPECT_EQ(gGetCellRecordByte(33 + 33 * 80, 15), 1) << "the same cell is area cx + cz x 80 here";
    EXPECT_EQ(gGetCellRecordByte(1, 20), 0);
    for (int16_t c : g_AreaSummary.mColourCells) EXPECT_EQ(c, 0);
    EXPECT_EQ(g_AreaSummary.mColoursPresent, 0);
    // A symbol on cell (0, 0) takes area 0: the first free area is 1.
    Crate(30, 0, 0, 12.0f, 5);
    gRebuildCellOccupancy();
    EXPECT_EQ(g_AreaSummary.mFirstFreeArea, 1);
    // A unit with passive skill 640 stands on the first free area.
    clsCharacter* u = Fighter(31, 40, 20);
    GivePassive(u->mRecord, 640);
    u->mRefreshAreas(true);
    ASSERT_EQ(u->mAreaCount, 1);
    // By its position, (40, 20), the unit would be on area 40 + 20 x 80 = 1640.
    EXPECT_EQ(u->mAreas[0], 1);
}

TEST_F(CellGrid, ACarriedSymbolCountsAtTheBottomOrOnARandomFloorAtTheTop) {
    // A fighter on (5, 20) carries a crate that carries a symbol of kind 7;
    // the fighter has since been moved to (6, 20) and the top to (7, 20).
    clsCharacter* f = Fighter(0, 5, 20);
    clsCharacter* crate = Crate(1, 5, 20, 12.0f, 0, f);
    // Variant 8 counts as kind 7: the kind is the variant minus one, which leaves variant 0 for a
    // plain crate.
    clsCharacter* symbol = Crate(2, 5, 20, 12.0f, 8, crate);
    // Crate, fighter and symbol now lie on columns 5, 6 and 7, so the area that gets the count
    // tells whose position was used: 9 + 6 + 20 x 80 = 1615 for the fighter here, 7 + 20 x 80 =
    // 1607 for the symbol on the random floor.
    f->mSetPosition(CellCentre(6), -24.0f, CellCentre(20));
    symbol->mSetPosition(CellCentre(7), -48.0f, CellCentre(20));
    gRebuildCellOccupancy();
    EXPECT_EQ(gGetCellRecordByte(OwnArea(6, 20), 7), 1) << "at the bottom unit's cell";
    EXPECT_EQ(Counted(), 1);
    g_HexMap.mRandomFloor = 1;
    gRebuildCellOccupancy();
    EXPECT_EQ(gGetCellRecordByte(7 + 20 * 80, 7), 1) << "at the top unit's cell";
    EXPECT_EQ(Counted(), 1);
    // On a random floor only object units count.
    symbol->mRecord->classGroup = 10;
    gRebuildCellOccupancy();
    EXPECT_EQ(Counted(), 0);
}

TEST_F(CellGrid, SymbolsOffTheMapOrPastKind80AreNotCounted) {
    // Variant 81 gives kind 80, the last that counts. The column needs a check of its own on a
    // random floor: column 80 in row 3 would work out as area 80 + 3 x 80 = 320, which is really
    // cell (0, 4).
    const struct {
        const char* name;
        bool randomFloor;
        float x, z;
        int16_t variant;
        int32_t counted;
    } cases[] = {
        {"on the map", false, CellCentre(3), CellCentre(3), 81, 1},
        {"variant 82", false, CellCentre(3), CellCentre(3), 82, 0},
        {"in the pit", false, CellCentre(42), CellCentre(42), 1, 0},
        {"random floor, on the map", true, CellCentre(79), CellCentre(79), 81, 1},
        {"random floor, variant 82", true, CellCentre(3), CellCentre(3), 82, 0},
        {"random floor, past the last column", true, CellCentre(80), CellCentre(3), 1, 0},
        {"random floor, past the last row", true, CellCentre(3), CellCentre(80), 1, 0},
        {"random floor, before the origin", true, -6.0f, CellCentre(3), 1, 0},
        {"random floor, a negative variant", true, CellCentre(3), CellCentre(3), -3, 0},
    };
    for (const auto& c : cases) {
        g_HexMap.mRandomFloor = c.randomFloor ? 1 : 0;
        clsCharacter* s = Crate(0, 3, 3, 12.0f, c.variant);
        s->mSetPosition(c.x, -24.0f, c.z);
        gRebuildCellOccupancy();
        EXPECT_EQ(Counted(), c.counted) << c.name;
        // Cell (79, 79) is the highest area, 79 + 79 x 80 = 6399.
        if (c.counted == 1 && c.randomFloor) {
            EXPECT_EQ(gGetCellRecordByte(6399, 80), 1) << c.name;
        }
        // Frees slot 0 for the next case; a symbol left there would spoil the total.
        s->mRelease();
    }
}

TEST_F(CellGrid, CountersWrapAt256) {
    // All 160 symbols lie on one cell of colour 1, and their number still fits in one byte.
    for (int32_t i = 0; i < 160; ++i) Crate(i, 11, 11, 1.0f, 3);
    gRebuildCellOccupancy();
    EXPECT_EQ(gGetCellRecordByte(1, 2), 160);
    for (int32_t i = 0; i < 160; ++i) g_BattleUnits[i].mObjectVariant = 3;
    gRebuildCellOccupancy();
    gRebuildCellOccupancy();
    // If rebuilds added to the old counts, the three so far would make 480, which a byte holds as
    // 224.
    EXPECT_EQ(gGetCellRecordByte(1, 2), 160) << "rebuilt whole each time";
}

// ---------------------------------------------------------------- standing and placement

TEST_F(CellGrid, StandingOnCellsAtAndBeyondTheEdge) {
    PlaceFixtureCrates(0);
    gRebuildCellOccupancy();
    // Row byte 664 is the footing: 1 for class 1010, 0 for class 1020.
    clsCharacter* walker = Fighter(20, 3, 3);
    clsCharacter* other = Place(21, Record(21, 1020), 1020, 4, 3);
    // On the normal map (33, 33) can be stood on despite its kind-15 symbol, because the lookup
    // uses colour 0 and not the cell's own area. On the random floor the same cell is area 33 + 33
    // x 80 = 2673, and the symbol refuses it.
    const struct {
        const char* name;
        bool randomFloor;
        const clsCharacter* unit;
        int32_t cx, cz;
        int32_t expected;
    } cases[] = {
        {"beyond the left edge", false, nullptr, -1, 3, 0},
        {"beyond the right edge", false, nullptr, 80, 3, 0},
        {"beyond the far edge", false, nullptr, 3, 80, 0},
        {"the last cell", false, nullptr, 79, 79, 1},
        {"an uncoloured cell is area 0", false, walker, 33, 33, 1},
        {"colour 2 carries kind 60, no unit", false, nullptr, 50, 5, 1},
        {"colour 2 carries kind 60, footing 0", false, other, 51, 6, 0},
        {"colour 2 carries kind 60, footing 1", false, walker, 51, 6, 1},
        {"colour 1 carries kind 20 only", false, walker, 10, 10, 1},
        {"random floor: kind 15 on the cell", true, nullptr, 33, 33, 0},
        {"random floor: the next cell", true, walker, 34, 33, 1},
        {"random floor: cell 0 is area 0", true, walker, 0, 0, 1},
    };
    for (const auto& c : cases) {
        g_HexMap.mRandomFloor = c.randomFloor ? 1 : 0;
        // The normal-map cases rely on the rebuild made before the loop. They must stay ahead of
        // the random-floor ones, which renumber the table.
        if (c.randomFloor) gRebuildCellOccupancy();
        EXPECT_EQ(gCanStandOnCell(c.unit, c.cx, c.cz), c.expected) << c.name;
    }
}

TEST_F(CellGrid, FootingBytesMeetKinds60And61) {
    // The effects are written straight into areas 5, 6 and 7, and the markers below give cells
    // (20, 5) to (20, 7) those colours. A rebuild after this point would count the table anew and
    // lose them.
    g_AreaEffects[5][60] = 1;
    g_AreaEffects[6][61] = 1;
    g_AreaEffects[7][55] = 1;
    gSetCellMarker(20, 5, 5);
    gSetCellMarker(20, 6, 6);
    gSetCellMarker(20, 7, 7);
    clsCharacter* u = Fighter(0, 3, 3);
    // Points into the shared class row, so each write in the loop changes the footing of the whole
    // class and not just of this unit.
    uint8_t* footing = g_CharacterDat.mRows[u->mRecord->classRow].mBytes + 664;
    // Footing 0 is refused by kind 60, footing 1 by kind 61, and footing 2 by neither.
    const struct {
        uint8_t footing;
        int32_t on5, on6, on7;
    } cases[] = {{0, 0, 1, 0}, {1, 1, 0, 0}, {2, 1, 1, 0}};
    for (const auto& c : cases) {
        *footing = c.footing;
        EXPECT_EQ(gCanStandOnCell(u, 20, 5), c.on5) << int(c.footing);
        EXPECT_EQ(gCanStandOnCell(u, 20, 6), c.on6) << int(c.footing);
        EXPECT_EQ(gCanStandOnCell(u, 20, 7), c.on7) << int(c.footing) << ": kind 55 refuses everyone";
    }
    *footing = 0;
}

TEST_F(CellGrid, PlacementAtAndBeyondTheEdge) {
    Crate(0, 15, 15, 12.0f, 0);
    // Its cells include (61, 30) but not (62, 30), so the first is taken and the second is free.
    Fighter(1, 60, 30, true);  // a merged fighter covers five cells
    clsCharacter* special = Fighter(2, 65, 30);
    special->mRecord->classFamily = 481;
    // The result is 0 for a free cell and -1 for a refused one, unlike the 1 and 0 of
    // gCanStandOnCell. Placement also ends a column sooner: 78 is free and 79 is refused, although
    // a unit can stand on (79, 79).
    const struct {
        const char* name;
        int32_t cx, cz;
        int32_t expected;
    } cases[] = {
        {"free ground", 3, 3, 0},
        {"the first cell", 0, 0, 0},
        {"the last column", 78, 0, 0},
        {"past the largest map", 79, 0, -1},
        {"beyond the left edge", -1, 0, -1},
        {"beyond the right edge", 80, 0, -1},
        {"beyond the far edge", 0, 80, -1},
        {"the pit", 42, 42, -1},
        {"a terrain attribute", 31, 30, -1},
        {"the start marker", 5, 5, -1},
        {"the slot-11 gimmick", 70, 10, -1},
        {"the absent slot-12 gimmick still", 70, 12, -1},
        {"a sub-gimmick is no reserved cell here", 7, 7, 0},
        {"a crate", 15, 15, -1},
        {"a merged fighter's side cell", 61, 30, -1},
        {"next to it", 62, 30, 0},
        {"a unit of class family 481", 65, 30, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(gIsCellFreeForPlacement(&g_HexMap, c.cx, c.cz), c.expected) << c.name;
}

// ---------------------------------------------------------------- sides and unit areas

TEST_F(CellGrid, SidesOnColourAreas) {
    clsCharacter* party = Fighter(0, 11, 11);
    clsCharacter* enemy = Fighter(1, 50, 5);
    enemy->mSide = 1;
    clsCharacter* carried = Fighter(2, 60, 60);
    carried->mSide = 2;
    carried->mCarriedBy = 0;
    clsCharacter* plain = Fighter(3, 3, 3);
    plain->mSide = 3;
    gRefreshAllUnitAreas();
    // Nine colours with four sides each, indexed as colour x 4 + side: the party on colour 1 sets
    // entry 4, and the enemy on colour 2 sets entry 9.
    int32_t out[36];
    // Fills the array with large non-zero values, so the sum of 2 holds only if the call writes
    // all 36 entries.
    std::memset(out, 0x55, sizeof out);
    gMarkSidesOnColourAreas(-1, out);
    int32_t set = 0;
    for (int32_t v : out) set += v;
    EXPECT_EQ(set, 2);
    EXPECT_EQ(out[1 * 4 + 0], 1);
    EXPECT_EQ(out[2 * 4 + 1], 1);
    gMarkSidesOnColourAreas(0, out);
    EXPECT_EQ(out[1 * 4 + 0], 0) << "the excluded unit";
    g_HexMap.mRandomFloor = 1;
    gMarkSidesOnColourAreas(-1, out);
    set = 0;
    for (int32_t v : out) set += v;
    EXPECT_EQ(set, 0) << "nothing on a random floor";
    // The party still has its area from the refresh above, so the empty result comes from the
    // random floor and not from units without areas.
    EXPECT_EQ(party->mAreaCount, 1);
}

TEST_F(CellGrid, RefreshingAreasSkipsDownUnits) {
    clsCharacter* a = Fighter(0, 11, 11);
    clsCharacter* b = Fighter(1, 3, 3);
    b->mRecord->hp = 0;
    EXPECT_EQ(gRefreshAllUnitAreas(), 0);
    EXPECT_TRUE(a->mIsOnArea(1));
    EXPECT_EQ(b->mAreaCount, 0);
    // Only the refresh of all units skips a unit without HP. Asked for by itself, the same unit
    // gets its area, 9 + 3 + 3 x 80 = 252.
    EXPECT_EQ(gRefreshUnitAreas(b, true), 0);
    EXPECT_TRUE(b->mIsOnArea(9 + 3 + 3 * 80));
}

// ---------------------------------------------------------------- attack-area targets

TEST_F(CellGrid, AttackAreaTargetsTellWhatStandsThere) {
    // Area 4 placed at (20, 10): the origin (kind 1), (21, 10) kind 2, and
    // three kind-0 cells to the left.
    game_test::BoundTable<clsAttackMapDataBase> areas{
        &g_AttackMapDataBase,
        fixtures::MakeAttackMapMember({fixtures::AttackAreaEntry(4, 0, 5)},
                                      {fixtures::AttackCell(0, 0, 1), fixtures::AttackCell(1, 0, 2),
                                       fixtures::AttackCell(-1, 0, 0), fixtures::AttackCell(-2, 0, 0),
                                       fixtures::AttackCell(-3, 0, 0)})};
    Fighter(0, 20, 10);
    Fighter(1, 21, 10);
    Crate(7, 25, 25, 12.0f, 0);
    Crate(9, 26, 25, 30.0f, 0);  // the highest object on the map
    gMarkAttackAreaTargets(4, 0, 20, 10);
    // The area's cell kinds 1, 2 and 0 come out as marker kinds 3, 2 and 1. Cells with a unit on
    // them have value 1, while the empty ones hold the negated slot of the highest object, so
    // crate 9 gives -9, which a byte stores as 247.
    const struct {
        int32_t cx;
        uint8_t kind, value;
    } cases[] = {{20, 3, 1}, {21, 2, 1}, {19, 1, static_cast<uint8_t>(-9)}, {17, 1, static_cast<uint8_t>(-9)}};
    for (const auto& c : cases) {
        uint8_t kind = 0, value = 0;
        ASSERT_TRUE(gGetOverlayMarker(c.cx, 10, &kind, &value)) << c.cx;
        EXPECT_EQ(kind, c.kind) << c.cx;
        EXPECT_EQ(value, c.value) << c.cx;
    }
    g_BattleUnits[7].mRelease();
    g_BattleUnits[9].mRelease();
    gMarkAttackAreaTargets(4, 0, 20, 10);
    // Starts at 9 so that the 0 below must come from the marker. The second marking has to replace
    // the -9 left on this cell by the first.
    uint8_t value = 9;
    ASSERT_TRUE(gGetOverlayMarker(19, 10, nullptr, &value));
    EXPECT_EQ(value, 0) << "no object and no unit in the battle's cell grid";
}

}  // namespace
