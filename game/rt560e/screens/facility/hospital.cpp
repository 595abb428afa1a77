// The hospital (task 12): main menu, heal list and gift list, stepped and
// drawn once a frame inside the facility frame.

#include "game/rt560e/screens/facility/hospital.h"

#include <algorithm>
#include <cstdio>

#include "core/byte_order.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/facility_work.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/records/game/play_record_levels.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/facility/facility_frame.h"
#include "game/rt560e/screens/facility/item_shop.h"
#include "game/rt560e/screens/facility/services/facility_services.h"
#include "game/rt560e/screens/facility/shop_input.h"

// Heals the roster for money and hands out gifts once enough healing has been done. gHospitalTask
// picks a step by g_FacilityState, and the steps share g_FacilityCursor. gHospitalQuote is the one
// source of prices, both for the list on screen and for the charge. Healing raises the HP, SP and
// revival totals; gHospitalBuildGiftList compares them with the gift table, and gHospitalTakeGift
// stores a gift and marks its row as given. The gift list is a snapshot, so it is rebuilt on the
// way back to the menu.
stcHospitalGiftList g_HospitalGifts = {};

namespace {

using namespace shop_ui;

// Byte offsets within a gift row: the HP and SP totals it asks for (4 bytes each), the revivals (2
// bytes) and the item id (2 bytes). The assertion tests the item id because it ends last, at byte
// 14.
constexpr size_t kHospitalHpAt = 0, kHospitalSpAt = 4, kHospitalRevivalAt = 10, kHospitalItemAt = 12;
static_assert(kHospitalItemAt + 2 <= stcHospitalGiftDat::kRowSize);
constexpr size_t kItemRankAt = 229;
constexpr int32_t kHospitalAilments = 64;
// The table last reported as too long. gHospitalGiftRowCount runs on each pass of the list build's
// loop, so without this the same message would repeat.
const uint8_t* g_HospitalReportedRows = nullptr;

// The bound for the roster loops here; a stored count outside 0 to 64 is pulled into range before
// it limits an index.
int32_t HospitalRoster() { return std::clamp<int32_t>(g_GameWork.rosterCount, 0, 64); }

// Compares the amount with the room left instead of adding first, so the sum cannot overflow. With
// a cap of 1000 and a total of 990, an amount of 15 exceeds the 10 left and gives 1000. A negative
// sum becomes 0.
int64_t HospitalAdd(int64_t total, int64_t amount, int64_t cap) {
    return amount >= cap - total ? cap : std::max<int64_t>(0, total + amount);
}

// The sum is taken in 64 bits and capped before it is narrowed, so a large count cannot wrap.
void HospitalAddRevivals(int32_t n) {
    const int64_t v = static_cast<int64_t>(gGetHospitalRevivals()) + n;
    gSetHospitalRevivals(static_cast<int32_t>(std::min<int64_t>(v, kHospitalRevivalCap)));
}

// Wipes the status values and origin, which gHospitalQuote charges for besides HP and SP, then
// recalculates. Both callers set HP and SP first, so the recalculation works on the healed record.
void HospitalClearState(stcCharaRecord* r) {
    for (int32_t i = 0; i < kHospitalAilments; ++i) r->statusValue[i] = 0;
    r->origin = 0;
    gRecalcCharacter(r, 0, 0);
}

// Covers the whole roster even after a single heal, so callers run it once their changes to the
// records are done.
void HospitalRecalc714() {
    for (int32_t i = 0; i < HospitalRoster(); ++i) {
        if (gHasPassiveSkill(&g_GameWork.roster[i], 714)) gRecalcCharacter(&g_GameWork.roster[i], 0, 0);
    }
}

// ---- screen

enum : uint16_t { kHospitalMenu = 0, kHospitalHeal = 1, kHospitalGifts = 2 };

// The row is the menu line to land on: 0 from healing, 1 from gifts. The gift list is rebuilt
// because a heal may have raised the totals it depends on.
void HospitalReturnToMenu(int16_t row) {
    gDisableInputThisFrame();
    g_FacilityState = kHospitalMenu;
    g_FacilityCursor = {row, 0};
    gPlaySe(3);
    gHospitalBuildGiftList();
}

void HospitalMenuStep() {
    int16_t& row = g_FacilityCursor.mRow;
    // Two rows always fit, so the scroll position is a throwaway local and the shared mTop is left
    // alone.
    int16_t top = 0;
    const stcListArea area = {724, 912, 370, 2, 2, 0, 0};
    const bool pressed = ListStep(&row, &top, 2, area);
    // The leave test comes first and cuts off the rest, so a frame that leaves the facility does
    // not also open a page.
    if (!gFacilityLeaveOnCancel() && (pressed || Decide())) {
        if (row == 0) {
            gPlaySe(1);
            g_FacilityState = kHospitalHeal;
            g_FacilityCursor = {0, 0};
        } else if (g_HospitalGifts.mCount == 0) {
            gPlaySe(4);
        } else {
            gPlaySe(1);
            g_FacilityState = kHospitalGifts;
            g_FacilityCursor = {0, 0};
        }
    }
    DrawFacilityCaption(1, 35, 20);
    gDrawUiPanel(291, 152, 288, 84);
    gDrawText(336, 217, 20, g_UiColorBase, Text(10442), 7, 0);
    gDrawText(336, 245, 20, g_UiColorBase, Text(10443), 7, 0);
    gDrawText(336, 273, 20, g_UiColorBase, Text(10444), 7, 0);
    gDrawNumber(612, 227, 20, g_UiColorBase, g_HospitalHpTotal, 7);
    gDrawNumber(612, 255, 20, g_UiColorBase, g_HospitalSpTotal, 7);
    gDrawNumber(612, 283, 20, g_UiColorBase, gGetHospitalRevivals(), 7);
    gFacilityHooks().mDrawMoneyBox(724, 432, 35);
    gDrawWindowFrame(724, 364, 35, 188, 68, 7);
    gDrawText(734, 370, 20, g_UiColorBase, Text(10445), 7, 0);
    gDrawText(734, 398, 20, g_HospitalGifts.mCount == 0 ? g_UiColorShade : g_UiColorBase, Text(10446), 7, 0);
    gDrawCursorArrow(734, 370 + kRowHeight * row, 10, 1);
    gFacilityHooks().mDrawBottomHelpBar(Text(row == 0 ? 40223 : 40088), g_UiColorBase, 0);
}

// Reads the staff count once for the whole roster. The sum is built like the one gHospitalHealAll
// charges, so the price shown is the price paid.
int64_t HospitalTotalPrice() {
    const int32_t staff = gHospitalStaffCount();
    int64_t total = 0;
    for (int32_t i = 0; i < HospitalRoster(); ++i) {
        stcHospitalQuote q;
        gHospitalQuote(&q, &g_GameWork.roster[i], staff);
        total += q.mPrice;
    }
    return total;
}

void HospitalHealStep() {
    const int32_t count = HospitalRoster();
    const int32_t shown = std::min(count, 5);
    int16_t& row = g_FacilityCursor.mRow;
    int16_t& top = g_FacilityCursor.mTop;
    const stcListArea area = {48, 896, 129, 5, 5, 896, kRowHeight * 5 + 33};
    const bool pressed = ListStep(&row, &top, count, area);
    if (Cancel()) {
        HospitalReturnToMenu(0);
        return;
    }
    // Heal all is tested first and the else allows one action a frame, so a click on its button
    // cannot also heal the selected character. The count test below matters because an empty
    // roster has no record at top + row.
    if ((Mouse(kLeftPress) && PointerIn(724, 364, 912, 398)) || Pressed(6)) {
        gHospitalHealAll();
    } else if ((pressed || Decide()) && count > 0) {
        gHospitalHealOne(&g_GameWork.roster[top + row]);
    }
    DrawFacilityCaption(1, 35, 20);
    const int32_t staff = gHospitalStaffCount();
    if (count > 0) gShopScreenHooks().mCharaStatusWindow(48, 281, &g_GameWork.roster[top + row]);
    gDrawWindowFrame(48, 102, 30, 848, kRowHeight * shown + 33, 7);
    gDrawIconById(416, 106, 20, 44, 0, 0, g_UiColorBase, 7);
    gDrawIconById(654, 106, 20, 45, 0, 0, g_UiColorBase, 7);
    gDrawIconById(826, 106, 20, 62, 0, 0, g_UiColorBase, 7);
    if (count > shown) gDrawScrollBar(896, 102, 20, 20, kRowHeight * shown + 33, top, shown, count);
    static constexpr int32_t kDim[4] = {128, 128, 128, 48}, kDeadName[4] = {64, 16, 16, 128},
                             kDeadNumbers[4] = {128, 32, 32, 128}, kAilName[4] = {12, 48, 12, 128},
                             kAilNumbers[4] = {64, 128, 64, 128}, kFull[4] = {128, 128, 128, 128};
    for (int32_t i = 0; i < shown; ++i) {
        const stcCharaRecord& r = g_GameWork.roster[top + i];
        stcHospitalQuote q;
        gHospitalQuote(&q, &r, staff);
        const int32_t y = 129 + kRowHeight * i;
        const int32_t* name = g_UiColorBase;
        const int32_t* numbers = kFull;
        bool ailing = false;
        // The colour looks at status slots 1 to 5, whereas the price counts 64 slots, so a
        // character can have a price for a status and still be drawn in the normal colours.
        for (int32_t a = 1; a <= 5; ++a) ailing = ailing || r.statusValue[a] != 0;
        // The order decides the colour: nothing to pay, then no HP, then ailing. A character
        // without HP has a price of at least 1, so the first test does not hide it.
        if (q.mPrice == 0) {
            name = g_UiColorShade;
            numbers = kDim;
        } else if (r.hp <= 0) {
            name = kDeadName;
            numbers = kDeadNumbers;
        } else if (ailing) {
            name = kAilName;
            numbers = kAilNumbers;
        }
        char text[64];
        // The precision ends the copy after 62 bytes, so the text fits the buffer even if the name
        // field has no terminator.
        std::snprintf(text, sizeof text, "%.62s", r.name);
        gDrawText(58, y - 10 + 10, 20, name, text, 7, 0);
        gDrawNumber(404, y, 20, numbers, r.hp, 7);
        gDrawIconById(416, y, 20, 12, 0, 0, numbers, 7);
        gDrawNumberFromLeft(422, y, 20, numbers, r.stat[0], 7);
        gDrawNumber(654, y, 20, numbers, r.sp, 7);
        gDrawIconById(666, y, 20, 12, 0, 0, numbers, 7);
        gDrawNumberFromLeft(672, y, 20, numbers, r.stat[1], 7);
        gDrawNumberSigned(874, y, 20, numbers, q.mPrice, 7);
    }
    if (count > 0) gDrawCursorArrow(58, 129 + kRowHeight * row, 10, 1);
    const int64_t total = HospitalTotalPrice();
    // The same limits as in gHospitalHealAll, so the entry is shaded exactly when that call would
    // refuse.
    const bool payable = total >= 1 && total <= g_GameWork.money;
    gDrawWindowFrame(724, 364, 35, 188, 68, 7);
    gDrawText(734, 370, 20, payable ? g_UiColorBase : g_UiColorShade, Text(10447), 7, 0);
    gDrawNumber(890, 408, 20, payable ? g_UiColorBase : kDim, total, 7);
    gFacilityHooks().mDrawMoneyBox(724, 432, 35);
    if (count > 0) {
        const stcCharaRecord& r = g_GameWork.roster[top + row];
        stcHospitalQuote q;
        gHospitalQuote(&q, &r, staff);
        const uint32_t id = r.hp <= 0 ? 60112u : (q.mPrice < 1 ? 60094u : 60111u);
        char name[64], help[256];
        std::snprintf(name, sizeof name, "%.62s", r.name);
        gFormatMessageV(help, sizeof help, Text(id), name);
        gFacilityHooks().mDrawBottomHelpBar(help, g_UiColorBase, 0);
    }
}

void HospitalGiftStep() {
    stcHospitalGiftList& gifts = g_HospitalGifts;
    if (gifts.mCount <= 0) {
        g_FacilityState = kHospitalMenu;
        gHospitalBuildGiftList();
        return;
    }
    int16_t& row = g_FacilityCursor.mRow;
    int16_t& top = g_FacilityCursor.mTop;
    const int32_t shown = std::min<int32_t>(gifts.mCount, 6);
    // While a popup is up, input is ignored and the row is just held inside the list.
    if (PopupCount() == 0) {
        const stcListArea area = {48, 308, 303, 6, 6, 308, kRowHeight * 6};
        const bool pressed = ListStep(&row, &top, gifts.mCount, area);
        if (Cancel()) {
            HospitalReturnToMenu(1);
            return;
        }
        if (pressed || Decide()) {
            gHospitalTakeGift(top + row);
            // With the last gift gone, the chosen index below would be -1, so the step returns to
            // the menu before it draws.
            if (gifts.mCount == 0) {
                g_FacilityState = kHospitalMenu;
                gHospitalBuildGiftList();
                return;
            }
        }
    } else {
        row = static_cast<int16_t>(std::min<int32_t>(row, std::min<int32_t>(gifts.mCount, 6) - 1));
    }
    DrawFacilityCaption(1, 35, 20);
    const bool korean = Language() == 3;
    // The Korean window is 24 wider and starts 24 further left, so the right edge stays at 912
    // (700 + 212 or 724 + 188).
    gDrawWindowFrame(korean ? 700 : 724, 409, 35, korean ? 212 : 188, 68, 7);
    gDrawText(734, 415, 20, g_UiColorBase, Text(10448), 7, 0);
    gDrawText(734, 443, 20, g_UiColorBase, Text(10002), 7, 0);
    gDrawWindowFrame(48, 261, 30, 260, kRowHeight * shown + 48, 7);
    gDrawText(82, 267, 20, g_UiColorBase, Text(10449), 7, 0);
    // The shown count was worked out before a gift may have been taken in this frame; the second
    // test stops the loop at the new end of the list.
    for (int32_t i = 0; i < shown && top + i < gifts.mCount; ++i) {
        gShopScreenHooks().mDrawItemName(&gifts.mItems[top + i], 58, 303 + kRowHeight * i, 20, 0);
    }
    gDrawCursorArrow(58, 303 + kRowHeight * row, 10, 1);
    const int32_t chosen = std::min<int32_t>(top + row, gifts.mCount - 1);
    gShopScreenHooks().mDrawItemEntryPages(&gifts.mItems[chosen], 48, 107, 20);
    gShopScreenHooks().mDrawItemHelpLine(&gifts.mItems[chosen], 477);
}

}  // namespace

int32_t gHospitalStaffCount() { return gGetLayoutGroupCountByKey(708); }

// Prices one character's treatment without changing the record; a null record gives zeros. The
// diffs are what a heal adds to HP and SP, while the amounts feed the price and the gift totals.
// Callers take a price below 1 as nothing to heal.
void gHospitalQuote(stcHospitalQuote* out, const stcCharaRecord* r, int32_t staff) {
    *out = {};
    if (r == nullptr) return;
    // 100 stands for no item with the effect. Of several such items the lowest value counts, so
    // -30 and -20 together leave -30.
    int64_t hpFactor = 100, spFactor = 100;
    for (const stcItemWork& item : r->equip) {
        if (item.itemId == 0) continue;
        const int64_t value = static_cast<int8_t>(item.rowBytes[0]);
        if (item.rowBytes[2] == 17) hpFactor = std::min(hpFactor, value);
        if (item.rowBytes[2] == 18) spFactor = std::min(spFactor, value);
    }
    // Turns an item value into a percentage by adding 100, with a floor of 1; an untouched 100
    // stays as it is. A value of -30 gives 70, so a stat[0] of 200 has a target of 140.
    auto settle = [](int64_t f) { return f == 100 ? f : (f + 100 <= 0 ? 1 : f + 100); };
    hpFactor = settle(hpFactor);
    spFactor = settle(spFactor);
    const int64_t targetHp = std::max<int64_t>(1, r->stat[0] * hpFactor / 100);
    const int64_t targetSp = std::max<int64_t>(1, r->stat[1] * spFactor / 100);
    // Negative when the character stands above the target: a heal then brings the value down to
    // it. The amounts stop at 0, so neither price nor totals shrink.
    out->mHpDiff = targetHp - r->hp;
    out->mSpDiff = targetSp - r->sp;
    out->mHpAmount = std::max<int64_t>(0, out->mHpDiff);
    out->mSpAmount = std::max<int64_t>(0, out->mSpDiff);
    // Three HP cost 1 and one SP costs 2. An amount of 1 or 2 HP costs 1, where the division would
    // give 0. Healing 100 HP and 10 SP comes to 33 + 20 = 53.
    int64_t price = (out->mHpAmount == 1 || out->mHpAmount == 2 ? 1 : out->mHpAmount / 3) + 2 * out->mSpAmount;
    // At level 10 without HP, 53 becomes (53 + 150) * 2 = 406. Status charges come after the
    // doubling, 30 per set slot at this level, so two slots make 466.
    if (r->hp <= 0) price = (price + 15 * r->level) * 2;
    for (int32_t i = 0; i < kHospitalAilments; ++i) {
        if (r->statusValue[i] != 0) price += 3 * r->level;
    }
    // Each staff member takes off a tenth: with 3, a price of 466 becomes 7 * 466 * 10 / 100 =
    // 326. With 10 or more the product is 0 or less, and the price stops at 1.
    if (price > 0 && staff > 0) price = std::max<int64_t>(1, (10 - staff) * price * 10 / 100);
    // Applied after the discount, so 326 becomes 1630. A price of 0 stays 0, so origin alone gives
    // nothing to pay for.
    if (r->origin != 0) price *= 5;
    const bool free = gHasPassiveSkill(r, 476) || (gCheckGameFlag(3312) != 0 && gTestCharaEither(r, true));
    if (free) {
        // The price is 1 and not 0, because callers refuse 0 as nothing to heal. Zeroed amounts
        // keep this treatment out of the HP and SP gift totals; the diffs stay, so the heal still
        // restores the character.
        if (price > 0) price = 1;
        out->mHpAmount = out->mSpAmount = 0;
    }
    out->mPrice = price;
}

bool gHospitalHealOne(stcCharaRecord* r) {
    stcHospitalQuote q;
    gHospitalQuote(&q, r, gHospitalStaffCount());
    // The quote accepts null, so testing the record after it is enough. Refusal comes before any
    // change to money, totals or the record.
    if (r == nullptr || q.mPrice < 1 || g_GameWork.money < q.mPrice) {
        gPlaySe(4);
        return false;
    }
    g_GameWork.mAddMoney(-q.mPrice);
    g_HospitalHpTotal = HospitalAdd(g_HospitalHpTotal, q.mHpAmount, kHospitalTotalCap);
    g_HospitalSpTotal = HospitalAdd(g_HospitalSpTotal, q.mSpAmount, kHospitalTotalCap);
    // Has to come before HP is added, as the test relies on the old value.
    if (r->hp <= 0) HospitalAddRevivals(1);
    r->hp += q.mHpDiff;
    r->sp += q.mSpDiff;
    HospitalClearState(r);
    HospitalRecalc714();
    if (q.mHpDiff != 0 || q.mSpDiff != 0) gRecordHospitalHeal();
    gPlaySe(51);
    return true;
}

// All or nothing: the first pass prices the roster and counts those without HP, and the sum is
// checked against the money before a record changes. The second pass quotes again and applies the
// diffs.
bool gHospitalHealAll() {
    const int32_t staff = gHospitalStaffCount();
    const int32_t n = HospitalRoster();
    int64_t total = 0, hp = 0, sp = 0;
    int32_t dead = 0;
    for (int32_t i = 0; i < n; ++i) {
        stcHospitalQuote q;
        gHospitalQuote(&q, &g_GameWork.roster[i], staff);
        total += q.mPrice;
        hp += q.mHpAmount;
        sp += q.mSpAmount;
        if (g_GameWork.roster[i].hp <= 0) ++dead;
    }
    if (total < 1 || total > g_GameWork.money) {
        gPlaySe(4);
        return false;
    }
    g_GameWork.mAddMoney(-total);
    HospitalAddRevivals(dead);
    g_HospitalHpTotal = HospitalAdd(g_HospitalHpTotal, hp, kHospitalTotalCap);
    g_HospitalSpTotal = HospitalAdd(g_HospitalSpTotal, sp, kHospitalTotalCap);
    for (int32_t i = 0; i < n; ++i) {
        stcCharaRecord* r = &g_GameWork.roster[i];
        stcHospitalQuote q;
        gHospitalQuote(&q, r, staff);
        r->sp += q.mSpDiff;
        r->hp += q.mHpDiff;
        // Runs for the whole roster, so characters with a price of 0 lose their status values and
        // origin as well.
        HospitalClearState(r);
        if (q.mHpDiff != 0 || q.mSpDiff != 0) gRecordHospitalHeal();
    }
    HospitalRecalc714();
    // Runs after the recalculations and compares with the stats as they now stand, not with the
    // quote's targets. If either HP or SP is short, both are set to the full stats, with no
    // further charge and nothing added to the totals.
    for (int32_t i = 0; i < n; ++i) {
        stcCharaRecord* r = &g_GameWork.roster[i];
        if (r->hp < r->stat[0] || r->sp < r->stat[1]) {
            r->hp = r->stat[0];
            r->sp = r->stat[1];
            gRecalcCharacter(r, 0, 0);
        }
    }
    gPlaySe(51);
    return true;
}

// A table that is not loaded counts as empty. The cap is needed because a row's index is also the
// index of its given flag.
int32_t gHospitalGiftRowCount() {
    if (g_HospitalGiftDat.mRows == nullptr) return 0;
    const int32_t count = g_HospitalGiftDat.mCount;
    const uint8_t* rows = g_HospitalGiftDat.mRows[0].mBytes;
    if (count > kHospitalGiftRows && g_HospitalReportedRows != rows) {
        g_HospitalReportedRows = rows;
        std::fprintf(stderr, "database: HOSPITAL.dat has %d rows; rows past %d have no gift flag and are ignored\n",
                     count, kHospitalGiftRows);
    }
    return std::min(count, kHospitalGiftRows);
}

// Starts from an empty list and skips rows already given. The totals are thresholds and are not
// spent: a row asking for 500 HP passes at 500 and is skipped at 499.
void gHospitalBuildGiftList() {
    stcHospitalGiftList& gifts = g_HospitalGifts;
    gifts.mCount = 0;
    const int32_t staff = gHospitalStaffCount();
    const uint8_t* flags = gHospitalGiftFlags();
    for (int32_t i = 0; i < gHospitalGiftRowCount(); ++i) {
        const uint8_t* row = g_HospitalGiftDat.mRows[i].mBytes;
        const uint16_t itemId = Zant::Core::ReadU16(row + kHospitalItemAt);
        const uint8_t* itemRow = gFindItemRow(itemId);
        // A row naming no item, or an item the table lacks, has no gift.
        if (flags[i] != 0 || itemId == 0 || itemRow == nullptr) continue;
        if (Zant::Core::ReadU16(row + kHospitalRevivalAt) > gGetHospitalRevivals()) continue;
        if (static_cast<int64_t>(Zant::Core::ReadU32(row + kHospitalHpAt)) > g_HospitalHpTotal) continue;
        if (static_cast<int64_t>(Zant::Core::ReadU32(row + kHospitalSpAt)) > g_HospitalSpTotal) continue;
        // Without flag 3221, an item of rank 34 is still offered and one of rank 35 is not.
        if (gCheckGameFlag(3221) == 0 && static_cast<int8_t>(itemRow[kItemRankAt]) > 34) continue;
        const int32_t n = gifts.mCount;
        // List index and table row drift apart once a row is skipped, so the row is kept for
        // gHospitalTakeGift to mark the right flag.
        gifts.mRows[n] = static_cast<uint16_t>(i);
        gifts.mItems[n].mClear();
        gifts.mItems[n].mCreate(itemId, staff != 0 ? 3 : 1, 0);
        ++gifts.mCount;
    }
}

bool gHospitalTakeGift(int32_t entry) {
    stcHospitalGiftList& gifts = g_HospitalGifts;
    if (entry < 0 || entry >= gifts.mCount) return false;
    stcItemWork& item = gifts.mItems[entry];
    // Tries the bag, then the warehouse; a negative result means the item was not stored. If both
    // refuse, the gift stays in the list with its flag unset and can be taken later.
    if (gInsertItem(kItemListBag, &item) < 0) {
        if (gInsertItem(kItemListWarehouse, &item) < 0) {
            gShopScreenHooks().mMessage(164, 90, g_UiColorRed, Text(20096));
            gPlaySe(4);
            return false;
        }
        gShopScreenHooks().mItemPopup(164, 60, g_UiColorBlue, Text(80765), &item);
    }
    // Marked after the item is stored, so a failed attempt does not use up the gift. It must come
    // before the shift below, which overwrites this entry's row.
    gHospitalGiftFlags()[gifts.mRows[entry]] = 1;
    gPlaySe(15);
    for (int32_t i = entry; i + 1 < gifts.mCount; ++i) {
        gifts.mRows[i] = gifts.mRows[i + 1];
        gifts.mItems[i] = gifts.mItems[i + 1];
    }
    --gifts.mCount;
    const int32_t shown = std::min<int32_t>(gifts.mCount, 6);
    if (gifts.mCount > 0) {
        // Pulls the cursor back into the shorter list. With 7 gifts and mTop at 1, taking one
        // leaves 6, all of them shown, so mTop becomes 0.
        g_FacilityCursor.mTop = static_cast<int16_t>(std::max(0, std::min<int32_t>(g_FacilityCursor.mTop, gifts.mCount - shown)));
        g_FacilityCursor.mRow = static_cast<int16_t>(std::min<int32_t>(g_FacilityCursor.mRow, shown - 1));
    }
    return true;
}

void gHospitalTask(int32_t firstCall) {
    // A value of 0 marks the start of a visit. The gift list has to be built before the menu step,
    // which reads its count to shade the gift entry.
    if (firstCall == 0) {
        gHospitalBuildGiftList();
        gFacilityReset();
    }
    gFacilityBackground();
    switch (g_FacilityState) {
        case kHospitalHeal: HospitalHealStep(); break;
        case kHospitalGifts: HospitalGiftStep(); break;
        default: HospitalMenuStep(); break;
    }
    gFacilityDrawTail(false);
}
