#pragma once
// What the screens outside the battle call to start a battle or to borrow its
// small services: the map set-up and its release, the start kind the battle
// task reads on its first frame, the edited maps' battle, the unit jump, the
// floor's capture bonus, how far the unlock notices went and the list wheel.
// Defined by the battle's own screens. Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/game/game/battle_rules_reserve.h"

struct stcEditedMap;

// ------------------------------------------------------------- map set-up

// The whole set-up in one call.
void gLoadBattleMap(int32_t area, int32_t sub, bool withUnits);
// Releases the map pack and empties the terrain.
void gReleaseBattleMap();
// How the battle task begins on its first frame.
void gSetBattleStartKind(int32_t kind);
int32_t gGetBattleStartKind();

// The battle map of an edited map: 20 x 20 cells, its lights, background
// and parts, then its units.
void gBuildEditedMapTerrain(const stcEditedMap* record);
// The units of an edited map: its characters (team 1), its geo symbols as
// objects of side 2, its geo panels as cell markers, its markers and its
// objects.
void gPlaceEditedMapUnits(const stcEditedMap* record);

// ---------------------------------------------------------------- unit jump

// Glides the cursor to the next (backwards: previous) jump position of the
// team after `from` and sets its jump flag; the new position (a unit index,
// or a marked-point code). -1 when the team has nowhere to go, -2 when its
// only candidate stands under the cursor already; the cursor then stays.
int32_t gJumpToNextUnit(int32_t from, int32_t backwards, int32_t team);
// The same jump as the screens outside the field phase ask for it (the
// assembly hall's free cursor): from the unit, backwards when the direction
// flag is 1, to another unit of the side.
inline int32_t gCursorJumpToUnit(int32_t unit, int32_t direction, int32_t side) {
    return gJumpToNextUnit(unit, direction, side);
}


// ------------------------------------------------------------ floor results

// The capture bonus of the floor visit (the tally counts captured special
// units into it; 1004 and 1009 raise it to 2, 3 or 5).
extern int32_t g_CaptureBonus;

// How far the notices went through the unlock lists: new characters (the
// unlocked-class list, count g_UnlockedClassCount) and new classes (the
// committee list, count unlockBytes[0]). Game-work bytes 47104-47106
// (game/battle_rules_reserve.h), saved with the game, so that a notice once
// shown is not shown again after a load.
struct stcUnlockNoticeState {
    uint16_t mCharactersShown;
    uint8_t mClassesShown;
};
static_assert(sizeof(stcUnlockNoticeState) == 4 && offsetof(stcUnlockNoticeState, mClassesShown) == 2);
inline stcUnlockNoticeState& g_UnlockNotices =
    reinterpret_cast<stcUnlockNoticeState&>(g_GameWork.reserveA[kUnlockNoticesShownAt]);

// -------------------------------------------------------------------- lists

// The wheel over a list of n entries with `rows` visible: up by `rows`
// (not below 0); down by `rows`, or to n - visible when the new top plus
// `rows` reaches n.
int32_t gListWheelTop(int32_t top, int32_t n, int32_t rows, bool down);
