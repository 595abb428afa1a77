// The flag, register, vector and input commands.

#include <cmath>

#include "core/byte_order.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/game/script/script_decoder.h"
#include "game/rt560e/game/script/script_handlers.h"
#include "game/rt560e/game/script/script_position.h"
#include "game/rt560e/game/script/script_services.h"

namespace Script {
namespace Handlers {

namespace {

// Divides out in Degrees and VecActorQuadrant to turn radians into degrees.
constexpr double kVectorPi = 3.1415927;
constexpr int32_t kBattleFlagCount = 256;

// A work without an action counts as side 0, so its battle flag commands act on that side.
int32_t SideOf(const clsScriptWork* work) { return work->Action != nullptr ? work->Side : 0; }

// The value-driven layout: an ignored byte, the flag number (u16), the
// selector byte (acts only when 1), the value flag and the value or a
// variable id (s16). False when the command does not act (or the script
// ended at its end).
bool ReadFlagLayout(stcScriptCallContext* context, int32_t* flag, bool* set) {
    clsOperandReader reader(context->mWork);
    const uint8_t* p = reader.mTake(7);
    if (p == nullptr) {
        *context->mEnded = 1;
        return false;
    }
    // The operands are consumed before the selector is tested, so a command that does not act
    // still moves past its 7 bytes and the next command is read from the right place.
    reader.mCommit();
    context->mLength += 7;
    if (p[3] != 1) return false;
    *flag = Zant::Core::ReadU16(p + 1);
    // The cast keeps the sign: bytes holding 0xFFFF become -1, as a value or as a variable id.
    const int16_t raw = static_cast<int16_t>(Zant::Core::ReadU16(p + 5));
    int32_t value = raw;
    if (p[4] != 0) {
        float v = 0.0f;
        value = context->mWork->mGetVariable(raw, &v) ? gTruncToInt32(v) : 0;
    }
    *set = (value & 0xFFFF) != 0;
    return true;
}

void PutBattle(const clsScriptWork* work, int32_t flag, bool set) {
    if (set) {
        gSetBattleFlag(flag, SideOf(work));
    } else {
        gClearBattleFlag(flag, SideOf(work));
    }
}

// n counts from 1 within a block of 32 flags, so base itself is never written: base 3500 with n =
// 32 reaches flag 3532. An n outside 1 to 32 is ignored, and the command still returns 1.
int32_t OneShot(int32_t base, unsigned char n, signed char value) {
    if (n >= 1 && n <= 32) gPutGameFlag(base + n, value);
    return 1;
}

// x and y are fixed-point numbers with scale steps to the unit. With scale 10, x = 15 and y = 5,
// op 0 stores 1.5 + 0.5 = 2. An unknown op leaves the register as it was. reg counts from 1,
// mSetRegister from 0.
int32_t Calc(stcScriptCallContext* context, unsigned char reg, int32_t x, unsigned char op, int32_t y, int32_t scale) {
    const float fx = static_cast<float>(x) / static_cast<float>(scale);
    const float fy = static_cast<float>(y) / static_cast<float>(scale);
    float result = 0.0f;
    switch (op) {
        case 0: result = fx + fy; break;
        case 1: result = fx - fy; break;
        case 2: result = fx * fy; break;
        case 3: result = fx / fy; break;
        case 4: {
            int32_t remainder = 0;
            // A whole divisor of 0 has no remainder: the register is left.
            if (!gScriptRemainder(x / scale, y / scale, &remainder)) return 1;
            // The remainder is taken from the whole parts, unlike the other operations: with scale
            // 10, x = 75 and y = 20 give 7 % 2 = 1.
            result = static_cast<float>(remainder);
            break;
        }
        default: return 1;
    }
    context->mWork->mSetRegister(reg - 1, result);
    return 1;
}

// The output is zeroed before the lookup, so an id for which nothing is written reads as the
// origin instead of stack garbage.
void Position(clsScriptWork* work, int32_t id, float out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    gResolveScriptPosition(work, id, out);
}

// Without a projection service each point lands on (0, 0), so the screen differences computed from
// two points become 0.
void Screen(const float world[4], float out[2]) {
    const stcScriptServices& s = gScriptServices();
    out[0] = out[1] = 0.0f;
    if (s.mWorldToScreen != nullptr) s.mWorldToScreen(world, out);
}

// (x, z) turned into the work's facing frame: the inverse of the turn by
// facing, in whole quarter turns.
void IntoFacingFrame(clsScriptWork* work, float d[3]) {
    // The division drops any part of a quarter turn, and the remainder can be negative: a facing
    // of -90 gives -1, which the next line makes 3, and 450 gives 5 % 4 = 1.
    int32_t k = (work->mGetRootFacing() / 90) % 4;
    if (k < 0) k += 4;
    const float x = d[0];
    const float z = d[2];
    if (k == 1) {
        d[0] = -z;
        d[2] = x;
    } else if (k == 2) {
        d[0] = -x;
        d[2] = -z;
    } else if (k == 3) {
        d[0] = z;
        d[2] = -x;
    }
}

// Scripts number registers from 1. A number of 0 or less drops the result, which lets a command
// skip outputs it does not want.
void Store(clsScriptWork* work, int32_t reg, float value) {
    if (reg > 0) work->mSetRegister(reg - 1, value);
}

// The angle lies between -180 and 180: y = 1 with x = 0 gives 90. Two zeros are caught first
// because atan2 yields half a turn when x is a negative zero, which the negations in
// IntoFacingFrame can produce.
float Degrees(double y, double x) {
    if (y == 0.0 && x == 0.0) return 0.0f;
    return static_cast<float>(std::atan2(y, x) * 180.0 / kVectorPi);
}

}  // namespace

// Refuses both cases C++ leaves undefined, a zero divisor and INT32_MIN % -1, and then leaves out
// untouched. The sign follows x: -7 and 3 give -1.
bool gScriptRemainder(int32_t x, int32_t y, int32_t* out) {
    if (y == 0 || (x == INT32_MIN && y == -1)) return false;
    *out = x % y;
    return true;
}

int32_t PutFlag(clsScriptDecoder*, stcScriptCallContext* context) {
    int32_t flag = 0;
    bool set = false;
    // A false result has two meanings: 0 is returned when the operands ran out and the script
    // ended, 1 when the selector merely skipped the command.
    if (!ReadFlagLayout(context, &flag, &set)) return *context->mEnded != 0 ? 0 : 1;
    if (flag < kGameFlagCount) gPutGameFlag(flag, set ? 1 : 0);
    return 1;
}

int32_t PutBattleFlagId(clsScriptDecoder*, stcScriptCallContext* context) {
    int32_t flag = 0;
    bool set = false;
    if (!ReadFlagLayout(context, &flag, &set)) return *context->mEnded != 0 ? 0 : 1;
    // Script ids 10500 to 10599 map to battle flags 0 to 99, so 10523 is flag 23. Other ids do
    // nothing.
    if (flag >= 10500 && flag <= 10599) PutBattle(context->mWork, flag - 10500, set);
    return 1;
}

int32_t PutBattleFlag(clsScriptDecoder*, stcScriptCallContext* context, short flag, signed char value) {
    // Read as unsigned, a negative flag becomes large (-1 is 65535) and fails the single upper
    // check below.
    const uint16_t n = static_cast<uint16_t>(flag);
    if (n < kBattleFlagCount) PutBattle(context->mWork, n, value != 0);
    return 1;
}

int32_t ClearBattleFlags(clsScriptDecoder*, stcScriptCallContext* context) {
    gClearBattleFlags(SideOf(context->mWork));
    return 1;
}

int32_t PutFlag3900(clsScriptDecoder*, stcScriptCallContext*, short n, signed char value) {
    // The same unsigned reading rejects negative numbers; 0 to 99 reach flags 3900 to 3999, the
    // range ClearFlags3900 clears.
    const uint16_t index = static_cast<uint16_t>(n);
    if (index < 100) gPutGameFlag(3900 + index, value);
    return 1;
}

int32_t ClearFlags3900(clsScriptDecoder*, stcScriptCallContext*) {
    for (int32_t flag = 3900; flag <= 3999; ++flag) gClearGameFlag(flag);
    return 1;
}

// The three OneShotFlag commands cover adjoining blocks: 3501 to 3532 here, 3533 to 3564 for
// OneShotFlag33 and 3565 to 3596 for OneShotFlag65. Together they are the range ClearStopFlags in
// script_manager.cpp zeroes.
int32_t OneShotFlag1(clsScriptDecoder*, stcScriptCallContext*, unsigned char n, signed char value) {
    return OneShot(3500, n, value);
}

int32_t OneShotFlag65(clsScriptDecoder*, stcScriptCallContext*, unsigned char n, signed char value) {
    return OneShot(3564, n, value);
}

int32_t OneShotFlag33(clsScriptDecoder*, stcScriptCallContext*, unsigned char n, signed char value) {
    return OneShot(3532, n, value);
}

int32_t Calc10(clsScriptDecoder*, stcScriptCallContext* context, unsigned char reg, int32_t x, unsigned char op,
               int32_t y) {
    return Calc(context, reg, x, op, y, 10);
}

// Operands are in 256ths: 384 stands for 1.5.
int32_t Calc256(clsScriptDecoder*, stcScriptCallContext* context, unsigned char reg, int32_t x, unsigned char op,
                int32_t y) {
    return Calc(context, reg, x, op, y, 256);
}

// ---- input

int32_t InputScriptedOn(clsScriptDecoder*, stcScriptCallContext*) {
    const stcScriptServices& s = gScriptServices();
    if (s.mSetScriptedInputMode != nullptr) s.mSetScriptedInputMode(1);
    return 1;
}

int32_t InputScriptedOff(clsScriptDecoder*, stcScriptCallContext*) {
    const stcScriptServices& s = gScriptServices();
    if (s.mSetScriptedInputMode != nullptr) s.mSetScriptedInputMode(0);
    return 1;
}

namespace {
// Both services are needed, one to translate the script's button number and one to press the
// result; if either is missing, nothing is pressed.
void Press(unsigned short button) {
    const stcScriptServices& s = gScriptServices();
    if (s.mScriptButtonToGameButton == nullptr || s.mPressGameButton == nullptr) return;
    s.mPressGameButton(s.mScriptButtonToGameButton(static_cast<int16_t>(button)));
}
}  // namespace

// Differs from PressButton only in returning 0 instead of 1.
int32_t PressButtonYield(clsScriptDecoder*, stcScriptCallContext*, unsigned short button) {
    Press(button);
    return 0;
}

int32_t PressButton(clsScriptDecoder*, stcScriptCallContext*, unsigned short button) {
    Press(button);
    return 1;
}

int32_t SetStick(clsScriptDecoder*, stcScriptCallContext*, short x, short y) {
    const stcScriptServices& s = gScriptServices();
    // Tenths are cut toward zero, so 19 gives 1 and -15 gives -1, and small pushes behave alike in
    // both directions.
    const double wx = std::trunc(static_cast<double>(x) / 10.0);
    const double wy = std::trunc(static_cast<double>(y) / 10.0);
    if (s.mSetScriptedStick != nullptr) s.mSetScriptedStick(static_cast<float>(wx), static_cast<float>(wy), 0);
    return 1;
}

// ---- vectors

int32_t VecLocalDelta(clsScriptDecoder*, stcScriptCallContext* context, short a, short b, short rx, short ry,
                      short rz) {
    clsScriptWork* work = context->mWork;
    float pa[4], pb[4];
    Position(work, a, pa);
    Position(work, b, pb);
    // The height difference is negated: if b has the larger y, ry receives a negative number. The
    // facing turn below changes only x and z.
    float d[3] = {pb[0] - pa[0], -(pb[1] - pa[1]), pb[2] - pa[2]};
    IntoFacingFrame(work, d);
    Store(work, rx, d[0]);
    Store(work, ry, d[1]);
    Store(work, rz, d[2]);
    return 1;
}

int32_t VecScreenDelta(clsScriptDecoder*, stcScriptCallContext* context, short a, short b, short rx, short ry) {
    clsScriptWork* work = context->mWork;
    float pa[4], pb[4], sa[2], sb[2];
    Position(work, a, pa);
    Position(work, b, pb);
    Screen(pa, sa);
    Screen(pb, sb);
    Store(work, rx, sb[0] - sa[0]);
    Store(work, ry, sb[1] - sa[1]);
    return 1;
}

int32_t VecDistance(clsScriptDecoder*, stcScriptCallContext* context, short a, short b, short r) {
    clsScriptWork* work = context->mWork;
    float pa[4], pb[4];
    Position(work, a, pa);
    Position(work, b, pb);
    const double dx = pb[0] - pa[0], dy = pb[1] - pa[1], dz = pb[2] - pa[2];
    Store(work, r, static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz)));
    return 1;
}

int32_t VecScreenDistance(clsScriptDecoder*, stcScriptCallContext* context, short a, short b, short r) {
    clsScriptWork* work = context->mWork;
    float pa[4], pb[4], sa[2], sb[2];
    Position(work, a, pa);
    Position(work, b, pb);
    Screen(pa, sa);
    Screen(pb, sb);
    // Screen yields only x and y, so the depth term stays the world z difference: 3, 4 and 12 give
    // 13.
    const double dx = sb[0] - sa[0], dy = sb[1] - sa[1], dz = pb[2] - pa[2];
    Store(work, r, static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz)));
    return 1;
}

int32_t VecPitchYaw(clsScriptDecoder* decoder, stcScriptCallContext* context, short a, short b, short rp, short ry) {
    clsScriptWork* work = context->mWork;
    float pa[4], pb[4];
    Position(work, a, pa);
    Position(work, b, pb);
    float d[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
    IntoFacingFrame(work, d);
    // Mirroring comes after the facing turn, so it flips the sign of the yaw. The pitch is
    // unaffected, since h squares d[0].
    if (decoder->mMirror[11] != 0) d[0] = -d[0];
    const double h = std::sqrt(static_cast<double>(d[0]) * d[0] + static_cast<double>(d[2]) * d[2]);
    // Without a pitch register the yaw is not stored either, even when ry is valid.
    if (rp <= 0) return 1;
    // A target with the larger y gives a negative pitch: a rise of 1 over a horizontal distance of
    // 1 is -45.
    Store(work, rp, Degrees(-d[1], h));
    Store(work, ry, Degrees(d[0], d[2]));
    return 1;
}

int32_t VecScreenAngle(clsScriptDecoder* decoder, stcScriptCallContext* context, short a, short b, short r) {
    clsScriptWork* work = context->mWork;
    float pa[4], pb[4], sa[2], sb[2];
    Position(work, a, pa);
    Position(work, b, pb);
    Screen(pa, sa);
    Screen(pb, sb);
    double dx = sb[0] - sa[0];
    // Mirroring reflects the angle about the vertical: equal positive differences give 45, and 135
    // when mirrored.
    if (decoder->mMirror[11] != 0) dx = -dx;
    Store(work, r, Degrees(sb[1] - sa[1], dx));
    return 1;
}

int32_t VecActorQuadrant(clsScriptDecoder*, stcScriptCallContext* context, short actor, short r) {
    clsScriptWork* work = context->mWork;
    const stcScriptServices& s = gScriptServices();
    ChrAnmObj* object = gResolveScriptActor(actor, work);
    // An actor that cannot be resolved leaves the register unchanged.
    if (object == nullptr) return 1;
    float angles[3] = {0.0f, 0.0f, 0.0f};
    if (s.mGetCameraAngles != nullptr) s.mGetCameraAngles(angles);
    // The camera angle is in radians and is turned to degrees with its sign reversed; an angle of
    // 0, also used when the service is missing, passes 45 on.
    const int32_t c = gAngleQuadrant(45 - gTruncToInt32(static_cast<double>(angles[1]) * -180.0 / kVectorPi));
    const int32_t f = gAngleQuadrant(s.mGetObjectFacing != nullptr ? static_cast<int16_t>(s.mGetObjectFacing(object)) : 0);
    // The two quadrants are added and wrapped to one turn: 3 + 2 gives 1.
    Store(work, r, static_cast<float>((c + f) % 4));
    return 1;
}

}  // namespace Handlers
}  // namespace Script
