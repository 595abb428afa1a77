/*
 * Packs a 512-byte body and saves it through the engine's save utility, or loads and unpacks one,
 * a step at a time. mStart only arms the job; mStep then starts the request, waits for it, takes
 * the result and ends it. The packed buffer belongs to the job and must live as long as the
 * request that points at it. gSystemSaveUtilStepItem wraps the save as a load-queue callback that
 * is called until it returns true.
 */
#include "game/add/pc/system_save_util.h"

#include <cstdio>
#include <cstring>
#include <functional>

#include "core/memory/heap.h"
#include "file/cmp_buffer.h"
#include "game/add/system/load/loadqueue/loadqueue_callback.h"
#include "sysutil/save_util.h"
#include "sysutil/sysutil.h"

using Zant::SysUtil::stcSaveRequest;

stcSystemSaveUtilJob* g_SystemSaveUtilJob = nullptr;

namespace {

constexpr const char* kNewSaveDataCaption = "New Save Data";
constexpr int32_t kSystemSaveUtilRing = 1;

stcSaveRequest SystemSaveRequest(uint32_t kind) {
    stcSaveRequest request;
    // Fields not set here or by the caller stay zero; a load request therefore carries no data
    // pointer.
    std::memset(&request, 0, sizeof request);
    request.kind = kind;
    request.mode = Zant::SysUtil::kSaveModeDirect;
    std::snprintf(request.name, sizeof request.name, "%s", kSystemSaveUtilName);
    return request;
}

}  // namespace

stcSystemSaveUtilJob::stcSystemSaveUtilJob()
    : mBody{}, mPacked(nullptr), mPackedSize(0), mKind(0), mState(0), mResult(0) {}

stcSystemSaveUtilJob::~stcSystemSaveUtilJob() { MemFree(mPacked); }

void stcSystemSaveUtilJob::mStart(int32_t kind) {
    mKind = kind;
    mState = 1;
}

bool gStartSystemSaveUtilSave(stcSystemSaveUtilJob* job) {
    if (!g_SaveUtil || !job) return false;
    // Frees the buffer of the previous save. This must not run while a request still uses it;
    // mStep keeps to that by starting only from state 1.
    MemFree(job->mPacked);
    job->mPacked = nullptr;
    job->mPackedSize = 0;
    void* packed = nullptr;
    uint32_t packedSize = 0;
    if (!PackCmpZlib(job->mBody, stcSystemSaveUtilJob::kBodySize, &packed, &packedSize, -1)) return false;
    job->mPacked = packed;
    job->mPackedSize = packedSize;
    stcSaveRequest request = SystemSaveRequest(Zant::SysUtil::kSaveKindSave);
    request.size = packedSize;
    // The request borrows the buffer; the job frees it at the next save or in its destructor.
    request.data = packed;
    std::snprintf(request.title, sizeof request.title, "%s", kSystemSaveUtilName);
    std::snprintf(request.platformArea.caption, sizeof request.platformArea.caption, "%s", kNewSaveDataCaption);
    return g_SaveUtil->startRequest(request);
}

bool gStartSystemSaveUtilLoad() {
    if (!g_SaveUtil) return false;
    stcSaveRequest request = SystemSaveRequest(Zant::SysUtil::kSaveKindLoad);
    request.platformOptions.value16 = 1;
    // Asks for the unpacked size, 512 bytes.
    request.size = stcSystemSaveUtilJob::kBodySize;
    return g_SaveUtil->startRequest(request);
}

bool stcSystemSaveUtilJob::mStep() {
    if (mState == 1) {
        // A utility busy with another request is asked again next step: a
        // request of this job must not end somebody else's.
        if (!g_SaveUtil) {
            mState = 0;
            return true;
        }
        // A refused start leaves the state at 1, so the next step tries again and a save packs the
        // body anew.
        const bool started = mKind == 0 ? gStartSystemSaveUtilSave(this) : gStartSystemSaveUtilLoad();
        if (started) mState = 2;
        return false;
    }
    if (mState == 2 && g_SaveUtil && g_SaveUtil->isFinished()) {
        mResult = g_SaveUtil->getResult();
        // Only a successful load touches the body. The data is unpacked before endRequest, while
        // the utility still holds the request.
        if (mKind == 1 && mResult == Zant::SysUtil::kSaveResultSuccess) {
            void* out = mBody;
            uint32_t outSize = 0;
            DecodeCmpLayer(g_SaveUtil->getData(), g_SaveUtil->getDataSize(), &out, &outSize, kBodySize);
        }
        g_SaveUtil->endRequest();
        mState = 0;
        return true;
    }
    // Reached while the request runs, but also by an idle job: without mStart this never turns
    // true.
    return false;
}

bool gSystemSaveUtilStepItem() {
    // Kept between calls so that mStart runs once per save; cleared at the end so that the item
    // can be queued again.
    static bool started = false;
    stcSystemSaveUtilJob* job = g_SystemSaveUtilJob;
    if (!job) return true;
    if (!started) {
        started = true;
        job->mStart(0);
    }
    if (!job->mStep()) return false;
    started = false;
    return true;
}

void gQueueSystemSaveUtilItem() {
    if (g_LoadQueueMgr) {
        g_LoadQueueMgr->mQueue<clsLoadQueue_Callback>(kSystemSaveUtilRing, std::function<bool()>(gSystemSaveUtilStepItem));
    }
}
