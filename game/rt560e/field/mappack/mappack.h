#pragma once
// The battle map packs: one LZS-packed member "map%03d%02d.lzs" of the map
// archive per map, unpacked whole into memory, whose entries are found by
// their extension ("hex", "obf", "obf2", "chr" ...). One reader, g_MapPack,
// holds the archive from start-up to shut-down and one pack at a time.
//
// Member: a 4-byte prefix, the 12-byte LZS header, then the packed stream.
// Image (little-endian): u32 entry count N, 12 bytes, N 32-byte directory
// records, then the entries' data; a record's offset counts from the end of
// the directory.
//
// Packs come from outside: the head, the member's size and the unpacked
// size are checked before anything is allocated, the directory must lie in
// the image, and a record whose offset leaves the image is not found.
// Main thread only.

#include <cstdint>

#include "core/intrusive_ptr.h"

class clsFileBase;

struct stcMapPackEntry {
    uint32_t offset;  // from the end of the directory
    char name[28];    // "map%03d%02d.%s", NUL-terminated within 28 bytes
};
static_assert(sizeof(stcMapPackEntry) == 32);

inline constexpr uint32_t kMapPackHeadSize = 16;
inline constexpr uint32_t kMapPackImageHeadSize = 16;
// The largest unpacked image a pack may claim.
inline constexpr uint32_t kMapPackMaxImageSize = 16u << 20;
inline constexpr const char* kMapPackArchivePath = "Data/DATA/MAP.dat";

class clsMapPack {
public:
    clsMapPack() = default;
    ~clsMapPack();
    clsMapPack(const clsMapPack&) = delete;
    clsMapPack& operator=(const clsMapPack&) = delete;

    // Takes the map archive (the game's, unless a tool names another) from
    // the file registry; no pack loaded.
    void mOpen(const char* path = kMapPackArchivePath);
    // Loads pack (area, sub) before it returns. False when the pack is
    // loaded; true when it is missing or damaged, with no pack loaded.
    bool mLoad(int32_t area, int32_t sub);
    bool mSetEntryName(int32_t area, int32_t sub);
    void mSetMapNumber(int32_t area, int32_t sub);
    // One step of the load of the member named by mSetEntryName; 1 while it
    // goes on, 0 on the call that ends it. `slot` keeps the head buffer
    // between steps. A failure ends the load at once with 0, no pack
    // loaded and mLoadFailed true.
    int32_t mLoadStep(void** slot);
    bool mLoadFailed() const { return m_loadFailed; }
    // The data of entry "map%03d%02d.<extension>" of the loaded pack, null
    // when absent. `bytesLeft` (optional) receives the bytes from the data to
    // the end of the image: the most an entry reader may read.
    const uint8_t* mFindEntry(const char* extension, uint32_t* bytesLeft = nullptr) const;
    void mGetMapNumber(int32_t* area, int32_t* sub) const;
    // Releases the loaded pack and clears the map number.
    void mFree();
    // Releases the pack and drops the archive.
    void mClose();

    uint32_t mGetEntryCount() const { return m_entryCount; }
    bool mIsLoaded() const { return m_packData != nullptr; }
    bool mIsOpen() const { return static_cast<bool>(m_archive); }
    const char* mGetEntryName() const { return m_entryName; }

private:
    void mRelease(bool clearNumber);
    // Unpacks m_packData (the packed member of m_packSize bytes) into
    // m_unpackTarget, which becomes m_packData; false when the stream is
    // damaged (both buffers freed).
    bool mUnpack();
    // Indexes the directory of the image; false when it does not fit.
    bool mIndexDirectory();
    // Checks the 16-byte head; the unpacked size, 0 when it is unusable.
    uint32_t mCheckHead(const uint8_t* head, int32_t memberSize) const;
    void mFailLoad();

    uint32_t m_entryCount = 0;
    uint8_t* m_unpackTarget = nullptr;
    uint8_t* m_packData = nullptr;
    const uint8_t* m_dataBase = nullptr;
    int32_t m_area = 0;
    int32_t m_sub = 0;
    const stcMapPackEntry** m_entryList = nullptr;
    int32_t m_waitFrames = 0;
    int32_t m_blinkPhase = 0;
    Zant::Core::intrusive_ptr<clsFileBase> m_archive;
    char m_entryName[32] = {};
    uint32_t m_imageSize = 0;   // of the unpacked image (or the expected one while loading)
    uint32_t m_packSize = 0;    // of the packed member while it is held
    bool m_loadFailed = false;
};

extern clsMapPack g_MapPack;

// The stepwise load's state (0 when none is under way).
int32_t gGetMapPackLoadState();

// The shut-down's release of the reader: mClose.
void gReleaseMapPack(clsMapPack* pack);
