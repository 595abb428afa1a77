// The screen (0x28) and light colour (0x37) commands.

#include "game/rt560e/flows/script/effects/screen_commands.h"

#include <cstring>

#include "game/rt560e/field/bg/bg.h"
#include "game/rt560e/flows/script/effects/effect_handlers.h"
#include "game/rt560e/flows/script/script_decoder.h"
#include "game/rt560e/kit/graphics/screen_buffer.h"
#include "game/rt560e/kit/system/fade.h"
#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"

// Script command handlers for the screen and the scene lights: each one converts its operands,
// passes them to the fade, ripple, wave, capture, backdrop or light functions and answers 1. The
// gradient commands share one path: copy the current targets, overwrite corner colours, then hand
// the result to GradientTo, which starts the fade inside g_Bg. This array links three of them:
// BgGradientSave fills it, while BgGradientRestore and BgGradientDim read it, so a script has to
// save before either gives anything but zeros. The ring commands check their ring number first and
// ignore one that is out of range.
int32_t g_BgGradientSaved[4][4] = {};
stcVec4Fade g_BgTextureColourFade = {};

// BgTextureColour only sets this fade up; the colour advances by one step for each call made here.
void gStepBgTextureColourFade() { gVec4FadeStep(&g_BgTextureColourFade); }

namespace Script {
namespace FxHandlers {

namespace {

// Ring numbers run from 0 to 31; ValidRing checks against this before a ring number is passed on.
constexpr int32_t kRingCount = 32;

// The gradient moves from its current colours to `target` over the frames;
// 0 frames shows the targets from the next frame, the pattern drawn once now
// in the current ones.
void GradientTo(const int32_t target[4][4], short frames) {
    // Starting from the colours shown now, not from the old targets, lets a command that arrives
    // in the middle of a fade carry on without a jump.
    std::memcpy(g_Bg.mGradientStart, g_Bg.mGradient, sizeof g_Bg.mGradientStart);
    // The size is taken from the member because `target`, as a parameter, is only a pointer to its
    // first row. All 16 values are copied, alphas included.
    std::memcpy(g_Bg.mGradientTarget, target, sizeof g_Bg.mGradientTarget);
    // Both counters get the same length, so 30 frames gives 30 and 30. A request for 0 becomes a
    // one-frame fade, which keeps the duration from being zero.
    const int32_t n = frames == 0 ? 1 : frames;
    g_Bg.mFadeFrames = n;
    g_Bg.mFadeFramesLeft = n;
    // This tests `frames` and not `n`, since n is 1 for a request of 0 and of 1 alike and only the
    // 0 request draws at once.
    if (frames == 0) gBgDrawTilePattern();
}

// The current targets with corner i's colour (alpha kept).
void SetCorner(int32_t t[4][4], int32_t corner, signed char r, signed char g, signed char b) {
    // Channel 3 is not written, so `t` has to be filled by CurrentTargets beforehand.
    t[corner][0] = r;
    t[corner][1] = g;
    t[corner][2] = b;
}

// Reads where the last fade is heading, not the colours on screen. The gradient commands that call
// this overwrite R, G and B of all four corners, so only the alphas of the copy survive.
void CurrentTargets(int32_t t[4][4]) { std::memcpy(t, g_Bg.mGradientTarget, sizeof g_Bg.mGradientTarget); }

// The operand is unsigned, so the upper bound is the whole test: 31 passes, 32 to 255 do not.
bool ValidRing(unsigned char ring) { return ring < kRingCount; }

// Undoes the times-ten scaling of an operand and keeps the fraction: 125 gives 12.5.
float Tenths10(short v) { return static_cast<float>(v) / 10.0f; }

}  // namespace

int32_t FadeColour(D*, C*, signed char r, signed char g, signed char b) {
    // The operands arrive as signed bytes; the cast turns them back into 0-255, so -1 is 255 and
    // -128 is 128.
    gSetFadeColor(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
    return 1;
}

int32_t Fade(D*, C*, signed char level, short frames) {
    gStartFade(level, frames);
    return 1;
}

int32_t WaveStart(D*, C*, unsigned char speed, int32_t refraction, int32_t damping, signed char fixedEdges) {
    // Refraction and damping both arrive times ten, but only refraction keeps its fraction: 25
    // becomes 2.5 as refraction and 2 as damping, which is divided as an integer.
    gStartRipple(speed, static_cast<float>(refraction) / 10.0f, damping / 10, fixedEdges);
    return 1;
}

int32_t WaveDrop(D*, C*, unsigned char x, unsigned char y, short amount, signed char spread) {
    gAddRippleImpulse(x, y, amount, spread);
    return 1;
}

int32_t WaveStop(D*, C*) {
    gStopRipple();
    return 1;
}

int32_t BgTextureColour(D*, C*, unsigned short r, unsigned short g, unsigned short b, unsigned short a, short frames) {
    // Factors and previous values are reset before the fade starts, so nothing an earlier fade
    // left in them carries into this one.
    for (float& f : g_BgTextureColourFade.mFactors) f = 1.0f;
    for (float& p : g_BgTextureColourFade.mPrevious) p = 0.0f;
    gVec4FadeStart(&g_BgTextureColourFade, r, g, b, a, static_cast<float>(frames));
    return 1;
}

int32_t BgGradient(D*, C*, short frames, signed char r0, signed char g0, signed char b0, signed char r1,
                   signed char g1, signed char b1, signed char r2, signed char g2, signed char b2, signed char r3,
                   signed char g3, signed char b3) {
    int32_t t[4][4];
    // Has to come before the SetCorner calls: `t` is uninitialised, and the alphas they leave
    // alone would otherwise reach the gradient as garbage.
    CurrentTargets(t);
    SetCorner(t, 0, r0, g0, b0);
    SetCorner(t, 1, r1, g1, b1);
    SetCorner(t, 2, r2, g2, b2);
    SetCorner(t, 3, r3, g3, b3);
    GradientTo(t, frames);
    return 1;
}

int32_t BgGradient2(D*, C*, short frames, signed char r1, signed char g1, signed char b1, signed char r2,
                    signed char g2, signed char b2, signed char crossed) {
    int32_t t[4][4];
    CurrentTargets(t);
    // Corner 0 takes the first colour and corner 3 the second in both layouts; `crossed` only
    // decides how corners 1 and 2 are shared out.
    SetCorner(t, 0, r1, g1, b1);
    SetCorner(t, 3, r2, g2, b2);
    // Crossed pairs corners 0 and 1 against 2 and 3; otherwise 0 and 2 stand against 1 and 3.
    if (crossed != 0) {
        SetCorner(t, 1, r1, g1, b1);
        SetCorner(t, 2, r2, g2, b2);
    } else {
        SetCorner(t, 1, r2, g2, b2);
        SetCorner(t, 2, r1, g1, b1);
    }
    GradientTo(t, frames);
    return 1;
}

int32_t BgGradientFlat(D*, C*, short frames, signed char r, signed char g, signed char b) {
    int32_t t[4][4];
    CurrentTargets(t);
    // The four corners get one colour, but each keeps its own alpha.
    for (int32_t corner = 0; corner < 4; ++corner) SetCorner(t, corner, r, g, b);
    GradientTo(t, frames);
    return 1;
}

int32_t BgGradientDim(D*, C*, short frames, signed char percent) {
    int32_t t[4][4];
    CurrentTargets(t);
    for (int32_t corner = 0; corner < 4; ++corner) {
        // Scales the saved colours, not the current ones, so repeated dims do not add up: 50 twice
        // is still half. Multiplying before the integer division keeps the precision: 50 * 201 /
        // 100 is 100, while 50 / 100 first would give 0. The loop stops before alpha, and a
        // percent above 100 brightens (120 of 200 gives 240).
        for (int32_t channel = 0; channel < 3; ++channel)
            t[corner][channel] = percent * g_BgGradientSaved[corner][channel] / 100;
    }
    GradientTo(t, frames);
    return 1;
}

int32_t BgTileGrid(D*, C*, signed char columns, signed char rows) {
    gBgSetTileGrid(columns, rows);
    return 1;
}

int32_t BgPattern1(D*, C*, signed char on) {
    gBgSetPatternFlags(1, on);
    return 1;
}

int32_t BgPattern12(D*, C*, signed char on) {
    // One call for each of the bits 4 and 8, which together make the 12; both follow the same
    // switch.
    gBgSetPatternFlags(4, on);
    gBgSetPatternFlags(8, on);
    return 1;
}

int32_t BgGradientRestore(D*, C*, short frames) {
    // Unlike the other gradient commands this one brings back the alphas too. The saved copy is
    // left as it is, so it can be restored again later.
    GradientTo(g_BgGradientSaved, frames);
    return 1;
}

int32_t BgGradientSave(D*, C*) {
    // Saves the targets, so a save during a fade stores the colours the fade will end on, not
    // those on screen at that moment.
    std::memcpy(g_BgGradientSaved, g_Bg.mGradientTarget, sizeof g_BgGradientSaved);
    return 1;
}

int32_t CaptureOverlay(D* d, C*, uint32_t frames, short x, short y, short w, short h, signed char a, signed char r,
                       signed char g, signed char b, short angle, short dx, short dy) {
    // Clears the capture's colour before the move is set up; the wanted colour follows at the end,
    // after the move has started.
    gStartScreenCaptureFade(0, 0, 0, 0, 0);
    const float sx = d->mScaleX;
    const float sy = d->mScaleY;
    // Cuts to whole units toward zero and keeps 16 bits, then goes back to float: 10.7 gives 10,
    // and 40000 wraps to -25536.
    const auto s16 = [](float v) { return static_cast<float>(static_cast<int16_t>(static_cast<int32_t>(v))); };
    // A full 1280 x 720 request is mapped straight to 960 x 544 whatever the scales are. Scaling
    // alone could miss the edge: 720 at 0.75 is 540, four short of 544.
    const float width = w == 1280 ? 960.0f : s16(static_cast<float>(w) * sx);
    const float height = h == 720 ? 544.0f : s16(static_cast<float>(h) * sy);
    // Position and travel go through the same scale and rounding as the size; the angle is passed
    // on unscaled.
    gStartScreenCaptureMove(static_cast<int32_t>(frames), s16(static_cast<float>(x) * sx),
                            s16(static_cast<float>(y) * sy), width, height, s16(static_cast<float>(dx) * sx),
                            s16(static_cast<float>(dy) * sy), angle);
    // With 0 frames the colour does not fade in over the time of the move; `frames` drives the
    // move alone. The operands come alpha first, the call takes alpha last.
    gStartScreenCaptureFade(0, r, g, b, a);
    return 1;
}

int32_t CaptureColour(D*, C*, signed char a, signed char r, signed char g, signed char b, uint32_t frames) {
    // Operand order and call order differ: alpha comes first and frames last in the script, the
    // other way round here.
    gStartScreenCaptureFade(static_cast<int32_t>(frames), r, g, b, a);
    return 1;
}

int32_t Ripple(D*, C*, unsigned char ring, uint32_t frames, short x, short y, short p5, short radius, short phase,
               short amplitude, unsigned char waves, unsigned char falloff) {
    // A bad ring number is skipped with the same answer as a started ripple, so the caller cannot
    // tell the two apart.
    if (!ValidRing(ring)) return 1;
    // Only phase and amplitude are in tenths (15 gives 1.5); the centre and the radius are whole
    // numbers.
    gStartWave(ring, static_cast<int32_t>(frames), x, y, p5, radius, Tenths10(phase), Tenths10(amplitude), waves,
               falloff);
    return 1;
}

int32_t Ripple3D(D*, C*, unsigned char ring, uint32_t frames, short x, short y, short z, short p6, short radius,
                 short phase, short amplitude, unsigned char waves, unsigned char falloff) {
    if (!ValidRing(ring)) return 1;
    // Here the point is in tenths as well, unlike the centre in Ripple; the radius is still a
    // whole number.
    gStartWaveAt(ring, static_cast<int32_t>(frames), Tenths10(x), Tenths10(y), Tenths10(z), p6, radius,
                 Tenths10(phase), Tenths10(amplitude), waves, falloff);
    return 1;
}

int32_t RippleMove(D*, C*, unsigned char ring, short x, short y) {
    if (ValidRing(ring)) gSetWaveCentre(ring, x, y);
    return 1;
}

int32_t RippleMove3D(D*, C*, unsigned char ring, short x, short y, short z) {
    // The coordinates use the same tenths as Ripple3D, so one script value means the same place in
    // both commands.
    if (ValidRing(ring)) gSetWaveWorldPoint(ring, Tenths10(x), Tenths10(y), Tenths10(z));
    return 1;
}

int32_t RippleStop(D*, C*, unsigned char ring) {
    if (ValidRing(ring)) gStopWave(ring);
    return 1;
}

int32_t RippleStopAll(D*, C*) {
    gStopAllWaves();
    return 1;
}

int32_t BgPattern16(D* d, C*, signed char on) {
    gBgSetPatternFlags(16, on);
    // The command list names SetMirror<12> for this opcode, so the handler records the switch in
    // slot 12 besides setting the pattern bit. Any non-zero operand is stored as 1.
    d->mMirror[12] = on != 0 ? 1 : 0;
    return 1;
}

// ---- group 0x37

int32_t Light1Restore(D*, C*) {
    // The values come from scene colour slot 0, so this returns to the scene's ambient colour and
    // not to whatever was set before the last Light1Set.
    const stcSceneLight* slot = gGetSceneColorSlot(0);
    tovSetLightColor(slot->mAmbient[0], slot->mAmbient[1], slot->mAmbient[2]);
    return 1;
}

int32_t Light2Restore(D*, C*) {
    // The second light takes the diffuse colour of the same slot, where Light1Restore takes the
    // ambient one.
    const stcSceneLight* slot = gGetSceneColorSlot(0);
    tovSetLightColor2(slot->mDiffuse[0], slot->mDiffuse[1], slot->mDiffuse[2]);
    return 1;
}

int32_t Light1Set(D*, C*, signed char r, signed char g, signed char b) {
    // The operands are percentages: 50 gives 0.5 and 100 gives 1.0. The division is done in float,
    // since integer division would drop everything below 100 to 0.
    tovSetLightColor(static_cast<float>(r) / 100.0f, static_cast<float>(g) / 100.0f, static_cast<float>(b) / 100.0f);
    return 1;
}

int32_t Light2Set(D*, C*, signed char r, signed char g, signed char b) {
    tovSetLightColor2(static_cast<float>(r) / 100.0f, static_cast<float>(g) / 100.0f, static_cast<float>(b) / 100.0f);
    return 1;
}

}  // namespace FxHandlers
}  // namespace Script
