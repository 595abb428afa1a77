// The save utility's own list screen: the entries four at a time under a
// title bar, a pulsing cursor box, and a confirmation before an existing
// entry is overwritten, loaded or deleted.
#include <cmath>
#include <cstdio>

#include "core/mtx/matrix.h"
#include "framework/gra_util.h"
#include "framework/moji_font.h"
#include "gra/gra_mgr.h"
#include "gra/gra_renderer.h"
#include "input/pad.h"
#include "sysutil/save_util.h"

namespace Zant::SysUtil {

namespace {

// Radians added per painted frame. The highlight follows the absolute sine, which peaks twice per
// turn, so one pulse lasts about 63 frames (3.14 / 0.05).
constexpr float kPulseStep = 0.05f;
constexpr float kTwoPi = 6.2831855f;
constexpr int32_t kVisibleRows = 4;
constexpr uint64_t kButtonUp = 1u << 0;
constexpr uint64_t kButtonDown = 1u << 1;
constexpr uint64_t kButtonLeft = 1u << 2;
constexpr uint64_t kButtonRight = 1u << 3;
constexpr uint64_t kButtonCancel = 1u << 12;
constexpr uint64_t kButtonDecide = 1u << 13;
constexpr uint64_t kAllButtons = ~uint64_t{0};
constexpr float kProjectionDepthRange = 1000.0f;
constexpr uint32_t kAlwaysPass = 7;

// Colours carry their alpha in the top byte; this swaps that byte and keeps the other three.
uint32_t WithAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | (alpha & 0xFFu) << 24; }

const char* KindLabel(uint32_t kind) {
    switch (kind) {
    case kSaveKindSave: return kSaveTextTitleSave;
    case kSaveKindLoad: return kSaveTextTitleLoad;
    case kSaveKindDelete: return kSaveTextTitleDelete;
    default: return "";
    }
}

// An unknown kind gives null here, which paintList tests before drawing, while KindLabel gives an
// empty string because its result is measured and drawn untested.
const char* KindQuestion(uint32_t kind) {
    switch (kind) {
    case kSaveKindSave: return kSaveTextAskOverwrite;
    case kSaveKindLoad: return kSaveTextAskLoad;
    case kSaveKindDelete: return kSaveTextAskDelete;
    default: return nullptr;
    }
}

void FormatRow(char* out, size_t capacity, const CSaveUtilGeneric::CSaveListItem& item) {
    std::snprintf(out, capacity, kSaveTextRowFormat, static_cast<int>(item.slot), item.title.c_str());
}

// Date and time are decimal digits packed into one number each: 20240315 splits into 2024, 3 and
// 15, and 93005 into 9, 30 and 05.
void FormatDate(char* out, size_t capacity, const CSaveUtilGeneric::CSaveListItem& item) {
    std::snprintf(out, capacity, "%4u/%2u/%2u %2u:%02u:%02u", item.date / 10000, item.date / 100 % 100,
                  item.date % 100, item.time / 10000, item.time / 100 % 100, item.time % 100);
}

// The canvas of the running program: the graphics utilities' boxes and the
// glyph text of the utility's font, recorded into its renderer.
class CRendererCanvas final : public CSaveListCanvas {
public:
    CRendererCanvas(Gra::Renderer::CGraRenderer* renderer, Framework::GraUtil::CMojiFont* font)
        : mText(font) {
        mText.renderer = renderer;
    }
    void rect(float x, float y, float width, float height, const uint32_t* colours) override {
        Framework::GraUtil::GraUtilDrawRect(x, y, 0.0f, width, height, colours, Framework::GraUtil::kGraUtilAlpha);
    }
    void rectLines(float x, float y, float width, float height, uint32_t colour) override {
        Framework::GraUtil::GraUtilDrawRectLines(x, y, 0.0f, width, height, colour, Framework::GraUtil::kGraUtilAlpha);
    }
    // Measuring and printing share one text context, so each call sets its own size first and does
    // not depend on the call before.
    float textWidth(const char* text, float size) override {
        setSize(size);
        return mText.measureString(converted(text));
    }
    void text(float x, float y, float size, uint32_t colour, const char* text) override {
        setSize(size);
        mText.printAt(x, y, colour, converted(text));
    }

private:
    void setSize(float size) {
        mText.charWidth = mText.charHeight = size;
        mText.lineHeight = static_cast<int16_t>(size + 1);
    }
    // The font's own encoding: a Shift-JIS font takes the texts as they are.
    const char* converted(const char* text) {
        // Converted text lives in the single member buffer and is overwritten by the next
        // conversion, so the result must be used before another call.
        if (mText.shiftJis || !g_SaveUtilTextConverter) return text;
        g_SaveUtilTextConverter(mBuffer, sizeof mBuffer, text);
        return mBuffer;
    }

    Framework::GraUtil::CMojiTextContext mText;
    char mBuffer[2048];
};

}  // namespace

// The outline is inset by one pixel at the left and top, so it lies over the fill.
void CSaveUtilGeneric::drawBox(CSaveListCanvas& canvas, float x, float y, float width, float height, uint32_t fill,
                               uint32_t line) {
    const uint32_t fills[4] = {fill, fill, fill, fill};
    canvas.rect(x, y, width, height, fills);
    canvas.rectLines(x + 1, y + 1, width - 1, height - 1, line);
}

// The fill colour is ignored: body, bands and corners all take the line colour at different
// alphas, so a transparent line colour makes the whole panel invisible.
void CSaveUtilGeneric::drawPanelBox(CSaveListCanvas& canvas, float x, float y, float width, float height, uint32_t,
                                    uint32_t line) {
    constexpr float kBand = 8.0f;
    const uint32_t alpha = line >> 24;
    // For an opaque line colour (alpha 255) the body gets 255 * 5 / 64 = 19 and the corners 255 /
    // 4 = 63. Multiplying before dividing keeps the integer result from dropping to 0.
    const uint32_t body = WithAlpha(line, alpha * 5 / 64);
    const uint32_t full = WithAlpha(line, alpha);
    const uint32_t corner = WithAlpha(line, alpha / 4);
    const uint32_t bodies[4] = {body, body, body, body};
    canvas.rect(x, y + kBand, width, height - 2 * kBand, bodies);
    const float quarter = width / 4;
    // Each band in three parts: the outer quarters fade towards the corners.
    struct Part {
        float left, width;
        uint32_t outerLeft, outerRight;
    };
    const Part parts[3] = {{x, quarter, corner, full},
                           {x + quarter, width - 2 * quarter, full, full},
                           {x + width - quarter, quarter, full, corner}};
    for (const Part& part : parts) {
        // The four colours run upper left, upper right, lower left, lower right. The top band
        // therefore ends in the body colour at its lower edge, and the bottom band starts with it
        // at its upper edge, so both blend into the body.
        const uint32_t top[4] = {part.outerLeft, part.outerRight, body, body};
        canvas.rect(part.left, y, part.width, kBand, top);
        const uint32_t bottom[4] = {body, body, part.outerLeft, part.outerRight};
        canvas.rect(part.left, y + height - kBand, part.width, kBand, bottom);
    }
}

// Paints either the list or the confirmation, never both, with text and boxes scaled from the
// height alone. It also advances the pulse, so it is meant to run once per frame.
void CSaveUtilGeneric::paintList(const CSaveList& list, CSaveListCanvas& canvas, float width, float height) {
    const float W = width, H = height;
    // A twentieth of the height is the text size; its whole-number form S places the boxes. A
    // height of 720 gives 36 for both.
    const float s = H / 20;
    const float S = std::floor(s);
    const auto box = [&](float x, float y, float w, float h, uint32_t fill, uint32_t line) {
        if (mBoxStyle == 1) drawPanelBox(canvas, x, y, w, h, fill, line);
        else drawBox(canvas, x, y, w, h, fill, line);
    };
    const uint32_t text = mTextColour;
    if (list.entries.empty() && !mConfirming) {
        canvas.text(W / 2 - canvas.textWidth(kSaveTextNoData, s) / 2, H / 2 - S / 2, s, text, kSaveTextNoData);
        return;
    }
    s_PulsePhase += kPulseStep;
    // Wrapping by a full turn leaves the sine unchanged and keeps the phase small, where adding
    // the step stays exact enough.
    if (s_PulsePhase > kTwoPi) s_PulsePhase -= kTwoPi;
    // The alpha swings between 0 and half the text colour's own, at most 127 for opaque text, so
    // what lies under the highlight stays visible.
    const uint32_t highlight =
        WithAlpha(text, static_cast<uint32_t>(static_cast<float>(text >> 24) * std::fabs(std::sin(s_PulsePhase)) * 0.5f));
    char line[1200];

    if (!mConfirming) {
        const char* label = KindLabel(mRequest.kind);
        box(0, 0, W, S + 10, mWindowColour, text);
        canvas.text((W - canvas.textWidth(label, s)) / 2, (S + 10 - S) / 2, s, text, label);
        // R is a quarter of the height left under the title bar. Inside a row the title takes 2g
        // and the date and detail g each; with the 8 pixels set aside, the last text line ends
        // level with the box's lower edge.
        const float R = (H - (S + 10)) / kVisibleRows;
        const float g = (R - 8) / 4;
        for (int32_t k = 0; k < kVisibleRows; ++k) {
            const size_t index = size_t{mTopRow} + static_cast<size_t>(k);
            if (index >= list.entries.size()) break;
            const CSaveListItem& item = list.entries[index];
            const float y0 = static_cast<float>(k) * (R + 2) + S + 10;
            box(2, y0 + 2, W - 4, R - 4, mWindowColour, text);
            FormatRow(line, sizeof line, item);
            canvas.text(6, y0 + 6, 2 * g, text, line);
            if (item.date != 0 && item.time != 0) {
                FormatDate(line, sizeof line, item);
                canvas.text(6, y0 + 6 + 2 * g, g, text, line);
                canvas.text(6, y0 + 6 + 3 * g, g, text, item.detail.c_str());
            }
            // Drawn after the row's texts, as a translucent layer over them.
            if (index == list.cursor) box(2, y0 + 2, W - 4, R - 4, highlight, text);
        }
        return;
    }

    // A cursor outside the entries gives null: the question and both buttons are still painted,
    // and only the entry's own lines are left out.
    const CSaveListItem* item = list.cursor < list.entries.size() ? &list.entries[list.cursor] : nullptr;
    const float halfS = std::floor(S / 2);
    const auto centred = [&](float centre, float y, const char* t) {
        canvas.text(centre - canvas.textWidth(t, s) / 2, y, s, text, t);
    };
    // Both buttons are 7 S wide and start 8 S left and 1 S right of the middle, so their centres
    // lie 4.5 S to either side. At 1280 x 720 (S = 36) Yes spans 352 to 604 around 478, and No
    // spans 676 to 928 around 802.
    box(W / 2 - 8 * S, H - 3 * S, 7 * S, 2 * S, mWindowColour, text);
    centred(W / 2 - 4.5f * S, H - 2 * S - halfS, kSaveTextYes);
    box(W / 2 + S, H - 3 * S, 7 * S, 2 * S, mWindowColour, text);
    centred(W / 2 + 4.5f * S, H - 2 * S - halfS, kSaveTextNo);
    // Cursor 0 is Yes and 1 is No, the same meaning inputList gives it.
    box(mConfirmCursor == 0 ? W / 2 - 8 * S : W / 2 + S, H - 3 * S, 7 * S, 2 * S, highlight, text);
    if (const char* question = KindQuestion(mRequest.kind)) centred(W / 2, 3 * S - halfS, question);
    centred(W / 2, 4 * S - halfS, kSaveTextAskSure);
    if (!item) return;
    FormatRow(line, sizeof line, *item);
    centred(W / 2, 6 * S - halfS, line);
    centred(W / 2, 7 * S - halfS, item->detail.c_str());
    FormatDate(line, sizeof line, *item);
    centred(W / 2, 8 * S - halfS, line);
}

void CSaveUtilGeneric::drawList(const CSaveList& list) {
    if (!mRenderer || !g_GraMgr) return;
    Gra::Renderer::CGraRenderer* renderer = mRenderer;
    Gra::Renderer::CGraRenderer* previous = g_GraUtilRenderer;
    // The box helpers take no renderer argument and use this global, so it is switched for the
    // painting and put back at the end. An early return added in between would leave it switched.
    g_GraUtilRenderer = renderer;
    renderer->beginFrame();
    g_GraMgr->setBackBufferTarget(renderer);
    const auto W = static_cast<float>(g_GraMgr->renderWidth);
    const auto H = static_cast<float>(g_GraMgr->renderHeight);
    const Core::CMatrix44 identity = Core::MatrixIdentity();
    Core::CMatrix44 pixels{};
    // Maps pixels to clip space with the origin at the top left: x becomes 2x / W - 1 and y
    // becomes 1 - 2y / H. At 1280 x 720, (0, 0) lands on (-1, 1), (640, 360) on (0, 0) and (1280,
    // 720) on (1, -1).
    pixels.row[0].x = 2.0f / W;
    pixels.row[1].y = -2.0f / H;
    pixels.row[2].z = 1.0f / kProjectionDepthRange;
    pixels.row[3] = {-1, 1, 0, 1};
    renderer->setWorldMatrix(identity);
    renderer->setViewMatrix(identity);
    renderer->setProjectionMatrix(pixels);
    renderer->setViewport(0, 0, static_cast<int32_t>(W), static_cast<int32_t>(H));
    renderer->renderState.setDepthFunc(kAlwaysPass);
    renderer->setClearFlags(false, false);
    renderer->beginPass();
    {
        CRendererCanvas canvas(renderer, font);
        paintList(list, canvas, W, H);
    }
    renderer->endPass();
    renderer->submit();
    renderer->beginFrame();
    g_GraUtilRenderer = previous;
}

// Answers true when the screen is done: an empty entry was chosen, a confirmation was answered
// with Yes, or the list was cancelled. Only cancelling sets a result here; otherwise the choice is
// left in list.cursor.
bool CSaveUtilGeneric::inputList(CSaveList& list) {
    Input::CPad& pad = Input::g_InputPadSlots[0];
    // Copies from before any clearing, for the cursor moves. The decide and cancel tests read the
    // pad again, so that after a move they see what clearButtons left.
    const uint64_t pressed = pad.pressed, repeat = pad.repeat;
    if (mConfirming) {
        const int32_t before = mConfirmCursor;
        // A held button repeats only as far as the end it moves towards; going round to the other
        // side takes a fresh press.
        if (repeat & kButtonLeft) {
            if (mConfirmCursor == 1) mConfirmCursor = 0;
            else if (pressed & kButtonLeft) mConfirmCursor = 1;
        } else if (repeat & kButtonRight) {
            if (mConfirmCursor == 0) mConfirmCursor = 1;
            else if (pressed & kButtonRight) mConfirmCursor = 0;
        }
        if (mConfirmCursor != before) pad.clearButtons(kAllButtons);
        if (pad.pressed & kButtonDecide) {
            // Either answer closes the confirmation. No returns false, which brings the list back
            // with its cursor unchanged.
            mConfirming = 0;
            return mConfirmCursor == 0;
        }
        return false;
    }
    const auto count = static_cast<uint32_t>(list.entries.size());
    if (count > 0) {
        const uint32_t before = list.cursor;
        // With 6 entries, holding Up stops at entry 0, and a fresh press there jumps to entry 5.
        if (repeat & kButtonUp) {
            if (list.cursor > 0) --list.cursor;
            else if (pressed & kButtonUp) list.cursor = count - 1;
        } else if (repeat & kButtonDown) {
            if (list.cursor + 1 < count) ++list.cursor;
            else if (pressed & kButtonDown) list.cursor = 0;
        }
        if (list.cursor != before) pad.clearButtons(kAllButtons);
        // Scrolls just far enough to keep the cursor within the four visible rows: moving to entry
        // 5 with the top row at 0 makes the top row 2, and jumping back to entry 0 makes it 0.
        if (list.cursor < mTopRow) mTopRow = list.cursor;
        else if (list.cursor >= mTopRow + kVisibleRows) mTopRow = list.cursor - (kVisibleRows - 1);
        if (pad.pressed & kButtonDecide) {
            // An empty entry has nothing to lose, so it is accepted without a question.
            if (list.cursor < count && list.entries[list.cursor].isEmpty()) return true;
            mConfirming = 1;
            // Starts on No, so pressing decide twice in a row does not confirm.
            mConfirmCursor = 1;
            return false;
        }
    }
    // Outside the count test, so that an empty list can still be left.
    if (pad.pressed & kButtonCancel) {
        setResult(kSaveResultCancelled);
        return true;
    }
    return false;
}

}  // namespace Zant::SysUtil
