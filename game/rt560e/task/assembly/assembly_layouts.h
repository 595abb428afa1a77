#pragma once
// The layouts of the assembly's creation and rebirth screens: a character's
// sheet with the page around it (the class choice), the stat-bonus panel
// (the stat points), the list of a character's profile lines (the variant
// choice) and the table of the six grades with their costs (the grade
// choice). Pure drawing on layer 7, from character records and char.dat
// rows, at offsets from a caller-given origin or at fixed places; the
// screens take the input. A bill of type 56 (rebirth) shows the rebirth's
// discounted costs, stat bonuses and counters. Main thread only.

#include <cstdint>

struct stcCharaRecord;
struct stcWishDat;

// The record's entries of the eight stat rows: 5 and 7 change places.
inline constexpr int32_t kAssemblyStatOrder[8] = {0, 1, 2, 3, 4, 7, 6, 5};

// `classRow` is a char.dat row (passed on, not read).
void gDrawAssemblyCharaSheet(int32_t x, int32_t y, const stcCharaRecord* record, const uint8_t* classRow);
// The sheet of the first record and the page around it: the class row's
// name, its creation value / 10 (text 500024), the second record's point
// total (text 500026, or 10180 above 9,999,998), the class's help lines and
// the help bar 40047.
void gDrawAssemblyCharaPage(int32_t x, int32_t y, const stcCharaRecord* record, const stcCharaRecord* second,
                            const uint8_t* classRow);
// The stat bytes of the record with their gauges, over them the bonus a
// rebirth of grade `grade` adds from the compared record's base stats; the
// pool `value` (text 500025) and the decide line; wide while fast steps are
// allowed.
void gDrawAssemblyStatBonusPanel(int32_t x, int32_t y, const stcCharaRecord* record, int32_t value,
                                 const stcWishDat* bill, int32_t grade, const stcCharaRecord* compared, int32_t wide);
void gDrawAssemblyProfileList(int32_t x, int32_t y, const stcCharaRecord* record, int32_t rows);
// The six grades of class `classId` for the record (the proposer): their
// names, descriptions, costs and bonus points (`bonus` + the grade's), the
// point total, the carry-over percent of the cursor's grade, the rebirth
// count and the level total for a rebirth (else text 60309), and whether
// the grade needs a vote (10184, 10185).
void gDrawAssemblyRankTable(int32_t x, int32_t y, const stcCharaRecord* record, int32_t cursorRow, int32_t classId,
                            int32_t bonus, const stcWishDat* bill);
