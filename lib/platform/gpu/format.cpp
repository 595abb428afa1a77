// The formats the layer realises: how each is stored in GL and what it
// supports.

#include <algorithm>
#include <array>

#include "platform/gpu/gpu_internal.h"

namespace platform::gpu {
namespace {

// What a colour texture can do at the least. The sets below build on it, so a flag added here
// reaches every colour format in the table.
constexpr uint32_t kTexture = kFormatSupportTexture2D | kFormatSupportShaderLoad | kFormatSupportMip |
                              kFormatSupportCpuLockable;
// Adds filtered sampling. Integer formats stay on kTexture, because GL cannot filter integer
// textures; shaders can still load single texels from them.
constexpr uint32_t kSampled = kTexture | kFormatSupportShaderSample;
constexpr uint32_t kTarget = kSampled | kFormatSupportRenderTarget | kFormatSupportBlendable;
// Integer targets can be drawn into but not blended, since GL does not blend integer colour
// buffers.
constexpr uint32_t kIntegerTarget = kTexture | kFormatSupportRenderTarget;
constexpr uint32_t kVertex = kFormatSupportBuffer | kFormatSupportVertexBuffer;
constexpr uint32_t kIndex = kFormatSupportBuffer | kFormatSupportIndexBuffer;
// Four formats carry this flag, while the factory lists modes for only the two 8-bit ones, so
// display support does not promise a mode list.
constexpr uint32_t kDisplay = kFormatSupportDisplay;
// Has no shader flags: a shader reads a depth buffer through a view in another format,
// R24_UNORM_X8_TYPELESS or R16_UNORM, which ViewFormatFits allows.
constexpr uint32_t kDepth = kFormatSupportTexture2D | kFormatSupportMip | kFormatSupportDepthStencil |
                            kFormatSupportCpuLockable;
// Claims neither shader nor depth use, because a typeless texture gets its meaning from the format
// of the view made on it.
constexpr uint32_t kTypeless = kFormatSupportTexture2D | kFormatSupportMip | kFormatSupportCpuLockable;

// What a format needs beyond its GL names and size. All flags start false, so each constant below
// names only those it sets.
struct Traits {
    bool compressed = false, depth = false, stencil = false, integer = false, alphaOnly = false, opaque = false;
};
constexpr Traits kPlain{};
constexpr Traits kCompressed{.compressed = true};
constexpr Traits kDepthOnly{.depth = true};
constexpr Traits kDepthStencil{.depth = true, .stencil = true};
constexpr Traits kInteger{.integer = true};
constexpr Traits kAlphaOnly{.alphaOnly = true};
// For B8G8R8X8, which is stored as GL_RGBA8 and so has a fourth channel in GL that the format
// itself gives no meaning.
constexpr Traits kOpaque{.opaque = true};

// `bytes` is the size of a pixel, or of a 4 x 4 block for compressed formats: 4 for R8G8B8A8, 8
// for BC1, 16 for BC3. Compressed entries pass 0 for pixel format and type, as GL takes their data
// as whole blocks.
constexpr FormatInfo Entry(Format format, GLenum internalFormat, GLenum pixelFormat, GLenum pixelType, uint32_t bytes,
                           uint32_t support, Traits traits = kPlain) {
    // Filled by position, and the last six values are all bool: a change in the order of
    // FormatInfo's fields would still compile but swap their meanings.
    return FormatInfo{format,         internalFormat, pixelFormat,      pixelType,         bytes,
                      support,        traits.compressed, traits.depth,  traits.stencil,    traits.integer,
                      traits.alphaOnly, traits.opaque};
}

// One entry a format; the order is free, since lookups go through kByNumber, where a second entry
// for a format would replace the first. The R24G8, D24 and R24X8 entries share one internal
// format, so a single texture can serve as depth buffer and as shader input. The packed types
// ending in _REV put the first component in the lowest bits, as Direct3D does.
constexpr FormatInfo kFormats[] = {
    Entry(Format::R32G32B32A32_FLOAT, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, kTarget | kVertex),
    Entry(Format::R32G32B32A32_UINT, GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT, 16, kIntegerTarget | kVertex,
          kInteger),
    Entry(Format::R32G32B32A32_SINT, GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, 16, kIntegerTarget | kVertex, kInteger),
    Entry(Format::R32G32B32_FLOAT, GL_RGB32F, GL_RGB, GL_FLOAT, 12, kSampled | kVertex),
    Entry(Format::R32G32B32_UINT, GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT, 12, kTexture | kVertex, kInteger),
    Entry(Format::R32G32B32_SINT, GL_RGB32I, GL_RGB_INTEGER, GL_INT, 12, kTexture | kVertex, kInteger),
    Entry(Format::R16G16B16A16_FLOAT, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, kTarget | kVertex | kDisplay),
    Entry(Format::R16G16B16A16_UNORM, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8, kTarget | kVertex),
    Entry(Format::R16G16B16A16_UINT, GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, 8, kIntegerTarget | kVertex,
          kInteger),
    Entry(Format::R16G16B16A16_SNORM, GL_RGBA16_SNORM, GL_RGBA, GL_SHORT, 8, kTarget | kVertex),
    Entry(Format::R16G16B16A16_SINT, GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT, 8, kIntegerTarget | kVertex, kInteger),
    Entry(Format::R32G32_FLOAT, GL_RG32F, GL_RG, GL_FLOAT, 8, kTarget | kVertex),
    Entry(Format::R32G32_UINT, GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT, 8, kIntegerTarget | kVertex, kInteger),
    Entry(Format::R32G32_SINT, GL_RG32I, GL_RG_INTEGER, GL_INT, 8, kIntegerTarget | kVertex, kInteger),
    Entry(Format::R10G10B10A2_UNORM, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4,
          kTarget | kVertex | kDisplay),
    Entry(Format::R11G11B10_FLOAT, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, 4, kTarget),
    Entry(Format::R8G8B8A8_UNORM, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, kTarget | kVertex | kDisplay),
    Entry(Format::R8G8B8A8_UINT, GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, 4, kIntegerTarget | kVertex,
          kInteger),
    Entry(Format::R8G8B8A8_SNORM, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, 4, kTarget | kVertex),
    Entry(Format::R8G8B8A8_SINT, GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE, 4, kIntegerTarget | kVertex, kInteger),
    Entry(Format::R16G16_FLOAT, GL_RG16F, GL_RG, GL_HALF_FLOAT, 4, kTarget | kVertex),
    Entry(Format::R16G16_UNORM, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 4, kTarget | kVertex),
    Entry(Format::R16G16_UINT, GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT, 4, kIntegerTarget | kVertex, kInteger),
    Entry(Format::R16G16_SNORM, GL_RG16_SNORM, GL_RG, GL_SHORT, 4, kTarget | kVertex),
    Entry(Format::R16G16_SINT, GL_RG16I, GL_RG_INTEGER, GL_SHORT, 4, kIntegerTarget | kVertex, kInteger),
    Entry(Format::R32_FLOAT, GL_R32F, GL_RED, GL_FLOAT, 4, kTarget | kVertex),
    Entry(Format::R32_UINT, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, 4, kIntegerTarget | kVertex | kIndex,
          kInteger),
    Entry(Format::R32_SINT, GL_R32I, GL_RED_INTEGER, GL_INT, 4, kIntegerTarget | kVertex, kInteger),
    Entry(Format::R24G8_TYPELESS, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, kTypeless,
          kDepthStencil),
    Entry(Format::D24_UNORM_S8_UINT, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, kDepth,
          kDepthStencil),
    Entry(Format::R24_UNORM_X8_TYPELESS, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4,
          kFormatSupportTexture2D | kFormatSupportShaderLoad | kFormatSupportShaderSample | kFormatSupportMip,
          kDepthStencil),
    Entry(Format::R8G8_UNORM, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, kTarget | kVertex),
    Entry(Format::R8G8_UINT, GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE, 2, kIntegerTarget | kVertex, kInteger),
    Entry(Format::R8G8_SNORM, GL_RG8_SNORM, GL_RG, GL_BYTE, 2, kTarget | kVertex),
    Entry(Format::R8G8_SINT, GL_RG8I, GL_RG_INTEGER, GL_BYTE, 2, kIntegerTarget | kVertex, kInteger),
    Entry(Format::R16_TYPELESS, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, kTypeless,
          kDepthOnly),
    Entry(Format::R16_FLOAT, GL_R16F, GL_RED, GL_HALF_FLOAT, 2, kTarget | kVertex),
    Entry(Format::D16_UNORM, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, kDepth, kDepthOnly),
    Entry(Format::R16_UNORM, GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2, kTarget | kVertex),
    Entry(Format::R16_UINT, GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT, 2, kIntegerTarget | kVertex | kIndex,
          kInteger),
    Entry(Format::R16_SNORM, GL_R16_SNORM, GL_RED, GL_SHORT, 2, kTarget | kVertex),
    Entry(Format::R16_SINT, GL_R16I, GL_RED_INTEGER, GL_SHORT, 2, kIntegerTarget | kVertex, kInteger),
    Entry(Format::R8_UNORM, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, kTarget | kVertex),
    Entry(Format::R8_UINT, GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, 1, kIntegerTarget | kVertex, kInteger),
    Entry(Format::R8_SNORM, GL_R8_SNORM, GL_RED, GL_BYTE, 1, kTarget | kVertex),
    Entry(Format::R8_SINT, GL_R8I, GL_RED_INTEGER, GL_BYTE, 1, kIntegerTarget | kVertex, kInteger),
    // Stored as red and sampled through a swizzle; drawing into it would
    // write red, so it is no render target.
    Entry(Format::A8_UNORM, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, kSampled, kAlphaOnly),
    Entry(Format::BC1_UNORM, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 8, kSampled, kCompressed),
    Entry(Format::BC2_UNORM, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 16, kSampled, kCompressed),
    Entry(Format::BC3_UNORM, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 16, kSampled, kCompressed),
    Entry(Format::B5G6R5_UNORM, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, kTarget),
    Entry(Format::B5G5R5A1_UNORM, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, kTarget),
    Entry(Format::B8G8R8A8_UNORM, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, kTarget | kVertex | kDisplay),
    Entry(Format::B8G8R8X8_UNORM, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, kTarget, kOpaque),
    Entry(Format::BC7_UNORM, GL_COMPRESSED_RGBA_BPTC_UNORM, 0, 0, 16, kSampled, kCompressed),
    Entry(Format::B4G4R4A4_UNORM, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, kTarget),
};

// Turns a lookup into one array access. Numbers without an entry stay null. The write below has no
// bounds check, so every format in kFormats must have a number under kFormatCount.
const std::array<const FormatInfo*, kFormatCount> kByNumber = [] {
    std::array<const FormatInfo*, kFormatCount> table{};
    for (const FormatInfo& info : kFormats) table[static_cast<uint32_t>(info.format)] = &info;
    return table;
}();

}  // namespace

// Null means the layer does not realise the format, whether its number is out of range or merely
// has no entry; DeviceImpl::checkFormatSupport answers kFail with support 0 then. The result
// points into the static table, so callers may keep it and never free it.
const FormatInfo* FindFormat(Format format) {
    const auto number = static_cast<uint32_t>(format);
    return number < kFormatCount ? kByNumber[number] : nullptr;
}

// Picks the storage for a texture, where the bind flags can matter: R16_TYPELESS bound as a depth
// buffer becomes GL_DEPTH_COMPONENT16, otherwise GL_R16.
const FormatInfo* TextureFormat(Format format, uint32_t bindFlags) {
    // A 16-bit typeless texture that is no depth buffer holds plain 16-bit values.
    if (format == Format::R16_TYPELESS && !(bindFlags & kBindDepthStencil)) return FindFormat(Format::R16_UNORM);
    // R24G8_TYPELESS comes through here whatever its bind flags, so it is stored as depth and
    // stencil even when it is never bound as a depth buffer.
    return FindFormat(format);
}

// Tells whether a view may read the texture's storage under another format. The relation runs one
// way: a D16_UNORM texture takes an R16_UNORM view, but an R16_UNORM texture takes no D16_UNORM
// view. Formats outside the depth families take only a view of their own format.
bool ViewFormatFits(Format texture, Format view) {
    if (texture == view) return true;
    switch (texture) {
        case Format::R24G8_TYPELESS:
            return view == Format::D24_UNORM_S8_UINT || view == Format::R24_UNORM_X8_TYPELESS;
        case Format::D24_UNORM_S8_UINT: return view == Format::R24_UNORM_X8_TYPELESS;
        // Both views pass whichever storage TextureFormat chose, as the bind flags are not known
        // here.
        case Format::R16_TYPELESS: return view == Format::D16_UNORM || view == Format::R16_UNORM;
        case Format::D16_UNORM: return view == Format::R16_UNORM;
        default: return false;
    }
}

// Bytes in one tightly packed row, matching the pack and unpack alignment of 1 set with the
// context. Compressed widths round up to whole blocks: 10 pixels of BC1 make (10 + 3) / 4 = 3
// blocks, 24 bytes, while 10 pixels of R8G8B8A8 make 40. A small mip level, say 2 pixels wide,
// still takes a full block.
uint32_t RowBytes(const FormatInfo& info, uint32_t width) {
    return info.compressed ? std::max(1u, (width + 3) / 4) * info.bytes : width * info.bytes;
}

// For compressed formats a row is a row of blocks: a height of 5 gives 2, a height of 16 gives 4.
// Multiplied by RowBytes this is the size of a whole level.
uint32_t RowCount(const FormatInfo& info, uint32_t height) {
    return info.compressed ? std::max(1u, (height + 3) / 4) : height;
}

// Direct3D keeps depth in the low 24 bits and stencil in the top 8; GL_UNSIGNED_INT_24_8 has
// stencil in the low 8. Rotating each word left by 8 bits, in place, converts it: 0x12ABCDEF,
// stencil 0x12, becomes 0xABCDEF12.
void DepthStencilToGl(uint32_t* values, size_t count) {
    for (size_t i = 0; i < count; ++i) values[i] = (values[i] << 8) | (values[i] >> 24);
}

// The opposite rotation, for data read back: 0xABCDEF12 becomes 0x12ABCDEF again. Running either
// function twice on the same data scrambles it.
void DepthStencilFromGl(uint32_t* values, size_t count) {
    for (size_t i = 0; i < count; ++i) values[i] = (values[i] >> 8) | (values[i] << 24);
}

}  // namespace platform::gpu
