#pragma once
// What fills the walkable field with characters: the town's residents as
// the town editor placed them (kept off blocked cells), the snapshot of the
// characters of a floor taken before a floor change and put back after it,
// and the population of a generated floor of a run (habit units with their
// combination and growth events, treasure objects, a special enemy).
// Main thread only.

#include <cstdint>

#include "game/rt560e/records/character/chara_record.h"

// ---- the town's resident list (the town record of the game work)
inline constexpr int32_t kTownResidentCapacity = 64;
struct stcTownResident {
    int16_t mClassId;
    float mX, mY, mZ;  // x and z both -1: an entry without a place
    int16_t mFacing;
    uint8_t mKept;     // 1: only moves a unit that already exists
    uint64_t mUid;     // the roster character's number
};
// The stored count, held to 0..64.
int32_t gGetTownResidentCount();
stcTownResident gGetTownResident(int32_t i);
void gSetTownResident(int32_t i, const stcTownResident& entry);
void gSetTownResidentCount(int32_t count);
// Appends while fewer than 64 are stored; false (nothing written) when full.
bool gAppendTownResident(const stcTownResident& entry);
// The motion byte of animation 9004 a resident of the class shows; -1 for
// a class outside the table.
int32_t gResidentMotion(int32_t classId);

void gPlaceTownResidents();

// ---- the field snapshot
inline constexpr int32_t kFieldSnapshotCapacity = 32;
struct stcFieldSnapshotEntry {
    int32_t mCellX, mCellZ;
    int16_t mFacing;
    uint32_t mTalkScript;
    stcCharaRecord mRecord;
};
extern stcFieldSnapshotEntry g_FieldSnapshot[kFieldSnapshotCapacity];
extern int32_t g_FieldSnapshotCount;
// Qualifying units past the 32nd are left out.
void gSaveFieldSnapshot();
void gRestoreFieldSnapshot();

// ---- the population of a generated floor
inline constexpr int32_t kFloorCells = 80;
inline constexpr int32_t kFloorCandidateCapacity = kFloorCells * kFloorCells;
struct stcFloorPopulation {
    float mCandidates[kFloorCandidateCapacity][3];  // cell x, cell z, spare
    uint16_t mCandidateCount;
    uint16_t mUsed[kFloorCandidateCapacity];
    uint16_t mUsedCount;
    uint8_t mCombination, mGrowth;
    // Habit entry indices: the base habit, the two partners, the growth
    // source and target; and the child habit kind.
    uint8_t mBase, mPartner1, mPartner2, mSource, mTarget;
    uint16_t mChildKind;
};
extern stcFloorPopulation g_FloorPopulation;
// The five special enemies' rotation counters.
extern uint8_t g_SpecialEnemyCounters[5];
// The twelve cells of a generated floor that stage its events.
bool gIsReservedFloorCell(int32_t x, int32_t z);
// The candidate scan of a floor alone (step 2); returns the count.
int32_t gCollectFloorCandidates();
// The growth of target habit value v by a source of value g, the target's
// formula type, its cap and the floor's growth bonus.
int32_t gHabitGrowthValue(int32_t v, int32_t g, int32_t formula, int32_t cap, int32_t growthBonus);
void gPopulateRunFloor();
