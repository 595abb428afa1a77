// File handles over plain files, pack entries (plain and chunk-compressed)
// and memory: transfers, their failures, opening rules and the handle's
// view of what it holds.
#include <cstring>

#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/pack_writer.h"

namespace {

using namespace filetest;
using namespace Zant::File;

class FileHandleTest : public FileSystemTest {
protected:
    // Mounts a "PS_FS_V1" image of the entries under the pack device.
    void mount(const std::vector<fixtures::PackEntryBytes>& entries) {
        writeFile("sound.pck", fixtures::MakePsFsImage(entries));
        ASSERT_TRUE(g_FileMgr->mountPackImage("sound.pck", 0, 3));
    }
};

// --- Plain files -----------------------------------------------------------------------

TEST_F(FileHandleTest, WriteThenReadBackAndAppendWithoutOffset) {
    start();
    const std::vector<uint8_t> first = fixtures::PatternBytes(3000, 1);
    const std::vector<uint8_t> second = fixtures::PatternBytes(5000, 2);
    std::filesystem::create_directory(folder.path() / "save");
    // A missing file opened for writing: a handle of size 0.
    CFileHandlePtr out = open("Save\\Slot0.dat", kFileOpenWrite);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), 0u);
    ASSERT_TRUE(out->write(first.data(), -1, static_cast<uint32_t>(first.size()), kFileModeSync));
    ASSERT_TRUE(out->write(second.data(), -1, static_cast<uint32_t>(second.size()), kFileModeSync));
    EXPECT_EQ(out->size(), 8000u);
    // An explicit offset rewrites in place.
    const uint8_t patch[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    ASSERT_TRUE(out->write(patch, 10, 4, kFileModeSync));
    EXPECT_EQ(out->size(), 8000u);
    out.reset();

    std::vector<uint8_t> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    std::memcpy(expected.data() + 10, patch, 4);
    CFileHandlePtr in = open("save/slot0.dat");
    ASSERT_TRUE(in);
    EXPECT_EQ(in->size(), 8000u);
    std::vector<uint8_t> back(8000);
    ASSERT_TRUE(in->read(back.data(), 0, 8000, kFileModeSync));
    EXPECT_EQ(back, expected);
    ASSERT_TRUE(in->readAll(kFileModeSync, true));
    EXPECT_EQ(std::memcmp(in->data(), expected.data(), 8000), 0);
}

TEST_F(FileHandleTest, ShortAndFailedTransfersAreFailures) {
    start();
    writeFile("small.bin", fixtures::PatternBytes(100));
    uint8_t buffer[64] = {};
    struct Case {
        int32_t offset;
        uint32_t size;
    };
    for (const Case c : {Case{90, 20}, Case{100, 1}, Case{5000, 8}}) {
        CFileHandlePtr handle = open("small.bin");
        EXPECT_FALSE(handle->read(buffer, c.offset, c.size, kFileModeSync)) << c.offset;
        EXPECT_EQ(handle->error(), kFileErrorShortTransfer) << c.offset;
    }
    // Asynchronously the error field tells once the handle is idle.
    CFileHandlePtr handle = open("small.bin");
    handle->read(buffer, 90, 20, kFileModeAsync);
    WaitFileIdle(handle.get());
    EXPECT_EQ(handle->error(), kFileErrorShortTransfer);
    // A file opened for reading refuses writes.
    CFileHandlePtr readOnly = open("small.bin");
    EXPECT_FALSE(readOnly->write(buffer, 0, 4, kFileModeSync));
    EXPECT_LT(readOnly->error(), 0);
}

TEST_F(FileHandleTest, FailedOpenLeavesAnOpenHandleWhoseTransfersFail) {
    start();
    // Writing into a folder that does not exist: the status finds nothing,
    // the handle is made, and the open on the worker fails.
    CFileHandlePtr handle = open("missing/out.bin", kFileOpenWrite);
    ASSERT_TRUE(handle);
    WaitFileIdle(handle.get());
    EXPECT_EQ(handle->state(), kFileStateOpen);
    EXPECT_LT(handle->error(), 0);
    EXPECT_EQ(handle->platformHandle(), nullptr);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_FALSE(handle->write(bytes, 0, 4, kFileModeSync));
    // Read-write opens an existing file only.
    CFileHandlePtr readWrite = open("absent.bin", kFileOpenReadWrite);
    ASSERT_TRUE(readWrite);
    uint8_t buffer[4];
    EXPECT_FALSE(readWrite->read(buffer, 0, 4, kFileModeSync));
}

TEST_F(FileHandleTest, OpeningForReadingNeedsTheFile) {
    start();
    EXPECT_FALSE(open("absent.bin"));
    // A name found only as a plain path falls back to device 4.
    fixtures::TempFolder elsewhere;
    fixtures::WriteFileBytes(elsewhere.path() / "Outside.bin", fixtures::PatternBytes(10));
    CFileHandlePtr handle = open(elsewhere.file("Outside.bin"));
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->device(), 4u);
    EXPECT_EQ(handle->size(), 10u);
    uint8_t buffer[10];
    ASSERT_TRUE(handle->read(buffer, 0, 10, kFileModeSync));
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 10), fixtures::PatternBytes(10));
    // Names are looked up under the device in lower case, found whatever their case on disk.
    writeFile("Data/Item.BIN", {5, 6});
    CFileHandlePtr mixed = open("DATA\\ITEM.bin");
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->device(), 1u);
    EXPECT_EQ(mixed->size(), 2u);
}

TEST_F(FileHandleTest, AHandleOutOfDeviceRangeRefusesEveryTransfer) {
    start();
    CFileHandlePtr handle = open("x.bin", kFileOpenWrite, kFileCacheBypass, 7);
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->state(), kFileStateNone);
    uint8_t buffer[4] = {};
    EXPECT_FALSE(handle->read(buffer, 0, 4, kFileModeSync));
    EXPECT_FALSE(handle->readAll(kFileModeSync, true));
    EXPECT_FALSE(handle->write(buffer, 0, 4, kFileModeSync));
    EXPECT_FALSE(handle->isBusy());
    WaitFileIdle(handle.get());  // returns at once
}

// --- Memory handles ----------------------------------------------------------------------

TEST_F(FileHandleTest, MemoryHandlesServeAtOnceOnTheCallingThread) {
    start();
    const std::vector<uint8_t> bytes = fixtures::PatternBytes(32);
    CallbackLog log;
    for (uint32_t count : {0u, 32u}) {
        CFileHandlePtr handle = g_FileMgr->openMemory(bytes.data(), count);
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->state(), kFileStateMemory);
        EXPECT_EQ(handle->data() == bytes.data(), count == 0);  // a copy is made only when counted
        uint8_t out[8] = {};
        EXPECT_TRUE(handle->read(out, 4, 8, kFileModeAsync, CallbackLog::Record, log.call(1)));
        EXPECT_TRUE(std::equal(out, out + 8, bytes.begin() + 4));
        // Reading it whole or into the internal buffer has nothing to do:
        // both report success, copy nothing and run no callback.
        EXPECT_TRUE(handle->readAll(kFileModeAsync, true, CallbackLog::Record, log.call(2)));
        EXPECT_TRUE(handle->readToInternal(kFileModeSync, CallbackLog::Record, log.call(4)));
        EXPECT_EQ(handle->internalBuffer(), nullptr);
        EXPECT_FALSE(handle->write(out, 0, 8, kFileModeSync));
        handle->queueCallback(kFileModeAsync, CallbackLog::Record, log.call(3), 0);
        EXPECT_FALSE(handle->isBusy());
    }
    EXPECT_EQ(log.order(), (std::vector<int>{1, 3, 1, 3}));
    for (std::thread::id thread : log.threads()) EXPECT_EQ(thread, std::this_thread::get_id());
}

// --- Pack entries --------------------------------------------------------------------------

TEST_F(FileHandleTest, PlainPackEntriesOpenWithoutACommandAndStayInsideTheirData) {
    start();
    const std::vector<uint8_t> a = fixtures::PatternBytes(300, 1);
    const std::vector<uint8_t> b = fixtures::PatternBytes(200, 2);
    mount({fixtures::PlainPackEntry("se/a.bin", a), fixtures::PlainPackEntry("se/b.bin", b)});
    CFileHandlePtr handle = open("SE/A.BIN");
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->state(), kFileStateOpen);
    EXPECT_GE(handle->packRef(), 0);
    EXPECT_EQ(handle->size(), 300u);
    EXPECT_FALSE(handle->isCompressed());
    std::vector<uint8_t> out(100);
    ASSERT_TRUE(handle->read(out.data(), 150, 100, kFileModeSync));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), a.begin() + 150));
    // The next entry's bytes follow in the image, but a read past the
    // entry's end fails instead of returning them.
    EXPECT_FALSE(handle->read(out.data(), 250, 100, kFileModeSync));
    EXPECT_EQ(handle->error(), kFileErrorShortTransfer);

    // Only reading finds entries, and only under the pack device.
    EXPECT_FALSE(open("se/a.bin", kFileOpenRead, kFileCacheBypass, 2));
    CFileHandlePtr writer = open("se/a.bin", kFileOpenWrite);
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->packRef(), kFileNoPack);
}

TEST_F(FileHandleTest, APackEntryClosesWithoutAWorker) {
    // An entry has no file of its own to close: dropping its last reference
    // finishes it at once, even while every worker is busy.
    start(8, 1);
    mount({fixtures::PlainPackEntry("se/a.bin", fixtures::PatternBytes(10))});
    writeFile("blocker.bin", {1});
    CFileHandlePtr blocker = open("blocker.bin");
    Gate entered;
    Gate release;
    struct Hold {
        Gate* entered;
        Gate* release;
    } hold{&entered, &release};
    blocker->queueCallback(
        kFileModeAsync,
        [](void* user) {
            auto* h = static_cast<Hold*>(user);
            h->entered->open();
            h->release->wait();
        },
        &hold, 1);
    ASSERT_TRUE(entered.wait());

    CFileHandlePtr entry = open("se/a.bin");
    ASSERT_TRUE(entry);
    CFileHandle* raw = entry.get();
    const uint32_t freeBefore = g_FileMgr->freeHandleCount();
    entry.reset();
    EXPECT_EQ(raw->state(), kFileStateNone);
    UpdateFile();
    EXPECT_EQ(g_FileMgr->freeHandleCount(), freeBefore + 1);
    release.open();
    WaitFileIdle(blocker.get());  // the gates outlive the callback
}

TEST_F(FileHandleTest, CompressedEntriesExpandOnlyTheRequestedRange) {
    start();
    const std::vector<uint8_t> data = fixtures::PatternBytes(5000);
    const std::vector<fixtures::PackEntryBytes> entries = {
        fixtures::ChunkedPackEntry("chunked.bin", data, 1024),
        fixtures::ChunkedPackEntry("whole.bin", data, 0xFFFFFFFF, "s2h"),
    };
    mount(entries);
    for (const fixtures::PackEntryBytes& entry : entries) {
        const char* name = entry.name.c_str();
        CFileHandlePtr handle = open(name);
        ASSERT_TRUE(handle) << name;
        EXPECT_TRUE(handle->isCompressed());
        EXPECT_EQ(handle->size(), 5000u);
        EXPECT_EQ(handle->storedSize(), entry.stored.size());
        // 10 bytes from 4 before the end of the first chunk; the destination
        // holds the range alone.
        std::vector<uint8_t> part(10);
        CallbackLog log;
        ASSERT_TRUE(handle->read(part.data(), 1020, 10, kFileModeSync, CallbackLog::Record, log.call(1))) << name;
        EXPECT_TRUE(std::equal(part.begin(), part.end(), data.begin() + 1020)) << name;
        EXPECT_EQ(log.size(), 1u);
        ASSERT_TRUE(handle->readAll(kFileModeSync, true)) << name;
        EXPECT_EQ(std::memcmp(handle->data(), data.data(), data.size()), 0) << name;
        // The stored bytes as they are.
        ASSERT_TRUE(handle->readToInternal(kFileModeSync)) << name;
        EXPECT_EQ(std::memcmp(handle->internalBuffer(), entry.stored.data(), entry.stored.size()), 0) << name;
        // A range past the unpacked end is refused.
        EXPECT_FALSE(handle->read(part.data(), 4995, 10, kFileModeSync)) << name;
    }
}

TEST_F(FileHandleTest, DamagedCompressedEntrySetsTheErrorField) {
    start();
    // Chunk size 0: nothing can be expanded.
    fixtures::PackEntryBytes entry{"bad.bin", fixtures::MakeChunkedEntry(0, {{1, 2, 3}}), 100};
    mount({entry});
    CFileHandlePtr handle = open("bad.bin");
    ASSERT_TRUE(handle);
    std::vector<uint8_t> out(10, 0x55);
    EXPECT_FALSE(handle->read(out.data(), 0, 10, kFileModeSync));
    EXPECT_EQ(handle->error(), kFileErrorDamagedData);
    EXPECT_EQ(out, std::vector<uint8_t>(10, 0x55));
}

}  // namespace
