#include "game/rt560e/game/game/play_record_levels.h"

#include <cstring>

#include "game/rt560e/game/game/game_work.h"

int32_t gGetHighestLevelRecord() {
    int32_t value = 0;
    std::memcpy(&value, g_GameWork.encyclopediaRecords + kHighestLevelRecordOffset, sizeof value);
    return value;
}

void gRecordHighestLevel(int32_t level) {
    if (level <= gGetHighestLevelRecord()) return;
    const int32_t value = level > 9999 ? 9999 : level;
    std::memcpy(g_GameWork.encyclopediaRecords + kHighestLevelRecordOffset, &value, sizeof value);
}
