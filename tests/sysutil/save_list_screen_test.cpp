// The save utility's list screen over a canvas that records what is drawn:
// rows, title bar, confirmation, the pulse of the cursor box, and the pad
// moving the cursors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "input/pad.h"
#include "sysutil/save_util.h"

namespace save_list_screen_test {

using namespace Zant::SysUtil;
using Item = CSaveUtilGeneric::CSaveListItem;

// One recorded canvas call. For a text, w and h both hold the text size and not an extent, so the
// tests read a size from w. A rect's other three corner colours are kept in
// RecordingCanvas::corners.
struct Drawn {
    enum Kind { kRect, kLines, kText } kind;
    float x, y, w, h;
    uint32_t colour;  // the first corner of a rect
    std::string text;
};

// Records every call; a text is as wide as half its size for each byte.
class RecordingCanvas final : public CSaveListCanvas {
public:
    // colours must point to four values. The panel box test fixes their order: top left, top
    // right, bottom left, bottom right. Since corners grows with rects alone, its index matches
    // the index in drawn just as long as nothing but rects has been recorded.
    void rect(float x, float y, float w, float h, const uint32_t* colours) override {
        drawn.push_back({Drawn::kRect, x, y, w, h, colours[0], {}});
        corners.push_back({colours[0], colours[1], colours[2], colours[3]});
    }
    void rectLines(float x, float y, float w, float h, uint32_t colour) override {
        drawn.push_back({Drawn::kLines, x, y, w, h, colour, {}});
    }
    // Counts bytes, not glyphs, which makes centred positions easy to work out: six bytes at size
    // 27.2 are 6 * 27.2 / 2 = 81.6 wide, so on a canvas 960 wide they start at 439.2.
    float textWidth(const char* text, float size) override { return static_cast<float>(std::strlen(text)) * size / 2; }
    void text(float x, float y, float size, uint32_t colour, const char* text) override {
        drawn.push_back({Drawn::kText, x, y, size, size, colour, text});
    }
    // Keeps the call order, because the tests match texts by index.
    std::vector<Drawn> texts() const {
        std::vector<Drawn> out;
        for (const Drawn& d : drawn) {
            if (d.kind == Drawn::kText) out.push_back(d);
        }
        return out;
    }
    std::vector<Drawn> drawn;
    std::vector<std::vector<uint32_t>> corners;
};

// Opens the utility's inner state, so that a test can put the screen into a given situation and
// call the painting and input steps directly, without a request or a worker.
class Screen : public CSaveUtilGeneric {
public:
    Screen() : CSaveUtilGeneric(128) {}
    void setKind(uint32_t kind) { mRequest.kind = kind; }
    void setConfirming(bool on, int32_t cursor) {
        mConfirming = on ? 1 : 0;
        mConfirmCursor = cursor;
    }
    void setTopRow(uint32_t top) { mTopRow = top; }
    using CSaveUtilBase::currentResult;
};

constexpr float W = 960, H = 544;
constexpr float S = 27;  // the text size 27.2 cut
constexpr float Title = S + 10;
constexpr float R = (H - Title) / 4;
constexpr float G = (R - 8) / 4;

// The defaults describe a free slot, with date and time both 0. A date with time 0 is still a
// save, made at midnight, and the tests use such entries to keep the two apart.
Item Entry(uint32_t slot, uint32_t date = 0, uint32_t time = 0, const char* title = kSaveTextNewSaveData,
           const char* detail = "") {
    Item item;
    item.slot = slot;
    item.date = date;
    item.time = time;
    item.title = title;
    item.detail = detail;
    return item;
}

// Slots count from 1 and list positions from 0, so entries[4] is slot 5. The cursor is a position,
// not a slot.
CSaveUtilGeneric::CSaveList FullList() {
    CSaveUtilGeneric::CSaveList list;
    list.slotCount = 128;
    for (uint32_t slot = 1; slot <= 128; ++slot) list.entries.push_back(Entry(slot));
    return list;
}

// Uses the utility's own row format, so the expected text follows any change to it.
std::string Row(uint32_t slot, const char* title) {
    char text[256];
    std::snprintf(text, sizeof text, kSaveTextRowFormat, static_cast<int>(slot), title);
    return text;
}

TEST(SaveListScreen, FourRowsUnderATitleBarWithTheCursorBoxOverItsRow) {
    Screen screen;
    screen.setKind(kSaveKindLoad);
    CSaveUtilGeneric::CSaveList list = FullList();
    // Dates and times are decimal digits packed into one number: 20240102 is year 2024, month 1,
    // day 2, and 90507 is 9:05:07. The expected line pads month, day and hour with a space but
    // minutes and seconds with a zero.
    list.entries[1] = Entry(2, 20240102, 90507, "Chapter", "Camp");
    list.entries[2] = Entry(3, 20240229, 0, "Midnight", "Leap");  // a save at 00:00:00
    list.cursor = 1;
    // The phase is static, so it outlives a screen and has to be set here. One paint adds 0.05 and
    // brings it to half of pi, where a sine peaks.
    CSaveUtilGeneric::s_PulsePhase = 1.5707964f - 0.05f;
    RecordingCanvas canvas;
    screen.paintList(list, canvas, W, H);

    // The pulse moved on by one step, to its brightest: half the text alpha.
    EXPECT_NEAR(CSaveUtilGeneric::s_PulsePhase, 1.5707964f, 1e-5f);
    const std::vector<Drawn> texts = canvas.texts();
    struct Expected {
        float x, y, size;
        std::string text;
    };
    // The row tops are 37, 165.75, 294.5 and 423.25, a step of R + 2 = 128.75.
    const float row0 = Title;
    const float row1 = (R + 2) + Title;
    const float row2 = 2 * (R + 2) + Title;
    const float row3 = 3 * (R + 2) + Title;
    // In the order of drawing. For the second row the title is at 171.75 with size 59.375, the
    // date at 231.125 and the detail at 260.8125, both with size 29.6875.
    const std::vector<Expected> expected = {
        {(W - 3 * 27.2f) / 2, 5, 27.2f, kSaveTextTitleLoad},
        {6, row0 + 6, 2 * G, Row(1, kSaveTextNewSaveData)},
        {6, row1 + 6, 2 * G, Row(2, "Chapter")},
        {6, row1 + 6 + 2 * G, G, "2024/ 1/ 2  9:05:07"},
        {6, row1 + 6 + 3 * G, G, "Camp"},
        // Time 0: no date line and no detail line.
        {6, row2 + 6, 2 * G, Row(3, "Midnight")},
        {6, row3 + 6, 2 * G, Row(4, kSaveTextNewSaveData)},
    };
    ASSERT_EQ(texts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(texts[i].x, expected[i].x, 1e-3f);
        EXPECT_NEAR(texts[i].y, expected[i].y, 1e-3f);
        EXPECT_NEAR(texts[i].w, expected[i].size, 1e-3f);
        EXPECT_EQ(texts[i].text, expected[i].text);
        EXPECT_EQ(texts[i].colour, 0xFFFFFFFFu);
    }

    std::vector<Drawn> fills;
    for (const Drawn& d : canvas.drawn) {
        if (d.kind == Drawn::kRect) fills.push_back(d);
    }
    // Title bar, four rows, and the cursor's box again after its row.
    ASSERT_EQ(fills.size(), 6u);
    EXPECT_EQ(fills[0].w, W);
    EXPECT_EQ(fills[0].h, Title);
    EXPECT_EQ(fills[0].colour, 0xFF000000u);
    EXPECT_NEAR(fills[5].y + fills[5].h, H + 4, 1e-3f);  // the fourth row ends below the edge
    // With the cursor on entry 1 the fills are title bar, row 0, row 1, highlight, row 2, row 3.
    // So fills[3] is the highlight and must start where fills[2] does.
    EXPECT_NEAR(fills[3].y, fills[2].y, 1e-3f);
    EXPECT_EQ(fills[2].colour, 0xFF000000u);
    EXPECT_EQ(fills[3].colour, 0x7FFFFFFFu);
    // The cursor's box comes over its row's texts.
    size_t detailAt = 0, highlightAt = 0;
    // Searches the full call list, because texts and fills taken apart have lost their order
    // relative to each other.
    for (size_t i = 0; i < canvas.drawn.size(); ++i) {
        if (canvas.drawn[i].text == "Camp") detailAt = i;
        if (canvas.drawn[i].kind == Drawn::kRect && canvas.drawn[i].colour == 0x7FFFFFFFu) highlightAt = i;
    }
    EXPECT_GT(highlightAt, detailAt);
}

TEST(SaveListScreen, AnEmptyListSaysSoAndTheConfirmationAsksAboutTheEntry) {
    Screen screen;
    screen.setKind(kSaveKindDelete);
    // Starts at 0 so that the check after painting shows that an empty list does not step the
    // pulse.
    CSaveUtilGeneric::s_PulsePhase = 0;
    RecordingCanvas empty;
    screen.paintList(CSaveUtilGeneric::CSaveList{}, empty, W, H);
    ASSERT_EQ(empty.drawn.size(), 1u);
    EXPECT_EQ(empty.drawn[0].text, kSaveTextNoData);
    // Half the text's width left of the middle: the width is bytes * 27.2 / 2, so half of it is
    // bytes * 27.2 / 4.
    EXPECT_NEAR(empty.drawn[0].x, W / 2 - std::strlen(kSaveTextNoData) * 27.2f / 4, 1e-3f);
    EXPECT_NEAR(empty.drawn[0].y, H / 2 - S / 2, 1e-3f);
    EXPECT_EQ(CSaveUtilGeneric::s_PulsePhase, 0.0f);

    CSaveUtilGeneric::CSaveList list = FullList();
    list.entries[4] = Entry(5, 20231224, 235959, "Eve", "Snow");
    list.cursor = 4;
    screen.setConfirming(true, 1);
    RecordingCanvas confirm;
    screen.paintList(list, confirm, W, H);
    const std::vector<Drawn> texts = confirm.texts();
    std::vector<std::string> words;
    std::vector<float> ys;
    for (const Drawn& d : texts) {
        words.push_back(d.text);
        ys.push_back(d.y);
    }
    EXPECT_EQ(words, (std::vector<std::string>{kSaveTextYes, kSaveTextNo, kSaveTextAskDelete, kSaveTextAskSure,
                                               Row(5, "Eve"), "Snow", "2023/12/24 23:59:59"}));
    // These are 477, 477, 68, 95, 149, 176 and 203. They are whole numbers that a float holds
    // exactly, so the comparison needs no tolerance.
    EXPECT_EQ(ys, (std::vector<float>{H - 2 * S - 13, H - 2 * S - 13, 3 * S - 13, 4 * S - 13, 6 * S - 13,
                                      7 * S - 13, 8 * S - 13}));
    // The answers centred in their boxes, the highlight over the right one.
    EXPECT_NEAR(texts[0].x, W / 2 - 4.5f * S - 2 * 27.2f / 2, 1e-3f);
    std::vector<Drawn> fills;
    for (const Drawn& d : confirm.drawn) {
        if (d.kind == Drawn::kRect) fills.push_back(d);
    }
    ASSERT_EQ(fills.size(), 3u);
    // Each answer box is 7 * 27 = 189 wide: yes spans 264 to 453 and no spans 507 to 696, both 27
    // away from the middle at 480. The third fill repeats the no box because the confirm cursor is
    // 1.
    EXPECT_EQ(fills[0].x, W / 2 - 8 * S);
    EXPECT_EQ(fills[1].x, W / 2 + S);
    EXPECT_EQ(fills[2].x, fills[1].x);
    EXPECT_EQ(fills[2].y, H - 3 * S);
    EXPECT_EQ(fills[2].w, 7 * S);
}

TEST(SaveListScreen, ThePanelBoxFadesItsBandsTowardsTheCorners) {
    Screen screen;
    RecordingCanvas canvas;
    screen.drawPanelBox(canvas, 10, 20, 400, 100, 0, 0xFFFFFFFFu);
    // The body comes first, the top band's left quarter second and the bottom band's right quarter
    // last; the indices below depend on that order.
    ASSERT_EQ(canvas.corners.size(), 7u);
    // The body at 5/64 of the alpha, between two 8-pixel bands.
    EXPECT_EQ(canvas.drawn[0].y, 28);
    EXPECT_EQ(canvas.drawn[0].h, 84);
    // Alphas are cut, not rounded: 255 * 5 / 64 = 19.9 gives 0x13, and 255 / 4 = 63.75 gives 0x3F
    // in the bands.
    EXPECT_EQ(canvas.corners[0][0], 0x13FFFFFFu);
    // The top band's left quarter: a quarter alpha at the outer corner.
    EXPECT_EQ(canvas.corners[1], (std::vector<uint32_t>{0x3FFFFFFFu, 0xFFFFFFFFu, 0x13FFFFFFu, 0x13FFFFFFu}));
    EXPECT_EQ(canvas.drawn[1].w, 100);
    // The bottom band's right quarter, mirrored.
    EXPECT_EQ(canvas.corners[6], (std::vector<uint32_t>{0x13FFFFFFu, 0x13FFFFFFu, 0xFFFFFFFFu, 0x3FFFFFFFu}));
    // The bottom band starts 8 above the lower edge: 20 + 100 - 8 = 112.
    EXPECT_EQ(canvas.drawn[6].y, 112);
}

class SaveListInput : public testing::Test {
protected:
    // The pad slot is global, so buttons left down here would reach the next test.
    void TearDown() override { set(0, 0); }
    static void set(uint64_t pressed, uint64_t repeat) {
        Zant::Input::CPad& pad = Zant::Input::g_InputPadSlots[0];
        pad.pressed = pressed;
        pad.repeat = repeat;
        pad.held = repeat;
    }
    static constexpr uint64_t kUp = 1, kDown = 2, kLeft = 4, kRight = 8, kCancel = 1u << 12, kDecide = 1u << 13;
};

TEST_F(SaveListInput, TheCursorWrapsOnANewPressOnlyAndStaysInView) {
    struct Case {
        const char* label;
        // top is the first visible row. Four rows show, so a cursor at 127 goes with top 124, and
        // a cursor at 4 needs top 1.
        uint32_t cursor, top;
        uint64_t pressed, repeat;
        uint32_t cursorAfter, topAfter;
    };
    const Case cases[] = {
        {"a held up at the first entry stays", 0, 0, 0, kUp, 0, 0},
        {"a fresh up at the first entry wraps to the last", 0, 0, kUp, kUp, 127, 124},
        {"a held down at the last entry stays", 127, 124, 0, kDown, 127, 124},
        {"a fresh down at the last entry wraps to the first", 127, 124, kDown, kDown, 0, 0},
        {"down past the fourth row scrolls by one", 3, 0, 0, kDown, 4, 1},
        {"up above the top row scrolls by one", 10, 10, 0, kUp, 9, 9},
        {"left and right leave the list alone", 6, 5, kLeft | kRight, kLeft | kRight, 6, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Screen screen;
        CSaveUtilGeneric::CSaveList list = FullList();
        list.cursor = c.cursor;
        screen.setTopRow(c.top);
        set(c.pressed, c.repeat);
        // Moving the cursor gives no answer, so the input step reports false in every one of these
        // cases.
        EXPECT_FALSE(screen.inputList(list));
        EXPECT_EQ(list.cursor, c.cursorAfter);
        EXPECT_EQ(screen.getTopRow(), c.topAfter);
        // A move swallows the frame's buttons.
        if (c.cursorAfter != c.cursor) {
            EXPECT_EQ(Zant::Input::g_InputPadSlots[0].repeat, 0u);
        }
    }
}

TEST_F(SaveListInput, DecideChoosesAFreeSlotAtOnceAndAsksAboutASavedOne) {
    struct Case {
        const char* label;
        bool confirming;
        int32_t confirmCursor;
        // Entry 1 has a date but time 0, so the cases that open the question also prove that
        // midnight does not make a slot free.
        uint32_t cursor;  // entry 0 is free, entry 1 saved at 00:00:00
        uint64_t pressed, repeat;
        // True ends the choice. The result stays 0 on a decide, since the job sets it later, and
        // becomes 2 on a cancel.
        bool answer;
        bool confirmingAfter;
        int32_t confirmCursorAfter;
        int32_t result;
    };
    // The confirm cursor is 0 for yes and 1 for no. A question opens on no, so pressing decide
    // twice cannot confirm by accident; the second press just returns to the list with the cursor
    // value still 1.
    const Case cases[] = {
        {"decide on a free slot", false, 0, 0, kDecide, kDecide, true, false, 0, 0},
        {"decide on a saved entry asks, on no", false, 0, 1, kDecide, kDecide, false, true, 1, 0},
        {"a move and a decide in one frame: the move only", false, 0, 0, kDown | kDecide, kDown | kDecide, false,
         false, 0, 0},
        {"cancel on the list", false, 0, 1, kCancel, kCancel, true, false, 0, 2},
        {"left from no to yes", true, 1, 1, 0, kLeft, false, true, 0, 0},
        {"a held left at yes stays", true, 0, 1, 0, kLeft, false, true, 0, 0},
        {"a fresh left at yes wraps", true, 0, 1, kLeft, kLeft, false, true, 1, 0},
        {"right from yes to no", true, 0, 1, 0, kRight, false, true, 1, 0},
        {"a fresh right at no wraps", true, 1, 1, kRight, kRight, false, true, 0, 0},
        {"decide on yes chooses", true, 0, 1, kDecide, kDecide, true, false, 0, 0},
        {"decide on no goes back to the list", true, 1, 1, kDecide, kDecide, false, false, 1, 0},
        {"cancel in the question does nothing", true, 1, 1, kCancel, kCancel, false, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new screen for each case, so that no question or result carries over.
        Screen screen;
        CSaveUtilGeneric::CSaveList list;
        list.slotCount = 2;
        list.entries.push_back(Entry(1));
        list.entries.push_back(Entry(2, 20240101, 0, "Saved"));
        list.cursor = c.cursor;
        screen.setConfirming(c.confirming, c.confirmCursor);
        set(c.pressed, c.repeat);
        EXPECT_EQ(screen.inputList(list), c.answer);
        EXPECT_EQ(screen.isConfirming(), c.confirmingAfter);
        EXPECT_EQ(screen.getConfirmCursor(), c.confirmCursorAfter);
        EXPECT_EQ(screen.currentResult(), c.result);
    }
}

}  // namespace save_list_screen_test
