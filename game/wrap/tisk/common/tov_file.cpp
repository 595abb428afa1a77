#include "game/wrap/tisk/common/tov_file.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/byte_order.h"
#include "core/time.h"
#include "file/dsarc.h"
#include "file/file_mgr.h"
#include "game/wrap/tisk/common/tov_memory.h"

using Zant::Core::ReadU16;
using Zant::Core::ReadU32;
using Zant::File::CFileHandlePtr;

clsFileRegistry* g_FileRegistry = nullptr;

namespace {

constexpr uint32_t kIdlePollMicroseconds = 200;
constexpr int32_t kDevice = 1;
constexpr char kTovPackMagic[8] = {'T', 'O', 'V', 'P', 'A', 'C', 'K', '\0'};

// True when [start, start + size) lies inside an archive of `extent` bytes.
// Done in 64 bits: the stored fields are 32-bit and their sums must not wrap.
bool RangeInside(int64_t start, uint64_t size, uint64_t extent) {
    return start >= 0 && static_cast<uint64_t>(start) <= extent && size <= extent - static_cast<uint64_t>(start);
}

// A transfer through a handle takes a signed 32-bit file offset.
bool FitsHandleOffset(int64_t start) { return start >= 0 && start <= INT32_MAX; }

void WaitWhileBusy(Zant::File::CFileHandle* handle) {
    if (handle == nullptr) return;
    while (handle->isBusy()) {
        SleepMicroseconds(kIdlePollMicroseconds);
        // Without workers the queued commands run only in the manager's step.
        if (g_FileMgr && !g_FileMgr->isThreaded()) g_FileMgr->processCompletions(1, 0);
    }
}

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// ---- clsFileBase ------------------------------------------------------------------

clsFileBase::clsFileBase() = default;

clsFileBase::~clsFileBase() = default;

bool clsFileBase::mOpen(const char*) { return false; }

bool clsFileBase::mRead(const char*, void*, uint32_t, int32_t) { return false; }

int32_t clsFileBase::mGetSize(const char*) { return 0; }

bool clsFileBase::mExists(const char*) { return false; }

bool clsFileBase::mOpenFile(const char* path, uint32_t flags) {
    if (path == nullptr || g_FileMgr == nullptr) return false;
    // A longer path would be cut by the open buffer and name another file.
    if (std::strlen(path) > kTovMaxPathLength) return false;
    // The handle given up cancels its queued reads, which may be filling a
    // buffer this reader owns: let them finish first.
    mWaitHandle();
    char buffer[128] = {};
    std::snprintf(buffer, sizeof(buffer), "./%s", path);
    uint32_t type = Zant::File::kFileOpenRead;
    if (flags & 2) {
        type = Zant::File::kFileOpenReadWrite;
    } else if (flags & 4) {
        type = Zant::File::kFileOpenWrite;
    }
    CFileHandlePtr handle;
    g_FileMgr->open(&handle, buffer, kDevice, type, 0, Zant::File::kFileCacheBypass);
    mHandle = handle;
    mPosition = 0;
    return static_cast<bool>(mHandle);
}

uint32_t clsFileBase::mGetFileSize() const { return mHandle ? mHandle->size() : 0; }

bool clsFileBase::mIsNamed(const char* path) const { return path != nullptr && std::strcmp(mPath, path) == 0; }

void clsFileBase::mSetName(const char* path) {
    std::memset(mPath, 0, sizeof(mPath));
    if (path != nullptr) std::strncpy(mPath, path, sizeof(mPath) - 1);
}

void clsFileBase::mWaitHandle() const { WaitWhileBusy(mHandle.get()); }

bool clsFileBase::mReadAtPosition(void* destination, uint32_t size) {
    if (!mHandle) return false;
    const bool issued = mHandle->read(destination, mPosition, size, Zant::File::kFileModeAsync);
    mPosition = static_cast<int32_t>(static_cast<uint32_t>(mPosition) + size);
    return issued;
}

bool clsFileBase::mHandleHealthy() const { return mHandle && mHandle->error() >= 0; }

// ---- clsFile_TOV -------------------------------------------------------------------

clsFile_TOV::~clsFile_TOV() { mFreeTable(); }

void clsFile_TOV::mFreeTable() {
    tovMemFree(mTable);
    mTable = nullptr;
    mCount = 0;
    mArchiveSize = 0;
}

bool clsFile_TOV::mReadNext(void* destination, uint32_t size) { return mReadAtPosition(destination, size); }

void clsFile_TOV::mClose() { mHandle.reset(); }

bool clsFile_TOV::mOpen(const char* path) {
    if (!mOpenFile(path, 1)) return false;
    mWaitHandle();
    const uint32_t fileSize = mGetFileSize();
    if (!mHandleHealthy() || fileSize < kTovPackHeaderSize) {
        mClose();
        return false;
    }
    // The header and the first entry, or as much of them as the file holds.
    uint8_t probe[kTovPackProbeSize] = {};
    const uint32_t probeSize = fileSize < kTovPackProbeSize ? fileSize : kTovPackProbeSize;
    if (!mReadNext(probe, probeSize)) {
        mClose();
        return false;
    }
    mWaitHandle();
    if (!mHandleHealthy() || std::memcmp(probe, kTovPackMagic, sizeof(kTovPackMagic)) != 0) {
        mClose();
        return false;
    }
    const uint32_t count = ReadU32(probe + 12);
    const uint64_t tableSize = kTovPackHeaderSize + uint64_t{kTovPackEntrySize} * count;
    if (tableSize > fileSize) {
        mClose();
        return false;
    }
    auto* table = static_cast<uint8_t*>(tovMemAlloc(tableSize, 16, __FILE__, __LINE__));
    if (table == nullptr) {
        mClose();
        return false;
    }
    std::memset(table, 0, tableSize);
    mFreeTable();
    mPosition = 0;
    if (!mReadNext(table, static_cast<uint32_t>(tableSize))) {
        tovMemFree(table);
        mClose();
        return false;
    }
    mWaitHandle();
    if (!mHandleHealthy()) {
        tovMemFree(table);
        mClose();
        return false;
    }
    mTable = table;
    mCount = static_cast<int32_t>(count);
    mArchiveSize = fileSize;
    mSetName(path);
    return true;
}

// An entry matches when its stored name, up to its terminator, equals the
// start of the requested name with 'A'-'Z' folded to lower case: the request
// may run on past the stored name. The first match wins. A name that fills
// all 32 bytes is taken whole.
TovLookup clsFile_TOV::mFind(const char* name, const stcTovPackEntry** entry) const {
    if (mTable == nullptr || name == nullptr) return TovLookup::kMissing;
    for (int32_t i = 0; i < mCount; ++i) {
        const uint8_t* record = mTable + kTovPackHeaderSize + size_t{kTovPackEntrySize} * i;
        bool match = true;
        for (size_t k = 0; k < kTovPackNameSize; ++k) {
            const char stored = static_cast<char>(record[k]);
            if (stored == '\0') break;
            // The request's own terminator differs from every stored
            // character, so the scan never passes the end of the request.
            if (FoldCase(stored) != FoldCase(name[k])) {
                match = false;
                break;
            }
        }
        if (!match) continue;
        *entry = reinterpret_cast<const stcTovPackEntry*>(record);
        const uint32_t offset = ReadU32(record + 32);
        const uint32_t size = ReadU32(record + 36);
        if (offset != kTovPackNoData && !RangeInside(offset, size, mArchiveSize)) return TovLookup::kDamaged;
        return TovLookup::kFound;
    }
    return TovLookup::kMissing;
}

int32_t clsFile_TOV::mGetSize(const char* name) {
    const stcTovPackEntry* entry = nullptr;
    if (mFind(name, &entry) != TovLookup::kFound) return -1;
    return static_cast<int32_t>(ReadU32(reinterpret_cast<const uint8_t*>(entry) + 36));
}

bool clsFile_TOV::mExists(const char* name) { return mGetSize(name) > 0; }

bool clsFile_TOV::mRead(const char* name, void* destination, uint32_t size, int32_t offset) {
    const stcTovPackEntry* entry = nullptr;
    if (mFind(name, &entry) != TovLookup::kFound) return false;
    const uint32_t dataOffset = ReadU32(reinterpret_cast<const uint8_t*>(entry) + 32);
    if (dataOffset == kTovPackNoData) return false;
    // The caller's size is read, not the entry's: it must stay in the archive.
    const int64_t start = int64_t{dataOffset} + offset;
    if (!RangeInside(start, size, mArchiveSize) || !FitsHandleOffset(start)) return false;
    mPosition = static_cast<int32_t>(start);
    return mReadNext(destination, size);
}

// ---- clsFile_Archive ---------------------------------------------------------------

clsFile_Archive::~clsFile_Archive() {
    // A whole-file read may still be writing into the image.
    mWaitHandle();
    mFreeNameImage();
    mFreeWholeImage();
}

void clsFile_Archive::mFreeNameImage() {
    tovMemFree(mNameImage);
    mNameImage = nullptr;
    mNamePosition = 0;
    mNameSize = 0;
    mArchiveSize = 0;
}

void clsFile_Archive::mFreeWholeImage() {
    tovMemFree(mWholeImage);
    mWholeImage = nullptr;
    mWholeSize = 0;
    mWholeNamePosition = 0;
    mWholeNameSize = 0;
    mImageValid = false;
}

namespace {

// The name block of a header lies inside an archive of `extent` bytes.
bool NameBlockInside(const stcArchiveHeader& header, uint64_t extent) {
    if (header.namesPosition < 0 || header.namesSize < 0) return false;
    return RangeInside(int64_t{kArchiveHeaderSize} + header.namesPosition, uint64_t(header.namesSize), extent);
}

bool HeaderAccepted(const stcArchiveHeader& header) { return header.version == kArchiveVersion && header.count > 0; }

}  // namespace

bool clsFile_Archive::mOpen(const char* path) {
    if (!mOpenFile(path, 1)) return false;
    mWaitHandle();
    const uint32_t fileSize = mGetFileSize();
    if (!mHandleHealthy() || fileSize < kArchiveHeaderSize) return false;
    stcArchiveHeader header = {};
    if (!mReadAtPosition(&header, kArchiveHeaderSize)) return false;
    mWaitHandle();
    if (!mHandleHealthy()) return false;
    mHeader = header;
    if (!HeaderAccepted(header) || !NameBlockInside(header, fileSize)) return false;

    const uint32_t imageSize = static_cast<uint32_t>(header.namesPosition) + static_cast<uint32_t>(header.namesSize);
    auto* image = static_cast<uint8_t*>(tovMemAlloc(imageSize == 0 ? 1 : imageSize, 8, __FILE__, __LINE__));
    if (image == nullptr) return false;
    std::memset(image, 0, imageSize == 0 ? 1 : imageSize);
    if (imageSize > 0 && !mReadAtPosition(image, imageSize)) {
        tovMemFree(image);
        return false;
    }
    mWaitHandle();
    if (!mHandleHealthy()) {
        tovMemFree(image);
        return false;
    }
    mFreeNameImage();
    mNameImage = image;
    mNamePosition = header.namesPosition;
    mNameSize = header.namesSize;
    mArchiveSize = fileSize;
    mSetName(path);
    return true;
}

bool clsFile_Archive::mLoadImage(const char* path) {
    if (!mOpenFile(path, 1)) return false;
    mWaitHandle();
    const uint32_t fileSize = mGetFileSize();
    if (!mHandleHealthy() || fileSize == 0) return false;
    auto* image = static_cast<uint8_t*>(tovMemAlloc(fileSize, 16, __FILE__, __LINE__));
    if (image == nullptr) return false;
    std::memset(image, 0, fileSize);
    mFreeWholeImage();
    mWholeImage = image;
    mWholeSize = fileSize;
    if (!mReadAtPosition(image, fileSize)) return false;
    mSetName(path);
    return true;
}

void clsFile_Archive::mValidateImage() {
    // Never look at an image a worker is still writing.
    mWaitHandle();
    if (mWholeImage == nullptr || mWholeSize < kArchiveHeaderSize) return;
    // A read that failed leaves zeros or a part of the file.
    if (mHandle && mHandle->error() < 0) return;
    std::memcpy(&mHeader, mWholeImage, kArchiveHeaderSize);
    if (HeaderAccepted(mHeader) && NameBlockInside(mHeader, mWholeSize)) {
        mWholeNamePosition = mHeader.namesPosition;
        mWholeNameSize = mHeader.namesSize;
        mImageValid = true;
    }
}

bool clsFile_Archive::mCanServe() const { return mNameImage != nullptr || (mWholeImage != nullptr && mImageValid); }

// Walks the name block from its first record. A record matches when the
// requested name is a prefix of its stored name (compared byte for byte), and
// only records whose name starts before S - n are considered, n being the
// length of the request. The first match wins. A record length below zero
// would stall the walk or turn it back: the block is taken as damaged.
TovLookup clsFile_Archive::mFind(const char* name, stcRecord* record) const {
    if (!mCanServe() || name == nullptr) return TovLookup::kMissing;
    const uint8_t* block;
    int64_t blockSize;
    uint64_t extent;
    mGetNameBlock(&block, &blockSize, &extent);
    const int64_t length = static_cast<int64_t>(std::strlen(name));
    for (int64_t c = kArchiveRecordHeaderSize; c < blockSize - length;) {
        // c - 10 >= 0 and c + n < S: the record's fields and the n compared
        // bytes lie inside the block.
        const uint8_t* fields = block + (c - kArchiveRecordHeaderSize);
        if (std::memcmp(block + c, name, static_cast<size_t>(length)) == 0) {
            const int32_t offset = static_cast<int32_t>(ReadU32(fields + 2));
            const int32_t size = static_cast<int32_t>(ReadU32(fields + 6));
            if (size < 0 || !RangeInside(offset, uint64_t(size), extent)) return TovLookup::kDamaged;
            *record = {offset, size};
            return TovLookup::kFound;
        }
        const int16_t nameLength = static_cast<int16_t>(ReadU16(fields));
        if (nameLength < 0) return TovLookup::kDamaged;
        c += kArchiveRecordHeaderSize + 1 + nameLength;
    }
    return TovLookup::kMissing;
}

void clsFile_Archive::mGetNameBlock(const uint8_t** block, int64_t* blockSize, uint64_t* extent) const {
    if (mNameImage != nullptr) {
        *block = mNameImage + mNamePosition;
        *blockSize = mNameSize;
        *extent = mArchiveSize;
    } else {
        *block = mWholeImage + kArchiveHeaderSize + mWholeNamePosition;
        *blockSize = mWholeNameSize;
        *extent = mWholeSize;
    }
    // Data are copied from an accepted whole-file image when there is one.
    if (mWholeImage != nullptr && mImageValid) *extent = mWholeSize;
}

bool clsFile_Archive::mIsIndexSound() const {
    if (!mCanServe()) return false;
    const uint8_t* block;
    int64_t blockSize;
    uint64_t extent;
    mGetNameBlock(&block, &blockSize, &extent);
    // Each record's fields end where its name begins, inside the block.
    for (int64_t c = kArchiveRecordHeaderSize; c <= blockSize;) {
        const uint8_t* fields = block + (c - kArchiveRecordHeaderSize);
        const int16_t nameLength = static_cast<int16_t>(ReadU16(fields));
        const int32_t offset = static_cast<int32_t>(ReadU32(fields + 2));
        const int32_t size = static_cast<int32_t>(ReadU32(fields + 6));
        if (nameLength < 0 || size < 0 || !RangeInside(offset, uint64_t(size), extent)) return false;
        c += kArchiveRecordHeaderSize + 1 + nameLength;
    }
    return true;
}

int32_t clsFile_Archive::mGetSize(const char* name) {
    stcRecord record = {};
    if (mFind(name, &record) != TovLookup::kFound) return -1;
    return record.size;
}

bool clsFile_Archive::mExists(const char* name) { return mGetSize(name) > 0; }

bool clsFile_Archive::mRead(const char* name, void* destination, uint32_t size, int32_t offset) {
    stcRecord record = {};
    if (mFind(name, &record) != TovLookup::kFound) return false;
    const int64_t start = int64_t{record.offset} + offset;
    // Copied at once from an accepted whole-file image; an image whose read
    // is still in flight is not touched (the handle serves the entry then).
    if (mWholeImage != nullptr && mImageValid) {
        if (!RangeInside(start, size, mWholeSize)) return false;
        if (size > 0) std::memcpy(destination, mWholeImage + start, size);
        return true;
    }
    if (!RangeInside(start, size, mArchiveSize) || !FitsHandleOffset(start)) return false;
    mPosition = static_cast<int32_t>(start);
    return mReadAtPosition(destination, size);
}

// ---- clsFileRegistry ---------------------------------------------------------------

namespace {

template <class List>
auto FindInList(const List& list, const char* path) -> typename List::const_iterator {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->mIsNamed(path)) return it;
    }
    return list.end();
}

// The registry keeps no path for an archive that never opened, so one made by
// mAdd carries its path from the start.
template <class T>
Zant::Core::intrusive_ptr<T> MakeReader(const char* path) {
    Zant::Core::intrusive_ptr<T> reader(new (std::nothrow) T);
    if (reader) reader->mSetName(path);
    return reader;
}

template <class T, class List, class BringIn>
Zant::Core::intrusive_ptr<T> GetOrOpen(List& list, const char* path, BringIn bringIn) {
    const auto found = FindInList(list, path);
    if (found != list.end()) {
        if ((*found)->mIsClosed()) (void)bringIn(found->get(), path);
        return *found;
    }
    Zant::Core::intrusive_ptr<T> reader = MakeReader<T>(path);
    if (!reader || !bringIn(reader.get(), path)) return {};
    list.push_back(reader);
    return reader;
}

}  // namespace

clsFileRegistry::~clsFileRegistry() {
    mTovPacks.clear();
    mArchives.clear();
    mDsarcs.clear();
}

clsFileArchivePtr clsFileRegistry::mAdd(const char* path) {
    clsFileArchivePtr reader = MakeReader<clsFile_Archive>(path);
    if (reader) mArchives.push_back(reader);
    return reader;
}

void clsFileRegistry::mRemove(const char* path) {
    const auto found = FindInList(mArchives, path);
    if (found != mArchives.end()) mArchives.erase(found);
}

clsFileArchivePtr clsFileRegistry::mFind(const char* path) const {
    const auto found = FindInList(mArchives, path);
    return found != mArchives.end() ? *found : clsFileArchivePtr();
}

clsFileArchivePtr clsFileRegistry::mGetTovArchive(const char* path) {
    return GetOrOpen<clsFile_Archive>(mArchives, path,
                                      [](clsFile_Archive* reader, const char* p) { return reader->mOpen(p); });
}

clsFileArchivePtr clsFileRegistry::mGetArchive(const char* path) {
    return GetOrOpen<clsFile_Archive>(mArchives, path,
                                      [](clsFile_Archive* reader, const char* p) { return reader->mLoadImage(p); });
}

clsFileTovPtr clsFileRegistry::mGetTovPack(const char* path) {
    return GetOrOpen<clsFile_TOV>(mTovPacks, path,
                                  [](clsFile_TOV* reader, const char* p) { return reader->mOpen(p); });
}

clsFileTovPtr clsFileRegistry::mFindTovPack(const char* path) const {
    const auto found = FindInList(mTovPacks, path);
    return found != mTovPacks.end() ? *found : clsFileTovPtr();
}

clsFileArchivePtr clsFileRegistry::mReadArchiveEntry(const char* path, const char* name, void* destination,
                                                     uint32_t size, int32_t offset) {
    clsFileArchivePtr archive = mFind(path);
    if (archive) (void)archive->mRead(name, destination, size, offset);
    return archive;
}

clsFileTovPtr clsFileRegistry::mReadTovEntry(const char* path, const char* name, void* destination, uint32_t size,
                                             int32_t offset) {
    clsFileTovPtr archive = mFindTovPack(path);
    if (archive) (void)archive->mRead(name, destination, size, offset);
    return archive;
}

DsarcArchivePtr clsFileRegistry::mFindDsarc(int32_t id) const {
    const auto found = mDsarcs.find(id);
    return found != mDsarcs.end() ? found->second : DsarcArchivePtr();
}

DsarcArchivePtr clsFileRegistry::mGetDsarc(int32_t id, const char* path, uint8_t flag) {
    const auto found = mDsarcs.find(id);
    if (found != mDsarcs.end()) return found->second;
    DsarcArchivePtr archive = tovLoadDsarc(path, flag);
    if (archive) mDsarcs.emplace(id, archive);
    return archive;
}

int32_t clsFileRegistry::mRemoveDsarc(int32_t id) { return static_cast<int32_t>(mDsarcs.erase(id)); }

// ---- file helpers ------------------------------------------------------------------

CFileHandlePtr tovOpenFile(const char* path) {
    CFileHandlePtr handle;
    if (g_FileMgr != nullptr && path != nullptr) {
        g_FileMgr->open(&handle, path, kDevice, Zant::File::kFileOpenRead, 0, Zant::File::kFileCacheBypass);
    }
    return handle;
}

bool tovIsFileIdle(const clsFileBase* archive) {
    if (archive == nullptr) return true;
    const Zant::File::CFileHandle* handle = archive->mGetHandle();
    return handle == nullptr || !handle->isBusy();
}

void tovWaitFileIdle(const clsFileBase* archive) {
    if (archive != nullptr) WaitWhileBusy(archive->mGetHandle());
}

bool tovMountPack(const char* path) {
    return g_FileMgr != nullptr && path != nullptr && g_FileMgr->mountPackImage(path, 0, 3);
}

DsarcArchivePtr tovLoadDsarc(const char* path, uint8_t flag) {
    DsarcArchivePtr archive;
    if (g_FileMgr != nullptr && path != nullptr) {
        g_FileMgr->loadArchive(&archive, path, flag, kDevice, Zant::File::kFileOpenRead, 0,
                               Zant::File::kFileModeSync);
    }
    return archive;
}
