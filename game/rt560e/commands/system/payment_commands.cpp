// The payment group (0x7c): the fee test, the fee with its notice, the battle
// bonus counter with its notice and the battle-end bookkeeping.

#include "game/rt560e/rules/battle/battle_state.h"
#include "game/rt560e/flows/battle/battle_results.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/commands/system/system_commands.h"
#include "game/rt560e/commands/system/system_common.h"
#include "game/rt560e/kit/system/sound_changes.h"

namespace Script::SystemHandlers {

using namespace SystemCommon;

int32_t TestFees(D*, C*) {
    gClearGameFlag(2308);
    gClearGameFlag(2309);
    if (g_GameWork.money < 1000) gSetGameFlag(2308);
    if (g_GameWork.money < 100000) gSetGameFlag(2309);
    return 1;
}

// The fee is taken even when the money is smaller: the money stops at 0.
int32_t PayFee(D*, C*, signed char fee) {
    const char* line2 = "";
    int32_t sound = 0;
    if (fee == 0) {
        g_GameWork.mAddMoney(-1000);
        gSetGameFlag(3315);
        line2 = FixedText(80357);
        sound = 25;
    } else if (fee == 1) {
        g_GameWork.mAddMoney(-100000);
        gSetGameFlag(3316);
        line2 = FixedText(20276);
        sound = 25;
    }
    Notice(164, 2, 150, kNoticeBlue, FixedText(20296), line2, 0);
    gPlaySe(sound);
    return 1;
}

// No upper bound; a decrease stops at 0.
int32_t BonusCounter(D*, C*, signed char step) {
    static constexpr int32_t kChange[4] = {5, 3, -3, -5};
    static constexpr uint32_t kLine2[4] = {20349, 20341, 20263, 20348};
    const bool listed = step >= 0 && step <= 3;
    if (listed) {
        g_BattleBonusCounter += kChange[step];
        if (g_BattleBonusCounter < 0) g_BattleBonusCounter = 0;
    }
    const bool decrease = step == 2 || step == 3;
    Notice(164, 2, 150, decrease ? kNoticeRed : kNoticeBlue, FixedText(20026), listed ? FixedText(kLine2[step]) : "",
           0);
    gPlaySe(!listed ? 0 : decrease ? 81 : 25);
    return 1;
}

int32_t BattleEndRecords(D*, C*) {
    gBattleEndBookkeeping();
    return 1;
}

}  // namespace Script::SystemHandlers
