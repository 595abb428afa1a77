// The town's units: what the cursor picks, taking persons and objects off
// the board (units above a removed object sink), the free cell of a stored
// unit, and lifting cells into stacks and putting them back.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/townedit/town_edit.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/edit_recorder.h"
#include "tests/fixtures/map_part_writer.h"
#include "tests/game/rt560e/field/hexmap/map_part_member.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

namespace town_units_test {

constexpr int32_t kObjectClass = 4811;  // an object unit (class family 481)
constexpr int32_t kKindCrate = 3;       // shop object kind 3 spawns it
// Heights run downward: what stands higher has the smaller y, so a top on this ground lies below
// -24 in value. A height of 0 is left for cells without ground, which the free cell and readiness
// tests use.
constexpr float kGround = -24.0f;

// The town editor over the cursor tests' world with the residents', town
// NPCs' and the object's class rows, a shop whose object kinds 0-4 spawn
// the object class, and ground at -24 everywhere.
class TownUnits : public cursortest::CursorScene {
protected:
    // The class rows and the shop are bound and the map is resized and given ground before the
    // editor is built. The state of the shared map and class table is saved on the way, before it
    // is overwritten, because TearDown has to hand it back to other tests.
    void SetUp() override {
        CursorScene::SetUp();
        mSavedCount = g_CharacterDat.mCount;
        mSavedRows = g_CharacterDat.mRows;
        std::vector<fixtures::RowBytes> rows;
        // The residents and town NPCs get display type 1, the object class 2. Height and width are
        // the same in all rows, so units of different classes raise a stack alike.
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
        // The rows begin 4 bytes into the buffer. The table gets a bare pointer, so mClasses must
        // not be resized or freed before TearDown restores the old one.
        g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(mClasses.data() + 4);

        std::vector<fixtures::RowBytes> shop;
        // Kinds 0 to 4 get ids 100 to 104 and share one class. Objects of different kinds
        // therefore stack with the same height and differ in their kind and stock.
        for (uint16_t k = 0; k < 5; ++k) {
            fixtures::MapEditShopFields f;
            f.id = static_cast<uint16_t>(100 + k);
            f.link = kObjectClass;
            shop.push_back(fixtures::MapEditShopRow(f));
        }
        mShop = fixtures::MakePlainMember(shop);
        ASSERT_TRUE(gBindDataBase(&g_MapEditShopData, mShop.data(), mShop.size(), "MapEditShop.dat"));

        // The map is global. Attributes and slots are kept as plain bytes, and they must be copied
        // before a test or a derived SetUp clears them.
        mAttrs.assign(g_HexMap.m_cellAttr, g_HexMap.m_cellAttr + sizeof g_HexMap.m_cellAttr);
        mSlots.resize(sizeof g_HexMap.m_partSlots);
        std::memcpy(mSlots.data(), g_HexMap.m_partSlots, sizeof g_HexMap.m_partSlots);
        mMeshCount = g_HexMap.m_partMeshCount;
        mWidth = g_HexMap.m_width;
        mHeight = g_HexMap.m_height;
        // The valid cells are 0 to 19. A part two cells wide with its first cell at 19 would end
        // at 21, which the edge cases below rely on.
        g_HexMap.m_width = g_HexMap.m_height = 20;
        cursortest::ResetHeights(kGround);
        // Makes the stand height count the objects on a cell as well as its ground, so a second
        // object is put on top of the first. TearDown takes the source away again.
        gInstallUnitStandHeights();
        editor = std::make_unique<clsTownEdit>();
        editor->mSetupResidents();
        // Five of each kind is the starting point for the stock sums in the tests, and enough for
        // the stack of eleven, which takes three of kind 0.
        for (int32_t& s : editor->mStock) s = 5;
    }
    void TearDown() override {
        // The units go while the editor's records they point at still
        // stand, as leaving the editor releases its scene before the editor
        // itself goes.
        for (clsCharacter& u : g_BattleUnits)
            if (u.mActive != 0) u.mRelease();
        editor.reset();
        std::memcpy(g_HexMap.m_cellAttr, mAttrs.data(), mAttrs.size());
        std::memcpy(g_HexMap.m_partSlots, mSlots.data(), mSlots.size());
        g_HexMap.m_partMeshCount = mMeshCount;
        g_HexMap.m_width = mWidth;
        g_HexMap.m_height = mHeight;
        g_MapEditShopData.mClear();
        g_CharacterDat.mCount = mSavedCount;
        g_CharacterDat.mRows = mSavedRows;
        cursortest::ResetHeights();
        gSetUnitTopsSource(nullptr);
        CursorScene::TearDown();
    }
    // Cells are 12 units wide: cell 4 spans 48 to 60 and its centre is 54.
    static float Centre(int32_t c) { return static_cast<float>(12 * c + 6); }
    // Moves the cursor in x and z without picking again. A test that reads what is under the
    // cursor must call mPickAtCursor or run a screen step afterwards.
    void PutCursor(int32_t cx, int32_t cz) {
        g_Cursor.mPos[0] = Centre(cx);
        g_Cursor.mPos[2] = Centre(cz);
    }
    // An object of a kind created on the cell, standing on what is there.
    int32_t Object(int32_t cx, int32_t cz, int32_t kind = kKindCrate) {
        // The height is read at the moment of the call, so the order of calls builds the stack
        // from the bottom up. The result is the object's slot, or -1 when it was not made.
        return editor->mCreateObject(Centre(cx), gGetStandHeight(Centre(cx), Centre(cz)), Centre(cz), kind, 1);
    }
    // Persons and objects share mUnits, with the objects after the kTownPersons places for
    // persons. Object -1 would thus address the last person's place, so pass real slots here.
    clsCharacter* ObjectUnit(int32_t o) { return editor->mUnits[kTownPersons + o]; }
    int32_t Resident(int32_t cx, int32_t cz, int32_t index = 0) {
        // The result is the person's slot in mUnits, which need not equal index, the place in
        // mResidents. The slot changes when an earlier person is removed.
        return editor->mCreatePerson(1, Centre(cx), gGetStandHeight(Centre(cx), Centre(cz)), Centre(cz), 90, index);
    }

    std::unique_ptr<clsTownEdit> editor;
    std::vector<uint8_t> mClasses, mShop, mAttrs, mSlots;
    uint16_t mSavedCount = 0;
    stcCharacterDat* mSavedRows = nullptr;
    int32_t mMeshCount = 0, mWidth = 0, mHeight = 0;
};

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
    // Both offsets stay inside the cell: 54 + 5 = 59 is still in cell 4 (48 to 60), and 114 - 5 =
    // 109 in cell 9 (108 to 120). The unit must snap to the centre.
    const int32_t p = editor->mCreatePerson(1, Centre(4) + 5.0f, kGround, Centre(9) - 5.0f, 180, 2);
    ASSERT_EQ(p, 0);
    EXPECT_FLOAT_EQ(editor->mUnits[p]->mPos[0], Centre(4));
    EXPECT_FLOAT_EQ(editor->mUnits[p]->mPos[2], Centre(9));
    // The unit points into the editor's own resident array, and creating it sets the placed flag
    // on that record. This is also why units have to go before the editor does.
    EXPECT_EQ(editor->mUnits[p]->mRecord, &editor->mResidents[2]);
    EXPECT_EQ(gTownPlacedFlag(editor->mResidents[2]), 1);
    EXPECT_EQ(editor->mGetUnitKind(editor->mUnits[p]), 1);
    EXPECT_EQ(editor->mPersonCount, 1);
    EXPECT_EQ(editor->mObjectCount, 2);
    EXPECT_EQ(editor->mCreateObject(Centre(1), kGround, Centre(1), 77, 1), -1) << "a kind the shop lacks";
    // Residents are numbered from 0, so kTownResidents is the first index past the end.
    EXPECT_EQ(editor->mCreatePerson(1, Centre(1), kGround, Centre(1), 0, kTownResidents), -1);
}

// Flag 0: a person hides the objects under it; flag 1: the topmost object
// too (a later slot at the same height wins). The part is the first slot
// whose rectangle holds the cell.
TEST_F(TownUnits, PickingReportsThePersonTheTopmostObjectAndThePart) {
    g_HexMap.mResetPartSlots();
    // The first four numbers are the rectangle, with the end cell excluded: 10 to 12 covers cells
    // 10 and 11. The second slot covers cells 2 to 4 and is the one that holds (3, 3).
    g_HexMap.m_partSlots[0] = {10, 10, 12, 12, 0, 12, 0, 0};
    g_HexMap.m_partSlots[1] = {2, 2, 5, 5, 0, 12, 0, 0};
    g_HexMap.m_partMeshCount = 2;
    Object(3, 3);
    const int32_t top = Object(3, 3);
    const int32_t person = Resident(3, 3);
    PutCursor(3, 3);
    // The two objects are on the cell, but the resident stands over them, so with flag 0 the
    // object result is -1. The part is reported whether or not a unit stands on it.
    editor->mPickAtCursor(0);
    EXPECT_EQ(editor->mPersonUnderCursor, person);
    EXPECT_EQ(editor->mPersonFound, 1);
    EXPECT_EQ(editor->mObjectUnderCursor, -1);
    EXPECT_EQ(editor->mObjectFound, 0);
    EXPECT_EQ(editor->mPartUnderCursor, 1);
    EXPECT_EQ(editor->mPartFound, 1);
    editor->mPickAtCursor(1);
    EXPECT_EQ(editor->mPersonUnderCursor, person);
    EXPECT_EQ(editor->mObjectUnderCursor, top);
    EXPECT_EQ(editor->mObjectFound, 1);
    // An empty cell outside both rectangles. The results of the pick before must be wiped,
    // otherwise a screen would go on acting on units the cursor has left.
    PutCursor(7, 7);
    editor->mPickAtCursor(1);
    EXPECT_EQ(editor->mPersonUnderCursor, -1);
    EXPECT_EQ(editor->mObjectUnderCursor, -1);
    EXPECT_EQ(editor->mPartUnderCursor, -1);
    EXPECT_EQ(editor->mPersonFound + editor->mObjectFound + editor->mPartFound, 0);
    // Cell 11 is the last column of the first rectangle, just before its excluded end at 12.
    PutCursor(11, 10);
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
    // The height and the positions are read before the removal, since the bottom unit is gone from
    // its slot afterwards and the others have moved.
    const float height = ObjectUnit(bottom)->mClassHeight;
    const float middleY = m->mPos[1], personY = p->mPos[1], sideY = side->mPos[1];
    // A mark of 7 is easy to tell from the usual 0 and 1, so finding it in slot 0 later proves
    // that the mark travelled with its object.
    editor->mObjectCarried[1] = 7;
    EXPECT_EQ(editor->mRemoveObject(bottom), 1);
    EXPECT_EQ(editor->mObjectCount, 2);
    // Slots are renumbered while the units themselves stay put in memory. The pointers taken above
    // remain good, but the numbers middle and aside no longer name the same objects.
    EXPECT_EQ(ObjectUnit(0), m) << "the later objects move down";
    EXPECT_EQ(editor->mObjectKinds[0], 1);
    EXPECT_EQ(editor->mObjectCarried[0], 7);
    EXPECT_EQ(ObjectUnit(2), nullptr);
    // Sinking adds to y. With object height h, the middle object goes from -24 - h to -24 and the
    // person from -24 - 2h to -24 - h.
    EXPECT_FLOAT_EQ(m->mPos[1], middleY + height);
    EXPECT_FLOAT_EQ(m->mGroundY, middleY + height);
    EXPECT_FLOAT_EQ(p->mPos[1], personY + height);
    EXPECT_FLOAT_EQ(side->mPos[1], sideY);
    EXPECT_EQ(editor->mStock[kKindCrate], 5 - 2 + 1) << "two crates made, one back";
    // One object is left on the cell, so its top is one height above the ground. The person
    // standing on it adds nothing to the cell's stand height.
    EXPECT_EQ(gGetCellStandHeight(5, 5), static_cast<int32_t>(kGround - height));
}

TEST_F(TownUnits, StockStaysWithin99AndBadSlotsRemoveNothing) {
    const int32_t o = Object(2, 2);
    // Set after the object was taken out, so that giving it back would make 100. The stock must
    // stop at 99 while the removal itself still succeeds.
    editor->mStock[kKindCrate] = 99;
    const int32_t person = Resident(4, 4);
    const struct {
        const char* name;
        int32_t slot, result;
    } refused[] = {{"negative", -1, 0}, {"empty", 5, 0}, {"beyond 31", 32, 0}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(editor->mRemoveObject(c.slot), c.result);
        EXPECT_EQ(editor->mObjectCount, 1);
        EXPECT_EQ(editor->mPersonCount, 1);
        EXPECT_NE(editor->mUnits[person], nullptr) << "-1 never reaches a person";
    }
    EXPECT_EQ(editor->mRemoveObject(o), 1);
    EXPECT_EQ(editor->mStock[kKindCrate], 99);
    // Slot 9 is within the persons' range but empty, and -1 lies before it. Both calls must leave
    // the count alone.
    editor->mRemovePerson(-1);
    editor->mRemovePerson(9);
    EXPECT_EQ(editor->mPersonCount, 1);
}

TEST_F(TownUnits, RemovingAPersonMovesTheLaterOnesDownWithTheirMarks) {
    const int32_t a = Resident(1, 1, 0), b = Resident(2, 1, 1), c = Resident(3, 1, 2);
    ASSERT_EQ(c, 2);
    clsCharacter* third = editor->mUnits[c];
    // The second and third persons get different marks, so slot 1 shows whose mark it holds once
    // the first is gone. The slot freed at the end must be cleared too, or the next person created
    // there would count as carried.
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
    // Works out the pile levels from who stands on whom: object 0, resident 1. Checking them here
    // separates a wrong level from a fault in the lifting below.
    editor->mRestackCell(7, 8);
    EXPECT_EQ(ObjectUnit(o)->mPlacement.pileLevel, 0);
    EXPECT_EQ(editor->mUnits[p]->mPlacement.pileLevel, 1);
    const int32_t stock = editor->mStock[kKindCrate];
    // The area covers (7, 8), and the two units end up in one stack because they share a cell.
    // Lifting really removes them: both counts fall to 0 and the object goes back to stock.
    editor->mTakeAreaStacks(6, 7, 9, 10, 0);
    ASSERT_EQ(editor->mCellStacks.size(), 1u);
    const stcCellStack& s = editor->mCellStacks[0];
    EXPECT_EQ(s.mCount, 2);
    EXPECT_FLOAT_EQ(s.mX, Centre(7));
    EXPECT_FLOAT_EQ(s.mZ, Centre(8));
    // An entry holds what is needed to make the unit again. For an object, kind 1, that includes
    // its shop kind; for a person, kind 0, it is the unit kind, the facing and the resident index,
    // here 1, 90 and 4.
    EXPECT_EQ(s.mEntries[0].mKind, 1);
    EXPECT_EQ(s.mEntries[0].mValues[1], kKindCrate);
    EXPECT_EQ(s.mEntries[1].mKind, 0);
    EXPECT_EQ(s.mEntries[1].mValues[0], 1);
    EXPECT_EQ(s.mEntries[1].mValues[1], 90);
    EXPECT_EQ(s.mEntries[1].mValues[2], 4);
    EXPECT_EQ(editor->mPersonCount + editor->mObjectCount, 0);
    EXPECT_EQ(editor->mStock[kKindCrate], stock + 1);
    // The object has to come back before the resident, or the resident would be set on the bare
    // ground. Taking the crate from stock again cancels the one returned by the lift. Units are
    // looked up by slot from here on, since the old ones were removed.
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
    // The end cells are excluded: 3 to 4 marks x = 3 alone, so the resident at x = 4 stays
    // unmarked.
    editor->mMarkCarried(3, 3, 4, 4, 1);
    EXPECT_EQ(editor->mPersonCarried[0], 1);
    EXPECT_EQ(editor->mPersonCarried[1], 0);
    // Filter 2 takes marked units, so of the two residents only the one on (3, 3) is lifted.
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
    // The kinds cycle 0, 1, 2, 3, 4, 0 and so on, so the entries can later be checked for their
    // order from the bottom up.
    for (int32_t i = 0; i < 11; ++i) ASSERT_EQ(Object(9, 9, i % 5), i);
    stcCellStack stack;
    EXPECT_EQ(editor->mTakeCellStack(9, 9, &stack, 0), kCellStackCapacity);
    EXPECT_EQ(editor->mObjectCount, 1);
    // The eleventh object has moved to slot 0 because the ten before it were removed. It keeps
    // level 10: taking the stack does not renumber what is left standing.
    EXPECT_EQ(ObjectUnit(0)->mPlacement.pileLevel, 10) << "the topmost stays";
    for (int32_t i = 0; i < kCellStackCapacity; ++i) EXPECT_EQ(stack.mEntries[i].mValues[1], i % 5);
}

// A carried unit moves by whole cells; heights follow the ground.
TEST_F(TownUnits, CarriedUnitsShiftByCellsAndSettleOnTheGround) {
    const int32_t p = Resident(2, 2);
    const int32_t q = Resident(6, 6, 1);
    // The end cells are excluded, so cells 0 to 3 are marked. This takes in p on (2, 2) and leaves
    // out q on (6, 6), which must not move.
    editor->mMarkCarried(0, 0, 4, 4, 1);
    // Only the target cell, (2 + 3, 2 + 1), gets another height. The person can reach y = -60 just
    // by taking the ground of the cell it arrives on, and its cell number must follow its
    // position.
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
    // A zeroed record would have its units at x 0 and z 0, which is inside cell (0, 0). Minus one
    // keeps unused slots away from the map.
    for (int32_t i = 0; i < kTownRecordUnits; ++i) record.mUnitX[i] = record.mUnitZ[i] = -1.0f;
    g_HexMap.mSetCellAttr(0, 0, 1);  // (0, 0) blocked
    cursortest::SetCellHeight(0, 1, 0.0f);          // (0, 1) has no ground
    // Nine is the first count that is refused. Removing a single object later brings it to eight
    // and opens the cell again.
    for (int32_t i = 0; i < 9; ++i) Object(0, 2, i % 5);  // (0, 2) holds nine units
    record.mUnitX[0] = Centre(0);
    record.mUnitZ[0] = Centre(3);  // (0, 3) is slot 0's
    float x = 0.0f, z = 0.0f;
    // The call is static and gets just the record; ground, blocked cells and standing units come
    // from shared state. The search runs along z first: (1, 0) is open as well, yet the answer is
    // (0, 4), the first cell at x = 0 that passes all the tests.
    clsTownEdit::mFindFreeCellIn(&record, &x, &z, 1);
    EXPECT_FLOAT_EQ(x, Centre(0));
    EXPECT_FLOAT_EQ(z, Centre(4));
    // With n = 0 the record's places are not looked at, so the cell of slot 0 counts as free.
    clsTownEdit::mFindFreeCellIn(&record, &x, &z, 0);
    EXPECT_FLOAT_EQ(z, Centre(3)) << "slot 0 is not among the first 0";
    editor->mRemoveObject(0);
    clsTownEdit::mFindFreeCellIn(&record, &x, &z, 1);
    EXPECT_FLOAT_EQ(z, Centre(2)) << "eight units leave room";
    while (editor->mObjectCount > 0) editor->mRemoveObject(0);
    // Height 0 everywhere means no cell has ground, so both outputs must be set to -1 and not keep
    // the result of the call before.
    cursortest::ResetHeights(0.0f);
    clsTownEdit::mFindFreeCellIn(&record, &x, &z, 1);
    EXPECT_FLOAT_EQ(x, -1.0f);
    EXPECT_FLOAT_EQ(z, -1.0f);
}

}  // namespace town_units_test

namespace town_units_test {

constexpr int32_t kSquareKey = 7;  // 2 x 2
constexpr int32_t kLongKey = 4;    // 2 wide, 3 deep
constexpr int32_t kThreeKey = 9;   // 3 x 3

// The town units' world with three part definitions and MapEditCategory.dat
// rows 0-2 naming them, on the 20 x 20 town.
class TownParts : public TownUnits {
protected:
    // The base SetUp must run first: it saves the part slots and the mesh count that are cleared
    // here, and it creates the editor whose area marks are prepared at the end.
    void SetUp() override {
        TownUnits::SetUp();
        g_HexMap.mReleasePartTextures();
        g_HexMap.mResetPartSlots();
        g_HexMap.m_partMeshCount = 0;
        fixtures::CubePak pak;
        pak.parts = {fixtures::FlatMapPart(kSquareKey, 0, 2, 2), fixtures::FlatMapPart(kLongKey, 0, 2, 3),
                     fixtures::FlatMapPart(kThreeKey, 0, 3, 3)};
        ASSERT_EQ(parttest::ReadParts(g_HexMap, fixtures::MakeCubePak(pak)).back(), 1);
        mTables = std::make_unique<parttest::PartTables>(
            std::vector<std::vector<uint8_t>>{fixtures::PartTableRow(kSquareKey, 0), fixtures::PartTableRow(kLongKey, 0),
                                              fixtures::PartTableRow(kThreeKey, 0)},
            std::vector<std::vector<uint8_t>>{});
        std::vector<fixtures::RowBytes> rows;
        // The order of these rows is what mPartRow counts: row 0 leads to key 7, row 1 to key 4
        // and row 2 to key 9. The key sits at byte 2 of the row.
        for (uint16_t key : {kSquareKey, kLongKey, kThreeKey}) {
            fixtures::RowBytes row(74);
            row.u16(2, key);
            rows.push_back(row);
        }
        mCategories = fixtures::MakePlainMember(rows);
        ASSERT_TRUE(gBindDataBase(&g_MapEditCategoryData, mCategories.data(), mCategories.size(), "MapEditCategory.dat"));
        // The global pointer is lent to this test's own object. TearDown restores it before
        // freeing the object, so it does not dangle in between.
        mSavedMapEdit = g_MapEdit;
        mMapEdit = std::make_unique<clsMapEdit>();
        g_MapEdit = mMapEdit.get();
        editor->mAreaMarks.mInit();
        // Each area takes six entries. Room for the full list is made once, while the count of 0
        // means nothing is drawn until a part is added.
        editor->mAreaMarks.mResize(6 * kTownAreaCapacity);
        editor->mAreaMarks.mSetCount(0);
    }
    // Parts and tables go first and the base comes last, since it writes back the slots and the
    // mesh count that were there before the test.
    void TearDown() override {
        g_MapEdit = mSavedMapEdit;
        mMapEdit.reset();
        mTables.reset();
        g_MapEditCategoryData.mClear();
        g_HexMap.mReleasePartTextures();
        g_HexMap.mResetPartSlots();
        TownUnits::TearDown();
    }
    // Category row 0 square, 1 long, 2 three; placed with its first cell.
    void Add(int32_t row, int32_t x, int32_t z, int32_t rotation = 0) {
        // mAddPart reads the row and rotation from the editor, not from its arguments, and these
        // fields keep their values after the call. mPartRaise is left as the test set it.
        editor->mPartRow = row;
        editor->mPartRotation = rotation;
        // x and z are the part's first cell, not its centre. A failed assertion here ends this
        // helper but not the calling test, which would run on without the part.
        ASSERT_EQ(editor->mAddPart(x, z, 0), 1);
    }
    std::unique_ptr<parttest::PartTables> mTables;
    std::vector<uint8_t> mCategories;
    std::unique_ptr<clsMapEdit> mMapEdit;
    clsMapEdit* mSavedMapEdit = nullptr;
};

TEST_F(TownParts, APartIsCentredOnTheCursorCellAndRefusedPastTheEdge) {
    // The corner is the cursor cell less (size - 1) / 2 in whole numbers: 5 - 0 = 5 for two cells
    // and 5 - 1 = 4 for three. It is not held at 0, so a corner off the map comes out as -1 and
    // must be refused by the placing code.
    EXPECT_EQ(clsTownEdit::mCentredCorner(5, 2), 5) << "2 x 2 covers 5-6";
    EXPECT_EQ(clsTownEdit::mCentredCorner(5, 3), 4) << "3 x 3 covers 4-6";
    EXPECT_EQ(clsTownEdit::mCentredCorner(0, 3), -1);
    Add(0, 5, 5);
    const stcMapPartSlot& s = g_HexMap.m_partSlots[0];
    EXPECT_EQ(s.firstX, 5);
    // The end is one past the last cell: 5 + 2 = 7. Adding a part fills the map slot, the record
    // and the area list, and the three have to agree.
    EXPECT_EQ(s.endX, 7);
    EXPECT_EQ(editor->mRecord.mPartCount, 1);
    EXPECT_EQ(editor->mRecord.mParts[0].mX, 5);
    EXPECT_EQ(editor->mRecord.mParts[0].mRow, 0);
    EXPECT_EQ(g_HexMap.m_partMeshCount, 1);
    ASSERT_EQ(editor->mAreaCount, 1);
    EXPECT_EQ(editor->mAreaMarks.mDrawCount, 6);
    editor->mPartRow = 0;
    EXPECT_EQ(editor->mAddPart(19, 2, 0), 0) << "reaching x = 20";
    // Cell (6, 6) is the last one of the first part, so a single shared cell is enough for a
    // refusal.
    EXPECT_EQ(editor->mAddPart(6, 6, 0), 0) << "over the first part";
    EXPECT_EQ(editor->mAddPart(-1, 2, 0), 0);
    EXPECT_EQ(editor->mRecord.mPartCount, 1);
    // The sense differs from mAddPart: here 0 means the place is open and 2 that it is refused,
    // while mAddPart returns 1 for success and 0 for failure.
    EXPECT_EQ(editor->mCanPlaceNewPart(19, 2, 2, 2), 2);
    EXPECT_EQ(editor->mCanPlaceNewPart(1, 1, 2, 2), 0);
    // Cells 1 and 2 are still free, so the refusal comes from the part under the cursor alone.
    editor->mPartUnderCursor = 0;
    EXPECT_EQ(editor->mCanPlaceNewPart(1, 1, 2, 2), 2) << "a part under the cursor";
}

// A part put down under a resident carries it on top.
TEST_F(TownParts, APartPutDownUnderAUnitLiftsItOntoThePart) {
    const int32_t p = Resident(3, 3);
    // Must be set before Add, which places the part at this raise.
    editor->mPartRaise = 12;
    Add(0, 3, 3);
    ASSERT_EQ(editor->mPersonCount, 1);
    // The resident is checked by its record and by slot 0, since the unit may have been lifted and
    // put back while the part went under it.
    EXPECT_EQ(editor->mUnits[0]->mRecord, &editor->mResidents[0]);
    EXPECT_FLOAT_EQ(editor->mUnits[0]->mPos[1], gGetStandHeight(Centre(3), Centre(3)));
    EXPECT_LT(editor->mUnits[0]->mPos[1], kGround) << "higher than the ground";
    (void)p;
}

TEST_F(TownParts, RaisingKeepsThePartBetweenMinus86And0AndLiftsItsUnits) {
    const struct {
        const char* name;
        // A positive amount raises, which makes the height more negative: -78 with 6 becomes -84.
        // A negative amount lowers: -12 with -6 becomes -6.
        int32_t height, amount, after;
    } cases[] = {{"-86 not raised", -86, 6, -86},
                 {"0 not lowered", 0, -6, 0},
                 {"-78 raised", -78, 6, -84},
                 {"-12 lowered", -12, -6, -6},
                 {"no amount", -6, 0, -6}};
    Add(0, 4, 4);
    const int32_t p = Resident(4, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the record's height is set by hand, so slot and unit are compared by their change.
        // For -78 to -84 the difference is 6, and both the slot's base and the unit's y must drop
        // by 6.
        editor->mRecord.mParts[0].mHeight = static_cast<int16_t>(c.height);
        const float y = editor->mUnits[p]->mPos[1];
        const int32_t base = g_HexMap.m_partSlots[0].base;
        editor->mRaisePart(0, c.amount);
        EXPECT_EQ(editor->mRecord.mParts[0].mHeight, c.after);
        EXPECT_EQ(g_HexMap.m_partSlots[0].base, base - (c.height - c.after));
        EXPECT_FLOAT_EQ(editor->mUnits[p]->mPos[1], y - static_cast<float>(c.height - c.after));
    }
}

// A 2 x 3 part turned by 90 degrees: its centre kept, its rider turned with
// it, the rotation wrapping; at the edge, into another part or into a crowd
// refused with every unit in place.
TEST_F(TownParts, TurningKeepsTheCentreAndRefusalsMoveNothing) {
    Add(1, 4, 4);  // cells 4-5 x 4-6
    const int32_t p = Resident(4, 4);
    // The part becomes 3 wide and 2 deep, and its old centre (60, 66) would put the edges half a
    // cell off. It settles on cells 3 to 5 by 5 to 6, with the centre at (54, 72).
    editor->mRotatePart(0, 90);
    const stcMapPartSlot& s = g_HexMap.m_partSlots[0];
    EXPECT_EQ(s.firstX, 3);
    EXPECT_EQ(s.endX, 6);
    EXPECT_EQ(s.firstZ, 5);
    EXPECT_EQ(s.endZ, 7);
    EXPECT_EQ(s.rotation, 90);
    EXPECT_EQ(editor->mRecord.mParts[0].mX, 3);
    EXPECT_EQ(editor->mRecord.mParts[0].mZ, 5);
    EXPECT_EQ(editor->mRecord.mParts[0].mRotation, 90);
    // (54, 54) about the old centre (60, 66) onto the new one (54, 72).
    EXPECT_FLOAT_EQ(editor->mUnits[p]->mPos[0], 54.0f + (54.0f - 66.0f));
    // The rider ends at x = 54 - 12 = 42 and z = 72 + 6 = 78, the centre of cell (3, 6). Cell
    // centres must map to cell centres, or the unit would stand between cells.
    EXPECT_FLOAT_EQ(editor->mUnits[p]->mPos[2], 72.0f - (54.0f - 60.0f));
    // A mark left behind would make the next mShiftCarried take this unit along.
    for (int32_t mark : editor->mPersonCarried) EXPECT_EQ(mark, 0);
    ASSERT_EQ(editor->mAreaCount, 1);
    EXPECT_EQ(editor->mAreaX0[0], 3);
    editor->mRotatePart(0, 90);
    editor->mRotatePart(0, 90);
    EXPECT_EQ(s.rotation, 270);
    editor->mRotatePart(0, 90);
    EXPECT_EQ(s.rotation, 0) << "270 + 90";
    editor->mRotatePart(0, -90);
    EXPECT_EQ(s.rotation, 270) << "0 - 90";
}

// Refused turns of the 2 x 3 part at (4, 4), which would cover cells 3-5 x
// 5-6: every unit keeps its place and no mark stays set.
TEST_F(TownParts, ARefusedTurnMovesNothing) {
    // A first coordinate of -1 means that no second part or person is added. The square at (2, 6)
    // covers cells 2 to 3 by 6 to 7 and shares (3, 6) with the turned part, which is also where
    // the rider from (4, 4) would land.
    const struct {
        const char* name;
        int32_t partX, squareX, squareZ, otherX, otherZ;
    } cases[] = {{"at the edge (x -1)", 0, -1, 0, -1, 0},
                 {"into another part", 4, 2, 6, -1, 0},
                 {"two persons would meet on (3, 6)", 4, -1, 0, 3, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Add(1, c.partX, 4);
        Resident(c.partX, 4, 0);
        if (c.squareX >= 0) Add(0, c.squareX, c.squareZ);
        if (c.otherX >= 0) Resident(c.otherX, c.otherZ, 1);
        std::vector<std::pair<float, float>> places;
        // Places are kept by slot, so the check after the turn also requires the persons to be in
        // the same order.
        for (int32_t i = 0; i < editor->mPersonCount; ++i)
            places.push_back({editor->mUnits[i]->mPos[0], editor->mUnits[i]->mPos[2]});
        editor->mRotatePart(0, 90);
        EXPECT_EQ(g_HexMap.m_partSlots[0].rotation, 0);
        EXPECT_EQ(g_HexMap.m_partSlots[0].firstX, c.partX);
        for (int32_t i = 0; i < editor->mPersonCount; ++i) {
            EXPECT_FLOAT_EQ(editor->mUnits[i]->mPos[0], places[i].first);
            EXPECT_FLOAT_EQ(editor->mUnits[i]->mPos[2], places[i].second);
        }
        for (int32_t mark : editor->mPersonCarried) EXPECT_EQ(mark, 0);
        // Everything off again.
        while (editor->mPersonCount > 0) editor->mRemovePerson(0);
        // The areas are cleared while the slots and the mesh count are still in place, since the
        // loop needs both. The record and the area list are emptied as well, or the next case
        // would start with parts the map no longer has.
        for (int32_t slot = 0; slot < g_HexMap.m_partMeshCount; ++slot) g_HexMap.mClearPartArea(slot);
        g_HexMap.mResetPartSlots();
        g_HexMap.m_partMeshCount = 0;
        editor->mRecord.mPartCount = 0;
        editor->mClearAreas();
    }
}

TEST_F(TownParts, RemovingThePartUnderTheCursorShiftsTheLaterOnes) {
    Add(0, 1, 1);
    Add(1, 5, 5);
    Add(2, 10, 10);
    PutCursor(5, 5);
    editor->mPickAtCursor(0);
    ASSERT_EQ(editor->mPartUnderCursor, 1);
    // The part to remove comes from the last pick, so the pick must be up to date before this
    // call. Slots, record parts and areas close the gap together, and the last slot becomes empty
    // with record -1.
    editor->mRemovePartAtCursor(5, 5);
    EXPECT_EQ(g_HexMap.m_partMeshCount, 2);
    EXPECT_EQ(editor->mRecord.mPartCount, 2);
    EXPECT_EQ(g_HexMap.m_partSlots[1].firstX, 10);
    EXPECT_EQ(g_HexMap.m_partSlots[2].record, -1);
    EXPECT_EQ(editor->mRecord.mParts[1].mRow, 2);
    EXPECT_EQ(editor->mAreaCount, 2);
    EXPECT_EQ(g_HexMap.m_meshIds[1], 2);
    // With no part under the cursor only the rectangle goes.
    PutCursor(15, 15);
    editor->mPickAtCursor(0);
    // The pick found no part, so both meshes stay. The area is looked up by the cell passed in,
    // here that of the first part, and goes on its own.
    editor->mRemovePartAtCursor(1, 1);
    EXPECT_EQ(g_HexMap.m_partMeshCount, 2);
    EXPECT_EQ(editor->mAreaCount, 1);
}

TEST_F(TownParts, AMovedPartTakesItsCarriedUnitsAndAFullAreaListTakesNoMore) {
    Add(0, 2, 2);
    const int32_t p = Resident(2, 2);
    EXPECT_TRUE(editor->mCanMovePart(8, 8, 0));
    EXPECT_FALSE(editor->mCanMovePart(19, 8, 0)) << "reaching x = 20";
    // Marks cells 2 and 3 both ways, exactly those of the part. The units are shifted first, by 8
    // - 2 = 6 cells, and then mFinishPartMove brings the slot, the record and the area after them.
    editor->mMarkCarried(2, 2, 4, 4, 1);
    editor->mShiftCarried(6, 6, 1);
    editor->mFinishPartMove(8, 8, 0);
    const stcMapPartSlot& s = g_HexMap.m_partSlots[0];
    EXPECT_EQ(s.firstX, 8);
    EXPECT_EQ(s.firstZ, 8);
    EXPECT_EQ(editor->mRecord.mParts[0].mX, 8);
    ASSERT_EQ(editor->mPersonCount, 1);
    EXPECT_FLOAT_EQ(editor->mUnits[0]->mPos[0], Centre(8));
    EXPECT_EQ(editor->mUnits[0]->mRecord, &editor->mResidents[0]);
    ASSERT_EQ(editor->mAreaCount, 1);
    EXPECT_EQ(editor->mAreaX0[0], 8);
    (void)p;
    // One area exists already, so the loop tries three more than fit. The surplus calls must
    // change nothing.
    for (int32_t i = editor->mAreaCount; i < kTownAreaCapacity + 3; ++i) editor->mAddArea(0, 0, 1, 1);
    EXPECT_EQ(editor->mAreaCount, kTownAreaCapacity);
    // The full list needs exactly the room reserved in SetUp, six entries for each area.
    editor->mRebuildAreaMarks();
    EXPECT_EQ(editor->mAreaMarks.mDrawCount, 6 * kTownAreaCapacity);
}

}  // namespace town_units_test

namespace town_units_test {

// The edit view and main menu driven by the program's game buttons, with
// the scene already built.
class TownScreens : public TownParts {
protected:
    void SetUp() override {
        TownParts::SetUp();
        // Keeps the steps from building the scene anew over the one prepared here.
        editor->mNeedsSetup = 0;
        editor->mState = kTownEditView;
        g_TownPartHold = 0;
        // The hook is global and notes the sounds played. It has to be removed in TearDown, before
        // the recorder is destroyed.
        gSetSePlayedHook(edit_test::EditRecorder::NoteSe);
    }
    void TearDown() override {
        gSetSePlayedHook(nullptr);
        g_TownPartHold = 0;
        cursortest::ReleaseButtons();
        TownParts::TearDown();
    }
    void Step(const std::set<int32_t>& held, const std::map<int32_t, int32_t>& pressed = {}) {
        // Runs one frame. The state is tested once, so a step that switches screens does not run
        // the new screen in the same frame. In states other than these four nothing runs, and the
        // buttons are let go at the end in any case.
        cursortest::SetButtons(held, pressed);
        if (editor->mState == kTownEditView)
            editor->mEditViewStep();
        else if (editor->mState == kTownEditMainMenu)
            editor->mMainMenuStep();
        else if (editor->mState == kTownEditPlacePart)
            editor->mPlacePartStep();
        else if (editor->mState == kTownEditMovePart)
            editor->mMovePartStep();
        cursortest::ReleaseButtons();
    }
    edit_test::EditRecorder recorder;
};

// Storing is refused while a listed resident or town NPC is not standing,
// or a unit stands without ground or on a blocked cell; in that order.
TEST_F(TownScreens, TheReadinessChecksComeInTheirOrder) {
    // With an empty list its check would pass without testing anything.
    ASSERT_GT(editor->mResidentListCount, 0);
    ASSERT_GT(editor->mNpcListCount, 0);
    EXPECT_EQ(editor->mCheckReadyToStore(), 1);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].frames, 90);
    EXPECT_EQ(recorder.messages[0].colour, g_UiColorBlue);
    // The flags are set without creating units. The check then passes to the NPCs, and later
    // returns 0 with nobody on the map, so it goes by the flags and not by the units.
    for (int32_t i = 0; i < editor->mResidentListCount; ++i) gSetTownPlacedFlag(editor->mResidents[editor->mResidentList[i]], 1);
    EXPECT_EQ(editor->mCheckReadyToStore(), 2);
    for (int32_t i = 0; i < editor->mNpcListCount; ++i) gSetTownPlacedFlag(editor->mNpcs[editor->mNpcList[i]], 1);
    EXPECT_EQ(editor->mCheckReadyToStore(), 0);
    const int32_t p = Resident(3, 3);
    gSetTownPlacedFlag(editor->mResidents[editor->mResidentList[0]], 1);
    const int32_t o = Object(5, 5);
    EXPECT_EQ(editor->mCheckReadyToStore(), 0);
    // Blocked after the object was placed, so the object already stands there when the check runs.
    g_HexMap.mSetCellAttr(5, 5, 1);
    EXPECT_EQ(editor->mCheckReadyToStore(), 4) << "the object on a blocked cell";
    // y = 0 counts as no ground. The blocked object is still there, so the answer 3 shows which of
    // the two reasons is reported first.
    editor->mUnits[p]->mPos[1] = 0.0f;
    EXPECT_EQ(editor->mCheckReadyToStore(), 3) << "a person without ground comes first";
    (void)o;
}

TEST_F(TownScreens, TheMainMenuLeadsToItsScreensAndRefusesWhatItMust) {
    const struct {
        const char* name;
        int16_t row;
        uint8_t wholeMap;
        uint8_t state;
    } cases[] = {{"unit menu", 0, 0, kTownEditUnitMenu},
                 {"part list", 1, 0, kTownEditPartList},
                 {"whole-map list", 1, 1, kTownEditWholeMap},
                 {"texture list", 2, 0, kTownEditTextureList},
                 {"texture list refused for a whole map", 2, 1, kTownEditMainMenu},
                 {"arrangement", 3, 0, kTownEditArrangeMenu},
                 {"clearing", 4, 0, kTownEditClearMenu},
                 {"talk", 5, 0, kTownEditMenuTalk},
                 {"storing refused: residents missing", 6, 0, kTownEditMainMenu},
                 {"quit", 7, 0, kTownEditQuit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor->mState = kTownEditMainMenu;
        editor->mWholeMapMode = c.wholeMap;
        editor->mMenuCursor = c.row;
        recorder.ses.clear();
        // The state and the sound are judged together: a row that stays in the main menu must play
        // 4, the others 1. Storing is refused because this scene starts without its residents
        // placed.
        Step({}, {{g_DecideButton, 2}});
        EXPECT_EQ(editor->mState, c.state);
        ASSERT_FALSE(recorder.ses.empty());
        EXPECT_EQ(recorder.ses.back(), c.state == kTownEditMainMenu ? 4 : 1);
    }
    // A popup on screen: no input, the menu still drawn.
    editor->mState = kTownEditMainMenu;
    recorder.popups = 1;
    recorder.helpBars.clear();
    Step({}, {{g_CancelButton, 2}});
    EXPECT_EQ(editor->mState, kTownEditMainMenu);
    EXPECT_EQ(recorder.helpBars.size(), 1u) << "still drawn";
    recorder.popups = 0;
    Step({}, {{g_CancelButton, 2}});
    EXPECT_EQ(editor->mState, kTownEditView) << "back to the edit view, not the entry menu";
}

// Button 6 over a resident begins the unit move; over a part it raises,
// lowers or turns it, and a unit that comes under the cursor afterwards
// waits for the button's release.
TEST_F(TownScreens, Button6MovesAUnitOrWorksOnThePartUnderTheCursor) {
    Add(0, 8, 8);
    Resident(3, 3);
    PutCursor(3, 3);
    // Just holding the button is enough, and the step does its own pick at the cursor.
    Step({6});
    EXPECT_EQ(editor->mState, kTownEditUnitMove);
    EXPECT_EQ(editor->mMoveReturnState, kTownEditView);
    EXPECT_EQ(editor->mModified, 1);

    editor->mState = kTownEditView;
    PutCursor(8, 8);
    const int32_t height = editor->mRecord.mParts[0].mHeight;
    // Button 6 stays held while 3 raises, 1 lowers and 2 turns. The first such frame sets
    // g_TownPartHold, which ties the held button to the part.
    Step({6}, {{3, 2}});
    EXPECT_EQ(editor->mState, kTownEditView);
    EXPECT_EQ(g_TownPartHold, 1);
    EXPECT_EQ(editor->mRecord.mParts[0].mHeight, height - 6) << "raised";
    Step({6}, {{1, 2}});
    EXPECT_EQ(editor->mRecord.mParts[0].mHeight, height) << "lowered";
    Step({6}, {{2, 2}});
    EXPECT_EQ(g_HexMap.m_partSlots[0].rotation, 90);
    // Still held, a resident now under the cursor: no unit move.
    Resident(9, 9, 1);
    PutCursor(9, 9);
    // The hold is still 1, so the resident under the cursor is ignored. It takes a frame without
    // button 6 to clear it, and the next frame with the button starts the move.
    Step({6});
    EXPECT_EQ(editor->mState, kTownEditView);
    Step({});
    EXPECT_EQ(g_TownPartHold, 0);
    Step({6});
    EXPECT_EQ(editor->mState, kTownEditUnitMove);
}

// Decide on a resident that may take a roster character opens the
// assignment; on a fixed resident (or nothing) the list of mDecideState.
TEST_F(TownScreens, DecideOnAFixedResidentOpensTheList) {
    // -1 stands for no resident on the cell. Residents 19 and 21 to 23 are fixed and give the same
    // state as an empty cell.
    const struct {
        int32_t resident;  // index among the 24
        uint8_t state;
    } cases[] = {{0, kTownEditAssign}, {21, 6}, {22, 6}, {19, 6}, {23, 6}, {-1, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resident);
        while (editor->mPersonCount > 0) editor->mRemovePerson(0);
        if (c.resident >= 0) Resident(4, 4, c.resident);
        PutCursor(4, 4);
        editor->mState = kTownEditView;
        Step({}, {{g_DecideButton, 2}});
        EXPECT_EQ(editor->mState, c.state);
    }
}

TEST_F(TownScreens, Button5RemovesThePersonFirstThenTheObject) {
    Object(6, 6);
    Resident(6, 6);
    PutCursor(6, 6);
    // One press removes one unit, though both share the cell. The second press finds the object no
    // longer hidden and returns it to stock, which is then 5 again.
    Step({}, {{5, 2}});
    EXPECT_EQ(editor->mPersonCount, 0);
    EXPECT_EQ(editor->mObjectCount, 1);
    Step({}, {{5, 2}});
    EXPECT_EQ(editor->mObjectCount, 0);
    EXPECT_EQ(editor->mStock[kKindCrate], 5);
}

}  // namespace town_units_test

namespace town_units_test {

// The placement screen: the chosen part centred on the cursor, put down by
// decide, refused past the edge; raised in steps of 6 up to 84, turned with
// wrap-around.
TEST_F(TownScreens, ThePlacementScreenCentresRaisesTurnsAndRefuses) {
    const struct {
        int32_t row, cursor, first, end;
    } cases[] = {{0, 5, 5, 7}, {2, 5, 4, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        editor->mState = kTownEditPlacePart;
        editor->mPartRow = c.row;
        editor->mPartRotation = 0;
        PutCursor(c.cursor, c.cursor);
        Step({}, {{g_DecideButton, 2}});
        // A new part goes behind the others, so the last used slot is the one just placed.
        const stcMapPartSlot& s = g_HexMap.m_partSlots[g_HexMap.m_partMeshCount - 1];
        EXPECT_EQ(s.firstX, c.first);
        EXPECT_EQ(s.endX, c.end);
        EXPECT_EQ(s.firstZ, c.first);
        editor->mPartUnderCursor = 0;
        PutCursor(c.cursor, c.cursor);
        editor->mPickAtCursor(0);
        // Takes the part off again, since both cases cover cell (5, 5) and the second would be
        // refused.
        editor->mRemovePartAtCursor(c.cursor, c.cursor);
    }
    EXPECT_EQ(g_HexMap.m_partMeshCount, 0);
    // Raising: 0, 6, ..., 84 and no further; lowering down to 0.
    editor->mPartRow = 0;
    PutCursor(12, 12);
    std::vector<int32_t> raises;
    // Two presses more than needed: the fourteenth reaches 14 * 6 = 84, and the last two must stay
    // there. The same number of presses down tests the stop at 0.
    for (int32_t i = 0; i < 16; ++i) {
        Step({6}, {{3, 2}});
        raises.push_back(editor->mPartRaise);
    }
    EXPECT_EQ(raises.front(), 6);
    EXPECT_EQ(raises[13], 84);
    EXPECT_EQ(raises.back(), 84);
    for (int32_t i = 0; i < 16; ++i) Step({6}, {{1, 2}});
    EXPECT_EQ(editor->mPartRaise, 0);
    editor->mPartRotation = 270;
    Step({6}, {{2, 2}});
    EXPECT_EQ(editor->mPartRotation, 0) << "270 + 90";
    Step({6}, {{0, 2}});
    EXPECT_EQ(editor->mPartRotation, 270) << "0 - 90";
    // Past the edge: refused with a red message and sound 4.
    editor->mPartRotation = 0;
    // A two-wide part keeps its corner on the cursor cell, so it would cover 19 and 20, one past
    // the last column.
    PutCursor(19, 3);
    recorder.messages.clear();
    recorder.ses.clear();
    Step({}, {{g_DecideButton, 2}});
    EXPECT_EQ(g_HexMap.m_partMeshCount, 0) << "reaching x = 20";
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].colour, g_UiColorRed);
    EXPECT_EQ(recorder.ses.back(), 4);
    // Cancel goes back to the part list.
    Step({}, {{g_CancelButton, 2}});
    EXPECT_EQ(editor->mState, kTownEditPartList);
}

// A part picked up in the edit view and let go where it may not stand: the
// part stays and its rider is back where it was; let go on open ground, both
// move.
TEST_F(TownScreens, AMovedPartCarriesItsUnitsAndARefusedMovePutsThemBack) {
    Add(0, 4, 4);
    Add(0, 10, 4);
    const int32_t p = Resident(4, 4);
    editor->mState = kTownEditView;
    // Starting the move marks the units on the part, so that later frames can shift them with the
    // cursor.
    editor->mStartPartMove(0);
    EXPECT_EQ(editor->mState, kTownEditMovePart);
    EXPECT_EQ(editor->mPersonCarried[p], 1);
    PutCursor(10, 4);  // onto the other part
    Step({6});
    EXPECT_FLOAT_EQ(editor->mUnits[p]->mPos[0], Centre(10)) << "carried along while held";
    // Letting go of the button decides the move. The cells are taken by the other part, so the
    // slot keeps its place, the rider returns from cell 10 to cell 4 and its mark is cleared for
    // the next move.
    Step({});
    EXPECT_EQ(editor->mState, kTownEditView);
    EXPECT_EQ(g_HexMap.m_partSlots[0].firstX, 4);
    EXPECT_FLOAT_EQ(editor->mUnits[p]->mPos[0], Centre(4));
    EXPECT_EQ(editor->mPersonCarried[p], 0);

    editor->mStartPartMove(0);
    PutCursor(14, 14);
    Step({6});
    Step({});
    EXPECT_EQ(g_HexMap.m_partSlots[0].firstX, 14);
    EXPECT_EQ(g_HexMap.m_partSlots[0].firstZ, 14);
    // Checked by count and slot 0 rather than by the old slot number, as the units may be lifted
    // and put back when the part settles.
    ASSERT_EQ(editor->mPersonCount, 1);
    EXPECT_FLOAT_EQ(editor->mUnits[0]->mPos[0], Centre(14));
    EXPECT_FLOAT_EQ(editor->mUnits[0]->mPos[2], Centre(14));
}

}  // namespace town_units_test
