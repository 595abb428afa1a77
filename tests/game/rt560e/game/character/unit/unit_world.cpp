#include "tests/game/rt560e/game/character/unit/unit_world.h"

#include <algorithm>
#include <iterator>

#include "game/rt560e/game/character/unit/chara_unit_hooks.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/battle_cell_grids.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "tests/game/rt560e/game/hexmap/flat_map.h"
#include "game/rt560e/system/pause.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/game/traceobj/chranm_world.h"

namespace unittest {

namespace {

std::vector<uint8_t> g_Classes;

const std::vector<ClassDesc> kClasses = {
    {1010, 1, 1},  // a 2D fighter that can be lifted
    {1020, 1, 0},  // a 2D fighter of another kind
    {5100, 2, 0},  // a 3D figure
    {4811, 2, 0},  // a 3D map object that carries a 2D play manager
    {4820, 1, 0},  // a map object
};

void BindClassRows() {
    std::vector<fixtures::RowBytes> rows;
    for (const ClassDesc& c : kClasses) {
        fixtures::RowBytes row = fixtures::ClassRow(c.classId, static_cast<int16_t>(c.classId), 0, c.classKind);
        row.u8(kClassRowDisplayType, c.displayType).u16(kClassRowHeight, 24).u16(kClassRowWidth, 6);
        // The class form byte a unit takes when it absorbs a form unit.
        row.u8(671, c.classId == 1010 ? 7 : 0);
        rows.push_back(row);
    }
    g_Classes = fixtures::MakePlainMember(rows);
    g_CharacterDat.mCount = static_cast<uint16_t>(rows.size());
    g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(g_Classes.data() + 4);
}

template <class Map, class Key>
int32_t Lookup(const Map& map, const Key& key, int32_t fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}

void NoModelList(clsCharacter*) {}
bool Enter(const clsCharacter*, int32_t x, int32_t z) { return TheWorld().closedCells.count({x, z}) == 0; }
int32_t NobodyOnCell(int32_t, int32_t) { return -1; }

const stcUnitHooks kHooks = {
    .mLeaveModelList = NoModelList,
    .mCanEnterCell = Enter,
    .mGetCellUnit = NobodyOnCell,
};

}  // namespace

void SetCellCode(int32_t x, int32_t z, uint8_t code) { g_TacticsCellCode[gBattleCellIndex(x, z)] = code; }
void ClearCellCodes() { std::fill(std::begin(g_TacticsCellCode), std::end(g_TacticsCellCode), uint8_t{0}); }

World& TheWorld() {
    static World world;
    return world;
}

int32_t AreaOfCell(int32_t cx, int32_t cz) {
    if (g_HexMap.mRandomFloor != 0) return cx + cz * 80;
    const int32_t colour = gGetCellMarkerKind(cx, cz);
    return colour > 0 ? colour : 9 + cx + cz * 80;
}

void PaintCell(int32_t cx, int32_t cz, uint8_t colour) { gSetCellMarker(cx, cz, colour); }

void SetAreaEffect(int32_t area, int32_t kind, int32_t count) {
    ASSERT_TRUE(area >= 0 && area < kMapAreaCount && kind >= 0 && kind < kGeoEffectKinds);
    g_AreaEffects[area][kind] = static_cast<uint8_t>(count);
}

void UnitScene::SetUp() {
    chranmtest::Install();
    BindClassRows();
    TheWorld() = World{};
    ClearCellCodes();
    gSetUnitHooks(&kHooks);
    gClearCellMarkers();
    gClearAreaEffects();
    gClearGameFlags();
    gSetGamePaused(0);
    // A flat map: every cell stands at height 10 (0 would mean no ground),
    // in the terrain and in the cell grid the unit rules read.
    terraintest::ResetFlatMap(80, 80);
    for (int32_t z = 0; z < 80; ++z)
        for (int32_t x = 0; x < 80; ++x) g_HexMap.mSetCellHeight(x, z, 10.0f), gSetCellStandHeight(x, z, 10.0f);
    // Every unit faces +z, whatever an earlier scene left.
    for (clsCharacter& u : g_BattleUnits) u.mResetUnitState(), u.mActive = 0, u.mFacing = u.mTurnTarget = 0;
}

void UnitScene::TearDown() {
    for (clsCharacter& u : g_BattleUnits) {
        if (u.mActive != 0) u.mRelease();
        u.mResetUnitState();
        u.mActive = 0;
        u.mCarriedBy = u.mCarrying = -1;
    }
    gSetGamePaused(0);
    gClearGameFlags();
    gSetUnitHooks(nullptr);
    ClearCellCodes();
    gClearCellMarkers();
    gClearAreaEffects();
    g_HexMap.mRandomFloor = 0;
    terraintest::ResetFlatMap(0, 0);
    gBuildCellHeightGrid(false);
    chranmtest::Uninstall();
    g_Classes.clear();
}

stcCharaRecord* UnitScene::Record(int32_t i, uint16_t classId, int64_t hp, int64_t maxHp) {
    stcCharaRecord* r = &mRecords[i];
    r->mClear();
    r->inUse = 1;
    r->classId = classId;
    r->classFamily = static_cast<int16_t>(classId / 10);
    r->classGroup = static_cast<uint16_t>(classId / 100);
    r->classRow = 0xFFFF;
    for (int32_t k = 0; k < g_CharacterDat.mCount; ++k)
        if (g_CharacterDat.mRows[k].mBytes[kCharDatClassId] == (classId & 0xFF) &&
            g_CharacterDat.mRows[k].mBytes[kCharDatClassId + 1] == (classId >> 8))
            r->classRow = static_cast<uint16_t>(k);
    r->hp = hp;
    r->stat[0] = maxHp;
    r->byte4448 = static_cast<uint8_t>(i);
    r->seatIndex = -1;
    return r;
}

clsCharacter* UnitScene::Place(int32_t index, stcCharaRecord* record, int32_t classId, int32_t cx, int32_t cz) {
    clsCharacter* u = &g_BattleUnits[index];
    u->mUnitIndex = static_cast<int16_t>(index);
    u->mSetup(classId, record, -1, false);
    u->mActive = 1;
    u->mSetPosition(static_cast<float>(cx * 12 + 6), 10.0f, static_cast<float>(cz * 12 + 6));
    // Facing 0, as every placement of the game gives one: the set-up leaves
    // the facing of the slot's earlier unit.
    u->mSetFacing(0);
    gSetUnitCellFromPosition(u);
    u->mCopyRecordStats();
    u->mCarriedBy = u->mCarrying = -1;
    return u;
}

void UnitScene::GivePassive(stcCharaRecord* record, uint16_t id) {
    const uint16_t n = record->equippedPassiveSlots;
    // The record holds six: a seventh is the test's own fault, never a
    // write past the list.
    if (n >= std::size(record->equippedPassive)) {
        ADD_FAILURE() << "passive " << id << ": the record's " << std::size(record->equippedPassive)
                      << " equipped passives are taken";
        return;
    }
    record->equippedPassive[n] = id;
    record->equippedPassiveSlots = static_cast<uint16_t>(n + 1);
    record->equippedPassiveCount = static_cast<uint16_t>(n + 1);
}

}  // namespace unittest
