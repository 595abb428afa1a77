/*
 * Exercises the file services on real files in temporary folders: transfers, opening rules and
 * their errors, path lookup, stamps and listing. Results are often checked with the standard
 * library or the fixtures, so that the service does not only confirm itself. Errors are read with
 * GetLastError straight after the call that caused them, before another call can change them. The
 * tests of content beside the program start a separate tool, because that lookup depends on where
 * the running program stands and not on anything a test could pass in.
 */
#include "platform/os/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "platform/os/handle.h"
#include "tests/fixtures/file_fixtures.h"

namespace os = platform::os;
namespace fs = std::filesystem;

namespace {

class FileTest : public testing::Test {
protected:
    fixtures::TempFolder folder;
};

TEST_F(FileTest, WriteThenReadBackSequentiallyAndAtOffsets) {
    const std::string path = folder.file("data.bin");
    const std::vector<uint8_t> bytes = fixtures::PatternBytes(10000);

    os::File* file = os::OpenFile(path.c_str(), os::FileAccess::kReadWrite, os::FileDisposition::kCreateAlways);
    ASSERT_NE(file, nullptr);
    size_t moved = 0;
    ASSERT_TRUE(os::WriteFile(file, bytes.data(), bytes.size(), &moved));
    EXPECT_EQ(moved, bytes.size());
    uint64_t size = 0;
    ASSERT_TRUE(os::GetFileSize(file, &size));
    EXPECT_EQ(size, bytes.size());

    uint64_t position = 0;
    ASSERT_TRUE(os::SeekFile(file, 100, os::SeekOrigin::kBegin, &position));
    EXPECT_EQ(position, 100u);
    std::vector<uint8_t> part(50);
    ASSERT_TRUE(os::ReadFile(file, part.data(), part.size(), &moved));
    EXPECT_TRUE(std::equal(part.begin(), part.end(), bytes.begin() + 100));

    // Positional reads leave the position where the sequential read left it.
    ASSERT_TRUE(os::ReadFileAt(file, 9000, part.data(), part.size(), &moved));
    EXPECT_TRUE(std::equal(part.begin(), part.end(), bytes.begin() + 9000));
    ASSERT_TRUE(os::SeekFile(file, 0, os::SeekOrigin::kCurrent, &position));
    // A seek by zero from the current position reports it without moving: 100 from the seek plus
    // the 50 bytes read.
    EXPECT_EQ(position, 150u);

    ASSERT_TRUE(os::SeekFile(file, -10, os::SeekOrigin::kEnd, &position));
    EXPECT_EQ(position, bytes.size() - 10);
    EXPECT_FALSE(os::SeekFile(file, -1, os::SeekOrigin::kBegin, &position));

    const uint8_t patch[4] = {1, 2, 3, 4};
    ASSERT_TRUE(os::WriteFileAt(file, 20, patch, sizeof patch, &moved));
    ASSERT_TRUE(os::FlushFile(file));
    ASSERT_TRUE(os::CloseFile(file));

    // The whole file is compared, so a patch at the wrong place shows as well as one that is
    // missing.
    std::vector<uint8_t> expected = bytes;
    std::copy(std::begin(patch), std::end(patch), expected.begin() + 20);
    EXPECT_EQ(fixtures::ReadFileBytes(path), expected);
}

TEST_F(FileTest, ReadingPastTheEndIsAShortSuccessfulTransfer) {
    const std::string path = folder.file("short.bin");
    fixtures::WriteFileBytes(path, fixtures::PatternBytes(100));
    os::File* file = os::OpenFile(path.c_str(), os::FileAccess::kRead, os::FileDisposition::kOpenExisting);
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> buffer(200);
    // A starting value that no transfer here could produce, so a call that does not set the count
    // is noticed.
    size_t moved = 12345;
    // Only 100 - 60 = 40 bytes are left, so the count and not the return value tells a short read.
    // From offset 500 the read still succeeds, with a count of 0.
    EXPECT_TRUE(os::ReadFileAt(file, 60, buffer.data(), buffer.size(), &moved));
    EXPECT_EQ(moved, 40u);
    EXPECT_TRUE(os::ReadFileAt(file, 500, buffer.data(), buffer.size(), &moved));
    EXPECT_EQ(moved, 0u);
    // A file opened for reading refuses writes.
    EXPECT_FALSE(os::WriteFileAt(file, 0, buffer.data(), 10, &moved));
    EXPECT_EQ(moved, 0u);
    EXPECT_TRUE(os::CloseFile(file));
}

TEST_F(FileTest, DispositionsAndTheirErrors) {
    const std::string path = folder.file("d.bin");
    struct Case {
        os::FileDisposition disposition;
        bool exists;
        bool opens;
        uint32_t error;
    };
    const Case cases[] = {
        {os::FileDisposition::kOpenExisting, false, false, os::kErrorFileNotFound},
        {os::FileDisposition::kOpenExisting, true, true, os::kErrorSuccess},
        {os::FileDisposition::kCreateNew, true, false, os::kErrorFileExists},
        {os::FileDisposition::kCreateNew, false, true, os::kErrorSuccess},
        {os::FileDisposition::kTruncateExisting, false, false, os::kErrorFileNotFound},
        {os::FileDisposition::kOpenAlways, false, true, os::kErrorSuccess},
        {os::FileDisposition::kCreateAlways, true, true, os::kErrorSuccess},
    };
    for (const Case& c : cases) {
        // Each case sets up its own starting state, since the file that the case before it created
        // or wrote would otherwise still be there.
        fs::remove(path);
        if (c.exists) fixtures::WriteFileBytes(path, {1, 2, 3});
        os::File* file = os::OpenFile(path.c_str(), os::FileAccess::kReadWrite, c.disposition);
        EXPECT_EQ(file != nullptr, c.opens) << static_cast<int>(c.disposition);
        // The error is read before the file is closed. A successful open must report kErrorSuccess
        // even when the case before it failed, so an old error may not linger.
        EXPECT_EQ(os::GetLastError(), c.error) << static_cast<int>(c.disposition);
        if (file) os::CloseFile(file);
    }
    // Truncating dispositions empty the file; the others keep it.
    fixtures::WriteFileBytes(path, {1, 2, 3});
    os::CloseFile(os::OpenFile(path.c_str(), os::FileAccess::kWrite, os::FileDisposition::kTruncateExisting));
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(FileTest, MissingFolderIsAMissingPathAndFoldersAreNotFiles) {
    const std::string missing = folder.file("no-folder/x.bin");
    EXPECT_EQ(os::OpenFile(missing.c_str(), os::FileAccess::kRead, os::FileDisposition::kOpenExisting), nullptr);
    EXPECT_EQ(os::GetLastError(), os::kErrorPathNotFound);
    // Creating a file does not create its folder: kCreateAlways fails on the missing parent just
    // as opening does.
    EXPECT_EQ(os::OpenFile(missing.c_str(), os::FileAccess::kWrite, os::FileDisposition::kCreateAlways), nullptr);
    EXPECT_EQ(os::GetLastError(), os::kErrorPathNotFound);

    fs::create_directory(folder.path() / "sub");
    const std::string sub = folder.file("sub");
    EXPECT_EQ(os::OpenFile(sub.c_str(), os::FileAccess::kRead, os::FileDisposition::kOpenExisting), nullptr);
    EXPECT_EQ(os::GetLastError(), os::kErrorAccessDenied);

    EXPECT_EQ(os::OpenFile("", os::FileAccess::kRead, os::FileDisposition::kOpenExisting), nullptr);
    EXPECT_FALSE(os::ReadFile(nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(os::GetLastError(), os::kErrorInvalidHandle);
    EXPECT_FALSE(os::CloseFile(nullptr));
}

TEST_F(FileTest, WindowsSeparatorsAndCaseInsensitiveLookup) {
    // Two nested folders differ only in case, so every level of a path has to be matched within
    // its own parent.
    fixtures::WriteFileBytes(folder.path() / "Data" / "DATA" / "Item.Bin", {7, 8, 9});
    const std::string base = folder.path().string();
    // The last spelling also has doubled separators in both styles and one at the end. All of them
    // come down to single slashes, with none at the end.
    const std::string spellings[] = {
        base + "\\Data\\DATA\\Item.Bin", base + "/data/data/item.bin", base + "\\DATA/Data\\ITEM.BIN",
        base + "//data\\\\data//item.bin/",
    };
    for (const std::string& spelling : spellings) {
        EXPECT_EQ(std::string(os::ResolvePath(spelling.c_str())), base + "/Data/DATA/Item.Bin") << spelling;
        os::File* file = os::OpenFile(spelling.c_str(), os::FileAccess::kRead, os::FileDisposition::kOpenExisting);
        ASSERT_NE(file, nullptr) << spelling;
        uint8_t bytes[3] = {};
        size_t moved = 0;
        EXPECT_TRUE(os::ReadFile(file, bytes, 3, &moved));
        EXPECT_EQ(bytes[2], 9);
        os::CloseFile(file);
    }
    // A missing tail keeps its spelling; only the parts that exist are matched.
    EXPECT_EQ(std::string(os::ResolvePath((base + "\\data\\New\\File.txt").c_str())), base + "/Data/New/File.txt");
    // A new file made through a differently cased folder lands in that folder.
    os::File* created =
        os::OpenFile((base + "\\DATA\\data\\New.bin").c_str(), os::FileAccess::kWrite, os::FileDisposition::kCreateNew);
    ASSERT_NE(created, nullptr);
    os::CloseFile(created);
    EXPECT_TRUE(fs::exists(folder.path() / "Data" / "DATA" / "New.bin"));
}

TEST_F(FileTest, LookupIsRelativeToTheCurrentFolderAndDoesNotInventParents) {
    fixtures::WriteFileBytes(folder.path() / "Sound" / "bank.pck", {1});
    fs::create_directory(folder.path() / "inner");
    fixtures::CurrentFolder current(folder.path() / "inner");
    EXPECT_EQ(std::string(os::ResolvePath("..\\SOUND\\BANK.PCK")), "../Sound/bank.pck");
    EXPECT_EQ(std::string(os::ResolvePath(".\\x")), "./x");
    // "." and ".." are taken as written, never matched against folder entries.
    EXPECT_EQ(std::string(os::ResolvePath("...\\x")), ".../x");
    os::FileInfo info{};
    EXPECT_TRUE(os::GetFileInfo("..\\sound\\Bank.PCK", &info));
    EXPECT_FALSE(info.isDirectory);
    EXPECT_EQ(info.size, 1u);
}

// The query matches neither name exactly, so both are candidates. Uppercase R (0x52) sorts before
// lowercase r (0x72), which makes README.txt the answer however the folder happens to list them.
TEST_F(FileTest, AmbiguousCaseMatchesPickTheFirstInByteOrder) {
    fixtures::WriteFileBytes(folder.path() / "readme.TXT", {1});
    fixtures::WriteFileBytes(folder.path() / "README.txt", {2});
    const std::string query = folder.file("Readme.txt");
    EXPECT_EQ(std::string(os::ResolvePath(query.c_str())), folder.file("README.txt"));
}

TEST_F(FileTest, InfoDeleteMoveAndRemoveFolder) {
    const std::string a = folder.file("a.bin");
    const std::string b = folder.file("b.bin");
    fixtures::WriteFileBytes(a, fixtures::PatternBytes(77));
    fixtures::WriteFileBytes(b, {1});

    os::FileInfo info{};
    ASSERT_TRUE(os::GetFileInfo(a.c_str(), &info));
    EXPECT_EQ(info.size, 77u);
    EXPECT_FALSE(info.isDirectory);
    // Written just now: later than 2020-01-01 in 100-ns steps since 1601.
    EXPECT_GT(info.lastWriteTime, 132223104000000000LL);

    ASSERT_TRUE(os::MoveFile(a.c_str(), b.c_str()));  // replaces b
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(fs::file_size(b), 77u);
    EXPECT_FALSE(os::MoveFile(a.c_str(), b.c_str()));
    EXPECT_EQ(os::GetLastError(), os::kErrorFileNotFound);

    EXPECT_TRUE(os::DeleteFile(folder.file("B.BIN").c_str()));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_FALSE(os::DeleteFile(b.c_str()));
    EXPECT_EQ(os::GetLastError(), os::kErrorFileNotFound);
    EXPECT_FALSE(os::GetFileInfo(b.c_str(), &info));

    // The folders are removed from the inside out, because only an empty one can go.
    fs::create_directories(folder.path() / "Sub" / "deeper");
    EXPECT_FALSE(os::DeleteFile(folder.file("sub").c_str()));  // a folder is not a file
    EXPECT_FALSE(os::RemoveDirectory(folder.file("SUB").c_str()));  // not empty
    EXPECT_TRUE(os::RemoveDirectory(folder.file("sub\\DEEPER").c_str()));
    EXPECT_TRUE(os::RemoveDirectory(folder.file("sub").c_str()));
    EXPECT_FALSE(fs::exists(folder.path() / "Sub"));
}

// The profile reader keeps a file's lines while its stamp stays the same, so
// every change a reader could miss would show as an old value read back.
TEST_F(FileTest, StampsTellEveryChangeApartAndFindFilesAsOpeningDoes) {
    const std::string path = folder.file("Stamp.ini");
    fixtures::WriteFileBytes(path, fixtures::PatternBytes(40, 1));
    os::FileStamp first{};
    ASSERT_TRUE(os::GetFileStamp(path.c_str(), &first));
    EXPECT_EQ(first.size, 40u);
    EXPECT_FALSE(first.isDirectory);
    os::FileStamp again{};
    ASSERT_TRUE(os::GetFileStamp(folder.file("stamp.INI").c_str(), &again));  // found without regard to case
    EXPECT_TRUE(os::SameFileState(first, again));
    os::File* file = os::OpenFile(path.c_str(), os::FileAccess::kRead, os::FileDisposition::kOpenExisting);
    ASSERT_NE(file, nullptr);
    // The stamp can also be taken from an open file and must equal the one taken by path, or a
    // reader could not tell that what it opened is what it looked up.
    ASSERT_TRUE(os::GetFileStamp(file, &again));
    os::CloseFile(file);
    EXPECT_TRUE(os::SameFileState(first, again));

    // Rewrites of the same size in quick succession, in place and by a file
    // renamed over it: each stamp that promises to show later changes must
    // differ from the next one.
    const std::string beside = folder.file("beside.ini");
    os::FileStamp before = first;
    // Size alone cannot tell the rounds apart, as each writes 40 bytes with a new seed. Even
    // rounds write in place. Odd rounds write beside.ini and move it over the file, so the path
    // then leads to another file altogether.
    for (uint32_t round = 0; round < 50; ++round) {
        if (round % 2 == 0) {
            fixtures::WriteFileBytes(path, fixtures::PatternBytes(40, round + 2));
        } else {
            fixtures::WriteFileBytes(beside, fixtures::PatternBytes(40, round + 2));
            ASSERT_TRUE(os::MoveFile(beside.c_str(), path.c_str()));
        }
        os::FileStamp after{};
        ASSERT_TRUE(os::GetFileStamp(path.c_str(), &after));
        // A stamp says itself whether a later change is bound to show. When it does not promise
        // that, two equal stamps are allowed, because a second write can fall within the same step
        // of the file system's clock.
        if (before.laterChangesShow) {
            EXPECT_FALSE(os::SameFileState(before, after)) << "round " << round;
        }
        before = after;
    }

    // A modification time set back still leaves the change time moved.
    const auto written = fs::last_write_time(path);
    ASSERT_TRUE(os::GetFileStamp(path.c_str(), &before));
    fixtures::WriteFileBytes(path, fixtures::PatternBytes(40, 99));
    // Size and modification time are now both what they were for the stamp taken before, so only
    // the rest of the state can give the rewrite away.
    fs::last_write_time(path, written);
    os::FileStamp after{};
    ASSERT_TRUE(os::GetFileStamp(path.c_str(), &after));
    if (before.laterChangesShow) {
        EXPECT_FALSE(os::SameFileState(before, after));
    }

    ASSERT_TRUE(os::GetFileStamp(folder.path().c_str(), &after));
    EXPECT_TRUE(after.isDirectory);
    EXPECT_FALSE(os::GetFileStamp(folder.file("absent.ini").c_str(), &after));
    EXPECT_EQ(os::GetLastError(), os::kErrorFileNotFound);
    EXPECT_FALSE(os::GetFileStamp(folder.file("absent/x.ini").c_str(), &after));
    EXPECT_EQ(os::GetLastError(), os::kErrorPathNotFound);
}

TEST_F(FileTest, SetEndOfFileCutsAtThePosition) {
    const std::string path = folder.file("cut.bin");
    fixtures::WriteFileBytes(path, fixtures::PatternBytes(1000));
    os::File* file = os::OpenFile(path.c_str(), os::FileAccess::kReadWrite, os::FileDisposition::kOpenExisting);
    ASSERT_NE(file, nullptr);
    // The caller need not take the new position: null is accepted here. The position decides the
    // new size, so the file shrinks from 1000 bytes to 300.
    ASSERT_TRUE(os::SeekFile(file, 300, os::SeekOrigin::kBegin, nullptr));
    ASSERT_TRUE(os::SetEndOfFile(file));
    uint64_t size = 0;
    ASSERT_TRUE(os::GetFileSize(file, &size));
    EXPECT_EQ(size, 300u);
    os::CloseFile(file);
}

TEST_F(FileTest, ListDirectoryVisitsEntriesAndStopsEarly) {
    fixtures::WriteFileBytes(folder.path() / "one.bin", {1});
    fixtures::WriteFileBytes(folder.path() / "two.bin", {2});
    fs::create_directory(folder.path() / "Folder");

    // A folder lists its entries in no fixed order, so they are collected in a set. The whole set
    // is compared, so the entries . and .. must not be passed on.
    std::set<std::pair<std::string, bool>> seen;
    auto collect = [](void* context, const char* name, bool isDirectory) {
        static_cast<std::set<std::pair<std::string, bool>>*>(context)->insert({name, isDirectory});
        return true;
    };
    ASSERT_TRUE(os::ListDirectory(folder.path().string().c_str(), collect, &seen));
    const std::set<std::pair<std::string, bool>> expected = {{"one.bin", false}, {"two.bin", false}, {"Folder", true}};
    EXPECT_EQ(seen, expected);

    int visits = 0;
    // Returning false ends the listing after the first entry. That still counts as success, unlike
    // a folder that is missing.
    auto stop = [](void* context, const char*, bool) {
        ++*static_cast<int*>(context);
        return false;
    };
    ASSERT_TRUE(os::ListDirectory(folder.path().string().c_str(), stop, &visits));
    EXPECT_EQ(visits, 1);
    EXPECT_FALSE(os::ListDirectory(folder.file("missing").c_str(), stop, &visits));
}

TEST_F(FileTest, PositionalTransfersFromManyThreadsOnOneFile) {
    constexpr size_t kBlock = 4096;
    constexpr int kThreads = 4;
    constexpr int kBlocksPerThread = 16;
    const std::string path = folder.file("shared.bin");
    os::File* file = os::OpenFile(path.c_str(), os::FileAccess::kReadWrite, os::FileDisposition::kCreateAlways);
    ASSERT_NE(file, nullptr);

    std::vector<std::thread> threads;
    // One slot per thread: each thread counts only in its own, so no lock is needed, and the main
    // thread looks after joining.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kBlocksPerThread; ++i) {
                // The blocks are dealt out in turn: thread 1 takes 1, 5, 9 and so on up to 61, so
                // neighbours in the file belong to different threads. The block number also seeds
                // the bytes, so data that lands at another block's offset is noticed.
                const uint64_t block = static_cast<uint64_t>(i * kThreads + t);
                const std::vector<uint8_t> bytes = fixtures::PatternBytes(kBlock, static_cast<uint32_t>(block));
                size_t moved = 0;
                if (!os::WriteFileAt(file, block * kBlock, bytes.data(), kBlock, &moved)) ++failures[t];
                std::vector<uint8_t> back(kBlock);
                if (!os::ReadFileAt(file, block * kBlock, back.data(), kBlock, &moved) || back != bytes) ++failures[t];
            }
        });
    }
    // The threads use the file through the shared pointer, so all must have finished before it is
    // closed.
    for (std::thread& thread : threads) thread.join();
    os::CloseFile(file);
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
    EXPECT_EQ(fs::file_size(path), kBlock * kThreads * kBlocksPerThread);
}

// Runs a copy of the path tool that stands in `programFolder`, from the
// current folder, and returns what it printed for `path`.
std::string ResolvedByProgramIn(const fs::path& programFolder, const std::string& path) {
    // The lookup goes by the folder of the running program, so the tool is copied into the folder
    // under test and run from there. The copy is made once per folder, as copy_file fails on an
    // existing target.
    const fs::path tool = programFolder / "resolve_path";
    if (!fs::exists(tool)) fs::copy_file(ZANT_RESOLVE_PATH_TOOL, tool);
    const fs::path output = programFolder / "resolved.txt";
    // Single quotes keep the shell from treating backslashes or spaces specially. A path that
    // itself holds a single quote would end the quoting early, so callers must not pass one.
    const std::string command = "'" + tool.string() + "' '" + path + "' > '" + output.string() + "'";
    // This text matches no expected path, so a tool that fails makes the caller's comparison fail
    // and names the reason.
    if (std::system(command.c_str()) != 0) return "(the tool failed)";
    const std::vector<uint8_t> bytes = fixtures::ReadFileBytes(output);
    std::string text(bytes.begin(), bytes.end());
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

TEST(FileServiceTest, ContentIsTakenFromDataBesideTheProgramWhateverTheWorkingFolder) {
    fixtures::TempFolder install;
    fixtures::WriteFileBytes(install.path() / "bin" / "Data" / "DATA" / "Item.bin", {1});
    // As the program sees its own folder: with no link left in the path.
    const fs::path program = fs::canonical(install.path() / "bin");
    fixtures::TempFolder working;
    // A second file under the same relative path lies in the working folder, where a plain
    // relative lookup would find it.
    fixtures::WriteFileBytes(working.path() / "Data" / "DATA" / "Item.bin", {2});
    fixtures::CurrentFolder current(working.path());

    const std::string beside = (program / "Data" / "DATA" / "Item.bin").string();
    for (const char* spelling : {"Data\\DATA\\Item.bin", "./data/data/ITEM.BIN", "DATA/Data\\item.bin"}) {
        EXPECT_EQ(ResolvedByProgramIn(program, spelling), beside) << spelling;
    }
    // A new file under Data/ goes there too; other relative paths stay where they were.
    EXPECT_EQ(ResolvedByProgramIn(program, "Data/New.bin"), (program / "Data" / "New.bin").string());
    // Database only begins like Data. The first folder name has to match as a whole before a path
    // is moved beside the program.
    EXPECT_EQ(ResolvedByProgramIn(program, "Database/x.bin"), "Database/x.bin");
    EXPECT_EQ(ResolvedByProgramIn(program, "save/x.bin"), "save/x.bin");
    const std::string absolute = (working.path() / "Data" / "DATA" / "Item.bin").string();
    EXPECT_EQ(ResolvedByProgramIn(program, absolute), absolute);

    // With no Data/ beside the program, the working folder stays the root.
    fixtures::TempFolder bare;
    EXPECT_EQ(ResolvedByProgramIn(bare.path(), "data/data/item.bin"), "Data/DATA/Item.bin");
}

TEST(FileServiceTest, ExecutableDirectoryHoldsTheRunningProgram) {
    const std::string directory(os::GetExecutableDirectory());
    ASSERT_FALSE(directory.empty());
    EXPECT_TRUE(fs::is_directory(directory));
    // The folder must be the one that holds this test's own executable, so the name here has to
    // follow the name of the test program.
    EXPECT_TRUE(fs::exists(fs::path(directory) / "test_platform_os"));
}

}  // namespace
