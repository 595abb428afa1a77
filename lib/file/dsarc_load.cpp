// The parts of the archive that work with file handles: loading through the
// file manager's workers, readiness, and the wait for a load still running.
#include <new>

#include "core/memory/heap.h"
#include "file/dsarc.h"
#include "file/file_handle.h"

namespace Zant::File {

Zant::Core::intrusive_ptr<CDsarcArchive> CDsarcArchive::fromHandle(CFileHandle* handle, int32_t mode) {
    if (handle == nullptr) return {};
    const uint32_t size = handle->size();
    // Zeroed whole, so a failed or short read leaves no magic and no stale bytes.
    auto* image = static_cast<uint8_t*>(MemCalloc(1, size < kDsarcHeaderSize ? kDsarcHeaderSize : size));
    CDsarcArchive* archive = image ? new (std::nothrow) CDsarcArchive : nullptr;
    if (!archive) {
        MemFree(image);
        return {};
    }
    Zant::Core::intrusive_ptr<CDsarcArchive> result(archive);
    archive->mImage = image;
    archive->mOwnsImage = true;
    archive->mImageSize = size;
    intrusive_ptr_add_ref(handle);
    archive->mHandle = handle;
    handle->read(image, 0, size, mode);
    handle->queueCallback(mode, parseCallback, archive, 1);
    return result;
}

void CDsarcArchive::parseCallback(void* context) {
    // A failed read leaves the archive empty, like a damaged one.
    auto* archive = static_cast<CDsarcArchive*>(context);
    if (archive->mHandle && archive->mHandle->error() < 0) return;
    archive->parse();
}

CDsarcArchive::~CDsarcArchive() {
    // The load may still be running on a worker; its parse publishes the
    // table last, so a missing table means it may not be done with us.
    if (mHandle && !table()) WaitFileIdle(mHandle);
    freeTables();
    if (mOwnsImage) MemFree(mImage);
    if (mHandle) intrusive_ptr_release(mHandle);
}

bool CDsarcArchive::isReady() const {
    return mHandle != nullptr && mImage != nullptr && !mHandle->isBusy() && table() != nullptr && mCount > 0;
}

void CDsarcArchive::waitLoaded() const {
    if (mHandle && !table()) WaitFileIdle(mHandle);
}

}  // namespace Zant::File
