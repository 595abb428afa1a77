#pragma once
// Skill target gathering: before a unit's skill is carried out, the action
// code asks gGatherSkillTargets to fill the action with the units that the
// skill's attack area hits when centred on a cell with a rotation; the same
// rules decide whether the placement is allowed at all. Guarding units may
// then shield the units behind them, and knock-back skills get the cells
// their targets are pushed through. The target-area selection uses the
// per-cell pickers and the landing test directly. Main thread only.
//
// The cells the area marks go into the action's marked-cell list. What the
// action record has no fields for (the shield marks, the merged shielders'
// hit cells, the push paths, the area value and the friendly-fire switch
// the selection sets) is kept in g_SkillGatherMarks, for the action of the
// last gathering.

#include <cstdint>

class clsCharacter;
class clsHexMap;
struct stcBattleAction;
struct stcCharaRecord;
struct stcMagicDatRow;

inline constexpr int32_t kGatherSlotCount = 96;
// A push path crosses the grid at most once.
inline constexpr int32_t kPushPathCapacity = 80;

struct stcSkillCellVerdict {
    int16_t mOutOfReach;
    int16_t mAreaBlock;
    int16_t mOccupiedFree;
    int16_t mRestricted;
    int16_t mSpecialFailure;
};

struct stcSkillAreaCell {
    int32_t x, z, kind;
};

struct stcSkillGatherMarks {
    const stcBattleAction* mAction;
    // Set by the target selection before a gathering: the action strikes
    // its own side too.
    uint8_t mFriendlyFire;
    int16_t mPendingCells;
    // By unit index: the unit shields the units behind it.
    uint8_t mShielding[162];
    // By unit index: a merged shielder's hit cell (-1 none).
    int16_t mHitCellX[162], mHitCellZ[162];
    // By target slot: the cells of the push, entry 0 the unit's own.
    int16_t mPushLength[kGatherSlotCount];
    int16_t mPushX[kGatherSlotCount][kPushPathCapacity], mPushZ[kGatherSlotCount][kPushPathCapacity];
    uint8_t mAreaValueSet;
    int32_t mAreaValue[4];  // from x, z toward x, z (world)
    uint8_t mNotice;
};

extern stcSkillGatherMarks g_SkillGatherMarks;

// Magic row flags the gathering reads, bytes of the 356-byte row that no
// other rule reads: the restricted-target flag (354), the shielding flag
// (355) and the cell-marking flag (340).
bool gSkillHasRestrictedTargets(const stcCharaRecord* record, const stcMagicDatRow* row);
bool gSkillShieldsTargets(const stcCharaRecord* record, const stcMagicDatRow* row);
bool gSkillMarksCells(const stcCharaRecord* record, const stcMagicDatRow* row);
// Whether skills 956 and 13081 cannot affect the unit (a byte of the
// record's reserve block, 9167).
bool gUnitRejectsSpecialSkill(const clsCharacter& unit);
uint8_t& gRecordRejectsSpecial(stcCharaRecord& r);

// Fills the action; 0 when the placement is valid and hits at least one
// unit, 1 otherwise. Skill 0 answers 0 at once.
int32_t gGatherSkillTargets(stcBattleAction* action, int32_t actorIndex, int32_t skillId, int32_t levelOrShape,
                            int32_t cx, int32_t cz, int32_t rotation, clsHexMap* terrain);
// The unit the skill hits on one area cell, or -1; the verdict counts why
// units were refused.
int32_t gPickCellTarget(const stcBattleAction* action, const stcMagicDatRow* row, const stcSkillAreaCell& cell,
                        float heightDifference, stcSkillCellVerdict* verdict);
// The same decision for one unit directly (skills that hit by unit).
int32_t gPickUnitTarget(const stcBattleAction* action, const stcMagicDatRow* row, int32_t unitIndex,
                        stcSkillCellVerdict* verdict);
// Removes one target shielded by a guarding target: 0 when it removed one,
// 1 when none is left to remove.
int32_t gDropShieldedTargets(stcBattleAction* action);
void gAddShieldingMergedUnits(stcBattleAction* action, const stcMagicDatRow* row, int32_t shape, int32_t cx,
                              int32_t cz, int32_t rotation);
void gBuildKnockbackPaths(stcBattleAction* action, const stcMagicDatRow* row);
// No gimmick, ground, terrain attribute not 1, standable, and the height
// difference within the limit of its sign (0 or more against up, a negative
// one by its size against down).
bool gIsLandingCellOk(int32_t x, int32_t z, int32_t heightDifference, int32_t downLimit, int32_t upLimit);
