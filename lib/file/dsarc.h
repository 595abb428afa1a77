#pragma once
// DSARC archives: small archives loaded whole into memory and then read by
// index, key or name. "DSARC FL" archives carry no key table (an entry's key
// is its position in the file), "DSARCIDX" archives carry one u16 key per
// entry. The entry table is kept sorted by the archive's own word order (the
// 116-byte name field read as fourteen u64 words and one u32 word), which is
// the order of entry indices and of the binary search by name.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/intrusive_ptr.h"

namespace Zant::File {

class CFileHandle;

inline constexpr size_t kDsarcHeaderSize = 16;
inline constexpr size_t kDsarcNameSize = 116;
inline constexpr size_t kDsarcEntrySize = 128;
inline constexpr int32_t kDsarcArchiveSlots = 16;

struct stcDsarcEntry {
    char name[kDsarcNameSize];  // lower case, zero-padded; a 116-character name has no terminating zero
    uint32_t size;
    uint64_t offset;            // of the entry's data from the start of the archive
};
static_assert(sizeof(stcDsarcEntry) == kDsarcEntrySize);

class CDsarcArchive : public Zant::Core::RefCountForIntrusivePtr<CDsarcArchive> {
public:
    // An archive over memory the caller keeps alive; parsed at once. What an
    // archive may claim is bounded by the image itself: the entry table and
    // every entry's data must lie inside it, so the copies of the table and
    // keys the parse makes never exceed the image's size.
    static Zant::Core::intrusive_ptr<CDsarcArchive> fromMemory(const void* image, uint32_t size);
    // Reads the whole file of an open handle into an image the archive owns
    // and parses it on a file worker right after the read; the archive stays
    // empty until then (poll isReady). Null when the image cannot be had.
    static Zant::Core::intrusive_ptr<CDsarcArchive> fromHandle(CFileHandle* handle, int32_t mode);

    ~CDsarcArchive() override;

    // Builds the sorted entry and key tables from the image. A damaged image
    // (unknown magic, no entries, tables or entry data outside the image)
    // leaves the archive empty.
    void parse();
    // The worker completion that runs parse after the file's read.
    static void parseCallback(void* archive);

    // A handle and an image are there, the handle is idle and the tables exist.
    bool isReady() const;
    // Blocks on the handle while the tables are missing.
    void waitLoaded() const;

    // By sorted index; an index outside the table finds nothing.
    const stcDsarcEntry* entry(int32_t index) const;
    const void* entryData(int32_t index) const;
    uint32_t sizeAt(int32_t index) const;
    int32_t keyAt(int32_t index) const;
    // Copies size bytes from offset within the entry's data; false, copying
    // nothing, when the range leaves the entry.
    bool readAt(int32_t index, uint32_t offset, uint32_t size, void* destination) const;

    // By name (at most 127 characters count, compared lower-cased).
    int32_t find(const char* name) const;
    bool contains(const char* name) const { return find(name) >= 0; }
    const void* data(const char* name) const { return entryData(find(name)); }
    uint32_t size(const char* name) const { return sizeAt(find(name)); }
    int32_t key(const char* name) const { return keyAt(find(name)); }
    bool read(const char* name, uint32_t offset, uint32_t size, void* destination) const {
        return readAt(find(name), offset, size, destination);
    }

    // By key (the first sorted entry whose key matches).
    int32_t indexOfKey(uint16_t key) const;
    bool hasKey(uint16_t key) const { return indexOfKey(key) >= 0; }
    const stcDsarcEntry* entryByKey(uint16_t key) const { return entry(indexOfKey(key)); }
    const void* dataByKey(uint16_t key) const { return entryData(indexOfKey(key)); }
    uint32_t sizeByKey(uint16_t key) const { return sizeAt(indexOfKey(key)); }
    bool readByKey(uint16_t key, uint32_t offset, uint32_t size, void* destination) const {
        return readAt(indexOfKey(key), offset, size, destination);
    }

    // Entries of a parsed archive (0 before the parse and for a damaged one).
    int32_t entryCount() const;

private:
    CDsarcArchive() = default;
    const stcDsarcEntry* table() const { return mEntries.load(std::memory_order_acquire); }
    void freeTables();

    CFileHandle* mHandle = nullptr;  // one counted reference, or none
    uint8_t* mImage = nullptr;
    bool mOwnsImage = false;
    uint32_t mImageSize = 0;
    uint32_t mCount = 0;
    uint16_t* mKeys = nullptr;
    std::atomic<stcDsarcEntry*> mEntries{nullptr};  // published last by parse
};

// The file manager's sixteen archive slots.
class CDsarcArchiveSlots {
public:
    // The slot takes a reference; the archive it held before is released.
    // A slot outside 0-15 is ignored.
    void set(CDsarcArchive* archive, int32_t slot);
    void clear(int32_t slot);
    // The archive serving a name: slot -1 searches slots 0 to 15 in order,
    // any other slot only itself. False when none has the name.
    bool find(const char* name, int32_t slot, Zant::Core::intrusive_ptr<CDsarcArchive>* archive,
              int32_t* index) const;

private:
    Zant::Core::intrusive_ptr<CDsarcArchive> mSlots[kDsarcArchiveSlots];
};

}  // namespace Zant::File
