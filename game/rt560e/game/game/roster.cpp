// The operations on the roster, guests, listed items, map records, seats,
// money and points of the game work.

#include <cstring>
#include <initializer_list>

#include "core/assert.h"
#include "core/byte_order.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/text_copy.h"

namespace {

bool Flag(int32_t flag) { return gCheckGameFlag(flag) != 0; }

// Drops the last two digits: map 305 lies in area 3.
int32_t AreaOf(const stcMapRecord& record) { return record.mapId / 100; }

bool InExcludedValues(uint16_t value) { return value >= 5301 && value <= 5599; }

// The seats of the current floor, held to the seat array.
void FloorSeatRange(const stcGameWork& work, int32_t* first, int32_t* end) {
    *first = work.floorFirstSeat < 0 ? 0 : work.floorFirstSeat;
    // The end is taken from the unclamped start, so a start of -2 with 10 seats gives the range 0
    // to 8. An end at or below the start simply leaves the callers' loops empty.
    const int32_t last = work.floorFirstSeat + (work.floorSeatCount < 0 ? 0 : work.floorSeatCount);
    *end = last > kSeatCount ? kSeatCount : last;
}

bool HoldsItem(const stcCharaRecord& record, uint16_t itemId) {
    for (const stcItemWork& item : record.equip) {
        if (item.itemId == itemId) return true;
    }
    return false;
}

bool ItemsHold(const stcItemWork* items, int32_t count, uint16_t itemId) {
    for (int32_t i = 0; i < count; ++i) {
        if (items[i].itemId == itemId) return true;
    }
    return false;
}

void ClearGuest(stcGuestRecord& guest) {
    guest.key = 0;
    std::memset(guest.ids, 0, sizeof guest.ids);
    std::memset(guest.values, 0, sizeof guest.values);
    guest.idCount = 0;
    guest.chara.mClear();
}

// Walks a table of fixed-size rows whose first two bytes are the id. The first match wins, and a
// table without rows counts as not found.
const uint8_t* FindRowById(const uint8_t* rows, uint32_t count, uint64_t rowSize, uint16_t id) {
    if (rows == nullptr) return nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* row = rows + i * rowSize;
        if (Zant::Core::ReadU16(row) == id) return row;
    }
    return nullptr;
}

// Adds a signed amount and holds the result between 0 and kMoneyCap. It returns -1 when cut off at
// 0, 1 when cut off at the cap and 0 otherwise. Both tests come before the addition, so a huge
// amount can't overflow the sum as long as the stored value is within the limits. With 100 stored,
// -150 leaves 0 and returns -1, while -100 also leaves 0 but returns 0.
int32_t AddHeld(int64_t* stored, int64_t amount) {
    if (amount < -*stored) {
        *stored = 0;
        return -1;
    }
    if (amount > kMoneyCap - *stored) {
        *stored = kMoneyCap;
        return 1;
    }
    *stored += amount;
    return 0;
}

// Replaces the stored value under the same limits and return codes as AddHeld.
int32_t SetHeld(int64_t* stored, int64_t amount) {
    if (amount < 0) {
        *stored = 0;
        return -1;
    }
    if (amount > kMoneyCap) {
        *stored = kMoneyCap;
        return 1;
    }
    *stored = amount;
    return 0;
}

}  // namespace

// Both hooks may stay null; the code here tests them before each call.
void (*g_AchievementHook)(int32_t number) = nullptr;
void (*g_MoneyTrophyHook)(int64_t money) = nullptr;

// ---------------------------------------------------------------- characters

int32_t stcGameWork::mFindRosterIndexById(int32_t number) const {
    // The second bound keeps a count above the capacity from running past the array. Tail guests
    // at the far end of the roster are not reached unless the count extends that far.
    for (int32_t i = 0; i < rosterCount && i < kRosterCapacity; ++i) {
        if (roster[i].charaNumber == number) return i;
    }
    return -1;
}

int32_t stcGameWork::mFindCharas2IndexByClass(uint16_t classId) const {
    for (int32_t i = 0; i < charas2Count && i < kCharas2Capacity; ++i) {
        if (charas2[i].classId == classId) return i;
    }
    return -1;
}

int32_t stcGameWork::mFindCharas2IndexByNumber(int32_t number) const {
    for (int32_t i = 0; i < charas2Count && i < kCharas2Capacity; ++i) {
        if (charas2[i].charaNumber == number) return i;
    }
    return -1;
}

// Returns a pointer into the roster itself, so changes through it are changes to the game work.
// The first member of the class wins.
stcCharaRecord* gFindRosterCharacterByClass(uint16_t classId) {
    stcGameWork& work = g_GameWork;
    for (int32_t i = 0; i < work.rosterCount && i < kRosterCapacity; ++i) {
        if (work.roster[i].classId == classId) return &work.roster[i];
    }
    return nullptr;
}

int32_t gGetLeaderClassId() {
    // Tested first, so flag 1380 wins over the other two: with 1380 and 1300 both set the result
    // is 20, not 40.
    if (Flag(1380)) return 20;
    if (Flag(1300) || Flag(1400)) return 40;
    return 10;
}

// Compares character numbers and not addresses, so a copy of a record is recognised too. Units not
// in use are passed over even if they hold the same number.
bool gIsCharaInEditedMap(const stcCharaRecord* record) {
    if (record == nullptr) return false;
    for (const stcEditedMap& map : g_GameWork.editedMaps) {
        for (const stcCharaRecord& unit : map.units) {
            if (unit.inUse != 0 && unit.charaNumber == record->charaNumber) return true;
        }
    }
    return false;
}

// Works like gIsCharaInEditedMap, by character number, but over the members of the pirate crews.
bool gIsCharaInPirateCrew(const stcCharaRecord* record) {
    if (record == nullptr) return false;
    for (const clsPirate& crew : g_GameWork.pirates) {
        for (const stcCharaRecord& member : crew.mMembers) {
            if (member.inUse != 0 && member.charaNumber == record->charaNumber) return true;
        }
    }
    return false;
}

bool gIsItemOwned(uint16_t itemId) {
    // Refused up front, so that a slot holding id 0 can't pass for an owned item.
    if (itemId == 0) return false;
    const stcGameWork& work = g_GameWork;
    if (ItemsHold(work.bag, kBagCapacity, itemId) || ItemsHold(work.warehouse, kWarehouseCapacity, itemId)) return true;
    for (int32_t i = 0; i < work.rosterCount && i < kRosterCapacity; ++i) {
        if (work.roster[i].inUse != 0 && HoldsItem(work.roster[i], itemId)) return true;
    }
    // Tail guests occupy the last slots of the roster array: a count of 3 means the last three. A
    // count above the capacity would start the loop below 0, which the test on i skips.
    const int32_t tail = work.tailGuestCount < 0 ? 0 : work.tailGuestCount;
    for (int32_t i = kRosterCapacity - tail; i < kRosterCapacity; ++i) {
        if (i >= 0 && work.roster[i].inUse != 0 && HoldsItem(work.roster[i], itemId)) return true;
    }
    for (int32_t i = 0; i < work.charas2Count && i < kCharas2Capacity; ++i) {
        if (work.charas2[i].inUse != 0 && HoldsItem(work.charas2[i], itemId)) return true;
    }
    // At most the first spare character is looked at, and its inUse is not consulted.
    for (int32_t i = 0; i < work.spareCharaCount && i < 1; ++i) {
        if (HoldsItem(work.spareChara[i], itemId)) return true;
    }
    return false;
}

bool gIsRosterIndex(int32_t index) { return index >= 0 && index < kRosterCapacity; }

// -------------------------------------------------------------- roster places

int32_t gGetRosterPlacesLeft() {
    const stcGameWork& work = g_GameWork;
    // Counted members fill the array from the front and tail guests from the back, with
    // reservedPlaces held free between them. If these add up to more than the capacity, the result
    // is 0 and not negative.
    const int32_t left = kRosterCapacity - work.rosterCount - work.tailGuestCount - work.reservedPlaces;
    return left > 0 ? left : 0;
}

bool stcGameWork::mHasRosterRoom(bool extra) const {
    // With extra set, the limit rises by one place, so a member can still be added when the roster
    // is otherwise exactly full.
    return rosterCount < kRosterCapacity - tailGuestCount - reservedPlaces + (extra ? 1 : 0);
}

bool stcGameWork::mHasRoomFor(int32_t n, int32_t extra) const {
    // The same limit as in mHasRosterRoom, for n members at once: with n = 1 and extra = 0 both
    // give the same answer.
    return extra - reservedPlaces - tailGuestCount + kRosterCapacity >= n + rosterCount;
}

// Works out from the game flags how many roster slots must stay free. Each of the five listed
// flags that is still off holds back one slot. With 1300 off that is the whole count, at most 5.
// With 1300 on, further slots are added: if the five flags and 1347 are on but 1321 and 1341 are
// off, the result is 1 + 2 = 3.
int32_t gCountReservedRosterSlots() {
    int32_t count = 0;
    for (int32_t flag : {2150, 2151, 2152, 2153, 2112}) {
        if (!Flag(flag)) ++count;
    }
    if (!Flag(1300)) return count;
    const stcGameWork& work = g_GameWork;
    // While 1347 is off, a tail guest of class 300 or 80 holds back a slot of its own once the
    // flag paired with its class is on.
    if (!Flag(1347)) {
        const int32_t tail = work.tailGuestCount < 0 ? 0 : work.tailGuestCount;
        for (int32_t i = kRosterCapacity - tail; i < kRosterCapacity; ++i) {
            if (i < 0) continue;
            const uint16_t classId = work.roster[i].classId;
            if (classId == 300 && Flag(1222)) ++count;
            if (classId == 80 && Flag(1151)) ++count;
        }
    }
    if (!Flag(1321)) count += 1;
    if (!Flag(1341)) count += 2;
    return count;
}

// Starts from the available seats of the current floor, not from the roster array as
// gGetRosterPlacesLeft does. With 40 available seats, a capacity of at least 40, 2 reserved
// places, 5 slots held back by flags and 10 members, the result is 40 - 2 - 5 - 10 = 23.
int32_t gGetFreeRosterSlots(const stcGameWork* work) {
    int32_t first = 0;
    int32_t end = 0;
    FloorSeatRange(*work, &first, &end);
    int32_t places = 0;
    for (int32_t i = first; i < end; ++i) {
        if (work->seats[i].mIsAvailable()) ++places;
    }
    // More seats than roster slots don't help, so the smaller of the two is the limit.
    const int32_t limit = places < kRosterCapacity ? places : kRosterCapacity;
    const int32_t free = limit - work->reservedPlaces - gCountReservedRosterSlots();
    const int32_t result = free - work->rosterCount;
    return result > 0 ? result : 0;
}

// ------------------------------------------------------------------- guests

bool stcGameWork::mAddGuest(const stcCharaRecord* record) {
    // The test for a negative count protects the index on the next line.
    if (record == nullptr || !mHasGuestRoom() || guestCount < 0) return false;
    stcGuestRecord& guest = guests[guestCount];
    guest.chara = *record;
    guest.key = 100;
    // The slot starts without noted ids, so counts from an earlier guest can't affect
    // mTestNegotiation.
    std::memset(guest.ids, 0, sizeof guest.ids);
    std::memset(guest.values, 0, sizeof guest.values);
    guest.idCount = 0;
    // Changes the guest's copy; the record passed in keeps its own value.
    guest.chara.hp = 1;
    ++guestCount;
    return true;
}

void stcGameWork::mRemoveGuest(const stcGuestRecord* guest) {
    if (guest == nullptr) return;
    const uint16_t key = guest->key;
    const int32_t count = guestCount < kGuestCapacity ? guestCount : kGuestCapacity;
    int32_t found = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (guests[i].key == key) {
            found = i;
            break;
        }
    }
    if (found < 0) return;
    // Closes the gap and keeps the order: with 4 guests and the second removed, the third and
    // fourth move down one slot and the last slot is cleared. Pointers to guests from the gap
    // onwards then refer to a different guest or to a cleared slot.
    for (int32_t i = found; i + 1 < count; ++i) guests[i] = guests[i + 1];
    ClearGuest(guests[count - 1]);
    guestCount = static_cast<int16_t>(count - 1);
}

void stcGameWork::mClearGuests() {
    // Clears the whole array, including slots beyond the count.
    for (stcGuestRecord& guest : guests) ClearGuest(guest);
    guestCount = 0;
}

// Counts how often each id was noted, as parallel entries in ids and values. A known id goes up by
// one and stops at 255; a new one is appended with 1. When the table is full, new ids are dropped
// while known ones still count. mTestNegotiation reads these counts.
void stcGuestRecord::mNoteId(uint16_t id) {
    const int32_t count = idCount < kGuestIdCapacity ? idCount : kGuestIdCapacity;
    for (int32_t i = 0; i < count; ++i) {
        if (ids[i] == id) {
            if (values[i] < 255) ++values[i];
            return;
        }
    }
    if (count >= kGuestIdCapacity) return;
    ids[count] = id;
    values[count] = 1;
    idCount = static_cast<uint8_t>(count + 1);
}

// Returns 0, 1 or 2 for the negotiation row with this id, and 0 if there is no such row. For an id
// noted before, a positive row byte 204 is the number of notes needed: with 3 there, two notes
// give 0 and three give 2. In that case the SP share is not looked at. Otherwise the share decides
// between 0 and 1.
int32_t stcGuestRecord::mTestNegotiation(uint16_t id) const {
    const uint8_t* row = FindRowById(reinterpret_cast<const uint8_t*>(g_TortureNegotiationData.mRows),
                                     g_TortureNegotiationData.mCount, stcTortureNegotiationData::kRowSize, id);
    if (row == nullptr) return 0;
    const int32_t count = idCount < kGuestIdCapacity ? idCount : kGuestIdCapacity;
    for (int32_t i = 0; i < count; ++i) {
        if (ids[i] == id && row[204] > 0) return values[i] < row[204] ? 0 : 2;
    }
    // A character without SP points (maximum 0) has no percentage to offer.
    const int64_t maximum = chara.stat[1];
    int64_t percent = maximum > 0 ? chara.sp * 100 / maximum : 0;
    // The division rounds down, so 1 of 300 would come out as 0. Raising it to 1 lets a small
    // remainder still exceed a row[202] of 0.
    if (percent == 0 && chara.sp > 0 && maximum > 0) percent = 1;
    // The share must be strictly greater: 50 percent against a row value of 50 gives 0.
    return row[202] < percent ? 1 : 0;
}

// ---------------------------------------------------------- listed items

stcItemSlot536* gGetListedItemEntry(stcListedItemList* list, int32_t i) { return &list->listedItems[i]; }

stcItemSlot536* gFindListedItemOfMap(stcListedItemList* list, const stcMapRecord* mapRecord) {
    if (list == nullptr || mapRecord == nullptr) return nullptr;
    // The stored count is held to the capacity before it bounds the loop, as in the other searches
    // of this list.
    const int32_t count = list->listedItemCount < kListedItemCapacity ? list->listedItemCount : kListedItemCapacity;
    for (int32_t i = 0; i < count; ++i) {
        if (list->listedItems[i].mapId == mapRecord->mapId) return &list->listedItems[i];
    }
    return nullptr;
}

// Counts the list's entries whose map has an active record in the area and a value48 other than 0.
// The area counts from 0 while map ids count from 1, so area 2 takes maps 300 to 399. Flag 1 takes
// records whose value56 lies in 5301 to 5599, flag 0 takes the others, and other flags give 0.
int32_t gCountListedItemsOfArea(const stcListedItemList* list, int32_t area, int32_t flag) {
    if (list == nullptr || (flag != 0 && flag != 1)) return 0;
    const int32_t count = list->listedItemCount < kListedItemCapacity ? list->listedItemCount : kListedItemCapacity;
    int32_t result = 0;
    for (int32_t i = 0; i < count; ++i) {
        const stcMapRecord* record = gFindActiveMapRecord(list->listedItems[i].mapId);
        if (record == nullptr || AreaOf(*record) != area + 1) continue;
        if (InExcludedValues(record->value56) != (flag == 1)) continue;
        if (record->value48 != 0) ++result;
    }
    return result;
}

bool gHasListedEntry(const stcListedItemList* list, const stcListedObject* object) {
    if (list == nullptr || object == nullptr) return false;
    const int32_t count = list->listedItemCount < kListedItemCapacity ? list->listedItemCount : kListedItemCapacity;
    for (int32_t i = 0; i < count; ++i) {
        const stcItemSlot536& entry = list->listedItems[i];
        if (entry.value0 != object->kind) continue;
        // Kind 0 is compared by the item's id, the other kinds by value4.
        if (object->kind == 0 ? entry.item.itemId == object->value : entry.value4 == object->value) return true;
    }
    return false;
}

bool gListHasRoom(const stcListedItemList* list) { return list->listedItemCount < kListedItemCapacity; }

// Appends an entry that is described by two values instead of an item. Returns false, with list
// and flags unchanged, when the list is null or full.
bool gPushListedEntry(stcListedItemList* list, uint16_t mapId, uint32_t value0, uint32_t value4,
                      uint16_t flagOnRemove, uint16_t heldFlag) {
    if (list == nullptr || !gListHasRoom(list)) return false;
    stcItemSlot536& entry = list->listedItems[list->listedItemCount];
    entry.mClear();
    entry.mapId = mapId;
    entry.value0 = value0;
    entry.value4 = value4;
    entry.flagOnRemove = flagOnRemove;
    entry.heldFlag = heldFlag;
    // The flag stays on while the entry is listed; gRemoveListedEntry turns it off again.
    // flagOnRemove is only stored at this point.
    if (heldFlag != 0) gPutGameFlag(heldFlag, 1);
    ++list->listedItemCount;
    return true;
}

bool gPushListedItem(stcListedItemList* list, uint16_t mapId, const stcItemWork* item, uint16_t flagOnRemove,
                     uint16_t heldFlag) {
    if (list == nullptr || item == nullptr || !gListHasRoom(list)) return false;
    stcItemSlot536& entry = list->listedItems[list->listedItemCount];
    // Clearing first resets the fields not set below, such as value0 and value4, in a slot that
    // may have been used before.
    entry.mClear();
    entry.mapId = mapId;
    entry.item = *item;
    entry.flagOnRemove = flagOnRemove;
    entry.heldFlag = heldFlag;
    if (heldFlag != 0) gPutGameFlag(heldFlag, 1);
    ++list->listedItemCount;
    return true;
}

namespace {
// Moves the later entries down one place, so the order stays and indices above i drop by one. It
// needs i to be inside the list, which both callers check, and leaves the game flags alone.
void RemoveEntry(stcListedItemList* list, int32_t i) {
    const int32_t count = list->listedItemCount < kListedItemCapacity ? list->listedItemCount : kListedItemCapacity;
    for (int32_t k = i; k + 1 < count; ++k) list->listedItems[k] = list->listedItems[k + 1];
    list->listedItems[count - 1].mClear();
    list->listedItemCount = static_cast<uint8_t>(count - 1);
}
}  // namespace

void gRemoveListedEntry(stcListedItemList* list, int32_t i, bool setFlag) {
    if (list == nullptr || i < 0 || i >= list->listedItemCount || i >= kListedItemCapacity) return;
    // This is a reference into the list, so both flags must be handled before RemoveEntry, which
    // moves the next entry into this slot.
    const stcItemSlot536& entry = list->listedItems[i];
    if (entry.heldFlag != 0) gPutGameFlag(entry.heldFlag, 0);
    if (setFlag && entry.flagOnRemove != 0) gPutGameFlag(entry.flagOnRemove, 1);
    RemoveEntry(list, i);
}

// Removes an entry without touching its flags, unlike gRemoveListedEntry. It returns -1 after a
// removal and the unchanged count when i is out of range.
int32_t gDropListedEntry(stcListedItemList* list, int32_t i) {
    if (i < 0 || i >= list->listedItemCount || i >= kListedItemCapacity) return list->listedItemCount;
    RemoveEntry(list, i);
    return -1;
}

// Empties every slot but leaves the game flags named by the entries as they are.
void gClearListedItems(stcListedItemList* list) {
    list->listedItemCount = 0;
    for (stcItemSlot536& entry : list->listedItems) entry.mClear();
}

// ------------------------------------------------------------- map records

stcMapRecord* gFindMapRecord(uint16_t mapId) {
    // Id 0 stands for no map here, so a record holding 0 can't be found by it.
    if (mapId == 0) return nullptr;
    for (int32_t i = 0; i < kSearchedMapRecordCount; ++i) {
        if (g_GameWork.mapRecords[i].mapId == mapId) return &g_GameWork.mapRecords[i];
    }
    return nullptr;
}

stcMapRecord* gFindActiveMapRecord(uint16_t mapId) {
    if (mapId == 0) return nullptr;
    for (int32_t i = 0; i < kSearchedMapRecordCount; ++i) {
        stcMapRecord& record = g_GameWork.mapRecords[i];
        // Inactive records are passed over, so if two records share a map id the active one is
        // found. gFindMapRecord would return whichever comes first.
        if (record.active != 0 && record.mapId == mapId) return &record;
    }
    return nullptr;
}

// Follows the seat to its row, the row to a map id and the id to a map record. If a step finds
// nothing, the result is 0, the same as for a record whose value48 is 0.
int32_t gGetMapRecordValueOfSeat(const stcPlacedSeat* seat) {
    if (seat == nullptr || seat->seatType == 0) return 0;
    const uint16_t mapId = gGetSeatMapId(seat);
    const stcMapRecord* record = gFindMapRecord(mapId);
    return record == nullptr ? 0 : record->value48;
}

void stcGameWork::mSelectMap(int32_t i) {
    if (i < 0 || i >= kMapRecordCount) return;
    currentMapIndex = static_cast<int16_t>(i);
    // Every way onto a map (the dungeon list, a script's map change, a
    // squad's stage, the hall, the base) makes it the current one: from
    // then on it counts as reached.
    mapRecords[i].reached = 1;
    // The copy is made after reached is set, so currentMap carries it too. From here on the two
    // are separate, and a change to one does not show in the other.
    std::memcpy(&currentMap, &mapRecords[i], sizeof currentMap);
}

void stcGameWork::mSelectMapRecord(const stcMapRecord* record) {
    for (int32_t i = 0; i < kSearchedMapRecordCount; ++i) {
        // Compared by address, so the pointer must point into mapRecords; a copy such as
        // currentMap selects nothing.
        if (&mapRecords[i] == record) {
            mSelectMap(i);
            return;
        }
    }
}

// ------------------------------------------------------------------- seats

int32_t stcPlacedSeat::mGetPackedPosition() const {
    // Puts half of z in the upper 16 bits and half of x in the lower 16: x = 6 and z = 10 give 5 *
    // 65536 + 3 = 327683. The cast to uint16_t keeps the sign bits of a negative x out of the
    // upper half.
    return static_cast<int32_t>(static_cast<uint32_t>(z / 2) << 16 | static_cast<uint16_t>(x / 2));
}

int32_t gGetSeatRowPackedPosition(const uint8_t* row) {
    // Bytes 13 and 14 are signed and are the ones gInitPlacedSeat copies into x and z, so a row
    // and the seat made from it pack to the same number.
    const int32_t x = static_cast<int8_t>(row[13]);
    const int32_t z = static_cast<int8_t>(row[14]);
    return static_cast<int32_t>(static_cast<uint32_t>(z / 2) << 16 | static_cast<uint16_t>(x / 2));
}

const uint8_t* gFindSeatRow(uint16_t seatType) {
    return FindRowById(reinterpret_cast<const uint8_t*>(g_SeatDat.mRows), g_SeatDat.mCount, stcSeatDat::kRowSize,
                       seatType);
}

uint16_t gGetSeatMapId(const stcPlacedSeat* seat) {
    if (seat == nullptr || seat->seatType == 0) return 0;
    const uint8_t* row = gFindSeatRow(seat->seatType);
    // The row holds the map id at byte 116, right after the name field. A seat type without a row
    // gives 0, which gFindMapRecord treats as no map.
    return row == nullptr ? 0 : Zant::Core::ReadU16(row + 116);
}

stcPlacedSeat* gFindSeatAt(int32_t x, int32_t z) {
    const int32_t index = gFindSeatIndexAt(x, z);
    return index < 0 ? nullptr : &g_GameWork.seats[index];
}

// Takes halved coordinates: a seat stored with x = 6 or 7 is found at x = 3. The search covers the
// current floor, but the index returned counts from the start of the whole seat array.
int32_t gFindSeatIndexAt(int32_t x, int32_t z) {
    int32_t first = 0;
    int32_t end = 0;
    FloorSeatRange(g_GameWork, &first, &end);
    for (int32_t i = first; i < end; ++i) {
        const stcPlacedSeat& seat = g_GameWork.seats[i];
        if (seat.x / 2 == x && seat.z / 2 == z) return i;
    }
    return -1;
}

stcCharaRecord* stcGameWork::mFindCharacterOnSeatType(uint16_t type) {
    for (int32_t i = 0; i < rosterCount && i < kRosterCapacity; ++i) {
        const int32_t seat = roster[i].mGetSeatIndex();
        // A negative seat index means the member has no seat, and must not be used as an array
        // index.
        if (seat >= 0 && seats[seat].seatType == type) return &roster[i];
    }
    return nullptr;
}

stcCharaRecord* stcGameWork::mFindCharacterOnSeat(int32_t seat) {
    for (int32_t i = 0; i < rosterCount && i < kRosterCapacity; ++i) {
        // Without the test on seat, a negative argument could match a member who has no seat.
        if (seat >= 0 && roster[i].mGetSeatIndex() == seat) return &roster[i];
    }
    return nullptr;
}

void stcGameWork::mSetNewGameSeats() {
    // The first floor range is seats 0 to 75, which FloorSeatRange then hands to the seat
    // searches.
    floorSeatCount = 76;
    floorFirstSeat = 0;
    reservedPlaces = 0;
}

void gInitPlacedSeat(stcPlacedSeat* seat, const uint8_t* row) {
    constexpr size_t kNameAt = 20;
    // The name field runs from byte 20 up to the map id at byte 116, so its 96 bytes are the limit
    // for reading from the row.
    constexpr size_t kNameField = 116 - kNameAt;
    constexpr size_t kMaxName = 62;
    // The seat starts out not taken, whatever it held before.
    seat->taken = 0;
    gCopyText(seat->name, sizeof seat->name, reinterpret_cast<const char*>(row + kNameAt), kMaxName, kNameField);
    seat->seatType = Zant::Core::ReadU16(row);
    seat->value68 = Zant::Core::ReadU16(row + 4);
    seat->value70 = row[6];
    seat->value72 = Zant::Core::ReadU16(row + 8);
    seat->cellCount = row[15];
    for (int32_t k = 0; k < 4; ++k) seat->cells[k] = row[16 + k];
    // Read as signed bytes: 0xFF becomes -1, not 255.
    seat->x = static_cast<int8_t>(row[13]);
    seat->z = static_cast<int8_t>(row[14]);
    seat->value88 = Zant::Core::ReadU16(row + 2);
    seat->value90 = Zant::Core::ReadU16(row + 10);
    seat->value92 = static_cast<int8_t>(row[12]);
    seat->flag94 = 0;
    seat->flag95 = 0;
    seat->flag96 = 0;
    seat->bytes97[0] = 0;
}

// ---------------------------------------------------------- money, points

int32_t stcGameWork::mAddMoney(int64_t amount) {
    const int32_t result = AddHeld(&money, amount);
    // Called after the addition, with the resulting total and not the amount, even if the total
    // was cut off at a limit.
    if (g_MoneyTrophyHook != nullptr) g_MoneyTrophyHook(money);
    return result;
}

// Does not call the money hook, unlike mAddMoney.
int32_t stcGameWork::mSetMoney(int64_t amount) { return SetHeld(&money, amount); }

// Points share the limits and return codes of money, including kMoneyCap.
int32_t stcGameWork::mAddPoints(int64_t amount) { return AddHeld(&editPoints, amount); }

void gCheckTrophyBaseObjects() {
    for (int32_t i = 0; i < 400; ++i) {
        const stcMapRecord& record = g_GameWork.mapRecords[i];
        // One active record in this id range with value48 still 0 is enough to stop. Inactive
        // records don't hold the achievement back.
        if (record.active != 0 && record.mapId >= 5301 && record.mapId <= 5599 && record.value48 == 0) return;
    }
    // Nothing here remembers an earlier report, so each call that gets this far calls the hook
    // again.
    if (g_AchievementHook != nullptr) g_AchievementHook(6);
}
