#pragma once
// What the battle set-up, enemy generation, random floors, scripts and
// facility screens ask about the player's progress after the main story:
// the progress scaling of levels once the post-story state (game flag 2670)
// is on, the extra chapters and post-game modes (flags 1300, 1380, 1400 and
// 8611) with the multiplier and bonuses they add to enemy levels, and which
// entries of the content tables (progress_tables.h) this build offers.
// Main thread.

#include <cstdint>

struct stcCharaRecord;

// ---- progress scaling
// Scaling is in force while flag 2670 is set and flags 1099 and 2111 are
// clear; otherwise every scaling operation returns its argument unchanged.
// The factor is chosen by the first set chapter flag of 999, 899, ... 199
// (0.9 down to 0.09; 0.04 with none), the product taken in single
// precision and truncated toward zero.
bool gIsProgressScalingOn();
// value x factor, at least 1.
int32_t gScaleLevelByProgress(int32_t value);
int32_t gScaleLevelByProgress2(int32_t value);
int32_t gScaleLevelByProgress3(int32_t value);
// Only while the current map is the map of a class unlock row.
int32_t gScaleLevelByProgressOnUnlockMap(int32_t value);
// Values of 0 or less unchanged; else value x the tenths factor (0.9 down
// to 0.1), at least 1; 1 with no chapter flag set.
int32_t gScaleByProgressTenths(int32_t value);
int32_t gScaleByProgressTenthsOnUnlockMap(int32_t value);
// The factor as a percentage (90 down to 4).
int32_t gGetProgressPercent(int32_t value);
// A hundreds-coded level: the hundreds kept, the last two digits scaled;
// in the 800s digits above 50 lose 50 before the scaling and get it back.
int32_t gAdjustLevelCodeByProgress(int32_t code);
int32_t gAdjustRankOnUnlockMap(int32_t value);
int32_t gAdjustRankForUnlockMap(int32_t value, int32_t mapId);
// Whether the map is the map of some class unlock row.
bool gIsClassUnlockMap(int32_t mapId);

// ---- extra chapters and modes
// The extra-mode values: the multiplier is a byte of the game work (saved),
// the four bonuses are not.
struct stcExtraModeBonuses {
    int32_t mFlag1380;
    int32_t mChapter;
    int32_t mPostChapter;
    int32_t mSquadStep;
};
extern stcExtraModeBonuses g_ExtraModeBonuses;
int32_t gIsExtraModeActive();
bool gIsExtraModeOrUnlockMap();
int32_t gGetExtraChapterIndex();
int32_t gGetExtraChapterStage();
bool gIsExtraMapOpen(int32_t mapId);
bool gIsContentMapUnfinished(int32_t mapId);
bool gIsMapAllowed(int32_t mapId);
int32_t gIsNonNegative(int32_t value);
void gUpdateExtraModeValues();
void gEndFlag1380Mode();
int32_t gApplyExtraModeLevel(int32_t ignored, int32_t level);
int32_t gApplyExtraModeLevelById(int32_t id, int32_t level);

// ---- content availability
// One mark per content entry of seven kinds, 0 offered, 1 withheld.
struct stcContentMarks {
    int32_t mClassGroups[23];  // kind 1
    int32_t mFlags[3];         // kind 2
    int32_t mKind3[5];
    int32_t mKind4[5];
    int32_t mItems[10];  // kind 5
    int32_t mMaps[9];    // kind 6
    int32_t mOpenMaps[8];  // kind 7
};
extern stcContentMarks g_ContentMarks;
// The content level the marks compare with (200 from the start).
extern int32_t g_ContentLevel;
// char.dat's and mitem.dat's content numbers (u16).
inline constexpr int32_t kCharDatContentNumber = 438;
inline constexpr int32_t kItemDatContentNumber = 236;

// The content entries that the last gUpdateContentMarks found withheld by
// the content level (content numbers above it, of the class, item, map,
// open-map and flag entries; the fixed marks do not count). The title shows
// its start-up notice while it is above 0. Not saved.
extern int32_t g_ContentNoticeCount;
int32_t gGetPendingNoticeCount();

bool gIsFeatureAvailable(int32_t kind, int32_t index);
void gUpdateContentMarks();
bool gIsAnyContentAvailable();
bool gIsItemAvailable(int32_t itemId);
bool gAreEquippedItemsAvailable(const stcCharaRecord* record);
int32_t gCountLoadedContentProblems();
int32_t gCountAvailableContent();
int32_t gGetMusicContentState(int32_t key);
int32_t gGetEntryContentState(int32_t key);
bool gIsContentNumberUsed(int32_t number);
bool gIsContentMapMember(int32_t id);
