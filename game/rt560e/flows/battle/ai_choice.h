#pragma once
// The computer units' action choice. When a computer side plans its turn,
// the turn flow builds each unit's move range (clsTacticsMap::mBuildPlanRange
// with the planned-cells flag) and calls gChooseAiAction, which appends the
// unit's scored candidates (weapon attacks, the move to its target point,
// support positions, waiting, and the skill areas of
// battle/field/ai_skill_candidates.h) to the candidate table of g_AiWork.
// The table is then ordered by gSortAiCandidates, highest score first, and
// the turn flow takes the candidates from the top. One static work block;
// main thread only, nothing re-entrant.
//
// Random draws, in the order they happen (gRand; the turn flow's later
// draws depend on it):
//   gChooseAiAction, for one pass (a pass restarts when the AI type changes):
//     1. on map kind 3 for a class id 1180..1189: gRand(101) < 30 forces
//        skill 10904 (no draw on other maps or classes);
//     2. roaming types 8 and 12 inside gAddMoveTargetCandidate: gRand(list
//        size) for the first cell, then, once its route is found, one more
//        gRand(list size) for each of the 49 further cells (the 50th drawn
//        cell is taken); a failed route ends the draws;
//     3. gRand(101) against the skill weight (a percentage: 0 never, 101
//        always builds); only when it is below the weight does the skill
//        build run, with its own draws (ai_skill_candidates.h);
//     4. weapon candidates, for each unit it may attack (index order): the
//        plain attack's own draws (its trial form always rolls), then one
//        gRand(100) per candidate added for that unit, after its score
//        rules; below 60 the AI preference byte may double it.
//   A link or lift type whose build added nothing becomes type 2 and runs a
//   second pass with its draws 1-4 again.

#include <cstdint>

#include "game/rt560e/field/cells/battle_cell_grids.h"

class clsCharacter;
class clsHexMap;
struct stcCharaRecord;

inline constexpr int32_t kAiCandidateCapacity = 4096;
inline constexpr int32_t kAiAreaOptionCapacity = 4096;
inline constexpr int32_t kAiTargetCapacity = 32;
inline constexpr int32_t kAiAreaCellCapacity = 32;
inline constexpr int32_t kAiUnitCount = 162;
inline constexpr int32_t kAiClaimedCellCapacity = 128;

// Candidate kinds.
inline constexpr int32_t kAiActFromStand = 0;
inline constexpr int32_t kAiSupportPosition = 1;
inline constexpr int32_t kAiWait = 2;

// One placement of a skill's area over the best targets
// (battle/field/ai_skill_candidates.h). The total is kept in 32 bits: 32
// targets of the estimate's range overflow 16.
struct stcAiAreaOption {
    int16_t mSkillId;
    int32_t mTotal;
    int16_t mTargetValues[kAiTargetCapacity];
    uint8_t mCentreX, mCentreZ, mRotation;
    int16_t mShape;
    uint8_t mRange;
    uint8_t mTargets[kAiTargetCapacity];
    uint8_t mTargetCount;
    uint8_t mSkillSlot;
    uint8_t mOrientation;
    uint8_t mAreaCells[kAiAreaCellCapacity];
};

// The per-turn summary of one unit.
struct stcAiUnitSummary {
    int32_t mHpRatio;  // HP x 120 / max HP, 1 when that is 0 with HP left
    int64_t mHp, mMaxHp;
    uint8_t mStrongestStat;  // 2..7: the largest of the six battle stats
    uint8_t mEquipmentCount;
    uint8_t mSlotFlags[12];
    uint8_t mKind1Class;
};

struct stcAiWork {
    stcAiAreaOption mOptions[kAiAreaOptionCapacity];
    int16_t mOptionCount;
    int16_t mNearest[kAiUnitCount];
    // Index z x 80 + x: the unit standing on the cell, 255 none.
    uint8_t mUnitByCell[kBattleGridSize];
    // The candidate table, parallel arrays.
    int32_t mKind[kAiCandidateCapacity];
    int32_t mScore[kAiCandidateCapacity];
    int16_t mTargetValues[kAiCandidateCapacity][kAiTargetCapacity];
    int16_t mShape[kAiCandidateCapacity];
    uint8_t mCentreX[kAiCandidateCapacity], mCentreZ[kAiCandidateCapacity];
    uint8_t mStandX[kAiCandidateCapacity], mStandZ[kAiCandidateCapacity];
    uint8_t mStandCode[kAiCandidateCapacity];
    uint8_t mActor[kAiCandidateCapacity];
    uint8_t mTargets[kAiCandidateCapacity][kAiTargetCapacity];
    uint8_t mTargetCount[kAiCandidateCapacity];
    int8_t mFacing[kAiCandidateCapacity];
    uint8_t mRotation[kAiCandidateCapacity];
    uint8_t mAreaCells[kAiCandidateCapacity][kAiAreaCellCapacity];
    int16_t mSkillId[kAiCandidateCapacity];
    int16_t mCount;
    uint16_t mOrder[kAiCandidateCapacity];
    // Candidates refused because the table was full (logged once a side).
    int32_t mDropped;
    // The forced-skill value the choice hands the skill build (0 or 118).
    int32_t mForcedSkill;

    stcAiUnitSummary mSummary[kAiUnitCount];
    int16_t mClaimedX[kAiClaimedCellCapacity], mClaimedZ[kAiClaimedCellCapacity];
    int16_t mClaimedCount;
};

extern stcAiWork g_AiWork;

// ---------------------------------------------------------------- record bytes
// The character record bytes the choice reads. The ailment byte is status
// 2 (the life state's), the weapon kind `attackType`, the weapon range
// `attackRange`, the team number `origin`. The others have no place in the
// record's layout yet: they take bytes of its reserve block, which no other
// rule reads, 9154 on: no-move, skill-block, aura-exempt, AI preference,
// home area, slot switch, slot word (16-bit), slot byte, untouchable, guard
// notice, line weapon, trigger block.
uint8_t gRecordAilment(const stcCharaRecord& r);
uint8_t& gRecordNoMove(stcCharaRecord& r);
uint8_t& gRecordSkillBlock(stcCharaRecord& r);
uint8_t& gRecordAuraExempt(stcCharaRecord& r);
uint8_t& gRecordAiPreference(stcCharaRecord& r);
uint8_t& gRecordHomeArea(stcCharaRecord& r);
uint8_t& gRecordSlotSwitch(stcCharaRecord& r);
uint16_t gRecordSlotWord(const stcCharaRecord& r);
void gSetRecordSlotWord(stcCharaRecord& r, uint16_t v);
uint8_t& gRecordSlotByte(stcCharaRecord& r);
uint8_t& gRecordUntouchable(stcCharaRecord& r);
uint8_t& gRecordGuardNotice(stcCharaRecord& r);
uint8_t& gRecordLineWeapon(stcCharaRecord& r);
uint8_t& gRecordTriggerBlock(stcCharaRecord& r);

// ---------------------------------------------------------------- unit tests
// The hold state of a unit (0 free; the lift rules read it too).
int32_t gUnitHoldState(const clsCharacter& u);
// Active, not dead, not carried, not of class family 523 or 370.
bool gUnitIsTargetable(const clsCharacter& u);
bool gUnitIsObject(const clsCharacter& u);
// Attacks only along rows and columns.
bool gUnitHasLineWeapon(const clsCharacter& u);
// False for a record with status 15 or a merged unit.
bool gUnitTakesRestrictedSkill(const clsCharacter& u);

// AI type groups.
bool gIsSupportAiType(int32_t t);
bool gIsTargetPointAiType(int32_t t);
bool gIsLiftAiType(int32_t t);
bool gIsLinkAiType(int32_t t);
bool gHasMoveTargetAiType(int32_t t);
bool gIsFreeReachAiType(int32_t t);
// False for AI types 3, 9 and 10 and a record whose no-move byte is set.
bool gMayMoveForAi(const clsCharacter& u);
// The move value when the unit may move, else 0.
int32_t gGetAiReach(clsCharacter& u);

// ---------------------------------------------------------------- home areas
// The area of a cell as the computer units read it: the terrain's two area
// grids at x x 80 + z, unlike their bordered layout (a cell (x, z) reads the
// bytes of the bordered cell (x - 1, z - 1)); kept so, as the choice has
// always read them. -1 for a cell in no area (first byte non-zero, or
// outside the terrain's width and height); 255 on the last row and column.
int32_t gGetAiCellArea(const clsHexMap& terrain, int32_t x, int32_t z);
bool gIsHomeAreaTarget(const stcAiWork* work, const clsCharacter& unit, const clsCharacter& target);
bool gIsHomeAreaTarget23(const stcAiWork* work, const clsCharacter& unit, const clsCharacter& target);
bool gIsHomeAreaTarget25(const stcAiWork* work, const clsCharacter& unit, const clsCharacter& target);

// ---------------------------------------------------------------- the table
// Zeroes every candidate array and the count.
void gResetAiWork(stcAiWork* work);
// The per-turn summary of every unit (inactive or dead units: HP ratio 0,
// the rest kept).
void gBuildAiTurnSummary(stcAiWork* work);
void gClearClaimedCells(stcAiWork* work);
// The position of the pair, appended when new; -1 when the list is full.
int32_t gClaimCell(stcAiWork* work, int32_t x, int32_t z);
bool gIsCellClaimed(const stcAiWork* work, int32_t x, int32_t z);

// The next candidate, its fields zeroed and its targets and area cells
// 255; -1 when the table is full (the candidate is dropped and logged).
int32_t gNewAiCandidate(stcAiWork* work);

// Appends the unit's candidates; 0 when it only waits because it cannot
// act, else 1.
int32_t gChooseAiAction(stcAiWork* work, int32_t unitIndex, clsHexMap* terrain);
// The candidate of the move toward the unit's target point: its number or
// -1.
int32_t gAddMoveTargetCandidate(stcAiWork* work, clsCharacter& unit, clsHexMap* terrain);
void gAddSupportCandidates(stcAiWork* work, clsCharacter& unit);
int32_t gAddWaitCandidate(stcAiWork* work, int32_t unitIndex);
void gAssignNearestTarget(stcAiWork* work, int32_t unitIndex);
// Fills the order list: scores highest first by the diminishing-gap
// insertion sort (gaps 1, 4, 13, 40, ...; an entry moves ahead only on a
// strictly greater score).
void gSortAiCandidates(stcAiWork* work);
// The same rule over any keys (the area options' totals).
void gGapSortByKey(const int32_t* keys, int32_t count, uint16_t* order);

// The first cell of rings 1..radius around (x, z) whose code is below 64;
// (x, z) itself when none.
void gFindNearestStopCell(int32_t x, int32_t z, int32_t radius, int32_t* outX, int32_t* outZ);

// The weapon height window of a distance: [low, high] of the difference
// target height - stand height; distances of 11 and more have [0, 0].
void gGetWeaponHeightWindow(int32_t distance, int32_t weaponKind, int32_t* low, int32_t* high);
