// THIEF.dat rows and thief-skill words as the steal list reads them: the
// input's head is the target's word, the thief's passive switch, the row to
// steal and the stats of both characters; the rest is the THIEF.dat member
// (a count and 70-byte rows) bound as the table. The steal list is drawn and
// the chosen row is taken. Whatever the words and rows, nothing may be read
// outside the bound rows, a stat steal never leaves the target's stat below
// 1 when it was above, and a word that names no row never shows a fifth row.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/screens/battle/item_commands.h"

namespace {

constexpr size_t kStealHead = 16;

stcCharaRecord g_FuzzThief, g_FuzzTarget;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t head[kStealHead] = {};
    std::memcpy(head, data, size < sizeof head ? size : sizeof head);
    std::vector<uint8_t> member(data + (size < kStealHead ? size : kStealHead), data + size);
    if (!member.empty()) gBindDataBase(&g_ThiefSkillDat, member.data(), member.size(), "THIEF.dat");

    g_FuzzThief.mClear();
    g_FuzzTarget.mClear();
    if (head[2] & 1) {
        g_FuzzThief.equippedPassive[0] = kThiefPassive;
        g_FuzzThief.equippedPassiveSlots = g_FuzzThief.equippedPassiveCount = 1;
    }
    const int32_t stat = head[4] % 8;
    g_FuzzThief.level = static_cast<int16_t>(Zant::Core::ReadU16(head + 6));
    g_FuzzTarget.level = static_cast<int16_t>(Zant::Core::ReadU16(head + 8));
    g_FuzzThief.growthRate[stat] = head[10];
    const int64_t targetStat = static_cast<int64_t>(Zant::Core::ReadU32(head + 12));
    g_FuzzTarget.stat[8 + stat] = targetStat;

    clsCharacter& thief = g_BattleUnits[0];
    clsCharacter& target = g_BattleUnits[1];
    thief.mActive = target.mActive = 1;
    thief.mRecord = &g_FuzzThief;
    target.mRecord = &g_FuzzTarget;
    target.mThiefRow = static_cast<int16_t>(Zant::Core::ReadU16(head));

    const int32_t rows = gStealRowCount(thief, target);
    const uint8_t* named = gThiefRowOfWord(target.mThiefRow);
    if (rows == 5 && named == nullptr) __builtin_trap();

    // One frame of the list with nothing pressed.
    for (stcItemWork& item : g_GameWork.bag) item.mClear();
    g_GameWork.g_ItemListCounts[0] = 0;
    stcItemWork steal;
    steal.mClear();
    steal.itemId = 900;
    steal.kind = 21;
    gInsertItem(kItemListBag, &steal);
    g_BattleWork.activeUnit = 0;
    g_BattleWork.cursorUnit = 1;
    g_BattleWork.itemIndex = 0;
    gPushBattlePhase(BATTLE_PHASE_STEAL);
    gStealPhase();

    const int32_t row = head[3] % 5;
    // The row may steal another stat than the one the head set: compare each
    // with its own value before the steal.
    int64_t before[8];
    for (int32_t k = 0; k < 8; ++k) before[k] = g_FuzzTarget.stat[8 + k];
    const stcStealOutcome out = gApplySteal(thief, target, row, 0);
    if (out.mTaken && out.mStatKind >= 0 && out.mStatKind <= 7 && before[out.mStatKind] >= 1 &&
        g_FuzzTarget.stat[8 + out.mStatKind] < 1)
        __builtin_trap();

    thief.mActive = target.mActive = 0;
    thief.mRecord = target.mRecord = nullptr;
    g_ThiefSkillDat.mClear();
    gSetBattlePhaseClear(0);
    return 0;
}
