#pragma once
// Services of the game flow, the game rules and the information windows that
// the PC layer's screens and layouts call: the game reset, the character-name
// popups, the unlock refresh, views of
// record fields and table rows nothing else names yet, and the character
// status window's rows. The message popups are effect_popups.h, the widgets
// window_widgets.h and the panels info_panels.h.
//
// Each is the least its callers here need and says what it leaves out; every
// one reads data that is laid out (the record and row views name the bytes
// they take). (The encyclopedia's item marks:
// facility/services/encyclopedia.h.)

#include <cstdint>

#include "game/add/system/load/loadqueue/pc_tables.h"

#include "game/rt560e/game/character/chara_views.h"
#include "game/rt560e/game/database/class_row_views.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/system/damage_number_draw.h"

struct stcCharaRecord;
struct stcItemWork;
struct stcUnlockedClass;

// The game reset is game_reset.h, the options screen option_menu.h.
#include "game/add/pc/game_reset.h"
#include "game/add/pc/option_menu.h"

// ---- Texts ----
// The width of a text at scale 1 in the half-width font.
int32_t gGetHalfWidthTextWidth(const char* text);
// A text of the game's text list ("" for an absent one or before the list).
const char* gUiText(int32_t id);

// ---- Popups ----
// The message windows and notice rows are effect_popups.h, the character,
// icon, item and confirm popups effect_chara_popups.h, the delayed sounds
// game/rt560e/game/script/effects/effect_tasks.h.

// Entry n of the random floors' table of 128-byte names (the item help line
// asks for entries up to 20): the name of the database archive's
// FloorNameTable.dat row n (pc_tables.h), "" for an entry without a row or
// before the table is loaded. Valid until the next call.
const char* gGetNameTableEntry(int32_t n);
// The description of a passive skill or geo effect with its value:
// gFormatPassiveSkillText (loadqueue/pc_tables.h).

// ---- Game rules ----
// The first two 16-bit values of the item's mitem.dat row (0 without a row).
int32_t gGetItemTableValue(uint16_t itemId, int32_t which);
// How many of the first (n + 3) x 5 thresholds the value reaches.
int32_t gCountStatThresholds(int32_t level, int64_t value);

// ---- Character record views ----
// The small stats, extra stat, aptitudes and class number are
// game/rt560e/game/character/chara_views.h.

// Item fields the record does not name: the grade adjustment is taken as the
// signed byte229, the extra byte as the signed byte211. (The grade is the
// record's `rarity`.)
int32_t gItemGradeAdjust(const stcItemWork* item);
int32_t gItemExtraByte(const stcItemWork* item);

// ---- Table row views ----
// Fields of the database rows the layouts read, found with the tables' own
// finders where they have one. HABIT.dat: name text at 8. saveicon.dat: u16
// id at 10, name from 12. Texts stop at the row's end. Absent rows answer
// null (names ""). The char.dat, charhelp.dat and charPersonal.dat views
// are game/rt560e/game/database/class_row_views.h.
const char* gFindHabitName(uint16_t id);
const char* gFindSaveIconName(uint16_t id);
// The help-bar text of the class of char.dat row index classRow: its
// charhelp.dat entry's text for a row of display type 0; for display type 1
// text 60449 formatted with it into one shared buffer, which is returned;
// for other display types that buffer as last written (empty at first).
// A row or help entry that does not exist gives the empty text.
const char* gGetClassHelpText(int32_t classRow);

// ---- Information windows ----
// The character status window is chara_status_window.h, the summary window
// chara_summary_window.h.
