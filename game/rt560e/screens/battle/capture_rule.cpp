/*
 * Tests whether a record may be captured; null is refused before its fields are read.
 */
#include "game/rt560e/screens/battle/capture_rule.h"

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/game/game_work.h"

bool gIsCapturable(const stcCharaRecord* record) {
    return record != nullptr && record->origin == 1 && record->level <= g_GameWork.leaderLevel;
}
