#pragma once
// A small world for battle-unit tests: the display fakes (play-manager pool,
// animation banks, model pool), class rows written with the database
// writers, a flat terrain, the program's own map areas and area effect table
// (emptied for each test), and fakes only in the unit hooks whose work is
// not built (the tactics map's cell codes and refusals).

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "tests/game/rt560e/game/traceobj/chranm_world.h"

namespace unittest {

// What the fakes of the hooks whose work is not built yet hold: the cells
// the route search refuses (to force the refusals).
struct World {
    std::set<std::pair<int32_t, int32_t>> closedCells;          // the route search refuses these
};

World& TheWorld();

// The tactics map's cell code of a cell (the battle grid the unit rules
// read); every code back to 0 (a step count where a move may end).
void SetCellCode(int32_t x, int32_t z, uint8_t code);
void ClearCellCodes();

// The map area of a cell as the unit rules number it: its panel colour 1..8,
// else an area of its own (9 + x + 80 z); on a random floor x + 80 z.
int32_t AreaOfCell(int32_t cx, int32_t cz);
// Paints the cell with a panel colour 1..8: cells of one colour are one area.
void PaintCell(int32_t cx, int32_t cz, uint8_t colour);
// Sets the count of geo symbols of an effect kind standing on an area, in
// the program's area effect table.
void SetAreaEffect(int32_t area, int32_t kind, int32_t count);

// Class rows of the scenes: id, display type, class kind, height 24,
// width 6 (the animation number is the class id); class 1010 has class form
// byte 7.
struct ClassDesc {
    uint16_t classId;
    uint8_t displayType;
    uint8_t classKind;
};

class UnitScene : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The record at roster-free storage i, cleared, with HP and max HP set.
    stcCharaRecord* Record(int32_t i, uint16_t classId, int64_t hp = 100, int64_t maxHp = 100);
    // A unit set up from a record (or none) and placed at the cell's centre,
    // active, side from the record.
    clsCharacter* Place(int32_t index, stcCharaRecord* record, int32_t classId, int32_t cx, int32_t cz);
    // Gives the record the passive skill in its own equipped list; a seventh
    // fails the test and writes nothing.
    static void GivePassive(stcCharaRecord* record, uint16_t id);

    // The model rows of kinds 2, 3, 10 and 23 (first, so they go last).
    chranmtest::ModelRows mModelRows{2, 3, 10, 23};
    std::vector<stcCharaRecord> mRecords = std::vector<stcCharaRecord>(32);
};

}  // namespace unittest
