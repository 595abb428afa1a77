#pragma once
// The save files in "SaveData" under the user data folder: the numbered
// slots Save_001.sav to Save_100.sav, the autosave AutoSave.sav (slot 0) and
// SystemSave.sav, and the blocking operations on them. A slot file is a
// 448-byte header followed by the game work, compressed and scrambled; the
// slot list reads the headers alone. Every file is written whole beside its
// target and renamed over it, so a save that fails or is interrupted leaves
// the previous one as it was.
//
// The slot operations run on a save worker thread; the header's texts and
// everything else taken from the live game state are worked out on the main
// thread beforehand (gSnapshotSaveHeader), so the worker reads only the
// copies it is given.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "game/rt560e/game/savedata/system_save.h"

struct stcGameWork;

inline constexpr int32_t kSaveHeaderSize = 448;
inline constexpr int32_t kSaveSlotCount = 101;  // 0 the autosave, 1-100
inline constexpr char kSaveMagic[] = "TOV_MORVANE4_VELDRANE_SAVEDATA_";
inline constexpr char kTrialSaveMagic[] = "TOV_MORVANE4_TRIAL_SAVEDATA_";
// Save icon of the autosave.
inline constexpr uint32_t kAutoSaveIcon = 100;
// The 8 bytes every payload begins with, and the value its full 64-bit words
// are XORed with.
inline constexpr uint8_t kSavePayloadPrefix[8] = {'Z', 'S', 'A', 'V', 'P', 'A', 'Y', '1'};
inline constexpr uint64_t kSavePayloadScramble = 0x9E3779B97F4A7C15ull;
// The most payload a header may announce: twice the game work and more than
// the compressed game work can ever take, so a damaged size is refused
// before anything is allocated.
inline constexpr uint64_t kMaxSavePayloadSize = 2 * 5242280ull + 65536;

// Results of the slot and system save operations.
inline constexpr int32_t kSaveOk = 0;
inline constexpr int32_t kSaveFailed = 1;  // no file, a short file, a failed write
inline constexpr int32_t kSaveDamaged = 3;  // no accepted magic, a bad payload; a system save's name
inline constexpr int32_t kSystemSaveWrongSize = 4;

// The files hold the records as this program holds them: little-endian.
static_assert(std::endian::native == std::endian::little);

struct stcSaveHeader {
    char mMagic[32];
    uint32_t mZero32;
    uint8_t mChapter;  // 1-11, 12-22 in an extra chapter
    uint8_t mPad37[3];
    uint32_t mRepeatCount;
    uint8_t mAutoSave;   // 1 for slot 0
    uint8_t mStoryFlag;  // 1 when the story state is not 0
    uint8_t mPad46[2];
    uint32_t mSaveIcon;
    uint8_t mPad52[4];
    uint64_t mPayloadSize;  // compressed size + 8
    char mTitle[128];       // UTF-8, NUL-terminated
    char mSubtitle[128];
    uint32_t mPlayHours;
    uint32_t mPlayMinutes;
    uint32_t mPlaySeconds;
    int32_t mLeaderLevel;
    // The CRC-32 of the plain game work the payload holds; 0 in a file that
    // carries none (older saves): that file is taken unchecked. A game work
    // whose CRC-32 is 0 is stored with 0 alike.
    uint32_t mGameWorkCrc;
    uint8_t mReserved340[108];
};
static_assert(sizeof(stcSaveHeader) == kSaveHeaderSize);
static_assert(offsetof(stcSaveHeader, mChapter) == 36);
static_assert(offsetof(stcSaveHeader, mRepeatCount) == 40);
static_assert(offsetof(stcSaveHeader, mAutoSave) == 44);
static_assert(offsetof(stcSaveHeader, mStoryFlag) == 45);
static_assert(offsetof(stcSaveHeader, mSaveIcon) == 48);
static_assert(offsetof(stcSaveHeader, mPayloadSize) == 56);
static_assert(offsetof(stcSaveHeader, mTitle) == 64);
static_assert(offsetof(stcSaveHeader, mSubtitle) == 192);
static_assert(offsetof(stcSaveHeader, mPlayHours) == 320);
static_assert(offsetof(stcSaveHeader, mLeaderLevel) == 332);
static_assert(offsetof(stcSaveHeader, mGameWorkCrc) == 336);

// Statuses of a slot list row.
inline constexpr uint8_t kSaveSlotValid = 0;
inline constexpr uint8_t kSaveSlotEmpty = 1;    // no file
inline constexpr uint8_t kSaveSlotDamaged = 2;  // a file whose header is short or has no accepted magic

// One row of the slot list.
struct stcSaveListData {
    stcSaveHeader mHeader;  // plain, as last read; kept as it was when the status is not 0
    uint8_t mStatus;        // kSaveSlotValid, kSaveSlotEmpty or kSaveSlotDamaged
    int32_t mSlot;          // 0-100
    int32_t mScanState;     // 1 while the scan reads the slot, 2 once done
};

struct stcSystemSaveHeader {
    char mName[16];  // "SystemSave", zero-padded
    uint32_t mBodySize;
};
static_assert(sizeof(stcSystemSaveHeader) == 20);

// Text ids of the chapter subtitles: 0-11 the chapters (11 also while game
// flag 8658 is set), 12-21 the extra chapters.
inline constexpr int32_t kChapterSubtitleCount = 22;
extern const uint32_t kChapterSubtitleTexts[kChapterSubtitleCount];

// The byte transform of headers and the system save body, in place.
uint8_t gStoreSaveByte(uint8_t plain);
uint8_t gLoadSaveByte(uint8_t stored);
void gEncodeSaveBytes(void* bytes, size_t size);
void gDecodeSaveBytes(void* bytes, size_t size);
void gEncodeSaveHeader(stcSaveHeader* header);
void gDecodeSaveHeader(stcSaveHeader* header);
void gEncodeSystemSaveHeader(stcSystemSaveHeader* header);
void gDecodeSystemSaveHeader(stcSystemSaveHeader* header);
void gEncodeSystemSaveBody(stcSystemSaveData* body);
void gDecodeSystemSaveBody(stcSystemSaveData* body);

// True for either accepted magic.
bool gIsSaveMagic(const char* text);

// Creates "SaveData" under the user data folder (an existing one is fine).
// False when there is no user data folder: nothing is saved then.
bool gMakeSaveFolder();
// The path of a slot file (UTF-8) in `out`; false, with `out` empty, for a
// slot outside 0-100, no user data folder or a path longer than `size`.
bool gMakeSaveSlotPath(char* out, size_t size, int32_t slot);
bool gMakeSystemSavePath(char* out, size_t size);

// The payload of a game work: the prefix, then the compressed bytes with
// their full 64-bit words scrambled. The buffer comes from the engine heaps
// (MemFree); false, with nothing handed out, when it could not be made.
bool gPackSavePayload(const void* bytes, uint32_t size, uint8_t** payload, uint64_t* payloadSize);

// Undoes a payload into `target`: false, with the target untouched, when it
// does not begin with the prefix, does not decode, decodes short, or (with
// a `crc` other than 0) its game work's CRC-32 is not `crc`. The payload's
// words are unscrambled in place.
bool gUnpackSavePayload(uint8_t* payload, uint64_t size, stcGameWork* target, uint32_t crc = 0);

// Main thread, when the caller takes its copy of the game work (after
// gPrepareSaveSummary): the header's chapter, title and subtitle from the
// live game state and the game texts. A save made while game flag 8658 is
// set takes chapter name 11 and clears the flag in the live game.
void gSnapshotSaveHeader(stcSaveHeader* header, int32_t slot);
// Writes slot 0-100 from a copy of the game work and a header that
// gSnapshotSaveHeader prepared; fills the rest of the header from the copy.
// 0 written; 1 failed (the previous file stays).
int32_t gWriteSaveSlot(stcSaveHeader* header, const stcGameWork& work, int32_t slot);
// Reads slot 0-100 into `target`: 0 loaded; 1 no file or a short file, or
// a payload size out of bounds; 3 no accepted magic, or a payload that does
// not begin with the prefix, does not decode to a whole game work or
// decodes to one whose CRC-32 is not the header's. The target is written
// only on 0. A refused file is named on standard error with what is wrong.
int32_t gReadSaveSlot(stcGameWork* target, int32_t slot);
// Reads the headers of slots 1-100 (and 0 with `includeAutoSave`) into
// list[slot]: status 0 with the header, 1 for no file, 2 for a file whose
// header cannot be taken (the row's header then kept as it was); other rows
// are not touched. Always 0.
int32_t gScanSaveSlots(stcSaveListData* list, uint8_t includeAutoSave);
// 0 removed; 1 not removed (no such file among them).
int32_t gDeleteSaveSlot(int32_t slot);

// Writes SystemSave.sav from a body: 0 written, 1 failed (the previous file
// stays).
int32_t gWriteSystemSave(const stcSystemSaveData* body);
// Reads SystemSave.sav into `target`: 0 read, or no file (the target keeps
// its defaults); 3 a short file or another name, 4 another body size: the
// damaged file is named on standard error with what is wrong, removed, and
// the target is unchanged.
int32_t gReadSystemSave(stcSystemSaveData* target);
