// The help-bar text of a class over fixture char.dat and charhelp.dat rows:
// the entry's text, the formatted text of display type 1 in its shared
// buffer, the buffer as last written for the other display types, and the
// empty text where a row or entry is missing.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/add/pc/pc_game_services.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/field/traceobj/chranmobj.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace class_help_text_test {

using fixtures::MakePlainMember;
using fixtures::RowBytes;

RowBytes ClassRow(uint16_t helpId, uint8_t displayType) {
    return RowBytes(stcCharacterDat::kRowSize).u16(408, helpId).u8(kClassRowDisplayType, displayType);
}

// A display-type-0 class with two class spells.
RowBytes SpellClassRow(uint16_t helpId) {
    RowBytes row = ClassRow(helpId, 0);
    return fixtures::WithClassSpellList(row, {{10010, 1}, {10020, 5}});
}

RowBytes HelpRow(uint16_t id, const char* text) {
    RowBytes row(386);
    row.u16(0, id);
    for (size_t i = 0; text[i] != 0; ++i) row.u8(2 + i, static_cast<uint8_t>(text[i]));
    return row;
}

const char* HelpTexts(int32_t id) { return id == 60449 ? "Class: %s" : ""; }

TEST(ClassHelpText, DisplayTypesPickTheEntryTheFormatOrTheSharedBuffer) {
    const stcUiSources saved = gGetUiSources();
    stcUiSources sources = saved;
    sources.mGetText = HelpTexts;
    gSetUiSources(sources);
    game_test::BoundTable<clsDataBase<stcCharacterDat>> classes(
        &g_CharacterDat, MakePlainMember({ClassRow(20, 0), ClassRow(21, 1), ClassRow(20, 2), ClassRow(99, 0),
                                          ClassRow(0, 1), SpellClassRow(20)}));
    game_test::BoundTable<clsDataBase<stcCharacterHelpDat>> help(
        &g_CharacterHelpDat, MakePlainMember({HelpRow(20, "Swordsman"), HelpRow(21, "Mage")}));
    EXPECT_STREQ(gGetClassHelpText(2), "") << "the shared buffer before anything was written";
    const struct {
        int32_t row;
        const char* text;
    } cases[] = {
        {0, "Swordsman"},
        {1, "Class: Mage"},
        {2, "Class: Mage"},  // display type 2: the buffer as last written
        {3, ""},             // no entry of help id 99
        {4, ""},             // help id 0
        {5, "Swordsman"},    // its two spells leave display type 0 alone
        {6, ""},             // past the table
        {-1, ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(gGetClassHelpText(c.row), c.text) << c.row;
    gSetUiSources(saved);
}

}  // namespace class_help_text_test
