/*
 * Draws one of the three pages of the options screen from the values in force this frame.
 * gDrawOptionMenuPc rejects a bad page, draws the counter and the frame, hands the rows to the
 * matching DrawPage function, then adds the cursor arrow, the key hints and the help bar. Labels,
 * values and the arrow take their height from RowY, which keeps them on one line. Option numbers
 * run on from page to page, so kOptionPageFirstRow is needed to turn the shared cursor into a row
 * of the page.
 */
#include "game/add/pc/pc_option_layout.h"

#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/window_widgets.h"
#include "game/add/settings/configmanager.h"
#include "game/add/settings/pad_kind.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"

namespace {

constexpr int32_t kWhite[4] = {128, 128, 128, 128};

const char* Text(int32_t id) { return gUiText(id); }

// Rows are 28 pixels apart below the title strip: row 3 of a window at y 40 lies at 40 + 34 + 84 =
// 158.
int32_t RowY(int32_t y, int32_t k) { return y + 34 + 28 * k; }

void Label(int32_t x, int32_t y, int32_t k, int32_t id, const int32_t* colour = g_UiColorBase) {
    gDrawText(x + 10, RowY(y, k), 20, colour, Text(id), 7, 0);
}

// A value ending at x + 682.
void Value(int32_t x, int32_t y, int32_t k, const char* text, const int32_t* colour = g_UiColorBase,
           int32_t halfWidth = 0) {
    // The text is placed by its left edge, so its width must be measured in the same mode it is
    // drawn in; a text 100 wide starts at x + 582.
    const int32_t width = halfWidth == 1 ? gGetHalfWidthTextWidth(text) : gGetTextWidth(text, 1.0f);
    gDrawText(x + 682 - width, RowY(y, k), 20, colour, text, 7, halfWidth);
}

void ValueId(int32_t x, int32_t y, int32_t k, int32_t id, const int32_t* colour = g_UiColorBase) {
    Value(x, y, k, Text(id), colour);
}

void DrawPage0(int32_t x, int32_t y) {
    // The language value is shaded outside the title task.
    const int32_t* language = gGetCurrentTaskId() == TASK_TITLE ? g_UiColorBase : g_UiColorShade;
    Label(x, y, 0, 550001);
    Value(x, y, 0, Text(550003 + gGetOption(0)), language, 1);
    Label(x, y, 1, 300001);
    ValueId(x, y, 1, gGetOption(1) == 1 ? 300004 : 300003);
    Label(x, y, 2, 550009);
    // Stays an empty string when there is no configuration manager, which leaves the value blank.
    char size[128] = {};
    if (g_ConfigManager) {
        // The list is rebuilt for the window mode in option 4 before the selected width and height
        // are read from the manager.
        g_ConfigManager->mBuildResolutionList(gGetOption(4), false);
        gFormatMessageV(size, sizeof size, Text(550011), g_ConfigManager->mSelectedWidth,
                        g_ConfigManager->mSelectedHeight);
    }
    Value(x, y, 2, size);
    Label(x, y, 3, 550034);
    ValueId(x, y, 3, 550035 + gGetOption(3));
    Label(x, y, 4, 550012);
    ValueId(x, y, 4, 550014 + (g_ConfigManager ? g_ConfigManager->mEditingWindowMode : gGetOption(4)));
    Label(x, y, 5, 550017);
    // The text ids run backwards here: value 0 shows 10866 and value 1 shows 10865. Rows 6 and 8
    // work the same way.
    ValueId(x, y, 5, 10866 - gGetOption(5));
    Label(x, y, 6, 550032);
    ValueId(x, y, 6, 10866 - gGetOption(6));
    Label(x, y, 7, 550019);
    const int32_t guide = gGetOption(7);
    static constexpr int32_t kGuideParts[3][4] = {
        {10887, 10888, 10889, 10890}, {10883, 10884, 10886, 10885}, {10907, 10908, 10909, 10910}};
    // Values 0 and 4 are shown as text, 1 to 3 as four icons from row guide - 1 of the table;
    // another value draws nothing.
    if (guide == 0) {
        ValueId(x, y, 7, 550021);
    } else if (guide >= 1 && guide <= 3) {
        for (int32_t i = 0; i < 4; ++i) {
            gDrawUiPartRgba(x + 566 + 24 * i, y + 225, 20, 30, 30, kWhite, 43, kGuideParts[guide - 1][i], 7);
        }
    } else if (guide == 4) {
        ValueId(x, y, 7, 550025);
    }
    Label(x, y, 8, 550030);
    ValueId(x, y, 8, 10866 - gGetOption(8));
    Label(x, y, 9, 550026);
    // Row 10 is bright only for a pad that is present and is none of the four kinds tested;
    // otherwise its label is shaded.
    const bool genericPad = gPadIsPresent(0) && !gPadIsPlayStation(0) && !gPadIsXbox(0) && !gPadIsSwitchPro(0) &&
                            !gPadIsSteamController(0);
    Label(x, y, 10, 550028, genericPad ? g_UiColorBase : g_UiColorShade);
}

void DrawPage1(int32_t x, int32_t y) {
    for (int32_t i = 0; i < 5; ++i) {
        Label(x, y, i, 80885 + i);
        // Two text ids belong to each option: row 2 (option 13) with value 1 shows 10075 + 4 + 1 =
        // 10080.
        ValueId(x, y, i, 10075 + 2 * i + gGetOption(11 + i));
    }
    Label(x, y, 5, 80891);
    ValueId(x, y, 5, 10090 + gGetOption(16));
    Label(x, y, 6, 80890);
    ValueId(x, y, 6, 10086 + gGetOption(17));
    Label(x, y, 7, 80894);
    // An id of 0 means the value has no text, and the row then shows its label alone.
    if (const int32_t wait = gOptionWaitText(gGetOption(18))) ValueId(x, y, 7, wait);
    Label(x, y, 8, 500005);
    ValueId(x, y, 8, 10094 + gGetOption(19));
    Label(x, y, 9, 500006);
    ValueId(x, y, 9, 500008 + gGetOption(20));
}

void DrawPage2(int32_t x, int32_t y) {
    Label(x, y, 0, 10093);
    const int32_t icon = gGetOption(21);
    if (icon == 5 && gCheckGameFlag(910)) {
        ValueId(x, y, 0, 50026);
    } else {
        // Icon numbers count from 0 and the name lookup from 1, so 0 to 253 become 1 to 254. Out
        // of that range, or with an empty name, the row falls back to text 50019.
        const char* name = icon >= 0 && icon < 254 ? gFindSaveIconName(uint16_t(icon + 1)) : "";
        if (name[0] != 0) {
            char text[160];
            gFormatMessageV(text, sizeof text, Text(60134), name);
            Value(x, y, 0, text);
        } else {
            ValueId(x, y, 0, 50019);
        }
    }
    Label(x, y, 1, 500007);
    ValueId(x, y, 1, 10094 + gGetOption(22));
    Label(x, y, 2, 80892);
    ValueId(x, y, 2, 10094 + gGetOption(23));
    Label(x, y, 3, 500013, g_UiColorShade);
    ValueId(x, y, 3, 10094, g_UiColorShade);
    // The four levels come from the sound front end, not from the option values.
    const int32_t levels[4] = {gGetBgmLevel(), gGetSeLevel(), gGetMsgLevel(), gGetVoiceLevel()};
    for (int32_t i = 0; i < 4; ++i) {
        Label(x, y, 4 + i, 10102 + i);
        const int32_t level = levels[i];
        // The bar reddens with the level: level 0 gives 58, 24, 24 and level 10 gives 128, 44, 24.
        const int32_t colour[4] = {58 + 7 * level, 24 + 2 * level, 24, 128};
        gDrawGaugeBar(x + 538, RowY(y, 4 + i) + 7, 20, 120, level, 10, colour);
    }
}

}  // namespace

int32_t gOptionWaitText(int32_t value) {
    switch (value) {
    case 0:
        return 80458;
    case 15:
        return 80459;
    case 30:
        return 80460;
    case 60:
        return 80461;
    case 120:
        return 80462;
    default:
        return 0;
    }
}

void gDrawOptionMenuPc(int32_t x, int32_t y, int32_t page, const char* helpText, int32_t adjusting) {
    // The page indexes the height and first-row tables below, so it must be checked first.
    if (page < 0 || page > 2) return;
    char counter[64];
    gFormatMessageV(counter, sizeof counter, Text(500004), page + 1, 3);
    gDrawText(x + 682 - gGetTextWidth(counter, 1.0f), y + 6, 20, g_UiColorBase, counter, 7, 0);
    gDrawPageArrowsLR(x - 10, y + 6, 712, 56, 1, 3, 52, 8);
    gDrawWindowFrame(x, y, 35, 692, kOptionPageHeight[page], 7);
    gDrawWindowRule(x, y + 30, 35, 692);

    if (page == 0) DrawPage0(x, y);
    if (page == 1) DrawPage1(x, y);
    if (page == 2) DrawPage2(x, y);

    const int32_t first = kOptionPageFirstRow[page];
    // The last row is the one before the next page's first, giving 0 to 10 and 11 to 20; page 2
    // has no next entry, so its end, 28, is written out.
    const int32_t last = page == 2 ? 28 : kOptionPageFirstRow[page + 1] - 1;
    const int32_t row = g_OptionMenuCursor;
    if (row >= first && row <= last) {
        // Cursor 13 on page 1 is row 2 of that page, at y + 90.
        const int32_t arrowY = RowY(y, row - first);
        if (page == 2 && adjusting) {
            const int32_t still[4] = {128, 128, 128, 64};
            gDrawCursorArrowColor(x + 10, arrowY, 10, still, 0);
        } else {
            gDrawCursorArrow(x + 10, arrowY, 10, 1);
        }
    }

    gDrawWindowFrame(652, 381, 35, 260, 96, 7);
    gDrawText(662, 387, 20, g_UiColorBase, Text(80102), 7, 0);
    gDrawText(662, 415, 20, g_UiColorBase, Text(550049), 7, 0);
    gDrawText(662, 443, 20, g_UiColorBase, Text(10589), 7, 0);
    gDrawBottomHelpBar(helpText, g_UiColorBase, 0);
}
