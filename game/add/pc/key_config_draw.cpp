// The key configuration screen's drawing on the 960 x 544 screen: the
// background and caption, the keyboard page, the pad page with its picture,
// the registration picture, the help viewer, the reset dialog and the bottom
// menu.

#include <algorithm>
#include <cstdlib>

#include "game/add/pc/key_config.h"
#include "game/add/settings/configmanager.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"

// Stays all zero until mDrawPadPage has run once; that method refills it on each draw, indexed by
// picture position.
stcKeyConfigLabel g_KeyConfigLabels[kRegistrationSteps] = {};

namespace {

KeyConfigCaptionDrawer g_CaptionDrawer = nullptr;

// Depths: the background at the back, windows, bars, then texts and icons;
// the help viewer and the reset dialog in front of the page.
constexpr uint32_t kBackgroundDepth = 50000;
constexpr uint32_t kPictureDepth = 45;
constexpr uint32_t kWindowDepth = 40;
constexpr uint32_t kBarDepth = 35;
constexpr uint32_t kMarkDepth = 30;
constexpr uint32_t kTextDepth = 20;
constexpr uint32_t kOverWindowDepth = 12;
constexpr uint32_t kOverTextDepth = 8;
constexpr int32_t kLayer = 7;

constexpr int32_t kHighlight[4] = {40, 72, 128, 72};
constexpr int32_t kHelpBarY = 488;

// Never answers null: a missing source or text becomes an empty string, so the measuring and
// drawing calls get a valid pointer.
const char* Text(int32_t id) {
    const stcUiSources& sources = gGetUiSources();
    const char* text = sources.mGetText ? sources.mGetText(id) : nullptr;
    return text ? text : "";
}

// Labels and help texts are those of the keyboard rows; a pad row shows the
// keyboard row of the same game button.
int32_t KeyboardRowOfPadRow(int32_t padRow) { return padRow < 8 ? padRow + 1 : padRow + 3; }
// Keyboard rows 9 and 10 have no pad row, hence the jump in the mapping above: pad row 8 becomes
// keyboard row 11, both button 15, and its label is 550063.
int32_t LabelText(int32_t keyboardRow) { return 550052 + keyboardRow; }
int32_t HelpText(int32_t keyboardRow) { return 550075 + keyboardRow; }

void DrawLabel(int32_t x, int32_t y, int32_t id, const int32_t colour[4], uint32_t depth = kTextDepth) {
    gDrawText(x, y, depth, colour, Text(id), kLayer, 0);
}

void DrawHelp(int32_t id) { gDrawHelpBar(Text(id), g_UiColorBase, kHelpBarY, kBarDepth, 0); }

// The drawn size of a part at a percentage, as gDrawUiPartScaled makes it.
void ScaledSize(int32_t part, int32_t percent, int32_t& width, int32_t& height) {
    const stcTextureInfo* row = gFindTextureInfo(part);
    // The division truncates, so a width of 101 at 70 percent gives 70. An unknown part measures 0
    // by 0, so a picture centred by it starts at the centre point.
    width = row ? (percent == 100 ? row->mWidth : percent * row->mWidth / 100) : 0;
    height = row ? (percent == 100 ? row->mHeight : percent * row->mHeight / 100) : 0;
}

// The movement row shows one icon for the four keys of its preset.
int32_t MovementIcon(int32_t keyPart) {
    if (keyPart == 10961 || (keyPart >= 10972 && keyPart <= 10974)) return 11049;
    if (keyPart >= 11023 && keyPart <= 11026) return 11050;
    if (keyPart == 11034 || keyPart == 11036 || keyPart == 11038 || keyPart == 11040) return 11051;
    return keyPart;
}

int32_t KeyIconOfButton(int32_t button) {
    return gGetKeyIconPart(g_ConfigManager ? g_ConfigManager->mGetKey1(button) : 0);
}

}  // namespace

void gSetKeyConfigCaptionDrawer(KeyConfigCaptionDrawer drawer) { g_CaptionDrawer = drawer; }

void clsKeyConfig::mDraw() {
    gDrawUiPart(kKeyConfigBackgroundTexture, 0, 0, kBackgroundDepth, 960, 544, 10830, kUiColorWhite, kLayer, 1);
    if (g_CaptionDrawer) g_CaptionDrawer(mCurrentPhase == 1 ? 25 : 24, kWindowDepth, kLayer);
}

void clsKeyConfig::mDrawOver() {
    if (mCurrentPhase != 0) return;
    // The help viewer wins when both flags are set. The bottom menu is drawn either way, and its
    // depth of 40 keeps it behind these two at 12.
    if (mHelpOpen) mDrawHelpViewer();
    else if (mResetDialogOpen) mDrawResetDialog();
    mDrawBottomMenu();
}

void clsKeyConfig::mMainDraw() {
    if (mKeyboardPage) mDrawKeyboardPage();
    else mDrawPadPage();
}

void clsKeyConfig::mDrawScrollArrows(int32_t x, int32_t y, int32_t height, int32_t top, int32_t maxTop) {
    const stcTextureInfo* row = gFindTextureInfo(10642);
    if (!row) return;
    const int32_t left = x + 10 - row->mWidth / 2;
    if (top > 0)
        gDrawRegistryTexture(41, left, y - row->mHeight - 2, kBarDepth, row->mWidth, row->mHeight, row->mU, row->mV,
                             row->mTexelWidth, row->mTexelHeight, kUiColorWhite, 0, 0, 0, kLayer, 1);
    // Reaching maxTop hides this arrow. It is the same part as the upper one, with 180 passed in
    // place of 0.
    if (top < maxTop)
        gDrawRegistryTexture(41, left, y + height + 2, kBarDepth, row->mWidth, row->mHeight, row->mU, row->mV,
                             row->mTexelWidth, row->mTexelHeight, kUiColorWhite, 0, 0, 180, kLayer, 1);
}

void clsKeyConfig::mDrawKeyboardPage() {
    const bool subWindow = mHelpOpen || mResetDialogOpen || mPresetMenuOpen;
    gDrawWindowFrame(214, 127, kWindowDepth, 532, 236, kLayer);
    gDrawScrollBar(746, 127, kWindowDepth, 20, 236, mKeyboardTop, 8, kKeyboardRowCount);
    // With 8 of 13 rows visible the last top row is 5; the row loop below relies on mKeyboardTop
    // staying within 0-5.
    mDrawScrollArrows(746, 127, 236, mKeyboardTop, kKeyboardRowCount - 8);
    // The cursor counts from the top visible row, so the bar needs no scroll offset: cursor 2 puts
    // it at 131 + 56 = 187.
    gDrawRect(218, 131 + 28 * mKeyboardCursor, kBarDepth, 524, 28, kHighlight, kLayer);
    // The shade follows a triangle wave over 30 frames: 106 at frame 0, down by 3 a frame to 61 at
    // frame 15, then up again.
    const int32_t b = 61 + 3 * std::abs(static_cast<int32_t>(g_PlayTime.mTotalFrames % 30) - 15);
    const int32_t pulse[4] = {b, b, b, 128};
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t row = mKeyboardTop + i;
        const int32_t y = 125 + 28 * i;
        const bool edited = mEditing && row == mKeyboardRow();
        DrawLabel(224, y + 8, LabelText(row), edited ? pulse : g_UiColorBase);
        int32_t part = KeyIconOfButton(gKeyConfigKeyboardButton(row));
        // Row 0 looks up button 0 alone, so its single key icon is replaced by the one for the
        // whole preset: part 10973 becomes 11049. Parts outside the presets' groups stay as they
        // are.
        if (row == 0) part = MovementIcon(part);
        gDrawUiPart(kKeyConfigSymbolTexture, 702, y, kTextDepth, 34, 34, part, kUiColorWhite, kLayer, 1);
    }
    if (!subWindow) gDrawCursorArrow(218, 131 + 28 * mKeyboardCursor, kTextDepth, 1);
    if (!mEditing) {
        DrawHelp(HelpText(mKeyboardRow()));
        return;
    }
    if (!mPresetMenuOpen) {
        DrawHelp(550045);
        return;
    }
    // The menu starts at the scroll bar's left edge, so it is drawn at depth 30 to cover the bar
    // at 40.
    gDrawWindowFrame(746, 127, kMarkDepth, 164, 96, kLayer);
    for (int32_t i = 0; i < 3; ++i) gDrawText(768, 133 + 28 * i, kOverTextDepth, g_UiColorBase, mPresetNames[i], kLayer, 0);
    gDrawCursorArrow(768, 133 + 28 * mPresetCursor, kOverTextDepth, 1);
    DrawHelp(HelpText(mKeyboardRow()));
}

void clsKeyConfig::mDrawPadPage() {
    int32_t width = 0, height = 0;
    ScaledSize(11055, 70, width, height);
    const int32_t left = 480 - width / 2;
    const int32_t top = 242 - height / 2;
    gDrawUiPartScaled(kKeyConfigPadTexture, left, top, kPictureDepth, 70, 70, 11055, kUiColorWhite, kLayer, 1);
    static constexpr int32_t kRowOffsets[6] = {6, 53, 100, 145, 191, 237};
    // Positions 0-5 form the left column and 6-11 the right one, 657 further on; position 7 lands
    // at left + 657, top + 53. This must precede the lookup of the selected label.
    for (int32_t p = 0; p < kRegistrationSteps; ++p)
        g_KeyConfigLabels[p] = {p < 6 ? left : left + 657, top + kRowOffsets[p % 6]};

    const stcKeyConfigLabel& selected = g_KeyConfigLabels[mPosition];
    gDrawUiPartScaled(kKeyConfigPadTexture, selected.mX, selected.mY, kMarkDepth, 70, 70, 11056, kUiColorWhite, kLayer,
                      1);
    // While editing, the arrow belongs to the list drawn further down, so the two never show
    // together.
    if (!mEditing && !mHelpOpen && !mResetDialogOpen) gDrawCursorArrow(selected.mX, selected.mY, kTextDepth, 1);
    int32_t frameWidth = 0, frameHeight = 0;
    ScaledSize(11056, 70, frameWidth, frameHeight);
    // Without the part's row the width would be 0 and the label scale below would drop to 0, so a
    // fixed width stands in.
    if (frameWidth <= 0) frameWidth = 230;
    for (int32_t p = 0; p < kRegistrationSteps; ++p) {
        if (!g_ConfigManager) break;
        const int32_t remap = g_ConfigManager->mGetPadRemap(gKeyConfigPositionSlot(p));
        int32_t padRow = -1;
        // Finds the label backwards: position to slot, slot to remap value, value to the first pad
        // row whose button has it. The loop ends at that row, and a slot with a negative value
        // matches none.
        for (int32_t r = 0; r < kPadRowCount && padRow < 0; ++r)
            if (remap >= 0 && g_ConfigManager->mGetPadAssign(gKeyConfigPadButton(r)) == remap) padRow = r;
        if (padRow < 0) continue;
        const char* text = Text(LabelText(KeyboardRowOfPadRow(padRow)));
        const int32_t textWidth = gGetTextWidth(text, 1.0f);
        // The text width is measured at full size. A 300 wide text in a 231 wide frame gives 0.7 *
        // 231 / 320, about 0.51; at the limit both branches give 0.7, so the size does not jump.
        const float scale = textWidth + 20 <= frameWidth ? 0.7f : 0.7f * frameWidth / static_cast<float>(textWidth + 20);
        const stcKeyConfigLabel& label = g_KeyConfigLabels[p];
        gDrawTextScaled(label.mX + 10, label.mY + 6, kTextDepth, g_UiColorBase, text, scale, scale, kLayer, 0);
    }
    if (!mEditing) {
        DrawHelp(550047);
        return;
    }
    gDrawWindowFrame(230, 127, kWindowDepth, 500, 180, kLayer);
    gDrawScrollBar(730, 127, kWindowDepth, 20, 180, mPadTop, 6, kPadRowCount);
    // Six of the ten pad rows are visible, so the last top row is 4.
    mDrawScrollArrows(730, 127, 180, mPadTop, kPadRowCount - 6);
    gDrawRect(234, 131 + 28 * mPadCursor, kBarDepth, 492, 28, kHighlight, kLayer);
    for (int32_t i = 0; i < 6; ++i)
        DrawLabel(240, 133 + 28 * i, LabelText(KeyboardRowOfPadRow(mPadTop + i)), g_UiColorBase);
    if (!mHelpOpen && !mResetDialogOpen) gDrawCursorArrow(234, 131 + 28 * mPadCursor, kTextDepth, 1);
    DrawHelp(HelpText(KeyboardRowOfPadRow(mPadRow())));
}

void clsKeyConfig::mRegistrationDraw() {
    int32_t width = 0, height = 0;
    ScaledSize(11057, 100, width, height);
    gDrawUiPart(kKeyConfigRegistrationTexture, 480 - width / 2, 272 - height / 2, kPictureDepth, -1, -1, 11057,
                kUiColorWhite, kLayer, 1);
    static constexpr int32_t kMarkerY[6] = {120, 175, 229, 283, 337, 392};
    for (int32_t m = 0; m < 12; ++m) {
        // Markers count like picture positions, 0-5 left and 6-11 right. A bit captured at the
        // first step sets marker 10: x 773, y 337, part 10917.
        if (!mRegistration.mMarkers[m]) continue;
        gDrawUiPart(kKeyConfigSymbolTexture, m < 6 ? 150 : 773, kMarkerY[m % 6], kMarkDepth, 35, 35, 10907 + m,
                    kUiColorWhite, kLayer, 1);
    }
    // The hint box: the keys that skip a step and that leave.
    gDrawWindowFrame(652, 404, kWindowDepth, 288, 76, kLayer);
    // The icons come from the current key 1 of buttons 9 and 7, so the hints follow a rebinding.
    gDrawUiPart(kKeyConfigSymbolTexture, 664, 412, kTextDepth, 28, 28, KeyIconOfButton(9), kUiColorWhite, kLayer, 1);
    gDrawUiPart(kKeyConfigSymbolTexture, 664, 442, kTextDepth, 28, 28, KeyIconOfButton(7), kUiColorWhite, kLayer, 1);
    DrawLabel(700, 418, 550100, g_UiColorBase);
    DrawLabel(700, 448, 550054, g_UiColorBase);
    DrawHelp(550043);
    if (!mRegistrationDialogOpen) return;
    gDrawWindowFrame(230, 224, kOverWindowDepth, 500, 96, kLayer);
    DrawLabel(240, 230, 550042, g_UiColorBase, kOverTextDepth);
    DrawLabel(262, 262, 550098, g_UiColorBase, kOverTextDepth);
    DrawLabel(262, 290, 550099, g_UiColorBase, kOverTextDepth);
    gDrawCursorArrow(262, 260 + 28 * mDialogCursor, kOverTextDepth, 1);
}

void clsKeyConfig::mDrawHelpViewer() {
    // The clamp keeps the texture within 44-46 and the part within 11052-11054, which are numbered
    // in step.
    const int32_t page = std::clamp(mHelpPage, 0, 2);
    int32_t width = 0, height = 0;
    ScaledSize(11052 + page, 75, width, height);
    gDrawUiPartScaled(kKeyConfigHelpTexture + page, 480 - width / 2, 77, kOverWindowDepth, 75, 75, 11052 + page,
                      kUiColorWhite, kLayer, 1);
}

void clsKeyConfig::mDrawResetDialog() {
    gDrawWindowFrame(314, 210, kOverWindowDepth, 332, 124, kLayer);
    DrawLabel(330, 218, 111020, g_UiColorBase, kOverTextDepth);
    DrawLabel(330, 242, 10017, g_UiColorBase, kOverTextDepth);
    // Each answer is centred on 480 by itself, but the arrow uses half the wider one's width so it
    // stays in one column: widths 40 and 60 put it at 450.
    const int32_t half = std::max(gGetTextWidth(Text(10003), 1.0f), gGetTextWidth(Text(10004), 1.0f)) / 2;
    for (int32_t c = 0; c < 2; ++c) {
        const char* text = Text(10003 + c);
        gDrawText(480 - gGetTextWidth(text, 1.0f) / 2, 276 + 28 * c, kOverTextDepth, g_UiColorBase, text, kLayer, 0);
    }
    gDrawCursorArrow(480 - half, 274 + 28 * mDialogCursor, kOverTextDepth, 1);
}

void clsKeyConfig::mDrawBottomMenu() {
    gDrawWindowFrame(580, 381, kWindowDepth, 332, 96, kLayer);
    // Only the first entry depends on the page shown; the other two are the same on both.
    const int32_t texts[3] = {mKeyboardPage ? 550050 : 550051, 550048, 550049};
    for (int32_t i = 0; i < 3; ++i) DrawLabel(590, 381 + 28 * i + 6, texts[i], g_UiColorBase);
}
