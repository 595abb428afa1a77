/*
 * Puts number popups, a full-screen flash, a mode icon and an area notice on the screen. The
 * installed hooks let the popup rules start a draw callback, which steps its popup each frame, has
 * every digit placed and draws it, and frees the record when the popup is over. Places are worked
 * out anew each frame from the projected world position, so the digits follow the camera. The
 * flash, the icon and the notice hold nothing of their own here: they read the rules' state and
 * draw at once.
 */
#include "game/rt560e/field/cells/damage_number_draw.h"

#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/rules/gamefuncs/damage_numbers.h"
#include "game/rt560e/field/cells/reserved_areas.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

namespace {

constexpr int32_t kPopupPriority = 10;
constexpr int32_t kPopupTexture = 15;  // the battle number font's sheet
constexpr int32_t kPopupLayer = 7;
constexpr uint32_t kPopupDepth = 10;
constexpr int32_t kTextLayer = 7;
constexpr uint32_t kNoticeDepth = 35;
// The camera distance at which a popup is drawn at its parts' own size.
constexpr float kReferenceDistance = 750.0f;

bool IsLabelStyle(int32_t style) { return style == 2 || (style >= 5 && style <= 9) || style == 11; }
// Small styles use the factor 4.5 and a digit spacing of 9 units, the others 5.5 and 11. Each
// small style is also a label style, while labels 7 and 11 have the full size.
bool IsSmallStyle(int32_t style) { return style == 2 || style == 5 || style == 6 || style == 8 || style == 9; }

uint32_t LanguageKind() { return gGetLanguageInfo()->mLanguageCode; }

// After a result of 0 the record is already freed, so the user pointer is dead.
uint8_t PopupCallback(void* user) { return gPopDamageNumberTask(static_cast<stcDamagePopup*>(user)) ? 1 : 0; }

// Without a free callback slot the popup is refused and its mTask stays as it was.
bool StartPopup(stcDamagePopup* popup) {
    stcDrawCallback* slot = gRegisterDrawCallback(PopupCallback, popup);
    if (slot == nullptr) return false;
    slot->mSetPriority(kPopupPriority);
    popup->mTask = slot;
    return true;
}

// The interface part of a code; 0 draws nothing.
int32_t PartOf(const stcDamagePopup& popup, int32_t code) {
    if (code == kPopupCodeHidden) return 0;
    // A plain digit 7 is part 10593 + 7 = 10600.
    if (!IsLabelStyle(popup.mStyle)) return code == kPopupCodeOverflow ? 10607 : 10593 + code;
    switch (popup.mStyle) {
        case 2: return 10604;
        case 11: return 10648;
        case 7:
            // Here the value picks the part, not the code: 8, 9 and 10 give 10649, 10650 and
            // 10651. Other values fall through to the codes below.
            if (popup.mValue >= 8 && popup.mValue <= 10) return 10649 + static_cast<int32_t>(popup.mValue - 8);
            break;
        default: break;
    }
    // Codes 17 and 18 are taken out first, as the sum below would give 10607, the plain styles'
    // overflow part, and 10608.
    if (code == 17) return 10623;
    if (code == 18) return 10624;
    return 10590 + code;
}

uint32_t ColourOf(const stcDamagePopup& popup) {
    int32_t r = 128, g = 128, b = 128;
    switch (popup.mStyle) {
        case 1: r = 80, g = 144, b = 80; break;
        case 3:
        case 6:
        case 9: r = 144, g = 80, b = 80; break;
        case 4:
        case 5:
        case 8:
        case 10: r = 80, g = 80, b = 144; break;
        default:
            // The colour class counts only for styles not listed above; a listed style keeps its
            // colour whatever the class.
            if (popup.mColourClass >= 6) r = 144, g = 64, b = 64;
            break;
    }
    // Four alpha steps for each fade unit, held to 128: a fade of 20 gives 80, and from 32 up the
    // popup is at its strongest.
    int32_t alpha = popup.mFade * 4;
    if (alpha > 128) alpha = 128;
    if (alpha < 0) alpha = 0;
    return gPackColor(r, g, b, alpha);
}

// The pixels of one popup unit at the popup's depth: the style's factor
// over ten at the reference distance, larger nearer the camera.
float PixelScale(const stcDamagePopup& popup, float clipW, float* sizeFactor) {
    // A w of 1 or less would blow up the quotient or turn its sign, so it gets the largest value,
    // which the limit brings to 4. A w of 375 gives 2, one of 3750 gives 0.2, held to 0.25.
    float near = clipW > 1.0f ? kReferenceDistance / clipW : kReferenceDistance;
    if (near > 4.0f) near = 4.0f;
    if (near < 0.25f) near = 0.25f;
    *sizeFactor = near;
    return (IsSmallStyle(popup.mStyle) ? 4.5f : 5.5f) / 10.0f * near;
}

}  // namespace

void gInstallDamageNumberDrawing() {
    const stcDamagePopupHooks hooks = {LanguageKind, StartPopup};
    gSetDamagePopupHooks(&hooks);
}

void gRemoveDamageNumberDrawing() { gSetDamagePopupHooks(nullptr); }

bool gPlacePopupDigit(const stcDamagePopup* popup, int32_t k, stcPopupDigitPlace* place) {
    if (popup == nullptr || place == nullptr || k < 0 || k >= popup->mCount || popup->mDelay >= 1) return false;
    // Codes are kept least significant first; the row ends after code 10.
    for (int32_t j = 0; j < k; ++j) {
        // Digit k lies at index mCount - 1 - k, so the digits to its left have the higher indexes.
        // With 4 codes and k = 2 this looks at 3 and 2; the separator itself is still shown.
        if (popup->mCodes[popup->mCount - 1 - j] == kPopupCodeSeparator) return false;
    }
    const int32_t index = popup->mCount - 1 - k;
    const int32_t part = PartOf(*popup, popup->mCodes[index]);
    if (part == 0) return false;
    float screen[4];
    gWorldToScreen(screen, popup->mPosition);
    float size = 1.0f;
    const float unit = PixelScale(*popup, screen[3], &size);
    const float spacing = (IsSmallStyle(popup->mStyle) ? 9.0f : 11.0f) * unit;
    const stcPopupDigit& digit = popup->mDigits[index];
    // Centred by the full count, hidden digits included, so the row does not shift when some are
    // hidden. Three large digits at the reference distance have a spacing of 11 x 0.55 = 6.05 and
    // start 9.075 pixels left of the point.
    const float left = screen[0] - spacing * static_cast<float>(popup->mCount) / 2.0f;
    place->mX = static_cast<int32_t>(left + spacing * static_cast<float>(k) + digit.mOffsetX * unit);
    place->mY = static_cast<int32_t>(screen[1] + (digit.mOffsetY - digit.mDrawOffset) * unit);
    // The percent holds the distance factor alone (25 to 400); the style's factor acts on spacing
    // and offsets only.
    place->mPercent = static_cast<int32_t>(100.0f * size);
    place->mPart = part;
    place->mColour = ColourOf(*popup);
    return true;
}

bool gPopDamageNumberTask(stcDamagePopup* popup) {
    if (popup == nullptr) return false;
    const PopupStep step = gStepDamagePopup(popup, gIsGameRunning());
    // The last frame is drawn and ended in the same call, so the drawing has to stay ahead of the
    // block that frees the record.
    if (step == PopupStep::kShown || step == PopupStep::kLastFrame) {
        for (int32_t k = 0; k < popup->mCount; ++k) {
            stcPopupDigitPlace place;
            if (!gPlacePopupDigit(popup, k, &place)) continue;
            gDrawUiPartScaled(kPopupTexture, place.mX, place.mY, kPopupDepth, place.mPercent, place.mPercent,
                              place.mPart, place.mColour, kPopupLayer, 1);
        }
    }
    if (step == PopupStep::kEnded || step == PopupStep::kLastFrame) {
        gEndDamagePopup(popup);
        return false;
    }
    return true;
}

void gStepScreenFlash() {
    if (!gAdvanceScreenFlash(gIsGamePaused())) return;
    const stcScreenFlash& flash = g_ScreenFlash;
    // The sign picks the colour and the magnitude the alpha: -300 gives the flash's own colour at
    // 300, held to 255.
    const bool grey = flash.mIntensity >= 0;
    int32_t alpha = grey ? flash.mIntensity : -flash.mIntensity;
    if (alpha > 255) alpha = 255;
    const uint32_t colour = grey ? gPackColor(127, 127, 127, alpha)
                                 : gPackColor(flash.mColour[0], flash.mColour[1], flash.mColour[2], alpha);
    tovDrawRect(0, 0, 3.0f / 65536.0f, 1280, 720, colour, 0xB000, 1, 0);
}

void gDrawHelpModeIcon(int32_t x, int32_t y, uint32_t depth) {
    const int32_t grey[4] = {128, 128, 128, 128};
    switch (g_HelpMode) {
        case 0: gDrawIcon(x, y, depth, 78, grey, 125, kTextLayer); break;
        case 1: gDrawIcon(x, y, depth, 87, grey, 125, kTextLayer); break;
        case 2: gDrawIcon(x, y, depth, 88, grey, 125, kTextLayer); break;
        case 3: gDrawIcon(x + 2, y, depth, 107, grey, 60, kTextLayer); break;
        case 4: {
            const int32_t yellow[4] = {128, 128, 64, 128};
            gDrawIcon(x + 4, y + 7, depth, 43, yellow, 125, kTextLayer);
            break;
        }
        default: break;
    }
}

int32_t gDrawReservedAreaNotice(int32_t x, int32_t z, int32_t y) {
    const stcReservedAreaState* state = gGetReservedAreaState();
    // Only the value 1 switches the notices off.
    if (!state->mEnabled || state->mNoticesOff == 1) return 0;
    const int32_t i = gFindReservedRectOfCell(x, z);
    if (i < 0) return 0;
    const uint32_t kind = gGetLanguageInfo()->mLanguageCode;
    const int32_t width = kind == 3 ? 284 : kind == 2 ? 500 : 260;
    gDrawWindowFrame(48, y, kNoticeDepth, width, 68, 7);
    const char* title = gGetText(80464);
    if (title != nullptr) gDrawText(58, y + 6, kNoticeDepth, g_UiColorBase, title, kTextLayer, 0);
    // The counter text comes from the data files: only the two values are
    // filled in.
    char counter[128];
    // Progress goes in before the requirement, so the text has to take its two numbers in that
    // order.
    gFormatMessageV(counter, sizeof counter, gGetText(60451), int32_t(state->mProgress[i]),
                    int32_t(state->mRequired[i]));
    gDrawText(58, y + 34, kNoticeDepth, g_UiColorBlue, counter, kTextLayer, 0);
    return y + 68;
}
