// The random floors' name table and the effect texts, read from the database
// archive's two tables of our own format: the item help line of the floor
// items names its entry, and every effect line describes its effect.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/add/pc/pc_game_services.h"
#include "game/add/pc/window_widgets.h"
#include "game/add/system/load/loadqueue/pc_tables.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/own_text_tables.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace own_text_tables_test {
namespace {

const char* HelpFormat(int32_t id) { return id == 60249 ? "%s (+%d)" : ""; }

// A table set bound from the writer's images, as the database load binds
// them; the program's set is put back after.
class OwnTextTables : public ::testing::Test {
protected:
    void SetUp() override {
        savedTables = g_PcTables;
        savedSources = gGetUiSources();
        stcUiSources sources = savedSources;
        sources.mGetText = HelpFormat;
        gSetUiSources(sources);
        g_PcTables = &tables;
    }
    void TearDown() override {
        g_PcTables = savedTables;
        gSetUiSources(savedSources);
    }
    void bind(const std::vector<fixtures::OwnTextRow>& names, const std::vector<fixtures::OwnTextRow>& effects) {
        nameImage = fixtures::MakeOwnTextTable(names);
        effectImage = fixtures::MakeOwnTextTable(effects);
        ASSERT_EQ(tables.mFloorNames.mBind(nameImage.data(), nameImage.size(), kFloorNameTableMember), PcTableBind::kBound);
        ASSERT_EQ(tables.mEffectTexts.mBind(effectImage.data(), effectImage.size(), kEffectTextTableMember),
                  PcTableBind::kBound);
    }
    stcPcTableSet tables;
    stcPcTableSet* savedTables = nullptr;
    stcUiSources savedSources{};
    std::vector<uint8_t> nameImage, effectImage;
};

// Floor items 5501-5599 whose id mod 5 (from 5501) is above 2 name the
// entry of their group (groups above 1 skip one), with the byte before the
// kind as the value.
TEST_F(OwnTextTables, TheFloorItemsHelpLineNamesItsEntry) {
    bind(fixtures::SampleFloorNameRows(), {});
    const struct {
        uint16_t id;
        const char* expected;
    } cases[] = {
        {5504, "Deep Hall 0 (+9)"},   // group 0
        {5509, "Deep Hall 1 (+9)"},   // group 1
        {5514, "Deep Hall 3 (+9)"},   // group 2 skips entry 2
        {5599, "Deep Hall 20 (+9)"},  // the last group: entry 20
    };
    std::vector<fixtures::RowBytes> rows;
    for (const auto& c : cases) rows.push_back(fixtures::ItemRow(c.id, 0, 1));
    game_test::BoundTable<clsItemDat> items(&g_ItemDat, fixtures::MakePlainMember(rows));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        stcItemWork item{};
        item.itemId = c.id;
        reinterpret_cast<uint8_t*>(&item)[offsetof(stcItemWork, kind) - 1] = 9;
        char line[128];
        ASSERT_TRUE(gComposeItemHelpLine(&item, line, sizeof line));
        EXPECT_STREQ(line, c.expected);
    }
}

TEST_F(OwnTextTables, NameEntriesWithoutARowOrWithoutATerminator) {
    const std::string full(140, 'N');
    bind({{3, "Low Vault"}, {4, full}}, {});
    EXPECT_STREQ(gGetNameTableEntry(3), "Low Vault");
    EXPECT_STREQ(gGetNameTableEntry(2), "") << "an entry without a row";
    EXPECT_EQ(std::string(gGetNameTableEntry(4)), std::string(128, 'N')) << "a full field ends at its 128 bytes";
    g_PcTables = nullptr;
    EXPECT_STREQ(gGetNameTableEntry(3), "") << "before the tables are loaded";
}

// The effect's row text with each "%d" given the value; the text is never
// taken as a format (a lone '%' or "%s" stays as it is); cut to the buffer.
TEST_F(OwnTextTables, EffectTextsGiveTheValueToEachNumberMark) {
    bind({}, {{1, "Attack +%d"},
              {7, "%d hits, %d more"},
              {8, "50% off, %s kept"},
              {9, std::string(130, 'x')},
              {0, "Nothing special"}});
    const struct {
        int32_t effect, value, size;
        const char* expected;
    } cases[] = {
        {1, 12, 64, "Attack +12"},
        {7, -3, 64, "-3 hits, -3 more"},
        {8, 5, 64, "50% off, %s kept"},
        {0, 1, 64, "Nothing special"},
        {1, 12, 9, "Attack +"},   // 8 characters and the terminator
        {42, 6, 64, "42: 6"},     // no row: the number and the value
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effect);
        char out[64];
        std::memset(out, '#', sizeof out);
        gFormatPassiveSkillText(out, c.size, c.effect, c.value);
        EXPECT_STREQ(out, c.expected);
    }
    char out[200];
    gFormatPassiveSkillText(out, sizeof out, 9, 0);
    EXPECT_EQ(std::string(out), std::string(128, 'x')) << "a text filling its field ends at its 128 bytes";
}

}  // namespace
}  // namespace own_text_tables_test
