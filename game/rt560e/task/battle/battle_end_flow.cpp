/*
 * Runs the end phases of a battle. Each handler is called again frame after frame, draws its
 * window afresh, reads the input and stays in its phase until it sets another one. The questions
 * share one input helper, which moves a cursor kept between frames and reports an answer; the
 * handler then reads the cursor to learn which row was meant. The choices travel on to later
 * phases through game flags, g_RewardMode and g_CaptureBonus. The squad steps at the end form a
 * chain of their own, from the growth screen to the script that takes over.
 */
#include "game/rt560e/task/battle/battle_end_flow.h"

#include <cstring>

#include "core/assert.h"
#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/battle_results.h"
#include "game/rt560e/game/battle/field/bonus_gauge.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/gamefuncs/squad.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/game/savedata/version110.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/entry/assembly_entry.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/battle_notices.h"
#include "game/rt560e/task/battle/end_standins.h"
#include "game/rt560e/task/battle/squad_growth.h"
#include "game/rt560e/task/battle/floor_events.h"
#include "game/rt560e/task/battle/floor_map_draw.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/task/battle/pirate_arrival.h"
#include "game/rt560e/task/entry/menu_entry.h"

stcEndFlowState g_EndFlow = {};
// Starts on row 1, so a decide press with no movement leaves flag 2200 unset.
int16_t g_EndTalkCursor = 1;
int32_t g_RewardMode = 0;
// Written by RaiseCaptureBonus; a battle whose capture count it has no case for leaves the earlier
// value standing.
int32_t g_CaptureBonus = 0;

namespace {

constexpr int32_t kDecideSound = 1;
constexpr int32_t kCursorSound = 2;
constexpr int32_t kCancelSound = 3;
constexpr uint32_t kMouseLeft = 1;
constexpr uint32_t kMouseRight = 1024;
constexpr int32_t kDirUp = 3, kDirDown = 1, kDirLeft = 21, kDirRight = 22;
constexpr int32_t kZoomButton = 6;
// Height of a row's pointer area. The answer rows are also placed 28 apart, so their areas meet
// without a gap or an overlap; change the two together.
constexpr int32_t kRowHeight = 28;
constexpr uint32_t kWindowDepth = 17;
constexpr uint32_t kTextDepth = 15;
constexpr int32_t kLayer = 7;
constexpr int32_t kTalkKey = 0;
constexpr int32_t kTalkKind = 2;
// Script 13 is also the one battle_exit.cpp starts to go on to the next random floor.
constexpr int32_t kLeaveScript = 13;
constexpr int32_t kItemLeaveScript = 16;
constexpr int32_t kSquadLostFrames = 120;
constexpr uint32_t kSquadStageText = 60050, kSquadNextStageText = 60049;
constexpr int32_t kSquadStageMessageY = 164, kSquadStageMessageFrames = 240;
constexpr int32_t kSquadScript = 551;
constexpr int32_t kDungeonListScript = 14;
constexpr int32_t kSquadTalkMap = 9405;

bool Flag(int32_t n) { return gCheckGameFlag(n) != 0; }
// State 2 counts as a new press. A test for any non-zero state would let a held direction button
// flip the cursor on each frame.
bool NewPress(int32_t b) { return gIsButtonPressed(b, 0) == 2; }
bool Mouse(uint32_t mask) { return gCursorServices().mMouseButtons(mask); }
uint32_t Language() { return gGetLanguageInfo() != nullptr ? gGetLanguageInfo()->mTextLanguage : 0; }

// Counts the effect popups alone, despite the name; message windows and character popups hold a
// phase back only where AnyPopup is used.
int32_t MessagePopups() { return gBattleTaskHooks().mEffectPopupCount(); }
bool AnyPopup() {
    const stcBattleTaskHooks& hooks = gBattleTaskHooks();
    return hooks.mEffectPopupCount() != 0 || hooks.mMessageWindowCount() != 0 || hooks.mCharaPopupCount() != 0;
}
// Decide or cancel newly pressed, or the left or right mouse button.
bool AnyButton() {
    return NewPress(g_DecideButton) || NewPress(g_CancelButton) || Mouse(kMouseLeft) || Mouse(kMouseRight);
}

void DrawText(int32_t x, int32_t y, uint32_t id) {
    gDrawText(x, y, kTextDepth, g_UiColorBase, gGetTextOrEmpty(id), kLayer, 0);
}
void DrawString(int32_t x, int32_t y, const char* text) { gDrawText(x, y, kTextDepth, g_UiColorBase, text, kLayer, 0); }

// A yes/no window's two rows and its input.
struct YesNoWindow {
    // Screen rectangle of the window and the top edge of each answer row. The row tops must equal
    // the y values given to the text calls, or the pointer and the arrow miss the words.
    int32_t mX, mWidth;
    int32_t mRowY[2];
};
// kDecide does not say which row was chosen; the caller reads that from the cursor.
enum class Answer { kNone, kCancel, kDecide };

// One frame of the shared input: the direction buttons toggle, the pointer
// picks the row under it (a left click on a row decides), cancel plays
// sound 3. The caller plays the decide sound.
Answer YesNoInput(const YesNoWindow& window, int32_t& cursor, bool fourWays, int32_t pointerSound) {
    // With two rows, up and down do the same thing, and two directions pressed in one frame still
    // toggle just once.
    const bool toggle = NewPress(kDirUp) || NewPress(kDirDown) || (fourWays && (NewPress(kDirLeft) || NewPress(kDirRight)));
    if (toggle) {
        cursor = cursor == 0 ? 1 : 0;
        gPlaySe(kCursorSound);
    }
    bool clicked = false;
    const bool left = Mouse(kMouseLeft);
    // The pointer is looked at on frames where it moved or clicked. A mouse left lying on one row
    // would otherwise undo each toggle made with the buttons.
    if (gCursorServices().mMouseMoved() || left) {
        int32_t mx = 0, my = 0;
        gCursorServices().mMousePosition(&mx, &my);
        for (int32_t r = 0; r < 2; ++r) {
            const int32_t top = window.mRowY[r];
            // The bottom and right edges are exclusive: with row tops 210 and 238, y 237 belongs
            // to row 0 and y 238 to row 1.
            if (mx < window.mX || mx >= window.mX + window.mWidth || my < top || my >= top + kRowHeight) continue;
            // Compared before the cursor is overwritten, so the sound is played on a change of row
            // and not for each movement within it.
            if (r != cursor) gPlaySe(pointerSound);
            cursor = r;
            // Set inside a row only, so a left click beside the rows decides nothing.
            clicked = left;
            break;
        }
    }
    // Tested ahead of decide: when both arrive in one frame, cancel wins.
    if (NewPress(g_CancelButton) || Mouse(kMouseRight)) {
        gDisableInputThisFrame();
        gPlaySe(kCancelSound);
        return Answer::kCancel;
    }
    if (NewPress(g_DecideButton) || clicked) {
        gDisableInputThisFrame();
        return Answer::kDecide;
    }
    return Answer::kNone;
}

void DrawArrow(const YesNoWindow& window, int32_t cursor) {
    gDrawCursorArrow(window.mX + 58, window.mRowY[cursor == 0 ? 0 : 1], kTextDepth, 1);
}

// Starts the talk with key 0 and kind 2 for the current map, the same one battle_exit.cpp looks
// for before it sends the battle to the question phase.
void StartAfterBattleTalk() {
    script.mStartTalk(kTalkKey, g_GameWork.currentMap.mapId, kTalkKind, nullptr);
    gSetBattlePhaseClear(BATTLE_PHASE_END_1002);
}

// Captured special units of the battle give the floor's capture bonus.
void RaiseCaptureBonus(bool upToThree) {
    // One capture gives 2, two give 3, and three give 5 if the caller allows it. Other counts,
    // zero included, change nothing.
    switch (g_GameWork.capturedSpecialUnits) {
    case 1: g_CaptureBonus = 2; break;
    case 2: g_CaptureBonus = 3; break;
    case 3:
        if (upToThree) g_CaptureBonus = 5;
        break;
    default: break;
    }
}

// Shared body of phases 1030 and 1400, which differ in the phase that follows. The reset waits
// until the effect popups are gone, so it runs once, in the frame that leaves the phase.
void NameReset(int32_t next) {
    if (MessagePopups() != 0) return;
    gEndNameEntryReset();
    gSetBattlePhaseClear(next);
}

}  // namespace

void gCopyEndQuestion(char (&out)[kEndQuestionCapacity], const char* text) {
    gCopyText(out, sizeof out, text, kEndQuestionCapacity - 2);
}

// Floors count from 0, so 29 is the thirtieth floor. gEndRoutePhase uses this to leave out the
// route choice where no floor follows.
int32_t gLastFloorOfKind(int32_t kind) {
    switch (kind) {
    case 0: return 29;
    case 1: return 59;
    case 2: return 99;
    default:
        Zant::Core::ReportAssertion("floor row last-floor kind outside 0..2, taken as 2", __FILE__, __LINE__);
        return 99;
    }
}

void gEndTalkChoicePhase() {
    const uint32_t lang = Language();
    // Column count of the window by text language. Language 0 takes 7: width 188 and x 386, which
    // centres the window on a 960 wide screen, since 386 + 188 + 386 is 960. Languages 4 and 5
    // take 6, the others 10.
    const int32_t n = lang == 0 ? 7 : (lang == 4 || lang == 5 ? 6 : 10);
    const int32_t width = 24 * n + 20;
    const int32_t x = (940 - 24 * n) / 2;
    gDrawWindowFrame(x, 148, kWindowDepth, width, 124, kLayer);
    DrawText(x + 10, 154, 10291);
    DrawText(x + 10, 182, 10017);
    DrawText(x + 58, 210, 10003);
    DrawText(x + 58, 238, 10004);
    const YesNoWindow window{x, width, {210, 238}};
    // The stored cursor is 16 bits wide and the helper wants a 32-bit reference, hence the copy
    // out and back.
    int32_t cursor = g_EndTalkCursor;
    const Answer answer = YesNoInput(window, cursor, true, kCursorSound);
    g_EndTalkCursor = static_cast<int16_t>(cursor);
    DrawArrow(window, cursor);
    // Cancel, yes and no all go on to the talk; what differs is flag 2200, set for row 0 before
    // the talk starts.
    if (answer == Answer::kCancel) {
        StartAfterBattleTalk();
    } else if (answer == Answer::kDecide) {
        if (cursor == 0) {
            gPlaySe(kDecideSound);
            gSetGameFlag(2200);
        } else {
            gPlaySe(kCancelSound);
        }
        g_EndTalkCursor = 1;
        StartAfterBattleTalk();
    }
}

void gFloorResultPhase() {
    // While an effect popup is up, neither the windows are drawn nor the buttons read, so a press
    // meant for the popup cannot close the result.
    if (MessagePopups() != 0) return;
    gDrawFloorPrizes(138, 131);
    gDrawCapturedResidents(490, 131);
    if (!AnyButton()) return;
    gDisableInputThisFrame();
    gEffectAnimeStopAll();
    g_GameWork.g_ItemWorldItem.mRecalc();
    gClearGameFlag(3413);
    gSetBattlePhaseClear(BATTLE_PHASE_REWARD_DISPATCH);
    // Three captures count here, whereas gEndWaitRewardPhase passes false and leaves the bonus as
    // it was for three.
    RaiseCaptureBonus(true);
}

void gEndWaitRewardPhase() {
    if (MessagePopups() != 0) return;
    if (!AnyButton()) return;
    gDisableInputThisFrame();
    gEffectAnimeStopAll();
    gClearGameFlag(3413);
    gSetBattlePhaseClear(BATTLE_PHASE_REWARD_DISPATCH);
    RaiseCaptureBonus(false);
}

void gEndRoutePhase() {
    if (AnyPopup()) return;
    stcGameWork& gw = g_GameWork;
    // The order of the tests sets the priority: map type 4 goes back to the assembly whatever the
    // flags say, then flag 3430 leads to the rewards, and the floor test comes last.
    if (gw.g_MapType == 4) {
        gClearGameFlag(3312);
        gAssemblySetBattleOutcome(0);
        gSetAssemblySessionEntryMode(1);
        ChangeTask(TASK_ASSEMBLY_SESSION);
        g_HexMap.mUpdate();
        g_HexMap.mDraw(g_GameCamera.mGetYawWholeDegrees());
        return;
    }
    if (Flag(3430)) {
        g_BattleWork.endTimer = 0;
        gSetBattlePhaseClear(Flag(3434) ? BATTLE_PHASE_REWARD_START2 : BATTLE_PHASE_REWARD_START);
        return;
    }
    gEffectAnimeStopAll();
    const int32_t floor = gGetRandomFloorLevel();
    // Floors 4, 9, 14 and so on offer the route choice, because floor + 1 is divisible by 5. With
    // last-floor kind 0, floor 29 fits the rule too but is the last one and goes straight to the
    // exit phase.
    if (gw.g_MapType == 3 && !Flag(3433) && (floor + 1) % 5 == 0) {
        if (floor != gLastFloorOfKind(g_RandomFloorInfo.mLastFloorKind)) {
            gResetFloorMapWindow();
            gSetBattlePhaseClear(BATTLE_PHASE_END_NOTICE);
            return;
        }
    }
    gSetBattlePhaseClear(BATTLE_PHASE_EXIT);
}

void gFloorContinuePhase() {
    char question[kEndQuestionCapacity];
    gCopyEndQuestion(question, gGetText(50186));
    const uint32_t lang = Language();
    // Languages 0 and 2 size the window by the second answer: 58 pixels of indent before it and 30
    // after. The others size it by the question with 10 on each side.
    const int32_t width =
        lang == 0 || lang == 2 ? gGetTextWidth(gGetTextOrEmpty(10296), 1.0f) + 88 : gGetTextWidth(question, 1.0f) + 20;
    const int32_t x = (960 - width) / 2;
    gDrawWindowFrame(x, 176, kWindowDepth, width, 96, kLayer);
    DrawString(x + 10, 182, question);
    DrawText(x + 58, 210, 10295);
    DrawText(x + 58, 238, 10296);
    const YesNoWindow window{x, width, {210, 238}};
    int32_t cursor = g_EndFlow.mContinueCursor;
    const Answer answer = YesNoInput(window, cursor, true, kDecideSound);
    g_EndFlow.mContinueCursor = static_cast<int16_t>(cursor);
    DrawArrow(window, cursor);
    // Cancel acts like row 1 and starts script 13. Row 0 goes to the reward dispatch with
    // g_RewardMode 0.
    if (answer == Answer::kCancel) {
        gStartScript(kLeaveScript, nullptr);
        gSetBattlePhaseClear(BATTLE_PHASE_END_1002);
    } else if (answer == Answer::kDecide) {
        gPlaySe(kDecideSound);
        g_EndFlow.mContinueCursor = 0;
        if (cursor == 1) {
            gStartScript(kLeaveScript, nullptr);
            gSetBattlePhaseClear(BATTLE_PHASE_END_1002);
        } else {
            g_RewardMode = 0;
            gSetBattlePhaseClear(BATTLE_PHASE_REWARD_DISPATCH);
        }
    }
}

void gFloorRouteChoicePhase() {
    char question[kEndQuestionCapacity];
    gCopyEndQuestion(question, gGetText(50121));
    const uint32_t lang = Language();
    const int32_t width = gGetTextWidth(question, 1.0f) + (lang == 2 ? 30 : 20);
    const int32_t x = (960 - width) / 2;
    gDrawWindowFrame(x, 176, kWindowDepth, width, 96, kLayer);
    DrawString(x + 10, 182, question);
    DrawText(x + 58, 210, 10297);
    DrawText(x + 58, 238, 10298);
    const YesNoWindow window{x, width, {210, 238}};
    int32_t cursor = g_EndFlow.mRouteCursor;
    Answer answer = Answer::kNone;
    // While the floor map is zoomed the question takes no input and its arrow is drawn dimmed, so
    // a route can be chosen only after zooming out again.
    if (g_RandomFloorInfo.mMapWindow.mIsZoomed() != 0) {
        static const int32_t kStill[4] = {128, 128, 128, 64};
        gDrawCursorArrowColor(window.mX + 58, window.mRowY[cursor == 0 ? 0 : 1], kTextDepth, kStill, 0);
    } else {
        answer = YesNoInput(window, cursor, true, kCursorSound);
        g_EndFlow.mRouteCursor = static_cast<int16_t>(cursor);
        DrawArrow(window, cursor);
    }
    // Left edge of the clickable zoom label, which varies with the text language; the right edge
    // stays at 912.
    const int32_t x1 = lang == 0 ? 695 : (lang == 2 ? 719 : 748);
    bool zoom = NewPress(kZoomButton);
    if (!zoom && Mouse(kMouseLeft)) {
        int32_t mx = 0, my = 0;
        gCursorServices().mMousePosition(&mx, &my);
        zoom = mx >= x1 && mx < 912 && my >= 437 && my < 477;
    }
    if (zoom) {
        gDisableInputThisFrame();
        gPlaySe(kDecideSound);
        g_RandomFloorInfo.mMapWindow.mToggleZoom();
    }
    gDrawFloorMapWindow(&g_RandomFloorInfo.mMapWindow);
    // Cancel ends here as well: the helper plays its sound, but the phase stays until a route is
    // decided.
    if (answer != Answer::kDecide) return;
    gPlaySe(kDecideSound);
    g_EndFlow.mRouteCursor = 0;
    const int32_t floor = gGetRandomFloorLevel();
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    // The depth grows by one step per five floors, and row 0 adds one more. On floor 9, (9 + 1) /
    // 5 is 2, so row 0 adds 3 and row 1 adds 2. The sum is cut to 16 bits.
    if (cursor == 0) {
        g_FloorRouteByte = 2;
        item.floorDepth = static_cast<uint16_t>(item.floorDepth + (floor + 1) / 5 + 1);
    } else {
        g_FloorRouteByte = 1;
        item.floorDepth = static_cast<uint16_t>(item.floorDepth + (floor + 1) / 5);
    }
    gSetBattlePhaseClear(BATTLE_PHASE_EXIT);
}

void gEndNameEntryReset() {
    // The phase change is left to the caller, so other code can reset the name entry without
    // moving the battle on.
    g_EndFlow.mNameEntryStep = 0;
    g_BattleWork.endTimer = 0;
    g_EndFlow.mNameEntryMode = 2;
    gNameEntryClearText();
    gSetNameEntryMode(1);
    g_EndFlow.mNameEntryDone = 0;
}

void gEndNameResetPhase() { NameReset(BATTLE_PHASE_END_WAIT2); }
void gEndNameResetFollowUp() { gSetBattlePhaseClear(BATTLE_PHASE_RETURN_SELECT); }
void gLeaveNameResetPhase() { NameReset(BATTLE_PHASE_LEAVE_WAIT2); }
void gLeaveNameResetFollowUp() { gSetBattlePhaseClear(BATTLE_PHASE_FADE_OUT); }

void gEndScriptPhase() {
    if (MessagePopups() != 0) return;
    gEffectAnimeStopAllOff();
    gClearGameFlag(3312);
    // A non-zero skip value passes over the room choice, the stored view and the stage mark
    // together; the phase change below still happens.
    if (g_EndScriptSkip == 0) {
        // -1: no room could be chosen, and no end script starts.
        const int32_t number = gPickNextRoom(g_BattleWork.roomEventKind);
        // The walkable field comes back to this view: the current distance,
        // pitch 30 and yaw -45 degrees.
        g_GameWork.fieldState[0] = 30;
        g_GameWork.fieldState[1] = -45;
        g_GameWork.fieldState[2] = g_GameWork.g_CameraDistance;
        // Besides the -1 case, 0 starts nothing either. The test must precede the cast, which
        // would turn -1 into a huge script number.
        if (number > 0) gStartScript(static_cast<uint32_t>(number), nullptr);
        // Character floors mark their stage done (stage index 0..9).
        if (gCheckGameFlag(3432) != 0 && g_PendingLevelGain >= 0 && g_PendingLevelGain < 10)
            g_FloorEventState.mStageDone[g_PendingLevelGain] = 1;
    }
    gSetBattlePhaseClear(BATTLE_PHASE_END_1002);
}

void gLeaveFloorConfirmPhase() {
    char question[kEndQuestionCapacity];
    gCopyEndQuestion(question, gGetText(50186));
    const int32_t textWidth = gGetTextWidth(question, 1.0f);
    const int32_t width = textWidth + 20;
    // Equals (960 - width) / 2: a question 200 wide gives width 220 and x 370, which centres the
    // window.
    const int32_t x = (940 - textWidth) / 2;
    gDrawWindowFrame(x, 224, kWindowDepth, width, 96, kLayer);
    DrawString(x + 10, 230, question);
    const int32_t yesWidth = gGetTextWidth(gGetTextOrEmpty(10003), 1.0f);
    const int32_t noWidth = gGetTextWidth(gGetTextOrEmpty(10004), 1.0f);
    // Both answers share one left edge, placed so that the wider of them is centred. With width
    // 220 and answers 40 and 30 wide, that is x + 110 - 20.
    const int32_t answersX = x + width / 2 - (yesWidth > noWidth ? yesWidth : noWidth) / 2;
    DrawText(answersX, 258, 10003);
    DrawText(answersX, 286, 10004);
    const YesNoWindow window{x, width, {258, 286}};
    const Answer answer = YesNoInput(window, g_EndFlow.mLeaveCursor, false, kCursorSound);
    DrawArrow(window, g_EndFlow.mLeaveCursor);
    // Cancel and row 1 pop back to the phase that opened the question; the item is not used up on
    // either path.
    if (answer == Answer::kCancel) {
        gPopBattlePhase();
        return;
    }
    if (answer != Answer::kDecide) return;
    gPlaySe(kDecideSound);
    if (g_EndFlow.mLeaveCursor == 1) {
        gPopBattlePhase();
        return;
    }
    gClearGameFlag(2061);
    g_RewardMode = 2;
    g_EndFlow.mLeaveCursor = 0;
    gRemoveItem(0, g_BattleWork.itemIndex);
    // Read once before gBattleEnd, so both branches that depend on it agree whatever that call
    // changes.
    const bool itemFloor = g_GameWork.g_MapType == 3;
    if (itemFloor) gSetBonusConsumeSkip(1);
    gBattleEnd();
    if (itemFloor) {
        gClearGameFlag(3431);
        gShowUnlockNoticesAlt(0);
        // Flag 3433 outranks 3434 if both are set; with neither, the rewards are dispatched
        // directly.
        gSetBattlePhaseClear(Flag(3433) ? BATTLE_PHASE_SURVIVAL_END
                                        : (Flag(3434) ? BATTLE_PHASE_END_TO_REWARDS : BATTLE_PHASE_REWARD_DISPATCH));
    } else {
        gClearGameFlag(3432);
        gClearGameFlag(3435);
        gStartScript(kItemLeaveScript, nullptr);
        gSetBattlePhaseClear(BATTLE_PHASE_END_1002);
    }
}

void gEndEmptyPhase() {}

void gSquadLostStep() {
    stcBattleWork& w = g_BattleWork;
    // Adds what gIsGameRunning returns, so the wait stands still while that is 0. A button counts
    // from the frame the timer reaches 120; earlier presses are ignored, not remembered.
    if (w.frameTimer < kSquadLostFrames) w.frameTimer += gIsGameRunning();
    if (w.frameTimer < kSquadLostFrames || !AnyButton()) return;
    gDisableInputThisFrame();
    // StoryMapExit reads this mark to tell a lost squad battle from a won one.
    gGetSquad()->mSetEnded(1);
    gEffectAnimeStopAll();
    gPlaySe(kCancelSound);
    gSetBattlePhaseClear(BATTLE_PHASE_FADE_TABLE);
}

// Map 9205 gives 9205 % 1000 = 205 and 205 / 100 = 2, so the window names stage 2 and stage 3.
void gSquadStageNotice() {
    // The stage the squad stands on, from the map id's hundreds, and the next.
    const int32_t stage = (g_GameWork.currentMap.mapId % 1000) / 100;
    char first[256];
    char second[256];
    gFormatMessageV(first, sizeof first, gGetTextOrEmpty(kSquadStageText), stage);
    gFormatMessageV(second, sizeof second, gGetTextOrEmpty(kSquadNextStageText), stage + 1);
    gShowBattleNotice(first, second, -1, kSquadStageMessageY, -1, kSquadStageMessageFrames, kNoticeBlue, 0);
}

void gSquadStageMessageStep() {
    gSquadStageNotice();
    gSetBattlePhaseClear(BATTLE_PHASE_SETUP_10133);
}

void gSquadPopupWaitStep() {
    if (AnyPopup()) return;
    gSetBattlePhaseClear(BATTLE_PHASE_SETUP_10134);
}

void gSquadHandOverStep() {
    gSetGameFlag(2303);
    if (gIsSquadModeOn() != 0) {
        gStartScript(kSquadScript, nullptr);
    } else {
        // The list's mode is set before its script starts, as EnterDungeonList does in
        // battle_exit.cpp.
        gDungeonListSetMode(gGetDungeonListState(), 1);
        gStartScript(kDungeonListScript, nullptr);
    }
    gSetBattlePhaseClear(BATTLE_PHASE_END_1002);
}

void gSquadGrowthPhaseStep() {
    stcSquad* squad = gGetSquad();
    // Called again each frame until it returns non-zero. The bonus is divided in whole numbers, so
    // 14 gives 2.
    if (gSquadLeaderReward(squad, gGetSquadBonus(squad) / 5) == 0) return;
    // Map 9405 goes to the talk question instead of the stage message, which would announce a
    // stage 5 there.
    gSetBattlePhaseClear(g_GameWork.currentMap.mapId == kSquadTalkMap ? BATTLE_PHASE_EXIT_CONFIRM
                                                                      : BATTLE_PHASE_SETUP_10132);
}
