/*
 * Decides capture from a record's origin byte and its level against the game work's leader level;
 * a null record is refused.
 */
#include "game/rt560e/task/battle/lift_standins.h"

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/task/battle/command_services.h"

void gPrepareBattleReturn() {}


bool gIsCapturable(const stcCharaRecord* record) {
    return record != nullptr && record->origin == 1 && record->level <= g_GameWork.leaderLevel;
}
