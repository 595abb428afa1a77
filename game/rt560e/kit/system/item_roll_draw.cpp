/*
 * Draws a rolled entry by its kind: items go to the installed hook, the other drawn kinds become
 * text. The hook is the only state kept here and must be set before item entries can show. A null
 * entry or an unlisted kind draws nothing.
 */
#include "game/rt560e/kit/system/item_roll_draw.h"

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/rules/gamefuncs/item_roll_table.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"

namespace {

constexpr int32_t kTextLayer = 7;
constexpr int32_t kMoneyIcon = 20;
constexpr uint32_t kNoItemText = 10011;

const int32_t* TextColour(int32_t highlight) { return highlight ? g_UiColorShade : g_UiColorBase; }

// Texts of the quarter and fixed amounts come from the text list and are
// formats: only the value is filled in.
void DrawFormatted(uint32_t textId, int32_t value, int32_t x, int32_t y, uint32_t depth, int32_t highlight) {
    char text[256];
    // The listed text serves as the format, so its placeholder has to suit one int32_t.
    gFormatMessageV(text, sizeof text, gGetText(textId), value);
    gDrawText(x, y, depth, TextColour(highlight), text, kTextLayer, 0);
}

// Decides how gDrawRolledEntry finds the end of a money amount: by text width for these codes,
// otherwise by 24 per digit.
bool MeasuresNumbersAsText() {
    const uint32_t kind = gGetLanguageInfo()->mLanguageCode;
    return kind == 0 || kind == 2 || kind == 3;
}

RolledItemNameHook g_ItemName = nullptr;

}  // namespace

// Passing null takes the hook out again.
void gSetRolledItemNameHook(RolledItemNameHook hook) { g_ItemName = hook; }

void gDrawRolledEntry(const stcRolledItem* entry, int32_t x, int32_t y, uint32_t depth, int32_t highlight) {
    if (entry == nullptr) return;
    switch (entry->kind) {
        case kRolledItem:
            if (g_ItemName != nullptr) g_ItemName(&entry->item, x, y, depth, highlight, 0);
            break;
        case kRolledMoney: {
            char text[32];
            gFormatMessageV(text, sizeof text, "%d", entry->value);
            gDrawText(x, y, depth, TextColour(highlight), text, kTextLayer, 0);
            // The 10 is the gap before the icon. Where digits are counted, 250 puts it at x + 3 *
            // 24 + 10 = x + 82.
            const int32_t width =
                (MeasuresNumbersAsText() ? gGetTextWidth(text, 1.0f) : gCountDigits(entry->value) * 24) + 10;
            // A highlighted entry keeps the icon's colour and lowers only its alpha, from 128 to
            // 48.
            const int32_t colour[4] = {128, 128, 128, highlight ? 48 : 128};
            gDrawIcon(x + width, y + 7, depth, kMoneyIcon, colour, 100, kTextLayer);
            break;
        }
        case kRolledQuarterMoney: DrawFormatted(60317, entry->value, x, y, depth, highlight); break;
        case kRolledFixedAmount: DrawFormatted(60159, entry->value, x, y, depth, highlight); break;
        case 10: {
            const char* text = gGetText(kNoItemText);
            if (text != nullptr) gDrawText(x, y, depth, TextColour(highlight), text, kTextLayer, 0);
            break;
        }
        default: break;
    }
}
