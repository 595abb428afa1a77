/*
 * Loads one packed map member from an archive, unpacks it and finds entries in the resulting
 * image. mLoad does this in one blocking call, while mLoadStep spreads the same work over several
 * calls and polls the file reader in between. Both check the head, allocate the unpack target,
 * read the whole member, then run mUnpack and mIndexDirectory; a failure goes through mFailLoad,
 * which drops all buffers. During a load m_packData holds the packed bytes, and after mUnpack the
 * image.
 */
#include "game/rt560e/field/mappack/mappack.h"

#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/records/game/map_backdrop.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/common/tov_memory.h"
#include "game/wrap/tisk/utility/tov_utility_lzs.h"

clsMapPack g_MapPack;

namespace {

constexpr const char* kSource = "mappack";
constexpr int32_t kMaxWaitFrames = 300;
constexpr uint32_t kLzsOffset = 4;

// The state belongs to the file, not to a clsMapPack, so only one stepwise load can be under way
// across all objects.
int32_t s_mapPackLoadState = 0;

uint8_t* Alloc(uint64_t size) { return static_cast<uint8_t*>(tovMemAlloc(size, 16, kSource, __LINE__)); }

void Free(void* block) {
    if (block != nullptr) tovMemFree(block);
}

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The record's name (at most 28 bytes, a NUL ends it earlier) against the
// formed name, ASCII letters folded.
bool NameMatches(const char (&record)[28], const char* formed) {
    // The index stops at 28, so a record name without a NUL is not read past its field. Both names
    // must end at the same place, so a mere prefix does not match.
    size_t i = 0;
    for (; i < sizeof record && record[i] != '\0'; ++i) {
        if (formed[i] == '\0' || Fold(record[i]) != Fold(formed[i])) return false;
    }
    return formed[i] == '\0';
}

}  // namespace

clsMapPack::~clsMapPack() { mClose(); }

void clsMapPack::mOpen(const char* path) {
    mRelease(true);
    // mRelease returns early when no pack data is held, so the target and the map number are
    // cleared here as well.
    Free(m_unpackTarget);
    m_unpackTarget = nullptr;
    m_area = 0;
    m_sub = 0;
    m_archive.reset();
    if (g_FileRegistry != nullptr && path != nullptr) m_archive = g_FileRegistry->mGetTovArchive(path).get();
    if (!m_archive) std::fprintf(stderr, "mappack: archive \"%s\" could not be opened\n", path ? path : "");
}

bool clsMapPack::mSetEntryName(int32_t area, int32_t sub) {
    // Area 12 and sub 3 give "map01203.lzs". The map number stays as it was, and the return value
    // is always false.
    std::snprintf(m_entryName, sizeof m_entryName, "map%03d%02d.lzs", area, sub);
    return false;
}

// mFindEntry builds its entry names from this number, not from the member name.
void clsMapPack::mSetMapNumber(int32_t area, int32_t sub) {
    m_area = area;
    m_sub = sub;
}

void clsMapPack::mGetMapNumber(int32_t* area, int32_t* sub) const {
    if (area != nullptr) *area = m_area;
    if (sub != nullptr) *sub = m_sub;
}

uint32_t clsMapPack::mCheckHead(const uint8_t* head, int32_t memberSize) const {
    if (memberSize < static_cast<int32_t>(kMapPackHeadSize)) return 0;
    // The LZS header: unpacked size, packed size with the header, marker.
    const uint32_t unpacked = Zant::Core::ReadU32(head + kLzsOffset);
    const uint32_t packed = Zant::Core::ReadU32(head + kLzsOffset + 4);
    // The packed size counts from the LZS header, behind the prefix: a member of 100 bytes allows
    // at most 96. The size test above keeps this subtraction from wrapping.
    if (packed < kTovLzsHeaderSize || packed > static_cast<uint32_t>(memberSize) - kLzsOffset) return 0;
    if (unpacked < 1 || unpacked > kMapPackMaxImageSize) return 0;
    return unpacked;
}

bool clsMapPack::mUnpack() {
    if (m_packData == nullptr || m_unpackTarget == nullptr || m_packSize < kMapPackHeadSize) return false;
    uint8_t* packed = m_packData;
    // The two buffers swap roles before decoding, so from here on m_packData owns the image and
    // the local pointer the packed bytes.
    m_packData = m_unpackTarget;
    m_unpackTarget = nullptr;
    const int32_t size = gLzsDecode(packed + kLzsOffset, m_packSize - kLzsOffset, m_packData, m_imageSize);
    Free(packed);
    m_packSize = 0;
    // The decoder must produce exactly the size the head announced; the image is dropped
    // otherwise.
    if (size != static_cast<int32_t>(m_imageSize)) {
        Free(m_packData);
        m_packData = nullptr;
        return false;
    }
    return true;
}

bool clsMapPack::mIndexDirectory() {
    if (m_packData == nullptr || m_imageSize < kMapPackImageHeadSize) return false;
    const uint32_t count = Zant::Core::ReadU32(m_packData);
    // Computed in 64 bits so that a huge count cannot wrap past the check. Three entries end the
    // directory at 16 + 3 * 32 = 112.
    const uint64_t directoryEnd = kMapPackImageHeadSize + static_cast<uint64_t>(count) * sizeof(stcMapPackEntry);
    if (directoryEnd > m_imageSize) return false;
    if (count > 0) {
        m_entryList = reinterpret_cast<const stcMapPackEntry**>(
            tovMemAlloc(static_cast<uint64_t>(count) * sizeof(stcMapPackEntry*), 16, kSource, __LINE__));
        if (m_entryList == nullptr) return false;
        for (uint32_t i = 0; i < count; ++i) {
            // The list points into the image and copies nothing, so the pointers are good only as
            // long as m_packData is.
            m_entryList[i] = reinterpret_cast<const stcMapPackEntry*>(m_packData + kMapPackImageHeadSize +
                                                                       sizeof(stcMapPackEntry) * i);
        }
    }
    // A count of 0 is a valid pack without a list; mFindEntry then returns null.
    m_entryCount = count;
    m_dataBase = m_packData + directoryEnd;
    return true;
}

// Frees whatever stage the load had reached and zeroes the sizes. The map number and the archive
// are kept, so another load can follow.
void clsMapPack::mFailLoad() {
    std::fprintf(stderr, "mappack: \"%s\" is missing or damaged\n", m_entryName);
    Free(m_unpackTarget);
    m_unpackTarget = nullptr;
    Free(m_packData);
    m_packData = nullptr;
    Free(m_entryList);
    m_entryList = nullptr;
    m_dataBase = nullptr;
    m_entryCount = 0;
    m_imageSize = 0;
    m_packSize = 0;
    m_loadFailed = true;
}

bool clsMapPack::mLoad(int32_t area, int32_t sub) {
    mSetEntryName(area, sub);
    m_waitFrames = 1;
    m_blinkPhase = 0;
    m_loadFailed = false;
    // The old pack goes before the new one is read, so a failed load does not bring it back. Its
    // number needs no clearing, as the next line replaces it.
    if (m_packData != nullptr) mRelease(false);
    mSetMapNumber(area, sub);
    if (!m_archive) {
        mFailLoad();
        return true;
    }

    // The head: sizes the unpacked image.
    uint8_t head[kMapPackHeadSize] = {};
    const int32_t memberSize = m_archive->mGetSize(m_entryName);
    if (memberSize < static_cast<int32_t>(kMapPackHeadSize)) {
        mFailLoad();
        return true;
    }
    const bool headRead = m_archive->mRead(m_entryName, head, kMapPackHeadSize, 0);
    m_waitFrames = 0;
    m_blinkPhase = 0;
    // The head buffer is a local array and is parsed next, so the reader has to be done with it
    // first.
    tovWaitFileIdle(m_archive.get());
    m_imageSize = headRead ? mCheckHead(head, memberSize) : 0;
    if (m_imageSize == 0) {
        mFailLoad();
        return true;
    }
    m_unpackTarget = Alloc(m_imageSize);

    // The whole member.
    m_packSize = static_cast<uint32_t>(memberSize);
    // The packed buffer is allocated only once the target exists; a null target therefore shows up
    // as a null m_packData, and one test covers both.
    m_packData = m_unpackTarget != nullptr ? Alloc(m_packSize) : nullptr;
    if (m_packData == nullptr) {
        mFailLoad();
        return true;
    }
    const bool read = m_archive->mRead(m_entryName, m_packData, m_packSize, 0);
    m_waitFrames = 0;
    m_blinkPhase = 0;
    tovWaitFileIdle(m_archive.get());
    // The order matters: mIndexDirectory reads m_packData as the image, which it is only after
    // mUnpack has succeeded.
    if (!read || !mUnpack() || !mIndexDirectory()) {
        mFailLoad();
        return true;
    }
    return false;
}

// The caller sets the member name with mSetEntryName, and the map number with mSetMapNumber for
// later mFindEntry calls, since no step does either. A return of 0 covers success and failure
// alike; mLoadFailed tells them apart.
int32_t clsMapPack::mLoadStep(void** slot) {
    if (slot == nullptr) return 0;
    // Frees the head buffer still in the slot and returns the state to 0, so the next call begins
    // a new load.
    auto fail = [&] {
        Free(*slot);
        *slot = nullptr;
        mFailLoad();
        s_mapPackLoadState = 0;
        return 0;
    };
    switch (s_mapPackLoadState) {
        case 0: {
            m_loadFailed = false;
            m_waitFrames = 0;
            m_blinkPhase = 0;
            *slot = Alloc(kMapPackHeadSize);
            if (*slot == nullptr || !m_archive) return fail();
            std::memset(*slot, 0, kMapPackHeadSize);
            const int32_t memberSize = m_archive->mGetSize(m_entryName);
            if (memberSize < static_cast<int32_t>(kMapPackHeadSize) ||
                !m_archive->mRead(m_entryName, *slot, kMapPackHeadSize, 0)) {
                return fail();
            }
            // The member size is kept here so that the next step can check the head against it.
            m_packSize = static_cast<uint32_t>(memberSize);
            s_mapPackLoadState = 1;
            return 1;
        }
        case 1: {
            // The head must not be looked at while the read is pending, so the step repeats until
            // the reader is idle.
            if (!tovIsFileIdle(m_archive.get())) return 1;
            m_imageSize = mCheckHead(static_cast<const uint8_t*>(*slot), static_cast<int32_t>(m_packSize));
            Free(*slot);
            *slot = nullptr;
            if (m_imageSize == 0) return fail();
            m_unpackTarget = Alloc(m_imageSize);
            if (m_unpackTarget == nullptr) return fail();
            s_mapPackLoadState = 2;
            return 1;
        }
        case 2: {
            const int32_t memberSize = m_archive->mGetSize(m_entryName);
            if (memberSize < static_cast<int32_t>(kMapPackHeadSize)) return fail();
            m_packSize = static_cast<uint32_t>(memberSize);
            m_packData = Alloc(m_packSize);
            if (m_packData == nullptr || !m_archive->mRead(m_entryName, m_packData, m_packSize, 0)) return fail();
            m_waitFrames = 0;
            m_blinkPhase = 0;
            s_mapPackLoadState = 3;
            return 1;
        }
        case 3:
            if (tovIsFileIdle(m_archive.get())) s_mapPackLoadState = 4;
            return 1;
        case 4:
            s_mapPackLoadState = 5;
            return 1;
        case 5:
            // The state is cleared before unpacking, so the load counts as over whether or not the
            // pack turns out usable.
            s_mapPackLoadState = 0;
            if (!mUnpack() || !mIndexDirectory()) return fail();
            return 0;
        default:
            s_mapPackLoadState = 0;
            return 1;
    }
}

const uint8_t* clsMapPack::mFindEntry(const char* extension, uint32_t* bytesLeft) const {
    // Zeroed first, so every path that returns null also reports 0 bytes.
    if (bytesLeft != nullptr) *bytesLeft = 0;
    char name[32] = {};
    std::snprintf(name, sizeof name, "map%03d%02d.%s", m_area, m_sub, extension != nullptr ? extension : "");
    if (m_entryCount == 0 || m_entryList == nullptr || m_dataBase == nullptr) return nullptr;
    const uint64_t dataSize = static_cast<uint64_t>(m_packData + m_imageSize - m_dataBase);
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        const stcMapPackEntry* record = m_entryList[i];
        if (!NameMatches(record->name, name)) continue;
        const uint32_t offset = Zant::Core::ReadU32(reinterpret_cast<const uint8_t*>(&record->offset));
        // An offset outside the image is a missing entry.
        if (offset >= dataSize) return nullptr;
        // This is the distance to the image's end, not the entry's own length: with 1000 data
        // bytes, an entry at offset 900 reports 100, and an earlier one also counts the entries
        // behind it.
        if (bytesLeft != nullptr) *bytesLeft = static_cast<uint32_t>(dataSize - offset);
        return m_dataBase + offset;
    }
    return nullptr;
}

void clsMapPack::mRelease(bool clearNumber) {
    // Without pack data nothing is touched, the map number and an unpack target included.
    if (m_packData == nullptr) return;
    Free(m_packData);
    Free(m_entryList);
    m_packData = nullptr;
    m_dataBase = nullptr;
    m_entryList = nullptr;
    m_entryCount = 0;
    // Only a load under way holds a target; it is not carried into the next.
    Free(m_unpackTarget);
    m_unpackTarget = nullptr;
    m_imageSize = 0;
    if (clearNumber) {
        m_area = 0;
        m_sub = 0;
    }
    g_MapBackdropTextureId = 0;
}

void clsMapPack::mFree() { mRelease(true); }

void clsMapPack::mClose() {
    mRelease(true);
    // A stepwise load stopped between its head and its member holds a target but no pack data, a
    // case mRelease passes over.
    Free(m_unpackTarget);
    m_unpackTarget = nullptr;
    m_archive.reset();
}

int32_t gGetMapPackLoadState() { return s_mapPackLoadState; }

void gReleaseMapPack(clsMapPack* pack) {
    if (pack != nullptr) pack->mClose();
}
