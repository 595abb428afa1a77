#include "framework/moji_font.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/byte_order.h"
#include "core/memory/heap.h"
#include "file/file_handle.h"
#include "gra/gra_img_decoder.h"
#include "gra/gra_mgr.h"
#include "gra/gra_tex_format.h"
#include "gra/gra_tex.h"

namespace Zant::Framework::GraUtil {

namespace {

using Core::ReadU16;
using Core::ReadU32;

// Glyph 0's stand-in for a font whose table holds no glyph at all.
const CMojiFont::stcGlyph kNoGlyph = {};

}  // namespace

bool ReadMojiFontFile(const void* data, size_t size, stcMojiFontFile* file) {
    if (!data || !file || size < kMojiFontHeaderSize) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    stcMojiFontFile f{};
    f.textureWidth = ReadU16(bytes + 0);
    f.textureHeight = ReadU16(bytes + 2);
    f.cellWidth = ReadU16(bytes + 4);
    f.cellHeight = ReadU16(bytes + 6);
    f.pageCount = ReadU16(bytes + 8);
    f.shiftJis = bytes[10];
    f.tableSize = ReadU32(bytes + 12);
    const size_t afterHeader = size - kMojiFontHeaderSize;
    if (f.tableSize < kMojiGlyphSize || afterHeader < kMojiImageHeaderSize ||
        f.tableSize > afterHeader - kMojiImageHeaderSize) {
        return false;
    }
    f.table = bytes + kMojiFontHeaderSize;
    f.glyphCount = ReadU32(f.table + 8);
    if (f.glyphCount > (f.tableSize - kMojiGlyphSize) / kMojiGlyphSize) return false;
    if (f.cellWidth == 0 || f.cellHeight == 0 || f.cellWidth > f.textureWidth || f.cellHeight > f.textureHeight) {
        return false;
    }
    f.imageHeader = f.table + f.tableSize;
    f.image = f.imageHeader + kMojiImageHeaderSize;
    f.imageSize = afterHeader - kMojiImageHeaderSize - f.tableSize;
    *file = f;
    return true;
}

size_t MojiNextChar(const char* text, bool shiftJis, uint64_t* code, bool* halfWidth) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    const uint8_t lead = bytes[0];
    if (lead == 0) return 0;
    size_t length = 1;
    if (shiftJis) {
        const bool isLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
        if (isLead && bytes[1] != 0) length = 2;
        *halfWidth = !isLead;
    } else {
        size_t following = 0;
        if (lead >= 0x80 && lead <= 0xDF) following = 1;
        else if (lead >= 0xE0 && lead <= 0xEF) following = 2;
        else if (lead >= 0xF0 && lead <= 0xF7) following = 3;
        else if (lead >= 0xF8 && lead <= 0xFB) following = 4;
        else if (lead >= 0xFC && lead <= 0xFD) following = 5;
        for (size_t i = 1; i <= following; ++i) {
            if (bytes[i] == 0) return 0;  // cut short: the text ends here
        }
        length = 1 + following;
        *halfWidth = lead <= 0x7F;
    }
    uint64_t value = 0;
    for (size_t i = 0; i < length; ++i) value = value << 8 | bytes[i];
    *code = value;
    return length;
}

// ---------------------------------------------------------------------------
// CMojiFont

CMojiFont::~CMojiFont() { MemFree(glyphTable); }

int32_t CMojiFont::findGlyph(uint64_t code) {
    if (!glyphTable) return 0;
    uint32_t low = 0, high = glyphCount;
    while (low < high) {
        const uint32_t mid = (low + high - 1) / 2;
        const uint64_t at = glyphTable[mid + 1].code;
        if (code < at) high = mid;
        else if (code > at) low = mid + 1;
        else return static_cast<int32_t>(mid);
    }
    return 0;
}

const CMojiFont::stcGlyph* CMojiFont::getGlyph(int32_t index) {
    if (!glyphTable || glyphCount == 0) return &kNoGlyph;
    if (index < 0 || static_cast<uint32_t>(index) >= glyphCount) index = 0;
    return &glyphTable[index + 1];
}

const CMojiFont::stcGlyph* CMojiFont::getGlyphByCode(uint64_t code) { return getGlyph(findGlyph(code)); }

void CMojiFont::getGlyphCell(int32_t index, int32_t* x, int32_t* y, int32_t* page) {
    const uint32_t cell = getGlyph(index)->cell;
    if (columns == 0 || rows == 0) {
        *x = *y = *page = 0;
        return;
    }
    *x = static_cast<int32_t>(cell % columns * cellWidth);
    *y = static_cast<int32_t>(cell / columns % rows * cellHeight);
    *page = static_cast<int32_t>(cell / columns / rows);
}

uint32_t CMojiFont::colourImage() const { return ReadU32(imageHeader + 8); }

void CMojiFont::unload() {
    MemFree(glyphTable);
    glyphTable = nullptr;
    glyphCount = 0;
    tableSize = 0;
    columns = rows = 0;
    pages.clear();
    loaded = 0;
}

bool CMojiFont::loadTable(const stcMojiFontFile& file) {
    unload();
    auto* table = static_cast<stcGlyph*>(MemAlloc(file.tableSize));
    if (!table) return false;
    std::memcpy(table, file.table, file.tableSize);
    glyphTable = table;
    glyphCount = file.glyphCount;
    tableSize = file.tableSize;
    textureWidth = file.textureWidth;
    textureHeight = file.textureHeight;
    cellWidth = file.cellWidth;
    cellHeight = file.cellHeight;
    pageCount = file.pageCount;
    shiftJis = file.shiftJis;
    columns = textureWidth / cellWidth;
    rows = textureHeight / cellHeight;
    std::memcpy(imageHeader, file.imageHeader, kMojiImageHeaderSize);
    pages.reserve(pageCount);
    return true;
}

bool CMojiFont::loadFromMemory(const void* data, size_t size) {
    stcMojiFontFile file;
    if (!ReadMojiFontFile(data, size, &file) || !loadTable(file)) {
        unload();
        return false;
    }
    Gra::CGraTexPtr texture;
    if (g_GraTexMgr && file.imageSize > 0) {
        if (colourImage() != 0) {
            texture = g_GraTexMgr->createFromImage(file.image, file.imageSize, "font.tga");
        } else if (Gra::CImgDecoder* decoder = Gra::CreateImgDecoder(file.image, file.imageSize, "font")) {
            void* pixels = nullptr;
            void* palette = nullptr;
            if (decoder->decode(&pixels, &palette)) {
                MemFree(palette);
                if (decoder->bitsPerPixel == 8) {
                    texture = g_GraTexMgr->createTexture(pixels, decoder->width, decoder->height,
                                                         uint32_t{decoder->pitch} * decoder->height,
                                                         Gra::kTexFormatFont8, Gra::kTexLayoutLinear, "font",
                                                         Gra::kTexOwnsPixels, false, false);
                    if (!texture) MemFree(pixels);
                } else {
                    // Coverage is read from the red channel: an atlas of
                    // another depth is shown in its own format rather than
                    // read as bytes it does not hold.
                    MemFree(pixels);
                    texture = g_GraTexMgr->createFromImage(file.image, file.imageSize, "font");
                }
            }
            delete decoder;
        }
    }
    if (!texture) {
        unload();
        return false;
    }
    pages.push_back(texture);
    loaded = 1;
    return true;
}

void CMojiFont::load(Core::intrusive_ptr<File::CFileHandle> handle) {
    if (!handle) return;
    File::WaitFileIdle(handle.get());
    if (!handle->data() && (!handle->readAll(File::kFileModeSync, true) || handle->error() < 0)) return;
    if (!handle->data()) return;
    loadFromMemory(handle->data(), handle->size());
}

// ---------------------------------------------------------------------------
// CMojiTextContext: layout

namespace {

constexpr uint64_t kUtf8FirstDash = 0xE383BC;
constexpr uint64_t kUtf8SecondDash = 0xE29480;
constexpr uint64_t kSjisFirstDash = 0x849F;
constexpr uint64_t kSjisSecondDash = 0x815B;
constexpr uint8_t kCallbackEscape = 0x0B;

// Float to integer without leaving the integer's range (cell sizes and pens
// come from files and callers).
template <class Int>
Int Clamped(float value) {
    const double v = value;
    if (v >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    if (!(v > static_cast<double>(std::numeric_limits<Int>::min()))) return std::numeric_limits<Int>::min();
    return static_cast<Int>(v);
}

void RenderSize(float* width, float* height) {
    *width = g_GraMgr ? static_cast<float>(g_GraMgr->renderWidth) : 0.0f;
    *height = g_GraMgr ? static_cast<float>(g_GraMgr->renderHeight) : 0.0f;
}

}  // namespace

CMojiTextContext::CMojiTextContext(CMojiFont* owner) : font(owner) {
    std::memset(batch, 0, sizeof batch);
    batchCount = 0;
    renderer = nullptr;
    textHeight = 0;
    glyphCallback = nullptr;
    takeFontSettings();
}

void CMojiTextContext::takeFontSettings() {
    loaded = font && font->loaded ? 1 : 0;
    shiftJis = loaded ? font->shiftJis : 0;
    baseWidth = loaded ? font->cellWidth : 0.0f;
    baseHeight = loaded ? font->cellHeight : 0.0f;
    reset();
}

void CMojiTextContext::loadFont(Core::intrusive_ptr<File::CFileHandle> handle) {
    if (!font) return;
    font->load(std::move(handle));
    takeFontSettings();
}

void CMojiTextContext::reset() {
    colour = 0xffffffffu;
    x = y = z = 0;
    lineStartX = 0;
    spacing = 0;
    clearClip();
    wrapMode = 0;
    noDraw = 0;
    edge = 0;
    edgeThreshold = 0;
    edgeColour[0] = edgeColour[1] = edgeColour[2] = 0;
    proportional = 0;
    joinDashes = 1;
    charWidth = baseWidth;
    charHeight = baseHeight;
    lineHeight = Clamped<int16_t>(charHeight + 1);
}

void CMojiTextContext::resetClip() {
    colour = 0xffffffffu;
    x = y = 0;
    lineStartX = 0;
    clearClip();
    wrapMode = 0;
    noDraw = 0;
}

void CMojiTextContext::clearClip() {
    float width, height;
    RenderSize(&width, &height);
    clipLeft = 0;
    clipRight = width - 1;
    clipTop = 0;
    clipBottom = height - 1;
}

void CMojiTextContext::setClip(float left, float top, float width, float height) {
    clipLeft = left;
    clipRight = left + width - 1;
    clipTop = top;
    clipBottom = top + height - 1;
}

void CMojiTextContext::resetCharSize() {
    charWidth = baseWidth;
    charHeight = baseHeight;
}

void CMojiTextContext::append(const stcBatchEntry& entry) {
    // One draw shows one page, and holds at most a batch's worth of glyphs.
    if (batchCount > 0 && (batchCount >= kBatchCapacity || batch[0].page != entry.page)) flush();
    batch[batchCount++] = entry;
}

void CMojiTextContext::drawString(const char* text) {
    if (!loaded || !text) return;
    if (proportional != 0) drawProportional(text);
    else drawFixed(text);
}

bool CMojiTextContext::wrapOrCallback(uint64_t* code, const char** cursor, bool* dropping) {
    if (!*dropping && wrapMode != 0 && x + charWidth > clipRight) {
        x = lineStartX;
        y += lineHeight;
        if (wrapMode == 2) *dropping = true;
    }
    if (glyphCallback) {
        const bool escape = *code == kCallbackEscape;
        if (escape && **cursor != 0) *code = 0x0B00u | static_cast<uint8_t>(*(*cursor)++);
        // A dropped character still consults the callback, on a pen it cannot move.
        float scratchX = x, scratchY = y, scratchZ = z;
        float* px = *dropping ? &scratchX : &x;
        float* py = *dropping ? &scratchY : &y;
        float* pz = *dropping ? &scratchZ : &z;
        const int32_t advance = glyphCallback(*code, px, py, pz, &charWidth, &charHeight, noDraw == 0, cursor);
        if (advance > 0) {
            if (!*dropping) x += static_cast<float>(advance);
            return true;
        }
        if (escape) return true;
    }
    return *dropping;
}

void CMojiTextContext::drawFixed(const char* text) {
    const float startY = y;
    const bool sjis = shiftJis != 0;
    const uint64_t firstDash = sjis ? kSjisFirstDash : kUtf8FirstDash;
    const uint64_t secondDash = sjis ? kSjisSecondDash : kUtf8SecondDash;
    uint64_t previous = 0;
    bool previousFull = false;
    bool dropping = false;
    const char* cursor = text;
    while (true) {
        uint64_t code = 0;
        bool half = false;
        size_t length = MojiNextChar(cursor, sjis, &code, &half);
        if (length == 0) break;
        cursor += length;
        if (code == '\n') {
            x = lineStartX;
            y += lineHeight;
            dropping = false;
            previous = code;
            previousFull = false;
            continue;
        }
        if (!dropping && joinDashes && !half && previousFull && code == previous &&
            (code == firstDash || code == secondDash)) {
            const CMojiFont::stcGlyph* glyph = font->getGlyphByCode(code);
            uint8_t w;
            if (code == firstDash) {
                w = static_cast<uint8_t>(glyph->widthMinusOne * 5);
            } else {
                w = glyph->widthMinusOne;
                x += 2;
            }
            x -= charWidth - charWidth / font->cellWidth * w;
        }
        previous = code;
        previousFull = !half;
        if (wrapOrCallback(&code, &cursor, &dropping)) continue;
        const float advance = half ? charWidth * 0.5f : charWidth;
        const int32_t index = font->findGlyph(code);
        if (noDraw == 0 && index > 0) {
            int32_t cellX, cellY, page;
            font->getGlyphCell(index, &cellX, &cellY, &page);
            stcBatchEntry entry;
            entry.page = page;
            entry.u0 = static_cast<float>(cellX);
            entry.u1 = static_cast<float>(cellX + (half ? font->cellWidth / 2 : font->cellWidth));
            entry.v = static_cast<float>(cellY);
            entry.x0 = x;
            entry.x1 = x + advance;
            entry.y = y;
            append(entry);
        }
        x += advance + spacing;
    }
    textHeight = Clamped<int32_t>(y - startY + lineHeight);
    flush();
}

void CMojiTextContext::drawProportional(const char* text) {
    const float startY = y;
    const bool sjis = shiftJis != 0;
    bool dropping = false;
    const char* cursor = text;
    while (true) {
        uint64_t code = 0;
        bool half = false;
        size_t length = MojiNextChar(cursor, sjis, &code, &half);
        if (length == 0) break;
        cursor += length;
        if (code == '\n') {
            x = lineStartX;
            y += lineHeight;
            dropping = false;
            continue;
        }
        if (wrapOrCallback(&code, &cursor, &dropping)) continue;
        const int32_t index = font->findGlyph(code);
        const CMojiFont::stcGlyph* glyph = font->getGlyph(index);
        const float inkWidth = static_cast<float>(glyph->widthMinusOne) + 1;
        const float advance = charWidth / font->cellWidth * inkWidth;
        if (noDraw == 0 && index > 0) {
            int32_t cellX, cellY, page;
            font->getGlyphCell(index, &cellX, &cellY, &page);
            stcBatchEntry entry;
            entry.page = page;
            entry.u0 = static_cast<float>(cellX + glyph->left);
            entry.u1 = entry.u0 + inkWidth;
            entry.v = static_cast<float>(cellY);
            entry.x0 = x;
            entry.x1 = x + advance;
            entry.y = y;
            append(entry);
        }
        x += advance + 1 + spacing;
    }
    textHeight = Clamped<int32_t>(y - startY + lineHeight);
    flush();
}

float CMojiTextContext::measureString(const char* text) {
    if (!loaded || !text) return 0;
    const bool sjis = shiftJis != 0;
    float lineWidth = 0, widest = 0;
    const char* cursor = text;
    while (true) {
        uint64_t code = 0;
        bool half = false;
        size_t length = MojiNextChar(cursor, sjis, &code, &half);
        if (length == 0) break;
        cursor += length;
        if (code == '\n') {
            if (lineWidth > widest) widest = lineWidth;
            lineWidth = 0;
            continue;
        }
        float advance = 0;
        int32_t fromCallback = 0;
        if (glyphCallback) {
            float scratchX = lineWidth, scratchY = 0, scratchZ = 0;
            float scratchWidth = charWidth, scratchHeight = charHeight;
            fromCallback = glyphCallback(code, &scratchX, &scratchY, &scratchZ, &scratchWidth, &scratchHeight, false,
                                         &cursor);
        }
        if (fromCallback > 0) {
            advance = static_cast<float>(fromCallback);
        } else if (proportional == 0) {
            advance = half ? charWidth * 0.5f : charWidth;
        } else {
            const CMojiFont::stcGlyph* glyph = font->getGlyphByCode(code);
            advance = charWidth / font->cellWidth * (static_cast<float>(glyph->widthMinusOne) + 1) + 1;
        }
        lineWidth += advance + spacing;
    }
    return lineWidth > widest ? lineWidth : widest;
}

void CMojiTextContext::drawFormatted(const char* format, ...) {
    if (!loaded || !format) return;
    char text[kFormatBufferSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    drawString(text);
}

void CMojiTextContext::printAt(float atX, float atY, uint32_t rgba, const char* text) {
    if (!loaded) return;
    lineStartX = x = atX;
    y = atY;
    colour = rgba;
    drawString(text);
}

void CMojiTextContext::printfAt(float atX, float atY, uint32_t rgba, const char* format, ...) {
    if (!loaded || !format) return;
    char text[kFormatBufferSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    printAt(atX, atY, rgba, text);
}

void CMojiTextContext::print(float atX, float atY, float atZ, uint32_t rgba, const char* text) {
    if (!loaded) return;
    z = atZ;
    printAt(atX, atY, rgba, text);
}

void CMojiTextContext::printf(float atX, float atY, float atZ, uint32_t rgba, const char* format, ...) {
    if (!loaded || !format) return;
    char text[kFormatBufferSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    print(atX, atY, atZ, rgba, text);
}

}  // namespace Zant::Framework::GraUtil
