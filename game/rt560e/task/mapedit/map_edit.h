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

// ---- What the battle map set-up uses of the map editor: the placed part of
// a table row at a rotation (its model index), the 3D objects of the placed
// parts, and the editor's own object units taken off the board.
// Stand-in until the map editor is built: no part (-1), no objects and no
// object units of its own.
int32_t gMapEditFindPart(clsMapEdit* editor, int32_t row, int32_t rotation);
void gMapEditPlaceObjects(clsMapEdit* editor);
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
