/*
 * Takes a finished survival run from its results to the end of the mode. A result phase tallies
 * the run into g_SurvivalResults and hands out points and crew values, the summary phase shows
 * this and works out the level gain, the growth phase gives those levels to the reward item step
 * by step and stores it, and the last phase gives the prize and closes the run. The phases pass
 * their data on through g_SurvivalResults, g_PendingLevelGain and the timers, so they depend on
 * running in this order. The two layout functions only fill a list of text lines, which the phases
 * then draw.
 */
#include "game/rt560e/task/battle/survival_results.h"

#include <algorithm>

#include "game/rt560e/game/character/unit/survival_units.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/battle_results.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/task/battle/choice_windows.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/task/battle/exit_standins.h"
#include "game/rt560e/task/battle/field_phase.h"
#include "game/rt560e/task/battle/item_growth.h"

stcSurvivalResults g_SurvivalResults = {};

namespace {

constexpr int32_t kSurvivalMaxLevel = 300;
constexpr int32_t kRunEndScript = 27;

bool SurvivalPopupShown() { return gBattleTaskHooks().mEffectPopupCount() > 0; }

bool SurvivalButton() {
    return gIsButtonPressed(g_DecideButton, 0) == 2 || gIsButtonPressed(g_CancelButton, 0) == 2 ||
           gFieldMouse(kMouseLeftPress) || gFieldMouse(kMouseRightPress);
}

constexpr int32_t kSummaryRows[] = {112, 141, 170, 199, 228, 257, 286};
// These are the third and fourth entries of kSummaryRows plus 27, the offset at which text is
// placed in a row. Changing one table without the other would put the result lines out of step
// with the milestone lines.
constexpr int32_t kResultRowY[] = {197, 226};

void SetColour(stcSurvivalLine* line, const int32_t colour[4]) {
    for (int32_t i = 0; i < 4; ++i) line->colour[i] = colour[i];
}

// A new line of the summary; null once the lines are full.
stcSurvivalLine* AddLine(stcSurvivalSummary* out, int32_t x, int32_t y, const int32_t colour[4]) {
    // A line beyond kSurvivalSummaryLines is dropped; callers have to accept null.
    if (out->count >= kSurvivalSummaryLines) return nullptr;
    stcSurvivalLine* line = &out->lines[out->count++];
    line->x = x;
    line->y = y;
    SetColour(line, colour);
    line->text[0] = '\0';
    return line;
}

template <class... Values>
void AddText(stcSurvivalSummary* out, int32_t x, int32_t y, const int32_t colour[4], uint32_t id, Values... values) {
    stcSurvivalLine* line = AddLine(out, x, y, colour);
    if (line == nullptr) return;
    // Without values the text is copied as it stands and not run through the formatter.
    if constexpr (sizeof...(Values) == 0) {
        gCopyText(line->text, sizeof line->text, gGetTextOrEmpty(id), 126);
    } else {
        gFormatMessageV(line->text, sizeof line->text, gGetTextOrEmpty(id), values...);
    }
}

int32_t SummaryLanguage() { return gGetOption(0); }

void DrawSummaryLayout() {
    gDrawUiPart(22, 204, 27, 17, -1, -1, 10692, 0x80808080u, 7, 0);
    static constexpr int32_t kSeparator[4] = {0, 0, 0, 32};
    for (int32_t i = 0; i < 7; ++i) gDrawRect(226, 137 + 29 * i, 17, 508, 2, kSeparator, 0);
}

void DrawSummary() {
    DrawSummaryLayout();
    stcSurvivalSummary summary;
    gLayoutSurvivalSummary(&summary, static_cast<int32_t>(g_PlayTime.mTotalFrames % 32));
    for (int32_t i = 0; i < summary.count; ++i) {
        const stcSurvivalLine& line = summary.lines[i];
        gDrawText(line.x, line.y, 17, line.colour, line.text, 0, 0);
    }
    const stcChoiceWindowHooks& hooks = gChoiceWindowHooks();
    // The help bar is optional twice over: the layout must ask for it, and the hook may be null.
    if (summary.helpBar && hooks.mBottomHelpBar != nullptr) {
        hooks.mBottomHelpBar(gGetTextOrEmpty(40168), g_UiColorBase);
    }
}

// The prize over its text, with its sound (the sound alone without popups).
void PrizePopup(const stcItemWork& prize, uint32_t text, int32_t colour, int32_t sound) {
    if (gBattleNoticeHooks().mItemPopup != nullptr) {
        gBattleNoticeHooks().mItemPopup(&prize, gGetText(text), -1, 164, 120, colour, sound, 0);
    } else {
        gPlaySe(sound);
    }
}

}  // namespace

// Fills out from g_SurvivalResults without drawing or changing the results, so it can be called
// again each frame. Only frame changes between calls, and it affects nothing but the pulsing
// colour.
void gLayoutSurvivalSummary(stcSurvivalSummary* out, int32_t frame) {
    const stcSurvivalResults& s = g_SurvivalResults;
    out->count = 0;
    out->helpBar = s.a > 0 || s.b > 0;
    const int32_t language = SummaryLanguage();
    // The first colour value falls from 126 at frame 0 to 64 at frame 31 and then starts again.
    // The double remainder keeps a negative frame within 0 to 31 too.
    const int32_t pulse[4] = {126 - 2 * (((frame % 32) + 32) % 32), 32, 32, 128};

    // 1. The title: the sub-mode's name centred over the panel.
    if (stcSurvivalLine* title = AddLine(out, 0, 77, g_UiColorBase)) {
        const char* name = gSurvivalCurrentModeName();
        gCopyText(title->text, sizeof title->text, name != nullptr ? name : "", 126);
        const int32_t n = gGetTextLayout()->gCountUtf8Chars(title->text);
        // Counts 24 for each character and centres the name in the 551 wide panel that starts at
        // 204. Ten characters take 240, which gives x 359; a name wider than the panel starts to
        // the left of it.
        title->x = 204 - (24 * n - 551) / 2;
    }
    // 2. The run's figure by sub-mode.
    switch (gSurvivalSubMode()) {
    case 1: {
        int32_t minutes = 0;
        int32_t seconds = 0;
        gSurvivalGetTime(&minutes, &seconds);
        AddText(out, 300, 139, g_UiColorBase, 60337, minutes, seconds);
        break;
    }
    case 3:
    case 4: AddText(out, 300, 139, g_UiColorBase, 60339, gSurvivalFloorsCleared()); break;
    default:
        // Scores up to 999 are shown as a number; from 1000 on a fixed text takes its place.
        if (g_SurvivalWork.mScore < 1000) {
            AddText(out, 300, 139, g_UiColorBase, 60338, g_SurvivalWork.mScore);
        } else {
            AddText(out, 300, 139, g_UiColorBase, 50203);
        }
        break;
    }
    // 3. A new record.
    if (s.newRecord != 0) AddText(out, 300, 168, pulse, 50210);
    // 4. The result lines; e is the next free row.
    int32_t e = 2;
    const int32_t narrowX = language == 2 ? 228 : 300;
    // Each of the two lines has its own order of choice. The first shows a if it is above 0,
    // otherwise c if that is above 0, otherwise a fixed text; the second does the same with b and
    // d.
    if (s.kind == 2) {
        if (s.a > 0) AddText(out, narrowX, kResultRowY[0], g_UiColorBlue, 60400, s.a);
        else if (s.c <= 0) AddText(out, narrowX, kResultRowY[0], g_UiColorBlue, 50254);
        else AddText(out, narrowX, kResultRowY[0], g_UiColorBlue, 60401, s.c);
        if (s.b > 0) AddText(out, narrowX, kResultRowY[1], g_UiColorBlue, 60363, s.b);
        else if (s.d <= 0) AddText(out, narrowX, kResultRowY[1], g_UiColorBlue, 50228);
        else AddText(out, narrowX, kResultRowY[1], g_UiColorBlue, 60364, s.d);
        e = 4;
    } else if (s.kind == -1) {
        AddText(out, 300, kResultRowY[0], g_UiColorBlue, 10307);
        AddText(out, 300, kResultRowY[1], g_UiColorBlue, 10308);
        e = 4;
    } else if (s.kind == 0 && gGetOption(24) != 0) {
        if (s.sentFlag != 0) {
            AddText(out, narrowX, kResultRowY[0], g_UiColorBlue, 10309);
            AddText(out, 300, kResultRowY[1], g_UiColorBlue, 10310);
            e = 4;
        } else if (s.firstFlag != 0) {
            AddText(out, 300, kResultRowY[0], g_UiColorBlue, 10311);
            AddText(out, 300, kResultRowY[1], g_UiColorBlue, 10310);
            e = 4;
        } else {
            AddText(out, 300, kResultRowY[0], g_UiColorBlue, 10310);
            e = 3;
        }
    }
    // 5. The milestone, on the next two free rows.
    if (s.milestone != 0) {
        const bool wide = language == 0 || language == 2;
        // The rows follow from e: with two result lines e is 4 and the texts are at 255 and 284,
        // with one line e is 3 and they are at 226 and 255, and with none they start at 197.
        AddText(out, wide ? 228 : 276, kSummaryRows[e] + 27, pulse, 50018);
        AddText(out, wide ? 252 : 300, kSummaryRows[e + 1] + 27, pulse, 50240);
    }
}

void gLayoutBonusItemSummary(stcSurvivalSummary* out, int32_t frame) {
    const stcSurvivalResults& s = g_SurvivalResults;
    out->count = 0;
    out->helpBar = false;
    const int32_t pulse[4] = {126 - 2 * (((frame % 32) + 32) % 32), 32, 32, 128};
    const char* name = gSurvivalCurrentModeName();
    AddText(out, 0, 77, g_UiColorBase, 80042, name != nullptr ? name : "");
    // The name is formatted first because its measured width decides the x. A width of 151 leaves
    // 400 of the 551, so the title starts at 404.
    out->lines[0].x = 204 + (551 - gGetTextWidth(out->lines[0].text, 1.0f)) / 2;

    // The lines are centred as one block on the screen.
    const int32_t first = out->count;
    int32_t indent[4] = {};
    int32_t row = 0;
    if (s.points > 0) AddText(out, 0, kSummaryRows[row++] + 27, pulse, 60043, s.points);
    if (s.levels > 0) AddText(out, 0, kSummaryRows[row++] + 27, pulse, 60208, static_cast<int32_t>(s.levels));
    if (s.crewRaise > 0) {
        AddText(out, 0, kSummaryRows[row++] + 27, pulse, 60299);
        indent[row] = s.crewRaise >= 100 ? 24 : 0;
        AddText(out, 0, kSummaryRows[row++] + 27, pulse, 60041, s.crewRaise);
    }
    int32_t widest = 0;
    for (int32_t i = first; i < out->count; ++i) widest = std::max(widest, gGetTextWidth(out->lines[i].text, 1.0f));
    // The lines share one left edge taken from the widest of them: with a widest line of 300 they
    // start at 330, apart from the indented one.
    for (int32_t i = first; i < out->count; ++i) out->lines[i].x = (960 - widest) / 2 + indent[i - first];
}

// Adds points to the game and raises crew members, so it must run once for each run. Both callers
// set the next phase in the same call, which keeps it from being repeated on the next frame.
void gSurvivalTallyResults() {
    stcSurvivalResults& s = g_SurvivalResults;
    s.milestone = 0;
    // The milestone needs a floor at least 10 past the world item's last one, for example 110
    // against 100. The game flag is set with it, so it is not reported again while that flag stays
    // set.
    if (gGetRandomFloorLevel() - gItemLastFloor(&g_GameWork.g_ItemWorldItem) >= 10 && gCheckGameFlag(8609) == 0) {
        gSetGameFlag(8609);
        s.milestone = 1;
    }
    s.newRecord = gSurvivalRecordBest() ? 1 : 0;
    // Clearing stored lets gBonusItemStorePhase give this run's prize.
    s.stored = 0;
    s.points = gSurvivalFloorScore();
    g_GameWork.mAddPoints(s.points);
    const int32_t floors = gSurvivalFloorsCleared();
    s.crewRaise = gSurvivalDecade(floors);
    // The members of the crew the run was made with, by their ids.
    const clsPirate* crew = gGetSelectedCrew();
    const int32_t count = std::min<int32_t>(crew->mMemberCount, kPirateMemberCount);
    for (int32_t i = 0; i < count; ++i) {
        // The crew entries hold ids, so each member is looked up in the roster; one that is no
        // longer there gives a negative index and is passed over.
        const int32_t index = g_GameWork.mFindRosterIndexById(crew->mMembers[i].charaNumber);
        if (index >= 0) g_GameWork.roster[index].mAddSurvivalValue(static_cast<int8_t>(s.crewRaise));
    }
}

void gSurvivalResultPhase() {
    gSurvivalTallyResults();
    gSetBattlePhase(BATTLE_PHASE_REWARD_SUMMARY);
}

// Reaches the same summary as gSurvivalResultPhase but with the result fields cleared. The tally
// does not touch kind, a to d, sentFlag, firstFlag or levels, so old values would otherwise show
// up in the summary. With kind 0 and sentFlag 0, firstFlag selects text 10311 when option 24 is
// on.
void gSurvivalResultResetPhase() {
    stcSurvivalResults& s = g_SurvivalResults;
    s.kind = s.a = s.b = s.c = s.d = 0;
    gSurvivalTallyResults();
    s.sentFlag = 0;
    s.firstFlag = 1;
    s.levels = 0;
    gPlaySe(25);
    gSetBattlePhase(BATTLE_PHASE_REWARD_SUMMARY);
}

void gSurvivalSummaryPhase() {
    DrawSummary();
    // The summary is drawn before this test, so it stays on screen while a popup runs or no button
    // is pressed.
    if (SurvivalPopupShown() || !SurvivalButton()) return;
    gDisableInputThisFrame();
    gPlaySe(1);
    const int32_t gain = gSurvivalRewardLimit(gSurvivalFloorsCleared());
    // The copy for display is limited to what 16 bits can hold; g_PendingLevelGain keeps the full
    // gain for the growth phase.
    g_SurvivalResults.levels = static_cast<int16_t>(std::min(gain, 32767));
    g_PendingLevelGain = gain;
    // Both are set so that the first level comes after a pause of 30 and the following ones keep
    // that pace until the player speeds them up.
    g_BattleWork.endTimer = 30;
    g_StepDelay = 30;
    gSetBattlePhase(BATTLE_PHASE_BONUS_ITEMS);
}

void gBonusItemGrowthPhase() {
    stcBattleWork& w = g_BattleWork;
    stcItemWork* item = gSurvivalReward();
    DrawSummaryLayout();
    gChoiceWindowHooks().mItemEntryPages(item, 48, 360, 20);
    stcSurvivalSummary summary;
    gLayoutBonusItemSummary(&summary, static_cast<int32_t>(g_PlayTime.mTotalFrames % 32));
    for (int32_t i = 0; i < summary.count; ++i) {
        const stcSurvivalLine& line = summary.lines[i];
        gDrawText(line.x, line.y, 17, line.colour, line.text, 0, 0);
    }
    // While the timer runs nothing below is reached, so a button is neither read for speeding up
    // nor for leaving, and the pause also follows the last level.
    if (w.endTimer > 0) {
        w.endTimer -= gIsGameRunning();
        return;
    }
    if (g_PendingLevelGain > 0) {
        // Holding the button shortens the pause from 30 to 10. The shorter delay stays for the
        // remaining levels, even after the button is let go.
        if (gIsButtonHeldRaw(g_DecideButton, 0)) {
            gDisableInputThisFrame();
            g_StepDelay = 10;
        }
        w.endTimer = g_StepDelay;
        --g_PendingLevelGain;
        // The step that reaches the top level also drops the rest of the gain. An item at 298 with
        // 5 levels pending goes to 299, then to 300 with nothing left pending. An item already at
        // 300 gets no level, and raised is false for the effects.
        if (item->level >= kSurvivalMaxLevel - 1) g_PendingLevelGain = 0;
        const bool raised = item->level < kSurvivalMaxLevel;
        if (raised) ++item->level;
        item->mRecalc();
        gGrowthStepEffects(raised);
        return;
    }
    if (gItemListsFull()) gDrawItemListsFullWarning();
    if (!SurvivalButton()) return;
    gPlaySe(1);
    item->mRecalc();
    if (item->level >= kSurvivalMaxLevel && g_AchievementHook != nullptr) g_AchievementHook(47);
    // The item is stored only after its last recalculation, and g_ItemDestination keeps the result
    // for later.
    g_ItemDestination = gStoreGrownItem(item);
    gSetBattlePhase(BATTLE_PHASE_BONUS_SCRIPT);
}

// Works in two stages told apart by stored: the first call gives the prize, and later calls wait
// for the popup to end and then close the run.
void gBonusItemStorePhase() {
    stcSurvivalResults& s = g_SurvivalResults;
    if (s.stored == 0) {
        // Set before the grade is asked for, so a run without a prize also moves on to the second
        // stage at the next call, and a prize is not given twice.
        s.stored = 1;
        stcItemWork prize;
        if (!gSurvivalGrade(&prize)) return;
        // The bag is tried first and the warehouse only when the bag refuses; the text tells the
        // player which one took the prize.
        if (gInsertItem(kItemListBag, &prize) >= 0) {
            PrizePopup(prize, 10261, kNoticeBlue, 15);
        } else if (gInsertItem(kItemListWarehouse, &prize) >= 0) {
            PrizePopup(prize, 10262, kNoticeBlue, 15);
        } else {
            // Neither list has room: the prize is lost.
            PrizePopup(prize, 50163, kNoticeRed, 4);
        }
        return;
    }
    if (SurvivalPopupShown()) return;
    for (int32_t flag : {3413, 3431, 3433, 3434}) gClearGameFlag(flag);
    gSurvivalEnd();
    // The count is held to 0 to 64 before it is used to index the roster.
    const int32_t count = std::clamp<int32_t>(g_GameWork.rosterCount, 0, 64);
    for (int32_t i = 0; i < count; ++i) {
        g_GameWork.roster[i].mSetSurvivalRun(false);
        // Recalculated after the survival mark is taken off, so that the character's values are
        // those outside the run.
        gRecalcCharacter(&g_GameWork.roster[i], 0, 0);
    }
    gStartScript(kRunEndScript, nullptr);
    gSetBattlePhase(BATTLE_PHASE_END_1002);
}
