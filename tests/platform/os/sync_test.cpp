/*
 * Checks events, mutexes, semaphores, timers, numbered events and address waits through the
 * handle-based calls of the platform layer. Most tests create an object, drive it through one
 * handle or thread, and read the effect through another, using a wait with time-out 0 as a poll of
 * the state. Such a poll is not passive: on an auto-reset event, a mutex or a semaphore, a
 * successful one takes the signal, the ownership or a count. Creations report through the thread's
 * last error whether they made or opened an object, so that error is read before another layer
 * call can replace it. Object names are shared across the process, so tests use names of their own
 * and close each handle they get.
 */
#include "platform/os/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/thread.h"
#include "platform/os/timer.h"
#include "tests/fixtures/wait.h"

namespace os = platform::os;
using namespace std::chrono_literals;

namespace {

// Runs `body` on a thread of its own and returns its result.
uint32_t OnOtherThread(const std::function<uint32_t()>& body) {
    uint32_t result = 0;
    // The join comes before the return, so the write to `result` is finished when it is read, and
    // the thread has ended by the time the caller goes on. Ownership of a mutex taken in `body`
    // must therefore be given back inside `body`.
    std::thread([&] { result = body(); }).join();
    return result;
}

// Threads that each wait once, without time-out, on the same object and count
// how many of them were released.
class Waiters {
public:
    // The threads capture `this`, so the object must stay where it was built until they are
    // joined. The handle is captured by value; the object behind it must stay open for as long as
    // the waits run.
    Waiters(os::Handle object, int count) {
        for (int i = 0; i < count; ++i) {
            mThreads.emplace_back([this, object] {
                if (os::WaitForSingleObject(object, os::kInfinite) == os::kWaitObject0) ++mReleased;
            });
        }
    }
    // Blocks until each wait has returned. The waits have no time-out, so a test must send enough
    // signals for `count` threads before the scope ends, or the join never finishes. Tests put the
    // Waiters in an inner block so that the joins come before the handle is closed.
    ~Waiters() {
        for (std::thread& thread : mThreads) thread.join();
    }
    int released() const { return mReleased.load(); }

private:
    // Atomic because the waiting threads add to it while the test thread reads it.
    std::atomic<int> mReleased{0};
    std::vector<std::thread> mThreads;
};

TEST(EventTest, ManualResetReleasesEveryWaiterAndStaysSignalled) {
    os::Handle event = os::CreateEvent(true, false, nullptr);
    ASSERT_NE(event, nullptr);
    {
        Waiters waiters(event, 4);
        // Gives the threads time to reach their wait. A thread that is still starting does not
        // upset the check, since its count is 0 as well.
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(waiters.released(), 0);
        ASSERT_TRUE(os::SetEvent(event));
        EXPECT_TRUE(fixtures::WaitUntil([&] { return waiters.released() == 4; }));
    }
    // A wait that succeeds on a manual-reset event does not clear it, so the signal outlasts the
    // four waiters and goes away with ResetEvent.
    EXPECT_EQ(os::WaitForSingleObject(event, 0), os::kWaitObject0);
    ASSERT_TRUE(os::ResetEvent(event));
    EXPECT_EQ(os::WaitForSingleObject(event, 0), os::kWaitTimeout);
    EXPECT_TRUE(os::CloseHandle(event));
}

TEST(EventTest, AutoResetReleasesOneWaiterPerSignal) {
    os::Handle event = os::CreateEvent(false, false, nullptr);
    ASSERT_NE(event, nullptr);
    {
        Waiters waiters(event, 3);
        // An auto-reset event is either signalled or not and does not count its signals. Each
        // round therefore waits until the last signal was taken before it sets the event again;
        // sets in quick succession could merge into one and leave a waiter blocked in the
        // destructor.
        for (int expected = 1; expected <= 3; ++expected) {
            ASSERT_TRUE(os::SetEvent(event));
            ASSERT_TRUE(fixtures::WaitUntil([&] { return waiters.released() == expected; }));
            // A second waiter must not slip through on the same signal.
            std::this_thread::sleep_for(20ms);
            EXPECT_EQ(waiters.released(), expected);
        }
    }
    // Three signals met three waiters, so nothing is left over for this poll.
    EXPECT_EQ(os::WaitForSingleObject(event, 0), os::kWaitTimeout);

    // With nobody waiting, the signal is kept for the next wait: the first poll takes it and the
    // second finds the event clear.
    ASSERT_TRUE(os::SetEvent(event));
    EXPECT_EQ(os::WaitForSingleObject(event, 0), os::kWaitObject0);
    EXPECT_EQ(os::WaitForSingleObject(event, 0), os::kWaitTimeout);
    os::CloseHandle(event);
}

TEST(EventTest, InitialStateAndTimeOut) {
    os::Handle signalled = os::CreateEvent(true, true, nullptr);
    os::Handle cleared = os::CreateEvent(true, false, nullptr);
    EXPECT_EQ(os::WaitForSingleObject(signalled, 0), os::kWaitObject0);

    // The lower bound shows that the wait does not end early. The upper one is wide enough for a
    // busy machine, yet would still catch a time-out of 60 taken as seconds.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(os::WaitForSingleObject(cleared, 60), os::kWaitTimeout);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 60ms);
    EXPECT_LT(waited, 10s);
    os::CloseHandle(signalled);
    os::CloseHandle(cleared);
}

TEST(EventTest, SignalFromAnotherThreadEndsTimedWait) {
    os::Handle event = os::CreateEvent(false, false, nullptr);
    std::thread setter([event] {
        std::this_thread::sleep_for(20ms);
        os::SetEvent(event);
    });
    // The order of the two threads does not matter: if the set comes first, the event stays
    // signalled until this wait takes it. The long but finite time-out turns a lost signal into a
    // failed check instead of a hang.
    EXPECT_EQ(os::WaitForSingleObject(event, 20'000), os::kWaitObject0);
    setter.join();
    os::CloseHandle(event);
}

TEST(MutexTest, OwnerTakesItAgainAndMustReleaseAsOften) {
    os::Handle mutex = os::CreateMutex(false, nullptr);
    ASSERT_NE(mutex, nullptr);
    // Tries the mutex from a thread that does not own it, because the owner's own wait would
    // succeed again. If the try succeeds it releases at once, so the helper thread does not end as
    // the owner.
    auto takenElsewhere = [mutex] {
        return OnOtherThread([mutex] {
            const uint32_t result = os::WaitForSingleObject(mutex, 0);
            if (result == os::kWaitObject0) os::ReleaseMutex(mutex);
            return result;
        });
    };

    // Two successful waits make the ownership two deep. The first release leaves one level, so
    // another thread still times out; the second leaves none and the other thread gets in.
    ASSERT_EQ(os::WaitForSingleObject(mutex, 0), os::kWaitObject0);
    ASSERT_EQ(os::WaitForSingleObject(mutex, 0), os::kWaitObject0);
    EXPECT_EQ(takenElsewhere(), os::kWaitTimeout);
    EXPECT_TRUE(os::ReleaseMutex(mutex));
    EXPECT_EQ(takenElsewhere(), os::kWaitTimeout);
    EXPECT_TRUE(os::ReleaseMutex(mutex));
    EXPECT_EQ(takenElsewhere(), os::kWaitObject0);

    // Clears the last error so that the check below sees the code set by this failed release and
    // not one left from earlier. The mutex is free at this point, and releasing a free mutex
    // counts as not being its owner.
    os::SetLastError(os::kErrorSuccess);
    EXPECT_FALSE(os::ReleaseMutex(mutex));
    EXPECT_EQ(os::GetLastError(), os::kErrorNotOwner);
    os::CloseHandle(mutex);
}

TEST(MutexTest, OnlyTheOwnerMayRelease) {
    // The first argument makes the calling thread the owner from the start, so no wait is needed
    // before the release at the end.
    os::Handle mutex = os::CreateMutex(true, nullptr);
    ASSERT_NE(mutex, nullptr);
    const uint32_t otherRelease = OnOtherThread([mutex] {
        // The error is read inside the lambda because each thread has its own last error; after
        // the join the test thread could not see it.
        return os::ReleaseMutex(mutex) ? os::kErrorSuccess : os::GetLastError();
    });
    EXPECT_EQ(otherRelease, os::kErrorNotOwner);
    // The refused release must not have loosened the ownership, so a third thread still cannot
    // take the mutex.
    EXPECT_EQ(OnOtherThread([mutex] { return os::WaitForSingleObject(mutex, 0); }), os::kWaitTimeout);
    EXPECT_TRUE(os::ReleaseMutex(mutex));
    os::CloseHandle(mutex);
}

TEST(MutexTest, KeepsThreadsOutOfEachOthersWay) {
    os::Handle mutex = os::CreateMutex(false, nullptr);
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    int counter = 0;  // deliberately not atomic: the mutex guards it
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                os::WaitForSingleObject(mutex, os::kInfinite);
                // The read and the write are separate steps, so two threads inside at once could
                // both read 5 and both write 6, losing an addition. With the mutex held around
                // them, the total after the joins is 4 * 2000 = 8000.
                counter = counter + 1;
                os::ReleaseMutex(mutex);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counter, kThreads * kRounds);
    os::CloseHandle(mutex);
}

TEST(SemaphoreTest, CountStaysWithinItsMaximum) {
    os::Handle semaphore = os::CreateSemaphore(1, 3, nullptr);
    ASSERT_NE(semaphore, nullptr);
    EXPECT_EQ(os::WaitForSingleObject(semaphore, 0), os::kWaitObject0);
    EXPECT_EQ(os::WaitForSingleObject(semaphore, 0), os::kWaitTimeout);

    int32_t previous = -1;
    // The count goes from 0 to 2, and the value before the release, 0, is handed back.
    ASSERT_TRUE(os::ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(previous, 0);
    previous = -1;
    // 2 + 2 would pass the maximum of 3. The release is refused as a whole: the count does not
    // rise to 3, and `previous` keeps the -1 put there to show that it was not written.
    EXPECT_FALSE(os::ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(os::GetLastError(), os::kErrorTooManyPosts);
    EXPECT_EQ(previous, -1);
    ASSERT_TRUE(os::ReleaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(previous, 2);
    // The count is now 3, so even one more is too many. A release of 0 is refused for another
    // reason, as an invalid parameter, whatever the count.
    EXPECT_FALSE(os::ReleaseSemaphore(semaphore, 1, nullptr));
    EXPECT_FALSE(os::ReleaseSemaphore(semaphore, 0, nullptr));
    EXPECT_EQ(os::GetLastError(), os::kErrorInvalidParameter);

    // Exactly three waits succeed, which shows that none of the refused releases added to the
    // count.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(os::WaitForSingleObject(semaphore, 0), os::kWaitObject0);
    EXPECT_EQ(os::WaitForSingleObject(semaphore, 0), os::kWaitTimeout);
    os::CloseHandle(semaphore);
}

TEST(SemaphoreTest, ReleaseLetsAsManyWaitersThrough) {
    os::Handle semaphore = os::CreateSemaphore(0, 8, nullptr);
    {
        Waiters waiters(semaphore, 5);
        // The threads may not be waiting yet. That does no harm, because a semaphore keeps its
        // count until somebody takes it, unlike an event that would merge the signals.
        ASSERT_TRUE(os::ReleaseSemaphore(semaphore, 3, nullptr));
        ASSERT_TRUE(fixtures::WaitUntil([&] { return waiters.released() == 3; }));
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(waiters.released(), 3);
        // Frees the last two waiters so that the joins at the end of the block can finish. Five
        // were released and five taken, so the count ends at 0.
        ASSERT_TRUE(os::ReleaseSemaphore(semaphore, 2, nullptr));
    }
    EXPECT_EQ(os::WaitForSingleObject(semaphore, 0), os::kWaitTimeout);
    os::CloseHandle(semaphore);
}

TEST(SemaphoreTest, RejectsImpossibleCounts) {
    struct Case {
        int32_t initial;
        int32_t maximum;
    };
    // The pairs are a negative start, a start above the maximum, a maximum of zero and a negative
    // maximum. The error is cleared in each pass, so that one case cannot pass on the error left
    // by the one before.
    for (const Case& c : {Case{-1, 1}, Case{2, 1}, Case{0, 0}, Case{0, -4}}) {
        os::SetLastError(os::kErrorSuccess);
        EXPECT_EQ(os::CreateSemaphore(c.initial, c.maximum, nullptr), nullptr) << c.initial << "/" << c.maximum;
        EXPECT_EQ(os::GetLastError(), os::kErrorInvalidParameter);
    }
}

// Reduces the creation of each kind of object to a function of the name alone, so that the same
// naming tests run for each kind. `create` is a plain function pointer, so the lambdas given for
// it must not capture anything.
struct NamedKind {
    const char* label;
    os::Handle (*create)(const char* name);
};

// GoogleTest finds this overload through the argument's type and prints the label in messages
// instead of the raw bytes of the struct.
void PrintTo(const NamedKind& kind, std::ostream* out) { *out << kind.label; }

class NamedObjectTest : public testing::TestWithParam<NamedKind> {};

TEST_P(NamedObjectTest, SameNameOpensTheLiveObjectUntilItsLastHandleCloses) {
    const NamedKind& kind = GetParam();
    // Each successful creation, whether it makes or opens, adds a handle that must be closed. The
    // last error tells the two apart: success for a new object, already-exists for an opened one.
    os::Handle first = kind.create("ZantTest0_shared");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(os::GetLastError(), os::kErrorSuccess);

    os::Handle second = kind.create("ZantTest0_shared");
    // Opening by name gives back the same handle value, so handles are counted, not told apart by
    // value. The count goes 1, 2 here, back to 1 after the first close, to 2 with `third`, and to
    // 0 after two more closes; the close after that fails.
    EXPECT_EQ(second, first);
    EXPECT_EQ(os::GetLastError(), os::kErrorAlreadyExists);

    os::Handle other = kind.create("ZantTest1_shared");
    EXPECT_NE(other, first);
    EXPECT_EQ(os::GetLastError(), os::kErrorSuccess);

    // Closing one of two handles leaves the object and its name.
    EXPECT_TRUE(os::CloseHandle(first));
    os::Handle third = kind.create("ZantTest0_shared");
    EXPECT_EQ(third, second);
    EXPECT_EQ(os::GetLastError(), os::kErrorAlreadyExists);
    EXPECT_TRUE(os::CloseHandle(second));
    EXPECT_TRUE(os::CloseHandle(third));
    EXPECT_FALSE(os::CloseHandle(third));

    // The name went with the object.
    os::Handle fresh = kind.create("ZantTest0_shared");
    EXPECT_EQ(os::GetLastError(), os::kErrorSuccess);
    os::CloseHandle(fresh);
    os::CloseHandle(other);
}

TEST_P(NamedObjectTest, NullAndEmptyNamesMakeSeparateObjects) {
    const NamedKind& kind = GetParam();
    // The cast gives both entries the type const char*, without which the type of the braced list
    // could not be deduced.
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        os::Handle a = kind.create(name);
        os::Handle b = kind.create(name);
        EXPECT_NE(a, b);
        EXPECT_EQ(os::GetLastError(), os::kErrorSuccess);
        os::CloseHandle(a);
        os::CloseHandle(b);
    }
}

// The lambdas fix the other creation arguments, such as manual reset for the event and 0 of 1 for
// the semaphore. The last lambda ends each test's name with the label, so labels must be unique
// and made of characters that GoogleTest allows in names.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NamedObjectTest,
    testing::Values(NamedKind{"Mutex", [](const char* name) { return os::CreateMutex(false, name); }},
                    NamedKind{"Event", [](const char* name) { return os::CreateEvent(true, false, name); }},
                    NamedKind{"Semaphore", [](const char* name) { return os::CreateSemaphore(0, 1, name); }},
                    NamedKind{"Timer", [](const char* name) { return os::CreateWaitableTimer(false, name); }}),
    [](const testing::TestParamInfo<NamedKind>& info) { return info.param.label; });

TEST(NamedObjectKindsTest, HaveSeparateNamesAndReopenedObjectsAreShared) {
    // Mutexes and events keep their names apart: the second creation under the same text reports a
    // new object rather than an opened one or a clash of kinds.
    os::Handle mutex = os::CreateMutex(false, "ZantTest_same");
    os::Handle event = os::CreateEvent(true, false, "ZantTest_same");
    EXPECT_EQ(os::GetLastError(), os::kErrorSuccess);
    EXPECT_NE(static_cast<void*>(mutex), static_cast<void*>(event));

    // An open through the name sees what was done through the first handle;
    // the parameters of the second creation do not apply.
    os::Handle again = os::CreateEvent(false, true, "ZantTest_same");
    EXPECT_EQ(os::WaitForSingleObject(again, 0), os::kWaitTimeout);
    os::SetEvent(event);
    EXPECT_EQ(os::WaitForSingleObject(again, 0), os::kWaitObject0);
    EXPECT_EQ(os::WaitForSingleObject(again, 0), os::kWaitObject0);  // still manual reset
    // `event` and `again` refer to one object but came from two creations, so both closes are owed
    // and both must succeed.
    for (os::Handle handle : {mutex, event, again}) EXPECT_TRUE(os::CloseHandle(handle));
}

TEST(HandleTest, BadHandlesFailWithInvalidHandle) {
    // The argument is evaluated before the body runs, so the last error read here is the one of
    // the call under test. It is cleared afterwards, so that the next call must set it anew.
    auto expectInvalid = [](bool failed) {
        EXPECT_TRUE(failed);
        EXPECT_EQ(os::GetLastError(), os::kErrorInvalidHandle);
        os::SetLastError(os::kErrorSuccess);
    };
    expectInvalid(!os::CloseHandle(nullptr));
    expectInvalid(os::WaitForSingleObject(nullptr, 0) == os::kWaitFailed);
    expectInvalid(!os::SetEvent(nullptr));

    os::Handle mutex = os::CreateMutex(false, nullptr);
    // The handle is live but of the wrong kind. It must fail just as a null handle does, instead
    // of being treated as an event, semaphore, timer or thread.
    expectInvalid(!os::SetEvent(mutex));
    expectInvalid(!os::ReleaseSemaphore(mutex, 1, nullptr));
    expectInvalid(!os::SetWaitableTimer(mutex, -1, 0));
    expectInvalid(os::ResumeThread(mutex) == -1);
    EXPECT_TRUE(os::CloseHandle(mutex));
    expectInvalid(!os::CloseHandle(mutex));
}

// --- Numbered events -----------------------------------------------------------------

namespace {

// Whether an event of that name lives: making one under it opens it.
bool EventNameLives(const std::string& name) {
    // If no such event lives, this makes one for a moment, and the close takes it away again, so
    // asking leaves no event behind. The error is read before the close, which may change it.
    // Asking does overwrite the thread's last error, so callers check their own error first.
    const os::Handle probe = os::CreateEvent(true, false, name.c_str());
    const bool lives = os::GetLastError() == os::kErrorAlreadyExists;
    os::CloseHandle(probe);
    return lives;
}

}  // namespace

TEST(NumberedEventTest, IsFoundUnderItsNameAndSharesItsStateWithWhoOpensIt) {
    // The name is the prefix, the number in decimal, an underscore and the tag. The names that
    // must not be found differ by one step each: a digit less, a letter less, and a leading zero.
    const os::Handle event = os::CreateNumberedEvent(true, false, "NumEv", 42, "Tag");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(os::GetLastError(), os::kErrorSuccess);
    EXPECT_TRUE(EventNameLives("NumEv42_Tag"));
    EXPECT_FALSE(EventNameLives("NumEv4_Tag"));
    EXPECT_FALSE(EventNameLives("NumEv42_Ta"));
    EXPECT_FALSE(EventNameLives("NumEv042_Tag"));

    // Asks for auto reset, but the event exists and keeps its manual reset, which is why two polls
    // in a row succeed below.
    const os::Handle opened = os::CreateEvent(false, false, "NumEv42_Tag");
    EXPECT_EQ(os::GetLastError(), os::kErrorAlreadyExists);
    EXPECT_TRUE(os::SetEvent(opened));
    EXPECT_EQ(os::WaitForSingleObject(event, 0), os::kWaitObject0);
    EXPECT_EQ(os::WaitForSingleObject(event, 0), os::kWaitObject0) << "manual reset, as made";
    EXPECT_TRUE(os::CloseHandle(event));
    EXPECT_EQ(os::WaitForSingleObject(opened, 0), os::kWaitObject0) << "alive while a handle is open";
    EXPECT_TRUE(os::CloseHandle(opened));
    EXPECT_FALSE(os::CloseHandle(opened));
    EXPECT_EQ(os::WaitForSingleObject(event, 0), os::kWaitFailed);
    EXPECT_EQ(os::GetLastError(), os::kErrorInvalidHandle);
    EXPECT_FALSE(EventNameLives("NumEv42_Tag"));
}

TEST(NumberedEventTest, LongTagsAndTheCutAt255Characters) {
    const std::string longTag(30, 't');
    const std::string tooLong(300, 'u');
    const os::Handle first = os::CreateNumberedEvent(true, false, "NumEv", 7, longTag.c_str());
    const os::Handle second = os::CreateNumberedEvent(true, false, "NumEv", 8, tooLong.c_str());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(EventNameLives("NumEv7_" + longTag));
    // The prefix, number and underscore take 7 characters, so 300 letters would make 307. The cut
    // at 255 leaves 248 of them. The name one character shorter must not be found, which fixes the
    // place of the cut exactly.
    const std::string cut = ("NumEv8_" + tooLong).substr(0, 255);
    EXPECT_TRUE(EventNameLives(cut));
    EXPECT_FALSE(EventNameLives(cut.substr(0, 254)));
    os::CloseHandle(first);
    os::CloseHandle(second);
}

TEST(NumberedEventTest, AnEventMadeUnderItsNameFirstIsOpened) {
    // Here the plain event comes first, and the numbered creation must find it by the text it
    // would have built. A signal through one handle then shows through the other.
    const os::Handle named = os::CreateEvent(true, false, "NumEv9_Earlier");
    ASSERT_NE(named, nullptr);
    const os::Handle numbered = os::CreateNumberedEvent(true, false, "NumEv", 9, "Earlier");
    EXPECT_EQ(os::GetLastError(), os::kErrorAlreadyExists);
    EXPECT_TRUE(os::SetEvent(numbered));
    EXPECT_EQ(os::WaitForSingleObject(named, 0), os::kWaitObject0);
    os::CloseHandle(numbered);
    os::CloseHandle(named);
}

TEST(NumberedEventTest, StateInTheCreatorsWordStaysWithOpenedHandlesAfterItCloses) {
    // The event's state is kept in this word, owned by the test, so it must live until the
    // creator's handle is closed. Setting the word signals the event without a call through the
    // handle, and ResetEvent clears the word in turn.
    os::EventWord word;
    const os::Handle event = os::CreateNumberedEvent(true, false, "NumEv", 10, "Word", &word);
    ASSERT_NE(event, nullptr);
    ASSERT_EQ(os::GetEventWord(event), &word);
    word.set();
    EXPECT_EQ(os::WaitForSingleObject(event, 0), os::kWaitObject0);
    EXPECT_TRUE(os::ResetEvent(event));
    EXPECT_FALSE(word.isSet());

    const os::Handle opened = os::CreateEvent(true, false, "NumEv10_Word");
    ASSERT_EQ(os::GetLastError(), os::kErrorAlreadyExists);
    EXPECT_TRUE(os::CloseHandle(opened)) << "the opener's close leaves the word in use";
    word.set();
    EXPECT_EQ(os::WaitForSingleObject(event, 0), os::kWaitObject0);

    // The creator closes while this handle is open and the word is set. The state has to move out
    // of the word at that close: resetting the word afterwards does not clear the event, and the
    // event no longer reports a word of a creator. Set and reset through the handle go on working.
    const os::Handle keeper = os::CreateEvent(true, false, "NumEv10_Word");
    ASSERT_EQ(os::GetLastError(), os::kErrorAlreadyExists);
    EXPECT_TRUE(os::CloseHandle(event));
    word.reset();  // the creator's word is its own again
    EXPECT_EQ(os::WaitForSingleObject(keeper, 0), os::kWaitObject0);
    EXPECT_EQ(os::GetEventWord(keeper), nullptr);
    EXPECT_TRUE(os::ResetEvent(keeper));
    EXPECT_EQ(os::WaitForSingleObject(keeper, 0), os::kWaitTimeout);
    os::CloseHandle(keeper);
}

TEST(NumberedEventTest, AutoResetReleasesOneWaiterPerSignal) {
    const os::Handle event = os::CreateNumberedEvent(false, false, "NumEv", 11, "Auto");
    ASSERT_NE(event, nullptr);
    {
        Waiters waiters(event, 3);
        for (int i = 1; i <= 3; ++i) {
            // A poll could steal a signal meant for a waiter. It does not here, because the round
            // before has already seen a waiter count the last signal; it confirms that the event
            // is clear before the next set, so that no two signals merge.
            ASSERT_TRUE(fixtures::WaitUntil([&] { return os::WaitForSingleObject(event, 0) == os::kWaitTimeout; }));
            os::SetEvent(event);
            ASSERT_TRUE(fixtures::WaitUntil([&] { return waiters.released() >= i; }));
        }
    }
    EXPECT_EQ(os::WaitForSingleObject(event, 0), os::kWaitTimeout);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(os::WaitForSingleObject(event, 20), os::kWaitTimeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
    os::CloseHandle(event);
}

TEST(NumberedEventTest, FailsLikeOtherCreationsWhenAskedTo) {
    // The next single creation fails. The second try with the same arguments succeeds, so the
    // request is used up by one failure.
    os::DebugFailObjectCreations(1);
    EXPECT_EQ(os::CreateNumberedEvent(true, false, "NumEv", 12, "Fail"), nullptr);
    EXPECT_EQ(os::GetLastError(), os::kErrorNotEnoughMemory);
    const os::Handle event = os::CreateNumberedEvent(true, false, "NumEv", 12, "Fail");
    EXPECT_NE(event, nullptr);
    os::CloseHandle(event);
}

// --- Numbered events over their creators' records ---------------------------------

TEST(RecordEventTest, IsFoundUnderTheNameItWasMadeUnder) {
    const std::string longTag(300, 'r');
    // 0x80000005 is 2147483653 unsigned; read as a signed 32-bit number it is 2147483653 -
    // 4294967296 = -2147483643, which is what the name shows. In the last case the 9 characters of
    // "RecEv301_" and 300 letters are cut to 255, and the name of 254 must not be found.
    struct Case {
        const char* prefix;
        uint32_t number;
        std::string tag;
        std::string name;
        std::vector<std::string> others;  // names it must not answer to
    } cases[] = {
        {"RecEv", 300, "Tag", "RecEv300_Tag", {"RecEv30_Tag", "RecEv300_Ta", "RecEv0300_Tag", "RecEv300_Tag2"}},
        {"RecEv", 0, "Zero", "RecEv0_Zero", {"RecEv00_Zero", "RecEv-0_Zero"}},
        // Printed as a signed number, as the engine's names are.
        {"RecEv", 0x80000005u, "Neg", "RecEv-2147483643_Neg", {"RecEv2147483653_Neg"}},
        // Digits in the prefix: the number is where the prefix ends.
        {"Ev2", 5, "Digit", "Ev25_Digit", {"Ev2_Digit", "Ev5_Digit"}},
        {"RecEv", 301, longTag, ("RecEv301_" + longTag).substr(0, 255), {("RecEv301_" + longTag).substr(0, 254)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 40));
        // The event's state sits in this record, so the record must stay alive until the handle is
        // closed. Both happen within one pass of the loop.
        os::NumberedEventRecord record;
        const os::Handle event = os::CreateNumberedEventIn(&record, true, false, c.prefix, c.number, c.tag.c_str());
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(os::GetLastError(), os::kErrorSuccess);
        EXPECT_EQ(os::GetEventWord(event), &record.word);
        EXPECT_TRUE(EventNameLives(c.name));
        for (const std::string& other : c.others) EXPECT_FALSE(EventNameLives(other)) << other;
        EXPECT_TRUE(os::CloseHandle(event));
        EXPECT_FALSE(EventNameLives(c.name));
    }
}

// The tag may sit in a buffer that the caller reuses at once.
TEST(RecordEventTest, KeepsItsNameWhenTheCallersTagBufferChanges) {
    char tag[16] = "FirstTag";
    os::NumberedEventRecord first;
    os::NumberedEventRecord second;
    const os::Handle one = os::CreateNumberedEventIn(&first, true, false, "RecEv", 310, tag);
    // Overwrites the buffer between the two creations. The first event must go on answering to the
    // text that was there when it was made.
    std::snprintf(tag, sizeof tag, "OtherTag");
    const os::Handle two = os::CreateNumberedEventIn(&second, true, false, "RecEv", 311, tag);
    EXPECT_TRUE(EventNameLives("RecEv310_FirstTag"));
    EXPECT_FALSE(EventNameLives("RecEv310_OtherTag"));
    EXPECT_TRUE(EventNameLives("RecEv311_OtherTag"));
    os::CloseHandle(one);
    os::CloseHandle(two);
}

TEST(RecordEventTest, OpenersShareTheStateAndKeepItAfterTheCreatorCloses) {
    os::NumberedEventRecord record;
    const os::Handle event = os::CreateNumberedEventIn(&record, true, false, "RecEv", 320, "Share");
    ASSERT_NE(event, nullptr);

    const os::Handle opened = os::CreateEvent(false, false, "RecEv320_Share");
    ASSERT_EQ(os::GetLastError(), os::kErrorAlreadyExists);
    const os::Handle again = os::CreateEvent(true, false, "RecEv320_Share");
    ASSERT_EQ(os::GetLastError(), os::kErrorAlreadyExists);
    EXPECT_TRUE(os::SetEvent(opened));
    EXPECT_TRUE(record.word.isSet()) << "an opener signals the creator's word";
    EXPECT_EQ(os::WaitForSingleObject(again, 0), os::kWaitObject0);
    EXPECT_TRUE(os::ResetEvent(event));
    EXPECT_EQ(os::WaitForSingleObject(again, 0), os::kWaitTimeout);
    EXPECT_TRUE(os::CloseHandle(opened));

    // Signals the event just before the close, and the record is reset just after it. The two then
    // differ, so the wait through `again` shows that the openers' state has left the record.
    record.word.set();
    EXPECT_TRUE(os::CloseHandle(event));
    // The creator's handle is finished after one close, even though an opener keeps the event
    // alive. It neither closes a second time nor can be waited on.
    EXPECT_FALSE(os::CloseHandle(event));
    EXPECT_EQ(os::WaitForSingleObject(event, 0), os::kWaitFailed);
    record.word.reset();  // the record is the creator's again
    EXPECT_EQ(os::WaitForSingleObject(again, 0), os::kWaitObject0) << "the state as it was at the close";
    EXPECT_TRUE(EventNameLives("RecEv320_Share")) << "alive while an opener's handle is open";
    EXPECT_TRUE(os::CloseHandle(again));
    EXPECT_FALSE(EventNameLives("RecEv320_Share"));
}

// A thread waiting through a handle opened by name while the creator closes
// its handle and drops its record is woken by a later signal, and never
// touches the record again.
TEST(RecordEventTest, AWaiterThroughAnOpenedHandleOutlivesTheCreatorsClose) {
    // On the heap so that the record can be freed while the other thread is still waiting.
    auto record = std::make_unique<os::NumberedEventRecord>();
    const os::Handle event = os::CreateNumberedEventIn(record.get(), true, false, "RecEv", 340, "Outlive");
    ASSERT_NE(event, nullptr);
    const os::Handle opened = os::CreateEvent(true, false, "RecEv340_Outlive");
    ASSERT_EQ(os::GetLastError(), os::kErrorAlreadyExists);
    // Starts as a failure, so the check at the end cannot pass unless the waiter stored a real
    // result.
    std::atomic<uint32_t> result{os::kWaitFailed};
    std::thread waiter([&] { result.store(os::WaitForSingleObject(opened, 10000)); });
    std::this_thread::sleep_for(20ms);  // most likely asleep by now
    // The close has to move the sleeping waiter off the record before the record is freed, and the
    // later signal through `opened` must still reach it. Should the waiter be late, the test holds
    // as well, since the manual-reset event stays signalled.
    EXPECT_TRUE(os::CloseHandle(event));
    record.reset();
    EXPECT_TRUE(os::SetEvent(opened));
    waiter.join();
    EXPECT_EQ(result.load(), os::kWaitObject0);
    EXPECT_TRUE(os::CloseHandle(opened));
}

// Numbers far apart may share the layer's place for them; each event still
// answers to its own name only and closes on its own.
TEST(RecordEventTest, EventsWhoseNumbersShareAPlaceStayApart) {
    // Gives the numbers 330, 1048906 and 2097482.
    constexpr uint32_t kApart = 1u << 20;
    os::NumberedEventRecord records[3];
    os::Handle events[3];
    for (uint32_t i = 0; i < 3; ++i) {
        events[i] = os::CreateNumberedEventIn(&records[i], true, false, "RecEv", 330 + i * kApart, "Place");
        ASSERT_NE(events[i], nullptr);
    }
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(EventNameLives("RecEv" + std::to_string(330 + i * kApart) + "_Place")) << i;
    }
    EXPECT_TRUE(os::SetEvent(events[1]));
    EXPECT_FALSE(records[0].word.isSet());
    EXPECT_TRUE(records[1].word.isSet());
    // The first and the last event are closed before the middle one, so that an event is left
    // between two that went away; its signal must survive the first close.
    EXPECT_TRUE(os::CloseHandle(events[0]));
    EXPECT_EQ(os::WaitForSingleObject(events[1], 0), os::kWaitObject0);
    EXPECT_EQ(os::WaitForSingleObject(events[2], 0), os::kWaitTimeout);
    EXPECT_TRUE(os::CloseHandle(events[2]));
    EXPECT_TRUE(os::CloseHandle(events[1]));
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(os::WaitForSingleObject(events[i], 0), os::kWaitFailed) << i;
        EXPECT_FALSE(EventNameLives("RecEv" + std::to_string(330 + i * kApart) + "_Place")) << i;
    }
}

// Creators make, signal and close their events while another thread opens
// them by name: an opener always meets a live event or none, and the
// creator's waits see the opener's signals.
TEST(RecordEventTest, OpeningByNameWhileCreatorsComeAndGo) {
    constexpr uint32_t kRounds = 300;
    std::atomic<uint32_t> live{0};  // number + 1 of the event to open, 0 for none
    std::atomic<bool> done{false};
    std::thread opener([&] {
        while (!done.load()) {
            const uint32_t number = live.load();
            if (number == 0) continue;
            // The creator may have closed the event since `live` was read. This call then makes a
            // new one, reports success and closes it without a signal. Each round has its own
            // number, so such a leftover cannot meet the event of a later round.
            const os::Handle opened =
                os::CreateEvent(true, false, ("RecEv" + std::to_string(number - 1) + "_Race").c_str());
            if (os::GetLastError() == os::kErrorAlreadyExists) os::SetEvent(opened);
            os::CloseHandle(opened);
        }
    });
    for (uint32_t round = 0; round < kRounds; ++round) {
        const uint32_t number = 400 + round;
        os::NumberedEventRecord record;
        const os::Handle event = os::CreateNumberedEventIn(&record, true, false, "RecEv", number, "Race");
        ASSERT_NE(event, nullptr);
        // Published after the creation, so the opener cannot make an event under this name first
        // and turn the creator's call into an open.
        live.store(number + 1);
        EXPECT_EQ(os::WaitForSingleObject(event, 5000), os::kWaitObject0) << round;
        // Withdrawn before the close, to stop new opens. The opener may still hold a handle from
        // an earlier read, so the close can overlap with its set or close; the record is dropped
        // once the close has returned.
        live.store(0);
        EXPECT_TRUE(os::CloseHandle(event));
    }
    done.store(true);
    opener.join();
}

// Events are made on one thread, found by name from another and closed on a
// third; a thread started after the maker ended makes events beside those
// the maker left live. Each name answers for its own event to the end, and a
// closed event's handle stays closed whoever makes events after it.
TEST(RecordEventTest, MadeClosedAndFoundOnDifferentThreads) {
    constexpr uint32_t kEvents = 40;
    std::vector<std::unique_ptr<os::NumberedEventRecord>> records;
    // Sized before the threads start, so they write to separate elements and the vector does not
    // move under them. The records are allocated one by one and keep their addresses.
    std::vector<os::Handle> events(2 * kEvents);
    for (uint32_t i = 0; i < 2 * kEvents; ++i) records.push_back(std::make_unique<os::NumberedEventRecord>());
    const auto name = [](uint32_t i) { return "RecEv" + std::to_string(500 + i) + "_Threads"; };
    const auto make = [&](uint32_t from) {
        for (uint32_t i = from; i < from + kEvents; ++i) {
            events[i] = os::CreateNumberedEventIn(records[i].get(), true, false, "RecEv", 500 + i, "Threads");
        }
    };
    // The makers run one after the other, not side by side: the first makes numbers 500 to 539 and
    // ends, the second 540 to 579.
    std::thread(make, 0).join();
    std::thread(make, kEvents).join();  // the first maker has ended by now
    for (uint32_t i = 0; i < 2 * kEvents; ++i) {
        ASSERT_NE(events[i], nullptr) << i;
        EXPECT_TRUE(EventNameLives(name(i))) << i;
    }
    // The odd events are closed on a thread of their own.
    std::thread([&] {
        for (uint32_t i = 1; i < 2 * kEvents; i += 2) EXPECT_TRUE(os::CloseHandle(events[i])) << i;
    }).join();
    // Made after 40 closes, so they could take over what the closed events left behind. The old
    // handles are then used again below, and none of that may signal or close one of these four.
    os::NumberedEventRecord later[4];
    os::Handle laterEvents[4];
    for (uint32_t i = 0; i < 4; ++i) {
        laterEvents[i] = os::CreateNumberedEventIn(&later[i], true, false, "RecEv", 700 + i, "Later");
    }
    for (uint32_t i = 0; i < 2 * kEvents; ++i) {
        SCOPED_TRACE(i);
        const bool open = i % 2 == 0;
        EXPECT_EQ(EventNameLives(name(i)), open);
        // The set must fail for the odd events, closed on another thread, and succeed for the even
        // ones. After the even ones are closed here, a further close fails for both.
        EXPECT_EQ(os::SetEvent(events[i]), open);
        if (open) {
            EXPECT_TRUE(records[i]->word.isSet());
            EXPECT_TRUE(os::CloseHandle(events[i]));
        }
        EXPECT_FALSE(os::CloseHandle(events[i]));
    }
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(later[i].word.isSet()) << i;
        EXPECT_TRUE(EventNameLives("RecEv" + std::to_string(700 + i) + "_Later")) << i;
        EXPECT_TRUE(os::CloseHandle(laterEvents[i])) << i;
    }
}

// One thread holds more live events than the layer keeps for a thread at
// hand: the rest are made another way, and every one is still found by its
// name, signalled through its own handle and closed once.
TEST(RecordEventTest, MoreLiveEventsOnOneThreadThanItKeepsAtHand) {
    constexpr uint32_t kEvents = 10000;
    // Sized once and not grown, because each live event points at the word inside its own element.
    std::vector<os::NumberedEventRecord> records(kEvents);
    std::vector<os::Handle> events(kEvents);
    for (uint32_t i = 0; i < kEvents; ++i) {
        events[i] = os::CreateNumberedEventIn(&records[i], true, false, "RecEv", 1000 + i, "Many");
        ASSERT_NE(events[i], nullptr) << i;
    }
    // Samples both ends and the places on either side of 4096 and 8192. The order must rise:
    // signalled events are not reset, and 4095 checks that 4096 is still clear before 4096 has its
    // turn.
    for (const uint32_t i : {0u, 1u, 4095u, 4096u, 4097u, 8191u, 8192u, kEvents - 1}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(EventNameLives("RecEv" + std::to_string(1000 + i) + "_Many"));
        EXPECT_TRUE(os::SetEvent(events[i]));
        EXPECT_TRUE(records[i].word.isSet());
        // The next event, or for the last one, 9999, the one before it. Its word must stay clear,
        // which shows that the signal went to the right record.
        const uint32_t neighbour = i + 1 < kEvents ? i + 1 : i - 1;
        EXPECT_FALSE(records[neighbour].word.isSet());
    }
    for (uint32_t i = 0; i < kEvents; ++i) ASSERT_TRUE(os::CloseHandle(events[i])) << i;
    for (const uint32_t i : {0u, 4096u, kEvents - 1}) {
        EXPECT_FALSE(EventNameLives("RecEv" + std::to_string(1000 + i) + "_Many")) << i;
        EXPECT_FALSE(os::CloseHandle(events[i])) << i;
    }
}

// Events made with texts kept for the life of the process, as the engine's
// jobs make theirs, take a shorter way after the thread's first; the way
// must keep every rule of the longer one, and their creator's close through
// the record as well as a close of the handle.
TEST(RecordEventTest, KeptTextsMadeOneAfterAnotherKeepTheirNamesAndState) {
    // What another handle does around the creator's close: none is opened, one stays open past it,
    // or one is opened and closed before it. Three rounds of the three cases make nine events,
    // numbered 800 to 808, so that each case also follows each of the others' leftovers on the
    // same thread.
    enum class Opening { kNone, kKeptPastTheCreatorsClose, kClosedFirst };
    const Opening openings[] = {Opening::kNone, Opening::kKeptPastTheCreatorsClose, Opening::kClosedFirst};
    const char* const prefix = "RecEv";  // one address, as a literal kept for the life of the process
    uint32_t number = 800;
    for (int round = 0; round < 3; ++round) {
        for (const Opening opening : openings) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", opening " << static_cast<int>(opening));
            // Built before the creation below, which raises `number` for the next pass.
            const std::string name = "RecEv" + std::to_string(number) + "_Kept";
            os::NumberedEventRecord record;
            const os::Handle event = os::CreateNumberedEventIn(&record, true, false, prefix, number++, "Kept", true);
            ASSERT_NE(event, nullptr);
            EXPECT_EQ(os::GetLastError(), os::kErrorSuccess);
            EXPECT_EQ(os::GetEventWord(event), &record.word);
            EXPECT_EQ(os::WaitForSingleObject(event, 0), os::kWaitTimeout) << "made not signalled";
            os::Handle opened = nullptr;
            if (opening != Opening::kNone) {
                opened = os::CreateEvent(true, false, name.c_str());
                ASSERT_EQ(os::GetLastError(), os::kErrorAlreadyExists);
                record.word.set();
                EXPECT_EQ(os::WaitForSingleObject(opened, 0), os::kWaitObject0);
                if (opening == Opening::kClosedFirst) {
                    EXPECT_TRUE(os::CloseHandle(opened));
                    opened = nullptr;
                }
            }
            // Closes with the record and the handle together instead of the handle alone. If an
            // opener is left, it must still see the signal set above.
            EXPECT_TRUE(os::CloseNumberedEventIn(&record, event));
            if (opened) {
                EXPECT_EQ(os::WaitForSingleObject(opened, 0), os::kWaitObject0) << "the opener keeps the state";
                EXPECT_TRUE(os::CloseHandle(opened));
            }
            EXPECT_FALSE(EventNameLives(name));
            // The name check before this changes the last error, so it is cleared to make sure
            // that the code read below comes from the repeated close.
            os::SetLastError(os::kErrorSuccess);
            EXPECT_FALSE(os::CloseNumberedEventIn(&record, event)) << "closed once already";
            EXPECT_EQ(os::GetLastError(), os::kErrorInvalidHandle);
        }
    }
}

TEST(RecordEventTest, KeptTextsStillMeetAskedFailuresAndEventsMadeUnderTheName) {
    const char* const prefix = "RecEv";
    os::NumberedEventRecord first;  // the thread's first takes the longer way
    const os::Handle firstEvent = os::CreateNumberedEventIn(&first, true, false, prefix, 850, "Meet", true);
    ASSERT_NE(firstEvent, nullptr);

    // The thread has made its first event with kept texts, so this failure is asked of the shorter
    // way, which must honour it too.
    os::DebugFailObjectCreations(1);
    os::NumberedEventRecord failing;
    EXPECT_EQ(os::CreateNumberedEventIn(&failing, true, false, prefix, 851, "Meet", true), nullptr);
    EXPECT_EQ(os::GetLastError(), os::kErrorNotEnoughMemory);

    const os::Handle named = os::CreateEvent(true, false, "RecEv852_Meet");
    ASSERT_NE(named, nullptr);
    os::NumberedEventRecord meeting;
    const os::Handle numbered = os::CreateNumberedEventIn(&meeting, true, false, prefix, 852, "Meet", true);
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(os::GetLastError(), os::kErrorAlreadyExists);
    // The name was taken, so the call opened the plain event and its state is not in `meeting`.
    // The close below gets the record and this handle all the same and must close just the handle,
    // leaving `named` its own.
    EXPECT_FALSE(os::IsRecordEventHandle(numbered));
    EXPECT_TRUE(os::SetEvent(numbered));
    EXPECT_EQ(os::WaitForSingleObject(named, 0), os::kWaitObject0);
    EXPECT_TRUE(os::CloseNumberedEventIn(&meeting, numbered)) << "closed as the handle it is";
    EXPECT_TRUE(os::CloseHandle(named));
    EXPECT_FALSE(EventNameLives("RecEv852_Meet"));

    EXPECT_TRUE(os::CloseNumberedEventIn(&first, firstEvent));
    EXPECT_FALSE(EventNameLives("RecEv850_Meet"));
}

// --- Waiting on an address -------------------------------------------------------

TEST(AddressWaitTest, ReturnsAtOnceWhenTheWordDiffersAndTimesOutWhenItStays) {
    std::atomic<uint32_t> word{1};
    // The word holds 1, not the expected 0, so the call returns true without sleeping; with no
    // time-out set, a sleep here would hang the test. The call after it expects 1, does sleep, and
    // returns false when its 20 ms are over.
    EXPECT_TRUE(os::WaitOnAddress(&word, 0, os::kInfinite));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(os::WaitOnAddress(&word, 1, 20));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

TEST(AddressWaitTest, WakeReleasesTheWaitersOfThatAddress) {
    std::atomic<uint32_t> word{0};
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        // The loop checks the word again after each return, because a return alone does not prove
        // that the word changed. A thread that starts after the store skips the wait, and one
        // caught between its check and the wait is let through because the wait compares the word
        // with 0 itself.
        waiters.emplace_back([&] {
            while (word.load() == 0) os::WaitOnAddress(&word, 0, os::kInfinite);
            ++released;
        });
    }
    // The store must come before the wakes. A thread woken while the word is still 0 would go back
    // to sleep with no further wake to come.
    word.store(1);
    os::WakeByAddressSingle(&word);
    os::WakeByAddressAll(&word);
    for (std::thread& waiter : waiters) waiter.join();
    EXPECT_EQ(released.load(), 3);
}

TEST(HandleTest, LastErrorBelongsToTheThread) {
    // A new thread starts with success as its last error, not with the code set here, and the code
    // it sets itself does not come back to this thread.
    os::SetLastError(os::kErrorNotOwner);
    EXPECT_EQ(OnOtherThread([] {
                  const uint32_t initial = os::GetLastError();
                  os::SetLastError(os::kErrorTooManyPosts);
                  return initial;
              }),
              os::kErrorSuccess);
    EXPECT_EQ(os::GetLastError(), os::kErrorNotOwner);
}

}  // namespace
