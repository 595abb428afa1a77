#pragma once
// The room editor of the base field (modes 190 and 191): the list of every
// committee room (piece) of the base layout with the shape grid of the
// cursor room's group, the placement view that puts a room down at the
// avatar's layout cell with a chosen rotation (or takes it off again), and
// the question that takes every room off at once. The editor keeps its two
// screens on a small stack of its own: 0 the list, 1 the placement view,
// 2 leave. One object, held by g_BaseField. Main thread only.

#include <cstdint>

inline constexpr int32_t kRoomEditorGridSize = 11;
inline constexpr int32_t kRoomEditorGridCells = kRoomEditorGridSize * kRoomEditorGridSize;
inline constexpr int32_t kRoomEditorListRows = 8;
inline constexpr int32_t kRoomEditorDisplacedCapacity = 32;

struct stcRoomEditor {
    int16_t request = -1;  // screen pushed at the end of the step, -1 none
    int16_t stack[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int16_t depth = 0;
    uint32_t reset = 0;  // the request replaces the whole stack
    uint32_t pop = 0;    // drop the top screen
    int32_t cursor = 0;  // list row 0-7
    int32_t top = 0;     // list first row
    int32_t rotation = 0;
    uint16_t rooms[48] = {};  // piece indices, 0xFFFF empty
    uint16_t roomCount = 0;
    int32_t displacementState = 0;
    int32_t questionOpen = 0;
    int32_t questionCursor = 1;  // 0 yes, 1 no
    int32_t questionTop = 0;
    uint16_t displaced[kRoomEditorDisplacedCapacity] = {};  // unique ids
    uint16_t displacedCount = 0;
    uint32_t shapeEdit = 0;
    int32_t gridX = 5;
    int32_t gridY = 5;
    int32_t shape[kRoomEditorGridCells] = {};  // row-major, 1 a group cell
    int32_t shapeCount = 0;
    int32_t fixed[kRoomEditorGridCells] = {};  // 1 a built cell, 2 its cell 1
    int32_t fixedCount = 0;
    int32_t groupIndex = -1;
    int32_t capacity = 0;
    uint32_t resetQuestion = 0;
    int32_t resetCursor = 1;
    int32_t resetTop = 0;

    // The list position of the cursor (top + cursor).
    int32_t mListPosition() const { return top + cursor; }
    // The screen on top: 0 when the stack is empty.
    int32_t mTopScreen() const { return depth > 0 && depth <= 16 ? stack[depth - 1] : 0; }
};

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
