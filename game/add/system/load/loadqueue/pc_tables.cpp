/*
 * Checks and sorts the PC tables, reads the members and loose files they come from, and gives the
 * sound players and the passive skill text access to their rows. clsLoadQueue_Member does the
 * reading: mStart opens or reads, mIsDone is polled to the end, and a derived item's mFinish takes
 * the buffer over. Lookups go through the global g_PcTables, which may be null, and a table not
 * yet loaded simply has no rows. The sound sources are installed before their tables are queued.
 */
#include "game/add/system/load/loadqueue/pc_tables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/wrap/tisk/common/tov_memory.h"

stcPcTableSet* g_PcTables = nullptr;

namespace {

constexpr uint32_t kVoiceLanguageOption = 1;
constexpr uint64_t kBufferAlignment = 16;

// The key is the record's first four bytes, in the machine's byte order. Copying them out avoids
// any demand on the record's alignment.
int32_t KeyOf(const void* record) {
    int32_t key;
    std::memcpy(&key, record, sizeof key);
    return key;
}

int CompareKeys(const void* a, const void* b) {
    const int32_t ka = KeyOf(a);
    const int32_t kb = KeyOf(b);
    // Compared rather than subtracted, because a difference can overflow: 2147483647 minus -1 does
    // not fit an int.
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

}  // namespace

const char* gPcTableBindText(PcTableBind result) {
    switch (result) {
        case PcTableBind::kBound: return "bound";
        case PcTableBind::kNoImage: return "no data (missing or empty)";
        case PcTableBind::kShortHeader: return "shorter than its 12-byte header";
        case PcTableBind::kRecordSize: return "record size is not the table's";
        case PcTableBind::kCount: return "record count does not fit the file";
    }
    // Reached only by a value outside the enumeration, since each named result returns above.
    return "damaged";
}

// Checks a table image before its rows are used: record size in bytes 0-3, count in bytes 4-7,
// tail flag in byte 8, rows after the 12-byte header. With 40-byte records and a 92-byte image, 80
// bytes are left for rows: a count of 2 is bound, while 3 would need 120 and gives kCount. Spare
// bytes after the rows are accepted. On any refusal the count stays 0 and the tail null.
PcTableBind gCheckPcTableImage(const void* image, uint64_t size, uint32_t recordSize, int32_t* count,
                               const uint8_t** tail) {
    *count = 0;
    *tail = nullptr;
    if (image == nullptr || size == 0) return PcTableBind::kNoImage;
    // Must come before the header is read, and also keeps the subtraction of the header size below
    // from wrapping.
    if (size < kPcTableHeaderSize) return PcTableBind::kShortHeader;
    const auto* bytes = static_cast<const uint8_t*>(image);
    const uint32_t headerRecordSize = Zant::Core::ReadU32(bytes);
    const int32_t headerCount = static_cast<int32_t>(Zant::Core::ReadU32(bytes + 4));
    const uint8_t tailFlag = bytes[8];
    if (headerRecordSize != recordSize) return PcTableBind::kRecordSize;
    // 64-bit arithmetic: count x size cannot wrap.
    if (headerCount < 0 ||
        static_cast<uint64_t>(headerCount) * recordSize > size - kPcTableHeaderSize) {
        return PcTableBind::kCount;
    }
    *count = headerCount;
    // Points just past the last row. No length comes with it, so a caller has to work out from the
    // image size how many bytes follow; there may be none.
    if (tailFlag != 0) *tail = bytes + kPcTableHeaderSize + static_cast<uint64_t>(headerCount) * recordSize;
    return PcTableBind::kBound;
}

void gLogPcTableRefusal(const char* name, PcTableBind result) {
    std::fprintf(stderr, "load: table \"%s\" left empty: %s\n", name ? name : "", gPcTableBindText(result));
}

void gSortPcTableRecords(void* rows, int32_t count, size_t size) {
    // Fewer than two rows need no sorting, and a record under four bytes has no room for the key
    // that KeyOf copies.
    if (rows == nullptr || count < 2 || size < sizeof(int32_t)) return;
    // qsort promises no order among equal keys, so rows that share a key may change places.
    std::qsort(rows, static_cast<size_t>(count), size, &CompareKeys);
}

clsDataBaseTable<stcMsgData>& stcPcTableSet::mGetMsgTable() {
    // The option is read on each call, so a change of voice language takes effect without a
    // reload. Callers should ask again rather than hold on to the reference.
    return gGetOption(kVoiceLanguageOption) == 1 ? mMsgJp : mMsgEn;
}

clsDataBaseTable<stcVoiceData>& stcPcTableSet::mGetVoiceTable() {
    return gGetOption(kVoiceLanguageOption) == 1 ? mVoiceJp : mVoiceEn;
}

// ---- Member reads ---------------------------------------------------------------------

namespace {
// A name too long for the field would name another file once cut: it is
// left empty, so that the item finds nothing and says so.
void CopyName(char* out, const char* name) {
    out[0] = '\0';
    if (name == nullptr) return;
    const size_t length = std::strlen(name);
    // The array's size is lost in the pointer, so the field behind out must have kLoadPathCapacity
    // bytes, terminator included.
    if (length >= kLoadPathCapacity) {
        std::fprintf(stderr, "load: name too long (%zu bytes): \"%.40s...\"\n", length, name);
        return;
    }
    std::memcpy(out, name, length + 1);
}
}  // namespace

clsLoadQueue_Member::clsLoadQueue_Member(const char* path) { CopyName(mPath, path); }

// mFromArchive is set even if the archive is null, so a missing archive is reported instead of the
// member name being opened as a loose file.
clsLoadQueue_Member::clsLoadQueue_Member(clsFileBase* archive, const char* member)
    : mArchive(archive), mFromArchive(1) {
    CopyName(mPath, member);
}

clsLoadQueue_Member::~clsLoadQueue_Member() {
    mFile.reset();
    mArchive.reset();
}

void gFreeLoadBuffer(void* buffer) { tovMemFree(buffer); }

// Clears pointer and size together, so that mFinish meets an empty member rather than a block with
// unfilled bytes.
void clsLoadQueue_Member::mDropBuffer(const char* why) {
    std::fprintf(stderr, "load: \"%s\" %s\n", mPath, why);
    tovMemFree(mBuffer);
    mBuffer = nullptr;
    mSize = 0;
}

// An archive member's size is known at once, so it is allocated and its read issued here. A loose
// file is only opened; its size and read wait for mIsDone. The fields are reset first, so no state
// of an earlier run is carried over.
void clsLoadQueue_Member::mStart() {
    mBuffer = nullptr;
    mSize = 0;
    mReadIssued = 0;
    if (mFromArchive) {
        if (!mArchive) {
            std::fprintf(stderr, "load: \"%s\" has no archive to come from\n", mPath);
            return;
        }
        const int32_t size = mArchive->mGetSize(mPath);
        if (size <= 0) {
            std::fprintf(stderr, "load: \"%s\" is missing or empty in \"%s\"\n", mPath, mArchive->mGetName());
            return;
        }
        mBuffer = static_cast<uint8_t*>(tovMemAlloc(static_cast<uint64_t>(size), kBufferAlignment,
                                                    kLoadQueueDatabaseTag, __LINE__));
        if (mBuffer == nullptr) {
            std::fprintf(stderr, "load: no memory for \"%s\" (%d bytes)\n", mPath, size);
            return;
        }
        mSize = static_cast<uint64_t>(size);
        if (!mArchive->mRead(mPath, mBuffer, static_cast<uint32_t>(size), 0)) mDropBuffer("could not be read");
        mReadIssued = 1;
        return;
    }
    mFile = tovOpenFile(mPath);
    if (!mFile) std::fprintf(stderr, "load: \"%s\" could not be opened\n", mPath);
}

bool clsLoadQueue_Member::mIsDone() {
    if (mFromArchive) {
        // The buffer may not be judged or handed on while the archive is busy, as the read can
        // still be writing into it.
        if (!tovIsFileIdle(mArchive.get())) return false;
        // An asynchronous read that failed leaves the buffer unfilled.
        if (mBuffer && mArchive->mGetHandle() && mArchive->mGetHandle()->error() < 0) mDropBuffer("could not be read");
        return true;
    }
    // A file that did not open counts as done, so one missing table does not hold up the queue.
    if (!mFile) return true;
    if (mFile->isBusy()) return false;
    // The file is idle twice, once after opening and once after reading, and this flag tells the
    // two apart. The first idle poll issues the read and answers false; the next one checks the
    // error and answers true.
    if (mReadIssued) {
        if (mBuffer && mFile->error() < 0) mDropBuffer("could not be read");
        return true;
    }
    // Set before the size is looked at, so a file that turns out empty or faulty is not tried
    // again on a further poll.
    mReadIssued = 1;
    const uint32_t size = mFile->size();
    if (mFile->error() < 0 || size == 0) {
        std::fprintf(stderr, "load: \"%s\" is missing or empty\n", mPath);
        return true;
    }
    mBuffer = static_cast<uint8_t*>(tovMemAlloc(size, kBufferAlignment, kLoadQueueDatabaseTag, __LINE__));
    if (mBuffer == nullptr) {
        std::fprintf(stderr, "load: no memory for \"%s\" (%u bytes)\n", mPath, size);
        return true;
    }
    mSize = size;
    if (!mFile->read(mBuffer, 0, size, Zant::File::kFileModeAsync)) {
        mDropBuffer("could not be read");
        return true;
    }
    // The read is now under way; a later poll that finds the file idle finishes the item.
    return false;
}

// ---- Sound tables ---------------------------------------------------------------------

namespace {

// Copies only the row pointer and the count; the rows stay the table's. A view taken before the
// load stays empty, which is why the functions below make a new one on each call.
template <class T>
stcSoundTable<T> View(const clsDataBaseTable<T>& table) {
    return {table.mRows, table.mCount};
}

stcSoundTable<stcBGMData> BgmTable() { return g_PcTables ? View(g_PcTables->mBgm) : stcSoundTable<stcBGMData>{}; }
stcSoundTable<stcSEData> SeTable() { return g_PcTables ? View(g_PcTables->mSe) : stcSoundTable<stcSEData>{}; }
stcSoundTable<stcMsgData> MsgTable(bool japanese) {
    if (!g_PcTables) return {};
    return View(japanese ? g_PcTables->mMsgJp : g_PcTables->mMsgEn);
}
stcSoundTable<stcVoiceData> VoiceTable(bool japanese) {
    if (!g_PcTables) return {};
    return View(japanese ? g_PcTables->mVoiceJp : g_PcTables->mVoiceEn);
}

// Its address is handed to tovSetSoundTables, so it has to outlive this call; at namespace scope
// it lasts for the whole run.
constexpr stcSoundTableSource kSoundTables = {&BgmTable, &SeTable, &MsgTable, &VoiceTable};

constexpr int32_t kSoundTableRing = 1;

}  // namespace

// The items fill the set passed in, while the sources above read g_PcTables, so both must be the
// same set for the rows to be found.
void gLoadSoundTables(stcPcTableSet* tables) {
    if (tables == nullptr || g_LoadQueueMgr == nullptr) return;
    // The players read the set through g_PcTables; until the items finish
    // every table is empty and nothing is found.
    tovSetSoundTables(&kSoundTables);
    clsLoadQueueManager& queue = *g_LoadQueueMgr;
    queue.mQueue<clsLoadQueue_Database<clsDataBaseTable<stcBGMData>>>(kSoundTableRing, &tables->mBgm,
                                                                      "Data/SOUND/SoundData_BGM.dat");
    queue.mQueue<clsLoadQueue_Database<clsDataBaseTable<stcSEData>>>(kSoundTableRing, &tables->mSe,
                                                                     "Data/SOUND/SoundData_SE.dat");
    // Both languages are loaded whatever the option says, so that mGetMsgTable and mGetVoiceTable
    // can switch between them at once.
    queue.mQueue<clsLoadQueue_Database<clsDataBaseTable<stcMsgData>>>(kSoundTableRing, &tables->mMsgJp,
                                                                      "Data/SOUND/SoundData_Msg_JP.dat");
    queue.mQueue<clsLoadQueue_Database<clsDataBaseTable<stcMsgData>>>(kSoundTableRing, &tables->mMsgEn,
                                                                      "Data/SOUND/SoundData_Msg_EN.dat");
    queue.mQueue<clsLoadQueue_Database<clsDataBaseTable<stcVoiceData>>>(kSoundTableRing, &tables->mVoiceJp,
                                                                        "Data/SOUND/SoundData_Voice_JP.dat");
    queue.mQueue<clsLoadQueue_Database<clsDataBaseTable<stcVoiceData>>>(kSoundTableRing, &tables->mVoiceEn,
                                                                        "Data/SOUND/SoundData_Voice_EN.dat");
}

// ---- Item ids -------------------------------------------------------------------------

bool gIsSpecialItem7101(int32_t id) { return id == 7101; }
bool gIsSpecialItem7102(int32_t id) { return id == 7102; }
bool gIsSpecialItem7103(int32_t id) { return id == 7103; }
bool gIsSpecialItem7104(int32_t id) { return id == 7104; }
// Both ends belong to the range: 800 and 814 pass, 799 and 815 do not.
bool gIsId800To814(int32_t id) { return id >= 800 && id <= 814; }

namespace {

// Searches from the front, so the rows need no order and the first of several rows with the same
// effect wins. The pointer leads into the table and is good only as long as its rows are.
const stcEffectTextRow* EffectTextRowOf(int32_t effect) {
    if (g_PcTables == nullptr) return nullptr;
    const clsDataBaseTable<stcEffectTextRow>& table = g_PcTables->mEffectTexts;
    for (int32_t i = 0; i < table.mCount; ++i) {
        if (table.mRows[i].mEffect == effect) return &table.mRows[i];
    }
    return nullptr;
}

// The text of a row of the file, which may lack its terminator: at most the
// field's bytes.
size_t EffectTextLength(const char* field, size_t capacity) {
    const void* end = std::memchr(field, 0, capacity);
    return end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - field) : capacity;
}

}  // namespace

void gFormatPassiveSkillText(char* out, int32_t size, int32_t effect, int32_t value) {
    if (out == nullptr || size <= 0) return;
    const stcEffectTextRow* row = EffectTextRowOf(effect);
    if (row == nullptr) {
        // An effect the table does not describe shows its number and value.
        std::snprintf(out, static_cast<size_t>(size), "%d: %d", effect, value);
        return;
    }
    // The row's text is data, never a format: each "%d" takes the value,
    // every other character (a lone '%' too) is copied as it stands.
    char number[16];
    // The longest value, -2147483648, takes 11 characters and a terminator, so 16 bytes hold any
    // number uncut.
    const int32_t numberLength = std::snprintf(number, sizeof number, "%d", value);
    // One byte is set aside for the terminator. With size 1 the capacity is 0, the loop does not
    // run and the text comes out empty.
    const size_t capacity = static_cast<size_t>(size) - 1;
    const size_t length = EffectTextLength(row->mText, sizeof row->mText);
    size_t n = 0;
    for (size_t i = 0; i < length && n < capacity; ++i) {
        // The bound on i + 1 keeps a '%' in the last byte from looking past the text. For value
        // 15, "+%d%" becomes "+15%", and with size 4 it is cut to "+15". A doubled "%%" stays two
        // signs, unlike in printf.
        if (row->mText[i] == '%' && i + 1 < length && row->mText[i + 1] == 'd') {
            for (int32_t k = 0; k < numberLength && n < capacity; ++k) out[n++] = number[k];
            // Together with the loop's own step this passes both characters of "%d".
            ++i;
        } else {
            out[n++] = row->mText[i];
        }
    }
    out[n] = '\0';
}
