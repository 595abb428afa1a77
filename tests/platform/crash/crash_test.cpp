/*
 * Tests the crash layer on the running test program itself: stack capture, symbol and line lookup,
 * module path, output files and the exception filter. Small functions that must not be inlined
 * give the traces and lookups known names and addresses to find. The filter test raises real
 * signals and checks what the filter recorded once the code has resumed. It expects to be the
 * first to install a filter in the process, so its steps stay together in one test.
 */
#include "platform/crash/crash.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/os/handle.h"
#include "platform/os/thread.h"
#include "tests/fixtures/file_fixtures.h"

namespace crash = platform::crash;
namespace os = platform::os;

namespace {

__attribute__((noinline)) int KnownFunctionForLookUp(int value) { return value * 5 + 2; }

// Two bytes past the entry, so a lookup must find the function that contains an address and report
// a displacement of 2, not merely match its start.
const void* InsideKnownFunction() { return reinterpret_cast<const char*>(&KnownFunctionForLookUp) + 2; }

__attribute__((noinline)) uint32_t CaptureHere(uint32_t skip, uint32_t count, void** frames) {
    const uint32_t captured = crash::CaptureStackBackTrace(skip, count, frames);
    asm volatile("");  // keeps the call from becoming a jump
    return captured;
}

// Adds a second frame with a known name above CaptureHere, so the tests can check the order of
// frames and the effect of skip.
__attribute__((noinline)) uint32_t CaptureFromCaller(uint32_t skip, uint32_t count, void** frames) {
    const uint32_t captured = CaptureHere(skip, count, frames);
    asm volatile("");
    return captured;
}

// Gives an empty string when the lookup fails, so a search for a name in it fails too. The name is
// copied into the result before the local record goes away.
std::string SymbolName(const void* address) {
    crash::Symbol symbol{};
    int64_t displacement = 0;
    return crash::LookUpSymbol(address, &displacement, &symbol) ? symbol.name : "";
}

}  // namespace

TEST(StackTrace, StartsInTheCallerSkipsAsAskedAndStopsAtTheCount) {
    void* frames[64];
    const uint32_t all = CaptureFromCaller(0, 64, frames);
    // At least three frames: CaptureHere, CaptureFromCaller and the test body. The capture
    // function itself is not among them, so frame 0 is its caller.
    ASSERT_GE(all, 3u);
    EXPECT_NE(SymbolName(frames[0]).find("CaptureHere"), std::string::npos) << SymbolName(frames[0]);
    EXPECT_NE(SymbolName(frames[1]).find("CaptureFromCaller"), std::string::npos) << SymbolName(frames[1]);

    void* skipped[64];
    const uint32_t fewer = CaptureFromCaller(1, 64, skipped);
    // Both captures start from the same depth, so skipping one frame makes the count exactly one
    // less. This holds as long as the whole stack fits into 64 entries.
    EXPECT_EQ(fewer, all - 1);
    EXPECT_NE(SymbolName(skipped[0]).find("CaptureFromCaller"), std::string::npos);

    void* two[2] = {nullptr, nullptr};
    EXPECT_EQ(CaptureFromCaller(0, 2, two), 2u);
    EXPECT_EQ(crash::CaptureStackBackTrace(0, 0, two), 0u);
}

TEST(StackTrace, SymbolsAndLinesOfKnownCode) {
    ASSERT_TRUE(crash::InitializeSymbols());
    crash::Symbol symbol{};
    int64_t displacement = -1;
    ASSERT_TRUE(crash::LookUpSymbol(InsideKnownFunction(), &displacement, &symbol));
    // The name is expected in readable form with namespace and parameter types, so renaming the
    // function or changing its signature means changing this string too.
    EXPECT_STREQ(symbol.name, "(anonymous namespace)::KnownFunctionForLookUp(int)");
    EXPECT_EQ(symbol.address, reinterpret_cast<uintptr_t>(&KnownFunctionForLookUp));
    EXPECT_EQ(displacement, 2);

    crash::SourceLine line{nullptr, 0};
    ASSERT_TRUE(crash::LookUpSourceLine(InsideKnownFunction(), &line));
    // Compares the file name alone, since the folder part depends on how the build passed the
    // path. The lookup needs line information in the test binary.
    EXPECT_EQ(std::filesystem::path(line.fileName).filename(), "crash_test.cpp");
    EXPECT_GT(line.lineNumber, 0u);
}

// The records are filled with recognisable values first, which shows that a failed lookup writes
// nothing. Address 0x10 lies in the lowest page, where no code is mapped.
TEST(StackTrace, AnAddressOutsideAnyCodeLeavesTheRecordsAsTheyWere) {
    crash::Symbol symbol{};
    symbol.address = 77;
    std::strcpy(symbol.name, "before");
    int64_t displacement = 5;
    EXPECT_FALSE(crash::LookUpSymbol(reinterpret_cast<void*>(uintptr_t{0x10}), &displacement, &symbol));
    EXPECT_EQ(symbol.address, 77u);
    EXPECT_STREQ(symbol.name, "before");
    EXPECT_EQ(displacement, 5);

    crash::SourceLine line{"before.cpp", 9};
    EXPECT_FALSE(crash::LookUpSourceLine(reinterpret_cast<void*>(uintptr_t{0x10}), &line));
    EXPECT_STREQ(line.fileName, "before.cpp");
    EXPECT_EQ(line.lineNumber, 9u);
}

TEST(Module, PathAndLoadAddressOfTheExecutable) {
    char path[4096];
    const size_t length = crash::GetModuleFileName(path, sizeof path);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(std::strlen(path), length);
    EXPECT_EQ(std::filesystem::path(path), std::filesystem::canonical("/proc/self/exe"));

    // A buffer too small gets a cut, terminated path.
    char small[8];
    // Eight bytes hold 7 characters and the terminator, and the return value counts the characters
    // without it. A size of 0 leaves no room even for the terminator and gives 0.
    EXPECT_EQ(crash::GetModuleFileName(small, sizeof small), 7u);
    EXPECT_EQ(std::string(small), std::string(path, 7));
    EXPECT_EQ(crash::GetModuleFileName(small, 0), 0u);

    const auto base = reinterpret_cast<uintptr_t>(crash::GetExecutableModule());
    EXPECT_NE(base, 0u);
    EXPECT_LT(base, reinterpret_cast<uintptr_t>(&KnownFunctionForLookUp));
}

TEST(OutputFile, WritesReplacesAndRemoves) {
    fixtures::TempFolder folder;
    const std::string path = folder.file("out.bin");
    // The longer text goes first on purpose: if the file were not emptied when created again, the
    // second read would give "secondand longer".
    for (const char* text : {"first and longer", "second"}) {
        const int file = crash::CreateOutputFile(path.c_str());
        ASSERT_GE(file, 0);
        EXPECT_TRUE(crash::WriteOutputFile(file, text, std::strlen(text)));
        crash::CloseOutputFile(file);
        const std::vector<uint8_t> bytes = fixtures::ReadFileBytes(path);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
    }
    EXPECT_TRUE(crash::RemoveOutputFile(path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path));
    // Removing a file that is no longer there reports failure, and creating one in a folder that
    // does not exist gives -1 and does not make the folder.
    EXPECT_FALSE(crash::RemoveOutputFile(path.c_str()));
    EXPECT_EQ(crash::CreateOutputFile(folder.file("missing/out.bin").c_str()), -1);
}

// The filter is process-wide: the tests that install it share one process
// state, so they run as one case.
namespace {

// Atomic because the filter changes it while a signal is being handled.
std::atomic<int> gFilterCalls{0};
crash::ExceptionRecord gSeen{};

int32_t ContinueFilter(crash::ExceptionPointers* exception) {
    // The record is copied, not pointed to, so the test can read it after the filter has returned.
    // Resuming works here because raise is a finished call; a faulting instruction would simply
    // fault again.
    ++gFilterCalls;
    gSeen = *exception->record;
    return crash::kExceptionContinueExecution;
}

// Serves as a second, distinct address to show that installing a filter returns the one before it.
// It is replaced before any signal is raised.
int32_t OtherFilter(crash::ExceptionPointers*) { return crash::kExceptionContinueExecution; }

// Has the form of a thread function, so the same code can run directly on the main thread and as
// the body of a new one. Passing null as the new stack makes sigaltstack a pure query, and a
// thread without a signal stack reports 0.
uint32_t ReadAlternateStack(void* result) {
    stack_t stack{};
    sigaltstack(nullptr, &stack);
    *static_cast<size_t*>(result) = (stack.ss_flags & SS_DISABLE) ? 0 : stack.ss_size;
    return 0;
}

}  // namespace

TEST(ExceptionFilter, SeesTheSignalResumesWhenAskedAndGivesEveryNewThreadASignalStack) {
    EXPECT_EQ(crash::SetUnhandledExceptionFilter(&OtherFilter), nullptr);
    EXPECT_EQ(crash::SetUnhandledExceptionFilter(&ContinueFilter), &OtherFilter);

    // raise returns after the signal has been handled on this thread, so the counter and the
    // record can be read straight away.
    raise(SIGTRAP);
    EXPECT_EQ(gFilterCalls.load(), 1);
    EXPECT_EQ(gSeen.code, crash::kExceptionBreakpoint);
    EXPECT_EQ(gSeen.flags, 0u);
    EXPECT_EQ(gSeen.signal, SIGTRAP);
    EXPECT_NE(gSeen.address, nullptr);

    // The filter can run again once it has let the code go on.
    raise(SIGTRAP);
    EXPECT_EQ(gFilterCalls.load(), 2);

    size_t mainStack = 0;
    ReadAlternateStack(&mainStack);
    EXPECT_GT(mainStack, 0u);
    size_t threadStack = 0;
    // A signal stack belongs to one thread and new threads do not inherit it, so os::CreateThread
    // has to provide one. The wait comes before threadStack is read, because the thread writes
    // into this local.
    os::Handle thread = os::CreateThread(0, &ReadAlternateStack, &threadStack, false);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(os::WaitForSingleObject(thread, os::kInfinite), os::kWaitObject0);
    os::CloseHandle(thread);
    EXPECT_EQ(threadStack, mainStack);
}
