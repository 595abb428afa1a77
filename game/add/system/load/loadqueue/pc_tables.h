#pragma once
// The PC data tables: small files of fixed-size records keyed by a signed
// 32-bit integer, bound in place and searched by binary search; the set of
// eleven of them the game reads; and the load item that brings one in, from
// a loose file or from a member of an open archive.
//
// A table file: u32 record size, i32 record count, a tail flag (its lowest
// byte: non-zero when a tail follows the records), the records, the tail.
// The image comes from outside: it is bound only when its record size is the
// record type's and the records lie within it; otherwise the table stays
// empty and the refusal is written to standard error.

#include <cstddef>
#include <cstdint>

#include "core/intrusive_ptr.h"
#include "file/file_handle.h"
#include "game/add/system/load/loadqueue/loadqueue.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/kit/system/ui_part.h"  // stcTextureInfo, the interface part rows
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/common/tov_sorted_rows.h"
#include "game/wrap/tisk/sound/tov_sound.h"  // the sound players' record types

inline constexpr size_t kPcTableHeaderSize = 12;
inline constexpr size_t kLoadPathCapacity = 264;

// The module's allocation tag.
inline constexpr const char* kLoadQueueDatabaseTag = "game/add/system/load/loadqueue/loadqueue_database";

// Tables of our own format (PC tables like the rest): the random floors'
// name table, one 128-byte name per entry number, and the effect texts, one
// description per passive skill or geo effect id, "%d" standing for the
// effect's value. Both are members of the database archive.
struct stcFloorNameRow {
    int32_t mEntry;
    char mName[128];
};
static_assert(sizeof(stcFloorNameRow) == 132);
struct stcEffectTextRow {
    int32_t mEffect;
    char mText[128];
};
static_assert(sizeof(stcEffectTextRow) == 132);
inline constexpr const char* kFloorNameTableMember = "FloorNameTable.dat";
inline constexpr const char* kEffectTextTableMember = "EffectTextTable.dat";

// The description of a passive skill or geo effect with its value, into out
// (cut to size): the EffectTextTable.dat row of the id with every "%d" given
// the value; an id without a row, or before the table is loaded, shows
// "id: value". The battle's lists and the PC layer's windows share it.
void gFormatPassiveSkillText(char* out, int32_t size, int32_t effect, int32_t value);

struct stcAnimeInfo {
    int32_t mId;         // effect animation id
    int32_t mPackageId;  // effect package id
    char mName[64];      // the first 8 bytes name the effect (not always terminated)
};
static_assert(sizeof(stcAnimeInfo) == 72);

struct stcRankingItem {
    int32_t mId;
    int32_t mUnknown4[3];
};
static_assert(sizeof(stcRankingItem) == 16);

// Why an image was not bound.
enum class PcTableBind : int32_t {
    kBound = 0,
    kNoImage,       // no buffer (a missing or empty file or member)
    kShortHeader,   // fewer than 12 bytes
    kRecordSize,    // the header's record size is not the record type's
    kCount,         // a negative count, or records past the end of the image
};
const char* gPcTableBindText(PcTableBind result);

// Checks the header of an image of `size` bytes for records of
// `recordSize` bytes; on success gives the count and the tail (null when the
// flag is clear).
PcTableBind gCheckPcTableImage(const void* image, uint64_t size, uint32_t recordSize, int32_t* count,
                               const uint8_t** tail);

void gLogPcTableRefusal(const char* name, PcTableBind result);
// Sorts count records of `size` bytes ascending by their leading i32 key.
void gSortPcTableRecords(void* rows, int32_t count, size_t size);

template <class T>
class clsDataBaseTable {
public:
    clsDataBaseTable() = default;
    // The image is not the table's: destroying the table frees nothing.
    virtual ~clsDataBaseTable() = default;

    // Binds the image in place and sorts its records by key; a damaged image
    // leaves the table empty. `name` is for the message.
    virtual PcTableBind mBind(void* image, uint64_t size, const char* name = "") {
        int32_t count = 0;
        const uint8_t* tail = nullptr;
        const PcTableBind result = gCheckPcTableImage(image, size, sizeof(T), &count, &tail);
        if (result != PcTableBind::kBound) {
            mClear();
            gLogPcTableRefusal(name, result);
            return result;
        }
        mImage = image;
        mCount = count;
        mRows = reinterpret_cast<T*>(static_cast<uint8_t*>(image) + kPcTableHeaderSize);
        mTail = tail;
        mTailSize = tail ? size - kPcTableHeaderSize - static_cast<uint64_t>(count) * sizeof(T) : 0;
        gSortPcTableRecords(mRows, count, sizeof(T));
        return result;
    }

    // The record with the key, or null; key 0 finds nothing.
    const T* mFind(int32_t key) const {
        return tovFindSortedRow(mRows, mCount, key);
    }

    void mClear() {
        mRows = nullptr;
        mCount = 0;
        mImage = nullptr;
        mTail = nullptr;
        mTailSize = 0;
    }

    T* mRows = nullptr;
    int32_t mCount = 0;
    void* mImage = nullptr;
    const uint8_t* mTail = nullptr;
    uint64_t mTailSize = 0;  // bytes of the tail (the string area of a table that has one)
};

struct stcPcTableSet {
    clsDataBaseTable<stcBGMData> mBgm;
    clsDataBaseTable<stcMsgData> mMsgJp;
    clsDataBaseTable<stcMsgData> mMsgEn;
    clsDataBaseTable<stcSEData> mSe;
    clsDataBaseTable<stcVoiceData> mVoiceJp;
    clsDataBaseTable<stcVoiceData> mVoiceEn;
    clsDataBaseTable<stcTextureInfo> mTextureInfo;
    clsDataBaseTable<stcAnimeInfo> mAnimeInfo;
    clsDataBaseTable<stcRankingItem> mRankingItem;
    clsDataBaseTable<stcRankingItem> mRankingWeapon;
    clsDataBaseTable<stcRankingItem> mRankingHabit;
    clsDataBaseTable<stcFloorNameRow> mFloorNames;
    clsDataBaseTable<stcEffectTextRow> mEffectTexts;

    // Of the voice language (option 1): 1 Japanese, anything else English.
    clsDataBaseTable<stcMsgData>& mGetMsgTable();
    clsDataBaseTable<stcVoiceData>& mGetVoiceTable();
};

extern stcPcTableSet* g_PcTables;

// Gives back a buffer of the member reads; null is ignored.
void gFreeLoadBuffer(void* buffer);

// ---- Reading a whole file or archive member ---------------------------------------

// What the table items and the database member items share: the path or
// member name, the file or the archive, and the buffer the bytes go into.
// A missing or empty file or member gives no buffer, and that is written to
// standard error.
class clsLoadQueue_Member : public clsLoadQueue {
public:
    // A loose file.
    explicit clsLoadQueue_Member(const char* path);
    // A member of an open archive, of which the item takes a share.
    clsLoadQueue_Member(clsFileBase* archive, const char* member);
    ~clsLoadQueue_Member() override;

    void mStart() override;
    bool mIsDone() override;

    char mPath[kLoadPathCapacity] = {};
    Zant::File::CFileHandlePtr mFile;
    clsFileBasePtr mArchive;
    uint8_t* mBuffer = nullptr;
    uint64_t mSize = 0;  // of the buffer
    uint8_t mFromArchive = 0;
    // Loose files: the open runs on a file worker, so the size is known and
    // the read issued only once the handle is idle.
    uint8_t mReadIssued = 0;

protected:
    // Drops the buffer of a read that was refused.
    void mDropBuffer(const char* why);
};

// Loads one PC table into its target.
template <class Table>
class clsLoadQueue_Database : public clsLoadQueue_Member {
public:
    clsLoadQueue_Database(Table* target, const char* path) : clsLoadQueue_Member(path), mTarget(target) {}
    clsLoadQueue_Database(clsFileBase* archive, Table* target, const char* member)
        : clsLoadQueue_Member(archive, member), mTarget(target) {}
    ~clsLoadQueue_Database() override { mTarget = nullptr; }

    // The table keeps the buffer for the rest of the run; a buffer it
    // refused is given back.
    void mFinish() override {
        if (mTarget == nullptr) return;
        if (mTarget->mBind(mBuffer, mSize, mPath) != PcTableBind::kBound) gFreeLoadBuffer(mBuffer);
        mBuffer = nullptr;
    }

    Table* mTarget;
};

// The six sound tables, on ring 1, and the sound players told to read them
// from the set.
void gLoadSoundTables(stcPcTableSet* tables);

// ---- Item ids -------------------------------------------------------------------------

// gIsSpecialItemId and gIsSpecialItemSeries: database/table_accessors.h.
bool gIsSpecialItem7101(int32_t id);
bool gIsSpecialItem7102(int32_t id);
bool gIsSpecialItem7103(int32_t id);
bool gIsSpecialItem7104(int32_t id);
bool gIsId800To814(int32_t id);
