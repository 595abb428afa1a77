/*
 * Lets the player pick a room from a list, change its shape on a small grid, and put it on or take
 * it off the base layout. gRoomEditorInit fills the list and must run before gRoomEditorStep,
 * which each frame steps and draws the screen on top of a small stack and then applies the screen
 * change that was asked for. The screens talk to it through request, reset and pop in
 * stcRoomEditor, and work on the shared layout in g_GameWork. The shape grid is a working copy of
 * one room's group, loaded by gRoomShapeLoad and written back when shape editing closes. Code that
 * changes placed rooms calls gRebuildFieldObjects afterwards.
 */
#include "game/rt560e/task/basefield/room_editor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/layout_grid.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/basefield/base_field_state.h"
#include "game/rt560e/task/basefield/base_field_objects.h"
#include "game/rt560e/task/basefield/base_screen_hooks.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/entry/assembly_entry.h"
#include "game/rt560e/task/basefield/base_field_parts.h"

namespace {

constexpr int32_t kRoomDecide = 8;
constexpr int32_t kRoomCancel = 7;
constexpr uint32_t kRoomLeftPress = 0x1;
constexpr uint32_t kRoomLeftHold = 0x2;
constexpr uint32_t kRoomRightPress = 0x400;
constexpr uint32_t kRoomMiddlePress = 0x100000;
constexpr uint32_t kRoomWheelUp = 0x200000;
constexpr uint32_t kRoomWheelDown = 0x400000;
// Marks an unused entry of the editor's rooms list; RoomPieceAt turns it into null.
constexpr uint16_t kRoomNone = 0xFFFF;
// Column and row of the shape grid where a group's own cell (0, 0) lies. Loading and writing back
// both measure from here, so the two must use the same value.
constexpr int32_t kRoomCentre = 5;

// Accepts state 2 alone, while RoomPressedOrHeld takes any non-zero state. Decisions use this one;
// the grid cursor's direction steps use the other so that they can repeat.
bool RoomPressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
bool RoomPressedOrHeld(int32_t button) { return gIsButtonPressed(button, 0) != 0; }

// The mouse services are optional hooks. With no hook set, this reads as no button, so the screens
// still work from buttons alone.
bool RoomMouse(uint32_t mask) {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseButtons != nullptr && s.mMouseButtons(mask);
}

bool RoomMouseMoved() {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseMoved != nullptr && s.mMouseMoved();
}

// Both coordinates start at -1, so without a position hook the pointer lies outside all the boxes
// tested here, whose edges are at zero or above.
void RoomMousePosition(int32_t* x, int32_t* y) {
    *x = -1;
    *y = -1;
    const stcCursorServices& s = gCursorServices();
    if (s.mMousePosition != nullptr) s.mMousePosition(x, y);
}

void RoomClearMouse() {
    const stcCursorServices& s = gCursorServices();
    if (s.mMouseClearEvents != nullptr) s.mMouseClearEvents();
}

// The right and bottom edges are left out, so stacked rows don't overlap: with rows 33 to 61 and
// 61 to 89, a pointer at y 61 hits the second row and not the first.
bool RoomPointerIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t x = 0, y = 0;
    RoomMousePosition(&x, &y);
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

bool RoomBoxClicked(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return RoomMouse(kRoomLeftPress) && RoomPointerIn(x0, y0, x1, y1);
}

// Turns a missing text into an empty string, so callers can hand the result straight to the
// drawing calls.
const char* RoomText(int32_t id) {
    const char* text = gGetText(static_cast<uint32_t>(id));
    return text != nullptr ? text : "";
}

int32_t RoomLanguage() { return static_cast<int32_t>(gGetLanguageInfo()->mTextLanguage); }

stcBaseLayout& RoomLayout() { return g_GameWork.baseLayout; }

// The piece of list position p; null past the list or for an empty entry.
stcLayoutPiece* RoomPieceAt(const stcRoomEditor* editor, int32_t p) {
    if (p < 0 || p >= editor->roomCount || p >= 48) return nullptr;
    // The list holds indices into the layout's pieces, not piece ids. The id is tested as well, so
    // a slot that has been emptied since the list was built gives null.
    const uint16_t index = editor->rooms[p];
    if (index == kRoomNone || index >= kLayoutPieceCapacity) return nullptr;
    stcLayoutPiece* piece = &RoomLayout().pieces[index];
    return piece->id != 0 ? piece : nullptr;
}

stcLayoutPiece* RoomCursorPiece(const stcRoomEditor* editor) { return RoomPieceAt(editor, editor->mListPosition()); }

// Gives null while groupIndex is -1, the value gRoomShapeLoad leaves when the cursor has no room
// or the room has no group.
stcLayoutGroup* RoomGroup(const stcRoomEditor* editor) {
    stcBaseLayout& layout = RoomLayout();
    if (editor->groupIndex < 0 || editor->groupIndex >= layout.mGetGroupCount()) return nullptr;
    return &layout.groups[editor->groupIndex];
}

// The grid is stored row by row, so the row is multiplied by the grid size and the column added.
// This overload hands out a reference that callers write through.
int32_t& RoomShapeAt(stcRoomEditor* editor, int32_t c, int32_t r) { return editor->shape[r * kRoomEditorGridSize + c]; }
int32_t RoomShapeAt(const stcRoomEditor* editor, int32_t c, int32_t r) {
    return editor->shape[r * kRoomEditorGridSize + c];
}
int32_t RoomFixedAt(const stcRoomEditor* editor, int32_t c, int32_t r) {
    return editor->fixed[r * kRoomEditorGridSize + c];
}

bool RoomOnGrid(int32_t c, int32_t r) { return c >= 0 && c < kRoomEditorGridSize && r >= 0 && r < kRoomEditorGridSize; }

// Looks at the four side neighbours; cells that touch at a corner don't count. The cell itself
// isn't looked at, so the test serves both for adding and for removing it.
bool RoomHasShapeNeighbour(const stcRoomEditor* editor, int32_t c, int32_t r) {
    static constexpr int32_t kSteps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const auto& step : kSteps) {
        const int32_t nc = c + step[0], nr = r + step[1];
        if (RoomOnGrid(nc, nr) && RoomShapeAt(editor, nc, nr) != 0) return true;
    }
    return false;
}

// The avatar walks over 10 frames to the anchor of the room when it is placed.
void RoomMoveAvatarTo(const stcLayoutPiece* piece) {
    if (piece == nullptr || piece->placed == 0) return;
    float world[3];
    gLayoutCellToWorld(piece->anchor.x, piece->anchor.y, world);
    g_Cursor.mMoveTo(world[0], world[1], world[2], 10.0f);
}

void RoomStopFall() { g_Cursor.mSetGravity(0.0f, true); }

// The cursor goes back to 1, the second answer. gRoomPlaceStep places the room on answer 0 alone,
// so a hasty press on a newly opened question changes nothing.
void RoomCloseQuestion(stcRoomEditor* editor) {
    editor->questionOpen = 0;
    editor->displacementState = 0;
    editor->questionCursor = 1;
}

void RoomClearDisplaced(stcRoomEditor* editor) {
    std::memset(editor->displaced, 0, sizeof editor->displaced);
    editor->displacedCount = 0;
}

bool RoomPopupOpen() { return gBaseScreenHooks().mIsEffectPopupActive(); }

void RoomRefusePopup(int32_t first, int32_t second) { gBaseFieldHooks().mRedMessageWindow(164, 90, first, second); }

}  // namespace

// ---------------------------------------------------------------- derived state

void gRebuildFieldObjects() {
    // Callers change the layout first and run this afterwards, once per change or batch of
    // changes. Without it the bonuses and the objects on the field would still follow the old
    // layout.
    gRecalcLayoutBonuses(&g_GameWork.baseLayout);
    gRebuildPieceObjects(&g_BaseFieldObjects);
    gPlaceRosterOnLayout(&g_BaseFieldObjects);
    gDropGroupMemberAnimations();
}

// ---------------------------------------------------------------- shape grid

void gRoomShapeLoad(stcRoomEditor* editor) {
    // All derived fields are cleared before the early returns. A missing room or group thus leaves
    // an empty grid, groupIndex -1 and capacity 0, and since fixedCount is then not below
    // capacity, shape editing can't be entered.
    std::memset(editor->shape, 0, sizeof editor->shape);
    std::memset(editor->fixed, 0, sizeof editor->fixed);
    editor->shapeCount = 0;
    editor->fixedCount = 0;
    editor->groupIndex = -1;
    editor->capacity = 0;
    const stcLayoutPiece* piece = RoomCursorPiece(editor);
    if (piece == nullptr) return;
    editor->groupIndex = RoomLayout().mFindGroupIndex(piece->id);
    const stcLayoutGroup* group = RoomGroup(editor);
    if (group == nullptr) return;
    for (int32_t i = 0; i < group->mGetCellCount(); ++i) {
        const int32_t c = kRoomCentre + group->cells[i].x;
        // The group's y grows upwards while grid rows grow downwards, hence the subtraction. Cell
        // (2, 1) lands on column 7, row 4; gRoomShapeStep undoes this when it writes the shape
        // back.
        const int32_t r = kRoomCentre - group->cells[i].y;
        // A cell beyond the grid (a damaged save) is not shown or counted.
        if (!RoomOnGrid(c, r)) continue;
        int32_t& cell = RoomShapeAt(editor, c, r);
        // Counts a grid cell the first time it is set, so a cell listed twice in the group doesn't
        // raise shapeCount above the number of cells shown.
        if (cell == 0) ++editor->shapeCount;
        cell = 1;
        if (group->cellMarks[i] != 0) {
            int32_t& mark = editor->fixed[r * kRoomEditorGridSize + c];
            if (mark == 0) ++editor->fixedCount;
            // Marked cells can't be toggled by the player. The group's second cell (index 1) gets
            // the value 2 so that gRoomListDraw can give it its own colour and label; the other
            // marked cells get 1.
            mark = i == 1 ? 2 : 1;
        }
    }
    // The group's cells hold 16 at most, whatever its capacity says.
    const int32_t capacity = group->capacity;
    editor->capacity = capacity > kLayoutCellCapacity ? kLayoutCellCapacity : capacity;
}

// Tells whether the shape would still hang together without this cell. It clears the cell for the
// test, spreads outwards from the fixed cells, and compares the number reached with the number
// left. Take a row A, B, C with A fixed: without B two cells are left but only A is reached, so
// the answer is false; without C both A and B are reached, so it is true.
bool gRoomShapeKeepsConnected(stcRoomEditor* editor, int32_t column, int32_t row) {
    if (!RoomOnGrid(column, row)) return false;
    int32_t& cell = RoomShapeAt(editor, column, row);
    const int32_t saved = cell;
    cell = 0;
    const int32_t count = editor->shapeCount - (saved != 0 ? 1 : 0);
    bool reached[kRoomEditorGridCells] = {};
    // The spread starts from fixed cells that are part of the shape. With no such cell nothing is
    // reached, and the result is true only if no cells remain.
    for (int32_t i = 0; i < kRoomEditorGridCells; ++i) reached[i] = editor->fixed[i] != 0 && editor->shape[i] != 0;
    // A pass that goes on adds at least one cell, so shapeCount passes are enough to reach
    // everything; the loop stops sooner when a pass adds nothing.
    for (int32_t pass = 0; pass < editor->shapeCount; ++pass) {
        bool grew = false;
        for (int32_t r = 0; r < kRoomEditorGridSize; ++r) {
            for (int32_t c = 0; c < kRoomEditorGridSize; ++c) {
                const int32_t i = r * kRoomEditorGridSize + c;
                if (reached[i] || editor->shape[i] == 0) continue;
                // The column tests matter because the grid is one flat array: without them the
                // last cell of a row would count as a neighbour of the first cell of the next row.
                const bool near = (c > 0 && reached[i - 1]) || (c + 1 < kRoomEditorGridSize && reached[i + 1]) ||
                                  (r > 0 && reached[i - kRoomEditorGridSize]) ||
                                  (r + 1 < kRoomEditorGridSize && reached[i + kRoomEditorGridSize]);
                if (near) {
                    reached[i] = true;
                    grew = true;
                }
            }
        }
        if (!grew) break;
    }
    // The cell is put back whatever the answer, so the caller has to clear it and lower shapeCount
    // itself.
    cell = saved;
    int32_t n = 0;
    for (int32_t i = 0; i < kRoomEditorGridCells; ++i) n += reached[i] ? 1 : 0;
    return n == count;
}

// ---------------------------------------------------------------- editor

void gRoomEditorInit(stcRoomEditor* editor) {
    // Request 0 together with reset makes the next gRoomEditorStep empty the screen stack and
    // start it with the list screen.
    editor->request = 0;
    editor->reset = 1;
    editor->pop = 0;
    editor->cursor = 0;
    editor->top = 0;
    editor->rotation = 0;
    for (uint16_t& room : editor->rooms) room = kRoomNone;
    editor->roomCount = 0;
    const stcBaseLayout& layout = RoomLayout();
    // Empty slots are skipped, so a list position isn't a piece index. With slots 0, 2 and 3 in
    // use, rooms holds 0, 2, 3 and list position 1 means piece 2.
    for (int32_t i = 0; i < layout.mGetPieceCount(); ++i) {
        if (layout.pieces[i].id == 0) continue;
        editor->rooms[editor->roomCount++] = static_cast<uint16_t>(i);
    }
    editor->gridX = kRoomCentre;
    editor->gridY = kRoomCentre;
    editor->shapeEdit = 0;
    // Has to come after the list and cursor are set, since it loads the shape of the room the
    // cursor stands on.
    gRoomShapeLoad(editor);
    RoomCloseQuestion(editor);
    editor->questionTop = 0;
    editor->resetQuestion = 0;
    // Starts on the second answer; gRoomResetStep takes rooms off on answer 0 alone.
    editor->resetCursor = 1;
    editor->resetTop = 0;
    RoomClearDisplaced(editor);
    gSpawnLeaderUnit(g_LeaderRosterIndex);
    RoomStopFall();
    RoomMoveAvatarTo(RoomCursorPiece(editor));
}

// Returns 1 while the editor goes on and 0 when it is over. The top screen is stepped, then drawn,
// and the stack changes after that, so a screen asked for in this frame first runs in the next
// one.
int32_t gRoomEditorStep(stcRoomEditor* editor) {
    if (editor->mTopScreen() == 1) {
        gSetDirectionInputMode(0);
        gRoomPlaceStep(editor);
    } else if (editor->mTopScreen() == 0) {
        gSetDirectionInputMode(2);
        gRoomListStep(editor);
    }
    if (editor->mTopScreen() == 1) {
        gRoomPlaceDraw(editor);
    } else if (editor->mTopScreen() == 0) {
        gRoomListDraw(editor);
    }
    // A request of -1 means none. Reset with a request replaces the whole stack, pop drops the top
    // screen, and a plain request goes on top. From the list, stack [0], request 1 gives [0, 1],
    // and a pop from the placement screen returns to [0].
    if (editor->request != -1 || editor->pop != 0) {
        if (editor->reset != 0 && editor->request != -1) {
            for (int16_t& entry : editor->stack) entry = -1;
            editor->stack[0] = editor->request;
            editor->depth = 1;
        } else if (editor->pop != 0) {
            if (editor->depth > 0) {
                --editor->depth;
                editor->stack[editor->depth] = -1;
            }
        } else if (editor->depth < 16) {
            // With 16 screens stacked, the request is dropped instead of being written past the
            // last entry.
            editor->stack[editor->depth++] = editor->request;
        }
        // All three are cleared together, or the same change would be applied again next frame.
        editor->request = -1;
        editor->reset = 0;
        editor->pop = 0;
    }
    // The editor ends when editing is blocked or when screen 2 is on top, which is what leaving
    // the list asks for. The leader is then put back at a seat.
    if (gIsRoomEditBlocked() == 0 && (editor->depth == 0 || editor->mTopScreen() != 2)) return 1;
    RoomStopFall();
    gPlaceLeaderAtSeat(1);
    return 0;
}

// ---------------------------------------------------------------- list screen

void gRoomListStep(stcRoomEditor* editor) {
    // Shape editing and the take-all-off question take over the whole screen. Returning here keeps
    // one press from also acting on the list beneath; camera rotation still works.
    if (editor->shapeEdit != 0) {
        gRoomShapeStep(editor);
        gReadCameraRotateInput();
        return;
    }
    if (editor->resetQuestion != 0) {
        gRoomResetStep(editor);
        gReadCameraRotateInput();
        return;
    }
    // The click boxes have to match the action window in gRoomListDraw. If the shape can be edited
    // there are three lines, at 387, 415 and 443; otherwise the middle one is gone and placing
    // moves down to 415.
    const int32_t boxX = RoomLanguage() == 3 ? 616 : 640;
    const bool canEdit = editor->fixedCount < editor->capacity;
    const int32_t placeY = canEdit ? 387 : 415;
    bool place = RoomPressed(kRoomDecide) || RoomBoxClicked(boxX, placeY, 912, placeY + 28);
    bool editShape = RoomPressed(9) || (canEdit && RoomBoxClicked(boxX, 415, 912, 443));
    const bool takeAllOff = RoomPressed(5) || RoomBoxClicked(boxX, 443, 912, 471);

    // The pointer over a row moves the cursor; a left press there places,
    // a middle press edits the shape.
    if (RoomMouseMoved() || RoomMouse(kRoomLeftPress) || RoomMouse(kRoomMiddlePress)) {
        for (int32_t i = 0; i < kRoomEditorListRows && editor->top + i < editor->roomCount; ++i) {
            if (!RoomPointerIn(48, 33 + 28 * i, 359, 61 + 28 * i)) continue;
            // Acts on a change of row alone, so a pointer moving within one row doesn't repeat the
            // sound or reload the shape.
            if (editor->cursor != i) {
                editor->cursor = i;
                gPlaySe(2);
                RoomMoveAvatarTo(RoomCursorPiece(editor));
                gRoomShapeLoad(editor);
            }
            if (RoomMouse(kRoomLeftPress)) place = true;
            if (RoomMouse(kRoomMiddlePress)) editShape = true;
        }
    }
    // Read after the pointer handling, so a click acts on the row it has just selected.
    const int32_t position = editor->mListPosition();
    // Tested again rather than taken from canEdit, because the pointer may have moved to another
    // room above and the counts now belong to that one. If no cell is left beyond the fixed ones,
    // there is nothing to edit.
    if (editShape && editor->fixedCount < editor->capacity) {
        // The first list entry can be neither reshaped nor placed; both attempts just sound the
        // refusal. gRoomListDraw shades the matching lines.
        if (position == 0) {
            gPlaySe(4);
        } else {
            gPlaySe(1);
            editor->shapeEdit = 1;
            return;
        }
    }
    // The scroll bar: a press or drag on it sets the top row by the pointer's
    // place along the track (the thumb's length left out).
    if (RoomMouse(kRoomLeftPress | kRoomLeftHold) && RoomPointerIn(359, 27, 379, 27 + 236) &&
        editor->roomCount > kRoomEditorListRows) {
        int32_t px = 0, py = 0;
        RoomMousePosition(&px, &py);
        // The list is longer than the window here, so the thumb is shorter than the track and the
        // division below can't be by zero. With 8 of 16 rooms visible the thumb is 118 pixels and
        // leaves 118 of travel; a pointer at y 86 gives 59 / 118 = 0.5, and top becomes 4.
        const float thumb = 236.0f * kRoomEditorListRows / editor->roomCount;
        float f = (py - 27) / (236.0f - thumb);
        f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
        editor->top = static_cast<int32_t>((editor->roomCount - kRoomEditorListRows) * f);
    }
    if (RoomMouse(kRoomWheelUp)) {
        // The wheel turns a whole page, stopping at the first row.
        editor->top = editor->top - kRoomEditorListRows < 0 ? 0 : editor->top - kRoomEditorListRows;
    } else if (RoomMouse(kRoomWheelDown)) {
        // If a full page can't follow, the last page is shown instead. With 8 rows and 20 rooms,
        // top goes from 0 to 8 and then to 12, not 16. A list shorter than the window stays at 0.
        if (editor->top + 2 * kRoomEditorListRows >= editor->roomCount) {
            editor->top = editor->roomCount < kRoomEditorListRows ? 0 : editor->roomCount - kRoomEditorListRows;
        } else {
            editor->top += kRoomEditorListRows;
        }
    }
    if (place) {
        gDisableInputThisFrame();
        if (position == 0) {
            gPlaySe(4);
        } else {
            // Without reset this goes on top of the list, so leaving the placement screen comes
            // back here with the cursor unchanged.
            editor->request = 1;
            gPlaySe(1);
        }
        return;
    }
    if (RoomPressed(kRoomCancel) || RoomMouse(kRoomRightPress)) {
        // Reset throws the list off the stack, leaving screen 2 alone on it; gRoomEditorStep takes
        // that as the end of the editor.
        editor->request = 2;
        editor->reset = 1;
        gDisableInputThisFrame();
        RoomClearMouse();
        gPlaySe(3);
        return;
    }
    if (takeAllOff) {
        gDisableInputThisFrame();
        editor->resetQuestion = 1;
        editor->resetCursor = 1;
        gPlaySe(1);
        return;
    }
    stcListCursor moved{};
    gUpdateListCursor(&moved, editor->cursor, editor->top, editor->roomCount, kRoomEditorListRows, 0);
    // Row and top are compared as one position. On a change they are stored before the avatar
    // moves and the shape loads, because both of those look up the room through the stored cursor.
    if (moved.mRow + moved.mTop != editor->mListPosition()) {
        editor->cursor = moved.mRow;
        editor->top = moved.mTop;
        RoomMoveAvatarTo(RoomCursorPiece(editor));
        gRoomShapeLoad(editor);
    } else {
        editor->cursor = moved.mRow;
        editor->top = moved.mTop;
    }
    gReadCameraRotateInput();
}

// Moves the grid cursor and toggles cells in the working copy. The layout isn't touched until the
// grid is closed, and closing it by cancel, button 9 or a right press keeps the changes in each
// case.
void gRoomShapeStep(stcRoomEditor* editor) {
    bool decide = RoomPressed(kRoomDecide);
    if (RoomMouseMoved() || RoomMouse(kRoomLeftPress)) {
        for (int32_t r = 0; r < kRoomEditorGridSize; ++r) {
            for (int32_t c = 0; c < kRoomEditorGridSize; ++c) {
                // Cells are 15 pixels wide and high from (407, 73), where gRoomListDraw puts the
                // grid when its panel starts at x 384.
                if (!RoomPointerIn(407 + 15 * c, 73 + 15 * r, 422 + 15 * c, 88 + 15 * r)) continue;
                if (editor->gridX != c || editor->gridY != r) {
                    editor->gridX = c;
                    editor->gridY = r;
                    gPlaySe(2);
                }
                if (RoomMouse(kRoomLeftPress)) decide = true;
            }
        }
    }
    auto step = [](int32_t value, int32_t by) {
        // The grid size is added before the remainder so that a step back from 0 wraps to the last
        // cell rather than going negative.
        const int32_t next = (value + by + kRoomEditorGridSize) % kRoomEditorGridSize;
        // The button states are reset as the cursor lands on an outer column or row, the last cell
        // before a further step would wrap to the other side.
        if ((value == 1 && next == 0) || (value == 9 && next == 10)) gResetButtonStates();
        return next;
    };
    if (RoomPressedOrHeld(3)) {
        editor->gridY = step(editor->gridY, -1);
        gPlaySe(2);
    } else if (RoomPressedOrHeld(1)) {
        editor->gridY = step(editor->gridY, 1);
        gPlaySe(2);
    }
    // Tested apart from the vertical pair, so one frame can move the cursor along both axes.
    if (RoomPressedOrHeld(0)) {
        editor->gridX = step(editor->gridX, -1);
        gPlaySe(2);
    } else if (RoomPressedOrHeld(2)) {
        editor->gridX = step(editor->gridX, 1);
        gPlaySe(2);
    }
    if (decide) {
        const int32_t c = editor->gridX, r = editor->gridY;
        int32_t& cell = RoomShapeAt(editor, c, r);
        // Fixed cells can't be changed, and a cell with no side neighbour can be neither added nor
        // removed. This keeps a new cell from starting a separate island.
        if (RoomFixedAt(editor, c, r) != 0 || !RoomHasShapeNeighbour(editor, c, r)) {
            gPlaySe(4);
        } else if (cell != 0) {
            // Removing a cell from the middle of an arm would cut off its end, so the rest must
            // still be reachable from the fixed cells.
            if (editor->shapeCount != 0 && gRoomShapeKeepsConnected(editor, c, r)) {
                cell = 0;
                --editor->shapeCount;
                gPlaySe(1);
            } else {
                gPlaySe(4);
            }
        } else if (editor->shapeCount < editor->capacity) {
            // Adding needs no connection test, since the cell is already known to touch the shape;
            // just the capacity limits it.
            cell = 1;
            ++editor->shapeCount;
            gPlaySe(1);
        } else {
            gPlaySe(4);
        }
    }
    if (RoomPressed(kRoomCancel) || RoomPressed(9) || RoomMouse(kRoomRightPress)) {
        gDisableInputThisFrame();
        gPlaySe(3);
        // Cleared before the group lookup, so the grid closes even when there is no group to write
        // to.
        editor->shapeEdit = 0;
        stcLayoutGroup* group = RoomGroup(editor);
        if (group == nullptr) return;
        stcBaseLayout& layout = RoomLayout();
        stcLayoutPiece* piece = layout.mFindPieceOfGroup(group->id);
        // Placed state, anchor and rotation are saved before the room comes off the layout,
        // because they are needed to put it back in the same place.
        const bool placed = piece != nullptr && piece->placed != 0;
        const stcLayoutCell anchor = piece != nullptr ? piece->anchor : stcLayoutCell{0, 0};
        const int32_t rotation = piece != nullptr ? piece->rotation : 0;
        // Comes off while the group still has its old cells; clearing them first would leave
        // mRemovePiece working from an empty shape.
        if (placed) layout.mRemovePiece(piece->id);
        std::memset(group->cells, 0, sizeof group->cells);
        std::memset(group->cellMarks, 0, sizeof group->cellMarks);
        group->cellCount = 0;
        group->mRebuildShape();
        for (int32_t r = 0; r < kRoomEditorGridSize; ++r) {
            for (int32_t c = 0; c < kRoomEditorGridSize; ++c) {
                // The player's cells are added after whatever mRebuildShape has left in the group.
                // Fixed cells are skipped here, so they are in the group only if mRebuildShape has
                // put them there.
                if (RoomShapeAt(editor, c, r) == 0 || RoomFixedAt(editor, c, r) != 0) continue;
                // The break leaves one row, but the test is met again in the later rows, so
                // nothing is written past the group's cell array.
                if (group->cellCount >= kLayoutCellCapacity) break;
                // The reverse of the mapping in gRoomShapeLoad: column 7, row 4 becomes cell (2,
                // 1) again.
                group->cells[group->cellCount] = {static_cast<int16_t>(c - kRoomCentre),
                                                  static_cast<int16_t>(kRoomCentre - r)};
                ++group->cellCount;
            }
        }
        if (placed) {
            layout.mPlacePiece(piece->id, gPackLayoutCell(anchor.x, anchor.y), rotation);
            gRebuildFieldObjects();
        }
    }
}

// Runs the question about taking all rooms off. Nothing happens until a decision or a cancel; a
// cancel and the second answer both close it without touching the layout.
void gRoomResetStep(stcRoomEditor* editor) {
    // The cursor goes into the low 32 bits and the top into the high 32. Going through uint32_t
    // first keeps a negative cursor from spreading its sign into the upper half.
    const uint64_t packed = static_cast<uint32_t>(editor->resetCursor) |
                            static_cast<uint64_t>(static_cast<uint32_t>(editor->resetTop)) << 32;
    stcListCursor moved{};
    gUpdateListCursorPacked(&moved, packed, 2, 2, 0);
    editor->resetCursor = moved.mRow;
    editor->resetTop = moved.mTop;
    bool decide = RoomPressed(kRoomDecide);
    if (RoomMouseMoved() || RoomMouse(kRoomLeftPress)) {
        for (int32_t i = 0; i < 2; ++i) {
            // The two answer rows begin at y 244 and 272, the same places where gRoomListDraw
            // writes them.
            if (!RoomPointerIn(230, 244 + 28 * i, 730, 272 + 28 * i)) continue;
            if (editor->resetCursor != i) {
                editor->resetCursor = i;
                gPlaySe(2);
            }
            if (RoomMouse(kRoomLeftPress)) decide = true;
        }
    }
    const bool cancel = RoomPressed(kRoomCancel) || RoomMouse(kRoomRightPress);
    if (!decide && !cancel) return;
    gDisableInputThisFrame();
    if (decide && editor->resetCursor == 0) {
        stcBaseLayout& layout = RoomLayout();
        for (int32_t i = 0; i < layout.mGetPieceCount(); ++i) {
            const stcLayoutPiece& piece = layout.pieces[i];
            if (piece.id == 0 || piece.placed == 0) continue;
            // Each placed room is asked for in turn, against the layout as earlier removals have
            // left it. Rooms that may not be taken stay where they are.
            if (layout.mCanTakePieceAt(piece.id, gPackLayoutCell(piece.anchor.x, piece.anchor.y))) {
                layout.mRemovePiece(piece.id);
            }
        }
        gPlaySe(110);
        gPlaySe(205);
        // Runs once after the whole batch, not for each room.
        gRebuildFieldObjects();
    } else {
        gPlaySe(3);
    }
    editor->resetQuestion = 0;
    editor->resetCursor = 1;
}

// ---------------------------------------------------------------- placement

namespace {

// Left edge of the rotate box, equal to 912 minus the width used in gRoomPlaceDraw: 912 - 140 =
// 772 for language 0, 912 - 164 = 748 for language 2, and 912 - 92 = 820 for the others. Change
// the two together.
int32_t RoomRotateBoxLeft() {
    const int32_t language = RoomLanguage();
    return language == 0 ? 772 : language == 2 ? 748 : 820;
}

// The characters sitting on the seats the room's shape covers at the cell;
// false (with the popup shown) when one may not be displaced or there is no
// room for them all.
bool RoomCollectDisplaced(stcRoomEditor* editor, uint16_t committeeId, int32_t cell) {
    // Starts from an empty list, so characters from an earlier attempt at another cell or rotation
    // can't carry over.
    RoomClearDisplaced(editor);
    stcLayoutCell cells[256];
    const int32_t n = gGetCommitteeCells(committeeId, editor->rotation, gLayoutCellX(cell), gLayoutCellY(cell), cells,
                                         256);
    const int32_t rosterCount = g_GameWork.rosterCount < 0 ? 0 : g_GameWork.rosterCount;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t seat = gFindSeatIndexAt(cells[k].x, cells[k].y);
        // Cells without a seat displace nobody.
        if (seat < 0) continue;
        for (int32_t i = 0; i < rosterCount && i < kRosterCapacity; ++i) {
            const stcCharaRecord& record = g_GameWork.roster[i];
            if (record.mGetSeatIndex() != seat) continue;
            // One character who can't be dismissed refuses the whole placement, and the list
            // gathered so far is emptied so the caller has nothing half done.
            if (gIsCharaDismissable(&record) == 0) {
                gPlaySe(4);
                RoomRefusePopup(20268, 20302);
                RoomClearDisplaced(editor);
                return false;
            }
            if (editor->displacedCount < kRoomEditorDisplacedCapacity) {
                // Keeps the character's number, not the roster index, so the entry can be looked
                // up again after other characters have been removed.
                editor->displaced[editor->displacedCount++] = static_cast<uint16_t>(record.charaNumber);
            }
        }
    }
    // The roster and the second character list share one capacity. If it were 100 with 90 and 7 in
    // use, 3 places would be free and a room displacing 4 characters would be refused.
    const int32_t free = kRosterCapacity - rosterCount - g_GameWork.charas2Count;
    if (editor->displacedCount > free) {
        gPlaySe(4);
        RoomRefusePopup(20265, 20302);
        RoomClearDisplaced(editor);
        return false;
    }
    return true;
}

// The layout is changed before the objects are rebuilt from it. Setting pop brings the list back
// once gRoomEditorStep has finished this frame.
void RoomPlaceAndLeave(stcRoomEditor* editor, uint16_t committeeId, int32_t cell) {
    RoomLayout().mPlacePiece(committeeId, cell, editor->rotation);
    gRebuildFieldObjects();
    editor->pop = 1;
    gPlaySe(108);
}

}  // namespace

// Works in two modes. With no question open, a decision places the room, takes it off, or opens
// the question if characters sit where it would go. With the question open, the same decision
// input answers it.
void gRoomPlaceStep(stcRoomEditor* editor) {
    stcLayoutPiece* piece = RoomCursorPiece(editor);
    bool decide = RoomPressed(kRoomDecide);
    bool rotate = false;
    if (editor->questionOpen != 0) {
        // Overrides the direction mode 0 that gRoomEditorStep sets for this screen, as long as the
        // question is up.
        gSetDirectionInputMode(2);
        const uint64_t packed = static_cast<uint32_t>(editor->questionCursor) |
                                static_cast<uint64_t>(static_cast<uint32_t>(editor->questionTop)) << 32;
        stcListCursor moved{};
        gUpdateListCursorPacked(&moved, packed, 2, 2, 0);
        editor->questionCursor = moved.mRow;
        editor->questionTop = moved.mTop;
        const int32_t language = RoomLanguage();
        // The widths have to match the question window in gRoomPlaceDraw. For language 0, 548
        // centred on 480 gives rows from x 206 to 754.
        const int32_t width = language == 0 || language == 3 ? 548 : language == 2 ? 572 : language == 1 ? 452 : 308;
        const int32_t left = 480 - width / 2;
        for (int32_t i = 0; i < 2; ++i) {
            if (!RoomPointerIn(left, 258 + 28 * i, left + width, 286 + 28 * i)) continue;
            // A pointer at rest doesn't take the cursor, so it can't undo a choice made with the
            // buttons.
            if ((RoomMouseMoved() || RoomMouse(kRoomLeftPress)) && editor->questionCursor != i) {
                editor->questionCursor = i;
                gPlaySe(2);
            }
            if (RoomMouse(kRoomLeftPress)) decide = true;
        }
    } else {
        // A click on the rotate box turns the room and does nothing else.
        if (RoomBoxClicked(RoomRotateBoxLeft(), 437, 912, 477)) {
            rotate = true;
        } else {
            // The cursor is stepped only while no question is open. An answer reads the cell again
            // from the cursor position, so moving it meanwhile would place the room somewhere
            // other than asked.
            gBaseFieldCursorStep();
            if (RoomMouse(kRoomLeftPress)) decide = true;
        }
    }
    // Read before the decision is handled. While a popup is up, decide and cancel are both
    // ignored.
    const bool popup = RoomPopupOpen();
    if (decide && !popup && piece != nullptr) {
        // The grid lies in the world's x and z, so the height in mPos[1] is left out.
        const int32_t cell = gWorldToBaseGridCell(g_Cursor.mPos[0], g_Cursor.mPos[2]);
        if (editor->questionOpen == 0) {
            g_Cursor.mResetMotion(false);
            uint32_t code = 0;
            if (gCheckPiecePlacement(&RoomLayout(), piece->id, cell, editor->rotation, &code) != 0) {
                // On false, the sound and popup have already been given, so nothing more is done
                // here.
                if (RoomCollectDisplaced(editor, piece->id, cell)) {
                    if (editor->displacedCount == 0) {
                        RoomPlaceAndLeave(editor, piece->id, cell);
                    } else {
                        gPlaySe(1);
                        // The layout hasn't changed yet; a later decision on answer 0 carries out
                        // the placement.
                        editor->questionOpen = 1;
                        editor->displacementState = 1;
                        editor->questionCursor = 1;
                    }
                }
            } else if (RoomLayout().mCanTakePieceAt(piece->id, cell)) {
                // The room can't be placed at this cell but can be taken from it, so deciding
                // there picks it up and goes back to the list.
                gPlaySe(110);
                RoomLayout().mRemovePiece(piece->id);
                gRebuildFieldObjects();
                editor->pop = 1;
                gSetDirectionInputMode(2);
            } else {
                gPlaySe(4);
                // This reason alone gets a popup; the other refusals are heard but not explained.
                if (code == kPlaceTooFewSeats) RoomRefusePopup(20417, 20384);
            }
        } else if (editor->questionCursor != 0) {
            RoomCloseQuestion(editor);
            RoomClearDisplaced(editor);
            gPlaySe(3);
        } else {
            for (int32_t i = 0; i < editor->displacedCount; ++i) {
                // The index is looked up anew for each number, because a removal may shift the
                // others. A number no longer in the roster is skipped.
                const int32_t index = g_GameWork.mFindRosterIndexById(editor->displaced[i]);
                // A dismissal refused for want of a place stops the rest.
                if (index >= 0 && gRemoveCharaFromAllGroups(index) != 0) break;
            }
            gUpdateSeatRatings();
            RoomClearDisplaced(editor);
            RoomCloseQuestion(editor);
            // Comes after the removals, so the rebuild inside it works on the roster without the
            // characters just dismissed.
            RoomPlaceAndLeave(editor, piece->id, cell);
        }
        g_Cursor.mResetMotion(false);
        gUpdateLayoutFlags();
    }
    if (!popup && (RoomPressed(kRoomCancel) || RoomMouse(kRoomRightPress))) {
        gDisableInputThisFrame();
        gPlaySe(3);
        // Cancel goes back one level: first it closes the question and stays at the cell, and with
        // no question open it leaves for the list.
        if (editor->questionOpen != 0) {
            editor->questionOpen = 0;
            editor->displacementState = 0;
        } else {
            editor->pop = 1;
            g_Cursor.mClickLatch = 0;
            g_Cursor.mResetMotion(false);
        }
    }
    // Turning is blocked while the question is open, since the displaced characters were gathered
    // for the present rotation.
    if (editor->questionOpen == 0 && (RoomPressed(6) || rotate)) {
        gDisableInputThisFrame();
        // Quarter turns, with 3 going back to 0. The value isn't read from the room, so it stays
        // as set when another room is chosen, until gRoomEditorInit clears it.
        editor->rotation = (editor->rotation + 1) % 4;
        gPlaySeRate(7, 14100);
    }
    gReadCameraRotateInput();
}

// ---------------------------------------------------------------- drawing

namespace {

constexpr int32_t kRoomWhite[4] = {128, 128, 128, 128};

// A triangle wave with a period of 60 frames: 30 at frame 0, down to 0 at frame 30, then up to 29
// at frame 59. The cast comes before the subtraction so the result can go negative for std::abs.
int32_t RoomPulse() { return std::abs(static_cast<int32_t>(g_PlayTime.mTotalFrames % 60) - 30); }

void RoomDrawBox(int32_t x, int32_t y, int32_t w, int32_t h, const int32_t colour[4], uint32_t depth) {
    gDrawRect(x, y, depth, w, h, colour, 7);
}

}  // namespace

// Draws the list, the shape panel and the action lines without changing the editor. While game
// flag 3400 is set, the shape panel moves from x 384 to 700, and the description, action lines and
// help bar are left out.
void gRoomListDraw(const stcRoomEditor* editor) {
    const stcBaseScreenHooks& hooks = gBaseScreenHooks();
    const bool flag3400 = gCheckGameFlag(3400) != 0;
    gDrawWindowFrame(48, 27, 35, 311, 236, 7);
    for (int32_t i = 0; i < kRoomEditorListRows; ++i) {
        const stcLayoutPiece* piece = RoomPieceAt(editor, editor->top + i);
        if (piece == nullptr) continue;
        const int32_t y = 24 + 28 * i + 9;
        const uint8_t* row = gFindCommitteeRow(piece->id);
        // One byte longer than the name field and filled with zeros, so a name using the whole
        // field still ends properly.
        char name[CommitteeRow::kNameSize + 1] = {};
        if (row != nullptr) std::memcpy(name, row + CommitteeRow::kName, CommitteeRow::kNameSize);
        gDrawText(114, y + 9, 20, g_UiColorBase, name, 7, 0);
        hooks.mDrawPieceCommitteeIcon(71, y, 20, 40, 40, piece);
        if (piece->placed != 0) hooks.mDrawSheetIcon(55, y + 7, 20, 27, 27, 104);
    }
    hooks.mDrawScrollArrowsUD(48, 27, 311, 236, editor->top, kRoomEditorListRows, editor->roomCount);
    gDrawScrollBar(359, 27, 35, 16, 236, editor->top, kRoomEditorListRows, editor->roomCount);
    gDrawCursorArrow(48, 33 + 28 * editor->cursor, 20, 1);

    const int32_t x0 = flag3400 ? 700 : 384;
    gDrawWindowFrame(x0, 27, 35, 212, 236, 7);
    static constexpr int32_t kStripe[4] = {32, 32, 64, 128};
    RoomDrawBox(x0 + 4, 31, 204, 21, kStripe, 34);
    gDrawTextScaled(x0 + 10, 31, 20, g_UiColorBase, RoomText(80043), 0.75f, 0.75f, 7, 0);
    if (editor->mListPosition() != 0) {
        char pair[32];
        // Both numbers leave out one cell: a shape of 5 cells with capacity 9 shows as 4/8.
        std::snprintf(pair, sizeof pair, "%d/%d", editor->shapeCount - 1, editor->capacity - 1);
        gDrawText(x0 + 202 - gGetTextWidth(pair, 1.0f), 31, 20, g_UiColorBase, pair, 7, 0);
        gDrawTextScaled(x0 + 35, 238, 20, g_UiColorBase, RoomText(80044), 0.6f, 0.6f, 7, 0);
    }
    static constexpr int32_t kBack[4] = {16, 16, 16, 96};
    static constexpr int32_t kEmpty[4] = {0, 0, 0, 16};
    static constexpr int32_t kShapeColour[4] = {64, 128, 64, 128};
    static constexpr int32_t kLeader[4] = {128, 128, 64, 128};
    static constexpr int32_t kCentre[4] = {128, 64, 64, 128};
    RoomDrawBox(x0 + 23, 73, 165, 165, kBack, 35);
    for (int32_t r = 0; r < kRoomEditorGridSize; ++r) {
        for (int32_t c = 0; c < kRoomEditorGridSize; ++c) {
            const int32_t x = x0 + 24 + 15 * c, y = 74 + 15 * r;
            const int32_t fixed = RoomFixedAt(editor, c, r);
            const int32_t* colour = kEmpty;
            // Later tests win, so the centre colour covers the others. Marked cells with the value
            // 1 look like ordinary shape cells.
            if (RoomShapeAt(editor, c, r) != 0) colour = kShapeColour;
            if (fixed == 2) colour = kLeader;
            if (c == kRoomCentre && r == kRoomCentre) colour = kCentre;
            RoomDrawBox(x, y, 13, 13, colour, 20);
            if (fixed == 2) {
                gDrawTextScaled(x + 1, y, 19, g_UiColorBase, RoomText(80045), 0.45f, 0.45f, 7, 0);
                // Drawn a second time one pixel to the right, which makes the small label look
                // bolder.
                gDrawTextScaled(x + 2, y, 19, g_UiColorBase, RoomText(80045), 0.45f, 0.45f, 7, 0);
            }
        }
    }
    if (editor->shapeEdit != 0) {
        // The cursor blinks between two looks every 4 frames.
        const int32_t alpha = (g_PlayTime.mTotalFrames / 4) % 2 == 0 ? 128 : 64;
        const int32_t colour[4] = {kRoomWhite[0], kRoomWhite[1], kRoomWhite[2], alpha};
        gDrawRectOutline(x0 + 23 + 15 * editor->gridX, 73 + 15 * editor->gridY, 18, 15, 15, 1, colour, 7);
    }
    if (!flag3400) {
        gDrawTitledWindow(48, 263, 35, 552, 117, 7);
        gDrawTextScaled(58, 267, 20, g_UiColorBase, RoomText(80046), 0.645f, 0.645f, 7, 0);
        const stcLayoutPiece* piece = RoomCursorPiece(editor);
        const uint8_t* row = piece != nullptr ? gFindCommitteeRow(piece->id) : nullptr;
        const int32_t language = RoomLanguage();
        const float scale = language == 0 || language == 2 ? 1.0f : 0.9f;
        for (int32_t j = 0; j < 3 && row != nullptr; ++j) {
            char line[129] = {};
            // The row holds three text lines of 128 bytes each, at offsets 204, 332 and 460. The
            // extra zero byte in the buffer ends a line that fills its field.
            std::memcpy(line, row + 204 + 128 * j, 128);
            gDrawTextScaled(58, 290 + 28 * j, 20, g_UiColorBase, line, scale, scale, 7, 0);
        }
        const int32_t boxX = language == 3 ? 616 : 640;
        if (editor->shapeEdit != 0) {
            gDrawWindowFrame(724, 409, 35, 188, 68, 7);
            const int32_t c = editor->gridX, r = editor->gridY;
            const bool onFixed = RoomFixedAt(editor, c, r) != 0;
            const bool onShape = RoomShapeAt(editor, c, r) != 0;
            // The line offers removal on a shape cell and adding elsewhere. It is shaded for a
            // fixed cell or an empty one with no neighbour, as gRoomShapeStep refuses both.
            if (onShape) {
                gDrawText(734, 415, 20, onFixed ? g_UiColorShade : g_UiColorBase, RoomText(10331), 7, 0);
            } else {
                gDrawText(734, 415, 20, RoomHasShapeNeighbour(editor, c, r) ? g_UiColorBase : g_UiColorShade,
                          RoomText(10332), 7, 0);
            }
            gDrawText(734, 443, 20, g_UiColorBase, RoomText(10002), 7, 0);
        } else {
            const bool both = editor->fixedCount < editor->capacity;
            const int32_t top = both ? 381 : 409;
            gDrawWindowFrame(boxX, top, 35, 912 - boxX, both ? 96 : 68, 7);
            const int32_t* colour = editor->mListPosition() == 0 ? g_UiColorShade : g_UiColorBase;
            int32_t y = top + 6;
            gDrawText(boxX + 10, y, 20, colour, RoomText(10333), 7, 0);
            if (both) {
                y += 28;
                gDrawText(boxX + 10, y, 20, colour, RoomText(10334), 7, 0);
            }
            gDrawText(boxX + 10, y + 28, 20, g_UiColorBase, RoomText(10335), 7, 0);
        }
        if (piece != nullptr && piece->placed != 0) {
            // A negative key means the room has no group panel to show.
            const int32_t key = gGetCommitteeGroupKey(piece->id);
            if (key >= 0) gDrawLayoutGroupPanel(key, 912, 27, 1);
        }
        hooks.mDrawBottomHelpBar(RoomText(editor->shapeEdit != 0 ? 40303 : 40301));
    }
    if (editor->resetQuestion != 0) {
        gDrawWindowFrame(230, 182, 17, 500, 124, 7);
        gDrawText(240, 188, 15, g_UiColorBase, RoomText(10336), 7, 0);
        gDrawText(240, 216, 15, g_UiColorBase, RoomText(10017), 7, 0);
        gDrawText(288, 244, 15, g_UiColorBase, RoomText(10003), 7, 0);
        gDrawText(288, 272, 15, g_UiColorBase, RoomText(10004), 7, 0);
        gDrawCursorArrow(288, 244 + 28 * editor->resetCursor, 10, 1);
    }
}

// Fills out with the floor markers for the chosen room at the cursor's cell and returns how many
// were written, never more than max. The room's committee cells come first, then its group cells
// slightly lower, both turned by the editor's rotation.
int32_t gRoomPlaceQuads(const stcRoomEditor* editor, int32_t pulse, stcRoomPlaceQuad* out, int32_t max) {
    const stcLayoutPiece* piece = RoomCursorPiece(editor);
    if (piece == nullptr || out == nullptr) return 0;
    const int32_t cell = gWorldToBaseGridCell(g_Cursor.mPos[0], g_Cursor.mPos[2]);
    const int32_t x = gLayoutCellX(cell), y = gLayoutCellY(cell);
    int32_t n = 0;
    stcLayoutCell cells[256];
    const int32_t count = gGetCommitteeCells(piece->id, editor->rotation, x, y, cells, 256);
    for (int32_t k = 0; k < count && n < max; ++k) {
        // One layout cell spans two map units, so cell (3, 1) is marked at (6, 2).
        out[n++] = {2 * cells[k].x, 2 * cells[k].y, 0.8f, {pulse, 128, 64, 64}};
    }
    const stcLayoutGroup* group = RoomLayout().mFindGroupOfPiece(piece);
    if (group == nullptr) return n;
    for (int32_t k = 0; k < group->mGetCellCount() && n < max; ++k) {
        const stcLayoutCell turned = group->mGetRotatedCell(k, editor->rotation);
        // The group's second cell is tinted greener; it is the same index that gRoomShapeLoad
        // marks with 2.
        const int32_t green = k == 1 ? 128 : 64;
        // Group cells are offsets from the room's own cell, so the cursor cell is added after
        // turning and before doubling.
        out[n++] = {2 * (x + turned.x), 2 * (y + turned.y), 0.6f, {pulse, green, 128, 64}};
    }
    return n;
}

void gRoomPlaceDraw(const stcRoomEditor* editor) {
    const stcBaseScreenHooks& hooks = gBaseScreenHooks();
    const stcLayoutPiece* piece = RoomCursorPiece(editor);
    const uint8_t* row = piece != nullptr ? gFindCommitteeRow(piece->id) : nullptr;
    char name[CommitteeRow::kNameSize + 1] = {};
    if (row != nullptr) std::memcpy(name, row + CommitteeRow::kName, CommitteeRow::kNameSize);
    const int32_t language = RoomLanguage();
    // Languages 0 and 2 measure the name; the others allow 24 pixels a character. Five characters
    // give 5 * 24 + 20 = 140, and the window then starts at x 410.
    const int32_t width = language == 0 || language == 2
                              ? gGetTextWidth(name, 1.0f) + 20
                              : gGetTextLayout()->gCountUtf8Chars(name) * 24 + 20;
    gDrawWindowFrame(480 - width / 2, 27, 35, width, 40, 7);
    gDrawText(480 - width / 2 + 10, 33, 20, g_UiColorBase, name, 7, 0);
    if (editor->questionOpen != 0) {
        const int32_t w = language == 0 || language == 3 ? 548 : language == 2 ? 572 : language == 1 ? 452 : 308;
        const int32_t x = 480 - w / 2;
        gDrawWindowFrame(x, 168, 17, w, 152, 7);
        // Three lines of question at y 174, 202 and 230, which leaves 258 and 286 for the answers
        // that gRoomPlaceStep tests.
        for (int32_t j = 0; j < 3; ++j) gDrawText(x + 10, 174 + 28 * j, 15, g_UiColorBase, RoomText(10337 + j), 7, 0);
        gDrawText(x + 58, 258, 15, g_UiColorBase, RoomText(10003), 7, 0);
        gDrawText(x + 58, 286, 15, g_UiColorBase, RoomText(10004), 7, 0);
        gDrawCursorArrow(x + 58, 258 + 28 * editor->questionCursor, 10, 1);
    } else {
        const int32_t w = language == 0 ? 140 : language == 2 ? 164 : 92;
        gDrawWindowFrame(912 - w, 437, 35, w, 40, 7);
        gDrawText(922 - w, 443, 20, g_UiColorBase, RoomText(10340), 7, 0);
    }
    hooks.mDrawBottomHelpBar(RoomText(40225));
    // Both kinds of marker share these 64 entries. The size is passed along, so a very large room
    // loses some markers instead of writing past the array.
    stcRoomPlaceQuad quads[64];
    const int32_t n = gRoomPlaceQuads(editor, RoomPulse(), quads, 64);
    for (int32_t i = 0; i < n; ++i) {
        gDrawLayoutCellQuad(&g_BaseFieldObjects, quads[i].mapX, quads[i].mapY, quads[i].lift, quads[i].colour);
    }
}
