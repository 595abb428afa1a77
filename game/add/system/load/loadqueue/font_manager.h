#pragma once
// The owner of the game's bitmap font and the keeper of the per-language
// glyph advances that text layout uses. Characters are packed codes: one
// UTF-8 character with its lead byte in bits 24-31 and the continuation
// bytes below it ("A" is 0x41000000, U+00E9 is 0xC3A90000). Main thread only.

#include <cstdint>
#include <memory>

#include "game/wrap/tisk/common/tov_file.h"

class clsFont_ffm;
struct stcTovColour;

class clsFontManager {
public:
    clsFontManager();
    ~clsFontManager();
    clsFontManager(const clsFontManager&) = delete;
    clsFontManager& operator=(const clsFontManager&) = delete;

    // Each reads the glyph table and the language's pages from the opened
    // font pack, then lets the pack go.
    void mLoadDefault(const clsFileArchivePtr& pack);              // 6 pages
    void mLoadKorean(const clsFileArchivePtr& pack);               // 3 pages
    void mLoadTraditionalChinese(const clsFileArchivePtr& pack);   // 4 pages
    void mLoadSimplifiedChinese(const clsFileArchivePtr& pack);    // 3 pages

    // 1 letters, 2 space, apostrophe, hyphen, digits and underscore, 0 others.
    static int32_t mClassifyChar(uint8_t c);
    // Bytes of the sequence the lead byte starts; -1 for 0xFE and 0xFF.
    static int32_t mUtf8Length(uint8_t lead);
    static uint32_t mToFullWidth(uint32_t code, uint8_t c);
    static uint32_t mAlnumToFullWidth(uint32_t code, uint8_t c);
    static uint32_t mNarrowPunct(uint32_t code);

    // In the current text language's glyph set first, then the others; -1.
    int32_t mFindGlyph(uint32_t code) const;
    void mDrawGlyph(uint32_t code, int32_t x, int32_t y, int32_t depth, const stcTovColour& colour, int32_t width,
                    int32_t height, int32_t layer) const;
    // Pixels of the 24-pixel cell at scale 1.
    static int32_t mGetAdvance(uint32_t code);
    static int32_t mGetAltAdvance(uint32_t code);

    // Releases the font, at shut-down.
    void mRelease();

    clsFont_ffm* mGetFont() const { return mFont.get(); }

    std::shared_ptr<clsFont_ffm> mFont;
    uint8_t mHalfWidth = 0;
    uint8_t mAltAdvance = 0;
    uint8_t mInlineSymbols = 1;

private:
    void mLoad(int32_t slot, int32_t pages, const clsFileArchivePtr& pack);
};

extern clsFontManager* g_FontManager;

// Lets the font find glyphs for the text language of the language record.
void gInstallFontLanguageQuery();
