/*
 * Runs the survival entry screen: the player picks a mode, then an item, then one of three crews,
 * and a confirmation starts the run. One state record, kept for the life of the program, holds the
 * mode, the step, the cursors and the confirmation; each frame updates the part that the mode and
 * step name, then draws from the same record. Starting a run writes many globals of the game, so a
 * snapshot is taken first and put back when the start script is refused. The chosen item leaves
 * its list and becomes the run's reward.
 */
#include "game/rt560e/screens/menu/survival_entry.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "game/rt560e/flows/battle/battle_results.h"
#include "game/rt560e/records/battle/item_world_run.h"
#include "game/rt560e/field/bg/bg.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/field/unit/item_world_units.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/rules/randommap/pirate_crews.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/battle/exit_standins.h"
#include "game/rt560e/screens/facility/facility_frame.h"
#include "game/rt560e/screens/itemworld/item_world_shared.h"
#include "game/rt560e/screens/itemworld/run_start.h"

using namespace ItemWorldGate;

namespace {

// The event script the base's facilities are left by.
constexpr uint32_t kSurvivalLeaveScript = 10;

}  // namespace

namespace {

constexpr int32_t kWhite[4] = {128, 128, 128, 128};
constexpr int32_t kRows = 6;
// The menu's entries in their rows: sub-modes 0, 1, 3, 4, the closed entry
// and the talk.
constexpr int32_t kMenuEntries[kRows] = {0, 1, 3, 4, 5, 6};
constexpr int32_t kClosedEntry = 5, kTalkEntry = 6;

// One playable menu entry: the flag that remembers its first visit, the talk for that visit with
// flag 3221 clear or set, the limit stored in the run item's word204, and the function that begins
// the mode.
struct stcSubModeRow {
    int32_t entry;
    int32_t firstVisitFlag;
    int32_t talk, talkFlag3221;
    int32_t floorLimit;
    void (*begin)(const clsPirate*);
};
// Entry 2 has no row here and none in the menu. The screen's mode is the entry plus 1, so these
// rows run as modes 1, 2, 4 and 5.
constexpr stcSubModeRow kSubModes[] = {
    {0, 8663, 2002561, 2002566, 99, gSurvivalStartMode0},
    {1, 8664, 2002562, 2002567, 99, gSurvivalStartMode1},
    {3, 8665, 2002563, 2002568, 589, gSurvivalStartMode3},
    {4, 8666, 2002564, 2002569, 589, gSurvivalStartMode4},
};

const stcSubModeRow* SubModeOf(int32_t entry) {
    for (const stcSubModeRow& row : kSubModes) {
        if (row.entry == entry) return &row;
    }
    return nullptr;
}

// The game work's bytes of the counter words and the recorded battle:
// two u16 words, a 64-byte name, an int32 key.
constexpr size_t kCounterWordsAt = 20480;
constexpr size_t kRecordedNameAt = kCounterWordsAt + 4;
// 20480 + 4 + 64 = 20548, a multiple of 4, as the int32 access to the key needs.
constexpr size_t kRecordedKeyAt = kRecordedNameAt + 64;

// While this holds, ModeStep and ItemUpdate take no input, so nothing is chosen behind a script, a
// popup or a talk.
bool Blocked() { return script.mIsAnyScriptRunning() || PopupShown() || script.mIsTalkActive(); }

// MenuUpdate and MenuDraw both take the width from here, which keeps the hover area on the drawn
// window; the right edge stays at 912.
int32_t MenuWidth() {
    switch (Language()) {
        case 3: return 212;
        case 4:
        case 5: return 140;
        default: return 356;
    }
}

const char* EntryText(int32_t entry) {
    if (entry == kClosedEntry) return Text(10209);
    if (entry == kTalkEntry) return Text(10415);
    return gSurvivalModeName(entry);
}

// Clamped because the result indexes the game work's crews directly.
int32_t CrewIndex(const stcSurvivalEntryState* s) { return std::clamp(s->mCrewTop + s->mCrewCursor, 0, 2); }
int32_t ActiveList(const stcSurvivalEntryState* s) { return s->mActiveList == 1 ? 1 : 0; }
// The position in the whole list, not in the visible rows: top 5 with cursor 2 gives 7. Item
// lookup and removal both use it.
int32_t ChosenEntry(const stcSurvivalEntryState* s) {
    const int32_t l = ActiveList(s);
    return s->mListTop[l] + s->mListCursor[l];
}

// The lists as the gate's list pair takes them, and back.
stcSubscreenMenuState Pair(const stcSurvivalEntryState* s) {
    // The shared list routines work on this copy. A caller that lets them change it must hand it
    // to FromPair, or the cursor moves and the sort request are lost.
    stcSubscreenMenuState pair{};
    for (int32_t l = 0; l < 2; ++l) {
        pair.cursor[l] = s->mListCursor[l];
        pair.top[l] = s->mListTop[l];
    }
    pair.listIndex = s->mActiveList;
    pair.sortRequest = s->mSortPending;
    return pair;
}
void FromPair(stcSurvivalEntryState* s, const stcSubscreenMenuState& pair) {
    for (int32_t l = 0; l < 2; ++l) {
        s->mListCursor[l] = pair.cursor[l];
        s->mListTop[l] = pair.top[l];
    }
    s->mActiveList = pair.listIndex;
    s->mSortPending = pair.sortRequest;
}
stcItemWork* ChosenItem(const stcSurvivalEntryState* s) { return gGateListItem(ActiveList(s), ChosenEntry(s)); }

// A character without hp never counts. With flag 3312 clear any standing character does; with it
// set, gTestCharaEither must accept the character too.
bool Eligible(const stcCharaRecord& r) {
    if (r.hp <= 0) return false;
    return gCheckGameFlag(3312) == 0 || gTestCharaEither(&r, false);
}

void NoOneStandsPopup() {
    Popup(kPopupY, 120, g_UiColorRed, 20313, 20311);
    gPlaySe(4);
}

// ---------------------------------------------------------------- menu

void DecideEntry(stcSurvivalEntryState* s, int32_t entry) {
    Consume();
    const int32_t count = std::min<int32_t>(g_GameWork.rosterCount, kRosterCapacity);
    int32_t eligible = 0;
    // Every decision in the menu, even on the closed entry, first clears the roster marks.
    // gMarkCrewParticipants sets them again once a crew is chosen.
    for (int32_t i = 0; i < count; ++i) {
        g_GameWork.roster[i].facilityValue = 0;
        if (Eligible(g_GameWork.roster[i])) ++eligible;
    }
    if (entry == kClosedEntry) {
        gPlaySe(4);
        return;
    }
    if (entry == kTalkEntry) {
        gPlaySe(1);
        s->mMode = kSurvivalEntryTalk;
        script.mStartTalk(gCheckGameFlag(3221) != 0 ? 3141001 : 3140001, 0, 0, nullptr);
        return;
    }
    const stcSubModeRow* row = SubModeOf(entry);
    if (row == nullptr) return;
    if (eligible == 0) {
        NoOneStandsPopup();
        return;
    }
    gPlaySe(1);
    s->mConfirmShown = 0;
    s->mStep = kSurvivalEntryItemStep;
    // StartRun takes the 1 off again to find the row of the sub-mode.
    s->mMode = entry + 1;
    // The flag is set as the talk starts, so the introduction plays on the first visit only. The
    // item step is already set and waits until the talk is over.
    if (gCheckGameFlag(row->firstVisitFlag) == 0) {
        gSetGameFlag(row->firstVisitFlag);
        script.mStartTalk(gCheckGameFlag(3221) != 0 ? row->talkFlag3221 : row->talk, 0, 0, nullptr);
    }
}

void MenuUpdate(stcSurvivalEntryState* s) {
    if (PopupShown()) return;
    int32_t& c = s->mMenuCursor;
    c = std::clamp(c, 0, kRows - 1);
    WrapCursor(&c, kRows);
    const int32_t w = MenuWidth();
    // The hover rows start where MenuDraw puts its first text: the window top is 437 - (6 * kRow +
    // 12), and 6 more gives 431 - 6 * kRow. Move both together.
    const bool clicked = HoverRows(&c, 912 - w, 912, 431 - kRow * kRows, kRows);
    const bool decide = Pressed(g_DecideButton) || clicked;
    // Tested before the decision, so cancel wins when both arrive in one frame.
    if (Pressed(g_CancelButton) || Mouse(kRightPress)) {
        Consume();
        gPlaySe(3);
        s->mMode = kSurvivalEntryLeft;
        return;
    }
    if (decide) DecideEntry(s, kMenuEntries[c]);
}

void MenuDraw(const stcSurvivalEntryState* s) {
    DrawFacilityCaption(14, 35, 20);
    const int32_t w = MenuWidth();
    const int32_t h = kRow * kRows + 12;
    const int32_t top = 437 - h;
    DrawWindow(912 - w, top, 35, w, h);
    for (int32_t k = 0; k < kRows; ++k) {
        const int32_t entry = kMenuEntries[k];
        DrawTextAt(912 - w + 10, top + 6 + kRow * k, 20, entry == kClosedEntry ? g_UiColorShade : g_UiColorBase,
                   EntryText(entry));
    }
    const int32_t c = std::clamp(s->mMenuCursor, 0, kRows - 1);
    gDrawCursorArrow(912 - w + 10, top + 6 + kRow * c, 10, 1);
    const int32_t entry = kMenuEntries[c];
    char line[128];
    if (entry == kClosedEntry) {
        DrawHelpBar(Text(40140), 0);
    } else if (entry == kTalkEntry) {
        DrawHelpBar(Text(40138), 0);
    } else {
        gFormatMessageV(line, sizeof line, Text(60110), gSurvivalModeName(entry));
        DrawHelpBar(line, 0);
    }
}

// ---------------------------------------------------------------- items

// 1 chosen, -1 cancelled, 0 otherwise.
int32_t ItemUpdate(stcSurvivalEntryState* s) {
    if (Blocked()) return 0;
    stcSubscreenMenuState pair = Pair(s);
    // A pending sort takes a frame of its own: the lists are reordered and no input is read, so a
    // press cannot land on an item that has just moved.
    if (pair.sortRequest != 0) {
        RunPendingSort(&pair);
        FromPair(s, pair);
        return 0;
    }
    const stcPairInput in = UpdateListPair(&pair, 310);
    FromPair(s, pair);
    if (in.mCancel) {
        gPlaySe(3);
        return -1;
    }
    if (!in.mDecide) return 0;
    const stcItemWork* item = ChosenItem(s);
    // Level 298 is still accepted and 299 is refused, as is an empty place in the list.
    if (item != nullptr && item->itemId != 0 && item->level < 299) {
        gPlaySe(1);
        return 1;
    }
    gPlaySe(4);
    return 0;
}

// Mirrors the level test in ItemUpdate for the list drawing; a changed limit has to change in
// both.
bool HighLevel(const stcItemWork& item) { return item.level >= 299; }

void ItemDraw(const stcSurvivalEntryState* s) {
    DrawListWindows(310, s->mListTop, HighLevel, 20, 20);
    const int32_t l = ActiveList(s);
    DrawListCursor(310, l, s->mListTop[l], s->mListCursor[l], false);
    DrawItemPages(ChosenItem(s), 20);
    const stcSubscreenMenuState pair = Pair(s);
    DrawPairHelpWindow(&pair);
    DrawHelpBar(Text(40179), 0);
}

// ---------------------------------------------------------------- the run

// What a run start changes besides the gate's run values: roster marks,
// the survival flags, the mode record, the terrain switches, the ship's
// part slot and the recorded battle.
constexpr int32_t kSurvivalFlags[] = {3433, 3434, 3435, 3440};

// The snapshot behind a refused start. A further global that StartSurvivalDungeon writes, and that
// nothing else restores, needs a line in both methods.
struct stcSurvivalSaved {
    std::array<int16_t, kRosterCapacity> mMarks{};
    int32_t mFlags[std::size(kSurvivalFlags)] = {};
    stcSurvivalWork mMode;
    int32_t mOverlay = 0;
    uint8_t mDisplayByte = 0;
    int16_t mPirateKinds[2] = {};
    char mRecordedName[64] = {};
    int32_t mRecordedKey = 0;
    int8_t mEntryCell[2] = {};

    void mTake() {
        for (int32_t i = 0; i < kRosterCapacity; ++i) mMarks[i] = g_GameWork.roster[i].facilityValue;
        for (size_t i = 0; i < std::size(kSurvivalFlags); ++i) mFlags[i] = gCheckGameFlag(kSurvivalFlags[i]);
        mMode = g_SurvivalWork;
        mOverlay = g_HexMap.m_reachSwitch;
        mDisplayByte = g_HexMapDisplayByte;
        std::memcpy(mPirateKinds, g_RandomFloorInfo.mFloorPirateIds, sizeof mPirateKinds);
        std::memcpy(mRecordedName, gBattleRecordedName(), sizeof mRecordedName);
        mRecordedKey = *gBattleRecordedKey();
        mEntryCell[0] = gShipEntryCellX();
        mEntryCell[1] = gShipEntryCellZ();
    }
    void mPutBack() const {
        for (int32_t i = 0; i < kRosterCapacity; ++i) g_GameWork.roster[i].facilityValue = mMarks[i];
        for (size_t i = 0; i < std::size(kSurvivalFlags); ++i) {
            // Flags go back in both directions: one that was clear has to be cleared, since the
            // start may have set it.
            if (mFlags[i] != 0)
                gSetGameFlag(kSurvivalFlags[i]);
            else
                gClearGameFlag(kSurvivalFlags[i]);
        }
        g_SurvivalWork = mMode;
        g_HexMap.m_reachSwitch = mOverlay;
        g_HexMapDisplayByte = mDisplayByte;
        std::memcpy(g_RandomFloorInfo.mFloorPirateIds, mPirateKinds, sizeof mPirateKinds);
        std::memcpy(gBattleRecordedName(), mRecordedName, sizeof mRecordedName);
        *gBattleRecordedKey() = mRecordedKey;
        // Bytes 45 and 46 are the ones StartSurvivalDungeon overwrites with the crew's start
        // column and row.
        g_GameWork.reserveA[45] = static_cast<uint8_t>(mEntryCell[0]);
        g_GameWork.reserveA[46] = static_cast<uint8_t>(mEntryCell[1]);
    }
};

// Sets the globals for a run with the given crew, an index from 0 to 2. It fills
// g_BattlePirateCrew, which StartRun then passes to the mode's begin function, so it has to run
// before that call.
void StartSurvivalDungeon(int32_t crew) {
    g_HexMap.m_reachSwitch = 1;
    g_HexMapDisplayByte = 1;
    gResetPirateShipParts();
    g_BattlePirateCrew = g_GameWork.pirates[crew];
    g_RandomFloorInfo.mFloorPirateIds[0] = kOwnCrewKind;
    g_PirateShip.mSetSideShipId(0, 100);
    const clsPirate& c = g_GameWork.pirates[crew];
    g_GameWork.reserveA[45] = static_cast<uint8_t>(c.mStartColumn);
    g_GameWork.reserveA[46] = static_cast<uint8_t>(c.mStartRow);
    // The tallies are read, changed and stored as a whole, so that fields not named here keep
    // their values.
    stcDungeonRunTallies tallies = gGetDungeonRunTallies();
    tallies.mCount = tallies.mTotal = tallies.mFloorsLeft = tallies.mFloorsLeftValue = 0;
    tallies.mCounter = tallies.mResultShown = 0;
    gSetDungeonRunTallies(tallies);
    for (int32_t i = 0; i < 3; ++i) g_SpecialEnemyCounts[i] = 0;
    gExitCounters().floorCountdown = 0;
    g_GameWork.g_MapType = 3;
    gSetGameFlag(3431);
    gClearGameFlag(3432);
    // Comes before the flag writes below and before the mode's begin function; placed after them
    // it would act on the new run.
    gSurvivalEnd();
    gSetGameFlag(3433);
    gClearGameFlag(3434);
    gClearGameFlag(3435);
    gSetGameFlag(3440);
    std::memset(gBattleRecordedName(), 0, 64);
    *gBattleRecordedKey() = -1;
    gSetDirectionInputMode(1);
}

// Turns the confirmed choice into a run. The checks come first, then the snapshot, then the
// writes, and the script start last, because its answer decides whether the writes stay.
void StartRun(stcSurvivalEntryState* s) {
    Consume();
    // A refusal here leaves the confirmation open and has changed nothing of the run yet.
    if (!PartyCanDeploy(120, kPopupY)) return;
    const int32_t l = ActiveList(s);
    const int32_t entry = ChosenEntry(s);
    const stcItemWork* chosen = gGateListItem(l, entry);
    const stcSubModeRow* row = SubModeOf(s->mMode - 1);
    if (chosen == nullptr || chosen->itemId == 0 || row == nullptr) {
        gPlaySe(4);
        return;
    }
    const int32_t crew = CrewIndex(s);
    clsRunStart start(l, entry);
    const std::unique_ptr<stcSurvivalSaved> saved = std::make_unique<stcSurvivalSaved>();
    // Has to precede StartSurvivalDungeon, or mPutBack would restore the new run's values instead
    // of the old ones.
    saved->mTake();
    stcItemWork built;
    built.mClear();
    built.mCreate(gSurvivalEntryItemId(s->mMode, crew), 0, 0);
    built.rarity = static_cast<uint8_t>(gRand(8));
    built.rankOverride = 1;
    built.word204 = static_cast<uint16_t>(row->floorLimit);
    g_GameWork.g_ItemWorldItem = built;
    gSetItemLastFloor(&g_GameWork.g_ItemWorldItem, 90);
    g_GameWork.randomFloorLevel = 90;
    gSetBattleCrewNumber(static_cast<uint8_t>(crew));
    StartSurvivalDungeon(crew);
    row->begin(&g_BattlePirateCrew);
    // The item is copied while its place in the list still holds it; after gRemoveItem the pointer
    // may no longer lead to the same item.
    const stcItemWork kept = *chosen;
    gSurvivalSetReward(&kept);
    gRemoveItem(l, entry);
    // On refusal mStarted stays 0 and the confirmation stays up, so the player can decide again or
    // cancel.
    if (!start.mStartScript()) {
        saved->mPutBack();
        gPlaySe(4);
        return;
    }
    gPlaySe(1);
    gSetBgmVolume(0, 30, 0);
    // From here CrewStep returns at once, so another press cannot start a second run while the
    // script takes over.
    s->mStarted = 1;
}

// Measured on the label of crew 1 and used for all three rows. A width of 100 makes the window run
// from x 48 to 172, and the hover area in CrewStep ends at the same 72 + 100.
int32_t CrewLabelWidth() {
    char label[64];
    gFormatMessageV(label, sizeof label, Text(60298), 1);
    return gGetTextWidth(label, 1.0f);
}

int32_t ConfirmWidth() { return gGetTextWidth(Text(10017), 1.0f); }

void CrewStep(stcSurvivalEntryState* s) {
    if (s->mStarted != 0) return;
    if (s->mConfirmShown == 0) {
        stcListCursor out{};
        // The cursor goes in the low 32 bits and the top in the high 32. The cast to uint32_t
        // keeps a negative cursor from spreading its sign into the top's half.
        const uint64_t packed =
            static_cast<uint32_t>(s->mCrewCursor) | (static_cast<uint64_t>(static_cast<uint32_t>(s->mCrewTop)) << 32);
        gUpdateListCursorPacked(&out, packed, 3, 3, 0);
        s->mCrewCursor = out.mRow;
        s->mCrewTop = out.mTop;
    }
    bool decide = Pressed(g_DecideButton);
    bool cancel = Pressed(g_CancelButton) || Mouse(kRightPress);
    // The mouse counts only when it moved or was pressed, so a pointer at rest does not pull the
    // cursor away from the buttons.
    if (MouseMoved() || Mouse(kLeftPress)) {
        if (s->mConfirmShown == 0) {
            // HoverRows stands first in the expression because it also moves the cursor; after the
            // || it would be skipped whenever the button was already down.
            decide = HoverRows(&s->mCrewCursor, 48, 72 + CrewLabelWidth(), 117, 3) || decide;
        } else {
            const int32_t c = ConfirmWidth();
            const int32_t x0 = (936 - c) / 2;
            // The two click areas cover the answer lines that CrewDraw puts at y 162 and 190. A
            // text width of 200 gives x from 368 to 592, centred on 480.
            decide = decide || ClickIn(x0, 162, x0 + c + 24, 190);
            cancel = cancel || ClickIn(x0, 190, x0 + c + 24, 218);
        }
    }
    if (cancel) {
        Consume();
        gPlaySe(3);
        // Cancel goes back one stage at a time: first it closes the confirmation, and the next
        // press returns to the items.
        if (s->mConfirmShown != 0)
            s->mConfirmShown = 0;
        else
            s->mStep = kSurvivalEntryItemStep;
        return;
    }
    if (!decide) return;
    if (s->mConfirmShown != 0) {
        StartRun(s);
        return;
    }
    Consume();
    const int32_t crew = CrewIndex(s);
    gSetBattleCrewNumber(static_cast<uint8_t>(crew));
    int32_t text = 0;
    if (!gSurvivalCrewUsable(g_GameWork.pirates[crew], &text)) {
        gPlaySe(4);
        Popup(kPopupY, 90, g_UiColorRed, text, 0);
        return;
    }
    // Marked before the confirmation opens, so the marks are in place when StartRun checks the
    // party and are part of the snapshot it takes.
    gMarkCrewParticipants(g_GameWork.pirates[crew]);
    gPlaySe(1);
    s->mConfirmShown = 1;
}

void CrewDraw(const stcSurvivalEntryState* s) {
    const int32_t w = CrewLabelWidth();
    DrawWindow(48, 111, 19, w + 24, 96);
    char label[64];
    for (int32_t k = 0; k < 3; ++k) {
        gFormatMessageV(label, sizeof label, Text(60298), k + 1);
        const bool usable = gSurvivalCrewUsable(g_GameWork.pirates[k], nullptr);
        DrawTextAt(58, 117 + kRow * k, 18, usable ? g_UiColorBase : g_UiColorShade, label);
    }
    gDrawCursorArrow(58, 117 + kRow * std::clamp(s->mCrewCursor, 0, 2), 10, 1);
    DrawHelpBar(Text(40237), 0);
    if (s->mConfirmShown == 0) return;
    const int32_t c = ConfirmWidth();
    const int32_t left = (936 - c) / 2;
    DrawWindow(left, 128, 6, c + 24, 96);
    DrawTextAt(left + 10, 134, 5, g_UiColorBase, Text(10017));
    const int32_t m = std::max(gGetTextWidth(Text(10203), 1.0f), gGetTextWidth(Text(10204), 1.0f));
    // Both answers share one left edge, placed so that the wider one is centred in the window:
    // left 368, c 200 and m 40 give 368 + 112 - 20 = 460.
    const int32_t ax = left + (c + 24) / 2 - m / 2;
    DrawTextAt(ax, 162, 5, g_UiColorBase, Text(10203));
    DrawTextAt(ax, 190, 5, g_UiColorBase, Text(10204));
}

// Under ZANT_TRACE_SCRIPTS each new mode, step and confirmation state of the
// screen as a task shows once ("survival mode: 1", "survival step: 3",
// "survival confirm: 1"), so that a run can be followed from outside.
void TraceSurvivalEntry(const stcSurvivalEntryState* s) {
    static int32_t mode = -1, step = -1, confirm = -1;
    // The assignment inside the argument remembers the value just reported. Starting from -1 makes
    // the first frame report as well.
    if (s->mMode != mode) gTraceScriptStart("survival mode", mode = s->mMode);
    if (s->mStep != step) gTraceScriptStart("survival step", step = s->mStep);
    if (s->mConfirmShown != confirm) gTraceScriptStart("survival confirm", confirm = s->mConfirmShown);
}

void ModeStep(stcSurvivalEntryState* s) {
    if (Blocked()) return;
    if (s->mStep == kSurvivalEntryItemStep) {
        // An accepted item leads to the crew step, a cancel back to the menu; 0 keeps the step for
        // the next frame.
        const int32_t r = ItemUpdate(s);
        if (r == 1) s->mStep = kSurvivalEntryCrewStep;
        if (r == -1) s->mMode = kSurvivalEntryMenu;
    } else if (s->mStep == kSurvivalEntryCrewStep) {
        CrewStep(s);
    }
}

}  // namespace

void (*g_ResetPirateShipPartsHook)() = nullptr;
// Without an installed hook the reset does nothing.
void gResetPirateShipParts() {
    if (g_ResetPirateShipPartsHook != nullptr) g_ResetPirateShipPartsHook();
}

// These three return pointers into the game work itself, so a write through them changes its
// reserve bytes directly.
uint16_t* gBattleCounterWords() { return reinterpret_cast<uint16_t*>(g_GameWork.reserveA + kCounterWordsAt); }
char* gBattleRecordedName() { return reinterpret_cast<char*>(g_GameWork.reserveA + kRecordedNameAt); }
int32_t* gBattleRecordedKey() { return reinterpret_cast<int32_t*>(g_GameWork.reserveA + kRecordedKeyAt); }
// Only the offsets are checked; reserveA itself must also start at a multiple of 4.
static_assert(kRecordedKeyAt % 4 == 0 && kCounterWordsAt % 4 == 0);

uint16_t gSurvivalEntryItemId(int32_t mode, int32_t crew) {
    // Only mode 1 has an item per crew: crew 2 gives 6003, while the other modes give 6001 for any
    // crew.
    return static_cast<uint16_t>(mode == 1 ? 6001 + std::clamp(crew, 0, 2) : 6001);
}

// One standing member is enough. The text is written only when the answer is false, and callers
// that need just the answer may pass null.
bool gSurvivalCrewUsable(const clsPirate& crew, int32_t* text) {
    if (crew.mKind != kOwnCrewKind) {
        if (text != nullptr) *text = 20231;
        return false;
    }
    for (const stcCharaRecord& member : crew.mMembers) {
        if (!member.mIsInUse()) continue;
        // The roster record found by the character number decides; the hp in the crew's own member
        // record is not read.
        const int32_t r = g_GameWork.mFindRosterIndexById(member.charaNumber);
        if (r >= 0 && r < kRosterCapacity && g_GameWork.roster[r].hp > 0) return true;
    }
    if (text != nullptr) *text = 20312;
    return false;
}

void gMarkCrewParticipants(const clsPirate& crew) {
    // All marks are cleared first, so changing to another crew leaves none from the crew chosen
    // before.
    for (stcCharaRecord& r : g_GameWork.roster) r.facilityValue = 0;
    for (const stcCharaRecord& member : crew.mMembers) {
        if (!member.mIsInUse()) continue;
        const int32_t r = g_GameWork.mFindRosterIndexById(member.charaNumber);
        if (r >= 0 && r < kRosterCapacity && g_GameWork.roster[r].hp > 0) g_GameWork.roster[r].facilityValue = 1;
    }
}

stcSurvivalEntryState* gSurvivalEntryGetState() {
    static stcSurvivalEntryState* state = [] {
        static stcSurvivalEntryState s{};
        // Runs on the first call only, so that call also sets the direction input mode and zeroes
        // the counter words. Later entries need an explicit reset.
        gSurvivalEntryReset(&s);
        return &s;
    }();
    return state;
}

void gSurvivalEntryReset(stcSurvivalEntryState* s) {
    *s = stcSurvivalEntryState{};
    gSetDirectionInputMode(2);
    uint16_t* words = gBattleCounterWords();
    words[0] = words[1] = 0;
}

// Answers -1 only when the screen was already left as the frame began. The frame that takes the
// cancel still draws the menu and answers 0.
int32_t gSurvivalEntryFrame(stcSurvivalEntryState* s) {
    gBgDrawFullScreenTexture(1, kWhite);
    switch (s->mMode) {
        case kSurvivalEntryMenu:
            MenuUpdate(s);
            MenuDraw(s);
            return 0;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: ModeStep(s); break;
        case kSurvivalEntryTalk:
            if (!script.mIsTalkActive()) s->mMode = kSurvivalEntryMenu;
            return 0;
        case kSurvivalEntryLeft: return -1;
        default: return 0;
    }
    // Tested again after ModeStep, which may just have returned to the menu; otherwise the item
    // lists would be drawn for one more frame.
    if (script.mIsTalkActive() || s->mMode == kSurvivalEntryMenu) return 0;
    if (s->mStep == kSurvivalEntryCrewStep) DrawFacilityCaption(14, 35, 20);
    if (s->mStep == kSurvivalEntryItemStep) ItemDraw(s);
    if (s->mStep == kSurvivalEntryCrewStep) CrewDraw(s);
    return 0;
}

void gRosterSelectTask(int32_t) {
    // As a facility of the base the screen is left as the facilities are:
    // the frame that cancels the menu starts event script 10, which decides
    // where the game goes; the task stays until it does (the ship editor
    // leaves on the -1 itself).
    stcSurvivalEntryState* s = gSurvivalEntryGetState();
    const int32_t before = s->mMode;
    gSurvivalEntryFrame(s);
    // The mode stays at left afterwards, so only the change to it starts the script; without the
    // earlier value it would start again every frame.
    if (before != kSurvivalEntryLeft && s->mMode == kSurvivalEntryLeft) gStartScript(kSurvivalLeaveScript, nullptr);
    TraceSurvivalEntry(s);
}
