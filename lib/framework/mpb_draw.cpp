/*
 * Builds the quads of a tile map and draws them in batches by texture. draw() walks the cells row
 * by row, turns each tile number into a block of the sheet and a place in it, and writes six
 * vertices for each cell it keeps. drawMpbBatch() is called when the next tile lies in another
 * block, and once more after the last cell. The batches of a draw share one vertex array, filled
 * without gaps for skipped cells.
 */
#include <cmath>

#include "framework/gra_util.h"
#include "framework/mpb.h"
#include "gra/gra_frame_allocator.h"
#include "gra/gra_tex.h"

namespace Zant::Framework::GraUtil {

namespace {

// drawMpbBatch() passes these on as stcGraUtilVertexVCT, so the fields must keep that type's
// order; the assertion below checks only the size.
struct MpbVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(MpbVertex) * 6 == kMpbBytesPerCell);

// The colour of a cell under a gradient: its alpha falls from 3A along the
// columns or rows. A map one cell across has no run to fade along: its cell
// keeps the alpha of a run's first cell.
uint32_t GradientColour(uint32_t colour, int8_t gradient, uint32_t column, uint32_t row, uint32_t mapWidth,
                        uint32_t mapHeight) {
    const int32_t mode = gradient < 0 ? -gradient : gradient;
    if (mode < 1 || mode > 4) return colour;
    const bool negative = gradient < 0;
    const bool alongColumns = mode <= 2;
    const uint32_t n = alongColumns ? mapWidth : mapHeight;
    const uint32_t at = alongColumns ? column : row;
    // The sign swaps the direction: 1 and -2 fade from the first column on, 2 and -1 from the
    // last; 3 and 4 do the same for rows.
    const bool fromFar = (mode == 2 || mode == 4) != negative;
    const int32_t k = static_cast<int32_t>(fromFar ? n - 1 - at : at);
    const int32_t a = static_cast<int32_t>(colour >> 24);
    const int32_t fade = n > 1 ? k * 255 / static_cast<int32_t>(n - 1) : 0;
    // Alpha 85 over five cells gives 255, 192, 128, 64 and 0. From 170 upwards the clamp keeps
    // every cell at 255.
    int32_t alpha = 3 * a - fade;
    alpha = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
    return (colour & 0x00ffffffu) | static_cast<uint32_t>(alpha) << 24;
}

}  // namespace

uint32_t MpbGradientColour(uint32_t colour, int8_t gradient, uint32_t column, uint32_t row, uint32_t mapWidth,
                           uint32_t mapHeight) {
    return GradientColour(colour, gradient, column, row, mapWidth, mapHeight);
}

uint32_t CMpbDrawBase::draw(const CMpbDrawParam* given, void* vertexMemory) {
    const CMpbDrawParam p = given ? *given : CMpbDrawParam::defaults();
    if (p.colour == 0 || !tileMap || mapWidth == 0 || mapHeight == 0) return 0;
    const uint32_t b = border;
    const uint32_t cellW = tileWidth + 2 * b, cellH = tileHeight + 2 * b;
    if (cellW == 0 || cellH == 0 || imageWidth == 0 || rowsPerBlock == 0) return 0;
    const uint32_t tilesPerRow = imageWidth / cellW;
    // With 32-texel tiles, no border, an image 256 wide and blocks of 128 rows, a block holds 8 ×
    // 4 = 32 tiles.
    const uint32_t tilesPerBlock = tilesPerRow * (rowsPerBlock / cellH);
    if (tilesPerBlock == 0) return 0;
    // Rounded up, so a last tile row cut short still counts: an image 200 high has 7 such rows, 56
    // tiles.
    const uint32_t sheetTiles = tilesPerRow * ((uint32_t{imageHeight} + cellH - 1) / cellH);

    auto* vertices = static_cast<MpbVertex*>(vertexMemory);
    if (!vertices) {
        if (!g_GraFrameAllocator) return 0;
        vertices = static_cast<MpbVertex*>(
            g_GraFrameAllocator->alloc(4096, size_t{mapWidth} * mapHeight * kMpbBytesPerCell));
        if (!vertices) return 0;
    }

    const float a = p.angle * 3.14159265358979f / 180.0f;
    const float cosA = std::cos(a), sinA = std::sin(a);
    // Origin and offset scale with the map, but turn() rotates about p.x, p.y and not about the
    // map's corner.
    const float ox = p.x + (originX + p.offsetX) * p.scaleX;
    const float oy = p.y + (originY + p.offsetY) * p.scaleY;
    // The border is left out here and skipped in u0 and v0, so neighbouring cells meet on screen
    // without showing it.
    const float tw = tileWidth * p.scaleX;
    const float th = tileHeight * p.scaleY;
    const auto turn = [&](float x, float y, float* outX, float* outY) {
        *outX = (x - p.x) * cosA - (y - p.y) * sinA + p.x;
        *outY = (x - p.x) * sinA + (y - p.y) * cosA + p.y;
    };

    uint32_t drawn = 0;
    uint32_t batchStart = 0;
    // Wider than a block index, so -1 matches none and the first tile opens a batch.
    int64_t batchBlock = -1;
    const auto drawBatch = [&](uint32_t end) {
        if (batchBlock >= 0 && end > batchStart) {
            drawMpbBatch(static_cast<uint32_t>(batchBlock), vertices + size_t{batchStart} * 6, (end - batchStart) * 6);
        }
        batchStart = end;
    };
    for (uint32_t r = 0; r < mapHeight; ++r) {
        for (uint32_t c = 0; c < mapWidth; ++c) {
            const uint32_t t = tileAt(c, r);
            if (t == 0 || t >= tileCount) continue;
            const uint32_t g = t - 1;
            // A tile past the end of the sheet has nothing to show.
            if (g >= sheetTiles) continue;
            // Tile 41 in the sheet above: g is 40, the block is 1 and q is 8, which is column 0 of
            // row 1, so v0 is 32 / 128 = 0.25.
            const uint32_t blockIndex = g / tilesPerBlock;
            if (blockIndex >= blockCount) continue;
            const uint32_t q = g % tilesPerBlock;
            if (static_cast<int64_t>(blockIndex) != batchBlock) {
                drawBatch(drawn);
                batchBlock = blockIndex;
            }
            const float left = ox + c * tw, right = ox + (c + 1) * tw;
            const float top = oy + r * th, bottom = oy + (r + 1) * th;
            const float u0 = static_cast<float>((q % tilesPerRow) * cellW + b) / imageWidth;
            const float u1 = u0 + static_cast<float>(tileWidth) / imageWidth;
            const float v0 = static_cast<float>((q / tilesPerRow) * cellH + b) / rowsPerBlock;
            const float v1 = v0 + static_cast<float>(tileHeight) / rowsPerBlock;
            const uint32_t colour = GradientColour(p.colour, p.gradient, c, r, mapWidth, mapHeight);
            MpbVertex corners[4];
            turn(left, top, &corners[0].x, &corners[0].y);
            turn(right, top, &corners[1].x, &corners[1].y);
            turn(left, bottom, &corners[2].x, &corners[2].y);
            turn(right, bottom, &corners[3].x, &corners[3].y);
            corners[0].u = u0, corners[0].v = v0;
            corners[1].u = u1, corners[1].v = v0;
            corners[2].u = u0, corners[2].v = v1;
            corners[3].u = u1, corners[3].v = v1;
            for (MpbVertex& corner : corners) {
                corner.z = p.z;
                corner.colour = colour;
            }
            MpbVertex* out = vertices + size_t{drawn} * 6;
            out[0] = corners[0];
            out[1] = corners[1];
            out[2] = corners[2];
            out[3] = corners[1];
            out[4] = corners[2];
            out[5] = corners[3];
            ++drawn;
        }
    }
    // No change of block has closed the last batch. The count returned includes cells whose block
    // has no texture.
    drawBatch(drawn);
    return drawn;
}

void CMpbDrawBase::drawMpbBatch(uint32_t blockIndex, const void* vertices, uint32_t count) {
    // create() can leave out a texture, or fail before making any; such a block is skipped and the
    // others are still drawn.
    if (blockIndex >= textureCount || !textures[blockIndex]) return;
    GraUtilDrawPrimitivesTex(textures[blockIndex], static_cast<const stcGraUtilVertexVCT*>(vertices),
                             static_cast<int32_t>(count), 2, kGraUtilAlpha);
}

}  // namespace Zant::Framework::GraUtil
