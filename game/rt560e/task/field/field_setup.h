#pragma once
// The walkable field's set-up and reset. gFieldSetup dresses the avatar as
// the leader on the first frame of task 14, builds or clears the field's own
// ship, puts the avatar and the camera back where the game work saved them
// (slot A while game flag 3413 is clear, slot B while it is set), queues the
// unlock notices and spawns the party followers. gResetFieldState takes
// every unit, actor and pooled object off the field before another screen
// builds its own scene. Main thread only.

#include <cstdint>

#include "game/rt560e/task/entry/field_entry.h"

// The field's own ship: six part rows built once, six side parts placed by
// one matrix, each side slot shown or hidden.
inline constexpr int32_t kFieldShipSideCount = 6;

struct stcFieldShip {
    // Set by mClear (nothing placed, every side slot hidden).
    int32_t mCleared = 1;
    int32_t mSideShown[kFieldShipSideCount] = {};
    // Per side slot: the part position of the row's set b, and whether the
    // slot was placed with the matrix since the last clear.
    float mSidePos[kFieldShipSideCount][3] = {};
    int32_t mSidePlaced[kFieldShipSideCount] = {};
    // The matrix the side parts were placed with (rotation x translation).
    float mMatrix[4][4] = {};
    // Built part rows (274-279) and release count, for the scene and tests.
    int32_t mBuiltRows = 0;
    int32_t mReleaseCount = 0;

    void mClear();
    // Frees the model instances of the side slots.
    void mReleaseParts();
};

extern stcFieldShip g_FieldShip;
// The ship's parts have been built (never cleared by the field).
extern uint8_t g_FieldShipBuilt;
// The full-screen texture a script command restores.
extern int32_t g_BgSavedFullScreenTexture;
// Non-zero: the next entry to task 14 skips gFieldSetup.
extern int32_t g_FieldKeepSetup;
// The party followers were spawned behind the avatar.
extern uint8_t g_FieldFollowersShown;
// Code of the facility or service in use (0 none).
extern uint8_t g_FacilityCode;

void gFieldSetup();
// The first-frame camera steps of the field, for the script's screen
// changes that enter it.
void gFieldEntryCamera();
void gReleaseFieldShipParts();
void gSetFieldShipPartsShown(uint8_t shown);
// The story allows the party followers: ((flag 1400 or 1300) and flag
// 9601 clear) or flags 1400, 1300 and 9600 all clear.
bool gFieldFollowersAllowed();

// The ShipParts.dat ids of the six side parts, in placing order.
inline constexpr uint16_t kFieldShipSideRows[kFieldShipSideCount] = {108, 208, 308, 408, 508, 608};
