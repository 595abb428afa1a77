#pragma once
// What every screen of the vote shares about the senators: favour changes
// and their spread to related senators, the colour that shows favour, the
// vote weights and level bands, the icons of a cast vote, the approval
// estimate of the bill list, the senators' preference towards the proposer
// and the goods rolled for each placed senator. Main thread only.

#include <cstdint>

#include "game/rt560e/records/character/item_work.h"

struct stcAssemblySession;
struct stcCharaRecord;
struct stcSenatorEntry;
struct stcWishDat;
class clsCharacter;

inline constexpr int32_t kFavourLimit = 120;

void gChangeSenatorFavour(stcAssemblySession* session, clsCharacter* unit, int32_t change);
// Fills colour (R, G, B, A; 128 neutral) for a favour value.
void gFavourColour(const stcAssemblySession* session, int32_t colour[4], int32_t favour);
// The favour band 0..10 (10 while the all-yes flag is set).
int32_t gFavourBand(const stcAssemblySession* session, int32_t favour);
int32_t gSenatorVoteWeight(const stcSenatorEntry* entry);
int32_t gLevelWeightBand(const stcAssemblySession* session, const stcCharaRecord* record);
int32_t gVoteYesIcon(const stcAssemblySession* session, const clsCharacter* unit);
int32_t gVoteNoIcon(const stcAssemblySession* session, const clsCharacter* unit);
int32_t gEstimateApproval(const stcWishDat* bill, const stcCharaRecord* proposer);
// The share (percent) of a kind-k senator's favour change passed on to a
// kind-j senator; 0 without a senator2.dat row.
int32_t gSenatorRelationShare(int32_t k, int32_t j);

// -20..45.
int32_t gSenatorPreferenceBonus(const stcSenatorEntry* entry, const stcCharaRecord* chara);

// The goods of one stock slot: 16 entries of an item, its entry kind (0 an
// item) and a value; the rolls fill the first 10.
inline constexpr int32_t kSenatorGoodsSlots = 128;
inline constexpr int32_t kSenatorGoodsEntries = 16;
inline constexpr int32_t kSenatorGoodsRolled = 10;
struct stcSenatorGoodsEntry {
    stcItemWork mItem;
    int32_t mKind;
    int32_t mValue;
};
extern stcSenatorGoodsEntry g_SenatorGoods[kSenatorGoodsSlots][kSenatorGoodsEntries];
// Rolls entries 0-9 of a slot at `level`; a slot outside 0..127 gets none.
void gFillSenatorItemStock(int32_t slot, int32_t level);
// The item rank of entry i at level L with the roll r of gRand(L + 1)
// (before the cap above 37).
int32_t gSenatorGoodsRank(int32_t i, int32_t level, int32_t roll);
// The rarity parameter of entry i.
int32_t gSenatorGoodsRarity(int32_t i);
