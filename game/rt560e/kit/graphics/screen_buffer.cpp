/*
 * Distorts and overlays the finished picture: a fading, moving copy of the back buffer, a
 * height-field ripple and up to a fixed number of circular waves. Callers start effects,
 * gUpdateScreenEffects advances them once a frame, and gDrawScreenEffects then queues the draws,
 * all through the shared g_ScreenBuffers. Asking for a target's texture also marks it used, and
 * the draw packet hooks read those marks to decide whether the frame is captured. The update
 * clears the marks, so a request has to come after it and be repeated every frame.
 */
#include "game/rt560e/kit/graphics/screen_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture_create.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"

stcScreenBuffers g_ScreenBuffers = {};

namespace {

constexpr float kPi = 3.14159265358979f;
// The capture's depth: 10 / 65535.
constexpr float kCaptureDepth = 0.00015259022f;
constexpr int32_t kCaptureBlend = 0x8003;
constexpr int32_t kRippleCell = 32;
// The wave grid spans this space; the screen is 960 x 544 of it.
constexpr float kWaveSpaceWidth = 1280.0f;
constexpr float kWaveSpaceHeight = 720.0f;
// The two targets' places in the scene walk: the frame is copied into the
// FrameBuffer before a packet that draws from it and into the BackBuffer
// after one.
constexpr int32_t kFrameBufferOrder = 2;
constexpr int32_t kBackBufferOrder = 1;

// Installed as draw packet hooks by gInitScreenBuffers, these report the marks for the current
// frame only, since each update resets them.
bool FrameBufferCaptureOn() { return g_ScreenBuffers.mFrameBufferUsed != 0; }
bool BackBufferCaptureOn() { return g_ScreenBuffers.mBackBufferUsed != 0; }

// Returns null without a texture pool or when creation fails, so the target getters can return
// null as well.
clsTovTexture* MakeTarget(const char* name, int32_t order) {
    if (!g_TexturePool) return nullptr;
    clsTovTexture* texture = tovNewRenderTargetTexture(0, 960, 544, name);
    if (texture) texture->mCaptureKind = order;
    return texture;
}

// Setting mCurrent back to 1 makes Heights(0), Heights(1) and Heights(2) the buffers 0, 1 and 2
// again.
void ClearRippleGrids() {
    stcRipple& ripple = g_ScreenBuffers.mRipple;
    std::memset(ripple.mHeights, 0, sizeof ripple.mHeights);
    std::memset(ripple.mDisplaceX, 0, sizeof ripple.mDisplaceX);
    std::memset(ripple.mDisplaceY, 0, sizeof ripple.mDisplaceY);
    ripple.mCurrent = 1;
}

// The three buffers rotate instead of being copied. With mCurrent at 2, previous is (2+0+2)%3 = 1,
// current is 2 and next is 0. A reference keeps its buffer when mCurrent changes, but no longer
// its role.
int32_t (&Heights(int32_t which))[kRippleRows][kRippleColumns] {
    // 0 previous, 1 current, 2 next.
    return g_ScreenBuffers.mRipple.mHeights[(g_ScreenBuffers.mRipple.mCurrent + which + 2) % 3];
}

// Advances a discrete wave equation by one step, then turns the new heights into vertex
// displacements for DrawRipple. It needs the heights of the last two steps, which is why three
// buffers are kept.
void StepRipple() {
    stcRipple& ripple = g_ScreenBuffers.mRipple;
    auto& previous = Heights(0);
    auto& current = Heights(1);
    auto& next = Heights(2);
    // Held to at least 1 before doubling, so a stored zero cannot cause a division by zero.
    const int32_t divisor = 2 * std::max<int32_t>(ripple.mSpeedDivisor, 1);
    for (int32_t j = 1; j < kRippleRows - 1; ++j) {
        for (int32_t i = 1; i < kRippleColumns - 1; ++i) {
            const int32_t c = current[j][i];
            const int32_t around = current[j - 1][i] + current[j + 1][i] + current[j][i - 1] + current[j][i + 1];
            // The neighbours' pull plus the height's own momentum. With divisor 2, a lone height
            // of 100 that was 0 a step ago gives -400/2 + 200 - 0 = 0, while each still neighbour
            // gets 100/2 = 50: the bump spreads outwards.
            const int32_t wave = (around - 4 * c) / divisor + 2 * c - previous[j][i];
            // The cast drops the fraction towards zero, so with damping below 1 small heights die
            // out completely.
            next[j][i] = static_cast<int32_t>(static_cast<float>(wave) * ripple.mDamping);
        }
    }
    // The step above needs four neighbours and so leaves out the border. Mode 1 pins the border to
    // zero; other modes copy the nearest inner node, so corner (0,0) takes current[1][1].
    for (int32_t j = 0; j < kRippleRows; ++j) {
        for (int32_t i = 0; i < kRippleColumns; ++i) {
            if (j != 0 && j != kRippleRows - 1 && i != 0 && i != kRippleColumns - 1) continue;
            const int32_t ii = std::clamp(i, 1, kRippleColumns - 2);
            const int32_t jj = std::clamp(j, 1, kRippleRows - 2);
            next[j][i] = ripple.mEdgeMode == 1 ? 0 : current[jj][ii];
        }
    }
    // The buffer just written becomes current, and the old previous is the next to be overwritten.
    // Heights(1) has to be fetched again afterwards, because the reference named current still
    // points at the old one.
    ripple.mCurrent = (ripple.mCurrent + 1) % 3;
    auto& heights = Heights(1);
    // The screen refracted through the surface: each inner vertex moves by
    // the refraction of the height step to its left and upper neighbours.
    const float index = ripple.mRefraction;
    // Treats the step as a slope over a 32 unit cell and bends the ray by Snell's law. A step of
    // 32 with index 1.33 gives 45 degrees, bent to about 32, and 0.628 * 32 cuts to 20. An index
    // of zero gives no displacement.
    auto refract = [index](int32_t step) -> int32_t {
        if (step == 0) return 0;
        const float s = static_cast<float>(step);
        const float a = std::atan(s * 0.03125f);
        const float ratio = index != 0.0f ? std::clamp(std::sin(a) / index, -1.0f, 1.0f) : 0.0f;
        const float b = std::asin(ratio);
        // Near the critical angle the tangent grows without bound: held to the
        // screen's width (every displacement is held inside the screen below)
        // before it becomes an integer.
        const int32_t magnitude = static_cast<int32_t>(std::min(std::fabs(std::tan(b) * s), 1280.0f));
        // The size is worked out without its sign and the sign put back here, so rises and falls
        // of equal height move a vertex equally far.
        return step < 0 ? -magnitude : magnitude;
    };
    // Border vertices are left out and keep the zero displacement set by ClearRippleGrids, which
    // holds the picture's rim in place.
    for (int32_t j = 1; j < kRippleRows - 1; ++j) {
        for (int32_t i = 1; i < kRippleColumns - 1; ++i) {
            int32_t dx = refract(heights[j][i] - heights[j][i - 1]);
            int32_t dy = refract(heights[j][i] - heights[j - 1][i]);
            // Limits the moved position, then converts back to an offset, which also keeps it
            // within 16 bits. At i = 1 a dx of -50 would land on -18, so it is held to 0 and
            // becomes -32.
            dx = std::clamp(i * kRippleCell + dx, 0, 1279) - i * kRippleCell;
            dy = std::clamp(j * kRippleCell + dy, 0, 719) - j * kRippleCell;
            ripple.mDisplaceX[j][i] = static_cast<int16_t>(dx);
            ripple.mDisplaceY[j][i] = static_cast<int16_t>(dy);
        }
    }
}

// A world wave is projected again at every step, so its centre follows the camera and changes made
// through gSetWaveWorldPoint.
void WaveCentre(const stcWave& wave, float* cx, float* cy) {
    if (!wave.mWorld) {
        *cx = static_cast<float>(wave.mCentreX);
        *cy = static_cast<float>(wave.mCentreY);
        return;
    }
    float screen[4];
    gWorldToScreen(screen, wave.mWorldPoint);
    *cx = static_cast<float>(static_cast<int32_t>(screen[0]));
    *cy = static_cast<float>(static_cast<int32_t>(screen[1]));
}

// Builds the displacement grid from zero each frame by summing the active waves, then advances
// each wave. Overlapping waves add up, and nothing in the grid carries over from the frame before.
void StepWaves() {
    stcWaveState& waves = g_ScreenBuffers.mWaves;
    std::memset(waves.mGrid, 0, sizeof waves.mGrid);
    const int32_t c = std::max<int32_t>(waves.mCellSize, 1);
    // The stored size is held to the array's bounds, because these values drive the indexing
    // below.
    const int32_t columns = std::min<int32_t>(waves.mColumns, kWaveGridColumns);
    const int32_t rows = std::min<int32_t>(waves.mRows, kWaveGridRows);
    for (stcWave& wave : waves.mSlots) {
        if (!wave.mActive) continue;
        float cx = 0.0f, cy = 0.0f;
        WaveCentre(wave, &cx, &cy);
        const float R = wave.mRadius;
        // The formulas below divide by the radius. A wave with no positive radius displaces
        // nothing but still ages and can grow into view.
        if (R > 0.0f) {
            // Narrows the work to the box around the circle, with one spare cell per side. For cx
            // 640, R 100 and cells of 20 this is columns 26 to 38; the distance test then removes
            // nodes outside the circle.
            const int32_t i0 = std::max(static_cast<int32_t>((cx - R) / c) - 1, 1);
            const int32_t i1 = std::min(static_cast<int32_t>((cx + R) / c) + 1, columns - 1);
            const int32_t j0 = std::max(static_cast<int32_t>((cy - R) / c) - 1, 1);
            const int32_t j1 = std::min(static_cast<int32_t>((cy + R) / c) + 1, rows - 1);
            // The swing in time is shared by all nodes of the wave. At progress zero the sine is
            // zero, so the first step of a new wave moves nothing.
            const float phase = std::sin(wave.mPhaseSpeed * wave.mProgress);
            for (int32_t j = j0; j <= j1; ++j) {
                for (int32_t i = i0; i <= i1; ++i) {
                    const float dx = cx - static_cast<float>(i * c);
                    const float dy = cy - static_cast<float>(j * c);
                    const float H = std::sqrt(dx * dx + dy * dy);
                    // At the exact centre there is no direction to move in, and dividing by H
                    // would fail.
                    if (H <= 0.0f || H > R) continue;
                    // Linear weakening with distance. At R 100 and H 50 a fall-off of 1 leaves
                    // 0.5, a fall-off of 0 leaves full strength, and 2 has already reached zero.
                    const float fall = std::clamp((R - H * wave.mFallOff) / R, 0.0f, 1.0f);
                    // mRipples counts quarter waves between centre and rim, so 4 gives one full
                    // sine along the radius. A positive S pulls the node towards the centre, a
                    // negative one pushes it away.
                    const float S = std::sin(wave.mRipples * H / R * kPi / 2.0f) * phase * wave.mAmplitude * fall;
                    waves.mGrid[j][i][0] += dx / H * S;
                    waves.mGrid[j][i][1] += dy / H * S;
                }
            }
        }
        // Each value moves by its present speed before that speed changes. RiseAndFall derives its
        // numbers for a wave advanced this way.
        wave.mAmplitude += wave.mAmplitudeSpeed;
        wave.mAmplitudeSpeed += wave.mAmplitudeAcceleration;
        wave.mRadius += wave.mRadiusSpeed;
        wave.mRadiusSpeed += wave.mRadiusAcceleration;
        wave.mProgress += wave.mProgressStep;
        // The slot is freed and the count lowered together, so mCount stays the number of active
        // slots. At zero, both the update and the draw skip the waves.
        if (wave.mProgress >= 1.0f) {
            wave.mActive = 0;
            if (waves.mCount > 0) --waves.mCount;
        }
    }
    // Nodes on the rim may only move inwards, so the distorted picture never pulls its edge
    // outside the grid.
    for (int32_t j = 0; j < rows; ++j) {
        for (int32_t i = 0; i < columns; ++i) {
            float* node = waves.mGrid[j][i];
            if (i == 0) node[0] = std::max(node[0], 0.0f);
            if (i == columns - 1) node[0] = std::min(node[0], 0.0f);
            if (j == 0) node[1] = std::max(node[1], 0.0f);
            if (j == rows - 1) node[1] = std::min(node[1], 0.0f);
        }
    }
}

// Shared by the four public starters. Returns the slot, or -1 when it is out of range. An active
// slot is simply overwritten, so a restart replaces the old wave.
int32_t StartWave(int32_t slot, int32_t frames, bool world, const float point[3], int32_t cx, int32_t cy,
                  float radius, float phaseRate, float ripples, float fallOffPercent, float amplitude,
                  float amplitudeSpeed, float amplitudeAcceleration, float radiusSpeed, float radiusAcceleration) {
    if (slot < 0 || slot >= kWaveSlotCount) return -1;
    stcWaveState& waves = g_ScreenBuffers.mWaves;
    stcWave& wave = waves.mSlots[slot];
    // Must run before the slot is cleared below: restarting an active slot must not count it
    // twice.
    if (!wave.mActive) ++waves.mCount;
    // At least one frame, because the progress step divides by n.
    const float n = static_cast<float>(std::max(frames, 1));
    wave = {};
    wave.mActive = 1;
    wave.mWorld = world ? 1 : 0;
    // Screen-space callers pass a null point, so it is read only for world waves.
    if (world) {
        wave.mWorldPoint[0] = point[0];
        wave.mWorldPoint[1] = point[1];
        wave.mWorldPoint[2] = point[2];
        wave.mWorldPoint[3] = 1.0f;
    }
    wave.mCentreX = cx;
    wave.mCentreY = cy;
    wave.mProgress = 0.0f;
    wave.mProgressStep = 1.0f / n;
    // The wave's length cancels out: after k steps progress is k/n, so the phase is k * phaseRate
    // / 100. A rate of 10 gives 0.5 radians at step 5, however long the wave lasts.
    wave.mPhaseSpeed = n * phaseRate / 100.0f;
    wave.mAmplitude = amplitude;
    wave.mAmplitudeSpeed = amplitudeSpeed;
    wave.mAmplitudeAcceleration = amplitudeAcceleration;
    wave.mRadius = radius;
    wave.mRadiusSpeed = radiusSpeed;
    wave.mRadiusAcceleration = radiusAcceleration;
    wave.mRipples = ripples;
    wave.mFallOff = fallOffPercent / 100.0f;
    return slot;
}

// The amplitude rises and falls back over the n frames.
void RiseAndFall(int32_t frames, float strength, float* speed, float* acceleration) {
    // The speed reaches zero half way and turns negative. Strength 10 over 10 frames gives a speed
    // of about 3.18 and an acceleration of -0.64, so the amplitude climbs to about 9.5 at step 5
    // and is back near 3.2 at step 10.
    const float n = static_cast<float>(std::max(frames, 1));
    *speed = strength * strength / (kPi * n);
    *acceleration = -2.0f * *speed / n;
}

// A cell of the frame buffer drawn with its corners moved (grid space).
void DrawDisplacedCell(clsTovTexture* source, const float corners[4][2], float u, float v, float w, float h) {
    float points[10] = {};
    for (int k = 0; k < 4; ++k) {
        // Clamps to grid space, scales to pixels, then moves the origin to the screen's centre
        // below. Grid point (640, 360) becomes pixel (480, 272) and is passed on as (0, 0).
        const float x = std::clamp(corners[k][0], 0.0f, kWaveSpaceWidth) * 960.0f / kWaveSpaceWidth;
        const float y = std::clamp(corners[k][1], 0.0f, kWaveSpaceHeight) * 544.0f / kWaveSpaceHeight;
        points[2 * k] = x - 480.0f;
        points[2 * k + 1] = y - 272.0f;
    }
    const int16_t offsets[10] = {};
    const uint32_t colours[5] = {0x80808080, 0x80808080, 0x80808080, 0x80808080, 0x80808080};
    tovDrawAnimQuad(points, kCaptureDepth, 4, source, nullptr, 0, u, v, w, h, offsets, colours, 0x1000,
                    kCaptureBlend, 0);
}

void DrawWaves() {
    stcWaveState& waves = g_ScreenBuffers.mWaves;
    // Fetching the texture also marks the frame buffer used, which turns its capture on for this
    // frame.
    clsTovTexture* source = gGetFrameBuffer();
    const int32_t c = std::max<int32_t>(waves.mCellSize, 1);
    const int32_t columns = std::min<int32_t>(waves.mColumns, kWaveGridColumns);
    const int32_t rows = std::min<int32_t>(waves.mRows, kWaveGridRows);
    for (int32_t j = 0; j + 1 < rows; ++j) {
        for (int32_t i = 0; i + 1 < columns; ++i) {
            const float* n[4] = {waves.mGrid[j][i], waves.mGrid[j][i + 1], waves.mGrid[j + 1][i],
                                 waves.mGrid[j + 1][i + 1]};
            bool moved = false;
            for (const float* node : n) moved = moved || node[0] != 0.0f || node[1] != 0.0f;
            // A cell with four still corners would only redraw what is already on screen.
            // Neighbours share nodes, so a skipped cell still meets a moved one without a gap.
            if (!moved) continue;
            const float x0 = static_cast<float>(i * c), y0 = static_cast<float>(j * c);
            const float x1 = x0 + c, y1 = y0 + c;
            // Corner order is top left, top right, bottom left, bottom right, matching the order
            // of n.
            const float corners[4][2] = {{x0 + n[0][0], y0 + n[0][1]},
                                         {x1 + n[1][0], y0 + n[1][1]},
                                         {x0 + n[2][0], y1 + n[2][1]},
                                         {x1 + n[3][0], y1 + n[3][1]}};
            DrawDisplacedCell(source, corners, x0 / kWaveSpaceWidth, y0 / kWaveSpaceHeight, c / kWaveSpaceWidth,
                              c / kWaveSpaceHeight);
        }
    }
}

// Draws the displacements stored by the last StepRipple, using the same corner order and skipping
// of still cells as DrawWaves.
void DrawRipple() {
    const stcRipple& ripple = g_ScreenBuffers.mRipple;
    clsTovTexture* source = gGetFrameBuffer();
    for (int32_t j = 0; j + 1 < kRippleRows; ++j) {
        for (int32_t i = 0; i + 1 < kRippleColumns; ++i) {
            const int32_t ci[4] = {i, i + 1, i, i + 1};
            const int32_t cj[4] = {j, j, j + 1, j + 1};
            bool moved = false;
            float corners[4][2];
            for (int k = 0; k < 4; ++k) {
                const int16_t dx = ripple.mDisplaceX[cj[k]][ci[k]];
                const int16_t dy = ripple.mDisplaceY[cj[k]][ci[k]];
                moved = moved || dx != 0 || dy != 0;
                // Ripple cells are screen pixels; the cell drawer takes grid space.
                corners[k][0] = static_cast<float>(ci[k] * kRippleCell + dx) * kWaveSpaceWidth / 960.0f;
                // DrawDisplacedCell undoes this scaling: pixel row 32 becomes 42.35 here and 32
                // again there, so only its clamp affects the point.
                corners[k][1] = static_cast<float>(cj[k] * kRippleCell + dy) * kWaveSpaceHeight / 544.0f;
            }
            if (!moved) continue;
            DrawDisplacedCell(source, corners, i * kRippleCell / 960.0f, j * kRippleCell / 544.0f,
                              kRippleCell / 960.0f, kRippleCell / 544.0f);
        }
    }
}

}  // namespace

// Clearing the state forgets any textures already held, so gTermScreenBuffers has to run before a
// second call.
void gInitScreenBuffers() {
    stcScreenBuffers& s = g_ScreenBuffers;
    s = {};
    gGetScreenSize(&s.mWidth, &s.mHeight);
    s.mCapture.mColor[0] = s.mCapture.mColor[1] = s.mCapture.mColor[2] = 128;
    s.mCapture.mColor[3] = 112;
    s.mRipple.mSpeedDivisor = 1;
    s.mRipple.mCurrent = 1;
    s.mWaves.mCount = 0;
    // Gives the wave grid its size; the clearing above left it with no rows or columns.
    gSetWaveGridMode(2);
    s.mFrameBuffer = MakeTarget("FrameBuffer", kFrameBufferOrder);
    s.mBackBuffer = MakeTarget("BackBuffer", kBackBufferOrder);
    // Starts from the installed hooks and replaces two, so the others stay as they were.
    stcDrawPacketHooks hooks = tovGetDrawPacketHooks();
    hooks.mIsFrameBufferCaptureOn = FrameBufferCaptureOn;
    hooks.mIsBackBufferCaptureOn = BackBufferCaptureOn;
    tovSetDrawPacketHooks(hooks);
}

// Removes only the hooks that still point here, so one installed later by other code survives.
// Clearing the pointers makes the getters return null afterwards.
void gTermScreenBuffers() {
    stcScreenBuffers& s = g_ScreenBuffers;
    stcDrawPacketHooks hooks = tovGetDrawPacketHooks();
    if (hooks.mIsFrameBufferCaptureOn == FrameBufferCaptureOn) hooks.mIsFrameBufferCaptureOn = nullptr;
    if (hooks.mIsBackBufferCaptureOn == BackBufferCaptureOn) hooks.mIsBackBufferCaptureOn = nullptr;
    tovSetDrawPacketHooks(hooks);
    if (g_TexturePool) {
        tovReleaseTexture(s.mFrameBuffer);
        tovReleaseTexture(s.mBackBuffer);
    }
    s.mFrameBuffer = nullptr;
    s.mBackBuffer = nullptr;
}

// The request itself switches the capture on until the next update, so call it in each frame that
// draws the texture. gIsBackBufferUsed asks without that effect.
clsTovTexture* gGetBackBuffer() {
    g_ScreenBuffers.mBackBufferUsed = 1;
    return g_ScreenBuffers.mBackBuffer;
}

clsTovTexture* gGetFrameBuffer() {
    g_ScreenBuffers.mFrameBufferUsed = 1;
    return g_ScreenBuffers.mFrameBuffer;
}

bool gIsBackBufferUsed() { return g_ScreenBuffers.mBackBufferUsed != 0; }
bool gIsFrameBufferUsed() { return g_ScreenBuffers.mFrameBufferUsed != 0; }

// Shows the captured picture for a number of updates, enlarged or shifted by b pixels according to
// placement. Zero frames stops it.
void gSetScreenCaptureMode(int32_t frames, int32_t placement, int32_t b) {
    stcScreenCapture& capture = g_ScreenBuffers.mCapture;
    if (frames == 0) {
        capture.mActive = 0;
        return;
    }
    const float W = g_ScreenBuffers.mWidth;
    const float H = g_ScreenBuffers.mHeight;
    const float f = static_cast<float>(b);
    struct Place {
        float x, y, w, h;
    };
    Place place{};
    // Placement selects the edges that overhang. On a 960 x 544 screen with b = 8, case 0 gives
    // (-8, -8) and 976 x 560, 8 pixels over on every side. An unknown value returns before
    // anything is changed, so a running capture goes on.
    switch (placement) {
    case 0:
    case 5: place = {-f, -f, W + 2 * f, H + 2 * f}; break;
    case 1: place = {-f, 0, W, H + f}; break;
    case 2: place = {0, 0, W, H + f}; break;
    case 3: place = {0, 0, W + f, H + f}; break;
    case 4: place = {-f, 0, W, H}; break;
    case 6: place = {0, 0, W + f, H}; break;
    case 7: place = {-f, -f, W, H}; break;
    case 8: place = {0, -f, W, H}; break;
    case 9: place = {0, -f, W + f, H}; break;
    default: return;
    }
    capture.mActive = 1;
    capture.mFrames = frames;
    capture.mFrameCount = 0;
    capture.mX = place.x;
    capture.mY = place.y;
    capture.mWidth = place.w;
    capture.mHeight = place.h;
    capture.mDX = capture.mDY = capture.mDWidth = capture.mDHeight = 0.0f;
    capture.mAngle = 0;
    // Asks for the copy now, ahead of the first draw that needs it.
    g_ScreenBuffers.mBackBufferUsed = 1;
}

// Like gSetScreenCaptureMode, but with a free rectangle that changes each frame. Only sides that
// overhang the screen at the start get a speed.
void gStartScreenCaptureMove(int32_t frames, float x, float y, float width, float height, float speedX, float speedY,
                             int32_t angle) {
    stcScreenCapture& capture = g_ScreenBuffers.mCapture;
    if (frames == 0) {
        capture.mActive = 0;
        return;
    }
    const float W = g_ScreenBuffers.mWidth;
    const float H = g_ScreenBuffers.mHeight;
    capture.mActive = 1;
    capture.mFrames = frames;
    capture.mFrameCount = 0;
    capture.mX = x;
    capture.mY = y;
    capture.mWidth = width;
    capture.mHeight = height;
    capture.mDX = x < 0 ? -speedX : 0.0f;
    capture.mDY = y < 0 ? -speedY : 0.0f;
    capture.mDWidth = x + width <= W ? 0.0f : speedX;
    capture.mDHeight = y + height <= H ? 0.0f : speedY;
    // The left edge moves too, so the width must change twice as fast for the right edge to keep
    // pace. With x -10, width 980 and speed 2 on a 960 screen, the next frame has x -12 and width
    // 984, still centred on 480.
    if (x < 0) capture.mDWidth *= 2.0f;
    if (y < 0) capture.mDHeight *= 2.0f;
    capture.mAngle = angle;
    g_ScreenBuffers.mBackBufferUsed = 1;
}

// Without a positive length the colour is set at once and running fades end. Lengths are kept in a
// byte, so frames should not exceed 255.
void gStartScreenCaptureFade(int32_t frames, int32_t r, int32_t g, int32_t b, int32_t a) {
    stcScreenCapture& capture = g_ScreenBuffers.mCapture;
    const uint8_t target[3] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
    if (frames <= 0) {
        std::memcpy(capture.mColor, target, 3);
        capture.mColor[3] = static_cast<uint8_t>(a);
        capture.mColorFadeFrames = 0;
        capture.mAlphaFadeFrames = 0;
        return;
    }
    // Starts from the colour shown now, so a fade that interrupts another continues without a
    // jump.
    std::memcpy(capture.mColorStart, capture.mColor, 3);
    std::memcpy(capture.mColorTarget, target, 3);
    capture.mColorFadeFrames = static_cast<uint8_t>(frames);
    capture.mColorFadeCounter = 0;
    gStartScreenCaptureAlphaFade(frames, a);
}

// Fades alpha alone and leaves a running colour fade untouched. Returns the alpha from before the
// call, which lets a caller restore it later.
int32_t gStartScreenCaptureAlphaFade(int32_t frames, int32_t a) {
    stcScreenCapture& capture = g_ScreenBuffers.mCapture;
    const int32_t previous = capture.mColor[3];
    if (frames <= 0) {
        capture.mColor[3] = static_cast<uint8_t>(a);
        capture.mAlphaFadeFrames = 0;
        return previous;
    }
    capture.mAlphaStart = capture.mColor[3];
    capture.mAlphaTarget = static_cast<uint8_t>(a);
    capture.mAlphaFadeFrames = static_cast<uint8_t>(frames);
    capture.mAlphaFadeCounter = 0;
    return previous;
}

// Wipes the surface first, so impulses have to be added after this call.
void gStartRipple(int32_t speedDivisor, float refraction, int32_t dampingPercent, int32_t edgeMode) {
    stcRipple& ripple = g_ScreenBuffers.mRipple;
    ClearRippleGrids();
    ripple.mSpeedDivisor = static_cast<uint8_t>(std::max(speedDivisor, 1));
    ripple.mRefraction = refraction;
    // Values over 200 fall back to 100, and negative ones become 0 below. From 101 to 200 the
    // factor exceeds 1 and the heights are amplified at every step.
    if (dampingPercent > 200) dampingPercent = 100;
    ripple.mDamping = static_cast<float>(std::max(dampingPercent, 0)) / 100.0f;
    ripple.mEdgeMode = static_cast<uint8_t>(edgeMode);
    ripple.mActive = 1;
}

void gStopRipple() {
    ClearRippleGrids();
    g_ScreenBuffers.mRipple.mActive = 0;
}

// Pushes the surface at a point given in half cells, so x = 40 hits column 20; positions outside
// are moved to the nearest inner node. Returns the strength after limiting.
int32_t gAddRippleImpulse(int32_t x, int32_t y, int32_t strength, int32_t spread) {
    strength = std::clamp(strength, -1000, 1000);
    const int32_t column = x <= 1 ? 1 : x >= 60 ? 29 : x / 2;
    const int32_t row = y <= 1 ? 1 : y > 33 ? 16 : y / 2;
    // The step subtracts the previous height, so on a still surface a positive strength shows up
    // as a dip.
    auto& previous = Heights(0);
    previous[row][column] += strength;
    if (spread > 0) {
        // Each neighbour gets about a seventh: strength 100 gives 14 after the fraction is cut.
        const int32_t share = static_cast<int32_t>(static_cast<float>(strength) * 1.1415927f * 0.125f);
        const int32_t around[4][2] = {{column - 1, row}, {column + 1, row}, {column, row - 1}, {column, row + 1}};
        for (const auto& at : around) {
            const int32_t i = at[0], j = at[1];
            // Border nodes are skipped because StepRipple sets them itself, and a neighbour that
            // would reach 1000 either way is left unchanged.
            if (i < 1 || i > kRippleColumns - 2 || j < 1 || j > kRippleRows - 2) continue;
            if (std::abs(previous[j][i] + share) >= 1000) continue;
            previous[j][i] += share;
        }
    }
    return strength;
}

// The amplitude starts at zero and follows RiseAndFall, while the radius stays fixed. The unnamed
// parameter has no effect.
int32_t gStartWave(int32_t slot, int32_t frames, int32_t centreX, int32_t centreY, int32_t, float radius,
                   float phaseRate, float strength, float ripples, float fallOffPercent) {
    float speed = 0.0f, acceleration = 0.0f;
    RiseAndFall(frames, strength, &speed, &acceleration);
    return StartWave(slot, frames, false, nullptr, centreX, centreY, radius, phaseRate, ripples, fallOffPercent, 0.0f,
                     speed, acceleration, 0.0f, 0.0f);
}

int32_t gStartWaveAt(int32_t slot, int32_t frames, float x, float y, float z, int32_t, float radius, float phaseRate,
                     float strength, float ripples, float fallOffPercent) {
    float speed = 0.0f, acceleration = 0.0f;
    RiseAndFall(frames, strength, &speed, &acceleration);
    const float point[3] = {x, y, z};
    return StartWave(slot, frames, true, point, 0, 0, radius, phaseRate, ripples, fallOffPercent, 0.0f, speed,
                     acceleration, 0.0f, 0.0f);
}

// Takes amplitude and radius motion directly instead of deriving them from a strength, so the ring
// can grow or shrink.
int32_t gStartWaveEx(int32_t slot, int32_t frames, int32_t centreX, int32_t centreY, float radius, float phaseRate,
                     float ripples, float fallOffPercent, float amplitude, float amplitudeSpeed,
                     float amplitudeAcceleration, float radiusSpeed, float radiusAcceleration) {
    return StartWave(slot, frames, false, nullptr, centreX, centreY, radius, phaseRate, ripples, fallOffPercent,
                     amplitude, amplitudeSpeed, amplitudeAcceleration, radiusSpeed, radiusAcceleration);
}

int32_t gStartWaveAtEx(int32_t slot, int32_t frames, float x, float y, float z, float radius, float phaseRate,
                       float ripples, float fallOffPercent, float amplitude, float amplitudeSpeed,
                       float amplitudeAcceleration, float radiusSpeed, float radiusAcceleration) {
    const float point[3] = {x, y, z};
    return StartWave(slot, frames, true, point, 0, 0, radius, phaseRate, ripples, fallOffPercent, amplitude,
                     amplitudeSpeed, amplitudeAcceleration, radiusSpeed, radiusAcceleration);
}

// Affects only waves started at a world point, since WaveCentre ignores it for the others.
// Starting a wave overwrites it, so call this afterwards.
void gSetWaveWorldPoint(int32_t slot, float x, float y, float z) {
    if (slot < 0 || slot >= kWaveSlotCount) return;
    stcWave& wave = g_ScreenBuffers.mWaves.mSlots[slot];
    wave.mWorldPoint[0] = x;
    wave.mWorldPoint[1] = y;
    wave.mWorldPoint[2] = z;
    wave.mWorldPoint[3] = 1.0f;
}

// The counterpart for screen-space waves; a world wave ignores this centre.
void gSetWaveCentre(int32_t slot, int32_t x, int32_t y) {
    if (slot < 0 || slot >= kWaveSlotCount) return;
    g_ScreenBuffers.mWaves.mSlots[slot].mCentreX = x;
    g_ScreenBuffers.mWaves.mSlots[slot].mCentreY = y;
}

void gStopWave(int32_t slot) {
    if (slot < 0 || slot >= kWaveSlotCount) return;
    stcWaveState& waves = g_ScreenBuffers.mWaves;
    // An idle slot was never counted, so only an active one lowers the count.
    if (waves.mSlots[slot].mActive && waves.mCount > 0) --waves.mCount;
    waves.mSlots[slot] = {};
}

void gStopAllWaves() {
    stcWaveState& waves = g_ScreenBuffers.mWaves;
    for (stcWave& wave : waves.mSlots) wave = {};
    waves.mCount = 0;
    std::memset(waves.mGrid, 0, sizeof waves.mGrid);
}

// 64 columns and 36 rows of 20 units match the 1280 x 720 grid space. Other modes leave the
// present grid alone.
void gSetWaveGridMode(int32_t mode) {
    if (mode != 2) return;
    g_ScreenBuffers.mWaves.mColumns = 64;
    g_ScreenBuffers.mWaves.mRows = 36;
    g_ScreenBuffers.mWaves.mCellSize = 20;
}

void gUpdateScreenEffects() {
    stcScreenBuffers& s = g_ScreenBuffers;
    // Cleared before anything else, so that only requests made from here until the next update
    // count.
    s.mFrameBufferUsed = 0;
    s.mBackBufferUsed = 0;
    stcScreenCapture& capture = s.mCapture;
    // Each step is computed from the start colour, so rounding does not build up: 100 to 200 over
    // 4 frames gives 125, 150, 175 and 200. A length of zero means no fade is running.
    if (capture.mColorFadeFrames) {
        capture.mColorFadeCounter += 1;
        for (int k = 0; k < 3; ++k) {
            const int32_t from = capture.mColorStart[k];
            const int32_t to = capture.mColorTarget[k];
            capture.mColor[k] =
                static_cast<uint8_t>(from + (to - from) * capture.mColorFadeCounter / capture.mColorFadeFrames);
        }
        if (capture.mColorFadeCounter >= capture.mColorFadeFrames) capture.mColorFadeFrames = 0;
    }
    if (capture.mAlphaFadeFrames) {
        capture.mAlphaFadeCounter += 1;
        const int32_t from = capture.mAlphaStart;
        const int32_t to = capture.mAlphaTarget;
        capture.mColor[3] = static_cast<uint8_t>(from + (to - from) * capture.mAlphaFadeCounter / capture.mAlphaFadeFrames);
        if (capture.mAlphaFadeCounter >= capture.mAlphaFadeFrames) capture.mAlphaFadeFrames = 0;
    }
    if (capture.mActive) {
        // The capture ends on the update that brings the count to zero, so that frame no longer
        // draws it.
        capture.mFrames -= 1;
        capture.mFrameCount += 1;
        capture.mX += capture.mDX;
        capture.mY += capture.mDY;
        capture.mWidth += capture.mDWidth;
        capture.mHeight += capture.mDHeight;
        if (capture.mFrames < 1) capture.mActive = 0;
    }
    if (s.mWaves.mCount != 0) StepWaves();
    if (s.mRipple.mActive) StepRipple();
    // Frame buffer users have to register again after every update.
    s.mFrameBufferUserCount = 0;
}

void gDrawScreenEffects() {
    // A skipped draw also leaves the run counters below unchanged.
    if (tovIsDrawSkipped()) return;
    stcScreenBuffers& s = g_ScreenBuffers;
    const stcScreenCapture& capture = s.mCapture;
    // A capture needs one update behind it before it is drawn.
    if (capture.mActive && capture.mFrameCount >= 1) {
        clsTovTexture* back = gGetBackBuffer();
        // The captured copy exists only from the end of the frame that asked
        // for it: until then the capture is drawn invisible.
        const uint32_t colour =
            s.mBackBufferRun > 1
                ? (static_cast<uint32_t>(capture.mColor[2]) << 24) | (static_cast<uint32_t>(capture.mColor[1]) << 16) |
                      (static_cast<uint32_t>(capture.mColor[0]) << 8) | capture.mColor[3]
                : 0;
        const int32_t x = static_cast<int32_t>(capture.mX), y = static_cast<int32_t>(capture.mY);
        const int32_t w = static_cast<int32_t>(capture.mWidth), h = static_cast<int32_t>(capture.mHeight);
        if (back) {
            if (capture.mAngle != 0) {
                tovDrawSpriteRotated(x, y, kCaptureDepth, w, h, back, 0, 0, 960, 544, colour, 0x1000, kCaptureBlend,
                                     static_cast<float>(capture.mAngle), 0, 0, 0);
            } else {
                tovDrawSprite(x, y, kCaptureDepth, w, h, back, 0, 0, 960, 544, colour, 0x1000, kCaptureBlend, 0);
            }
        }
    }
    if (s.mWaves.mCount != 0) DrawWaves();
    if (s.mRipple.mActive) DrawRipple();
    // Has to follow the draws, because they mark the targets used. For a capture requested between
    // update and draw, the run is 1 after that frame and 2 after the next, so the picture becomes
    // visible in the one after. A frame without use resets it.
    s.mFrameBufferRun = s.mFrameBufferUsed ? s.mFrameBufferRun + 1 : 0;
    s.mBackBufferRun = s.mBackBufferUsed ? s.mBackBufferRun + 1 : 0;
}

// Registers a user for this frame and requests the capture. With four already held it returns
// false and changes nothing; the same user added twice takes two places.
bool gAddFrameBufferUser(const void* user) {
    stcScreenBuffers& s = g_ScreenBuffers;
    if (s.mFrameBufferUserCount >= 4) return false;
    s.mFrameBufferUsers[s.mFrameBufferUserCount++] = user;
    s.mFrameBufferUsed = 1;
    return true;
}
