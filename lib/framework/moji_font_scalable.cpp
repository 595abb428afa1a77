#include "framework/moji_font_scalable.h"

#include <cstring>

#include "core/byte_order.h"
#include "file/device.h"
#include "file/file_mgr.h"
#include "gra/gra_frame_heap.h"
#include "gra/gra_mgr.h"
#include "gra/gra_tex_format.h"
#include "platform/font/font.h"
#include "gra/gra_tex.h"

namespace Zant::Framework::GraUtil {

uint32_t DecodeUtf8Char(const uint8_t* bytes, uint32_t* length) {
    if (length) *length = 1;
    if (!bytes) return 0;
    const uint8_t lead = bytes[0];
    if (lead < 0x80) return lead;
    uint32_t following;
    uint32_t value;
    if ((lead & 0xE0) == 0xC0) {
        following = 1;
        value = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        following = 2;
        value = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        following = 3;
        value = lead & 0x07u;
    } else {
        return 0;  // a continuation byte, or a lead of more than four bytes
    }
    for (uint32_t i = 1; i <= following; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return 0;  // also the terminating 0
        value = value << 6 | (bytes[i] & 0x3Fu);
    }
    if (length) *length = following + 1;
    return value;
}

// ---------------------------------------------------------------------------
// CMojiFontScalableBase

CMojiFontScalableBase::~CMojiFontScalableBase() {
    // The table is the array's storage, which the array gives back itself.
    glyphTable = nullptr;
}

void CMojiFontScalableBase::cellPlace(int32_t cell, int32_t* page, int32_t* column, int32_t* row) const {
    const uint32_t perPage = columns * rows;
    const auto c = static_cast<uint32_t>(cell);
    *page = static_cast<int32_t>(c / columns / rows);
    *column = static_cast<int32_t>(c % perPage % columns);
    *row = static_cast<int32_t>(c % perPage / columns);
}

bool CMojiFontScalableBase::create(const char*, const char*, int32_t width, int32_t height, int32_t cellW,
                                   int32_t cellH) {
    if (cellW <= 0 || cellH <= 0 || cellW > static_cast<int32_t>(kPageSize) ||
        cellH > static_cast<int32_t>(kPageSize)) {
        return false;
    }
    charWidth = width;
    charHeight = height;
    if (!addPage()) return false;
    textureWidth = !pages.empty() && pages[0] ? pages[0]->width : static_cast<uint16_t>(kPageSize);
    textureHeight = !pages.empty() && pages[0] ? pages[0]->height : static_cast<uint16_t>(kPageSize);
    cellWidth = static_cast<uint16_t>(cellW);
    cellHeight = static_cast<uint16_t>(cellH);
    pageCount = 1;
    tableSize = 0;
    shiftJis = 0;
    const uint32_t words[4] = {1, uint32_t{textureWidth} * textureHeight, 0, 0};
    std::memcpy(imageHeader, words, sizeof words);
    columns = textureWidth / cellWidth;
    rows = textureHeight / cellHeight;
    glyphMap.clear();
    glyphMap.max_load_factor(1.0f);
    glyphMap.rehash(8);
    glyphMap[0] = 0;
    glyphs.assign(2, stcGlyph{});
    glyphTable = glyphs.data();
    glyphCount = 1;
    loaded = 1;
    return true;
}

int32_t CMojiFontScalableBase::findGlyph(uint64_t code) {
    if (!loaded) return 0;
    const auto found = glyphMap.find(code);
    if (found != glyphMap.end()) return found->second;
    const auto index = static_cast<int32_t>(glyphs.size() - 1);
    uint8_t bytes[9] = {};
    uint32_t count = 0;
    for (int shift = 56; shift >= 0; shift -= 8) {
        const auto byte = static_cast<uint8_t>(code >> shift);
        if (byte != 0) bytes[count++] = byte;
    }
    stcGlyph record{};
    record.cell = static_cast<uint32_t>(index);
    record.code = code;
    if (!renderGlyph(record, bytes, index)) return 0;
    glyphMap[code] = index;
    glyphs.push_back(record);
    glyphTable = glyphs.data();
    glyphCount = static_cast<uint32_t>(glyphs.size() - 1);
    return index;
}

// ---------------------------------------------------------------------------
// CMojiFontScalableWin

CMojiFontScalableWin::~CMojiFontScalableWin() {
    platform::font::CloseFace(font);
    font = nullptr;
    if (fontResource) platform::font::RemoveMemoryFace(fontResource);
    fontResource = nullptr;
    surfaces.clear();
    fontFile.reset();
}

bool CMojiFontScalableWin::create(const char* fontFileName, const char* faceName, int32_t width, int32_t height,
                                  int32_t cellW, int32_t cellH) {
    if (fontFileName && g_FileMgr) {
        File::CFileHandlePtr handle;
        g_FileMgr->open(&handle, fontFileName, File::kDeviceFullPath, File::kFileOpenRead, 0, File::kFileCacheBypass);
        if (handle && handle->readAll(File::kFileModeSync, true) && handle->error() >= 0 && handle->data()) {
            fontFile = handle;
            if (platform::font::AddMemoryFace(handle->data(), handle->size()) > 0) fontResource = handle->data();
        }
    }
    font = platform::font::OpenFaceByName(faceName);
    if (!font || !platform::font::SetFaceCellSize(font, static_cast<uint32_t>(width > 0 ? width / 2 : 0),
                                                  static_cast<uint32_t>(height > 0 ? height : 0))) {
        return false;
    }
    platform::font::FaceMetrics metrics{};
    platform::font::GetFaceMetrics(font, &metrics);
    ascent = metrics.ascent;
    return CMojiFontScalableBase::create(fontFileName, faceName, width, height, cellW, cellH);
}

bool CMojiFontScalableWin::addPage() {
    constexpr size_t kBytes = size_t{kPageSize} * kPageSize;
    if (!g_GraFrameHeap || !g_GraTexMgr) return false;
    // Zero-filled; a block the region never handed out before is zero
    // already, and its 16 MiB are then not written twice.
    auto* pixels = static_cast<uint8_t*>(g_GraFrameHeap->staticHeap.allocZeroed(kBytes, 256));
    if (!pixels) return false;
    // Glyphs are written into the page after it is made: its device texture
    // takes updates (the first flag byte).
    static const uint8_t kUpdatable[2] = {1, 0};
    Gra::CGraTexPtr texture =
        g_GraTexMgr->createTexture(pixels, nullptr, 0, kPageSize, kPageSize, kBytes, Gra::kTexFormatFont8,
                                   Gra::kTexLayoutLinear, "Font", Gra::kTexOwnsPixels | Gra::kTexOwnsPalette, true,
                                   false, kUpdatable);
    if (!texture) {
        Gra::CGraFrameHeap::free(pixels);
        return false;
    }
    surfaces.push_back(stcFontSurface{pixels, texture});
    pages.push_back(texture);
    pageCount = static_cast<uint16_t>(pages.size());
    return true;
}

bool CMojiFontScalableWin::renderGlyph(stcGlyph& record, const uint8_t* bytes, int32_t cell) {
    if (!font) return false;
    int32_t page, column, row;
    cellPlace(cell, &page, &column, &row);
    if (static_cast<size_t>(page) >= surfaces.size()) addPage();
    if (static_cast<size_t>(page) >= surfaces.size()) return false;
    const int32_t x0 = column * cellWidth;
    const int32_t y0 = row * cellHeight;
    uint32_t length = 0;
    const uint32_t codePoint = DecodeUtf8Char(bytes, &length);
    platform::font::GlyphImage image{};
    if (!platform::font::RenderGlyph(font, codePoint, &image)) return false;

    // Ink that reaches beyond the glyph's cell is cut at the cell's edges:
    // it would otherwise overwrite a neighbour's glyph or run off the page.
    stcFontSurface& surface = surfaces[static_cast<size_t>(page)];
    const int32_t cellRight = x0 + cellWidth, cellBottom = y0 + cellHeight;
    for (uint32_t r = 0; r < image.blackBoxY; ++r) {
        const int32_t ty = y0 + ascent - image.originY + static_cast<int32_t>(r);
        if (ty < y0 || ty >= cellBottom) continue;
        for (uint32_t c = 0; c < image.blackBoxX; ++c) {
            const int32_t tx = x0 + image.originX + static_cast<int32_t>(c);
            if (tx < x0 || tx >= cellRight) continue;
            const uint32_t level = image.levels[size_t{r} * image.pitch + c];
            const uint32_t value = level * 255 / 65;
            surface.pixels[size_t(ty) * kPageSize + size_t(tx)] = static_cast<uint8_t>(value > 255 ? 255 : value);
        }
    }
    // Only the cell's texels changed: they are what goes to the device.
    if (g_GraMgr && g_GraMgr->immediateContext && surface.texture && surface.texture->texture) {
        const platform::gpu::Box box{static_cast<uint32_t>(x0), static_cast<uint32_t>(y0), 0,
                                     static_cast<uint32_t>(cellRight), static_cast<uint32_t>(cellBottom), 1};
        g_GraMgr->immediateContext->updateSubresource(surface.texture->texture, 0, &box,
                                                      surface.pixels + size_t(y0) * kPageSize + size_t(x0),
                                                      kPageSize, 0);
    }
    record.left = 0;
    record.widthMinusOne = static_cast<uint8_t>(image.advanceX);
    return true;
}

}  // namespace Zant::Framework::GraUtil
