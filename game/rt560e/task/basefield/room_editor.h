#pragma once
// The room editor of the base field (modes 190 and 191): the list of every
// committee room (piece) of the base layout with the shape grid of the
// cursor room's group, the placement view that puts a room down at the
// avatar's layout cell with a chosen rotation (or takes it off again), and
// the question that takes every room off at once. The editor keeps its two
// screens on a small stack of its own: 0 the list, 1 the placement view,
// 2 leave. One object (stcRoomEditor: basefield/base_field_state.h), held
// by g_BaseField. Main thread only.

#include <cstdint>

#include "game/rt560e/task/basefield/base_field_state.h"

inline constexpr int32_t kRoomEditorListRows = 8;

// Mode 190: the editor opens on the list with the cursor room's shape, the
// leader stands as a unit and the avatar goes to the cursor room's anchor
// when that room is placed.
void gRoomEditorInit(stcRoomEditor* editor);
// Mode 191: one frame; 1 while the editor stays, 0 when it has left.
int32_t gRoomEditorStep(stcRoomEditor* editor);

// The shape grid from the group the cursor room's committee hosts.
void gRoomShapeLoad(stcRoomEditor* editor);
// Whether the shape cell at (column, row) may be removed: every other shape
// cell still reaches a fixed cell through straight neighbours.
bool gRoomShapeKeepsConnected(stcRoomEditor* editor, int32_t column, int32_t row);

// The screens' input steps and drawing.
void gRoomListStep(stcRoomEditor* editor);
void gRoomShapeStep(stcRoomEditor* editor);
void gRoomResetStep(stcRoomEditor* editor);
void gRoomPlaceStep(stcRoomEditor* editor);
void gRoomListDraw(const stcRoomEditor* editor);
void gRoomPlaceDraw(const stcRoomEditor* editor);

// The layout's derived state after a change: the member bonuses, then the
// piece objects, the roster markers and the group members' attached
// animations of the base field objects.
void gRebuildFieldObjects();

// One marker quad of the placement view: a map cell, its lift above the
// stand height and its colour.
struct stcRoomPlaceQuad {
    int32_t mapX;
    int32_t mapY;
    float lift;
    int32_t colour[4];
};
// The placement view's markers for the cursor room at the avatar's layout
// cell: the room's committee shape (lift 0.8), then its group's cells
// (0.6, cell 1 in its own colour); at most `max`, returns how many.
int32_t gRoomPlaceQuads(const stcRoomEditor* editor, int32_t pulse, stcRoomPlaceQuad* out, int32_t max);
