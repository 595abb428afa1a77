// The item bills' objects: the item list, the rename and the look change.
#include "game/rt560e/task/assembly/item_bills.h"

#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/gamefuncs/damage_numbers.h"
#include "game/rt560e/game/gamefuncs/item_sort.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/task/assembly/assembly_state.h"
#include "game/rt560e/task/assembly/bill_rules.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/task/assembly/bill_screen_kit.h"
#include "game/rt560e/task/facility/facility_list.h"
#include "game/rt560e/task/entry/menu_entry.h"

// The highlighted look is mLooks[top + cursor], with the cursor counted from the first visible
// row. Both live outside the object, so the two functions that create a look change zero them.
int32_t g_LookListCursor = 0;
int32_t g_LookListTop = 0;

namespace {

constexpr int32_t kIbRows = 8;
constexpr int32_t kIbArrowPart = 10642;
constexpr int32_t kIbArrowTexture = 18;
Assembly::clsItemImageChange* g_IbLookChange = nullptr;
Assembly::clsItemRename* g_IbRename = nullptr;
int32_t g_IbFrame = 0;

// Slots that can be scrolled to: 64 in list 0, 999 in the other. mGetChosenItem checks this bound
// as well as the capacity that gGetItemList reports.
int32_t IbListSize(int32_t list) { return list == 0 ? 64 : 999; }
// The width of the key box. mItemList tests clicks against it and mDrawItemList draws the frame
// with it, so the two stay in step for every language.
uint32_t IbKeyWidth() { return gBillLanguage() == 0 || gBillLanguage() == 2 ? 212 : 140; }
// The width of the three-line box under the look list. The box is anchored at its right edge, 912,
// so a width of 164 starts it at 748.
int32_t IbLowerWidth() {
    const uint32_t l = gBillLanguage();
    return l == 0 || l == 2 ? 164 : (l >= 3 && l <= 5 ? 140 : 116);
}
// Without a current bill the change costs nothing.
int32_t IbCost() {
    const stcWishDat* bill = gAssemblyCurrentBill();
    const stcCharaRecord* p = gAssemblyProposerRecord();
    return bill != nullptr ? gWishGetCost(bill, p) : 0;
}
// Without a proposer the points read as 0, so any cost above 0 counts as too much.
uint32_t IbPoints() {
    const stcCharaRecord* p = gAssemblyProposerRecord();
    return p != nullptr ? p->points : 0;
}

// Item rows are 244 bytes apart. There is no range check here, so the caller keeps i below
// g_ItemDat.mCount.
const uint8_t* IbRowAt(uint32_t i) { return reinterpret_cast<const uint8_t*>(g_ItemDat.mRows) + static_cast<size_t>(i) * 244; }
// The signed cast turns a stored 0xFFFF into -1, the value mSetItem treats as having no look.
int32_t IbLookIndex(const uint8_t* row) { return static_cast<int16_t>(Zant::Core::ReadU16(row + kItemRowLookIndex)); }

// A look's available variants: the flags byte of its row's look index.
uint8_t IbVariants(uint16_t itemId) {
    // The mask keeps three bits, one for each variant 0 to 2. An id without an item row has no
    // variants.
    const uint8_t* row = gFindItemRow(itemId);
    return row != nullptr ? gLookUnlockFlagsOf(IbLookIndex(row)) & 7 : 0;
}
// Steps round the three variants until it meets one whose bit is set. With v 0, step 1 and bits 0
// and 2 set, it passes 1 and returns 2. A step of 2 walks backwards, since +2 equals -1 modulo 3.
// With no bit set, three steps lead back to the starting v.
int32_t IbStepVariant(int32_t v, uint8_t avail, int32_t step) {
    for (int32_t k = 0; k < 3; ++k) {
        v = (v + step) % 3;
        if ((avail >> v) & 1) return v;
    }
    return v;
}
// Builds a throwaway item that stands for a look. The variant travels in rarityClass and is
// written after mCreate, so the value set here is the one that remains.
void IbMakeLook(stcItemWork* out, uint16_t itemId, int32_t variant, bool forList) {
    out->mClear();
    out->mCreate(itemId, 1000, 0);
    out->rarityClass = static_cast<uint8_t>(variant);
    if (forList) out->rarity = 100;
}

// Between the two previews, from the item's look to the new one: the list's
// scroll-arrow part (10642 of texture 18) turned by 90 degrees, its alpha
// falling over 32 frames and starting again.
void IbDrawPulsingArrow() {
    const stcTextureInfo* part = gFindTextureInfo(kIbArrowPart);
    if (part == nullptr) return;
    // Frame 0 gives 31 * 4 = 124 and frame 31 gives 0. The result fills the low byte of the colour
    // below. mLookList advances the frame.
    const uint32_t alpha = static_cast<uint32_t>(31 - g_IbFrame % 32) * 4;
    gDrawRegistryTexture(kIbArrowTexture, 669, 222, 10, 50, 20, part->mU, part->mV, part->mTexelWidth,
                         part->mTexelHeight, 0x80808000u | alpha, 0, 0, 90, 7, 1);
}

}  // namespace

// The unlock flags are one byte per look index, kept inside the game work's reserve area from
// kLookUnlockAt on.
uint8_t* gLookUnlockFlags() { return &g_GameWork.reserveA[kLookUnlockAt]; }
// An index out of range, -1 included, reads as 0, which callers take as not unlocked.
uint8_t gLookUnlockFlagsOf(int32_t lookIndex) {
    return lookIndex >= 0 && lookIndex < kLookUnlockCount ? gLookUnlockFlags()[lookIndex] : 0;
}

namespace Assembly {

// Empties the state stack and also drops any change still waiting, so nothing requested earlier is
// applied afterwards.
void clsItemSelect::mResetStack() {
    for (int16_t& e : mStack) e = -1;
    mDepth = 0;
    mRequest = -1;
    mReplace = mPop = 0;
}

// Carries out the state change asked for during a step. mStep calls it last, so a whole step runs
// under one state. Replace wins over pop, and pop wins over push.
void clsItemSelect::mApplyStateRequest() {
    // A replace flag without a request of 0 or more does nothing.
    if (mRequest < 0 && mPop == 0) return;
    // Whatever the depth was, a replace leaves just the requested state on the stack.
    if (mReplace != 0) {
        for (int16_t& e : mStack) e = -1;
        mStack[0] = mRequest;
        mDepth = 1;
    } else if (mPop != 0) {
        if (mDepth > 0) {
            --mDepth;
            mStack[mDepth] = -1;
        }
    } else if (mDepth < kItemSelectStackSize) {
        mStack[mDepth++] = mRequest;
    }
    // The request is cleared even when the stack was full, so a push that did not fit is dropped
    // and not retried.
    mRequest = -1;
    mReplace = mPop = 0;
}

// Returns a pointer into the item list itself, so what callers write changes the stored item. Null
// means no list or an index past its end. A slot inside the list may still be empty, which is why
// callers also test itemId.
stcItemWork* clsItemSelect::mGetChosenItem() {
    const int32_t list = mList == 0 ? 0 : 1;
    int32_t capacity = 0;
    stcItemWork* items = gGetItemList(list, &capacity);
    const int32_t i = mCursor[list] + mTop[list];
    if (items == nullptr || i < 0 || i >= capacity || i >= IbListSize(list)) return nullptr;
    return &items[i];
}

// Handles one step of input on the item list and draws nothing. Returns 0 to stay, 1 when a filled
// slot was chosen and 2 on cancel. While a popup is shown no input is taken.
uint8_t clsItemSelect::mItemList() {
    if (gBillPopupShown()) return 0;
    // Keeps mList at 0 or 1 by wrapping, because it indexes the cursor and top arrays below.
    if (mList < 0) mList = 1;
    if (mList > 1) mList = 0;
    const int32_t list = mList;
    const int32_t size = IbListSize(list);
    int32_t cursor = mCursor[list], top = mTop[list];
    const bool rowClick = gBillListStep(cursor, top, size, kIbRows, 48, 338, 69, 28);
    mCursor[list] = cursor;
    mTop[list] = top;
    const int32_t kx = 364, kw = static_cast<int32_t>(IbKeyWidth());
    const bool click = gBillMouse(kBillLeftPress);
    if (gBillPressed(15) || (click && gBillPointerIn(kx, 237, kx + kw, 265))) {
        gPlaySe(1);
        gCycleHelpMode(1);
    }
    if (gBillPressed(9) || gBillMouse(kBillMiddlePress) || (click && gBillPointerIn(kx, 209, kx + kw, 237))) {
        gPlaySe(1);
        mSortRequest = 1;
    }
    // A sort can take several steps. The request stays set until gSortItemList returns nonzero,
    // and until then the function leaves before the list switch, choice and cancel are looked at.
    if (mSortRequest != 0) {
        if (gSortItemList(list) != 0) mSortRequest = 0;
        if (mSortRequest != 0) return 0;
    }
    if (gBillPressed(13) || gBillPressed(2) || (click && gBillPointerIn(kx, 265, kx + kw, 293))) {
        gPlaySe(2);
        // With two lists, forward and backward come to the same switch, hence the same formula in
        // both branches.
        mList = static_cast<int16_t>((mList + 1) % 2);
    } else if (gBillPressed(10) || gBillPressed(0)) {
        gPlaySe(2);
        mList = static_cast<int16_t>((mList + 1) % 2);
    }
    if (rowClick || (click && gBillPointerIn(kx, 181, kx + kw, 209))) {
        gDisableInputThisFrame();
        const stcItemWork* item = mGetChosenItem();
        // An empty slot cannot be chosen: it gets sound 4 and the list stays open.
        if (item != nullptr && item->itemId != 0) return 1;
        gPlaySe(4);
        return 0;
    }
    if (gBillCancelled()) {
        gDisableInputThisFrame();
        gPlaySe(3);
        return 2;
    }
    return 0;
}

// Draws the window, up to eight rows, the key box and the details of the highlighted item. Row and
// arrow positions use the same 69 start and 28 step that mItemList gives to gBillListStep.
void clsItemSelect::mDrawItemList() {
    const int32_t list = mList == 0 ? 0 : 1;
    int32_t capacity = 0;
    stcItemWork* items = gGetItemList(list, &capacity);
    const int32_t size = IbListSize(list);
    gDrawWindowFrame(48, 27, 30, 290, 272, 7);
    gDrawWindowPanel(48, 61, 30, 290, 7);
    gDrawScrollBar(338, 61, 29, 16, 234, mTop[list], kIbRows, size);
    const char* title = gGetTextOrEmpty(list == 0 ? 10044 : 10045);
    gDrawText(193 - gGetTextWidth(title, 1.0f) / 2, 33, 29, kBillNormal, title, 7, 0);
    const stcFacilityWidgetHooks& h = gFacilityWidgetHooks();
    for (int32_t i = 0; i < kIbRows && items != nullptr; ++i) {
        const int32_t index = mTop[list] + i;
        if (index >= capacity || index >= size) break;
        const stcItemWork& it = items[index];
        // An empty slot leaves a blank row instead of closing the gap, so screen row i still
        // matches slot top + i, which the cursor addresses.
        if (it.itemId == 0) continue;
        // An item that does not qualify is drawn differently here but can still be chosen. mStep
        // is where it is refused.
        const bool ok = mEligible(&it, list, size);
        if (h.mDrawItemName != nullptr) h.mDrawItemName(&it, 74, 69 + 28 * i, 29, ok ? 0 : 1);
    }
    const int32_t kw = static_cast<int32_t>(IbKeyWidth());
    gDrawWindowFrame(364, 175, 30, kw, 124, 7);
    gDrawText(374, 181, 29, kBillNormal, gGetTextOrEmpty(10050), 7, 0);
    gDrawText(374, 209, 29, kBillNormal, gGetTextOrEmpty(10051), 7, 0);
    gDrawText(374, 237, 29, kBillNormal, gGetTextOrEmpty(10052), 7, 0);
    // The last line names the list that the key switches to, so it uses the title text of the one
    // not shown.
    gDrawText(374, 265, 29, kBillNormal, gGetTextOrEmpty(list == 0 ? 10045 : 10044), 7, 0);
    gDrawCursorArrow(58, mCursor[list] * 28 + 69, 28, 1);
    const stcItemWork* hl = mGetChosenItem();
    if (hl != nullptr && hl->itemId != 0) {
        if (h.mDrawItemEntryPages != nullptr) h.mDrawItemEntryPages(hl, 48, 320, 29);
        if (h.mDrawItemHelpLine != nullptr) h.mDrawItemHelpLine(hl);
    }
}

// State 0 picks an item, state 1 runs the name entry, and any other state ends the rename. Returns
// 1 while it runs and 0 once it has ended.
int32_t clsItemRename::mStep() {
    switch (mCurrentState()) {
        case 0: {
            const uint8_t r = mItemList();
            if (mCurrentState() == 0) mDrawItemList();
            if (r == 1) {
                const stcItemWork* item = mGetChosenItem();
                if (item != nullptr && item->itemId != 0) {
                    gPlaySe(1);
                    gStartNameEntry(item->itemId, item->name);
                    mRequestReplace(1);
                }
            } else if (r == 2) {
                mRequestReplace(2);
            }
            break;
        }
        case 1: {
            const int32_t r = gRunNameEntry();
            // Any result other than decided or cancelled means the entry is still going on, so the
            // state is kept.
            if (r != kNameEntryDecided && r != kNameEntryCancelled) break;
            // The item is looked up again from the cursor. That gives the same slot, because
            // mItemList does not run in this state and so the cursor has not moved.
            stcItemWork* item = mGetChosenItem();
            const char* text = gNameEntryText();
            if (r == kNameEntryDecided && item != nullptr && text[0] != '\0') {
                // The comparison has to come before the copy, after which both names would be
                // equal. Deciding on an unchanged name therefore does not set the own-name mark,
                // and an empty name changes nothing at all.
                if (std::strncmp(text, item->name, 62) != 0) item->tail[kItemOwnNameTailByte] = 1;
                gCopyText(item->name, sizeof item->name, text, 62);
            }
            mRequestReplace(0);
            break;
        }
        default:
            mResetStack();
            return 0;
    }
    mApplyStateRequest();
    return 1;
}

bool clsItemImageChange::mEligible(const stcItemWork* item, int32_t, int32_t) const {
    return item != nullptr && item->itemId != 0 && item->kind >= 2 && item->kind <= 7;
}

// Opens both previews and rebuilds the list of looks for the item: rows of the same look group
// that have a look index and at least one unlocked variant. A null item, or one without a group,
// ends with an empty list but open previews. The pointer is kept as mTarget, so the item must stay
// in place while the look list runs.
void clsItemImageChange::mSetItem(stcItemWork* item) {
    gMenuPreviewInit();
    mPreviewNew = g_MenuPreview;
    mPreviewOld = g_MenuPreview2;
    if (mPreviewNew != nullptr) mPreviewNew->mOpen();
    if (mPreviewOld != nullptr) mPreviewOld->mOpen();
    // Cleared before the early returns, so an item without looks does not show those of the item
    // before it.
    mLookCount = 0;
    mTarget = item;
    if (item == nullptr) return;
    const uint8_t* own = gFindItemRow(item->itemId);
    if (own == nullptr || own[kItemRowLookGroup] == kNoLookGroup) return;
    const uint8_t group = own[kItemRowLookGroup];
    bool logged = false;
    for (uint32_t i = 0; i < g_ItemDat.mCount; ++i) {
        const uint8_t* row = IbRowAt(i);
        const int32_t look = IbLookIndex(row);
        // The item's own row is not left out, so its present look can be listed too. mLookList
        // refuses a choice that changes nothing.
        if (look == -1 || row[kItemRowLookGroup] == kNoLookGroup || row[kItemRowLookGroup] != group) continue;
        if (gLookUnlockFlagsOf(look) == 0) continue;
        if (mLookCount >= kLookListCapacity) {
            // The list holds 128 looks; the rest of a larger group is not
            // offered.
            if (!logged) std::fprintf(stderr, "item look list full: group %u has more than 128 looks\n", group);
            logged = true;
            continue;
        }
        // What is stored is an id that IbVariants and IbMakeLook later use as an item id, not the
        // look index tested above.
        mLooks[mLookCount++] = static_cast<int16_t>(Zant::Core::ReadU16(row + 20));
    }
}

// Runs and draws the look list for one step. mConfirm 0 is browsing and 1 is the yes or no
// question. Returns 1 when the player cancels out of browsing. A confirmed change goes back to
// browsing, so more changes can follow.
int32_t clsItemImageChange::mLookList() {
    g_IbFrame = (g_IbFrame + 1) % 32;
    const bool popup = gBillPopupShown();
    const int32_t rows = mLookCount < kIbRows ? mLookCount : kIbRows;
    const int32_t g = IbLowerWidth();
    const bool click = gBillMouse(kBillLeftPress);
    bool decide = false, cancel = false, stepVariant = false;
    if (!popup && mConfirm == 0) {
        decide = gBillListStep(g_LookListCursor, g_LookListTop, mLookCount, kIbRows, 48, 338, 91, 28);
        if (click && gBillPointerIn(912 - g, 381, 912, 409)) decide = true;
        if (click && gBillPointerIn(912 - g, 409, 912, 437)) cancel = true;
        if (click && gBillPointerIn(912 - g, 437, 912, 465)) stepVariant = true;
    }
    const int32_t index = g_LookListTop + g_LookListCursor;
    // Id 0 stands for no look, which is what an empty list gives. Deciding on it is refused
    // further down.
    const uint16_t lookId = index >= 0 && index < mLookCount ? static_cast<uint16_t>(mLooks[index]) : 0;
    const uint8_t avail = IbVariants(lookId);
    // Moving to a look that lacks the current variant switches to the next one it has. With
    // variant 1 and bits 0 and 2 set, that is variant 2.
    if (avail != 0 && !((avail >> mVariant) & 1)) mVariant = IbStepVariant(mVariant, avail, 1);
    if (!popup && mConfirm == 0) {
        int32_t step = 0;
        if (gBillPressed(2) || stepVariant) step = 1;
        else if (gBillPressed(0)) step = 2;
        if (step != 0) {
            const int32_t v = avail != 0 ? IbStepVariant(mVariant, avail, step) : mVariant;
            gPlaySe(v != mVariant ? 2 : 4);
            mVariant = v;
        }
    }
    gDrawWindowFrame(48, 77, 30, 290, 252, 7);
    gDrawScrollBar(338, 77, 29, 16, 252, g_LookListTop, rows, mLookCount);
    const stcFacilityWidgetHooks& h = gFacilityWidgetHooks();
    // The cost is the same for every look, so all the names change together when the points fall
    // short.
    const bool dim = IbPoints() < static_cast<uint32_t>(IbCost());
    for (int32_t i = 0; i < rows && g_LookListTop + i < mLookCount; ++i) {
        const uint16_t id = static_cast<uint16_t>(mLooks[g_LookListTop + i]);
        // The rows are temporary items, all drawn in the variant currently chosen for the
        // highlighted look.
        stcItemWork row;
        IbMakeLook(&row, id, mVariant, true);
        if (h.mDrawItemName != nullptr) h.mDrawItemName(&row, 58, 91 + 28 * i, 29, dim ? 1 : 0);
    }
    if (mLookCount > 0) gDrawCursorArrow(58, g_LookListCursor * 28 + 91, 28, 1);
    // Rebuilt before the decision below, which compares this item with the target and later copies
    // its icon and rank.
    if (lookId != 0) IbMakeLook(&mPreviewItem, lookId, mVariant, false);
    if (mConfirm == 0) {
        gDrawWindowFrame(912 - g, 381, 30, g, 96, 7);
        gDrawText(922 - g, 387, 29, kBillNormal, gGetTextOrEmpty(10001), 7, 0);
        gDrawText(922 - g, 415, 29, kBillNormal, gGetTextOrEmpty(10002), 7, 0);
        // With fewer than two variants there is nothing to switch to, so the line for it is
        // dimmed.
        const int32_t variants = ((avail & 1) != 0) + ((avail & 2) != 0) + ((avail & 4) != 0);
        gDrawText(922 - g, 443, 29, variants >= 2 ? kBillNormal : kBillDimmed, gGetTextOrEmpty(10653), 7, 0);
        gDrawHelpBar(gGetTextOrEmpty(80065), g_UiColorBase, 477, 35, 0);
    }
    int32_t ended = 0;
    if (!popup) {
        if (mConfirm == 0) {
            if (decide || gBillDecided()) {
                if (IbPoints() < static_cast<uint32_t>(IbCost())) {
                    gBillPopup(164, 90, gGetTextOrEmpty(20184));
                    // Refused when there is no look or when icon and rank both equal the target's,
                    // so points are not spent on a change without effect.
                    gPlaySe(4);
                } else if (lookId == 0 || mTarget == nullptr ||
                           (mPreviewItem.mGetIconId() == mTarget->mGetIconId() &&
                            mPreviewItem.mGetRank() == mTarget->mGetRank())) {
                    gPlaySe(4);
                } else {
                    mConfirm = 1;
                    gPlaySe(1);
                }
            } else if (cancel || gBillCancelled()) {
                gPlaySe(3);
                gMenuPreviewClose(mPreviewNew);
                gMenuPreviewClose(mPreviewOld);
                ended = 1;
            }
        } else {
            const int32_t w = gBillLanguage() == 4 || gBillLanguage() == 5 ? 256 : 404;
            // Centres the box on a 960 wide screen: a width of 404 starts at 278, one of 256 at
            // 352.
            const int32_t x = (960 - w) / 2;
            gDrawWindowFrame(x, 344 - 34, 6, w, 68, 7);
            gDrawText(x + 10, 350 - 34, 5, kBillNormal, gGetTextOrEmpty(80066), 7, 0);
            gDrawText(x + 10, 378 - 34 + 28, 5, kBillNormal, gGetTextOrEmpty(10005), 7, 0);
            const int32_t yesWidth = gGetTextWidth(gGetTextOrEmpty(10001), 1.0f);
            // The answers share one text line, from y 372 to 400. The width of the yes text marks
            // the yes part, and the rest of the line up to the box edge counts as no.
            const bool onLine = gBillPointerIn(x + 10, 378 - 6, x + w, 378 + 22);
            const bool yesClick = click && onLine && gBillPointerIn(x + 10, 0, x + 10 + yesWidth, 544);
            const bool noClick = click && onLine && !yesClick;
            if (gBillDecided() || yesClick) {
                gPlaySe(1);
                // The subtraction relies on the cost check made before mConfirm was set to 1.
                if (stcCharaRecord* p = gAssemblyProposerRecord()) p->points -= static_cast<uint32_t>(IbCost());
                if (mTarget != nullptr) {
                    // The item keeps its id and its other values. The new look is stored as an
                    // icon override and a rank override.
                    mTarget->iconOverride = static_cast<int16_t>(mPreviewItem.mGetIconId());
                    mTarget->rankOverride = static_cast<uint8_t>(mPreviewItem.mGetRank());
                }
                mConfirm = 0;
            } else if (gBillCancelled() || noClick) {
                gPlaySe(3);
                mConfirm = 0;
            }
        }
    }
    // Skipped on the step that cancels, because both previews have just been closed.
    if (ended == 0) {
        if (mPreviewNew != nullptr) mPreviewNew->mShowItem(&mPreviewItem, 700, 128, 0, 212, 188);
        if (mPreviewOld != nullptr) mPreviewOld->mShowItem(mTarget, 472, 128, 0, 212, 188);
        IbDrawPulsingArrow();
        gDrawWindowFrame(652, 77, 30, 260, 40, 7);
        gDrawText(662, 83, 29, kBillNormal, gGetTextOrEmpty(10030), 7, 0);
        char points[32];
        // From 9999999 points on, a fixed text replaces the number, which is laid out for seven
        // digits.
        if (IbPoints() > 9999998) std::snprintf(points, sizeof points, "%s", gGetTextOrEmpty(10416));
        else std::snprintf(points, sizeof points, "%7u", IbPoints());
        gDrawText(902 - gGetTextWidth(points, 1.0f), 83, 29, kBillNormal, points, 7, 0);
    }
    return ended;
}

// State 0 picks an item, state 1 runs the look list, and any other state closes the previews and
// ends. An item of the wrong kind brings a popup and leaves the item list open.
int32_t clsItemImageChange::mStep() {
    switch (mCurrentState()) {
        case 0: {
            const uint8_t r = mItemList();
            if (mCurrentState() == 0) mDrawItemList();
            if (r == 1) {
                stcItemWork* item = mGetChosenItem();
                if (item != nullptr && item->itemId != 0) {
                    if (item->kind >= 2 && item->kind <= 7) {
                        gPlaySe(1);
                        mSetItem(item);
                        mRequestReplace(1);
                    } else {
                        gPlaySe(4);
                        gBillPopup(164, 80, gGetTextOrEmpty(80067));
                    }
                }
            } else if (r == 2) {
                mRequestReplace(2);
            }
            break;
        }
        case 1:
            // With mReturnMode 0 the player returns to the item list. Otherwise the whole change
            // ends, as the item was given from outside.
            if (mLookList() != 0) mRequestReplace(mReturnMode == 0 ? 0 : 2);
            break;
        default:
            mResetStack();
            gMenuPreviewClose(mPreviewNew);
            gMenuPreviewClose(mPreviewOld);
            return 0;
    }
    mApplyStateRequest();
    return 1;
}

}  // namespace Assembly

// Starts straight in the look list for an item the caller has chosen, and ends when that list is
// left. The item is used by pointer until then. A look change still running is deleted first.
void gCreateItemLookChange(stcItemWork* item) {
    delete g_IbLookChange;
    g_IbLookChange = new Assembly::clsItemImageChange();
    Assembly::clsItemImageChange& o = *g_IbLookChange;
    o.mStack[0] = 1;
    o.mDepth = 1;
    o.mRequestReplace(1);
    o.mReturnMode = 1;
    g_LookListCursor = g_LookListTop = 0;
    o.mSetItem(item);
}

// Starts in state 0, so the player first picks the item from the lists.
void gCreateStoredItemLookChange() {
    delete g_IbLookChange;
    g_IbLookChange = new Assembly::clsItemImageChange();
    g_IbLookChange->mStack[0] = 0;
    g_IbLookChange->mDepth = 1;
    g_LookListCursor = g_LookListTop = 0;
}

void gCreateItemRename() {
    delete g_IbRename;
    g_IbRename = new Assembly::clsItemRename();
    g_IbRename->mStack[0] = 0;
    g_IbRename->mDepth = 1;
}

// Call once per step. Returns 1 while the change runs. On the step that ends it the object is
// deleted and 0 is returned, as it is when none was created.
int32_t gRunItemLookChange() {
    if (g_IbLookChange == nullptr) return 0;
    if (g_IbLookChange->mStep() != 0) return 1;
    delete g_IbLookChange;
    g_IbLookChange = nullptr;
    return 0;
}

int32_t gRunItemRename() {
    if (g_IbRename == nullptr) return 0;
    if (g_IbRename->mStep() != 0) return 1;
    delete g_IbRename;
    g_IbRename = nullptr;
    return 0;
}

// Null unless a look change has been created and has not yet ended.
Assembly::clsItemImageChange* gItemLookChangeObject() { return g_IbLookChange; }
Assembly::clsItemRename* gItemRenameObject() { return g_IbRename; }
