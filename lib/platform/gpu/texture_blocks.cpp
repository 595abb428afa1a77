// BC1, BC2 and BC3 blocks decoded on the CPU, for a GL without the S3TC
// extension: such textures are stored as RGBA8 and keep their blocks beside.

#include <algorithm>
#include <cstring>

#include "platform/gpu/gpu_internal.h"

namespace platform::gpu {
namespace {

// Turns BC1, BC2 and BC3 data into tight rows of RGBA8 texels. DecodeBlocksToRgba8 walks the 4x4
// blocks, decodes each into 16 texels and copies out the part inside the image. Colours are
// decoded first, with an alpha of their own, and for BC2 and BC3 the alpha half then overwrites
// it. The four bytes of a texel are copied as they lie, so their order here is the order of the
// output.
struct Rgba {
    uint8_t r, g, b, a;
};

Rgba Expand565(uint16_t colour) {
    const uint32_t r = colour >> 11 & 0x1F;
    const uint32_t g = colour >> 5 & 0x3F;
    const uint32_t b = colour & 0x1F;
    // The top bits are repeated at the bottom so that the full range is reached: 31 becomes 255,
    // where a plain shift would stop at 248.
    return Rgba{static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
                static_cast<uint8_t>(b << 3 | b >> 2), 0xFF};
}

uint8_t Blend(uint32_t a, uint32_t b, uint32_t weightA, uint32_t weightB, uint32_t divisor) {
    // Adding half the divisor rounds to nearest: 100 and 0 at weights 2 and 1 give 201 / 3 = 67,
    // not 66.
    return static_cast<uint8_t>((a * weightA + b * weightB + divisor / 2) / divisor);
}

Rgba Mix(const Rgba& a, const Rgba& b, uint32_t weightA, uint32_t weightB, uint32_t divisor) {
    return Rgba{Blend(a.r, b.r, weightA, weightB, divisor), Blend(a.g, b.g, weightA, weightB, divisor),
                Blend(a.b, b.b, weightA, weightB, divisor), 0xFF};
}

// The 16 colours of a colour block. BC1 switches to three colours and
// transparent black when colour 0 is not above colour 1; BC2 and BC3 always
// use four.
void DecodeColours(const uint8_t* block, bool threeColourMode, Rgba out[16]) {
    const uint16_t c0 = static_cast<uint16_t>(block[0] | block[1] << 8);
    const uint16_t c1 = static_cast<uint16_t>(block[2] | block[3] << 8);
    Rgba palette[4] = {Expand565(c0), Expand565(c1), {}, {}};
    if (c0 > c1 || !threeColourMode) {
        palette[2] = Mix(palette[0], palette[1], 2, 1, 3);
        palette[3] = Mix(palette[0], palette[1], 1, 2, 3);
    } else {
        palette[2] = Mix(palette[0], palette[1], 1, 1, 2);
        palette[3] = Rgba{0, 0, 0, 0};
    }
    // Each row of texels has one byte, two bits a texel from the lowest up: texel 6 is bits 4 and
    // 5 of byte 5.
    for (uint32_t i = 0; i < 16; ++i) out[i] = palette[block[4 + i / 4] >> (2 * (i % 4)) & 3];
}

void DecodeExplicitAlpha(const uint8_t* block, Rgba out[16]) {
    for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t alpha = block[i / 2] >> (4 * (i % 2)) & 0xF;
        // Multiplying by 17 spreads 0-15 over 0-255: 8 becomes 136 and 15 becomes 255.
        out[i].a = static_cast<uint8_t>(alpha * 17);
    }
}

void DecodeInterpolatedAlpha(const uint8_t* block, Rgba out[16]) {
    const uint32_t a0 = block[0];
    const uint32_t a1 = block[1];
    uint8_t alphas[8] = {static_cast<uint8_t>(a0), static_cast<uint8_t>(a1)};
    // The order of the end points picks the table: six steps between them, or four steps plus 0
    // and 255. For 255 and 0 the first step is 1533 / 7 = 219. Equal end points take the second
    // form.
    if (a0 > a1) {
        for (uint32_t i = 1; i < 7; ++i) alphas[i + 1] = Blend(a0, a1, 7 - i, i, 7);
    } else {
        for (uint32_t i = 1; i < 5; ++i) alphas[i + 1] = Blend(a0, a1, 5 - i, i, 5);
        alphas[6] = 0;
        alphas[7] = 0xFF;
    }
    uint64_t bits = 0;
    // The 3-bit indices cross byte borders (texel 5 uses bits 15 to 17), so the six bytes are
    // joined first.
    for (uint32_t i = 0; i < 6; ++i) bits |= uint64_t{block[2 + i]} << (8 * i);
    for (uint32_t i = 0; i < 16; ++i) out[i].a = alphas[bits >> (3 * i) & 7];
}

}  // namespace

bool CpuDecodedBlockFormat(Format format) {
    return format == Format::BC1_UNORM || format == Format::BC2_UNORM || format == Format::BC3_UNORM;
}

void DecodeBlocksToRgba8(Format format, const uint8_t* blocks, uint32_t blockRowBytes, uint32_t width, uint32_t height,
                         uint8_t* rgba) {
    const uint32_t blockBytes = format == Format::BC1_UNORM ? 8 : 16;
    for (uint32_t by = 0; by * 4 < height; ++by) {
        for (uint32_t bx = 0; bx * 4 < width; ++bx) {
            const uint8_t* block = blocks + size_t{by} * blockRowBytes + size_t{bx} * blockBytes;
            Rgba texels[16];
            if (format == Format::BC1_UNORM) {
                DecodeColours(block, true, texels);
            } else {
                // The alpha half comes first in the block, but colours must be decoded first,
                // because DecodeColours writes alpha too.
                DecodeColours(block + 8, false, texels);
                if (format == Format::BC2_UNORM) {
                    DecodeExplicitAlpha(block, texels);
                } else {
                    DecodeInterpolatedAlpha(block, texels);
                }
            }
            // Edge blocks are cut off: in an image 6 wide the second block gives 2 columns.
            const uint32_t columns = std::min(4u, width - bx * 4);
            const uint32_t rows = std::min(4u, height - by * 4);
            for (uint32_t y = 0; y < rows; ++y) {
                uint8_t* line = rgba + (size_t{by * 4 + y} * width + bx * 4) * 4;
                std::memcpy(line, &texels[y * 4], size_t{columns} * 4);
            }
        }
    }
}

}  // namespace platform::gpu
