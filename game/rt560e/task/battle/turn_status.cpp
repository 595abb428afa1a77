/*
 * Lays out and draws the small window at the top right that sums up the floor, and runs the phase
 * in which it is shown at the start of a turn. The layout functions fill a plain struct from the
 * game work, the flags and the turn-status inputs, with the text measurer passed in, and the draw
 * functions hand that struct to the window kit. A layout with zero rows means that there is no
 * window. The turn-start phase draws one of the two windows while its timer runs, then waits for
 * the effect popups to finish and picks the next battle phase.
 */
#include "game/rt560e/task/battle/turn_status.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/task/battle/pirate_arrival.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/intro_standins.h"

namespace {

// The window is anchored by its right edge and grows to the left. Text starts at 922 minus the
// width, 10 pixels inside the frame's left edge at 912 minus the width.
constexpr int32_t kTsRight = 912, kTsTextRight = 922, kTsTop = 27, kTsRowY = 33, kTsRowH = 28;
constexpr int32_t kTsCountCap = 999;
constexpr int32_t kTsCharWidth = 24, kTsPad = 20;

bool TsFlag(int32_t n) { return gCheckGameFlag(n) != 0; }
int32_t Language() { return gGetOption(0); }
bool WideLanguage() { return Language() == 0 || Language() == 2; }

// A game text formatted with the values, kept to the 62 bytes of a row.
template <class... Values>
void Row(char* out, uint32_t textId, Values... values) {
    // An id without a text becomes an empty format, so the formatter gets a string in either case.
    // The result is built in the larger buffer first and then cut to the row.
    const char* format = gGetText(textId);
    char wide[256];
    gFormatMessageV(wide, sizeof wide, format != nullptr ? format : "", values...);
    gCopyText(out, kTurnStatusText, wide, kMaxNameText);
}

// An estimate that doesn't measure glyphs: 5 characters give 5 * 24 + 20 = 140.
int32_t CharWidth(const char* text) { return gGetTextLayout()->gCountUtf8Chars(text) * kTsCharWidth + kTsPad; }

// Call it after the rows are written. With all rows empty it gives 0, and the caller's minimum
// decides the width.
int32_t WidestRow(const stcTurnStatusLayout& l, int32_t (*textWidth)(const char*)) {
    int32_t w = 0;
    for (const auto& text : l.mText) {
        if (text[0] == '\0') continue;
        const int32_t v = textWidth(text) + kTsPad;
        if (v > w) w = v;
    }
    return w;
}

int32_t AtLeast(int32_t w, int32_t minimum) { return w > minimum ? w : minimum; }
int32_t Capped(int32_t n) { return n > kTsCountCap ? kTsCountCap : n; }

// The current turn counts as one that is left: with a limit of 10, turn 3 gives 8 and turn 10
// gives 1. Past the limit the result is 0 or negative, as nothing is clamped here.
int32_t TurnsLeft(int32_t limit) { return limit - static_cast<int32_t>(g_GameWork.battleTurn) + 1; }

void TurnsLeftRow(char* out) { Row(out, 60350, TurnsLeft(g_BattleWork.g_ChrHeaderParam)); }
void CountsRow(char* out) {
    Row(out, 60054, Capped(g_BattleTeams[2].mUnitCount), Capped(g_BattleTeams[1].mUnitCount));
}

void ItemName(char* out) {
    const stcItemWork& item = g_GameWork.g_ItemWorldItem;
    gCopyText(out, kTurnStatusText, item.name, kMaxNameText, sizeof item.name);
}

void EventWindow(stcTurnStatusLayout* l, const stcTurnStatusInputs& in) {
    if (in.mEventShown == 0) return;
    static constexpr uint32_t kEventTexts[8] = {50057, 50315, 50143, 50104, 60460, 60436, 60044, 60430};
    l->mEventWindow = true;
    // The second window copies the width of the first, so the caller must have set mWidth before
    // this runs.
    l->mEventWidth = l->mWidth;
    Row(l->mEventText[0], in.mEventShownAlt != 0 ? 10254 : 10253);
    // Kinds count from 1, while the table starts at 0. A kind outside 1 to 8 leaves the second
    // line empty under the heading.
    if (in.mEventKind >= 1 && in.mEventKind <= 8) {
        const uint32_t id = kEventTexts[in.mEventKind - 1];
        // Kinds 5 to 8 pass the event value to their text; kinds 1 to 4 have nothing to fill in.
        if (in.mEventKind >= 5) Row(l->mEventText[1], id, static_cast<int32_t>(in.mEventValue));
        else Row(l->mEventText[1], id);
    }
}

void DrawLayout(const stcTurnStatusLayout& l) {
    const int32_t x = kTsRight - l.mWidth;
    gDrawWindowFrame(x, kTsTop, 35, l.mWidth, l.mHeight, 7);
    for (int32_t r = 0; r < kTurnStatusRows; ++r) {
        // An empty row is skipped but keeps its place, because y comes from the row number: row 0
        // is at 33, row 2 at 89.
        if (l.mText[r][0] == '\0') continue;
        gDrawText(kTsTextRight - l.mWidth, kTsRowY + kTsRowH * r, 20, g_UiColorBase, l.mText[r], 0, 0);
    }
    if (!l.mEventWindow) return;
    const int32_t ex = kTsRight - l.mEventWidth;
    // Its top, 95, is where a two-row window ends (27 + 68), so the event window fits right below
    // a layout of that height.
    gDrawWindowFrame(ex, 95, 45, l.mEventWidth, 68, 7);
    gDrawText(kTsTextRight - l.mEventWidth, 101, 20, g_UiColorBase, l.mEventText[0], 0, 0);
    gDrawText(kTsTextRight - l.mEventWidth, 129, 20, g_UiColorBlue, l.mEventText[1], 0, 0);
}

int32_t PixelWidth(const char* text) { return gGetTextWidth(text, 1.0f); }

bool EffectPopupOnScreen() { return gBattleTaskHooks().mEffectPopupCount() > 0; }

}  // namespace

void gLayoutTurnStatus(stcTurnStatusLayout* out, int32_t (*textWidth)(const char*)) {
    stcTurnStatusLayout& l = *out;
    // Clearing first makes every early return mean "no window", since the draw functions test
    // mRows.
    std::memset(&l, 0, sizeof l);
    if (g_GameWork.g_ItemWorldItem.itemId == 0) return;
    const stcTurnStatusInputs in = gGetTurnStatusInputs();
    const uint8_t mapType = g_GameWork.g_MapType;
    const int32_t counter = gGetRandomFloorLevel();
    // The two-row default, which the taller layouts override. Heights are 28 per row plus 12: 68
    // for two rows, 96 for three, 124 for four.
    l.mRows = 2;
    l.mHeight = 68;
    if (mapType == 5 && !TsFlag(3435)) {
        char name[kTurnStatusText] = "";
        // The chosen character may lie outside the roster, for example -1; the name then stays
        // empty and the row is still written.
        if (in.mChosenChara >= 0 && in.mChosenChara < static_cast<int32_t>(std::size(g_GameWork.roster))) {
            const stcCharaRecord& r = g_GameWork.roster[in.mChosenChara];
            gCopyText(name, sizeof name, r.name, kMaxNameText, sizeof r.name);
        }
        Row(l.mText[0], 60113, name);
        // The pending level counts from 0 and is shown from 1.
        Row(l.mText[1], 60420, in.mPendingLevel + 1);
        l.mWidth = AtLeast(WidestRow(l, textWidth), WideLanguage() ? 212 : 164);
    } else if (mapType == 5) {
        Row(l.mText[0], 10517);
        Row(l.mText[1], 60420, in.mPendingLevel + 1);
        l.mWidth = AtLeast(WidestRow(l, textWidth), 164);
    } else if (mapType == 3 && TsFlag(3439)) {
        // A pirate battle is tested before the plain floor: its floors have
        // neither 3437, 3433 nor 3434 and would take the plain window.
        Row(l.mText[0], 60368);
        // Row 1 is left empty on purpose of the layout: the title stands apart from the counts,
        // and the height of 124 includes the gap.
        TurnsLeftRow(l.mText[2]);
        CountsRow(l.mText[3]);
        l.mRows = 4;
        l.mHeight = 124;
        l.mWidth = WideLanguage() ? AtLeast(textWidth(l.mText[2]) + kTsPad, 188) : 188;
    } else if (mapType == 3 && !TsFlag(3437) && !TsFlag(3433) && !TsFlag(3434)) {
        char name[kTurnStatusText];
        ItemName(name);
        Row(l.mText[0], 60113, name);
        Row(l.mText[1], 60422, counter);
        l.mWidth = AtLeast(WidestRow(l, textWidth), Language() == 3 ? 168 : 144);
    } else if (mapType == 3 && TsFlag(3437)) {
        // Flag 3437 is tested before 3433 and 3434, so it wins when several are set. Its width is
        // fixed by language and doesn't follow the text.
        Row(l.mText[0], 10788);
        TurnsLeftRow(l.mText[1]);
        CountsRow(l.mText[2]);
        l.mRows = 3;
        l.mHeight = 96;
        l.mWidth = WideLanguage() ? 260 : (Language() == 3 ? 212 : 188);
    } else if (mapType == 3 && TsFlag(3433)) {
        gCopyText(l.mText[0], kTurnStatusText, in.mSurvivalTitle, kMaxNameText);
        // Floor level 90 is shown as 1, level 99 as 10.
        Row(l.mText[1], 60420, counter - 89);
        l.mWidth = AtLeast(WidestRow(l, textWidth), WideLanguage() ? 212 : 164);
    } else if (mapType == 3 && TsFlag(3434)) {
        Row(l.mText[0], 10208);
        Row(l.mText[1], 60420, counter - 89);
        l.mWidth = AtLeast(WidestRow(l, textWidth), 164);
        // Has to follow the width above, which the event window takes over.
        EventWindow(&l, in);
    } else {
        // Reached for map types other than 3 and 5. The clear takes back the two-row default set
        // above, which would otherwise draw an empty frame.
        std::memset(&l, 0, sizeof l);
    }
}

void gLayoutTurnStatusAlt(stcTurnStatusLayout* out, int32_t (*textWidth)(const char*)) {
    stcTurnStatusLayout& l = *out;
    std::memset(&l, 0, sizeof l);
    const stcItemWork& item = g_GameWork.g_ItemWorldItem;
    if (item.itemId == 0) return;
    const stcTurnStatusInputs in = gGetTurnStatusInputs();
    // A second turn limit of 0 or below is none (as the floor's end test
    // reads it): the window then leaves its turns-left row out instead of
    // counting below zero.
    const bool limited = in.mSecondTurnLimit > 0;
    if (TsFlag(3434)) {
        Row(l.mText[0], 50090);
        if (limited) Row(l.mText[1], 60365, TurnsLeft(in.mSecondTurnLimit));
        // Sized from the title's character count alone; the turns-left row and the measurer passed
        // in play no part here.
        l.mRows = limited ? 2 : 1;
        l.mHeight = limited ? 68 : 40;
        l.mWidth = CharWidth(l.mText[0]);
        return;
    }
    char name[kTurnStatusText];
    ItemName(name);
    int32_t freeEntries = 0;
    // The slot count is held to the array's length, so a larger value in the item can't make the
    // loop read past the entries.
    const int32_t n = item.habitSlots < kItemHabitCount ? item.habitSlots : kItemHabitCount;
    for (int32_t i = 0; i < n; ++i) freeEntries += item.habit[i].habitId == 0 ? 1 : 0;
    Row(l.mText[0], 60113, name);
    Row(l.mText[1], 60422, gGetRandomFloorLevel());
    Row(l.mText[2], 60209, freeEntries);
    if (limited) Row(l.mText[3], 60365, TurnsLeft(in.mSecondTurnLimit));
    l.mRows = limited ? 4 : 3;
    l.mHeight = limited ? 124 : 96;
    int32_t w = 0;
    for (const auto& text : l.mText) {
        // Wide languages use the measured width, the others the estimate of 24 per character: 10
        // characters give 260.
        const int32_t v = WideLanguage() ? textWidth(text) + kTsPad : CharWidth(text);
        if (v > w) w = v;
    }
    l.mWidth = w;
}

// The answer is the number of rows laid out, 0 when nothing was drawn.
int32_t gDrawTurnStatus() {
    stcTurnStatusLayout l;
    gLayoutTurnStatus(&l, PixelWidth);
    if (l.mRows == 0) return 0;
    DrawLayout(l);
    return l.mRows;
}

void gDrawTurnStatusAlt() {
    stcTurnStatusLayout l;
    gLayoutTurnStatusAlt(&l, PixelWidth);
    if (l.mRows != 0) DrawLayout(l);
}

bool gTurnStartPhase() {
    stcBattleWork& w = g_BattleWork;
    // The timer falls by what gIsGameRunning answers, so an answer of 0 holds it. It governs just
    // the drawing of the window; the popups below decide when the phase ends.
    w.frameTimer -= gIsGameRunning();
    if (w.frameTimer > 0) {
        if (TsFlag(3430)) gDrawTurnStatusAlt();
        else gDrawTurnStatus();
    }
    // True keeps the phase for another frame. Each path below sets a new phase and returns false.
    if (EffectPopupOnScreen()) return true;
    if (TsFlag(3430)) {
        // With flag 3430 the placement count advances here, and neither the pirate join nor the
        // talk is tried.
        ++g_FloorCrews.mPlaced;
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        return false;
    }
    if (gTryPirateJoin(g_FloorCrews.mPlaced) != 0) {
        // The first crew (count 0) is placed with 0 as the second argument, later ones with 2. The
        // intro timer is reset before the setup phase takes over.
        gPlaceJoinedShipPart(g_FloorCrews.mPlaced, g_FloorCrews.mPlaced == 0 ? 0 : 2);
        w.introTimer = 0;
        gSetBattlePhase(BATTLE_PHASE_SETUP_UNITS);
        return false;
    }
    if (TsFlag(3439) && !TsFlag(4620)) {
        script.mStartTalk(TsFlag(3221) ? 2002565 : 2002560, 0, 0, nullptr);
        // The field phase is set first and the script wait pushed on top, so the field is what
        // remains when the wait is popped. The other order would clear the wait away.
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        gPushBattlePhase(BATTLE_PHASE_SCRIPT_WAIT_9000);
    } else {
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    }
    return false;
}
