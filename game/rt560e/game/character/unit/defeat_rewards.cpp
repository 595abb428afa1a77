/*
 * Decides what a defeated unit yields, hands it over at once and queues a line that tells the
 * player. gDecideDefeatReward checks the pair of units, then pays the reward attached to the
 * defeated one or rolls a random item, money or exp. The payout functions store their lines in
 * g_RewardLines, and gStepDefeatRewardLines shows them in batches when no script, talk or notice
 * window is active. Attached rewards sit without gaps in g_AttachedEffects and units point into
 * that table, so a removal must also correct the units. The chance of a bonus object is worked out
 * apart from this.
 */
#include "game/rt560e/game/character/unit/defeat_rewards.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/assert.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/gamefuncs/progress_scaling.h"
#include "game/rt560e/game/gamefuncs/ship_parts.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/convenience/convenience.h"
#include "game/rt560e/system/sound_changes.h"

stcAttachedEffect g_AttachedEffects[kAttachedEffectCount];
int32_t g_AttachedEffectCount = 0;

namespace {

// Texts and sounds of the reward lines.
constexpr uint32_t kTextBag = 10261;
constexpr uint32_t kTextWarehouse = 10262;
constexpr uint32_t kTextItemLost = 50163;
constexpr uint32_t kTextMoney = 70050;
constexpr uint32_t kTextExp = 50190;
constexpr uint32_t kTextShipPart = 50251;
constexpr uint32_t kTextShipPartTail = 80565;
constexpr uint32_t kTextNotice = 50316;
constexpr uint32_t kTextLineFooter = 20304;
constexpr int32_t kLineFrames = 90;
constexpr int32_t kLineSoundA = 16;
constexpr int32_t kLineSoundB = 27;
constexpr int32_t kRewardBagCapacity = 64;
// Compared with "greater than": a warehouse of 998 items still takes one more, and at 999 the item
// is lost.
constexpr int32_t kRewardWarehouseFull = 998;

// Lines wait here in order from index 0; g_RewardLineStored is both their number and the next free
// row.
stcRewardLine g_RewardLines[kRewardLineStore];
int32_t g_RewardLineStored = 0;

bool RewardFlag(int32_t n) { return gCheckGameFlag(n) != 0; }

const char* TextOf(uint32_t id) {
    const char* t = gGetText(id);
    return t != nullptr ? t : "";
}

// The next line, or null when even the waiting store is full (its reward is
// given all the same).
stcRewardLine* NewLine(uint8_t kind) {
    ZANT_ASSERT(g_RewardLineStored < kRewardLineStore);
    if (g_RewardLineStored >= kRewardLineStore) return nullptr;
    stcRewardLine& line = g_RewardLines[g_RewardLineStored++];
    line.mKind = kind;
    // Rows are reused and AppendText writes after the existing text, so an old text must be
    // emptied first.
    line.mText[0] = '\0';
    line.mItem = nullptr;
    line.mLostItem.mClear();
    return &line;
}

// Appends to the line's text, cut at 126 bytes (an assertion records it).
void AppendText(stcRewardLine* line, const char* text) {
    // A null line is accepted, so callers can pass on the result of NewLine without testing it.
    if (line == nullptr || text == nullptr) return;
    // The text of a line starts at byte 1 of its row: 126 characters and a
    // terminator.
    constexpr size_t kMax = kRewardLineTextSize - 2;
    const size_t have = std::strlen(line->mText);
    const size_t add = std::strlen(text);
    ZANT_ASSERT(have + add <= kMax);
    // With 120 bytes held and 10 to add, only 6 are copied.
    const size_t n = have + add <= kMax ? add : kMax - have;
    std::memcpy(line->mText + have, text, n);
    line->mText[have + n] = '\0';
}

bool UnitRefusesReward(const clsCharacter* unit) { return gRecordRefusesReward(unit->mRecord); }


int32_t GiveRandomReward(clsCharacter* defeater, clsCharacter* defeated, int32_t level) {
    level = gGetRewardLevel(defeater, level);
    // 4. The kind.
    const int32_t r = gRand(100);
    // Out of 100 rolls, 50 give an item, 30 money and 20 exp.
    int32_t kind = r < 50 ? kRewardLineItem : (r < 80 ? kRewardLineMoney : kRewardLineExp);
    // A special drop overrides the roll under this flag, since only the item branch below reads
    // mSpecialDropWord.
    if (RewardFlag(3434) && defeated->mSpecialDropWord != 0) kind = kRewardLineItem;

    if (kind == kRewardLineMoney) {
        gAddMoneyRewardLine(gGetLevelMoneyValue(level, gRand(10)));
        return 1;
    }
    if (kind == kRewardLineExp) {
        gAddExpRewardLine(defeater->mRecord, gGetLevelMoneyValueQuarter(level, gRand(10)));
        return 1;
    }
    const int32_t q = gRand(4);
    const int32_t rank = gRollRewardItemRank(level);
    uint16_t id = g_ItemDat.mPickRandomItem(rank, -1, 1);
    // Under this flag ids 2001 to 2084 are replaced: 10 in 100 by a pick with argument 8, 20 by
    // one with argument 9, and the other 70 by item 2301.
    if (RewardFlag(3434) && id >= 2001 && id <= 2084) {
        const int32_t pick = gRand(100);
        if (pick < 10) id = g_ItemDat.mPickRandomItem(rank, 8, 1);
        else if (pick < 30) id = g_ItemDat.mPickRandomItem(rank, 9, 1);
        else id = 2301;
    }
    // An ordinary grade is 3 to 6, and the flag or a rich drop fixes it at 6. A special drop word
    // then overrides either: 2 gives 1000 to 1007, and 1 gives 1008 to 1031.
    int32_t grade = RewardFlag(3312) || defeated->mRichDrop != 0 ? 6 : q + 3;
    if (defeated->mSpecialDropWord == 2) grade = 1000 + gRand(8);
    else if (defeated->mSpecialDropWord == 1) grade = 1008 + gRand(24);
    stcItemWork item;
    if (defeated->mSpecialDropWord != 0) {
        item.mCreate(id, grade, 1);
        item.mRecalc();
    } else {
        item.mCreate(id, grade, 0);
    }
    gAddItemRewardLine(&item);
    return 1;
}

}  // namespace

void stcAttachedEffect::mClear() {
    // Kind 0 is also the item kind in gGiveAttachedReward, so a cleared record cannot be told from
    // an item reward by its kind; g_AttachedEffectCount decides which records are in use.
    mKind = 0;
    mValue = 0;
    mWord = 0;
    mItem.mClear();
    mFlag = 0;
    mSecondFlag = -1;
}

// The order counts: map adjustment first, then the passive's extra level, then the reduction.
// Under flag 3430 a level 10 with passive 411 becomes 11 and then 7, and a level 3 without it is
// raised from -1 to 1.
int32_t gGetRewardLevel(const clsCharacter* defeater, int32_t level) {
    if (gIsSpecialRewardMap()) level = gAdjustRewardLevel(level);
    if (defeater != nullptr && passive::Has(defeater->mRecord, 411)) level += 1;
    if (RewardFlag(3430)) {
        level -= 4;
        if (level < 1) level = 1;
    }
    return level;
}

int32_t gRollRewardItemRank(int32_t level) {
    // Level 10 sums to between 20 and 38, which gives ranks 6 to 10. The doubled level is taken in
    // 64 bits so that a large level cannot overflow it.
    int64_t rank = (gRand(level + 1) + gRand(9) + 2 * static_cast<int64_t>(level)) / 4 + 1;
    // From rank 38 up, 70 in 100 rolls are pulled back to 37 or 38, which makes higher ranks rare
    // without ruling them out.
    if (rank >= 38 && gRand(100) < 70) rank = 37 + gRand(2);
    if (rank > 1000000) rank = 1000000;
    return gCapEnemyItemRank(static_cast<int32_t>(rank));
}

// A null record refuses nothing, so callers that go on to use the record must test for null
// themselves.
bool gRecordRefusesReward(const stcCharaRecord* record) { return record != nullptr && record->byte4445 != 0; }
bool gRecordRefusesExp(const stcCharaRecord* record) { return record != nullptr && record->byte9073 != 0; }

bool gIsSpecialRewardMap() {
    // A flag or squad mode is enough by itself; the map id matters only when none of them is on.
    if (RewardFlag(1380) || RewardFlag(1300) || RewardFlag(1400) || gIsSquadModeOn() != 0) return true;
    const int32_t id = g_GameWork.currentMap.mapId;
    return (id >= 1701 && id <= 1716) || (id >= 6001 && id <= 6004) || (id >= 7001 && id <= 7016) ||
           gIsClassUnlockMap(id);
}
int32_t gAdjustRewardLevel(int32_t level) { return gAdjustRankByChapter(level); }

int32_t gGetRewardLineCount() { return g_RewardLineStored; }
const stcRewardLine* gGetRewardLine(int32_t n) {
    return n >= 0 && n < g_RewardLineStored ? &g_RewardLines[n] : nullptr;
}

void gResetDefeatRewardLines() { g_RewardLineStored = 0; }

// ---------------------------------------------------------------- attached rewards

stcAttachedEffect* gAllocAttachedEffect() {
    // Hands out the record after the last one in use, or null when the table is full. The record
    // is not cleared here.
    if (g_AttachedEffectCount < 0 || g_AttachedEffectCount >= kAttachedEffectCount) return nullptr;
    return &g_AttachedEffects[g_AttachedEffectCount++];
}

void gClearAttachedEffects() {
    for (stcAttachedEffect& e : g_AttachedEffects) e.mClear();
    g_AttachedEffectCount = 0;
}

void gRemoveAttachedEffect(stcAttachedEffect* record) {
    const int32_t count = g_AttachedEffectCount < kAttachedEffectCount ? g_AttachedEffectCount : kAttachedEffectCount;
    // Addresses are compared as integers because ordering pointers into unrelated objects has no
    // defined result.
    const uintptr_t first = reinterpret_cast<uintptr_t>(g_AttachedEffects);
    const uintptr_t place = reinterpret_cast<uintptr_t>(record);
    // Only a record of the table is removed: any other address (one far past
    // the table would otherwise give an index that wraps) changes nothing.
    if (record == nullptr || count <= 0 || place < first ||
        place >= first + static_cast<uintptr_t>(count) * sizeof(stcAttachedEffect) ||
        (place - first) % sizeof(stcAttachedEffect) != 0)
        return;
    const int32_t at = static_cast<int32_t>((place - first) / sizeof(stcAttachedEffect));
    // Closes the gap by moving each later record down one place, which keeps the records in use at
    // the front as gAllocAttachedEffect expects.
    for (int32_t i = at; i + 1 < count; ++i) {
        stcAttachedEffect& to = g_AttachedEffects[i];
        const stcAttachedEffect& from = g_AttachedEffects[i + 1];
        to.mKind = from.mKind;
        to.mValue = from.mValue;
        to.mWord = from.mWord;
        to.mItem = from.mItem;
        to.mFlag = from.mFlag;
        to.mSecondFlag = from.mSecondFlag;
    }
    g_AttachedEffects[count - 1].mClear();
    g_AttachedEffectCount = count - 1;
    // The units keep pointing at their own rewards: a unit whose record
    // moved down follows it.
    for (clsCharacter& unit : g_BattleUnits) {
        const uintptr_t e = reinterpret_cast<uintptr_t>(unit.mAttachedEffect);
        if (e < first || e >= first + count * sizeof(stcAttachedEffect)) continue;
        const int32_t k = static_cast<int32_t>((e - first) / sizeof(stcAttachedEffect));
        if (k == at) unit.mAttachedEffect = nullptr;
        else if (k > at) unit.mAttachedEffect = &g_AttachedEffects[k - 1];
    }
}

// ---------------------------------------------------------------- deciding

int32_t gDecideDefeatReward(clsCharacter* defeater, clsCharacter* defeated, int32_t level) {
    if (defeater == nullptr || defeated == nullptr || defeated->mRecord == nullptr) return 0;
    // Only class-5000-group units yield a reward, and a reward word of -1 rules it out for a
    // single unit.
    if (!defeated->mRecord->mIsClass5000Group() || defeated->mRewardWord == -1) return 0;
    const bool family370 = defeater->mRecord != nullptr && defeater->mRecord->classFamily == 370;
    // A defeater of class family 370 must be on side 2, all others on side 0.
    if (defeater->mSide != (family370 ? 2 : 0)) return 0;
    if (UnitRefusesReward(defeater) || defeated->mSide == 0) return 0;
    if (defeated->mAttachedEffect != nullptr) return gGiveAttachedReward(defeater, defeated);
    return GiveRandomReward(defeater, defeated, level);
}

int32_t gGiveAttachedReward(clsCharacter* defeater, clsCharacter* defeated) {
    if (defeated == nullptr) return 0;
    stcAttachedEffect* e = defeated->mAttachedEffect;
    if (e == nullptr) return 0;
    // An unknown kind returns 0 before the release below, so the reward stays attached to the
    // unit.
    switch (e->mKind) {
    case 0: gAddItemRewardLine(&e->mItem); break;
    case 1: gAddMoneyRewardLine(e->mValue); break;
    case 2: gAddExpRewardLine(defeater != nullptr ? defeater->mRecord : nullptr, e->mValue); break;
    case 3: {
        gObtainShipPart(static_cast<uint16_t>(e->mValue));
        stcRewardLine* line = NewLine(kRewardLineMoney);
        AppendText(line, TextOf(kTextShipPart));
        // The part table holds no name the line could show; the line says
        // that a part was obtained.
        AppendText(line, TextOf(kTextShipPartTail));
        break;
    }
    case 4: AppendText(NewLine(kRewardLineMoney), TextOf(kTextNotice)); break;
    default: return 0;
    }
    // Released last, because the switch still reads the record.
    defeated->mReleaseAttachedEffect(true);
    return 1;
}

// ---------------------------------------------------------------- lines

void gAddItemRewardLine(const stcItemWork* item) {
    if (item == nullptr) return;
    stcRewardLine* line = NewLine(kRewardLineItem);
    const stcItemWork copy = *item;  // the item may be a record that moves
    uint32_t text = kTextBag;
    // The bag is tried first while it holds fewer than 64 items, then the warehouse; only when
    // both are full is the item lost.
    if (gGetItemListCount(kItemListBag) < kRewardBagCapacity) {
        const int32_t at = gInsertItem(kItemListBag, &copy);
        if (line != nullptr && at >= 0) line->mItem = &g_GameWork.bag[at];
    } else if (gGetItemListCount(kItemListWarehouse) > kRewardWarehouseFull) {
        if (line != nullptr) {
            // A lost item has no place in storage, so the line keeps its own copy to show and
            // mItem points into the line itself. gStepDefeatRewardLines has to redirect that
            // pointer when it moves the line.
            line->mLostItem = copy;
            line->mItem = &line->mLostItem;
        }
        text = kTextItemLost;
    } else {
        const int32_t at = gInsertItem(kItemListWarehouse, &copy);
        if (line != nullptr && at >= 0) line->mItem = &g_GameWork.warehouse[at];
        text = kTextWarehouse;
    }
    // A kept item counts in the game work's play record of items obtained.
    if (text != kTextItemLost) gCountItemObtained();
    AppendText(line, TextOf(text));
}

void gAddMoneyRewardLine(int64_t amount) {
    // Paid before the line is requested, so a full line store costs the player only the message.
    g_GameWork.mAddMoney(amount);
    stcRewardLine* line = NewLine(kRewardLineMoney);
    char number[32];
    gFormatInt64(number, amount);
    AppendText(line, number);
    AppendText(line, TextOf(kTextMoney));
}

void gAddExpRewardLine(stcCharaRecord* record, int64_t amount) {
    // A record that refuses exp gains nothing, but the line is still queued.
    if (record != nullptr && !gRecordRefusesExp(record)) record->exp += amount;
    stcRewardLine* line = NewLine(kRewardLineExp);
    char number[32];
    gFormatInt64(number, amount);
    AppendText(line, TextOf(kTextExp));
    AppendText(line, number);
}

void gGetRewardLinePlace(int32_t count, int32_t n, int32_t* x, int32_t* y) {
    // One row per line count from 1 to 4. Two lines use 194 and 272, three start higher at 116.
    static const int32_t kSingleY[4][4] = {{194}, {194, 272}, {116, 194, 272}, {38, 116, 194, 272}};
    static const int32_t kRowY[4] = {27, 105, 183, 261};
    int32_t px = -1;
    int32_t py = 194;
    if (count >= 1 && count <= 4) {
        py = kSingleY[count - 1][n < count ? n : 0];
    } else if (count >= 5 && count <= 8) {
        // Three rows in the first column for 5 and 6 lines, four from 7 on.
        const int32_t first = count >= 7 ? 4 : 3;
        const int32_t column = n < first ? 0 : 1;
        // The second column starts again at the top: with 5 lines, n = 3 is row 0 of column 1 and
        // lands at x 342, y 27.
        const int32_t row = n < first ? n : n - first;
        px = column == 0 ? 48 : 342;
        py = kRowY[row & 3];
    } else {
        static const int32_t kColumnX[3] = {48, 342, 636};
        // From 9 lines on there are four rows per column: n = 9 is column 2, row 1, at x 636, y
        // 105. Any n past the third column is kept in it.
        const int32_t column = n / 4 < 3 ? n / 4 : 2;
        px = kColumnX[column];
        py = kRowY[n & 3];
    }
    *x = px;
    *y = py;
}

void gShowRewardLine(int32_t x, int32_t y, int32_t n) {
    const stcRewardLine* line = gGetRewardLine(n);
    if (line == nullptr) return;
    if (line->mKind == kRewardLineItem) {
        const stcBattleNoticeHooks& hooks = gBattleNoticeHooks();
        // An item line needs the popup hook; without one nothing is drawn for it.
        if (hooks.mItemPopup != nullptr) hooks.mItemPopup(line->mItem, line->mText, x, y, kLineFrames, kNoticeBlue, -1, 0);  // no sound
        return;
    }
    gShowBattleNotice(line->mText, TextOf(kTextLineFooter), x, y, -1, kLineFrames, kNoticeBlue, 0);
}

void gStepDefeatRewardLines() {
    // Meant to be called repeatedly: while a talk, a script or a notice window is active it
    // returns and leaves the lines queued.
    if (script.mIsTalkActive() || script.mIsAnyScriptRunning()) return;
    const stcBattleNoticeHooks& hooks = gBattleNoticeHooks();
    if (hooks.mOpenWindowCount != nullptr && hooks.mOpenWindowCount() > 0) return;
    if (g_RewardLineStored == 0) return;
    gPlaySe(kLineSoundA);
    gPlaySe(kLineSoundB);
    // The batch size is also passed to gGetRewardLinePlace, which arranges the lines by how many
    // appear together.
    const int32_t count = g_RewardLineStored < kRewardLinePlaces ? g_RewardLineStored : kRewardLinePlaces;
    for (int32_t n = 0; n < count; ++n) {
        int32_t x = 0;
        int32_t y = 0;
        gGetRewardLinePlace(count, n, &x, &y);
        gShowRewardLine(x, y, n);
    }
    // The lines beyond the batch move up for the next one; an item line that
    // pointed at its own lost item follows it.
    for (int32_t i = count; i < g_RewardLineStored; ++i) {
        stcRewardLine& to = g_RewardLines[i - count];
        const stcRewardLine& from = g_RewardLines[i];
        to.mKind = from.mKind;
        std::memcpy(to.mText, from.mText, sizeof to.mText);
        to.mLostItem = from.mLostItem;
        to.mItem = from.mItem == &from.mLostItem ? &to.mLostItem : from.mItem;
    }
    g_RewardLineStored -= count;
}

// ---------------------------------------------------------------- bonus objects

int32_t gGetBonusSpawnChance(const clsCharacter* defeater, const clsCharacter* defeated) {
    if (defeater == nullptr || defeated == nullptr) return 0;
    // A cell that already has a gimmick gives 0, even where the rules at the end would force 100.
    if (g_MapGimmicks.mIsAnyOnCell(defeated->mCellX, defeated->mCellZ)) return 0;
    if (defeated->mRecord == nullptr || gIsObjectUnit(defeated->mRecord)) return 0;
    int32_t chance = 0;
    // The chain part needs a defeater carrying nothing. A spawn word of 2 gives 15 and 4 gives 45.
    if (defeater->mCarrying < 0 && defeated->mChainWord == 0 && defeated->mSpawnWord >= 2) {
        chance = 15 * defeated->mSpawnWord - 15;
    }
    // Passive 410 adds its value even when the chain part is 0.
    chance += static_cast<int32_t>(passive::Val(defeater->mRecord, 410));
    // Area effect 47 at the defeated unit or passive 651 on the defeater replaces the sum so far
    // with 100.
    if (defeated->mGetAreaEffect(47) != 0 || passive::Has(defeater->mRecord, 651)) chance = 100;
    return chance;
}
