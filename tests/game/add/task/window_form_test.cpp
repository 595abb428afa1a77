/*
 * Runs a pool of window forms without a screen: it starts openings, closings and fades, steps the
 * per-frame update by hand and compares state, colour and position after exact numbers of updates.
 * The fixture gives each test a new pool set up as at start-up, and a form is then taken from it
 * or addressed by index. Updating moves a form's fades and counts its frames as separate things,
 * so a fade can be finished while the form is still opening or closing. The pause switch is
 * global, not part of the pool, and has to be put back after a test.
 */
#include "game/add/task/window_form.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "game/rt560e/kit/system/pause.h"

namespace window_form_test {

// The packed colour keeps alpha in its lowest byte and the three colour channels above it, so
// 0xFFFFFF00 is white with alpha 0.
uint32_t Alpha(const clsWindowForm& form) { return form.mColour.mCurrent.mValue & 0xFF; }
uint32_t Rgb(const clsWindowForm& form) { return form.mColour.mCurrent.mValue >> 8; }

class WindowForms : public testing::Test {
protected:
    void SetUp() override { gInitWindowForms(forms.get()); }
    void TearDown() override { gSetGamePaused(0); }
    // A count of 0 runs no update, which lets the tables below check a form before its first one.
    void frames(int n) {
        for (int i = 0; i < n; ++i) gUpdateWindowForms(forms.get());
    }
    std::unique_ptr<stcWindowFormArray> forms = std::make_unique<stcWindowFormArray>();
};

// The forms as the start-up leaves them, then frames of the per-frame update:
// only the forms in use move, each fade by one frame a step, and a form ends
// on its targets.
TEST_F(WindowForms, OnlyFormsInUseMoveAndEachEndsOnItsTargets) {
    EXPECT_EQ(forms->mCount, 0);
    for (const clsWindowForm& form : forms->mForms) {
        EXPECT_FALSE(form.mIsActive());
        EXPECT_TRUE(form.mPosition.mIsIdle());
        EXPECT_TRUE(form.mColour.mIsIdle());
    }

    // Both forms get the same fades, 10 frames without a delay, so being in use is the difference
    // that decides which one moves.
    for (int i : {3, 40}) {
        clsWindowForm& form = forms->mForms[i];
        form.mPosition.mBegin({0.0f, 0.0f, 0.0f}, {100.0f, -50.0f, 0.0f}, 10.0f, 0.0f);
        form.mColour.mBegin(clsColor{0xFFFFFF00}, clsColor{0xFFFFFFFF}, 10.0f, 0.0f);
    }
    // 3 is opening for longer than its fades; 40 has fades but is free.
    forms->mForms[3].mStartOpen(4, 0, 20);

    struct Frame {
        int frames;
        float x;
        uint32_t alpha;
        bool idle;
    };
    // Alpha is truncated from 255 * n / 10: frame 1 gives 25.5, so 25 (0x19), and frame 9 gives
    // 229.5, so 229 (0xE5). Frame 15 lies past the fades but within the 20 frames of the opening,
    // and shows that the targets hold.
    const Frame table[] = {
        {1, 10.0f, 0x19, false},
        {5, 50.0f, 0x7F, false},
        {9, 90.0f, 0xE5, false},
        {10, 100.0f, 0xFF, true},
        {15, 100.0f, 0xFF, true},
    };
    int done = 0;
    for (const Frame& f : table) {
        // The table counts frames from the start, so only the difference is run: 1, 4, 4, 1 and 5
        // updates.
        frames(f.frames - done);
        done = f.frames;
        const clsWindowForm& form = forms->mForms[3];
        EXPECT_FLOAT_EQ(form.mPosition.mCurrent.x, f.x) << f.frames;
        EXPECT_FLOAT_EQ(form.mPosition.mCurrent.y, -f.x / 2) << f.frames;
        EXPECT_EQ(Alpha(form), f.alpha) << f.frames;
        EXPECT_EQ(form.mColour.mIsIdle(), f.idle) << f.frames;
        EXPECT_EQ(form.mPosition.mIsIdle(), f.idle) << f.frames;
    }
    EXPECT_FLOAT_EQ(forms->mForms[40].mPosition.mCurrent.x, 0.0f) << "a free form stays";
    EXPECT_EQ(forms->mForms[40].mColour.mCurrent.mValue, 0xFFFFFF00u);

    // Setting the pool up again frees a form that is still opening; the three calls on a null pool
    // must return without touching it.
    gInitWindowForms(forms.get());
    EXPECT_FALSE(forms->mForms[3].mIsActive());
    gInitWindowForms(nullptr);
    gUpdateWindowForms(nullptr);
    EXPECT_EQ(gTakeWindowForm(nullptr), nullptr);
}

// An opening of mode 1 with a delay of 2 and 10 frames: two waiting updates,
// ten fade updates with the alpha climbing in steps of 12.8 (truncated), one
// update that finds the frames spent.
TEST_F(WindowForms, AnOpeningWaitsFadesInAndIsOpenAfterThirteenUpdates) {
    clsWindowForm* form = gTakeWindowForm(forms.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->mState, kWindowFormTaken);
    EXPECT_EQ(form->mColour.mCurrent.mValue, kWindowFormClear);
    form->mStartOpen(1, 2, 10);
    EXPECT_EQ(form->mState, kWindowFormOpening);
    struct Step {
        int update;
        int32_t state;
        uint32_t alpha;
        bool armed;
    };
    // Updates 1 and 2 use up the delay. Update 3 is the first fade step (12.8, so 12), update 8
    // the sixth (76.8, so 76). The fade disarms on update 12 with alpha 128, one update before the
    // state changes to open.
    const Step steps[] = {
        {0, kWindowFormOpening, 0, true},    {1, kWindowFormOpening, 0, true},
        {2, kWindowFormOpening, 0, true},    {3, kWindowFormOpening, 12, true},
        {4, kWindowFormOpening, 25, true},   {5, kWindowFormOpening, 38, true},
        {6, kWindowFormOpening, 51, true},   {7, kWindowFormOpening, 64, true},
        {8, kWindowFormOpening, 76, true},   {9, kWindowFormOpening, 89, true},
        {10, kWindowFormOpening, 102, true}, {11, kWindowFormOpening, 115, true},
        {12, kWindowFormOpening, 128, false}, {13, kWindowFormOpen, 128, false},
        {14, kWindowFormOpen, 128, false},
    };
    int done = 0;
    for (const Step& s : steps) {
        frames(s.update - done);
        done = s.update;
        EXPECT_EQ(form->mState, s.state) << "after update " << s.update;
        EXPECT_EQ(Alpha(*form), s.alpha) << "after update " << s.update;
        EXPECT_EQ(Rgb(*form), 0x808080u) << "after update " << s.update;
        EXPECT_EQ(form->mColour.mIsArmed(), s.armed) << "after update " << s.update;
    }
}

// Closings and openings of each mode: where the colour starts, after how
// many updates the form settles and on what colour; a paused game holds a
// closing (its fades run, its frames do not).
TEST_F(WindowForms, ClosingsAndOpeningsSettleOnTheirColours) {
    struct Case {
        const char* what;
        bool open;
        int32_t mode, delay, frames;
        int pausedUpdates;
        uint32_t startColour;
        // 0 means that the form has already settled during the paused updates.
        int updatesToSettle;  // after the pause
        uint32_t endColour;
    };
    // A timed change settles after delay + frames + 1 updates: 1 + 4 + 1 = 6 for the delayed
    // closing. The paused closing still needs its whole 4 + 1 = 5 afterwards, while the opening
    // has used its 5 within the 10 paused updates. Mode 0 needs one update whatever its frames.
    const Case cases[] = {
        {"closing at once", false, 0, 0, 0, 0, kWindowFormClear, 1, kWindowFormClear},
        {"closing at once ignores its frames", false, 0, 0, 8, 0, kWindowFormClear, 1, kWindowFormClear},
        {"closing over 4 frames after 1", false, 1, 1, 4, 0, kWindowFormOpaque, 6, kWindowFormClear},
        {"closing of mode 1 without frames", false, 1, 0, 0, 0, kWindowFormClear, 1, kWindowFormClear},
        {"paused closing", false, 1, 0, 4, 10, kWindowFormOpaque, 5, kWindowFormClear},
        {"opening at once", true, 0, 0, 5, 0, kWindowFormOpaque, 1, kWindowFormOpaque},
        {"paused opening runs on", true, 1, 0, 4, 10, kWindowFormClear, 0, kWindowFormOpaque},
    };
    for (const Case& c : cases) {
        gInitWindowForms(forms.get());
        clsWindowForm* form = gTakeWindowForm(forms.get());
        ASSERT_NE(form, nullptr);
        // Brings the form to open and opaque first, so that a closing has something to close.
        form->mStartOpen(0, 0, 0);
        frames(1);
        if (c.open) form->mActivate();
        c.open ? form->mStartOpen(c.mode, c.delay, c.frames) : form->mStartClose(c.mode, c.delay, c.frames);
        EXPECT_EQ(form->mColour.mCurrent.mValue, c.startColour) << c.what;
        const int32_t moving = c.open ? kWindowFormOpening : kWindowFormClosing;
        const int32_t settled = c.open ? kWindowFormOpen : kWindowFormClosed;
        if (c.pausedUpdates > 0) {
            gSetGamePaused(1);
            frames(c.pausedUpdates);
            gSetGamePaused(0);
            // Ten paused updates outlast the 4-frame fade, so both the closing and the opening
            // show their end colour here.
            EXPECT_EQ(form->mColour.mCurrent.mValue, c.endColour) << c.what << ": the fade runs while paused";
            if (!c.open) {
                EXPECT_EQ(form->mState, moving) << c.what << ": not closed during the pause";
            }
        }
        if (c.updatesToSettle > 0) {
            // Stopping one update short proves that the form settles on exactly the expected
            // update, not earlier.
            frames(c.updatesToSettle - 1);
            EXPECT_EQ(form->mState, moving) << c.what;
            frames(1);
        }
        EXPECT_EQ(form->mState, settled) << c.what;
        EXPECT_EQ(form->mColour.mCurrent.mValue, c.endColour) << c.what;
    }
}

// Modes other than 0 and 1 only set the timing: the fades keep their values.
TEST_F(WindowForms, OtherModesKeepTheFades) {
    clsWindowForm* form = gTakeWindowForm(forms.get());
    ASSERT_NE(form, nullptr);
    form->mStartOpen(0, 0, 0);
    form->mPosition.mSet({5.0f, 6.0f, 7.0f});
    // The form is closing, yet mode 4 leaves it opaque and in place, because only modes 0 and 1
    // touch the fades.
    form->mStartClose(4, 0, 3);
    EXPECT_EQ(form->mState, kWindowFormClosing);
    EXPECT_EQ(form->mFrames, 3);
    EXPECT_EQ(form->mColour.mCurrent.mValue, kWindowFormOpaque);
    EXPECT_FLOAT_EQ(form->mPosition.mCurrent.y, 6.0f);
    form->mStartOpen(1, 0, 2);
    EXPECT_FLOAT_EQ(form->mPosition.mCurrent.y, 0.0f) << "mode 1 puts the position back";
}

// The pool hands out each form once, answers none when all 64 are in use
// and hands a freed form out again.
TEST_F(WindowForms, ThePoolHandsOutSixtyFourFormsThenNone) {
    // Being a set, it would end up smaller than the pool if a form were handed out twice.
    std::set<clsWindowForm*> taken;
    for (int i = 0; i < kWindowFormCount; ++i) {
        clsWindowForm* form = gTakeWindowForm(forms.get());
        ASSERT_NE(form, nullptr) << i;
        EXPECT_EQ(form, &forms->mForms[i]) << "pool order";
        taken.insert(form);
    }
    EXPECT_EQ(taken.size(), size_t(kWindowFormCount));
    EXPECT_EQ(gTakeWindowForm(forms.get()), nullptr);
    // Form 17 is freed with a fade still armed, so taking it again has to clear that fade as well
    // as the colour.
    forms->mForms[17].mStartOpen(1, 0, 5);
    forms->mForms[17].mFree();
    clsWindowForm* again = gTakeWindowForm(forms.get());
    EXPECT_EQ(again, &forms->mForms[17]);
    EXPECT_EQ(again->mColour.mCurrent.mValue, kWindowFormClear) << "taken anew: at rest, transparent";
    EXPECT_FALSE(again->mColour.mIsArmed());
    gInitWindowForms(forms.get());
    EXPECT_EQ(gTakeWindowForm(forms.get()), &forms->mForms[0]);
}

}  // namespace window_form_test
