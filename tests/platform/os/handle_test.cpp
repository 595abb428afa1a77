// A handle, once closed, is refused by every call, even after the object is
// gone and its place in the table serves another object; closing and waiting
// on other threads never free an object under a call.
#include "platform/os/handle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/sync.h"
#include "platform/os/thread.h"
#include "platform/os/timer.h"

namespace os = platform::os;

namespace {

uint32_t ReturnAtOnce(void*) { return 7; }

struct KindCase {
    const char* name;
    os::Handle (*create)();
};

void PrintTo(const KindCase& kind, std::ostream* out) { *out << kind.name; }

const KindCase kKinds[] = {
    {"Mutex", [] { return os::CreateMutex(false, nullptr); }},
    {"NamedMutex", [] { return os::CreateMutex(false, "ZantHandleTest_mutex"); }},
    {"Event", [] { return os::CreateEvent(true, true, nullptr); }},
    {"Semaphore", [] { return os::CreateSemaphore(1, 1, nullptr); }},
    {"Timer", [] { return os::CreateWaitableTimer(true, nullptr); }},
    {"Thread", [] { return os::CreateThread(0, &ReturnAtOnce, nullptr, false); }},
};

class ClosedHandle : public testing::TestWithParam<KindCase> {};

void ExpectRefused(bool refused, const char* call) {
    EXPECT_TRUE(refused) << call;
    EXPECT_EQ(os::GetLastError(), os::kErrorInvalidHandle) << call;
    os::SetLastError(os::kErrorSuccess);
}

TEST_P(ClosedHandle, IsRefusedByEveryCall) {
    const os::Handle handle = GetParam().create();
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(os::CloseHandle(handle));

    ExpectRefused(os::WaitForSingleObject(handle, 0) == os::kWaitFailed, "wait");
    ExpectRefused(!os::CloseHandle(handle), "close");
    ExpectRefused(!os::SetEvent(handle), "set event");
    ExpectRefused(!os::ReleaseMutex(handle), "release mutex");
    ExpectRefused(!os::ReleaseSemaphore(handle, 1, nullptr), "release semaphore");
    ExpectRefused(!os::SetWaitableTimer(handle, -1, 0), "set timer");
    ExpectRefused(os::ResumeThread(handle) == -1, "resume thread");
    ExpectRefused(os::GetThreadPriority(handle) == os::kPriorityError, "thread priority");
}

// The object is gone and a new one of the same kind takes its place in the
// table: the old handle still names nothing, and the new object is untouched
// by calls through it.
TEST_P(ClosedHandle, StaysRefusedWhenItsPlaceIsReused) {
    const os::Handle old = GetParam().create();
    ASSERT_NE(old, nullptr);
    ASSERT_TRUE(os::CloseHandle(old));
    const os::Handle fresh = GetParam().create();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);

    EXPECT_EQ(os::WaitForSingleObject(old, 0), os::kWaitFailed);
    EXPECT_FALSE(os::CloseHandle(old));
    EXPECT_NE(os::WaitForSingleObject(fresh, 0), os::kWaitFailed);
    EXPECT_TRUE(os::CloseHandle(fresh));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ClosedHandle, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST(HandleValueTest, MadeUpValuesAreRefused) {
    const os::Handle event = os::CreateEvent(true, true, nullptr);
    ASSERT_NE(event, nullptr);
    const auto value = reinterpret_cast<uintptr_t>(event);
    for (const uintptr_t madeUp : {value + 1, value ^ (uintptr_t{1} << 40), uintptr_t{0xFFFFFFFF},
                                   ~uintptr_t{0}, uintptr_t{0x7FFF'0000'1000}}) {
        const auto handle = reinterpret_cast<os::Handle>(madeUp);
        EXPECT_EQ(os::WaitForSingleObject(handle, 0), os::kWaitFailed) << std::hex << madeUp;
        EXPECT_FALSE(os::CloseHandle(handle)) << std::hex << madeUp;
    }
    EXPECT_EQ(os::WaitForSingleObject(event, 0), os::kWaitObject0);
    EXPECT_TRUE(os::CloseHandle(event));
}

// Threads wait on, signal and close the same handles while they are made and
// closed: exactly one close of each handle succeeds, and no call touches a
// freed object (the sanitizer builds run this too).
TEST(HandleRaceTest, CloseRacesWithWaitsSignalsAndOtherCloses) {
    constexpr int kRounds = 500;
    constexpr int kThreads = 4;
    std::atomic<os::Handle> current{nullptr};
    std::atomic<int> closed{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            while (!stop.load()) {
                const os::Handle handle = current.load();
                if (handle == nullptr) continue;
                os::SetEvent(handle);
                os::WaitForSingleObject(handle, 0);
                os::ResetEvent(handle);
                if (os::CloseHandle(handle)) closed.fetch_add(1);
            }
        });
    }
    for (int i = 0; i < kRounds; ++i) {
        const os::Handle handle = os::CreateEvent(false, false, nullptr);
        ASSERT_NE(handle, nullptr);
        current.store(handle);
        while (closed.load() <= i) std::this_thread::yield();
        current.store(nullptr);
    }
    stop.store(true);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(closed.load(), kRounds);
}

}  // namespace
