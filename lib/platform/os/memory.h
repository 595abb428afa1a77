#pragma once
// Address-space regions: reserved without access, then committed read/write.

#include <cstddef>

namespace platform::os {

void* ReserveRegion(size_t size);                    // null on failure
bool CommitRegion(void* base, size_t size);          // read/write
bool DecommitRegion(void* base, size_t size);        // contents dropped, no access
bool ReleaseRegion(void* base);                      // the whole reservation
size_t GetPageSize();
size_t GetAllocationGranularity();

}  // namespace platform::os
