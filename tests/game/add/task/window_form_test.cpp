#include "game/add/task/window_form.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The forms as the start-up leaves them, then frames of the per-frame update:
// only the active forms move, each fade by one frame a step, and a form ends
// on its targets.
TEST(WindowForms, OnlyActiveFormsMoveAndEachEndsOnItsTargets) {
    auto forms = std::make_unique<stcWindowFormArray>();
    gInitWindowForms(forms.get());
    EXPECT_EQ(forms->mCount, 0);
    for (const clsWindowForm& form : forms->mForms) {
        EXPECT_FALSE(form.mIsActive());
        EXPECT_TRUE(form.mPosition.mIsIdle());
        EXPECT_TRUE(form.mColour.mIsIdle());
        EXPECT_EQ(form.mValue, 0);
    }

    for (int i : {3, 40}) {
        clsWindowForm& form = forms->mForms[i];
        form.mPosition.mBegin({0.0f, 0.0f, 0.0f}, {100.0f, -50.0f, 0.0f}, 10.0f, 0.0f);
        form.mColour.mBegin(clsColor{0xFFFFFF00}, clsColor{0xFFFFFFFF}, 10.0f, 0.0f);
    }
    forms->mForms[3].mActive = 1;  // 40 has fades but is not active

    struct Frame {
        int frames;
        float x;
        uint32_t alpha;
        bool idle;
    };
    const Frame table[] = {
        {1, 10.0f, 0x19, false},
        {5, 50.0f, 0x7F, false},
        {9, 90.0f, 0xE5, false},
        {10, 100.0f, 0xFF, true},
        {15, 100.0f, 0xFF, true},
    };
    int done = 0;
    for (const Frame& f : table) {
        for (; done < f.frames; ++done) gUpdateWindowForms(forms.get());
        const clsWindowForm& form = forms->mForms[3];
        EXPECT_FLOAT_EQ(form.mPosition.mCurrent.x, f.x) << f.frames;
        EXPECT_FLOAT_EQ(form.mPosition.mCurrent.y, -f.x / 2) << f.frames;
        EXPECT_NEAR(int(form.mColour.mCurrent.mValue & 0xFF), int(f.alpha), 1) << f.frames;
        EXPECT_EQ(form.mColour.mIsIdle(), f.idle) << f.frames;
        EXPECT_EQ(form.mPosition.mIsIdle(), f.idle) << f.frames;
    }
    EXPECT_FLOAT_EQ(forms->mForms[40].mPosition.mCurrent.x, 0.0f) << "an inactive form stays";
    EXPECT_EQ(forms->mForms[40].mColour.mCurrent.mValue, 0xFFFFFF00u);

    gInitWindowForms(forms.get());
    EXPECT_FALSE(forms->mForms[3].mIsActive());
    gInitWindowForms(nullptr);
    gUpdateWindowForms(nullptr);
}

}  // namespace
