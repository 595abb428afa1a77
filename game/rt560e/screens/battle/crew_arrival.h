#pragma once
// A pirate crew coming onto a random floor: its captain and members,
// residents of the explored item, prize objects and extra enemies placed
// around the crew's landing point and grouped, then the crew's talk or
// script (phases 10030, 10051 and 10053); and the ship script of a crew
// standing on its ship (phase 10040). Main thread only.

#include <cstdint>

class clsPirate;

inline constexpr int32_t kCrewUnitCapacity = 32;

// What one placement keeps between its steps.
struct stcCrewPlacement {
    int32_t mWaitMode;        // 0 the script, 1 the talk
    int32_t mTalkWait;        // the extra talk is asked for
    uint8_t mUnits[kCrewUnitCapacity];
    uint8_t mUnitCount;
    uint8_t mOpenResidents[8];
    uint8_t mOpenResidentCount;
    int32_t mLandingX, mLandingZ;
    float mLandingHeight;
    uint8_t mShipStep;        // the ship script's step
    uint8_t mBoardingSlot;    // the crew slot whose ship script phase 10040 runs
};
extern stcCrewPlacement g_CrewPlacement;

// The pirate record a placement builds the arriving crew in: a working
// record of its own, so that the crews the player stored in the game work
// stay as they are.
clsPirate& gArrivingCrewRecord();

// One step of the placement of the slot's crew: 1 when the crew stands and
// its talk or script is over.
int32_t gPlaceCrewUnits(int32_t slot);
// One step of the ship script of a slot: 1 when done.
int32_t gRunShipScript(int32_t slot);
