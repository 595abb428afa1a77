#pragma once
// After an animation pack changed (a mode bank swapped, the resident banks
// switched, the game reset), everything that shows a 2D animation binds it
// again to the tables now loaded. Main thread only.

// The map cursor (the cell cursor in its variant, or the lead character's
// look) unless it shows a 3D model; every active battle unit's animation and
// marker players, their current motions restarted; every active event actor
// without a 3D model; the sixteen sub-cursors that are active and without a
// 3D model, in the cursor's way; the actor pool's figures; and the assembly
// hall's nine panels through the hook below.
void gRebuildAllDisplays();
// The assembly hall's panels lie above this library: their rebuild is
// installed by the game's hook set-up (gRebuildHallPanels); null for none.
void gSetHallPanelRebuildHook(void (*hook)());
