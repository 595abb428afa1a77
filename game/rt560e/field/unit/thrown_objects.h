#pragma once
// The battle's flying objects: 128 slots of thrown or launched things that
// move by their own velocity, and the test of whom an object reaches. Their
// strikes are the battle task's (task/battle/thrown_object_hits.h): once a
// frame the scene update lets each strike the units in its reach. Main
// thread only.

#include <cstdint>

inline constexpr int32_t kThrownObjectCount = 128;
inline constexpr int32_t kThrownStatusCount = 64;

struct stcThrownObject {
    float mPos[3];
    float mVel[3];
    float mReach;  // squared distance limit of the sphere test
    uint8_t mCellRange;
    uint8_t mNoSink;
    int32_t mActive;  // 0 a free slot
    int32_t mKind;  // 10, 12, 20-24 and 40-43 test by cells, others by distance
    int64_t mDamage;
    int16_t mStartDelay;
    int16_t mLife;  // 0 or less: unlimited
    int8_t mStatusValue[kThrownStatusCount];
    int8_t mStatusTurns[kThrownStatusCount];
    uint8_t mLevelUp;
    uint8_t mLevelDownPercent;
    uint8_t mLevelDownSet;
    uint8_t mLift;
    uint8_t mBurst;
};

extern stcThrownObject g_ThrownObjects[kThrownObjectCount];
// The first unit defeated by an object this frame (-1 none): the scene
// update brings the cursor and the camera to it.
extern int32_t g_ThrownFirstDefeat;

// Frees the slot.
void gResetThrownObject(stcThrownObject* object);
// One frame of the object's own motion: its velocity added to its position.
void gUpdateThrownObject(stcThrownObject* object);
// Whether the object reaches the unit this frame (the tests by kind).
bool gThrownObjectReaches(const stcThrownObject& object, int32_t unitIndex);
