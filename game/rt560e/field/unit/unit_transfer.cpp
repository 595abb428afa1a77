/*
 * Copies one character's battle values into another unit's record, recomputes it and then
 * refreshes what the unit displays.
 */
#include "game/rt560e/field/unit/unit_transfer.h"

#include <cstdint>
#include <cstring>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"

void gTransferUnit(clsCharacter* to, clsCharacter* from) {
    if (to == nullptr || from == nullptr || to == from || to->mRecord == nullptr || from->mRecord == nullptr ||
        to->mRecord == from->mRecord)
        return;
    stcCharaRecord& t = *to->mRecord;
    const stcCharaRecord& f = *from->mRecord;
    for (int32_t s = 0; s < 4; ++s) t.equip[s] = f.equip[s];
    std::memcpy(t.name, f.name, sizeof t.name);
    t.hp = f.hp;
    t.sp = f.sp;
    std::memcpy(t.statusValue, f.statusValue, sizeof t.statusValue);
    std::memcpy(t.statusTurns, f.statusTurns, sizeof t.statusTurns);
    std::memcpy(t.battleBytes, f.battleBytes, sizeof t.battleBytes);
    // Has to follow the equipment copy and precede the limits below, which read the recomputed
    // stats.
    gRecalcCharacter(&t, to->mBonusLevel, 1);
    // The copied HP may exceed the new maximum: 300 against a stat[0] of 250 becomes 250.
    if (t.hp > t.stat[0]) t.hp = t.stat[0];
    if (t.sp > t.stat[1]) t.sp = t.stat[1];
    to->mLoadWeaponModels();
    to->mSetWeaponLayers(false);
    to->mSetHpGauge(t.hp, 0);
    to->mSetColour(128, 128, 128, 128, 0);
}
