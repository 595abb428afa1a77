#pragma once
// The game layer's base of a named thread: a subclass supplies the body
// (mRun), the class runs it on an engine thread, keeps its result and reports
// misuse with small status values.
//
// The body runs code of the subclass, so a subclass whose body may still be
// running when it is destroyed asks it to stop and joins it in its own
// destructor; the base destructor only makes sure that the object's storage
// never goes while the body still runs.

#include <atomic>
#include <cstdint>

namespace Zant::Core {
class CThread;
}

namespace Tov::Util {

class clsThread {
public:
    static constexpr int32_t kStatusOk = 0;
    // The operation does not fit the thread's joinable setting.
    static constexpr int32_t kStatusJoinableMismatch = 0x800001;
    // The thread is running already.
    static constexpr int32_t kStatusAlreadyRunning = 0x800002;
    // No engine thread could be made: the body does not run.
    static constexpr int32_t kStatusStartFailed = 0x800003;

    static constexpr int32_t kNameSize = 64;
    static constexpr uint32_t kStackSize = 16384;

    // The name is cut to 63 characters; "NewThread" without one.
    clsThread();
    explicit clsThread(const char* name);
    virtual ~clsThread();
    clsThread(const clsThread&) = delete;
    clsThread& operator=(const clsThread&) = delete;

    // The body, on the new thread; its result is kept.
    virtual int32_t mRun() = 0;

    // Starts the body on a new engine thread named with the name. A thread
    // that is not joinable is a misuse (reported; it still starts).
    int32_t mStart(bool joinable);
    // For a joinable thread: waits for the body to return, then releases the
    // engine thread.
    int32_t mJoin();
    // For a thread that is not joinable: lets it run on its own; the engine
    // thread is released once the body has returned (by a later start or by
    // the destructor).
    int32_t mDetach();
    // Asks the body to stop; the body polls mIsStopRequested.
    void mRequestStop();
    void mSetOption(int32_t, int32_t, int32_t, int32_t, int32_t) {}

    bool mIsStopRequested() const { return mStopRequest.load(std::memory_order_acquire) != 0; }
    bool mIsRunning() const { return mRunning.load(std::memory_order_acquire) != 0; }
    bool mIsJoinable() const { return mJoinable != 0; }
    int32_t mGetResult() const { return mResult.load(std::memory_order_acquire); }
    const char* mGetName() const { return mName; }

private:
    static uint32_t Entry(void* argument);
    // Waits for the engine thread, if any, and releases it.
    void mReleaseThread();

    std::atomic<uint8_t> mStopRequest;
    Zant::Core::CThread* mThread;
    char mName[kNameSize];
    std::atomic<uint8_t> mRunning;
    uint8_t mJoinable;
    std::atomic<int32_t> mResult;
};

}  // namespace Tov::Util
