#pragma once
// The town and ship editors as the game's start-up, task table and shut-down
// reach them.
//
// Stand-in until the editors are built: the object holds nothing and the
// tasks do nothing.

#include <cstdint>

class clsTownEdit {
public:
    virtual ~clsTownEdit() = default;

    // ---- what the map script commands use, in its least form
    // The town taken off the map: its 96 units released, cell markers
    // reset, the map colour switch 0, the terrain reset.
    void mClearMap();
    // The town map's light direction: (0, 0, 1) turned by 5.3232546 radians
    // about x, then by pi / 2 about y.
    void mSetupLight();
    float mLightDir[3] = {};
    // 1 when the town is one whole game map, 0 when built from map parts.
    uint8_t mWholeMapMode = 0;

    // A free cell for a unit, its centre written to *x and *z in world
    // units, or -1 and -1 when none: the first cell (x outer, z inner over
    // the 80 x 80 grid) that is open (attribute 0), has ground (stand
    // height at its centre, truncated, below 0), holds at most 8 units and
    // is not the cell of one of the first n stored unit slots of the town
    // record. The editor's own state is not read.
    static void mFindFreeCell(float* x, float* z, int32_t n);
};

// Created by the game's start-up if absent; deleted by its shut-down.
extern clsTownEdit* g_TownEdit;

void TownEditTask(int32_t firstCall);
// The pirate-ship editor (task 47). Stand-in until the ship editor is
// built: of its states only 34 runs, the survival-attack entry, which is
// reset once on entering the state and then runs every frame until it is
// left, when the editor goes back to its state 0; the other states do
// nothing.
void PirateEditTask(int32_t firstCall);
inline constexpr int32_t kPirateEditSurvivalState = 34;
int32_t gPirateEditState();
void gPirateEditSetState(int32_t state);

// ---- What the battle map set-up uses of the town editor: the base's
// terrain from map (area, sub), or the editor's own terrain of parts.
// Stand-in until the editors are built: both leave the terrain as it is.
void gTownEditLoadBaseTerrain(clsTownEdit* editor, int32_t area, int32_t sub);
void gTownEditBuildBaseTerrain(clsTownEdit* editor);
