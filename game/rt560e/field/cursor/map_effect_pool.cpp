/*
 * Hands out records from a fixed array, where mActive at 0 marks a free one. A spawn finds a
 * record, starts its object, then fills in position, velocity, owner and timing, and last fires
 * the model effects for its type. Class ids of map objects are turned into spawn types by a
 * separate lookup.
 */
#include "game/rt560e/field/cursor/map_effect_pool.h"

#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/effect_tasks.h"

stcMapEffectObject g_MapEffects[kMapEffectCount];

namespace {

constexpr int32_t kMapEffectAnimFile = 9100;

// One model effect of the pool with rotation 0, colour 100 % and release
// flag 0.
void FireQuad(int32_t effect, float x, float y, float z, int32_t scale, int32_t speed, int32_t drawValue,
              int32_t delay, int32_t lifetime) {
    const float at[3] = {x, y, z};
    static constexpr int32_t kNoTurn[3] = {0, 0, 0};
    static constexpr int32_t kFull[4] = {100, 100, 100, 100};
    const int32_t s[3] = {scale, scale, scale};
    gEffectQuad(effect, at, kNoTurn, kFull, 0, s, speed, drawValue, delay, lifetime, 0);
}

// Gates the spawn: a type added to the switch there must be listed here too, or it never gets a
// record.
bool HasSetUp(int32_t type) {
    return type == 10 || type == 12 || (type >= 20 && type <= 24) || (type >= 40 && type <= 43);
}

}  // namespace

// Nothing is reserved: two calls with no start between them give the same index.
int32_t gFindFreeMapEffect() {
    for (int32_t i = 0; i < kMapEffectCount; ++i)
        if (g_MapEffects[i].mActive == 0) return i;
    return -1;
}

stcMapEffectObject* gGetMapEffect(int32_t n) { return &g_MapEffects[n]; }

int32_t gCountMapEffects() {
    int32_t n = 0;
    for (const stcMapEffectObject& r : g_MapEffects)
        if (r.mActive != 0) ++n;
    return n;
}

void gPlayMapEffectSe(int32_t type, int32_t delay) {
    if (type == 10 || type == 12) gEffectDelayedSE(205, 128, 25000, delay);
}

void gResetMapEffects() {
    for (stcMapEffectObject& r : g_MapEffects) gResetMapEffectObject(&r);
}

// 5296 to 5299 run backwards, 43 down to 40; 5295 has no case and gets 20. Each result passes
// HasSetUp.
int32_t gMapEffectTypeForClass(int32_t classId) {
    switch (classId) {
    case 5291: return 21;
    case 5292: return 22;
    case 5293: return 23;
    case 5294: return 24;
    case 5296: return 43;
    case 5297: return 42;
    case 5298: return 41;
    case 5299: return 40;
    default: return 20;
    }
}

int32_t gEffectSpawnMapEffect(int32_t, int32_t type, int64_t value, float x, float y, float z, float speedX,
                              float speedY, float speedZ, uint8_t displayA, uint8_t displayB) {
    const int32_t index = gFindFreeMapEffect();
    // Callers can't take an index of 0 or more as proof of a spawn, since an unlisted type also
    // gets one.
    if (index < 0 || !HasSetUp(type)) return index;
    stcMapEffectObject* r = &g_MapEffects[index];
    const bool carriesValue = type == 10 || type == 12;
    gStartMapEffectObject(r, type, kMapEffectAnimFile, 0, type == 10 ? displayA : 2, type == 10 ? displayB : 0);
    if (r->mAnim == nullptr) {
        // No play object was free: the record stays free.
        gResetMapEffectObject(r);
        return -1;
    }
    gMapEffectSetPosition(r, x, y, z);
    r->mKindCode = kMapEffectKindCode;
    float vx = 0.0f;
    float vz = 0.0f;
    gRotatePolar(180.0f, speedX, speedZ, &vx, &vz);
    r->mVel[0] = vx;
    r->mVel[1] = speedY;
    r->mVel[2] = -vz;
    r->mAccel[1] = 0.0f;
    r->mOwner = carriesValue ? value : 0;
    // Only types 10 and 12 are shortened on map type 5, to 10 and 20; type 20 keeps 45 and 90 even
    // there.
    const bool shortTiming = carriesValue && g_GameWork.g_MapType == 5;
    r->mHitDelay = shortTiming ? 10 : 45;
    r->mLifetime = shortTiming ? 20 : 90;
    switch (type) {
    case 10:
        FireQuad(6, x, y - 2.0f, z, 225, 250, 100, 0, 20);
        // The second effect sits 4 units from the first in y and has a delay of 10 instead of 0.
        FireQuad(26, x, y + 2.0f, z, 150, 250, 80, 10, 40);
        break;
    case 12: FireQuad(6, x, y - 4.0f, z, 170, 90, 0, 0, 70); break;
    default: {
        static constexpr int32_t kMarks[5] = {1, 2, 3, 4, 5};
        // Type 22 picks kMarks[2], so mark 3; types 40, 41 and 43 leave -1 and skip
        // gMapEffectSetValues.
        int32_t mark = -1;
        if (type >= 20 && type <= 24) mark = kMarks[type - 20];
        if (type == 42) mark = 29;
        if (mark >= 0) gMapEffectSetValues(r, mark, 1, 3);
        if (type == 40) gMapEffectSetFlagA(r);
        if (type == 41) gMapEffectSetFlagB(r);
        if (type == 43) r->mCount = 10;
        FireQuad(type == 21 || type == 23 ? 183 : 182, x, y - 2.0f, z, 225, 250, 100, 0, 20);
        break;
    }
    }
    return index;
}
