#pragma once
// MPB pictures: tile maps. A picture is a grid of cells, each naming a tile of
// a tile sheet stored in the same file as an IMY image. CMpbDecoder parses the
// picture and decodes the sheet into blocks of rows, CMpbDrawBase makes a
// texture of each block and draws the map as textured quads, CMpbDraw is the
// drawable handle with its placement, and CTsk_MpbLoader loads a picture file
// in the background.
//
// Picture file (little-endian unless said): a 32-bit magic selects the layout.
//   "\0PAM" / "\1PAM" (0x4D415000, 0x4D415001): map header, versions 0 and 1:
//     imageOffset at 4, tileCount at 14, mapWidth at 16 and mapHeight at 18
//     (bytes), tileWidth at 20, tileHeight at 22, picture width and height at
//     24 and 26, originX and originY at 28 and 30 (signed);
//   "PAMM" (0x4D4D4150): second map header: imageOffset at 4, border flag in
//     bit 0 of byte 8, tileCount at 10, tileWidth at 12, tileHeight at 14,
//     mapWidth at 16, mapHeight at 18 (bytes), picture size and origin at 24
//     to 31 as above;
//   "IMY\0": a bare IMY image, shown as one cell.
// Map cells follow the 32-byte header: mapWidth × mapHeight 16-bit values,
// row by row, high byte first; the low 14 bits are the tile number (0 empty,
// t names tile t - 1 of the sheet, and must lie below tileCount). The file
// comes from outside: every offset, size and cell is checked against it.

#include <cstddef>
#include <cstdint>

#include "core/intrusive_ptr.h"
#include "core/memory/heap.h"
#include "core/task.h"
#include "file/file_handle.h"

namespace Zant::Gra {
class CGraTex;
void intrusive_ptr_add_ref(CGraTex* texture);
void intrusive_ptr_release(CGraTex* texture);
using CGraTexPtr = Core::intrusive_ptr<CGraTex>;
}  // namespace Zant::Gra

namespace Zant::Framework::GraUtil {

inline constexpr uint32_t kMpbMagicV0 = 0x4D415000;
inline constexpr uint32_t kMpbMagicV1 = 0x4D415001;
inline constexpr uint32_t kMpbMagicSecond = 0x4D4D4150;
inline constexpr uint32_t kMpbMagicImy = 0x00594D49;
inline constexpr size_t kMpbHeaderSize = 32;
// Rows per texture block of the loaders.
inline constexpr uint32_t kMpbLoaderRows = 128;
// A sheet larger than this (decoded) is refused: no texture holds more (a
// 4096 x 4096 picture of 32-bit pixels).
inline constexpr size_t kMpbMaxSheetBytes = size_t{64} << 20;

// Bytes of vertex memory a draw of a map needs: six 24-byte vertices a cell.
inline constexpr size_t kMpbBytesPerCell = 144;

class CMpbDecoder : public Core::RefCountForIntrusivePtr<CMpbDecoder>, public Core::CZeroFillNew {
public:
    static constexpr uint16_t kHandedOver = 0x8000;

    CMpbDecoder() = default;
    ~CMpbDecoder() override;
    CMpbDecoder(const CMpbDecoder&) = delete;
    CMpbDecoder& operator=(const CMpbDecoder&) = delete;

    // Parses `size` bytes of a picture, copies its cells and decodes its
    // sheet into blocks of rowsPerBlock rows (rounded down to whole tile
    // rows). False for a damaged or unknown picture or when memory ran out.
    bool parse(const void* data, size_t size, uint32_t rowsPerBlock);
    // Decodes an IMY sheet into blocks of `rows` rows (0: one block).
    bool decodeImage(const void* data, size_t size, uint32_t rows);
    // Frees the blocks and the palette (unless textures took them), the
    // cells, and clears the sizes and the map.
    void release();

    // The tile number of a cell (0 for an empty one or one outside the map).
    uint32_t tileAt(uint32_t column, uint32_t row) const;
    uint8_t* block(uint32_t index) const { return index < blockCount ? blocks[index] : nullptr; }

    char name[128];
    uint8_t** blocks;  // blockCount row blocks
    uint32_t* palette;
    uint16_t paletteCount;
    uint16_t tileCount, tileWidth, tileHeight;
    uint16_t imageWidth, pitch, rowsPerBlock, imageHeight;
    uint16_t blockCount;
    uint16_t flags;
    uint8_t depth;
    uint8_t border;
    uint8_t layout;
    uint32_t textureFormat;
    uint8_t* tileMap;  // mapWidth × mapHeight cells as stored (high byte first)
    uint8_t mapWidth, mapHeight;
    int16_t originX, originY;
    uint16_t pictureWidth, pictureHeight;

private:
    void freeSheet();
};

struct CMpbDrawParam {
    float x, y, z;
    float angle;  // degrees
    float scaleX, scaleY;
    uint32_t colour;  // bytes R, G, B, A
    float offsetX, offsetY;  // in the tiles' texel units
    uint8_t unused[2];
    uint8_t baseMark;  // 1, 255 after CMpbDraw::setBase; not read by drawing
    int8_t gradient;   // ±1 to ±4: the alpha fades along the columns or rows

    static CMpbDrawParam defaults();
};

class CMpbDrawBase : public CMpbDecoder {
public:
    CMpbDrawBase() = default;
    ~CMpbDrawBase() override;

    // parse, then one texture per block.
    bool create(const void* data, size_t size, uint32_t rowsPerBlock);
    // Draws the map (the defaults when p is null) through the graphics
    // utilities. Vertex memory of kMpbBytesPerCell per cell, or null for
    // per-frame memory. Returns the cells drawn.
    uint32_t draw(const CMpbDrawParam* p, void* vertices);

    Gra::CGraTexPtr* textures;
    uint32_t textureCount;

private:
    // One draw of `count` vertices over the texture of a block.
    void drawMpbBatch(uint32_t blockIndex, const void* vertices, uint32_t count);
};

// The colour of a map cell under a draw's gradient.
uint32_t MpbGradientColour(uint32_t colour, int8_t gradient, uint32_t column, uint32_t row, uint32_t mapWidth,
                           uint32_t mapHeight);

class CMpbDraw : public Core::RefCountForIntrusivePtr<CMpbDraw>, public Core::CZeroFillNew {
public:
    // The name is not used; the base is made from `size` bytes of data.
    CMpbDraw(const char* name, const void* data, size_t size, uint32_t rowsPerBlock);
    ~CMpbDraw() override;
    CMpbDraw(const CMpbDraw&) = delete;
    CMpbDraw& operator=(const CMpbDraw&) = delete;

    void draw();
    void setBase(Core::intrusive_ptr<CMpbDrawBase> newBase);
    // True when the base parsed and made its textures.
    bool valid() const { return created; }

    Core::intrusive_ptr<CMpbDrawBase> base;
    void* vertexBlock;
    uint32_t vertexCount;
    CMpbDrawParam params;
    CMpbDrawParam secondParams;
    bool created;
};

using CMpbDrawPtr = Core::intrusive_ptr<CMpbDraw>;

class CTsk_MpbLoader final : public Core::CTask {
public:
    static constexpr uint16_t kPriority = 0x8000;

    CTsk_MpbLoader(File::CFileHandlePtr handle, CMpbDrawPtr* out);
    ~CTsk_MpbLoader() override;
    void update() override;

    File::CFileHandlePtr handle;
    CMpbDrawPtr* out;
};

// Loads a picture: with `asynchronous` a loader task delivers it into `out`
// at a later frame (`out` must stay valid until then), else it is loaded at
// once into `out`. 0 when the load was made or started; -1 when the file
// cannot be opened (`out` is left as it is).
int32_t LoadMpb(const char* fileName, CMpbDrawPtr* out, bool asynchronous);
// A new picture (reference count 0) read at once, or null when the file
// cannot be opened.
CMpbDraw* LoadMpbNow(const char* fileName);

}  // namespace Zant::Framework::GraUtil
