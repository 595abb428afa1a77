/*
 * Tests the message queue of a window thread and of a plain thread: order of delivery, the end of
 * the loop, refusal of posts and the time stamp. WindowThread makes a window, pumps its messages
 * on a thread of its own and records what the window procedure receives. Tests post from outside
 * or run a function on that thread, then read the record after a wait or a join. Running on the
 * window thread matters where several posts must be queued before the loop handles the first.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/os/clock.h"
#include "tests/platform/window/window_thread.h"

namespace {

namespace pw = platform::window;
using window_test::Received;
using window_test::WindowThread;

// The engine's private messages: cursor, buffer size, target size, screen mode.
constexpr uint32_t kPrivateMessages[] = {0x13FFB, 0x13FFC, 0x13FFD, 0x13FFE};

bool IsPrivate(uint32_t message) { return message >= 0x13FFB && message <= 0x13FFE; }

// Drops the messages that the window system sends on its own and keeps the order of arrival, so
// tests can compare exact counts and sequences.
std::vector<Received> PrivateMessages(const WindowThread& thread) {
    std::vector<Received> found;
    for (const Received& one : thread.received()) {
        if (IsPrivate(one.message)) found.push_back(one);
    }
    return found;
}

// Three threads post 2000 messages each to one window, 6000 in all. Order is checked within a
// poster, not between posters, whose messages may interleave freely.
TEST(MessageLoop, PostedMessagesArriveInPostingOrder) {
    SKIP_WITHOUT_DISPLAY();
    WindowThread thread;
    ASSERT_NE(thread.window(), nullptr);
    constexpr int kPerPoster = 2000;
    constexpr int kPosters = 3;
    std::vector<std::thread> posters;
    for (int poster = 0; poster < kPosters; ++poster) {
        // The poster number is captured by value because the loop goes on changing it. The rest
        // may be captured by reference, since the posters are joined before it goes out of scope.
        posters.emplace_back([&, poster] {
            for (int i = 0; i < kPerPoster; ++i) {
                // wParam carries the poster and lParam its running number, which lets the
                // receiving side check order without any shared state.
                ASSERT_TRUE(pw::PostMessage(thread.window(), kPrivateMessages[i % 4], poster, i));
            }
        });
    }
    for (std::thread& poster : posters) poster.join();
    // Posting returns before delivery, so joining the posters is not enough. At least 6000 is
    // accepted here; a repeated message would fail the sequence check below.
    ASSERT_TRUE(thread.waitFor([&](const std::vector<Received>& received) {
        return std::count_if(received.begin(), received.end(),
                             [](const Received& one) { return IsPrivate(one.message); }) >= kPerPoster * kPosters;
    }));

    // Each poster's messages come in its order, none lost, none repeated.
    std::vector<int> next(kPosters, 0);
    for (const Received& one : PrivateMessages(thread)) {
        // For example, poster 1's message with i = 5 must arrive as 0x13FFC (5 % 4 = 1) when
        // next[1] is 5. A lost message makes lParam too high, a repeated one too low.
        const auto poster = static_cast<int>(one.wParam);
        ASSERT_LT(poster, kPosters);
        ASSERT_EQ(one.lParam, next[poster]) << "poster " << poster;
        EXPECT_EQ(one.message, kPrivateMessages[one.lParam % 4]);
        EXPECT_EQ(one.window, thread.window());
        ++next[poster];
    }
    EXPECT_EQ(next, std::vector<int>(kPosters, kPerPoster));
}

// A close event pushed straight into SDL's queue must come out between the two messages posted
// around it, so both kinds have to share one order.
TEST(MessageLoop, PostedAndWindowSystemMessagesKeepTheirOrder) {
    SKIP_WITHOUT_DISPLAY();
    WindowThread thread;
    ASSERT_NE(thread.window(), nullptr);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // SDL window events name their window by id, so the handle is turned into the SDL window and
    // then into its id.
    close.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(pw::GetNativeWindow(thread.window())));

    // Queued from the window thread itself, so that the close cannot be handled
    // (and the window destroyed) before the second post is queued.
    const pw::WindowHandle window = thread.window();
    bool posted[2] = {false, false};
    int pushed = 0;
    ASSERT_TRUE(thread.run([&] {
        posted[0] = pw::PostMessage(window, 0x13FFC, 0, 1);
        // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a
        // negative number on error. The results are kept and checked back on the test's thread.
        pushed = SDL_PushEvent(&close);
        posted[1] = pw::PostMessage(window, 0x13FFD, 0, 2);
    }));
    EXPECT_TRUE(posted[0]);
    EXPECT_EQ(pushed, 1);
    EXPECT_TRUE(posted[1]);
    ASSERT_TRUE(thread.join());

    std::vector<uint32_t> order;
    for (const Received& one : thread.received()) {
        if (IsPrivate(one.message) || one.message == pw::kWmClose) order.push_back(one.message);
    }
    // The close posted the quit message, which still waits for what was queued.
    EXPECT_EQ(order, (std::vector<uint32_t>{0x13FFC, pw::kWmClose, 0x13FFD}));
    EXPECT_EQ(thread.exitCode(), 0);
}

// A window that is closing still takes posts until it is destroyed; a post to a
// destroyed window is refused, whichever thread posts it.
TEST(MessageLoop, PostsReachAClosingWindowAndAreRefusedOnceItIsGone) {
    SKIP_WITHOUT_DISPLAY();
    WindowThread thread;
    ASSERT_NE(thread.window(), nullptr);
    const pw::WindowHandle window = thread.window();
    bool whileClosing = false;
    ASSERT_TRUE(thread.run([&] {
        pw::PostQuitMessage(0);  // the close has been handled: the loop ends once the queue is empty
        whileClosing = pw::PostMessage(window, 0x13FFB, 0, 1);
    }));
    EXPECT_TRUE(whileClosing);
    ASSERT_TRUE(thread.join());
    // The post was made after the quit request and still reached the window procedure before the
    // loop ended.
    EXPECT_EQ(PrivateMessages(thread).size(), 1u);
    EXPECT_FALSE(pw::PostMessage(window, 0x13FFB, 0, 2));

    WindowThread destroyed;
    ASSERT_NE(destroyed.window(), nullptr);
    const pw::WindowHandle gone = destroyed.window();
    bool afterDestroy = true;
    ASSERT_TRUE(destroyed.run([&] {
        // Destroyed on its own thread, as the window belongs to it. The post on the next line is
        // refused there, and the one made later from the test's thread is refused too.
        pw::DestroyWindow(gone);
        afterDestroy = pw::PostMessage(gone, 0x13FFB, 0, 3);
    }));
    EXPECT_FALSE(afterDestroy);
    EXPECT_FALSE(pw::PostMessage(gone, 0x13FFB, 0, 4));
    EXPECT_TRUE(destroyed.join());
}

// The quit request is made first, with exit code 7, and two posts follow it. Both leave the queue
// before the loop ends, but the one without a window reaches no window procedure and so is not in
// the record.
TEST(MessageLoop, QuitMessageComesWhenTheQueueIsEmpty) {
    SKIP_WITHOUT_DISPLAY();
    WindowThread thread;
    ASSERT_NE(thread.window(), nullptr);
    const pw::WindowHandle window = thread.window();
    ASSERT_TRUE(thread.run([window] {
        pw::PostQuitMessage(7);
        pw::PostMessage(window, 0x13FFE, 1, 0);
        pw::PostMessage(nullptr, 0x13FFB, 2, 0);  // to the thread itself
    }));
    ASSERT_TRUE(thread.join());
    const std::vector<Received> after = PrivateMessages(thread);
    ASSERT_EQ(after.size(), 1u);  // the thread message has no window to go to
    EXPECT_EQ(after[0].message, 0x13FFEu);
    EXPECT_EQ(thread.exitCode(), 7);
}

// Generous bounds: the message must carry the tick count of its posting, not
// some other clock's.
bool TickedBetween(uint32_t time, uint32_t before, uint32_t after) {
    // Unsigned subtraction keeps this right when the tick count wraps: before = 0xFFFFFFF0, time =
    // 5 and after = 0x10 give 21 <= 32. A time earlier than before wraps to a huge number and
    // fails.
    return time - before <= after - before;
}

TEST(MessageLoop, MessagesCarryTheTickCountOfTheirPosting) {
    SKIP_WITHOUT_DISPLAY();
    WindowThread::Options hidden;
    hidden.show = false;
    WindowThread thread(hidden);
    ASSERT_NE(thread.window(), nullptr);
    const pw::WindowHandle window = thread.window();
    uint32_t before = 0, after = 0;
    pw::Message message{};
    bool peeked = false;
    ASSERT_TRUE(thread.run([&] {
        before = platform::os::GetTickCount();
        pw::PostMessage(window, 0x13FFB, 0, 0);
        // Takes and drops whatever stands ahead of the posted message. The loop also ends when the
        // queue runs empty, and peeked is then false, which the assertion after the run reports.
        while ((peeked = pw::PeekMessage(&message, true)) && message.message != 0x13FFB) {
        }
        after = platform::os::GetTickCount();
    }));
    ASSERT_TRUE(peeked);
    EXPECT_EQ(message.message, 0x13FFBu);
    EXPECT_TRUE(TickedBetween(message.time, before, after)) << before << " " << message.time << " " << after;
}

// Runs on a new thread so that the queue starts empty, whatever earlier tests left on the main
// thread. No window is made, so no display is needed.
TEST(MessageLoop, ThreadWithoutWindowsHasItsOwnQueue) {
    std::thread([] {
        pw::Message message{};
        EXPECT_FALSE(pw::PeekMessage(&message, true));
        const uint32_t before = platform::os::GetTickCount();
        ASSERT_TRUE(pw::PostMessage(nullptr, pw::kWmUser + 1, 10, 20));
        const uint32_t after = platform::os::GetTickCount();
        // Posted between the two user messages but delivered after both, because the quit message
        // waits until the queue is empty.
        pw::PostQuitMessage(3);
        ASSERT_TRUE(pw::PostMessage(nullptr, pw::kWmUser + 2, 0, 0));

        ASSERT_TRUE(pw::PeekMessage(&message, false));  // looks, leaves it
        EXPECT_EQ(message.message, pw::kWmUser + 1);
        ASSERT_TRUE(pw::GetMessage(&message));
        EXPECT_EQ(message.message, pw::kWmUser + 1);
        EXPECT_EQ(message.wParam, 10u);
        EXPECT_EQ(message.lParam, 20);
        EXPECT_EQ(message.window, nullptr);
        EXPECT_TRUE(TickedBetween(message.time, before, after));
        ASSERT_TRUE(pw::GetMessage(&message));
        EXPECT_EQ(message.message, pw::kWmUser + 2);
        // GetMessage returns false for the quit message and still fills in the record, with the
        // exit code in wParam.
        EXPECT_FALSE(pw::GetMessage(&message));
        EXPECT_EQ(message.message, pw::kWmQuit);
        EXPECT_EQ(message.wParam, 3u);
        // Taken once: the queue is empty again.
        EXPECT_FALSE(pw::PeekMessage(&message, true));
    }).join();
}

// With no window, dispatching does nothing and returns 0. TranslateMessage answers by the kind of
// message: true for a key down, false for a user message.
TEST(MessageLoop, DispatchAndTranslateOnNoWindow) {
    const pw::Message keyDown{nullptr, pw::kWmKeyDown, 'A', 1, 0};
    pw::Message user{nullptr, pw::kWmUser, 0, 0, 0};
    EXPECT_EQ(pw::DispatchMessage(&keyDown), 0);
    EXPECT_TRUE(pw::TranslateMessage(&keyDown));
    EXPECT_FALSE(pw::TranslateMessage(&user));
    // The address of a local variable serves as a handle that was never a window; the post must be
    // refused.
    EXPECT_FALSE(pw::PostMessage(reinterpret_cast<pw::WindowHandle>(&user), pw::kWmUser, 0, 0));
}

}  // namespace
