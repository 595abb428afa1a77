#pragma once
// The character pickers that lead into the unit screens: the roster list the
// base menu and the base field choose a character from (seven rows, with
// the squad group screen behind button 6), a list of one base layout
// group's members (eight rows) and a compact roster picker (eight rows) for
// filling a post. Each is one frame: 1 when a character was chosen (left in
// g_FieldMenuChara; the roster pickers also keep it in the game work's
// g_ChosenRosterIndex), -1 when the player backed out, 0 otherwise. Their
// cursors are the base menu's mCharaCursor and mCharaTop. Main thread only.

#include <cstdint>

inline constexpr int32_t kRosterSelectRows = 7;
inline constexpr int32_t kGroupMemberRows = 8;
inline constexpr int32_t kRosterPickRows = 8;

int32_t gRosterSelectList();
// Over the members of the base layout group whose key is `entryId`; the
// choice is the list position (255 for an empty member slot).
int32_t gGroupMemberSelectList(int32_t entryId);
int32_t gRosterPickList();
// mCharaTop + mCharaCursor.
int32_t gGetRosterSelectIndex();
// min(roster count, 7) x 29 + 33.
int32_t gGetRosterSelectHeight();
// Sets mColumn and clears mListCursor, mListTop and the list-cursor result.
void gResetUnitMenuCursors(int32_t column);
