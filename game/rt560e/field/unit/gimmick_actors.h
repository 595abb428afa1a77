#pragma once
// The twelve 3D actors of the map gimmick set (hexmap/map_gimmicks.h), one
// per gimmick index: placed on the ground at a cell's centre with their
// model, kept on the ground and updated each frame. Main thread only.

#include <cstdint>

class ChrAnmObj;

// Actor n (0..11), null for another n.
ChrAnmObj* gGetGimmickActor(int32_t n);
// Hands the actors to the gimmick set; the game's start-up calls it.
void gInstallGimmickActors();
