#pragma once
// The rules of the bill table (WISH.dat rows, stcWishDat): whether a row is
// listed for a proposer, why it cannot be chosen, what it costs, its game
// flag conditions and effects, the hall map, the fixed unlock, rebirth cost
// and title tables. The assembly menu and the vote read them. Main thread
// only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"

struct stcCharaRecord;

// The refusal text's room: 127 bytes and the terminator.
inline constexpr size_t kBillRefusalSize = 128;
// The assembly hall's map id.
inline constexpr int32_t kAssemblyHallMap = 21001;

// The first (count) required flags set and none of the first (count)
// forbidden flags set: 1, else 0.
int32_t gWishFlagsMet(const stcWishDat* row);
// Sets the first (count) set flags, then clears the first (count) clear
// flags (a passed bill).
void gWishApplyFlags(const stcWishDat* row);
// The cost of the row for the proposer (null: a proposer with nothing).
int32_t gWishGetCost(const stcWishDat* row, const stcCharaRecord* proposer);
// 1 when the bill list shows the row for the proposer.
int32_t gWishIsOffered(const stcWishDat* row, const stcCharaRecord* proposer);
// 1 when the row can be chosen (the text left as it was); 0 with the reason
// in `text` (kBillRefusalSize bytes) otherwise.
int32_t gWishGetRefusal(const stcWishDat* row, const stcCharaRecord* proposer, char* text);
int32_t gWishGetHallMap(const stcWishDat* row);
// Type 56 while the menu's proposer is of a generic class (below 1000).
int32_t gWishIsGenericRebirth(const stcWishDat* row);
int32_t gIsRebirthBill(int32_t type);

// The fixed unlock table of bill types 501-509: key, number, items 1-4.
struct stcBillUnlockRow {
    uint16_t mKey;
    uint16_t mNumber;
    uint16_t mItems[4];
};
// The row of types 501-509, null for other types.
const stcBillUnlockRow* gGetBillUnlockRow(int32_t type);
// The rebirth cost of a rebirth count (held to 0..29).
int32_t gRebirthCost(int32_t rebirthCount);
// Text of title byte 0-5 (80367-80372); "" for any other byte.
const char* gGetTitleText(int32_t title);

// ---- What the rules read of the game work and the proposer.
// The dismissed-character count (at most 64): the dismissed characters are
// the roster's departed area, so this is its count.
inline int16_t& g_DismissedCount = g_GameWork.tailGuestCount;
// The proposer's rebirth count (s16) and accumulated level total (s32): no
// rule places them in the character record, so they take its reserve bytes
// 150-151 and 152-155, which only the assembly's rules read.
inline constexpr size_t kRecordRebirthReserveByte = 150;
inline constexpr size_t kRecordLevelTotalReserveByte = 152;
int32_t gCharaRebirthCount(const stcCharaRecord* record);
int32_t gCharaLevelTotal(const stcCharaRecord* record);
void gSetCharaRebirthCount(stcCharaRecord* record, int32_t count);
void gSetCharaLevelTotal(stcCharaRecord* record, int32_t total);
// The item shop's level and the level reached, which bill types 1 and 2 read.
int32_t gBillShopLevel();
int32_t gBillShopLevelReached();
// The difficulty byte of the game work (0..20).
int32_t gBillDifficulty();
