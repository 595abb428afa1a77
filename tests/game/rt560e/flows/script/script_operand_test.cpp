// The operand reads of the command forms: each operand type as an
// immediate, from a register, from an id that names no variable and from a
// register holding NaN or a value out of range; and the command length a
// form passes to its handler.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/rt560e/flows/script/script_decoder.h"

namespace {

using namespace Script;
using Bytes = std::vector<uint8_t>;

// The handlers are plain functions with no object to write to, so they leave what they received
// here for the test to read after the decode.
int64_t g_Received = 0;
int32_t g_Length = 0;

int64_t AsInteger(int64_t value) { return value; }
// The 24-bit type is a class and has to be unwrapped; the plain overload above takes the values
// that convert to an integer by themselves.
template <class T>
int64_t AsInteger(Math::clsInt24<T> value) {
    return value.mValue();
}

// The value's type depends on T through stcOperand, so T can't be deduced and callers must name
// it, as in &Capture<T>. The returned 1 is what DecodeOne expects back from mDecode.
template <class T>
int32_t Capture(clsScriptDecoder*, stcScriptCallContext* context, typename stcOperand<T>::Value value) {
    g_Received = AsInteger(value);
    g_Length = context->mLength;
    return 1;
}

// Decodes one command 0x0102 of operand type T from `code` with register 0
// holding `reg`; the value the handler received.
template <class T>
int64_t DecodeOne(const Bytes& operand, float reg) {
    // Group 1 and low byte 2 match the bytes 1, 2 that open `code` below.
    clsTypedCommandForm<clsScriptDecoder, T> form(1, 2, &Capture<T>);
    clsScriptCommandForm* table[] = {&form};
    clsScriptDecoder decoder;
    decoder.mTable = table;
    decoder.mTableCount = 1;
    decoder.mCodes = nullptr;
    Bytes code = {1, 2};
    code.insert(code.end(), operand.begin(), operand.end());
    code.push_back(0);
    clsScriptWork work{};
    work.mInit(nullptr, nullptr);
    work.Cursor = code.data();
    work.CodeEnd = code.data() + code.size();
    work.Registers[0] = reg;
    // No case expects this number, so a handler that was never called shows up as a wrong value.
    g_Received = -999999;
    int32_t ended = 0;
    EXPECT_EQ(decoder.mDecode(&ended, &work), 1);
    EXPECT_EQ(ended, 0);
    // The cursor must rest on the closing 0, which proves that the command consumed its two code
    // bytes and its operand exactly.
    EXPECT_EQ(work.Cursor, code.data() + code.size() - 1);
    return g_Received;
}

struct OperandCase {
    const char* type;
    int64_t (*decode)(const Bytes&, float);
    Bytes immediate;        // flag 0 and the immediate bytes
    int64_t fromImmediate;
    float reg;              // a register value
    int64_t fromRegister;
    int64_t fromNaN;        // register holding NaN
    int64_t fromHuge;       // register holding 1e20
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Flag 1 marks a variable, and its id follows low byte first: 0x2711 is 10001, which reads
// register 0.
const Bytes kReg0 = {1, 0x11, 0x27};     // variable 10001
const Bytes kUnknown = {1, 42, 0};       // variable 42: names nothing

// Registers are scaled, cut toward zero, then narrowed to the type's low bits: 300.7 becomes 300
// and, as a byte, 44; 0.5 for d256 becomes 128. Immediates are already scaled. 4294967295.0f is
// really 2^32 as a float, so its low 32 bits are 0. NaN and 1e20 convert to the smallest integer,
// which stays INT32_MIN in the signed 32-bit types and leaves 0 in the low bits the others keep.
const std::vector<OperandCase> kCases = {
    {"ub", DecodeOne<unsigned char>, {0, 0xFE}, 254, 300.7f, 44, 0, 0},
    {"sb", DecodeOne<signed char>, {0, 0xFE}, -2, -2.7f, -2, 0, 0},
    {"sw", DecodeOne<short>, {0, 0xFE, 0xFF}, -2, -2.7f, -2, 0, 0},
    {"uw", DecodeOne<unsigned short>, {0, 0xFE, 0xFF}, 65534, 65537.0f, 1, 0, 0},
    {"sd", DecodeOne<int>, {0, 0xFE, 0xFF, 0xFF, 0xFF}, -2, -3.9f, -3, INT32_MIN, INT32_MIN},
    {"ud", DecodeOne<unsigned int>, {0, 1, 0, 0, 0x80}, 0x80000001LL, 4294967295.0f, 0, 0, 0},
    {"t24", DecodeOne<Math::clsInt24<unsigned int>>, {0, 0x87, 0xD6, 0x12}, 1234567, -1.0f, 16777215, 0, 0},
    {"t24s", DecodeOne<Math::clsInt24<int>>, {0, 0xFF, 0xFF, 0xFF}, 16777215, -1.0f, 16777215, 0, 0},
    {"b100", DecodeOne<Math::clsDecimalN<signed char, 100>>, {0, 50}, 50, 0.5f, 50, 0, 0},
    {"w10", DecodeOne<Math::clsDecimalN<short, 10>>, {0, 15, 0}, 15, 1.5f, 15, 0, 0},
    {"w100", DecodeOne<Math::clsDecimalN<short, 100>>, {0, 0x9C, 0xFF}, -100, -1.0f, -100, 0, 0},
    {"d10", DecodeOne<Math::clsDecimalN<int, 10>>, {0, 25, 0, 0, 0}, 25, 2.5f, 25, INT32_MIN, INT32_MIN},
    {"d256", DecodeOne<Math::clsDecimalN<int, 256>>, {0, 0, 1, 0, 0}, 256, 0.5f, 128, INT32_MIN, INT32_MIN},
    {"d1000", DecodeOne<Math::clsDecimalN<int, 1000>>, {0, 0xE8, 3, 0, 0}, 1000, 0.001f, 1, INT32_MIN, INT32_MIN},
    {"rate", DecodeOne<f16x10Rate>, {0, 30, 0}, 30, 3.0f, 30, 0, 0},
    {"inv", DecodeOne<f16x10Inv>, {0, 30, 0}, -30, 3.0f, -30, 0, 0},
};

TEST(ScriptOperands, EachTypeReadsImmediatesRegistersUnknownIdsAndNaN) {
    for (const OperandCase& c : kCases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.decode(c.immediate, 0.0f), c.fromImmediate) << "immediate";
        EXPECT_EQ(c.decode(kReg0, c.reg), c.fromRegister) << "register";
        // Register 0 still holds the case's value here, so the 0 shows that an unknown id doesn't
        // fall back to a register.
        EXPECT_EQ(c.decode(kUnknown, c.reg), 0) << "an id naming nothing";
        EXPECT_EQ(c.decode(kReg0, kNaN), c.fromNaN) << "NaN";
        EXPECT_EQ(c.decode(kReg0, 1e20f), c.fromHuge) << "out of range";
    }
}

TEST(ScriptOperands, TheLoopCounterReadsZeroOutsideLoops) {
    // The bytes 0x74, 0x27 form 0x2774, or 10100. Register 0 holds 5, so a 0 can't have come from
    // it.
    EXPECT_EQ(DecodeOne<short>({1, 0x74, 0x27}, 5.0f), 0);  // 10100
}

int32_t CaptureThree(clsScriptDecoder*, stcScriptCallContext* context, short, short, signed char) {
    g_Length = context->mLength;
    return 1;
}
int32_t CaptureNone(clsScriptDecoder*, stcScriptCallContext* context) {
    g_Length = context->mLength;
    return 1;
}

TEST(ScriptOperands, TheFormPassesTheWholeCommandLength) {
    clsTypedCommandForm<clsScriptDecoder, short, short, signed char> three(1, 2, CaptureThree);
    clsTypedCommandForm<clsScriptDecoder> none(1, 3, CaptureNone);
    clsScriptCommandForm* table[] = {&three, &none};
    clsScriptDecoder decoder;
    decoder.mTable = table;
    decoder.mTableCount = 2;
    decoder.mCodes = nullptr;
    // immediate, variable, immediate; then the operand-less command.
    Bytes code = {1, 2, 0, 5, 0, 1, 0x11, 0x27, 0, 7, 1, 3, 0};
    clsScriptWork work{};
    work.mInit(nullptr, nullptr);
    work.Cursor = code.data();
    work.CodeEnd = code.data() + code.size();
    int32_t ended = 0;
    ASSERT_EQ(decoder.mDecode(&ended, &work), 1);
    // Two code bytes, then 1 + 2 for the immediate short, 1 + 2 for the variable and 1 + 1 for the
    // signed byte make 10. The next decode goes on from the cursor this one left, and a command
    // without operands is just its 2 code bytes.
    EXPECT_EQ(g_Length, 10);
    ASSERT_EQ(decoder.mDecode(&ended, &work), 1);
    EXPECT_EQ(g_Length, 2);
}

// The range applies after the fraction is cut: 2147483647.9 still fits, while 2147483648.0 doesn't
// and gives INT32_MIN, as NaN does. A plain C++ cast is undefined for such values, so it can't
// replace these functions.
TEST(ScriptOperands, TruncationFollowsTheHardwareConversion) {
    EXPECT_EQ(gTruncToInt32(-2.7), -2);
    EXPECT_EQ(gTruncToInt32(2147483647.9), 2147483647);
    EXPECT_EQ(gTruncToInt32(-2147483648.9), INT32_MIN);
    EXPECT_EQ(gTruncToInt32(2147483648.0), INT32_MIN);
    EXPECT_EQ(gTruncToInt32(std::nan("")), INT32_MIN);
    EXPECT_EQ(gTruncToInt64(-1.0f), -1);
    EXPECT_EQ(gTruncToInt64(kNaN), INT64_MIN);
    EXPECT_EQ(gTruncToInt64(1e19f), INT64_MIN);
}

}  // namespace
