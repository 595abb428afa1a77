#include "platform/os/signal.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/file.h"
#include "platform/os/handle.h"
#include "tests/fixtures/file_fixtures.h"

namespace os = platform::os;

namespace {

// In a child process: the first signal only sets the flag (exit code 3 would
// tell that it did not), the second ends the process as the signal does.
void SignalTwice(int signal) {
    static std::atomic<bool> quit{false};
    if (!os::RouteTerminationSignals(&quit)) std::exit(2);
    std::raise(signal);
    if (!quit.load()) std::exit(3);
    std::raise(signal);
    std::exit(4);
}

TEST(TerminationSignalsDeathTest, FirstSetsTheQuitFlagSecondEndsTheProcess) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(SignalTwice(signal), testing::KilledBySignal(signal), "");
    }
}

// In a child process: with the file-size limit signal ignored, a write past
// the limit fails with its own error (exit code 0) instead of ending the
// process with SIGXFSZ.
void WritePastTheFileSizeLimit(const std::string& path) {
    if (!os::IgnoreFileSizeLimitSignal()) std::exit(2);
    rlimit small{};
    if (getrlimit(RLIMIT_FSIZE, &small) != 0) std::exit(3);
    small.rlim_cur = 16;
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) std::exit(3);
    const std::vector<uint8_t> bytes(100, 7);
    const bool written = os::WriteFileReplacing(path.c_str(), bytes.data(), bytes.size());
    std::exit(!written && os::GetLastError() == os::kErrorFileTooLarge ? 0 : 4);
}

TEST(FileSizeLimitDeathTest, AWritePastTheLimitFailsAndTheProcessGoesOn) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    fixtures::TempFolder folder;
    EXPECT_EXIT(WritePastTheFileSizeLimit(folder.file("config.ini")), testing::ExitedWithCode(0), "");
}

TEST(TerminationSignals, NullFlagIsRefused) { EXPECT_FALSE(os::RouteTerminationSignals(nullptr)); }

}  // namespace
