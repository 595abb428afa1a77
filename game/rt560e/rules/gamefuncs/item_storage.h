#pragma once
// The party's item lists: the bag (64) and the warehouse (999) of the game
// work, and the shop list (64, not saved). An entry is empty when its item
// id is 0. The bag and the warehouse may have holes (removal leaves one,
// insertion fills the first); the shop list stays packed at its front.
// The flags derived from what the party owns, and the stepping of item kind
// codes on the item screens and editors. Main thread only.

#include <cstdint>

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/game/game_work_records.h"

inline constexpr int32_t kItemListBag = 0;
inline constexpr int32_t kItemListWarehouse = 1;
inline constexpr int32_t kItemListShop = 2;
inline constexpr int32_t kShopCapacity = 64;

// What the shop facility offers (its count is the game work's shopItemCount).
extern stcItemWork g_ShopItemList[kShopCapacity];
// The item that found no place: screens read it to tell the player.
extern stcItemWork g_OverflowItem;

// The encyclopedia's mark for an item put into the bag or the warehouse (and
// for the equipment of a character joining with it). Installed by the game's
// start-up (gInstallGameHooks: the encyclopedia's item marks); nothing is
// marked without it.
extern void (*g_RegisterItemInEncyclopedia)(const stcItemWork* item);

// Entries and capacity of list 0-2; null for another number.
stcItemWork* gGetItemList(int32_t list, int32_t* capacity);
// The stored count of list 0-2 (the bag's and the warehouse's the number of
// used entries, the shop's its packed length); 0 for another number.
int32_t gGetItemListCount(int32_t list);

// Copies the item into the first empty entry and counts it: its index, or -1
// for an empty item, a full list or another list number (nothing changed).
int32_t gInsertItem(int32_t list, const stcItemWork* item);
// Empties entry i. The shop list closes the gap. -1, changing nothing, for an
// index outside the list (the shop's: not below its count), an entry already
// empty, or another list number; else 0.
int32_t gRemoveItem(int32_t list, int32_t i);
// Puts the item into the bag and clears it: true, or true at once for an
// empty item. With the bag full it stays as it is, is copied into
// g_OverflowItem when `keepOverflow` is set, and the answer is false.
bool gStoreItemInBag(stcItemWork* item, bool keepOverflow);
// Closes the holes among the first count entries, the count falling by one
// for each (for a list whose count still includes its holes).
void gCompactItemList(int32_t list);
// Empty entries: 0 the bag, 1 the warehouse, negative both; else 0.
int32_t gCountFreeItemSlots(int32_t which);
// Index of the item among the first count entries of the bag (0) or the
// warehouse (1), or -1.
int32_t gFindItemInList(int32_t list, uint16_t itemId);
void gClearItemRecord(stcItemWork* item);

// Sets 2900 + id for every owned item of row kind 25 (and 3229 when there
// is one); counts the in-use map records 5301-5599 that are marked (flag
// 3217); refreshes flag 2051. Returns the count of marked maps.
int32_t gUpdateItemOwnedFlags();
// Every in-use map record 5301-5599 (of the first 400) is marked; true when
// there is none.
bool gAllListedMapsMarked();
// Flag 2051: a roster character has an equipped item of level 10 or more.
void gUpdateEquipLevelFlag();
// Items 1857 and 1858 hold flags 2257 and 2258: set, or cleared with
// `clear`; other ids change nothing. Returns 0.
int32_t gSetItemLinkedFlag(uint16_t itemId, bool clear);

// Steps an item kind code through the cycle of the item screens (or the
// shorter one of the map editor); the cycle is longer for kind-1 classes.
// Codes not in the cycle are left as they are.
void gStepItemKindBack(int32_t classId, int16_t* kind);
void gStepItemKindForward(int32_t classId, int16_t* kind);
void gStepEditorItemKindBack(int32_t classId, int16_t* kind);
void gStepEditorItemKindForward(int32_t classId, int16_t* kind);
// The same for a class known to be of kind 1 or not; `direction` below 0
// steps back.
void gStepItemKindCycle(bool kind1Class, bool editor, int32_t direction, int16_t* kind);
