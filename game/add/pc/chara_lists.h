#pragma once
// The small character screens beside the unit screens: a selection list
// over the game work's second character list (the base field's list while
// game flag 2246 is set) and one over the guest list (the torture room), and
// the status viewers that page through the roster or the second list. They
// share the base menu's state record. Selection lists answer 1 on a choice
// (left in g_FieldMenuChara), -1 on cancel, 0 otherwise; the viewers -1 on
// the frame they hand back to the character list, 0 otherwise. Main thread
// only.

#include <cstdint>

inline constexpr int32_t kCharaListRows = 7;

int32_t gBaseCharaList();
// 29 x min(second list count, 7) + 33.
int32_t gBaseCharaListHeight();
int32_t gGuestListPicker();
int32_t gStatusViewer();
int32_t gBaseStatusViewer();
