/*
 * A record qualifies only with origin 1 and a level not above the leader's; null never does.
 */
#include "game/rt560e/task/battle/capture_rule.h"

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/game/game_work.h"

bool gIsCapturable(const stcCharaRecord* record) {
    return record != nullptr && record->origin == 1 && record->level <= g_GameWork.leaderLevel;
}
