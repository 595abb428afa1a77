/*
 * Darkens or tints the whole screen through one shared state, g_ScreenFade. gStartFade sets a
 * level at once or computes a step per frame, gUpdateFade applies that step, and gDrawFade turns
 * the level into a rectangle. The sign of the level selects black or the fade colour, and its size
 * is the alpha. The blends at the end serve clsFade and do not touch that state.
 */
#include "game/rt560e/kit/system/fade.h"

#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

stcScreenFade g_ScreenFade = {};

namespace {
// The icon never shows over the boot, the save screens and the opening.
bool IconAllowed(int32_t task) {
    return task > 3 && task != 23 && task != 24 && task != 25 && task != 27 && task != 55;
}
}  // namespace

int32_t gStartFade(int32_t level, int32_t frames) {
    // 127 would fall just short of the 128 from which gDrawFade counts the screen as covered.
    if (level == 127) level = 129;
    stcScreenFade& fade = g_ScreenFade;
    fade.mActive = 1;
    if (frames == 0) {
        fade.mLevel = static_cast<float>(level);
        fade.mStep = 0.0f;
        fade.mFramesLeft = 0.0f;
        if (level == 0) fade.mActive = 0;
    } else {
        fade.mTarget = static_cast<float>(level);
        fade.mFramesLeft = static_cast<float>(frames);
        // The step starts from the present level, so a new fade takes over a running one without a
        // jump: from 128 to 0 over 32 frames it is -4.
        fade.mStep = (fade.mTarget - fade.mLevel) / static_cast<float>(frames);
    }
    return level;
}

void gUpdateFade() {
    stcScreenFade& fade = g_ScreenFade;
    if (!fade.mActive || gIsGamePaused() || fade.mFramesLeft <= 0.0f) return;
    fade.mLevel += fade.mStep;
    fade.mFramesLeft -= 1.0f;
    if (fade.mFramesLeft <= 0.0f) {
        // Landing exactly on the target removes the rounding error of the repeated additions, and
        // the comparison with 0 below can then switch the fade off.
        fade.mLevel = fade.mTarget;
        if (fade.mTarget == 0.0f) fade.mActive = 0;
    }
}

void gDrawFade() {
    stcScreenFade& fade = g_ScreenFade;
    if (!fade.mActive) return;
    const bool black = fade.mLevel >= 0.0f;
    const int32_t alpha = static_cast<int32_t>(black ? fade.mLevel : -fade.mLevel);
    const uint32_t colour = black ? gPackColor(0, 0, 0, alpha)
                                  : gPackColor(fade.mColor[0], fade.mColor[1], fade.mColor[2], alpha);
    // 255 and the like draw covered too: alpha 128 is full opacity.
    tovDrawRect(0, 0, 3.0f / 65536.0f, 960, 544, alpha > 255 ? (colour & ~0xFFu) | 0x80u : colour, 0xB000,
                alpha < 128 ? 1 : 0, 0);
    const int32_t task = gGetCurrentTaskId();
    if (IconAllowed(task)) {
        // The covered count stops at 301, so it cannot overflow however long the screen stays
        // black.
        if (fade.mCoveredFrames > 300) {
            // The phase runs through 0..255 and is folded into a rise and fall: 128 gives alpha
            // 128, 200 gives 56.
            const int32_t a = fade.mIconPhase <= 128 ? fade.mIconPhase : 256 - fade.mIconPhase;
            const int32_t colourIcon[4] = {128, 128, 128, a};
            gDrawIcon(763, 434, 2, 64, colourIcon, 100, 11);
            fade.mIconPhase = static_cast<int16_t>((fade.mIconPhase + 3) % 256);
        }
        // Returning here keeps the count and the phase; a frame that is not fully black, or a task
        // without the icon, falls through and resets both.
        if (black && alpha >= 128) {
            if (fade.mCoveredFrames <= 300) ++fade.mCoveredFrames;
            return;
        }
    }
    fade.mCoveredFrames = 0;
    fade.mIconPhase = 0;
}

// A fade resting at level 129 is no longer fading but is still shown.
bool gIsFading() { return g_ScreenFade.mFramesLeft > 0.0f; }
bool gIsFadeShown() { return g_ScreenFade.mActive == 1; }
int32_t gGetFadeLevel() { return static_cast<int32_t>(g_ScreenFade.mLevel); }
int32_t gGetFadeTarget() { return static_cast<int32_t>(g_ScreenFade.mTarget); }

void gSetFadeColor(int32_t r, int32_t g, int32_t b) {
    g_ScreenFade.mColor[0] = r;
    g_ScreenFade.mColor[1] = g;
    g_ScreenFade.mColor[2] = b;
}

clsColor gFadeBlend(const clsColor& from, const clsColor& to, double t) {
    uint32_t out = 0;
    // Each byte is blended in its own place and truncated: from 255 to 0 at 0.25 gives 191. The
    // ratio must lie in 0..1, since the mask wraps a result outside the byte range.
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const double a = static_cast<double>((from.mValue >> shift) & 0xFF);
        const double b = static_cast<double>((to.mValue >> shift) & 0xFF);
        out |= static_cast<uint32_t>(static_cast<int32_t>(a + (b - a) * t) & 0xFF) << shift;
    }
    return {out};
}

QX207::clsVector3 gFadeBlend(const QX207::clsVector3& from, const QX207::clsVector3& to, double t) {
    auto blend = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
    return {blend(from.x, to.x), blend(from.y, to.y), blend(from.z, to.z)};
}
