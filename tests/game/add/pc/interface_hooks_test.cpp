// What the game hands the interface drawing: installed by the game's start
// and withdrawn by its end, and the class sources over the class table.

#include "game/add/pc/interface_hooks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/add/pc/game_main.h"
#include "game/add/system/load/loadqueue/font_manager.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "tests/game/add/pc/game_settings_scope.h"

namespace {

TEST(InterfaceHooks, TheGameStartInstallsThemAndItsEndWithdrawsThem) {
    const pc_test::GameSettingsScope settings;
    gGameInit();
    const stcUiSources& sources = gGetUiSources();
    EXPECT_NE(sources.mGetTexture, nullptr);
    EXPECT_NE(sources.mGetWfTexture, nullptr);
    EXPECT_NE(sources.mIsUniqueClassId, nullptr);
    ASSERT_NE(sources.mGetText, nullptr);
    EXPECT_STREQ(sources.mGetText(5), "") << "before the texts are read";
    ASSERT_NE(gGetTextFont(), nullptr);
    // The font manager's switches are the ones the text core sets.
    gGetTextFont()->mHalfWidthFlag() = 1;
    EXPECT_EQ(g_FontManager->mHalfWidth, 1);
    gGetTextFont()->mHalfWidthFlag() = 0;
    gGameTerm();
    // The font manager is gone: nothing may still point at it.
    EXPECT_EQ(gGetTextFont(), nullptr);
    EXPECT_EQ(gGetUiSources().mGetTexture, nullptr);
    EXPECT_EQ(gFindTextureInfo(1), nullptr);
}

TEST(InterfaceHooks, UniqueClassIds) {
    const struct {
        int32_t id;
        bool unique;
    } cases[] = {{0, true},     {999, true},   {1000, false}, {5399, false}, {5400, true},
                 {5423, true},  {5424, false}, {5433, false}, {5434, true},  {5499, true},
                 {5500, false}, {2048, false}};
    for (const auto& c : cases) EXPECT_EQ(gIsUniqueClassId(c.id), c.unique) << c.id;
}

// char.dat rows: class id at 404, icon id (signed) at 416.
TEST(InterfaceHooks, ClassIconsComeFromTheClassTable) {
    std::vector<stcCharacterDat> rows(4);
    auto set = [&](size_t i, uint16_t classId, int16_t icon) {
        std::fill(std::begin(rows[i].mBytes), std::end(rows[i].mBytes), uint8_t{0xEE});
        rows[i].mBytes[404] = uint8_t(classId);
        rows[i].mBytes[405] = uint8_t(classId >> 8);
        rows[i].mBytes[416] = uint8_t(icon);
        rows[i].mBytes[417] = uint8_t(uint16_t(icon) >> 8);
    };
    set(0, 1234, 457);
    set(1, 5401, 457);
    set(2, 1234, 999);  // a later row of the same class is never reached
    set(3, 1300, 1305);
    gInstallInterfaceHooks();
    g_CharacterDat.mRows = rows.data();
    g_CharacterDat.mCount = uint16_t(rows.size());
    const struct {
        int32_t classId;
        int32_t icon;
    } cases[] = {
        {1234, 450},           // shared class: rounded to tens
        {5401, 457},           // unique class: as it stands
        {0x10000 + 1234, 450}, // the low 16 bits name the class
        {1300, 1300},          // rounded down to tens
        {0x10000, -1},         // low 16 bits 0
        {4321, -1},            // no row
    };
    for (const auto& c : cases) EXPECT_EQ(gClassIconId(c.classId), c.icon) << c.classId;
    g_CharacterDat.mClear();
    EXPECT_EQ(gClassIconId(1234), -1) << "no table bound";
    gRemoveInterfaceHooks();
}

}  // namespace
