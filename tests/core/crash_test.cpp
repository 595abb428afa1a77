/*
 * Calls the report's building blocks directly, without a crash. Appending and stack formatting
 * write into one global buffer, g_CrashReport, and continue after the text already there, so the
 * fixture clears it around each test; the results are read back through the line parser. The file
 * name and bitmap header go into buffers of the caller and need no fixture.
 */
#include "core/crash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/core/crash_report_lines.h"
#include "tests/fixtures/file_fixtures.h"

namespace {

using crash_test::StackLine;

std::vector<std::string> ReportLines() { return crash_test::Lines(g_CrashReport); }

// Reports a line that does not parse together with its text, and then returns the default values,
// whose -1 numbers make the caller's own number checks fail too.
StackLine ParseStackLine(const std::string& text) {
    StackLine line;
    EXPECT_TRUE(crash_test::ParseStackLine(text, &line)) << text;
    return line;
}

// Known places in this file's code for the symbol look-ups.
__attribute__((noinline)) int KnownFunctionForCrashReport(int value) {
    return value * 3 + 1;
}

// Kept out of line so that it has a stack frame and a name of its own for the trace to show.
__attribute__((noinline)) void TraceFromKnownCaller() {
    FormatStackTrace();
    asm volatile("");  // keeps the call from becoming a jump
}

// One byte past the entry, so a look-up has to find the function that covers the address and not
// just an exact match; this is the displacement of 1 expected below.
const void* InsideKnownFunction() {
    return reinterpret_cast<const char*>(&KnownFunctionForCrashReport) + 1;
}

class CrashReportTest : public testing::Test {
protected:
    void SetUp() override { std::memset(g_CrashReport, 0, sizeof g_CrashReport); }
    void TearDown() override { std::memset(g_CrashReport, 0, sizeof g_CrashReport); }
};

}  // namespace

TEST_F(CrashReportTest, AppendingStopsAtTheEndOfTheBufferWithTheTextTerminated) {
    struct Case {
        size_t before;   // characters already in the report
        size_t appended;
    };
    // With 20 bytes left, 19 characters fit exactly beside the terminator and the 20th is the
    // first to be cut. The last case starts with a full buffer, where nothing more may be added.
    const Case cases[] = {{0, 10}, {0, kCrashReportSize - 1}, {0, kCrashReportSize + 500},
                          {kCrashReportSize - 20, 10}, {kCrashReportSize - 20, 19}, {kCrashReportSize - 20, 20},
                          {kCrashReportSize - 20, 4000}, {kCrashReportSize - 1, 1}};
    for (const Case& c : cases) {
        std::memset(g_CrashReport, 'a', c.before);
        g_CrashReport[c.before] = '\0';
        const std::string text(c.appended, 'b');
        Zant::Core::AppendCrashReport(text.c_str());
        const size_t expected = std::min(c.before + c.appended, kCrashReportSize - 1);
        EXPECT_EQ(std::strlen(g_CrashReport), expected) << c.before << " + " << c.appended;
        EXPECT_EQ(g_CrashReport[kCrashReportSize - 1], '\0');
        std::memset(g_CrashReport, 0, sizeof g_CrashReport);
    }
}

TEST_F(CrashReportTest, HundredStackLinesStayInsideTheReport) {
    std::vector<void*> frames(100, const_cast<void*>(InsideKnownFunction()));
    // Text already in the report, which the stack lines must follow and not overwrite.
    std::memset(g_CrashReport, 'x', 100);
    Zant::Core::FormatStackFrames(frames.data(), static_cast<uint32_t>(frames.size()));
    EXPECT_EQ(std::strlen(g_CrashReport), kCrashReportSize - 1);
    EXPECT_EQ(g_CrashReport[kCrashReportSize - 1], '\0');
    // The lines that fit are whole lines of the first frames.
    const std::vector<std::string> lines = ReportLines();
    ASSERT_GT(lines.size(), 10u);
    // The first line starts with the 100 filler characters and would not parse. The second belongs
    // to the second of 100 frames, and as the numbers count down from 99, it is 98.
    EXPECT_EQ(ParseStackLine(lines[1]).number, 98);
}

TEST_F(CrashReportTest, FramesAreNamedNumberedDownwardsAndAFrameWithoutASymbolSaysSo) {
    // A frame that no symbol covers between two that are known: it must not
    // repeat its neighbour's name or address.
    void* frames[] = {const_cast<void*>(InsideKnownFunction()), reinterpret_cast<void*>(uintptr_t{0x10}),
                      const_cast<void*>(InsideKnownFunction())};
    Zant::Core::FormatStackFrames(frames, 3);
    const std::vector<std::string> lines = ReportLines();
    ASSERT_EQ(lines.size(), 3u);

    const StackLine known = ParseStackLine(lines[0]);
    EXPECT_EQ(known.number, 2);
    EXPECT_NE(known.name.find("KnownFunctionForCrashReport(int)"), std::string::npos) << lines[0];
    EXPECT_EQ(known.symbolAddress, reinterpret_cast<uintptr_t>(&KnownFunctionForCrashReport));
    EXPECT_EQ(known.displacement, 1);
    EXPECT_EQ(std::filesystem::path(known.file).filename(), "crash_test.cpp");
    EXPECT_GT(known.line, 0);

    // Without a symbol, the frame's own address stands in the symbol's place, which leaves a
    // displacement of 0.
    const StackLine unknown = ParseStackLine(lines[1]);
    EXPECT_EQ(unknown.number, 1);
    EXPECT_EQ(unknown.name, "(unknown)");
    EXPECT_EQ(unknown.symbolAddress, 0x10u);
    EXPECT_EQ(unknown.displacement, 0);
    EXPECT_EQ(unknown.file, "(null)");
    EXPECT_EQ(unknown.line, 0);

    // The same address as the first frame: the failed look-up between them must not affect the
    // next one.
    const StackLine again = ParseStackLine(lines[2]);
    EXPECT_EQ(again.number, 0);
    EXPECT_EQ(again.name, known.name);
}

TEST_F(CrashReportTest, StackTraceStartsInsideItselfAndNamesTheCallers) {
    TraceFromKnownCaller();
    const std::vector<std::string> lines = ReportLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(ParseStackLine(lines[0]).name.find("FormatStackTrace"), std::string::npos) << lines[0];
    const StackLine caller = ParseStackLine(lines[1]);
    EXPECT_NE(caller.name.find("TraceFromKnownCaller"), std::string::npos) << lines[1];
    EXPECT_EQ(std::filesystem::path(caller.file).filename(), "crash_test.cpp");
    // The first line has the highest number, one less than the line count, and the outermost
    // caller has 0.
    EXPECT_EQ(ParseStackLine(lines[0]).number, static_cast<int>(lines.size()) - 1);
    EXPECT_EQ(ParseStackLine(lines.back()).number, 0);
}

TEST(CrashFileName, IsTheLocalTimeOfTheCrash) {
    struct Case {
        platform::os::LocalTime time;  // years since 1900, months from 0
        const char* name;
    };
    // Year 120 becomes 2020 and month 9 becomes 10. The last case checks the zero padding: 7, 5
    // and 3 give 070503. The seventh value does not appear in the name.
    const Case cases[] = {{{120, 9, 31, 23, 59, 59, 6}, "crash_20201031_235959.bmp"},
                          {{100, 0, 1, 0, 0, 0, 6}, "crash_20000101_000000.bmp"},
                          {{125, 11, 9, 7, 5, 3, 2}, "crash_20251209_070503.bmp"}};
    for (const Case& c : cases) {
        char name[64];
        Zant::Core::FormatCrashFileName(c.time, name, sizeof name);
        EXPECT_STREQ(name, c.name);
    }
}

TEST(CrashBitmapHeader, DescribesATopDown24BitPictureWithoutRowFill) {
    uint8_t header[Zant::Core::kCrashBitmapHeaderSize];
    Zant::Core::MakeCrashBitmapHeader(1280, 720, header);
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(header[at] | header[at + 1] << 8); };
    // The halves are already unsigned 32-bit values, so shifting the upper one by 16 cannot
    // overflow a signed int.
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    EXPECT_EQ(header[0], 'B');
    EXPECT_EQ(header[1], 'M');
    // The pixels take 1280 * 720 * 3 = 2764800 bytes after 54 bytes of headers, 14 for the file
    // and 40 for the picture. A row of 3840 bytes is a multiple of 4, so it needs no fill.
    EXPECT_EQ(u32(2), 54u + 2764800u);
    EXPECT_EQ(u16(6), 0u);
    EXPECT_EQ(u16(8), 0u);
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 1280u);
    // A negative height marks the rows as stored from the top down.
    EXPECT_EQ(static_cast<int32_t>(u32(22)), -720);
    EXPECT_EQ(u16(26), 1u);
    EXPECT_EQ(u16(28), 24u);
    for (size_t at = 30; at < 54; at += 4) EXPECT_EQ(u32(at), 0u) << "offset " << at;
}

// A null window must give false before the file is created, so that no empty picture is left
// behind.
TEST(CrashScreenshot, WithoutAWindowNoFileIsWritten) {
    fixtures::TempFolder folder;
    const std::string path = folder.file("crash_20201031_235959.bmp");
    EXPECT_FALSE(Zant::Core::SaveCrashScreenshot(nullptr, path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path));
}
