/*
 * Owns the one global record of the running game and the operations that act on it as a whole:
 * copying, clearing, loading from a raw byte image, options, the play clock and small counters. An
 * image is copied over the record byte for byte and then goes through a check that forces counts
 * and indices back into range, so that later loops and lookups can index by them. Options are
 * spread over three stores, chosen by option number. The four-channel fades stand apart from the
 * record: a start function fills in the target and step, and a step function must then run once
 * per frame.
 */
#include "game/rt560e/game/game/game_work.h"

#include <algorithm>

#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_work_tallies.h"

// Expands the field list into one compile-time check per field: each must sit at the byte offset
// the list gives. gLoadGameWorkImage copies raw bytes over the record, so a field that moved would
// read another field's data.
#define ZANT_GAME_WORK_CHECK(offset, type, name, dims) static_assert(offsetof(stcGameWork, name) == (offset), #name);
#define ZANT_GAME_WORK_CHECK_PAD(offset, size) static_assert(offsetof(stcGameWork, mPad##offset) == (offset));
ZANT_GAME_WORK_FIELDS(ZANT_GAME_WORK_CHECK, ZANT_GAME_WORK_CHECK_PAD)

stcGameWork g_GameWork;
// Both pointers lead into g_GameWork itself. Loading overwrites that record in place, so they stay
// valid and show the new contents at once.
stcItemWork* const g_Bag = g_GameWork.bag;
stcItemWork* const g_Warehouse = g_GameWork.warehouse;

// ------------------------------------------------------------ copy operators

stcGuestRecord& stcGuestRecord::operator=(const stcGuestRecord& other) {
    if (this == &other) return *this;
    // Copied member by member, here and in the operators below: a field added to a record has to
    // be added to its operator too, or an assignment leaves the old value in place.
    key = other.key;
    gCopyMember(ids, other.ids);
    gCopyMember(values, other.values);
    idCount = other.idCount;
    chara = other.chara;
    return *this;
}

stcItemSlot536& stcItemSlot536::operator=(const stcItemSlot536& other) {
    if (this == &other) return *this;
    value0 = other.value0;
    value4 = other.value4;
    mapId = other.mapId;
    item = other.item;
    flagOnRemove = other.flagOnRemove;
    heldFlag = other.heldFlag;
    word532 = other.word532;
    return *this;
}

// The fill comes first because it wipes everything, including what item.mClear and the last line
// set. An empty slot therefore has -1 in word532, not 0, and zero bytes alone do not make one.
void stcItemSlot536::mClear() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    item.mClear();
    word532 = -1;
}

stcListedItemList& stcListedItemList::operator=(const stcListedItemList& other) {
    if (this == &other) return *this;
    listedItemCount = other.listedItemCount;
    // The array goes over whole, whatever the count, so entries behind listedItemCount are
    // replaced as well.
    gCopyMember(listedItems, other.listedItems);
    return *this;
}

stcEditedMap& stcEditedMap::operator=(const stcEditedMap& other) {
    if (this == &other) return *this;
    // The field list drives this copy, so a field added to the list is picked up here without a
    // change.
    ZANT_EDITED_MAP_FIELDS(ZANT_RECORD_COPY_FIELD, ZANT_RECORD_SKIP_PAD)
    return *this;
}

// Zeroes the slot, then sets the four fields whose cleared state is not zero. The order matters,
// as the fill would wipe them.
void stcEditedMap::mClearSlot() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    bgm = 56;
    leader = 255;
    deployLimit = 10;
    textureId = 358;
}

// Unlike mReset, assignment also takes over mTableSlot from the other crew. Code that copies a
// crew into another slot and needs the target's own value must save it first.
clsPirate& clsPirate::operator=(const clsPirate& other) {
    if (this == &other) return *this;
    gCopyMember(mTableSlot, other.mTableSlot);
    gCopyMember(mMembers, other.mMembers);
    gCopyMember(mMemberX, other.mMemberX);
    gCopyMember(mMemberY, other.mMemberY);
    gCopyMember(mMemberZ, other.mMemberZ);
    gCopyMember(mMemberDir, other.mMemberDir);
    gCopyMember(mMemberMark, other.mMemberMark);
    gCopyMember(mPad153863, other.mPad153863);
    mKind = other.mKind;
    mMemberCount = other.mMemberCount;
    mBgm = other.mBgm;
    mCrewSide = other.mCrewSide;
    gCopyMember(mPad153869, other.mPad153869);
    gCopyMember(mPartIds, other.mPartIds);
    gCopyMember(mPad153882, other.mPad153882);
    gCopyMember(mPartValueA, other.mPartValueA);
    gCopyMember(mPartValueB, other.mPartValueB);
    gCopyMember(mPartValueC, other.mPartValueC);
    gCopyMember(mShipValues, other.mShipValues);
    gCopyMember(mName, other.mName);
    mCaptainBefore = other.mCaptainBefore;
    mCaptainIndex = other.mCaptainIndex;
    mCaptainAfter = other.mCaptainAfter;
    gCopyMember(mMemberBytes, other.mMemberBytes);
    gCopyMember(mEditorData0, other.mEditorData0);
    mStartHeight = other.mStartHeight;
    mEditorValue = other.mEditorValue;
    gCopyMember(mProfileTexts, other.mProfileTexts);
    mStartColumn = other.mStartColumn;
    mStartRow = other.mStartRow;
    mCrewCapacity = other.mCrewCapacity;
    mTurnValue = other.mTurnValue;
    mPartChangeTurn = other.mPartChangeTurn;
    mPartTotal = other.mPartTotal;
    gCopyMember(mPad154481, other.mPad154481);
    gCopyMember(mCrewSkills, other.mCrewSkills);
    mProfileNumber = other.mProfileNumber;
    mProfileSpare = other.mProfileSpare;
    mLocation = other.mLocation;
    mFavouriteFood = other.mFavouriteFood;
    mHobby = other.mHobby;
    gCopyMember(mEditorWords, other.mEditorWords);
    mResetValue = other.mResetValue;
    mShipValueByte = other.mShipValueByte;
    gCopyMember(mEditorBytes, other.mEditorBytes);
    gCopyMember(mPad154898, other.mPad154898);
    gCopyMember(mLayout, other.mLayout);
    mLayoutCount = other.mLayoutCount;
    gCopyMember(mLayoutTail, other.mLayoutTail);
    return *this;
}

// Clears the crew but keeps mTableSlot, which is set aside on the stack while the whole object is
// zeroed. The fill is raw, so the class must not gain virtual functions or members that own
// memory.
void clsPirate::mReset() {
    uint8_t slot[sizeof mTableSlot];
    std::memcpy(slot, mTableSlot, sizeof slot);
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    std::memcpy(mTableSlot, slot, sizeof slot);
    mProfileNumber = 20;
    mHobby = 0;
    mBgm = 13;
}

stcGameWorkEntry152& stcGameWorkEntry152::operator=(const stcGameWorkEntry152& other) {
    if (this == &other) return *this;
    value0 = other.value0;
    gCopyMember(bytes8, other.bytes8);
    text = other.text;
    gCopyMember(bytes72, other.bytes72);
    value136 = other.value136;
    value140 = other.value140;
    value144 = other.value144;
    return *this;
}

stcGameWork& stcGameWork::operator=(const stcGameWork& other) {
    if (this == &other) return *this;
    // Uses the same field list as the offset checks at the top, so layout and copying cannot drift
    // apart.
    ZANT_GAME_WORK_FIELDS(ZANT_RECORD_COPY_FIELD, ZANT_RECORD_SKIP_PAD)
    return *this;
}

stcPartySnapshot::stcPartySnapshot()
    : mItemCounts{},
      mWorkValue(0),
      mMoney(0),
      mBaseReserve(0),
      mShipParts{},
      mShipPartCount(0),
      mWorkBlockB{},
      mWorkBlockC{},
      mWorkBlockD{},
      mWorkBlockE{},
      mRosterCount(0),
      mChoiceCursor(0),
      mChoiceCursor2(0),
      mChoiceState(0),
      mChoiceShown(0) {
    // Empties the list through its count; the entries are not touched here, so readers have to go
    // by the count.
    mObtainedList.listedItemCount = 0;
}

// The snapshot is built on the first call and lives until the program ends. Every caller gets the
// same object and must not free it.
stcPartySnapshot* gGetPartySnapshot() {
    static stcPartySnapshot snapshot;
    return &snapshot;
}

// ------------------------------------------------------------- load check

namespace {

// Replaces an out-of-range value with the fallback, where Clamp moves it to the nearest bound:
// with bounds 0 to 3 and fallback 0, a 7 becomes 0 here but 3 in Clamp. The bounds are 64-bit so
// that narrower signed and unsigned fields compare correctly. T is deduced from both the value and
// the fallback, which is why callers cast the literal to the field's type. Each change counts as
// one repair.
template <class T>
void Hold(T& value, int64_t low, int64_t high, T fallback, stcImageRepairs& repairs) {
    if (value < low || value > high) {
        value = fallback;
        ++repairs.mCount;
    }
}

// A count beyond its array is held to the array's end.
template <class T>
void Clamp(T& value, int64_t low, int64_t high, stcImageRepairs& repairs) {
    if (value < low) {
        value = static_cast<T>(low);
        ++repairs.mCount;
    } else if (value > high) {
        value = static_cast<T>(high);
        ++repairs.mCount;
    }
}

void CheckItem(stcItemWork& item, stcImageRepairs& repairs) {
    Clamp(item.habitSlots, 0, kItemHabitCount, repairs);
}

// Holds one character record to its arrays' capacities. The check does not ask whether the record
// is in use, so unused entries can add to the repair count too. firstSeat must already be in
// range, since the seat test below adds to it.
void CheckChara(stcCharaRecord& record, int32_t firstSeat, stcImageRepairs& repairs) {
    for (stcItemWork& item : record.equip) CheckItem(item, repairs);
    for (stcItemWork& item : record.savedEquip) CheckItem(item, repairs);
    Clamp(record.magicCount, 0, kMagicCapacity, repairs);
    Clamp(record.forgottenCount, 0, kForgottenCapacity, repairs);
    Clamp(record.pairCount, 0, kPairCapacity, repairs);
    Clamp(record.equippedPassiveCount, 0, kEquippedPassiveCapacity, repairs);
    Clamp(record.equippedPassiveSlots, 0, kEquippedPassiveCapacity, repairs);
    Clamp(record.learnedPassiveCount, 0, kLearnedPassiveCapacity, repairs);
    Clamp(record.classMagicCount, 0, kClassMagicCapacity, repairs);
    Clamp(record.classMagicSlots, 0, kClassMagicCapacity, repairs);
    Clamp(record.classMagicSlotsBase, 0, kClassMagicCapacity, repairs);
    Clamp(record.extraMagicCount, 0, kExtraMagicCapacity, repairs);
    Clamp(record.merge.memberCount, 0, kMergeMemberCapacity, repairs);
    // Members and link partners are roster indices, or -1. A bad one becomes -1 and not the
    // nearest valid index, which would point at some other character.
    for (int16_t& member : record.merge.member) Hold(member, -1, kRosterCapacity - 1, static_cast<int16_t>(-1), repairs);
    for (int16_t& partner : record.linkPartner) Hold(partner, -1, kRosterCapacity - 1, static_cast<int16_t>(-1), repairs);
    // seatIndex counts from the floor's first seat, so the sum is what must lie within the seat
    // table: with firstSeat 100, a seatIndex of 5 means seat 105. The value -1 is left out of the
    // test because it is the resting value, not an offset.
    if (record.seatIndex != -1) {
        const int32_t absolute = firstSeat + record.seatIndex;
        if (absolute < 0 || absolute >= kSeatCount) {
            record.seatIndex = -1;
            ++repairs.mCount;
        }
    }
    // The row can be judged only once the character table is loaded; until then it is left as it
    // is. Row 0 is a valid replacement because the count is above zero.
    if (g_CharacterDat.mRows != nullptr && g_CharacterDat.mCount > 0 && record.classRow >= g_CharacterDat.mCount) {
        record.classRow = 0;
        ++repairs.mCount;
    }
}

// The base layout: counts held to their lists, rotations to 0-3, anchors
// to the grid, members and leaders to the roster (or 255 for none).
void CheckLayout(stcBaseLayout& layout, stcImageRepairs& repairs) {
    constexpr int64_t kGridLast = 31;
    Clamp(layout.pieceCount, 0, kLayoutPieceCapacity, repairs);
    Clamp(layout.groupCount, 0, kLayoutGroupCapacity, repairs);
    // Members are unsigned bytes, so only the upper end needs a test. kNoLayoutMember lies outside
    // the roster range on purpose and has to be let through.
    auto holdMember = [&repairs](uint8_t& member) {
        if (member >= kRosterCapacity && member != kNoLayoutMember) {
            member = kNoLayoutMember;
            ++repairs.mCount;
        }
    };
    for (stcLayoutPiece& piece : layout.pieces) {
        Hold(piece.rotation, 0, 3, 0, repairs);
        Hold(piece.anchor.x, 0, kGridLast, static_cast<int16_t>(0), repairs);
        Hold(piece.anchor.y, 0, kGridLast, static_cast<int16_t>(0), repairs);
    }
    for (stcLayoutGroup& group : layout.groups) {
        Clamp(group.cellCount, 0, kLayoutCellCapacity, repairs);
        Clamp(group.markCount, 0, kLayoutCellCapacity, repairs);
        Clamp(group.capacity, 0, kLayoutMemberCapacity, repairs);
        // Bounded by the group's own capacity, which the line before has just held to the array.
        // Swapping the two would test against an unchecked limit.
        Clamp(group.memberCount, 0, group.capacity, repairs);
        Hold(group.rotation, 0, 3, static_cast<uint8_t>(0), repairs);
        Hold(group.anchor.x, 0, kGridLast, static_cast<int16_t>(0), repairs);
        Hold(group.anchor.y, 0, kGridLast, static_cast<int16_t>(0), repairs);
        for (uint8_t& member : group.members) holdMember(member);
        holdMember(group.leader);
    }
}

// The bag and the warehouse may have holes: their count is the number of
// entries that hold an item, as insertion and removal keep it.
uint16_t CountItems(const stcItemWork* items, int32_t capacity) {
    int32_t count = 0;
    for (int32_t i = 0; i < capacity; ++i) count += items[i].itemId != 0;
    return static_cast<uint16_t>(count);
}

// Brings a stored count in line with the real one; a difference of any size is one repair.
void Recount(uint16_t& stored, uint16_t counted, stcImageRepairs& repairs) {
    if (stored != counted) {
        stored = counted;
        ++repairs.mCount;
    }
}

}  // namespace

// Repairs the record in place and never rejects it. The totals are gathered locally and written
// out at the end, if the caller passed somewhere to put them.
void gCheckGameWork(stcGameWork* work, stcImageRepairs* repairsOut) {
    stcImageRepairs repairs;
    stcGameWork& w = *work;
    Clamp(w.rosterCount, 0, kRosterCapacity, repairs);
    // Tail guests share the roster's capacity, so their limit is what rosterCount leaves over.
    // That is why rosterCount is clamped first.
    Clamp(w.tailGuestCount, 0, kRosterCapacity - w.rosterCount, repairs);
    Clamp(w.guestCount, 0, kGuestCapacity, repairs);
    Clamp(w.listedItemList.listedItemCount, 0, kListedItemCapacity, repairs);
    Clamp(w.charas2Count, 0, kCharas2Capacity, repairs);
    Clamp(w.floorFirstSeat, 0, kSeatCount - 1, repairs);
    // The floor's seats must end within the seat table. With floorFirstSeat at kSeatCount - 1, for
    // example, at most one seat remains.
    Clamp(w.floorSeatCount, 0, kSeatCount - w.floorFirstSeat, repairs);
    Clamp(w.shipPartCount, 0, kShipPartCapacity, repairs);
    Clamp(w.g_UnlockedClassCount, 0, kUnlockedClassCapacity, repairs);
    Clamp(w.currentMapIndex, 0, kMapRecordCount - 1, repairs);
    Clamp(w.spareCharaCount, 0, 1, repairs);
    Clamp(w.itemOfferCount, 0, kItemOfferCapacity, repairs);
    Clamp(w.habitOfferCount, 0, kItemOfferCapacity, repairs);
    Clamp(w.money, 0, kMoneyCap, repairs);
    Clamp(w.editPoints, 0, kMoneyCap, repairs);
    // Counted from the entries themselves, since a stored count within range could still be wrong.
    // The item checks further down change only habitSlots, so they cannot upset these counts.
    Recount(w.g_ItemListCounts[0], CountItems(w.bag, kBagCapacity), repairs);
    Recount(w.g_ItemListCounts[1], CountItems(w.warehouse, kWarehouseCapacity), repairs);

    // Read after floorFirstSeat was clamped; every character check below relies on it. The loops
    // cover whole arrays, not just the entries in use, so that a count raised later does not bring
    // an unchecked record into play.
    const int32_t firstSeat = w.floorFirstSeat;
    for (stcCharaRecord& record : w.roster) CheckChara(record, firstSeat, repairs);
    for (stcGuestRecord& guest : w.guests) {
        Clamp(guest.idCount, 0, kGuestIdCapacity, repairs);
        CheckChara(guest.chara, firstSeat, repairs);
    }
    for (stcItemSlot536& entry : w.listedItemList.listedItems) CheckItem(entry.item, repairs);
    CheckItem(w.g_ItemWorldItem, repairs);
    for (stcItemWork& item : w.bag) CheckItem(item, repairs);
    for (stcItemWork& item : w.warehouse) CheckItem(item, repairs);
    for (stcItemWork& item : w.g_ItemOffers) CheckItem(item, repairs);
    for (stcCharaRecord& record : w.charas2) CheckChara(record, firstSeat, repairs);
    for (stcItemSet& set : w.itemSets) {
        for (stcItemWork& item : set.items) CheckItem(item, repairs);
    }
    for (stcItemWork& item : w.items64) CheckItem(item, repairs);
    for (clsPirate& crew : w.pirates) {
        for (stcCharaRecord& record : crew.mMembers) CheckChara(record, firstSeat, repairs);
    }
    for (stcEditedMap& map : w.editedMaps) {
        for (stcCharaRecord& record : map.units) CheckChara(record, firstSeat, repairs);
    }
    CheckChara(w.fieldChara1, firstSeat, repairs);
    CheckChara(w.fieldChara2, firstSeat, repairs);
    CheckChara(w.fieldChara3, firstSeat, repairs);
    CheckChara(w.spareChara[0], firstSeat, repairs);
    CheckLayout(w.baseLayout, repairs);
    if (repairsOut != nullptr) *repairsOut = repairs;
}

// Loads only an image of exactly kGameWorkSize bytes. On a null image or another size it returns
// false and leaves both g_GameWork and *repairs as they were, so the caller must look at the
// result before the repairs.
bool gLoadGameWorkImage(const uint8_t* image, uint64_t size, stcImageRepairs* repairs) {
    if (image == nullptr || size != kGameWorkSize) return false;
    std::memcpy(static_cast<void*>(&g_GameWork), image, kGameWorkSize);
    gCheckGameWork(&g_GameWork, repairs);
    return true;
}

// A view of the live record, not a copy: the bytes change as the game runs.
const uint8_t* gGameWorkBytes() { return reinterpret_cast<const uint8_t*>(&g_GameWork); }

// ------------------------------------------------------- options and clock

namespace {
constexpr int32_t kConfigOptionCount = 9;
constexpr int32_t kGameWorkOptionFirst = 29;
constexpr int32_t kSaveIconOption = 21;

// Options 0-8 until the configuration manager is reached.
int32_t g_StandInConfig[kConfigOptionCount] = {};
// Indexes without a range test. gGetOption and gSetOption come here only after IsConfigOption has
// held the number to 0-8.
int32_t ReadStandIn(int32_t number) { return g_StandInConfig[number]; }
void WriteStandIn(int32_t number, int32_t value) { g_StandInConfig[number] = value; }
const stcConfigOptionAccess kStandInAccess = {ReadStandIn, WriteStandIn};

// Together with the next two tests this splits the option numbers: 0, 1 and 3-8 go to the
// configuration, 9-20 and 22-28 to the system save, 21 and 29-32 to the game work. No number is in
// two groups. Number 2 and those from 33 up are in none, so they read as 0 and writes to them are
// dropped.
bool IsConfigOption(int32_t number) { return number >= 0 && number < kConfigOptionCount && number != 2; }
bool IsSystemSaveOption(int32_t number) {
    return (number >= 9 && number <= 20) || (number >= 22 && number <= 28);
}
bool IsGameWorkOption(int32_t number) { return number == kSaveIconOption || (number >= kGameWorkOptionFirst && number <= 32); }
bool IsFlagOption(int32_t number) { return number == 3 || number == 5 || number == 6 || number == 8; }
}  // namespace

const stcConfigOptionAccess* g_ConfigOptionAccess = &kStandInAccess;

int32_t gGetOption(int32_t number) {
    if (IsConfigOption(number)) {
        const int32_t value = g_ConfigOptionAccess->mRead(number);
        // Flag options come back as 0 or 1 whatever the store holds, so a stored 5 in option 3
        // reads as 1.
        return IsFlagOption(number) ? value != 0 : value;
    }
    if (IsSystemSaveOption(number)) return g_SystemSaveData.mOption(number);
    // optionBytes is indexed by the option number itself, not by its distance from
    // kGameWorkOptionFirst.
    if (IsGameWorkOption(number)) return g_GameWork.optionBytes[number];
    return 0;
}

void gSetOption(int32_t number, int32_t value) {
    // The unsigned comparison turns negative values into very large ones, so this one test drops
    // them together with 255 and above.
    if (static_cast<uint32_t>(value) > 254) return;
    const auto byte = static_cast<uint8_t>(value);
    if (IsConfigOption(number)) {
        // Only a language the game has texts for; others would index past
        // the language tables.
        if (number == 0 && value > 5) return;
        if (IsFlagOption(number)) value = value != 0;
        if (number == 4) value = byte;
        g_ConfigOptionAccess->mWrite(number, value);
        return;
    }
    if (IsSystemSaveOption(number)) g_SystemSaveData.mOption(number) = static_cast<int8_t>(byte);
    else if (IsGameWorkOption(number)) g_GameWork.optionBytes[number] = static_cast<int8_t>(byte);
}

// A reference into the game work: the track id is part of the record and changes when an image is
// loaded. The volume on the next line is a separate variable that a load leaves alone.
int16_t& g_CurrentBgmId = g_GameWork.g_CurrentBgmId;
int16_t g_CurrentBgmVolume = 0;
stcPlayTime g_PlayTime = {};
stcVec4Fade g_SharedFades[kSharedFadeCount] = {};

// Advances two clocks by one frame, with 60 frames to the second: g_PlayTime, and the hours,
// minutes and seconds kept in the game work. Call it once per frame. While mPaused is set both
// stand still.
void gTickPlayTime() {
    if (g_PlayTime.mPaused != 0) return;
    ++g_PlayTime.mTotalFrames;
    if (++g_PlayTime.mFrameInSecond >= 60) g_PlayTime.mFrameInSecond -= 60;
    stcGameWork& work = g_GameWork;
    // Each unit carries into the next only when it reaches 60, and the function returns as soon as
    // there is no carry. From 0:59:59 with playFrames at 59, one tick gives 1:00:00 and frame 0.
    if (++work.playFrames < 60) return;
    work.playFrames -= 60;
    if (++work.playSeconds < 60) return;
    work.playSeconds -= 60;
    if (++work.playMinutes < 60) return;
    work.playMinutes -= 60;
    // The hours stop at 9999, while minutes and seconds go on turning over.
    if (work.playHours != 9999) ++work.playHours;
}

// Starts an even fade from the current values to the targets, which are given in percent. From 0
// to 50 over 10 frames, the target is 0.5 and each step 0.05. With mAccelFrames at 0,
// gVec4FadeStep adds the plain step and ignores the factors.
void gVec4FadeStart(stcVec4Fade* fade, float a, float b, float c, float d, float frames) {
    if (fade == nullptr) return;
    const float values[4] = {a / 100.0f, b / 100.0f, c / 100.0f, d / 100.0f};
    fade->mFactorRatio = 1.0f;
    fade->mAccelFrames = 0;
    fade->mAccelMode = 0;
    fade->mAccelInterval = 0;
    const int32_t n = static_cast<int32_t>(frames);
    for (int i = 0; i < 4; ++i) {
        fade->mFactors[i] = 1.0f;
        fade->mPrevious[i] = 0.0f;
        fade->mTarget[i] = values[i];
        // Zero frames means the target applies at once. mFramesLeft then ends up as 0, and
        // gVec4FadeStep has nothing to do.
        if (frames != 0.0f) {
            fade->mStep[i] = (values[i] - fade->mCurrent[i]) / frames;
        } else {
            fade->mCurrent[i] = values[i];
            fade->mStep[i] = 0.0f;
        }
    }
    fade->mFramesLeft = frames != 0.0f ? n : 0;
}

// Moves a running fade on by one frame; a finished one is left untouched. mPrevious receives the
// values from before the move.
void gVec4FadeStep(stcVec4Fade* fade) {
    if (fade == nullptr || fade->mFramesLeft < 1) return;
    --fade->mFramesLeft;
    for (int i = 0; i < 4; ++i) fade->mPrevious[i] = fade->mCurrent[i];
    // The last frame sets the target itself instead of adding a step, so rounding errors in the
    // sum do not remain.
    if (fade->mFramesLeft == 0) {
        for (int i = 0; i < 4; ++i) fade->mCurrent[i] = fade->mTarget[i];
        return;
    }
    // Each channel stops at its target: a fade started with its whole
    // distance as the first step (no period) must not run past it.
    const bool accelerating = fade->mAccelFrames > 0;
    for (int i = 0; i < 4; ++i) {
        // The value before the step tells from which side the target is approached. Going from 0.4
        // by 0.2 towards 0.5 would give 0.6, which has crossed the target and is set back to 0.5.
        const float before = fade->mCurrent[i];
        fade->mCurrent[i] += fade->mStep[i] * (accelerating ? fade->mFactors[i] : 1.0f);
        const float t = fade->mTarget[i];
        if ((before <= t && fade->mCurrent[i] > t) || (before >= t && fade->mCurrent[i] < t)) fade->mCurrent[i] = t;
    }
    if (!accelerating) return;
    // Frames done so far, this one included. The factors change after the move, so a new factor
    // first counts on the next frame, matching the sum gVec4FadeSet makes.
    const int32_t elapsed = fade->mAccelFrames - fade->mFramesLeft;
    if (fade->mAccelInterval > 0 && elapsed % fade->mAccelInterval == 0) {
        for (float& f : fade->mFactors) {
            if (fade->mAccelMode == 1) f *= fade->mFactorRatio;
            else if (fade->mAccelMode == 2 && fade->mFactorRatio != 0.0f) f /= fade->mFactorRatio;
        }
    }
}

// Starts a fade that can speed up or slow down: every `interval` frames the step is multiplied by
// a ratio, or divided by it for a negative rate. Targets are in percent, as in gVec4FadeStart.
void gVec4FadeSet(stcVec4Fade* fade, float x, float y, float z, float w, float frames, float rate,
                  int32_t interval) {
    if (fade == nullptr) return;
    const float values[4] = {x / 100.0f, y / 100.0f, z / 100.0f, w / 100.0f};
    const int32_t n = static_cast<int32_t>(frames);
    fade->mFramesLeft = n;
    fade->mAccelFrames = static_cast<int16_t>(n);
    for (float& p : fade->mPrevious) p = 0;
    for (float& f : fade->mFactors) f = 1;
    fade->mFactorRatio = 1;
    if (n == 0) {
        fade->mAccelMode = 0;
        fade->mAccelInterval = 0;
        for (int i = 0; i < 4; ++i) {
            fade->mCurrent[i] = fade->mTarget[i] = values[i];
            fade->mStep[i] = 0;
        }
        fade->mFramesLeft = 0;
        return;
    }
    // The divisor is the sum of the factors over all frames, so the scaled steps add up to the
    // whole distance. Without an interval it stays 1 and the first step covers everything.
    float divisor = 1;
    if (interval <= 0) {
        fade->mAccelFrames = 0;
        fade->mAccelMode = 0;
        fade->mAccelInterval = 0;
    } else {
        // The rate becomes a ratio of at least 1: both 1 and -1 give 2, and the mode keeps the
        // direction. A rate of 0 gives ratio 1, so the divisor equals the frame count and the fade
        // is even.
        const float k = rate >= 0 ? rate + 1 : 1 - rate;
        fade->mAccelMode = rate >= 0 ? 1 : 2;
        fade->mAccelInterval = static_cast<uint8_t>(interval > 255 ? 255 : interval);
        fade->mFactorRatio = k;
        float factor = 1;
        divisor = 0;
        // With 4 frames, rate 1 and interval 2 the factors are 1, 1, 2, 2 and the divisor is 6. A
        // distance of 60 then has a step of 10 and moves by 10, 10, 20, 20.
        for (int32_t i = 0; i < n; ++i) {
            if (i > 0 && i % fade->mAccelInterval == 0) factor *= k;
            divisor += factor;
        }
        // Slowing down runs the same factors backwards, so it begins with the largest. The example
        // above with rate -1 moves by 20, 20, 10, 10, and the divisor is the same.
        if (fade->mAccelMode == 2)
            for (float& f : fade->mFactors) f = factor;
    }
    for (int i = 0; i < 4; ++i) {
        fade->mTarget[i] = values[i];
        fade->mStep[i] = (values[i] - fade->mCurrent[i]) / divisor;
    }
}


// True below 1000 and for 5400-5499 without the block 5424-5433: 5423 and 5434 pass, 5424 and 1000
// do not.
bool gIsUniqueClassId(int32_t classId) {
    if (classId < 1000) return true;
    return classId >= 5400 && classId <= 5499 && !(classId >= 5424 && classId <= 5433);
}

// Reads a 32-bit count at a byte offset into reserveA. The copy works at any alignment, but the
// offset is not tested: all four bytes must lie within the array.
int32_t gGetGameWorkCount(size_t at) {
    int32_t count = 0;
    std::memcpy(&count, g_GameWork.reserveA + at, sizeof count);
    return count;
}

void gCountSteal() { gRaiseGameWorkCount(kStealCountAt, 1000000000); }
void gCountRareItem() { gRaiseGameWorkCount(kRareStealCountAt, 99); }
void gCountItemObtained() { gRaiseGameWorkCount(kItemsObtainedAt, 999999999); }
void gCountGeoAllClear() { gRaiseGameWorkCount(kGeoAllClearCountAt, 30000); }

// Stores the word low byte first. It is made unsigned beforehand so that the shift brings in no
// sign bits: -2 is 0xFFFE and is stored as FE, FF.
void gSetTitleMenuState(int16_t word, uint8_t byte) {
    const uint16_t bits = static_cast<uint16_t>(word);
    g_GameWork.reserveA[kTitleMenuWordAt] = static_cast<uint8_t>(bits & 0xFF);
    g_GameWork.reserveA[kTitleMenuWordAt + 1] = static_cast<uint8_t>(bits >> 8);
    g_GameWork.reserveA[kTitleMenuByteAt] = byte;
}
// The cast back to a signed type restores negative words, so 0xFFFE reads as -2 again.
int16_t gGetTitleMenuWord() { return static_cast<int16_t>(Zant::Core::ReadU16(g_GameWork.reserveA + kTitleMenuWordAt)); }
uint8_t gGetTitleMenuByte() { return g_GameWork.reserveA[kTitleMenuByteAt]; }

// The ministry records' own clears, which the game work's resets call.
void stcPassiveValue::mReset() {
    valueA = valueB = stepA = stepB = 0;
    word4 = 0;
    level = 0;
    skillId = 0;
}

// Vacates every post and resets all its entries, not only the first entryCount. Holders become -1,
// so filling the record with zeros is not the same as this reset.
void stcMinistryPosts::mReset() {
    for (int32_t p = 0; p < kMinistryPostCount; ++p) {
        holder[p] = -1;
        entryCount[p] = 0;
        for (stcPassiveValue& entry : values[p]) entry.mReset();
    }
}
