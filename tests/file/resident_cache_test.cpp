// The resident-file cache through the file manager: files opened with cache
// policy 0 become resident, later reads are served from memory on the
// calling thread, loads in flight are never evicted, failed loads leave the
// cache, files written or deleted through the manager leave it too, and the
// oldest unpinned entry goes first.
#include <algorithm>
#include <cstring>

#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/pack_writer.h"

namespace {

using namespace filetest;
using namespace Zant::File;

constexpr uint32_t kLargest = CResidentCache::kLargestFile;

class ResidentCacheTest : public FileSystemTest {
protected:
    static CResidentCache* cache() { return g_ResidentCache; }

    // Opens with cache policy 0 and drops the handle: the file is added.
    static void touchFile(const std::string& name) { open(name, kFileOpenRead, kFileCacheAddOnOpen); }

    static bool loaded(const std::string& name) {
        return StepUntil([&] { return cache()->isLoaded(name.c_str(), 1); });
    }

    // Occupies the only worker until the hold is released.
    void holdWorker(Hold* hold) {
        writeFile("blocker.bin", {1});
        FileSystemTest::holdWorker(hold, open("blocker.bin"));
    }
};

TEST_F(ResidentCacheTest, SecondReadIsServedFromMemoryOnTheCallingThread) {
    start();
    const std::vector<uint8_t> original = fixtures::PatternBytes(1000, 1);
    writeFile("tex/a.bin", original);
    touchFile("tex/a.bin");
    ASSERT_TRUE(loaded("tex/a.bin"));
    EXPECT_EQ(cache()->total(), 1000u);

    // The disk changes; the resident copy answers (whatever the name's case).
    writeFile("tex/a.bin", fixtures::PatternBytes(1000, 2));
    CFileHandlePtr handle = open("TEX/A.BIN", kFileOpenRead, kFileCacheAddOnOpen);
    std::vector<uint8_t> out(100);
    CallbackLog log;
    ASSERT_TRUE(handle->read(out.data(), 200, 100, kFileModeAsync, CallbackLog::Record, log.call(1)));
    EXPECT_EQ(log.threads(), std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_TRUE(std::equal(out.begin(), out.end(), original.begin() + 200));
    EXPECT_EQ(cache()->entryCount(), 1u);  // opening again added nothing

    // A range outside the file is not served.
    EXPECT_FALSE(cache()->read("tex/a.bin", 1, 950, 100, out.data()));
    // A handle that bypasses the cache queues its read, and the worker that
    // runs it still asks the cache.
    CFileHandlePtr bypass = open("tex/a.bin");
    CallbackLog bypassLog;
    ASSERT_TRUE(bypass->read(out.data(), 0, 100, kFileModeSync, CallbackLog::Record, bypassLog.call(1)));
    EXPECT_NE(bypassLog.threads(), std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_TRUE(std::equal(out.begin(), out.end(), original.begin()));
}

TEST_F(ResidentCacheTest, FullPathsAreOpenedAndKeptByTheNameGiven) {
    // Two files whose paths differ only in case: each is cached with its own
    // bytes, and neither is served for the other.
    start();
    fixtures::TempFolder elsewhere;
    const std::vector<uint8_t> upper = fixtures::PatternBytes(300, 7);
    const std::vector<uint8_t> lower = fixtures::PatternBytes(300, 8);
    fixtures::WriteFileBytes(elsewhere.path() / "Tex" / "Mixed.BIN", upper);
    fixtures::WriteFileBytes(elsewhere.path() / "tex" / "mixed.bin", lower);
    const std::string upperPath = elsewhere.file("Tex/Mixed.BIN");
    const std::string lowerPath = elsewhere.file("tex/mixed.bin");
    for (const auto& pathAndBytes : {std::pair{upperPath, upper}, std::pair{lowerPath, lower}}) {
        // Named references, not a structured binding: the lambda below
        // captures the path, which clang 14 refuses for a binding.
        const std::string& path = pathAndBytes.first;
        const auto& bytes = pathAndBytes.second;
        SCOPED_TRACE(path);
        CFileHandlePtr handle = open(path, kFileOpenRead, kFileCacheAddOnOpen, 4);
        ASSERT_TRUE(handle);
        ASSERT_TRUE(StepUntil([&] { return cache()->isLoaded(path.c_str(), 4); }));
        std::vector<uint8_t> out(100);
        CallbackLog log;
        ASSERT_TRUE(handle->read(out.data(), 50, 100, kFileModeAsync, CallbackLog::Record, log.call(1)));
        EXPECT_EQ(log.threads(), std::vector<std::thread::id>{std::this_thread::get_id()});  // from memory
        EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 50));
    }
    EXPECT_EQ(cache()->entryCount(), 2u);

    // A full path opened under the data device falls back to device 4; its
    // reads, asked under device 4, find the entry.
    fixtures::WriteFileBytes(elsewhere.path() / "Other.bin", upper);
    const std::string otherPath = elsewhere.file("Other.bin");
    CFileHandlePtr fallback = open(otherPath, kFileOpenRead, kFileCacheAddOnOpen, 1);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->device(), 4u);
    ASSERT_TRUE(StepUntil([&] { return cache()->isLoaded(otherPath.c_str(), 4); }));
    EXPECT_TRUE(cache()->isLoaded(otherPath.c_str(), 1));
    std::vector<uint8_t> out(10);
    CallbackLog log;
    ASSERT_TRUE(fallback->read(out.data(), 0, 10, kFileModeAsync, CallbackLog::Record, log.call(1)));
    EXPECT_EQ(log.threads(), std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_TRUE(std::equal(out.begin(), out.end(), upper.begin()));
    // Opening it again adds nothing.
    open(otherPath, kFileOpenRead, kFileCacheAddOnOpen, 1);
    EXPECT_EQ(cache()->entryCount(), 3u);
}

TEST_F(ResidentCacheTest, OnlyFilesUpToTheLargestSizeBecomeResident) {
    start();
    writeFile("exact.bin", fixtures::PatternBytes(kLargest));
    writeFile("over.bin", fixtures::PatternBytes(kLargest + 1));
    touchFile("exact.bin");
    touchFile("over.bin");
    EXPECT_TRUE(cache()->contains("exact.bin", 1));
    EXPECT_FALSE(cache()->contains("over.bin", 1));
    // Names too long to keep whole are never cached.
    const std::string longName(70, 'n');
    writeFile(longName, {1, 2, 3});
    touchFile(longName);
    EXPECT_FALSE(cache()->contains(longName.c_str(), 1));
}

TEST_F(ResidentCacheTest, CompressedEntriesAreSmallEnoughWhenEitherSizeIs) {
    start();
    // Stored bytes padded past the largest size, unpacked well below it; and
    // the other way round.
    fixtures::PackEntryBytes padded = fixtures::ChunkedPackEntry("padded.bin", fixtures::PatternBytes(5000), 2048);
    padded.stored.resize(kLargest + 16, 0);
    const fixtures::PackEntryBytes large =
        fixtures::ChunkedPackEntry("large.bin", std::vector<uint8_t>(kLargest + 1000, 3), 0x20000);
    ASSERT_LE(large.stored.size(), kLargest);
    const fixtures::PackEntryBytes neither = [] {
        fixtures::PackEntryBytes entry =
            fixtures::ChunkedPackEntry("neither.bin", std::vector<uint8_t>(kLargest + 1000, 4), 0x20000);
        entry.stored.resize(kLargest + 1, 0);
        return entry;
    }();
    writeFile("data.pck", fixtures::MakePsFsImage({padded, large, neither}));
    ASSERT_TRUE(g_FileMgr->mountPackImage("data.pck", 0, 3));
    for (const char* name : {"padded.bin", "large.bin", "neither.bin"}) touchFile(name);
    ASSERT_TRUE(loaded("padded.bin"));
    ASSERT_TRUE(loaded("large.bin"));
    EXPECT_FALSE(cache()->contains("neither.bin", 1));
    EXPECT_EQ(cache()->total(), padded.stored.size() + large.stored.size());
    std::vector<uint8_t> out(1000);
    ASSERT_TRUE(cache()->read("padded.bin", 1, 4000, 1000, out.data()));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), fixtures::PatternBytes(5000).begin() + 4000));
}

TEST_F(ResidentCacheTest, AReadBeforeTheLoadFinishesGoesToDisk) {
    start(64, 1);
    const std::vector<uint8_t> bytes = fixtures::PatternBytes(500);
    writeFile("a.bin", bytes);
    Hold hold;
    holdWorker(&hold);
    CFileHandlePtr handle = open("a.bin", kFileOpenRead, kFileCacheAddOnOpen);
    EXPECT_TRUE(cache()->contains("a.bin", 1));
    EXPECT_FALSE(cache()->isLoaded("a.bin", 1));
    std::vector<uint8_t> out(50);
    CallbackLog log;
    ASSERT_TRUE(handle->read(out.data(), 10, 50, kFileModeAsync, CallbackLog::Record, log.call(1)));
    EXPECT_EQ(log.size(), 0u);  // queued, not served
    hold.release.open();
    WaitFileIdle(handle.get());
    EXPECT_EQ(log.size(), 1u);
    EXPECT_NE(log.threads()[0], std::this_thread::get_id());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 10));
    EXPECT_TRUE(loaded("a.bin"));
}

TEST_F(ResidentCacheTest, AFailedLoadLeavesTheCache) {
    start(64, 1);
    writeFile("a.bin", fixtures::PatternBytes(1000));
    Hold hold;
    holdWorker(&hold);
    touchFile("a.bin");
    ASSERT_TRUE(cache()->contains("a.bin", 1));
    // The file shrinks before its load runs: the read comes up short.
    writeFile("a.bin", fixtures::PatternBytes(10));
    hold.release.open();
    EXPECT_TRUE(StepUntil([&] { return !cache()->contains("a.bin", 1); }));
    EXPECT_EQ(cache()->total(), 0u);
}

TEST_F(ResidentCacheTest, EvictionTakesTheEntryUnusedTheLongest) {
    start();
    const int kFull = CResidentCache::kBudget / kLargest;  // 16 files fill the budget
    auto name = [](int i) { return "f" + std::to_string(i) + ".bin"; };
    for (int i = 0; i <= kFull; ++i) writeFile(name(i), fixtures::PatternBytes(kLargest, i));
    for (int i = 0; i < kFull; ++i) {
        touchFile(name(i));
        ASSERT_TRUE(loaded(name(i)));
    }
    EXPECT_EQ(cache()->total(), CResidentCache::kBudget);
    // A use makes the oldest file the youngest; the next oldest goes.
    std::vector<uint8_t> out(16);
    ASSERT_TRUE(cache()->read(name(0).c_str(), 1, 0, 16, out.data()));
    touchFile(name(kFull));
    ASSERT_TRUE(loaded(name(kFull)));
    EXPECT_TRUE(cache()->contains(name(0).c_str(), 1));
    EXPECT_FALSE(cache()->contains(name(1).c_str(), 1));
    EXPECT_TRUE(cache()->contains(name(2).c_str(), 1));
    EXPECT_EQ(cache()->total(), CResidentCache::kBudget);
    EXPECT_TRUE(cache()->evictAll(false));
    EXPECT_EQ(cache()->entryCount(), 0u);
}

TEST_F(ResidentCacheTest, PinnedEntriesStay) {
    start();
    cache()->setPinNew(true);
    writeFile("pinned.bin", fixtures::PatternBytes(100));
    touchFile("pinned.bin");
    ASSERT_TRUE(loaded("pinned.bin"));
    cache()->setPinNew(false);
    writeFile("plain.bin", fixtures::PatternBytes(100));
    touchFile("plain.bin");
    ASSERT_TRUE(loaded("plain.bin"));
    EXPECT_TRUE(cache()->evictAll(true));
    EXPECT_TRUE(cache()->contains("pinned.bin", 1));
    EXPECT_FALSE(cache()->contains("plain.bin", 1));
    EXPECT_FALSE(cache()->evictAll(true));
}

TEST_F(ResidentCacheTest, EntriesStillLoadingAreNeverEvicted) {
    start(128, 1);
    const int kCount = 20;  // 5 MiB: over the budget
    auto name = [](int i) { return "f" + std::to_string(i) + ".bin"; };
    for (int i = 0; i < kCount; ++i) writeFile(name(i), fixtures::PatternBytes(kLargest, i));
    Hold hold;
    holdWorker(&hold);
    for (int i = 0; i < kCount; ++i) touchFile(name(i));
    // Every entry has a read queued into it: none may go.
    EXPECT_EQ(cache()->entryCount(), static_cast<uint32_t>(kCount));
    EXPECT_FALSE(cache()->evictAll(false));
    EXPECT_GT(cache()->total(), CResidentCache::kBudget);
    hold.release.open();
    for (int i = 0; i < kCount; ++i) ASSERT_TRUE(loaded(name(i))) << i;
    std::vector<uint8_t> out(kLargest);
    for (int i = 0; i < kCount; ++i) {
        ASSERT_TRUE(cache()->read(name(i).c_str(), 1, 0, kLargest, out.data()));
        EXPECT_EQ(out, fixtures::PatternBytes(kLargest, i)) << i;
    }
    // The next addition brings the total back under the budget.
    writeFile("last.bin", {1, 2, 3});
    touchFile("last.bin");
    EXPECT_LE(cache()->total(), CResidentCache::kBudget);
}

TEST_F(ResidentCacheTest, TermFileWaitsForLoadsInFlight) {
    start(64, 1);
    writeFile("a.bin", fixtures::PatternBytes(1000));
    Hold hold;
    holdWorker(&hold);
    touchFile("a.bin");
    std::thread terminating([this] { stop(); });
    hold.release.open();
    terminating.join();
    EXPECT_EQ(g_ResidentCache, nullptr);
}

// A resident file written through the file manager, under any of its names:
// the old copy leaves the cache and the new bytes are read back, from disk
// and, once resident again, from memory.
TEST_F(ResidentCacheTest, AFileWrittenThroughTheManagerIsReadBackNew) {
    struct Case {
        const char* label;
        const char* name;  // empty: the file's full path
        int32_t device;
        uint32_t openMode;
    };
    const Case cases[] = {
        {"same name, truncating", "save/config.bin", 1, kFileOpenWrite},
        {"same name, in place", "save/config.bin", 1, kFileOpenReadWrite},
        {"other case and device", "SAVE/Config.BIN", 0, kFileOpenWrite},
        {"full path", "", 4, kFileOpenReadWrite},
    };
    const std::vector<uint8_t> before = fixtures::PatternBytes(600, 1);
    const std::vector<uint8_t> after = fixtures::PatternBytes(600, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        start();
        writeFile("save/config.bin", before);
        touchFile("save/config.bin");
        ASSERT_TRUE(loaded("save/config.bin"));

        const std::string name = c.name[0] ? c.name : folder.file("save/config.bin");
        CFileHandlePtr writer = open(name, c.openMode, kFileCacheBypass, c.device);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->write(after.data(), 0, static_cast<uint32_t>(after.size()), kFileModeSync, nullptr,
                                  nullptr));
        EXPECT_FALSE(cache()->contains("save/config.bin", 1));
        writer.reset();

        CFileHandlePtr reader = open("save/config.bin", kFileOpenRead, kFileCacheAddOnOpen);
        ASSERT_TRUE(reader);
        std::vector<uint8_t> out(after.size());
        ASSERT_TRUE(reader->read(out.data(), 0, static_cast<uint32_t>(out.size()), kFileModeSync, nullptr, nullptr));
        EXPECT_EQ(out, after);
        ASSERT_TRUE(loaded("save/config.bin"));
        std::fill(out.begin(), out.end(), 0);
        ASSERT_TRUE(cache()->read("save/config.bin", 1, 0, static_cast<uint32_t>(out.size()), out.data()));
        EXPECT_EQ(out, after);
        reader.reset();
        stop();
    }
}

TEST_F(ResidentCacheTest, ADeletedFileLeavesTheCache) {
    start();
    writeFile("save.bin", fixtures::PatternBytes(100, 1));
    touchFile("save.bin");
    ASSERT_TRUE(loaded("save.bin"));
    EXPECT_TRUE(g_FileMgr->deleteFile("save.bin", 1));
    EXPECT_FALSE(cache()->contains("save.bin", 1));
    // Made again by other means: its new bytes are what a read finds.
    writeFile("save.bin", fixtures::PatternBytes(100, 2));
    CFileHandlePtr reader = open("save.bin", kFileOpenRead, kFileCacheAddOnOpen);
    ASSERT_TRUE(reader);
    std::vector<uint8_t> out(100);
    ASSERT_TRUE(reader->read(out.data(), 0, 100, kFileModeSync, nullptr, nullptr));
    EXPECT_EQ(out, fixtures::PatternBytes(100, 2));
}

// The only worker runs, in queue order: the entry's read of the old bytes,
// the write, then the entry's completion. The entry read its file before the
// write, so it must go when its load ends instead of being served.
TEST_F(ResidentCacheTest, AWriteWhileTheEntryLoadsDropsItWhenTheLoadEnds) {
    start(64, 1);
    const std::vector<uint8_t> before = fixtures::PatternBytes(500, 1);
    const std::vector<uint8_t> after = fixtures::PatternBytes(500, 2);
    writeFile("save.bin", before);
    Hold hold;
    holdWorker(&hold);
    touchFile("save.bin");
    ASSERT_TRUE(cache()->contains("save.bin", 1));
    ASSERT_FALSE(cache()->isLoaded("save.bin", 1));

    CFileHandlePtr writer = open("save.bin", kFileOpenWrite);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->write(after.data(), 0, static_cast<uint32_t>(after.size()), kFileModeAsync, nullptr, nullptr));
    hold.release.open();
    WaitFileIdle(writer.get());
    EXPECT_TRUE(writer->error() >= 0);
    cache()->waitForLoads();
    EXPECT_FALSE(cache()->contains("save.bin", 1));
    EXPECT_EQ(cache()->total(), 0u);
    EXPECT_EQ(cache()->entryCount(), 0u);

    CFileHandlePtr reader = open("save.bin", kFileOpenRead, kFileCacheAddOnOpen);
    ASSERT_TRUE(reader);
    std::vector<uint8_t> out(after.size());
    ASSERT_TRUE(reader->read(out.data(), 0, static_cast<uint32_t>(out.size()), kFileModeSync, nullptr, nullptr));
    EXPECT_EQ(out, after);
    ASSERT_TRUE(loaded("save.bin"));
    ASSERT_TRUE(cache()->read("save.bin", 1, 0, static_cast<uint32_t>(out.size()), out.data()));
    EXPECT_EQ(out, after);
}

TEST_F(ResidentCacheTest, CompressedEntriesAreHeldStoredAndExpandedOnRead) {
    start();
    const std::vector<uint8_t> data = fixtures::PatternBytes(9000);
    const fixtures::PackEntryBytes entry = fixtures::ChunkedPackEntry("tex/packed.bin", data, 2048);
    writeFile("tex.pck", fixtures::MakePsFsImage({entry}));
    ASSERT_TRUE(g_FileMgr->mountPackImage("tex.pck", 0, 3));
    touchFile("tex/packed.bin");
    ASSERT_TRUE(loaded("tex/packed.bin"));
    EXPECT_EQ(cache()->total(), entry.stored.size());

    CFileHandlePtr handle = open("tex/packed.bin", kFileOpenRead, kFileCacheLookup);
    std::vector<uint8_t> out(3000);
    CallbackLog log;
    ASSERT_TRUE(handle->read(out.data(), 2000, 3000, kFileModeAsync, CallbackLog::Record, log.call(1)));
    EXPECT_EQ(log.size(), 1u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin() + 2000));
    // The stored bytes themselves come from the cache too, callback and all.
    ASSERT_TRUE(handle->readToInternal(kFileModeAsync, CallbackLog::Record, log.call(2)));
    EXPECT_EQ(log.order(), (std::vector<int>{1, 2}));
    EXPECT_EQ(log.threads()[1], std::this_thread::get_id());
    EXPECT_EQ(std::memcmp(handle->internalBuffer(), entry.stored.data(), entry.stored.size()), 0);
    EXPECT_FALSE(handle->isBusy());
}

}  // namespace
