#pragma once
// The fit of a figure to the terrain view: near terrain higher than the
// figure, between it and the game camera, would cover it, so the figure is
// pulled toward the camera by a depth offset that grows with that height.
// Main thread only.

#include <cstdint>

class ChrAnmObj;
class clsHexMap;

// How far a probe looks from the figure toward the camera (map units), the
// offset per unit of height the terrain stands above the figure there, and
// the two distance bands from which that offset is halved and thirded.
inline constexpr float kCameraFitProbeDistance = 7.0f;
inline constexpr int32_t kCameraFitPerHeight = 10;
inline constexpr int32_t kCameraFitHalvedFrom = 40;
inline constexpr int32_t kCameraFitThirdedFrom = 80;

// The depth value of `figure` for the distance band `alpha`: alpha, plus
// the pull of terrain of `map` higher than the figure at the probe point in
// the camera's facing quadrant (none without a map). The figure's depth and
// shadow take it (ChrAnmObj::mUpdateDepthAndShadow); its HUD markers are
// placed from it.
int32_t gFitCameraToUnit(ChrAnmObj* figure, const clsHexMap* map, int32_t alpha);
