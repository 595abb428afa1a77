#include "game/rt560e/task/battle/item_cmd_standins.h"

stcItemCommandCounts g_ItemCommandCounts{};

void gCountSteal() {
    if (g_ItemCommandCounts.mSteals < 1000000000) ++g_ItemCommandCounts.mSteals;
}

void gCountRareItem() {
    if (g_ItemCommandCounts.mRareItems < 99) ++g_ItemCommandCounts.mRareItems;
}

void gCountItemObtained() {
    if (g_ItemCommandCounts.mItemsObtained < 999999999) ++g_ItemCommandCounts.mItemsObtained;
}

uint8_t g_FieldMenuReturnFlag = 0;

void gClearFieldMenuReturnFlag() { g_FieldMenuReturnFlag = 0; }

void gApplyWeaponKindSkills(clsCharacter&) {}
