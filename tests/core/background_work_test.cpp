// The work beside the frames that a replay's frame end waits for: counted
// operations and the queries their owners register.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "core/background_work.h"

namespace background_work_test {

std::atomic<bool> g_OwnerBusy{false};
bool OwnerBusy() { return g_OwnerBusy.load(); }
bool NeverBusy() { return false; }

TEST(BackgroundWork, CountedOperationsAndRegisteredOwnersAreWaitedFor) {
    using namespace Zant::Core;
    ASSERT_FALSE(BackgroundWorkBusy());
    EXPECT_TRUE(WaitBackgroundWorkIdle(10));

    BeginBackgroundWork();
    BeginBackgroundWork();
    EXPECT_TRUE(BackgroundWorkBusy());
    EndBackgroundWork();
    EXPECT_TRUE(BackgroundWorkBusy()) << "one operation is still counted";
    EndBackgroundWork();
    EXPECT_FALSE(BackgroundWorkBusy());

    RegisterBackgroundWork(&NeverBusy);
    RegisterBackgroundWork(&OwnerBusy);
    RegisterBackgroundWork(&OwnerBusy);  // once is enough
    g_OwnerBusy = true;
    EXPECT_TRUE(BackgroundWorkBusy());
    // Still busy at the limit: named, and the wait gives up.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WaitBackgroundWorkIdle(20));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("background work: still in flight"), std::string::npos);
    // Done on another thread while the wait runs: the wait ends.
    std::thread owner([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        g_OwnerBusy = false;
    });
    EXPECT_TRUE(WaitBackgroundWorkIdle(60000));
    owner.join();

    // Unregistered, an owner's query is no longer asked (registered twice,
    // it went with one unregistration).
    g_OwnerBusy = true;
    UnregisterBackgroundWork(&OwnerBusy);
    EXPECT_FALSE(BackgroundWorkBusy());
    UnregisterBackgroundWork(&NeverBusy);
    g_OwnerBusy = false;
}

}  // namespace background_work_test
