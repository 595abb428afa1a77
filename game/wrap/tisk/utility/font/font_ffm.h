#pragma once
// The bitmap font through which the game draws its text: up to four font
// sets (slots), each a glyph table ("font.ffm") and glyph pages read from a
// version-2 font archive. Slot 0 serves English, Japanese and French and is
// the fallback of every language; slot 1 serves Korean, slot 2 traditional
// and slot 3 simplified Chinese. A character is found in the table of the
// current text language's slot, then in the other slots, then stands in as
// the language's fallback glyph.
//
// Glyph tables come from outside: a table that is missing, cut short or
// whose count runs past its entry counts as empty, and a slot whose cells
// are 0 pixels wide is never drawn from.

#include <cstdint>
#include <unordered_map>

#include "core/memory/engine_allocator.h"
#include "game/wrap/tisk/common/tov_file.h"

class clsTovTexture;
struct stcTovColour;

inline constexpr int32_t kFontSlotCount = 4;
inline constexpr uint32_t kFfmHeaderSize = 16;
inline constexpr const char* kFfmEntryName = "font.ffm";
// Pages count from 1 in their names.
inline constexpr const char* kGlyphPageNameFormat = "new_font_%d.tga";
// The grid of a page starts this far below its top.
inline constexpr int32_t kGlyphPageTop = 4;
// A page is taken as this many pixels wide.
inline constexpr int32_t kGlyphPageWidth = 1024;

// Text languages, as the language record numbers them.
enum TovTextLanguage : uint32_t {
    kTextEnglish = 0,
    kTextJapanese = 1,
    kTextFrench = 2,
    kTextKorean = 3,
    kTextTraditionalChinese = 4,
    kTextSimplifiedChinese = 5,
};

struct stcFfmHeader {
    uint16_t count;
    uint8_t unused2;
    uint8_t cellWidth;
    uint8_t cellHeight;
    uint8_t unused5[11];
};
static_assert(sizeof(stcFfmHeader) == kFfmHeaderSize);

// The current text language comes from the game's language record, above
// this layer; the game installs the query at start-up. Without one the
// language is English.
using TovTextLanguageQuery = uint32_t (*)();
void tovSetTextLanguageQuery(TovTextLanguageQuery query);
uint32_t tovGetTextLanguage();

// 3 gives slot 1, 4 slot 2, 5 slot 3, anything else slot 0.
int32_t tovFontSlotOfLanguage(uint32_t language);

// The extra codes that continue a language's table (glyph N + i is code i),
// as glyph codes; none for the languages of slot 0.
struct stcFontExtraCodes {
    const uint32_t* codes;
    int32_t count;
};
stcFontExtraCodes tovFontExtraCodes(uint32_t language);

// Where a glyph is drawn from: the drawing language's slot, the glyph's page
// and the texel rectangle of its cell there.
struct stcGlyphCell {
    uint32_t language;
    int32_t slot;
    int32_t glyph;
    int32_t page;
    int32_t u;
    int32_t v;
    int32_t width;
    int32_t height;
    clsTovTexture* texture;  // none while the page is not loaded
};

class clsFont_ffm {
public:
    clsFont_ffm();
    ~clsFont_ffm();
    clsFont_ffm(const clsFont_ffm&) = delete;
    clsFont_ffm& operator=(const clsFont_ffm&) = delete;

    // Clears the page maps, forgets the tables, frees their buffers and
    // releases the archives.
    void release();

    // Holds the archive and reads its "font.ffm" whole as the slot's table
    // (waiting for it); an archive without a usable one leaves the slot empty.
    void mLoad(int32_t slot, const clsFileArchivePtr& archive);
    // Reads "font.ffm" again from the archive the slot still holds.
    void mReloadTable(int32_t slot);
    void mReleaseArchive(int32_t slot);
    // Reads page p ("new_font_<p + 1>.tga") from the archive the slot holds
    // and makes its texture; a missing or empty entry leaves the page out.
    void mLoadGlyphPage(int32_t slot, int32_t page);
    // The same from a named entry.
    void mLoadPageFile(int32_t slot, int32_t page, const char* name);
    void mSetPageLayout(int32_t glyphsPerRow, int32_t rowsPerPage);
    // The texture under the page index when the index is below the number
    // of pages in the slot's map, else none.
    clsTovTexture* mGetPageTexture(int32_t slot, int32_t page) const;

    // Glyph index in the slot of the language, or -1.
    int32_t mFindGlyph(uint32_t code, uint32_t language) const;
    // For the current text language, falling back to languages 0, 3, 4, 5.
    int32_t mFindGlyphAnyLanguage(uint32_t code) const;
    // The cell mDrawGlyph draws for the code: found for the current text
    // language, else in the first other slot that has it, else the
    // language's fallback glyph. False when nothing can be drawn (the slot
    // has no cells of width, or no page layout is set).
    bool mLocateGlyph(uint32_t code, stcGlyphCell* cell) const;

    // Queues the glyph's cell stretched to |width| x |height| at (x, y);
    // depth is 16.16 fixed point. A glyph on a page that is not loaded is
    // drawn untextured; nothing is drawn when no cell can be found.
    void mDrawGlyph(uint32_t code, int32_t x, int32_t y, int32_t depth, const stcTovColour& colour, int32_t width,
                    int32_t height, int32_t layer) const;
    // Queues a quad of the given texel rectangle of a page, no lookup.
    static void mDrawGlyphRect(clsTovTexture* page, const stcTovColour& colour, int32_t x, int32_t y, int32_t depth,
                               int32_t width, int32_t height, int32_t u, int32_t v, int32_t texelWidth,
                               int32_t texelHeight, int32_t layer);

    // Clears the page maps, forgets the tables and frees their buffers.
    void mUnload();
    // Back to the empty state of a new font (slot 0's archive dropped).
    void mReset();

    bool mHasTable(int32_t slot) const;
    // 0 for a slot without a table.
    int32_t mGetGlyphCount(int32_t slot) const;
    int32_t mGetCellWidth(int32_t slot) const;
    int32_t mGetCellHeight(int32_t slot) const;
    const clsFileArchivePtr& mGetArchive(int32_t slot) const { return mArchives[slot]; }
    int32_t mGetGlyphsPerRow() const { return mGlyphsPerRow; }
    int32_t mGetRowsPerPage() const { return mRowsPerPage; }

    // The glyph the language draws when a code is found nowhere.
    static int32_t mFallbackGlyph(uint32_t language);

private:
    void mReadTable(int32_t slot);
    void mFreeTable(int32_t slot);
    uint32_t mCode(int32_t slot, int32_t index) const;

    clsFileArchivePtr mArchives[kFontSlotCount];
    uint8_t* mBuffers[kFontSlotCount] = {};
    const uint8_t* mTables[kFontSlotCount] = {};
    using PageMap = std::unordered_map<int32_t, clsTovTexture*, std::hash<int32_t>, std::equal_to<int32_t>,
                                       Zant::Core::CEngineAllocator<std::pair<const int32_t, clsTovTexture*>>>;

    PageMap mPages[kFontSlotCount];
    int32_t mGlyphsPerRow = 0;
    int32_t mRowsPerPage = 0;
};
