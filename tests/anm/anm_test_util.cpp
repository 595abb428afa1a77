/*
 * Runs the animation library without a graphics device by supplying the callbacks it uses to make
 * and release textures, set their flags and draw quads. StartLibrary empties the records and
 * installs the callbacks; whatever the library then passes them is kept in two static stores for
 * the tests to inspect. A texture is known by its index in MadeTextures, which TokenOf and IndexOf
 * convert to and from a pointer. StopLibrary tears everything down and checks that textures were
 * released.
 */
#include "tests/anm/anm_test_util.h"

#include <cstring>

namespace anmtest {

namespace {

// Tokens are addresses inside this array: never dereferenced.
uint8_t g_TokenBase[1];

void RecordQuad(const stcAnmQuad& quad) { Recorded().quads.push_back(quad); }
void RecordShadow(const stcAnmShadowQuad& quad) { Recorded().shadows.push_back(quad); }
void RecordFlag(clsTovTexture* texture, uint8_t flag) { Recorded().textureFlags.emplace_back(IndexOf(texture), flag); }

clsTovTexture* Make(const void* pixels, uint32_t width, uint32_t height, uint32_t format, const char*) {
    // Format 0x2000001 takes 4 bytes a pixel and the rest 1, so an 8 x 8 texture copies 256 or 64
    // bytes.
    const uint32_t bytes = width * height * (format == 0x2000001 ? 4 : 1);
    const uint8_t* p = static_cast<const uint8_t*>(pixels);
    MadeTextures().push_back({width, height, format, std::vector<uint8_t>(p, p + bytes), false});
    return TokenOf(MadeTextures().size() - 1);
}

// Entries are marked, not erased: erasing would shift the indexes behind later tokens and hide a
// second release. A null texture gives -1 and stops at the ASSERT, before the indexing.
void Release(clsTovTexture* texture) {
    const int64_t index = IndexOf(texture);
    ASSERT_GE(index, 0);
    EXPECT_FALSE(MadeTextures()[size_t(index)].released) << "texture released twice";
    MadeTextures()[size_t(index)].released = true;
}

}  // namespace

Recorder& Recorded() {
    static Recorder recorder;
    return recorder;
}

std::vector<MadeTexture>& MadeTextures() {
    static std::vector<MadeTexture> made;
    return made;
}

// The added 1 matches the one IndexOf subtracts: index 2 becomes base + 3 and comes back as 2.
clsTovTexture* TokenOf(size_t index) { return reinterpret_cast<clsTovTexture*>(g_TokenBase + 1 + index); }

int64_t IndexOf(const clsTovTexture* token) {
    if (token == nullptr) return -1;
    return reinterpret_cast<const uint8_t*>(token) - (g_TokenBase + 1);
}

void StartLibrary() {
    Recorded().clear();
    MadeTextures().clear();
    // The callbacks go in before `anmInit`, so that textures made during start-up are recorded
    // too.
    anmSetTextureMaker(Make, Release);
    anmSetTextureFlagSetter(RecordFlag);
    anmSetQuadSink(RecordQuad, RecordShadow);
    anmSetViewProjSource(nullptr);
    anmSetOptionQuery(nullptr);
    anmSetDrawFlagMode(1);
    anmSetPaused(0);
    anmInit();
}

void StopLibrary() {
    anmReleaseAllPlayManagers();
    anmTerm();
    for (clsAnimeFileTable& table : g_AnimeFileTables) table.mClear();
    anmSetQuadSink(nullptr, nullptr);
    anmSetViewProjSource(nullptr);
    anmSetOptionQuery(nullptr);
    // The shadow texture stays made; every other texture went back.
    for (size_t i = 0; i < MadeTextures().size(); ++i) {
        if (TokenOf(i) == anmGetShadowTexture()) continue;
        EXPECT_TRUE(MadeTextures()[i].released) << "texture " << i << " was not released";
    }
    // Removed last, because the teardown above still needs Release to mark textures as returned.
    anmSetTextureMaker(nullptr, nullptr);
    anmSetTextureFlagSetter(nullptr);
}

void AnmTest::SetUp() { StartLibrary(); }
void AnmTest::TearDown() { StopLibrary(); }

void AnmTest::LoadSlot(int32_t slot, const std::vector<uint8_t>& plain) {
    const std::vector<uint8_t> packed = fixtures::MakeAnmLzs(plain);
    ASSERT_TRUE(g_AnimeFileTables[slot].mLoadLzsImage(packed.data(), packed.size()));
}

// Returns null if no manager could be created, so callers should check. (480, 272) is the middle
// of a 960 x 544 screen.
clsAnimPlayManager* AnmTest::Play(int32_t entry, int32_t anim, int32_t frame) {
    clsAnimPlayManager* manager = anmCreatePlayManager();
    if (manager == nullptr) return nullptr;
    manager->screenMode = 1;
    manager->mSetPositionXYZ(480.0f, 272.0f, 0.0f, 0);
    manager->mSetAnimation(entry, anim, 255, 255);
    manager->mPlay(frame);
    manager->mSetVisible(1);
    return manager;
}

std::vector<fixtures::AnmKeyDesc> ControlKeys(const std::vector<std::array<int32_t, 2>>& keys) {
    std::vector<fixtures::AnmKeyDesc> out;
    for (const auto& k : keys) {
        fixtures::AnmKeyDesc key;
        key.frame = static_cast<int16_t>(k[0]);
        key.control = static_cast<uint8_t>(k[1]);
        out.push_back(key);
    }
    return out;
}

}  // namespace anmtest
