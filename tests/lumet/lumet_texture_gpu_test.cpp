// Package resources on the device: the format a texture block's codes
// choose, the pixels that reach the GPU texture, read back, from a
// whole-file image and from a block read through the package file, and the
// emitters' shader data buffers.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "file/file_handle.h"
#include "file/file_mgr.h"
#include "gra/gra_shader_resource_buffer.h"
#include "gra/gra_tex.h"
#include "lumet/package.h"
#include "lumet/resource.h"
#include "tests/fixtures/cmp_fixtures.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/lumet_writer.h"
#include "tests/gra/gpu_read.h"
#include "tests/lumet/lumet_gpu_fixture.h"

namespace {

using namespace Zant::Lumet;

// Runs package textures and emitters through the graphics device and checks what comes out. Most
// tests write a package with the fixtures, load it as one image or through the manager, look the
// resource up by id and take a holder from acquireResource before asking for its texture. The
// bytes read back from the device must equal the unpacked body after its palette. Lifetimes are
// checked too: a device copy goes after enough updates without a draw or with its last holder.
// Emitters need no holder, as their buffers are there once the package is loaded.
TEST(LumetTextureFormat, CodesBitDepthAndPaletteChooseTheGraphicsFormat) {
    struct Case {
        uint8_t format, bits;
        uint16_t palette;
        uint32_t code;
        bool paletted;
    };
    // A palette matters only beside some codes: format 0 with 8 bits gives 0x800001 with a palette
    // and 0x800005 without, while at 32 bits the palette changes nothing. Format 1 with a palette
    // gets the same code as format 0 but is not paletted. Code 0 means no format was found, as for
    // format 0 with 16 bits.
    const Case cases[] = {
        {0, 4, 16, 0x400001, true},   {0, 8, 16, 0x800001, true},   {0, 8, 0, 0x800005, false},
        {0, 32, 0, 0x2000001, false}, {0, 32, 16, 0x2000001, false}, {1, 8, 16, 0x800001, false},
        {2, 4, 16, 0x400001, false},  {0, 16, 0, 0, false},          {3, 4, 0, 0x400002, false},
        {4, 4, 0, 0x400002, false},   {5, 8, 0, 0x800002, false},    {6, 8, 0, 0x800003, false},
        {7, 8, 0, 0x800006, false},   {8, 8, 0, 0, false},           {255, 32, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format) + ", " + std::to_string(c.bits) + " bits, palette " +
                     std::to_string(c.palette));
        const LumetTextureFormat chosen = LumetChooseTextureFormat(c.format, c.bits, c.palette);
        EXPECT_EQ(chosen.code, c.code);
        EXPECT_EQ(chosen.paletted, c.paletted);
    }
}

// Bytes step by 13 and wrap at 256; as 13 is odd, no value repeats within 256 bytes, so shifted or
// swapped data shows up in a comparison. Seed 7 gives 7, 20, 33.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 13);
    return bytes;
}

struct GpuCase {
    const char* name;
    uint8_t format, bits;
    uint16_t palette;
    // Serves as both width and height. A side of 4 at 4 bits makes 8 bytes of pixels, a side of 2
    // at 32 bits makes 16.
    uint16_t side;
    bool compressed;
    uint32_t code;  // 0: no texture
};

class LumetTextureGpuTest : public lumet_test::LumetGpuTest {
protected:
    // A failed ASSERT leaves the test body at once with the member still set, so the reference is
    // dropped here and not only in the body.
    void released() override { texture.reset(); }
    Zant::Gra::CGraTexPtr texture;
};

TEST_F(LumetTextureGpuTest, PackageTexturesReachTheDeviceWithTheirPixels) {
    const GpuCase cases[] = {
        {"bgra32", 0, 32, 0, 2, false, 0x2000001},  {"single8", 0, 8, 0, 4, true, 0x800005},
        {"palette8", 0, 8, 16, 4, false, 0x800001}, {"bc1code3", 3, 4, 0, 4, false, 0x400002},
        {"bc1code4", 4, 4, 0, 4, true, 0x400002},   {"bc3", 6, 8, 0, 4, false, 0x800003},
        {"bits16", 0, 16, 0, 2, false, 0},          {"format9", 9, 8, 0, 4, false, 0},
    };
    for (const GpuCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Palette entries take 4 bytes, so 16 entries put 64 bytes ahead of the pixels.
        const size_t paletteBytes = size_t(c.palette) * 4;
        // The division comes last: 4 x 4 x 4 / 8 gives 8, while 4 / 8 taken first would give 0.
        const size_t pixelBytes = size_t(c.side) * c.side * c.bits / 8;
        fixtures::LumetTextureBody body;
        body.format = c.format;
        body.bitsPerPixel = c.bits;
        body.paletteCount = c.palette;
        body.width = body.height = c.side;
        body.unpacked = Pattern(paletteBytes + pixelBytes, 7);
        // The unpacked bytes stay in the body for the comparison below; the compressed cases only
        // add a stored form of the same data.
        if (c.compressed) body.stored = fixtures::MakeCmpLzZlibLayer(body.unpacked);
        fixtures::LumetPackageDesc desc;
        desc.textures = {{c.name, c.side, c.side, fixtures::LumetTextureBlockBody(body)}};
        // Declared before the package, so the image is destroyed after it.
        const std::vector<uint8_t> bytes = fixtures::WriteLumetPackage(desc);
        CLumetPackage package;
        ASSERT_EQ(package.loadImage(bytes.data(), bytes.size(), false, false), nullptr);
        CLumetResTex* resource = package.findTexture(MakeLumetResourceId(c.name));
        ASSERT_NE(resource, nullptr);
        // Held to the end of the iteration, so the device copy that goes below is dropped by the
        // countdown and not by the last holder leaving.
        auto holder = package.acquireResource(resource);
        texture = resource->getTexture(false);
        // The countdown is set even when no texture comes back, as this check also runs for the
        // cases with code 0.
        EXPECT_EQ(resource->mCountdown, 60);
        if (c.code == 0) {
            EXPECT_FALSE(texture);
            EXPECT_FALSE(resource->hasGpuTexture());
            continue;
        }
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->formatCode, c.code);
        EXPECT_EQ(texture->width, c.side);
        EXPECT_EQ(texture->height, c.side);
        EXPECT_EQ(std::string(texture->name), std::string(c.name) + "_anmtex");
        // The pixels start after the palette, which goes with the texture.
        const std::vector<uint8_t> pixels(body.unpacked.begin() + paletteBytes, body.unpacked.end());
        if (c.palette > 0) {
            ASSERT_NE(texture->palette, nullptr);
            EXPECT_EQ(texture->paletteCount, c.palette);
            EXPECT_EQ(std::memcmp(texture->palette, body.unpacked.data(), paletteBytes), 0);
        }
        // The device may return more bytes than the body holds, so only the leading part is
        // compared. The size must be asserted first, or the range below could run past the end.
        const std::vector<uint8_t> read = gra_test::ReadTextureBytes(texture->texture);
        ASSERT_GE(read.size(), pixels.size());
        EXPECT_EQ(std::vector<uint8_t>(read.begin(), read.begin() + static_cast<long>(pixels.size())), pixels);
        // A second call hands out the same texture.
        EXPECT_EQ(resource->getTexture(false).get(), texture.get());
        texture.reset();
        // 61 package updates without a draw drop the device copy.
        for (int i = 0; i < 60; ++i) package.update();
        EXPECT_TRUE(resource->hasGpuTexture());
        package.update();
        EXPECT_FALSE(resource->hasGpuTexture());
    }
}

TEST_F(LumetTextureGpuTest, ABlockReadThroughThePackageFileReachesTheDevice) {
    const FileInitParams params{64, 1, 4, 1, nullptr};
    // The inner block makes the folder, the holder and the package's use of the file end before
    // TermFile.
    InitFile(&params);
    {
        fixtures::TempFolder folder;
        // Lets the package be opened by its bare name. It is destroyed before the temporary
        // folder, being declared after it.
        fixtures::CurrentFolder current(folder.path());
        fixtures::LumetTextureBody body;
        body.width = body.height = 2;
        body.unpacked = Pattern(16, 40);
        body.stored = fixtures::MakeCmpLzZlibLayer(body.unpacked);
        fixtures::LumetPackageDesc desc;
        desc.textures = {{"filetex", 2, 2, fixtures::LumetTextureBlockBody(body)}};
        fixtures::WriteFileBytes(folder.path() / "tex.pak", fixtures::WriteLumetPackage(desc));
        // The number 1 is the key for all later calls on the manager: find, memory usage and
        // unload.
        ASSERT_TRUE(mgr->loadPackage(1, "tex.pak", false, 0));
        CLumetPackage* package = mgr->findPackage(1);
        ASSERT_NE(package, nullptr);
        EXPECT_FALSE(package->memoryResident());
        CLumetResTex* resource = package->findTexture(MakeLumetResourceId("filetex"));
        ASSERT_NE(resource, nullptr);
        EXPECT_FALSE(resource->getTexture(false));  // never acquired: nothing read, no texture
        {
            auto holder = package->acquireResource(resource);
            texture = resource->getTexture(false);  // waits for the read
            ASSERT_TRUE(texture);
            EXPECT_EQ(gra_test::ReadTextureBytes(texture->texture), body.unpacked);
            uint32_t usage[4];
            mgr->getPackageMemoryUsage(1, usage);
            EXPECT_EQ(usage[0] + usage[2], resource->mKey.blockSize + 16u);  // the block and the GPU copy's pixels
            // The test's own reference goes first, so the holder's end is what releases the
            // texture.
            texture.reset();
        }
        // Waiting first means no read is still running when the buffer is checked.
        Zant::File::WaitFileIdle(package->fileHandle());
        // The last holder went: the device copy and the read buffer with it.
        EXPECT_FALSE(resource->hasGpuTexture());
        EXPECT_EQ(resource->readBuffer(), nullptr);
        mgr->unloadPackage(1);
    }
    TermFile();
}

TEST_F(LumetTextureGpuTest, EveryEmitterRecordGetsItsShaderDataBuffer) {
    std::vector<fixtures::LumetEmitterRecordDesc> records(3);
    // Each record gets its own values and fill, so a buffer built from the wrong record fails:
    // record 1 has bytes 2, 20, 255, value 1.5 and fill 10.
    for (int i = 0; i < 3; ++i) {
        records[i].bytes[0] = static_cast<uint8_t>(i + 1);
        records[i].bytes[1] = 20;
        records[i].bytes[2] = 255;
        records[i].value = 0.5f + i;
        records[i].fill = static_cast<uint8_t>(10 * i);
    }
    fixtures::LumetPackageDesc desc;
    desc.typed = {{"emit", fixtures::kLumetBlockEmitter, fixtures::LumetEmitterBody(records)},
                  {"none", fixtures::kLumetBlockEmitter, fixtures::LumetEmitterBody({})}};
    const std::vector<uint8_t> bytes = fixtures::WriteLumetPackage(desc);
    CLumetPackage package;
    ASSERT_EQ(package.loadImage(bytes.data(), bytes.size(), false, false), nullptr);
    const CLumetResEfct* emitter = package.findEmitter(MakeLumetResourceId("emit"));
    ASSERT_NE(emitter, nullptr);
    ASSERT_EQ(emitter->mShaderBuffers.count, 3);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        Zant::Gra::CGraShaderResourceBuffer* buffer = emitter->mShaderBuffers.at(i);
        ASSERT_NE(buffer, nullptr);
        // 640 bytes copied from the record and four floats of 4 bytes make 656.
        EXPECT_EQ(buffer->byteSize, 656u);
        platform::gpu::Buffer* deviceBuffer = buffer->getBuffer();  // a new reference, which keeps the device alive
        EXPECT_NE(deviceBuffer, nullptr);
        if (deviceBuffer) deviceBuffer->release();
        ASSERT_NE(buffer->copies[0], nullptr);
        const auto* data = static_cast<const uint8_t*>(buffer->copies[0]);
        const uint8_t* record = emitter->record(i);
        // The copied part starts 256 bytes into the record, so a record must span at least 896
        // bytes.
        EXPECT_EQ(std::memcmp(data, record + 256, 640), 0);
        float tail[4];
        std::memcpy(tail, data + 640, sizeof tail);
        // The bytes become floats without scaling, 255 staying 255.0, and the record's value
        // follows them. These numbers are exact in a float, so plain equality holds.
        EXPECT_EQ(tail[0], float(i + 1));
        EXPECT_EQ(tail[1], 20.0f);
        EXPECT_EQ(tail[2], 255.0f);
        EXPECT_EQ(tail[3], 0.5f + i);
    }
    // An index equal to the count gives null instead of reading past the slots.
    EXPECT_EQ(emitter->mShaderBuffers.at(3), nullptr);
    const CLumetResEfct* empty = package.findEmitter(MakeLumetResourceId("none"));
    ASSERT_NE(empty, nullptr);
    // An emitter without records still loads and is found, with no slot array at all.
    EXPECT_EQ(empty->mShaderBuffers.count, 0);
    EXPECT_EQ(empty->mShaderBuffers.slots, nullptr);
}

}  // namespace
