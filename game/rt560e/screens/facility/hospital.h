#pragma once
// The hospital (task 12): heals the roster's HP and SP and clears ailments
// for money, keeps its HP, SP and revival totals, and hands out the gifts of
// HOSPITAL.dat once the totals pass a row's thresholds. Main thread only.

#include <cstdint>

#include "game/rt560e/records/character/item_work.h"

struct stcCharaRecord;

// A heal quote. Every value is 64-bit, so that characters whose maxima lie
// beyond the 32-bit range are quoted right.
struct stcHospitalQuote {
    int64_t mPrice;
    int64_t mHpAmount;  // HP restored, 0 or more
    int64_t mSpAmount;
    int64_t mHpDiff;  // target minus current, may be negative
    int64_t mSpDiff;
};
void gHospitalQuote(stcHospitalQuote* out, const stcCharaRecord* record, int32_t staff);
// The staff count: the members of the base layout's group with key 708.
int32_t gHospitalStaffCount();

// Heals one character for its quote, or everyone for the sum of their
// quotes: false (sound 4, nothing changed) when there is nothing to pay or
// not money enough.
bool gHospitalHealOne(stcCharaRecord* record);
bool gHospitalHealAll();

// The gift list: the rows whose thresholds the totals have passed and whose
// gift is not taken yet, each with its item created anew.
inline constexpr int32_t kHospitalGiftCapacity = 64;
struct stcHospitalGiftList {
    int16_t mCount;
    uint16_t mRows[kHospitalGiftCapacity];
    stcItemWork mItems[kHospitalGiftCapacity];
};
extern stcHospitalGiftList g_HospitalGifts;
void gHospitalBuildGiftList();
// The HOSPITAL.dat rows the hospital reads: at most 64, one per gift flag; a
// longer table has its extra rows ignored (reported once).
int32_t gHospitalGiftRowCount();
// Takes gift entry i into the bag, else the warehouse: false (message 20096,
// sound 4) when both are full. The row's flag is set and the entry removed.
bool gHospitalTakeGift(int32_t entry);

void gHospitalTask(int32_t firstCall);
