#pragma once
// Command forms of the event-script bytecode: the operand types, how each
// operand is read from the code (a flag byte, then an immediate of the
// type's width or a 16-bit variable id), and the typed form that reads a
// command's operands and calls its handler.
//
// Every read is bounded by the end of the running script's code: a command
// whose operands cross it ends the script as an unknown opcode does.
//
// A variable converts from its float as a truncating hardware conversion
// does: a value that is NaN or out of range for the 32- or 64-bit integer
// gives that integer's lowest value, which is then narrowed.

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "game/rt560e/flows/script/script_work.h"

namespace Script {

class clsScriptDecoder;

// The context a handler receives for one command.
struct stcScriptCallContext {
    int32_t* mEnded;       // a handler stores 1 to end the script
    clsScriptWork* mWork;  // the running work
    int32_t mLength;       // the command's length, its opcode bytes included
};

namespace Math {

// A 24-bit operand: three bytes, low byte first, never sign extended.
template <class T>
struct clsInt24 {
    uint8_t mBytes[3];
    uint32_t mValue() const {
        return static_cast<uint32_t>(mBytes[0]) | static_cast<uint32_t>(mBytes[1]) << 8 |
               static_cast<uint32_t>(mBytes[2]) << 16;
    }
};

// A decimal operand: the value times N held as T. The handler receives the
// scaled T and divides by N.
template <class T, int N>
struct clsDecimalN {};

}  // namespace Math

// Tenths held as a 16-bit integer; the inverse kind arrives negated.
struct f16x10Rate {};
struct f16x10Inv {};

// The truncating conversions of the operand reads: NaN and values out of
// the target's range give its lowest value.
inline int32_t gTruncToInt32(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(value);
}
inline int64_t gTruncToInt64(float value) {
    if (!(value >= -9223372036854775808.0f && value < 9223372036854775808.0f)) return INT64_MIN;
    return static_cast<int64_t>(value);
}

// How one operand type reads: the value the handler receives, the width of
// its immediate, the immediate's value and the value from a variable.
template <class T>
struct stcOperand;

namespace detail {
inline uint32_t ReadLe(const uint8_t* p, int width) {
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) value |= static_cast<uint32_t>(p[i]) << (8 * i);
    return value;
}
}  // namespace detail

template <class T>
    requires(std::is_integral_v<T> && sizeof(T) <= 2)
struct stcOperand<T> {
    using Value = T;
    static constexpr int kWidth = sizeof(T);
    static Value mFromImmediate(const uint8_t* p) { return static_cast<Value>(detail::ReadLe(p, kWidth)); }
    static Value mFromVariable(float v) { return static_cast<Value>(gTruncToInt32(v)); }
};

template <>
struct stcOperand<int> {
    using Value = int32_t;
    static constexpr int kWidth = 4;
    static Value mFromImmediate(const uint8_t* p) { return static_cast<Value>(detail::ReadLe(p, 4)); }
    static Value mFromVariable(float v) { return gTruncToInt32(v); }
};

template <>
struct stcOperand<unsigned int> {
    using Value = uint32_t;
    static constexpr int kWidth = 4;
    static Value mFromImmediate(const uint8_t* p) { return detail::ReadLe(p, 4); }
    static Value mFromVariable(float v) { return static_cast<Value>(static_cast<uint64_t>(gTruncToInt64(v))); }
};

template <class T>
struct stcOperand<Math::clsInt24<T>> {
    using Value = Math::clsInt24<T>;
    static constexpr int kWidth = 3;
    static Value mFromImmediate(const uint8_t* p) { return Value{{p[0], p[1], p[2]}}; }
    static Value mFromVariable(float v) {
        const uint32_t bits = std::is_signed_v<T> ? static_cast<uint32_t>(gTruncToInt32(v))
                                                  : static_cast<uint32_t>(static_cast<uint64_t>(gTruncToInt64(v)));
        return Value{{static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16)}};
    }
};

template <class T, int N>
struct stcOperand<Math::clsDecimalN<T, N>> {
    using Value = T;
    static constexpr int kWidth = sizeof(T);
    static Value mFromImmediate(const uint8_t* p) { return static_cast<Value>(detail::ReadLe(p, kWidth)); }
    static Value mFromVariable(float v) {
        return static_cast<Value>(gTruncToInt32(static_cast<double>(v) * static_cast<double>(N)));
    }
};

template <>
struct stcOperand<f16x10Rate> : stcOperand<Math::clsDecimalN<short, 10>> {};

template <>
struct stcOperand<f16x10Inv> {
    using Value = int16_t;
    static constexpr int kWidth = 2;
    static Value mNegate(Value x) { return static_cast<Value>(-static_cast<int32_t>(x)); }
    static Value mFromImmediate(const uint8_t* p) { return mNegate(stcOperand<short>::mFromImmediate(p)); }
    static Value mFromVariable(float v) { return mNegate(stcOperand<f16x10Rate>::mFromVariable(v)); }
};

// Reads operands from a work's cursor within its script's end. After a read
// past the end `mOk` is false and further reads give 0. The work's cursor
// moves when the reads are committed.
class clsOperandReader {
public:
    explicit clsOperandReader(clsScriptWork* work) : mWork(work), mCursor(work->Cursor), mEnd(work->CodeEnd) {}

    bool mOk = true;

    // n bytes at the cursor, the cursor moved past them; null when fewer
    // remain before the script's end.
    const uint8_t* mTake(int n) {
        if (!mOk || mCursor == nullptr || mEnd - mCursor < n) {
            mOk = false;
            return nullptr;
        }
        const uint8_t* at = mCursor;
        mCursor += n;
        return at;
    }

    template <class T>
    typename stcOperand<T>::Value mRead() {
        using Op = stcOperand<T>;
        const uint8_t* flag = mTake(1);
        if (flag == nullptr) return typename Op::Value{};
        if (*flag == 0) {
            const uint8_t* p = mTake(Op::kWidth);
            return p != nullptr ? Op::mFromImmediate(p) : typename Op::Value{};
        }
        const uint8_t* id = mTake(2);
        if (id == nullptr) return typename Op::Value{};
        float v = 0.0f;
        if (!mWork->mGetVariable(static_cast<int16_t>(detail::ReadLe(id, 2)), &v)) return typename Op::Value{};
        return Op::mFromVariable(v);
    }

    // The bytes read so far.
    int32_t mConsumed() const { return static_cast<int32_t>(mCursor - mWork->Cursor); }
    // The work's cursor moves past what was read.
    void mCommit() { mWork->Cursor = mCursor; }

private:
    clsScriptWork* mWork;
    uint8_t* mCursor;
    const uint8_t* mEnd;
};

// ---- the forms

template <class D>
class clsICommandForm {
public:
    virtual ~clsICommandForm() = default;
    virtual int32_t mGetGroup() const = 0;
    virtual int32_t mGetLow() const = 0;
    virtual int32_t mGetCode() const = 0;
    virtual int32_t mExecute(stcScriptCallContext* context, D* decoder) = 0;
};

// The forms live in a static arena and are never given back.
void* gScriptFormAlloc(size_t size);
void gScriptFormFree(void* memory);

class clsCommandForm : public clsICommandForm<clsScriptDecoder> {
public:
    clsCommandForm(int32_t group, int32_t low) : mCode((group & 255) << 8 | (low & 255)) {}
    int32_t mGetGroup() const override { return (mCode >> 8) & 255; }
    int32_t mGetLow() const override { return mCode & 255; }
    int32_t mGetCode() const override { return mCode; }

    static void* operator new(size_t size) noexcept { return gScriptFormAlloc(size); }
    static void operator delete(void* memory) noexcept { gScriptFormFree(memory); }

    int32_t mCode;
};

// The form of a command with operand types T...: reads them in order, sets
// the command's length, clears the rewound flag and calls the handler.
template <class D, class... T>
class clsTypedCommandForm : public clsCommandForm {
public:
    using Handler = int32_t (*)(D*, stcScriptCallContext*, typename stcOperand<T>::Value...);

    clsTypedCommandForm(int32_t group, int32_t low, Handler handler) : clsCommandForm(group, low), mHandler(handler) {}

    int32_t mExecute(stcScriptCallContext* context, D* decoder) override {
        clsScriptWork* work = context->mWork;
        clsOperandReader reader(work);
        std::tuple<typename stcOperand<T>::Value...> values{reader.template mRead<T>()...};
        if (!reader.mOk) {
            // A command crossing the script's end ends the script.
            *context->mEnded = 1;
            return 0;
        }
        context->mLength = reader.mConsumed() + 2;
        reader.mCommit();
        work->Rewound = 0;
        return std::apply([&](auto... v) { return mHandler(decoder, context, v...); }, values);
    }

    Handler mHandler;
};

template <class D> using clsCommandForm0 = clsTypedCommandForm<D>;
template <class D, class T1> using clsCommandForm1 = clsTypedCommandForm<D, T1>;
template <class D, class T1, class T2> using clsCommandForm2 = clsTypedCommandForm<D, T1, T2>;
template <class D, class T1, class T2, class T3> using clsCommandForm3 = clsTypedCommandForm<D, T1, T2, T3>;

// Script::Code names the operand types by the short codes of the command
// list.
namespace Code {
using ub = unsigned char;
using sb = signed char;
using uw = unsigned short;
using sw = short;
using ud = unsigned int;
using sd = int;
using t24 = Math::clsInt24<unsigned int>;
using t24s = Math::clsInt24<int>;
using b100 = Math::clsDecimalN<signed char, 100>;
using w10 = Math::clsDecimalN<short, 10>;
using w100 = Math::clsDecimalN<short, 100>;
using d10 = Math::clsDecimalN<int, 10>;
using d256 = Math::clsDecimalN<int, 256>;
using d1000 = Math::clsDecimalN<int, 1000>;
using rate = f16x10Rate;
using inv = f16x10Inv;
}  // namespace Code

}  // namespace Script
