/*
 * Draws the parts of the item screens from item records without changing them: an item's row, the
 * list window, the key-hint box and the detail page. gDrawItemNameRow is the shared piece: the
 * list calls it for each visible slot, and the detail page for its heading, where the width it
 * returns places the rank badge. Graded items take a colour that pulses with the play-time frame,
 * so their rows have to be redrawn to animate. Panels lie at depth 35 and their contents at 20 or
 * less.
 */
#include "game/add/pc/pc_item_layouts.h"

#include <algorithm>
#include <cstdlib>

#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/rules/gamefuncs/item_create.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/facility/services/encyclopedia.h"

namespace {

constexpr int32_t kWhite[4] = {128, 128, 128, 128};
constexpr int32_t kFadedWhite[4] = {128, 128, 128, 48};
constexpr int32_t kBadgeGreen[4] = {64, 128, 64, 128};
constexpr int32_t kMarkColour[4] = {128, 128, 64, 128};
// Doubles as the number font's id and as the part id of digit 0: digit d of the level badge is
// part 10027 + d.
constexpr int32_t kSmall = 10027;
constexpr int32_t kItemTexture = 7;

const char* Text(int32_t id) { return gUiText(id); }

uint32_t Language() { return gGetLanguageInfo()->mTextLanguage; }

void SmallNumber(int32_t x, int32_t y, uint32_t depth, int64_t value) {
    gDrawNumberFont(kSmall, x, y, depth, kUiColorWhite, value, 7);
}

}  // namespace

int32_t gItemGradeClass(const stcItemWork* item) {
    if (item->mGetTableFlag()) return 3;
    return gGetRarityClass(item->rarity);
}

void gItemRowColour(int32_t style, int32_t gradeClass, int32_t frame, int32_t skin, int32_t out[4]) {
    const int32_t* base = style == 0 ? g_UiColorBase : style == 1 ? g_UiColorShade : kWhite;
    std::copy(base, base + 4, out);
    if (gradeClass == 0) return;
    // A triangle wave: frame 0 gives 45, frame 15 gives 0 and frame 29 gives 42, so the colour
    // pulses twice over frames 0-59.
    int32_t p = std::abs(frame % 30 - 15) * 3;
    if (style == 2) {
        p += 48;
        const int32_t colours[3][4] = {{p, 128, p, 128}, {128, 128, p, 128}, {112, p, p, 128}};
        // Classes 1-3 pick rows 0-2; class 0 has returned above, and a higher class would read
        // past the table.
        std::copy(colours[gradeClass - 1], colours[gradeClass - 1] + 4, out);
        return;
    }
    p += 64;
    // Skin 0 gets a darker pulse, 16-61 instead of 64-109.
    if (skin == 0) p -= 48;
    const int32_t a = style == 1 ? 64 : 128;
    const int32_t colours[3][4] = {{8, p, p, a}, {p, p, 8, a}, {p, 8, 8, a}};
    std::copy(colours[gradeClass - 1], colours[gradeClass - 1] + 4, out);
}

int32_t gItemLevelBadgeOffset(int32_t level) {
    // Digits are 6 pixels apart, so each missing digit shifts the badge by 3 and keeps it centred:
    // level 7 gives 6, level 42 gives 3, level 100 gives 0.
    if (level >= 100) return 0;
    return (level / 10) % 10 == 0 ? 6 : 3;
}

int32_t gDrawItemNameRow(int32_t x, int32_t y, uint32_t depth, const stcItemWork* item, int32_t style,
                         int32_t noMark) {
    if (!item || item->itemId == 0) {
        const char* none = Text(10011);
        gDrawText(x + 24, y, depth, g_UiColorShade, none, 7, 0);
        return gGetTextWidth(none, 1.0f);
    }
    const int32_t gradeClass = gItemGradeClass(item);
    const int32_t* styleColour = style == 0 ? g_UiColorBase : style == 1 ? g_UiColorShade : kWhite;
    const int32_t* tint = style == 1 ? kFadedWhite : kWhite;
    if ((style == 1 || style == 2) && gradeClass != 0) {
        // Graded names in these two styles are drawn twice: first in the style's plain colour at
        // alpha 64, then in the pulsing colour at the same place.
        const int32_t under[4] = {styleColour[0], styleColour[1], styleColour[2], 64};
        gDrawText(x + 24, y, depth, under, item->name, 7, 1);
    }
    int32_t colour[4];
    gItemRowColour(style, gradeClass, g_PlayTime.mFrameInSecond, gGetWindowSkin(), colour);

    if (item->mIsId5501To5599()) {
        // Items 5501-5599 cycle through five parts, counting down: 5501 takes 10260, 5505 takes
        // 10256 and 5506 is back at 10260.
        gDrawUiPart(kItemTexture, x - 2, y - 1, depth, 29, 29, 10260 - (item->itemId - 5501) % 5, gPackColor(tint), 7,
                    1);
    } else {
        gDrawIconPart(x - 4, y - 1, depth, item->mGetIconId(), 29, 29, gPackColor(tint), 7);
    }
    gDrawText(x + 24, y, depth, colour, item->name, 7, 1);
    if (!gIsItemGradeRegistered(item) && !noMark) gDrawIcon(x - 4, y, depth - 1, 68, kMarkColour, 100, 7);

    const int32_t level = item->level;
    if (level > 0) {
        const int32_t o = gItemLevelBadgeOffset(level);
        gDrawUiPart(18, x + o - 8, y + 15, depth - 1, 20, 10, 10608, gPackColor(kBadgeGreen), 7, 1);
        int32_t digitX = x + o + 6;
        const int32_t hundreds = (level / 100) % 10, tens = (level / 10) % 10, units = level % 10;
        auto digit = [&](int32_t d) {
            gDrawUiPart(1, digitX, y + 15, depth - 1, 10, 10, kSmall + d, gPackColor(kBadgeGreen), 7, 1);
            digitX += 6;
        };
        if (level >= 100) digit(hundreds);
        // A tens digit of 0 is kept once there is a hundreds digit: 207 draws 2, 0, 7, while 7
        // draws its units digit alone.
        if (level >= 100 || tens != 0) digit(tens);
        digit(units);
    }
    return gGetHalfWidthTextWidth(item->name) + 24;
}

int32_t gDrawItemName(const stcItemWork* item, int32_t x, int32_t y, uint32_t depth, int32_t style, int32_t noMark) {
    return gDrawItemNameRow(x, y, depth, item, style, noMark);
}

void gDrawItemListPanel(int32_t x, int32_t y, int32_t width, int32_t height, int32_t list, const int32_t tops[2],
                        int32_t rows, int32_t filter, int32_t kindRange, int32_t kind8) {
    const bool bag = list == 0;
    const int32_t total = bag ? kBagCapacity : kWarehouseCapacity;
    const stcItemWork* items = bag ? g_GameWork.bag : g_GameWork.warehouse;
    const int32_t top = tops ? tops[bag ? 0 : 1] : 0;
    gDrawWindowFrame(x, y, 35, width, height, 7);
    gDrawWindowPanel(x, y + 40, 35, width, 7);
    gDrawScrollBar(x + width, y + 28, 35, 16, height - 24, top, rows, total);
    const char* header = Text(bag ? 10044 : 10045);
    // Icon and title are centred as one block: with width 300 and a title 91 pixels wide, the
    // 29-pixel icon starts at x + 90 and the text at x + 119.
    const int32_t hx = x + (width - gGetTextWidth(header, 1.0f) - 29) / 2;
    gDrawIconById(hx, y + 6, 20, bag ? 41 : 126, 29, 29, kWhite, 7);
    gDrawText(hx + 29, y + 8, 20, g_UiColorRed, header, 7, 0);
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t index = top + i;
        // The window may have more rows than there are slots after the top; this ends the list
        // before it reads past the array.
        if (index < 0 || index >= total) break;
        const stcItemWork& item = items[index];
        bool dimmed = false;
        // A filter dims rows but hides none, so slots keep their positions. kindRange (kinds 9-19
        // stay bright) wins over kind8; with neither set, kinds 1-7 stay bright.
        if (filter > 0) {
            if (kindRange) {
                dimmed = item.kind < 9 || item.kind >= 20;
            } else if (kind8) {
                dimmed = item.kind != 8;
            } else {
                dimmed = !item.mIsKind1To7() && item.itemId != 0;
            }
        }
        gDrawItemNameRow(x + 16, y + 46 + 28 * i, 20, &item, dimmed ? 1 : 0, 0);
    }
}

void gDrawItemScreenPanelPc(int32_t x, int32_t y, const stcItemWork* item, int32_t bagList, int32_t compact,
                            uint8_t toggle) {
    const uint32_t language = Language();
    const bool western = language == 0 || language == 2;
    const int32_t listIcon = bagList ? 10167 : 10243;
    const int32_t listText = bagList ? 10044 : 10045;
    // Placed from the bottom edge y, so the same row fits both the 68-pixel and the 152-pixel box.
    auto lastRow = [&](int32_t left) {
        gDrawText(left + 10, y - 34, 20, kWhite, Text(600009), 7, 0);
        gDrawUiPart(kItemTexture, left + 34, y - 34, 20, 24, 24, listIcon, kUiColorWhite, 7, 1);
        gDrawText(left + 58, y - 34, 20, g_UiColorBase, Text(listText), 7, 0);
    };
    if (compact) {
        const int32_t w = western ? 212 : 140;
        gDrawWindowFrameCore(x - w, y - 68, 35, w, 68, 0, 7, kUiColorWhite);
        // The xor swaps the two texts: toggle 0 shows 10054 and toggle 1 shows 10053.
        gDrawText(x - w + 10, y - 62, 20, g_UiColorBase, Text(10053 + (toggle ^ 1)), 7, 0);
        lastRow(x - w);
        return;
    }
    const int32_t w = western ? 212 : language == 3 ? 188 : language == 1 ? 140 : 164;
    const int32_t left = x - w;
    gDrawWindowFrameCore(left, y - 152, 35, w, 152, 0, 7, kUiColorWhite);
    const bool hasItem = item && item->itemId != 0;
    gDrawText(left + 10, y - 146, 20, hasItem ? g_UiColorBase : g_UiColorShade, Text(bagList ? 10048 : 10046), 7, 0);
    gDrawText(left + 10, y - 118, 20, g_UiColorBase, Text(10050), 7, 0);
    gDrawText(left + 10, y - 90, 20, g_UiColorBase, Text(10051), 7, 0);
    gDrawHelpModeIcon(left + gGetTextWidth(Text(10051), 1.0f) + 13, y - 90, 20);
    gDrawText(left + 10, y - 62, 20, g_UiColorBase, Text(10052), 7, 0);
    lastRow(left);
}

int32_t gCountUsedResidents(const stcItemWork* item) {
    if (!item) return 0;
    // The scan is bounded by the array as well, so a habitSlots above kItemHabitCount cannot read
    // past it; with no slots the count is 0.
    const int32_t capacity = std::min<int32_t>(item->habitSlots, kItemHabitCount);
    int32_t used = 0;
    for (int32_t i = 0; i < capacity; ++i) used += item->habit[i].habitId != 0;
    return used;
}

void gDrawItemEntryPagePc(int32_t x, int32_t y, const stcItemWork* item, int32_t page) {
    if (!item || item->itemId == 0) return;
    gDrawUiPart(3, x, y, 35, -1, -1, 10072, kUiColorWhite, 7, 1);
    const int32_t w = gDrawItemNameRow(x + 12, y + 10, 20, item, 2, 0);
    if (!item->mGetTableFlag()) {
        gDrawUiPart(kItemTexture, x + 12 + w, y + 7, 20, 34, 31, 10261 + item->mGetRank(), kUiColorWhite, 7, 1);
    }

    const int32_t used = gCountUsedResidents(item);
    const int32_t capacity = item->habitSlots;
    const int32_t left = x + 155, right = x + 299;
    SmallNumber(left, y + 44, 20, item->rarity + gItemGradeAdjust(item));
    SmallNumber(right, y + 44, 20, item->level);
    SmallNumber(left, y + 59, 20, item->stat[0]);
    SmallNumber(right, y + 59, 20, capacity);
    // The used count and its separator move left 10 pixels per digit of the capacity: 8 puts them
    // at x + 274, 12 at x + 264.
    const int32_t d = gCountDigits(capacity);
    gDrawIcon(x + 284 - 10 * d, y + 59, 20, 12, kWhite, 100, 7);
    SmallNumber(x + 284 - 10 * d, y + 59, 20, used);
    SmallNumber(left, y + 74, 20, item->stat[1]);
    SmallNumber(right, y + 74, 20, gItemExtraByte(item));
    SmallNumber(left, y + 93, 20, item->stat[2]);
    SmallNumber(right, y + 93, 20, item->stat[3]);
    SmallNumber(left, y + 108, 20, item->stat[4]);
    // From here the order is 4, 7, 6, 5: entries 5 and 7 change places on the page.
    SmallNumber(right, y + 108, 20, item->stat[7]);
    SmallNumber(left, y + 123, 20, item->stat[6]);
    SmallNumber(right, y + 123, 20, item->stat[5]);

    // Four residents go on a page: 4 used give last page 0, 5 give 1. With none used, -1 / 4
    // truncates to 0, so the counter still reads page 1 of 1.
    const int32_t lastPage = (used - 1) / 4;
    gDrawButtonIcon(x + 511, y + 130, 20, 24, 24, kWhite, 10, 7);
    const int32_t pd = gCountDigits(lastPage + 1);
    gDrawNumber(x + 561, y + 135, 20, kWhite, lastPage + 1, 7);
    gDrawIcon(x + 556 - 10 * pd, y + 135, 20, 12, kWhite, 100, 7);
    gDrawNumber(x + 546 - 10 * pd, y + 135, 20, kWhite, page + 1, 7);
    if (lastPage == 1) {
        if (const stcTextureInfo* background = gFindTextureInfo(10072)) {
            gDrawPageArrowsLR(x, y, background->mWidth - 50, background->mHeight, 1, 2, 52, 8);
        }
    }

    const int32_t first = page * 4;
    // The last page ends at the used count: with 6 used, page 1 shows slots 4 and 5. Slots are
    // taken by index, which relies on the used entries being packed from slot 0.
    const int32_t end = page >= lastPage ? std::min(first + 4, used) : first + 4;
    for (int32_t i = first; i < end && i < kItemHabitCount; ++i) {
        const stcItemHabit& entry = item->habit[i];
        if (entry.habitId == 0) continue;
        const int32_t rowY = y + 27 + 29 * (i % 4);
        // Ids 200-299 take part 10209; for the rest the entry's random byte picks the part,
        // counted from 10207.
        const int32_t icon = entry.habitId / 100 == 2 ? 2 : entry.randomByte;
        gDrawUiPart(kItemTexture, x + 324, rowY, 10, -1, -1, 10207 + icon, kUiColorWhite, 7, 1);
        gDrawText(x + 348, rowY, 20, kWhite, gFindHabitName(entry.habitId), 7, 0);
        SmallNumber(x + 612, rowY, 20, gGetHabitValue(entry));
    }
}
