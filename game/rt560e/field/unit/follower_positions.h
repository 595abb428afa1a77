#pragma once
// The saved places of the base field's followers: for each of the ten
// entries of the game work's follower list, the world position its unit
// stood at when the field was last left. They are stored when the camera
// state is saved on leaving the base field (gSaveCameraState) and kept in
// bytes 57344-57463 of the game work's first reserve, which nothing else
// reads, so that they are saved and loaded with the game. (0, 0, 0) is no
// place. The follower chain's spawner puts each follower back on its place
// (gRestoreFollowerPosition) when no preset slot gives it one. Main thread
// only.

#include <cstddef>
#include <cstdint>

class clsCharacter;

inline constexpr size_t kFollowerPositionsAt = 57344;
inline constexpr int32_t kSavedFollowerPlaces = 10;

// The ten places, x, y, z in world units, in follower-list order.
struct stcSavedFollowerPositions {
    float mPlaces[kSavedFollowerPlaces][3];
};
static_assert(sizeof(stcSavedFollowerPositions) == 120);

stcSavedFollowerPositions& gSavedFollowerPositions();

// For each follower-list entry that names a character (not -1), the first
// active battle unit, in index order, whose record bears that character
// number gives its position to the place of the same index; a place whose
// entry finds no unit keeps what it held.
void gSaveFollowerPositions();
// The unit's position becomes place `slot` (0..9) unless that place is
// (0, 0, 0); nothing for another slot or no unit.
void gRestoreFollowerPosition(int32_t slot, clsCharacter* unit);
