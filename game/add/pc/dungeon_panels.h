#pragma once
// The dungeon list's information panels: beside the area list, the chosen
// area's name, its maps visited of those listed and its unvisited and noted
// counts; beside the stage list, the map's name, whether it was visited
// (its clear count) and its note mark. Plain window frames of the window
// kit at depth 35, layer 7, rows 28 apart. The game's start-up installs
// them into the list (gInstallGameHooks). Main thread only.

#include <cstdint>

struct stcMapRecord;

// Panel widths: the area panel reaches the screen's right margin (x 912),
// the map panel is 284 wide; three rows and two rows.
inline constexpr int32_t kDungeonPanelRight = 912;
inline constexpr int32_t kDungeonMapPanelWidth = 284;
inline constexpr int32_t kDungeonAreaPanelHeight = 3 * 28 + 12;
inline constexpr int32_t kDungeonMapPanelHeight = 2 * 28 + 12;

// The area (id / 100 - 1) as the list state counts it; an area the list
// does not hold shows its name and zero counts.
void gDrawDungeonAreaPanel(int32_t x, int32_t y, int32_t area);
// Nothing for a null record.
void gDrawDungeonMapPanel(int32_t x, int32_t y, const stcMapRecord* record);
