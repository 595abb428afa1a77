/*
 * Tests whether a unit may be lifted, judged by its form, rank, side and cell, and whether it may
 * land on a gimmick.
 */
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"

bool clsCharacter::mCanBeLifted() const {
    if (mIsMerged() || mIsSenator()) return false;
    if (mRecord != nullptr && mRecord->mIsRank13()) return false;
    // On map type 4, only side 0 units can be lifted.
    if (g_GameWork.g_MapType == 4 && mSide != 0) return false;
    const clsMapGimmickSet& g = g_MapGimmicks;
    const int32_t x = mCellX, z = mCellZ;
    return !(g.mIsKind11OnCell(x, z) || g.mIsFloorGimmick1OnCell(x, z) || g.mIsFloorGimmick3OnCell(x, z) ||
             g.mIsKind12OnCell(x, z));
}

bool clsCharacter::mCanLandOnGimmick() const {
    if (mObjectKind != 0 || mIsClass5000Group()) return false;
    // A unit without a record passes this last test.
    return !(mRecord != nullptr && gIsObjectUnit(mRecord));
}
