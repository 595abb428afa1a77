#include "game/rt560e/task/basefield/hH_standins.h"

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/basefield/base_field.h"

void gRemoveCharaFromAllGroups(int32_t rosterIndex) {
    if (rosterIndex < 0 || rosterIndex >= g_GameWork.rosterCount || rosterIndex >= kRosterCapacity) return;
    stcCharaRecord* leaving = &g_GameWork.roster[rosterIndex];
    if (clsCharacter* unit = gFindBattleUnitByCharacter(leaving)) unit->mRelease();
    // The roster moves up behind the leaving record: each unit keeps the
    // character it showed, found again by its number.
    int32_t numbers[kBattleUnitCount];
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& unit = g_BattleUnits[i];
        const bool onRoster = unit.mIsActive() && unit.mRecord >= &g_GameWork.roster[0] &&
                              unit.mRecord < &g_GameWork.roster[0] + kRosterCapacity;
        numbers[i] = onRoster ? unit.mRecord->charaNumber : -1;
    }
    const int32_t leader = g_LeaderRosterIndex >= 0 && g_LeaderRosterIndex < kRosterCapacity
                               ? g_GameWork.roster[g_LeaderRosterIndex].charaNumber
                               : -1;
    const int32_t number = leaving->charaNumber;
    gRosterDismissMember(rosterIndex, 0);
    // Out of its groups, its pair list cleared: the character leaves without
    // the bonuses its groups gave it.
    for (int32_t i = kRosterCapacity - 1; i >= g_GameWork.rosterCount && i >= 0; --i) {
        if (g_GameWork.roster[i].charaNumber != number) continue;
        gRecalcCharacter(&g_GameWork.roster[i], 0, 0);
        break;
    }
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        if (numbers[i] == -1) continue;
        const int32_t index = g_GameWork.mFindRosterIndexById(numbers[i]);
        if (index >= 0) {
            g_BattleUnits[i].mRecord = &g_GameWork.roster[index];
        } else {
            g_BattleUnits[i].mRelease();
        }
    }
    if (leader != -1) {
        const int32_t index = g_GameWork.mFindRosterIndexById(leader);
        if (index >= 0) g_LeaderRosterIndex = index;
    }
    gUpdateLayoutFlags();
}


void gDropUnitAttachedAnimation(clsCharacter*) {}

void gDrawLinkSpriteH(int32_t x, int32_t y, uint32_t depth, int32_t length) {
    gDrawRect(x, y - 1, depth, length, 2, g_UiColorBase, 7);
}

void gDrawLinkSpriteV(int32_t x, int32_t y, uint32_t depth, int32_t length) {
    gDrawRect(x - 1, y, depth, 2, length, g_UiColorBase, 7);
}
