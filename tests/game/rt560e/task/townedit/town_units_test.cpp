// The town's units: what the cursor picks, taking persons and objects off
// the board (units above a removed object sink), the free cell of a stored
// unit, and lifting cells into stacks and putting them back.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/task/townedit/town_edit.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"

namespace town_units_test {

constexpr int32_t kObjectClass = 4811;  // an object unit (class family 481)
constexpr int32_t kKindCrate = 3;       // shop object kind 3 spawns it
// Heights grow towards negative y, so a unit standing on another has the smaller y. A cell height
// of 0 means no ground, as the free cell test uses it, so this level has to differ from zero.
constexpr float kGround = -24.0f;

// The town editor over the cursor tests' world with the residents', town
// NPCs' and the object's class rows, a shop whose object kinds 0-4 spawn
// the object class, and ground at -24 everywhere.
class TownUnits : public cursortest::CursorScene {
protected:
    // The globals replaced here (class table, shop table, map attributes, part slots, map size)
    // are shared with other tests, so the old values are copied out before the new ones go in, and
    // TearDown puts them back.
    void SetUp() override {
        CursorScene::SetUp();
        mSavedCount = g_CharacterDat.mCount;
        mSavedRows = g_CharacterDat.mRows;
        std::vector<fixtures::RowBytes> rows;
        auto add = [&](uint16_t id, uint8_t display) {
            fixtures::RowBytes row = fixtures::ClassRow(id, static_cast<int16_t>(id), 0, 0);
            row.u8(kClassRowDisplayType, display).u16(kClassRowHeight, 24).u16(kClassRowWidth, 6);
            row.u16(4, 100).u16(6, 10);
            rows.push_back(row);
        };
        for (int16_t c : kResidentClasses) add(static_cast<uint16_t>(c), 1);
        for (int16_t c : kTownNpcClasses) add(static_cast<uint16_t>(c), 1);
        add(1010, 1);
        add(kObjectClass, 2);
        mClasses = fixtures::MakePlainMember(rows);
        g_CharacterDat.mCount = static_cast<uint16_t>(rows.size());
        // The rows begin four bytes into the member. The global points straight into mClasses, so
        // that buffer has to stay a member of the fixture and must not be resized while a test
        // runs.
        g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(mClasses.data() + 4);

        std::vector<fixtures::RowBytes> shop;
        for (uint16_t k = 0; k < 5; ++k) {
            fixtures::MapEditShopFields f;
            // Rows 100 to 104 give five object kinds that share one class, so the objects in these
            // tests have equal heights whatever their kind.
            f.id = static_cast<uint16_t>(100 + k);
            f.link = kObjectClass;
            shop.push_back(fixtures::MapEditShopRow(f));
        }
        mShop = fixtures::MakePlainMember(shop);
        ASSERT_TRUE(gBindDataBase(&g_MapEditShopData, mShop.data(), mShop.size(), "MapEditShop.dat"));

        mAttrs.assign(g_HexMap.m_cellAttr, g_HexMap.m_cellAttr + sizeof g_HexMap.m_cellAttr);
        mSlots.resize(sizeof g_HexMap.m_partSlots);
        std::memcpy(mSlots.data(), g_HexMap.m_partSlots, sizeof g_HexMap.m_partSlots);
        mMeshCount = g_HexMap.m_partMeshCount;
        mWidth = g_HexMap.m_width;
        mHeight = g_HexMap.m_height;
        // A map of 20 by 20 cells holds every cell the tests place units on and bounds the search
        // for a free cell.
        g_HexMap.m_width = g_HexMap.m_height = 20;
        cursortest::ResetHeights(kGround);
        // Object and Resident below take their y from gGetStandHeight, and the stacking tests rely
        // on that answer including the objects already on the cell.
        gInstallUnitStandHeights();
        editor = std::make_unique<clsTownEdit>();
        editor->mSetupResidents();
        // The stock expectations count from five of each kind: one crate made leaves 4, two made
        // and one returned leave 4 again.
        for (int32_t& s : editor->mStock) s = 5;
    }
    // The editor goes first, while the class rows and the map its units were made against are
    // still in place. The base fixture goes last, the reverse of SetUp.
    void TearDown() override {
        editor.reset();
        std::memcpy(g_HexMap.m_cellAttr, mAttrs.data(), mAttrs.size());
        std::memcpy(g_HexMap.m_partSlots, mSlots.data(), mSlots.size());
        g_HexMap.m_partMeshCount = mMeshCount;
        g_HexMap.m_width = mWidth;
        g_HexMap.m_height = mHeight;
        g_MapEditShopData.mClear();
        g_CharacterDat.mCount = mSavedCount;
        // This must happen before the fixture's members are destroyed, or the global would be left
        // pointing into the freed mClasses.
        g_CharacterDat.mRows = mSavedRows;
        cursortest::ResetHeights();
        gSetUnitTopsSource(nullptr);
        CursorScene::TearDown();
    }
    // A cell is 12 units wide, so cell 4 covers 48 to 60 and its centre is 54.
    static float Centre(int32_t c) { return static_cast<float>(12 * c + 6); }
    // Sets x and z and leaves the cursor's y alone, so picking goes by the cell and not by height.
    void PutCursor(int32_t cx, int32_t cz) {
        g_Cursor.mPos[0] = Centre(cx);
        g_Cursor.mPos[2] = Centre(cz);
    }
    // An object of a kind created on the cell, standing on what is there.
    int32_t Object(int32_t cx, int32_t cz, int32_t kind = kKindCrate) {
        return editor->mCreateObject(Centre(cx), gGetStandHeight(Centre(cx), Centre(cz)), Centre(cz), kind, 1);
    }
    // Persons and objects share one array: persons take the first kTownPersons places and object
    // slot o lies at kTownPersons + o. The slot numbers returned by mCreateObject therefore can't
    // index mUnits directly.
    clsCharacter* ObjectUnit(int32_t o) { return editor->mUnits[kTownPersons + o]; }
    // The index chooses the resident record that the person stands for. Kind 1 and facing 90 are
    // fixed, and the stack test expects to find both in the lifted entry.
    int32_t Resident(int32_t cx, int32_t cz, int32_t index = 0) {
        return editor->mCreatePerson(1, Centre(cx), gGetStandHeight(Centre(cx), Centre(cz)), Centre(cz), 90, index);
    }

    std::unique_ptr<clsTownEdit> editor;
    std::vector<uint8_t> mClasses, mShop, mAttrs, mSlots;
    uint16_t mSavedCount = 0;
    stcCharacterDat* mSavedRows = nullptr;
    int32_t mMeshCount = 0, mWidth = 0, mHeight = 0;
};

// Covers creation: units snap to cell centres, object and person slots count separately from 0,
// and a request that can't be met returns -1.
TEST_F(TownUnits, CreatedUnitsStandOnTheirCellCentresAndStackedObjectsCountTheirLevel) {
    const int32_t a = Object(4, 6);
    ASSERT_EQ(a, 0);
    EXPECT_EQ(editor->mStock[kKindCrate], 4) << "taken from stock";
    EXPECT_FLOAT_EQ(ObjectUnit(a)->mPos[0], Centre(4));
    EXPECT_EQ(ObjectUnit(a)->mPlacement.pileLevel, 0);
    const int32_t b = Object(4, 6);
    ASSERT_EQ(b, 1);
    EXPECT_EQ(ObjectUnit(b)->mPlacement.pileLevel, 1);
    EXPECT_FLOAT_EQ(ObjectUnit(b)->mPos[1], kGround - ObjectUnit(a)->mClassHeight) << "on top of the first";
    // The point is off centre but inside its cell: x is 54 + 5 = 59, still in cell 4, and z is 114
    // - 5 = 109, still in cell 9. Both must come back to the centres 54 and 114.
    const int32_t p = editor->mCreatePerson(1, Centre(4) + 5.0f, kGround, Centre(9) - 5.0f, 180, 2);
    ASSERT_EQ(p, 0);
    EXPECT_FLOAT_EQ(editor->mUnits[p]->mPos[0], Centre(4));
    EXPECT_FLOAT_EQ(editor->mUnits[p]->mPos[2], Centre(9));
    EXPECT_EQ(editor->mUnits[p]->mRecord, &editor->mResidents[2]);
    EXPECT_EQ(gTownPlacedFlag(editor->mResidents[2]), 1);
    EXPECT_EQ(editor->mGetUnitKind(editor->mUnits[p]), 1);
    EXPECT_EQ(editor->mPersonCount, 1);
    EXPECT_EQ(editor->mObjectCount, 2);
    EXPECT_EQ(editor->mCreateObject(Centre(1), kGround, Centre(1), 77, 1), -1) << "a kind the shop lacks";
    // Resident indices end at kTownResidents - 1, so this one is the first that is out of range.
    EXPECT_EQ(editor->mCreatePerson(1, Centre(1), kGround, Centre(1), 0, kTownResidents), -1);
}

// Flag 0: a person hides the objects under it; flag 1: the topmost object
// too (a later slot at the same height wins). The part is the first slot
// whose rectangle holds the cell.
TEST_F(TownUnits, PickingReportsThePersonTheTopmostObjectAndThePart) {
    g_HexMap.mResetPartSlots();
    g_HexMap.m_partSlots[0] = {10, 10, 12, 12, 0, 12, 0, 0};
    // Cell (3, 3) lies in this rectangle and not in slot 0's, so the pick below has to pass over
    // slot 0 and report 1.
    g_HexMap.m_partSlots[1] = {2, 2, 5, 5, 0, 12, 0, 0};
    g_HexMap.m_partMeshCount = 2;
    Object(3, 3);
    const int32_t top = Object(3, 3);
    const int32_t person = Resident(3, 3);
    PutCursor(3, 3);
    editor->mPickAtCursor(0);
    EXPECT_EQ(editor->mPersonUnderCursor, person);
    EXPECT_EQ(editor->mPersonFound, 1);
    EXPECT_EQ(editor->mObjectUnderCursor, -1);
    EXPECT_EQ(editor->mObjectFound, 0);
    EXPECT_EQ(editor->mPartUnderCursor, 1);
    EXPECT_EQ(editor->mPartFound, 1);
    // The cursor hasn't moved. Flag 1 alone brings the object into the answer, and of the two
    // crates on the cell it is the second, which stands on the first.
    editor->mPickAtCursor(1);
    EXPECT_EQ(editor->mPersonUnderCursor, person);
    EXPECT_EQ(editor->mObjectUnderCursor, top);
    EXPECT_EQ(editor->mObjectFound, 1);
    PutCursor(7, 7);
    editor->mPickAtCursor(1);
    EXPECT_EQ(editor->mPersonUnderCursor, -1);
    EXPECT_EQ(editor->mObjectUnderCursor, -1);
    EXPECT_EQ(editor->mPartUnderCursor, -1);
    // The three found marks are checked through one sum, after each index has been seen to be -1.
    EXPECT_EQ(editor->mPersonFound + editor->mObjectFound + editor->mPartFound, 0);
    PutCursor(11, 10);
    // With the count cut to one, slot 0 is still searched, and (11, 10) lies in its rectangle.
    g_HexMap.m_partMeshCount = 1;
    editor->mPickAtCursor(1);
    EXPECT_EQ(editor->mPartUnderCursor, 0);
}

// Removing the bottom object of a stack: what stood on it sinks by its
// height; a unit on another cell stays.
TEST_F(TownUnits, RemovingAnObjectSinksTheUnitsAboveAndReturnsItToStock) {
    const int32_t bottom = Object(5, 5);
    const int32_t middle = Object(5, 5, 1);
    const int32_t person = Resident(5, 5);
    const int32_t aside = Object(6, 5);
    clsCharacter* m = ObjectUnit(middle);
    clsCharacter* p = editor->mUnits[person];
    clsCharacter* side = ObjectUnit(aside);
    // The height and the old positions are read before the removal, because the bottom unit is
    // gone afterwards and the others have moved.
    const float height = ObjectUnit(bottom)->mClassHeight;
    const float middleY = m->mPos[1], personY = p->mPos[1], sideY = side->mPos[1];
    // A value that nothing else sets shows that the carried marks move with their objects: it is
    // written at slot 1 and must turn up at slot 0.
    editor->mObjectCarried[1] = 7;
    EXPECT_EQ(editor->mRemoveObject(bottom), 1);
    EXPECT_EQ(editor->mObjectCount, 2);
    EXPECT_EQ(ObjectUnit(0), m) << "the later objects move down";
    EXPECT_EQ(editor->mObjectKinds[0], 1);
    EXPECT_EQ(editor->mObjectCarried[0], 7);
    EXPECT_EQ(ObjectUnit(2), nullptr);
    // Sinking adds to y, since up is negative. The unit's own ground height has to change by the
    // same amount as its position.
    EXPECT_FLOAT_EQ(m->mPos[1], middleY + height);
    EXPECT_FLOAT_EQ(m->mGroundY, middleY + height);
    EXPECT_FLOAT_EQ(p->mPos[1], personY + height);
    EXPECT_FLOAT_EQ(side->mPos[1], sideY);
    EXPECT_EQ(editor->mStock[kKindCrate], 5 - 2 + 1) << "two crates made, one back";
    // One object is left on the cell, so the stand height is the ground less one object height.
    // The person on top adds nothing to it.
    EXPECT_EQ(gGetCellStandHeight(5, 5), static_cast<int32_t>(kGround - height));
}

// Slots that are negative, empty or past the end are refused and change no counts, and a returned
// object can't push the stock above 99.
TEST_F(TownUnits, StockStaysWithin99AndBadSlotsRemoveNothing) {
    const int32_t o = Object(2, 2);
    editor->mStock[kKindCrate] = 99;
    const int32_t person = Resident(4, 4);
    const struct {
        const char* name;
        int32_t slot, result;
    } refused[] = {{"negative", -1, 0}, {"empty", 5, 0}, {"beyond 31", 32, 0}};
    // Slot -1 is the delicate case: objects follow the persons in mUnits, so kTownPersons - 1
    // would be a person's place.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(editor->mRemoveObject(c.slot), c.result);
        EXPECT_EQ(editor->mObjectCount, 1);
        EXPECT_EQ(editor->mPersonCount, 1);
        EXPECT_NE(editor->mUnits[person], nullptr) << "-1 never reaches a person";
    }
    EXPECT_EQ(editor->mRemoveObject(o), 1);
    // The stock was set to 99 after the crate was made, so returning it would give 100 without the
    // limit.
    EXPECT_EQ(editor->mStock[kKindCrate], 99);
    editor->mRemovePerson(-1);
    editor->mRemovePerson(9);
    EXPECT_EQ(editor->mPersonCount, 1);
}

// With persons in slots 0, 1 and 2, removing slot 0 moves the second to 0 and the third to 1. The
// carried marks move along, the vacated last slot is cleared, and the resident's placed flag drops
// to 0.
TEST_F(TownUnits, RemovingAPersonMovesTheLaterOnesDownWithTheirMarks) {
    const int32_t a = Resident(1, 1, 0), b = Resident(2, 1, 1), c = Resident(3, 1, 2);
    ASSERT_EQ(c, 2);
    clsCharacter* third = editor->mUnits[c];
    // The two marks differ, so a mark left behind in its old slot would show up at index 1.
    editor->mPersonCarried[b] = 0;
    editor->mPersonCarried[c] = 1;
    editor->mRemovePerson(a);
    EXPECT_EQ(editor->mPersonCount, 2);
    EXPECT_EQ(editor->mUnits[1], third);
    EXPECT_EQ(editor->mPersonCarried[1], 1);
    EXPECT_EQ(editor->mUnits[2], nullptr);
    EXPECT_EQ(editor->mPersonCarried[2], 0);
    EXPECT_EQ(gTownPlacedFlag(editor->mResidents[0]), 0);
}

// An object with a resident on it is lifted object first and put back in
// the same order, the stock as it was.
TEST_F(TownUnits, AStackIsLiftedBottomFirstAndPutBackInOrder) {
    const int32_t o = Object(7, 8);
    const int32_t p = Resident(7, 8, 4);
    ASSERT_GE(o, 0);
    ASSERT_GE(p, 0);
    // Restacking numbers the units of the cell from the bottom, here the object 0 and the resident
    // 1. The lift below is expected to give the same order.
    editor->mRestackCell(7, 8);
    EXPECT_EQ(ObjectUnit(o)->mPlacement.pileLevel, 0);
    EXPECT_EQ(editor->mUnits[p]->mPlacement.pileLevel, 1);
    const int32_t stock = editor->mStock[kKindCrate];
    // Filter 0 takes units whatever their mark. The area holds one occupied cell, so one stack
    // comes out.
    editor->mTakeAreaStacks(6, 7, 9, 10, 0);
    ASSERT_EQ(editor->mCellStacks.size(), 1u);
    const stcCellStack& s = editor->mCellStacks[0];
    EXPECT_EQ(s.mCount, 2);
    EXPECT_FLOAT_EQ(s.mX, Centre(7));
    EXPECT_FLOAT_EQ(s.mZ, Centre(8));
    // An object entry has kind 1 and keeps its shop kind in value 1. A person entry has kind 0 and
    // keeps person kind, facing and resident index in values 0 to 2, which is what putting it back
    // needs.
    EXPECT_EQ(s.mEntries[0].mKind, 1);
    EXPECT_EQ(s.mEntries[0].mValues[1], kKindCrate);
    EXPECT_EQ(s.mEntries[1].mKind, 0);
    EXPECT_EQ(s.mEntries[1].mValues[0], 1);
    EXPECT_EQ(s.mEntries[1].mValues[1], 90);
    EXPECT_EQ(s.mEntries[1].mValues[2], 4);
    EXPECT_EQ(editor->mPersonCount + editor->mObjectCount, 0);
    EXPECT_EQ(editor->mStock[kKindCrate], stock + 1);
    // Putting back makes the units anew, so the crate is taken from stock a second time: 5 after
    // the lift, 4 again here. The object has to come first for the resident to land on top of it.
    editor->mPutBackStacks();
    EXPECT_EQ(editor->mStock[kKindCrate], stock);
    ASSERT_EQ(editor->mObjectCount, 1);
    ASSERT_EQ(editor->mPersonCount, 1);
    EXPECT_EQ(ObjectUnit(0)->mPlacement.pileLevel, 0);
    EXPECT_EQ(editor->mUnits[0]->mPlacement.pileLevel, 1);
    EXPECT_EQ(editor->mUnits[0]->mRecord, &editor->mResidents[4]);
    EXPECT_EQ(editor->mUnits[0]->mFacing, 90);
    EXPECT_FLOAT_EQ(editor->mUnits[0]->mPos[1], kGround - ObjectUnit(0)->mClassHeight) << "on the object";
}

TEST_F(TownUnits, TheFilterChoosesMarkedOrUnmarkedUnits) {
    Resident(3, 3, 0);
    Resident(4, 3, 1);
    // The far corner is not part of the area: (3, 3) is marked, while (4, 3) lies on the excluded
    // edge x = 4 and stays unmarked.
    editor->mMarkCarried(3, 3, 4, 4, 1);
    EXPECT_EQ(editor->mPersonCarried[0], 1);
    EXPECT_EQ(editor->mPersonCarried[1], 0);
    // Filter 2 takes marked units only, so the resident on (4, 3) is left although the area covers
    // it.
    editor->mTakeAreaStacks(0, 0, 10, 10, 2);
    ASSERT_EQ(editor->mCellStacks.size(), 1u);
    EXPECT_FLOAT_EQ(editor->mCellStacks[0].mX, Centre(3));
    EXPECT_EQ(editor->mPersonCount, 1) << "the unmarked one stays";
    editor->mTakeAreaStacks(0, 0, 10, 10, 5);
    EXPECT_EQ(editor->mPersonCount, 1) << "an unknown filter takes nothing";
    // Lifting again starts afresh and passes over cells with ground at
    // their corner.
    editor->mRetakeAreaStacks(0, 0, 10, 10, 1);
    EXPECT_TRUE(editor->mCellStacks.empty());
    EXPECT_EQ(editor->mPersonCount, 1);
}

// A stack holds ten entries: an eleventh unit on the cell stays standing.
TEST_F(TownUnits, AStackTakesAtMostTenUnits) {
    // The kinds repeat 0 to 4, because eleven objects of one kind would be more than the five in
    // stock. The slot returned must equal i, which shows that no creation was refused.
    for (int32_t i = 0; i < 11; ++i) ASSERT_EQ(Object(9, 9, i % 5), i);
    stcCellStack stack;
    EXPECT_EQ(editor->mTakeCellStack(9, 9, &stack, 0), kCellStackCapacity);
    EXPECT_EQ(editor->mObjectCount, 1);
    // The ten lower objects are gone, so the eleventh moves down to slot 0. Its pile level stays
    // 10, as lifting doesn't renumber what remains.
    EXPECT_EQ(ObjectUnit(0)->mPlacement.pileLevel, 10) << "the topmost stays";
    for (int32_t i = 0; i < kCellStackCapacity; ++i) EXPECT_EQ(stack.mEntries[i].mValues[1], i % 5);
}

// A carried unit moves by whole cells; heights follow the ground.
TEST_F(TownUnits, CarriedUnitsShiftByCellsAndSettleOnTheGround) {
    const int32_t p = Resident(2, 2);
    const int32_t q = Resident(6, 6, 1);
    // Cell (2, 2) lies in the marked area and (6, 6) outside it, so q checks that unmarked units
    // are left alone.
    editor->mMarkCarried(0, 0, 4, 4, 1);
    // The target cell gets its own height before the shift, so that a unit keeping its old y of
    // -24 would fail. Cell (2, 2) moved by (3, 1) is (5, 3).
    cursortest::SetCellHeight(5, 3, -60.0f);
    editor->mShiftCarried(3, 1, 1 | 2);
    EXPECT_FLOAT_EQ(editor->mUnits[p]->mPos[0], Centre(5));
    EXPECT_FLOAT_EQ(editor->mUnits[p]->mPos[2], Centre(3));
    EXPECT_EQ(editor->mUnits[p]->mCellX, 5);
    EXPECT_FLOAT_EQ(editor->mUnits[p]->mPos[1], -60.0f);
    EXPECT_FLOAT_EQ(editor->mUnits[q]->mPos[0], Centre(6));
}

// The free cell: open, with ground, fewer than 9 units, not one of the
// first n stored slots' cells; (-1, -1) when none.
TEST_F(TownUnits, TheFreeCellSkipsBlockedBareCrowdedAndTakenCells) {
    stcTownRecord record{};
    // A zeroed record would place its slots at 0, which lies inside cell (0, 0). The value -1
    // keeps unused slots off the map.
    for (int32_t i = 0; i < kTownRecordUnits; ++i) record.mUnitX[i] = record.mUnitZ[i] = -1.0f;
    g_HexMap.mSetCellAttr(0, 0, 1);  // (0, 0) blocked
    cursortest::SetCellHeight(0, 1, 0.0f);          // (0, 1) has no ground
    for (int32_t i = 0; i < 9; ++i) Object(0, 2, i % 5);  // (0, 2) holds nine units
    record.mUnitX[0] = Centre(0);
    record.mUnitZ[0] = Centre(3);  // (0, 3) is slot 0's
    float x = 0.0f, z = 0.0f;
    // The search runs along z while x stays 0, so the obstacles on z = 0 to 3 are met in turn and
    // (0, 4) is the first free cell.
    clsTownEdit::mFindFreeCellIn(&record, &x, &z, 1);
    EXPECT_FLOAT_EQ(x, Centre(0));
    EXPECT_FLOAT_EQ(z, Centre(4));
    clsTownEdit::mFindFreeCellIn(&record, &x, &z, 0);
    EXPECT_FLOAT_EQ(z, Centre(3)) << "slot 0 is not among the first 0";
    // Nine units fill a cell for this search. Taking one away leaves eight, and (0, 2) then comes
    // before (0, 4).
    editor->mRemoveObject(0);
    clsTownEdit::mFindFreeCellIn(&record, &x, &z, 1);
    EXPECT_FLOAT_EQ(z, Centre(2)) << "eight units leave room";
    while (editor->mObjectCount > 0) editor->mRemoveObject(0);
    // With no ground left on the map no cell qualifies, and both coordinates come back as -1.
    cursortest::ResetHeights(0.0f);
    clsTownEdit::mFindFreeCellIn(&record, &x, &z, 1);
    EXPECT_FLOAT_EQ(x, -1.0f);
    EXPECT_FLOAT_EQ(z, -1.0f);
}

}  // namespace town_units_test
