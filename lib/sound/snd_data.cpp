/*
 * Fills a sound record from a file, an image in memory or a text, and empties it when its last
 * reference goes. A file load is a chain of asynchronous steps: load asks for the header, OnHeader
 * checks it, makes the buffer and asks for the body, and OnBody marks the record ready. A step
 * that fails goes through refuse, which marks the record ready as well. mReady is stored after the
 * other fields with release order, so whoever sees it through isReady also sees them.
 */
#include "sound/snd_data.h"

#include <cctype>
#include <cstring>

#include "core/byte_order.h"
#include "core/memory/heap.h"
#include "core/system/win_target_system.h"
#include "file/file_mgr.h"
#include "sound/snd_mgr.h"

namespace Zant::Sound {

namespace {

constexpr const char* kDefaultText = "T40L1R&R&R";
constexpr uint32_t kTextPadding = 32;
constexpr uint16_t kTextSampleRate = 22000;
constexpr uint32_t kTextSampleCount = 22000;

void WriteU32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

CSndHeader DecodeSndHeader(const uint8_t* bytes) {
    using Zant::Core::ReadU16;
    using Zant::Core::ReadU32;
    CSndHeader header{};
    header.codec = ReadU32(bytes);
    header.dataSize = ReadU32(bytes + 4);
    header.sampleRate = ReadU16(bytes + 8);
    header.stereo = bytes[10];
    header.sampleCount = ReadU32(bytes + 12);
    for (uint32_t i = 0; i < kSndPartCount; ++i) header.partSize[i] = ReadU32(bytes + 16 + 4 * i);
    return header;
}

bool IsSndHeaderSound(const CSndHeader& header, uint64_t available) {
    if (header.dataSize > available) return false;
    // Summed in 64 bits: in 32 bits, parts of 0x80000000 and 0x80000000 would add up to 0 and
    // pass.
    uint64_t parts = 0;
    for (uint32_t size : header.partSize) parts += size;
    if (parts > header.dataSize) return false;
    // The players divide by the sample rate of the sounds they play.
    if ((header.codec == kSndCodecRiff || header.codec == kSndCodecOgg) && header.sampleRate == 0) return false;
    return true;
}

bool IsSndCodecReadWhole(uint32_t codec) {
    return codec == 1 || codec == 3 || codec == kSndCodecRiff || codec == kSndCodecOgg || codec == 8;
}

CSndData::~CSndData() {
    // Only the manager's shut-down gets here with a load still running: the
    // reads must be over before the record's storage goes.
    if (mFile) {
        if (g_FileMgr) g_FileMgr->cancelAll(mFile);
        Zant::File::WaitFileIdle(mFile.get());
        mFile.reset();
    }
    if (mOwnsBuffer) MemFree(mBuffer);
    mBuffer = nullptr;
}

void CSndData::release() {
    // fetch_sub answers the count before the decrement, so 1 means the last reference.
    if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) finalRelease();
}

// Adds the sizes of the parts before this one: with sizes 100, 200 and 50, part 2 starts at 300.
uint32_t CSndData::partOffset(uint32_t part) const {
    const CSndHeader h = header();
    uint32_t offset = 0;
    for (uint32_t i = 0; i < part && i < kSndPartCount; ++i) offset += h.partSize[i];
    return offset;
}

uint32_t CSndData::partSize(uint32_t part) const {
    // A refused record may still hold the header that failed the check, so its sizes are not used.
    if (part >= kSndPartCount || isRefused() || !mBuffer) return 0;
    const uint32_t size = header().partSize[part];
    // The header was checked against the data size; a partial buffer holds
    // only the parts inside it.
    if (uint64_t(partOffset(part)) + size > mBufferSize) return 0;
    return size;
}

bool CSndData::isLoadAbandoned() const {
    if (isReady() || loadState() == kSndLoadEmpty) return false;
    return !mFile || !mFile->isBusy();
}

void CSndData::load(File::CFileHandlePtr file, bool loadWhole) {
    mReady.store(false, std::memory_order_release);
    mRefused.store(false, std::memory_order_release);
    mFile = std::move(file);
    mLoadState.store(kSndLoadLoading, std::memory_order_release);
    // Set before the read is requested, because OnHeader uses it on a file worker.
    mLoadWhole = loadWhole;
    // The read fills mHeader in place, so the record must outlive it; finalRelease and the
    // destructor see to that.
    if (!mFile || !mFile->read(mHeader, 0, kSndHeaderSize, File::kFileModeAsync)) {
        refuse();
        return;
    }
    mFile->queueCallback(File::kFileModeAsync, &OnHeader, this, 0);
}

void CSndData::OnHeader(void* user) {
    auto* data = static_cast<CSndData*>(user);
    const File::CFileHandlePtr& file = data->mFile;
    if (file->error() < 0 || file->size() < kSndHeaderSize) {
        data->refuse();
        return;
    }
    const CSndHeader h = DecodeSndHeader(data->mHeader);
    if (!IsSndHeaderSound(h, file->size() - kSndHeaderSize)) {
        data->refuse();
        return;
    }
    const bool whole = IsSndCodecReadWhole(h.codec) || data->mLoadWhole;
    // kSndPartialLoadSize is 147456 bytes: a partly read body of 200000 gets a buffer of 147456,
    // one of 5000 gets 5000.
    const uint32_t size = whole ? h.dataSize : (h.dataSize < kSndPartialLoadSize ? h.dataSize : kSndPartialLoadSize);
    // An empty body still gets one byte, so a null pointer means only that the allocation failed.
    auto* buffer = static_cast<uint8_t*>(MemAllocAligned(kSndBufferAlignment, size ? size : 1));
    if (!buffer) {
        data->refuse();
        return;
    }
    std::memset(buffer, 0, size);
    data->mBufferSize = size;
    data->mBuffer = buffer;
    data->mOwnsBuffer = true;
    // The state tells how much of the body the buffer is meant for; the bytes arrive later, and
    // isReady tells when.
    data->mLoadState.store(whole ? kSndLoadLoaded : kSndLoadPartly, std::memory_order_release);
    if (!file->read(buffer, kSndHeaderSize, size, File::kFileModeAsync)) {
        data->refuse();
        return;
    }
    file->queueCallback(File::kFileModeAsync, &OnBody, data, 0);
}

void CSndData::OnBody(void* user) {
    auto* data = static_cast<CSndData*>(user);
    if (data->mFile->error() < 0) {
        data->refuse();
        return;
    }
    // The last write of the load: from here on the main thread may free the record.
    data->mReady.store(true, std::memory_order_release);
}

// Ends a load without a body. An empty or loading state moves on to loaded, a later one stays.
// mRefused is stored before mReady, so a thread that sees the record ready also sees the refusal.
void CSndData::refuse() {
    if (mLoadState.load(std::memory_order_acquire) == kSndLoadEmpty || mLoadState.load() == kSndLoadLoading) {
        mLoadState.store(kSndLoadLoaded, std::memory_order_release);
    }
    mRefused.store(true, std::memory_order_release);
    mReady.store(true, std::memory_order_release);
}

bool CSndData::describe(const void* image, size_t size) {
    if (!image || size < kSndHeaderSize) return false;
    const auto* bytes = static_cast<const uint8_t*>(image);
    const CSndHeader h = DecodeSndHeader(bytes);
    // The checks come before any field is written, so after false the caller can put the record
    // back unchanged.
    if (!IsSndHeaderSound(h, size - kSndHeaderSize)) return false;

    mLoadState.store(kSndLoadLoading, std::memory_order_release);
    mLoadWhole = true;
    std::memcpy(mHeader, bytes, kSndHeaderSize);
    if (h.codec == 1 || h.codec == kSndCodecRiff || h.codec == 8) {
        mLoadState.store(kSndLoadLoaded, std::memory_order_release);
    } else {
        mFile = g_FileMgr ? g_FileMgr->openMemory(image, 0) : File::CFileHandlePtr();
        mLoadState.store(kSndLoadPartly, std::memory_order_release);
    }
    mBufferSize = h.dataSize;
    mBuffer = const_cast<uint8_t*>(bytes + kSndHeaderSize);
    mOwnsBuffer = false;
    mRefused.store(false, std::memory_order_release);
    mReady.store(true, std::memory_order_release);
    return true;
}

bool CSndData::makeText(const char* text) {
    if (!text || !*text) text = kDefaultText;
    const size_t length = std::strlen(text);
    if (length > UINT32_MAX - kTextPadding) return false;
    auto* buffer = static_cast<uint8_t*>(MemAlloc(length + kTextPadding));
    if (!buffer) return false;
    for (size_t i = 0; i < length; ++i) buffer[i] = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(text[i])));
    std::memset(buffer + length, 0, kTextPadding);

    // The data and part sizes stay 0, so partSize answers 0 for a text; bufferSize gives its
    // length with the padding.
    std::memset(mHeader, 0, sizeof mHeader);
    WriteU32(mHeader, kSndCodecText);
    mHeader[8] = kTextSampleRate & 0xFF;
    mHeader[9] = kTextSampleRate >> 8;
    WriteU32(mHeader + 12, kTextSampleCount);
    mBuffer = buffer;
    mBufferSize = static_cast<uint32_t>(length + kTextPadding);
    // The record owns its copy and frees it with itself.
    mOwnsBuffer = true;
    mLoadState.store(kSndLoadLoaded, std::memory_order_release);
    mRefused.store(false, std::memory_order_release);
    mReady.store(true, std::memory_order_release);
    return true;
}

// Gets the buffer alone and not the record, which may already be in use for another sound by then.
void CSndData::FreeBufferWhenDrained(void* buffer) { MemFree(buffer); }

void CSndData::finalRelease() {
    if (mLinked) {
        CSndData* linked = mLinked;
        // Cleared first: a held record comes through here again and must not release it twice.
        mLinked = nullptr;
        linked->release();
    }
    // A read still writes into the record or its buffer: keep it until the
    // manager's next update looks again.
    if (!isReady() && loadState() != kSndLoadEmpty && mFile && mFile->isBusy() && mMgr) {
        // The count is back at 1. The manager owns this reference and its next drain releases it,
        // which runs this function again.
        addRef();
        mMgr->holdData(this);
        return;
    }
    std::memset(mHeader, 0, sizeof mHeader);
    if (mOwnsBuffer) {
        // A busy handle may still write into the buffer, which is then left for the callback
        // queued below.
        if (!mFile || !mFile->isBusy()) {
            MemFree(mBuffer);
            mBuffer = nullptr;
        }
    } else {
        mBuffer = nullptr;
    }
    if (mFile) {
        if (g_FileMgr) g_FileMgr->cancelAll(mFile);
        // Behind the cancelled commands: the buffer goes once the handle has drained.
        if (mBuffer) mFile->queueCallback(File::kFileModeAsync, &FreeBufferWhenDrained, mBuffer, 0);
        mBuffer = nullptr;
        mFile.reset();
    } else if (mBuffer) {
        MemFree(mBuffer);
        mBuffer = nullptr;
    }
    mOwnsBuffer = false;
    mBufferSize = 0;
    mLoadWhole = false;
    mLoadState.store(kSndLoadEmpty, std::memory_order_release);
    mReady.store(false, std::memory_order_release);
    mRefused.store(false, std::memory_order_release);
    // The last step, since another thread can take the record as soon as it is in the free list.
    if (!g_QuitRequested.load() && mMgr) mMgr->freeData(this);
}

}  // namespace Zant::Sound
