// The effect text the battle's unit list shows for an object's variant: the
// passive row's description format written with the value.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/task/battle/intro_standins.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"

namespace intro_standins_test {

TEST(EffectText, ThePassiveRowsFormatTakesTheValue) {
    std::vector<fixtures::RowBytes> rows = {fixtures::SkillRow(12, 5), fixtures::SkillRow(13, 5),
                                            fixtures::SkillRow(14, 5)};
    fixtures::WriteRowText(rows[0], kSkillRowDescription, kSkillRowDescriptionSize, "Attack +%d%%");
    fixtures::WriteRowText(rows[2], kSkillRowDescription, kSkillRowDescriptionSize, "Holds %s");
    std::vector<uint8_t> table = fixtures::MakePlainMember(rows);
    ASSERT_TRUE(gBindDataBase(&g_SkillDat, table.data(), table.size(), "mskill.dat"));
    const struct {
        int32_t id, value;
        const char* text;  // null: none
    } cases[] = {
        {12, 1, "Attack +1%"},
        {12, 30, "Attack +30%"},
        {13, 1, nullptr},   // an empty format
        {99, 1, nullptr},   // no row
        {14, 7, "Holds %s"},  // a text conversion is not fed a number
    };
    for (const auto& c : cases) {
        const char* text = gFormatPassiveSkillText(c.id, c.value);
        if (c.text == nullptr) {
            EXPECT_EQ(text, nullptr) << c.id;
        } else {
            ASSERT_NE(text, nullptr) << c.id;
            EXPECT_STREQ(text, c.text) << c.id;
        }
    }
    g_SkillDat.mClear();
}

}  // namespace intro_standins_test
