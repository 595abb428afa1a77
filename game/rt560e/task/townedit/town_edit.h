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
};

// Created by the game's start-up if absent; deleted by its shut-down.
extern clsTownEdit* g_TownEdit;

void TownEditTask(int32_t firstCall);
void PirateEditTask(int32_t firstCall);

// ---- What the battle map set-up uses of the town editor: the base's
// terrain from map (area, sub), or the editor's own terrain of parts.
// Stand-in until the editors are built: both leave the terrain as it is.
void gTownEditLoadBaseTerrain(clsTownEdit* editor, int32_t area, int32_t sub);
void gTownEditBuildBaseTerrain(clsTownEdit* editor);
