// The texture file slot over a fixture archive, with textures made and
// released by a recording pair: the old texture lives through exactly the
// frame in which it was replaced, reloads before the texture is made read
// anew, and failed loads keep what is shown.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rt560e/kit/system/tovtxffile.h"
#include "tests/file/file_system_fixture.h"
#include "tests/fixtures/memory_thread.h"
#include "tests/fixtures/tov_archive_writer.h"

namespace {

struct Made {
    std::vector<uint8_t> bytes;
    int32_t kind;
    std::string name;
};
std::vector<Made> g_Made;
std::vector<clsTovTexture*> g_Live;
std::vector<clsTovTexture*> g_Released;

clsTovTexture* Create(const void* data, int32_t kind, const char* name, int32_t, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    g_Made.push_back({std::vector<uint8_t>(bytes, bytes + size), kind, name});
    // Distinct non-null handles that are never dereferenced.
    auto* texture = reinterpret_cast<clsTovTexture*>(static_cast<uintptr_t>(0x1000 * g_Made.size()));
    g_Live.push_back(texture);
    return texture;
}

void Release(clsTovTexture* texture) {
    g_Released.push_back(texture);
    std::erase(g_Live, texture);
}

const stcTxfTextureOps kRecording = {Create, Release};

class TxfFileTest : public filetest::FileSystemTest {
protected:
    void SetUp() override {
        start();
        g_Made.clear();
        g_Live.clear();
        g_Released.clear();
        gSetTxfTextureOps(&kRecording);
        writeFile("bg.dat", fixtures::MakeArchive({{"bg0001.qbtx", {1, 2, 3}},
                                                   {"bg0002.qbtx", {4, 5, 6, 7}},
                                                   {"bg0003.qbtx", {}}}));
        archive = new clsFile_Archive();
        ASSERT_TRUE(archive->mOpen("bg.dat"));
    }
    void TearDown() override {
        slot.mRelease();
        archive = nullptr;
        gSetTxfTextureOps(nullptr);
        stop();
    }
    // The backdrop's steps: ask for image n, wait for the read, make it.
    bool Show(int32_t n) {
        if (slot.mGetState() == n) return true;
        slot.mRetire();
        char name[32];
        std::snprintf(name, sizeof(name), "bg%04d.qbtx", n);
        slot.mSetState(n);
        const bool loading = slot.mLoad(archive, name, 6);
        while (slot.mIsLoading()) {
        }
        return slot.mCreateTexture() && loading;
    }

    clsFileBasePtr archive;
    stcTxfFile slot;
};

TEST_F(TxfFileTest, TheOldTextureLivesThroughExactlyOneFrame) {
    ASSERT_TRUE(Show(1));
    clsTovTexture* first = slot.mCurrent;
    ASSERT_EQ(g_Made.size(), 1u);
    EXPECT_EQ(g_Made[0].bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(g_Made[0].kind, 6);
    EXPECT_EQ(g_Made[0].name, "TovTxf_bg0001.qbtx");
    EXPECT_EQ(slot.mBuffer, nullptr);
    // Frame n: the image is replaced; the draws queued with the first stay valid.
    ASSERT_TRUE(Show(2));
    EXPECT_EQ(slot.mRetired, first);
    EXPECT_EQ(g_Live.size(), 2u);
    // Frame n + 1: the swap step releases it, once.
    slot.mReleaseRetired();
    EXPECT_EQ(g_Released, std::vector<clsTovTexture*>{first});
    slot.mReleaseRetired();
    EXPECT_EQ(g_Released.size(), 1u);
    EXPECT_EQ(g_Live, std::vector<clsTovTexture*>{slot.mCurrent});
}

// Once the texture is made, the slot's buffer is freed on the memory thread,
// so that the main thread does not wait for the free.
TEST_F(TxfFileTest, TheBufferIsFreedOnTheMemoryThreadOnceTheTextureIsMade) {
    fixtures::RecordingMemoryThread memory;
    slot.mSetState(1);
    ASSERT_TRUE(slot.mLoad(archive, "bg0001.qbtx", 6));
    while (slot.mIsLoading()) {
    }
    void* buffer = slot.mBuffer;
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(slot.mCreateTexture());
    EXPECT_EQ(slot.mBuffer, nullptr);
    EXPECT_EQ(memory.freed(), std::vector<void*>{buffer});
}

TEST_F(TxfFileTest, AskingForTheShownImageDoesNothing) {
    ASSERT_TRUE(Show(1));
    clsTovTexture* shown = slot.mCurrent;
    ASSERT_TRUE(Show(1));
    EXPECT_EQ(slot.mCurrent, shown);
    EXPECT_EQ(slot.mRetired, nullptr);
    EXPECT_EQ(g_Made.size(), 1u);
}

TEST_F(TxfFileTest, LoadingTwiceReadsAnew) {
    ASSERT_TRUE(slot.mLoad(archive, "bg0001.qbtx", 6));
    ASSERT_TRUE(slot.mLoad(archive, "bg0002.qbtx", 6));
    while (slot.mIsLoading()) {
    }
    ASSERT_TRUE(slot.mCreateTexture());
    ASSERT_EQ(g_Made.size(), 1u);
    EXPECT_EQ(g_Made[0].bytes, (std::vector<uint8_t>{4, 5, 6, 7}));
}

TEST_F(TxfFileTest, FailedLoadsKeepTheCurrentTexture) {
    ASSERT_TRUE(Show(1));
    clsTovTexture* shown = slot.mCurrent;
    struct Case {
        const char* name;
        bool useArchive;
    };
    const Case cases[] = {{"bg0009.qbtx", true}, {"bg0003.qbtx", true}, {"bg0001.qbtx", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(slot.mLoad(c.useArchive ? archive : clsFileBasePtr(), c.name, 6));
        EXPECT_EQ(slot.mBuffer, nullptr);
        EXPECT_TRUE(slot.mCreateTexture());
        EXPECT_EQ(slot.mCurrent, shown);
    }
    stcTxfFile empty;
    EXPECT_FALSE(empty.mCreateTexture());
    EXPECT_FALSE(empty.mIsLoading());
}

TEST_F(TxfFileTest, ClearForgetsAndReleaseReleases) {
    ASSERT_TRUE(Show(1));
    ASSERT_TRUE(Show(2));
    stcTxfFile other;
    uint8_t outside[2] = {9, 9};
    other.mAttachBuffer(outside, 2);
    ASSERT_TRUE(other.mCreateTexture());
    EXPECT_EQ(g_Made.back().bytes, (std::vector<uint8_t>{9, 9}));
    other.mClear();  // forgotten, not released
    EXPECT_EQ(g_Released.size(), 0u);
    EXPECT_EQ(other.mGetState(), -1);
    slot.mSetState(2);
    slot.mRelease();
    EXPECT_EQ(g_Released.size(), 2u);
    EXPECT_EQ(slot.mGetState(), 2);
    EXPECT_EQ(slot.mSpare, -1);
    slot.mReleaseCurrent();
    EXPECT_EQ(slot.mGetState(), -1);
}

}  // namespace
