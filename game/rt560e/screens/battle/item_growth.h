#pragma once
// The end of a visit to the random floors inside an item (map type 3):
// phase 1100 prepares the reward (the level gain owed, the step delay) and
// chooses the screen; phase 1101 raises the explored item one level per step,
// runs the one-time bonus for the special enemies defeated on the visit, and
// on a button stores the item in the bag, the warehouse or, when both are
// full, the overflow item record. Main thread only.

#include <cstdint>

struct stcItemWork;
struct stcGrowthScreen;

// Phase 1100 (one frame).
void gRewardDispatchPhase();
// Phase 1101, every frame.
void gItemGrowthPhase();
// What the item's growth screen writes in frame `frame`: the value lines
// of the visit and the special-defeat panel of the first three kinds.
void gLayoutItemGrowthScreen(stcGrowthScreen* out, int32_t frame);

// The one-time bonus of the visit's special defeats on the item: habit
// entries added for kinds 136 and 137/138, base stats raised by all three
// kinds. True when entries were added.
bool gApplyItemGrowthBonus(stcItemWork* item);

// Stores the item in the bag, else the warehouse, else the overflow item
// record; the destination (0, 1, 2).
int32_t gStoreGrownItem(const stcItemWork* item);
// True while neither the bag nor the warehouse has a free entry.
bool gItemListsFull();
// The warning window of full lists (messages 10292-10294), its width by
// text language.
void gDrawItemListsFullWarning();
// The step effects of a level raised during a growth screen: the message
// window while the delay is 30 or more, and the step sound.
void gGrowthStepEffects(bool raised);
