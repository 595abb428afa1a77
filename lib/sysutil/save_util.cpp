/*
 * Carries out save, load and delete requests in two threads that meet through a few atomics.
 * CSaveUtil::startRequest copies the save bytes, startJob starts a worker, and runJob does the
 * file work and leaves its outcome in mResult and mData. For a list job the worker stops in
 * waitForChoice, and mWaiting passes mList back and forth between it and the main thread's
 * updateJob and drawJob. When the worker clears mJobRunning, the next update turns the state to
 * finished and joins it, and from then on the getters show the result. Call endRequest before the
 * next startRequest.
 */
#include "sysutil/save_util.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/byte_order.h"
#include "core/memory/heap.h"
#include "core/system_frame.h"
#include "core/thread.h"
#include "core/time.h"
#include "file/cmp_buffer.h"
#include "file/file_handle.h"
#include "file/file_mgr.h"
#include "gra/gra_renderer.h"

namespace Zant::SysUtil {

uint32_t (*g_SaveUtilTextConverter)(char* destination, uint32_t capacity, const char* source) = nullptr;

namespace {

// 1 << 20 is 1048576 bytes, 1 MiB of stack for the worker.
constexpr size_t kSaveWorkerStackSize = 1u << 20;
constexpr const char* kSaveWorkerName = "SaveUtilGeneric";
// The worker sleeps this long between two looks at mWaiting, so a choice is noticed after about a
// millisecond.
constexpr uint32_t kListPollMicroseconds = 1000;
constexpr uint32_t kZlibLayer = 7;
constexpr uint32_t kListPackLimit = 0x7FFFFFFF;

// Copies a zero-terminated text of at most `capacity` bytes of a request field.
Core::CString FieldText(const char* field, size_t capacity) {
    // 512 bytes of text plus the terminator, which fits the longest field passed in, the 512-byte
    // detail. strnlen stops at the field's end, so a field filled to its last byte without a zero
    // is still read within its bounds.
    char text[513];
    const size_t length = strnlen(field, capacity < sizeof text - 1 ? capacity : sizeof text - 1);
    std::memcpy(text, field, length);
    text[length] = 0;
    return Core::CString(text);
}

// Writes the low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
void AppendU32(Core::CEngineVector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The stored length counts the terminator, so "AB" becomes 03 00 00 00 41 42 00 and an empty text
// still takes five bytes.
void AppendText(Core::CEngineVector<uint8_t>& out, const Core::CString& text) {
    AppendU32(out, static_cast<uint32_t>(text.length() + 1));
    out.insert(out.end(), text.c_str(), text.c_str() + text.length() + 1);
}

// Reads the list payload: a bounded cursor over the unpacked bytes.
class ListReader {
public:
    // The bytes are borrowed, not copied: the payload must stay allocated for as long as the
    // reader, or a pointer got from block, is in use.
    ListReader(const uint8_t* bytes, size_t size) : mBytes(bytes), mSize(size) {}
    bool u32(uint32_t* value) {
        // mAt never passes mSize, so the subtraction cannot wrap, where mAt + 4 could. With 10
        // bytes and the cursor at 8, 2 are left and the read is refused without moving the cursor.
        if (mSize - mAt < 4) return false;
        *value = Core::ReadU32(mBytes + mAt);
        mAt += 4;
        return true;
    }
    // `length` bytes; the text is taken up to its first zero.
    bool text(Core::CString* out) {
        uint32_t length = 0;
        const uint8_t* bytes = nullptr;
        if (!block(&length, &bytes)) return false;
        Core::CEngineVector<char> text(bytes, bytes + length);
        // The extra zero ends the text even when a damaged file stored it without its terminator.
        text.push_back(0);
        *out = text.data();
        return true;
    }
    // Reads a length, then hands out a pointer into the payload instead of a copy. When the length
    // runs past the end, the cursor has already moved over the length word, so a caller must stop
    // at the first failure, as parseList does.
    bool block(uint32_t* length, const uint8_t** bytes) {
        if (!u32(length) || mSize - mAt < *length) return false;
        *bytes = mBytes + mAt;
        mAt += *length;
        return true;
    }

private:
    const uint8_t* mBytes;
    size_t mSize;
    size_t mAt = 0;
};

// The size is tested first, so null data with size 0, as an empty slot file leaves it, is refused
// before any byte is read.
bool IsZlibContainer(const uint8_t* bytes, size_t size) {
    return size >= Core::kCmpHeaderSize && std::memcmp(bytes, Core::kCmpMagic, sizeof Core::kCmpMagic) == 0 &&
           Core::ReadU32(bytes + 8) == kZlibLayer;
}

}  // namespace

// ---- CSaveUtilBase -------------------------------------------------------------------

CSaveUtilBase::CSaveUtilBase(int32_t slotCount) : mSlotCount(slotCount) {
    std::memset(&mRequest, 0, sizeof mRequest);
    // The literal is ten characters and a terminator, exactly the 11 bytes of mDirectoryWord. The
    // CSaveUtil constructor replaces it.
    std::memcpy(mDirectoryWord, "TEST_99999", sizeof mDirectoryWord);
    mStateLock.create();
    mResultLock.create();
}

CSaveUtilBase::~CSaveUtilBase() {
    freeData();
    mResultLock.close();
    mStateLock.close();
}

void CSaveUtilBase::freeData() {
    MemFree(mData);
    mData = nullptr;
    mDataSize = 0;
}

bool CSaveUtilBase::isFinished() const { return getState() == 2; }

// A result set by the worker stays hidden until the state is 2, so a poll during a running job
// sees kSaveResultNone and not a passing value.
int32_t CSaveUtilBase::getResult() const { return isFinished() ? currentResult() : kSaveResultNone; }

// The worker may replace mData while a load runs, so the pointer is given out only once finished.
// It stays owned here and is dead after endRequest or discardData.
const uint8_t* CSaveUtilBase::getData() const { return isFinished() ? mData : nullptr; }

uint32_t CSaveUtilBase::getDataSize() const { return isFinished() ? mDataSize : 0; }

bool CSaveUtilBase::endRequest() {
    if (!isFinished()) return false;
    freeData();
    setState(0);
    return true;
}

void CSaveUtilBase::discardData() {
    if (isFinished()) freeData();
}

// The lock puts writers in order, while getState reads the atomic without it; the release store
// pairs with the acquire load there.
void CSaveUtilBase::setState(int32_t value) {
    Core::CScopedLock lock(mStateLock);
    mState.store(value, std::memory_order_release);
}

void CSaveUtilBase::setResult(int32_t value) {
    Core::CScopedLock lock(mResultLock);
    mResult.store(value, std::memory_order_release);
}

// ---- CSaveUtilGeneric: jobs ------------------------------------------------------------

float CSaveUtilGeneric::s_PulsePhase = 0.0f;

namespace {
// The callback slots hold plain function pointers, so these two helpers turn the context back into
// the object. The context must be the CSaveUtilGeneric that bindDefaultCallbacks stored.
bool DefaultInput(void* context, CSaveUtilGeneric::CSaveList& list) {
    return static_cast<CSaveUtilGeneric*>(context)->inputList(list);
}
void DefaultDraw(void* context, const CSaveUtilGeneric::CSaveList& list) {
    static_cast<CSaveUtilGeneric*>(context)->drawList(list);
}
}  // namespace

CSaveUtilGeneric::CSaveUtilGeneric(int32_t slotCount) : CSaveUtilBase(slotCount) { bindDefaultCallbacks(); }

// The worker uses mList, mRequest and the atomics, so it has to be joined here, before the members
// are destroyed.
CSaveUtilGeneric::~CSaveUtilGeneric() { abandonJob(); }

void CSaveUtilGeneric::bindDefaultCallbacks() {
    inputCallback = {DefaultInput, this};
    drawCallback = {DefaultDraw, this};
}

bool CSaveUtilGeneric::startJob(const stcSaveRequest& request) {
    // runJob treats each kind other than save and load as a delete, so an unknown kind such as 3
    // must be turned away here.
    if (request.kind > kSaveKindDelete || request.mode > kSaveModeList) return false;
    // A shallow copy: the worker reads userData through the caller's pointer later, so those bytes
    // must stay valid until the job has ended.
    mRequest = request;
    mAbandon.store(0, std::memory_order_relaxed);
    // Set before the thread exists: a fast worker could otherwise store its final 0 first, and a
    // later 1 would leave the job running for ever.
    mJobRunning.store(1, std::memory_order_release);
    mRenderer = new Gra::Renderer::CGraRenderer();
    const uint32_t mode = request.mode, kind = request.kind;
    mWorker = new Core::CThread([this, mode, kind] { runJob(mode, kind); }, kSaveWorkerStackSize, true, kSaveWorkerName);
    if (!mWorker || !mWorker->handle) {
        delete mWorker;
        mWorker = nullptr;
        delete mRenderer;
        mRenderer = nullptr;
        mJobRunning.store(0, std::memory_order_release);
        return false;
    }
    return true;
}

void CSaveUtilGeneric::runJob(uint32_t mode, uint32_t kind) {
    // A direct job passes mRequest.name on as a C string, so the name needs its terminator within
    // the 128 bytes. List jobs bound the length themselves.
    if (mode == kSaveModeDirect) {
        if (kind == kSaveKindSave) {
            // Both hooks run on the worker thread, and onSaveEnd follows even when the write
            // failed.
            onSaveBegin();
            saveSlotFile(mRequest.name);
            onSaveEnd();
        } else if (kind == kSaveKindLoad) {
            loadSlotFile(mRequest.name);
        } else {
            removeFile(mRequest.name);
        }
    } else {
        // Room for the longest name: 128 characters of base name, a dot, up to ten digits and the
        // terminator make 140.
        char slotName[160];
        if (beginListJob(slotName, sizeof slotName)) {
            if (kind == kSaveKindSave) {
                onSaveBegin();
                // The entry and the list file change only once the slot file
                // was written: a failed write leaves the list as it was.
                if (saveSlotFile(slotName)) {
                    if (CSaveListItem* entry = chosenEntry()) {
                        Core::CDateTime now{};
                        GetLocalDateTime(&now);
                        // Packs the date into decimal digits: year 2024, month 3, day 5 gives
                        // 20240305. The time goes the same way, 14:07:09 giving 140709. At
                        // midnight the time is 0, but the date still keeps the entry from counting
                        // as empty.
                        entry->date = static_cast<uint32_t>(now.year * 10000 + now.month * 100 + now.day);
                        entry->time = static_cast<uint32_t>(now.hour * 10000 + now.minute * 100 + now.second);
                        entry->title = FieldText(mRequest.title, sizeof mRequest.title);
                        entry->detail = FieldText(mRequest.detail, sizeof mRequest.detail);
                        // Cleared first, so overwriting an entry with a request that brings no
                        // user data drops the old bytes.
                        entry->userData.clear();
                        if (mRequest.userData && mRequest.userDataSize > 0) {
                            const auto* bytes = static_cast<const uint8_t*>(mRequest.userData);
                            entry->userData.assign(bytes, bytes + mRequest.userDataSize);
                        }
                    }
                    writeList();
                }
                onSaveEnd();
            } else if (kind == kSaveKindLoad) {
                loadSlotFile(slotName);
            } else {
                removeFile(slotName);
                // removeFile answers true even when nothing was deleted, so the result has to be
                // asked. After a failed delete the entry and the list file stay.
                if (currentResult() == kSaveResultSuccess) {
                    if (mList.cursor < mList.entries.size()) {
                        mList.entries.erase(mList.entries.begin() + mList.cursor);
                    }
                    writeList();
                }
            }
        }
    }
    // The last access of the worker: the main thread joins it once it sees this.
    mJobRunning.store(0, std::memory_order_release);
}

// The pointer leads into mList.entries and holds only until an entry is inserted or erased. Null
// when the cursor is past the end, as with an empty list.
CSaveUtilGeneric::CSaveListItem* CSaveUtilGeneric::chosenEntry() {
    return mList.cursor < mList.entries.size() ? &mList.entries[mList.cursor] : nullptr;
}

// Reads the list, adds the free slots, waits for the choice and then builds the slot file's name.
// Result 2 is how the input callback reports a cancel, so a result left from an earlier request
// would end the job here; startRequest clears it beforehand.
bool CSaveUtilGeneric::beginListJob(char* slotName, size_t capacity) {
    readList();
    if (mList.entries.size() < mList.slotCount) fillPlaceholders();
    if (!waitForChoice()) return false;
    if (currentResult() == kSaveResultCancelled) return false;
    const CSaveListItem* entry = chosenEntry();
    if (!entry) {
        // Nothing to work on (an empty list): the choice was a cancel.
        setResult(kSaveResultCancelled);
        return false;
    }
    // Base name "SAVE" and slot 7 give "SAVE.007"; the three digits are a minimum, so slot 1000
    // gives "SAVE.1000".
    std::snprintf(slotName, capacity, "%.*s.%03u", static_cast<int>(sizeof mRequest.name), mRequest.name,
                  entry->slot);
    return true;
}

bool CSaveUtilGeneric::waitForChoice() {
    // From here until kNotWaiting is seen, the worker must not touch mList: the main thread may be
    // reading or changing it.
    mWaiting.store(kWaiting, std::memory_order_release);
    while (true) {
        // Looked at before the quit flags, so a choice already made is carried out even when the
        // program is ending. The acquire load makes the cursor and the result set by the callback
        // visible here.
        if (mWaiting.load(std::memory_order_acquire) == kNotWaiting) return true;
        if (g_QuitRequested.load(std::memory_order_acquire) || mAbandon.load(std::memory_order_acquire)) {
            // The program ends, or the utility goes, before anybody chose:
            // nothing the user did not confirm is carried out. The list is
            // taken back only when the main thread is not inside a callback.
            uint8_t waiting = kWaiting;
            // Fails while the main thread holds kChoosing. The loop then goes round again and
            // either finds the finished choice or takes the list back once the callback has
            // returned kWaiting.
            if (mWaiting.compare_exchange_strong(waiting, kNotWaiting, std::memory_order_acq_rel)) {
                setResult(kSaveResultCancelled);
                return false;
            }
        }
        SleepMicroseconds(kListPollMicroseconds);
    }
}

void CSaveUtilGeneric::updateJob() {
    if (!mJobRunning.load(std::memory_order_acquire)) {
        finishJob();
        return;
    }
    if (!inputCallback.function) return;
    uint8_t waiting = kWaiting;
    // Succeeds only from kWaiting, so nothing happens while the worker is still reading the list
    // or already working on the chosen file.
    if (!mWaiting.compare_exchange_strong(waiting, kChoosing, std::memory_order_acq_rel)) return;
    const bool chosen = inputCallback.function(inputCallback.context, mList);
    mWaiting.store(chosen ? kNotWaiting : kWaiting, std::memory_order_release);
}

void CSaveUtilGeneric::drawJob() {
    if (!drawCallback.function) return;
    uint8_t waiting = kWaiting;
    // Drawing takes the same token as input, so the worker cannot take the list back in the middle
    // of a frame. Drawing makes no choice, so kWaiting is put back afterwards.
    if (!mWaiting.compare_exchange_strong(waiting, kChoosing, std::memory_order_acq_rel)) return;
    drawCallback.function(drawCallback.context, mList);
    mWaiting.store(kWaiting, std::memory_order_release);
}

// Can be called again without harm to the job: the pointers are nulled, so a second call finds no
// worker to join.
void CSaveUtilGeneric::finishJob() {
    if (mWorker) {
        mWorker->join();
        delete mWorker;
        mWorker = nullptr;
    }
    delete mRenderer;
    mRenderer = nullptr;
}

// mAbandon is read only in waitForChoice. A job already busy with its file is not cut short; the
// join waits for it to finish. Without a worker the call does nothing.
void CSaveUtilGeneric::abandonJob() {
    if (!mWorker) return;
    mAbandon.store(1, std::memory_order_release);
    finishJob();
}

// ---- CSaveUtilGeneric: files ----------------------------------------------------------

bool CSaveUtilGeneric::removeFile(const char* name) {
    const bool removed = g_FileMgr && g_FileMgr->deleteFile(name, mDevice);
    setResult(removed ? kSaveResultSuccess : kSaveResultNotRemoved);
    return true;
}

bool CSaveUtilGeneric::writeFile(const char* name, const uint8_t* bytes, size_t size) {
    // The write call takes a 32-bit size, so a larger buffer is refused instead of being cut by
    // the cast.
    if (!g_FileMgr || size > UINT32_MAX) return false;
    File::CFileHandlePtr handle;
    g_FileMgr->open(&handle, name, kSaveUtilDevice, File::kFileOpenWrite, 0, File::kFileCacheBypass);
    if (!handle) return false;
    // The error and the platform handle are looked at only after this wait, when the open has run
    // its course.
    File::WaitFileIdle(handle.get());
    bool written = handle->error() >= 0 && handle->platformHandle() != nullptr;
    // With no bytes to write, a successful open alone counts as written.
    if (written && size > 0) {
        written = handle->write(bytes, 0, static_cast<uint32_t>(size), File::kFileModeSync);
    }
    g_FileMgr->queueClose(std::move(handle), File::kFileModeSync, nullptr, nullptr, 0);
    return written;
}

// Sets a result only on failure; on success the caller decides what the job's result is. An empty
// file is a success with an empty buffer.
bool CSaveUtilGeneric::readFile(const char* name, Core::CEngineVector<uint8_t>& buffer) {
    if (!g_FileMgr || !g_FileMgr->isPresent(name, mDevice, true)) {
        setResult(kSaveResultMissing);
        return false;
    }
    File::CFileHandlePtr handle;
    g_FileMgr->open(&handle, name, kSaveUtilDevice, File::kFileOpenRead, 0, File::kFileCacheBypass);
    if (!handle) {
        setResult(kSaveResultMissing);
        return false;
    }
    File::WaitFileIdle(handle.get());
    if (handle->error() < 0 || handle->platformHandle() == nullptr) {
        handle.reset();
        setResult(kSaveResultNotWritten);
        return false;
    }
    buffer.resize(handle->size());
    bool read = true;
    if (!buffer.empty()) read = handle->read(buffer.data(), 0, static_cast<uint32_t>(buffer.size()), File::kFileModeSync);
    g_FileMgr->queueClose(std::move(handle), File::kFileModeSync, nullptr, nullptr, 0);
    // A file cut short while it was read is no whole file.
    if (!read) {
        buffer.clear();
        setResult(kSaveResultNotWritten);
        return false;
    }
    return true;
}

// The bytes go out as they were given, without packing. loadSlotFile accepts only a zlib
// container, so the caller has to hand over data in that form if it is to load again.
bool CSaveUtilGeneric::saveSlotFile(const char* name) {
    const bool written = writeFile(name, mData, mDataSize);
    setResult(written ? kSaveResultSuccess : kSaveResultNotWritten);
    return written;
}

// The return value says only that the file was read; whether its content is good stands in the
// result. The buffer keeps the packed bytes, also when they are judged broken, so getData gives
// the stored container and not the unpacked data.
bool CSaveUtilGeneric::loadSlotFile(const char* name) {
    Core::CEngineVector<uint8_t> bytes;
    if (!readFile(name, bytes)) return false;
    uint8_t* data = nullptr;
    if (!bytes.empty()) {
        data = static_cast<uint8_t*>(MemAllocAligned(kSaveDataAlignment, bytes.size()));
        if (!data) {
            setResult(kSaveResultBroken);
            return true;
        }
        std::memcpy(data, bytes.data(), bytes.size());
    }
    freeData();
    mData = data;
    mDataSize = static_cast<uint32_t>(bytes.size());
    bool sizeMatches = false;
    if (IsZlibContainer(mData, mDataSize)) {
        void* scratch = nullptr;
        uint32_t unpacked = 0;
        // Unpacked only to compare the size with the one requested, then thrown away. A request
        // for 4096 bytes fails with result 3 when the container unpacks to 4000.
        if (DecodeCmpLayer(mData, mDataSize, &scratch, &unpacked)) {
            sizeMatches = unpacked == mRequest.size;
            MemFree(scratch);
        }
    }
    setResult(sizeMatches ? kSaveResultSuccess : kSaveResultBroken);
    return true;
}

// ---- CSaveUtilGeneric: the save list ---------------------------------------------------

bool CSaveUtilGeneric::readList() {
    char name[160];
    std::snprintf(name, sizeof name, "%.*s.lst", static_cast<int>(sizeof mRequest.name), mRequest.name);
    // readFile sets result 6 when there is no list file, which is normal before the first save, so
    // the former result is put back. parseList comes after this and can still report damage.
    const int32_t kept = currentResult();
    Core::CEngineVector<uint8_t> bytes;
    readFile(name, bytes);
    setResult(kept);
    return parseList(bytes.data(), bytes.size());
}

bool CSaveUtilGeneric::parseList(const uint8_t* bytes, size_t size) {
    // The reset comes before every check, so a refused file leaves an empty list with the right
    // slot count and not the entries of the former one.
    resetList(static_cast<uint32_t>(mSlotCount));
    if (size == 0) return true;
    if (size < sizeof Core::kCmpMagic || std::memcmp(bytes, Core::kCmpMagic, sizeof Core::kCmpMagic) != 0 ||
        size > UINT32_MAX) {
        setResult(kSaveResultBroken);
        return false;
    }
    void* payload = nullptr;
    uint32_t payloadSize = 0;
    if (!DecodeCmpLayer(bytes, static_cast<uint32_t>(size), &payload, &payloadSize)) {
        setResult(kSaveResultBroken);
        return false;
    }
    ListReader reader(static_cast<const uint8_t*>(payload), payloadSize);
    uint32_t count = 0;
    bool whole = reader.u32(&count);
    // A list holds an entry a slot (a few hundred at most); a count past
    // this is a damaged file, refused before any entry is held (each is
    // inserted in slot order, so millions of small entries took minutes).
    constexpr uint32_t kListEntryLimit = 4096;
    if (whole && count > kListEntryLimit) {
        MemFree(payload);
        setResult(kSaveResultBroken);
        return false;
    }
    for (uint32_t i = 0; whole && i < count; ++i) {
        CSaveListItem item;
        const uint8_t* userData = nullptr;
        uint32_t userDataSize = 0;
        // The order of these reads is the file format and must match the appends in writeList. The
        // first failure ends the chain, and the half-read item is not inserted.
        whole = reader.u32(&item.slot) && reader.u32(&item.date) && reader.u32(&item.time) &&
                reader.text(&item.title) && reader.text(&item.detail) && reader.block(&userDataSize, &userData);
        if (!whole) break;
        // Copies the bytes out, since userData points into the payload that is freed after the
        // loop.
        item.userData.assign(userData, userData + userDataSize);
        insertSorted(item);
    }
    MemFree(payload);
    if (!whole) setResult(kSaveResultBroken);
    return whole;
}

// Borrows mRequest.name to let readList build the file name, then restores it. The worker uses
// both that name and mList, so this must not be called while a job runs. For a damaged file it
// counts the entries before the damage, and the result may be left at 3.
uint32_t CSaveUtilGeneric::countList(const char* baseName) {
    char saved[sizeof mRequest.name];
    std::memcpy(saved, mRequest.name, sizeof saved);
    std::snprintf(mRequest.name, sizeof mRequest.name, "%s", baseName ? baseName : "");
    readList();
    const auto count = static_cast<uint32_t>(mList.entries.size());
    std::memcpy(mRequest.name, saved, sizeof saved);
    resetList(mList.slotCount);
    return count;
}

bool CSaveUtilGeneric::writeList() {
    // Drops the placeholders that fillPlaceholders added for the screen, so the count written next
    // covers only used slots. Positions shift, so the cursor may no longer point to the chosen
    // entry.
    removeEmptyEntries();
    Core::CEngineVector<uint8_t> payload;
    AppendU32(payload, static_cast<uint32_t>(mList.entries.size()));
    for (const CSaveListItem& item : mList.entries) {
        AppendU32(payload, item.slot);
        AppendU32(payload, item.date);
        AppendU32(payload, item.time);
        AppendText(payload, item.title);
        AppendText(payload, item.detail);
        AppendU32(payload, static_cast<uint32_t>(item.userData.size()));
        payload.insert(payload.end(), item.userData.begin(), item.userData.end());
    }
    void* layer = nullptr;
    uint32_t layerSize = 0;
    bool written = payload.size() <= UINT32_MAX &&
                   EncodeCmpLz(payload.data(), static_cast<uint32_t>(payload.size()), &layer, &layerSize,
                               kListPackLimit, Core::kCmpLzAll);
    if (written) {
        char name[160];
        std::snprintf(name, sizeof name, "%.*s.lst", static_cast<int>(sizeof mRequest.name), mRequest.name);
        written = writeFile(name, static_cast<const uint8_t*>(layer), layerSize);
    }
    MemFree(layer);
    // Replaces the success set by the slot file: a save or delete whose list could not be written
    // ends with result 10.
    if (!written) setResult(kSaveResultNotWritten);
    return written;
}

void CSaveUtilGeneric::resetList(uint32_t slotCount) {
    mList.cursor = 0;
    mList.entries.clear();
    mList.slotCount = slotCount;
}

// A linear search that keeps the entries ascending by slot. An item with a slot number already
// present goes in before the old one; duplicates are not merged.
void CSaveUtilGeneric::insertSorted(const CSaveListItem& item) {
    auto at = mList.entries.begin();
    while (at != mList.entries.end() && at->slot < item.slot) ++at;
    mList.entries.insert(at, item);
}

// Moves the used entries forward in place and keeps their order. With slots 1 and 3 used and 2
// empty, slot 3 moves to the second place and the last element is erased.
void CSaveUtilGeneric::removeEmptyEntries() {
    auto kept = mList.entries.begin();
    for (auto it = mList.entries.begin(); it != mList.entries.end(); ++it) {
        if (it->isEmpty()) continue;
        if (kept != it) *kept = *it;
        ++kept;
    }
    mList.entries.erase(kept, mList.entries.end());
}

// With slotCount 3 and only slot 2 on file, slots 1 and 3 are added and the list reads 1, 2, 3.
// Placeholders keep date and time 0, which is what marks them as empty.
void CSaveUtilGeneric::fillPlaceholders() {
    for (uint32_t slot = 1; slot <= mList.slotCount; ++slot) {
        bool present = false;
        for (const CSaveListItem& item : mList.entries) {
            if (item.slot == slot) {
                present = true;
                break;
            }
        }
        if (present) continue;
        CSaveListItem placeholder;
        placeholder.slot = slot;
        placeholder.title = kSaveTextNewSaveData;
        insertSorted(placeholder);
    }
}

// ---- CSaveUtil --------------------------------------------------------------------------

CSaveUtil::CSaveUtil(const char* titleId, int32_t slotCount) : CSaveUtilGeneric(slotCount) {
    std::memset(mDirectoryWord, 0, sizeof mDirectoryWord);
    // At most nine characters are copied into the zeroed 11 bytes, so the word is always
    // terminated.
    if (titleId) std::memcpy(mDirectoryWord, titleId, strnlen(titleId, 9));
}

CSaveUtil::~CSaveUtil() {
    // The base destructor calls this too, but by then mWorker is null and it returns at once.
    abandonJob();
    if (isFinished()) freeData();
}

bool CSaveUtil::startRequest(const stcSaveRequest& request) {
    // A finished request still counts as active until endRequest, which keeps its data from being
    // replaced while the caller reads it.
    if (getState() != 0) return false;
    mChosenIndex = -1;
    mRequest = request;
    setResult(kSaveResultNone);
    if (request.kind == kSaveKindSave) {
        freeData();
        // A size of 0 or a null pointer both count as no data, and the save then writes 512 zero
        // bytes.
        const bool given = request.size > 0 && request.data;
        const uint32_t size = given ? request.size : kSaveEmptyDataSize;
        mData = static_cast<uint8_t*>(MemAllocAligned(kSaveDataAlignment, size));
        if (!mData) return false;
        mDataSize = size;
        // The caller's data buffer may be freed or changed once startRequest has returned, because
        // the worker writes from this copy.
        if (given) std::memcpy(mData, request.data, size);
        else std::memset(mData, 0, size);
    }
    if (!startJob(request)) {
        freeData();
        return false;
    }
    // The worker may already be done by now. Nothing is lost, because its end is kept in
    // mJobRunning and the next update looks there.
    setState(1);
    return true;
}

void CSaveUtil::update() {
    if (getState() != 1) return;
    // The acquire load that sees 0 also makes the worker's last writes to mData, mDataSize and
    // mResult visible, so they are ready before the state turns to 2.
    if (!isJobRunning()) {
        mState.store(2, std::memory_order_release);
        finishJob();
        return;
    }
    // If the worker ends between the check above and this call, updateJob joins it while the state
    // stays 1; the next update then sets it to 2.
    updateJob();
}

}  // namespace Zant::SysUtil
