/*
 * Keeps a list of cells on which enemies appear later, each with a script. Units append cells, an
 * item may lend a waiting cell a habit, and gFindActiveEventCell takes the first cell that is
 * ready, spawns and equips its enemy, starts the script and removes the cell. The script's number
 * stays in g_EventCellScript until gIsEventCellScriptRunning sees it end. Used cells stay packed
 * at the front in the order they were added, as the loops depend on the count alone.
 */
#include "game/rt560e/field/unit/event_cells.h"

#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/enemy_generation.h"
#include "game/rt560e/field/unit/script_port.h"
#include "game/rt560e/field/unit/unit_cell_grid.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/field/unit/unit_refresh.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/field/cells/battle_cell_grids.h"
#include "game/rt560e/rules/gamefuncs/chara_creation.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"

stcEventCell g_EventCells[kEventCellCapacity];
int16_t g_EventCellCount = 0;
int32_t g_EventCellScript = 0;
// Cleared and refilled at each spawn, then passed by address to the script start; static storage
// keeps it valid after that function returns.
stcBattleAction g_EventCellAction;

namespace {

constexpr int32_t kEventCellScript = 550;

stcEventCell ClearedCell() {
    stcEventCell c{};
    c.side = 1;
    c.habit = -1;
    return c;
}

int32_t UsedCells() {
    return g_EventCellCount < 0 ? 0 : (g_EventCellCount > kEventCellCapacity ? kEventCellCapacity : g_EventCellCount);
}

// The quarter of a facing angle: 0 for -45..44 degrees, 1 for 45..134, 3
// for -135..-46, 2 otherwise.
uint8_t FacingQuarter(int32_t angle) {
    if (angle >= -45 && angle <= 44) return 0;
    if (angle >= 45 && angle <= 134) return 1;
    if (angle >= -135 && angle <= -46) return 3;
    return 2;
}

bool IsReady(const stcEventCell& c) {
    if (c.kind != kEventCellReadyKind) return false;
    // The bounds test comes first, so the grid lookups below get a cell inside the map.
    if (gIsOutsideRect(c.x, c.z, 0, 0, kBattleGridCells, kBattleGridCells)) return false;
    const int32_t objects = gGetObjectCellObjectCount(c.x, c.z);
    return (objects == 255 || objects == 0) && gIsCellFreeForSpawn(c.x, c.z);
}

// A generated enemy's outfit with the value 30: resistances, equipment, a
// passive skill, class magic and spells; then its parameters refreshed, at
// full HP and SP.
constexpr int32_t kEventCellOutfit = 30;
void EquipAsGeneratedEnemy(clsCharacter& unit) {
    if (unit.mRecord != nullptr) {
        stcCharaRecord* r = unit.mRecord;
        gRollElementResists(r);
        gEquipGeneratedEnemy(r, 0);
        gGiveGeneratedEnemySkill(r, kEventCellOutfit);
        gGiveGeneratedEnemyMagic(r, kEventCellOutfit);
        gGiveGeneratedEnemySpells(r, kEventCellOutfit);
        gRefreshUnitParams(&unit);
        // HP and SP are copied after gRefreshUnitParams, so that they come from the refreshed
        // stats.
        unit.mRecord->hp = unit.mRecord->stat[0];
        unit.mRecord->sp = unit.mRecord->stat[1];
        unit.mSetHpGauge(unit.mRecord->hp, 0);
    }
    unit.mSetIdleMotion();
}

}  // namespace

void gClearEventCells() {
    for (stcEventCell& c : g_EventCells) c = ClearedCell();
    g_EventCellCount = 0;
    g_EventCellScript = 0;
}

// Unlike gClearEventCells this leaves g_EventCellScript alone, so a script already started can
// still be followed. The count is reset last because UsedCells drives the loop.
void gClearUsedEventCells() {
    for (int32_t i = 0; i < UsedCells(); ++i) g_EventCells[i] = ClearedCell();
    g_EventCellCount = 0;
}

void clsCharacter::mAddUnitEventCell() {
    // A full list drops the new cell without notice.
    if (g_EventCellCount < 0 || g_EventCellCount >= kEventCellCapacity) return;
    stcEventCell& c = g_EventCells[g_EventCellCount];
    c = ClearedCell();
    c.kind = kEventCellReadyKind;
    const int32_t classId = mRecord != nullptr ? mRecord->classId : 0;
    c.classId = static_cast<int16_t>(classId == 5229 ? 2160 : classId == 5201 ? 2050 : 2080);
    c.level = mRecord != nullptr ? mRecord->level : 0;
    c.x = mCellX;
    c.z = mCellZ;
    // Only the quarter is kept: 100 degrees becomes 1, which the spawn turns back into 90.
    c.direction = FacingQuarter(mFacing);
    c.stateKind = 2;
    c.script = kEventCellScript;
    ++g_EventCellCount;
}

int32_t gAssignEventCellHabit(const stcItemWork* item) {
    const int32_t used = UsedCells();
    if (used == 0) return 0;
    int32_t open[kEventCellCapacity];
    int32_t n = 0;
    for (int32_t i = 0; i < used; ++i)
        if (g_EventCells[i].kind == kEventCellReadyKind && g_EventCells[i].habit == -1) open[n++] = i;
    // The result here is the number of used cells, not a habit, so a non-zero answer does not
    // prove that a habit was assigned.
    if (n == 0 || item == nullptr) return used;
    stcEventCell& cell = g_EventCells[open[gRand(n)]];
    cell.habit = g_HabitDat.mPickRandomHabitForItem(*item);
    return cell.habit;
}

bool gIsCellFreeForSpawn(int32_t x, int32_t z) {
    if (gGetCellStandHeight(x, z) == 0.0f || g_HexMap.mGetCellAttr(x, z) != 0) return false;
    if (gCanStandOnCell(nullptr, x, z) == 0) return false;
    // Object units are passed over here; IsReady asks the object grid about objects instead.
    for (const clsCharacter& u : g_BattleUnits)
        if (u.mActive != 0 && !gIsObjectUnit(u.mRecord) && u.mOccupiesCell(x, z)) return false;
    return true;
}

int32_t gFindActiveEventCell() {
    const int32_t used = UsedCells();
    int32_t found = -1;
    for (int32_t i = 0; i < used && found < 0; ++i)
        if (IsReady(g_EventCells[i])) found = i;
    if (found < 0) return 0;
    const stcEventCell cell = g_EventCells[found];

    g_EventCellAction.mClear();
    // Cells are 12 units wide and the 6 aims at the centre: cell 5 gives 66.
    const float x = static_cast<float>(cell.x * 12 + 6), z = static_cast<float>(cell.z * 12 + 6);
    const int32_t index = gSpawnEnemy(cell.classId, cell.side, cell.level, x, gGetStandHeight(x, z), z,
                                      cell.direction * 90, 0, false);
    clsCharacter* unit = gGetBattleUnit(index);
    // The cell is still in the list at this point, so a failed spawn can be tried again on a later
    // call.
    if (unit == nullptr) return 0;
    unit->mStateKind1 = static_cast<int16_t>(cell.stateKind);
    if (static_cast<int8_t>(cell.stateParam) > 0) {
        unit->mStateKind2 = static_cast<int16_t>(cell.secondStateKind);
        unit->mStateParam = cell.stateParam;
    }
    EquipAsGeneratedEnemy(*unit);

    g_EventCellAction.mAddActor(index);
    g_EventCellScript = cell.script;
    gScriptPort().mStartScript(static_cast<uint32_t>(cell.script), &g_EventCellAction);

    // Closes the gap so the used cells stay packed: taking index 1 of three cells moves index 2
    // down to 1 and clears index 2.
    for (int32_t i = found + 1; i < used; ++i) g_EventCells[i - 1] = g_EventCells[i];
    g_EventCells[used - 1] = ClearedCell();
    --g_EventCellCount;
    return 1;
}

int32_t gIsEventCellScriptRunning() {
    if (g_EventCellScript == 0) return 0;
    if (gScriptPort().mIsScriptRunning(static_cast<uint32_t>(g_EventCellScript))) return 1;
    // Forgotten once it has ended, so later calls answer 0 without asking the port.
    g_EventCellScript = 0;
    return 0;
}
