#pragma once
// Which of the four sides treat each other as opponents, and how a
// direction between two cells becomes a facing angle, a quarter or a unit
// step. Facing angles are degrees in -179..180: 0 looks toward +z, 90
// toward +x, 180 toward -z, -90 toward -x; quarters 0, 1, 2, 3 mean +z, +x,
// -z, -x. Main thread only.

#include <cstdint>

// The relation table: row the acting side, column the other side; 1 means
// opposed (a target). All 0 until the first gSetTeamRelations, its only
// writer.
extern uint8_t g_TeamRelations[4][4];
// The last mode given to gSetTeamRelations (the computer units read it).
extern uint8_t g_TeamRelationMode;

// Fills the table for a battle mode: every side against every other, less
// the pairs the mode makes friends (2: 0, 2 and 3 against 1; 3: 1-2 and
// 0-3, one-sided between 0, 2 and 3; 4: 1-2, 0-3 and 2-3; 5: 0, 2 and 3
// together and 1-2) and stores the mode.
void gSetTeamRelations(int32_t mode);
// The table entry of row a, column b; false for a side outside 0..3.
bool gAreTeamsOpposed(int32_t teamA, int32_t teamB);

// The facing at (x1, z1) toward (x0, z0) along the dominant axis: 90 or -90
// when the x distance is the larger, else 180 when z0 <= z1 and 0 otherwise
// (ties go to the z axis).
int32_t gGetFacingAngle(int32_t x0, int32_t z0, int32_t x1, int32_t z1);
// The same direction as a quarter: 1, 3, 2 or 0.
int32_t gGetDirectionQuarter(int32_t x0, int32_t z0, int32_t x1, int32_t z1);
// 3 for -135..-46, 1 for 45..134, 0 for -45..44, 2 otherwise.
int32_t gFacingQuarter(int32_t angle);
// The unit step of a quarter packed as x in the low and z in the high 16
// bits: 1 (+1, 0), 2 (0, -1), 3 (-1, 0), any other (0, +1).
int32_t gQuarterToStep(int32_t quarter);
// The step's halves.
inline int32_t gStepX(int32_t step) { return static_cast<int16_t>(step & 0xFFFF); }
inline int32_t gStepZ(int32_t step) { return static_cast<int16_t>((static_cast<uint32_t>(step) >> 16) & 0xFFFF); }
// 1 gives 90, 2 gives 180, 3 gives -90, any other 0.
int32_t gQuarterToAngle(int32_t quarter);
