#pragma once
// A reference-counted byte buffer: data, size, whether it owns the data and
// the function that lets the data go. The last reference frees the buffer,
// and with it the data when owned.

#include <cstddef>

#include "core/intrusive_ptr.h"

namespace Zant::Core {

class CSafeBuffer final : public RefCountForIntrusivePtr<CSafeBuffer> {
public:
    using ReleaseFunction = void (*)(void* data);

    CSafeBuffer(void* data, size_t size, bool owned, ReleaseFunction release)
        : mData(data), mSize(size), mOwned(owned), mRelease(release) {}
    ~CSafeBuffer() override {
        if (mOwned && mRelease) mRelease(mData);
        mData = nullptr;
        mSize = 0;
    }
    CSafeBuffer(const CSafeBuffer&) = delete;
    CSafeBuffer& operator=(const CSafeBuffer&) = delete;

    void* data() const { return mData; }
    size_t size() const { return mSize; }

private:
    void* mData;
    size_t mSize;
    bool mOwned;
    ReleaseFunction mRelease;
};

}  // namespace Zant::Core
