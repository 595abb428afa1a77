#pragma once
// The presentation layer's archive readers and their registry: "TOVPACK"
// archives (clsFile_TOV) and version-2 archives (clsFile_Archive), both over
// one engine file handle, and the registry that lets every user share one
// reader per archive file. Entry reads are queued on the engine's file
// workers; callers poll tovIsFileIdle or wait with tovWaitFileIdle before
// they use the data, except for copies out of a whole-file image.
//
// Archives come from outside: every length and offset of a header, an index
// or a name record is checked against the size of the archive before it is
// used, and a read that would leave the archive is refused.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "core/intrusive_ptr.h"
#include "core/memory/engine_allocator.h"
#include "file/file_handle.h"

namespace Zant::File {
class CDsarcArchive;
}

// "TOVPACK" archives: the header, then a table of fixed-size entries.
inline constexpr size_t kTovPackHeaderSize = 16;
inline constexpr size_t kTovPackEntrySize = 44;
inline constexpr size_t kTovPackNameSize = 32;
inline constexpr uint32_t kTovPackNoData = 0xFFFFFFFF;
// The first read of an open takes the header and the first entry.
inline constexpr uint32_t kTovPackProbeSize = 60;

struct stcTovPackHeader {
    char magic[8];  // "TOVPACK" and a NUL
    uint32_t unused;
    uint32_t count;
};
static_assert(sizeof(stcTovPackHeader) == kTovPackHeaderSize);

struct stcTovPackEntry {
    char name[kTovPackNameSize];  // NUL-terminated unless all 32 bytes are used
    uint32_t offset;              // from the start of the file; kTovPackNoData: none
    uint32_t size;
    uint32_t unused;
};
static_assert(sizeof(stcTovPackEntry) == kTovPackEntrySize);

// Version-2 archives: the header, a region the reader does not interpret,
// then the name block of variable-length records.
inline constexpr size_t kArchiveHeaderSize = 28;
inline constexpr uint16_t kArchiveVersion = 2;
// A record: i16 name length L, i32 data offset, i32 data size, L name bytes, NUL.
inline constexpr int32_t kArchiveRecordHeaderSize = 10;

struct stcArchiveHeader {
    uint32_t unused0;
    uint16_t version;
    int16_t count;
    uint8_t unused8[8];
    int32_t namesPosition;  // P: the name block starts at 28 + P
    int32_t namesSize;      // S
    uint32_t unused24;
};
static_assert(sizeof(stcArchiveHeader) == kArchiveHeaderSize);

inline constexpr size_t kTovPathCapacity = 256;
// "./" and the path must fit the 128-byte open buffer with its NUL.
inline constexpr size_t kTovMaxPathLength = 125;

// What an entry lookup found.
enum class TovLookup : int32_t {
    kFound = 0,
    kMissing = 1,
    // The index is damaged where the lookup went: a record length that does
    // not advance the walk, or an entry whose data lie outside the archive.
    kDamaged = 2,
};

class clsFileBase : public Zant::Core::RefCountForIntrusivePtr<clsFileBase> {
public:
    clsFileBase();
    ~clsFileBase() override;
    clsFileBase(const clsFileBase&) = delete;
    clsFileBase& operator=(const clsFileBase&) = delete;

    // Opens the archive and reads its index; the handle stays open.
    virtual bool mOpen(const char* path);
    // Queues a read of size bytes at offset within the entry.
    virtual bool mRead(const char* name, void* destination, uint32_t size, int32_t offset);
    // The entry's size; -1 when it is absent or the reader cannot serve entries.
    virtual int32_t mGetSize(const char* name);
    // mGetSize > 0: an entry of size 0 counts as absent.
    virtual bool mExists(const char* name);

    // Opens "./" + path (flags: 2 reads from disk only, else 4 writes, else
    // reads) in place of the held handle and rewinds. Paths longer than
    // kTovMaxPathLength are refused rather than cut to another name.
    bool mOpenFile(const char* path, uint32_t flags);
    // The open file's size, 0 without a handle.
    uint32_t mGetFileSize() const;
    bool mIsNamed(const char* path) const;
    bool mIsClosed() const { return !mHandle; }
    void mSetName(const char* path);

    const char* mGetName() const { return mPath; }
    Zant::File::CFileHandle* mGetHandle() const { return mHandle.get(); }
    int32_t mGetPosition() const { return mPosition; }

protected:
    // Sleeps in 200-microsecond steps while the handle is busy.
    void mWaitHandle() const;
    // Queues a read at the position and advances it.
    bool mReadAtPosition(void* destination, uint32_t size);
    // True when the handle has recorded no failed transfer.
    bool mHandleHealthy() const;

    Zant::File::CFileHandlePtr mHandle;
    int32_t mPosition = 0;
    char mPath[kTovPathCapacity] = {};
};

class clsFile_TOV : public clsFileBase {
public:
    clsFile_TOV() = default;
    ~clsFile_TOV() override;

    bool mOpen(const char* path) override;
    bool mRead(const char* name, void* destination, uint32_t size, int32_t offset) override;
    int32_t mGetSize(const char* name) override;
    bool mExists(const char* name) override;

    // Queues size bytes at the position and advances it.
    bool mReadNext(void* destination, uint32_t size);
    void mClose();

    int32_t mGetCount() const { return mCount; }
    // The entry the name finds (see tov_file.cpp for the rules).
    TovLookup mFind(const char* name, const stcTovPackEntry** entry) const;

private:
    void mFreeTable();

    uint8_t* mTable = nullptr;  // header and entry table
    int32_t mCount = 0;
    uint32_t mArchiveSize = 0;  // of the file the table came from
};

class clsFile_Archive : public clsFileBase {
public:
    clsFile_Archive() = default;
    ~clsFile_Archive() override;

    bool mOpen(const char* path) override;
    bool mRead(const char* name, void* destination, uint32_t size, int32_t offset) override;
    int32_t mGetSize(const char* name) override;
    bool mExists(const char* name) override;

    // Opens the file and queues a read of all of it into a new whole-file
    // image; does not wait. Call mValidateImage once the handle is idle.
    bool mLoadImage(const char* path);
    // Takes the header from the whole-file image and accepts the image when
    // it is a version-2 archive whose name block lies inside it. Waits for a
    // read still in flight first.
    void mValidateImage();

    // Entries are served from a name-block image, or from an accepted
    // whole-file image.
    bool mCanServe() const;
    // The reader can serve entries, and every record of the name block names
    // data that lie inside the archive (a pack cut short or overwritten
    // fails this).
    bool mIsIndexSound() const;
    bool mHasNameImage() const { return mNameImage != nullptr; }
    bool mHasWholeImage() const { return mWholeImage != nullptr; }
    bool mIsImageValid() const { return mImageValid; }
    const stcArchiveHeader& mGetHeader() const { return mHeader; }

    struct stcRecord {
        int32_t offset;
        int32_t size;
    };
    TovLookup mFind(const char* name, stcRecord* record) const;

private:
    void mFreeNameImage();
    void mFreeWholeImage();
    // The name block entries are found in, and the extent their data must
    // lie in.
    void mGetNameBlock(const uint8_t** block, int64_t* blockSize, uint64_t* extent) const;

    stcArchiveHeader mHeader = {};
    uint8_t* mNameImage = nullptr;  // the P + S bytes after the header
    int32_t mNamePosition = 0;      // P and S of the file the name image came from
    int32_t mNameSize = 0;
    uint32_t mArchiveSize = 0;      // that file's size
    uint8_t* mWholeImage = nullptr;
    uint32_t mWholeSize = 0;
    int32_t mWholeNamePosition = 0;  // P and S of the accepted whole-file image
    int32_t mWholeNameSize = 0;
    bool mImageValid = false;
};

using clsFileBasePtr = Zant::Core::intrusive_ptr<clsFileBase>;
using clsFileTovPtr = Zant::Core::intrusive_ptr<clsFile_TOV>;
using clsFileArchivePtr = Zant::Core::intrusive_ptr<clsFile_Archive>;
using DsarcArchivePtr = Zant::Core::intrusive_ptr<Zant::File::CDsarcArchive>;

// The open archives by path (compared byte for byte), in registration order;
// lookups take the first with the path. Main thread only.
class clsFileRegistry {
public:
    clsFileRegistry() = default;
    // Releases the TOVPACK list, then the archive list, then the DSARC map.
    ~clsFileRegistry();
    clsFileRegistry(const clsFileRegistry&) = delete;
    clsFileRegistry& operator=(const clsFileRegistry&) = delete;

    // A new unopened archive with the path, appended (even when the path is
    // registered already); empty when it cannot be made.
    clsFileArchivePtr mAdd(const char* path);
    // Drops the first archive with the path; the others keep their order.
    void mRemove(const char* path);
    clsFileArchivePtr mFind(const char* path) const;
    // Get-or-open: the registered archive (opened again when it holds no
    // handle), else a new one opened and registered; empty when it fails.
    clsFileArchivePtr mGetTovArchive(const char* path);
    // The same, brought in whole and in the background (mLoadImage).
    clsFileArchivePtr mGetArchive(const char* path);
    clsFileTovPtr mGetTovPack(const char* path);
    clsFileTovPtr mFindTovPack(const char* path) const;
    // Finds the archive and issues the read (its result is not passed on).
    clsFileArchivePtr mReadArchiveEntry(const char* path, const char* name, void* destination, uint32_t size,
                                        int32_t offset);
    clsFileTovPtr mReadTovEntry(const char* path, const char* name, void* destination, uint32_t size,
                                int32_t offset);

    DsarcArchivePtr mFindDsarc(int32_t id) const;
    // The archive under the id, else tovLoadDsarc(path, flag) registered under it.
    DsarcArchivePtr mGetDsarc(int32_t id, const char* path, uint8_t flag);
    int32_t mRemoveDsarc(int32_t id);

    size_t mArchiveCount() const { return mArchives.size(); }
    size_t mTovPackCount() const { return mTovPacks.size(); }
    size_t mDsarcCount() const { return mDsarcs.size(); }

private:
    template <class T>
    using List = Zant::Core::CEngineVector<Zant::Core::intrusive_ptr<T>>;
    using DsarcMap = std::unordered_map<int32_t, DsarcArchivePtr, std::hash<int32_t>, std::equal_to<int32_t>,
                                        Zant::Core::CEngineAllocator<std::pair<const int32_t, DsarcArchivePtr>>>;

    List<clsFile_TOV> mTovPacks;
    List<clsFile_Archive> mArchives;
    DsarcMap mDsarcs;
};

// The one registry; the presentation framework makes it at start-up and
// destroys it at shut-down.
extern clsFileRegistry* g_FileRegistry;

// Opens the path (no "./" added) on device 1 for reading, bypassing the
// resident cache; empty when the file cannot be opened.
Zant::File::CFileHandlePtr tovOpenFile(const char* path);
// True when the archive holds no handle or its handle has nothing in flight.
bool tovIsFileIdle(const clsFileBase* archive);
void tovWaitFileIdle(const clsFileBase* archive);
// Mounts a pack image with three OS handles.
bool tovMountPack(const char* path);
// Loads the file whole as an engine DSARC archive; empty when it cannot be opened.
DsarcArchivePtr tovLoadDsarc(const char* path, uint8_t flag);
