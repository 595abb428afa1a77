/*
 * Shows the battle's rewards and then pays them out. gResultTallyPhase is called again and again
 * with endTimer as its clock: -1 sets the screen up, 0 to 300 drains the bonus gauge into reward
 * rows while the money counts up, 300 waits for a confirm, and 330 hands over to Finish. Rows and
 * money drawn before that are display only; Finish does the paying, queues the notices one after
 * another and changes the battle phase.
 */
#include "game/rt560e/task/battle/result_tally.h"

#include <algorithm>
#include <cstdio>

#include "game/rt560e/game/character/unit/survival_units.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/battle/field/battle_results.h"
#include "game/rt560e/game/battle/field/bonus_gauge.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/action_apply.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/passive_aggregates.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/item_roll_table.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/system/frame_gate.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/battle_end_flow.h"
#include "game/rt560e/task/battle/battle_notices.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/task/battle/exit_standins.h"
#include "game/rt560e/task/battle/field_phase.h"
#include "game/rt560e/task/entry/facility_entry.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"

namespace {

constexpr int32_t kTallyHold = 300;
constexpr int32_t kTallyEnd = 330;
constexpr int32_t kTallyGate = 30;
constexpr int32_t kNormalBgmVolume = 90;
constexpr int64_t kMoneyShownLimit = 3000000000LL;
constexpr int32_t kCaptureRecordCap = 1000000000;
constexpr int32_t kSpecialUnitClass = 5222;
constexpr int32_t kTallyPopupY = 164;
constexpr int32_t kLastRow = 9;
// The status slots the experience payout reads: the experience bonus (a
// signed percent) and the ailment that adds passive 294.
constexpr int32_t kExpBonusStatus = 20;
constexpr int32_t kPassive294Status = 3;

// The background picture's layer word, and the tally's animation: kind 7
// of file 9001 at the middle of the screen, until something stops it.
constexpr uint16_t kTallyPictureLayer = 0x7000;
constexpr int32_t kTallyAnimeFile = 9001;
constexpr int32_t kTallyAnimeKind = 7;

int32_t g_TallyLost = 0;

bool TallyFlag(int32_t n) { return gCheckGameFlag(n) != 0; }

uint32_t TallyRgba(int32_t r, int32_t g, int32_t b, int32_t a) {
    return (static_cast<uint32_t>(r & 0xFF) << 24) | (static_cast<uint32_t>(g & 0xFF) << 16) |
           (static_cast<uint32_t>(b & 0xFF) << 8) | static_cast<uint32_t>(a & 0xFF);
}
float TallyDepth(int32_t d) { return static_cast<float>(d) / 65535.0f; }

void DrawTally(int32_t t, int32_t rows) {
    stcBattleWork& w = g_BattleWork;
    // The dimming grows by 3 a tick up to 64 and holds there until tick 300. It then fades from 60
    // at 301 to 2 at 330.
    const int32_t alpha = t <= kTallyHold ? std::min(3 * t, 64) : std::max((331 - t) * 2, 0);
    tovDrawRect(0, 0, TallyDepth(45), 960, 544, TallyRgba(28, 12, 6, alpha), 0, 1, 0);
    // The victory script's background picture; none loaded draws nothing.
    clsTovTexture* picture = g_Bg.mImage;
    if (picture != nullptr) {
        tovDrawSprite(416, 16, TallyDepth(35), 516, 516, picture, 0, 0, picture->mWidth, picture->mHeight,
                      TallyRgba(128, 128, 128, 128), kTallyPictureLayer, 1, 1);
    }
    gDrawWindowFrame(48, 477, 35, 332, 40, 7);
    char line[64];
    gTallyMoneyText(line, sizeof line, t);
    gDrawText(338 - gGetTextWidth(line, 1.0f), 483, 35, g_UiColorBase, line, 0, 0);
    gDrawIcon(342, 493, 20, 20, g_UiColorBase, 100, 0);
    gDrawIcon(56, 469, 20, 73, g_UiColorBase, 100, 0);
    gBattleTaskHooks().mDrawGaugePanel(48, 90, 35);
    gDrawBonusRewardList(w.tallySlideX - 252, 175, 1, rows);
    gDrawIcon(w.tallySlideX - 244, 167, 20, 74, g_UiColorBase, 100, 0);
}

bool Confirmed() {
    return gIsButtonPressed(g_DecideButton, 0) == 2 || gIsButtonPressed(g_CancelButton, 0) == 2 ||
           gFieldMouse(kMouseLeftPress) || gFieldMouse(kMouseRightPress);
}

// Side 3 counts only in squad mode. A unit that passes has a record, so callers need no check.
bool Counts(const clsCharacter& unit, bool squad) {
    if (!unit.mIsActive() || unit.mRecord == nullptr) return false;
    return unit.mSide == 0 || (squad && unit.mSide == 3);
}

// Two percentages are applied in turn, each cut to a whole number. An amount of 1000 with a rate
// bonus of 20 becomes 1200, and a further 10 from the bonus word makes it 1320.
void PayExperience(int64_t amount) {
    const bool squad = gIsSquadModeOn() != 0;
    for (clsCharacter& unit : g_BattleUnits) {
        if (!Counts(unit, squad)) continue;
        stcCharaRecord* record = unit.mRecord;
        // The character's rate: its experience-rate word and the signed
        // value of its experience-bonus status slot.
        int64_t base =
            (static_cast<int64_t>(record->expRateBonus) + 100 + record->statusValue[kExpBonusStatus]) * amount / 100;
        if (TallyFlag(3310)) {
            // Clearing the flag inside the loop means that the first counted unit uses it up;
            // units after it are paid without the tripling.
            gClearGameFlag(3310);
            base *= 3;
        }
        int64_t z = gSumSidePassiveValue(&unit, 205);
        // The ailment of status slot 3 lends the character passive 294.
        if (record->statusValue[kPassive294Status] != 0) z += record->mGetPassiveSkillValue(294);
        // Takes away the full base 100 percent; with no other bonus the unit gets nothing.
        if (record->mGetPassiveSkillValue(177) != 0) z -= 100;
        const int64_t bonus = record->mGetBonusWord(kRecordBonusExp);
        record->mAddExp(base * (bonus + 100 + z) / 100, 1.0f);
    }
}

void TallyPopup(const char* first, const char* second, int32_t colour, int32_t frames, int32_t delay,
                int32_t sound) {
    gShowBattleNotice(first, second, -1, kTallyPopupY, -1, frames, colour, delay);
    gPlayBattleSound(sound, delay);
}

// Returns the delay d, built up so that each notice starts when the one before it ends: a capture
// notice runs from 0 to 180, and with no survival bonus between them a lost-items notice starts at
// 180.
int32_t Finish() {
    stcBattleWork& w = g_BattleWork;
    gSetBgmVolume(kNormalBgmVolume, 30, 0);
    // The rows rolled are ten: a gauge level past the last row pays them all
    // and reads no further.
    const int32_t last = std::clamp(w.tallyGaugeLevel, -1, kLastRow);
    g_TallyLost = 0;
    // The gauge level is an index, so level 3 pays four rows, 0 to 3, and -1 pays none.
    for (int32_t i = 0; i <= last; ++i) {
        const stcRolledItem& row = g_RolledItems[i];
        switch (row.kind) {
        case 0:
            // The warehouse is tried only after the bag refuses; an item is lost when both return
            // a negative value.
            if (gInsertItem(kItemListBag, &row.item) < 0 && gInsertItem(kItemListWarehouse, &row.item) < 0) {
                ++g_TallyLost;
            }
            break;
        case 1: g_GameWork.mAddMoney(row.value); break;
        case 2: PayExperience(row.value); break;
        case 3: g_GameWork.mAddPoints(row.value); break;
        default: break;
        }
    }
    const bool squad = gIsSquadModeOn() != 0;
    // Follows the payout, since experience may have changed the records, and precedes the squad
    // write-back, which then works from recalculated characters.
    for (clsCharacter& unit : g_BattleUnits) {
        if (Counts(unit, squad)) gRecalcCharacter(unit.mRecord, 0, 0);
    }
    // The squad's copies take what the battle made of them.
    if (squad) gSquadWriteBack();
    // Has to run before capturedSpecialUnits is read below, because it raises that count.
    gCountCapturedSpecialUnits();

    int32_t d = 0;
    char line1[128];
    const uint8_t captured = g_GameWork.capturedSpecialUnits;
    if (captured != 0) {
        const char* line2 = gGetText(20027);
        if (TallyFlag(3430)) {
            gCopyText(line1, sizeof line1, gGetText(50158), kMaxMessageText);
        } else if (TallyFlag(3434)) {
            // Under flag 3434 the notice shows a running total instead of the current count; from
            // a total of 7 on, the second line changes.
            g_CaptureTotal += captured;
            gFormatMessageV(line1, sizeof line1, "%d%s", g_CaptureTotal, gGetText(80567));
            line2 = gGetText(g_CaptureTotal < 7 ? 20020 : 20150);
        } else {
            gFormatMessageV(line1, sizeof line1, "%d%s", static_cast<int32_t>(captured), gGetText(80568));
        }
        TallyPopup(line1, line2, kNoticeBlue, 180, 0, 25);
        d = 180;
    }
    if (!gSurvivalIsRunOver()) d += gSurvivalFloorBonus(gSurvivalFloorsCleared(), d);
    if (g_TallyLost > 0) {
        gFormatMessageV(line1, sizeof line1, "%d%s", g_TallyLost, gGetText(80569));
        TallyPopup(gGetText(10292), line1, kNoticeRed, 180, d, 4);
        d += 180;
    }
    // Raises the level gain at once and queues its notice. With all three flags set on map type 2
    // the gain is 3 + 2 + 4 = 9.
    const auto levelBonus = [&d](int32_t gain) {
        g_PendingLevelGain += gain;
        TallyPopup(gGetText(20026), gGetText(20318), kNoticeBlue, 150, d, 25);
        d += 150;
    };
    if (TallyFlag(2313)) levelBonus(3);
    if (g_GameWork.g_MapType == 2) {
        if (TallyFlag(2351)) levelBonus(2);
        if (TallyFlag(2352)) levelBonus(4);
    }
    g_GameWork.mAddMoney(g_DefeatCounts.battleMoney);
    gShowUnlockNotices(d);
    gSetBattlePhase(BATTLE_PHASE_RETURN_SELECT);
    return d;
}

}  // namespace

int32_t gTallyLostItems() { return g_TallyLost; }

bool gTallyShowsMoneyMessage(int32_t t) {
    // Compares the product before its division by 300, so at the end of the count the message
    // appears from 10000000 money on. At tick 150 it takes twice that.
    return static_cast<int64_t>(std::clamp(t, 0, kTallyHold)) * g_DefeatCounts.battleMoney >= kMoneyShownLimit;
}

void gTallyMoneyText(char* out, int32_t size, int32_t t) {
    if (out == nullptr || size <= 0) return;
    if (gTallyShowsMoneyMessage(t)) {
        gCopyText(out, static_cast<size_t>(size), gGetText(60004), kMaxMessageText);
        return;
    }
    // At tick 150 a sum of 1000 shows as 500. The 64-bit product keeps large sums from
    // overflowing.
    const int64_t shown = static_cast<int64_t>(std::clamp(t, 0, kTallyHold)) * g_DefeatCounts.battleMoney;
    std::snprintf(out, static_cast<size_t>(size), "%11lld", static_cast<long long>(shown / kTallyHold));
}

// A unit of class 5222 counts as captured when the stack it is carried in rests on a unit of side
// 0.
void gCountCapturedSpecialUnits() {
    if (TallyFlag(3430) || TallyFlag(3433) || g_GameWork.g_MapType != 3) return;
    for (const clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || unit.mRecord == nullptr || unit.mRecord->classId != kSpecialUnitClass) continue;
        if (unit.mCarriedBy < 0) continue;
        const clsCharacter* holder = &unit;
        // Walks down from carrier to carrier to the one that nobody carries. The guard ends the
        // walk if the links form a ring.
        for (int32_t guard = 0; guard < kBattleUnitCount && holder->mCarriedBy >= 0; ++guard) {
            const clsCharacter* below = gGetBattleUnit(holder->mCarriedBy);
            if (below == nullptr) break;
            holder = below;
        }
        if (holder->mSide != 0) continue;
        ++g_CaptureBonus;
        ++g_GameWork.capturedSpecialUnits;
        for (int32_t& record : g_CaptureRecords) {
            if (record < kCaptureRecordCap) ++record;
        }
    }
}

int32_t gResultTallyPhase(int32_t delay) {
    stcBattleWork& w = g_BattleWork;
    if (gBattleTaskHooks().mEffectPopupCount() > 0) return delay;
    int32_t& t = w.endTimer;
    if (t == -1) {
        if (!gFrameGate(kTallyGate)) return delay;
        // The slide moves 15 pixels per tick for each point of speed: an empty gauge needs 20
        // ticks for 300, a level of 4 or more only 4.
        w.stepSpeed = static_cast<int16_t>(std::min<int32_t>(g_GameWork.bonusGaugeLevel + 1, 5));
        gBattleTaskHooks().mEffectBanner(6, 0);
        gPlaySe(73);
        stcEffectPlacement at{};
        at.mX = 480.0f;
        at.mY = 247.0f;
        at.mDepth = 19.0f;
        gEffectAnime(kTallyAnimeFile, kTallyAnimeKind, -1, 100.0f, 100.0f, &at, &g_GameCamera, 0);
        w.tallySlideX = 0;
        t = w.tallyGaugeValue == 0 ? kTallyHold : 0;
        return delay;
    }
    const int32_t r = gIsGameRunning();
    w.tallySlideX = std::min(w.tallySlideX + r * w.stepSpeed * 15, kTallyHold);
    // The clock halts at 300 until a confirm moves it to 301, from where it runs on to 330.
    if (t != kTallyHold) t += r;
    if (r != 0 && t < kTallyHold && t % 5 == 0) gPlaySeById(26, 70, 22050, 0);

    // A hundred units make one gauge level. A value of 450 at tick 100 leaves 300, stored as level
    // 3 and fraction 0.
    const int32_t g = (kTallyHold - std::min(t, kTallyHold)) * w.tallyGaugeValue / kTallyHold;
    g_GameWork.bonusGaugeLevel = static_cast<uint16_t>(g / 100);
    g_GameWork.bonusGaugeFraction = static_cast<uint16_t>(g % 100);
    // A row appears for each level drained: with level 4 and 300 left, 4 - 3 gives 1. From tick
    // 300 on it is the level plus one, which for levels up to 9 is the number of rows Finish pays.
    const int32_t n = t < kTallyHold ? w.tallyGaugeLevel - g / 100 : w.tallyGaugeLevel + 1;
    if (n > w.tallyRowsShown) {
        w.tallyRowsShown = n;
        gPlaySe(15);
    }
    DrawTally(t, n);

    if (Confirmed()) {
        gDisableInputThisFrame();
        gPlaySe(1);
        // The first confirm jumps to the end of the count, the next one starts the closing 30
        // ticks. Later ones leave the clock alone.
        if (t < kTallyHold) {
            t = kTallyHold;
            w.tallySlideX = kTallyHold;
        } else if (t == kTallyHold) {
            t = kTallyHold + 1;
        }
    }
    if (t < kTallyEnd) return delay;
    return Finish();
}
