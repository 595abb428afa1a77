#pragma once
// The map editor as the game's start-up, task table and shut-down reach it.
//
// Stand-in until the map editor is built: the object holds nothing and the
// task does nothing.

#include <cstdint>

class clsMapEdit {
public:
    virtual ~clsMapEdit() = default;
};

// Created by the game's start-up if absent; deleted by its shut-down.
extern clsMapEdit* g_MapEdit;

void MapEditTask(int32_t firstCall);
