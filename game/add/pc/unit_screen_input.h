#pragma once
// The input and list rules the unit screens, the character lists, the bag
// and warehouse, the roster order and the squad group screen share: new
// presses and repeats of the game buttons, the PC mouse's tests (false
// without a mouse), and the wheel and scroll-bar arithmetic of a list whose
// rows may all fit. Main thread only.

#include <cstdint>

namespace unit_screens {

// A new press (gIsButtonPressed gives 2) and a press or repeat (above 0).
bool NewPress(int32_t button);
bool PressOrRepeat(int32_t button);
bool Held(int32_t button);
// Cancel newly pressed or the right mouse button pressed.
bool CancelPressed();
// The mouse's event bits, pointer tests and its clearing.
bool MouseEvent(uint32_t mask);
bool MouseMoved();
bool MouseIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
bool MouseClickIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t MouseY();
void ClearMouse();
// Consumes the buttons and the mouse of this frame.
void ConsumeAll();

// The highest top of a list of `count` entries with `visible` rows; 0 when
// every row fits (or the list is empty).
int32_t MaxTop(int32_t count, int32_t visible);
// The wheel over a list: up moves the top `step` rows up (not below 0); down
// `step` rows down, and when top + 2 x step reaches the count the top
// becomes count - visible. The result stays within 0..MaxTop, so a list
// whose rows all fit keeps its top at 0.
int32_t WheelTop(int32_t top, int32_t count, int32_t visible, int32_t step, bool up, bool down);
// The top a pointer at `pointerY` on a scroll bar starting at `barY` and
// `length` long picks: (count - visible) x the pointer's share of the track
// without the thumb (thumb = visible x length / count), clamped to 0..1 and
// truncated. The top as it is when every row fits, the list is empty or the
// track has no length.
int32_t BarTop(int32_t top, int32_t pointerY, int32_t barY, int32_t length, int32_t count, int32_t visible);
// Cursor and top of a list after its count changed: the top within
// 0..MaxTop, the cursor within the shown rows; both 0 for an empty list.
void KeepInList(int32_t* cursor, int32_t* top, int32_t count, int32_t visible);

}  // namespace unit_screens
