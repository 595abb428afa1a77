#pragma once
// Glyph fonts and the text drawn with them. A CMojiFont is a table of glyph
// records sorted by character code and atlas textures whose fixed-size cells
// hold the glyph images; the bitmap font reads both from a font file, the
// scalable font (moji_font_scalable.h) fills them at run time. A
// CMojiTextContext lays out UTF-8 or Shift-JIS text with a font into screen
// quads, batches them and draws each batch as one draw through the renderer
// with the graphics utilities' coverage and outline programs.
//
// Font file (little-endian): texture width, texture height, cell width, cell
// height, page count (16 bits each), the Shift-JIS flag (byte 10), the table
// size T (32 bits at 12), the glyph table (T bytes at 16: a 24-byte header
// whose 32-bit word at 8 is the glyph count, then 24-byte glyph records), a
// 16-byte image header (its third word non-zero for a colour image), then the
// atlas image in any format the image decoders read. The file comes from
// outside: a table or count that does not fit the file is refused.

#include <cstddef>
#include <cstdint>

#include "core/intrusive_ptr.h"
#include "core/memory/engine_allocator.h"

namespace Zant::File {
class CFileHandle;
}
namespace Zant::Gra {
class CGraShaderBase;
class CGraShaderParameterBufferBase;
class CGraTex;
void intrusive_ptr_add_ref(CGraTex* texture);
void intrusive_ptr_release(CGraTex* texture);
using CGraTexPtr = Core::intrusive_ptr<CGraTex>;
}
namespace Zant::Gra::Renderer {
class CGraRenderer;
}

namespace Zant::Framework::GraUtil {

// The parts of a font file, pointing into its bytes.
struct stcMojiFontFile {
    uint16_t textureWidth, textureHeight, cellWidth, cellHeight, pageCount;
    uint8_t shiftJis;
    uint32_t tableSize;
    const uint8_t* table;  // tableSize bytes
    uint32_t glyphCount;
    const uint8_t* imageHeader;  // 16 bytes
    const uint8_t* image;
    size_t imageSize;
};

inline constexpr size_t kMojiFontHeaderSize = 16;
inline constexpr size_t kMojiGlyphSize = 24;
inline constexpr size_t kMojiImageHeaderSize = 16;

// Reads the header of `size` bytes of a font file. False when the bytes are
// too short for the header, the table or the image header, when the table is
// too small for its header or its glyph count, or when a cell size is 0 or
// larger than the texture (the cell grid would be empty).
bool ReadMojiFontFile(const void* data, size_t size, stcMojiFontFile* file);

// The next character of a text: its code (its bytes as one big-endian
// number) and whether it is half-width; returns the bytes it takes, 0 at the
// terminating 0. A multi-byte UTF-8 sequence cut short by the terminating 0
// ends the text there (0). In Shift-JIS a lead byte before the terminating 0
// stands alone.
size_t MojiNextChar(const char* text, bool shiftJis, uint64_t* code, bool* halfWidth);

class CMojiFont {
public:
    struct stcGlyph {
        uint32_t cell;  // row-major across columns, then rows, then pages
        uint32_t unused0;
        uint64_t code;
        uint8_t left;           // first ink column within the cell
        uint8_t widthMinusOne;  // ink width in texels minus 1
        uint8_t unused1[6];
    };
    static_assert(sizeof(stcGlyph) == kMojiGlyphSize);

    CMojiFont() = default;
    virtual ~CMojiFont();
    CMojiFont(const CMojiFont&) = delete;
    CMojiFont& operator=(const CMojiFont&) = delete;

    // The index of the glyph of a code; 0 (also a glyph) when there is none.
    virtual int32_t findGlyph(uint64_t code);
    // The glyph record of an index; glyph 0 for an index outside the table.
    virtual const stcGlyph* getGlyph(int32_t index);
    virtual const stcGlyph* getGlyphByCode(uint64_t code);
    // The glyph's cell position in texels and its atlas page.
    virtual void getGlyphCell(int32_t index, int32_t* x, int32_t* y, int32_t* page);

    // Fills the font from a font file (see the file comment); on failure the
    // font stays unloaded. The handle reference is released in every case.
    void load(Core::intrusive_ptr<File::CFileHandle> handle);
    // The same from bytes in memory (the font keeps no pointer to them).
    bool loadFromMemory(const void* data, size_t size);
    // Takes the sizes and a copy of the glyph table of a read file, without
    // its image; false (nothing kept) when no memory is left.
    bool loadTable(const stcMojiFontFile& file);

    Core::CEngineVector<Gra::CGraTexPtr> pages;
    uint8_t imageHeader[kMojiImageHeaderSize] = {};
    uint32_t glyphCount = 0;
    stcGlyph* glyphTable = nullptr;  // element 0 is the table header, glyph i is element i + 1
    uint16_t textureWidth = 0, textureHeight = 0, cellWidth = 0, cellHeight = 0, pageCount = 0;
    uint8_t shiftJis = 0;
    uint32_t tableSize = 0;
    uint32_t columns = 0, rows = 0;
    uint8_t loaded = 0;

    uint32_t colourImage() const;

protected:
    // Gives the glyph table back and clears what a load set.
    void unload();
};

// The character callback of a text context; see CMojiTextContext.
using MojiGlyphCallback = int32_t (*)(uint64_t code, float* x, float* y, float* z, float* charWidth,
                                      float* charHeight, bool drawing, const char** cursor);

class CMojiTextContext {
public:
    static constexpr int32_t kBatchCapacity = 384;
    static constexpr size_t kFormatBufferSize = 2048;

    struct stcBatchEntry {
        int32_t page;
        float x0, x1, y, u0, u1, v;  // u and v in texels
    };

    explicit CMojiTextContext(CMojiFont* font);
    CMojiTextContext(const CMojiTextContext&) = delete;
    CMojiTextContext& operator=(const CMojiTextContext&) = delete;

    // Loads the context's font, then takes its settings again.
    void loadFont(Core::intrusive_ptr<File::CFileHandle> handle);

    void reset();
    void resetClip();
    void clearClip();
    void setClip(float x, float y, float width, float height);
    void resetCharSize();

    void drawString(const char* text);
    float measureString(const char* text);
    void drawFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void printAt(float x, float y, uint32_t colour, const char* text);
    void printfAt(float x, float y, uint32_t colour, const char* format, ...) __attribute__((format(printf, 5, 6)));
    void print(float x, float y, float z, uint32_t colour, const char* text);
    void printf(float x, float y, float z, uint32_t colour, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    // Draws the batch and empties it.
    void flush();

    CMojiFont* font;
    uint32_t colour;
    float x, y, z;
    float lineStartX;
    float spacing;
    int16_t lineHeight;
    int16_t proportional;
    float charWidth, charHeight;
    float baseWidth, baseHeight;
    float clipLeft, clipRight, clipTop, clipBottom;
    int32_t wrapMode;
    int16_t noDraw;
    uint8_t edgeColour[3];
    uint8_t edge;
    float edgeThreshold;
    uint8_t joinDashes;
    MojiGlyphCallback glyphCallback;
    uint8_t loaded;
    uint8_t shiftJis;
    stcBatchEntry batch[kBatchCapacity];
    int32_t batchCount;
    Gra::Renderer::CGraRenderer* renderer;
    int32_t textHeight;

private:
    void takeFontSettings();
    void append(const stcBatchEntry& entry);
    // Wraps the pen and consults the glyph callback; true when the character
    // is done with (advanced by the callback, an escape, or dropped by wrap mode 2).
    bool wrapOrCallback(uint64_t* code, const char** cursor, bool* dropping);
    void drawFixed(const char* text);
    void drawProportional(const char* text);
};

// Set a named constant of 1, 2 or 3 floats from word 0 of a parameter
// buffer, in all three stages, or in the one given.
void SetShaderParameterAllStages(Gra::CGraShaderBase* shader, Gra::CGraShaderParameterBufferBase* buffer,
                                 const char* name, float x);
void SetShaderParameterAllStages(Gra::CGraShaderBase* shader, Gra::CGraShaderParameterBufferBase* buffer,
                                 const char* name, float x, float y);
void SetShaderParameterAllStages(Gra::CGraShaderBase* shader, Gra::CGraShaderParameterBufferBase* buffer,
                                 const char* name, float x, float y, float z);
void SetShaderParameterStage(Gra::CGraShaderBase* shader, Gra::CGraShaderParameterBufferBase* buffer,
                             const char* name, const float* values, uint32_t count, uint32_t stage);

}  // namespace Zant::Framework::GraUtil
