/*
 * Connects the drawing code to the data the loading side owns. Small adapter functions and one
 * font object forward requests to the resource registry, the text lookup and the font manager, so
 * the drawing code needs no access to the managers themselves. Installing hands over the function
 * table, then the font, then the texture rows; removing replaces all three with empty values. The
 * texture rows go over as a pointer and a count, so they are bound again after the database tables
 * are read.
 */
#include "game/add/pc/interface_hooks.h"

#include <cstdint>

#include "core/byte_order.h"
#include "game/add/system/load/loadqueue/resource_managers.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/screens/facility/services/encyclopedia.h"
#include "game/wrap/tisk/utility/tov_utility_font.h"

namespace {

// The registry is looked up at each call, so a request made while none exists gets nullptr instead
// of a dereference.
clsTovTexture* RegistryTexture(int32_t id) { return g_ResourceRegistry ? g_ResourceRegistry->mGetTexture(id) : nullptr; }

clsTovTexture* RegistryWfTexture(int32_t classId, int32_t variant) {
    return g_ResourceRegistry ? g_ResourceRegistry->mGetWfTexture(classId, variant) : nullptr;
}

const char* MessageText(int32_t id) { return gGetTextOrEmpty(static_cast<uint32_t>(id)); }

// The text core's font: the font manager's glyphs, advances and switches.
class clsFontManagerTextFont final : public clsTextFont {
public:
    int32_t mClassifyChar(uint8_t b) const override { return clsFontManager::mClassifyChar(b); }
    int32_t mUtf8Length(uint8_t b) const override { return clsFontManager::mUtf8Length(b); }
    uint32_t mToFullWidth(uint32_t code, uint8_t c) const override { return clsFontManager::mToFullWidth(code, c); }
    uint32_t mAlnumToFullWidth(uint32_t code, uint8_t c) const override {
        return clsFontManager::mAlnumToFullWidth(code, c);
    }
    uint32_t mNarrowPunct(uint32_t code) const override { return clsFontManager::mNarrowPunct(code); }
    void mDrawGlyph(uint32_t code, int32_t x, int32_t y, uint32_t depth, const int32_t* colour, int32_t cellWidth,
                    int32_t cellHeight, int32_t layer) const override {
        // Drawing needs the manager's instance, so without one the glyph is dropped; the
        // classifying and advance calls are static and need none.
        if (g_FontManager == nullptr) return;
        const stcTovColour c = {colour[0], colour[1], colour[2], colour[3]};
        g_FontManager->mDrawGlyph(code, x, y, static_cast<int32_t>(depth), c, cellWidth, cellHeight, layer);
    }
    int32_t mGetAdvance(uint32_t code) const override { return clsFontManager::mGetAdvance(code); }
    int32_t mGetAltAdvance(uint32_t code) const override { return clsFontManager::mGetAltAdvance(code); }

    // The font manager keeps the switches: callers set them there too.
    uint8_t& mHalfWidthFlag() override { return g_FontManager ? g_FontManager->mHalfWidth : mHalfWidth; }
    // This returns a reference, so a write goes straight to the manager, or to this object's own
    // flag while there is none.
    uint8_t& mAltAdvanceFlag() override { return g_FontManager ? g_FontManager->mAltAdvance : mAltAdvance; }
    uint8_t& mInlineSymbolsFlag() override {
        return g_FontManager ? g_FontManager->mInlineSymbols : mInlineSymbols;
    }
};

// Its address is handed to gSetTextFont, so it needs static lifetime to stay valid until the hooks
// are removed.
clsFontManagerTextFont g_TextFontAdapter;

}  // namespace

void gBindInterfaceParts() {
    if (g_PcTables == nullptr) {
        // An empty binding replaces the former rows, so no pointer into a table set that is gone
        // stays behind.
        gBindTextureInfoTable(nullptr, 0);
        return;
    }
    const clsDataBaseTable<stcTextureInfo>& table = g_PcTables->mTextureInfo;
    gBindTextureInfoTable(table.mRows, table.mCount);
}

void gInstallInterfaceHooks() {
    stcUiSources sources{};
    sources.mGetTexture = RegistryTexture;
    sources.mGetWfTexture = RegistryWfTexture;
    sources.mIsUniqueClassId = gIsUniqueClassId;
    sources.mGetText = MessageText;
    gSetUiSources(sources);
    gSetTextFont(&g_TextFontAdapter);
    gBindInterfaceParts();
}

void gRemoveInterfaceHooks() {
    gSetTextFont(nullptr);
    gSetUiSources(stcUiSources{});
    gBindTextureInfoTable(nullptr, 0);
}

void gAfterDatabaseTables(int32_t clearCounters) {
    gBindInterfaceParts();
    gRebuildEncyclopedia(clearCounters);
    // The survival run's mode names come from the texts just read.
    gResetRandomFloorState();
}
