#pragma once
// The PC layouts of the assembly screens: a character's sheet with the page
// around it, the stat-bonus panel shown while a bill that raises stats is
// considered, the list of a character's profile lines, and the table of the
// six ranks with their costs. Pure drawing from character records and
// char.dat rows at offsets from a caller-given origin or at fixed places.

#include <cstdint>

struct stcCharaRecord;

// The bill under consideration; the assembly's bill records stand in as
// their kind until the assembly is built.
struct stcAssemblyBill {
    int32_t mKind;  // 56 raises stats
};
inline constexpr int32_t kStatBill = 56;

// The record's entries of the eight rows: 5 and 7 change places.
inline constexpr int32_t kAssemblyStatOrder[8] = {0, 1, 2, 3, 4, 7, 6, 5};

// `classRow` is a char.dat row (passed on, not read).
void gDrawAssemblyCharaSheet(int32_t x, int32_t y, const stcCharaRecord* record, const uint8_t* classRow);
// The mana shown is the second record's.
void gDrawAssemblyCharaPage(int32_t x, int32_t y, const stcCharaRecord* record, const stcCharaRecord* second,
                            const uint8_t* classRow);
void gDrawAssemblyStatBonusPanel(int32_t x, int32_t y, const stcCharaRecord* record, int32_t value,
                                 const stcAssemblyBill* bill, int32_t billLevel, const stcCharaRecord* compared,
                                 int32_t wide);
void gDrawAssemblyProfileList(int32_t x, int32_t y, const stcCharaRecord* record, int32_t rows);
void gDrawAssemblyRankTable(int32_t x, int32_t y, const stcCharaRecord* record, int32_t cursorRow, int32_t classId,
                            int32_t level, const stcAssemblyBill* bill);

// The cost of rank 0-5 from the class's cost base value; bills of kind 56
// take the discount percent off (at least 1).
int64_t gAssemblyRankCost(int64_t base, int32_t rank, bool statBill, int32_t discountPercent);
