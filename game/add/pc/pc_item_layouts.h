#pragma once
// The PC layouts of the item screens: the item name row used wherever an
// item is listed, the list window of the bag or the warehouse, the key-hint
// box of the bag and warehouse screen, and an item's detail page with its
// residents four to a page. Pure drawing over item records; input, sounds
// and cursors belong to the screens that call them.

#include <cstdint>

struct stcItemWork;

// Style 0 a normal row, 1 dimmed, 2 the highlighted row of a detail page.
// Answers the width taken: the name's width in the half-width font plus 24
// (for no item, the width of its text alone).
int32_t gDrawItemNameRow(int32_t x, int32_t y, uint32_t depth, const stcItemWork* item, int32_t style,
                         int32_t noMark);
// The same, the record first.
int32_t gDrawItemName(const stcItemWork* item, int32_t x, int32_t y, uint32_t depth, int32_t style, int32_t noMark);
// List 0 the bag (64), 1 the warehouse (999); the top is tops[list].
void gDrawItemListPanel(int32_t x, int32_t y, int32_t width, int32_t height, int32_t list, const int32_t tops[2],
                        int32_t rows, int32_t filter, int32_t kindRange, int32_t kind8);
// Anchored at its lower-right corner (x, y).
void gDrawItemScreenPanelPc(int32_t x, int32_t y, const stcItemWork* item, int32_t bagList, int32_t compact,
                            uint8_t toggle);
void gDrawItemEntryPagePc(int32_t x, int32_t y, const stcItemWork* item, int32_t page);

// Grade class of an item: 3 for a table-flagged row, else 0 for grade 32 and
// above, 1 for 8-31, 2 for 0-7.
int32_t gItemGradeClass(const stcItemWork* item);
// The row colour of a style and grade class at a play-time frame (0-59).
void gItemRowColour(int32_t style, int32_t gradeClass, int32_t frame, int32_t skin, int32_t out[4]);
// Badge offset o of a level: 0 from 100, 6 when the tens digit is 0, else 3.
int32_t gItemLevelBadgeOffset(int32_t level);
// Residents among the first `capacity` entries with a row id.
int32_t gCountUsedResidents(const stcItemWork* item);
