#include "game/add/task/savetask/save_window_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "input/pad.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/sound_changes.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/add/pc/pc_screen_fixture.h"
#include "tests/game/add/task/slot_list_fixture.h"

namespace save_window_list_test {

constexpr int32_t kUp = 3, kDown = 1, kPageDown = 14;

// The slot list as a screen sets it up, over the program's game buttons
// with presses on pad 0, a pool of forms and the game texts it shows.
class SaveList : public pc_test::PcScreenTest {
protected:
    void SetUp() override {
        PcScreenTest::SetUp();
        // Presses come from pad 0, so held buttons repeat as they do in play.
        gSetScriptedInputMode(0);
        g_WindowForms = pool.get();
        gInitWindowForms(g_WindowForms);
        texts = fixtures::MakeGameStringFile({
            {80717, 0, "Dawn"},
            {80718, 0, "Ashes"},
            {80743, 0, "Slot"},
            {80751, 0, "+"},
            {80752, 0, " Cycle %d"},
            {80753, 0, "%d:%02d:%02d"},
            {111030, 0, "Lv %d"},
            {500004, 0, "%d/%d"},
            {500007, 0, "Autosave"},
            {500032, 0, "No data"},
            {500035, 0, "Extra"},
            {600001, 0, "No.%03d"},
        });
        gLoadGameText(texts.data(), texts.size());
        gSetSePlayedHook([](int32_t number) { SeLog().push_back(number); });
        SeLog().clear();
    }
    void TearDown() override {
        list.mClose();
        gSetSePlayedHook(nullptr);
        gLoadGameText(nullptr, 0);
        g_WindowForms = nullptr;
        Zant::Input::g_InputPadSlots[0].held = 0;
        PcScreenTest::TearDown();
    }
    static std::vector<int32_t>& SeLog() {
        static std::vector<int32_t> log;
        return log;
    }

    // Opened as the screens open it, with `count` filled slot records.
    void open(int32_t count, int32_t mode = kSaveListModeLoad) {
        slot_list_test::OpenSlotList(list, records, count, mode);
    }
    // One frame: the buttons held on pad 0 this frame (newly pressed when
    // not held the frame before, repeating when held long), then the list's
    // step.
    void frame(std::initializer_list<int32_t> held = {}) {
        uint64_t mask = 0;
        for (int32_t b : held) mask |= gPadBitToMask(gPadAssignToBit(b));
        Zant::Input::g_InputPadSlots[0].held = mask;
        gPollInput();
        list.mStep();
    }

    std::unique_ptr<stcWindowFormArray> pool = std::make_unique<stcWindowFormArray>();
    std::vector<uint8_t> texts;
    stcSaveListData records[kSaveListCapacity] = {};
    clsSaveWindowList list;
};

// The cursor over 101 slots (and fewer): key presses wrap only when newly
// pressed, paging stops at the last page, mSetCursor limits and shows its
// item, the wheel pages without leaving a partial page, and the pointer
// picks a row.
TEST_F(SaveList, CursorKeysPagingWheelAndPointer) {
    enum Kind { kPress, kHold, kSet, kSetTop, kWheel, kPoint, kClick };
    struct Case {
        const char* what;
        int32_t count;
        int32_t startCursor;  // placed with mSetCursor (101 items: top 97 for 99)
        Kind kind;
        int32_t value;  // the button, the item, the top, the wheel or the pointer's y
        int32_t cursor, top, row;
        bool sound;
    };
    const Case cases[] = {
        {"up new on the first item wraps to the last page", 101, 0, kPress, kUp, 100, 98, 2, true},
        {"down new on the last item wraps to the first", 101, 100, kPress, kDown, 0, 0, 0, true},
        {"held up on the first item does not wrap", 101, 1, kHold, kUp, 0, 0, 0, true},
        {"down moves within the page", 101, 0, kPress, kDown, 1, 0, 1, true},
        {"page down from row 1", 101, 1, kPress, kPageDown, 4, 2, 2, true},
        {"page down stops on the last page", 101, 97, kPress, kPageDown, 100, 98, 2, true},
        {"page down on the last item stays", 101, 100, kPress, kPageDown, 100, 98, 2, false},
        {"up wraps over a short list", 2, 0, kPress, kUp, 1, 0, 1, true},
        {"an empty list answers 0, 0", 0, 0, kPress, kDown, 0, 0, 0, false},
        {"mSetCursor(150) shows the last item", 101, 0, kSet, 150, 100, 98, 2, false},
        {"mSetCursor(-5) goes to the first", 101, 100, kSet, -5, 0, 0, 0, false},
        {"mSetCursor within the page keeps the page", 101, 50, kSet, 49, 49, 48, 1, false},
        {"mSetTop beyond the items", 101, 0, kSetTop, 400, 0, 100, 0, false},
        {"wheel down at top 97 leaves no partial page", 101, 99, kWheel, -1, 100, 98, 2, false},
        {"wheel down pages by three", 101, 2, kWheel, -1, 5, 3, 2, false},
        {"wheel up stops at the top", 101, 4, kWheel, 1, 2, 0, 2, false},
        {"wheel down on a short list", 2, 1, kWheel, -1, 1, 0, 1, false},
        {"pointer over row 2", 101, 0, kPoint, 106 + 2 * 140 + 5, 2, 0, 2, true},
        {"pointer over the row it is on", 101, 1, kPoint, 106 + 140, 1, 0, 1, false},
        {"pointer below the rows", 101, 0, kPoint, 106 + 3 * 140 + 5, 0, 0, 0, false},
        {"left press on row 1 decides", 101, 0, kClick, 106 + 140 + 1, 1, 0, 1, true},
    };
    for (const Case& c : cases) {
        open(c.count);
        list.mSetCursor(c.startCursor);
        frame();
        SeLog().clear();
        bool decided = false;
        switch (c.kind) {
            case kPress:
                frame({c.value});
                frame();
                break;
            case kHold:
                for (int i = 0; i < 20; ++i) frame({c.value});
                break;
            case kSet:
                list.mSetCursor(c.value);
                break;
            case kSetTop:
                list.mSetTop(c.value);
                break;
            case kWheel:
            case kPoint:
            case kClick: {
                const stcListPointer pointer = {300, c.kind == kWheel ? 0 : c.value, c.kind == kPoint,
                                                c.kind == kClick, c.kind == kWheel ? c.value : 0};
                decided = gApplyListPointer(list, pointer);
                frame();
                break;
            }
        }
        EXPECT_EQ(list.mCursor, c.cursor) << c.what;
        EXPECT_EQ(list.mTop, c.top) << c.what;
        EXPECT_EQ(list.mRow, c.row) << c.what;
        EXPECT_EQ(!SeLog().empty(), c.sound) << c.what;
        EXPECT_EQ(decided, c.kind == kClick) << c.what;
        const stcSaveListData* selected = list.mGetSelected();
        EXPECT_EQ(selected, c.count > 0 ? &records[list.mCursor] : nullptr) << c.what;
    }
}

// The page counter: the cursor's number over the total.
TEST_F(SaveList, ThePageCounterShowsTheCursorOverTheTotal) {
    open(101);
    list.mSetCursor(100);
    char text[64];
    gComposeSaveListCounter(list, text, sizeof text);
    EXPECT_STREQ(text, "101/101");
    list.mTotal = 100;
    list.mSetCursor(0);
    gComposeSaveListCounter(list, text, sizeof text);
    EXPECT_STREQ(text, "1/100");
}

// The texts of a row: empty rows numbered from the row index when the
// autosave row is listed above them (load and delete lists), from index + 1
// otherwise; filled rows with their chapter line and detail.
TEST_F(SaveList, RowTexts) {
    struct Case {
        const char* what;
        int32_t mode;
        bool autoSaveFirst;
        int32_t index;
        uint8_t status, chapter, storyFlag;
        uint32_t repeat;
        std::string title, chapterLine, detail;
    };
    const Case cases[] = {
        {"empty row of the load list under the autosave", kSaveListModeLoad, true, 1, 1, 0, 0, 0, "Slot No.001",
         "No data", ""},
        {"empty row of the delete list under the autosave", kSaveListModeDelete, true, 3, 1, 0, 0, 0, "Slot No.003",
         "No data", ""},
        {"empty row of the load list without the autosave", kSaveListModeLoad, false, 1, 1, 0, 0, 0, "Slot No.002",
         "No data", ""},
        {"empty row of the save list", kSaveListModeSave, true, 1, 1, 0, 0, 0, "Slot No.002", "No data", ""},
        {"the autosave row", kSaveListModeLoad, true, 0, 0, 2, 0, 0, "Autosave", "Ashes", "12:05:09 Lv 77"},
        {"a filled slot shows its own number", kSaveListModeLoad, true, 2, 0, 1, 0, 0, "Slot No.002", "Dawn",
         "12:05:09 Lv 77"},
        {"story flag and repeat count", kSaveListModeLoad, true, 2, 0, 3, 1, 4, "Slot No.002", "Ashes+ Cycle 5",
         "12:05:09 Lv 77"},
        {"an extra chapter", kSaveListModeLoad, true, 2, 0, 14, 0, 0, "Slot No.002", "Extra", "12:05:09 Lv 77"},
        {"chapter 0 has no name", kSaveListModeLoad, true, 2, 0, 0, 0, 1, "Slot No.002", " Cycle 2",
         "12:05:09 Lv 77"},
        {"chapter 1 after the story has no name", kSaveListModeLoad, true, 2, 0, 1, 1, 0, "Slot No.002", "+",
         "12:05:09 Lv 77"},
        {"a chapter beyond the table has no name", kSaveListModeLoad, true, 2, 0, 200, 0, 0, "Slot No.002", "",
         "12:05:09 Lv 77"},
        {"a damaged file names the slot it lies in", kSaveListModeLoad, false, 2, 2, 3, 0, 0, "Slot No.002",
         "This file is damaged.", ""},
        {"a damaged autosave", kSaveListModeDelete, false, 0, 2, 3, 0, 0, "Autosave", "This file is damaged.", ""},
    };
    for (const Case& c : cases) {
        open(4, c.mode);
        records[0].mHeader.mAutoSave = c.autoSaveFirst ? 1 : 0;
        stcSaveListData& record = records[c.index];
        record.mStatus = c.status;
        record.mHeader.mChapter = c.chapter;
        record.mHeader.mStoryFlag = c.storyFlag;
        record.mHeader.mRepeatCount = c.repeat;
        record.mHeader.mPlayHours = 12;
        record.mHeader.mPlayMinutes = 5;
        record.mHeader.mPlaySeconds = 9;
        record.mHeader.mLeaderLevel = 77;
        stcSaveSlotRowTexts row;
        ASSERT_TRUE(gComposeSaveSlotRow(list, c.index, &row)) << c.what;
        EXPECT_EQ(std::string(row.mTitle), c.title) << c.what;
        EXPECT_EQ(std::string(row.mChapter), c.chapterLine) << c.what;
        EXPECT_EQ(std::string(row.mDetail), c.detail) << c.what;
    }
    // A damaged autosave listed first numbers the empty rows under it as a
    // valid one does, though its header says nothing.
    open(4, kSaveListModeLoad);
    records[0].mStatus = kSaveSlotDamaged;
    records[1].mStatus = kSaveSlotEmpty;
    stcSaveSlotRowTexts under;
    ASSERT_TRUE(gComposeSaveSlotRow(list, 1, &under));
    EXPECT_STREQ(under.mTitle, "Slot No.001");
    stcSaveSlotRowTexts row;
    EXPECT_FALSE(gComposeSaveSlotRow(list, 4, &row)) << "beyond the items";
    EXPECT_FALSE(gComposeSaveSlotRow(list, -1, &row));
    EXPECT_STREQ(row.mTitle, "");
}

// Texts used as formats are filled only where the values fit: a text with
// conversions it has no values for shows them as they stand, and an
// over-long chapter name is cut inside its buffer.
TEST_F(SaveList, TextsUsedAsFormatsNeverReadMissingValues) {
    const std::string longName(400, 'n');
    texts = fixtures::MakeGameStringFile({
        {80717, 0, longName},
        {80743, 0, "Slot"},
        {80752, 0, "%s%s%n"},
        {80753, 0, "%s %p %d %d %d %d"},
        {111030, 0, "%x"},
        {600001, 0, "%s-%d-%s"},
    });
    gLoadGameText(texts.data(), texts.size());
    open(2);
    records[1].mHeader.mChapter = 1;
    records[1].mHeader.mRepeatCount = 1;
    stcSaveSlotRowTexts row;
    ASSERT_TRUE(gComposeSaveSlotRow(list, 1, &row));
    EXPECT_NE(std::string(row.mTitle).find("%s"), std::string::npos) << row.mTitle;
    EXPECT_LT(std::strlen(row.mChapter), sizeof row.mChapter);
    EXPECT_EQ(std::string(row.mChapter).substr(0, 10), std::string(10, 'n'));
    EXPECT_NE(std::string(row.mDetail).find("%p"), std::string::npos) << row.mDetail;
    EXPECT_NE(std::string(row.mDetail).find("%x"), std::string::npos) << row.mDetail;
}

// Opening, closing and the form: the list takes a form from the program's
// pool and gives it back; without a free form it is open but inert.
TEST_F(SaveList, TheListHoldsAFormFromOpenToClose) {
    open(5);
    ASSERT_NE(list.mForm, nullptr);
    EXPECT_EQ(list.mForm, &g_WindowForms->mForms[0]);
    EXPECT_EQ(list.mForm->mState, kWindowFormOpening);
    EXPECT_EQ(list.mDisplayFlags, 0x2DD);
    EXPECT_EQ(list.mInputFlags & kListInputCursor, kListInputCursor);
    EXPECT_EQ(list.mRowHeight, 160);
    // Opened again it keeps its form.
    list.mOpen(0, 106, 600, 150, 3, 0, 0, 0, 7);
    EXPECT_EQ(list.mForm, &g_WindowForms->mForms[0]);
    EXPECT_EQ(g_WindowForms->mForms[1].mState, kWindowFormFree);
    EXPECT_EQ(list.mGetHeight(), 38 + 1 * 28) << "no items: one row shown";
    list.mClose();
    EXPECT_EQ(list.mForm, nullptr);
    EXPECT_EQ(list.mOpened, 0);
    EXPECT_EQ(g_WindowForms->mForms[0].mState, kWindowFormFree);

    for (clsWindowForm& form : g_WindowForms->mForms) form.mState = kWindowFormTaken;
    open(5);
    EXPECT_EQ(list.mOpened, 1);
    EXPECT_EQ(list.mForm, nullptr);
    frame({kDown});
    EXPECT_EQ(list.mCursor, 0) << "a list without a form does not step";
    EXPECT_EQ(list.mGetSelected(), &records[0]) << "but still answers its selection";
    gInitWindowForms(g_WindowForms);

    // The table refuses items beyond its capacity.
    open(kSaveListCapacity);
    stcSaveListData extra{};
    EXPECT_FALSE(list.mAppend(&extra));
    EXPECT_EQ(list.mCount, kSaveListCapacity);
}

}  // namespace save_window_list_test
