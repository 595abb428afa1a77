/*
 * Runs and draws the choice of one to three rows kept in an stcPartySnapshot: start again, go
 * back, or open the retry menu. The step function moves the cursor by buttons or pointer and
 * passes a decision to Decide, which starts a script and changes the phase, or hands control to
 * the retry menu until that reports an end. Game flags and the battle's start kind settle which
 * rows exist. Row count, texts, box size and the mapping in Decide each derive that separately, so
 * they have to be changed together.
 */
#include "game/rt560e/task/battle/party_snapshot.h"

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/progress_scaling.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/battle_task_state.h"
#include "game/rt560e/task/battle/battle_map_load.h"
#include "game/rt560e/task/entry/menu_entry.h"

namespace {

constexpr int32_t kRetryDecide = 8;
constexpr uint32_t kRetryLeftButton = 1;
constexpr int32_t kRetrySeDecide = 1, kRetrySeCursor = 2;
constexpr int32_t kRetryRowHeight = 28;
constexpr int32_t kRetryTextInset = 10;
constexpr int32_t kRetryRowInset = 6;
constexpr uint32_t kRetryWindowDepth = 20, kRetryTextDepth = 10;

bool RetryFlag(int32_t flag) { return gCheckGameFlag(flag) != 0; }
bool StartKindOne() { return gGetBattleStartKind() == 1; }
// With flag 1402 set and 1403 clear the going back row is left out and the last row moves up to
// second place.
bool MiddleRowHidden() { return RetryFlag(1402) && !RetryFlag(1403); }
uint32_t RetryLanguage() {
    const stcLanguageInfo* info = gGetLanguageInfo();
    return info != nullptr ? info->mTextLanguage : 0;
}

// The texts of the rows, top first; 0 past the last row.
void RowTexts(uint32_t out[3]) {
    // The zeros end the list for the drawing loop, so unused rows must stay 0.
    out[0] = out[1] = out[2] = 0;
    if (!gIsRetryChoiceRestricted()) {
        out[0] = 80086;
        if (MiddleRowHidden()) {
            out[1] = 80088;
        } else {
            out[1] = 80089;
            out[2] = 80088;
        }
    } else if (StartKindOne()) {
        // Flag 3413 is tested before 3415, the same order in which gRetryChoiceBox picks the width
        // for this text.
        out[0] = RetryFlag(3413) ? 90972 : RetryFlag(3415) ? 10167 : 80087;
        out[1] = 80088;
    } else {
        out[0] = 80088;
    }
}

void ClearFlags(std::initializer_list<int32_t> flags) {
    for (int32_t f : flags) gClearGameFlag(f);
}

// Going back on a restricted battle: the route's script, if any.
void RestrictedBack() {
    // Flag 3413 leads here only with start kind 1; otherwise the tests go on. Each branch has read
    // its flags before it clears them, and the clearing comes before its script starts. When no
    // branch fits, no script starts.
    if (RetryFlag(3413) && StartKindOne()) {
        ClearFlags({3430, 3432, 8611});
        gStartScript(26, nullptr);
    } else if (RetryFlag(3415)) {
        ClearFlags({3430, 3431, 3432, 3413, 8611});
        gStartScript(200242, nullptr);
    } else if (RetryFlag(3410) || RetryFlag(3414)) {
        ClearFlags({3430, 3431, 3432, 3413, 8611});
        gStartScript(16, nullptr);
    }
}

// Turns the visible row into an action number: 0 starts again, 1 goes back, 2 opens the retry
// menu.
void Decide(stcPartySnapshot& s) {
    gPlaySe(kRetrySeDecide);
    s.mChoiceShown = 0;
    const bool restricted = gIsRetryChoiceRestricted();
    int32_t v = s.mChoiceCursor;
    if (restricted) {
        // With start kind 1 there is no row for starting again, so row 0 becomes action 1 and row
        // 1 becomes action 2.
        v = s.mChoiceCursor + 1;
    } else if (MiddleRowHidden() && s.mChoiceCursor == 1) {
        // With the middle row hidden, the second visible row is the retry menu, not going back.
        v = 2;
    }
    if (v == 2) {
        gRequestRetryMenu();
        // State 1 makes the following steps run the retry menu. The phase is left alone, so the
        // choice can return.
        s.mChoiceState = 1;
        return;
    }
    if (v == 0) {
        const uint16_t number = g_GameWork.currentMap.value56;
        // Map numbers 5301 to 5599, both ends included, use script 35; 5300 and 5600 use 11.
        gStartScript(number >= 5301 && number <= 5599 ? 35 : 11, nullptr);
    } else if (!restricted) {
        // Going back ends the flag-1380 mode and prepares the return: the
        // extra-mode values are worked out again without it.
        gEndFlag1380Mode();
        gSetGameFlag(2303);
        gDungeonListSetMode(gGetDungeonListState(), 1);
        gStartScript(14, nullptr);
    } else {
        RestrictedBack();
    }
    gSetBattlePhaseClear(BATTLE_PHASE_SNAPSHOT_602);
}

}  // namespace

// One condition is enough. A restricted battle does not offer to start again.
bool gIsRetryChoiceRestricted() {
    return RetryFlag(3430) || RetryFlag(3431) || RetryFlag(3432) || gIsSquadModeOn() != 0 || StartKindOne();
}

int32_t gRetryChoiceRowCount() {
    if (gIsRetryChoiceRestricted()) return StartKindOne() ? 2 : 1;
    return MiddleRowHidden() ? 2 : 3;
}

stcRetryChoiceBox gRetryChoiceBox() {
    const uint32_t lang = RetryLanguage();
    stcRetryChoiceBox box{};
    if (!gIsRetryChoiceRestricted()) {
        box.mWidth = lang == 0 || lang == 2 ? 236 : lang == 3 ? 260 : 212;
        // Heights are 28 per row plus 12: 96 for three rows, 68 for two, 40 for one. The tops keep
        // each box centred on y 272, as in 272 - 96 / 2 = 224.
        box.mHeight = MiddleRowHidden() ? 68 : 96;
        box.mTop = 272 - box.mHeight / 2;
    } else if (StartKindOne()) {
        box.mHeight = 68;
        box.mTop = 238;
        if (RetryFlag(3413)) {
            box.mWidth = lang == 0 ? 332 : lang == 2 ? 356 : lang == 3 ? 308 : 284;
        } else if (RetryFlag(3415)) {
            box.mWidth = lang == 0 || lang == 2 ? 308 : lang == 3 ? 284 : 212;
        } else {
            box.mWidth = lang == 0 || lang == 2 || lang == 3 ? 236 : 188;
        }
    } else {
        box.mHeight = 40;
        box.mTop = 252;
        box.mWidth = lang == 0 || lang == 2 || lang == 3 ? 236 : 188;
    }
    // Centred on a width of 960: a box 236 wide starts at 362.
    box.mX = (960 - box.mWidth) / 2;
    return box;
}

void gPartySnapshotChoiceStep(stcPartySnapshot* snapshot) {
    if (snapshot == nullptr) return;
    stcPartySnapshot& s = *snapshot;
    // While the retry menu is open the choice is hidden and takes no input. A nonzero answer ends
    // that, and the choice shows again from the next step.
    if (s.mChoiceState == 1) {
        s.mChoiceShown = 0;
        if (gRetryMenu() != 0) s.mChoiceState = 0;
        return;
    }
    s.mChoiceShown = 1;
    gSetDirectionInputMode(2);
    const int32_t rows = gRetryChoiceRowCount();
    stcListCursor c{};
    // The row goes in the low 32 bits and the second value in the high 32: row 2 with second value
    // 1 packs to 0x100000002. The casts to uint32_t keep a negative row from spreading its sign
    // over the high half.
    const uint64_t packed =
        static_cast<uint32_t>(s.mChoiceCursor) | static_cast<uint64_t>(static_cast<uint32_t>(s.mChoiceCursor2)) << 32;
    gUpdateListCursorPacked(&c, packed, rows, rows, 1);
    // The number of rows depends on flags and may have shrunk, so a row outside the range falls
    // back to 0.
    s.mChoiceCursor = c.mRow < 0 || c.mRow >= rows ? 0 : c.mRow;
    s.mChoiceCursor2 = c.mTop;

    bool click = false;
    const stcCursorServices& mouse = gCursorServices();
    const bool held = mouse.mMouseButtons(kRetryLeftButton);
    // A resting pointer is ignored, so the buttons can move the cursor away from the row beneath
    // it.
    if (mouse.mMouseMoved() || held) {
        int32_t mx = 0, my = 0;
        mouse.mMousePosition(&mx, &my);
        const stcRetryChoiceBox box = gRetryChoiceBox();
        for (int32_t i = 0; i < rows; ++i) {
            const int32_t y = box.mTop + kRetryRowInset + kRetryRowHeight * i;
            if (mx < box.mX || mx >= box.mX + box.mWidth || my < y || my >= y + kRetryRowHeight) continue;
            if (i != s.mChoiceCursor) gPlaySe(kRetrySeCursor);
            s.mChoiceCursor = i;
            // A press counts only on a row; outside the box it decides nothing.
            click = held;
            break;
        }
    }
    if (click || gIsButtonPressed(kRetryDecide, 0) == 2) Decide(s);
}

void gDrawPartySnapshotChoice(const stcPartySnapshot* snapshot) {
    // Hidden covers the time the retry menu is open and the time after a decision.
    if (snapshot == nullptr || snapshot->mChoiceShown == 0) return;
    static const int32_t kWhite[4] = {128, 128, 128, 128};
    const stcRetryChoiceBox box = gRetryChoiceBox();
    gDrawWindowFrame(box.mX, box.mTop, kRetryWindowDepth, box.mWidth, box.mHeight, 7);
    uint32_t texts[3];
    RowTexts(texts);
    const int32_t x = box.mX + kRetryTextInset;
    // Stops at the first zero id. A text that cannot be found is drawn as an empty string, so its
    // row keeps its place.
    for (int32_t i = 0; i < 3 && texts[i] != 0; ++i) {
        const char* text = gGetText(texts[i]);
        gDrawText(x, box.mTop + kRetryRowInset + kRetryRowHeight * i, kRetryTextDepth, kWhite,
                  text != nullptr ? text : "", 7, 0);
    }
    gDrawCursorArrow(x, box.mTop + kRetryRowInset + kRetryRowHeight * snapshot->mChoiceCursor, kRetryTextDepth, 1);
}
