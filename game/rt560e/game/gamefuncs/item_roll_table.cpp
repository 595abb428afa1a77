/*
 * Fills g_RolledItems with one rolled entry per slot: an item, a money value or a fixed amount.
 * RollKind picks the kind, then gRollItemTable fills in what that kind needs, except that
 * FixedFirstItem can put a set item in entry 0. Game flags, squad mode and the map and floor in
 * g_GameWork steer the result, so they must be in place before the roll.
 */
#include "game/rt560e/game/gamefuncs/item_roll_table.h"

#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"

stcRolledItem g_RolledItems[kRolledItemCount];

namespace {

// The online state check answers no in this system: the fixed amount of a
// map of kind 7 is then 0.
constexpr bool kOnline = false;

int32_t RollKind(int32_t mode) {
    int32_t kind = kRolledQuarterMoney;
    switch (mode) {
        case 0:
            if (gCheckGameFlag(3312)) {
                kind = kRolledItem;
            } else {
                const int32_t r = gRand(100);
                // A roll of 49 gives an item, 50 and 79 give money, and 80 gives quarter money.
                kind = r < 50 ? kRolledItem : r < 80 ? kRolledMoney : kRolledQuarterMoney;
            }
            break;
        case 1: kind = kRolledItem; break;
        case 2: kind = gRand(100) < 25 ? kRolledMoney : kRolledQuarterMoney; break;
        case 3: kind = kRolledFixedAmount; break;
        default: break;
    }
    if (gCheckGameFlag(3434)) kind = kRolledItem;
    // Tested last, so squad mode wins over flag 3434 when both are on.
    if (gIsSquadModeOn()) kind = kRolledQuarterMoney;
    return kind;
}

// The item that entry 0 holds on some floors and maps instead of a rolled
// one; 0 when none.
uint16_t FixedFirstItem() {
    const int32_t floor = g_GameWork.randomFloorLevel % 10;
    const int32_t mapKind = g_GameWork.g_MapType;
    // With flag 3434 set, a floor ending in 9, such as 19, falls through to the checks below.
    if (gCheckGameFlag(3434) && floor != 9) return 2103;
    if ((mapKind == 3 || mapKind == 5) && floor == 9) return 2201;
    if (gIsSquadModeOn() && g_GameWork.currentMap.mapId % 10 == 5) return static_cast<uint16_t>(2141 + gRand(8));
    return 0;
}

}  // namespace

void gRollItemTable(int32_t level, int32_t mode, int32_t special) {
    const int32_t mapKind = g_GameWork.g_MapType;
    for (int32_t i = 0; i < kRolledItemCount; ++i) {
        stcRolledItem& entry = g_RolledItems[i];
        entry.item.mClear();
        entry.value = 0;
        entry.kind = RollKind(mode);
        if (i == 0) {
            const uint16_t fixed = FixedFirstItem();
            if (fixed != 0) {
                // RollKind may have chosen money for this entry, so the kind is set again to match
                // the item.
                entry.kind = kRolledItem;
                entry.item.mCreate(fixed, 2, 0);
                continue;
            }
        }
        switch (entry.kind) {
            case kRolledMoney: entry.value = gGetLevelMoneyValue(level, i); break;
            case kRolledQuarterMoney: entry.value = gGetLevelMoneyValueQuarter(level, i); break;
            case kRolledFixedAmount: entry.value = mapKind != 7 || kOnline ? 10 : 0; break;
            case kRolledItem: {
                // At level 20, entry 4 with a roll of 10 gives (4 + 10 + 40) / 4 + 1 = 14.
                int32_t rank = (i + gRand(level + 1) + 2 * level) / 4 + 1;
                if (rank >= 38 && gRand(100) < 70) rank = 37 + gRand(2);
                const uint16_t id = g_ItemDat.mPickRandomItem(rank, -1, 0);
                // Entries 0-2 use mode 3, 3-5 mode 4, 6-7 mode 5 and later ones mode 6. The two
                // checks below replace this, with special 1 having the last word.
                int32_t rollMode = 3 + (i >= 3) + (i >= 6) + (i >= 8);
                if (gCheckGameFlag(3312)) rollMode = 6 + (i >= 5);
                if (special == 1) rollMode = 1000 + gRand(80);
                if (mapKind == 3 || mapKind == 5) {
                    entry.item.mCreate(id, rollMode, 1);
                    entry.item.mRecalc();
                } else {
                    entry.item.mCreate(id, rollMode, 0);
                }
                break;
            }
            default: break;
        }
    }
}
