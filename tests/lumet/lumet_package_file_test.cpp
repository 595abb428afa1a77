// Effect packages loaded through the file manager: from the whole file or
// from the resident part with texture blocks read when first acquired, the
// background load finished by a task, and the reads that hold their own
// acquisition until they have landed.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/byte_order.h"
#include "core/task.h"
#include "file/file_handle.h"
#include "file/file_mgr.h"
#include "lumet/lumet_mgr.h"
#include "lumet/package.h"
#include "lumet/package_format.h"
#include "tests/fixtures/cmp_fixtures.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/lumet_writer.h"
#include "tests/fixtures/wait.h"

namespace {

using namespace Zant::Lumet;

std::vector<uint8_t> TexturePixels() {
    std::vector<uint8_t> pixels(64 + 16);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + 3);
    return pixels;
}

// Resource array: 0 animation, 1 emitter naming texture 3, 2 group, 3 the
// compressed "fx" texture, 4 the plain "plain" texture (named by nothing).
std::vector<uint8_t> PackageBytes(bool damagedTextureHeader = false) {
    fixtures::LumetPackageDesc desc;
    fixtures::LumetEmitterRecordDesc record;
    record.texture = 3;
    desc.typed = {{"anim", fixtures::kLumetBlockAnimation, fixtures::LumetAnimationBody({1})},
                  {"emit", fixtures::kLumetBlockEmitter, fixtures::LumetEmitterBody({record})},
                  {"grp", fixtures::kLumetBlockGroup, fixtures::LumetGroupBody({0})}};
    fixtures::LumetTextureBody packed;
    packed.bitsPerPixel = 8;
    packed.paletteCount = 16;
    packed.width = packed.height = 4;
    packed.unpacked = TexturePixels();
    packed.stored = fixtures::MakeCmpLzZlibLayer(packed.unpacked);
    fixtures::LumetTextureBody plain;
    plain.width = plain.height = 2;
    plain.unpacked.assign(16, 0x5A);
    desc.textures = {{"fx", 4, 4, fixtures::LumetTextureBlockBody(packed)},
                     {"plain", 2, 2, fixtures::LumetTextureBlockBody(plain)}};
    std::vector<uint8_t> bytes = fixtures::WriteLumetPackage(desc);
    if (damagedTextureHeader) {
        // The end marker of the "fx" texture header: the header never reads as valid.
        const size_t block = Zant::Core::ReadU32(bytes.data() + fixtures::LumetEntryOffset(3) + 16);
        for (size_t b = 0; b < 4; ++b) bytes[block + 16 + 28 + b] = 0xFF;
    }
    return bytes;
}

class LumetPackageFileTest : public testing::Test {
protected:
    void SetUp() override {
        // One file worker: a gate queued on a handle then holds every command
        // after it (with more workers, a later request of the same handle may
        // run beside the gate).
        const FileInitParams params{64, 1, 1, 1, nullptr};
        InitFile(&params);
        if (!g_TaskMgr) {
            g_TaskMgr = new Zant::Core::CTaskMgr();
            mOwnsTaskMgr = true;
        }
        mgr = new CLumetMgr(0x40000, 8, 256, 0);
        g_LumetMgr = mgr;  // the background load's task enters its package there
        fixtures::WriteFileBytes(mFolder.path() / "fx.pak", PackageBytes());
        fixtures::WriteFileBytes(mFolder.path() / "damaged.pak", PackageBytes(true));
    }
    void TearDown() override {
        g_LumetMgr = nullptr;
        delete mgr;
        mgr = nullptr;
        if (mOwnsTaskMgr) {
            delete g_TaskMgr;
            g_TaskMgr = nullptr;
        }
        TermFile();
    }

    // Returns once the one file worker has run every command queued so far,
    // the background loads' completions among them: a callback queued on a
    // handle of its own runs after them and is waited for.
    void waitForTheFileWorker() {
        Zant::File::CFileHandlePtr fence;
        g_FileMgr->open(&fence, "fx.pak", 1, 1, 0, 2);
        ASSERT_TRUE(fence);
        fence->queueCallback(Zant::File::kFileModeAsync, [](void*) {}, nullptr, 1);
        Zant::File::WaitFileIdle(fence.get());
    }

    CLumetResTex* texture(int32_t id, const char* name) {
        CLumetPackage* package = mgr->findPackage(id);
        return package ? package->findTexture(MakeLumetResourceId(name)) : nullptr;
    }

    fixtures::TempFolder mFolder;
    fixtures::CurrentFolder mCurrent{mFolder.path()};
    CLumetMgr* mgr = nullptr;
    bool mOwnsTaskMgr = false;
};

TEST_F(LumetPackageFileTest, LoadsFromTheWholeFileOrItsResidentPart) {
    struct Case {
        const char* name;
        bool readWhole;
    };
    for (const Case& c : {Case{"whole file", true}, Case{"resident part", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(mgr->isPackageLoaded(5));
        ASSERT_TRUE(mgr->loadPackage(5, "FX.PAK", c.readWhole, 0));
        ASSERT_TRUE(mgr->isPackageLoaded(5));
        CLumetPackage* package = mgr->findPackage(5);
        ASSERT_NE(package, nullptr);
        EXPECT_EQ(package->memoryResident(), c.readWhole);
        // The resident part read through the file belongs to the package;
        // the whole-file image belongs to the handle.
        EXPECT_EQ(package->ownsData(), !c.readWhole);
        EXPECT_NE(mgr->findAnimation(5, MakeLumetResourceId("anim")), nullptr);
        EXPECT_NE(mgr->findEmitter(5, MakeLumetResourceId("emit")), nullptr);
        EXPECT_EQ(mgr->getResource(5, -1), nullptr);
        ASSERT_NE(mgr->getResource(5, 4), nullptr);
        CLumetResTex* plain = texture(5, "plain");
        ASSERT_NE(plain, nullptr);
        // Without preload nothing was read for the textures.
        EXPECT_EQ(plain->readBuffer(), nullptr);
        EXPECT_EQ(plain->mHeaderPointer != nullptr, c.readWhole);
        uint32_t usage[4];
        mgr->getPackageMemoryUsage(5, usage);
        EXPECT_EQ(usage[3], c.readWhole ? package->fileHandle()->size() : Zant::Core::ReadU32(
                                                                               fixtures::ReadFileBytes(mFolder.path() / "fx.pak").data() + 32));
        mgr->unloadPackage(5);
        EXPECT_FALSE(mgr->isPackageLoaded(5));
        mgr->getPackageMemoryUsage(5, usage);
        EXPECT_EQ(usage[3], 0u);
    }
}

TEST_F(LumetPackageFileTest, FilesThatDoNotOpenOrReadLeaveTheIdUnloaded) {
    fixtures::WriteFileBytes(mFolder.path() / "short.pak", std::vector<uint8_t>(20, 0));
    std::vector<uint8_t> residentPastEnd = PackageBytes();
    residentPastEnd[32] = 0xFF;
    residentPastEnd[33] = 0xFF;
    fixtures::WriteFileBytes(mFolder.path() / "resident.pak", residentPastEnd);
    struct Case {
        const char* name;
        const char* file;
    };
    const Case cases[] = {{"missing", "none.pak"}, {"shorter than its header", "short.pak"},
                          {"resident part past the end", "resident.pak"}};
    for (const Case& c : cases) {
        for (bool whole : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (whole ? ", whole" : ", resident"));
            EXPECT_FALSE(mgr->loadPackage(3, c.file, whole, 1));
            EXPECT_FALSE(mgr->isPackageLoaded(3));
        }
    }
}

TEST_F(LumetPackageFileTest, PreloadReadsTheEmitterTexturesWithTheirPendingReadsHoldingThem) {
    ASSERT_TRUE(mgr->loadPackage(1, "fx.pak", false, 1));
    CLumetResTex* fx = texture(1, "fx");
    CLumetResTex* plain = texture(1, "plain");
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(fx->readBuffer(), nullptr);
    EXPECT_EQ(plain->readBuffer(), nullptr);
    Zant::File::WaitFileIdle(mgr->findPackage(1)->fileHandle());
    // The emitter's holder remains; the read's own acquisition has gone.
    EXPECT_EQ(fx->mAcquireCount.load(), 1);
    // Without graphics no texture is made, but the block landed where the
    // header says: it unpacks to the pixels written.
    EXPECT_FALSE(fx->getTexture(false));
    EXPECT_EQ(fx->mHeaderPointer, fx->readBuffer());
    Zant::Core::CEngineVector<uint8_t> data;
    ASSERT_TRUE(fx->unpackData(&data));
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), TexturePixels());
}

// Holds the one file worker, and with it every command queued after it, until opened.
struct Gate {
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
    static void hold(void* user) {
        auto* gate = static_cast<Gate*>(user);
        gate->entered.store(true);
        while (!gate->open.load()) std::this_thread::yield();
    }
};

TEST_F(LumetPackageFileTest, AReleaseDuringAReadLeavesTheBufferToTheReadsCompletion) {
    struct Case {
        const char* name;
        const char* file;
        bool reread;  // the first read lands a header that is not valid, getTexture reads again
    };
    const Case cases[] = {{"first read", "fx.pak", false}, {"read again", "damaged.pak", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(mgr->loadPackage(2, c.file, false, 0));
        CLumetPackage* package = mgr->findPackage(2);
        Zant::File::CFileHandle* file = package->fileHandle();
        CLumetResTex* fx = texture(2, "fx");
        ASSERT_NE(fx, nullptr);
        Gate gate;
        if (c.reread) {
            fx->acquire();
            Zant::File::WaitFileIdle(file);
            ASSERT_EQ(fx->mAcquireCount.load(), 1);
            file->queueCallback(Zant::File::kFileModeAsync, &Gate::hold, &gate, 1);
            ASSERT_TRUE(fixtures::WaitUntil([&] { return gate.entered.load(); }));
            EXPECT_FALSE(fx->getTexture(false));  // not valid: read again, behind the gate
        } else {
            file->queueCallback(Zant::File::kFileModeAsync, &Gate::hold, &gate, 1);
            ASSERT_TRUE(fixtures::WaitUntil([&] { return gate.entered.load(); }));
            fx->acquire();
        }
        // The holder's acquisition and the pending read's own.
        EXPECT_EQ(fx->mAcquireCount.load(), 2);
        fx->release();
        EXPECT_EQ(fx->mAcquireCount.load(), 1);
        EXPECT_NE(fx->readBuffer(), nullptr);  // still being written
        gate.open.store(true);
        Zant::File::WaitFileIdle(file);
        EXPECT_EQ(fx->mAcquireCount.load(), 0);
        EXPECT_EQ(fx->readBuffer(), nullptr);
        mgr->unloadPackage(2);
    }
}

TEST_F(LumetPackageFileTest, UnloadingWaitsForTextureReadsStillQueued) {
    ASSERT_TRUE(mgr->loadPackage(4, "fx.pak", false, 0));
    Zant::File::CFileHandle* file = mgr->findPackage(4)->fileHandle();
    Gate gate;
    file->queueCallback(Zant::File::kFileModeAsync, &Gate::hold, &gate, 1);
    ASSERT_TRUE(fixtures::WaitUntil([&] { return gate.entered.load(); }));
    texture(4, "fx")->acquire();
    texture(4, "plain")->acquire();
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.open.store(true);
    });
    mgr->unloadPackage(4);  // the reads and their completions run before the textures go
    opener.join();
    EXPECT_FALSE(mgr->isPackageLoaded(4));
}

TEST_F(LumetPackageFileTest, TheBackgroundLoadEntersThePackageAtATaskUpdate) {
    ASSERT_TRUE(mgr->loadPackageAsync(6, "fx.pak"));
    EXPECT_FALSE(mgr->isPackageLoaded(6));
    ASSERT_TRUE(fixtures::WaitUntil([&] {
        g_TaskMgr->update();
        return mgr->isPackageLoaded(6);
    }));
    EXPECT_TRUE(mgr->findPackage(6)->memoryResident());
    EXPECT_NE(mgr->findAnimation(6, MakeLumetResourceId("anim")), nullptr);
    // Preloaded: the emitter holds its texture, in place in the image.
    CLumetResTex* fx = texture(6, "fx");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->mAcquireCount.load(), 1);
    mgr->unloadPackage(6);
    EXPECT_FALSE(mgr->isPackageLoaded(6));
}

TEST_F(LumetPackageFileTest, ABackgroundLoadOfAFileThatDoesNotOpenIsNotStarted) {
    EXPECT_FALSE(mgr->loadPackageAsync(7, "none.pak"));
    g_TaskMgr->update();
    EXPECT_FALSE(mgr->isPackageLoaded(7));
}

TEST_F(LumetPackageFileTest, ABackgroundLoadOfADamagedPackageLeavesTheIdUnloaded) {
    std::vector<uint8_t> bytes = PackageBytes();
    bytes[fixtures::LumetEntryOffset(0) + 16] = 0xF0;  // first block far past the resident part
    fixtures::WriteFileBytes(mFolder.path() / "bad.pak", bytes);
    ASSERT_TRUE(mgr->loadPackageAsync(8, "bad.pak"));
    // No command left in the queue is not enough: the worker may still be
    // running the read's completion, which posts the task.
    waitForTheFileWorker();
    g_TaskMgr->update();
    EXPECT_FALSE(mgr->isPackageLoaded(8));
}

// The engine shuts the effects down, then the files, then the task manager:
// a background load whose task has been posted but not yet run is deleted
// last, when its file handle is already gone with the file manager.
TEST_F(LumetPackageFileTest, ALoadTaskStillWaitingAtShutDownLeavesTheGoneFileHandleAlone) {
    Zant::Core::CTaskMgr* const kept = g_TaskMgr;
    g_TaskMgr = new Zant::Core::CTaskMgr();
    ASSERT_TRUE(mgr->loadPackageAsync(9, "fx.pak"));
    waitForTheFileWorker();
    g_LumetMgr = nullptr;
    delete mgr;
    mgr = nullptr;
    TermFile();
    delete g_TaskMgr;  // deletes the waiting task
    g_TaskMgr = kept;
}

}  // namespace
