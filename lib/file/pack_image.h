#pragma once
// Pack images: large files holding many entries, mounted once and then opened
// entry by entry as if they were files. Two formats exist, "PS_FS_V1" (64-byte
// entries sorted by name) and "FAFULLFS" (48-byte entries sorted by a 64-bit
// name hash, names in a block of their own).
//
// A mounted image keeps its tables in memory, so a lookup costs no file
// access, and a small pool of open platform handles of the image file, so
// several workers can read entries of one image at once at explicit offsets.
//
// A pack reference names one entry: image index × 0x1000000 + entry index,
// -1 when there is none.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/sync.h"

namespace platform::os {
struct File;
}

namespace Zant::File {

inline constexpr int32_t kPackNotFound = -1;
inline constexpr int32_t kPackIndexScale = 0x1000000;
inline constexpr uint32_t kPackMaxEntries = kPackIndexScale;  // entry indices must fit below the scale
inline constexpr size_t kPackHeaderSize = 48;
// The most a compressed entry may claim to unpack to: as much as one
// compression layer may give (cmp_codec.h), which no file of the game comes
// near. The claim is all an open has to size the file by, so an entry that
// claims more is damaged: it does not open, and its chunks are not decoded.
// (The tables themselves, and every entry's stored bytes, are bounded by the
// image: they must lie inside it.)
inline constexpr uint64_t kPackLargestUnpacked = uint64_t{256} << 20;

inline int32_t MakePackRef(int32_t image, int32_t entry) { return image * kPackIndexScale + entry; }
inline int32_t PackRefImage(int32_t ref) { return ref / kPackIndexScale; }
inline int32_t PackRefEntry(int32_t ref) { return ref % kPackIndexScale; }

enum PackFormat : int32_t {
    kPackFormatPsFs = 0,    // "PS_FS_V1"
    kPackFormatFullFs = 1,  // "FAFULLFS"
};

// What a lookup tells about one entry.
struct stcPackEntry {
    const char* name;       // lower case, zero-terminated, inside the image's tables
    uint64_t dataOffset;    // from the start of the image
    uint32_t storedSize;    // bytes stored in the image
    uint64_t unpackedSize;  // 0 when stored without compression (else chunk-compressed)
};

// Reads size bytes at offset of an image; false on failure or a short read.
using PackReadFn = bool (*)(void* context, uint64_t offset, void* buffer, size_t size);

// The 64-bit name hash of "FAFULLFS" images, taken over the lower-cased name.
uint64_t PackNameHash(const char* name);

// The header and tables of one image, checked against the image's size.
class CPackTables {
public:
    CPackTables() = default;
    ~CPackTables();
    CPackTables(const CPackTables&) = delete;
    CPackTables& operator=(const CPackTables&) = delete;

    // Reads the header and tables. False, and nothing kept, when the image
    // is damaged: an unknown magic, too many entries, a table or an entry's
    // data outside the image or overlapping the header or tables, or a name
    // without its terminating zero. Also false when a read fails.
    bool load(PackReadFn read, void* context, uint64_t imageSize);

    // Entry index of a name (compared lower-cased), -1 when absent. Answered
    // from a hash table made at load, which gives what the format's own
    // search over the entry table gives (binary search by name, or by hash
    // and then the full name), also for a table that is not sorted.
    int32_t find(const char* name) const;
    bool entry(uint32_t index, stcPackEntry* out) const;
    const char* entryName(uint32_t index) const;

    int32_t format() const { return mFormat; }
    uint32_t entryCount() const { return mEntryCount; }
    const uint8_t* header() const { return mHeader; }

private:
    bool loadPsFs(PackReadFn read, void* context, uint64_t imageSize);
    bool loadFullFs(PackReadFn read, void* context, uint64_t imageSize);
    bool readTable(PackReadFn read, void* context, uint64_t offset, size_t size, uint8_t** out);
    // The format's own searches; the hash table holds their answers.
    int32_t searchPsFs(const char* key) const;
    uint32_t lowerBoundFullFs(uint64_t hash) const;
    int32_t scanFullFs(uint32_t first, uint64_t hash, const char* name) const;
    void buildIndex();
    int32_t findIndexed(const char* name) const;
    void clear();

    uint8_t mHeader[kPackHeaderSize] = {};
    int32_t mFormat = kPackFormatPsFs;
    uint32_t mEntryCount = 0;
    uint8_t* mEntries = nullptr;  // the file's entry table, as read
    uint8_t* mNames = nullptr;    // "FAFULLFS" names block
    uint32_t mNamesSize = 0;
    // Open addressing, a power of two of slots, each an entry index + 1 (0:
    // empty): for "PS_FS_V1" the search's answer for a key, for "FAFULLFS"
    // the first entry of a hash. Null when it could not be made: the
    // searches answer then.
    uint32_t* mSlots = nullptr;
    uint32_t mSlotMask = 0;
};

// One mounted image: its tables and its pool of N open platform handles.
class CPackImage {
public:
    CPackImage() = default;
    ~CPackImage();
    CPackImage(const CPackImage&) = delete;
    CPackImage& operator=(const CPackImage&) = delete;

    // Opens the file N times and reads its tables; false leaves nothing open.
    bool open(const char* path, int32_t handleCount);

    // Waits until a pooled handle is free and lends it; slot receives its
    // index for the give-back.
    platform::os::File* borrowHandle(int32_t* slot);
    void returnHandle(int32_t slot);
    platform::os::File* pooledHandle(int32_t index) const;

    const CPackTables& tables() const { return mTables; }
    int32_t handleCount() const { return mHandleCount; }

private:
    void close();

    CPackTables mTables;
    platform::os::File** mHandles = nullptr;
    int32_t mHandleCount = 0;
    Zant::Core::CNamedMutex mMutex{};
    Zant::Core::CNamedSemaphore mSemaphore{};
    bool mSyncCreated = false;
    int32_t* mFreeStack = nullptr;  // indices of free handles, the most recently freed on top
    int32_t mFreeTop = 0;
};

// The file manager's mounted images, in mount order. The list only grows;
// lookups run without a lock while another thread mounts.
class CPackImageList {
public:
    static constexpr int32_t kMaxImages = 0x80;  // the image index must fit a positive pack reference
    static constexpr int32_t kDefaultHandleCount = 3;

    CPackImageList();
    ~CPackImageList();  // closes the pooled handles and frees the tables
    CPackImageList(const CPackImageList&) = delete;
    CPackImageList& operator=(const CPackImageList&) = delete;

    // Mounts the image at buildPath (pack device, name) with N pooled
    // handles (3 when the manager is not threaded). False when the file
    // cannot be opened or read, is damaged, N is below 1, or the list is full.
    bool mount(const char* name, int32_t packDevice, int32_t handleCount, bool threaded);

    // Pack reference of a name; only names under the pack device are found.
    // The first image in mount order that holds the name answers.
    int32_t lookup(const char* name, int32_t device, int32_t packDevice) const;
    bool entry(int32_t ref, stcPackEntry* out) const;
    // The entry's data offset, 0 for -1 or an unknown reference.
    uint64_t dataOffset(int32_t ref) const;

    // The handle pool of the image a reference points into. Borrowing waits
    // while all of the image's handles are lent; null for a bad reference.
    platform::os::File* borrowHandle(int32_t ref, int32_t* slot);
    void returnHandle(int32_t ref, int32_t slot);
    // Pooled handle number i of the reference's image, null when out of range.
    platform::os::File* pooledHandle(int32_t ref, int32_t index) const;

    int32_t imageCount() const { return mCount.load(std::memory_order_acquire); }
    const char* imageName(int32_t image) const;

    // Entry counts and names: of the image mounted under a name (0 / null
    // when there is none), of all images, and by global index in mount order.
    uint32_t entryCount(const char* imageName) const;
    uint32_t totalEntryCount() const;
    const char* entryName(uint32_t globalIndex) const;
    const char* entryName(const char* imageName, uint32_t index) const;

private:
    const CPackImage* image(int32_t index) const;
    CPackImage* image(int32_t index);
    const CPackImage* imageNamed(const char* name) const;

    CPackImage* mImages[kMaxImages] = {};
    char* mNames[kMaxImages] = {};
    std::atomic<int32_t> mCount{0};
    Zant::Core::CNamedMutex mMountMutex{};
};

// The name queries of the file manager, over its images and plain files.
// Present: in a mounted image, or (when checkFiles) as a file under the device.
bool IsNamePresent(const CPackImageList& packs, int32_t packDevice, const char* name, int32_t device,
                   bool checkFiles);
// A pack entry's stored size, else the size of the file at the device path, else 0.
uint32_t NamedFileSize(const CPackImageList& packs, int32_t packDevice, const char* name, int32_t device);

}  // namespace Zant::File
