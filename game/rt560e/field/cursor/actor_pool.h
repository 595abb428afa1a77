#pragma once
// Figures that move on a map without being battle units: the actor pool,
// 32 display objects a battle map places as scenery (spawned in order,
// released together), and the map effect records, sprites that fly with a
// velocity and an acceleration. Main thread only.

#include <cstdint>

#include "game/rt560e/field/traceobj/chranmobj.h"

class clsAnimPlayManager;

inline constexpr int32_t kActorPoolSize = 32;

struct stcActorPool {
    ChrAnmObj mActors[kActorPoolSize];
    int32_t mCount = 0;

    // Nothing once 32 are spawned.
    void mSpawn(int32_t classId, const float position[3], int32_t facing, int32_t motionId);
    void mReset();
    void mRelease();
    bool mHasClass(int32_t classId) const;
    void mUpdate();
    void mUpdateDepth();
    void mSetColour(int32_t r, int32_t g, int32_t b, int32_t a, int32_t frames);
    void mRebuild();
    void mSetVisible(uint8_t on);
};

extern stcActorPool g_ActorPool;

void gSpawnPoolActor(int32_t classId, const float position[3], int32_t facing, int32_t motionId);
void gResetActorPool();
void gReleaseActorPool();
bool gActorPoolHasClass(int32_t classId);
void gUpdateActorPool();
void gUpdateActorPoolDepth();
void gSetActorPoolColour(int32_t r, int32_t g, int32_t b, int32_t a, int32_t frames);
void gRebuildActorPool();
void gSetActorPoolVisible(uint8_t on);

struct stcMapEffectObject {
    clsAnimPlayManager* mAnim;
    float mPos[3];
    float mVel[3];
    float mAccel[3];
    float mAfterAccel[4];
    int32_t mColour[4];
    // What the flying-object drawing shows it as (2070 for every map effect).
    int16_t mKindCode;
    uint8_t mParam1, mParam2;
    int32_t mActive;
    int32_t mType;
    int64_t mOwner;
    int16_t mHitDelay, mLifetime;
    int16_t mAnimId;
    int16_t mValuesA[64];
    int16_t mValuesB[64];
    int32_t mFlagA;
    int32_t mFlagB;
    int16_t mCount;
    uint16_t mValue;
    uint8_t mByte;
};

void gStartMapEffectObject(stcMapEffectObject* record, int32_t type, int32_t animFile, int32_t animId, uint8_t param1,
                           uint8_t param2);
void gResetMapEffectObject(stcMapEffectObject* record);
// One frame: moves, then accelerates (each velocity held to -8..8).
void gUpdateMapEffectObject(stcMapEffectObject* record);

void gMapEffectSetPosition(stcMapEffectObject* record, float x, float y, float z);
void gMapEffectSetFlagA(stcMapEffectObject* record);
int32_t gMapEffectGetFlagA(const stcMapEffectObject* record);
void gMapEffectSetFlagB(stcMapEffectObject* record);
int32_t gMapEffectGetFlagB(const stcMapEffectObject* record);
void gMapEffectSetCount(stcMapEffectObject* record, int16_t count);
int16_t gMapEffectGetCount(const stcMapEffectObject* record);
bool gMapEffectHasCount(const stcMapEffectObject* record);
void gMapEffectSetValue(stcMapEffectObject* record, uint16_t value);
uint16_t gMapEffectGetValue(const stcMapEffectObject* record);
bool gMapEffectHasValue(const stcMapEffectObject* record);
void gMapEffectSetByte(stcMapEffectObject* record, uint8_t value);
uint8_t gMapEffectGetByte(const stcMapEffectObject* record);
// Index outside 0..63 is ignored (read: 0).
void gMapEffectSetValues(stcMapEffectObject* record, int32_t index, int16_t first, int16_t second);
int16_t gMapEffectGetFirstValue(const stcMapEffectObject* record, int32_t index);
int16_t gMapEffectGetSecondValue(const stcMapEffectObject* record, int32_t index);
