#pragma once
// Waitable timers. Due times are in 100-ns units: a negative value is relative
// to now, a positive one is an absolute system time (see FileTimeNow).

#include <cstdint>

#include "platform/os/handle.h"

namespace platform::os {

Handle CreateWaitableTimer(bool manualReset, const char* name);
// Arms (or re-arms) the timer; `periodMs` 0 fires once. The timer becomes
// not signalled until the due time.
bool SetWaitableTimer(Handle timer, int64_t dueTime, int32_t periodMs);
bool CancelWaitableTimer(Handle timer);

}  // namespace platform::os
