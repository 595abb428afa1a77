#include "game/add/pc/stuffed_roll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/add/system/load/loadqueue/loadqueue.h"
#include "game/rt560e/kit/system/fade.h"
#include "game/rt560e/kit/system/task.h"
#include "tests/game/add/pc/pc_screen_fixture.h"

namespace {

// What one frame of the roll shows: the picture, and whether the screen fades
// in, the picture stands, fades out or in, or the screen fades to black.
struct Span {
    int32_t picture;
    std::string what;
    int32_t frames;
    bool operator==(const Span&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Span& s) {
    return out << "{" << s.picture << ", " << s.what << ", " << s.frames << "}";
}

class StuffedRoll : public pc_test::PcScreenTest {
protected:
    void SetUp() override {
        PcScreenTest::SetUp();
        g_ScreenFade = {};
        savedQueue = g_LoadQueueMgr;
        g_LoadQueueMgr = nullptr;  // no pack: the roll runs over black
        gCreateStuffedRollTask();
    }
    void TearDown() override {
        gDeleteStuffedRollTask();
        g_LoadQueueMgr = savedQueue;
        g_ScreenFade = {};
        PcScreenTest::TearDown();
    }

    std::string state() const {
        const clsStuffedRollTask* roll = gGetStuffedRollTask();
        if (gGetPendingTaskId() == TASK_TITLE) return "title";
        switch (roll->mCurrentPhase) {
        case 0:
            return "load";
        case 1:
            return "screen in";
        case 2:
            return "black";
        default:
            break;
        }
        // A picture gone clear waits a frame for the next one to start in.
        if (roll->mPictureFade.mIsIdle()) return (roll->mPictureFade.mCurrent.mValue & 0xFF) == 0xFF ? "show" : "in";
        return roll->mPictureFade.mTarget.mValue == kStuffedRollClear ? "out" : "in";
    }

    // Frames as the game runs them (the task, then the screen fade) until
    // the title is asked for; `decide` presses decide before the frame whose
    // span and frame within it match.
    std::vector<Span> run(int32_t pressPicture = -1, const std::string& pressWhat = "", int32_t pressAt = 0,
                          int32_t presses = 1) {
        std::vector<Span> spans;
        int32_t first = 0;
        for (int32_t frame = 0; frame < 2000; ++frame) {
            if (!spans.empty() && spans.back().picture == pressPicture && spans.back().what == pressWhat &&
                spans.back().frames == pressAt && presses > 0) {
                press(g_DecideButton);
                presses -= 1;
                if (presses > 0) pressAt += 1;
            }
            poll();
            gStuffedRollTask(first);
            first = 1;
            gUpdateFade();
            const Span now = {gGetStuffedRollTask()->mPictureIndex, state(), 1};
            if (!spans.empty() && spans.back().picture == now.picture && spans.back().what == now.what) {
                spans.back().frames += 1;
            } else {
                spans.push_back(now);
            }
            if (now.what == "title") break;
        }
        return spans;
    }

    clsLoadQueueManager* savedQueue = nullptr;
};

// Each picture: 30 frames fading in (the first with the screen, and the
// frame that sees the fade end), 30 standing (the last 90) with the frame
// that passes the count, 30 fading out; then 30 frames to black and the
// title. A picture fading out shows the old index until it is clear; the
// last stands 90 frames and one more while its leave is answered.
std::vector<Span> Unhurried() {
    std::vector<Span> spans = {{0, "load", 2}, {0, "screen in", 31}, {0, "show", 30}, {0, "out", 30}};
    for (int32_t p = 1; p < 8; ++p) {
        spans.push_back({p - 1, "in", 1});
        spans.push_back({p, "in", 29});
        spans.push_back({p, "show", 31});
        spans.push_back({p, "out", 30});
    }
    spans.push_back({7, "in", 1});
    spans.push_back({8, "in", 29});
    spans.push_back({8, "show", 92});
    spans.push_back({8, "black", 30});
    spans.push_back({8, "title", 1});
    return spans;
}

TEST_F(StuffedRoll, ShowsNinePicturesThenFadesToBlackAndAsksForTheTitle) {
    EXPECT_EQ(run(), Unhurried());
    EXPECT_EQ(g_ScreenFade.mLevel, 129.0f) << "the title starts under a black screen";
}

TEST_F(StuffedRoll, DecideShortensTheRollOnce) {
    struct Case {
        const char* name;
        int32_t picture;
        const char* what;
        int32_t at;
        int32_t presses;
        std::vector<Span> tail;  // the spans from the press on
    };
    const Case cases[] = {
        // Picture 3 standing: straight to black, no fade-out of picture 3.
        {"picture 3 standing", 3, "show", 10, 1, {{3, "show", 11}, {3, "black", 30}, {3, "title", 1}}},
        // Picture 7 fading out: picture 8 comes in and stands 40 frames.
        {"picture 7 fading out", 7, "out", 10, 1,
         {{7, "out", 30}, {7, "in", 1}, {8, "in", 29}, {8, "show", 42}, {8, "black", 30}, {8, "title", 1}}},
        // A second press a frame later changes nothing.
        {"twice on picture 7", 7, "out", 10, 2,
         {{7, "out", 30}, {7, "in", 1}, {8, "in", 29}, {8, "show", 42}, {8, "black", 30}, {8, "title", 1}}},
        // During the screen's fade-in: picture 0 stands 30 frames, then black.
        {"screen fading in", 0, "screen in", 5, 1, {{0, "screen in", 31}, {0, "show", 31}, {0, "black", 30}, {0, "title", 1}}},
    };
    for (const Case& c : cases) {
        gDeleteStuffedRollTask();
        gCreateStuffedRollTask();
        gResetTasks();
        RegisterTask(TASK_TITLE, [](int32_t) {});
        g_ScreenFade = {};
        gSetScriptedInputMode(1);  // the reset at the end of the last roll ended it
        const std::vector<Span> spans = run(c.picture, c.what, c.at, c.presses);
        // Up to the pressed span the roll is the unhurried one.
        const std::vector<Span> full = Unhurried();
        size_t i = 0;
        while (i < spans.size() && !(spans[i].picture == c.picture && spans[i].what == c.what)) {
            EXPECT_EQ(spans[i], full[i]) << c.name;
            ++i;
        }
        const std::vector<Span> tail(spans.begin() + std::ptrdiff_t(i), spans.end());
        EXPECT_EQ(tail, c.tail) << c.name;
    }
}

// The pack's member of each slot: slot 18 repeats picture 18, no picture 19.
TEST(StuffedRollPack, MemberNames) {
    const std::pair<int32_t, const char*> table[] = {
        {0, "ed_01.qbtx"}, {8, "ed_09.qbtx"}, {17, "ed_18.qbtx"}, {18, "ed_18.qbtx"},
        {19, "ed_20.qbtx"}, {20, "ed_bg.qbtx"}};
    for (const auto& [slot, name] : table) {
        char out[32];
        gStuffedRollMemberName(slot, out, int32_t(sizeof out));
        EXPECT_STREQ(out, name) << slot;
    }
}

}  // namespace
