#pragma once
// What the screens outside the map editor call of it: the editor object and
// its task id, the part placement on the one terrain map that the town and
// ship editors and the battle map set-up share, the stored map's load, the
// shop and category look-ups, the lists' step, the camera target, the
// cursor's info box and character rows, the pictures the facility screens
// borrow, and the battle's exit after a test battle. Defined by the map
// editor's own screens. Main thread only.

#include <cstdint>

class clsMapEdit;
struct stcCharaRecord;
struct stcMapEditShopData;

inline constexpr int32_t kMapEditTaskId = 48;

// Created by the game's start-up if absent; deleted by its shut-down.
extern clsMapEdit* g_MapEdit;

// 1 from the editor task's first frame on: the terrain draws its side models
// by the camera's quadrant.
extern uint8_t g_EditorSceneFlag;

// The point the camera follows for a target (0 the cursor, 1-162 battle unit
// t - 1, 1001-1096 event actor t - 1001); false for every other target.
bool gMapEditCameraTarget(int32_t target, float point[3]);

// The editor's marker value, which the battle's exit clears as well (nothing
// without the editor object). Whether the editor's terrain serves the height
// queries is g_BattleMapLoaded (gamefuncs/stand_height.h).
void gMapEditSetMarkerValue(int32_t value);

// ---- Map part placement, shared by the editors and the battle map set-up.
// All on the one terrain map g_HexMap, whose placed-part count is
// m_partMeshCount. Main thread only.
//
// Places the part whose definition carries `key` (the first such entry of
// the part data; entry 0 when none does) into placement slot `slot` with its
// first cell at (x, z), its heights raised by height - 12 and turned by
// `rotation` degrees (0, 90, 180 or 270; for 0 and 180 the part keeps its
// width along x, otherwise width and depth swap). 0 with nothing written
// when a cell is negative, it would overlap a used slot (the target slot
// included) or pass the map's far edges, or no definition serves (the key
// unknown and entry 0 empty); else 1, the slot's top 12.
int32_t gMapEditPlacePart(clsMapEdit* editor, int32_t slot, int32_t key, int32_t x, int32_t height, int32_t z,
                          int32_t rotation);
// Writes a part definition's terrain with its first cell at (x, z); `ex`
// and `ez` are its placed extents. Any rotation other than 0, 90, 180 or 270
// writes nothing. Then every cell of the map with a non-zero attribute gets
// all its corner values 0 in both corner grids.
void gStampMapPart(clsMapEdit* editor, const uint8_t* definition, int32_t x, int32_t height, int32_t z, int32_t ex,
                   int32_t ez, int32_t rotation);
// gMapEditPlacePart for a stored placed part, whose record names a
// MapEditCategory.dat row rather than a key: the row's part key placed into
// the next placement slot (the placed-part count), whose top then becomes
// height + 12 and whose rotation is kept; the count grows by one. The
// definition index of the key (its model in 3D row 15); -1 when the row or
// its definition is missing, and then nothing is placed. A part refused
// over another still takes its slot (free, with the top and rotation).
int32_t gMapEditFindPart(clsMapEdit* editor, int32_t row, int32_t x, int32_t height, int32_t z, int32_t rotation);
// The part texture set and the entry within it of a map texture id (the
// map texture ids run from 300, two to a set: an even id takes entry 0, an
// odd one entry 2).
int32_t gMapEditTextureSet(clsMapEdit* editor, int32_t textureId);
int32_t gMapEditTextureVariant(clsMapEdit* editor, int32_t textureId);
// Rebuilds the meshes of the placed parts from their slots (3D row 15 must
// hold their models in slot order), wall feet stretched to the ground; 1.
int32_t gMapEditPlaceObjects(clsMapEdit* editor);
// The editor's own object units taken off the board (those still standing
// released) and their objects back in stock (at most 99); the object slots
// empty, the count 0.
void gMapEditReleaseObjectUnits(clsMapEdit* editor);

// Loads game map area/sub into the terrain map: the cell markers reset, the
// pack read, the terrain and its part slots emptied (the pirate ship's part
// models released), then the pack's "obf" objects and "hex" terrain; map
// 500/1 moves its five models to (0, -35.94, -240); an "obf2" entry fills 3D
// row 3. A pack that cannot be read, or lacks "hex" or "obf", leaves the map
// empty and the pack released. 1 when the map stands loaded.
int32_t gMapEditLoadMap(clsMapEdit* editor, int32_t area, int32_t sub, int32_t hexFlag);

// ---- The shop and category look-ups (MapEditShop.dat, MapEditCategory.dat).
// A shop row is offered unless the text language is English or French and
// its offerEnFr byte is 0; the walks count offered rows only. Categories:
// 0 ids 0-99, 1-3 ids 100-199, 200-299, 300-399; any other none. Filters:
// 0 every row, 1 rows whose game flag 2000 + flagNo is set.
// The n-th (from 0) row of the category that passes the filter (other
// filters none); null when there are fewer.
const stcMapEditShopData* gMapEditShopNth(clsMapEdit* editor, int32_t n, int32_t category, int32_t filter);
// Rows of the category passing the filter (every non-zero filter is 1); the
// row of id 358 is never counted.
int32_t gMapEditShopCount(clsMapEdit* editor, int32_t category, int32_t filter);
// The sum of the 100 owned counts of the game work.
int32_t gMapEditCountOwnedItems(clsMapEdit* editor);
// The class of a category-1 row: its link word modulo 10000.
int32_t gMapEditShopClass(const stcMapEditShopData* row);
// Width along x and depth along z in cells of the part definition with the
// key; -1 when none carries it.
int32_t gMapEditPartSizeX(clsMapEdit* editor, int32_t key);
int32_t gMapEditPartSizeZ(clsMapEdit* editor, int32_t key);

// ---- Lists, cursor and rows
// The lists' shared step: cursor keys with wrap-around, the pointer over a
// row, the wheel by a page and the scroll bar at (barX, barY), barH high,
// mapping the pointer's height onto the first row. True when the left
// button went down on a row.
bool gMapEditListStep(int16_t* cursor, int16_t* top, int32_t count, int32_t rows, int32_t x0, int32_t x1,
                      int32_t y0, int32_t barX, int32_t barY, int32_t barH);
// The map cursor onto the centre of the first free cell of the map (x by x,
// then z by z) when its own cell is blocked or outside; nothing on a map
// without a width.
void gMapEditCursorToFreeCell();
// The map cursor's cell.
void gMapEditDrawCursorInfo(const clsMapEdit* editor);
// A list row at (x, y): the portrait on its backing (large, one depth
// nearer, when selected), the name (the class name from index 100 on) in
// the colour, and with showLevel the level in white.
void gDrawEditCharaRow(clsMapEdit* editor, int32_t x, int32_t y, int32_t depth, const int32_t colour[4],
                       const stcCharaRecord* character, int32_t index, int32_t selected, int32_t showLevel);

// ---- What the facility screens that show editor objects call.
// The picture of an object class (its icon of texture 17) drawn at (x, y)
// at the size; nothing for a class the icon table lacks.
void gDrawMapEditPicture(clsMapEdit* editor, int32_t x, int32_t y, uint32_t depth, int32_t classId, int32_t width,
                         int32_t height);
// The editor's three picture references (mSheetTextures): the facility
// layer's current sheet textures.
void gMapEditSetPictureSource(clsMapEdit* editor);
// A facility screen's list of editor objects was left with cancel; the
// editor keeps nothing of it.
void gMapEditFacilityNotify(clsMapEdit* editor);

// ---- The test battle's exit
// The battle's exit after a test battle: the editor's object units and its
// 32 test units released, its three test flags cleared, and whether the
// exit goes back to the editor (the byte is cleared when it is read). No
// step of the editor sets that byte.
void gMapEditReleaseTestBattle();
void gMapEditClearTestFlags();
bool gMapEditTakeReturnToEditor();
