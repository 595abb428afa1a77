#pragma once
// The device manager's device and the calling thread's context, for the
// graphics objects that make and feed device objects; null while there is no
// device manager.

#include "gra/gra_mgr.h"

namespace Zant::Gra {

inline platform::gpu::Device* GraDevice() { return g_GraMgr ? g_GraMgr->device : nullptr; }

inline platform::gpu::DeviceContext* GraContext() { return g_GraMgr ? g_GraMgr->getDeviceContext() : nullptr; }

// Holds the device's multithread lock for a block, as buffer uploads from
// render jobs and effect workers do.
class CGraMultithreadGuard {
public:
    CGraMultithreadGuard() : mLock(g_GraMgr ? g_GraMgr->multithread : nullptr) {
        if (mLock) mLock->enter();
    }
    ~CGraMultithreadGuard() {
        if (mLock) mLock->leave();
    }
    CGraMultithreadGuard(const CGraMultithreadGuard&) = delete;
    CGraMultithreadGuard& operator=(const CGraMultithreadGuard&) = delete;

private:
    platform::gpu::Multithread* mLock;
};

}  // namespace Zant::Gra
