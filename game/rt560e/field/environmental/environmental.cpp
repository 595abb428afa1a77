/*
 * Runs the weather particles of each layer in fixed arrays, where an age of 0 marks a free slot.
 * An update first ages and moves the live particles, then starts new ones in free slots, then
 * advances any ramp of the spawn rate. A particle copies its kinds, colour and sizes from the
 * layer's settings when it starts, so later changes to the settings touch only new particles.
 * Allocation and reset wipe the settings and the map size, so the map size and the weather must be
 * set after them.
 */
#include "game/rt560e/field/environmental/environmental.h"

#include <cmath>
#include <cstring>
#include <new>

#include "game/rt560e/records/game/game_random.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

// Zero-initialised on purpose: gAllocEnvParticles frees any particle pointer that is not null, so
// the pointers must start as null.
stcEnvLayers g_EnvLayers{};
clsTovTexture* g_EnvParticleTexture = nullptr;

namespace {

constexpr uint16_t kEnvSortKey = 7 * 4096;
// Depth 61 of the game's 0-65535.
constexpr float kEnvDepth = 61.0f / 65535.0f;

constexpr uint8_t kEnvColours[12][3] = {{0, 0, 0},   {127, 127, 127}, {127, 127, 127}, {127, 127, 127},
                                        {0, 0, 0},   {127, 0, 0},     {0, 127, 0},     {0, 0, 127},
                                        {127, 127, 0}, {127, 0, 127}, {0, 127, 127},   {127, 64, 0}};

stcEnvLayer* EnvLayerAt(stcEnvLayers* layers, int32_t layer) {
    if (layers == nullptr || layer < 0 || layer >= kEnvLayerCount) return nullptr;
    return &layers->mLayers[layer];
}

// The backup is zeroed too, its on flag included, so a restore before any save leaves the layer
// off with rate 0. The area becomes 0, which makes particles start at x 0, z 0 until
// gSetEnvMapSize runs.
void EnvResetSettings(stcEnvLayer& l) {
    std::memset(&l.mSettings, 0, sizeof l.mSettings);
    std::memset(&l.mBackup, 0, sizeof l.mBackup);
    l.mSettings.mOn = 1;
    l.mSettings.mAngle = 1.57f;
    l.mConfigured = 0;
    l.mAreaWidth = 0;
    l.mAreaDepth = 0;
}

// Works on the raw memory from the allocator as well as on used arrays, and does nothing for a
// layer without an array.
void EnvClearParticles(stcEnvLayer& l) {
    if (l.mParticles == nullptr) return;
    for (int32_t i = 0; i < l.mParticleCount; ++i) {
        l.mParticles[i] = stcEnvParticle{};
        l.mParticles[i].mIndex = i;
    }
}

float EnvRandBelow(int32_t range) {
    // A negative range would turn into a huge unsigned one in the cast, and a range of 0 has
    // nothing to draw from.
    if (range <= 0) return 0.0f;
    return static_cast<float>(gRandClock(static_cast<uint32_t>(range)));
}

// Fills a free slot from the layer's settings. The age of 1 makes the slot live; it is drawn at
// its start point and first moves in the next update.
void EnvSpawnParticle(stcEnvLayer& l, stcEnvParticle& p) {
    const stcEnvLayerSettings& s = l.mSettings;
    // A base of 25 with a draw of 1 gives (1 + 25) x 0.5 = 13. Results of 0.1 or less become 0.5,
    // so a base of 0 still yields a moving particle.
    float speed = (static_cast<float>(gRand(2)) + s.mSpeedBase) * 0.5f;
    if (speed <= 0.1f) speed = 0.5f;
    l.mSpawnToggle ^= 1;
    p.mAge = 1;
    // Kinds without a motion of their own start as the falling kinds do.
    p.mSpeed = s.mMotionKind == 4 ? -speed : speed;
    p.mSpeedCopy = p.mSpeed;
    // The height axis points down: kind 4 starts at -100 with a negative speed and rises, while
    // the others start higher, at -200, with a positive speed.
    p.mY = s.mMotionKind == 4 ? -100.0f : -200.0f;
    // A map cell is 12 units wide, so the range is the map size in cells times 12.
    p.mX = EnvRandBelow(l.mAreaWidth * 12);
    p.mZ = EnvRandBelow(l.mAreaDepth * 12);
    // The small spread of 0.01 steps changes both the drawn angle and, through the sine in
    // EnvUpdateParticle, the vertical speed.
    p.mRotation = s.mAngle + static_cast<float>(static_cast<int32_t>(gRandClock(4)) - 2) * 0.01f;
    switch (s.mSizeKind) {
    case 1:
        p.mWidth = s.mSizeB;
        p.mHeight = static_cast<int16_t>(s.mSizeC + static_cast<int32_t>(gRandClock(16)) - 8);
        break;
    case 2: {
        // One draw serves both sides, so width and height change by the same amount: sizes of 20
        // and 20 with a draw of 3 give 15 by 15.
        const int32_t r = static_cast<int32_t>(gRandClock(8)) - 8;
        p.mWidth = static_cast<int16_t>(s.mSizeB + r);
        p.mHeight = static_cast<int16_t>(s.mSizeC + r);
        break;
    }
    case 3:
        p.mWidth = p.mHeight = static_cast<int16_t>(s.mSizeB + static_cast<int32_t>(gRandClock(64)) - 4);
        break;
    // Size kind 0 writes no size, so the slot keeps the width and height it already had.
    default: break;
    }
    std::memcpy(p.mColour, s.mColour, sizeof p.mColour);
    p.mSizeKind = s.mSizeKind;
    p.mMotionKind = s.mMotionKind;
}

// Ages one particle and moves it by the sine of its rotation times its speed. Starting from age 1,
// it frees its slot on the 180th update, or on the update after its height is exactly 0. Motion
// kinds other than 1, 2 and 4 age in place.
void EnvUpdateParticle(stcEnvParticle& p) {
    if (p.mAge == 0) return;
    ++p.mAge;
    if (p.mAge > kEnvParticleMaxAge || p.mY == 0.0f) {
        p.mAge = 0;
        return;
    }
    float fadeBelow;
    switch (p.mMotionKind) {
    case 1: fadeBelow = 5.0f; break;
    case 2: fadeBelow = 20.0f; break;
    case 4: fadeBelow = 30.0f; break;
    default: return;
    }
    const float old = p.mY;
    p.mY += std::sin(p.mRotation) * p.mSpeed;
    // The test and the division use the height before this move, which cannot be 0 because the
    // check above has already returned. Alpha 32 at an old height of 2 becomes 32 - 16 = 16; at
    // -200 it is 32.16, cut back to 32.
    if (old < fadeBelow) {
        const float alpha = static_cast<float>(p.mColour[3]);
        const double v = static_cast<double>(alpha) - static_cast<double>(alpha) / static_cast<double>(old);
        // Only the low 8 bits are kept; a value beyond any integer (a height
        // next to 0) keeps none of its meaning either, so it is bounded first.
        const double bounded = std::isfinite(v) ? std::fmax(-2147483648.0, std::fmin(v, 2147483647.0)) : 0.0;
        p.mColour[3] = static_cast<uint8_t>(static_cast<int64_t>(bounded) & 0xFF);
    }
}

// Movement comes before spawning, so a slot freed in this update can be reused at once. The on
// flag is not looked at here: a layer switched off keeps spawning and ageing, and only its drawing
// stops.
void EnvUpdateLayer(stcEnvLayer& l) {
    stcEnvLayerSettings& s = l.mSettings;
    if (l.mConfigured && l.mParticles != nullptr) {
        for (int32_t i = 0; i < l.mParticleCount; ++i) EnvUpdateParticle(l.mParticles[i]);
    }
    // A rate of 0.4 adds up to 0.4, 0.8, 1.2: the third update starts one particle and carries
    // about 0.2 over.
    s.mAccumulator += s.mRate;
    if (s.mAccumulator >= 1.0f) {
        const int32_t wanted = static_cast<int32_t>(s.mAccumulator);
        int32_t started = 0;
        for (int32_t i = 0; l.mParticles != nullptr && i < l.mParticleCount && started < wanted; ++i) {
            if (l.mParticles[i].mAge != 0) continue;
            EnvSpawnParticle(l, l.mParticles[i]);
            ++started;
        }
        // The whole wanted number is taken off even when too few slots were free, so a full array
        // builds up no backlog.
        s.mAccumulator -= static_cast<float>(wanted);
    }
    if (s.mStepsLeft > 0) {
        --s.mStepsLeft;
        s.mRate += s.mRateStep;
        if (s.mStepsLeft == 0) {
            // The last step takes the target itself, which removes the rounding error of the added
            // steps.
            s.mRate = s.mTargetRate;
            s.mRateStep = 0.0f;
            s.mTargetRate = 0.0f;
        }
    }
}

}  // namespace

// The old arrays are released first, so the call can be repeated with another size; with n of 0 or
// less it only frees the arrays and resets the layers.
void gAllocEnvParticles(stcEnvLayers* layers, int32_t n) {
    if (layers == nullptr) return;
    for (stcEnvLayer& l : layers->mLayers) {
        if (l.mParticles != nullptr) tovMemFree(l.mParticles);
        l.mParticles = nullptr;
        l.mParticleCount = 0;
        l.mAllocated = 0;
        if (n > 0) {
            void* memory = tovMemAlloc(sizeof(stcEnvParticle) * static_cast<uint64_t>(n), 16, __FILE__, __LINE__);
            if (memory != nullptr) {
                l.mParticles = static_cast<stcEnvParticle*>(memory);
                l.mParticleCount = n;
                l.mAllocated = 1;
            }
        }
        EnvClearParticles(l);
        EnvResetSettings(l);
    }
}

void gResetEnvLayers(stcEnvLayers* layers) {
    if (layers == nullptr) return;
    for (stcEnvLayer& l : layers->mLayers) {
        EnvResetSettings(l);
        EnvClearParticles(l);
    }
}

void gSetEnvPreset(stcEnvLayers* layers, int32_t layer, int32_t preset, float rate, float speedBase, float angle,
                   int32_t sizeB, int32_t sizeC, int32_t colourIndex, int32_t alpha) {
    stcEnvLayer* l = EnvLayerAt(layers, layer);
    if (l == nullptr) return;
    static constexpr uint8_t kKinds[7][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {0, 0}, {0, 0}, {0, 0}};
    stcEnvLayerSettings& s = l->mSettings;
    // Marks the layer as in use; without this its particles are neither moved nor drawn.
    l->mConfigured = 1;
    // Presets above 6 keep the kinds, as -1 does.
    if (preset >= 0 && preset <= 6) {
        s.mSizeKind = kKinds[preset][0];
        s.mMotionKind = kKinds[preset][1];
    }
    if (rate != -1.0f) s.mRate = rate;
    if (speedBase != -1.0f) s.mSpeedBase = speedBase;
    if (angle != -1.0f) s.mAngle = angle;
    if (sizeB != -1) s.mSizeB = static_cast<int16_t>(sizeB);
    if (sizeC != -1) s.mSizeC = static_cast<int16_t>(sizeC);
    // Unlike the values above, the colour has no keep value: an index outside 0-11 picks entry 0,
    // black, and the alpha is always replaced.
    const int32_t c = colourIndex >= 0 && colourIndex < 12 ? colourIndex : 0;
    s.mColour[0] = kEnvColours[c][0];
    s.mColour[1] = kEnvColours[c][1];
    s.mColour[2] = kEnvColours[c][2];
    s.mColour[3] = static_cast<uint8_t>(alpha);
}

void gRampEnvRate(stcEnvLayers* layers, int32_t layer, float rate, float target, int32_t n) {
    stcEnvLayer* l = EnvLayerAt(layers, layer);
    if (l == nullptr) return;
    stcEnvLayerSettings& s = l->mSettings;
    l->mConfigured = 1;
    if (rate != -1.0f) s.mRate = rate;
    if (n < 0) {
        // The rate stays wherever the ramp had brought it.
        s.mStepsLeft = 0;
        s.mRateStep = 0.0f;
        return;
    }
    s.mTargetRate = target;
    if (n == 0) {
        s.mRate = s.mTargetRate;
        s.mStepsLeft = 0;
        s.mRateStep = 0.0f;
        return;
    }
    s.mStepsLeft = static_cast<int16_t>(n);
    // The step starts from the rate as it stands now, so the rate must be set before this line:
    // from 0 to 3 over 60 updates it is 0.05.
    s.mRateStep = (target - s.mRate) / static_cast<float>(n);
}

void gEnvLayerCommand(stcEnvLayers* layers, int32_t layer, int32_t command) {
    stcEnvLayer* l = EnvLayerAt(layers, layer);
    if (l == nullptr) return;
    // The steps left and the target do come back, so a ramp saved midway goes on with the current
    // step and still ends exactly on its target.
    const auto restore = [l] {
        // The rate step is not part of the saved settings.
        const float step = l->mSettings.mRateStep;
        l->mSettings = l->mBackup;
        l->mSettings.mRateStep = step;
    };
    switch (command) {
    case 0: {
        const float step = l->mBackup.mRateStep;
        l->mBackup = l->mSettings;
        l->mBackup.mRateStep = step;
        break;
    }
    case 1: restore(); break;
    case 2:
        if (l->mParticles != nullptr) {
            // An age of 0 is enough to free a slot, as EnvSpawnParticle sets the position, speed
            // and colour anew.
            for (int32_t i = 0; i < l->mParticleCount; ++i) l->mParticles[i].mAge = 0;
        }
        restore();
        break;
    case 3: l->mSettings.mOn = 1; break;
    case 4: l->mSettings.mOn = 0; break;
    default: break;
    }
}

void gUpdateEnvLayers(stcEnvLayers* layers) {
    if (layers == nullptr) return;
    for (stcEnvLayer& l : layers->mLayers) EnvUpdateLayer(l);
}

// Reads the particles without changing them, so it can run while updates are paused.
void gDrawEnvLayers(stcEnvLayers* layers) {
    if (layers == nullptr || g_EnvParticleTexture == nullptr) return;
    for (stcEnvLayer& l : layers->mLayers) {
        if (!l.mConfigured || !l.mSettings.mOn || l.mParticles == nullptr) continue;
        for (int32_t i = 0; i < l.mParticleCount; ++i) {
            const stcEnvParticle& p = l.mParticles[i];
            if (p.mAge == 0) continue;
            // Each coordinate truncated, then through the camera's view and
            // projection onto the 960 x 544 screen.
            const float point[4] = {std::trunc(p.mX), std::trunc(p.mY), std::trunc(p.mZ), 1.0f};
            const float* vp = tovGetViewProjMatrix();
            float clip[4];
            for (int j = 0; j < 4; ++j)
                clip[j] = point[0] * vp[j] + point[1] * vp[4 + j] + point[2] * vp[8 + j] + point[3] * vp[12 + j];
            // A w of 0 may give infinity or NaN here. The test below is written with negated
            // comparisons so that NaN is dropped too, and its bound keeps the later casts to
            // integers in range.
            const float screen[4] = {(clip[0] / clip[3] + 1.0f) * 0.5f * 960.0f,
                                     (clip[1] / clip[3] + 1.0f) * 0.5f * 544.0f, clip[2], clip[3]};
            // Behind the eye nothing is shown.
            if (!(screen[3] > 0.0f) || !(std::fabs(screen[0]) < 65536.0f) || !(std::fabs(screen[1]) < 65536.0f))
                continue;
            // Size kind 3 shows the second 64-pixel cell of the texture, the other kinds the
            // first.
            const int32_t u = p.mSizeKind == 3 ? 64 : 0;
            // A rotation of 1.57 gives 180.
            const float angle = std::trunc(p.mRotation / 3.14f * 360.0f);
            // Packed blue, green, red, alpha from the top byte down.
            const uint32_t colour = static_cast<uint32_t>(p.mColour[2]) << 24 | static_cast<uint32_t>(p.mColour[1]) << 16 |
                                    static_cast<uint32_t>(p.mColour[0]) << 8 | p.mColour[3];
            tovDrawSpriteRotated(static_cast<int32_t>(screen[0]), static_cast<int32_t>(screen[1]), kEnvDepth, p.mWidth,
                                 p.mHeight, g_EnvParticleTexture, u, 0, 64, 64, colour, kEnvSortKey, 1, angle, 0, 0, 0);
        }
    }
}

void gEnvMapSizeHook(stcEnvLayers*, int32_t) {}

void gSetEnvMapSize(stcEnvLayers* layers, int32_t width, int32_t depth) {
    if (layers == nullptr) return;
    for (stcEnvLayer& l : layers->mLayers) {
        l.mAreaWidth = width;
        l.mAreaDepth = depth;
    }
}

// Uses layer 0 alone. The preset sets the rate to 0 and the ramp, told to keep the rate, climbs
// from there: kind 1 to 3 per update in steps of 0.05, kind 2 to 1 in steps of 0.25. Other values
// leave the layer as it is.
void gSetEnvWeather(stcEnvLayers* layers, int32_t weather) {
    if (weather == 1) {
        gSetEnvPreset(layers, 0, 1, 0.0f, 25.0f, 1.57f, 4, 64, 3, 32);
        gRampEnvRate(layers, 0, -1.0f, 3.0f, 60);
    } else if (weather == 2) {
        gSetEnvPreset(layers, 0, 2, 0.0f, 1.0f, 1.57f, 20, 20, 3, 24);
        gRampEnvRate(layers, 0, -1.0f, 1.0f, 4);
    }
}
