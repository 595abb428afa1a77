// Programs that crash on purpose under the crash handler: what they leave
// behind (the report on standard error, the bitmap beside the executable)
// and how they end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/core/crash_report_lines.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/own_display.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int exitStatus = -1;  // as the shell gives it: 128 + the signal for a signal
    std::string report;   // standard error from the report's first line on
    std::string errors;   // all of standard error, for the failure message
    std::vector<fs::path> bitmaps;
};

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "crash_YYYYMMDD_hhmmss.bmp"
bool IsCrashBitmapName(const std::string& name) {
    if (name.size() != 25 || name.compare(0, 6, "crash_") != 0 || name[14] != '_' || name.compare(21, 4, ".bmp") != 0) {
        return false;
    }
    return crash_test::AllOf(name.substr(6, 8), isdigit) && crash_test::AllOf(name.substr(15, 6), isdigit);
}

// Runs a copy of the tool in the folder, so that what it writes beside
// itself lands there and nowhere else. A window gets an X server of its own:
// the picture is what the screen shows, and on a shared one the windows of
// tests running beside it may cover it.
Outcome RunCrashTool(const fixtures::TempFolder& folder, const std::string& kind, bool window) {
    const fs::path tool = folder.path() / "crash_on_purpose";
    fs::copy_file(ZANT_CRASH_TOOL_PATH, tool, fs::copy_options::overwrite_existing);
    const std::string display = window ? fixtures::OwnDisplayPrefix("640x480x24") : "";
    const std::string command = "cd '" + folder.path().string() + "' && " + display + "./crash_on_purpose " + kind +
                                " >/dev/null 2>stderr.txt; echo $? >status.txt";
    Outcome outcome;
    if (std::system(command.c_str()) != 0) return outcome;
    outcome.exitStatus = std::atoi(ReadText(folder.path() / "status.txt").c_str());
    outcome.errors = ReadText(folder.path() / "stderr.txt");
    const size_t start = outcome.errors.find("Exception!!!!\n");
    if (start != std::string::npos) outcome.report = outcome.errors.substr(start);
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        if (IsCrashBitmapName(entry.path().filename().string())) outcome.bitmaps.push_back(entry.path());
        else if (entry.path().extension() == ".bmp") ADD_FAILURE() << "unexpected " << entry.path();
    }
    return outcome;
}

uint32_t ReadU32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

uint16_t ReadU16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// The tool's window: 323 x 200 pixels in this colour (blue, green, red).
constexpr int kBitmapWidth = 320;  // rounded down to a multiple of 8
constexpr int kBitmapHeight = 200;
constexpr uint8_t kWindowBgr[3] = {192, 128, 32};

void ExpectWindowBitmap(const fs::path& file) {
    const std::string bytes = ReadText(file);
    const size_t pixelBytes = 3u * kBitmapWidth * kBitmapHeight;
    ASSERT_EQ(bytes.size(), 54 + pixelBytes);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(ReadU32(bytes, 2), 54 + pixelBytes);
    EXPECT_EQ(ReadU32(bytes, 10), 54u);
    EXPECT_EQ(ReadU32(bytes, 14), 40u);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(bytes, 18)), kBitmapWidth);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(bytes, 22)), -kBitmapHeight);
    EXPECT_EQ(ReadU16(bytes, 26), 1);
    EXPECT_EQ(ReadU16(bytes, 28), 24);
    EXPECT_EQ(ReadU32(bytes, 30), 0u);
    size_t wrong = 0;
    for (size_t at = 54; at < bytes.size(); at += 3) {
        if (static_cast<uint8_t>(bytes[at]) != kWindowBgr[0] || static_cast<uint8_t>(bytes[at + 1]) != kWindowBgr[1] ||
            static_cast<uint8_t>(bytes[at + 2]) != kWindowBgr[2]) {
            ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0u) << "pixels that are not the window's colour";
}

struct CrashCase {
    const char* kind;
    int exitStatus;
    const char* code;
    const char* flags;
    const char* function;  // a function of the tool that the stack must name
    bool window;
    bool picture;  // the window's picture is left beside the tool
};

void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.kind; }

class CrashProcessTest : public testing::TestWithParam<CrashCase> {};

}  // namespace

TEST_P(CrashProcessTest, LeavesTheReportAndTheWindowPictureAndEndsByTheSignal) {
    const CrashCase& c = GetParam();
    if (c.window && !fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
    fixtures::TempFolder folder;
    const Outcome outcome = RunCrashTool(folder, c.kind, c.window);
    EXPECT_EQ(outcome.exitStatus, c.exitStatus) << outcome.errors;

    // The exception, then one line per frame, innermost first.
    const std::vector<std::string> lines = crash_test::Lines(outcome.report);
    ASSERT_GE(lines.size(), 5u) << outcome.errors;
    EXPECT_EQ(lines[0], "Exception!!!!");
    const auto hexField = [](const std::string& line, const std::string& label) {
        if (line.compare(0, label.size(), label) != 0 || line.size() != label.size() + 16) return false;
        const std::string digits = line.substr(label.size());
        // Upper-case digits, as the report prints its pointers.
        return crash_test::AllOf(digits, isxdigit) &&
               std::none_of(digits.begin(), digits.end(), [](unsigned char ch) { return std::islower(ch) != 0; });
    };
    EXPECT_TRUE(hexField(lines[1], "ExceptionAddress:     0x")) << lines[1];
    EXPECT_EQ(lines[2], std::string("ExceptionCode:        0x") + c.code);
    EXPECT_EQ(lines[3], std::string("ExceptionFlags:       0x") + c.flags);
    EXPECT_TRUE(hexField(lines[4], "ExecModule :          0x")) << lines[4];
    int stackLines = 0;
    bool named = false;
    for (size_t i = 5; i < lines.size(); ++i) {
        crash_test::StackLine line;
        if (!crash_test::ParseStackLine(lines[i], &line)) continue;
        ++stackLines;
        if (line.name.find(c.function) != std::string::npos && fs::path(line.file).filename() == "crash_on_purpose.cpp" &&
            line.line > 0) {
            named = true;
        }
    }
    EXPECT_GE(stackLines, 3);
    EXPECT_TRUE(named) << "no line of " << c.function << " in\n" << outcome.report;

    if (c.picture) {
        ASSERT_EQ(outcome.bitmaps.size(), 1u);
        ExpectWindowBitmap(outcome.bitmaps[0]);
    } else {
        EXPECT_TRUE(outcome.bitmaps.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CrashProcessTest,
    testing::Values(CrashCase{"access-violation", 128 + 11, "c0000005", "00000000", "WriteThroughNull", true, true},
                    CrashCase{"cpp-exception", 128 + 6, "e06d7363", "00000001", "CrashOnPurpose", true, true},
                    CrashCase{"divide-by-zero", 128 + 8, "c0000094", "00000000", "DivideByZero", true, true},
                    CrashCase{"abort", 128 + 6, "40000015", "00000000", "CrashOnPurpose", true, true},
                    CrashCase{"stack-overflow", 128 + 11, "c00000fd", "00000000", "Recurse", true, true},
                    CrashCase{"worker-thread", 128 + 11, "c0000005", "00000000", "WorkerCrashes", true, true},
                    CrashCase{"no-window", 128 + 11, "c0000005", "00000000", "WriteThroughNull", false, false}
#if !defined(ZANT_SANITIZE_ADDRESS) && !defined(ZANT_SANITIZE_THREAD)
                    // The C library's heap checks abort while its lock is
                    // held: the report is out, the window picture waits on
                    // that lock until the filter's time is up, and the
                    // process still ends by the abort, not by the alarm.
                    // (Under a sanitizer its own heap takes the double free.)
                    ,
                    CrashCase{"heap-corruption", 128 + 6, "40000015", "00000000", "FreeTwice", true, false}
#endif
                    ),
    [](const testing::TestParamInfo<CrashCase>& info) {
        std::string name = info.param.kind;
        for (char& ch : name) {
            if (ch == '-') ch = '_';
        }
        return name;
    });
