#pragma once
// The item record: one item as the game keeps it, 512 bytes of the saved
// game image (inside character records, the bag, the warehouse and the other
// item arrays of the game work).

#include <cstddef>
#include <cstdint>

#include "game/rt560e/records/character/record_fields.h"

// One habit entry of an item.
struct stcItemHabit {
    int32_t habitLevel;
    uint16_t habitId;  // 0 empty
    uint8_t randomByte;
    uint8_t multiplier;
};
static_assert(sizeof(stcItemHabit) == 8);

inline constexpr uint8_t kNoRankOverride = 255;
inline constexpr int32_t kItemHabitCount = 8;

#define ZANT_ITEM_WORK_FIELDS(F, P)                \
    F(0, uint16_t, itemWord0, )                    \
    P(2, 2)                                        \
    F(4, stcItemHabit, habit, [8])                 \
    F(68, int32_t, price, )                        \
    F(72, int64_t, stat, [8])                      \
    F(136, int64_t, baseStat, [8])                 \
    F(200, uint16_t, itemId, )                     \
    F(202, int16_t, level, )                       \
    F(204, uint16_t, word204, )                    \
    F(206, int16_t, iconOverride, )                \
    F(208, uint8_t, byte208, )                     \
    F(209, uint8_t, byte209, )                     \
    F(210, uint8_t, rankAlt, )                     \
    F(211, uint8_t, byte211, )                     \
    F(212, uint8_t, byte212, )                     \
    F(213, uint8_t, bytes213, [12])                \
    P(225, 1)                                      \
    F(226, uint16_t, word226, )                    \
    F(228, uint8_t, byte228, )                     \
    F(229, uint8_t, byte229, )                     \
    F(230, uint8_t, rarity, )                      \
    F(231, uint8_t, kind, )                        \
    F(232, uint8_t, byte232, )                     \
    F(233, uint8_t, habitSlots, )                  \
    F(234, uint8_t, byte234, )                     \
    F(235, uint8_t, byte235, )                     \
    F(236, uint8_t, rowRank, )                     \
    F(237, uint8_t, byte237, )                     \
    F(238, uint8_t, byte238, )                     \
    F(239, uint8_t, byte239, )                     \
    F(240, uint8_t, baseRank, )                    \
    F(241, uint8_t, rankOverride, )                \
    F(242, uint8_t, rarityClass, )                 \
    F(243, uint8_t, byte243, )                     \
    F(244, uint8_t, block244, [8])                 \
    F(252, int8_t, statPercent, [8])               \
    F(260, char, name, [64])                       \
    F(324, int8_t, habitValue, )                   \
    F(325, char, text325, [64])                    \
    P(389, 1)                                      \
    F(390, int16_t, habitExtra, )                  \
    F(392, uint8_t, byte392, )                     \
    F(393, uint8_t, rowBytes, [4])                 \
    P(397, 1)                                      \
    F(398, uint16_t, bonus, )                      \
    F(400, uint16_t, word400, )                    \
    F(402, uint16_t, floorDepth, )                 \
    P(404, 4)                                      \
    F(408, uint8_t, block408, [8])                 \
    F(416, stcText<56>, note, )                    \
    F(472, uint8_t, tail, [40])

struct stcItemWork {
    ZANT_ITEM_WORK_FIELDS(ZANT_RECORD_DECLARE_FIELD, ZANT_RECORD_DECLARE_PAD)

    // Cleared with no stored rank; the rest of the bytes are those of the
    // storage (zero-filled for every array of the game).
    stcItemWork() { mClear(); }
    stcItemWork(const stcItemWork& other) {
        mClear();
        *this = other;
    }
    ~stcItemWork() = default;
    // Member-wise: the note as a text, padding left as it is.
    stcItemWork& operator=(const stcItemWork& other);

    // Every byte 0 except the rank override (255).
    void mClear();

    uint16_t mGetItemId() const { return itemId; }
    // First free habit entry within the usable ones, or -1.
    int32_t mFindFreeHabitSlot() const;
    // Leading used habit entries within the usable ones.
    int32_t mCountHabits() const;
    int32_t mGetSpecialKind() const;
    // 0 for an empty record; the stored rank; the row's alternative rank
    // when its flag is set; else the base rank raised by the rarity class.
    int32_t mGetRank() const;
    // The override when above 0, else the row's icon; -1 for an empty record
    // or an id without a row.
    int32_t mGetIconId() const;
    int32_t mGetTableFlag() const;
    int32_t mGetTalkKey() const;
    bool mIsCategory4Low() const;
    bool mIsId5501To5599() const { return itemId >= 5501 && itemId <= 5599; }
    bool mIsNotId5501To5599() const { return !mIsId5501To5599(); }
    bool mIsRowKind25() const;
    bool mIsRarityClass(int32_t rarityClassValue) const { return rarityClass == rarityClassValue; }
    bool mIsId2700To2702() const { return itemId >= 2700 && itemId <= 2702; }
    bool mIsKind8() const { return itemId != 0 && kind == 8; }
    bool mIsKind9To19() const { return kind >= 9 && kind <= 19; }
    bool mIsPlainItem() const;
    bool mIsCategory2() const;
    bool mIsKind2To7(uint8_t* out) const;
    bool mIsRowKind24Or31() const;
    bool mIsId5501To5599Upper() const { return mIsId5501To5599() && (itemId - 5501) % 5 > 2; }
    bool mIsCategory8() const;
    bool mIsCategory2Or5() const;
    bool mHasBonusCap() const;
    bool mIsKind1To7() const { return itemId != 0 && kind >= 1 && kind <= 7; }

    // Creation from the item's mitem.dat row, recalculation and habits
    // (gamefuncs/item_create.cpp).

    // Fills the record from the row: rarity by the roll mode (see
    // gRollItemRarity), 1-3 random habits (the row's fixed first habit
    // first), stats and price. 0, or -1 for id 0 or an id without a row (the
    // record left cleared).
    int32_t mCreate(uint16_t id, int32_t rollMode, int32_t habitFlag);
    // mCreate, then the 64-byte origin tag: its first 8 bytes into block408,
    // then its text (at most 55 characters) into the note. Returns 0.
    int32_t mCreateTagged(uint16_t id, int32_t rollMode, int32_t habitFlag, const uint8_t* tag);
    // mCreate with the given habit entries (null: none) in entries 0-3
    // instead of random ones.
    int32_t mCreateWithHabits(uint16_t id, int32_t rollMode, const stcItemHabit* habit0, const stcItemHabit* habit1,
                              const stcItemHabit* habit2, const stcItemHabit* habit3);
    // The current stats, the summed habit value and the price from the base
    // stats, level, percentages, bonus and habits.
    void mRecalc();
    // The entry's level by the habit's formula type from this item's rank and
    // rarity class, raised by `percent`, held to the habit's cap.
    void mCalcHabitLevel(stcItemHabit* entry, int32_t type, int32_t n, int32_t flag, int32_t percent) const;
    // Habit entry `index` (0-7) becomes a random habit; the caller
    // recalculates.
    void mAddRandomHabit(int32_t index);
    // The habit offers and the item offers of the game work for a menu.
    void mRollHabitOffers(int32_t n);
    void mRollItemOffers(int32_t n);
    // Makes a defeated enemy's item fit to be handed out: re-created from its
    // own id (true) or replaced by a random item the party's rank allows
    // (false).
    bool mRefreshAsReward();
    // Filled habit entries move to the front, in their order.
    void mCompactHabits();
};
static_assert(sizeof(stcItemWork) == 512);
// The record's menu-preview mark: the mark plus one (0: none), in the last
// byte of the tail, which nothing else reads.
inline constexpr size_t kItemPreviewMarkByte = 39;
static_assert(offsetof(stcItemWork, tail) + kItemPreviewMarkByte == 511);
static_assert(std::is_standard_layout_v<stcItemWork>);

// Bytes of the item's mitem.dat row (first row with the id), or null.
const uint8_t* gFindItemRow(uint16_t itemId);
// True when one of the eight habit entries holds the non-zero habit id.
bool gHasHabitId(const stcItemWork* item, uint16_t habitId);
