// The save icon shop (task 44): a one-entry menu, the list of icons with
// their prices, and the confirmation of a purchase.

#include "game/rt560e/screens/facility/save_icon_shop.h"

#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/progress_tables.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/facility/facility_frame.h"
#include "game/rt560e/screens/facility/facility_list.h"
#include "game/rt560e/screens/facility/services/facility_services.h"

// Runs a shop screen one frame at a time: gSaveIconShopTask draws the background, runs the step of
// the current state and draws the tail. The call with firstCall 0 builds a list of table row
// indices in g_SaveIconShop; the list step copies one of them into mSelected, and the confirm step
// takes the money and sets the bought byte in the game work. The cursor is kept apart in
// g_FacilityCursor, so the list is at the same place after a confirmation. Steps change mState
// themselves, and the new state runs from the next call on.
stcSaveIconShop g_SaveIconShop;

// The bought bytes sit at a fixed place in the game work. If the field moved or changed its size,
// icon ids would address other bytes, so the build stops instead.
static_assert(offsetof(stcGameWork, state1506439) == 1506439 &&
              sizeof(stcGameWork::state1506439) == kSaveIconFlagCount);
// Rows are read as raw bytes at fixed offsets. The key is the last field used, at bytes 80 to 83,
// so checking its end covers the others.
static_assert(stcSaveIconDat::kRowSize == 88 && kSaveIconRowKey + 4 <= 88);

namespace {

constexpr int32_t kIconRows = 8;
constexpr int32_t kIconWhite[4] = {128, 128, 128, 128};
constexpr int32_t kIconDimmed[4] = {128, 128, 128, 48};
constexpr size_t kClassRowUnlockKey = 438;
constexpr stcFacilityListArea kIconListArea = {48, 83, 486, 534};

// Gives null without a table and for an index outside it. Unused list slots hold -1 and end here
// too, so callers have to test the result.
const uint8_t* IconRow(int32_t row) {
    const clsDataBase<stcSaveIconDat>& t = g_SaveIconDat;
    if (t.mRows == nullptr || row < 0 || row >= t.mCount) return nullptr;
    return t.mRows[row].mBytes;
}
int32_t IconId(const uint8_t* row) { return Zant::Core::ReadU16(row + kSaveIconRowId); }
// Read as signed so that eight bytes of 0xFF come out as -1, the marker that gBuildSaveIconList
// and gSaveIconPrice test for.
int64_t IconStoredPrice(const uint8_t* row) { return int64_t(Zant::Core::ReadU64(row + kSaveIconRowPrice)); }
// The range test comes first and keeps an id of 100 or more from reading past the flags; such an
// icon counts as not bought.
bool IconBought(const uint8_t* row) {
    const int32_t id = IconId(row);
    return id < kSaveIconFlagCount && g_GameWork.state1506439[id] == 1;
}

// The label of list position `position`: its name (at most 67 bytes), or
// text 50062 at position 5 while flag 910 or 1300 is set.
const char* IconLabel(int32_t position, char out[kSaveIconRowNameSize]) {
    if (position == 5 && (gCheckGameFlag(910) != 0 || gCheckGameFlag(1300) != 0)) return gFacilityText(50062);
    out[0] = 0;
    const uint8_t* row = IconRow(g_SaveIconShop.mListed[position]);
    if (row == nullptr) return out;
    // n ends at 67 at the latest, which leaves room for the closing zero. A name that fills all 68
    // bytes without a zero is cut there.
    size_t n = 0;
    while (n + 1 < kSaveIconRowNameSize && row[kSaveIconRowName + n] != 0) ++n;
    std::memcpy(out, row + kSaveIconRowName, n);
    out[n] = 0;
    return out;
}

uint32_t IconLanguage() { return gGetLanguageInfo()->mTextLanguage; }

void IconDrawTitle(uint32_t text) {
    const char* title = gFacilityText(text);
    const int32_t width = gGetTextWidth(title, 1.0f) + 20;
    gDrawWindowFrame((940 - width) / 2, 27, 30, width, 40, 7);
    gDrawText((940 - width) / 2 + 10, 33, 20, g_UiColorBase, title, 7, 0);
}

void IconDrawList() {
    const stcSaveIconShop& s = g_SaveIconShop;
    IconDrawTitle(50260);
    // At most eight rows are drawn. Three entries give a frame 28 * 3 + 12 = 96 high, eight or
    // more give 236 and a scroll bar once there are more than eight.
    const int32_t n = s.mListedCount < kIconRows ? s.mListedCount : kIconRows;
    gDrawWindowFrame(48, 77, 30, 486, 28 * n + 12, 7);
    if (s.mListedCount > kIconRows) {
        gDrawScrollBar(534, 83, 20, 16, 28 * kIconRows, g_FacilityCursor.mTop, kIconRows, s.mListedCount);
    }
    const int64_t money = g_GameWork.money;
    for (int32_t i = 0; i < n; ++i) {
        // i counts lines on screen and position counts list entries: with mTop at 4, the third
        // line (i = 2) shows entry 6.
        const int32_t position = g_FacilityCursor.mTop + i;
        const uint8_t* row = IconRow(s.mListed[position]);
        if (row == nullptr) continue;
        const int32_t y = 83 + 28 * i;
        char label[kSaveIconRowNameSize];
        IconLabel(position, label);
        if (IconBought(row)) {
            gDrawText(58, y, 20, g_UiColorShade, label, 7, 0);
            gDrawText(332, y, 20, g_UiColorShade, gFacilityText(10389), 7, 0);
            continue;
        }
        const int64_t price = gSaveIconPrice(s.mListed[position]);
        // The same comparison as in IconChoose, so a shaded price is one that a decision would
        // refuse. A free icon has price 0 here and not -1.
        const bool affordable = money >= price;
        gDrawText(58, y, 20, affordable ? g_UiColorBase : g_UiColorShade, label, 7, 0);
        gDrawIcon(332, y + 8, 20, 100, affordable ? kIconWhite : kIconDimmed, 100, 7);
        gDrawNumber(512, y + 8, 20, affordable ? kIconWhite : kIconDimmed, price, 7);
    }
    if (n > 0) gDrawCursorArrow(58, 28 * g_FacilityCursor.mRow + 83, 10, 1);
    gFacilityWidgetHooks().mDrawScrollArrows(48, 77, 486, 28 * n + 12, g_FacilityCursor.mTop, kIconRows,
                                             s.mListedCount);
    gFacilityHooks().mDrawMoneyBox(724, 432, 35);
    gFacilityHelp(gFacilityText(40194));
}

void IconMenuStep() {
    DrawFacilityCaption(11, 35, 20);
    gFacilityHooks().mDrawMoneyBox(724, 432, 35);
    const uint32_t language = IconLanguage();
    // Languages 4 and 5 fit the box to the text with 10 pixels on each side. The others use 308,
    // which puts x at (960 - 308) / 2 = 326.
    const int32_t width = language == 4 || language == 5 ? gGetTextWidth(gFacilityText(10454), 1.0f) + 20 : 308;
    const int32_t x = (960 - width) / 2;
    gDrawWindowFrame(x, 252, 30, width, 40, 7);
    gDrawText(x + 10, 258, 20, g_UiColorBase, gFacilityText(10454), 7, 0);
    gFacilityHelp(gFacilityText(40001));
    // The menu stays drawn under a popup but takes no input until the popup is gone.
    if (gFacilityPopupShown()) return;
    if (gFacilityDecided() || (gFacilityMouse(kFacilityLeftPress) && gFacilityPointerIn(x, 252, x + width, 292))) {
        gDisableInputThisFrame();
        gPlaySe(1);
        g_SaveIconShop.mState = 1;
        return;
    }
    gFacilityLeaveOnCancel(true);
}

void IconChoose() {
    stcSaveIconShop& s = g_SaveIconShop;
    const int32_t position = g_FacilityCursor.mTop + g_FacilityCursor.mRow;
    // With an empty list even position 0 is refused here, before the row is looked up.
    if (position >= s.mListedCount) {
        gPlaySe(4);
        return;
    }
    const uint8_t* row = IconRow(s.mListed[position]);
    if (row == nullptr || IconBought(row)) {
        gPlaySe(4);
    } else if (g_GameWork.money < gSaveIconPrice(s.mListed[position])) {
        gPlaySe(4);
        gFacilityMessage(164, 60, g_UiColorRed, gFacilityText(20171));
    } else {
        // Also reached when the money equals the price. Only the choice is stored; nothing is paid
        // before the confirm step.
        gPlaySe(1);
        s.mSelected = static_cast<uint8_t>(s.mListed[position]);
        s.mState = 2;
    }
}

void IconListStep() {
    stcSaveIconShop& s = g_SaveIconShop;
    const uint32_t language = IconLanguage();
    const int32_t sideX = language == 3 ? 772 : 796;
    const int32_t sideW = language == 3 ? 140 : 116;
    bool sideDecide = false, sideCancel = false;
    // The two side entries are 28 pixels high each, from 370 and from 398, inside the frame drawn
    // at the end of this step.
    if (!gFacilityPopupShown() && gFacilityMouse(kFacilityLeftPress)) {
        sideDecide = gFacilityPointerIn(sideX, 370, sideX + sideW, 398);
        sideCancel = gFacilityPointerIn(sideX, 398, sideX + sideW, 426);
    }
    // A click on a side entry stands in for the list's own result, and gFacilityListStep is not
    // called in that frame. The cursor stays put, so the decide entry acts on the row it is on.
    const int32_t result = sideDecide ? kFacilityListDecide
                         : sideCancel ? kFacilityListCancel
                                      : gFacilityListStep(g_FacilityCursor.mRow, g_FacilityCursor.mTop,
                                                          s.mListedCount, kIconRows, kIconListArea);
    if (sideDecide || sideCancel) gDisableInputThisFrame();
    if (result == kFacilityListDecide) {
        IconChoose();
    } else if (result == kFacilityListCancel) {
        gPlaySe(3);
        // The list is still drawn below in this frame, now from its top, and the next visit starts
        // there as well.
        g_FacilityCursor = {0, 0};
        s.mState = 0;
    }
    DrawFacilityCaption(11, 35, 20);
    IconDrawList();
    gDrawWindowFrame(sideX, 364, 30, sideW, 68, 7);
    gDrawText(sideX + 10, 370, 20, g_UiColorBase, gFacilityText(10391), 7, 0);
    gDrawText(sideX + 10, 398, 20, g_UiColorBase, gFacilityText(10002), 7, 0);
}

void IconConfirmStep() {
    stcSaveIconShop& s = g_SaveIconShop;
    char name[kSaveIconRowNameSize] = {};
    // The buffer starts zeroed and at most 67 bytes are copied, so the name is closed by a zero,
    // and empty when the row is missing.
    if (const uint8_t* row = IconRow(s.mSelected)) {
        size_t n = 0;
        while (n + 1 < kSaveIconRowNameSize && row[kSaveIconRowName + n] != 0) ++n;
        std::memcpy(name, row + kSaveIconRowName, n);
    }
    const uint32_t language = IconLanguage();
    // The box takes the width of its widest line with margins. A name 200 wide and a question 180
    // wide give the larger of 220 and 248, so 248.
    int32_t width = gGetTextWidth(name, 1.0f) + 20;
    const int32_t questionWidth = gGetTextWidth(gFacilityText(10453), 1.0f) + 68;
    if (questionWidth > width) width = questionWidth;
    if (language == 4 || language == 5) {
        const int32_t answerWidth = gGetTextWidth(gFacilityText(10005), 1.0f) + 40;
        if (answerWidth > width) width = answerWidth;
    }
    const int32_t x = (960 - width) / 2;
    const int32_t answerWidth = gGetTextWidth(gFacilityText(10005), 1.0f);
    // This is the x at which the third line is drawn below, so the answers and their text share
    // one place. With width 248 and answers 100 wide, x is 356 and answerX is 430.
    const int32_t answerX = x + (width - answerWidth) / 2;
    if (!gFacilityPopupShown()) {
        const stcFacilityAnswer answer = gFacilityAnswer(answerX);
        if (answer.mYes) {
            gDisableInputThisFrame();
            gPlaySe(15);
            // Going through gSaveIconPrice matters: negating a stored -1 would add 1 to the money.
            // The money is not compared again, since IconChoose did that before entering state 2.
            g_GameWork.mAddMoney(-gSaveIconPrice(s.mSelected));
            if (const uint8_t* row = IconRow(s.mSelected); row != nullptr && IconId(row) < kSaveIconFlagCount) {
                // IconBought reads this byte, so the list drawn below already shows the icon as
                // bought in this frame.
                g_GameWork.state1506439[IconId(row)] = 1;
            }
            s.mState = 1;
        } else if (answer.mNo) {
            gDisableInputThisFrame();
            gPlaySe(3);
            s.mState = 1;
        }
    }
    DrawFacilityCaption(11, 35, 20);
    IconDrawList();
    gDrawWindowFrame(x, 176, 6, width, 96, 7);
    const char* lines[3] = {name, gFacilityText(10453), gFacilityText(10005)};
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t w = gGetTextWidth(lines[i], 1.0f);
        gDrawText(x + (width - w) / 2, 182 + 28 * i, 5, g_UiColorBase, lines[i], 7, 0);
    }
}

}  // namespace

// Compares the key with the 16-bit value of each class named by the unlock table, so a key above
// 65535 cannot match. Missing table rows and classes without a row are passed over.
bool gIsUnlockTableKey(int32_t key) {
    for (int32_t i = 0; i < gGetClassUnlockRowCount(); ++i) {
        const stcClassUnlockRow* unlock = gGetClassUnlockRow(i);
        if (unlock == nullptr) continue;
        const uint8_t* row = gFindClassRow(unlock->classId);
        if (row != nullptr && Zant::Core::ReadU16(row + kClassRowUnlockKey) == key) return true;
    }
    return false;
}

// A row outside the table costs 0 as well, so a caller has to check the row itself, as IconChoose
// does.
int64_t gSaveIconPrice(int32_t row) {
    const uint8_t* bytes = IconRow(row);
    if (bytes == nullptr) return 0;
    const int64_t price = IconStoredPrice(bytes);
    return price == -1 ? 0 : price;
}

void gBuildSaveIconList() {
    stcSaveIconShop& s = g_SaveIconShop;
    for (int16_t& slot : s.mListed) slot = -1;
    s.mListedCount = 0;
    const clsDataBase<stcSaveIconDat>& t = g_SaveIconDat;
    if (t.mRows == nullptr) return;
    for (int32_t i = 0; i < t.mCount; ++i) {
        const uint8_t* row = t.mRows[i].mBytes;
        const int32_t id = IconId(row);
        // The icon with id 12 needs flag 9012. The stored price is tested because gSaveIconPrice
        // has already turned -1 into 0.
        const bool unlocked = gCheckGameFlag(9000 + id) != 0 || IconStoredPrice(row) == -1;
        const int32_t key = int32_t(Zant::Core::ReadU32(row + kSaveIconRowKey));
        // A key of 100 or less passes without a lookup; the unlock table is searched only for
        // larger ones.
        if (!unlocked || (key > 100 && !gIsUnlockTableKey(key))) continue;
        if (id >= kSaveIconFlagCount) {
            gFacilityLog("save icon shop: icon id %d has no bought flag; not listed\n", static_cast<int>(id));
            continue;
        }
        if (s.mListedCount >= kSaveIconFlagCount) {
            gFacilityLog("save icon shop: the list is full at %d; row %d not listed\n",
                         static_cast<int>(kSaveIconFlagCount), static_cast<int>(i));
            break;
        }
        // The list holds table row indices in table order, not icon ids; the id has to be read
        // from the row.
        s.mListed[s.mListedCount++] = static_cast<int16_t>(i);
    }
}

void gSaveIconShopTask(int32_t firstCall) {
    stcSaveIconShop& s = g_SaveIconShop;
    if (firstCall == 0) {
        gFacilityReset();
        // Flag 9007 is the unlock flag of icon id 7. It has to be set before the list is built, or
        // that icon would be missing on the first visit.
        if (gCheckGameFlag(9007) == 0) gSetGameFlag(9007);
        s.mState = 0;
        s.mSelected = 0;
        gBuildSaveIconList();
    }
    gFacilityBackground();
    switch (s.mState) {
        case 0: IconMenuStep(); break;
        case 1: IconListStep(); break;
        default: IconConfirmStep(); break;
    }
    gFacilityDrawTail();
}
