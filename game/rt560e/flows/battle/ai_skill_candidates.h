#pragma once
// The skill candidates of a computer unit: every usable learned skill is
// scored against every unit, its attack area placed so that it covers the
// best targets, the best placements kept, a cell found from which the unit
// can cast each, and those appended to the candidate table of g_AiWork
// (battle/field/ai_choice.h). Main thread only.
//
// Random draws of one build, in order:
//   phase 1, for each skill slot in order (at most 96):
//     a skill without an area shape of its own draws its shape level,
//     gRand(skill level) + 1 (at most 9), once per slot;
//     then, for each unit it scores (index order), the estimate's own
//     draws (gEstimateSkillScore: its hit draws) and after them:
//       a unit not opposed that passes the same-side test, with a support
//       skill: one gRand(100) (below 60: preference 7 doubles a unit at
//       full HP);
//       any other unit (an opposed one, or one of another side under a
//       support skill): one gRand(100) (below 60: the preference rules).
//   phases 2-4 draw nothing.
//
// The score table (96 skill rows by 162 units) and the area options are
// static storage; a record with more than 96 learned skills is scored on
// its first 96, and an area of more than 32 cells on its first 32.

#include <cstdint>

struct stcAiWork;
struct stcMagicDatRow;
class clsCharacter;

// The ring offsets (dx, dz) by Manhattan ring 0..6: ring r lists (k, k - r)
// for k = 0..r, (r - k, k) for k = 1..r, (-k, r - k) for k = 1..r, then
// (k - r, -k) for k = 1..r - 1. Ring 1 is the neighbour order of every
// flood fill and route trace.
inline constexpr int32_t kRingOffsetCount = 85;
extern const int8_t g_RingOffsets[kRingOffsetCount][2];
// The offsets within a distance: 1, 5, 13, 25, 41, 61, 85 (85 also beyond).
int32_t gRingOffsetCount(int32_t distance);

inline constexpr int32_t kAiSkillRows = 96;
inline constexpr int32_t kAiSkillCandidateMax = 64;

// The score table of the last build: row = skill slot, column = unit.
extern int64_t g_AiScoreTable[kAiSkillRows][162];

// Appends the unit's skill candidates (kind 0), at most 64; the number
// added. A move target of (-1, -1) means none. The forced-skill value is
// the work's (set by the choice).
int32_t gBuildTacticsMap(stcAiWork* work, int32_t unitIndex, int32_t moveTargetX, int32_t moveTargetZ);

// One cell of an area centred on (cx, cz): `cellIndex` is the cell's index
// in the attack-area table. The unit on it (from the work's unit-by-cell
// grid) when the skill may hit it there, -1 when nothing usable, -2 when
// the placement is invalid (a cell that must be free is not).
int32_t gEvalAreaCell(const stcAiWork* work, const clsCharacter& unit, int32_t cx, int32_t cz, float centreHeight,
                      const stcMagicDatRow* row, int32_t cellIndex, int32_t rotation);

// The vertical reach of a skill row for a unit: how far a target may stand
// above (upward) or below (downward) the reference height: the row's two
// tactics columns (bytes 323/324 and 342/343).
int32_t gGetSkillUpwardReach(const clsCharacter& unit, const stcMagicDatRow* row);
int32_t gGetSkillDownwardReach(const clsCharacter& unit, const stcMagicDatRow* row);
// Whether a height difference (cell - reference; negative above) lies
// within the reach.
bool gIsWithinVerticalReach(const clsCharacter& unit, const stcMagicDatRow* row, float difference);
// The skill id of a magic row (0 for none).
int32_t gMagicRowId(const stcMagicDatRow* row);
// Support skills: element kinds 4 and 5.
bool gIsSupportSkillRow(const stcMagicDatRow* row);
