#pragma once
// Experience and points: the experience-per-level table and the step table
// built once at start-up, levels from experience, and the rules by which a
// character record gains experience and points (shared with its link
// partners, its merge members and its committees) and what defeating it is
// worth. The record operations themselves are members of stcCharaRecord
// (chara_record.h). Main thread only.

#include <cstdint>

inline constexpr int32_t kExpTableLevels = 10000;
inline constexpr int32_t kStepTableSize = 258;
inline constexpr int64_t kMaxExp = int64_t{1} << 56;

// Base experience of each level 0..10000 and the step values 0..257; zero
// until built.
extern int64_t g_ExpTable[kExpTableLevels + 1];
extern int32_t g_StepTable[kStepTableSize];

// Both are built once, before any character exists.
void gBuildExpTable();
void gBuildStepTable();

// The smallest L in 2..10000 whose experience need is above exp, minus 1;
// 9999 when exp reaches every level.
int32_t gGetLevelForExp(int32_t classRow, int64_t exp);
// The step table's entry, n held to 0..256.
int32_t gGetStepTableValue(int32_t n);
// 25 x n x (n + 1).
int32_t gCalcQuadraticCost(int32_t n);

// The level factors of the character recalculation, in percent. Maximum HP
// and SP: 100 up to level 100, then one point per 20 levels to 120 at 500,
// one per 20 to 195 at 2000 and one per 80 above. Equipment of characters
// outside the party: level + 100 up to 100, then one point per 2 levels to
// 400 at 500, one per 5 to 700 at 2000 and one per 10 above.
int64_t gCalcHpSpLevelFactor(int32_t level);
int64_t gCalcLevelGearFactor(int32_t level);

// The class row's experience factor (int16 at row byte 418); 0 without a row.
int32_t gGetClassExpFactor(int32_t classRow);

struct stcCharaRecord;
// How the committee sharing brings a member's standing up to date after its
// experience grew. Installed by the battle units at start-up
// (gInstallCommitteeMemberRefresh: a member on the map is refreshed there);
// without one, or when it answers false, the member is recalculated.
extern bool (*g_RefreshCommitteeMemberHook)(stcCharaRecord* member);
