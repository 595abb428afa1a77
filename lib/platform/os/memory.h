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
// Has the kernel back the committed range with 2 MiB pages as they are first
// touched, where it can (the whole 2 MiB pages inside the range; nothing
// where the kernel keeps large pages off).
void AdviseLargePages(void* base, size_t size);

// The C library's heap serves the shared libraries the program loads, the GL
// driver among them; a software driver takes the storage of each texture it
// makes from it and clears it there. Called once before anything large is
// allocated (the program's first initialiser), this keeps blocks of up to
// 32 MiB in the main heap instead of mapping each afresh, lets the heap grow
// and keep its free memory in steps of 128 MiB, and has the kernel back the
// first step with 2 MiB pages where it can: clearing a texture then costs a
// page fault per 2 MiB instead of one per 4 KiB. A heap that cannot grow
// that way (another allocator in its place) is left as it is.
void PrepareLibraryHeap();

}  // namespace platform::os
