/*
 * Translates buttons, sticks and the mouse into map directions, cursor movement and stepped
 * values, and computes the depth bias of units. Directions are numbered 0 to 3 for -z, -x, +z and
 * +x, after the pressed button has been shifted by the camera's yaw. The two public move functions
 * share MoveCursor, which tries the direction buttons first, then the stick, then the mouse, and
 * acts on the first that has input. Grid cells are 12 units wide, or 24 in the wide variant.
 */
#include "game/rt560e/game/cursor/cursor_input.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_lookups.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/system/convenience/convenience.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/scene_helpers.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kMouseDownNow = 0x1, kMouseRelease = 0x4;

const stcCursorServices& Sv() { return gCursorServices(); }

bool Held(int32_t button) { return gIsButtonHeldRaw(button, 0); }

bool RotatedLayout(const clsGameCamera* camera) {
    const clsGameCamera& cam = camera != nullptr ? *camera : g_GameCamera;
    return gGetOption(11) == 1 && gIsScriptedInput() == 0 && (cam.mLayoutValue & 1) == 0;
}

// Rounds yaw to a quarter turn with the switch at 60 degrees, not 45: 59 gives 0 and 60 gives 1.
// Negative yaw is lifted by a full turn first, so -90 gives 3; -30 gives 4, which the caller's
// mask turns into 0.
int32_t QuadrantOffset(int32_t y) { return y >= 0 ? (y + 30) / 90 : (y + 390) / 90; }

int32_t SpeedSetting() {
    const int32_t v = gGetOption(16);
    return v >= 0 && v <= 2 ? v : 0;
}

// The masks keep a negative x from spilling into the z half; gIsCellInPlayArea sign-extends both
// halves again.
uint32_t Pack(int32_t x, int32_t z) {
    return static_cast<uint32_t>(x & 0xFFFF) | (static_cast<uint32_t>(z & 0xFFFF) << 16);
}

// The map size on the grid of the given cell size (12 or 24).
int32_t MapCells(int32_t cells, int32_t grid) { return grid == 24 ? cells / 2 : cells; }

// Whether a fighter that counts for the mouse stands on the cell.
bool FighterOnCell(int32_t x, int32_t z) {
    for (const clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || !unit.mVisible) continue;
        if (gGetUnitLifeState(&unit) == 2 || gIsObjectChara(unit.mRecord)) continue;
        if (unit.mOccupiesCell(x, z)) return true;
    }
    return false;
}

// Returns the frames of a button step, the divisor of a stick move, or 0 for the mouse, a busy
// cursor or no input. Unless free is set, button steps and stick glides are held inside the map.
int32_t MoveCursor(const clsGameCamera* camera, clsCursor* cursor, bool free, int32_t grid) {
    const bool wide = grid == 24;
    if (wide) cursor->mSetGravity(-1.0f, false);
    if (cursor->mBusyWord != 0) {
        cursor->mVel[0] = cursor->mVel[2] = 0.0f;
        return 0;
    }
    const float g = static_cast<float>(grid);
    const int32_t width = MapCells(g_HexMap.m_width, grid), depth = MapCells(g_HexMap.m_height, grid);
    const int32_t speed = SpeedSetting();
    const bool fast = Held(g_CancelButton);

    const int32_t d = gCameraReadDirection(true);
    if (d >= 0) {
        const int32_t c = static_cast<int32_t>(std::floor(cursor->mPos[0] / g));
        const int32_t r = static_cast<int32_t>(std::floor(cursor->mPos[2] / g));
        static const int32_t kFrames[2][3] = {{8, 6, 4}, {10, 8, 6}};
        int32_t frames = kFrames[wide ? 1 : 0][speed];
        if (fast) frames /= 2;
        // At the edge the step is dropped but its frame count is still returned, and neither stick
        // nor mouse is tried.
        if (!free) {
            if ((d == 0 && r < 1) || (d == 1 && c < 1) || (d == 2 && r >= depth - 1) || (d == 3 && c >= width - 1)) {
                return frames;
            }
        }
        // The target is counted from the centre of the current cell, so a cursor left off-centre
        // by the stick lines up again: x 26 on the 12 grid lies in cell 2, and direction 3 leads
        // to 30 + 12 = 42.
        float x = g * static_cast<float>(c) + g / 2.0f, z = g * static_cast<float>(r) + g / 2.0f;
        static const int32_t kFacing[4] = {0, 90, 180, -90};
        switch (d) {
        case 0: z -= g; break;
        case 1: x -= g; break;
        case 2: z += g; break;
        default: x += g; break;
        }
        cursor->mMoveTo(x, cursor->mPos[1], z, static_cast<float>(frames));
        cursor->mSetFacing(kFacing[d]);
        cursor->mMouseDriven = 0;
        if (!wide) cursor->mGroundY = gGetStandHeight(x, z);
        return frames;
    }

    int32_t sx = 0, sy = 0;
    gCursorStick(gCheckGameFlag(3400) != 0 ? 1 : 0, &sx, &sy);
    if (sx != 0 || sy != 0) {
        static const int32_t kDivisor[2][3] = {{60, 50, 40}, {50, 40, 30}};
        int32_t divisor = kDivisor[wide ? 1 : 0][speed];
        if (fast) divisor = static_cast<int32_t>(static_cast<float>(divisor) * 0.6f);
        const bool deflected = sx * sx + sy * sy >= 400;
        // Below the dead zone the wide grid still glides on what survives
        // the whole-number scaling.
        const bool creeps = wide && (sx / divisor != 0 || sy / divisor != 0);
        // Below a deflection of 20 the whole-number quotient is non-zero only with the smallest
        // wide divisor, 30 cut to 18 by the held cancel button, where an axis value of 18 or 19
        // gives 1.
        if (deflected || creeps) {
            const float ax = deflected ? static_cast<float>(sx) / static_cast<float>(divisor)
                                       : static_cast<float>(sx / divisor);
            const float ay = deflected ? static_cast<float>(sy) / static_cast<float>(divisor)
                                       : static_cast<float>(sy / divisor);
            // Rotates the stick into map axes by the camera yaw. At yaw 0, a stick x of 60 with
            // divisor 60 gives a velocity of (1, 0), and a positive stick y gives a negative z
            // velocity.
            const float a = static_cast<float>(gCameraYawDegrees(camera)) * kPi / 180.0f;
            cursor->mVel[0] = std::cos(a) * ax - std::sin(a) * ay;
            cursor->mVel[2] = -(std::sin(a) * ax + std::cos(a) * ay);
            cursor->mMouseDriven = 0;
        } else {
            cursor->mVel[0] = cursor->mVel[2] = 0.0f;
        }
        if (!free) {
            // Each axis is checked by itself, so a cursor pushed diagonally against a border still
            // slides along it.
            const float nx = cursor->mPos[0] + cursor->mVel[0], nz = cursor->mPos[2] + cursor->mVel[2];
            if (nx > g * static_cast<float>(width) || nx < 0.0f) cursor->mVel[0] = 0.0f;
            if (nz > g * static_cast<float>(depth) || nz < 0.0f) cursor->mVel[2] = 0.0f;
        }
        return divisor;
    }

    // A resting mouse must not act, or it would pull the cursor back to the pointer after a button
    // or stick move.
    if (!Sv().mMouseMoved() && !Sv().mMouseButtons(kMouseDownNow)) {
        cursor->mVel[0] = cursor->mVel[2] = 0.0f;
        return 0;
    }
    const int32_t cx = static_cast<int32_t>(std::floor(cursor->mPos[0] / g));
    const int32_t cz = static_cast<int32_t>(std::floor(cursor->mPos[2] / g));
    int32_t bestX = -1, bestZ = -1;
    float bestDepth = std::numeric_limits<float>::infinity(), bestHeight = 0.0f;
    bool unitChosen = false;
    for (int32_t z = std::max(cz - 14, 0); z <= std::min(cz + 14, depth - 1); ++z) {
        for (int32_t x = std::max(cx - 14, 0); x <= std::min(cx + 14, width - 1); ++x) {
            if (!gIsCellInPlayArea(Pack(x, z))) continue;
            // The battle field answers for 12-unit cells: a wide cell is
            // asked through the cell at its corner.
            const int32_t fx = wide ? 2 * x : x, fz = wide ? 2 * z : z;
            if (!Sv().mMouseOverCell(fx, fz)) continue;
            const float wx = g * static_cast<float>(x) + g / 2.0f, wz = g * static_cast<float>(z) + g / 2.0f;
            const float h = gGetStandHeightScaled(wx, wz, -1, static_cast<float>(grid));
            const float point[4] = {wx, h, wz, 1.0f};
            float screen[4];
            gWorldToScreen(screen, point);
            const bool unit = !unitChosen && FighterOnCell(fx, fz);
            // Of the cells under the pointer, the one with the smallest screen depth is taken. The
            // first fighter cell met replaces the choice whatever its depth; after that a cell
            // must again be nearer to take over.
            if (unit || screen[2] < bestDepth) {
                unitChosen = unitChosen || unit;
                bestX = x;
                bestZ = z;
                bestDepth = screen[2];
                bestHeight = h;
            }
        }
    }
    if (bestX < 0) return 0;
    const float wx = g * static_cast<float>(bestX) + g / 2.0f, wz = g * static_cast<float>(bestZ) + g / 2.0f;
    if (bestX != cx || bestZ != cz) {
        if (Sv().mMouseButtons(kMouseRelease)) Sv().mMouseClearEvents();
        // The old position is noted only when the mouse takes over, so moving on across several
        // cells keeps the point the cursor started from.
        if (!cursor->mMouseDriven) {
            cursor->mMouseX = cursor->mPos[0];
            cursor->mMouseZ = cursor->mPos[2];
            cursor->mMouseDriven = 1;
        }
    } else if (Sv().mMouseButtons(kMouseDownNow)) {
        // A press on the cell the cursor already stands on makes that cell the noted point and
        // ends mouse control.
        cursor->mMouseX = wx;
        cursor->mMouseZ = wz;
        cursor->mMouseDriven = 0;
        cursor->mGroundY = bestHeight;
    }
    cursor->mPos[0] = wx;
    cursor->mPos[2] = wz;
    if (wide) cursor->mPos[1] = bestHeight;
    return 0;
}

}  // namespace

int32_t gCursorButtonPressed(int32_t button, bool repeat) {
    const int32_t state = gIsButtonPressed(button, 0);
    return repeat || state == 2 ? state : 0;
}

void gCursorStick(int32_t stick, int32_t* x, int32_t* y) {
    *x = gGetStickX(stick, 0);
    *y = gGetStickY(stick, 0);
}

int32_t gCameraYawDegrees(const clsGameCamera* camera) {
    const clsGameCamera& cam = camera != nullptr ? *camera : g_GameCamera;
    const float degrees = cam.mGetYaw() * (-180.0f / kPi);
    // A quarter turn made of float steps lands a hair beside its whole
    // degree; that hair must not cost the degree.
    const float nearest = std::round(degrees);
    // The cast below truncates towards zero, so -89.998 would become -89 without this rounding to
    // -90.
    if (std::fabs(degrees - nearest) < 0.01f) return static_cast<int32_t>(nearest);
    return static_cast<int32_t>(degrees);
}

int32_t gCameraReadDirection(bool ignoreAlternates) {
    auto alt = [ignoreAlternates](int32_t b) { return !ignoreAlternates && Held(b); };
    const bool b0 = Held(0), b1 = Held(1), b2 = Held(2), b3 = Held(3);
    const bool a19 = alt(19), a20 = alt(20), a21 = alt(21), a22 = alt(22);
    int32_t r = -1;
    // Each button gives way to one neighbour, so a diagonal yields one steady direction: with 0
    // and 1 held in the normal layout, button 1 is barred by 0 and r is 1. The rotated layout
    // reverses which neighbour gives way.
    if (!RotatedLayout(&g_GameCamera)) {
        if ((b1 && !b0) || (a22 && !a19)) r = 0;
        else if ((b0 && !b3) || (a19 && !a21)) r = 1;
        else if ((b3 && !b2) || (a21 && !a20)) r = 2;
        else if ((b2 && !b1) || (a20 && !a22)) r = 3;
    } else {
        if ((b1 && !b2) || (a22 && !a20)) r = 1;
        else if ((b0 && !b1) || (a19 && !a22)) r = 2;
        else if ((b3 && !b0) || (a21 && !a19)) r = 3;
        else if ((b2 && !b3) || (a20 && !a21)) r = 0;
    }
    if (r < 0) return -1;
    return (QuadrantOffset(gCameraYawDegrees(&g_GameCamera)) + r) & 3;
}

int32_t gCameraReadDirectionPressed(const clsGameCamera* camera) {
    const bool rotated = RotatedLayout(camera);
    static const int32_t kButtons[4] = {2, 3, 0, 1};
    static const int32_t kNormal[4] = {3, 2, 1, 0};
    static const int32_t kRotated[4] = {0, 3, 2, 1};
    int32_t r = -1;
    // The first pressed button in table order wins, so 2 beats 3, 0 and 1; repeat pulses count
    // here.
    for (int32_t i = 0; i < 4 && r < 0; ++i) {
        if (gCursorButtonPressed(kButtons[i], true) != 0) r = rotated ? kRotated[i] : kNormal[i];
    }
    if (r < 0) return -1;
    int32_t deg = gCameraYawDegrees(camera);
    if (deg < 0) deg += 360;
    // Moves the switching point for the rotated layout from 60 to 120 degrees: at 90 the normal
    // layout adds (90 + 30) / 90 = 1 quarter, the rotated one (30 + 30) / 90 = 0.
    if (rotated) deg -= 60;
    return ((deg + 30) / 90 + r) & 3;
}

int32_t gReadDirectionWithStick(const clsGameCamera* camera, bool ignoreAlternates) {
    // The stick decides only while one of buttons 19 to 22 is held and it is deflected by at least
    // 20; otherwise the plain button reading is used.
    if (!ignoreAlternates && (Held(19) || Held(20) || Held(21) || Held(22))) {
        int32_t x = 0, y = 0;
        gCursorStick(0, &x, &y);
        if (x * x + y * y >= 400) {
            const int32_t yaw = gCameraYawDegrees(camera);
            float vx = 0.0f, vz = 0.0f;
            gRotatePolar(static_cast<float>(yaw), static_cast<float>(x) / 30.0f, static_cast<float>(y) / 30.0f, &vx,
                         &vz);
            const int32_t a = gGetFacingAngle(static_cast<int32_t>(vx), static_cast<int32_t>(vz), 0, 0);
            int32_t s = (yaw + a + 562) % 360;
            if (s < 0) s += 360;
            return s / 90;
        }
    }
    return gCameraReadDirection(ignoreAlternates);
}

// Splits yaw at the quarter turns themselves, unlike QuadrantOffset: 1 to 90 gives 0, 91 to 180
// gives 1, -90 to 0 gives 3, and the rest of the negative side gives 2.
int32_t gGetCameraQuadrant(const clsGameCamera* camera) {
    const int32_t a = gCameraYawDegrees(camera) - 45;
    if (a >= -44 && a <= 45) return 0;
    if (a >= 46 && a <= 135) return 1;
    if (a >= -135 && a <= -45) return 3;
    return 2;
}

bool gIsCellInPlayArea(uint32_t packedCell) {
    const int32_t x = static_cast<int16_t>(packedCell & 0xFFFF);
    const int32_t z = static_cast<int16_t>(packedCell >> 16);
    // In this flag state the limits are inclusive and start at 23: a map width of 40 allows x from
    // 23 to 41, and larger maps stop at 79.
    if (gCheckGameFlag(3431) != 0 && gCheckGameFlag(3416) == 0 && gCheckGameFlag(3413) == 0) {
        return x >= 23 && x <= std::min(g_HexMap.m_width + 1, 79) && z >= 23 && z <= std::min(g_HexMap.m_height + 1, 79);
    }
    return x >= 0 && x < g_HexMap.m_width && z >= 0 && z < g_HexMap.m_height;
}

int32_t gMoveCursorByInput(const clsGameCamera* camera, clsCursor* cursor, bool free) {
    return MoveCursor(camera, cursor, free, 12);
}

int32_t gMoveCursorByInputWide(const clsGameCamera* camera, clsCursor* cursor, bool free) {
    return MoveCursor(camera, cursor, free, 24);
}

// ---------------------------------------------------------------- value steppers

int32_t gStepValueByButtons(int32_t value, int32_t up, int32_t down, int32_t min, int32_t max, bool clamp,
                            bool repeat) {
    // An empty or single-value range leaves the value alone, which also keeps std::clamp from
    // being called with min above max, where its behaviour is undefined.
    if (min >= max) return value;
    value = std::clamp(value, min, max);
    if (gCursorButtonPressed(up, repeat) != 0) {
        ++value;
        if (value > max) value = clamp ? max : min;
    } else if (gCursorButtonPressed(down, repeat) != 0) {
        --value;
        if (value < min) value = clamp ? min : max;
    }
    return value;
}

int32_t gStepValueByButtonsBy(int32_t value, int32_t up, int32_t down, int32_t min, int32_t max, int32_t step,
                              bool clamp, bool repeat) {
    // Passing a limit lands exactly on a limit and carries no remainder: 9 plus a step of 5 in the
    // range 0 to 10 gives 10 when clamping and 0 when wrapping. Unlike in gStepValueByButtons, a
    // starting value outside the range is not corrected first.
    if (min >= max) return value;
    if (gCursorButtonPressed(up, repeat) != 0) {
        value += step;
        if (value > max) value = clamp ? max : min;
    } else if (gCursorButtonPressed(down, false) != 0) {
        value -= step;
        if (value < min) value = clamp ? min : max;
    }
    return value;
}

float gStepFloatByButtons(float value, int32_t up, int32_t down, float min, float max, float step, bool clamp,
                          bool repeat) {
    if (min >= max) return value;
    if (gCursorButtonPressed(up, repeat) != 0) {
        value += step;
        if (value > max) value = clamp ? max : min;
    } else if (gCursorButtonPressed(down, repeat) != 0) {
        value -= step;
        if (value < min) value = clamp ? min : max;
    }
    return value;
}

// ---------------------------------------------------------------- depth bias

int32_t gUpdateUnitDepthBias(ChrAnmObj* unit, int32_t base) {
    const bool plainObject2D = unit->mHas2DAnimation() && unit->mIsClass5000Group();
    const float k = plainObject2D ? 0.0f : 10.0f;
    // Offset inside the 12-unit cell; floor keeps it positive on negative coordinates, so -1 gives
    // 11.
    const float dx = unit->mPos[0] - 12.0f * std::floor(unit->mPos[0] / 12.0f);
    const float dz = unit->mPos[2] - 12.0f * std::floor(unit->mPos[2] / 12.0f);
    const int32_t c = base;
    // The extra bias starts out equal to base, is replaced near a drop in the ground and is then
    // adjusted. The unit receives base plus extra, while the caller gets the extra alone: an
    // ordinary narrow unit with base 40 and no drop receives 40 + 40 = 80 and 40 is returned.
    float l = static_cast<float>(c);
    if (unit->mGetDisplayFlag() != 0) {
        const int32_t q = gGetCameraQuadrant(&g_GameCamera);
        const float x = unit->mPos[0], z = unit->mPos[2];
        const bool moved = unit->mDepthProbePos[0] != x || unit->mDepthProbePos[1] != unit->mPos[1] ||
                           unit->mDepthProbePos[2] != z;
        if (unit->mDepthProbeQuadrant != q || moved) {
            static const float kProbes[4][4] = {
                {-7, 0, 0, -7}, {0, 7, -7, 0}, {0, 7, 7, 0}, {7, 0, 0, -7}};
            // Each row holds two (x, z) offsets, one per axis. From a cell's centre the edge is 6
            // units away, so 7 reaches into the neighbouring cell.
            const float* p = kProbes[q];
            unit->mDepthProbes[0] = gGetStandHeight(x + p[0], z + p[1]);
            unit->mDepthProbes[1] = gGetStandHeight(x + p[2], z + p[3]);
            unit->mDepthProbeQuadrant = q;
            unit->mDepthProbePos[0] = x;
            unit->mDepthProbePos[1] = unit->mPos[1];
            unit->mDepthProbePos[2] = z;
        }
        const float ground = unit->mGroundY;
        // Despite the name, this is true when the ground at the probe lies at least 2 below the
        // unit's own ground.
        const bool high1 = unit->mDepthProbes[0] <= ground - 2.0f;
        const bool high2 = unit->mDepthProbes[1] <= ground - 2.0f;
        const bool c120 = c == 120 || c == 60, c80 = c == 80 || c == 20;
        bool near1 = false, near2 = false;
        float e1 = 0.0f, e2 = 0.0f;
        switch (q) {
        // The closer the unit stands to the probed edge, the smaller the value: in quadrant 0 with
        // dx 3 and k 10, e1 is 3 * 10 + 20 = 50.
        case 0:
            near1 = dx <= 8.0f, e1 = dx * k + 20.0f;
            near2 = dz <= 8.0f, e2 = dz * k + 20.0f;
            break;
        case 1:
            near1 = dz > 4.0f, e1 = (12.0f - dz) * k + 20.0f;
            near2 = dx <= 8.0f, e2 = dx * k + 20.0f;
            break;
        case 2:
            near1 = dz > 4.0f, e1 = (12.0f - dz) * k + 20.0f;
            near2 = dx > 4.0f, e2 = (12.0f - dx) * k + 20.0f;
            break;
        default:
            near1 = dx > 4.0f, e1 = (12.0f - dx) * k + 20.0f;
            near2 = dz <= 8.0f, e2 = dz * k + 20.0f;
            break;
        }
        // The divisors follow the axis, not the probe number: the x edge is halved for base 120 or
        // 60, while the z edge is cut to a third there and to a half for 80 or 20. Probe 1 is the
        // x edge only in quadrants 0 and 3.
        if (q == 0 || q == 3) {
            if (c120) e1 /= 2.0f;
            if (c120) e2 /= 3.0f;
            else if (c80) e2 /= 2.0f;
        } else {
            if (c120) e1 /= 3.0f;
            else if (c80) e1 /= 2.0f;
            if (c120) e2 /= 2.0f;
        }
        // When both edges count, the second probe's value replaces the first's.
        if (high1 && near1) l = e1;
        if (high2 && near2) l = e2;
    }
    float t = unit->mClassWidth > 7.0f ? l + 20.0f : l;
    if (plainObject2D) {
        if (c == 120 || c == 60) t = 0.0f;
        else if (c == 80 || c == 20 || c == 40 || c == 15) t /= 2.0f;
    } else if (unit->mHas3DModel() && unit->mModelNumber == 523 && (c == 40 || c == 15)) {
        t = 0.0f;
    }
    float b = static_cast<float>(base);
    // These flags override the result above; 2067 is tested last and so wins over 3599, passing 60
    // + 60 = 120 whatever the base.
    if (gCheckGameFlag(3599) != 0) t = 80.0f;
    if (gCheckGameFlag(2067) != 0) {
        t = 60.0f;
        b = 60.0f;
    }
    unit->mUpdateDepthAndShadow(b + t);
    return static_cast<int32_t>(t);
}
