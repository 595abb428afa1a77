#pragma once
// The random floor layout: gBuildRandomLayout assembles a random floor's
// terrain on the map from map parts. It empties the map to 80 x 80 blocked
// cells, chooses a layout mode from the game flags and the floor level,
// draws a route record of the level's group, sizes the floor, stamps up to
// 90 parts by the mode's rules, checks that every event area opens onto
// the floor, dresses the placed parts with their meshes and a texture set,
// and (on g_HexMap) hands the placed event areas over as the floor's
// reserved rectangles. Main thread only.
//
// Draw sequence (gRand), which the floor set-up after it continues:
//  1. the route record, redrawn until the mode accepts it (one draw over
//     the group's weights + 1 each); 0 at once when no record of the group
//     accepts the mode;
//  2. the part count range, then the floor's width and depth ranges;
//  3. with the event-area test on, each event area's roll;
//  4. mode 1: the pattern variant (3); every mode: the category (100);
//     map kind 5: the selector (5) until it differs from the last floor's;
//  5. per slot and attempt, by mode: the part pick (weighted, or 100 then
//     the type pick), the position (x then z; mode 1 adds its jitter draws),
//     the base value's range, the rotation (4) for turned parts;
//  6. mode 7's ring stage: per attempt the type-9 pick, the two offsets
//     and the base value's range (12), then the rotation (4);
//  7. the texture set and, per mesh, its entry;
//  8. mode 4: the random free cell of the reserved cell.
// Under game flag 3433 the survival roll of the event-area flag (100) comes
// before the route record, when it draws at all.

#include <cstdint>

class clsHexMap;

// The number of parts placed; 0 when the layout failed and must be rebuilt.
int32_t gBuildRandomLayout(clsHexMap* map);

// What the floor set-up reads after a build: the special-room type of
// mode 2, the pattern variant of mode 1, the map-kind-5 selector and the
// previous floor's selector.
extern int32_t g_LayoutRoomType;
extern int32_t g_LayoutPatternVariant;
extern int32_t g_LayoutSelector;
extern int32_t g_LayoutPreviousSelector;
// Puts the map cursor at world (x, z): a mode-7 floor starts it at its
// centre. Installed by the game's hook set-up (the cursor lives above the
// game rules); none until then.
extern void (*g_LayoutCursorHook)(float x, float z);

// The item symbols' two values for the key byte (0..31) and the floor's
// level value of ItemWorldInfo.dat column 421: the key's row raised by 0-4.
void gLayoutSymbolValues(int32_t key, int32_t levelValue, int32_t* a, int32_t* b);
