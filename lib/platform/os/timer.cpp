#include "platform/os/timer.h"

#include <algorithm>

#include "platform/os/clock.h"
#include "platform/os/kernel_object.h"

namespace platform::os {
namespace {

using FileTimeUnits = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;

// Due times further off are cut to a century, which keeps the deadline
// arithmetic far from overflowing.
constexpr int64_t kLongestDelay = int64_t{100} * 365 * 24 * 3600 * 10'000'000;

// Waiters compute their own wake-up from the due time, so a timer needs no
// thread of its own: it turns signalled when a waiter (or a zero-time-out
// poll) looks at it at or after the due time.
class TimerObject final : public Waitable {
public:
    static constexpr ObjectKind kKind = ObjectKind::kTimer;

    explicit TimerObject(bool manualReset) : Waitable(kKind), mManualReset(manualReset) {}

    void arm(Clock::time_point due, Clock::duration period) {
        std::lock_guard guard(mLock);
        mArmed = true;
        mSignalled = false;
        mDue = due;
        mPeriod = period;
        mChanged.notify_all();
    }

    // The signalled state stays as it is.
    void cancel() {
        std::lock_guard guard(mLock);
        mArmed = false;
    }

private:
    bool acquire(Clock::time_point now) override {
        fireIfDue(now);
        if (!mSignalled) return false;
        if (!mManualReset) mSignalled = false;
        return true;
    }

    Clock::time_point selfSignalTime() const override {
        return mArmed && !mSignalled ? mDue : Clock::time_point::max();
    }

    void fireIfDue(Clock::time_point now) {
        if (!mArmed || now < mDue) return;
        mSignalled = true;
        if (mPeriod == Clock::duration::zero()) {
            mArmed = false;
            return;
        }
        // Periods that passed unobserved fold into this one signal.
        mDue += ((now - mDue) / mPeriod + 1) * mPeriod;
    }

    const bool mManualReset;
    bool mSignalled = false;
    bool mArmed = false;
    Clock::time_point mDue;
    Clock::duration mPeriod{};
};

// The delay until a due time: negative values are relative, others absolute
// system times in the units of FileTimeNow. Past times give no delay.
std::chrono::steady_clock::duration DelayUntil(int64_t dueTime) {
    int64_t delay;
    if (dueTime < 0) {
        delay = dueTime < -kLongestDelay ? kLongestDelay : -dueTime;
    } else {
        delay = std::clamp<int64_t>(dueTime - FileTimeNow(), 0, kLongestDelay);
    }
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(FileTimeUnits(delay));
}

}  // namespace

Handle CreateWaitableTimer(bool manualReset, const char* name) {
    return RegisterObject(new TimerObject(manualReset), name);
}

bool SetWaitableTimer(Handle timer, int64_t dueTime, int32_t periodMs) {
    ObjectRef<TimerObject> object = ObjectAs<TimerObject>(timer);
    if (object == nullptr) return false;
    if (periodMs < 0) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    object->arm(std::chrono::steady_clock::now() + DelayUntil(dueTime), std::chrono::milliseconds(periodMs));
    return true;
}

bool CancelWaitableTimer(Handle timer) {
    ObjectRef<TimerObject> object = ObjectAs<TimerObject>(timer);
    if (object == nullptr) return false;
    object->cancel();
    return true;
}

}  // namespace platform::os
