#pragma once
// The set-up of one random floor after its terrain, start marker and
// gimmicks stand: the floor information record filled, the geo layout,
// objects and enemies placed, the music started and the cursor at the start
// marker. The geo mode of the battle (block mode on map type 5, panel mode
// on map type 3) is the floor-building command's to set. Main thread only.

#include <cstdint>

struct stcItemWork;

// 1 when the floor stands; 0 when a bounded placement gave up (no room for
// the class-5215 objects or the boss), and the caller builds the layout
// again.
int32_t gSetupRandomFloor(const stcItemWork* item, int32_t floorNumber);
// The floor-building command's entry for a random layout: special floors go
// through gSetupRandomFloor (its result answered); an ordinary floor only
// gets its information and camera (1).
int32_t gPrepareRandomFloor(const stcItemWork* item, int32_t floorNumber);
// The last-floor kind of an item's world, which both set-ups keep as the
// current floor row's: the item's floor limit 29, 59 or 99 gives 0, 1 or 2;
// any other limit (or no item) the kind of its rarity class.
uint8_t gItemLastFloorKind(const stcItemWork* item);
// Draws allowed for the five class-5215 objects of a map-type-5 floor.
inline constexpr int32_t kClass5215Draws = 1000;
