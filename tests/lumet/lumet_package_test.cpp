// Effect packages: the checks of the format reader against damaged bytes, the
// load of every resource kind, lookups by id and index, and the holders that
// keep resources acquired.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/fixtures/cmp_fixtures.h"
#include "core/memory/heap.h"
#include "lumet/package.h"
#include "lumet/package_format.h"
#include "tests/fixtures/lumet_writer.h"

namespace {

using namespace Zant::Lumet;
using fixtures::LumetPackageDesc;

// Builds small effect packages in memory, loads them and checks what the package then reports, for
// sound images as well as images with one field changed. The image comes from the fixture writer,
// goes into a wrapper that keeps the bytes next to the package, and is loaded in the wrapper's
// constructor, where a null error means success. Later tests follow the reference graph from
// animations and groups through emitters to textures, watching acquire counts, holds and the drawn
// flag. Bytes must be changed before the wrapper is built, since loading happens right there.
void Put32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
    for (int b = 0; b < 4; ++b) (*bytes)[at + b] = static_cast<uint8_t>(value >> (8 * b));
}

// A 2 x 2 texture at 32 bits per pixel takes 2 * 2 * 4 = 16 bytes, which is why 16 filler bytes
// are a complete image.
fixtures::LumetTextureDesc PlainTexture(const std::string& id) {
    fixtures::LumetTextureBody body;
    body.bitsPerPixel = 32;
    body.width = body.height = 2;
    body.unpacked.assign(16, 0x5A);
    return {id, 2, 2, fixtures::LumetTextureBlockBody(body)};
}

// Resource array: 0 group, 1 anim, 2 emitter, 3 texture (the shader goes to
// its own array).
LumetPackageDesc FullPackage() {
    // The references form a chain: group 0 names animation 1, which names emitter 2, whose first
    // and third records name texture 3. The -1 entries name nothing. Tests below rely on these
    // indices, so reordering the blocks means changing the numbers too.
    LumetPackageDesc desc;
    fixtures::LumetEmitterRecordDesc withTexture;
    withTexture.texture = 3;
    withTexture.bytes[0] = 1;
    withTexture.bytes[1] = 2;
    withTexture.bytes[2] = 255;
    withTexture.value = 0.25f;
    withTexture.fill = 9;
    fixtures::LumetEmitterRecordDesc without;
    desc.typed = {
        {"grp", fixtures::kLumetBlockGroup, fixtures::LumetGroupBody({1, -1})},
        {"anim01", fixtures::kLumetBlockAnimation, fixtures::LumetAnimationBody({2, -1})},
        {"emit", fixtures::kLumetBlockEmitter, fixtures::LumetEmitterBody({withTexture, without, withTexture})},
        {"shader", fixtures::kLumetBlockEmitterShader, fixtures::LumetShaderBody(40)},
    };
    desc.textures = {PlainTexture("tex0")};
    return desc;
}

// The bytes are declared before the package, so they are filled before the load uses them and
// destroyed after the package, which was given a pointer into them.
struct Loaded {
    std::vector<uint8_t> bytes;
    CLumetPackage package;
    const char* error = nullptr;
    explicit Loaded(std::vector<uint8_t> data, bool preload = false) : bytes(std::move(data)) {
        error = package.loadImage(bytes.data(), bytes.size(), false, preload);
    }
};

// The first character lands in the lowest byte: 'A' (0x41) and 'B' (0x42) give 0x4241. Eight
// characters fill the 64-bit key, so a longer name is cut and shares its key with its first eight.
// Turning a key back into text needs nine bytes, for the terminator.
TEST(LumetResourceId, NamesBecomeLittleEndianKeysAndBack) {
    EXPECT_EQ(MakeLumetResourceId("AB"), 0x4241u);
    EXPECT_EQ(MakeLumetResourceId("abcdefghij"), MakeLumetResourceId("abcdefgh"));
    EXPECT_EQ(MakeLumetResourceId(""), 0u);
    char text[9];
    LumetResourceIdText(MakeLumetResourceId("abcdefgh"), text);
    EXPECT_STREQ(text, "abcdefgh");
    LumetResourceIdText(MakeLumetResourceId("fx"), text);
    EXPECT_STREQ(text, "fx");
    // FNV-1a of eight zero bytes.
    EXPECT_EQ(LumetHashKey(0), 0xA8C7F832281A39C5ull);
}

// With no entries there is nothing to look up, update, unload or release, yet each of these calls
// must still work and the lookups must give null.
TEST(LumetPackage, ZeroCountsLoadEmptyAndDestroyCleanly) {
    Loaded loaded(fixtures::WriteLumetPackage({}));
    ASSERT_EQ(loaded.error, nullptr);
    EXPECT_EQ(loaded.package.resourceCount(), 0);
    EXPECT_EQ(loaded.package.shaderCount(), 0);
    EXPECT_EQ(loaded.package.getResource(0), nullptr);
    EXPECT_EQ(loaded.package.findAnimation(MakeLumetResourceId("x")), nullptr);
    loaded.package.update();
    loaded.package.unloadAll();
    loaded.package.clearHolds();
}

TEST(LumetPackage, EveryKindLoadsInItsSlotAndIsFoundById) {
    Loaded loaded(fixtures::WriteLumetPackage(FullPackage()));
    ASSERT_EQ(loaded.error, nullptr);
    const CLumetPackage& p = loaded.package;
    ASSERT_EQ(p.resourceCount(), 4);
    ASSERT_EQ(p.shaderCount(), 1);
    const uint32_t classes[4] = {kLumetClassGrp, kLumetClassAnm, kLumetClassEfct, kLumetClassTex};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(p.getResource(i), nullptr) << i;
        EXPECT_EQ(p.getResource(i)->mClassCode, classes[i]) << i;
        // The shader is the fourth entry in the file but has its own array, so the texture sits in
        // slot 3 while its entry index is 4.
        EXPECT_EQ(p.getResource(i)->mEntryIndex, i < 3 ? i : 4) << i;
    }
    // Class codes share bits: only the texture itself counts as a texture.
    EXPECT_FALSE(p.getResource(0)->isClass(kLumetClassTex));
    EXPECT_FALSE(p.getResource(2)->isClass(kLumetClassTex));
    EXPECT_TRUE(p.getResource(3)->isClass(kLumetClassTex));
    EXPECT_EQ(p.getResource(-1), nullptr);
    EXPECT_EQ(p.getResource(4), nullptr);
    ASSERT_NE(p.getShader(0), nullptr);
    EXPECT_EQ(p.getShader(0)->mRecord[1], 7);
    EXPECT_EQ(p.findAnimation(MakeLumetResourceId("anim01")), p.getResource(1));
    EXPECT_EQ(p.findEmitter(MakeLumetResourceId("emit")), p.getResource(2));
    EXPECT_EQ(p.findTexture(MakeLumetResourceId("tex0")), p.getResource(3));
    // The id exists, but belongs to an emitter: a lookup for one kind must not return a resource
    // of another.
    EXPECT_EQ(p.findAnimation(MakeLumetResourceId("emit")), nullptr);

    auto* texture = p.findTexture(MakeLumetResourceId("tex0"));
    EXPECT_EQ(texture->mWidth, 2u);
    EXPECT_EQ(texture->bitsPerPixel(), 32);
    Zant::Core::CEngineVector<uint8_t> pixels;
    ASSERT_TRUE(texture->unpackData(&pixels));
    EXPECT_EQ(pixels, Zant::Core::CEngineVector<uint8_t>(16, 0x5A));
}

TEST(LumetPackage, EmitterRecordsGiveTheirShaderData) {
    Loaded loaded(fixtures::WriteLumetPackage(FullPackage()));
    ASSERT_EQ(loaded.error, nullptr);
    auto* emitter = loaded.package.findEmitter(MakeLumetResourceId("emit"));
    ASSERT_NE(emitter, nullptr);
    ASSERT_EQ(emitter->emitterCount(), 3);
    EXPECT_EQ(emitter->textureIndex(0), 3);
    EXPECT_EQ(emitter->textureIndex(1), -1);
    // Index 3 is past the three records and gives the same -1 as a record without a texture, so
    // callers cannot tell the two apart by the result.
    EXPECT_EQ(emitter->textureIndex(3), -1);
    // The output is 640 bytes copied from the record followed by four floats, 640 + 16 = 656.
    uint8_t data[656];
    emitter->shaderData(0, data);
    // The filler grows by one per byte from 9, so these values show which part of the record was
    // copied: output byte 0 is record byte 256 and output byte 639 is record byte 895. Both wrap
    // to eight bits, 265 to 9 and 904 to 136.
    EXPECT_EQ(data[0], static_cast<uint8_t>(9 + 256));
    EXPECT_EQ(data[639], static_cast<uint8_t>(9 + 895));
    float tail[4];
    std::memcpy(tail, data + 640, 16);
    // The three bytes become floats at their plain value, not scaled to 0..1: 255 stays 255.0. The
    // fourth float is the record's own value.
    EXPECT_FLOAT_EQ(tail[0], 1.0f);
    EXPECT_FLOAT_EQ(tail[1], 2.0f);
    EXPECT_FLOAT_EQ(tail[2], 255.0f);
    EXPECT_FLOAT_EQ(tail[3], 0.25f);
}

// A repeated id is not an error. The lookup by id gives the first entry, and the second can still
// be reached by its index, so code that walks the slots sees both.
TEST(LumetPackage, DuplicateIdsKeepTheFirstInTheMapAndBothSlots) {
    LumetPackageDesc desc;
    desc.typed = {{"same", fixtures::kLumetBlockAnimation, fixtures::LumetAnimationBody({})},
                  {"same", fixtures::kLumetBlockAnimation, fixtures::LumetAnimationBody({0})}};
    desc.textures = {PlainTexture("t"), PlainTexture("t")};
    Loaded loaded(fixtures::WriteLumetPackage(desc));
    ASSERT_EQ(loaded.error, nullptr);
    ASSERT_EQ(loaded.package.resourceCount(), 4);
    EXPECT_EQ(loaded.package.findAnimation(MakeLumetResourceId("same")), loaded.package.getResource(0));
    EXPECT_NE(loaded.package.getResource(1), nullptr);
    EXPECT_EQ(loaded.package.findTexture(MakeLumetResourceId("t")), loaded.package.getResource(2));
    EXPECT_NE(loaded.package.getResource(3), nullptr);
}

TEST(LumetPackage, CompressedTextureUnpacks) {
    // A 16-entry palette at four bytes each is 64 bytes, and 4 x 4 pixels at one byte each are 16
    // more. The repeating values below compress easily.
    std::vector<uint8_t> plain(64 + 16);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i % 5);
    fixtures::LumetTextureBody body;
    body.bitsPerPixel = 8;
    body.paletteCount = 16;
    body.width = body.height = 4;
    body.unpacked = plain;
    body.stored = fixtures::MakeCmpLzZlibLayer(plain);
    ASSERT_FALSE(body.stored.empty());
    // Equal sizes would make the stored and unpacked sizes agree, as they do for a plain texture,
    // and the test would lose what sets a compressed one apart.
    ASSERT_NE(body.stored.size(), plain.size());
    LumetPackageDesc desc;
    desc.textures = {{"packed", 4, 4, fixtures::LumetTextureBlockBody(body)}};
    Loaded loaded(fixtures::WriteLumetPackage(desc));
    ASSERT_EQ(loaded.error, nullptr);
    auto* texture = loaded.package.findTexture(MakeLumetResourceId("packed"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->paletteCount(), 16);
    Zant::Core::CEngineVector<uint8_t> out;
    ASSERT_TRUE(texture->unpackData(&out));
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), plain);
}

// Each case damages one field of the full package; the load must refuse it
// with a clear reason instead of reading outside the bytes.
struct DamageCase {
    const char* name;
    std::function<void(std::vector<uint8_t>*)> damage;
};

class LumetPackageDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(LumetPackageDamage, LoadFailsWithAReason) {
    std::vector<uint8_t> bytes = fixtures::WriteLumetPackage(FullPackage());
    GetParam().damage(&bytes);
    Loaded loaded(bytes);
    ASSERT_NE(loaded.error, nullptr);
    EXPECT_GT(std::strlen(loaded.error), 0u);
    // A failed load must leave the package empty, not half filled: entries accepted before the bad
    // one may not stay visible.
    EXPECT_EQ(loaded.package.resourceCount(), 0);
    EXPECT_EQ(loaded.package.getResource(0), nullptr);
}

// Reads the block offset from the entry, lowest byte first. The top byte is widened before the
// shift because shifting it as an int could run into the sign bit.
size_t BlockOf(const std::vector<uint8_t>& bytes, size_t entry) {
    const size_t at = fixtures::LumetEntryOffset(entry) + 16;
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | size_t(bytes[at + 3]) << 24;
}

// The image is damaged after it is written, so block positions are read back from the entries
// through BlockOf. Some values aim at the arithmetic of the checks: in CountsSumWraps, 0xFFFFFFFF
// + 2 is 1 in 32 bits, so a sum kept in 32 bits would look small, and an offset of 0xFFFFFFF0
// could wrap once a size is added. Others miss by little: EmitterCountPastBlock claims four
// records where three were written.
INSTANTIATE_TEST_SUITE_P(
    Cases, LumetPackageDamage,
    ::testing::Values(
        DamageCase{"Truncated", [](std::vector<uint8_t>* b) { b->resize(40); }},
        DamageCase{"ResidentPastEnd", [](std::vector<uint8_t>* b) { Put32(b, 32, uint32_t(b->size() + 1)); }},
        DamageCase{"ResidentBelowHeader", [](std::vector<uint8_t>* b) { Put32(b, 32, 20); }},
        DamageCase{"HugeCount", [](std::vector<uint8_t>* b) { Put32(b, 4, 0xFFFFFFFFu); }},
        DamageCase{"CountsSumWraps", [](std::vector<uint8_t>* b) { Put32(b, 8, 0xFFFFFFFFu); Put32(b, 16, 2); }},
        DamageCase{"ShaderCountDisagrees", [](std::vector<uint8_t>* b) { Put32(b, 20, 0); Put32(b, 4, 2); }},
        DamageCase{"BlockOffsetPastResident", [](std::vector<uint8_t>* b) { Put32(b, fixtures::LumetEntryOffset(1) + 16, 0xFFFFFFF0u); }},
        DamageCase{"BlockSizePastResident", [](std::vector<uint8_t>* b) { Put32(b, BlockOf(*b, 0) + 8, 0x7FFFFFFFu); }},
        DamageCase{"BlockSizeBelowKey", [](std::vector<uint8_t>* b) { Put32(b, BlockOf(*b, 3) + 8, 4); }},
        DamageCase{"UnknownTypeCode", [](std::vector<uint8_t>* b) { Put32(b, BlockOf(*b, 0) + 12, 9); }},
        DamageCase{"TextureTypeInTypedBlock", [](std::vector<uint8_t>* b) { Put32(b, BlockOf(*b, 0) + 12, 0); }},
        DamageCase{"GroupCountPastBlock", [](std::vector<uint8_t>* b) { Put32(b, BlockOf(*b, 0) + 16, 1000); }},
        DamageCase{"GroupCountNegative", [](std::vector<uint8_t>* b) { Put32(b, BlockOf(*b, 0) + 16, 0x80000000u); }},
        DamageCase{"AnimationTablePastBlock", [](std::vector<uint8_t>* b) { Put32(b, BlockOf(*b, 1) + 64, 5000); }},
        DamageCase{"AnimationRefsPastBlock", [](std::vector<uint8_t>* b) { (*b)[BlockOf(*b, 1) + 36] = 200; }},
        DamageCase{"EmitterCountPastBlock", [](std::vector<uint8_t>* b) { (*b)[BlockOf(*b, 2) + 24] = 4; }},
        DamageCase{"EmitterRecordsOffsetPastBlock", [](std::vector<uint8_t>* b) { Put32(b, BlockOf(*b, 2) + 32, 0xFFFFFFF0u); }},
        DamageCase{"TextureEntryTypeCode", [](std::vector<uint8_t>* b) { Put32(b, fixtures::LumetEntryOffset(4) + 12, 2); }},
        DamageCase{"TextureBlockPastFile", [](std::vector<uint8_t>* b) { Put32(b, fixtures::LumetEntryOffset(4) + 8, 0x10000); }},
        DamageCase{"TextureBlockBelowHeader", [](std::vector<uint8_t>* b) { Put32(b, fixtures::LumetEntryOffset(4) + 8, 20); }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// Unlike the damage cases above, these images load without an error. The texture header is judged
// when the data is unpacked, which must then fail and leave the output empty.
TEST(LumetTexture, DamagedHeadersGiveNoData) {
    struct Case {
        const char* name;
        size_t field;  // within the 32-byte header
        uint32_t value;
    };
    // The plain texture holds 16 bytes, so an unpacked size of 17 is off by just one. The zero
    // cases are written by hand below and do not use their value column.
    const Case cases[] = {
        {"zero depth", 14, 0},
        {"zero first dimension", 8, 0},
        {"end marker", 28, 0xFFFFFFFFu},
        {"stored size past block", 0, 0x100000},
        {"unpacked size differs for plain data", 4, 17},
        {"unpacked size beyond any texture", 4, 0x80000000u},
    };
    for (const Case& c : cases) {
        LumetPackageDesc desc;
        desc.textures = {PlainTexture("t")};
        std::vector<uint8_t> bytes = fixtures::WriteLumetPackage(desc);
        const size_t header = BlockOf(bytes, 0) + 16;
        // The depth is cleared as one byte and the dimension as two. A four-byte write would also
        // wipe the fields beside them, and the case would no longer test a single fault.
        if (c.field == 14) {
            bytes[header + 14] = 0;
        } else if (c.field == 8) {
            bytes[header + 8] = bytes[header + 9] = 0;
        } else {
            Put32(&bytes, header + c.field, c.value);
        }
        Loaded loaded(bytes);
        ASSERT_EQ(loaded.error, nullptr) << c.name;
        Zant::Core::CEngineVector<uint8_t> out;
        EXPECT_FALSE(loaded.package.findTexture(MakeLumetResourceId("t"))->unpackData(&out)) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
    }
}

// Holders are shared per resource: asking twice gives the same holder, and what it depends on
// stays acquired until both references have gone.
TEST(LumetHolder, AcquiringTwiceGivesOneHolderAndUpdateForgetsItAfterRelease) {
    Loaded loaded(fixtures::WriteLumetPackage(FullPackage()));
    ASSERT_EQ(loaded.error, nullptr);
    CLumetPackage& p = loaded.package;
    auto* anim = p.findAnimation(MakeLumetResourceId("anim01"));
    auto* texture = p.findTexture(MakeLumetResourceId("tex0"));
    auto first = p.acquireResource(anim);
    auto second = p.acquireResource(anim);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    // The animation references the emitter, which references the texture
    // twice (records 0 and 2): one holder each, the texture acquired once.
    EXPECT_EQ(first->dependencyCount(), 1u);
    EXPECT_EQ(texture->mAcquireCount.load(), 1);
    // One holder each for the animation, the emitter and the texture. The group names the
    // animation, but references are followed downwards, so it gets none.
    EXPECT_EQ(p.holderCount(), 3u);
    CResourceHolder* old = first.get();
    first.reset();
    second.reset();
    EXPECT_EQ(texture->mAcquireCount.load(), 0);
    // The counts have already dropped by now. The update clears the released holders out of the
    // package's table, and the next acquisition has to build the chain again.
    p.update();
    EXPECT_EQ(p.holderCount(), 0u);
    auto again = p.acquireResource(anim);
    ASSERT_TRUE(again);
    (void)old;
    EXPECT_EQ(texture->mAcquireCount.load(), 1);
    EXPECT_FALSE(p.acquireResource(nullptr));
}

// The animation names itself, the group, index 7, which is past the two entries, and -3. The group
// names the animation back, so a walk that did not notice resources already being visited would
// never end.
TEST(LumetHolder, SelfAndCyclicReferencesEndWithoutRecursion) {
    LumetPackageDesc desc;
    // 0: animation naming itself and the group; 1: group naming the animation.
    desc.typed = {{"self", fixtures::kLumetBlockAnimation, fixtures::LumetAnimationBody({0, 1, 7, -3})},
                  {"grp", fixtures::kLumetBlockGroup, fixtures::LumetGroupBody({0})}};
    Loaded loaded(fixtures::WriteLumetPackage(desc));
    ASSERT_EQ(loaded.error, nullptr);
    auto holder = loaded.package.acquireResource(loaded.package.getResource(0));
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->dependencyCount(), 1u);  // the group; itself and the bad indices skipped
    loaded.package.getResource(0)->hold(1);
    loaded.package.getResource(0)->unload();
    // The holder is still alive at this point. It is released after this call, at the end of the
    // scope, and before the package, which was declared earlier.
    CResourceHolder::releaseThreadStack();
}

// Both animations name each other and the texture in slot 2, so the texture can be reached from
// either one by two routes.
TEST(LumetHolder, AnimationsNamingEachOtherHoldAndUnloadWithoutRecursion) {
    LumetPackageDesc desc;
    desc.typed = {{"a", fixtures::kLumetBlockAnimation, fixtures::LumetAnimationBody({1, 2})},
                  {"b", fixtures::kLumetBlockAnimation, fixtures::LumetAnimationBody({0, 2})}};
    desc.textures = {PlainTexture("t")};
    Loaded loaded(fixtures::WriteLumetPackage(desc));
    ASSERT_EQ(loaded.error, nullptr);
    auto* texture = loaded.package.findTexture(MakeLumetResourceId("t"));
    loaded.package.getResource(0)->hold(3);
    // The hold is set, not added up: although two routes lead to the texture, the result is 3 and
    // not 6.
    EXPECT_EQ(texture->mHold, 3);
    // Marks the texture as drawn so that the unload below has something to clear. That unload
    // starts from the other animation, showing that the texture is reached from both ends.
    texture->touch();
    loaded.package.getResource(1)->unload();
    EXPECT_FALSE(texture->mDrawn);
    EXPECT_EQ(texture->mHold, 0);
    auto holder = loaded.package.acquireResource(loaded.package.getResource(0));
    ASSERT_TRUE(holder);
    EXPECT_EQ(texture->mAcquireCount.load(), 1);
}

// Preloading counts as one use of the emitter, and the emitter keeps its textures acquired while
// its use count is above zero.
TEST(LumetHolder, PreloadAcquiresEmitterTexturesUntilDestruction) {
    Loaded loaded(fixtures::WriteLumetPackage(FullPackage()), true);
    ASSERT_EQ(loaded.error, nullptr);
    auto* emitter = loaded.package.findEmitter(MakeLumetResourceId("emit"));
    auto* texture = loaded.package.findTexture(MakeLumetResourceId("tex0"));
    EXPECT_EQ(emitter->mUseCount.load(), 1);
    EXPECT_EQ(texture->mAcquireCount.load(), 1);
    // Goes from 1 to 2 and back to 1. The texture's count must not follow each use, and falls when
    // the last use is released below.
    emitter->addUse();
    emitter->releaseUse();
    EXPECT_EQ(texture->mAcquireCount.load(), 1);
    emitter->releaseUse();
    EXPECT_EQ(texture->mAcquireCount.load(), 0);
    // The count must stop at zero. If it went to -1, the next use would bring it to 0 instead of
    // 1.
    emitter->releaseUse();  // one too many: nothing happens
    EXPECT_EQ(emitter->mUseCount.load(), 0);
}

TEST(LumetTexture, IdleCountdownDropsTheDrawnCopyAfterSixtyOneUpdates) {
    Loaded loaded(fixtures::WriteLumetPackage(FullPackage()));
    auto* texture = loaded.package.findTexture(MakeLumetResourceId("tex0"));
    texture->touch();
    // The boundary is exact: after 60 updates the drawn copy is still there, and the 61st drops
    // it.
    for (int i = 0; i < 60; ++i) loaded.package.update();
    EXPECT_TRUE(texture->mDrawn);
    loaded.package.update();
    EXPECT_FALSE(texture->mDrawn);

    texture->touch();
    texture->hold(1);
    // 100 updates are well past the 61 that dropped the copy above, so it is the hold that keeps
    // it. Once the holds are cleared, unloading takes it away without waiting for the countdown.
    for (int i = 0; i < 100; ++i) loaded.package.update();
    EXPECT_TRUE(texture->mDrawn);
    loaded.package.clearHolds();
    loaded.package.unloadAll();
    EXPECT_FALSE(texture->mDrawn);
}

}  // namespace
