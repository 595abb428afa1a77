/*
 * Releases the battle list's hold on a unit's model when the unit leaves, after scanning the
 * battle units for another active one with the same model number.
 */
#include "game/add/pc/battle_model_list.h"

#include <cstdint>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/flows/noresidentobjmanager/noresidentobjmanager.h"

namespace {

int32_t ModelOfUnit(const clsCharacter& unit) {
    return gGetClassModelNumber(unit.mRecord != nullptr ? unit.mRecord->classId : unit.mClassId);
}

}  // namespace

void gLeaveBattleModelList(clsCharacter* unit) {
    if (unit == nullptr || g_NoResidentObjMgr == nullptr) return;
    const int32_t model = ModelOfUnit(*unit);
    if (model == 0) return;
    for (const clsCharacter& other : g_BattleUnits) {
        // The leaving unit is skipped by address, so it may still be marked active here.
        if (&other != unit && other.mActive != 0 && ModelOfUnit(other) == model) return;
    }
    const int32_t index = g_NoResidentObjMgr->mFindIndex(model);
    if (index >= 0) g_NoResidentObjMgr->mRelease(index, kBattleModelList);
}
