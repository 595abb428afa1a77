#pragma once
// What the field's script task, tally, residents and torture room call of
// work that is not built yet, each in the least form they need. Each line
// names the work that replaces it. Main thread only.

#include <cstdint>

struct stcCharaRecord;

// ---- assembly menu
// Stand-in until the assembly menu is built: the result is the assembly's
// stored result A (0 until something sets it) and the proposer is the
// roster index set here (-1 none).
int32_t gAssemblyResult();
int32_t gAssemblyGetProposer();
void gSetAssemblyProposerStandIn(int32_t rosterIndex);

// ---- town editor
// A free spot for a resident near (x, z) in world units, written back;
// negative coordinates when none. Stand-in until the town editor is built:
// the centre of the nearest cell of attribute 0 within 10 cells of the
// 80 x 80 grid (rings outward, x fastest), else (-1, -1).
void gTownFindFreeSpot(float* x, float* z);

// ---- the random floor record
// The floor's event-chance bonus and growth bonus that the floor
// population reads. Stand-in until the random floor record is built: the
// values are kept here (0 at start).
struct stcRandomFloorRecord {
    int32_t mEventBonus;
    int32_t mGrowthBonus;
};
extern stcRandomFloorRecord g_RandomFloorRecord;
