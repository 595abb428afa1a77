#pragma once
// A second path for the system save record: packed and handed to the engine
// save utility as the direct request "SystemSave", or loaded back from it.
// The game reads and writes its system save through SystemSave.sav; nothing
// names a job for this path. Main thread.

#include <cstdint>

inline constexpr const char* kSystemSaveUtilName = "SystemSave";

struct stcSystemSaveUtilJob {
    static constexpr uint32_t kBodySize = 512;

    stcSystemSaveUtilJob();
    ~stcSystemSaveUtilJob();
    stcSystemSaveUtilJob(const stcSystemSaveUtilJob&) = delete;
    stcSystemSaveUtilJob& operator=(const stcSystemSaveUtilJob&) = delete;

    // Kind 0 save, 1 load; the next step starts the request.
    void mStart(int32_t kind);
    // One step; true once the request has ended. A loaded record that
    // unpacks whole becomes the body.
    bool mStep();

    uint8_t mBody[kBodySize];
    void* mPacked;  // the packed body of the last save; engine heap
    uint32_t mPackedSize;
    int32_t mKind;   // 0 save, 1 load
    int32_t mState;  // 0 idle, 1 to start, 2 request running
    int32_t mResult;  // the result code of the last request
};

// The job gSystemSaveUtilStepItem saves; null, and named by nobody.
extern stcSystemSaveUtilJob* g_SystemSaveUtilJob;

// One request each; the save utility's acceptance.
bool gStartSystemSaveUtilSave(stcSystemSaveUtilJob* job);
bool gStartSystemSaveUtilLoad();
// A load-queue step: saves the named job's body; true once done, and at once
// when no job is named.
bool gSystemSaveUtilStepItem();
// Queues gSystemSaveUtilStepItem on load-queue ring 1.
void gQueueSystemSaveUtilItem();
