/*
 * Answers small questions about a battle unit by reading its record, its area effects and the map
 * type, without changing the unit. The tests settle null units and missing records before they
 * look further.
 */
#include "game/rt560e/game/character/unit/unit_lookups.h"

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_work.h"

int32_t gGetUnitLifeState(const clsCharacter* unit) {
    if (unit == nullptr || !unit->mIsActive()) return 2;
    if (unit->mRecord == nullptr) return 0;
    return gGetCharacterLifeState(unit->mRecord);
}

int32_t gPassesModeTargetTest(const clsCharacter* unit, const clsCharacter* target, int32_t fatal) {
    const uint8_t mode = g_GameWork.g_MapType;
    if (mode == 7) return 0;
    if (mode != 6 || unit == nullptr || target == nullptr) return 1;
    if (target->mRecord == nullptr || unit->mRecord == nullptr) return 1;
    if (target->mRecord->origin == 0 || unit->mRecord->origin != 0) return 1;
    // The shield is on the target's side: one of three area effects is enough to refuse it, and so
    // is `fatal` without them.
    const bool guarded =
        target->mGetAreaEffect(30) != 0 || target->mGetAreaEffect(37) != 0 || target->mGetAreaEffect(42) != 0;
    return guarded || fatal != 0 ? 0 : 1;
}

int32_t gCalcStatRatioBonus(const clsCharacter*, const clsCharacter*) { return 0; }

int32_t clsCharacter::mGetCurrentAnimeNo() const { return 10000 + mAnimNumberInUse + mPose; }
