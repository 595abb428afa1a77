// The promotion screen's states and choices, driven by the decide, cancel
// and cursor buttons, on class rows written by the fixture writers.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/task/assembly/chara_promotion.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/gamefuncs/chara_creation.h"
#include "game/rt560e/system/text_core.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/task/battle/battle_gpu_text.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace chara_promotion_test {

using game_test::BoundTable;

constexpr int32_t kDecide = 8, kCancel = 7;

void Press(int32_t button) {
    cursortest::SetButtons({}, {{button, 2}});
    gCharaPromotionUpdate();
    cursortest::ReleaseButtons();
}

class Promotion : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        if (HasFatalFailure()) return;
        rows = std::make_unique<BoundTable<clsDataBase<stcCharacterDat>>>(
            &g_CharacterDat, fixtures::MakePlainMember({fixtures::ClassRow(1031), fixtures::ClassRow(1033)}));
        chara = game_test::NewRecord();
        chara->classId = 1031;
        chara->classFamily = 103;
        chara->classTier = 1;
        chara->modelVariant = 1;
    }
    void TearDown() override {
        gCharaPromotionDestroy();
        cursortest::ReleaseButtons();
        gClearGameFlags();
        rows.reset();
        CursorScene::TearDown();
    }
    std::unique_ptr<BoundTable<clsDataBase<stcCharacterDat>>> rows;
    std::unique_ptr<stcCharaRecord> chara;
};

TEST(PromotionRules, NextClassAndCost) {
    const std::pair<int32_t, int32_t> next[] = {{1030, 1033}, {1031, 1033}, {1040, 1043}, {1041, 1043},
                                                {1012, 1013}, {-1, -1}};
    for (const auto& [from, to] : next) EXPECT_EQ(gNextPromotionClass(from), to) << from;
    EXPECT_EQ(gPromotionCost(1011, 101, 7), 100);
    EXPECT_EQ(gPromotionCost(1015, 101, 7), 10000);
    EXPECT_EQ(gPromotionCost(1016, 101, 7), 7);
    EXPECT_EQ(gPromotionCost(1032, 103, 7), 1000);  // family 103 below index 2
}

TEST_F(Promotion, CancellingTheComparisonChangesNothing) {
    gCharaPromotionCreate(chara.get());
    ASSERT_NE(spCharaPromotion, nullptr);
    EXPECT_EQ(spCharaPromotion->mAfter.classId, 1033) << "the after copy is promoted for the preview";
    EXPECT_EQ(gCharaPromotionUpdate(), 0);  // key 0 passes to 1
    EXPECT_EQ(spCharaPromotion->mState.mKey, 1);
    cursortest::SetButtons({}, {{kCancel, 2}});
    EXPECT_EQ(gCharaPromotionUpdate(), 1);
    EXPECT_EQ(chara->classId, 1031);
}

TEST_F(Promotion, TheThirdChoiceGoesBackAndTheFirstTakesTheNewLook) {
    gCharaPromotionCreate(chara.get());
    gCharaPromotionUpdate();
    Press(kDecide);
    ASSERT_EQ(spCharaPromotion->mState.mKey, 2);
    Press(3);  // up from 0: choice 2
    EXPECT_EQ(spCharaPromotion->mChoice, 2);
    Press(kDecide);
    EXPECT_EQ(spCharaPromotion->mState.mKey, 1);
    EXPECT_EQ(chara->classId, 1031);
    Press(kDecide);
    ASSERT_EQ(spCharaPromotion->mState.mKey, 2);
    Press(1);  // choice 0
    ASSERT_EQ(spCharaPromotion->mChoice, 0);
    Press(kDecide);
    EXPECT_EQ(chara->classId, 1033);
    EXPECT_EQ(chara->modelVariant, 3) << "choice 0 takes the new tier's look";
    EXPECT_EQ(spCharaPromotion->mState.mKey, 3);
    EXPECT_EQ(gCharaPromotionUpdate(), 2);
}

TEST_F(Promotion, TheSecondChoiceKeepsTheLook) {
    gCharaPromotionCreate(chara.get());
    gCharaPromotionUpdate();
    Press(kDecide);
    Press(1);  // choice 1
    ASSERT_EQ(spCharaPromotion->mChoice, 1);
    Press(kDecide);
    EXPECT_EQ(chara->classId, 1033);
    EXPECT_EQ(chara->modelVariant, 1);
}

TEST_F(Promotion, WithoutAnObjectTheUpdateReportsDone) {
    EXPECT_EQ(gCharaPromotionUpdate(), 2);
    gCharaPromotionDraw();
    gCharaPromotionDestroy();
    gCharaPromotionCreate(chara.get());
    stcCharaPromotion* first = spCharaPromotion;
    gCharaPromotionCreate(chara.get());  // refused while one exists
    EXPECT_EQ(spCharaPromotion, first);
    gCharaPromotionStep(first, 9);  // an unknown key changes nothing
    EXPECT_EQ(first->mState.mKey, 0);
}

// The screen's models: the character before in its own look and after in
// the next class, on their two places facing -90; the marker starts on the
// first and runs to the second over 120 frames, once every 121 frames; the
// base's units and the cursor are hidden, and the end takes everything
// back.
TEST_F(Promotion, TheModelsStandSideBySideAndTheMarkerRunsBetweenThem) {
    clsCharacter* base = Place(5, Record(0, 1031), 1031, 3, 3);
    ASSERT_NE(base, nullptr);
    gCharaPromotionCreate(chara.get());
    ASSERT_NE(spCharaPromotion, nullptr);
    EXPECT_EQ(base->mVisible, 0) << "the base's units give way";
    ChrAnmObj& before = g_EventActors[0];
    ChrAnmObj& after = g_EventActors[1];
    EXPECT_EQ(before.mClassId, 1031);
    EXPECT_EQ(before.mPose, 1) << "its own look";
    EXPECT_EQ(after.mClassId, 1033);
    clsCursor& marker = gCharaPromotionMarker();
    EXPECT_EQ(marker.mAppearance, 1) << "shown as a cursor";
    gCharaPromotionUpdate();
    gCharaPromotionDraw();
    EXPECT_FLOAT_EQ(before.mPos[0], 468.7f);
    EXPECT_FLOAT_EQ(before.mPos[2], 2.7f);
    EXPECT_FLOAT_EQ(after.mPos[0], 502.7f);
    EXPECT_FLOAT_EQ(after.mPos[2], -31.3f);
    EXPECT_EQ(before.mFacing, -90);
    EXPECT_FLOAT_EQ(marker.mPos[0], 468.7f) << "the marker starts on the model before";
    std::vector<float> xs;
    for (int32_t f = 0; f < 125; ++f) {
        gCharaPromotionDraw();
        xs.push_back(marker.mPos[0]);
    }
    EXPECT_GT(xs[60], 468.7f);
    EXPECT_LT(xs[60], 502.7f) << "half way";
    EXPECT_NEAR(xs[118], 502.7f, 0.5f) << "at the model after";
    EXPECT_NEAR(xs[121], 468.7f, 0.5f) << "and from the start again";
    gCharaPromotionDestroy();
    EXPECT_EQ(before.mIsActive(), false);
    EXPECT_EQ(marker.mIsActive(), false);
}

// The confirmation's box by text language: English puts text 80545 before
// the name on line 1 and keeps the box at least 260 wide (24 (a / 2) + 44);
// French is 12 a + 236 wide; the other languages are 12 a + 20 wide and put
// text 80545 34 pixels after line 3 (58 in the two Chinese). Every glyph of
// the font is 14 wide.
TEST_F(Promotion, TheConfirmationBoxByLanguage) {
    std::vector<fixtures::RowBytes> classes = {fixtures::ClassRow(1031), fixtures::ClassRow(1033)};
    fixtures::WriteRowText(classes[0], kClassRowName, 64, "ARCHER");
    fixtures::WriteRowText(classes[1], kClassRowName, 64, "SNIPER");
    rows.reset();  // the set-up's rows unbind as they go
    rows = std::make_unique<BoundTable<clsDataBase<stcCharacterDat>>>(&g_CharacterDat, fixtures::MakePlainMember(classes));
    const std::vector<uint8_t> texts =
        fixtures::MakeGameStringFile({{60108, 0, "%s"}, {80543, 0, "%s"}, {80544, 0, "%s"}, {80545, 0, "SIR"}});
    gLoadGameText(texts.data(), texts.size());
    battlegpu::BlockFont font;
    gSetTextFont(&font);
    struct Case {
        uint32_t language;
        const char* name;
        const char* line1;
        int32_t x, width, titleX;
    };
    const Case cases[] = {
        {0, "Ann", "SIR Ann", 350, 260, 0},  // a = 7: 24 x 3 + 44 is below 260
        {0, "Alexandria the Great", "SIR Alexandria the Great", 314, 332, 0},  // a = 24
        {2, "Ann", "Ann", 320, 320, 0},       // a = 7 (line 3 plus 1)
        {3, "Ann", "Ann", 428, 104, 428 + 10 + 84 + 34},
        {4, "Ann", "Ann", 428, 104, 428 + 10 + 84 + 58},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " " << c.name);
        std::snprintf(chara->name, sizeof chara->name, "%s", c.name);
        gCharaPromotionCreate(chara.get());
        const stcPromotionConfirmBox box = gPromotionConfirmBox(spCharaPromotion, c.language);
        EXPECT_STREQ(box.lines[0], c.line1);
        EXPECT_STREQ(box.lines[1], "ARCHER");
        EXPECT_STREQ(box.lines[2], "SNIPER");
        EXPECT_EQ(box.width, c.width);
        EXPECT_EQ(box.x, c.x);
        EXPECT_EQ(box.titleX, c.titleX);
        gCharaPromotionDestroy();
    }
    gSetTextFont(nullptr);
    gLoadGameText(nullptr, 0);
}

}  // namespace chara_promotion_test

