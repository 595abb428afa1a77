#pragma once
// The enemies of a random floor: reinforcement points, ordinary enemies,
// guards on the gimmick cells, the floor boss, habit units, map objects,
// buried objects and class-5222 units, and the floor music. Cells are 12
// world units, the centre of cell (x, z) at (12x + 6, 12z + 6); the floor
// keeps a border of 24 cells. Main thread only.

#include <cstdint>

class clsCharacter;

inline constexpr int32_t kFloorCellCapacity = 6400;
inline constexpr int32_t kFloorPickedCapacity = 162;
inline constexpr int32_t kFloorGroupCount = 29;
// Rounds of the map's random free-cell pick (each up to 9,999 draws) for the
// boss cell of a ship floor (game flag 3430) before the floor is given up
// and its layout built again.
inline constexpr int32_t kBossCellRounds = 10;

// The scratch list of candidate cells every placement stage rebuilds, and
// the kind-1 enemy counts that carry over between stages.
struct stcFloorCellList {
    uint8_t mCells[kFloorCellCapacity][2];
    int16_t mCellCount;
    int16_t mPicked[kFloorPickedCapacity];
    int16_t mPickedCount;
    int16_t mKind1EnemyCount;
    int16_t mGroupCounts[kFloorGroupCount];

    stcFloorCellList() { mReset(); }
    ~stcFloorCellList() {}
    void mReset();
    // A distinct index drawn from the cells (appended to mPicked); -1 when
    // there is none to draw, or the picked list is full.
    int32_t mDraw();
};

// A spawn result.
struct stcFloorUnitSpawn {
    clsCharacter* mUnit = nullptr;
    int32_t mIndex = 0;
    int32_t mLevel = 0;
};

// Places the floor's enemies for `count` rolled enemy slots; the number of
// enemies placed, or -1 when the ship floor's boss found no cell (the layout
// is to be built again).
int32_t gPlaceFloorEnemies(stcFloorCellList* list, int32_t count);
// The floor music for the boss count.
void gStartFloorBgm(int32_t bossCount);

// One enemy at cell (x, z): bossKind 0 ordinary, 1..3 the boss kinds; role 0
// ordinary, 1 guard of the kind-11 gimmick, 2 guard at the cell, 3/4/5 guard
// of floor gimmick 1/2/3. 1 when a unit was made, 0 when none.
int32_t gPlaceFloorEnemy(stcFloorCellList* list, int32_t x, int32_t z, int32_t bossKind, int32_t role);
// `count` class-5222 units on free cells; 1 when all stand.
int32_t gScatterClass5222Units(stcFloorCellList* list, int32_t count, int32_t level);
int32_t gSpawnClass5222Unit(stcFloorUnitSpawn* spawn, int32_t x, int32_t z, int32_t level);
int32_t gSpawnFloorObjectUnit(stcFloorUnitSpawn* spawn, int32_t x, int32_t z, int32_t level, int32_t kind);
int32_t gPlaceFloorObjectUnit(stcFloorUnitSpawn* spawn, int32_t x, int32_t z, int32_t level, int32_t kind);
// 0 when rand(100) < a, 1 when below a + b, else 2 (one roll).
int32_t gRollThreeWay(int32_t a, int32_t b);
int32_t gSpawnHabitUnitAt(stcFloorCellList* list, int32_t x, int32_t z, int32_t i);
int32_t gSpawnRandomHabitUnit(int32_t x, int32_t z);
// 0 when a habit unit was spawned, 1 when none.
int32_t gTrySpawnRandomHabitUnit(stcFloorCellList* list, int32_t x, int32_t z);
// A reinforcement at world point (x, z) (a point's cell centre), the class
// rolled when classId is -1; -1 when 32 or more units that are not objects
// stand, or when none could be made.
int32_t gSpawnReinforcementEnemy(int32_t classId, float x, float z, int32_t bonus);
// The first stored reinforcement of the battle whose turn has come (its
// turn 1 or more and at most `turn`) and that is not out yet, spawned at
// world point (x, z) on its own record with its pairs, behaviour kind and
// full HP and SP, and marked out; -1 when none came.
int32_t gSpawnStoredReinforcement(float x, float z, int32_t turn);
// Every record of reserve table `table` (0..3, "chr2".."chr5") whose turn
// key equals `key` as a unit at world point (x, z) on the ground there: its
// class, side, level (by story progress, scaled), facing, grade, state
// kinds and parameter, low values, display value and four items, then its
// weapons, idle motion, recalculation and full HP and SP. The last unit
// spawned, -1 when none.
int32_t gSpawnTableReinforcements(int32_t table, float x, float z, int32_t key);
// The reinforcement step of the turn flow: on a random floor every placed
// point with reinforcements left spawns one (its class, or a rolled one)
// and counts down; on map kinds 6 and 7 each free point takes the next
// stored reinforcement whose turn has come; on any other map each free
// point n spawns the records of reserve table n keyed to the coming turn
// (turn number + 1). The number spawned.
int32_t gSpawnReinforcements();
