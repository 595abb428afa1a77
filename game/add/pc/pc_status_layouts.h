#pragma once
// The PC layouts of the character status windows: the two-page status page
// (stats, equipment), the panel of a character's values beside the changes a
// second version of it would bring, and the small three-value comparison.
// Pure drawing at offsets from a caller-given origin on the 960 x 544
// screen: the records are read as copies and nothing is written back.

#include <cstdint>

struct stcCharaRecord;

// The character status window's current page, 1-4: 1 from the start-up on.
extern int32_t g_StatusPage;

// Page 0 HP, SP and stats, page 1 the equipment; page 2 only the parts every
// page shares.
void gDrawCharaStatusPagePc(int32_t x, int32_t y, stcCharaRecord record, int32_t page);
// `value` is the number in the first slot of the bottom row.
void gDrawCharaStatusPanel(int32_t x, int32_t y, stcCharaRecord record, stcCharaRecord compared, int64_t value);
void gDrawCharaStatCompare(int32_t x, int32_t y, stcCharaRecord record, stcCharaRecord compared);

// The status plate of a record at (x, y): the backdrop of its party byte (3
// drawn as 2), its portrait, level and experience gauge, HP and SP gauges
// with their values, six stats and nine small values. Nothing without a
// record.
void gDrawCharaStatusPlate(int32_t x, int32_t y, const stcCharaRecord* record);

// The display kind a status page shows: byte 28, with 3 shown as 2, or as 0
// while squad mode is on.
int32_t gStatusPageKind(int32_t displayKind, bool squadMode);
// The experience bar's value and maximum for a level (maximum 0: no bar).
void gStatusExpBar(int32_t classRow, int32_t level, int64_t exp, int64_t* value, int64_t* maximum);
// The thin experience gauge beside a unit's portrait and level (x 88, width
// 91) on the menus and previews, drawn below the top level only.
void gDrawPortraitExpGauge(int32_t y, const stcCharaRecord& record, const int32_t colour[4]);
