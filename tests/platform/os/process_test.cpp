/*
 * Checks what the program asks of its surroundings: the user's language, the data folder, making
 * directories, and the lock that tells a second run that a first one is there. Tests that depend
 * on environment variables set them through ScopedEnvironment and point them at temporary folders
 * or fixed values. The lock tests take the lock in the test process, then let a child process ask
 * for the same name through ReportInstanceLock, whose exit code carries the answer back. A handle
 * alone does not mean the lock was won: the last error, read straight after the call, tells the
 * two apart.
 */
#include "platform/os/process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace os = platform::os;
namespace fs = std::filesystem;

namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    // Undone from the last change to the first, because a variable set several times has several
    // entries and only the first holds the value from before the test. AppDataFolderTest sets
    // XDG_DATA_HOME four times, for instance.
    ~ScopedEnvironment() {
        for (auto saved = mSaved.rbegin(); saved != mSaved.rend(); ++saved) {
            if (saved->present) {
                setenv(saved->name.c_str(), saved->value.c_str(), 1);
            } else {
                unsetenv(saved->name.c_str());
            }
        }
    }

    // A null value removes the variable.
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // The old value is copied before setenv or unsetenv runs, since either may invalidate the
        // pointer getenv returned.
        mSaved.push_back({name, old != nullptr, old != nullptr ? old : ""});
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }

private:
    // An unset variable and an empty one both leave value empty; present keeps them apart, so that
    // an unset one is removed again and not left behind as empty.
    struct Saved {
        std::string name;
        bool present;
        std::string value;
    };
    std::vector<Saved> mSaved;
};

// A fresh folder of the test's own, removed afterwards.
class ScopedFolder {
public:
    ScopedFolder() {
        std::random_device random;
        // The random numbers keep test processes that run at the same time out of each other's
        // folders.
        mPath = fs::temp_directory_path() / ("zant-os-test-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(mPath);
    }
    // Symbolic links inside are removed themselves and not followed, so what they point at outside
    // the folder stays.
    ~ScopedFolder() { fs::remove_all(mPath); }
    const fs::path& path() const { return mPath; }

private:
    fs::path mPath;
};

// A null pointer means the variable is unset and "" means it is set but empty; the table has cases
// for both.
struct LcidCase {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    uint32_t lcid;
};

// GoogleTest calls this to show the parameter in its messages. Null is replaced by a word because
// streaming a null char pointer is undefined.
void PrintTo(const LcidCase& c, std::ostream* out) {
    for (const char* value : {c.lcAll, c.lcMessages, c.lang}) *out << (value != nullptr ? value : "(unset)") << " ";
}

class LcidTest : public testing::TestWithParam<LcidCase> {};

TEST_P(LcidTest, ComesFromTheFirstLocaleVariableSet) {
    const LcidCase& c = GetParam();
    ScopedEnvironment environment;
    // All three variables are set in each case, null ones included, so the locale of the machine
    // running the test cannot decide the result.
    environment.set("LC_ALL", c.lcAll);
    environment.set("LC_MESSAGES", c.lcMessages);
    environment.set("LANG", c.lang);
    EXPECT_EQ(os::GetUserDefaultLCID(), c.lcid);
}

// An empty variable passes the choice on to the next one, but "C" in LC_ALL ends the search: the
// last case gives 1033 although both other variables say Japanese. The territory matters for
// Chinese, where TW and HK give 1028 and CN and SG give 2052, but not for French, where CA still
// gives 1036.
INSTANTIATE_TEST_SUITE_P(
    Locales, LcidTest,
    testing::Values(LcidCase{nullptr, nullptr, "ja_JP.UTF-8", 1041},
                    LcidCase{nullptr, nullptr, "ja", 1041},
                    LcidCase{nullptr, nullptr, "ko_KR.UTF-8", 1042},
                    LcidCase{nullptr, nullptr, "zh_TW.UTF-8", 1028},
                    LcidCase{nullptr, nullptr, "zh_HK", 1028},
                    LcidCase{nullptr, nullptr, "zh_CN.GB18030", 2052},
                    LcidCase{nullptr, nullptr, "zh_SG.UTF-8", 2052},
                    LcidCase{nullptr, nullptr, "fr_CA.UTF-8", 1036},
                    LcidCase{nullptr, nullptr, "fr@euro", 1036},
                    LcidCase{nullptr, nullptr, "en_GB.UTF-8", 1033},
                    LcidCase{nullptr, nullptr, "C.UTF-8", 1033},
                    LcidCase{nullptr, nullptr, "kok_IN", 1033},  // Konkani, not Korean
                    LcidCase{nullptr, nullptr, nullptr, 1033},
                    LcidCase{nullptr, "ko_KR.UTF-8", "ja_JP.UTF-8", 1042},
                    LcidCase{"", "", "ja_JP.UTF-8", 1041},
                    LcidCase{"fr_FR.UTF-8", "ko_KR.UTF-8", "ja_JP.UTF-8", 1036},
                    LcidCase{"C", "ja_JP.UTF-8", "ja_JP.UTF-8", 1033}),
    [](const testing::TestParamInfo<LcidCase>& info) {
        // LC_ALL, LC_MESSAGES and LANG, each "unset", "empty" or its value.
        std::string name;
        for (const char* value : {info.param.lcAll, info.param.lcMessages, info.param.lang}) {
            if (!name.empty()) name += '_';
            name += value == nullptr ? "unset" : *value == '\0' ? "empty" : value;
        }
        // GoogleTest allows only letters, digits and underscores in these names, so the
        // zh_TW.UTF-8 case becomes unset_unset_zh_TW_UTF_8. The cast matters because isalnum is
        // undefined for negative char values.
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

TEST(AppDataFolderTest, PrefersAnAbsoluteXdgDataHome) {
    ScopedFolder folder;
    const fs::path data = folder.path() / "data";
    ScopedEnvironment environment;
    environment.set("HOME", "/home/player");

    environment.set("XDG_DATA_HOME", data.c_str());
    EXPECT_EQ(std::string(os::GetAppDataFolder()), data.string());
    EXPECT_FALSE(fs::exists(data));  // named, not made

    // The cast gives the null the same type as the strings; with a bare nullptr the list would
    // have no single element type and would not compile.
    for (const char* ignored : {"relative/data", "", static_cast<const char*>(nullptr)}) {
        environment.set("XDG_DATA_HOME", ignored);
        EXPECT_EQ(std::string(os::GetAppDataFolder()), "/home/player/.local/share");
    }
    // XDG_DATA_HOME is still unset from the last round of the loop, so with HOME gone too there is
    // nothing to build a path from, and the result is an empty string.
    environment.set("HOME", nullptr);
    EXPECT_EQ(std::string(os::GetAppDataFolder()), "");
}

TEST(DirectoryTest, CreatesOneLevelAndTellsWhyItCannot) {
    ScopedFolder folder;
    const fs::path saves = folder.path() / "Saves";
    EXPECT_TRUE(os::CreateDirectory(saves.string()));
    EXPECT_TRUE(fs::is_directory(saves));

    EXPECT_FALSE(os::CreateDirectory(saves.string()));
    EXPECT_EQ(os::GetLastError(), os::kErrorAlreadyExists);

    // The parent "missing" does not exist, so this would take two levels. It must fail without
    // making the first, and with another error than a folder that is already there.
    EXPECT_FALSE(os::CreateDirectory((folder.path() / "missing" / "deeper").string()));
    EXPECT_EQ(os::GetLastError(), os::kErrorPathNotFound);
}

TEST(DirectoryTest, CurrentDirectory) {
    EXPECT_EQ(std::string(os::GetCurrentDirectory()), fs::current_path().string());
}

// What another process sees when it asks for the instance lock: its exit code.
enum InstanceOutcome { kNoHandle = 1, kHeldElsewhere = 2, kFree = 3 };

// Meant for the child process of EXPECT_EXIT. The last error is read before anything else can
// change it, since the loser of the lock gets a handle too. _Exit skips the exit handlers and
// static destructors, and the system drops the child's handle as the process ends.
[[noreturn]] void ReportInstanceLock(const char* name) {
    os::Handle lock = os::CreateInstanceMutex(name);
    if (lock == nullptr) std::_Exit(kNoHandle);
    std::_Exit(os::GetLastError() == os::kErrorAlreadyExists ? kHeldElsewhere : kFree);
}

class InstanceMutexTest : public testing::Test {
protected:
    void SetUp() override {
        // The lock goes to this test's folder, and the other two variables are cleared so that
        // values from the outer environment cannot send it elsewhere.
        mEnvironment.set("XDG_RUNTIME_DIR", mFolder.path().c_str());
        mEnvironment.set("TMPDIR", nullptr);
        mEnvironment.set("ZANT_INSTANCE_LOCK_DIR", nullptr);
    }
    std::vector<fs::path> folderEntries() const {
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(mFolder.path())) entries.push_back(entry.path());
        return entries;
    }

    // Members are destroyed in reverse order: the environment is put back first, and only then is
    // the folder it pointed to removed.
    ScopedFolder mFolder;
    ScopedEnvironment mEnvironment;
};

TEST_F(InstanceMutexTest, OtherProcessesSeeTheLockUntilItIsClosed) {
    os::Handle lock = os::CreateInstanceMutex("Morvane4 Veldrane+");
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(os::GetLastError(), os::kErrorSuccess);

    EXPECT_EXIT(ReportInstanceLock("Morvane4 Veldrane+"), testing::ExitedWithCode(kHeldElsewhere), "");
    EXPECT_EXIT(ReportInstanceLock("Another Game"), testing::ExitedWithCode(kFree), "");

    // Asking again within one process must be told apart from winning as well. A lock owned by the
    // process as a whole, such as a POSIX record lock, would not do: the second request would
    // succeed, and closing its file would drop the first lock.
    os::Handle again = os::CreateInstanceMutex("Morvane4 Veldrane+");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(os::GetLastError(), os::kErrorAlreadyExists);
    EXPECT_TRUE(os::CloseHandle(again));  // closing the loser's handle keeps the lock

    EXPECT_EXIT(ReportInstanceLock("Morvane4 Veldrane+"), testing::ExitedWithCode(kHeldElsewhere), "");
    EXPECT_TRUE(os::CloseHandle(lock));
    EXPECT_EXIT(ReportInstanceLock("Morvane4 Veldrane+"), testing::ExitedWithCode(kFree), "");
}

TEST_F(InstanceMutexTest, NameCannotLeaveTheLockFolder) {
    os::Handle lock = os::CreateInstanceMutex("../../escape/to\\elsewhere");
    ASSERT_NE(lock, nullptr);
    const std::vector<fs::path> entries = folderEntries();
    // Both kinds of slash and the dots in the name must end up within one plain file name,
    // directly in the lock folder.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(entries[0]));
    EXPECT_NE(entries[0].filename().string()[0], '.');
    EXPECT_FALSE(fs::exists(mFolder.path().parent_path() / "escape"));
    os::CloseHandle(lock);

    EXPECT_EQ(os::CreateInstanceMutex(""), nullptr);
    EXPECT_EQ(os::CreateInstanceMutex(nullptr), nullptr);
}

TEST_F(InstanceMutexTest, SymbolicLinkInPlaceOfTheLockFileIsNotFollowed) {
    // Taking and closing the lock once shows which file it uses, so the test need not know the
    // name. This counts on the file staying in the folder after the close.
    os::Handle probe = os::CreateInstanceMutex("Linked");
    ASSERT_NE(probe, nullptr);
    os::CloseHandle(probe);
    const fs::path lockFile = folderEntries().at(0);
    fs::remove(lockFile);
    const fs::path target = mFolder.path() / "target";
    // The target does not exist, so a lock file opened for creation through the link would make
    // it; the check at the end looks for that.
    fs::create_symlink(target, lockFile);

    EXPECT_EQ(os::CreateInstanceMutex("Linked"), nullptr);
    EXPECT_FALSE(fs::exists(target));
}

// The runtime folder cannot hold the lock: it goes to a folder of the user's
// own under the temp folder, where another process of the user finds it.
struct UnusableRuntimeCase {
    const char* name;
    // Makes the runtime folder's value from the test's folder; false when this
    // process cannot set the case up.
    bool (*prepare)(const fs::path& folder, std::string* runtime);
};

void PrintTo(const UnusableRuntimeCase& c, std::ostream* out) { *out << c.name; }

// The fixture derives from testing::Test and not from TestWithParam, so the parameter comes in
// through WithParamInterface.
class UnusableRuntimeFolder : public InstanceMutexTest, public testing::WithParamInterface<UnusableRuntimeCase> {};

// Each entry writes the value for XDG_RUNTIME_DIR into runtime; an empty string stands for an
// unset variable. The short entries use the comma operator to assign and return true in one
// expression.
const UnusableRuntimeCase kUnusableRuntimeCases[] = {
    {"Unset", [](const fs::path&, std::string* runtime) { return runtime->clear(), true; }},
    {"Relative", [](const fs::path&, std::string* runtime) { return *runtime = "relative/run", true; }},
    {"Missing", [](const fs::path& folder, std::string* runtime) { return *runtime = folder / "missing", true; }},
    {"AFile",
     [](const fs::path& folder, std::string* runtime) {
         *runtime = folder / "file";
         // The temporary stream is closed at the end of this statement, so the file is complete
         // before the lock is tried.
         std::ofstream(*runtime) << "x";
         return true;
     }},
    {"OpenToOthers",
     [](const fs::path& folder, std::string* runtime) {
         *runtime = folder / "shared";
         fs::create_directory(*runtime);
         fs::permissions(*runtime, fs::perms::all);
         return true;
     }},
    {"AnotherUsers",
     [](const fs::path& folder, std::string* runtime) {
         *runtime = folder / "theirs";
         fs::create_directory(*runtime);
         // Giving a folder to another user normally takes privileges, so in an ordinary run chown
         // fails and the case is skipped.
         return chown(runtime->c_str(), geteuid() + 1, getegid()) == 0;
     }},
    {"ReadOnly",
     [](const fs::path& folder, std::string* runtime) {
         *runtime = folder / "read-only";
         fs::create_directory(*runtime);
         fs::permissions(*runtime, fs::perms::owner_read | fs::perms::owner_exec);
         return access(runtime->c_str(), W_OK) != 0;  // privileged processes write anyway
     }},
};

TEST_P(UnusableRuntimeFolder, LockGoesToAPrivateTempFolder) {
    std::string runtime;
    if (!GetParam().prepare(mFolder.path(), &runtime)) GTEST_SKIP() << "cannot be set up by this process";
    ScopedFolder temp;
    mEnvironment.set("XDG_RUNTIME_DIR", runtime.empty() ? nullptr : runtime.c_str());
    mEnvironment.set("TMPDIR", temp.path().c_str());

    os::Handle lock = os::CreateInstanceMutex("Fallback");
    ASSERT_NE(lock, nullptr) << os::GetLastError();
    EXPECT_EQ(os::GetLastError(), os::kErrorSuccess);
    // The fallback folder is named after the effective user id, so user 1000 gets zant-1000 under
    // TMPDIR.
    const fs::path own = temp.path() / ("zant-" + std::to_string(geteuid()));
    // symlink_status looks at the entry itself and not at what a link points to. The folder must
    // be open to its owner alone, mode 0700.
    EXPECT_EQ(fs::symlink_status(own).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_regular_file(own / "Fallback.lock"));
    EXPECT_EXIT(ReportInstanceLock("Fallback"), testing::ExitedWithCode(kHeldElsewhere), "");
    os::CloseHandle(lock);
    EXPECT_EXIT(ReportInstanceLock("Fallback"), testing::ExitedWithCode(kFree), "");
    // Gives the owner full access again before the folders are cleaned up. The check is needed
    // because runtime may be empty or name nothing, as in Unset and Missing, and permissions
    // throws on a path that does not exist.
    if (fs::exists(runtime)) fs::permissions(runtime, fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableRuntimeFolder, testing::ValuesIn(kUnusableRuntimeCases),
                         [](const testing::TestParamInfo<UnusableRuntimeCase>& info) {
                             return std::string(info.param.name);
                         });

// Neither folder can hold the lock: that is a failure, never a lock held.
TEST_F(InstanceMutexTest, LockThatCannotBeHadIsAFailure) {
    ScopedFolder temp;
    mEnvironment.set("XDG_RUNTIME_DIR", nullptr);
    mEnvironment.set("TMPDIR", temp.path().c_str());
    const fs::path own = temp.path() / ("zant-" + std::to_string(geteuid()));
    // Each round puts something unusable at the one fallback path left. Clearing it first removes
    // the link of an earlier round but not mFolder, which the link points to.
    for (const char* squatter : {"file", "link", "open folder"}) {
        fs::remove_all(own);
        if (std::string(squatter) == "file") std::ofstream(own) << "x";
        if (std::string(squatter) == "link") fs::create_directory_symlink(mFolder.path(), own);
        if (std::string(squatter) == "open folder") {
            fs::create_directory(own);
            fs::permissions(own, fs::perms::all);
        }
        // Clears the error left by earlier calls, so that the checks below see only what this
        // attempt reports.
        os::SetLastError(os::kErrorSuccess);
        EXPECT_EQ(os::CreateInstanceMutex("Nowhere"), nullptr) << squatter;
        EXPECT_NE(os::GetLastError(), os::kErrorSuccess) << squatter;
        // Callers read this code as another run holding the lock, so a lock that could not be made
        // must not report it.
        EXPECT_NE(os::GetLastError(), os::kErrorAlreadyExists) << squatter;
        EXPECT_EXIT(ReportInstanceLock("Nowhere"), testing::ExitedWithCode(kNoHandle), "") << squatter;
    }
    EXPECT_TRUE(folderEntries().empty());  // nothing made through the link
}

// A run that names a lock folder of its own keeps its lock there alone: it
// neither meets the lock of a run in the shared places or in another run's
// folder, nor leaves one where they look.
TEST_F(InstanceMutexTest, RunsWithFoldersOfTheirOwnNeverMeet) {
    ScopedFolder runs;
    const fs::path mine = runs.path() / "mine";  // made by the lock
    const fs::path theirs = runs.path() / "theirs";
    mEnvironment.set("ZANT_INSTANCE_LOCK_DIR", mine.c_str());
    os::Handle lock = os::CreateInstanceMutex("Morvane4 Veldrane+");
    ASSERT_NE(lock, nullptr) << os::GetLastError();
    EXPECT_EQ(os::GetLastError(), os::kErrorSuccess);
    EXPECT_EQ(fs::status(mine).permissions() & fs::perms::all, fs::perms::owner_all);
    // The space and the plus sign each become an underscore in the file name.
    EXPECT_TRUE(fs::is_regular_file(mine / "Morvane4_Veldrane_.lock"));
    EXPECT_TRUE(folderEntries().empty()) << "the runtime folder got a lock";
    EXPECT_EXIT(ReportInstanceLock("Morvane4 Veldrane+"), testing::ExitedWithCode(kHeldElsewhere), "");

    mEnvironment.set("ZANT_INSTANCE_LOCK_DIR", theirs.c_str());
    // The first lock is still open here, so a free answer shows that the child looked in the other
    // folder only. The same holds for the empty value below, which leads to the runtime folder;
    // closing the lock any earlier would make both checks pass for nothing.
    EXPECT_EXIT(ReportInstanceLock("Morvane4 Veldrane+"), testing::ExitedWithCode(kFree), "");
    mEnvironment.set("ZANT_INSTANCE_LOCK_DIR", "");  // empty is unset: the player's places
    EXPECT_EXIT(ReportInstanceLock("Morvane4 Veldrane+"), testing::ExitedWithCode(kFree), "");
    os::CloseHandle(lock);
}

// A lock folder named for the run that cannot hold the lock is a failure,
// never a lock taken in the shared places instead.
TEST_F(InstanceMutexTest, OwnLockFolderThatCannotHoldTheLockIsAFailure) {
    ScopedFolder runs;
    const fs::path file = runs.path() / "file";
    std::ofstream(file) << "x";
    const fs::path open = runs.path() / "open";
    fs::create_directory(open);
    fs::permissions(open, fs::perms::all);
    const fs::path link = runs.path() / "link";
    // The link leads to the folder open to others, so the final check that this folder is empty
    // covers the attempt through the link as well as the direct one.
    fs::create_directory_symlink(open, link);
    // The last case lacks two levels. A single missing folder is made by the lock, as in the test
    // before, but a missing parent is a failure.
    const std::string cases[] = {"relative/run", file.string(), open.string(), link.string(),
                                 (runs.path() / "missing" / "deeper").string()};
    for (const std::string& folder : cases) {
        mEnvironment.set("ZANT_INSTANCE_LOCK_DIR", folder.c_str());
        os::SetLastError(os::kErrorSuccess);
        EXPECT_EQ(os::CreateInstanceMutex("Elsewhere"), nullptr) << folder;
        EXPECT_NE(os::GetLastError(), os::kErrorSuccess) << folder;
        EXPECT_NE(os::GetLastError(), os::kErrorAlreadyExists) << folder;
    }
    EXPECT_TRUE(folderEntries().empty()) << "the lock fell back to the runtime folder";
    EXPECT_TRUE(fs::is_empty(open));
}

TEST_F(InstanceMutexTest, HandleCannotBeWaitedOn) {
    os::Handle lock = os::CreateInstanceMutex("Waited");
    ASSERT_NE(lock, nullptr);
    // The lock shares the handle type with waitable objects without being one. The wait must be
    // refused, not time out or succeed, even though the lock is held by this process.
    EXPECT_EQ(os::WaitForSingleObject(lock, 0), os::kWaitFailed);
    os::CloseHandle(lock);
}

}  // namespace
