#pragma once
// What the game's start-up makes and its shut-down frees besides the load
// queue: the resource registry, the font and animation managers and the PC
// data table set.

#include "game/add/system/load/loadqueue/anime_manager.h"
#include "game/add/system/load/loadqueue/font_manager.h"
#include "game/add/system/load/loadqueue/pc_tables.h"
#include "game/add/system/load/loadqueue/resource_registry.h"
