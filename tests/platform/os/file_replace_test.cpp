#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/debug_output.h"
#include "platform/os/file.h"
#include "platform/os/handle.h"
#include "tests/fixtures/file_fixtures.h"

namespace os = platform::os;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

TEST(WriteFileReplacing, ReplacesTheWholeFileAndLeavesNothingBeside) {
    fixtures::TempFolder folder;
    const std::string path = folder.file("settings.bin");
    fixtures::WriteFileBytes(path, fixtures::PatternBytes(5000));

    const std::vector<uint8_t> shorter = fixtures::PatternBytes(12, 7);
    ASSERT_TRUE(os::WriteFileReplacing(path.c_str(), shorter.data(), shorter.size()));
    EXPECT_EQ(fixtures::ReadFileBytes(path), shorter);
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"settings.bin"});

    // A new file, and an empty one.
    const std::string fresh = folder.file("fresh.bin");
    ASSERT_TRUE(os::WriteFileReplacing(fresh.c_str(), nullptr, 0));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_EQ(fs::file_size(fresh), 0u);
}

TEST(WriteFileReplacing, AWriteThatRunsOutOfRoomKeepsThePreviousFile) {
    fixtures::TempFolder folder;
    const std::string path = folder.file("settings.bin");
    const std::vector<uint8_t> old = fixtures::PatternBytes(64);
    fixtures::WriteFileBytes(path, old);

    // A file-size limit stands for a full disk: the write stops part-way.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*previousHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::vector<uint8_t> replacement = fixtures::PatternBytes(5000, 3);
    const bool written = os::WriteFileReplacing(path.c_str(), replacement.data(), replacement.size());
    const uint32_t error = os::GetLastError();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(error, os::kErrorFileTooLarge);
    EXPECT_EQ(fixtures::ReadFileBytes(path), old);
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"settings.bin"});

    // A path into a missing folder fails too.
    EXPECT_FALSE(os::WriteFileReplacing(folder.file("missing/x.bin").c_str(), old.data(), old.size()));
}

// Temporaries that killed writes left beside a file go when the file is next
// written: those of processes that have ended, and this process's own that no
// write holds (a process of the same number before it). A live process's
// temporary, another file's and names of another form stay.
TEST(WriteFileReplacing, RemovesTheTemporariesKilledWritesLeftBeside) {
    fixtures::TempFolder folder;
    const std::string path = folder.file("config.ini");
    // No process has a number this large (the kernel's limit is far below).
    const std::string ended = "2147483000";
    const std::string self = std::to_string(getpid());
    struct Case {
        std::string name;
        bool stays;
    };
    const Case cases[] = {
        {"config.ini.~" + ended + "-0.tmp", false},
        {"config.ini.~" + self + "-999999.tmp", false},
        {"config.ini.~1-4.tmp", true},  // the first process never ends
        {"keysettings.bin.~" + ended + "-0.tmp", true},
        {"config.ini.~" + ended + ".tmp", true},
        {"config.ini.~" + ended + "-x.tmp", true},
        {"config.ini.old", true},
    };
    for (const Case& c : cases) fixtures::WriteFileBytes(folder.file(c.name), fixtures::PatternBytes(10));

    const std::vector<uint8_t> contents = fixtures::PatternBytes(30, 5);
    ASSERT_TRUE(os::WriteFileReplacing(path.c_str(), contents.data(), contents.size()));
    EXPECT_EQ(fixtures::ReadFileBytes(path), contents);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(folder.file(c.name)), c.stays) << c.name;
    EXPECT_EQ(FolderNames(folder.path()).size(), 6u);
}

std::string g_caught;
void Catch(const char* text) { g_caught += text; }

TEST(DebugOutput, GoesToTheHandlerWhileOneIsSet) {
    g_caught.clear();
    EXPECT_EQ(os::SetDebugOutputHandler(&Catch), nullptr);
    os::OutputDebugString("Stored stats\n");
    os::OutputDebugString(nullptr);
    EXPECT_EQ(os::SetDebugOutputHandler(nullptr), &Catch);
    EXPECT_EQ(g_caught, "Stored stats\n");
}

}  // namespace
