#include "game/rt560e/flows/battle/geo_standins.h"

#include <gtest/gtest.h>

#include "game/rt560e/field/unit/geo_class.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "tests/game/rt560e/flows/battle/geo_scene.h"

namespace geo_owner_test {

using geotest::GeoScene;

class GeoOwner : public GeoScene {
protected:
    void SetUp() override {
        GeoScene::SetUp();
        mRandomFloor = g_HexMap.mRandomFloor;
        // Every cell is its own area (z x 80 + x), ground or not.
        g_HexMap.mRandomFloor = 1;
    }
    void TearDown() override {
        g_HexMap.mRandomFloor = mRandomFloor;
        GeoScene::TearDown();
    }
    static int32_t Area(int32_t cx, int32_t cz) { return cz * 80 + cx; }
    int32_t mRandomFloor = 0;
};

// A unit that moved lists the areas of where it now stands once its owner
// data is updated: from its position with flag 0, from its held cell
// otherwise; an inactive unit or none is left alone.
TEST_F(GeoOwner, TheOwnerUpdateListsTheAreasWhereTheUnitNowStands) {
    clsCharacter* u = Fighter(0, 0, 20, 20);
    gUpdateUnitOwnerRecord(u, 0, &g_HexMap);
    ASSERT_TRUE(u->mIsOnArea(Area(20, 20)));
    u->mPos[0] = 25 * 12 + 6;
    u->mPos[2] = 22 * 12 + 6;
    EXPECT_TRUE(u->mIsOnArea(Area(20, 20))) << "nothing follows the move by itself";
    gUpdateUnitOwnerRecord(u, 0, &g_HexMap);
    EXPECT_TRUE(u->mIsOnArea(Area(25, 22)));
    EXPECT_FALSE(u->mIsOnArea(Area(20, 20)));
    u->mCellX = 30;
    u->mCellZ = 31;
    gUpdateUnitOwnerRecord(u, 1, &g_HexMap);
    EXPECT_TRUE(u->mIsOnArea(Area(30, 31)));

    clsCharacter* idle = gGetBattleUnit(5);
    ASSERT_NE(idle, nullptr);
    ASSERT_FALSE(idle->mIsActive());
    idle->mAreaCount = 0;
    gUpdateUnitOwnerRecord(idle, 0, &g_HexMap);
    EXPECT_EQ(idle->mAreaCount, 0);
    gUpdateUnitOwnerRecord(nullptr, 0, &g_HexMap);
}

// The geo class id goes to the unit's record (its reserve bytes) and leaves
// the record's class as it was.
TEST_F(GeoOwner, TheGeoClassIdIsKeptBesideTheRecordsClass) {
    clsCharacter* s = Symbol(10, 40, 40, 5, 4);
    const int32_t classId = s->mRecord->classId;
    EXPECT_EQ(gGetGeoClassId(*s->mRecord), 0);
    gSetGeoClassId(s, 4815);
    EXPECT_EQ(gGetGeoClassId(*s->mRecord), 4815);
    EXPECT_EQ(s->mRecord->classId, classId);
    gSetGeoClassId(nullptr, 4812);
}

}  // namespace geo_owner_test
