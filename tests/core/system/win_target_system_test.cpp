/*
 * Exercises the window system against a real display, a real file system and a captured message
 * box. The window tests create a window that runs on its own thread, drive it by posting messages,
 * and read the outcome from the system object, the globals and recording hooks. The folder tests
 * point the data folder at a scratch tree, call setUserFolder, and then compare its result, the
 * stored path and what exists on disk. The error-box tests swap in a handler that stores its
 * arguments in a global, so that global must be reset before a call and the earlier handler put
 * back afterwards.
 */
#include "core/system/win_target_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/text/utf.h"
#include "platform/os/handle.h"
#include "tests/fixtures/environment.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/wait.h"

namespace win = platform::window;
using Zant::Core::System::CWinTargetSystem;
using Zant::Core::System::MsgBufferSize;
using Zant::Core::System::MsgScreenMode;
using Zant::Core::System::PackSizeParam;

namespace {

using fixtures::ScopedEnv;
using fixtures::WaitUntil;

struct SeenMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// A hook that records what it sees and handles the messages it is told to.
struct RecordingHook {
    // Guards seen, which the window thread appends to in Call while the test thread reads it
    // through saw and snapshot.
    std::mutex lock;
    std::vector<SeenMessage> seen;
    // The one message this hook answers as handled. It is set before the hook is registered,
    // because Call reads it on the window thread.
    uint32_t handles = 0;
    intptr_t result = 0;

    // A plain function that can be registered as a callback; the context pointer given with it
    // leads back to the hook object. That object must outlive the messages sent to it.
    static CWinTargetSystem::EWinWmdCallbackReturn Call(void* context, win::WindowHandle, uint32_t message,
                                                        uintptr_t wParam, intptr_t lParam, intptr_t& result) {
        auto* self = static_cast<RecordingHook*>(context);
        std::lock_guard<std::mutex> guard(self->lock);
        // Recorded before the decision below, so a message this hook handles still shows up in
        // seen.
        self->seen.push_back({message, wParam, lParam});
        if (message != self->handles) return CWinTargetSystem::NotHandled;
        // Written just for a handled message; otherwise the caller's value stays as it was.
        result = self->result;
        return CWinTargetSystem::Handled;
    }
    bool saw(uint32_t message) {
        std::lock_guard<std::mutex> guard(lock);
        for (const SeenMessage& m : seen)
            if (m.message == message) return true;
        return false;
    }
    // Returns a copy, so the caller can walk it without the lock while the window thread goes on
    // appending.
    std::vector<SeenMessage> snapshot() {
        std::lock_guard<std::mutex> guard(lock);
        return seen;
    }
};

// Makes a fresh system for each window test and publishes it through g_WinTargetSystem. The quit
// flag is a global too, so it is cleared on both sides of a test; a flag left set would satisfy
// the next test's wait at once.
class WindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp with system still null, and googletest runs TearDown even
        // then, which is why TearDown tests the pointer first.
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
        g_QuitRequested.store(false);
        system = new CWinTargetSystem(win::GetModuleHandle());
        g_WinTargetSystem = system;
    }
    void TearDown() override {
        if (!system) return;
        // The delete below waits for the window thread, which ends with its window. A test that
        // has not closed its window needs this message, or the join would not return. Once the
        // quit flag is set the window is already going, so nothing is posted.
        if (system->hWnd && !g_QuitRequested.load()) win::PostMessage(system->hWnd, win::kWmDestroy, 0, 0);
        delete system;  // joins the window thread
        g_WinTargetSystem = nullptr;
        g_QuitRequested.store(false);
    }

    // Null until SetUp gets past the display check; deleted by TearDown.
    CWinTargetSystem* system = nullptr;
};

// Checks the state as soon as createWindow returns, with no wait: the handle, size, title and
// cursor must all be in place by then although another thread owns the window.
TEST_F(WindowSystemTest, CreatesTheWindowOnItsOwnThreadAndAppliesTheCursor) {
    system->createWindow(nullptr, 320, 240, "Window Test", 101, 102);
    ASSERT_NE(system->hWnd, nullptr);
    EXPECT_EQ(system->width, 320u);
    EXPECT_EQ(system->height, 240u);
    EXPECT_TRUE(system->windowTitle == "Window Test");
    // The aspect is height over width: 240 / 320 = 0.75.
    EXPECT_FLOAT_EQ(g_WindowAspect, 0.75f);
    EXPECT_NE(g_WindowCursor, nullptr);
    EXPECT_EQ(g_AppliedCursor, g_WindowCursor);
    EXPECT_EQ(system->windowRect.right - system->windowRect.left, 320);

    // Closing the window sets the quit flag and ends the window thread.
    win::PostMessage(system->hWnd, win::kWmClose, 0, 0);
    EXPECT_TRUE(WaitUntil([] { return g_QuitRequested.load(); }));
}

// The first hook is registered before the window exists and the second while its thread is already
// running, so both ways of registering are covered. Hooks are asked in the order they were added,
// and one that returns Handled ends the chain for that message.
TEST_F(WindowSystemTest, HooksSeePrivateMessagesInOrderAndCanKeepTheWindowOpen) {
    RecordingHook first;
    RecordingHook second;
    first.handles = win::kWmClose;
    first.result = 7;
    system->addMessageHook({&RecordingHook::Call, &first});
    system->createWindow(nullptr, 320, 180, "Hook Test", 0, 0);
    ASSERT_NE(system->hWnd, nullptr);
    system->addMessageHook({&RecordingHook::Call, &second});

    // Reaches the hooks as MsgBufferSize, with the last argument in wParam and the size packed
    // into lParam.
    system->requestBufferResize(640, 360, 1);
    win::PostMessage(system->hWnd, MsgScreenMode, 1, PackSizeParam(1920, 1080));
    win::PostMessage(system->hWnd, win::kWmClose, 0, 0);
    // Posted last on purpose: messages are taken in order, so once the second hook has seen this
    // one the three before it have been dealt with. Without that, the checks below that something
    // did not happen could pass merely by being early.
    win::PostMessage(system->hWnd, win::kWmSize, win::kSizeMinimized, 0);
    ASSERT_TRUE(WaitUntil([&] { return second.saw(win::kWmSize); }));

    // The first hook handled WM_CLOSE: the built-in handling did not run and
    // the second hook never saw it.
    EXPECT_FALSE(g_QuitRequested.load());
    EXPECT_FALSE(second.saw(win::kWmClose));
    // WM_SIZE updates the show state before any hook sees it.
    EXPECT_EQ(system->showState, 2);

    // The window also receives messages of its own, so just the two private ones are kept before
    // their count and order are compared.
    std::vector<SeenMessage> seen;
    for (const SeenMessage& m : first.snapshot())
        if (m.message == MsgBufferSize || m.message == MsgScreenMode) seen.push_back(m);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, static_cast<uint32_t>(MsgBufferSize));
    EXPECT_EQ(seen[0].wParam, 1u);
    // Width in the low 16 bits and height in the next 16: 640 + 360 * 65536 = 23593600.
    EXPECT_EQ(seen[0].lParam, 640 | (360 << 16));
    EXPECT_EQ(seen[1].message, static_cast<uint32_t>(MsgScreenMode));
    EXPECT_EQ(seen[1].lParam, PackSizeParam(1920, 1080));

    // The close was swallowed by the first hook, so the window is still open. Destroy is not the
    // message that hook handles, so the built-in handling runs and sets the quit flag.
    win::PostMessage(system->hWnd, win::kWmDestroy, 0, 0);
    EXPECT_TRUE(WaitUntil([] { return g_QuitRequested.load(); }));
}

// The packed value is a 32-bit quantity widened with its sign. A height of 0x8000 sets bit 31, so
// 0x10 and 0x8000 give 0x80000010, which is negative as int32_t and must stay negative in a 64-bit
// intptr_t.
TEST(PackSizeParam, SignExtendsTheHeightWord) {
    EXPECT_EQ(PackSizeParam(1280, 720), 1280 + (720 << 16));
    EXPECT_EQ(PackSizeParam(0x10, 0x8000), static_cast<intptr_t>(static_cast<int32_t>(0x80000010u)));
    EXPECT_LT(PackSizeParam(0x10, 0x8000), 0);
}

// For modes 1 to 5 the starting value differs from the expected one, so a call that wrote nothing
// would fail. Mode 9 leaves the conversion bits alone but still has the input method open, while
// mode 0 keeps the bits and closes it.
TEST_F(WindowSystemTest, ImeModesWriteTheirConversionModes) {
    system->createWindow(nullptr, 160, 90, "Ime Test", 0, 0);
    ASSERT_NE(system->hWnd, nullptr);
    struct Case {
        int mode;
        uint32_t before;
        uint32_t after;
        bool open;
    };
    const Case cases[] = {
        {1, 0x2, 0x9, true},   // full-width hiragana
        {2, 0x0, 0xB, true},   // full-width katakana
        {3, 0xB, 0x8, true},   // full-width alphanumeric
        {4, 0x8, 0x3, true},   // half-width katakana
        {5, 0xB, 0x0, true},   // half-width alphanumeric
        {9, 0x5, 0x5, true},   // unknown mode leaves it
        {0, 0x5, 0x5, false},  // closes
    };
    for (const Case& c : cases) {
        // Seeds the starting mode and releases the context again before SetImeMode runs, so the
        // test holds no context during the call. The result is then read through a newly fetched
        // one.
        win::InputContext* context = win::ImmGetContext(system->hWnd);
        win::ImmSetConversionStatus(context, c.before, 0);
        win::ImmReleaseContext(system->hWnd, context);

        Zant::Core::System::SetImeMode(system, system->hWnd, c.mode);

        context = win::ImmGetContext(system->hWnd);
        uint32_t conversion = 0, sentence = 0;
        win::ImmGetConversionStatus(context, &conversion, &sentence);
        EXPECT_EQ(conversion, c.after) << "mode " << c.mode;
        EXPECT_EQ(win::ImmGetOpenStatus(context), c.open) << "mode " << c.mode;
        win::ImmReleaseContext(system->hWnd, context);
    }
}

// Gives each test its own scratch tree and a system that never creates a window, so these tests
// need no display. Data folder variables are set in the tests themselves, after SetUp.
class UserFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The seed and the test name make up the path. A parameterised test has a slash in its
        // name, so its root lies one level deeper, which create_directories copes with.
        root = std::filesystem::temp_directory_path() /
               ("zant-userfolder-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The same seed and name lead to the same path in another run, and folders left from it
        // would spoil the checks on what was made.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        system = new CWinTargetSystem(win::GetModuleHandle());
    }
    void TearDown() override {
        delete system;
        std::filesystem::remove_all(root);
    }
    // Reads the path back as UTF-8 and copies it into a std::string, to be compared with
    // std::filesystem paths.
    std::string userFolder() const { return Zant::Core::System::GetUserFolderUtf8(*system).c_str(); }

    std::filesystem::path root;
    CWinTargetSystem* system = nullptr;
};

TEST_F(UserFolderTest, NestsCompanyTitleAndUserNumber) {
    ScopedEnv data("XDG_DATA_HOME", root.c_str());
    EXPECT_TRUE(system->setUserFolder("Brenhaldt, Inc", "Morvane 4 Veldrane+", 76561198));
    const std::filesystem::path expected = root / "Brenhaldt, Inc" / "Morvane 4 Veldrane+" / "76561198";
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    EXPECT_EQ(userFolder(), expected.string());
    EXPECT_TRUE(system->title == "Morvane 4 Veldrane+");

    // Again, with the folders already there: same result, no failure.
    EXPECT_TRUE(system->setUserFolder(nullptr, nullptr, 76561198));
    EXPECT_EQ(userFolder(), expected.string());
}

// On a fresh system null names select the defaults, a built-in company folder and "notitle". A
// user number of 0 adds no level, and the emptiness check proves that no folder such as "0" was
// made and that nothing was left behind in the title folder.
TEST_F(UserFolderTest, StopsAtTheTitleWithoutAUser) {
    ScopedEnv data("XDG_DATA_HOME", root.c_str());
    EXPECT_TRUE(system->setUserFolder(nullptr, nullptr, 0));
    const std::filesystem::path expected = root / "Brenhaldt, Inc" / "notitle";
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    EXPECT_EQ(userFolder(), expected.string());
    EXPECT_TRUE(std::filesystem::is_empty(expected));
}

TEST_F(UserFolderTest, MakesTheMissingLevelsAboveTheDataFolder) {
    // A fresh account has no data folder yet, nor the folders above it.
    const std::filesystem::path data = root / "home" / ".local" / "share";
    ScopedEnv xdg("XDG_DATA_HOME", data.c_str());
    EXPECT_TRUE(system->setUserFolder("Brenhaldt, Inc", "Morvane 4 Veldrane+", 0));
    const std::filesystem::path expected = data / "Brenhaldt, Inc" / "Morvane 4 Veldrane+";
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    EXPECT_EQ(userFolder(), expected.string());
    // Made private to the user, as the desktop's data folders are.
    EXPECT_EQ(std::filesystem::status(root / "home").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

// A data folder that cannot hold the user folder is reported, and the user
// folder is then the current folder (as without a data folder), never a path
// that does not exist.
struct UnusableDataCase {
    // Serves both as the suffix of the test name and as the printed parameter, so it must be
    // unique and hold just letters, digits or underscores.
    const char* name;
    // Puts the obstacle in place under the given data path, which does not exist yet when this is
    // called. A plain function pointer, so the lambdas assigned to it cannot capture.
    void (*prepare)(const std::filesystem::path& data);
};

// Found by googletest through argument-dependent lookup. Without it a failing case would be shown
// as the raw bytes of two pointers.
void PrintTo(const UnusableDataCase& c, std::ostream* out) { *out << c.name; }

class UnusableDataFolder : public UserFolderTest, public ::testing::WithParamInterface<UnusableDataCase> {};

// The user number 7 matters: one of the cases blocks exactly the level with that name.
TEST_P(UnusableDataFolder, IsReportedAndTheCurrentFolderUsed) {
    const std::filesystem::path data = root / "data";
    GetParam().prepare(data);
    ScopedEnv xdg("XDG_DATA_HOME", data.c_str());
    EXPECT_FALSE(system->setUserFolder("Brenhaldt, Inc", "Morvane 4 Veldrane+", 7));
    EXPECT_EQ(userFolder(), std::filesystem::current_path().string());
    std::error_code ignored;
    // Gives the owner full rights again so that TearDown can remove the tree. The error code
    // overload keeps a failure here from throwing out of the test.
    std::filesystem::permissions(data, std::filesystem::perms::owner_all, ignored);
}

// A regular file where a folder is needed stops folder creation whatever privileges the process
// has, so these cases need no check like OverridesPermissions.
void WriteFile(const std::filesystem::path& path) { std::ofstream(path) << "not a folder"; }

// One case for an obstacle at the data folder itself, one at the first level below it and one at
// the last, so failure is covered at the start, on the way and at the end of the path.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableDataFolder,
    ::testing::Values(UnusableDataCase{"DataFolderIsAFile", [](const std::filesystem::path& data) { WriteFile(data); }},
                      UnusableDataCase{"CompanyLevelIsAFile",
                                       [](const std::filesystem::path& data) {
                                           std::filesystem::create_directories(data);
                                           WriteFile(data / "Brenhaldt, Inc");
                                       }},
                      UnusableDataCase{"UserLevelIsAFile",
                                       [](const std::filesystem::path& data) {
                                           std::filesystem::create_directories(data / "Brenhaldt, Inc" /
                                                                               "Morvane 4 Veldrane+");
                                           WriteFile(data / "Brenhaldt, Inc" / "Morvane 4 Veldrane+" / "7");
                                       }}),
    [](const ::testing::TestParamInfo<UnusableDataCase>& info) { return std::string(info.param.name); });

// Whether this process can write into a folder that denies writing (it can
// when it runs with the privileges to override the permissions).
bool OverridesPermissions(const std::filesystem::path& scratch) {
    const std::filesystem::path probe = scratch / "probe";
    std::filesystem::create_directories(probe);
    std::filesystem::permissions(probe, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // The stream converts to true if the file could be opened for writing; the temporary closes it
    // at once.
    const bool wrote = static_cast<bool>(std::ofstream(probe / "file"));
    // Write permission has to come back first, or the file inside could not be deleted.
    std::filesystem::permissions(probe, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(probe);
    return wrote;
}

TEST_F(UserFolderTest, ReadOnlyDataFolderIsReported) {
    if (OverridesPermissions(root)) GTEST_SKIP() << "runs with privileges that override folder permissions";
    const std::filesystem::path data = root / "data";
    // Made down to the title level while it is still writable, so the two calls below differ just
    // in whether a further level is needed.
    std::filesystem::create_directories(data / "Brenhaldt, Inc" / "Morvane 4 Veldrane+");
    ScopedEnv xdg("XDG_DATA_HOME", data.c_str());
    using std::filesystem::perms;
    // The data folder is read-only: the user level cannot be made.
    std::filesystem::permissions(data / "Brenhaldt, Inc" / "Morvane 4 Veldrane+", perms::owner_read | perms::owner_exec);
    EXPECT_FALSE(system->setUserFolder("Brenhaldt, Inc", "Morvane 4 Veldrane+", 7));
    EXPECT_EQ(userFolder(), std::filesystem::current_path().string());
    // The folder exists but cannot be written.
    EXPECT_FALSE(system->setUserFolder("Brenhaldt, Inc", "Morvane 4 Veldrane+", 0));
    EXPECT_EQ(userFolder(), std::filesystem::current_path().string());
    std::filesystem::permissions(data / "Brenhaldt, Inc" / "Morvane 4 Veldrane+", perms::owner_all);
}

// Both variables are taken away because the XDG convention derives the data folder from HOME when
// XDG_DATA_HOME is not set.
TEST_F(UserFolderTest, FallsBackToTheCurrentFolderWithoutAnApplicationDataFolder) {
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    // Told as an unusable folder is: the files go elsewhere than the player's.
    EXPECT_FALSE(system->setUserFolder("Company", "Title", 5));
    EXPECT_EQ(userFolder(), std::filesystem::current_path().string());
}

// `base` followed by folders of 'a's, `length` characters in all.
std::filesystem::path PathOfLength(const std::filesystem::path& base, size_t length) {
    std::string path = base.string();
    while (path.size() < length) {
        const size_t room = length - path.size();  // a slash and at least one letter
        // A component of 200 uses 201 characters with its slash. With 202 left that would strand a
        // single character, room for a slash but no letter, so 202 is split into 101 and 101. With
        // 203 left, 200 letters leave 2, which become "/a"; with 201 or fewer, one component fills
        // the rest.
        const size_t take = room > 202 ? 200 : room == 202 ? 100 : room - 1;
        path += '/' + std::string(take, 'a');
    }
    return path;
}

// A user folder path that does not fit the 2,048 units of the user folder is
// refused before anything is made, never cut short into the folder above.
TEST_F(UserFolderTest, APathThatDoesNotFitIsRefusedWithNothingMade) {
    const std::string tail = "/Brenhaldt, Inc/Morvane 4 Veldrane+/7";
    for (const size_t length : {size_t{2047}, size_t{2048}, size_t{2100}}) {
        SCOPED_TRACE(length);
        // The tail is 37 characters, so the first case needs a data folder of 2010. The length
        // doubles as a folder name, which keeps the cases from finding each other's folders.
        const std::filesystem::path data = PathOfLength(root / std::to_string(length), length - tail.size());
        std::filesystem::create_directories(data);
        ScopedEnv xdg("XDG_DATA_HOME", data.c_str());
        const bool fits = length < 2048;
        EXPECT_EQ(system->setUserFolder("Brenhaldt, Inc", "Morvane 4 Veldrane+", 7), fits);
        // After a refusal the stored path is empty; neither a shortened path nor the current
        // folder takes its place.
        EXPECT_EQ(userFolder(), fits ? data.string() + tail : std::string());
        // Looks at the first level setUserFolder would make, so even a partly built path is
        // noticed.
        EXPECT_EQ(std::filesystem::exists(data / "Brenhaldt, Inc"), fits);
    }
}

// Without a data folder the current folder stands in, in at most 260 units
// with the terminator; a longer one is refused, not cut to its parent.
TEST_F(UserFolderTest, ACurrentFolderThatDoesNotFitIsRefused) {
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    for (const size_t length : {size_t{259}, size_t{260}, size_t{263}}) {
        SCOPED_TRACE(length);
        // A long temporary folder leaves no room below it for a folder that
        // fits (a longer one stands in for the ones refused).
        const std::filesystem::path base = root / std::to_string(length);
        // PathOfLength needs two characters beyond the base. The skip applies just to the length
        // that must fit, since a path that comes out longer than asked still shows a refusal.
        if (length < 260 && base.string().size() + 2 > length) {
            std::printf("a current folder of %zu characters cannot be made under %s\n", length, base.c_str());
            continue;
        }
        const std::filesystem::path folder = PathOfLength(base, length);
        std::filesystem::create_directories(folder);
        fixtures::CurrentFolder current(folder);
        EXPECT_FALSE(system->setUserFolder("Company", "Title", 0));
        EXPECT_EQ(userFolder(), length < 260 ? folder.string() : std::string());
    }
}

struct CapturedBox {
    std::string text, caption;
    uint32_t flags = 0;
    int calls = 0;
};
// A global because the handler is a bare function pointer with no context argument to carry a
// destination.
CapturedBox g_Captured;

// Stands in for the real box: it copies the strings, so they can be checked after the call, counts
// the call and answers OK so that the caller carries on.
int CaptureBox(win::WindowHandle, const char* text, const char* caption, uint32_t flags) {
    g_Captured.text = text;
    g_Captured.caption = caption;
    g_Captured.flags = flags;
    ++g_Captured.calls;
    return win::kIdOk;
}

// Runs a table of codes in two languages. A process code of 0 drops the "Process Code" line,
// lastError decides whether the "Error Code" line follows, and code 0 yields the general text.
TEST(ShowInitError, ComposesTheLocalisedTextWithCodes) {
    ScopedEnv box("ZANT_MESSAGEBOX", nullptr);
    // LC_ALL and LC_MESSAGES take precedence over LANG, so both must be out of the way for the
    // language of a case to count.
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    win::MessageBoxHandler previous = win::SetMessageBoxHandler(&CaptureBox);

    struct Case {
        const char* lang;
        uint32_t code;
        int process;
        bool lastError;
        const char* expected;
    };
    const Case cases[] = {
        {"en_US.UTF-8", 0x1000001, 301, false, "Failed to initialize the window.\nProcess Code:301"},
        {"en_US.UTF-8", 0x2000000, 100, true, "Failed to create the SDL2 input device.\nProcess Code:100\nError Code:0x5"},
        {"en_US.UTF-8", 0x1000004, 0, false,
         "The graphics driver cannot build the OpenGL 4.5 shaders this program needs, so this program cannot start up."},
        {"ja_JP.UTF-8", 0x1000002, 107, false, "OpenGL 4.5のデバイスの作成に失敗しました。\nProcess Code:107"},
        {"ja_JP.UTF-8", 0x1010001, 200, false,
         "指定の出力デバイスまたはOpenGL 4.5は、このシステムではサポートされていません。\nProcess Code:200"},
        {"en_US.UTF-8", 0x1010000, 0, false, "Failed to resize the window size."},
        {"ja_JP.UTF-8", 0x1000003, 501, true, "スワップチェインの生成に失敗しました。\nProcess Code:501\nError Code:0x5"},
        {"ja_JP.UTF-8", 0, 0, false, "ゲームの初期化に失敗しました。"},
    };
    for (const Case& c : cases) {
        ScopedEnv lang("LANG", c.lang);
        // Cleared for each case, so that the count of 1 and the texts belong to this call alone.
        g_Captured = {};
        // Gives the last error a known value, shown as 0x5 where a case asks for it. The cases
        // without lastError have it set too, which proves that it is left out of their text.
        platform::os::SetLastError(5);
        Zant::Core::System::ShowInitError(c.code, false, c.process, c.lastError);
        EXPECT_EQ(g_Captured.calls, 1);
        EXPECT_EQ(g_Captured.text, c.expected);
        EXPECT_EQ(g_Captured.caption, "Error");
        EXPECT_EQ(g_Captured.flags, win::kMbTopmost | win::kMbIconError);
    }
    win::SetMessageBoxHandler(previous);
}

// The call ends the process, so EXPECT_EXIT runs it in a child and matches the child's standard
// error; the variable sends the text there instead of to a box. A status of -1 keeps just its low
// 8 bits, which read as 255.
TEST(ShowInitError, ExitFlagEndsTheProcessWithStatusMinusOne) {
    ScopedEnv box("ZANT_MESSAGEBOX", "stderr");
    EXPECT_EXIT(Zant::Core::System::ShowInitError(0x1000002, true, 101, false), ::testing::ExitedWithCode(255),
                "Failed to create the OpenGL 4.5 device.");
}

}  // namespace

namespace {

// The player is told in a box when no user folder could be had at all; a
// fallback to the current folder is told on standard error only.
TEST_F(UserFolderTest, NoUserFolderAtAllIsShownToThePlayer) {
    ScopedEnv box("ZANT_MESSAGEBOX", nullptr);
    win::MessageBoxHandler previous = win::SetMessageBoxHandler(&CaptureBox);
    // The data folder alone is already past the 2,048 units. It is really created, so length is
    // the one reason for the refusal.
    const std::filesystem::path data = PathOfLength(root, 2100);
    std::filesystem::create_directories(data);
    {
        ScopedEnv xdg("XDG_DATA_HOME", data.c_str());
        g_Captured = {};
        EXPECT_FALSE(system->setUserFolder("Brenhaldt, Inc", "Morvane 4 Veldrane+", 0));
        // Reads the outcome that setUserFolder left in the system, so it has to come after that
        // call.
        Zant::Core::System::ReportUserFolderFallback(*system);
        EXPECT_EQ(g_Captured.calls, 1);
        EXPECT_NE(g_Captured.text.find("too long"), std::string::npos) << g_Captured.text;
        EXPECT_NE(g_Captured.text.find("not kept"), std::string::npos) << g_Captured.text;
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", nullptr);
        // Drops the box captured in the block above; the zero count below relies on it.
        g_Captured = {};
        EXPECT_FALSE(system->setUserFolder("Brenhaldt, Inc", "Morvane 4 Veldrane+", 0));
        Zant::Core::System::ReportUserFolderFallback(*system);
        EXPECT_EQ(g_Captured.calls, 0);
    }
    win::SetMessageBoxHandler(previous);
}

}  // namespace
