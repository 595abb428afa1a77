// The control and wait commands: child scripts, the end of a script, waits
// for children, frames, flags, presses and portraits, the IF condition
// list, counted loops, stops and the script's facing.

#include "core/byte_order.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/game/script/script_handlers.h"
#include "game/rt560e/game/script/script_manager.h"

namespace Script {
namespace Handlers {

namespace {

constexpr int32_t kMaxCallValues = 16;

// Moves the cursor back over the whole command, so that the same command is decoded and tested
// again when the script next runs. Handlers here return 0 when they wait or end the script and 1
// when it goes on.
int32_t WaitAgain(stcScriptCallContext* context) {
    context->mWork->mRewind(context->mLength);
    return 0;
}

int32_t EndScript(stcScriptCallContext* context) {
    *context->mEnded = 1;
    return 0;
}

// `n` bytes of a handler's own layout from the cursor; null (and the script
// ended) when they cross its end.
const uint8_t* TakeOwn(stcScriptCallContext* context, int32_t n) {
    clsOperandReader reader(context->mWork);
    const uint8_t* at = reader.mTake(n);
    if (at == nullptr) {
        *context->mEnded = 1;
        return nullptr;
    }
    reader.mCommit();
    // The length has to grow with the cursor, since WaitAgain rewinds by it.
    context->mLength += n;
    return at;
}

// Each value is a flag byte followed by a 2-byte id of a value to read, or by a 4-byte number when
// the flag is 0. Both forms are divided by `scale`: 25 at scale 10 is 2.5, and 384 at scale 256 is
// 1.5. If the operands run out, the handler leaves before the child is started.
int32_t CallWithValues(stcScriptCallContext* context, Int24 number, unsigned char count, int32_t scale) {
    clsScriptWork* work = context->mWork;
    float values[kMaxCallValues] = {};
    // Only 16 values are taken; values beyond them are read and dropped so
    // that decoding stays on the next command.
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* flag = TakeOwn(context, 1);
        if (flag == nullptr) return 0;
        int32_t scaled = 0;
        if (*flag != 0) {
            const uint8_t* id = TakeOwn(context, 2);
            if (id == nullptr) return 0;
            scaled = work->mReadValueOperand(static_cast<int16_t>(Zant::Core::ReadU16(id)), scale);
        } else {
            const uint8_t* imm = TakeOwn(context, 4);
            if (imm == nullptr) return 0;
            scaled = static_cast<int32_t>(Zant::Core::ReadU32(imm));
        }
        if (i < kMaxCallValues) {
            values[i] = static_cast<float>(static_cast<double>(scaled) / static_cast<double>(scale));
        }
    }
    // The first value doubles as the actor id and is still passed on as a value. With no values it
    // is 0, which names battle unit 0.
    ChrAnmObj* actor = gResolveScriptActor(Script::gTruncToInt32(values[0]), work);
    // The full array is handed over whatever the count, with zeros after the values given.
    gStartScriptWork(number.mValue(), work->Action, work, values, kMaxCallValues, actor, nullptr);
    return 1;
}

// The value of one IF operand, as a signed 16-bit number.
int16_t ConditionValue(clsScriptWork* work, uint8_t flag, int16_t raw) {
    if (flag == 0) return raw;
    // The value is cut to 16 bits to match the immediate form, so 70000 compares as 4464.
    return static_cast<int16_t>(work->mReadValueOperand(raw, 1));
}

// An unknown code makes the condition false.
bool Compare(int16_t left, uint8_t code, int16_t right) {
    switch (code) {
        case 10: return left == right;
        case 11: return left < right;
        case 12: return left > right;
        case 13: return left <= right;
        case 14: return left >= right;
        case 15: return left != right;
        default: return false;
    }
}

// The test is for equality, so it relies on gCheckGameFlag answering exactly 0 or 1. For a flag
// outside the range, a wait for set goes on without end and a wait for clear passes at once.
bool WaitingOnFlag(int16_t flag, int32_t wanted) {
    // A flag number outside the game flags reads as clear.
    const int32_t n = flag;
    const int32_t value = n >= 0 && n < kGameFlagCount ? gCheckGameFlag(n) : 0;
    return value != wanted;
}

}  // namespace

// Joins the n results in `r` with the codes in `j`, where j[i] stands between r[i] and r[i + 1]:
// 20 is AND, 21 is OR, and AND binds tighter. `r` is overwritten on the way. For true OR false AND
// true, the first pass makes the last two false, and the second joins them to the first, giving
// true.
bool gEvaluateConditionList(bool* r, const uint8_t* j, int32_t n) {
    // An empty list is false.
    if (n <= 0) return false;
    int32_t run = 0;
    for (int32_t i = 0; i + 1 < n; ++i) {
        if (j[i] != 20) {
            run = 0;
            continue;
        }
        r[i + 1] = r[i] && r[i + 1];
        ++run;
        // Writes the result back over the whole run of ANDs so far, so the OR pass finds it at the
        // run's first entry as well.
        for (int32_t k = i; k > i - run && k >= 0; --k) r[k] = r[i + 1];
    }
    for (int32_t i = 0; i + 1 < n; ++i) {
        if (j[i] == 20) {
            // Carries the OR result so far along the run. In true OR false AND true OR false, the
            // last OR would otherwise see the run's own false and lose the true.
            r[i + 1] = r[i];
        } else if (j[i] == 21) {
            r[i + 1] = r[i] || r[i + 1];
            // The joined result is copied to the front because the answer is read from r[0].
            for (int32_t k = 0; k <= i; ++k) r[k] = r[i + 1];
        }
    }
    return r[0];
}

// The child is given the same action, so its action ids name the same units. The caller goes on at
// once; it takes a WaitChildren to hold it.
int32_t Call(clsScriptDecoder*, stcScriptCallContext* context, Int24 number) {
    gStartChildScript(number.mValue(), context->mWork->Action, context->mWork);
    return 1;
}

int32_t CallArgs10(clsScriptDecoder*, stcScriptCallContext* context, Int24 number, unsigned char count) {
    return CallWithValues(context, number, count, 10);
}

int32_t CallArgs256(clsScriptDecoder*, stcScriptCallContext* context, Int24 number, unsigned char count) {
    return CallWithValues(context, number, count, 256);
}

int32_t End(clsScriptDecoder*, stcScriptCallContext* context) {
    // A script with a child still running stays on this command and ends only after the child is
    // gone.
    if (context->mWork->Child != nullptr) return WaitAgain(context);
    return EndScript(context);
}

int32_t CallActor(clsScriptDecoder*, stcScriptCallContext* context, Int24 number, short actor) {
    clsScriptWork* work = context->mWork;
    gStartScriptWork(number.mValue(), work->Action, work, nullptr, 0, gResolveScriptActor(actor, work), nullptr);
    return 1;
}

// The four numbers are tenths, so 125 becomes 12.5, and they fill the first four values while the
// rest stay 0. The actor is an operand of its own here, not the first value as in CallWithValues.
int32_t CallActorPos(clsScriptDecoder*, stcScriptCallContext* context, Int24 number, short actor, int32_t a,
                     int32_t b, int32_t c, int32_t d) {
    clsScriptWork* work = context->mWork;
    float values[kMaxCallValues] = {};
    const int32_t tenths[4] = {a, b, c, d};
    for (int32_t i = 0; i < 4; ++i) values[i] = static_cast<float>(tenths[i]) / 10.0f;
    gStartScriptWork(number.mValue(), work->Action, work, values, kMaxCallValues, gResolveScriptActor(actor, work),
                     nullptr);
    return 1;
}

int32_t WaitChildren(clsScriptDecoder*, stcScriptCallContext* context) {
    return context->mWork->Child != nullptr ? WaitAgain(context) : 1;
}

// Stricter than WaitChildren: the script also waits while it has a neighbour on either side in its
// list.
int32_t WaitLinks(clsScriptDecoder*, stcScriptCallContext* context) {
    const clsScriptWork* work = context->mWork;
    if (work->Child != nullptr || work->Prev != nullptr || work->Next != nullptr) return WaitAgain(context);
    return 1;
}

// Takes a 2-byte skip, a count and the conditions by hand, since their number varies. A true list
// goes on with the command after it; a false one moves the cursor to the skip target.
int32_t If(clsScriptDecoder*, stcScriptCallContext* context) {
    clsScriptWork* work = context->mWork;
    const uint8_t* head = TakeOwn(context, 3);
    if (head == nullptr) return 0;
    const int32_t skip = static_cast<int16_t>(Zant::Core::ReadU16(head));
    // The skip counts from the byte after its own two. With one condition the list ends 10 bytes
    // after head, so a skip of 8 lands right behind it.
    const uint8_t* target = head + 2 + skip;
    // As a signed byte the count is at most 127, the size of the arrays below. Zero or a negative
    // count reads no conditions and takes the skip.
    const int32_t n = static_cast<int8_t>(head[2]);
    bool r[127] = {};
    uint8_t j[127] = {};
    for (int32_t i = 0; i < n; ++i) {
        // A condition is 7 bytes: flag and value of the left side, the comparison code, then flag
        // and value of the right side. A join byte follows each condition but the last.
        const uint8_t* c = TakeOwn(context, 7);
        if (c == nullptr) return 0;
        const int16_t left = ConditionValue(work, c[0], static_cast<int16_t>(Zant::Core::ReadU16(c + 1)));
        const int16_t right = ConditionValue(work, c[4], static_cast<int16_t>(Zant::Core::ReadU16(c + 5)));
        r[i] = Compare(left, c[3], right);
        if (i + 1 < n) {
            const uint8_t* join = TakeOwn(context, 1);
            if (join == nullptr) return 0;
            j[i] = *join;
        }
    }
    if (gEvaluateConditionList(r, j, n)) return 1;
    // A skip target outside the script's code ends the script, and so does
    // one from this command's first byte to the list's end, which would run
    // the list again for ever. A target before the command is a jump back.
    const uint8_t* command = head - 2;
    if (target < work->CodeStart || target > work->CodeEnd) return EndScript(context);
    if (target >= command && target < work->Cursor) return EndScript(context);
    work->Cursor = const_cast<uint8_t*>(target);
    return 1;
}

int32_t Nop(clsScriptDecoder*, stcScriptCallContext*) { return 1; }

int32_t Loop(clsScriptDecoder*, stcScriptCallContext* context, short first, short last) {
    context->mWork->mPushLoop(first, last);
    return 1;
}

int32_t LoopEnd(clsScriptDecoder*, stcScriptCallContext* context) {
    context->mWork->mEndLoop();
    return 1;
}

int32_t ResetAll(clsScriptDecoder*, stcScriptCallContext* context) {
    // After the reset only the context's end mark is written; the work is not used again here.
    gResetScripts();
    return EndScript(context);
}

int32_t StopOneShot(clsScriptDecoder*, stcScriptCallContext*) {
    gStopOneShotScripts();
    return 1;
}

int32_t Turn(clsScriptDecoder*, stcScriptCallContext* context, signed char v) {
    if (v < 0) {
        context->mWork->mResetFacing();
    } else {
        // The operand counts quarter turns, so 3 faces 270 degrees; a negative one drops the
        // facing set before.
        context->mWork->mSetFacing(v * 90);
    }
    return 1;
}

int32_t TurnSub(clsScriptDecoder*, stcScriptCallContext* context, signed char v) {
    if (v < 0) {
        context->mWork->mResetSubFacing();
    } else {
        context->mWork->mSetSubFacing(v * 90);
    }
    return 1;
}

int32_t WaitFrames(clsScriptDecoder*, stcScriptCallContext* context, short n) {
    if (n <= 0) return 1;
    // Returning 0 already gives up the current run, so one frame less is stored: a wait of 1
    // stores 0.
    context->mWork->WaitCount = n - 1;
    return 0;
}

int32_t WaitFlagSet(clsScriptDecoder*, stcScriptCallContext* context, short flag) {
    return WaitingOnFlag(flag, 1) ? WaitAgain(context) : 1;
}

int32_t WaitFlagClear(clsScriptDecoder*, stcScriptCallContext* context, short flag) {
    return WaitingOnFlag(flag, 0) ? WaitAgain(context) : 1;
}

int32_t WaitBattleFlag(clsScriptDecoder*, stcScriptCallContext* context, short flag) {
    clsScriptWork* work = context->mWork;
    // Battle flags are kept per side; a script without an action reads those of side 0.
    const int32_t side = work->Action != nullptr ? work->Side : 0;
    // A flag number outside the 256 battle flags reads as clear.
    const bool set = flag >= 0 && flag < 256 && gCheckBattleFlag(flag, side) != 0;
    return set ? 1 : WaitAgain(context);
}

int32_t WaitButton(clsScriptDecoder*, stcScriptCallContext* context, unsigned short n) {
    clsScriptWork* work = context->mWork;
    work->WaitMode = 2;
    // A limit of 0 would store -1, so it is replaced by a count of 9999.
    work->WaitCount = n == 0 ? 9999 : n - 1;
    return 0;
}

// The operand is ignored: one portrait position with a phase other than 0 is enough to keep the
// script waiting.
int32_t WaitBusy(clsScriptDecoder*, stcScriptCallContext* context, unsigned char) {
    for (const stcPortraitPosition& position : script.Portraits) {
        if (position.Phase != 0) return WaitAgain(context);
    }
    return 1;
}

}  // namespace Handlers
}  // namespace Script
