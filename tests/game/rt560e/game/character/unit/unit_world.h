#pragma once
// A small world for battle-unit tests: the display fakes (play-manager pool,
// animation banks, model pool), class rows written with the database
// writers, a flat terrain, and fake unit hooks whose areas, cell codes,
// refusals and record operations a test sets and reads back.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "game/rt560e/game/character/unit/chara_unit.h"

namespace unittest {

struct World {
    std::map<std::pair<int32_t, int32_t>, int32_t> cellArea;   // (x, z) -> area id
    std::map<std::pair<int32_t, int32_t>, int32_t> areaEffect;  // (area, kind) -> counter
    std::map<std::pair<int32_t, int32_t>, int32_t> cellCode;    // (x, z) -> tactics code (default 0)
    std::set<std::pair<int32_t, int32_t>> closedCells;          // the route search refuses these
    bool randomFloor = false;
    std::vector<stcCharaRecord*> freed;
    std::vector<clsCharacter*> linksEnded;
    int32_t scoredMoves = 0, scoredActions = 0;
    int32_t mergeCalls = 0;
    int32_t adjacentAllyValue = 0;
};

World& TheWorld();

// Class rows of the scenes: id, display type, class kind, height 24,
// width 6 (the animation number is the class id).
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
    // Gives the record the passive skill in its own equipped list.
    static void GivePassive(stcCharaRecord* record, uint16_t id);

    std::vector<stcCharaRecord> mRecords = std::vector<stcCharaRecord>(8);
};

}  // namespace unittest
