// The encyclopedia facility (task 46): the top menu, the five books, the
// seven record pages with their slide, the flag entries and the keeper's
// talk, each a state of g_Encyclopedia, stepped and drawn once a frame
// inside the facility frame.

#include <cstdio>
#include <cstring>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "core/byte_order.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/game/play_record_levels.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/traceobj/chranm_services.h"
#include "game/rt560e/game/traceobj/chranmobj.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/facility/facility_list.h"
#include "game/rt560e/task/facility/facility_screens.h"
#include "game/rt560e/task/facility/facility_sheets.h"
#include "game/rt560e/task/facility/menu_preview.h"
#include "game/rt560e/task/facility/services/colour_flags.h"
#include "game/rt560e/task/facility/services/encyclopedia.h"
#include "game/rt560e/task/entry/map_edit_entry.h"

namespace {

using Zant::Core::ReadU16;

// These values are stored in g_Encyclopedia.mState and select the handler in EncStep. The menu
// table stores them too, with 0 meaning a refused entry there, so kEncPrepared can't be the target
// of a menu row.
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
// The list window is drawn 10 pixels wider on both sides, from x 38 to 488, which keeps it clear
// of the side panel that starts at 520.
constexpr int32_t kEncListX = 48, kEncListY = 117, kEncListWidth = 430;
constexpr int32_t kEncPanelX = 520, kEncPanelY = 77, kEncPanelWidth = 392;
// The item book's preview frame; its coverage panel moves below it.
constexpr int32_t kEncPreviewX = 700, kEncPreviewY = 108, kEncPreviewW = 212, kEncPreviewH = 188;
// The preview ends at y 108 + 188 = 296, so a panel at 304 leaves a gap of 8 pixels.
constexpr int32_t kEncCoverageBelowY = 304;
constexpr int32_t kEncLeaveScript = 10;
constexpr int32_t kEncPageCount = 7;
constexpr int32_t kEncTalkKey = 2002314;
constexpr int32_t kEncDimmed[4] = {64, 64, 64, 128};
constexpr int32_t kEncWhite[4] = {128, 128, 128, 128};
// The item rows' mark columns, right of the name, and an item row's kind.
constexpr int32_t kEncMarkColumnsX = 250, kEncMarkColumnW = 48;
constexpr size_t kEncItemRowKind = 235;
// The map-edit shop book's picture frame, below its panel, and the picture
// id of a MapEditShop.dat row.
constexpr int32_t kEncPictureX = 520, kEncPictureY = 77;
constexpr size_t kEncShopPicture = 2, kEncShopName = 4;
// The map-edit shop book's percentage at the bottom; the magic book's
// category percentage below its information window.
constexpr int32_t kEncMapEditPanelY = 400, kEncMagicPanelY = 352;
// An mskill.dat row's icon kind.
constexpr size_t kEncSkillIconKind = 10;

struct stcEncMenuEntry {
    uint32_t label;
    uint8_t state;  // 0: refused
    uint32_t help;
};
// The order here is the order on screen. A row's state is copied straight into mState when it is
// chosen. The row with state 0 is drawn shaded with an icon behind its label, and choosing it
// plays sound 4 and changes nothing.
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
// The first number of a pair indexes g_Encyclopedia.mItems, and the three tables together cover
// categories 1 to 16. Their lengths are repeated by hand in EncGroupRows, so adding a row means
// changing the count there as well.
constexpr stcEncCategoryRow kEncGroup0[] = {{1, 50195}, {2, 50194}, {3, 50253}, {4, 50182},
                                            {5, 50229}, {6, 50290}, {7, 50236}, {8, 80781}};
constexpr stcEncCategoryRow kEncGroup1[] = {{9, 50309}, {10, 80782}, {11, 80783}, {12, 80784}};
constexpr stcEncCategoryRow kEncGroup2[] = {{13, 50233}, {14, 80785}, {15, 80786}, {16, 80787}};
constexpr uint32_t kEncShipTexts[kShipPartCategories] = {80799, 80800, 80801, 80802, 80803, 80804};
constexpr uint32_t kEncMagicTexts[kMagicCategories] = {80805, 50195, 50194, 50253, 50182, 50229,
                                                       50290, 80806, 80807, 80808, 80809, 80810};

const char* EncText(uint32_t id) { return gGetTextOrEmpty(id); }
// A button counts as pressed when its query returns exactly 2; other values are ignored.
bool EncPressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
// The cursor services are optional hooks. A missing one reads as "not pressed", "not moved" or "no
// popup", so the pages still work from buttons alone.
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
    // The position was set to (-1, -1) beforehand, so without a pointer hook no rectangle with
    // non-negative corners contains it.
    const stcCursorServices& s = gCursorServices();
    if (s.mMousePosition != nullptr) s.mMousePosition(x, y);
}
bool EncPointerIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t x, y;
    EncPointer(&x, &y);
    // The right and bottom edges are excluded, so a pointer on the border of two list rows belongs
    // to the lower row alone.
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}
bool EncPopupShown() {
    const stcCursorServices& s = gCursorServices();
    return s.mOpenPopups != nullptr && s.mOpenPopups() != 0;
}
uint32_t EncLanguage() { return gGetLanguageInfo()->mTextLanguage; }
void EncHelp(const char* text) { gFacilityHooks().mDrawBottomHelpBar(text, g_UiColorBase, 0); }

stcEncyclopedia& Enc() { return g_Encyclopedia; }
// Cursor and scroll position are kept per depth, which is why stepping back finds the earlier list
// where it was left. A depth of 5 or more is held to index 4. Both functions follow mDepth, so a
// change of depth also changes which list they refer to.
uint8_t& EncRow() { return Enc().mCursor[Enc().mDepth < 5 ? Enc().mDepth : 4]; }
uint8_t& EncTop() { return Enc().mTop[Enc().mDepth < 5 ? Enc().mDepth : 4]; }

bool EncCancelled() { return EncPressed(kEncCancel) || EncMouse(kEncRightPress); }
// Input is switched off for the rest of the frame so that code running later does not act on the
// same press. Running effects are stopped before sound 3 starts; the other way round, the cancel
// sound would be cut off too.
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
    // The stored position may come from a longer list, so it is fitted to this one first: the
    // scroll position is pulled back until the window is full, and a cursor beyond the visible
    // rows goes to 0.
    if (top + visible > total) top = static_cast<uint8_t>(total - visible);
    if (row >= visible) row = 0;
    stcListCursor moved = {};
    gUpdateListCursor(&moved, row, top, total, visible, 1);
    if (moved.mRow != row || moved.mTop != top) gPlaySe(2);
    row = static_cast<uint8_t>(moved.mRow);
    top = static_cast<uint8_t>(moved.mTop);
    const int32_t maxTop = total - visible;
    // The wheel scrolls by a page and leaves the cursor on its screen row. With 20 rows and 8
    // shown the last scroll position is 12, so scrolling down goes 0, 8, 12, and scrolling up goes
    // 12, 4, 0.
    if (EncMouse(kEncWheelUp)) top = static_cast<uint8_t>(top >= rows ? top - rows : 0);
    if (EncMouse(kEncWheelDown)) top = static_cast<uint8_t>(top + rows <= maxTop ? top + rows : maxTop);
    bool clicked = false;
    // Pointer rows are looked at only after a movement or a click, so a resting pointer does not
    // pull the cursor back while the buttons move it.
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

// The depth is raised before the resets, so they clear the position of the list being entered and
// leave the parent's position as it was.
void EncDeeper() {
    gPlaySe(1);
    ++Enc().mDepth;
    EncRow() = 0;
    EncTop() = 0;
}

// A list window of `total` rows whose row i is drawn by `draw`.
template <class Draw>
void EncDrawList(int32_t x, int32_t width, int32_t total, uint32_t title, Draw draw) {
    // The frame has a fixed height for eight rows, while the row callback runs for visible rows
    // alone. It receives the index into the full list, with the scroll position already added, so
    // it can index its data directly. An empty list gets no cursor.
    const int32_t visible = total < kEncRows ? total : kEncRows;
    gDrawWindowFrame(x - 10, kEncListY - 40, 30, width + 20, kEncRowHeight * kEncRows + 52, 7);
    gDrawText(x, kEncListY - 32, 20, g_UiColorBase, EncText(title), 7, 0);
    for (int32_t i = 0; i < visible; ++i) draw(EncTop() + i, x + 24, kEncListY + kEncRowHeight * i);
    if (total > 0) gDrawCursorArrow(x - 4, kEncListY + kEncRowHeight * EncRow(), 10, 1);
    if (total > kEncRows) {
        gFacilityWidgetHooks().mDrawScrollArrows(x - 10, kEncListY - 8, width + 20, kEncRowHeight * kEncRows + 16,
                                                 EncTop(), kEncRows, total);
    }
}

// The side panel at y: a title with a percentage, then labelled
// percentages (text 10498 for a row not shown), right-aligned.
void EncDrawPanelAt(int32_t y, uint32_t title, float ratio, const uint32_t* labels, const float* ratios,
                    const bool* shown, int32_t rows) {
    // Percentages end at x 520 + 392 - 16 = 896. The height follows the rows: three give 56 + 84 =
    // 140. With zero rows the label and ratio arrays are not touched, so callers may pass null for
    // them, and a null `shown` means that no row is held back.
    const int32_t right = kEncPanelX + kEncPanelWidth - 16;
    gDrawWindowFrame(kEncPanelX, y, 30, kEncPanelWidth, 56 + kEncRowHeight * rows, 7);
    gDrawText(kEncPanelX + 16, y + 12, 20, g_UiColorBase, EncText(title), 7, 0);
    gDrawPercentRight(right, y + 12, 20, g_UiColorBase, ratio, 1);
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t rowY = y + 44 + kEncRowHeight * i;
        gDrawText(kEncPanelX + 32, rowY, 20, g_UiColorBase, EncText(labels[i]), 7, 0);
        if (shown == nullptr || shown[i]) {
            gDrawPercentRight(right, rowY, 20, g_UiColorBase, ratios[i], 1);
        } else {
            const char* none = EncText(10498);
            gDrawText(right - gGetTextWidth(none, 1.0f), rowY, 20, g_UiColorBase, none, 7, 0);
        }
    }
}
void EncDrawPanel(uint32_t title, float ratio, const uint32_t* labels, const float* ratios, const bool* shown,
                  int32_t rows) {
    EncDrawPanelAt(kEncPanelY, title, ratio, labels, ratios, shown, rows);
}

// The item book's coverage: the points ratio on the title line, the three
// bits' ratios below it with their mark icons. At a category a bit no entry
// can have shows text 10498.
void EncDrawCoverage(int32_t y, uint32_t title, const stcEncyclopediaSummary& s, bool categoryLevel) {
    static constexpr uint32_t kLabels[3] = {80789, 80790, 80791};
    // Group and total panels show the three ratios whatever the counts are; the check for possible
    // bits applies at category level alone.
    const bool shown[3] = {!categoryLevel || s.mPossible[0] != 0, !categoryLevel || s.mPossible[1] != 0,
                           !categoryLevel || s.mPossible[2] != 0};
    EncDrawPanelAt(y, title, s.mPointsRatio, kLabels, s.mRatio, shown, 3);
    for (int32_t b = 0; b < 3; ++b) gDrawMarkIcon(kEncPanelX + 8, y + 42 + kEncRowHeight * b, 20, 22, 20, b);
}

// ---------------------------------------------------------------- character book preview

// The char.dat fields the character book reads.
constexpr size_t kEncClassRowId = 404, kEncClassRowName = 510;
// The zukan.dat fields: the name, the family key and eight description
// lines.
constexpr size_t kEncZukanName = 2, kEncZukanKey = 66, kEncZukanLines = 68, kEncZukanLineSize = 128;
// The eight description lines must end exactly where the row ends, 68 + 8 * 128 = 1092 bytes. If
// the record size changes, the build stops here instead of reading past a row.
static_assert(kEncZukanLines + 8 * kEncZukanLineSize == stcRecordZukanDat::kRowSize);
static_assert(kClassRowDisplayType < stcCharacterDat::kRowSize && kEncClassRowName + 64 <= stcCharacterDat::kRowSize);
// Entering the book sets the preview up for this class animation.
constexpr int32_t kEncFirstPreviewAnime = 1010;
// The hint under the preview (a click on it changes the variant forward).
constexpr int32_t kEncHintX = 48, kEncHintY = 432, kEncHintH = 36;

// The animation file the preview shows (the class's anime id + 4) and the
// file it asked bank 2 for, -1 none.
int32_t g_EncCharaShownFile = -1;
// Two file numbers are kept because they answer different questions: the shown one tells
// EncCharaDetail whether the player needs a new set-up, the loaded one tells EncCharaFileLoad what
// it has to release.
int32_t g_EncCharaLoadedFile = -1;

// Holds at most one file in bank 2. Asking for the file already held does nothing; any other
// request first releases the old one, then loads the new one. Passing -1 therefore just releases.
// The id must fit in 16 bits, since the bank is called with a uint16_t.
void EncCharaFileLoad(int32_t file) {
    if (file == g_EncCharaLoadedFile) return;
    stcAnimeTableBank* bank = gGetAnimeTableBank(2);
    if (bank != nullptr && g_EncCharaLoadedFile > 0) bank->mReleaseById(static_cast<uint16_t>(g_EncCharaLoadedFile));
    g_EncCharaLoadedFile = -1;
    if (bank == nullptr || file <= 0 || file > 0xFFFF) return;
    bank->mRequestAndWait(static_cast<uint16_t>(file), 1, 0);
    g_EncCharaLoadedFile = file;
}

// The preview of display kind k for anime id a: its animation, position,
// scale and play mode. m is the text language's margin.
void EncCharaPreviewSetUp(clsAnimPlayManager* p, int32_t kind, int32_t a) {
    const uint32_t language = EncLanguage();
    const int32_t m = (language == 0 || language == 2) ? 32 : 12;
    const int32_t file = a + 4;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // The file is requested before the player is pointed at it below. Kinds other than 0 and 1
    // load nothing and leave the position at 0.
    if (kind == 0 || kind == 1) EncCharaFileLoad(file);
    if (kind == 0) {
        p->mSetAnimation(gResolveAnmBank(file), 101, 255, 255);
        p->mPlay(0);
        p->mSetPartOverride(0, 1, file);
        p->mSetPartShown(1, 1);
        p->mSetVariant(0, 255, 0);
        p->mApplyVisible();
        p->mSetVariant(0, 255, 0);
        x = static_cast<float>(m + 305);
        y = 384.0f;
        z = 10.0f;
    } else if (kind == 1) {
        p->mSetAnimation(file, 1, 255, 0);
        p->mSetVariant(0, 255, 0);
        // Kind 1 places certain animations by hand. For id 2030 in language 1 the margin is 12, so
        // x is 12 + 305 - 3 = 314 and y is 395. In language 0 the margin is 32 and 20 more is
        // added, which gives 357.
        y = (a == 2030 || a == 2140) ? 395.0f : 384.0f;
        int32_t px = m + 315;
        if (a == 2030 || a == 2110 || a == 2150 || a == 2190) px = m + 305;
        else if (a == 2120 || a == 2130 || a == 2170) px = m + 300;
        else if (a == 2140) px = m + 290;
        if (language == 0) px += 20;
        else if (language == 1) px -= 3;
        x = static_cast<float>(px);
    }
    p->screenMode = 1;
    p->mSetPositionXYZ(x, y, z, 0);
    p->mSetScale(0.75f, 0.75f, 0);
    p->mSetMode(10);
    p->mPlay(0);
    p->mSetVisible(1);
    p->mApplyVisible();
    // Recorded for any kind, even one that loaded nothing, so EncCharaDetail does not repeat the
    // set-up in the next frame.
    g_EncCharaShownFile = file;
}

void EncCharaPreviewHide() {
    if (clsAnimPlayManager* p = Enc().mCharaPreview) {
        p->mSetVisible(0);
        p->mApplyVisible();
    }
}

// The preview's player back to the pool, and its file to its bank.
void EncCharaPreviewRelease() {
    stcEncyclopedia& e = Enc();
    // The player goes back to the pool before its file is released, so it is no longer held here
    // when the bank gives the file up. Calling this with nothing held is harmless to the state:
    // the pointer stays null and both file numbers stay -1.
    if (e.mCharaPreview != nullptr) anmReleasePlayManager(e.mCharaPreview);
    e.mCharaPreview = nullptr;
    EncCharaFileLoad(-1);
    g_EncCharaShownFile = -1;
}

// Listed row i becomes the book's current zukan.dat row, its key's class
// row the current class row (none for key 0), variant 0.
void EncCharaSelect(int32_t i) {
    stcEncyclopedia& e = Enc();
    // The current rows are cleared before the checks, so a bad index, an empty list or a missing
    // table leaves nothing selected, and the detail panel then shows the unknown texts.
    e.mZukanRow = nullptr;
    e.mCharaRow = nullptr;
    e.mPreviewVariant = 0;
    if (i < 0 || i >= e.mListedCount || g_RecordZukanDat.mRows == nullptr) return;
    const int32_t r = e.mListedRows[i];
    if (r >= static_cast<int32_t>(g_RecordZukanDat.mCount)) return;
    e.mZukanRow = g_RecordZukanDat.mRows[r].mBytes;
    e.mCharaRow = gFindClassRow(ReadU16(e.mZukanRow + kEncZukanKey));
}

// Entering the book: a player from the pool, set up for the first class
// animation, and the first listed row.
void EncCharaEnter() {
    stcEncyclopedia& e = Enc();
    // A player still held is used again instead of taking a second one. The set-up here uses file
    // 1010 + 4 = 1014, and EncCharaDetail replaces it as soon as the selected row's class needs
    // another file.
    if (e.mCharaPreview == nullptr) e.mCharaPreview = anmCreatePlayManager();
    g_EncCharaShownFile = -1;
    if (e.mCharaPreview != nullptr) EncCharaPreviewSetUp(e.mCharaPreview, 0, kEncFirstPreviewAnime);
    EncCharaSelect(0);
}

// Whether the current class row's family offers variant v: 0-5 as new
// classes of the family, 6-8 as owned colours of the class.
bool EncCharaVariantAvailable(int32_t v) {
    const uint8_t* row = Enc().mCharaRow;
    if (row == nullptr) return false;
    const int32_t classId = ReadU16(row + kEncClassRowId);
    // The last digit of the class id is replaced by the variant: class 2034 with variant 2 asks
    // for 2032. Colours 6 to 8 are asked for with the full class id instead.
    if (v <= 5) return gFindNewClassIndex(classId / 10 * 10 + v) != -1;
    return gIsColourOwned(static_cast<uint32_t>(classId), static_cast<uint32_t>(v)) != 0;
}

// The next available variant from the current one by `step` (1 or 8, that
// is -1 mod 9); the current one when none other is.
int32_t EncCharaNextVariant(int32_t step) {
    const int32_t start = Enc().mPreviewVariant;
    // Steps around a ring of nine variants. From 0 with step 8 the order is 8, 7, 6 and so on
    // down; with step 1 it is 1, 2, 3. The walk ends when it comes back to the start, so it
    // finishes even if no other variant is available.
    for (int32_t n = 1; n <= 9; ++n) {
        const int32_t v = (start + step * n) % 9;
        if (v == start) break;
        if (EncCharaVariantAvailable(v)) return v;
    }
    return start;
}

// ---------------------------------------------------------------- top menu

int32_t EncMenuWidthUnits() {
    // The width is chosen by language, and EncMenuStep places the window so that its right edge
    // stays at 912: 19 units give x 436 and width 476, 13 give 580 and 332, and 9 give 676 and
    // 236.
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
                // Positions of the deeper lists are cleared when a page is entered, but depth 0 is
                // left alone, so coming back to the menu finds the cursor on the same entry. Depth
                // 1 is where a page starts; 0 is its signal to leave.
                for (int32_t d = 1; d < 5; ++d) e.mCursor[d] = e.mTop[d] = 0;
                e.mState = entry.state;
                e.mDepth = 1;
                // The character book needs its preview player before its first frame. It is the
                // one page with work to do on entry from the menu.
                if (entry.state == kEncCharacters) EncCharaEnter();
            }
        } else if (EncCancelled()) {
            EncCancelSound();
            // A player that is still held is given back before the facility is left through its
            // script.
            EncCharaPreviewRelease();
            gSetDirectionInputMode(1);
            gStartScript(kEncLeaveScript, nullptr);
        }
    }
    // The drawing is outside the popup check, so the menu stays on screen, without reacting, while
    // a popup is open.
    gDrawWindowFrame(x, 167, 30, 24 * a + 20, kEncRowHeight * kEncMenuCount + 24, 7);
    for (int32_t i = 0; i < kEncMenuCount; ++i) {
        const bool refused = kEncMenuEntries[i].state == 0;
        const int32_t y = 179 + kEncRowHeight * i;
        const char* label = EncText(kEncMenuEntries[i].label);
        gDrawText(x + 24, y, 20, refused ? g_UiColorShade : g_UiColorBase, label, 7, 0);
        if (refused) gDrawIconById(x + 28 + gGetTextWidth(label, 1.0f), y, 20, 108, 24, 24, kEncWhite, 7);
    }
    gDrawCursorArrow(x, 179 + kEncRowHeight * e.mCursor[0], 10, 1);
    EncHelp(EncText(kEncMenuEntries[EncChosen(0) % kEncMenuCount].help));
}

// Every page leaves for the top menu once its depth drops to 0.
bool EncBackAtTop() {
    // Pages call this first. A cancel at depth 1 lowers the depth to 0 and the frame is finished
    // as usual; the next frame arrives here and switches to the menu.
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
    // Any group other than 1 or 2 gets the first table, so the result is never null and the count
    // is never 0, which callers rely on when they take a remainder by it.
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

// The record a book row names: the item's id, kind, rarity band and name
// (no creation, so drawing a row rolls nothing).
stcItemWork EncListedItem(uint16_t itemId) {
    stcItemWork item;
    // An id without a table row still gives a usable record: id and rarity are set, while kind and
    // name keep what the new record started with.
    item.itemId = itemId;
    item.rarity = 255;
    if (const stcItemDatRow* row = g_ItemDat.mFindRow(itemId)) {
        item.kind = row->mBytes[kEncItemRowKind];
        gCopyText(item.name, sizeof item.name, reinterpret_cast<const char*>(row->mBytes + 32), kMaxNameText, 64);
    }
    return item;
}

// The preview's display item: made once for an id and mark choice (its
// creation rolls), then kept while neither changes.
stcItemWork g_EncShownItem;
int32_t g_EncShownItemId = -1;
int32_t g_EncShownChoice = -1;

const stcItemWork& EncPreviewItem(uint16_t itemId, uint8_t choice) {
    // Creation involves chance, so making the item anew in each frame could make the preview
    // change while the cursor rests. The last id and choice are the key; both start at -1, which
    // no 16-bit id or 8-bit choice equals, and gEncyclopediaTask sets them back to that on its
    // first call.
    if (g_EncShownItemId != itemId || g_EncShownChoice != choice) {
        g_EncShownItem.mClear();
        g_EncShownItem.mCreate(itemId, 1000, 0);
        // The mark choice is the picture's colour variant and its mark.
        g_EncShownItem.rarityClass = choice;
        g_EncShownItem.tail[kItemPreviewMarkByte] = static_cast<uint8_t>(choice + 1);
        gCopyText(g_EncShownItem.text325, sizeof g_EncShownItem.text325, EncText(50154));
        g_EncShownItemId = itemId;
        g_EncShownChoice = choice;
    }
    return g_EncShownItem;
}

// The mark choice rests on an obtained bit: the chosen one when obtained,
// else the first of bits 1, 2, 4; `step` 1 or 2 moves to the next or the
// previous obtained one.
uint8_t EncMarkChoice(uint8_t choice, uint8_t mark, int32_t step) {
    // With mark 6, bits 1 and 2 are obtained: choice 0 falls to 1, and step 1 then moves to 2.
    // Step 2 from choice 1 tries (1 + 2) % 3 = 0, which is missing, then (1 + 4) % 3 = 2, and
    // returns 2.
    if (choice > 2 || (mark & (1 << choice)) == 0) {
        for (uint8_t b = 0; b < 3; ++b) {
            if ((mark & (1 << b)) != 0) {
                choice = b;
                break;
            }
        }
    }
    for (int32_t n = 1; step != 0 && n < 3; ++n) {
        const int32_t b = (choice + step * n) % 3;
        if ((mark & (1 << b)) != 0) return static_cast<uint8_t>(b);
    }
    return choice > 2 ? 0 : choice;
}

// The preview of the entry under the cursor (hidden first every frame).
void EncItemPreview(const stcItemBookCategory& c, int32_t entries) {
    stcEncyclopedia& e = Enc();
    // The old picture is cleared before the checks, so moving to an entry that is not obtained, or
    // to an empty category, does not leave the previous item on show.
    if (g_MenuPreview != nullptr) g_MenuPreview->mClear();
    const int32_t entry = EncChosen(3);
    const uint8_t* mark = entry < entries ? gItemMark(c.mNumbers[entry]) : nullptr;
    if (mark == nullptr || *mark == 0) {
        EncHelp(EncText(10493));
        return;
    }
    const int32_t step = EncPressed(2) ? 1 : EncPressed(0) ? 2 : 0;
    // The choice is stored on the page and corrected for the entry at hand, so moving along the
    // list keeps the same mark where the entry has it.
    e.mMarkChoice = EncMarkChoice(e.mMarkChoice, *mark, step);
    const stcItemWork& item = EncPreviewItem(c.mItemIds[entry], e.mMarkChoice);
    gFacilityWidgetHooks().mDrawItemHelpLine(&item);
    if (g_MenuPreview != nullptr) {
        g_MenuPreview->mShowItem(&item, kEncPreviewX, kEncPreviewY, 1, kEncPreviewW, kEncPreviewH);
    }
}

// An entry row: the dimmed 10006 until obtained, else the name with its icon
// and a column per mark bit: the bit's icon when obtained, 10498 when the
// entry cannot have it.
void EncDrawItemEntry(const stcItemBookCategory& c, int32_t i, int32_t x, int32_t y) {
    const uint8_t* mark = gItemMark(c.mNumbers[i]);
    if (mark == nullptr || *mark == 0) {
        gDrawText(x, y, 20, kEncDimmed, EncText(10006), 7, 0);
        return;
    }
    const stcItemWork item = EncListedItem(c.mItemIds[i]);
    gFacilityWidgetHooks().mDrawItemName(&item, x, y, 20, 0);
    for (int32_t b = 0; b < 3; ++b) {
        const int32_t column = x + kEncMarkColumnsX + kEncMarkColumnW * b;
        // Three cases per column: a mark the entry can't have shows text 10498, an obtained one
        // shows its icon, and one that is possible but still missing leaves the column blank.
        if ((c.mPossibleMarks[i] & (1 << b)) == 0) {
            gDrawText(column, y, 20, kEncDimmed, EncText(10498), 7, 0);
        } else if ((*mark & (1 << b)) != 0) {
            gDrawMarkIcon(column + 4, y + 1, 20, 24, 22, b);
        }
    }
}

// Three levels share one step: groups at depth 1, categories at 2 and entries at 3. The chosen
// rows of the upper levels are looked up again in each frame from their stored cursors and fall
// back to row 0 if out of range. The item preview is opened on the way from 2 to 3 and closed on
// the way back, so those two calls must stay paired.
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
        EncDrawCoverage(kEncPanelY, 80788, e.mItemTotal, false);
    } else if (e.mDepth == 2) {
        if (EncListStep(groupRows, kEncListX, kEncListWidth)) {
            EncDeeper();
            gMenuPreviewOpen();
        } else if (EncCancelled()) {
            EncDrop();
        }
        EncDrawList(kEncListX, kEncListWidth, groupRows, kEncGroupTexts[group], [rows](int32_t i, int32_t x, int32_t y) {
            gDrawText(x, y, 20, g_UiColorBase, EncText(rows[i].text), 7, 0);
        });
        EncDrawCoverage(kEncPanelY, kEncGroupTexts[group], e.mItemGroups[group], false);
    } else {
        if (EncPressed(10) || EncPressed(13)) {
            gPlaySe(9);
            // Buttons 10 and 13 go to the previous and the next category without leaving the
            // entries. In a group of four, going back from row 0 gives (0 + 3) % 4 = 3. Scroll
            // position 0 is enough, because no group has more than the eight rows that fit.
            const int32_t step = EncPressed(13) ? 1 : groupRows - 1;
            e.mCursor[2] = static_cast<uint8_t>((categoryRow + step) % groupRows);
            e.mTop[2] = 0;
            e.mCursor[3] = e.mTop[3] = 0;
        } else {
            EncListStep(entries, kEncListX, kEncListWidth);
            if (EncCancelled()) {
                gMenuPreviewClose();
                EncDrop();
                // Returns before drawing, because the depth has already dropped and the list
                // helpers would now use the category list's cursor for the entries.
                return;
            }
        }
        // The category is looked up a second time because the switch above may have changed it in
        // this frame. The values computed at the top would still describe the old one.
        const int32_t shownRow = EncChosen(2) < groupRows ? EncChosen(2) : 0;
        const stcItemBookCategory* shown = &e.mItems[rows[shownRow].category];
        const int32_t shownEntries =
            shown->mSummary.mCount < kItemCategoryCapacity ? shown->mSummary.mCount : kItemCategoryCapacity;
        EncDrawList(kEncListX, kEncListWidth, shownEntries, 80048,
                    [shown](int32_t i, int32_t x, int32_t y) { EncDrawItemEntry(*shown, i, x, y); });
        gDrawText(kEncListX + 24 + kEncMarkColumnsX, kEncListY - 32, 20, g_UiColorBase, EncText(80049), 7, 0);
        EncDrawCoverage(kEncCoverageBelowY, rows[shownRow].text, shown->mSummary, true);
        EncItemPreview(*shown, shownEntries);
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
    // Reads by byte offset into the game work. Copying the bytes avoids reading through a pointer
    // of the wrong type or alignment; the offsets depend on that structure's layout and must
    // change with it.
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

// Fills the eight rows of pages 0 to 5. The rows are cleared first, so one that a page does not
// set has label 0 and is drawn as a blank line. Page 6 has no case here, since its percentages
// come from EncDrawRecordPage.
void EncRecordRows(int32_t page, stcEncRecordRow (&rows)[8]) {
    const stcPlayRecordBlock r = gGetPlayRecords();
    const uint32_t l = EncLanguage();
    const bool eastern = l == 1 || l == 3 || l == 4 || l == 5;
    for (stcEncRecordRow& row : rows) row = {0, 0, 0};
    // Signed counters are raised to 0 before the cast; -1 would otherwise turn into an enormous
    // unsigned number on screen.
    auto u = [](int64_t v) { return static_cast<uint64_t>(v < 0 ? 0 : v); };
    switch (page) {
        case 0:
            // The stored cycle count starts one below the number shown: 0 is displayed as 1. Row 0
            // of this page stays blank here because EncDrawRecordPage puts the play time there.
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
    // The value column depends on the language: with x 48 it is 437 for language 0, 365 for 2 and
    // 3, and 360 for the others.
    const int32_t valueX = x + (l == 0 ? 384 : 312) + ((l == 0 || l == 2 || l == 3) ? 5 : 0);
    // The vertical positions are written as screen positions minus 128, so a page drawn at its
    // resting y of 128 lands on the first number. The slide passes other x and y values and the
    // whole page moves with them.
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
        // -1 means that the row has no percentage. A ratio of exactly 0 is still drawn as a
        // percentage, which a test for non-zero would lose.
        float percent = -1.0f;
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
                percent = ratios[i];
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
        // A row that nothing filled still has label 10458, and its value gets the same text. A
        // 10465 row does not match, so its value column stays empty.
        if (label == 10458 && value[0] == '\0') std::snprintf(value, sizeof value, "%s", EncText(10458));
        gDrawText(x + 45, rowY, 20, g_UiColorBase, EncText(label), 7, 0);
        if (percent >= 0.0f) gDrawPercent(valueX, rowY, 20, g_UiColorBase, percent, 1);
        else gDrawText(valueX, rowY, 20, g_UiColorBase, value, 7, 0);
    }
}

// The page slide: two phases of seven frames, each moving one panel by
// (51, 21) a frame.
void EncStartSlide(bool next) {
    stcEncyclopedia& e = Enc();
    gPlaySe(9);
    // The page number changes at once, before the animation. While the slide runs, mCursor[1] is
    // already the new page and EncSlideStep works out the old one from it. Going back adds 6, so
    // page 0 leads to 6.
    e.mCursor[1] = static_cast<uint8_t>((e.mCursor[1] + (next ? 1 : kEncPageCount - 1)) % kEncPageCount);
    e.mState = kEncSlide;
    e.mSlideTarget = kEncRecords;
    // Kinds 3 and 4 are the two phases of going forward, 5 and 6 those of going back. The odd kind
    // moves the old page away, the even one brings the new page in.
    e.mSlideKind = next ? 3 : 5;
    e.mFramesPerPhase = 6;
    e.mFramesLeft = 6;
    e.mStepX = static_cast<int16_t>(300 / 6 + 1);
    e.mStepY = static_cast<int16_t>(128 / 6);
    // The outgoing page starts from the resting place (48, 128): panel B holds it when going
    // forward and panel A when going back. The other panel starts 300 pixels to one side at y 0.
    e.mPanelA[0] = next ? -252 : 48;
    e.mPanelA[1] = next ? 0 : 128;
    e.mPanelB[0] = next ? 48 : 348;
    e.mPanelB[1] = next ? 128 : 0;
}

// The records' title with its shadow 2 pixels below and right.
void EncDrawRecordsTitle() {
    static constexpr int32_t kShadow[4] = {0, 0, 0, 128};
    gDrawText(82, 74, 21, kShadow, EncText(80050), 7, 0);
    gDrawText(80, 72, 20, g_UiColorBase, EncText(80050), 7, 0);
}

void EncRecordsStep() {
    stcEncyclopedia& e = Enc();
    if (EncBackAtTop()) return;
    const int32_t page = e.mCursor[1] % kEncPageCount;
    EncDrawRecordsTitle();
    EncDrawRecordPage(page, 48, 128);
    gFacilityWidgetHooks().mDrawPageArrows(48, 114, 864, 392, 1, 3, 52, 8);
    // Buttons, wheel and a click on the drawn page arrow all turn the page. The two click areas
    // are 36 by 54 pixels at the left and right window edges, and forward is tested first.
    if (EncPressed(2) || EncPressed(13) || EncMouse(kEncWheelDown) ||
        (EncMouse(kEncLeftPress) && EncPointerIn(892, 286, 928, 340))) {
        EncStartSlide(true);
    } else if (EncPressed(0) || EncPressed(10) || EncMouse(kEncWheelUp) ||
               (EncMouse(kEncLeftPress) && EncPointerIn(33, 286, 69, 340))) {
        EncStartSlide(false);
    } else if (EncCancelled()) {
        EncDrop();
        // The menu is set directly here, so the depth check at the top is not needed for the way
        // out.
        e.mState = kEncMenu;
    }
}

void EncSlideStep() {
    stcEncyclopedia& e = Enc();
    const int32_t page = e.mCursor[1] % kEncPageCount;
    const bool next = e.mSlideKind == 3 || e.mSlideKind == 4;
    const bool oldPhase = e.mSlideKind == 3 || e.mSlideKind == 5;
    // Forward, the old page moves first in panel B from (48, 128): it is drawn at (99, 107) in the
    // first frame and at (405, -19) in the seventh. Then the new page comes in with panel A. Going
    // back swaps the panels and the horizontal direction.
    int16_t* panel = (e.mSlideKind == 3 || e.mSlideKind == 6) ? e.mPanelB : e.mPanelA;
    const int32_t sx = next ? e.mStepX : -e.mStepX;
    const int32_t sy = oldPhase ? -e.mStepY : e.mStepY;
    panel[0] = static_cast<int16_t>(panel[0] + sx);
    panel[1] = static_cast<int16_t>(panel[1] + sy);
    // Since the cursor already holds the new page, the old one is a step behind it: after going
    // forward to page 0 the first phase draws (0 + 6) % 7 = 6.
    const int32_t shownPage = oldPhase ? (page + (next ? kEncPageCount - 1 : 1)) % kEncPageCount : page;
    EncDrawRecordPage(shownPage, panel[0], panel[1]);
    // The counter starts at 6 and the phase ends when it falls below 0, which makes seven frames.
    if (--e.mFramesLeft >= 0) return;
    if (oldPhase) {
        e.mSlideKind = static_cast<uint16_t>(e.mSlideKind + 1);
        e.mFramesLeft = static_cast<int8_t>(e.mFramesPerPhase);
        return;
    }
    e.mState = e.mSlideTarget;
}

// ---------------------------------------------------------------- other books

template <class Row>
const uint8_t* EncRowOf(const clsDataBase<Row>& table, size_t idAt, uint16_t id) {
    // Searches from the start and returns the first match. The caller gives the offset of the id,
    // because the row types differ. A table without rows gives null, which EncRowText accepts.
    for (uint32_t i = 0; table.mRows != nullptr && i < table.mCount; ++i) {
        const uint8_t* row = table.mRows[i].mBytes;
        if (ReadU16(row + idAt) == id) return row;
    }
    return nullptr;
}
const char* EncRowText(const uint8_t* row, size_t at, size_t field, char* out, size_t size) {
    // The output is emptied first, so a missing row gives an empty string and callers can draw the
    // result without a check.
    out[0] = '\0';
    if (row != nullptr) gCopyText(out, size, reinterpret_cast<const char*>(row + at), field - 1, field);
    return out;
}

// What one book of single marks draws of its own: an obtained entry's row,
// and (when given) the detail of the entry under the cursor, obtained or
// not.
struct stcEncBookDraws {
    void (*mEntry)(uint16_t id, int32_t category, int32_t x, int32_t y);
    void (*mDetail)(uint16_t id, bool obtained);
};

// A book of categories (depth 1, with every category's percentage beside
// it) and their entries (depth 2). `categoryIcons` are the icon ids of the
// category rows, or null.
template <int N, int C>
void EncIdBookStep(const stcEncyclopediaIdList<N> (&lists)[C], const uint32_t (&texts)[C], const float (&ratios)[C],
                   float ratio, uint8_t* (*mark)(int32_t), uint32_t header, const int32_t* categoryIcons,
                   const stcEncBookDraws& draws) {
    // The ship, magic and map-edit books share this step. The lists, marks and texts come from the
    // caller, while depth and cursors live in g_Encyclopedia. An entry whose mark is missing or 0
    // is listed as text 10006 and does not reach mEntry, so that callback can assume an obtained
    // entry.
    stcEncyclopedia& e = Enc();
    if (EncBackAtTop()) return;
    if (e.mDepth == 1) {
        if (EncListStep(C, kEncListX, kEncListWidth)) EncDeeper();
        else if (EncCancelled()) EncDrop();
        EncDrawList(kEncListX, kEncListWidth, C, header, [&texts, categoryIcons](int32_t i, int32_t x, int32_t y) {
            if (categoryIcons != nullptr) gDrawIconById(x - 2, y - 1, 20, categoryIcons[i], 24, 24, kEncWhite, 7);
            gDrawText(categoryIcons != nullptr ? x + 26 : x, y, 20, g_UiColorBase, EncText(texts[i]), 7, 0);
        });
        EncDrawPanel(80788, ratio, texts, ratios, nullptr, C);
        return;
    }
    const int32_t chosen = EncChosen(1) < C ? EncChosen(1) : 0;
    const stcEncyclopediaIdList<N>& list = lists[chosen];
    EncListStep(list.mCount, kEncListX, kEncListWidth);
    if (EncCancelled()) {
        EncDrop();
        // Returns before drawing: the depth is already 1, so the entries would be drawn with the
        // category cursor.
        return;
    }
    EncDrawList(kEncListX, kEncListWidth, list.mCount, header, [&list, mark, &draws, chosen](int32_t i, int32_t x, int32_t y) {
        const uint8_t* m = mark(list.mNumbers[i]);
        if (m == nullptr || *m == 0) {
            gDrawText(x, y, 20, kEncDimmed, EncText(10006), 7, 0);
            return;
        }
        draws.mEntry(list.mIds[i], chosen, x, y);
    });
    const int32_t at = EncChosen(2);
    // The range check also covers an empty category, where the chosen row is 0 and the count is 0.
    if (draws.mDetail != nullptr && at < list.mCount) {
        const uint8_t* m = mark(list.mNumbers[at]);
        draws.mDetail(list.mIds[at], m != nullptr && *m != 0);
    }
}

// ---- ship parts

// The row fields: the name, the three numbers the detail shows (a 16-bit
// and two signed bytes) and the two 128-byte descriptions.
constexpr size_t kEncShipName = 2, kEncShipNumber0 = 348, kEncShipNumber1 = 350, kEncShipNumber2 = 351;
constexpr size_t kEncShipDescriptions = 354, kEncShipDescriptionSize = 128;
static_assert(kEncShipDescriptions + 2 * kEncShipDescriptionSize <= 610);
constexpr int32_t kEncShipIcons[kShipPartCategories] = {110, 111, 112, 113, 114, 115};
// Texture 27 holds the part pictures, ten 192-texel cells a row, in this
// order of part ids.
constexpr int32_t kEncShipPictureTexture = 27, kEncShipPictureCell = 192, kEncShipPictureSize = 120;
constexpr uint16_t kEncShipPictureTail[] = {122, 239, 329, 438, 538, 639, 123, 330, 439, 539, 124, 240, 331,
                                            640, 125, 440, 540, 641, 126, 241, 127, 242, 332, 441, 541, 642,
                                            128, 333, 442, 542, 643, 129, 334, 443, 543, 130, 243, 335, 644};
// Both tables encode the order of the cells in the picture sheet: the runs come first, then the
// tail list one by one. Inserting an id moves the cells of those behind it.
constexpr uint16_t kEncShipPictureRuns[][2] = {{100, 121}, {200, 238}, {300, 328}, {400, 437}, {500, 537}, {600, 638}};

}  // namespace

// Counts the cells in front of the part. The runs 100-121 and 200-238 take 22 and 39 cells, so
// part 305 is 61 + 5 = 66, which EncShipDetail finds in column 6, row 6, at texel (1152, 1152).
// The six runs fill 205 cells, so the first tail id, 122, is cell 205. An unknown id gives -1.
int32_t gShipPartPictureIndex(uint16_t partId) {
    int32_t k = 0;
    for (const auto& run : kEncShipPictureRuns) {
        if (partId >= run[0] && partId <= run[1]) return k + (partId - run[0]);
        k += run[1] - run[0] + 1;
    }
    for (uint16_t id : kEncShipPictureTail) {
        if (id == partId) return k;
        ++k;
    }
    return -1;
}

namespace {

void EncShipEntry(uint16_t id, int32_t category, int32_t x, int32_t y) {
    char name[64];
    gDrawIconById(x - 2, y - 1, 20, kEncShipIcons[category], 24, 24, kEncWhite, 7);
    gDrawText(x + 26, y, 20, g_UiColorBase, EncRowText(EncRowOf(g_ShipPartsData, 0, id), kEncShipName, 64, name, sizeof name),
              7, 0);
}

void EncShipDetail(uint16_t id, bool obtained) {
    const int32_t x = kEncPanelX, y = kEncPanelY;
    gDrawWindowFrame(x, y, 30, kEncPanelWidth, 336, 7);
    // A part that is not obtained is treated like one without a row: the panel keeps its layout
    // but shows the name, numbers and description as unknown.
    const uint8_t* row = obtained ? EncRowOf(g_ShipPartsData, 0, id) : nullptr;
    static constexpr uint32_t kNumbers[3] = {60446, 60416, 60441};
    static constexpr uint32_t kUnknown[3] = {60447, 60417, 60442};
    char text[160];
    if (row == nullptr) {
        gDrawText(x + 16, y + 12, 20, g_UiColorBase, EncText(10006), 7, 0);
        for (int32_t i = 0; i < 3; ++i) gDrawText(x + 156, y + 52 + kEncRowHeight * i, 20, g_UiColorBase, EncText(kUnknown[i]), 7, 0);
        gDrawTextScaled(x + 16, y + 188, 20, g_UiColorBase, EncText(10493), 0.8f, 0.8f, 7, 0);
        return;
    }
    gDrawText(x + 16, y + 12, 20, g_UiColorBase, EncRowText(row, kEncShipName, 64, text, sizeof text), 7, 0);
    // The first number is an unsigned 16-bit value. The other two are signed bytes, so a stored
    // 0xFF is shown as -1 and not 255.
    const int32_t numbers[3] = {ReadU16(row + kEncShipNumber0), static_cast<int8_t>(row[kEncShipNumber1]),
                                static_cast<int8_t>(row[kEncShipNumber2])};
    for (int32_t i = 0; i < 3; ++i) {
        gFormatMessageV(text, sizeof text, EncText(kNumbers[i]), numbers[i]);
        gDrawText(x + 156, y + 52 + kEncRowHeight * i, 20, g_UiColorBase, text, 7, 0);
    }
    for (int32_t i = 0; i < 2; ++i) {
        EncRowText(row, kEncShipDescriptions + kEncShipDescriptionSize * i, kEncShipDescriptionSize, text, sizeof text);
        gDrawTextScaled(x + 16, y + 188 + 24 * i, 20, g_UiColorBase, text, 0.8f, 0.8f, 7, 0);
    }
    const int32_t k = gShipPartPictureIndex(id);
    // Without a known cell the texts stay and just the picture is left out.
    if (k < 0) return;
    gDrawRegistrySprite(kEncShipPictureTexture, x + 16, y + 48, 20, kEncShipPictureSize, kEncShipPictureSize,
                        kEncShipPictureCell * (k % 10), kEncShipPictureCell * (k / 10), kEncShipPictureCell,
                        kEncShipPictureCell, kUiColorWhite, 7, 1);
}

// ---- magic

void EncMagicEntry(uint16_t id, int32_t, int32_t x, int32_t y) {
    char name[128] = {};
    if (const stcMagicDatRow* row = g_MagicDat.mFindRow(id)) clsMagicDat::mGetDisplayName(row, name, sizeof name);
    // The icon of the magic's skill row, none without one.
    const uint8_t* skill = gFindSkillRow(gLearnIdFromSkillId(id));
    if (skill != nullptr) {
        gFacilityWidgetHooks().mDrawSkillNameIcon(x - 2, y - 3, 20, skill[kEncSkillIconKind], name, g_UiColorBase);
    } else {
        // Without a skill row the name is still moved right by 25 pixels, about the room an icon
        // takes, so the names keep a common left edge.
        gDrawText(x + 25, y, 20, g_UiColorBase, name, 7, 0);
    }
}

void EncMagicDetail(uint16_t id, bool obtained) {
    const stcMagicDatRow* row = obtained ? g_MagicDat.mFindRow(id) : nullptr;
    // Unlike the ship book, nothing is drawn for a magic that is not obtained.
    if (row == nullptr) return;
    gFacilityWidgetHooks().mDrawMagicWindowAt(647, 109, row, 0);
    gFacilityWidgetHooks().mDrawMagicDetail(row, 0, nullptr);
}

void EncMagicStep() {
    stcEncyclopedia& e = Enc();
    EncIdBookStep(e.mMagic, kEncMagicTexts, e.mMagicRatios, e.mMagicRatio, gMagicMark, 80055, nullptr,
                  {EncMagicEntry, EncMagicDetail});
    // Under the entries only the category's own percentage.
    if (e.mState == kEncMagic && e.mDepth == 2) {
        const int32_t chosen = EncChosen(1) < kMagicCategories ? EncChosen(1) : 0;
        EncDrawPanelAt(kEncMagicPanelY, kEncMagicTexts[chosen], e.mMagicRatios[chosen], nullptr, nullptr, nullptr, 0);
    }
}

void EncShipStep() {
    stcEncyclopedia& e = Enc();
    EncIdBookStep(e.mShipParts, kEncShipTexts, e.mShipRatios, e.mShipRatio, gShipPartMark, 80053, kEncShipIcons,
                  {EncShipEntry, EncShipDetail});
}

// ---- map-edit shop

// The book has one level: its list opens at depth 1, and its cancel goes
// back to the top menu.
void EncMapEditEntry(uint16_t id, int32_t, int32_t x, int32_t y) {
    char name[64];
    gDrawText(x, y, 20, g_UiColorBase, EncRowText(EncRowOf(g_MapEditShopData, 0, id), kEncShopName, 64, name, sizeof name),
              7, 0);
}

// The framed picture of an obtained entry under the cursor: the map
// editor's picture of the row's picture id modulo 10000.
void EncMapEditDetail(uint16_t id, bool obtained) {
    const uint8_t* row = obtained ? EncRowOf(g_MapEditShopData, 0, id) : nullptr;
    if (row == nullptr) return;
    gDrawWindowFrame(kEncPictureX, kEncPictureY, 30, 116, 108, 7);
    gDrawMapEditPicture(g_MapEdit, kEncPictureX + 10, kEncPictureY + 6, 20, ReadU16(row + kEncShopPicture) % 10000, 96,
                        96);
}

void EncMapEditStep() {
    stcEncyclopedia& e = Enc();
    if (EncBackAtTop()) return;
    // The shared step expects arrays of categories, so the single list is wrapped in an array of
    // one.
    const stcEncyclopediaIdList<kMapEditListCapacity> lists[1] = {e.mMapEdit};
    static constexpr uint32_t kTexts[1] = {80776};
    const float ratios[1] = {e.mMapEditRatio};
    // The category level is skipped: the list runs at depth 2 and category 0. A depth of 1 after
    // the shared step can therefore only mean that cancel was pressed, which is what the test
    // below relies on.
    if (e.mDepth == 1) e.mDepth = 2;
    EncIdBookStep(lists, kTexts, ratios, e.mMapEditRatio, gMapEditMark, 80054, nullptr,
                  {EncMapEditEntry, EncMapEditDetail});
    if (e.mDepth == 1) {
        // Dropping to 0 makes the next frame go to the menu. The map editor is told at this point,
        // once per visit, because the depth is no longer 1 afterwards.
        e.mDepth = 0;
        gMapEditFacilityNotify(g_MapEdit);
        return;
    }
    // The book's percentage at the bottom.
    EncDrawPanelAt(kEncMapEditPanelY, 80788, e.mMapEditRatio, nullptr, nullptr, nullptr, 0);
}

// ---------------------------------------------------------------- character book

// The detail panel of the current row and the preview: text 10006 twice
// and no preview until a tier is unlocked; else the name (texts
// 80768-80770 for the bought colours 6-8), the eight description lines,
// the hint, and the row's class animation in the current variant.
void EncCharaDetail(int32_t listed) {
    stcEncyclopedia& e = Enc();
    const int32_t x = kEncPanelX, y = kEncPanelY;
    gDrawWindowFrame(x, y, 30, kEncPanelWidth, 292, 7);
    gDrawText(x + 16, y + 12, 20, g_UiColorBase, EncText(80798), 7, 0);
    // An entry is known when its tier mask is not zero and a zukan row is selected. The index is
    // tested before it is used, so an empty list takes the unknown path.
    const bool known = listed < e.mListedCount && e.mTierMask[e.mListedRows[listed]] != 0 && e.mZukanRow != nullptr;
    if (!known) {
        gDrawText(x + 16, y + 44, 20, g_UiColorBase, EncText(10006), 7, 0);
        gDrawText(x + 16, y + 72, 20, g_UiColorBase, EncText(10006), 7, 0);
        EncCharaPreviewHide();
        return;
    }
    char text[kEncZukanLineSize + 1];
    const char* name = e.mPreviewVariant >= 6 ? EncText(80768u + e.mPreviewVariant - 6u)
                                              : EncRowText(e.mCharaRow, kEncClassRowName, 64, text, sizeof text);
    gDrawText(x + 16, y + 44, 20, g_UiColorBase, name, 7, 0);
    for (int32_t i = 0; i < 8; ++i) {
        EncRowText(e.mZukanRow, kEncZukanLines + kEncZukanLineSize * i, kEncZukanLineSize, text, sizeof text);
        gDrawTextScaled(x + 16, y + 76 + 26 * i, 20, g_UiColorBase, text, 0.75f, 0.75f, 7, 0);
    }
    const char* hint = EncText(10653);
    gDrawWindowFrame(kEncHintX, kEncHintY, 30, gGetTextWidth(hint, 1.0f) + 20, kEncHintH, 7);
    gDrawText(kEncHintX + 10, kEncHintY + 6, 20, g_UiColorBase, hint, 7, 0);
    clsAnimPlayManager* p = e.mCharaPreview;
    if (p == nullptr) return;
    if (e.mCharaRow == nullptr) {
        EncCharaPreviewHide();
        return;
    }
    const int32_t anime = ReadU16(e.mCharaRow + kClassRowAnimeNo);
    // The set-up runs only when the class needs another file than the one shown. It resets the
    // player to variant 0, so the current variant has to be applied again after it.
    if (g_EncCharaShownFile != anime + 4) {
        EncCharaPreviewSetUp(p, e.mCharaRow[kClassRowDisplayType], anime);
        p->mSetVariant(e.mPreviewVariant, 255, 0);
    }
    // Made visible in each frame, because an unknown entry may have hidden the player while the
    // file, and so the set-up, stayed the same.
    p->mSetVisible(1);
    p->mApplyVisible();
}

// The variant change: left searches back, right (or a click on the hint)
// forward, to the next variant the family offers.
void EncCharaVariantStep(int32_t listed) {
    stcEncyclopedia& e = Enc();
    // A locked entry takes no variant change, so the keys give away nothing about it and play no
    // sound.
    if (e.mCharaRow == nullptr || listed >= e.mListedCount || e.mTierMask[e.mListedRows[listed]] == 0) return;
    const char* hint = EncText(10653);
    const bool hintClicked =
        EncMouse(kEncLeftPress) &&
        EncPointerIn(kEncHintX, kEncHintY, kEncHintX + gGetTextWidth(hint, 1.0f) + 20, kEncHintY + kEncHintH);
    int32_t step = 0;
    if (EncPressed(0)) step = 8;
    else if (EncPressed(2) || hintClicked) step = 1;
    if (step == 0) return;
    gPlaySe(2);
    const int32_t v = EncCharaNextVariant(step);
    e.mPreviewVariant = static_cast<uint8_t>(v);
    if (e.mCharaPreview != nullptr) e.mCharaPreview->mSetVariant(static_cast<uint8_t>(v), 255, 0);
    // Variants 0 to 5 are separate classes at the zukan key plus the variant, so the row shown
    // changes and EncCharaDetail picks up its name and animation. Colours 6 to 8 keep the row and
    // change the player's variant alone.
    if (v <= 5 && e.mZukanRow != nullptr) {
        // A family member without a class row keeps the row shown.
        if (const uint8_t* row = gFindClassRow(ReadU16(e.mZukanRow + kEncZukanKey) + v)) e.mCharaRow = row;
    }
}

void EncCharactersStep() {
    stcEncyclopedia& e = Enc();
    if (EncBackAtTop()) return;
    const int32_t before = EncChosen(1);
    EncListStep(e.mListedCount, kEncListX, kEncListWidth);
    // Selecting resets the variant to 0, so it is done only when the chosen row really changed;
    // otherwise the player's choice would be lost in the next frame.
    if (EncChosen(1) != before) EncCharaSelect(EncChosen(1));
    if (EncCancelled()) {
        EncCancelSound();
        // The preview is given back on leaving, and the next entry from the menu asks for it
        // again. The depth of 0 takes the page to the menu in the next frame.
        EncCharaPreviewRelease();
        e.mDepth = 0;
        return;
    }
    const int32_t listed = EncChosen(1);
    EncCharaVariantStep(listed);
    EncDrawList(kEncListX, kEncListWidth, e.mListedCount, 80774, [](int32_t i, int32_t x, int32_t y) {
        const int32_t r = Enc().mListedRows[i];
        char name[64];
        if (Enc().mTierMask[r] == 0 || g_RecordZukanDat.mRows == nullptr || r >= int32_t(g_RecordZukanDat.mCount)) {
            gDrawText(x, y, 20, kEncDimmed, EncText(10006), 7, 0);
            return;
        }
        gDrawText(x, y, 20, g_UiColorBase, EncRowText(g_RecordZukanDat.mRows[r].mBytes, kEncZukanName, 64, name, sizeof name),
                  7, 0);
    });
    EncCharaDetail(listed);
}

void EncFlagsStep() {
    stcEncyclopedia& e = Enc();
    if (EncBackAtTop()) return;
    // Either flag opens the page. Cancel is handled before the closed notice, so the page can be
    // left in both cases.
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
        // Row i stands for flag 3470 + i. Its title is text 80811 + i and its help 80823 + i, so
        // row 3 uses flag 3473 and texts 80814 and 80826. While the flag is not set, both are
        // replaced by text 10499.
        const bool set = gCheckGameFlag(3470 + i) != 0;
        gDrawText(x, y, 20, g_UiColorBase, EncText(set ? 80811u + uint32_t(i) : 10499u), 7, 0);
    });
    const int32_t row = EncChosen(1) % 12;
    EncHelp(EncText(gCheckGameFlag(3470 + row) != 0 ? 80823u + uint32_t(row) : 10499u));
}

void EncTalkStep() {
    stcEncyclopedia& e = Enc();
    // Depth serves as the progress mark: 1 starts the talk, 2 waits for it. Without the change to
    // 2 the talk would be started again in each frame.
    if (e.mDepth == 1) {
        script.mStartTalk(kEncTalkKey, 0, 0, nullptr);
        e.mDepth = 2;
        return;
    }
    if (script.mIsTalkActive()) return;
    e.mDepth = 0;
    e.mState = kEncMenu;
}

// Runs one handler per frame according to mState. Handlers change the state for the next frame
// rather than calling each other, so a switch of page takes effect one frame later. An unknown
// value, such as 9, goes to the menu.
void EncStep() {
    stcEncyclopedia& e = Enc();
    switch (e.mState) {
        case kEncPrepared: e.mState = kEncMenu; break;
        case kEncMenu: EncMenuStep(); break;
        case kEncItems: EncItemBookStep(); break;
        case kEncRecords: EncRecordsStep(); break;
        case kEncCharacters: EncCharactersStep(); break;
        case kEncShipParts: EncShipStep(); break;
        case kEncMapEdit: EncMapEditStep(); break;
        case kEncMagic: EncMagicStep(); break;
        case kEncFlags: EncFlagsStep(); break;
        case kEncTalk: EncTalkStep(); break;
        case kEncSlide: EncSlideStep(); break;
        default: e.mState = kEncMenu; break;
    }
}

}  // namespace

void gEncyclopediaTask(int32_t firstCall) {
    // The first call passes 0. The data is prepared before EncStep runs in the same frame, and the
    // sheet textures are loaded before the map editor is given its picture source.
    if (firstCall == 0) {
        gFacilityReset();
        gSetDirectionInputMode(2);
        gPrepareEncyclopedia();
        // The map-edit shop book draws from the editor's pictures.
        gLoadFacilitySheetTextures();
        gMapEditSetPictureSource(g_MapEdit);
        g_EncShownItemId = -1;
        g_EncShownChoice = -1;
    }
    gFacilityBackground();
    EncStep();
    // The caption is left out while the state is the talk. The state is read after the step, so
    // the caption already disappears in the frame in which the talk entry is chosen.
    if (g_Encyclopedia.mState != kEncTalk) DrawFacilityCaption(13, 35, 20);
    gFacilityDrawTail(false);
}
