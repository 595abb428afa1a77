/*
 * Reads MPB pictures and turns their tile sheets into textures. Data runs from LoadMpb or
 * LoadMpbNow through the CMpbDraw constructor to CMpbDrawBase::create, which has parse() copy the
 * cells and decodeImage() unpack the sheet into blocks of rows, then makes a texture of each
 * block. kHandedOver records who owns pixels and palette: the decoder until create() has passed
 * them on, the textures afterwards. The input may be released once a picture is built, since cells
 * and pixels have been copied out of it.
 */
#include "framework/mpb.h"

#include <cstring>

#include "core/byte_order.h"
#include "core/imy/imy.h"
#include "file/device.h"
#include "file/file_mgr.h"
#include "gra/gra_tex.h"

namespace Zant::Framework::GraUtil {

namespace {

using Core::ReadU16;
using Core::ReadU32;

int16_t ReadS16(const uint8_t* bytes) { return static_cast<int16_t>(ReadU16(bytes)); }

// The storage width a depth is rounded up to: 3 takes 4 bits, 5 takes 8, 12 takes 16.
// FormatForDepth goes by the depth itself, so 12, 15 and 16 share one row pitch but have three
// formats.
uint32_t BitsForDepth(uint32_t depth) {
    if (depth == 1) return 1;
    if (depth == 2) return 2;
    if (depth <= 4) return 4;
    if (depth <= 8) return 8;
    if (depth <= 16) return 16;
    if (depth <= 24) return 24;
    return 32;
}

uint32_t FormatForDepth(uint32_t depth) {
    if (depth <= 4) return 0x400001;
    if (depth <= 8) return 0x800001;
    if (depth <= 12) return 0x1000004;
    if (depth <= 15) return 0x1000003;
    if (depth == 16) return 0x1000001;
    return 0x2000001;
}

}  // namespace

// ---------------------------------------------------------------------------
// CMpbDecoder

CMpbDecoder::~CMpbDecoder() { release(); }

// Frees only what is still the decoder's. The array of block pointers is never handed over and
// goes in either case. kHandedOver is cleared at the end because the next sheet belongs to the
// decoder again, and a flag left set would leak it.
void CMpbDecoder::freeSheet() {
    if (blocks) {
        if (!(flags & kHandedOver)) {
            for (uint32_t i = 0; i < blockCount; ++i) MemFree(blocks[i]);
        }
        MemFree(blocks);
    }
    if (!(flags & kHandedOver)) MemFree(palette);
    blocks = nullptr;
    palette = nullptr;
    paletteCount = 0;
    blockCount = 0;
    flags = static_cast<uint16_t>(flags & ~kHandedOver);
}

void CMpbDecoder::release() {
    freeSheet();
    MemFree(tileMap);
    tileMap = nullptr;
    tileCount = tileWidth = tileHeight = 0;
    imageWidth = pitch = rowsPerBlock = imageHeight = 0;
    mapWidth = mapHeight = 0;
    originX = originY = 0;
    pictureWidth = pictureHeight = 0;
    depth = border = layout = 0;
    textureFormat = 0;
}

uint32_t CMpbDecoder::tileAt(uint32_t column, uint32_t row) const {
    if (!tileMap || column >= mapWidth || row >= mapHeight) return 0;
    const uint8_t* cell = tileMap + (size_t{row} * mapWidth + column) * 2;
    // Bytes 0x80 0x05 give 0x8005, and the mask leaves tile 5.
    return (uint32_t{cell[0]} << 8 | cell[1]) & 0x3FFFu;
}

bool CMpbDecoder::parse(const void* data, size_t size, uint32_t rows) {
    if (!data) return false;
    // Runs before anything is set, so the pointers and flags must already be zero in a new
    // decoder.
    release();
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size < 4) return false;
    const uint32_t magic = ReadU32(bytes);

    if (magic == kMpbMagicImy) {
        // The bare image becomes a 1 × 1 map: the cell's bytes 0 and 1 name tile 1, and tileCount
        // is 2 because draw() takes only numbers below it. release() left tileHeight and border 0,
        // so decodeImage() does no rounding to tiles and, with rows 0, makes one block of the full
        // height.
        tileCount = 2;
        mapWidth = mapHeight = 1;
        tileMap = static_cast<uint8_t*>(MemCalloc(1, 2 + 8));
        if (!tileMap) return false;
        tileMap[1] = 1;
        if (!decodeImage(data, size, 0)) return false;
        tileWidth = pictureWidth = imageWidth;
        tileHeight = rowsPerBlock;
        pictureHeight = imageHeight;
        return true;
    }
    if (magic != kMpbMagicV0 && magic != kMpbMagicV1 && magic != kMpbMagicSecond) return false;
    if (size < kMpbHeaderSize) return false;

    const uint32_t imageOffset = ReadU32(bytes + 4);
    uint16_t rawPictureWidth, rawPictureHeight;
    if (magic == kMpbMagicSecond) {
        border = bytes[8] & 1;
        tileCount = ReadU16(bytes + 10);
        tileWidth = ReadU16(bytes + 12);
        tileHeight = ReadU16(bytes + 14);
    } else {
        border = 0;
        tileCount = ReadU16(bytes + 14);
        tileWidth = ReadU16(bytes + 20);
        tileHeight = ReadU16(bytes + 22);
    }
    mapWidth = bytes[16];
    mapHeight = bytes[18];
    rawPictureWidth = ReadU16(bytes + 24);
    rawPictureHeight = ReadU16(bytes + 26);
    originX = ReadS16(bytes + 28);
    originY = ReadS16(bytes + 30);

    // A tile of no size has no place in the sheet.
    if (tileWidth == 0 || tileHeight == 0) return false;
    const size_t cellBytes = size_t{mapWidth} * mapHeight * 2;
    // The header check above keeps this subtraction from wrapping. Both map sizes are single
    // bytes, so cellBytes is at most 130050.
    if (cellBytes > size - kMpbHeaderSize) return false;
    tileMap = static_cast<uint8_t*>(MemCalloc(1, cellBytes + 8));
    if (!tileMap) return false;
    std::memcpy(tileMap, bytes + kMpbHeaderSize, cellBytes);

    if (imageOffset >= size) return false;
    // Tile height and border must be set by now, because decodeImage() cuts its blocks to whole
    // tile rows by them.
    if (!decodeImage(bytes + imageOffset, size - imageOffset, rows)) return false;

    const uint32_t cellW = tileWidth + 2u * border, cellH = tileHeight + 2u * border;
    // Cut to whole cells: a stored width of 100 with 32-texel tiles and a border of 1 gives cells
    // of 34 and a width of 68.
    pictureWidth = static_cast<uint16_t>(cellW * (rawPictureWidth / cellW));
    pictureHeight = static_cast<uint16_t>(cellH * (rawPictureHeight / cellH));
    return true;
}

bool CMpbDecoder::decodeImage(const void* data, size_t size, uint32_t rows) {
    freeSheet();
    uint32_t width = 0, height = 0, imageDepth = 0, colours = 0;
    if (!data || !ImyGetInfo(data, size, &width, &height, &imageDepth, &colours)) return false;
    if (width == 0 || height == 0 || imageDepth == 0 || imageDepth > 32 || width > 0xFFFF || height > 0xFFFF) {
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    layout = (bytes[10] >> 5) & 1;
    depth = static_cast<uint8_t>(imageDepth & 0x3F);
    imageWidth = static_cast<uint16_t>(width);
    imageHeight = static_cast<uint16_t>(height);
    // Bits are rounded up to whole bytes: 5 pixels of 4 bits take 3 bytes.
    const uint32_t rowPitch = (BitsForDepth(imageDepth) * width + 7) / 8;
    if (rowPitch > 0xFFFF) return false;
    pitch = static_cast<uint16_t>(rowPitch);

    // Blocks hold whole rows of tiles: a tile that straddled two blocks
    // would be drawn from the wrong texture.
    const uint32_t cellH = tileHeight + 2u * border;
    uint32_t blockRows = rows != 0 ? rows : height;
    // At least one tile row, otherwise rounded down: 128 rows with cells of 24 become 120, with
    // cells of 200 they become 200. The last block is allocated in full even when the image ends
    // inside it.
    if (cellH != 0) blockRows = blockRows < cellH ? cellH : blockRows - blockRows % cellH;
    if (blockRows == 0 || blockRows > 0xFFFF) return false;
    rowsPerBlock = static_cast<uint16_t>(blockRows);
    const uint32_t count = (height + blockRows - 1) / blockRows;
    if (size_t{count} * blockRows * rowPitch > kMpbMaxSheetBytes) return false;

    if (colours != 0) {
        // 17 to 255 colours get a full table of 256 entries; 16 or fewer keep their own count.
        const uint32_t entries = colours >= 17 && colours <= 255 ? 256 : colours;
        palette = static_cast<uint32_t*>(MemCalloc(entries, 4));
        if (!palette) return false;
        paletteCount = static_cast<uint16_t>(entries);
    }
    textureFormat = FormatForDepth(imageDepth);

    blocks = static_cast<uint8_t**>(MemCalloc(count + 1, sizeof(uint8_t*)));
    if (!blocks) return false;
    // Set before the loop, with the pointers zeroed by MemCalloc, so that freeSheet() can free the
    // blocks already made if an allocation fails midway.
    blockCount = static_cast<uint16_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        blocks[i] = static_cast<uint8_t*>(MemCalloc(blockRows, rowPitch));
        if (!blocks[i]) return false;
    }
    return ImyDecode(data, size, blocks, blockRows, rowPitch, height, palette) == 1;
}

// ---------------------------------------------------------------------------
// CMpbDrawParam, CMpbDrawBase, CMpbDraw

CMpbDrawParam CMpbDrawParam::defaults() {
    CMpbDrawParam p{};
    p.scaleX = p.scaleY = 1;
    p.colour = 0xffffffffu;
    p.baseMark = 1;
    return p;
}

CMpbDrawBase::~CMpbDrawBase() {
    delete[] textures;
    textures = nullptr;
    textureCount = 0;
}

bool CMpbDrawBase::create(const void* data, size_t size, uint32_t rows) {
    delete[] textures;
    textures = nullptr;
    textureCount = 0;
    if (!parse(data, size, rows)) return false;
    if (!g_GraTexMgr) return false;
    textures = new Gra::CGraTexPtr[blockCount];
    if (!textures) return false;
    textureCount = blockCount;
    bool all = true;
    for (uint32_t i = 0; i < blockCount; ++i) {
        // Each block's texture keeps a palette of its own: textures outlive
        // one another in any order.
        uint32_t* blockPalette = palette;
        if (i > 0 && palette) {
            blockPalette = static_cast<uint32_t*>(MemAlloc(size_t{paletteCount} * 4));
            if (blockPalette) std::memcpy(blockPalette, palette, size_t{paletteCount} * 4);
        }
        if (palette && !blockPalette) {
            MemFree(blocks[i]);
            all = false;
        } else {
            textures[i] = g_GraTexMgr->createTexture(blocks[i], blockPalette, blockPalette ? paletteCount : 0,
                                                     imageWidth, rowsPerBlock, 0, textureFormat, layout, name,
                                                     Gra::kTexOwnsPixels | Gra::kTexOwnsPalette, false, false,
                                                     nullptr);
            if (!textures[i]) {
                MemFree(blocks[i]);
                MemFree(blockPalette);
                all = false;
            }
        }
        blocks[i] = nullptr;
    }
    // From here freeSheet() leaves blocks and palette alone. A false result can still come with
    // some textures made, and draw() shows those blocks.
    flags |= kHandedOver;
    return all;
}

CMpbDraw::CMpbDraw(const char*, const void* data, size_t size, uint32_t rows) {
    params = CMpbDrawParam::defaults();
    secondParams = CMpbDrawParam::defaults();
    base = new CMpbDrawBase;
    if (base) created = base->create(data, size, rows);
}

CMpbDraw::~CMpbDraw() {
    MemFree(vertexBlock);
    vertexBlock = nullptr;
}

void CMpbDraw::draw() {
    if (base) base->draw(&params, nullptr);
}

void CMpbDraw::setBase(Core::intrusive_ptr<CMpbDrawBase> newBase) {
    base = std::move(newBase);
    vertexBlock = nullptr;
    vertexCount = 0;
    secondParams.baseMark = 255;
}

// ---------------------------------------------------------------------------
// Loaders

CMpbDraw* LoadMpbNow(const char* fileName) {
    if (!fileName || !g_FileMgr) return nullptr;
    File::CFileHandlePtr handle;
    g_FileMgr->open(&handle, fileName, File::kDeviceFullPath, File::kFileOpenRead, 0, File::kFileCacheAddOnOpen);
    if (!handle) return nullptr;
    // The open may still be running, so the error is looked at only after the wait.
    File::WaitFileIdle(handle.get());
    if (handle->error() < 0) return nullptr;
    if (!handle->readAll(File::kFileModeSync, true) || handle->error() < 0 || !handle->data()) return nullptr;
    // Damaged data still gives a non-null picture, whose valid() is false.
    return new CMpbDraw(fileName, handle->data(), handle->size(), kMpbLoaderRows);
}

int32_t LoadMpb(const char* fileName, CMpbDrawPtr* out, bool asynchronous) {
    if (!out || !fileName || !g_FileMgr) return -1;
    if (!asynchronous) {
        CMpbDraw* picture = LoadMpbNow(fileName);
        if (!picture) return -1;
        *out = picture;
        return 0;
    }
    File::CFileHandlePtr handle;
    g_FileMgr->open(&handle, fileName, File::kDeviceFullPath, File::kFileOpenRead, 0, File::kFileCacheAddOnOpen);
    if (!handle) return -1;
    if (!handle->readAll(File::kFileModeAsync, true)) return -1;
    // The task shares the file handle until the read is over, but holds `out` only as a plain
    // pointer. Once posted it deletes itself in update(); until then it is owned here.
    CTsk_MpbLoader* task = new CTsk_MpbLoader(handle, out);
    if (!task) return -1;
    if (g_TaskMgr && g_TaskMgr->post(task)) return 0;
    delete task;  // nothing would ever complete it
    return -1;
}

CTsk_MpbLoader::CTsk_MpbLoader(File::CFileHandlePtr file, CMpbDrawPtr* target)
    : handle(std::move(file)), out(target) {
    mPriority = kPriority;
}

CTsk_MpbLoader::~CTsk_MpbLoader() = default;

// Returns at once while the read is busy, so it has to be called again until that is over. Then it
// delivers at most one picture and deletes itself, and no member may be touched after that.
void CTsk_MpbLoader::update() {
    if (handle && handle->isBusy()) return;
    // A read that failed delivers no picture: the caller's keeps what it held.
    if (handle && handle->error() >= 0 && handle->data()) {
        *out = new CMpbDraw(handle->name(), handle->data(), handle->size(), kMpbLoaderRows);
    }
    delete this;
}

}  // namespace Zant::Framework::GraUtil
