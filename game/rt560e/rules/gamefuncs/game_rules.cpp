/*
 * Recomputes a character, gives the enemy strength percent and looks up roster characters by
 * number or class. A recalculation goes whole to the installed hook, and the level is raised here
 * only when there is none. The lookups chain: a class with no roster character gives number 0,
 * which the index lookup answers with -1.
 */
#include "game/rt560e/rules/gamefuncs/game_rules.h"

#include "game/rt560e/rules/character/chara_exp.h"
#include "game/rt560e/records/game/game_work.h"

void (*g_RecalcCharacterHook)(stcCharaRecord*, int32_t, int32_t) = nullptr;

void gRecalcCharacter(stcCharaRecord* record, int32_t withBonus, int32_t flag) {
    if (record == nullptr) return;
    // With a hook installed the level step below does not run at all, so the two ways never both
    // change the record.
    if (g_RecalcCharacterHook != nullptr) {
        g_RecalcCharacterHook(record, withBonus, flag);
        return;
    }
    // The highest level the experience reaches; a level is never lowered.
    // A class without an experience factor (or without a row) has no
    // levels to climb.
    if (gGetClassExpFactor(record->classRow) <= 0) return;
    const int32_t low = gGetLevelForExp(record->classRow, record->exp);
    if (low > record->level) record->level = static_cast<int16_t>(low);
}

int32_t gEnemyStrengthPercent(int32_t index) {
    static constexpr int32_t kPercent[] = {100, 120, 150, 180, 200, 250, 300, 350, 400,
                                           500, 600, 700, 900, 1100, 1400, 1700, 2000};
    constexpr int32_t kLast = static_cast<int32_t>(sizeof kPercent / sizeof kPercent[0]) - 1;
    return kPercent[index < 0 ? 0 : index > kLast ? kLast : index];
}

int32_t gFindRosterIndexByUid(int32_t number) {
    if (number <= 0) return -1;
    return g_GameWork.mFindRosterIndexById(number);
}

int32_t gGetUidByClassId(uint16_t classId) {
    const stcCharaRecord* record = gFindRosterCharacterByClass(classId);
    return record == nullptr ? 0 : record->charaNumber;
}
