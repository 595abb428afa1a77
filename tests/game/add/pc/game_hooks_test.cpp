// The game's start-up wiring of the game rules: the character recalculation
// is the real one once the hooks are installed.

#include "game/add/pc/game_hooks.h"

#include <gtest/gtest.h>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_recalc.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "tests/fixtures/rule_draws.h"

namespace {

TEST(GameHooks, TheStartUpInstallsTheCharacterRecalculation) {
    gInstallGameHooks();
    EXPECT_EQ(g_RecalcCharacterHook, gRecalcCharacterSteps);
    stcCharaRecord record;
    record.mClear();
    record.level = 1;
    record.linkPartner[0] = record.linkPartner[1] = -1;
    record.stat[8 + 2] = 70;
    record.hp = 999;
    fixtures::RuleDraws draws;
    gRecalcCharacter(&record, 0, 0);
    EXPECT_EQ(draws.count(), 8) << "the real recalculation draws once per stat";
    EXPECT_EQ(record.stat[2], 70);
    EXPECT_EQ(record.hp, 1) << "current HP is held to the new maximum (at least 1)";
    gRemoveGameHooks();
    EXPECT_EQ(g_RecalcCharacterHook, nullptr);
}

}  // namespace
