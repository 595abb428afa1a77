#pragma once
// Sound data: one sound's 28-byte header and its body in memory, read from a
// file by the file manager or pointing into a sound image the caller holds.
// Records come from the sound manager's pool and are shared by reference
// count between the game's sound players and the engine's players.
//
// Sound file (little-endian): codec (4 bytes), data size (4), sample rate (2),
// stereo flag (1), unused (1), sample count in frames (4), the sizes of parts
// 0, 1 and 2 (4 each: intro, loop part, ending); then the parts back to back.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/intrusive_ptr.h"
#include "file/file_handle.h"

namespace Zant::Sound {

class CSndMgr;

inline constexpr uint32_t kSndHeaderSize = 28;
inline constexpr uint32_t kSndPartCount = 3;
// Codecs read only partly get at most this much of their body.
inline constexpr uint32_t kSndPartialLoadSize = 0x24000;
// The body buffer of a file load is aligned to this.
inline constexpr uint32_t kSndBufferAlignment = 256;

enum ESndCodec : uint32_t {
    kSndCodecText = 4,  // a note-sequence text, made only from text; never played here
    kSndCodecRiff = 5,  // each part a whole RIFF/WAVE file
    kSndCodecOgg = 7,   // each part a whole Ogg Vorbis stream
};

enum ESndLoadState : uint32_t {
    kSndLoadEmpty = 0,
    kSndLoadLoading = 1,  // header requested
    kSndLoadPartly = 2,   // the first part of the body is in the buffer
    kSndLoadLoaded = 3,   // the whole body is in the buffer, or the record points at it
};

// The header fields.
struct CSndHeader {
    uint32_t codec;
    uint32_t dataSize;
    uint16_t sampleRate;
    uint8_t stereo;
    uint32_t sampleCount;
    uint32_t partSize[kSndPartCount];
};
CSndHeader DecodeSndHeader(const uint8_t* bytes);

// Whether a header can be trusted for a body of `available` bytes (the bytes
// after the header that exist): the data size fits them, the parts fit the
// data size, and a sound of a playable codec has a sample rate. The body
// buffer of a load is sized by the data size, so a file can never claim
// more than it holds.
bool IsSndHeaderSound(const CSndHeader& header, uint64_t available);

// Whether the codec's body is read whole (else only its first
// kSndPartialLoadSize bytes, unless the load-whole flag asks for all).
bool IsSndCodecReadWhole(uint32_t codec);

class CSndData {
public:
    CSndData() = default;
    ~CSndData();
    CSndData(const CSndData&) = delete;
    CSndData& operator=(const CSndData&) = delete;

    void addRef() { mRefCount.fetch_add(1, std::memory_order_relaxed); }
    // The decrement that reaches 0 runs the final release.
    void release();
    int32_t refCount() const { return mRefCount.load(std::memory_order_relaxed); }

    // Starts the asynchronous load from an open file: header first, then the
    // body (whole or its first part). Completions run on file workers.
    void load(File::CFileHandlePtr file, bool loadWhole);
    // Describes a sound image in memory (header and body, `size` bytes in
    // all), which must stay in place while the record and its players use it.
    // False when the header does not fit the image: nothing is kept.
    bool describe(const void* image, size_t size);
    // A record holding an upper-cased copy of a note-sequence text.
    bool makeText(const char* text);

    CSndHeader header() const { return DecodeSndHeader(mHeader); }
    uint32_t codec() const { return header().codec; }
    uint16_t sampleRate() const { return header().sampleRate; }
    bool isStereo() const { return header().stereo != 0; }
    uint32_t sampleCount() const { return header().sampleCount; }
    // A part's size, and its offset from the start of the body; a part that
    // the buffer does not hold whole counts as size 0.
    uint32_t partSize(uint32_t part) const;
    uint32_t partOffset(uint32_t part) const;

    uint32_t loadState() const { return mLoadState.load(std::memory_order_acquire); }
    bool isReady() const { return mReady.load(std::memory_order_acquire); }
    // The load ended without the body: its header or body was damaged or
    // could not be read. The record is ready and holds no parts.
    bool isRefused() const { return mRefused.load(std::memory_order_acquire); }
    // No body will come: the record is not ready and its file has nothing
    // left in flight (the reads were cancelled or failed before completing).
    bool isLoadAbandoned() const;
    const uint8_t* body() const { return mBuffer; }
    uint32_t bufferSize() const { return mBufferSize; }
    const File::CFileHandlePtr& file() const { return mFile; }
    bool ownsBuffer() const { return mOwnsBuffer; }

    // Pool links and the owning manager, kept by the manager.
    CSndData* mNext = nullptr;
    CSndData* mPrev = nullptr;
    CSndMgr* mMgr = nullptr;
    // The chain of records waiting for their reads when every held-data slot
    // is in use (see CSndMgrBase::holdData).
    CSndData* mHeldNext = nullptr;

private:
    static void OnHeader(void* user);
    static void OnBody(void* user);
    static void FreeBufferWhenDrained(void* buffer);
    void refuse();
    void finalRelease();

    std::atomic<int32_t> mRefCount{0};
    File::CFileHandlePtr mFile;
    std::atomic<uint32_t> mLoadState{kSndLoadEmpty};
    uint8_t mHeader[kSndHeaderSize] = {};
    bool mLoadWhole = false;
    uint32_t mBufferSize = 0;
    uint8_t* mBuffer = nullptr;
    std::atomic<bool> mReady{false};
    bool mOwnsBuffer = false;
    std::atomic<bool> mRefused{false};
    // Set by nothing in this program; dropped with the record when present.
    CSndData* mLinked = nullptr;
};

inline void intrusive_ptr_add_ref(CSndData* data) { data->addRef(); }
inline void intrusive_ptr_release(CSndData* data) { data->release(); }
using CSndDataPtr = Zant::Core::intrusive_ptr<CSndData>;

}  // namespace Zant::Sound
