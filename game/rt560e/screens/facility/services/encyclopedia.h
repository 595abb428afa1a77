#pragma once
// The encyclopedia's books: the marks the game work keeps for what the player
// has obtained or seen (`g_EncyclopediaMarks`, saved with the game), the
// lists the rebuild takes from the tables (`g_Encyclopedia`, never saved),
// the coverage counts and ratios the preparation computes, the fullness
// tests behind the book trophies, the registration services gameplay calls,
// and the number and percentage texts of the record pages. Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/records/game/game_work.h"

class clsAnimPlayManager;
struct stcCharaRecord;
struct stcItemWork;

// ---- The marks: one byte per encyclopedia number, in four sections.
inline constexpr int32_t kEncyclopediaMarkCount = 2460;
inline constexpr int32_t kItemMarksAt = 0, kItemMarkCount = 1200;
inline constexpr int32_t kShipPartMarksAt = 1200, kShipPartMarkCount = 360;
inline constexpr int32_t kMapEditMarksAt = 1560, kMapEditMarkCount = 100;
inline constexpr int32_t kMagicMarksAt = 1660, kMagicMarkCount = 800;
static_assert(kMagicMarksAt + kMagicMarkCount == kEncyclopediaMarkCount);
static_assert(sizeof(stcGameWork::encyclopediaBits) == kEncyclopediaMarkCount);
inline uint8_t (&g_EncyclopediaMarks)[kEncyclopediaMarkCount] = g_GameWork.encyclopediaBits;
// The mark byte of a number in a section; null for a number outside it.
uint8_t* gItemMark(int32_t number);
uint8_t* gShipPartMark(int32_t number);
uint8_t* gMapEditMark(int32_t number);
uint8_t* gMagicMark(int32_t number);
// The item mark bit of a rarity byte (lower is rarer): 4 for 0-7, 2 for
// 8-31, 1 for 32-255.
uint8_t gItemMarkBit(uint8_t rarity);

// ---- The lists the rebuild makes.
inline constexpr int32_t kItemBookCategories = 18;
inline constexpr int32_t kItemCategoryCapacity = 128;
inline constexpr int32_t kShipPartCategories = 6;
inline constexpr int32_t kShipPartListCapacity = 100;
inline constexpr int32_t kMapEditListCapacity = 100;
inline constexpr int32_t kMagicCategories = 12;
inline constexpr int32_t kMagicListCapacity = 200;
inline constexpr int32_t kMagicExclusionCapacity = 120;
inline constexpr int32_t kZukanRowCapacity = 50;
inline constexpr int32_t kItemBookGroups = 3;

// Counts of a category, a group or the whole item book: entries, possible
// mark points and bits, what the marks cover, and the four ratios.
struct stcEncyclopediaSummary {
    int16_t mCount;
    int16_t mPossiblePoints;
    int16_t mPossible[3];  // bit 1, bit 2, bit 4
    int16_t mObtainedPoints;
    int16_t mObtained[3];
    float mPointsRatio;
    float mRatio[3];
};

struct stcItemBookCategory {
    uint8_t mPossibleMarks[kItemCategoryCapacity];  // 1, 4 or 7
    uint16_t mItemIds[kItemCategoryCapacity];
    int16_t mNumbers[kItemCategoryCapacity];  // -1 an empty slot
    stcEncyclopediaSummary mSummary;
};

template <int N>
struct stcEncyclopediaIdList {
    uint16_t mIds[N];
    int16_t mNumbers[N];
    int16_t mCount;
};

struct stcEncyclopedia {
    uint8_t mState;  // 0 prepared, 1 top menu, 2-10 the pages, 11 page slide
    uint8_t mDepth;
    uint8_t mCursor[5];
    uint8_t mTop[5];
    // The character book.
    uint8_t mTierMask[kZukanRowCapacity];
    uint16_t mListedMarker[kZukanRowCapacity];
    uint8_t mListedRows[kZukanRowCapacity];
    int32_t mListedCount;
    int32_t mObtainedTiers;
    int32_t mMaxTiers;
    uint8_t mPreviewVariant;
    // The character book's preview: a player of the animation pool while the
    // book is open, null otherwise (or when the pool was exhausted).
    clsAnimPlayManager* mCharaPreview;
    // The record pages' slide.
    uint8_t mSlideTarget;
    int16_t mPanelA[2];
    int16_t mPanelB[2];
    int16_t mStepX, mStepY;
    uint16_t mSlideKind;  // 3, 4 next page; 5, 6 previous page
    int8_t mFramesLeft;
    uint8_t mFramesPerPhase;
    // The item book.
    stcItemBookCategory mItems[kItemBookCategories];
    stcEncyclopediaSummary mItemTotal;
    stcEncyclopediaSummary mItemGroups[kItemBookGroups];
    uint8_t mMarkChoice;  // 0-2, kept between visits
    // The ship parts book.
    stcEncyclopediaIdList<kShipPartListCapacity> mShipParts[kShipPartCategories];
    int16_t mShipObtainedTotal;
    int16_t mShipObtained[kShipPartCategories];
    float mShipRatio;
    float mShipRatios[kShipPartCategories];
    // The map-edit shop book.
    stcEncyclopediaIdList<kMapEditListCapacity> mMapEdit;
    int16_t mMapEditObtained;
    float mMapEditRatio;
    // The magic book.
    stcEncyclopediaIdList<kMagicListCapacity> mMagic[kMagicCategories];
    int16_t mMagicObtainedTotal;
    int16_t mMagicObtained[kMagicCategories];
    float mMagicRatio;
    float mMagicRatios[kMagicCategories];
    uint8_t mExtraEntriesAdded;
    // The character book's current rows (char.dat, zukan.dat), or null.
    const uint8_t* mCharaRow;
    const uint8_t* mZukanRow;
};
extern stcEncyclopedia g_Encyclopedia;

// The item group of a category: 0 for 0-8, 1 for 9-12, 2 for 13-17.
int32_t gItemBookGroup(int32_t category);

// Rebuilds the lists from the tables; with `clear` the marks and the play
// records are zeroed first and the highest level becomes 1. Start-up, title
// reload and a new game call it. A list full to its capacity takes nothing
// more (reported once per rebuild).
void gRebuildEncyclopedia(int32_t clear);
// Counts what the marks cover, the ratios and the character book; every
// entry to the encyclopedia runs it. An empty category, book or total counts
// as covered (1.0); an empty item group keeps its points ratio at 0.
void gPrepareEncyclopedia();
// The character book's ratio: obtained tiers / possible tiers (1.0 with none
// possible).
float gCharacterBookRatio();

// Whether every listed entry is marked (item numbers 800-814 need no mark);
// a book with no entry to mark is not full.
bool gIsItemBookFull();
bool gIsMagicBookFull();
bool gIsShipPartBookFull();

// ---- Registration: each marks the entry of its table row (nothing for id 0,
// an id without a row, or a number outside its section), then checks the
// book's trophy (items 2, ship parts 3, magic 5) whenever the row exists.
void gRegisterItemInEncyclopedia(const stcItemWork* item);
// The character's four equipment items with an id.
void gRegisterItemEntriesInEncyclopedia(const stcCharaRecord* chara);
void gRegisterMagicInEncyclopedia(int32_t magicId);
void gRegisterShipPartInEncyclopedia(uint16_t partId);
// Keys 100-199 only; no trophy.
void gRegisterMapEditShopInEncyclopedia(uint16_t key);
// False for id 0 or no row; true for a row without a number; else whether
// the mark has the bit of the item's rarity.
bool gIsItemGradeRegistered(const stcItemWork* item);
bool gIsMagicRegistered(int32_t magicId);

// ---- The game flow's listing tests the rebuild asks.
// False for id 0 and for ids without an item row; true otherwise. The table
// of exclusions is not laid out: nothing else is kept out.
bool gIsItemListedInEncyclopedia(uint16_t itemId);
// Every ship part belongs in the book.
bool gIsShipPartListed(uint16_t partId);
// -1 when no magic.dat row has the id, else 0. The skill-learning table is
// not laid out: every magic row counts as learnable.
int32_t gFindSkillLearnEntry(int32_t magicId);

// ---- Texts of the record pages.
// The value in unit groups by the text language (English and French in
// thousands, the others in ten-thousands) with the suffix, into out.
void gFormatRecordNumber(char* out, size_t size, uint64_t value, const char* suffix);
// "%3d.%02d" and text 80467 for a ratio (50.00 for 0.5), single precision.
void gFormatPercent(char* out, size_t size, float ratio);
// The ratio's percentage drawn at (x, y), starting at x (gDrawPercent) or
// ending at x (gDrawPercentRight); with `shown` 0 text 10498 at (x + 120, y)
// instead.
void gDrawPercent(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], float ratio, int32_t shown);
void gDrawPercentRight(int32_t x, int32_t y, uint32_t depth, const int32_t colour[4], float ratio, int32_t shown);
