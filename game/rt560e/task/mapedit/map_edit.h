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

// ---- What the battle map set-up uses of the map editor: the n-th entry of
// a category of the editor's shop table (its 16-bit value, whose value
// modulo 10000 is a class id), the placed part of a table row at a rotation
// (its model index), the 3D objects of the placed parts, and the editor's
// own object units taken off the board.
// Stand-in until the map editor is built: no shop entry (0), no part (-1),
// no objects and no object units of its own.
int32_t gMapEditShopNth(clsMapEdit* editor, int32_t index, int32_t category, int32_t flag);
int32_t gMapEditFindPart(clsMapEdit* editor, int32_t row, int32_t rotation);
void gMapEditPlaceObjects(clsMapEdit* editor);
void gMapEditReleaseObjectUnits(clsMapEdit* editor);
