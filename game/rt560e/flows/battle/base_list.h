#pragma once
// The base list: the characters waiting at the base panel (the map's start
// marker) who may come out onto the battle map, each with a status, in one
// of nine sort orders. The field phase builds it when the player opens the
// base panel; the roster list shows and re-sorts it. The recount of the
// deploy allowance runs when units leave or come back. Main thread only.

#include <cstdint>

struct stcCharaRecord;

#include "game/rt560e/records/battle/battle_field_reserve.h"

// Status of a base list entry.
inline constexpr int32_t kBaseMayComeOut = 0;
inline constexpr int32_t kBaseNotFree = 1;      // not a free player character
inline constexpr int32_t kBaseCannotStand = 2;  // cannot stand on the base panel

// The squad lists the base list may be filtered by: filter 0, 1 or 2 lists
// only the characters whose unique id stands in that member-id list of the
// game work (gGetMemberIdList, script/script_roster.h: the first 64 entries,
// at most as many as the roster holds; 0 is an empty entry); 3 lists
// everyone. The filter is a game-work byte (battle_field_reserve.h), saved
// with the game; a new game starts on list 0, and the field phase widens an
// empty page to everyone.
inline constexpr int32_t kBaseSquadListCount = 3;
inline constexpr int32_t kBaseSquadListLength = 64;
inline constexpr uint8_t kBaseFilterEveryone = 3;
inline uint8_t& g_BaseListSquadFilter = g_GameWork.reserveA[kBaseSquadFilterAt];
// Member-id list `filter` (0-2); null for another filter.
const uint16_t* gBaseSquadList(int32_t filter);

// Rebuilds baseList, baseListStatus and baseListCount of g_BattleWork and
// sorts them by baseListSortKey; the sort's answer (1 done, 0 stopped by its
// exchange budget).
int32_t set_base_chrs();
// Sorts the list by a key 0-8, largest key first (a Shell sort whose every
// exchange counts against the budget): 1 when done, also for key -1 (no
// sort); 0 as soon as more than `budget` exchanges were needed. Keys
// outside -1..8 leave the order as it is.
int32_t gSortBaseList(int32_t key, int32_t budget);
// The battle's unit registry of characters that come back to the field
// from a weapon link or a merge (weapon_links.h, installed by the game's
// start-up): a roster character the list would take (not on the map, of the
// squad filter, not joined, flagged or defeated) and not listed yet joins
// the end of the base list with its status (the special-body probe set up
// from it in mode 4 against the base panel), so that it may come out again
// without the list being rebuilt. False, and nothing changed, for a record
// outside the roster, one the list refuses or holds, or a full list.
bool gRegisterReturnedBaseUnit(stcCharaRecord* record);
// With a base panel on the map the deployable members are counted again,
// but the deploy count never rises through it; without one the deploy count
// and the base list's count are 0.
void gRecountDeployable();
