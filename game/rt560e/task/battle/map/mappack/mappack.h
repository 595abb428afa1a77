#pragma once
// The battle map pack as the game's shut-down releases it.
//
// Stand-in until the map pack reader is built: the pack holds nothing.

struct stcMapPack {};

extern stcMapPack g_MapPack;

// Frees the pack's buffers and drops its archive reference.
void gReleaseMapPack(stcMapPack* pack);
