/*
 * Turns a finished run of floors into stat growth for one roster character and shows it step by
 * step. gGrowthStartPhase must run first: it empties g_GrowthSteps, queues steps by the
 * character's level, the special enemy counts and the floor extras, and sets the timers.
 * gGrowthStepPhase then runs once a frame, draws the result screen and applies one queued step
 * each time the timer runs out. The screen is laid out into a plain list of lines before it is
 * drawn, so layout and drawing stay separate.
 */
#include "game/rt560e/task/battle/chara_growth.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/battle_results.h"
#include "game/rt560e/game/battle/field/bonus_gauge.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/skill_lists.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/entry/assembly_entry.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/exit_standins.h"
#include "game/rt560e/task/battle/intro_standins.h"
#include "game/rt560e/task/battle/field_phase.h"
#include "game/rt560e/task/battle/squad_growth.h"
#include "game/rt560e/task/battle/status_phases.h"

// The queue both phases share: order[0..total) holds the stats to raise and step is the next entry
// to apply. counts tallies the stats as queued, not the ones a full stat passes its step on to.
stcGrowthSteps g_GrowthSteps = {};

namespace {

constexpr int32_t kGrowthEndScript = 16;

int32_t Explored() { return g_ExploredCharacter; }

// Null for an index of 64 or above, so callers have to test the result.
stcCharaRecord* ExploredRecord() {
    const int32_t i = Explored();
    return i < 64 ? &g_GameWork.roster[i] : nullptr;
}

// The step notice's width: 140 for text languages 0, 2 and 4, 116 for 3,
// else 188.
int32_t GrowthNoticeWidth() {
    const int32_t language = gGetOption(0);
    if (language == 3) return 116;
    return language == 0 || language == 2 || language == 4 ? 140 : 188;
}

// Draws with repeats, so one stat can come up several times; zero or a negative n adds nothing.
void AddRandomSteps(int32_t n) {
    for (int32_t i = 0; i < n; ++i) gAddGrowthStep(gRand(8));
}

void DrawGrowthLines() {
    gDrawGrowthPanel(17, 114, 8, 80040, 66);
    stcGrowthScreen screen;
    // The remainder of 30 matches the period of gDefeatPulse, so the colours run on without a
    // jump.
    gLayoutGrowthScreen(&screen, static_cast<int32_t>(g_PlayTime.mTotalFrames % 30));
    gDrawGrowthScreen(screen);
    if (const stcCharaRecord* record = ExploredRecord()) {
        gStatusPhaseHooks().mStatusWindow(48, 329, 0, record, nullptr);
        gStatusPhaseHooks().mStatsBox(645, 345, record);
    }
}


void AddPassiveSkills(stcCharaRecord* record) {
    // Staggers the notices and their sounds: the first gets 90, the next 180, then 270. Only a
    // skill that is announced moves it on, so skipped ones leave no gap.
    int32_t u = 90;
    for (int32_t i = 0; i < 32; ++i) {
        const int32_t id = gCharaFloorPassiveId(i);
        if (id == 0) continue;
        int32_t added = gAddSkillId(0, 0, record, id);
        // Only -2 leads to a second try, with the second argument 1; other negative results drop
        // the skill without a notice.
        if (added == -2) added = gAddSkillId(0, 1, record, id);
        if (added < 0 || gFindSkillRow(id) == nullptr) continue;
        char name[64];
        char line[192];
        gFormatMessageV(line, sizeof line, gGetText(60131), gGetSkillRowName(id, name, sizeof name));
        gShowBattleNotice(line, nullptr, -1, 246, -1, 90, kNoticeBlue, u);
        gPlayBattleSound(23, u);
        u += 90;
    }
}

}  // namespace

// Cancel and the right mouse button count as confirming too.
bool gGrowthConfirmPressed() {
    return gIsButtonPressed(g_DecideButton, 0) == 2 || gIsButtonPressed(g_CancelButton, 0) == 2 ||
           gFieldMouse(kMouseLeftPress) || gFieldMouse(kMouseRightPress);
}

// This and the next two getters read rows of eight in classValues. A stat outside 0..7 gives 0
// instead of reaching into a neighbouring row.
int32_t gGrowthShown(const stcCharaRecord& record, int32_t stat) {
    return stat >= 0 && stat < 8 ? record.classValues[kGrowthShownRow + stat] : 0;
}
int32_t gGrowthBase(const stcCharaRecord& record, int32_t stat) {
    return stat >= 0 && stat < 8 ? record.classValues[kGrowthBaseRow + stat] : 0;
}
int32_t gGrowthCount(const stcCharaRecord& record, int32_t stat) {
    return stat >= 0 && stat < 8 ? record.classValues[kGrowthCountRow + stat] : 0;
}

// A full stat passes its step on to the next one with room, wrapping after 7: with 6 and 7 full, a
// step for 6 goes to 0.
int32_t gGrowthTarget(const stcCharaRecord& record, int32_t s) {
    const auto full = [&record](int32_t t) { return gGrowthBase(record, t) + gGrowthCount(record, t) >= kGrowthSumCap; };
    if (!full(s)) return s;
    for (int32_t t = (s + 1) % 8; t != s; t = (t + 1) % 8) {
        if (!full(t)) return t;
    }
    // Every stat is full, so the step stays with the one asked for.
    return s;
}

// Returns the stat really raised, which can differ from s, or -1 with nothing changed. The count
// cap is tested on s itself, before any passing on.
int32_t gGiveGrowthStep(stcCharaRecord* record, int32_t s) {
    if (record == nullptr || s < 0 || s >= 8 || gGrowthCount(*record, s) >= kGrowthCountCap) return -1;
    const int32_t t = gGrowthTarget(*record, s);
    ++record->classValues[kGrowthCountRow + t];
    gRecalcCharacter(record, 0, 0);
    return t;
}

void gLayoutGrowthScreen(stcGrowthScreen* out, int32_t frame) {
    out->count = 0;
    const int32_t language = gGetOption(0);
    const int32_t labelX = language == 0 || language == 3 ? 96 : 144;
    const int32_t valueX = language == 0 ? 551 : 527;
    char value[64];
    // Reads value by reference, so each number must be formatted before its row call. The label
    // starts at labelX; the number ends at right.
    const auto row = [&](int32_t y, const int32_t colour[4], uint32_t label, int32_t right) {
        gAddGrowthLine(out, labelX, y, colour, false, gGetTextOrEmpty(label));
        gAddGrowthLine(out, right, y, colour, true, value);
    };
    std::snprintf(value, sizeof value, "%2d", gCharaFloorValue() / 5);
    row(117, g_UiColorBase, 60237, valueX);
    std::snprintf(value, sizeof value, "%3d", 10 - g_VisitFloors);
    row(146, g_UiColorRed, 60246, valueX);
    // The first operand is widened, so the whole sum is made in 64 bits and cannot overflow.
    const int64_t specials = static_cast<int64_t>(g_SpecialEnemyCounts[0]) + g_SpecialEnemyCounts[1] + g_SpecialEnemyCounts[2] +
                             g_SpecialEnemyCounts[3];
    std::snprintf(value, sizeof value, "%lld", static_cast<long long>(specials));
    row(175, g_UiColorBlue, 60266, valueX);
    // Shows the steps applied so far, so the number climbs while the queue plays.
    std::snprintf(value, sizeof value, language == 0 || language == 2 ? "%3d %s" : "%3d%s", g_GrowthSteps.step,
                  gGetTextOrEmpty(80882));
    row(203, g_UiColorBlue, 60406, 551);
    std::snprintf(value, sizeof value, "%7d", g_VisitEnemies);
    row(232, g_UiColorBase, 60407, valueX);
    std::snprintf(value, sizeof value, "%7d", g_VisitDefeats);
    row(261, g_UiColorBase, 60318, valueX);
    // Without enemies the row is left out, which also avoids dividing by zero. 7 defeats of 9 give
    // 700 / 9 = 77 percent.
    if (g_VisitEnemies > 0) {
        const int64_t rate = std::min<int64_t>(100, static_cast<int64_t>(g_VisitDefeats) * 100 / g_VisitEnemies);
        std::snprintf(value, sizeof value, "%7lld%s", static_cast<long long>(rate), gGetTextOrEmpty(80467));
        row(289, g_UiColorBase, 60322, 551);
    }

    // The special-defeat panel: a row for each kind defeated.
    out->defeatPanel = g_SpecialEnemyCounts[0] != 0 || g_SpecialEnemyCounts[1] != 0 || g_SpecialEnemyCounts[2] != 0 ||
                       g_SpecialEnemyCounts[3] != 0;
    if (!out->defeatPanel) return;
    const int32_t p = gDefeatPulse(frame);
    const int32_t cyan[4] = {8, p, p, 128};
    const int32_t yellow[4] = {p, p, 8, 128};
    const stcDefeatRow rows[] = {{g_SpecialEnemyCounts[3], g_UiColorBase, 10303},
                                 {g_SpecialEnemyCounts[0], g_UiColorBlue, 10304},
                                 {g_SpecialEnemyCounts[1], cyan, 10305},
                                 {g_SpecialEnemyCounts[2], yellow, 10306}};
    gLayoutDefeatPanel(out, rows, 4);
}

void gAddGrowthLine(stcGrowthScreen* out, int32_t x, int32_t y, const int32_t colour[4], bool alignRight,
                    const char* text) {
    // Lines beyond the capacity are dropped silently.
    if (out->count >= kGrowthScreenLines) return;
    stcGrowthLine* line = &out->lines[out->count++];
    line->x = x;
    line->y = y;
    // Copied by value, because callers also pass colour arrays that live on their stack.
    for (int32_t i = 0; i < 4; ++i) line->colour[i] = colour[i];
    line->alignRight = alignRight;
    gCopyText(line->text, sizeof line->text, text, sizeof line->text - 2);
}

void gLayoutDefeatPanel(stcGrowthScreen* out, const stcDefeatRow* rows, int32_t n) {
    gAddGrowthLine(out, 663, 51, g_UiColorBase, false, gGetTextOrEmpty(10299));
    int32_t y = 83;
    for (int32_t i = 0; i < n; ++i) {
        // Kinds with no defeats take no space: two rows with a count land at y 83 and 111 wherever
        // they stand in the list.
        if (rows[i].count == 0) continue;
        gAddGrowthLine(out, 623, y, rows[i].colour, false, gGetTextOrEmpty(rows[i].text));
        y += 28;
    }
}

void gDrawGrowthPanel(int32_t panelY, int32_t separatorY, int32_t separators, uint32_t title, int32_t titleY) {
    const int32_t language = gGetOption(0);
    const int32_t panel = language == 0 ? 10798 : (language == 2 ? 10801 : 10692);
    gDrawUiPart(22, 48, panelY, 17, -1, -1, panel, 0x80808080u, 7, 0);
    static constexpr int32_t kSeparator[4] = {0, 0, 0, 32};
    for (int32_t i = 0; i < separators; ++i) gDrawRect(70, separatorY + 29 * i, 17, 508, 2, kSeparator, 0);
    const char* text = gGetTextOrEmpty(title);
    // Centres the title in 551 pixels, with 20 of padding counted before scaling: a text 100 wide
    // gives 1.2 * 120 = 144, so it starts at 48 + 203 = 251.
    const float width = 1.2f * static_cast<float>(gGetTextWidth(text, 1.0f) + 20);
    gDrawTextScaled(48 + static_cast<int32_t>((551.0f - width) / 2.0f), titleY, 17, g_UiColorBase, text, 1.2f, 1.2f,
                    0, 0);
}

void gDrawGrowthScreen(const stcGrowthScreen& screen) {
    if (screen.defeatPanel) gDrawSpecialDefeatFrame(599, 35, 35);
    for (int32_t i = 0; i < screen.count; ++i) {
        const stcGrowthLine& line = screen.lines[i];
        // For right-aligned lines x is the right edge, so the text width is taken off.
        const int32_t x = line.alignRight ? line.x - gGetTextWidth(line.text, 1.0f) : line.x;
        gDrawText(x, line.y, 15, line.colour, line.text, 0, 0);
    }
}

// A triangle wave between 16 and 61: frame 0 gives 61, frame 15 gives 16, frame 29 gives 58. The
// second remainder keeps negative frames in range, so -1 counts as 29.
int32_t gDefeatPulse(int32_t frame) { return std::abs(((frame % 30) + 30) % 30 - 15) * 3 + 16; }

void gAddGrowthStep(int32_t stat) {
    stcGrowthSteps& g = g_GrowthSteps;
    // A full queue or a stat outside 0..7 drops the step, leaving order and counts in agreement.
    if (g.total >= kGrowthStepCapacity || stat < 0 || stat >= 8) return;
    g.order[g.total++] = stat;
    ++g.counts[stat];
}

void gGrowthStartPhase() {
    gSetBgmVolume(40, 30, 0);
    gPlaySe(25);
    g_GrowthSteps = {};
    g_StepDelay = 30;
    const stcCharaRecord* record = ExploredRecord();
    const int32_t level = record != nullptr ? record->level : 0;
    // One step per ten levels, from 1 to 8: level 5 gives 1, level 45 gives 4, level 120 gives 8.
    // A missing record counts as level 0 and still gets one.
    AddRandomSteps(std::clamp(level / 10, 1, 8));
    // Kind 3 adds a step for each one counted; the other kinds add a fixed number however many
    // there were.
    AddRandomSteps(g_SpecialEnemyCounts[3]);
    if (g_SpecialEnemyCounts[0] != 0) AddRandomSteps(2);
    if (g_SpecialEnemyCounts[1] != 0) AddRandomSteps(3);
    if (g_SpecialEnemyCounts[2] != 0) AddRandomSteps(4);
    // These go to a fixed stat instead of a random one. Being queued last, they are the first lost
    // when the queue is full.
    for (int32_t s = 0; s < 8; ++s) {
        const int32_t b = gCharaFloorExtraSteps(s);
        for (int32_t i = 0; i < b; ++i) gAddGrowthStep(s);
    }
    gBattleEnd();
    gEffectAnimeStopAllOff();
    // One timer with three uses: the wait before the first step, the gap between steps, and the
    // wait before the screen can be closed.
    g_BattleWork.endTimer = 90;
    gSetBattlePhase(gCheckGameFlag(3435) != 0 ? BATTLE_PHASE_VICTORY_NOP1 : BATTLE_PHASE_VICTORY_GROWTH);
}

void gGrowthStepPhase() {
    stcBattleWork& w = g_BattleWork;
    stcGrowthSteps& g = g_GrowthSteps;
    DrawGrowthLines();
    // All steps are applied: the timer runs out, then popups must be gone before a confirm press
    // ends the phase.
    if (g.step >= g.total) {
        if (w.endTimer >= 1) {
            --w.endTimer;
            return;
        }
        if (gBattleTaskHooks().mEffectPopupCount() > 0 || !gGrowthConfirmPressed()) return;
        gDisableInputThisFrame();
        gPlaySe(1);
        gClearGameFlag(3432);
        gClearGameFlag(2061);
        gStartScript(kGrowthEndScript, nullptr);
        gSetBattlePhase(BATTLE_PHASE_END_1002);
        gCountBaseVisitKind5();
        return;
    }
    // Speeds up every later step; the wait already running is not shortened.
    if (gIsButtonPressed(g_DecideButton, 0) == 2 || gFieldMouse(kMouseLeftClick)) g_StepDelay = 10;
    // Falls by what gIsGameRunning returns, so a zero holds the queue.
    w.endTimer -= gIsGameRunning();
    if (w.endTimer > 0) return;
    w.endTimer = g_StepDelay;
    // The entry is used up even if the step is then refused.
    const int32_t s = g.order[g.step++];
    stcCharaRecord* record = ExploredRecord();
    const int32_t t = gGiveGrowthStep(record, s);
    // A result of 0 or more also means the record is not null, as gGiveGrowthStep returns -1 for
    // null.
    if (t >= 0) {
        stcEffectPlacement at = {};
        // Moves left 12 pixels per digit: a shown value of 125 gives 727 - 36 = 691.
        at.mX = static_cast<float>(727 - 12 * gCountDigits(gGrowthShown(*record, t)));
        at.mY = static_cast<float>(380 + 17 * gGrowthStatLine(t));
        at.mDepth = 20.0f;
        gEffectAnime(9010, 17, g_StepDelay, 130.0f, 100.0f, &at, nullptr, 0);
        // Left out once the steps are sped up to 10; at 30 the notice gets 26, four less than the
        // gap.
        if (g_StepDelay >= 30)
            gShowBattleNotice(gGetText(20200), nullptr, 629, 320, GrowthNoticeWidth(), g_StepDelay - 4, kNoticeBlue, 0);
    }
    gPlaySe(23);
    // True only in the call that applies the last step, since later calls take the branch above,
    // so the passive skills are given once.
    if (g.step == g.total) {
        if (stcCharaRecord* record = ExploredRecord()) AddPassiveSkills(record);
    }
}
