#pragma once
// Animation files and the file tables that hold them loaded.
//
// A file is a 16-byte header, part 1 (the records with their tables, then the
// image-info and palette-info tables) and part 2 (pixels and palettes). Each
// record becomes one entry, found by its 16-bit id; lookups across the tables
// go by slot order, so a lower slot wins when two files hold the same id.
//
// The files come from outside: a load checks every record, table and pixel
// range against the bytes it has before anything points into them, and a
// damaged file leaves the slot empty with the load reporting failure. Table
// elements are read through the accessors of stcAnmEntry, which refuse an
// index outside the table.

#include <cstddef>
#include <cstdint>

#include "game/wrap/tisk/common/tov_file.h"

class clsTovTexture;

inline constexpr int32_t kAnmFileTableCount = 1245;
inline constexpr size_t kAnmFileHeaderSize = 16;
inline constexpr size_t kAnmPart1RecordsOffset = 16;
inline constexpr size_t kAnmRecordHeadSize = 68;  // the fixed fields before any table
inline constexpr size_t kAnmInfoSize = 16;
inline constexpr size_t kAnmPaletteBytes = 1024;
inline constexpr int32_t kAnmTableCount = 10;
inline constexpr uint8_t kAnmImageFormat32 = 0;
inline constexpr uint8_t kAnmImageFormat8 = 9;

struct stcAnmFileHeader {
    uint32_t part1Size;
    uint32_t part2Size;
    uint32_t imageInfoCount;
    uint32_t paletteInfoCount;
};

// The ten tables of a record, in the order of their offsets.
enum eAnmTable : int32_t {
    kAnmTableAnims = 0,
    kAnmTableHeaders = 1,
    kAnmTableKeys = 2,
    kAnmTableUnused = 3,
    kAnmTableImageSizes = 4,
    kAnmTableSprites = 5,
    kAnmTableTransforms = 6,
    kAnmTablePoints = 7,
    kAnmTableColourSets = 8,
    kAnmTableParams = 9,
};
// Element sizes in bytes, in table order (the unused table counts in bytes).
inline constexpr int32_t kAnmTableElementSize[kAnmTableCount] = {4, 16, 12, 1, 12, 18, 16, 4, 20, 4};

struct stcAnmAnimRef {
    uint16_t id;
    int16_t header;
};

struct stcAnmTrackHeader {
    uint32_t source;
    int32_t kind;
    int16_t firstKey;
    int16_t keyCount;
    int16_t firstChild;   // -1: none
    int16_t nextSibling;  // -1: none
};

struct stcAnmKey {
    int16_t frame;
    uint8_t control;
    uint8_t action;
    int16_t sprite;
    int16_t transform;
    int16_t colourSet;  // -1: none
    int16_t param;      // negative: none
};

struct stcAnmSprite {
    int16_t image;
    int16_t palette;
    uint8_t variant;
    uint8_t blend;
    uint8_t flipX;
    uint8_t flipY;
    int16_t u, v, w, h;
    int16_t priority;
};

struct stcAnmTransform {
    int16_t x, y;
    int32_t point;
    int16_t scaleX, scaleY;  // percent
    int32_t rotation;        // degrees
};

struct stcAnmPoint {
    int16_t x, y;
};

struct stcAnmColourSet {
    uint32_t colour[5];
};

struct stcAnmImageInfo {
    uint8_t format;
    uint16_t width;
    uint16_t height;
    uint32_t offset;  // of the pixels within part 2
};

// One record of a loaded file with its textures.
struct stcAnmEntry {
    const uint8_t* record;
    uint16_t id;
    int16_t animCount;
    int16_t paletteCount;
    int16_t imageCount;
    int32_t value20;
    int32_t value24;
    int32_t offsets[kAnmTableCount];
    const uint8_t* tables[kAnmTableCount];
    // Elements each table holds: from its offset to the next table's, or to
    // the end of the records.
    int32_t counts[kAnmTableCount];
    clsTovTexture** imageTextures;
    clsTovTexture** paletteTextures;
    const uint8_t* imageInfo;    // this record's first image info
    const uint8_t* paletteInfo;  // this record's first palette info
    uint8_t* paletteBytes;       // paletteCount x 1024, colours in R, G, B, A order

    // Each accessor is false (and leaves out alone) for an index outside its table.
    bool mGetAnim(int32_t index, stcAnmAnimRef* out) const;
    bool mGetHeader(int32_t index, stcAnmTrackHeader* out) const;
    bool mGetKey(int32_t index, stcAnmKey* out) const;
    bool mGetImageSize(int32_t index, uint16_t* width, uint16_t* height) const;
    bool mGetSprite(int32_t index, stcAnmSprite* out) const;
    bool mGetTransform(int32_t index, stcAnmTransform* out) const;
    bool mGetPoint(int32_t index, stcAnmPoint* out) const;
    bool mGetColourSet(int32_t index, stcAnmColourSet* out) const;
    bool mGetParams(int32_t index, int32_t count, int32_t* out) const;
    bool mGetImageInfo(int32_t index, stcAnmImageInfo* out) const;
    clsTovTexture* mImageTexture(int32_t index) const;
    clsTovTexture* mPaletteTexture(int32_t index) const;

    // Copies the head of the record; the caller has checked it (mCheckRecord).
    uint32_t mBind(const uint8_t* recordStart, size_t available);
    void mCreateTextures(const uint8_t* imageInfo, const uint8_t* paletteInfo, uint8_t* part2, size_t part2Size);
    void mReleaseTextures();
};

class clsAnimeFileTable {
public:
    clsAnimeFileTable();
    ~clsAnimeFileTable();
    clsAnimeFileTable(const clsAnimeFileTable&) = delete;
    clsAnimeFileTable& operator=(const clsAnimeFileTable&) = delete;

    void mClear();
    // Synchronous loads; false when the file cannot be opened or read, or is
    // damaged (the slot is then empty).
    bool mLoadDat(const char* path);
    bool mLoadDatFromArchive(clsFileBase* archive, const char* name);
    bool mLoadLzs(clsFileBase* archive, const char* name);
    bool mLoadLzsImage(const void* packed, size_t size);
    // Stepped loads: begun here, advanced by mUpdateLoad once per frame.
    bool mStartLoadDat(clsFileBase* archive, const char* name);
    bool mStartLoadLzs(clsFileBase* archive, const char* name);
    // True while a load is still in progress.
    bool mUpdateLoad();
    void mReleaseTextures();
    void mUnload();
    const stcAnmEntry* mFindEntry(int32_t id) const;

    void mSetEntryCount(int32_t count) { mEntryCount = count; }
    bool mReserve(size_t part1Size, int32_t count);
    stcAnmEntry* mGetEntry(int32_t index);
    void mSortEntries();

    uint16_t mGetLoadState() const { return mLoadState; }
    int32_t mGetEntryCount() const { return mEntryCount; }
    bool mIsLoaded() const { return mLoaded != 0; }
    const stcAnmFileHeader& mGetHeader() const { return mHeader; }
    // True when the last finished load failed (damaged file, failed read).
    bool mLoadFailed() const { return mFailed; }

private:
    // Parts 1 and 2 are in place: check, build the entries, free part 2.
    bool mFinishLoad();
    bool mBuildEntries();
    bool mAdoptHeader(const uint8_t* bytes, size_t size);
    bool mDecodePacked(const uint8_t* packed, size_t size);
    void mFreeBuffers();
    void mFail();
    bool mFileFailed() const;

    uint8_t* mPart1 = nullptr;
    stcAnmEntry* mEntries = nullptr;
    int32_t mEntryCount = 0;
    int32_t mEntryCapacity = 0;
    int32_t mLoaded = 0;
    uint8_t* mPart2 = nullptr;
    const uint8_t* mImageInfo = nullptr;
    const uint8_t* mPaletteInfo = nullptr;
    uint16_t mLoadState = 0;
    clsFileBasePtr mArchive;
    uint8_t* mPacked = nullptr;  // the member read of a packed load
    size_t mPackedSize = 0;
    uint8_t* mUnpacked = nullptr;
    size_t mUnpackedSize = 0;
    char mName[64] = {};
    stcAnmFileHeader mHeader = {};
    bool mFailed = false;
};

extern clsAnimeFileTable g_AnimeFileTables[kAnmFileTableCount];

// The first slot holding the id wins.
const stcAnmEntry* anmFindEntry(int32_t id);
int32_t anmFindTableIndex(int32_t id);

// Checks a plain file image whole, as a load would: true when every record,
// table and pixel range lies inside it.
bool anmCheckFile(const uint8_t* bytes, size_t size);
