#pragma once
// The slot list's record of one save slot and the header it shows, as the
// save files' slot scan fills them: the list reads these fields and nothing
// else. The save files' own record fills this one.

#include <cstddef>
#include <cstdint>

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
    uint64_t mPayloadSize;
    char mTitle[128];
    char mSubtitle[128];
    uint32_t mPlayHours;
    uint32_t mPlayMinutes;
    uint32_t mPlaySeconds;
    int32_t mLeaderLevel;
    uint8_t mReserved336[112];
};
static_assert(sizeof(stcSaveHeader) == 448);
static_assert(offsetof(stcSaveHeader, mStoryFlag) == 45);
static_assert(offsetof(stcSaveHeader, mLeaderLevel) == 332);

// One row of the slot list.
struct stcSaveListData {
    stcSaveHeader mHeader;  // plain, as last read
    uint8_t mStatus;        // 0 a valid header; 1 no file, a short file or no accepted magic
    int32_t mSlot;          // 0-100
    int32_t mScanState;     // 1 while the scan reads the slot, 2 once done
};

// Text ids of the chapter subtitles: 0-11 the chapters, 12-21 the extra
// chapters.
inline constexpr int32_t kChapterSubtitleCount = 22;
extern const uint32_t kChapterSubtitleTexts[kChapterSubtitleCount];
