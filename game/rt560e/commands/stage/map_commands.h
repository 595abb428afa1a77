#pragma once
// What the map commands share between their files: the bound of the
// random floor's repeated builds.

#include <cstdint>

// A floor build that keeps failing (the layout, the terrain with its start
// marker and gimmick, the route between the ships) stops after this many
// tries, keeps the last build and reports it on the error stream.
inline constexpr int32_t kFloorBuildTryCap = 1000;
// Tries of the start marker and the extra gimmick on one terrain.
inline constexpr int32_t kFloorPlacementTries = 16;
// Layouts built again because the floor set-up found no room in them.
inline constexpr int32_t kFloorSetupTries = 16;

// The map record byte that gives a map's team relation mode (the map change
// sets the relations from it when it brings the units): byte 123, the first
// of the record's bytes that no other rule reads.
inline constexpr int32_t kMapRecordRelationModeByte = 123;

namespace Script {
namespace StageHandlers {
// The pirate ship's part models taken down: the model instances of both
// sides' six part slots, then every ShipParts.dat row's model row, last row
// first, unloaded and released (rows 30-273 only); both sides' part keys
// -1. A second call finds nothing left to release.
void gReleaseShipPartModels();
}  // namespace StageHandlers
}  // namespace Script
