/*
 * Draws one window per bonus entry, holding a centred title, the bonus percentage and the number
 * of uses left. Both public window calls go through DrawEntry and differ just in a constant record
 * of key and text ids. The height a call returns is the room it used, and gDrawBonusWindows passes
 * it on as the offset of the second window.
 */
#include "game/add/task/savetask/bonus_windows.h"

#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/records/savedata/version110.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"

namespace {

constexpr int32_t kWindowStyle = 7;
constexpr int32_t kTextLayer = 7;
constexpr uint32_t kUsesLeftText = 501012;
constexpr uint32_t kCountText = 80469;

// What tells one entry's window from the other's.
struct stcBonusEntry {
    int32_t key;
    uint32_t title;
    uint32_t percentText;
};
constexpr stcBonusEntry kEntry1 = {1, 501010, 80400};
constexpr stcBonusEntry kEntry2 = {2, 501011, 80397};

int32_t WindowWidth() {
    switch (gGetLanguageInfo()->mTextLanguage) {
    case 0: return 236;  // English
    case 2: return 212;  // French
    default: return 260;
    }
}

void Text(int32_t x, int32_t y, int32_t depth, const int32_t colour[4], const char* text) {
    gDrawText(x, y, static_cast<uint32_t>(depth), colour, text, kTextLayer, 0);
}

// The index is checked before the list is read with it: an inactive bonus or a key without a
// record draws nothing and returns 0.
int32_t DrawEntry(const stcBonusEntry& entry, int32_t right, int32_t y, int32_t depth) {
    const int32_t index = gV110Find(gV110BonusList(), entry.key);
    const bool active = entry.key == 1 ? gIsBonus1Active() : gIsBonus2Active();
    if (!active || index < 0) return 0;
    const int32_t w = WindowWidth();
    // The window grows leftwards from its fixed right edge: in English, `right` 900 gives x 664.
    const int32_t x = right - w;
    const auto d = static_cast<uint32_t>(depth);
    gDrawWindowFrame(x, y, d, w, kBonusWindowHeight, kWindowStyle);
    const char* title = gGetTextOrEmpty(entry.title);
    Text(x + w / 2 - gGetTextWidth(title, 1.0f) / 2, y + 6, depth, g_UiColorRed, title);
    gDrawWindowPanel(x, y + 34, d, w, kWindowStyle);
    char line[256];
    gFormatMessageV(line, sizeof(line), gGetTextOrEmpty(entry.percentText), kBonusPercent);
    Text(x + 10, y + 42, depth, g_UiColorBase, line);
    Text(x + 10, y + 70, depth, g_UiColorBase, gGetTextOrEmpty(kUsesLeftText));
    gFormatMessageV(line, sizeof(line), gGetTextOrEmpty(kCountText), gV110BonusList()->records[index].count);
    // The count is aligned to the right, 10 inside the edge, on the same line as its label.
    Text(right - 10 - gGetTextWidth(line, 1.0f), y + 70, depth, g_UiColorBase, line);
    return kBonusWindowHeight;
}

}  // namespace

int32_t gDrawBonus1Window(int32_t right, int32_t y, int32_t depth) { return DrawEntry(kEntry1, right, y, depth); }
int32_t gDrawBonus2Window(int32_t right, int32_t y, int32_t depth) { return DrawEntry(kEntry2, right, y, depth); }

void gDrawBonusWindows(int32_t right, int32_t y, int32_t depth) {
    // With entry 1 drawn at y 100, entry 2 starts at 204; otherwise it starts at 100 itself.
    const int32_t first = gDrawBonus1Window(right, y, depth);
    gDrawBonus2Window(right, y + first, depth);
}
