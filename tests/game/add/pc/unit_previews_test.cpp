// The preview panels work on copies: the combination preview leaves both
// units and their records as they were, and the equipment preview closes on
// cancel.

#include "game/add/pc/unit_previews.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/add/pc/unit_item_menu.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "tests/game/add/pc/pc_screen_fixture.h"

namespace {

// Takes byte copies of records and units before a preview call and compares them afterwards, so
// that a change to any field shows, not just to those a test names. The fixture joins two units to
// two records through mRecord; the closing test needs no units and drives its screen with polled
// input.
std::vector<uint8_t> Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + n);
}

class UnitPreviews : public pc_test::PcScreenTest {
protected:
    void SetUp() override {
        PcScreenTest::SetUp();
        for (stcCharaRecord* r : {&acting, &partner}) {
            r->mClear();
            r->level = 12;
            r->linkPartner[0] = r->linkPartner[1] = -1;
            r->equippedPassiveSlots = 2;
            for (int i = 0; i < 16; ++i) r->stat[i] = 100 + i;
        }
        // The one field the fixture sets differently in the two records.
        partner.classId = 20;
        actingUnit = std::make_unique<clsCharacter>();
        partnerUnit = std::make_unique<clsCharacter>();
        actingUnit->mRecord = &acting;
        partnerUnit->mRecord = &partner;
    }

    // Declared before the units, so the records are destroyed after the units whose mRecord points
    // at them.
    stcCharaRecord acting, partner;
    std::unique_ptr<clsCharacter> actingUnit, partnerUnit;
};

TEST_F(UnitPreviews, TheCombinationPreviewChangesNeitherUnitNorRecord) {
    const auto a = Bytes(&acting, sizeof acting), p = Bytes(&partner, sizeof partner);
    // The unit's bytes include its mRecord pointer, so a preview that redirected it and did not
    // put it back would be caught.
    const auto au = Bytes(actingUnit.get(), sizeof(clsCharacter)), pu = Bytes(partnerUnit.get(), sizeof(clsCharacter));
    EXPECT_EQ(actingUnit->mDrawCombinationPreview(partnerUnit.get()), 0);
    EXPECT_EQ(Bytes(&acting, sizeof acting), a);
    EXPECT_EQ(Bytes(&partner, sizeof partner), p);
    EXPECT_EQ(Bytes(actingUnit.get(), sizeof(clsCharacter)), au);
    EXPECT_EQ(Bytes(partnerUnit.get(), sizeof(clsCharacter)), pu);
    EXPECT_EQ(actingUnit->mRecord, &acting);
}

TEST_F(UnitPreviews, TheEquipPreviewOfATakenUnitChangesNoRecord) {
    const auto a = Bytes(&acting, sizeof acting), p = Bytes(&partner, sizeof partner);
    EXPECT_EQ(gDrawUnitEquipPreview(actingUnit.get(), partnerUnit.get()), 0);
    EXPECT_EQ(Bytes(&acting, sizeof acting), a);
    EXPECT_EQ(Bytes(&partner, sizeof partner), p);
    // The fixture equips nothing on either record, so a non-zero stat here comes from the preview.
    EXPECT_NE(gUnitItemPreviewRecord().equip[0].stat[0], 0) << "the copy holds the made item";
}

TEST_F(UnitPreviews, TheEquipPreviewScreenClosesOnCancel) {
    // Differs from acting only in slot 2, the slot passed to the screen.
    stcCharaRecord changed = acting;
    changed.equip[2].itemId = 44;
    poll();
    // Without a press the screen answers 0 and stays open; after the polled cancel it answers 1.
    EXPECT_EQ(gEquipPreviewScreen(0, &acting, &changed, 2), 0);
    press(g_CancelButton);
    poll();
    EXPECT_EQ(gEquipPreviewScreen(0, &acting, &changed, 2), 1);
}

}  // namespace
