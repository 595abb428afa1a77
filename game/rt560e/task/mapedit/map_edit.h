#pragma once
// The map editor as the game's start-up, task table and shut-down reach it.
//
// Stand-in until the map editor is built: the object holds nothing and the
// task does nothing.

#include <cstdint>

class clsMapEdit {
public:
    virtual ~clsMapEdit() = default;
};

// Created by the game's start-up if absent; deleted by its shut-down.
extern clsMapEdit* g_MapEdit;

void MapEditTask(int32_t firstCall);

// ---- Map part placement, shared by the editors and the battle map set-up.
// All on the one terrain map g_HexMap, whose placed-part count is
// m_partMeshCount. Main thread only.
//
// Places the part whose definition carries `key` (the first such entry of
// the part data; entry 0 when none does) into placement slot `slot` with its
// first cell at (x, z), its heights raised by height - 12 and turned by
// `rotation` degrees (0, 90, 180 or 270; for 0 and 180 the part keeps its
// width along x, otherwise width and depth swap). 0 with nothing written
// when it would overlap a used slot (the target slot included), pass the
// map's far edges, or no definition is loaded; else 1, the slot's top 12.
int32_t gMapEditPlacePart(clsMapEdit* editor, int32_t slot, int32_t key, int32_t x, int32_t height, int32_t z,
                          int32_t rotation);
// Writes a part definition's terrain with its first cell at (x, z); `ex`
// and `ez` are its placed extents. Any rotation other than 0, 90, 180 or 270
// writes nothing. Then every cell of the map with a non-zero attribute gets
// all its corner values 0 in both corner grids.
void gStampMapPart(clsMapEdit* editor, const uint8_t* definition, int32_t x, int32_t height, int32_t z, int32_t ex,
                   int32_t ez, int32_t rotation);
// A stored placed part (MapEditCategory.dat row `row`) placed into the next
// placement slot as the map loading steps place it: the part's key from the
// row, the slot's top height + 12 and its rotation; the placed-part count
// grows by one. The definition index of the key (its model in 3D row 15);
// -1 when the row or the definition is missing, and then nothing is placed.
int32_t gMapEditFindPart(clsMapEdit* editor, int32_t row, int32_t x, int32_t height, int32_t z, int32_t rotation);
// The part texture set and the entry within it of a map texture id (the
// map texture ids run from 300, two to a set: an even id takes entry 0, an
// odd one entry 2).
int32_t gMapEditTextureSet(clsMapEdit* editor, int32_t textureId);
int32_t gMapEditTextureVariant(clsMapEdit* editor, int32_t textureId);
// Rebuilds the meshes of the placed parts from their slots (3D row 15 must
// hold their models in slot order), wall feet stretched to the ground; 1.
int32_t gMapEditPlaceObjects(clsMapEdit* editor);
// The editor's own object units taken off the board.
// Stand-in until the map editor is built: no object units of its own.
void gMapEditReleaseObjectUnits(clsMapEdit* editor);

// ---- What the map script commands use of the map editor: the shop walk.
struct stcMapEditShopData;
// The n-th (from 0) offered MapEditShop.dat row of the category (0: ids
// 0-99, 1-3: ids 100-199, 200-299, 300-399) that passes the filter (0 every
// row, 1 rows whose game flag 2000 + flagNo is set, other none); null when
// there are fewer. With the text language English or French a row is
// offered only when its offerEnFr byte is set.
const stcMapEditShopData* gMapEditShopNth(clsMapEdit* editor, int32_t n, int32_t category, int32_t filter);
// The class of a category-1 row: its link word modulo 10000.
int32_t gMapEditShopClass(const stcMapEditShopData* row);

// ---- What the battle menu and the pirate crews use of the map editor: a
// character's row and the special class title.
struct stcCharaRecord;
// A character's row at (x, y): its name in the colour.
// Stand-in until the map editor is built: the name only, without the
// editor's row frame and icons.
void gDrawEditCharaRow(clsMapEdit* editor, int32_t x, int32_t y, int32_t depth, const int32_t colour[4],
                       const stcCharaRecord* character, int32_t a, int32_t b, int32_t c);
// For class 60 the title into the name buffer (room for 62 characters and
// the terminator): text 50062 while game flag 910 or 1300 is set, else text
// 50139. Other classes leave the buffer as it is.
void gSetSpecialClassTitle(char* name, int32_t classId);
