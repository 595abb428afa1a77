#pragma once
// The stored map slots: the slot screen (state 35), the test battle on a
// stored map (states 42 and 63), the check of a slot before it is used, and
// the editor's share of the test battle that the battle's exit asks for.
// Main thread only.

#include <cstdint>

#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/task/entry/map_edit_entry.h"

class clsMapEdit;
struct stcEditedMap;

// 1 while the slot screen runs the main menu's new-map questions.
extern int32_t g_MapEditNewMapRunning;

// State 35: choose a slot to edit (an empty one starts a new map), delete
// a stored map (the slot back to its defaults, game flag 3793 + slot
// cleared) or copy it over another slot (never onto itself).
void gMapEditSlotScreen(clsMapEdit* editor);
void gMapEditDeleteSlot(int32_t slot);
// False, nothing copied, for the same slot or a slot outside 0-2.
bool gMapEditCopySlot(int32_t source, int32_t destination);

// State 42: the stored map to play (refused without a start marker or
// without a member to deploy); state 63: on its 16th frame, once, the
// editor scene closed and the stored map handed to the battle task.
void gMapEditTestBattleMenu(clsMapEdit* editor);
void gMapEditTestBattleStart(clsMapEdit* editor);

// A terrain built from map parts is this many cells a side.
inline constexpr int32_t kEditedMapCells = 20;
// Whether a stored map's terrain is built from its parts (source map id 0 or
// of area 18) rather than a game map's.
bool gMapEditSlotBuiltFromParts(const stcEditedMap& slot);
// A stored slot made safe to rebuild: every count held to its array;
// parts of an unknown category row or outside the 20 x 20 terrain of parts,
// objects of an unknown stock kind, and characters, geo symbols, panels and
// markers outside the slot's own map of width x height cells (the map it
// stands on, loaded by the caller; a map not loaded, of no size, bounds them
// by the terrain grid's 79 x 79 cells alone) dropped (the leader following its
// character, 255 when it goes); guests naming a record past the 15 records
// dropped; the layout byte's kind held to 0-1 and its option to 0-4; an
// unknown map texture the cleared map's.
void gMapEditSanitizeSlot(stcEditedMap* slot, int32_t width, int32_t height);
// The background gradient of a stored map by corner (top-left, top-right,
// bottom-left, bottom-right; red, green, blue, alpha each), from the record's
// rows by colour.
void gMapEditGradientCorners(const stcEditedMap& slot, int32_t corners[4][4]);
// The level of the geo symbols and objects a restore creates: the slot's
// average character level times 30, 50, 70, 90 or 120 percent by the
// option (0-4), 1-9999.
int32_t gMapEditRestoreLevel(const stcEditedMap& slot, int32_t option);

// The battle's share of a stored map that the test battle writes (game
// work bytes of our own): the clear condition kind and number, and 1 when
// geo effects address every cell (a map without geo panels).
inline uint8_t& g_BattleConditionKind = g_GameWork.reserveA[36864];
inline uint8_t& g_BattleConditionNumber = g_GameWork.reserveA[36865];
inline uint8_t& g_GeoWholeMap = g_GameWork.reserveA[36866];
static_assert(sizeof g_GameWork.reserveA > 36866);
