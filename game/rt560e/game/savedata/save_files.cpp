/*
 * Turns game states and system options into files and back, refusing damaged input before it
 * reaches the caller's data. Saving a slot takes two steps: gSnapshotSaveHeader words the texts
 * from the live game, then gWriteSaveSlot fills in the rest, packs a copy of the game work behind
 * the header and replaces the file. Loading runs the other way: header, magic, size bounds,
 * payload, unscrambling, container layers, checksum, and last the copy into the target. Slot
 * listing stops after the header. The system save goes through the same byte transform but has
 * neither compression nor checksum.
 */
#include "game/rt560e/game/savedata/save_files.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/memory/heap.h"
#include "core/system/win_target_system.h"
#include "file/checksum.h"
#include "file/cmp_buffer.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/progress_scaling.h"
#include "platform/os/file.h"
#include "platform/os/process.h"

const uint32_t kChapterSubtitleTexts[kChapterSubtitleCount] = {
    80717,  80718,  80719,  80720,  80721,  80722,  80723,  80724,  80725,  80726,  80727,
    80728,  500034, 500035, 500036, 500037, 500038, 500039, 500040, 500041, 500042, 500043};

// The header spells out the game work size as a number, because it merely forward-declares
// stcGameWork. This ties that number to the real size, so a changed game work stops the build here
// instead of shifting the payload limit unnoticed.
static_assert(kMaxSavePayloadSize == 2 * kGameWorkSize + 65536);

namespace {

constexpr char kSystemSaveName[] = "SystemSave";
constexpr uint32_t kAutoSaveTitleText = 500007;
constexpr uint32_t kSlotTitleText = 80743;
constexpr uint32_t kExtraChapterAfterText = 500030;
constexpr uint32_t kExtraChapterText = 500031;
constexpr uint32_t kAfterStoryText = 80751;
constexpr uint32_t kRepeatCountText = 80752;
constexpr int32_t kChapterNameFlag = 8658;
// The same entry serves extra chapter index 0 while the story state is 0, since SnapshotSubtitle
// adds 11 to that index.
constexpr int32_t kChapterNameFlagIndex = 11;
// The payload's layers nest at most this deep (the writer makes two).
constexpr int32_t kMaxPayloadLayers = 8;
constexpr size_t kPayloadPrefixSize = sizeof kSavePayloadPrefix;

// Range check behind SlotPath and gWriteSaveSlot. Through SlotPath, a slot out of range becomes an
// empty path, which reading and deleting then answer with kSaveFailed.
bool ValidSlot(int32_t slot) { return slot >= 0 && slot <= kHighestSaveSlot; }

// The save folder from the user data folder, which is fixed for the run;
// empty without one (nothing is saved then, never beside the program).
std::string SaveFolder() {
    if (g_WinTargetSystem == nullptr) return std::string();
    const std::string user = Zant::Core::System::GetUserFolderUtf8(*g_WinTargetSystem).c_str();
    return user.empty() ? std::string() : user + "/SaveData";
}

// Slot 7 gives "Save_007.sav". The longest name, for slot 100, has 12 characters, so the 16-byte
// buffer holds it with its terminator; SlotPath checks the range before using the name.
std::string SlotFileName(int32_t slot) {
    if (slot == 0) return "AutoSave.sav";
    char name[16];
    std::snprintf(name, sizeof name, "Save_%03d.sav", static_cast<int>(slot));
    return name;
}

// The output is emptied before the checks, so a refused path leaves an empty string and not old
// contents. The terminator needs room too: a 12-character path wants a size of at least 13. With
// size 0 nothing is written at all.
bool StorePath(const std::string& path, char* out, size_t size) {
    if (size == 0) return false;
    out[0] = '\0';
    if (path.empty() || path.size() >= size) return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

std::string SlotPath(int32_t slot) {
    const std::string folder = SaveFolder();
    return folder.empty() || !ValidSlot(slot) ? std::string() : folder + "/" + SlotFileName(slot);
}

std::string SystemSavePath() {
    const std::string folder = SaveFolder();
    return folder.empty() ? std::string() : folder + "/SystemSave.sav";
}

// A buffer of the engine heaps, released when it goes out of scope.
class SaveBuffer {
public:
    // A request for 0 bytes still asks for 1. The allocation can fail, so users of the buffer test
    // data() for null before writing to it.
    explicit SaveBuffer(size_t size) : mData(static_cast<uint8_t*>(MemAlloc(size == 0 ? 1 : size))) {}
    ~SaveBuffer() { MemFree(mData); }
    // Two owners of one pointer would free it twice, hence no copies.
    SaveBuffer(const SaveBuffer&) = delete;
    SaveBuffer& operator=(const SaveBuffer&) = delete;
    uint8_t* data() const { return mData; }
    // Hands the buffer to the caller, who then frees it with MemFree; the destructor no longer
    // holds it.
    uint8_t* release() {
        uint8_t* data = mData;
        mData = nullptr;
        return data;
    }

private:
    uint8_t* mData;
};

class OpenedFile {
public:
    // An empty path opens nothing, so a missing user folder or an invalid slot looks to callers
    // just like a missing file.
    explicit OpenedFile(const std::string& path)
        : mFile(path.empty() ? nullptr
                             : platform::os::OpenFile(path.c_str(), platform::os::FileAccess::kRead,
                                                      platform::os::FileDisposition::kOpenExisting)) {}
    ~OpenedFile() { close(); }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    bool isOpen() const { return mFile != nullptr; }
    // True when all `size` bytes came.
    bool read(void* buffer, size_t size) {
        size_t transferred = 0;
        return platform::os::ReadFile(mFile, buffer, size, &transferred) && transferred == size;
    }
    // A failed query reads as length 0.
    uint64_t size() const {
        uint64_t length = 0;
        return platform::os::GetFileSize(mFile, &length) ? length : 0;
    }
    // Clearing the handle lets callers close early, before decoding or deleting, without the
    // destructor closing it a second time.
    void close() {
        if (mFile != nullptr) platform::os::CloseFile(mFile);
        mFile = nullptr;
    }

private:
    platform::os::File* mFile;
};

// Reads and decodes the header at the start of a slot file; false for a
// short file.
bool ReadHeader(OpenedFile& file, stcSaveHeader* header) {
    if (!file.read(header, sizeof *header)) return false;
    // The header is stored transformed, so no field, the magic included, means anything before
    // this step.
    gDecodeSaveHeader(header);
    return true;
}

bool HasAcceptedMagic(const stcSaveHeader& header) {
    // One byte more than the field, zero-filled, so the string comparison ends even when the
    // file's 32 bytes contain no terminator.
    char magic[sizeof header.mMagic + 1] = {};
    std::memcpy(magic, header.mMagic, sizeof header.mMagic);
    return gIsSaveMagic(magic);
}

// Header texts read from a file end within their fields, cut between
// characters when the file's do not.
void TerminateTexts(stcSaveHeader* header) {
    for (char* text : {header->mTitle, header->mSubtitle}) {
        // One buffer size serves both texts because title and subtitle are both 128 bytes; giving
        // them different sizes would break this loop.
        char copy[sizeof header->mTitle];
        gCopyText(copy, sizeof copy, text, sizeof copy - 1, sizeof copy);
        std::memcpy(text, copy, sizeof copy);
    }
}

// XOR with a fixed value undoes itself, so packing and unpacking share this routine. The 0 to 7
// bytes after the last full word stay as they are: of 20 bytes, the words at 0 and 8 change and
// the last 4 do not. Both directions must therefore start at the same byte and cover the same
// length.
void ScrambleWords(uint8_t* bytes, uint64_t size) {
    for (uint64_t at = 0; at + 8 <= size; at += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + at, 8);
        word ^= kSavePayloadScramble;
        std::memcpy(bytes + at, &word, 8);
    }
}

// Packs the game work into a new buffer with `leading` bytes of room before
// the payload (for the header the file puts there).
bool PackPayload(const void* bytes, uint32_t size, size_t leading, uint8_t** out, uint64_t* payloadSize) {
    Zant::Core::CCmpBuffer packer(bytes, size);
    if (!packer.encode("s2h")) return false;
    const uint32_t packed = packer.containerSize();
    SaveBuffer buffer(leading + kPayloadPrefixSize + packed);
    if (buffer.data() == nullptr) return false;
    uint8_t* payload = buffer.data() + leading;
    std::memcpy(payload, kSavePayloadPrefix, kPayloadPrefixSize);
    std::memcpy(payload + kPayloadPrefixSize, packer.containerData(), packed);
    // The prefix stays outside the scrambling, so the reader can compare it before undoing
    // anything.
    ScrambleWords(payload + kPayloadPrefixSize, packed);
    *payloadSize = kPayloadPrefixSize + packed;
    *out = buffer.release();
    return true;
}

// Peels the container layers of a payload, each bounded by the most a
// payload may hold; the plain bytes in a new buffer (MemFree), or false for
// data that does not decode.
bool UnpackLayers(const uint8_t* container, uint32_t size, uint8_t** plain, uint32_t* plainSize) {
    // Owns the output of the last decoded layer, while `data` points at the input of the next. It
    // stays null as long as `data` is still the caller's container, which is not freed here.
    uint8_t* held = nullptr;
    const uint8_t* data = container;
    uint32_t length = size;
    for (int32_t depth = 0;; ++depth) {
        // Peeling ends at the first data that is too short for a container header or lacks its
        // magic; that data is the plain result.
        const bool layered = length >= Zant::Core::kCmpHeaderSize &&
                             std::memcmp(data, Zant::Core::kCmpMagic, sizeof Zant::Core::kCmpMagic) == 0;
        if (!layered) break;
        // Tested before decoding, so eight layers are peeled and a ninth is refused. This bounds
        // the work a damaged or endlessly nested file can cause.
        if (depth == kMaxPayloadLayers) {
            MemFree(held);
            return false;
        }
        uint32_t type = 0;
        std::memcpy(&type, data + 8, 4);
        void* out = nullptr;
        uint32_t outSize = 0;
        constexpr auto kLimit = static_cast<uint32_t>(kMaxSavePayloadSize);
        bool ok = false;
        if (type == Zant::Core::kCmpHuffman) ok = DecodeCmpHuffman(data, length, &out, &outSize, kLimit);
        else if (type == Zant::Core::kCmpRle) ok = DecodeCmpRle(data, length, &out, &outSize, kLimit);
        else ok = DecodeCmpLayer(data, length, &out, &outSize, kLimit);
        // The previous layer was the decoder's input, so it can go only after the decoding, and it
        // goes whether or not that succeeded.
        MemFree(held);
        if (!ok || out == nullptr) {
            MemFree(out);
            return false;
        }
        held = static_cast<uint8_t*>(out);
        data = held;
        length = outSize;
    }
    if (held == nullptr) return false;  // not a container at all
    *plain = held;
    *plainSize = length;
    return true;
}

// Undoes a payload into `target` (see gUnpackSavePayload): null when it
// was taken, else what is wrong with it.
const char* UnpackPayload(uint8_t* payload, uint64_t size, stcGameWork* target, uint32_t crc) {
    // The lower bound keeps the subtraction of the prefix from wrapping, and the upper one makes
    // the container size fit the 32-bit cast below.
    if (size < kPayloadPrefixSize || size > kMaxSavePayloadSize) return "its payload size is out of bounds";
    if (std::memcmp(payload, kSavePayloadPrefix, kPayloadPrefixSize) != 0) return "its payload has no prefix";
    uint8_t* container = payload + kPayloadPrefixSize;
    const auto containerSize = static_cast<uint32_t>(size - kPayloadPrefixSize);
    ScrambleWords(container, containerSize);
    uint8_t* plain = nullptr;
    uint32_t plainSize = 0;
    if (!UnpackLayers(container, containerSize, &plain, &plainSize)) return "its payload does not decode";
    // A longer image is cut to the game work; a shorter one is not a game.
    const char* wrong = nullptr;
    // The checksum covers exactly the game work, so extra bytes behind it are neither checked nor
    // copied. A `crc` of 0 skips the comparison, and then the length alone decides.
    if (plainSize < kGameWorkSize) {
        wrong = "its payload decodes short of a game";
    } else if (crc != 0 && Zant::Core::Crc32(plain, kGameWorkSize) != crc) {
        wrong = "its game does not match its checksum";
    } else {
        std::memcpy(static_cast<void*>(target), plain, kGameWorkSize);
    }
    MemFree(plain);
    return wrong;
}

// A slot or system save file that cannot be taken, named with what is
// wrong with it.
void ReportRefusedFile(const std::string& path, const char* what, const char* outcome) {
    std::fprintf(stderr, "save: \"%s\" %s: %s\n", path.c_str(), outcome, what);
}

// Writes `text` into a header field: cut between characters, terminated.
void PutText(char* field, size_t fieldSize, const char* text) { gCopyText(field, fieldSize, text, fieldSize - 1); }

const char* Text(uint32_t id) { return gGetTextOrEmpty(id); }

// Reads the live game state and may clear a flag in it, which is why it belongs to the main-thread
// step and not to gWriteSaveSlot.
void SnapshotSubtitle(stcSaveHeader* header) {
    const stcGameWork& live = g_GameWork;
    const bool afterStory = live.storyState != 0;
    char subtitle[512];
    if (gCheckGameFlag(1300) || gCheckGameFlag(1400)) {
        // Extra chapter index 3 gives k = 14: the header stores chapter 15, and the name comes
        // from entry 14, or from entry 13 once the story state is not 0.
        const int32_t k = gGetExtraChapterIndex() + 11;
        header->mChapter = static_cast<uint8_t>(k + 1);
        const char* name = Text(kChapterSubtitleTexts[afterStory ? k - 1 : k]);
        gFormatMessageV(subtitle, sizeof subtitle, Text(afterStory ? kExtraChapterAfterText : kExtraChapterText),
                        name);
    } else {
        const int32_t chapter = gGetStoryChapter();
        header->mChapter = static_cast<uint8_t>(chapter);
        // Story chapter 5 takes entry 4, or entry 3 after the story. Chapter 1 after the story
        // would give -1, which the range check below turns into entry 0.
        int32_t index = chapter - (afterStory ? 2 : 1);
        // The flag replaces the name alone; the chapter number in the header stays the story
        // chapter. It is used up by the first snapshot that comes this way, while a snapshot in an
        // extra chapter leaves it set.
        if (gCheckGameFlag(kChapterNameFlag)) {
            gClearGameFlag(kChapterNameFlag);
            index = kChapterNameFlagIndex;
        } else if (index < 0 || index >= kChapterSubtitleCount) {
            index = 0;
        }
        // The three parts hold at most 126, 14 and 127 bytes of text, 267 together, so the
        // 512-byte subtitle takes them whole. Cutting to the header field happens once, at the
        // end.
        char name[127];
        char extra[15] = {};
        char count[128] = {};
        gCopyText(name, sizeof name, Text(kChapterSubtitleTexts[index]), sizeof name - 1);
        if (afterStory) gCopyText(extra, sizeof extra, Text(kAfterStoryText), sizeof extra - 1);
        // A cycle count of 0 shows nothing; a count of 1 is shown as 2.
        if (live.cycleCount != 0) gFormatMessageV(count, sizeof count, Text(kRepeatCountText), live.cycleCount + 1);
        gFormatMessageV(subtitle, sizeof subtitle, "%s%s%s", name, extra, count);
    }
    PutText(header->mSubtitle, sizeof header->mSubtitle, subtitle);
}

}  // namespace

// Inverts the low half of the byte and swaps the halves: 0x53 becomes 0xC5, and 0x00 becomes 0xF0.
// gLoadSaveByte swaps back and inverts the same half, so 0xC5 gives 0x53 again. Unlike the
// payload's XOR this does not undo itself, so encoding and decoding must not be interchanged.
uint8_t gStoreSaveByte(uint8_t plain) { return static_cast<uint8_t>(((~plain & 0x0F) << 4) | (plain >> 4)); }
uint8_t gLoadSaveByte(uint8_t stored) { return static_cast<uint8_t>(((stored >> 4) ^ 0x0F) | ((stored << 4) & 0xFF)); }

void gEncodeSaveBytes(void* bytes, size_t size) {
    auto* p = static_cast<uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i) p[i] = gStoreSaveByte(p[i]);
}

void gDecodeSaveBytes(void* bytes, size_t size) {
    auto* p = static_cast<uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i) p[i] = gLoadSaveByte(p[i]);
}

void gEncodeSaveHeader(stcSaveHeader* header) { gEncodeSaveBytes(header, sizeof *header); }
void gDecodeSaveHeader(stcSaveHeader* header) { gDecodeSaveBytes(header, sizeof *header); }
void gEncodeSystemSaveHeader(stcSystemSaveHeader* header) { gEncodeSaveBytes(header, sizeof *header); }
void gDecodeSystemSaveHeader(stcSystemSaveHeader* header) { gDecodeSaveBytes(header, sizeof *header); }
void gEncodeSystemSaveBody(stcSystemSaveData* body) { gEncodeSaveBytes(body, sizeof *body); }
void gDecodeSystemSaveBody(stcSystemSaveData* body) { gDecodeSaveBytes(body, sizeof *body); }

bool gIsSaveMagic(const char* text) {
    return text != nullptr && (std::strcmp(text, kSaveMagic) == 0 || std::strcmp(text, kTrialSaveMagic) == 0);
}

bool gMakeSaveFolder() {
    const std::string folder = SaveFolder();
    if (folder.empty()) return false;
    // The outcome is not looked at: true means that a user folder is known, and a folder that
    // could not be made shows up later as a failed write.
    platform::os::CreateDirectory(folder);
    return true;
}

bool gMakeSaveSlotPath(char* out, size_t size, int32_t slot) { return StorePath(SlotPath(slot), out, size); }
bool gMakeSystemSavePath(char* out, size_t size) { return StorePath(SystemSavePath(), out, size); }

bool gPackSavePayload(const void* bytes, uint32_t size, uint8_t** payload, uint64_t* payloadSize) {
    return PackPayload(bytes, size, 0, payload, payloadSize);
}

bool gUnpackSavePayload(uint8_t* payload, uint64_t size, stcGameWork* target, uint32_t crc) {
    return UnpackPayload(payload, size, target, crc) == nullptr;
}

// Must run before gWriteSaveSlot, which stores the title, subtitle and chapter as it finds them in
// the header.
void gSnapshotSaveHeader(stcSaveHeader* header, int32_t slot) {
    PutText(header->mTitle, sizeof header->mTitle, Text(slot == 0 ? kAutoSaveTitleText : kSlotTitleText));
    SnapshotSubtitle(header);
}

// Besides filling the caller's header, this leaves it readable: the magic and the byte transform
// are applied to the copy in the file buffer.
int32_t gWriteSaveSlot(stcSaveHeader* header, const stcGameWork& work, int32_t slot) {
    if (!ValidSlot(slot)) return kSaveFailed;
    header->mZero32 = 0;
    header->mAutoSave = slot == 0 ? 1 : 0;
    header->mRepeatCount = work.cycleCount;
    header->mStoryFlag = work.storyState != 0 ? 1 : 0;
    header->mPlayHours = work.playHours;
    header->mPlayMinutes = work.playMinutes;
    header->mPlaySeconds = work.playSeconds;
    header->mLeaderLevel = work.leaderLevel;
    // Option 21, as gGetOption reads it from the game work.
    header->mSaveIcon = slot == 0 ? kAutoSaveIcon : static_cast<uint32_t>(static_cast<int32_t>(work.optionBytes[21]));
    // Taken over the plain bytes before packing, because UnpackPayload compares it after decoding.
    header->mGameWorkCrc = Zant::Core::Crc32(&work, kGameWorkSize);
    std::memset(header->mReserved340, 0, sizeof header->mReserved340);

    uint8_t* file = nullptr;
    uint64_t payloadSize = 0;
    // The payload is packed with 448 free bytes in front, so header and payload form one block and
    // go out in a single write.
    if (!PackPayload(&work, static_cast<uint32_t>(kGameWorkSize), kSaveHeaderSize, &file, &payloadSize))
        return kSaveFailed;
    // Known only after packing, so it has to be set before the header is copied into the file
    // buffer.
    header->mPayloadSize = payloadSize;
    auto* stored = reinterpret_cast<stcSaveHeader*>(file);
    std::memcpy(stored, header, sizeof *header);
    std::memset(stored->mMagic, 0, sizeof stored->mMagic);
    // The text's 31 characters and its terminator fill the 32-byte field exactly. Reading accepts
    // the trial magic as well, but writing uses this one alone.
    std::memcpy(stored->mMagic, kSaveMagic, sizeof kSaveMagic);
    gEncodeSaveHeader(stored);

    const std::string path = SlotPath(slot);
    const bool written = gMakeSaveFolder() && !path.empty() &&
                         platform::os::WriteFileReplacing(path.c_str(), file, kSaveHeaderSize + payloadSize);
    MemFree(file);
    return written ? kSaveOk : kSaveFailed;
}

int32_t gReadSaveSlot(stcGameWork* target, int32_t slot) {
    const std::string path = SlotPath(slot);
    OpenedFile file(path);
    // A missing file is an ordinary case and returns without a message; the refusals below each
    // name the file.
    if (!file.isOpen()) return kSaveFailed;
    const uint64_t length = file.size();
    stcSaveHeader header;
    const auto refuse = [&path](int32_t code, const char* what) {
        ReportRefusedFile(path, what, "is not loaded");
        return code;
    };
    if (!ReadHeader(file, &header)) return refuse(kSaveFailed, "it is shorter than its header");
    if (!HasAcceptedMagic(header)) return refuse(kSaveDamaged, "its header has no save data name");
    const uint64_t size = header.mPayloadSize;
    // All bounds come before the allocation. A file of 1448 bytes may announce at most 1000
    // payload bytes; announcing fewer passes, and what follows them is ignored.
    if (size < kPayloadPrefixSize || size > length - kSaveHeaderSize || size > kMaxSavePayloadSize)
        return refuse(kSaveFailed, "it is shorter than its header says, or its payload size is out of bounds");
    SaveBuffer payload(size);
    if (payload.data() == nullptr) return refuse(kSaveFailed, "no memory for its payload");
    if (!file.read(payload.data(), size)) return refuse(kSaveFailed, "its payload cannot be read");
    file.close();
    const char* wrong = UnpackPayload(payload.data(), size, target, header.mGameWorkCrc);
    return wrong == nullptr ? kSaveOk : refuse(kSaveDamaged, wrong);
}

int32_t gScanSaveSlots(stcSaveListData* list, uint8_t includeAutoSave) {
    gMakeSaveFolder();
    // The list is indexed by slot number, so it needs room up to kHighestSaveSlot even when the
    // autosave is left out and list[0] stays unused.
    for (int32_t slot = includeAutoSave != 0 ? 0 : 1; slot <= kHighestSaveSlot; ++slot) {
        stcSaveListData& row = list[slot];
        row.mScanState = 1;
        row.mSlot = slot;
        row.mStatus = kSaveSlotEmpty;
        OpenedFile file(SlotPath(slot));
        // Read into a local first, so a short or foreign header does not overwrite the one the row
        // already holds.
        stcSaveHeader header;
        if (file.isOpen()) {
            // A file that is there but cannot be listed is a damaged save,
            // never an empty slot: saving over it asks first.
            row.mStatus = kSaveSlotDamaged;
            if (ReadHeader(file, &header) && HasAcceptedMagic(header)) {
                TerminateTexts(&header);
                row.mHeader = header;
                // Valid speaks for the header alone. The payload is not opened here, so a row
                // listed as valid can still be refused by gReadSaveSlot.
                row.mStatus = kSaveSlotValid;
            }
        }
        // Set last, after status and header are in place, so state 2 stands for a finished row.
        row.mScanState = 2;
    }
    return 0;
}

int32_t gDeleteSaveSlot(int32_t slot) {
    const std::string path = SlotPath(slot);
    // An empty path is caught before the delete call, so an invalid slot or a missing user folder
    // counts as not removed.
    return !path.empty() && platform::os::DeleteFile(path.c_str()) ? kSaveOk : kSaveFailed;
}

int32_t gWriteSystemSave(const stcSystemSaveData* body) {
    struct {
        stcSystemSaveHeader header;
        stcSystemSaveData body;
    } file;
    // Rules out padding between the parts. The block is written whole, 20 + 512 = 532 bytes, but
    // gReadSystemSave fetches header and body in two consecutive reads.
    static_assert(sizeof file == sizeof(stcSystemSaveHeader) + kSystemSaveSize);
    std::memset(&file.header, 0, sizeof file.header);
    std::memcpy(file.header.mName, kSystemSaveName, sizeof kSystemSaveName);
    file.header.mBodySize = kSystemSaveSize;
    // Works on a copy, since the encoding is done in place and the caller's options must stay
    // plain.
    file.body = *body;
    gEncodeSystemSaveHeader(&file.header);
    gEncodeSystemSaveBody(&file.body);
    const std::string path = SystemSavePath();
    const bool written = gMakeSaveFolder() && !path.empty() &&
                         platform::os::WriteFileReplacing(path.c_str(), &file, sizeof file);
    return written ? kSaveOk : kSaveFailed;
}

int32_t gReadSystemSave(stcSystemSaveData* target) {
    gMakeSaveFolder();
    const std::string path = SystemSavePath();
    OpenedFile file(path);
    // No file is the normal first start: the target is left alone, so the defaults set by the
    // caller hold.
    if (!file.isOpen()) return kSaveOk;
    stcSystemSaveHeader header;
    // The body is decoded and checked here and reaches the target only when everything fits.
    stcSystemSaveData body;
    int32_t result = kSaveOk;
    const char* wrong = nullptr;
    if (!file.read(&header, sizeof header) || !file.read(&body, sizeof body)) {
        result = kSaveDamaged;
        wrong = "it is shorter than a system save";
    } else {
        gDecodeSystemSaveHeader(&header);
        gDecodeSystemSaveBody(&body);
        char name[sizeof header.mName + 1] = {};
        std::memcpy(name, header.mName, sizeof header.mName);
        // The size is tested before the name, so a file with both wrong reports
        // kSystemSaveWrongSize.
        if (header.mBodySize != kSystemSaveSize) {
            result = kSystemSaveWrongSize;
            wrong = "its body size is not 512";
        } else if (std::strcmp(name, kSystemSaveName) != 0) {
            result = kSaveDamaged;
            wrong = "its header has no system save name";
        }
    }
    // Closed before the refused file is deleted by its path, as an open handle can block deletion
    // on Windows.
    file.close();
    if (result != kSaveOk) {
        ReportRefusedFile(path, wrong, "is removed and the default options stay");
        // With the file gone, the next read finds none and returns kSaveOk, so the same damage is
        // not reported at each start.
        platform::os::DeleteFile(path.c_str());
        return result;
    }
    *target = body;
    return kSaveOk;
}
