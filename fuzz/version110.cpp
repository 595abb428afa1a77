// The version-110 block of a loaded game work: the input's first 3,136 bytes
// are the block as a damaged save could hold it (shorter inputs are
// zero-filled), the rest a list of operations, 6 bytes each: the operation,
// the list (bonus, count, flag), a record index or key and a value. Every
// operation must stay within the block's 20 records whatever its counts say,
// and keep counts and counters within their caps once it has written them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/savedata/version110.h"

namespace {

// Results of the read-only calls are added to this volatile, so the compiler has to keep the calls
// and their reads of the block.
volatile int64_t g_V110Sink = 0;

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

// A count within 0-999 after an operation wrote it.
void RunCountList(stcV110CountList* list, uint8_t op, int32_t at, int32_t value) {
    // The index may lie outside the list, so the old count is read only for 0 to capacity - 1;
    // otherwise 0 stands in and the checks below skip the record.
    const int32_t before = at >= 0 && at < kV110ListCapacity ? list->records[at].count : 0;
    switch (op % 10) {
        case 0:
            // Whatever the image said, an append writes within the 20 records.
            if (gV110Append(list, value)) Check(list->count >= 1 && list->count <= kV110ListCapacity);
            break;
        case 1: gV110Clear(list); break;
        case 2: g_V110Sink = g_V110Sink + gV110Find(list, value); break;
        case 3:
            gV110AddCount(list, at, value);
            // The cap is demanded only if the count was within it beforehand: a loaded block may
            // already hold 5000, and that says nothing about the addition.
            if (at >= 0 && at < kV110ListCapacity && value > 0 && before <= kV110RecordCountCap)
                Check(list->records[at].count <= kV110RecordCountCap);
            break;
        case 4:
            gV110SubCount(list, at, value);
            // In the same way, a count that was negative in the loaded block is not held against
            // the subtraction.
            if (at >= 0 && at < kV110ListCapacity && value > 0 && before >= 0) Check(list->records[at].count >= 0);
            break;
        case 5: g_V110Sink = g_V110Sink + gV110HasCount(list, at, value) + gV110TestFlags(list, at, value); break;
        case 6: gV110SetFlags(list, at, static_cast<uint32_t>(value)); break;
        case 7: gV110ClearFlags(list, at, static_cast<uint32_t>(value)); break;
        case 8: g_V110Sink = g_V110Sink + gV110HasCountByKey(list, at, value); break;
        default: gV110SubCountByKey(list, at, value); break;
    }
}

void RunFlagList(stcV110FlagList* list, uint8_t op, int32_t at, int32_t value) {
    switch (op % 8) {
        case 0:
            if (gV110Append(list, value)) Check(list->count >= 1 && list->count <= kV110ListCapacity);
            break;
        case 1: g_V110Sink = g_V110Sink + gV110Find(list, value); break;
        case 2: g_V110Sink = g_V110Sink + gV110TestFlags(list, at, static_cast<uint32_t>(value)); break;
        case 3: gV110SetFlags(list, at, static_cast<uint32_t>(value)); break;
        case 4: gV110ClearFlags(list, at, static_cast<uint32_t>(value)); break;
        case 5: g_V110Sink = g_V110Sink + gV110TestFlagsByKey(list, at, static_cast<uint32_t>(value)); break;
        case 6: gV110SetFlagsByKey(list, at, static_cast<uint32_t>(value)); break;
        default: g_V110Sink = g_V110Sink + gV110HasOpenFlag(list); break;
    }
}

// Runs the operations on the whole block and its counters. The checks compare with the counter
// read just before the call, because the loaded value may already be out of range.
void RunBlock(uint8_t op, int32_t value) {
    stcVersion110Work& w = *gV110Work();
    switch (op % 16) {
        case 0: gResetVersion110Data(); break;
        case 1: gConsumeBonuses(); break;
        case 2: gSetBonusConsumeSkip(value); break;
        case 3:
            g_V110Sink = g_V110Sink + gRaiseByBonus1(value) + gRaiseByBonus2(value) + gIsBonus1Active() +
                         gIsBonus2Active();
            break;
        case 4: {
            const int32_t before = w.eventCount;
            gCountV110Event1();
            gCountV110Event3();
            if (before >= 0 && before <= kV110EventCap) Check(w.eventCount >= before && w.eventCount <= kV110EventCap);
            break;
        }
        // The remainder keeps the sign of the value, so the mode passed runs from -5 to 5 and
        // negative modes are tried too.
        case 5: gSetV110Mode(value % 6); break;
        case 6: gSetV110Flags(static_cast<uint32_t>(value)); break;
        case 7: gClearV110Flags(static_cast<uint32_t>(value)); break;
        case 8: {
            const int32_t before = w.eventCount;
            gAddV110EventCount(value);
            // Only the upper bound is checked here, since the value can be as low as -256 and the
            // count may then rightly fall.
            if (before >= 0 && before <= kV110EventCap) Check(w.eventCount <= kV110EventCap);
            break;
        }
        case 9: {
            const int32_t before = w.pointCount;
            gAddV110PointCount(value);
            if (before >= 0 && before <= kV110PointCap) Check(w.pointCount <= kV110PointCap);
            break;
        }
        case 10: {
            const int32_t before = w.pointCount;
            gSubV110PointCount(value);
            if (before >= 0 && value > 0) Check(w.pointCount >= 0);
            break;
        }
        case 11: gMarkV110Once(); break;
        case 12: gResetV110Header(); break;
        case 13: gResetV110FlagList(value); break;
        case 14: gConsumeBonus1(); gConsumeBonus2(); break;
        default: gResetV110BonusList(); gResetV110CountList(); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kBlock = sizeof(stcVersion110Work);
    // The block is cleared before the input is laid over it, so a short input leaves zeros and not
    // the state of the run before.
    std::memset(static_cast<void*>(gV110Work()), 0, kBlock);
    if (size != 0) std::memcpy(static_cast<void*>(gV110Work()), data, size < kBlock ? size : kBlock);
    // Operation 2 of RunBlock can change the skip setting, so each input starts with it at 0.
    gSetBonusConsumeSkip(0);
    // Operations begin after the full block size, so an input shorter than the block only loads
    // it; a last group of fewer than six bytes is ignored.
    for (size_t at = kBlock; at + 6 <= size; at += 6) {
        const uint8_t* step = data + at;
        // The byte is taken as signed, giving -128 to 127, so indexes below zero and beyond the 20
        // records both reach the list functions.
        const int32_t index = static_cast<int8_t>(step[2]);
        // Subtracting 0x100 makes small negative values possible: a 16-bit 0 with a zero fourth
        // byte gives -256, and 0x100 gives 0. With the fourth byte 1, a 16-bit 5 gives 65285. The
        // largest result is 16776959, so the sum cannot overflow.
        const int32_t value = static_cast<int32_t>(Zant::Core::ReadU16(step + 4)) - 0x100 + step[3] * 0x10000;
        switch (step[1] % 4) {
            // The bonus and count lists share one runner because they have the same type; the flag
            // list needs its own.
            case 0: RunCountList(gV110BonusList(), step[0], index, value); break;
            case 1: RunCountList(gV110CountList(), step[0], index, value); break;
            case 2: RunFlagList(gV110FlagList(), step[0], index, value); break;
            default: RunBlock(step[0], value); break;
        }
    }
    // Flags that the operations left set are cleared, so the next input does not start with them.
    gClearGameFlags();
    return 0;
}
