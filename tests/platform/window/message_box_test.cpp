#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "tests/fixtures/environment.h"

namespace {

namespace pw = platform::window;

using fixtures::ScopedEnv;

struct HandlerCall {
    std::string text;
    std::string caption;
    uint32_t flags;
};

int g_handlerCalls = 0;
std::vector<HandlerCall> g_calls;

int RecordingHandler(pw::WindowHandle, const char* text, const char* caption, uint32_t flags) {
    ++g_handlerCalls;
    g_calls.push_back(HandlerCall{text, caption, flags});
    return pw::kIdCancel;
}

class MessageBoxTest : public testing::Test {
protected:
    void SetUp() override {
        g_handlerCalls = 0;
        g_calls.clear();
    }
    void TearDown() override { pw::SetMessageBoxHandler(nullptr); }
};

TEST_F(MessageBoxTest, EnvironmentSwitchWinsOverTheHandler) {
    ScopedEnv toStderr("ZANT_MESSAGEBOX", "stderr");
    pw::SetMessageBoxHandler(&RecordingHandler);
    testing::internal::CaptureStderr();
    const int pressed = pw::MessageBox(nullptr, "Failed to initialize the window.", "Error",
                                       pw::kMbTopmost | pw::kMbIconError);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(pressed, pw::kIdOk);
    EXPECT_EQ(written, "Error: Failed to initialize the window.\n");
    EXPECT_EQ(g_handlerCalls, 0);
}

TEST_F(MessageBoxTest, InstalledHandlerShowsTheBox) {
    ScopedEnv noSwitch("ZANT_MESSAGEBOX", nullptr);
    EXPECT_EQ(pw::SetMessageBoxHandler(&RecordingHandler), nullptr);
    EXPECT_EQ(pw::MessageBox(nullptr, "Game is already running.", "Error", pw::kMbIconInformation), pw::kIdCancel);
    ASSERT_EQ(g_handlerCalls, 1);
    EXPECT_EQ(g_calls[0].text, "Game is already running.");
    EXPECT_EQ(g_calls[0].caption, "Error");
    EXPECT_EQ(g_calls[0].flags, pw::kMbIconInformation);
    // Setting null gives back the handler and restores the default.
    EXPECT_EQ(pw::SetMessageBoxHandler(nullptr), &RecordingHandler);
}

TEST_F(MessageBoxTest, WithoutDisplayOrHandlerTheTextGoesToStandardError) {
    ScopedEnv noSwitch("ZANT_MESSAGEBOX", nullptr);
    ScopedEnv noDisplay("DISPLAY", nullptr);
    ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    testing::internal::CaptureStderr();
    const int pressed = pw::MessageBox(nullptr, "text", nullptr, pw::kMbOk);
    EXPECT_EQ(pressed, pw::kIdOk);
    // A box without a caption is titled "Error", as on Windows.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: text\n");
}

}  // namespace
