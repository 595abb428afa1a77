// The encyclopedia facility (task 46): the top menu, the five books, the
// seven record pages with their slide, the flag entries and the keeper's
// talk, each a state of g_Encyclopedia, stepped and drawn once a frame
// inside the facility frame.

#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/game/play_record_levels.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/facility/facility_screens.h"
#include "game/rt560e/task/facility/facility_sheets.h"
#include "game/rt560e/task/facility/services/encyclopedia.h"
#include "game/rt560e/task/mapedit/map_edit.h"

namespace {

using Zant::Core::ReadU16;

enum : uint8_t {
    kEncPrepared = 0,
    kEncMenu = 1,
    kEncItems = 2,
    kEncRecords = 3,
    kEncCharacters = 4,
    kEncShipParts = 5,
    kEncMapEdit = 6,
    kEncMagic = 7,
    kEncFlags = 8,
    kEncTalk = 10,
    kEncSlide = 11,
};

constexpr int32_t kEncDecide = 8;
constexpr int32_t kEncCancel = 7;
constexpr uint32_t kEncLeftPress = 0x1;
constexpr uint32_t kEncRightPress = 0x400;
constexpr uint32_t kEncWheelUp = 0x200000;
constexpr uint32_t kEncWheelDown = 0x400000;
constexpr int32_t kEncRows = 8;
constexpr int32_t kEncRowHeight = 28;
constexpr int32_t kEncListX = 48, kEncListY = 117, kEncListWidth = 430;
constexpr int32_t kEncPanelX = 520, kEncPanelWidth = 392;
constexpr int32_t kEncLeaveScript = 10;
constexpr int32_t kEncPageCount = 7;
constexpr int32_t kEncTalkKey = 2002314;
constexpr int32_t kEncDimmed[4] = {64, 64, 64, 128};
// The map-edit shop book's picture frame, below its panel, and the picture
// id of a MapEditShop.dat row.
constexpr int32_t kEncPictureX = 520, kEncPictureY = 145;
constexpr size_t kEncShopPicture = 2;

struct stcEncMenuEntry {
    uint32_t label;
    uint8_t state;  // 0: refused
    uint32_t help;
};
constexpr stcEncMenuEntry kEncMenuEntries[] = {
    {80773, kEncItems, 40199},   {80050, kEncRecords, 40018}, {80774, kEncCharacters, 40063},
    {80775, kEncShipParts, 40201}, {80776, kEncMapEdit, 40200}, {80777, kEncMagic, 40197},
    {80778, kEncFlags, 40198},   {80057, 0, 40081},           {10415, kEncTalk, 40169},
};
constexpr int32_t kEncMenuCount = static_cast<int32_t>(sizeof kEncMenuEntries / sizeof kEncMenuEntries[0]);

// The item book's group rows and the category rows of each group.
constexpr uint32_t kEncGroupTexts[kItemBookGroups] = {80779, 50309, 80780};
struct stcEncCategoryRow {
    int32_t category;
    uint32_t text;
};
constexpr stcEncCategoryRow kEncGroup0[] = {{1, 50195}, {2, 50194}, {3, 50253}, {4, 50182},
                                            {5, 50229}, {6, 50290}, {7, 50236}, {8, 80781}};
constexpr stcEncCategoryRow kEncGroup1[] = {{9, 50309}, {10, 80782}, {11, 80783}, {12, 80784}};
constexpr stcEncCategoryRow kEncGroup2[] = {{13, 50233}, {14, 80785}, {15, 80786}, {16, 80787}};
constexpr uint32_t kEncShipTexts[kShipPartCategories] = {80799, 80800, 80801, 80802, 80803, 80804};
constexpr uint32_t kEncMagicTexts[kMagicCategories] = {80805, 50195, 50194, 50253, 50182, 50229,
                                                       50290, 80806, 80807, 80808, 80809, 80810};

const char* EncText(uint32_t id) { return gGetTextOrEmpty(id); }
bool EncPressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
bool EncMouse(uint32_t mask) {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseButtons != nullptr && s.mMouseButtons(mask);
}
bool EncMouseMoved() {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseMoved != nullptr && s.mMouseMoved();
}
void EncPointer(int32_t* x, int32_t* y) {
    *x = -1;
    *y = -1;
    const stcCursorServices& s = gCursorServices();
    if (s.mMousePosition != nullptr) s.mMousePosition(x, y);
}
bool EncPointerIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t x, y;
    EncPointer(&x, &y);
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}
bool EncPopupShown() {
    const stcCursorServices& s = gCursorServices();
    return s.mOpenPopups != nullptr && s.mOpenPopups() != 0;
}
uint32_t EncLanguage() { return gGetLanguageInfo()->mTextLanguage; }
void EncHelp(const char* text) { gFacilityHooks().mDrawBottomHelpBar(text, g_UiColorBase, 0); }

stcEncyclopedia& Enc() { return g_Encyclopedia; }
uint8_t& EncRow() { return Enc().mCursor[Enc().mDepth < 5 ? Enc().mDepth : 4]; }
uint8_t& EncTop() { return Enc().mTop[Enc().mDepth < 5 ? Enc().mDepth : 4]; }

bool EncCancelled() { return EncPressed(kEncCancel) || EncMouse(kEncRightPress); }
void EncCancelSound() {
    gDisableInputThisFrame();
    gStopAllSe();
    gPlaySe(3);
}

// The chosen row of a depth: its first shown row plus the cursor within the
// shown rows.
int32_t EncChosen(int32_t depth) { return Enc().mTop[depth] + Enc().mCursor[depth]; }

// One frame of a list of `total` rows at (x, y): the cursor with
// wrap-around, the pointer over a row, the wheel by a page. True when a row
// was chosen (decide, or a left click on a row).
bool EncListStep(int32_t total, int32_t x, int32_t width, int32_t rows = kEncRows, int32_t y = kEncListY) {
    if (total <= 0) return false;
    uint8_t& row = EncRow();
    uint8_t& top = EncTop();
    const int32_t visible = total < rows ? total : rows;
    if (top + visible > total) top = static_cast<uint8_t>(total - visible);
    if (row >= visible) row = 0;
    stcListCursor moved = {};
    gUpdateListCursor(&moved, row, top, total, visible, 1);
    if (moved.mRow != row || moved.mTop != top) gPlaySe(2);
    row = static_cast<uint8_t>(moved.mRow);
    top = static_cast<uint8_t>(moved.mTop);
    const int32_t maxTop = total - visible;
    if (EncMouse(kEncWheelUp)) top = static_cast<uint8_t>(top >= rows ? top - rows : 0);
    if (EncMouse(kEncWheelDown)) top = static_cast<uint8_t>(top + rows <= maxTop ? top + rows : maxTop);
    bool clicked = false;
    if (EncMouseMoved() || EncMouse(kEncLeftPress)) {
        for (int32_t i = 0; i < visible; ++i) {
            if (!EncPointerIn(x, y + kEncRowHeight * i, x + width, y + kEncRowHeight * (i + 1))) continue;
            if (i != row) gPlaySe(2);
            row = static_cast<uint8_t>(i);
            clicked = EncMouse(kEncLeftPress);
        }
    }
    return clicked || EncPressed(kEncDecide);
}

void EncDeeper() {
    gPlaySe(1);
    ++Enc().mDepth;
    EncRow() = 0;
    EncTop() = 0;
}

// A list window of `total` rows whose row i is drawn by `draw`.
template <class Draw>
void EncDrawList(int32_t x, int32_t width, int32_t total, uint32_t title, Draw draw) {
    const int32_t visible = total < kEncRows ? total : kEncRows;
    gDrawWindowFrame(x - 10, kEncListY - 40, 30, width + 20, kEncRowHeight * kEncRows + 52, 7);
    gDrawText(x, kEncListY - 32, 20, g_UiColorBase, EncText(title), 7, 0);
    for (int32_t i = 0; i < visible; ++i) draw(EncTop() + i, x + 24, kEncListY + kEncRowHeight * i);
    if (total > 0) gDrawCursorArrow(x - 4, kEncListY + kEncRowHeight * EncRow(), 10, 1);
    if (total > kEncRows) {
        gDrawScrollBar(x + width - 12, kEncListY, 20, 12, kEncRowHeight * kEncRows, EncTop(), kEncRows, total);
    }
}

void EncDrawPercentAt(int32_t x, int32_t y, float ratio) {
    char text[32];
    gFormatPercent(text, sizeof text, ratio);
    gDrawText(x, y, 20, g_UiColorBase, text, 7, 0);
}

// The side panel: a title with a percentage, then labelled percentages.
void EncDrawPanel(uint32_t title, float ratio, const uint32_t* labels, const float* ratios, const bool* shown,
                  int32_t rows) {
    gDrawWindowFrame(kEncPanelX, 77, 30, kEncPanelWidth, 56 + kEncRowHeight * rows, 7);
    gDrawText(kEncPanelX + 16, 89, 20, g_UiColorBase, EncText(title), 7, 0);
    EncDrawPercentAt(kEncPanelX + kEncPanelWidth - 120, 89, ratio);
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t y = 121 + kEncRowHeight * i;
        gDrawText(kEncPanelX + 32, y, 20, g_UiColorBase, EncText(labels[i]), 7, 0);
        if (shown == nullptr || shown[i]) {
            EncDrawPercentAt(kEncPanelX + kEncPanelWidth - 120, y, ratios[i]);
        } else {
            gDrawText(kEncPanelX + kEncPanelWidth - 120, y, 20, g_UiColorBase, EncText(10498), 7, 0);
        }
    }
}

void EncDrawCoverage(uint32_t title, const stcEncyclopediaSummary& s, bool categoryLevel) {
    static constexpr uint32_t kLabels[3] = {80789, 80790, 80791};
    const bool shown[3] = {!categoryLevel || s.mPossible[0] != 0, !categoryLevel || s.mPossible[1] != 0,
                           !categoryLevel || s.mPossible[2] != 0};
    EncDrawPanel(title, s.mPointsRatio, kLabels, s.mRatio, shown, 3);
}

// ---------------------------------------------------------------- top menu

int32_t EncMenuWidthUnits() {
    const uint32_t l = EncLanguage();
    return l == 0 ? 19 : (l == 2 || l == 3) ? 13 : 9;
}

void EncMenuStep() {
    stcEncyclopedia& e = Enc();
    const int32_t a = EncMenuWidthUnits();
    const int32_t x = 892 - 24 * a;
    if (!EncPopupShown()) {
        if (EncListStep(kEncMenuCount, x, 24 * a + 20, kEncMenuCount, 179)) {
            const stcEncMenuEntry& entry = kEncMenuEntries[EncChosen(0) % kEncMenuCount];
            if (entry.state == 0) {
                gPlaySe(4);
            } else {
                gPlaySe(1);
                for (int32_t d = 1; d < 5; ++d) e.mCursor[d] = e.mTop[d] = 0;
                e.mState = entry.state;
                e.mDepth = 1;
            }
        } else if (EncCancelled()) {
            EncCancelSound();
            gSetDirectionInputMode(1);
            gStartScript(kEncLeaveScript, nullptr);
        }
    }
    gDrawWindowFrame(x, 167, 30, 24 * a + 20, kEncRowHeight * kEncMenuCount + 24, 7);
    for (int32_t i = 0; i < kEncMenuCount; ++i) {
        const bool refused = kEncMenuEntries[i].state == 0;
        const int32_t y = 179 + kEncRowHeight * i;
        gDrawText(x + 24, y, 20, refused ? g_UiColorShade : g_UiColorBase, EncText(kEncMenuEntries[i].label), 7, 0);
    }
    gDrawCursorArrow(x, 179 + kEncRowHeight * e.mCursor[0], 10, 1);
    EncHelp(EncText(kEncMenuEntries[EncChosen(0) % kEncMenuCount].help));
}

// Every page leaves for the top menu once its depth drops to 0.
bool EncBackAtTop() {
    if (Enc().mDepth != 0) return false;
    Enc().mState = kEncMenu;
    return true;
}

void EncDrop() {
    EncCancelSound();
    if (Enc().mDepth > 0) --Enc().mDepth;
}

// ---------------------------------------------------------------- item book

const stcEncCategoryRow* EncGroupRows(int32_t group, int32_t* count) {
    if (group == 1) {
        *count = 4;
        return kEncGroup1;
    }
    if (group == 2) {
        *count = 4;
        return kEncGroup2;
    }
    *count = 8;
    return kEncGroup0;
}

const char* EncItemName(uint16_t itemId, char* out, size_t size) {
    const stcItemDatRow* row = g_ItemDat.mFindRow(itemId);
    out[0] = '\0';
    if (row != nullptr) gCopyText(out, size, reinterpret_cast<const char*>(row->mBytes + 32), 62, 64);
    return out;
}

void EncItemBookStep() {
    stcEncyclopedia& e = Enc();
    if (EncBackAtTop()) return;
    const int32_t group = EncChosen(1) < kItemBookGroups ? EncChosen(1) : 0;
    int32_t groupRows = 0;
    const stcEncCategoryRow* rows = EncGroupRows(group, &groupRows);
    const int32_t categoryRow = EncChosen(2) < groupRows ? EncChosen(2) : 0;
    const stcItemBookCategory& c = e.mItems[rows[categoryRow].category];
    const int32_t entries = c.mSummary.mCount < kItemCategoryCapacity ? c.mSummary.mCount : kItemCategoryCapacity;
    if (e.mDepth == 1) {
        if (EncListStep(kItemBookGroups, kEncListX, kEncListWidth)) EncDeeper();
        else if (EncCancelled()) EncDrop();
        EncDrawList(kEncListX, kEncListWidth, kItemBookGroups, 80773, [](int32_t i, int32_t x, int32_t y) {
            gDrawText(x, y, 20, g_UiColorBase, EncText(kEncGroupTexts[i]), 7, 0);
        });
        EncDrawCoverage(80788, e.mItemTotal, false);
    } else if (e.mDepth == 2) {
        if (EncListStep(groupRows, kEncListX, kEncListWidth)) EncDeeper();
        else if (EncCancelled()) EncDrop();
        EncDrawList(kEncListX, kEncListWidth, groupRows, kEncGroupTexts[group], [rows](int32_t i, int32_t x, int32_t y) {
            gDrawText(x, y, 20, g_UiColorBase, EncText(rows[i].text), 7, 0);
        });
        EncDrawCoverage(kEncGroupTexts[group], e.mItemGroups[group], false);
    } else {
        if (EncPressed(10) || EncPressed(13)) {
            gPlaySe(9);
            const int32_t step = EncPressed(13) ? 1 : groupRows - 1;
            e.mCursor[2] = static_cast<uint8_t>((categoryRow + step) % groupRows);
            e.mTop[2] = 0;
            e.mCursor[3] = e.mTop[3] = 0;
        } else {
            EncListStep(entries, kEncListX, kEncListWidth);
            if (EncCancelled()) EncDrop();
        }
        const int32_t shownRow = EncChosen(2) < groupRows ? EncChosen(2) : 0;
        const stcItemBookCategory* shown = &e.mItems[rows[shownRow].category];
        EncDrawList(kEncListX, kEncListWidth, entries, 80048, [shown](int32_t i, int32_t x, int32_t y) {
            const uint8_t* mark = gItemMark(shown->mNumbers[i]);
            if (mark == nullptr || *mark == 0) {
                gDrawText(x, y, 20, kEncDimmed, EncText(10006), 7, 0);
                return;
            }
            char name[64];
            gDrawText(x, y, 20, g_UiColorBase, EncItemName(shown->mItemIds[i], name, sizeof name), 7, 0);
            for (int32_t b = 0; b < 3; ++b) {
                const int32_t column = x + 250 + 48 * b;
                if ((shown->mPossibleMarks[i] & (1 << b)) == 0) {
                    gDrawText(column, y, 20, kEncDimmed, EncText(10498), 7, 0);
                } else if ((*mark & (1 << b)) != 0) {
                    gDrawRect(column + 4, y + 6, 20, 14, 14, g_UiColorBase, 7);
                }
            }
        });
        gDrawText(kEncListX + 274, kEncListY - 32, 20, g_UiColorBase, EncText(80049), 7, 0);
        EncDrawCoverage(rows[shownRow].text, shown->mSummary, true);
        const int32_t entry = EncChosen(3) < kItemCategoryCapacity ? EncChosen(3) : 0;
        const uint8_t* mark = gItemMark(shown->mNumbers[entry]);
        const bool obtained = entries > 0 && mark != nullptr && *mark != 0;
        if (!obtained) EncHelp(EncText(10493));
    }
}

// ---------------------------------------------------------------- record pages

struct stcEncRecordRow {
    uint32_t label;  // 0 blank, 10465 a label without a value
    uint64_t value;
    uint32_t suffix;  // 0 none
};

uint32_t EncGameWorkU16(size_t offset) {
    uint16_t v = 0;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&g_GameWork) + offset, sizeof v);
    return v;
}
uint32_t EncGameWorkU32(size_t offset) {
    uint32_t v = 0;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&g_GameWork) + offset, sizeof v);
    return v;
}
int64_t EncGameWorkI64(size_t offset) {
    int64_t v = 0;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&g_GameWork) + offset, sizeof v);
    return v;
}

void EncRecordRows(int32_t page, stcEncRecordRow (&rows)[8]) {
    const stcPlayRecordBlock r = gGetPlayRecords();
    const uint32_t l = EncLanguage();
    const bool eastern = l == 1 || l == 3 || l == 4 || l == 5;
    for (stcEncRecordRow& row : rows) row = {0, 0, 0};
    auto u = [](int64_t v) { return static_cast<uint64_t>(v < 0 ? 0 : v); };
    switch (page) {
        case 0:
            rows[1] = {10457, uint64_t(g_GameWork.cycleCount) + 1, 80792};
            rows[3] = {10459, u(r.maxHitDamage), 80793};
            rows[4] = {10460, u(r.maxDamageTotal), 80793};
            rows[5] = {10461, r.maxGeoChain, 80792};
            rows[7] = {10803, r.enemyDefeats, 80794};
            break;
        case 1:
            rows[0] = {10462, r.highestLevel, 80036};
            rows[1] = {10463, r.highestRebirths, 80792};
            rows[2] = {10464, r.rebirths, 80792};
            rows[3] = {10465, 0, 0};
            rows[4] = {10466, r.assemblyVotes, 80792};
            rows[5] = {10465, 0, 0};
            rows[6] = {10467, EncGameWorkU16(3274144), 80792};
            rows[7] = {10468, r.senatorGifts, eastern ? 80795u : 80792u};
            break;
        case 2:
            rows[0] = {10469, r.unitsDefeated, 80792};
            rows[1] = {10470, r.actionsExecuted, 80792};
            rows[2] = {10471, r.steals, 80792};
            rows[3] = {10472, EncGameWorkU16(3274146), 80792};
            rows[4] = {10473, r.throws, 80792};
            rows[5] = {10465, 0, 0};
            rows[6] = {10474, EncGameWorkU32(3274160), 80792};
            rows[7] = {10465, 0, 0};
            break;
        case 3:
            rows[0] = {10475, r.cursorJumps, 80792};
            rows[2] = {10476, u(EncGameWorkI64(4112)), 0};
            rows[3] = {10477, u(EncGameWorkI64(4120)), 0};
            rows[4] = {10478, u(static_cast<int32_t>(EncGameWorkU32(1505288))), 80792};
            rows[6] = {10479, EncGameWorkU16(3274154), 80792};
            break;
        case 4:
            rows[0] = {10480, r.type3RunsStarted, 80792};
            rows[1] = {10481, r.type3Deepest, 80796};
            rows[2] = {10482, r.type3RunsEnded, 80796};
            rows[4] = {10483, r.type5RunsStarted, 80792};
            rows[5] = {10481, r.type5Deepest, 80796};
            rows[6] = {10482, r.type5RunsEnded, 80796};
            break;
        case 5:
            rows[0] = {10484, r.flaggedFieldEntries, 80792};
            rows[1] = {10485, r.startKind3Battles, 80792};
            rows[3] = {10486, EncGameWorkU16(3274168), 80797};
            rows[4] = {10487, r.kind100Defeats, 80797};
            break;
        default: break;
    }
}

void EncDrawRecordPage(int32_t page, int32_t x, int32_t y) {
    const uint32_t l = EncLanguage();
    const int32_t valueX = x + (l == 0 ? 384 : 312) + ((l == 0 || l == 2 || l == 3) ? 5 : 0);
    gDrawWindowFrame(x, y + 109 - 128, 30, 772, 280, 7);
    char counter[32];
    gFormatMessageV(counter, sizeof counter, EncText(60197), page + 1, kEncPageCount);
    gDrawText(x + 660, y + 109 - 120, 20, g_UiColorBase, counter, 7, 0);
    gDrawTextScaled(x + 45, y + 170 - 128, 20, g_UiColorBase, EncText(80051), 0.9f, 0.9f, 7, 0);
    gDrawTextScaled(valueX, y + 170 - 128, 20, g_UiColorBase, EncText(80052), 0.9f, 0.9f, 7, 0);
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t rowY = y + 228 - 128 + kEncRowHeight * i;
        char value[96] = {};
        uint32_t label = 10458;
        if (page == 0 && i == 0) {
            char hours[48];
            gFormatRecordNumber(hours, sizeof hours, g_GameWork.playHours, "");
            gFormatMessageV(value, sizeof value, EncText(60118), hours, g_GameWork.playMinutes, g_GameWork.playSeconds);
            label = 10456;
        } else if (page == 6) {
            static constexpr uint32_t kLabels[8] = {10488, 0, 10489, 10490, 10491, 10492, 0, 0};
            const stcEncyclopedia& e = Enc();
            const float ratios[8] = {gCharacterBookRatio(), 0, e.mItemTotal.mPointsRatio, e.mShipRatio, e.mMapEditRatio,
                                     e.mMagicRatio, 0, 0};
            if (kLabels[i] != 0) {
                label = kLabels[i];
                gFormatPercent(value, sizeof value, ratios[i]);
            }
        } else {
            stcEncRecordRow rows[8];
            EncRecordRows(page, rows);
            if (rows[i].label == 10465) {
                label = 10465;
            } else if (rows[i].label != 0) {
                label = rows[i].label;
                gFormatRecordNumber(value, sizeof value, rows[i].value, rows[i].suffix != 0 ? EncText(rows[i].suffix) : "");
            }
        }
        if (label == 10458 && value[0] == '\0') std::snprintf(value, sizeof value, "%s", EncText(10458));
        gDrawText(x + 45, rowY, 20, g_UiColorBase, EncText(label), 7, 0);
        gDrawText(valueX, rowY, 20, g_UiColorBase, value, 7, 0);
    }
}

// The page slide: two phases of seven frames, each moving one panel by
// (51, 21) a frame.
void EncStartSlide(bool next) {
    stcEncyclopedia& e = Enc();
    gPlaySe(9);
    e.mCursor[1] = static_cast<uint8_t>((e.mCursor[1] + (next ? 1 : kEncPageCount - 1)) % kEncPageCount);
    e.mState = kEncSlide;
    e.mSlideTarget = kEncRecords;
    e.mSlideKind = next ? 3 : 5;
    e.mFramesPerPhase = 6;
    e.mFramesLeft = 6;
    e.mStepX = static_cast<int16_t>(300 / 6 + 1);
    e.mStepY = static_cast<int16_t>(128 / 6);
    e.mPanelA[0] = next ? -252 : 48;
    e.mPanelA[1] = next ? 0 : 128;
    e.mPanelB[0] = next ? 48 : 348;
    e.mPanelB[1] = next ? 128 : 0;
}

void EncRecordsStep() {
    stcEncyclopedia& e = Enc();
    if (EncBackAtTop()) return;
    const int32_t page = e.mCursor[1] % kEncPageCount;
    gDrawTextScaled(80, 72, 20, g_UiColorBase, EncText(80050), 1.0f, 1.0f, 7, 0);
    EncDrawRecordPage(page, 48, 128);
    if (EncPressed(2) || EncPressed(13) || EncMouse(kEncWheelDown) ||
        (EncMouse(kEncLeftPress) && EncPointerIn(892, 286, 928, 340))) {
        EncStartSlide(true);
    } else if (EncPressed(0) || EncPressed(10) || EncMouse(kEncWheelUp) ||
               (EncMouse(kEncLeftPress) && EncPointerIn(33, 286, 69, 340))) {
        EncStartSlide(false);
    } else if (EncCancelled()) {
        EncDrop();
        e.mState = kEncMenu;
    }
}

void EncSlideStep() {
    stcEncyclopedia& e = Enc();
    const int32_t page = e.mCursor[1] % kEncPageCount;
    const bool next = e.mSlideKind == 3 || e.mSlideKind == 4;
    const bool oldPhase = e.mSlideKind == 3 || e.mSlideKind == 5;
    int16_t* panel = (e.mSlideKind == 3 || e.mSlideKind == 6) ? e.mPanelB : e.mPanelA;
    const int32_t sx = next ? e.mStepX : -e.mStepX;
    const int32_t sy = oldPhase ? -e.mStepY : e.mStepY;
    panel[0] = static_cast<int16_t>(panel[0] + sx);
    panel[1] = static_cast<int16_t>(panel[1] + sy);
    const int32_t shownPage = oldPhase ? (page + (next ? kEncPageCount - 1 : 1)) % kEncPageCount : page;
    EncDrawRecordPage(shownPage, panel[0], panel[1]);
    if (--e.mFramesLeft >= 0) return;
    if (oldPhase) {
        e.mSlideKind = static_cast<uint16_t>(e.mSlideKind + 1);
        e.mFramesLeft = static_cast<int8_t>(e.mFramesPerPhase);
        return;
    }
    e.mState = e.mSlideTarget;
}

// ---------------------------------------------------------------- other books

template <int N, int C>
void EncIdBookStep(const stcEncyclopediaIdList<N> (&lists)[C], const uint32_t (&texts)[C], const float (&ratios)[C],
                   float ratio, uint8_t* (*mark)(int32_t), uint32_t header, const char* (*name)(uint16_t, char*, size_t)) {
    stcEncyclopedia& e = Enc();
    if (EncBackAtTop()) return;
    if (e.mDepth == 1) {
        if (EncListStep(C, kEncListX, kEncListWidth)) EncDeeper();
        else if (EncCancelled()) EncDrop();
        EncDrawList(kEncListX, kEncListWidth, C, header,
                    [&texts](int32_t i, int32_t x, int32_t y) { gDrawText(x, y, 20, g_UiColorBase, EncText(texts[i]), 7, 0); });
        EncDrawPanel(80788, ratio, texts, ratios, nullptr, C < 8 ? C : 8);
        return;
    }
    const int32_t chosen = EncChosen(1) < C ? EncChosen(1) : 0;
    const stcEncyclopediaIdList<N>& list = lists[chosen];
    EncListStep(list.mCount, kEncListX, kEncListWidth);
    if (EncCancelled()) EncDrop();
    EncDrawList(kEncListX, kEncListWidth, list.mCount, header, [&list, mark, name](int32_t i, int32_t x, int32_t y) {
        const uint8_t* m = mark(list.mNumbers[i]);
        if (m == nullptr || *m == 0) {
            gDrawText(x, y, 20, kEncDimmed, EncText(10006), 7, 0);
            return;
        }
        char text[64];
        gDrawText(x, y, 20, g_UiColorBase, name(list.mIds[i], text, sizeof text), 7, 0);
    });
    const float one[1] = {ratios[chosen]};
    EncDrawPanel(texts[chosen], one[0], texts, one, nullptr, 0);
}

template <class Row>
const char* EncRowName(const clsDataBase<Row>& table, size_t idAt, size_t nameAt, uint16_t id, char* out, size_t size) {
    out[0] = '\0';
    for (uint32_t i = 0; table.mRows != nullptr && i < table.mCount; ++i) {
        const uint8_t* row = table.mRows[i].mBytes;
        if (ReadU16(row + idAt) != id) continue;
        gCopyText(out, size, reinterpret_cast<const char*>(row + nameAt), 62, 64);
        break;
    }
    return out;
}
const char* EncShipName(uint16_t id, char* out, size_t size) { return EncRowName(g_ShipPartsData, 0, 2, id, out, size); }
const char* EncMapEditName(uint16_t id, char* out, size_t size) {
    return EncRowName(g_MapEditShopData, 0, 4, id, out, size);
}
const char* EncMagicName(uint16_t id, char* out, size_t size) {
    out[0] = '\0';
    const stcMagicDatRow* row = g_MagicDat.mFindRow(id);
    return row != nullptr ? clsMagicDat::mGetDisplayName(row, out, size) : out;
}

void EncMapEditStep() {
    stcEncyclopedia& e = Enc();
    if (EncBackAtTop()) return;
    stcEncyclopediaIdList<kMapEditListCapacity> lists[1] = {e.mMapEdit};
    static constexpr uint32_t kTexts[1] = {80776};
    const float ratios[1] = {e.mMapEditRatio};
    // The book has one level: its list opens at depth 1.
    if (e.mDepth == 1) e.mDepth = 2;
    EncIdBookStep(lists, kTexts, ratios, e.mMapEditRatio, gMapEditMark, 80054, EncMapEditName);
    if (e.mDepth == 1) {
        e.mDepth = 0;
        gMapEditFacilityNotify(g_MapEdit);
        return;
    }
    // The framed picture of an obtained entry under the cursor: the icon of
    // its object class (the row's picture id modulo 10000).
    const int32_t at = EncChosen(2);
    if (at < 0 || at >= e.mMapEdit.mCount) return;
    const uint8_t* mark = gMapEditMark(e.mMapEdit.mNumbers[at]);
    if (mark == nullptr || *mark == 0) return;
    for (uint32_t i = 0; g_MapEditShopData.mRows != nullptr && i < g_MapEditShopData.mCount; ++i) {
        const uint8_t* row = g_MapEditShopData.mRows[i].mBytes;
        if (ReadU16(row) != e.mMapEdit.mIds[at]) continue;
        gDrawWindowFrame(kEncPictureX, kEncPictureY, 30, 116, 108, 7);
        gMapEditDrawObjectIcon(g_MapEdit, kEncPictureX + 10, kEncPictureY + 6, 20, ReadU16(row + kEncShopPicture) % 10000,
                               96, 96);
        break;
    }
}

void EncCharactersStep() {
    stcEncyclopedia& e = Enc();
    if (EncBackAtTop()) return;
    EncListStep(e.mListedCount, kEncListX, kEncListWidth);
    if (EncCancelled()) {
        EncCancelSound();
        e.mDepth = 0;
    }
    EncDrawList(kEncListX, kEncListWidth, e.mListedCount, 80774, [](int32_t i, int32_t x, int32_t y) {
        const int32_t r = Enc().mListedRows[i];
        if (Enc().mTierMask[r] == 0 || g_RecordZukanDat.mRows == nullptr || r >= g_RecordZukanDat.mCount) {
            gDrawText(x, y, 20, kEncDimmed, EncText(10006), 7, 0);
            return;
        }
        char name[64];
        gCopyText(name, sizeof name, reinterpret_cast<const char*>(g_RecordZukanDat.mRows[r].mBytes + 2), 62, 64);
        gDrawText(x, y, 20, g_UiColorBase, name, 7, 0);
    });
    const float ratios[1] = {gCharacterBookRatio()};
    static constexpr uint32_t kTexts[1] = {80798};
    EncDrawPanel(80798, ratios[0], kTexts, ratios, nullptr, 0);
}

void EncFlagsStep() {
    stcEncyclopedia& e = Enc();
    if (EncBackAtTop()) return;
    const bool open = gCheckGameFlag(2000) != 0 || gCheckGameFlag(1099) != 0;
    if (EncCancelled()) {
        EncCancelSound();
        e.mDepth = 0;
        return;
    }
    if (!open) {
        gDrawWindowFrame(kEncListX - 10, kEncListY - 40, 30, kEncListWidth + 20, 80, 7);
        gDrawText(kEncListX, kEncListY, 20, g_UiColorBase, EncText(10494), 7, 0);
        EncHelp(EncText(30005));
        return;
    }
    EncListStep(12, kEncListX, kEncListWidth);
    EncDrawList(kEncListX, kEncListWidth, 12, 80056, [](int32_t i, int32_t x, int32_t y) {
        const bool set = gCheckGameFlag(3470 + i) != 0;
        gDrawText(x, y, 20, g_UiColorBase, EncText(set ? 80811u + uint32_t(i) : 10499u), 7, 0);
    });
    const int32_t row = EncChosen(1) % 12;
    EncHelp(EncText(gCheckGameFlag(3470 + row) != 0 ? 80823u + uint32_t(row) : 10499u));
}

void EncTalkStep() {
    stcEncyclopedia& e = Enc();
    if (e.mDepth == 1) {
        script.mStartTalk(kEncTalkKey, 0, 0, nullptr);
        e.mDepth = 2;
        return;
    }
    if (script.mIsTalkActive()) return;
    e.mDepth = 0;
    e.mState = kEncMenu;
}

void EncStep() {
    stcEncyclopedia& e = Enc();
    switch (e.mState) {
        case kEncPrepared: e.mState = kEncMenu; break;
        case kEncMenu: EncMenuStep(); break;
        case kEncItems: EncItemBookStep(); break;
        case kEncRecords: EncRecordsStep(); break;
        case kEncCharacters: EncCharactersStep(); break;
        case kEncShipParts:
            EncIdBookStep(e.mShipParts, kEncShipTexts, e.mShipRatios, e.mShipRatio, gShipPartMark, 80053, EncShipName);
            break;
        case kEncMapEdit: EncMapEditStep(); break;
        case kEncMagic:
            EncIdBookStep(e.mMagic, kEncMagicTexts, e.mMagicRatios, e.mMagicRatio, gMagicMark, 80055, EncMagicName);
            break;
        case kEncFlags: EncFlagsStep(); break;
        case kEncTalk: EncTalkStep(); break;
        case kEncSlide: EncSlideStep(); break;
        default: e.mState = kEncMenu; break;
    }
}

}  // namespace

void gEncyclopediaTask(int32_t firstCall) {
    if (firstCall == 0) {
        gFacilityReset();
        gSetDirectionInputMode(2);
        gPrepareEncyclopedia();
        // The map-edit shop book draws from the editor's sheets.
        gLoadFacilitySheetTextures();
        gMapEditTakeSheetTextures(g_MapEdit);
    }
    gFacilityBackground();
    EncStep();
    if (g_Encyclopedia.mState != kEncTalk) DrawFacilityCaption(13, 35, 20);
    gFacilityDrawTail(false);
}
