#pragma once
// The scalable glyph font: glyphs of a TrueType or OpenType face, rendered
// the first time a character is asked for into a free cell of 4096 × 4096
// 8-bit atlas pages and found again through a hash map. It is a CMojiFont:
// the text context draws it as it draws a bitmap font. The face comes from a
// supplied font file, or from the installed faces by name (the stand-in face
// when the name is not installed; platform/font/font.h).

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "core/memory/engine_allocator.h"
#include "file/file_handle.h"
#include "framework/moji_font.h"

namespace platform::font {
struct Face;
}

namespace Zant::Framework::GraUtil {

// One UTF-8 character: its code point and, in `length`, its bytes (1 to 4).
// 0 for a null pointer or an invalid sequence.
uint32_t DecodeUtf8Char(const uint8_t* bytes, uint32_t* length);

class CMojiFontScalableBase : public CMojiFont {
public:
    static constexpr uint32_t kPageSize = 4096;

    CMojiFontScalableBase() = default;
    ~CMojiFontScalableBase() override;

    // The cached index of the code's glyph, or a newly rendered one; 0 when
    // it cannot be rendered. Code 0 is glyph 0.
    int32_t findGlyph(uint64_t code) override;

    // Prepares the face and the first page; false (unloaded) on failure.
    virtual bool create(const char* fontFile, const char* faceName, int32_t charWidth, int32_t charHeight,
                        int32_t cellWidth, int32_t cellHeight);
    // Draws the glyph of `bytes` into the cell; true when it was drawn.
    virtual bool renderGlyph(stcGlyph& record, const uint8_t* bytes, int32_t cell) = 0;
    // Appends one atlas page; false when none could be made.
    virtual bool addPage() = 0;

    // Where a cell lies: its page, and its column and row on the page.
    void cellPlace(int32_t cell, int32_t* page, int32_t* column, int32_t* row) const;

    std::unordered_map<uint64_t, int32_t, std::hash<uint64_t>, std::equal_to<uint64_t>,
                       Core::CEngineAllocator<std::pair<const uint64_t, int32_t>>>
        glyphMap;
    Core::CEngineVector<stcGlyph> glyphs;  // element 0 is the header, glyph i is element i + 1
    int32_t charWidth = 0, charHeight = 0;
};

class CMojiFontScalableWin : public CMojiFontScalableBase {
public:
    struct stcFontSurface {
        uint8_t* pixels = nullptr;  // the page's 4096 × 4096 texels, owned by the texture
        Gra::CGraTexPtr texture;
    };

    CMojiFontScalableWin() = default;
    ~CMojiFontScalableWin() override;

    bool create(const char* fontFile, const char* faceName, int32_t charWidth, int32_t charHeight,
                int32_t cellWidth, int32_t cellHeight) override;
    bool renderGlyph(stcGlyph& record, const uint8_t* bytes, int32_t cell) override;
    bool addPage() override;

    File::CFileHandlePtr fontFile;
    const void* fontResource = nullptr;  // the font file's bytes, registered as a face
    platform::font::Face* font = nullptr;
    int32_t ascent = 0;
    Core::CEngineVector<stcFontSurface> surfaces;
};

class CMojiFontScalable final : public CMojiFontScalableWin {
public:
    CMojiFontScalable() = default;
    ~CMojiFontScalable() override = default;
};

}  // namespace Zant::Framework::GraUtil
