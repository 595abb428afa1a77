/*
 * Tests whether an id is among the game work's listed items, and fills a passive-value entry from
 * a skill's table row.
 */
#include "game/rt560e/game/gamefuncs/rule_standins.h"

#include "core/byte_order.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"

using Zant::Core::ReadU32;

bool gIsIdRegistered(int32_t id) {
    // The kind the treasure roll stores its special treasures under.
    constexpr uint32_t kSpecialTreasureKind = 3;
    const stcListedObject object = {kSpecialTreasureKind, static_cast<uint32_t>(id)};
    return gHasListedEntry(&g_GameWork.listedItemList, &object);
}

int32_t gMakeSkillInfo(stcPassiveValue* entry, int32_t id) {
    constexpr size_t kSkillValue = 13;
    constexpr size_t kSkillPercent = 207;
    if (entry == nullptr) return -1;
    entry->mReset();
    const uint8_t* row = id != 0 ? gFindSkillRow(id) : nullptr;
    if (row == nullptr) return -1;
    // The columns are signed bytes, so a stored 0xF6 becomes -10.
    entry->valueA = entry->stepA = static_cast<int8_t>(row[kSkillValue]);
    entry->valueB = entry->stepB = static_cast<int8_t>(row[kSkillValue + 1]);
    // Writes one byte in place, so the rest of word4 stays as mReset left it.
    reinterpret_cast<uint8_t*>(&entry->word4)[1] = row[kSkillPercent];
    entry->level = 0;
    entry->skillId = static_cast<int16_t>(id);
    return 0;
}

