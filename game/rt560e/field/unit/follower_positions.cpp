/*
 * Copies the places of follower units into a block laid over the game work's reserve bytes and
 * sets a unit back on one of them, the follower-list index tying each entry to its place.
 */
#include "game/rt560e/field/unit/follower_positions.h"

#include <type_traits>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/game/game_work.h"

// The block is reached by a cast into raw reserve bytes, so it must be trivially copyable, start
// at a multiple of its alignment and end inside the reserve.
static_assert(std::is_trivially_copyable_v<stcSavedFollowerPositions>);
static_assert(kFollowerPositionsAt % alignof(stcSavedFollowerPositions) == 0);
static_assert(kFollowerPositionsAt + sizeof(stcSavedFollowerPositions) <= sizeof(g_GameWork.reserveA));
static_assert(sizeof(g_GameWork.followers) / sizeof(g_GameWork.followers[0]) == kSavedFollowerPlaces);

stcSavedFollowerPositions& gSavedFollowerPositions() {
    return *reinterpret_cast<stcSavedFollowerPositions*>(g_GameWork.reserveA + kFollowerPositionsAt);
}

void gSaveFollowerPositions() {
    stcSavedFollowerPositions& saved = gSavedFollowerPositions();
    for (int32_t i = 0; i < kSavedFollowerPlaces; ++i) {
        const int32_t number = g_GameWork.followers[i];
        if (number == -1) continue;
        for (const clsCharacter& unit : g_BattleUnits) {
            if (!unit.mIsActive() || unit.mRecord == nullptr || unit.mRecord->charaNumber != number) continue;
            for (int32_t axis = 0; axis < 3; ++axis) saved.mPlaces[i][axis] = unit.mPos[axis];
            // A later unit with the same number must not overwrite the first one's place.
            break;
        }
    }
}

void gRestoreFollowerPosition(int32_t slot, clsCharacter* unit) {
    if (unit == nullptr || slot < 0 || slot >= kSavedFollowerPlaces) return;
    const float* place = gSavedFollowerPositions().mPlaces[slot];
    // All three axes must be zero: (0, 0, 5) is still restored.
    if (place[0] == 0.0f && place[1] == 0.0f && place[2] == 0.0f) return;
    unit->mSetPosition(place[0], place[1], place[2]);
}
