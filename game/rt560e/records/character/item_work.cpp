/*
 * Answers questions about one item record and implements its clearing and member-wise copy. Some
 * queries read only the record's own fields; others go through gFindItemRow, which searches
 * g_ItemDat by itemId on each call, so their answers depend on that table being loaded. An itemId
 * of 0 marks an empty record, and several queries return early on it.
 */
#include "game/rt560e/records/character/item_work.h"

#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_random.h"

#define ZANT_ITEM_CHECK(offset, type, name, dims) static_assert(offsetof(stcItemWork, name) == (offset), #name);
#define ZANT_ITEM_CHECK_PAD(offset, size) static_assert(offsetof(stcItemWork, mPad##offset) == (offset));
// Expands the field list into one static_assert per member, so a field inserted or resized without
// moving the later offsets stops the build.
ZANT_ITEM_WORK_FIELDS(ZANT_ITEM_CHECK, ZANT_ITEM_CHECK_PAD)

namespace {

constexpr size_t kRowItemId = 20;
constexpr size_t kRowIcon = 30;
constexpr size_t kRowKind = 24;
constexpr size_t kRowCategory = 235;
constexpr size_t kRowFlag = 238;

// A missing row reads as 0, which callers cannot tell from a stored 0: mGetRank then goes on to
// the base rank.
int32_t RowByte(const stcItemWork& item, size_t offset) {
    const uint8_t* row = gFindItemRow(item.itemId);
    return row == nullptr ? 0 : row[offset];
}

int32_t RowWord(const stcItemWork& item, size_t offset) {
    const uint8_t* row = gFindItemRow(item.itemId);
    return row == nullptr ? 0 : Zant::Core::ReadU16(row + offset);
}

}  // namespace

const uint8_t* gFindItemRow(uint16_t itemId) {
    if (g_ItemDat.mRows == nullptr) return nullptr;
    for (uint32_t i = 0; i < g_ItemDat.mCount; ++i) {
        const uint8_t* row = g_ItemDat.mRows[i].mBytes;
        if (Zant::Core::ReadU16(row + kRowItemId) == itemId) return row;
    }
    return nullptr;
}

stcItemWork& stcItemWork::operator=(const stcItemWork& other) {
    if (this == &other) return *this;
    // The note copies only up to its terminator, so the target's bytes behind it survive and two
    // equal records can differ under memcmp.
    ZANT_ITEM_WORK_FIELDS(ZANT_RECORD_COPY_FIELD, ZANT_RECORD_SKIP_PAD)
    return *this;
}

void stcItemWork::mClear() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    // Has to follow the memset: a 0 here would count as a stored rank, and mGetRank would return
    // 0.
    rankOverride = kNoRankOverride;
}

int32_t stcItemWork::mFindFreeHabitSlot() const {
    // habitSlots is a byte and can hold up to 255; the cap keeps the loop inside the eight
    // entries.
    const int32_t slots = habitSlots < kItemHabitCount ? habitSlots : kItemHabitCount;
    for (int32_t i = 0; i < slots; ++i) {
        if (habit[i].habitId == 0) return i;
    }
    return -1;
}

int32_t stcItemWork::mCountHabits() const {
    const int32_t slots = habitSlots < kItemHabitCount ? habitSlots : kItemHabitCount;
    // Stops at the first gap: with three slots and ids 5, 0, 7 the result is 1.
    int32_t count = 0;
    while (count < slots && habit[count].habitId != 0) ++count;
    return count;
}

int32_t stcItemWork::mGetSpecialKind() const {
    if (itemId == 0) return 0;
    if (itemId == 4060 || itemId == 4080) return 2;
    if (kind == 7 || (itemId >= 851 && itemId <= 891)) return 1;
    return 0;
}

int32_t stcItemWork::mGetRank() const {
    if (itemId == 0) return 0;
    if (rankOverride != kNoRankOverride) return rankOverride;
    if (RowByte(*this, kRowFlag) != 0) return rankAlt;
    int32_t rank = baseRank;
    if (rarityClass == 1) rank += 1;
    if (rarityClass == 2) rank += 2;
    return rank;
}

int32_t stcItemWork::mGetIconId() const {
    if (itemId == 0) return -1;
    if (iconOverride > 0) return iconOverride;
    const uint8_t* row = gFindItemRow(itemId);
    if (row == nullptr) return -1;
    // The row's 16 bits are taken as signed, so 0xFFFF comes back as -1, the same answer as no
    // row.
    return static_cast<int16_t>(Zant::Core::ReadU16(row + kRowIcon));
}

int32_t stcItemWork::mGetTableFlag() const { return RowByte(*this, kRowFlag); }

int32_t stcItemWork::mGetTalkKey() const {
    if (kind == 31) return 0;
    // Id 2315 gives offset 15, split into tens and units: 10000 + 5000 + 2700000 = 2715000. Id
    // 2321 yields 2722000 or 2721000 depending on the draw, so repeated calls can differ.
    const int32_t offset = itemId - 2300;
    if (itemId == 2321) {
        const int32_t factor = gRand(100) < 75 ? 2000 : 1000;
        return (offset % 10) * factor + 2720000;
    }
    return offset / 10 * 10000 + (offset % 10) * 1000 + 2700000;
}

bool stcItemWork::mIsCategory4Low() const {
    return itemId != 0 && itemId < 800 && RowByte(*this, kRowCategory) == 4;
}

bool stcItemWork::mIsRowKind25() const { return itemId != 0 && RowWord(*this, kRowKind) == 25; }

bool stcItemWork::mIsPlainItem() const {
    return itemId != 0 && RowByte(*this, kRowFlag) == 0 && !(itemId >= 4000 && itemId <= 4999) &&
           !mIsId5501To5599();
}

bool stcItemWork::mIsCategory2() const { return RowByte(*this, kRowCategory) == 2; }

bool stcItemWork::mIsKind2To7(uint8_t* out) const {
    const bool result = itemId != 0 && kind >= 2 && kind <= 7;
    if (out != nullptr) *out = result ? 1 : 255;
    return result;
}

bool stcItemWork::mIsRowKind24Or31() const {
    const int32_t rowKind = RowWord(*this, kRowKind);
    return rowKind == 24 || rowKind == 31;
}

bool stcItemWork::mIsCategory8() const { return RowByte(*this, kRowCategory) == 8; }

bool stcItemWork::mIsCategory2Or5() const {
    const int32_t category = RowByte(*this, kRowCategory);
    return category == 2 || category == 5;
}

bool stcItemWork::mHasBonusCap() const {
    if (itemId >= 5000 && itemId <= 5006) return true;
    return itemId >= 4000 && itemId <= 4080 && itemId % 10 == 0;
}

bool gHasHabitId(const stcItemWork* item, uint16_t habitId) {
    if (item == nullptr || habitId == 0) return false;
    // All eight entries are searched whatever habitSlots says, so a habit behind a gap or beyond
    // the usable slots is found too.
    for (const stcItemHabit& entry : item->habit) {
        if (entry.habitId == habitId) return true;
    }
    return false;
}
