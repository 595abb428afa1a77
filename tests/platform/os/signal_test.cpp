#include "platform/os/signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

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

TEST(TerminationSignals, NullFlagIsRefused) { EXPECT_FALSE(os::RouteTerminationSignals(nullptr)); }

}  // namespace
