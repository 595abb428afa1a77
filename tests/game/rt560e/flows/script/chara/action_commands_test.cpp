// The character action commands (0x64): displays copied and placed, coded
// appearances, colours through the display filter, visibility, size flags
// under the scale switch, registers of level codes, the waits on loading
// animations, and enemies generated into battle units.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "anm/anm_play.h"
#include "chara_harness.h"
#include "game/add/pc/interface_hooks.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/gamefuncs/chara_creation.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/randommap/pirate_crews.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "game/rt560e/field/unit/enemy_generation.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"
#include "tests/game/rt560e/records/table_fixture.h"
#include "tests/game/rt560e/field/traceobj/chranm_world.h"

namespace chara_test {
namespace action_cases {

// Opcodes the tests assemble into scripts. Those used in a single test, such as 0x6412 or 0x641c,
// are written there as plain numbers.
enum : int32_t {
        kCopyDisplay = 0x6400,
    kSetClass = 0x6402,
    kWeaponClass = 0x6404,
    kCopyUnscaled = 0x6406,
    kWaitAnim = 0x640a,
    kWaitModel = 0x640e,
    kAppearance = 0x6410,
    kAppearanceHigh = 0x6414,
    kGenerate = 0x6418,
    kGenerate2 = 0x6419,
    kSizeFlag = 0x6460,
    kAnimMode = 0x6468,
    kColour = 0x6480,
    kAlpha = 0x6482,
    kShow = 0x6488,
    kRequestItemAnim = 0x64c8,
    kRequestClassItemAnim = 0x64c9,
    kWaitItemAnim = 0x64cc,
    kWaitClassItemAnim = 0x64cd,
    kFallen = 0x64c0,
    kLevelCode = 0x64f0,
};

class ActionCommands : public CharaCommands {
protected:
    // A class row gives the class id, its animation or model number, the row type (2 for a model)
    // and the colour. The tests rely on these numbers: class 1010 shows animation 1010 in pose 2,
    // and class 5100 shows model 640.
    void SetUp() override {
        CharaCommands::SetUp();
        // 1010 a 2D class, 5100 a 3D class.
        chranmtest::BindClasses({{1010, 1010, 1, 2, 0}, {5100, 640, 2, 3, 3}});
    }
};

// ---- displays copied and placed

TEST_F(ActionCommands, CopyingADisplayPlacesTheActorAtItsSource) {
    // The actor is left inactive, which is what lets the command give it the unit's display. It
    // ends at the unit's place, x 36 and z 48, and the same x becomes the origin for its moves.
    ChrAnmObj* a = Actor(1000);
    Stand(Unit(2), 36, -3, 48);
    Unit(2)->mActive = 1;
    Unit(2)->mSetClass(1010, 0, 0, true, true, true);
    ScriptAssembler s;
    s.Op(kCopyDisplay, {Imm(1000), Imm(2)});
    Run(s);
    EXPECT_EQ(a->mClassId, 1010);
    EXPECT_FLOAT_EQ(a->mPos[0], 36.0f);
    EXPECT_FLOAT_EQ(a->mPos[2], 48.0f);
    EXPECT_FLOAT_EQ(a->mOriginX, 36.0f) << "the place is its move origin";
    EXPECT_EQ(a->mShadowMode, 1);
}

TEST_F(ActionCommands, AnActiveActorKeepsItsDisplayAndIsPlacedWithoutSource) {
    ChrAnmObj* a = Actor(1000);
    // Standing makes the actor active, so it keeps its display and is placed as if there were no
    // source. That place is script actor 101, the first actor of the action, here unit 4 at (12,
    // 24) and not unit 2 at (36, 48).
    Stand(a, 5, 0, 5);
    Stand(Unit(2), 36, 0, 48);
    Unit(2)->mSetClass(1010, 0, 0, true, true, true);
    Stand(Unit(4), 12, 0, 24);
    ScriptAssembler s;
    s.Op(kCopyDisplay, {Imm(1000), Imm(2)});
    Run(s, Action({4}, {}));
    EXPECT_NE(a->mClassId, 1010);
    EXPECT_FLOAT_EQ(a->mPos[0], 12.0f) << "at script actor 101";
    EXPECT_FLOAT_EQ(a->mPos[2], 24.0f);
}

// The unscaled form resets the scales after the copy whether or not it
// copied: an active actor keeps its display, not its scale.
TEST_F(ActionCommands, TheUnscaledCopyResetsTheScalesOfCopiedAndActiveActors) {
    for (bool active : {false, true}) {
        SCOPED_TRACE(active ? "active actor" : "inactive actor");
        ChrAnmObj* a = Actor(1000);
        // Both passes use the same actor, so it is reset first; without that the second pass would
        // start with the class copied in the first.
        a->mReset();
        if (active) Stand(a, 5, 0, 5);
        Stand(Unit(2), 36, 0, 48);
        Unit(2)->mSetClass(1010, 0, 0, true, true, true);
        // Scales other than 1 are set beforehand so that the reset can be seen in both passes,
        // also in the one where nothing is copied.
        a->mCustomScale = 1;
        a->mSetDisplayScaleFactors(2.0f, 3.0f, 4.0f);
        ScriptAssembler s;
        s.Op(kCopyUnscaled, {Imm(1000), Imm(2)});
        Run(s, Action({4}, {}));
        // One comparison serves both passes: the class must be 1010 exactly when the actor was
        // inactive.
        EXPECT_EQ(a->mClassId == 1010, !active);
        EXPECT_EQ(a->mCustomScale, 0);
        EXPECT_FLOAT_EQ(a->mDisplayScale[0], 1.0f);
        EXPECT_FLOAT_EQ(a->mDisplayScale[1], 1.0f);
        EXPECT_FLOAT_EQ(a->mDisplayScale[2], 1.0f);
    }
}

// Without an actor, or from a 3D source that is no battle unit, the copy
// has no object to place or no unit to take the model from: the commands
// do nothing, and the script goes on.
TEST_F(ActionCommands, CopyingWithoutAnActorOrFromA3DNonUnitDoesNothing) {
    // Id 1200 stands for no actor at all, while 1001 exists but is given a 3D display without
    // being a battle unit. Both forms of the copy have to refuse both situations.
    const struct {
        const char* name;
        int32_t opcode;
        int16_t actor, source;
    } cases[] = {
        {"no actor", kCopyDisplay, 1200, 1001},
        {"no actor, unscaled form", kCopyUnscaled, 1200, 1001},
        {"a 3D event actor as source", kCopyDisplay, 1000, 1001},
        {"a 3D event actor as source, unscaled form", kCopyUnscaled, 1000, 1001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* a = Actor(1000);
        a->mSetPosition(5, 0, 7);
        ChrAnmObj* s = Actor(1001);
        Stand(s, 30, 0, 30);
        Give3D(s);
        ScriptAssembler sc;
        sc.Op(c.opcode, {Imm(c.actor), Imm(c.source)});
        // Mark adds a command that sets a game flag, 3900 plus its number, behind the command
        // under test. Marked then proves that the script got past it, and the flag is cleared
        // before the next case so that an old mark cannot pass for a new one.
        Mark(sc, 1);
        Run(sc);
        EXPECT_TRUE(Marked(1));
        EXPECT_FLOAT_EQ(a->mPos[0], 5.0f) << "not placed";
        EXPECT_FLOAT_EQ(a->mPos[2], 7.0f);
        // Type 2 is the model display, which an accepted copy from a 3D unit would have given.
        EXPECT_NE(a->mDisplayType, 2);
        gClearGameFlag(3901);
    }
}

TEST_F(ActionCommands, A3DUnitSourceGivesItsClassModel) {
    ChrAnmObj* a = Actor(1000);
    clsCharacter* u = Unit(6);
    Stand(u, 24, 0, 24);
    // The source is 3D like the event actor refused in the test above, but it is a battle unit, so
    // the model can be taken from its class 5100.
    u->mSetClass(5100, 0, 0, true, true, true);
    Give3D(u);
    u->mPose = 2;
    ScriptAssembler s;
    s.Op(kCopyDisplay, {Imm(1000), Imm(6)});
    Run(s);
    EXPECT_EQ(a->mDisplayType, 2);
    EXPECT_FLOAT_EQ(a->mPos[0], 24.0f);
}

TEST_F(ActionCommands, ClassesArePlacedWithoutSource) {
    ChrAnmObj* a = Actor(1003);
    ScriptAssembler s;
    s.Op(kSetClass, {Imm(1003), Imm(1010)});
    Run(s);
    EXPECT_EQ(a->mClassId, 1010);
    // A display made from a class has no character behind it, so the actor gets no record.
    EXPECT_EQ(a->mRecord, nullptr);
}

// 0x6404 shows the class the weapon's item row names, coloured by the
// item's stored variant (not its rank), at the unit; a slot without such a
// class leaves the actor as it was.
TEST_F(ActionCommands, TheWeaponClassTakesTheItemsStoredVariantAsColour) {
    fixtures::RowBytes sword = fixtures::ItemRow(71, 1, 2);
    // Only item 71 names a class. Item 72 has no such entry and serves as the weapon that shows
    // nothing.
    sword.u16(kItemRowClassRow, 1010);
    fixtures::RowBytes bare = fixtures::ItemRow(72, 1, 2);
    game_test::BoundTable items(&g_ItemDat, fixtures::MakePlainMember({sword, bare}));
    auto record = game_test::NewRecord();
    clsCharacter* u = Unit(3);
    u->mRecord = record.get();
    Stand(u, 36, 0, 60);
    const struct {
        const char* name;
        uint16_t second;
        int32_t other;
        int16_t classId;
        int16_t pose;
    } cases[] = {
        {"the attack slot", 72, 0, 1010, 3},
        {"the other slot", 71, 1, 1010, 3},
        {"the other slot's item names no class", 72, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record->equip[0].mClear();
        // The slot that is not asked for always holds the item without a class when the other slot
        // is read, so reading the wrong slot would show nothing. With other 1 and second 71, for
        // example, slot 0 holds 72 and slot 1 holds 71.
        record->equip[0].itemId = c.other != 0 ? 72 : 71;
        record->equip[0].kind = 1;
        record->equip[1].mClear();
        record->equip[1].itemId = c.second;
        record->equip[1].kind = 2;
        for (stcItemWork* item : {&record->equip[0], &record->equip[1]}) {
            // The two values differ on purpose: pose 3 can only come from rankAlt, pose 1 would
            // mean that the rank was used.
            item->baseRank = 1;
            item->rankAlt = 3;
        }
        ChrAnmObj* a = Actor(1002);
        // Class, pose and place are set to known values, so the case without a class can show that
        // the actor was left as it was, still at x 5.
        a->mReset();
        a->mClassId = 0;
        a->mPose = 0;
        a->mSetPosition(5, 0, 7);
        ScriptAssembler s;
        s.Op(kWeaponClass, {Imm(1002), Imm(3), Imm(c.other)});
        Run(s);
        EXPECT_EQ(a->mClassId, c.classId);
        EXPECT_EQ(a->mPose, c.pose);
        EXPECT_FLOAT_EQ(a->mPos[0], c.classId != 0 ? 36.0f : 5.0f);
        EXPECT_EQ(a->mRecord, nullptr);
    }
    // The unit merely points at a record owned by this test, so the pointer is cleared before the
    // record is freed at the end of the scope.
    u->mRecord = nullptr;
}

// 0x6412 shows the icon of the unit's weapon with its rank as pose, for the
// actors 1000-1063 only; 0x6403 shows an item and places the actor with no
// source.
TEST_F(ActionCommands, ItemDisplaysOfAWeaponIconAndAnItem) {
    chranmtest::BindItems({{71, 555, 1}});
    auto record = game_test::NewRecord();
    clsCharacter* u = Unit(3);
    u->mRecord = record.get();
    Stand(u, 36, 0, 60);
    record->equip[0].itemId = 71;
    record->equip[0].kind = 1;
    record->equip[0].baseRank = 2;
    // The cases sit at the upper edge of the range: 1063 is the last actor that takes the icon,
    // 1064 the first that does not.
    const struct {
        const char* name;
        int16_t actor;
        bool shown;
    } cases[] = {{"actor 1002", 1002, true}, {"actor 1063", 1063, true}, {"actor 1064 is out of range", 1064, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* a = Actor(c.actor);
        a->mReset();
        a->mModelNumber = 0;
        a->mSetPosition(5, 0, 7);
        ScriptAssembler s;
        s.Op(0x6412, {Imm(c.actor), Imm(3), Imm(0)});
        Run(s);
        EXPECT_EQ(a->mModelNumber, c.shown ? 555 : 0);
        if (c.shown) {
            // The pose is compared with the item's own mGetRank and not with the base rank 2 set
            // above, so the test holds whatever else goes into the rank.
            EXPECT_EQ(a->mPose, record->equip[0].mGetRank());
            EXPECT_EQ(a->mDisplayType, 1);
            EXPECT_FLOAT_EQ(a->mPos[0], 36.0f);
            EXPECT_EQ(a->mUnitIndex, c.actor - 1000) << "its event index";
        } else {
            EXPECT_FLOAT_EQ(a->mPos[0], 5.0f);
        }
    }
    ChrAnmObj* b = Actor(1004);
    b->mReset();
    ScriptAssembler s;
    s.Op(0x6403, {Imm(1004), Imm(71)});
    Run(s);
    EXPECT_EQ(b->mRecord, nullptr);
    EXPECT_NE(b->mModelNumber, 0) << "the item's display";
    u->mRecord = nullptr;
    // The item table of this test is dropped and the two classes from SetUp are bound again.
    chranmtest::ClearTables();
    chranmtest::BindClasses({{1010, 1010, 1, 2, 0}, {5100, 640, 2, 3, 3}});
}

// 0x6470 sets the shadow mode of objects not carried; a shadow takes the
// ground height less 0.5 and the object's shadow size into its animation,
// mode 0 clears the size there.
TEST_F(ActionCommands, TheShadowModeCarriesTheGroundAndSizeIntoTheAnimation) {
    ChrAnmObj* a = Actor(1000);
    a->mReset();
    Stand(a, 0, 4, 0);
    clsAnimPlayManager* anim = Give2D(a);
    // The ground at 4 puts the shadow at 4 - 0.5 = 3.5. The first shadow size becomes its width
    // and the second its depth.
    a->mGroundY = 4.0f;
    a->mShadowSize.mCurrent[0] = 3.0f;
    a->mShadowSize.mCurrent[1] = 2.0f;
    a->mCarriedBy = -1;
    ScriptAssembler on;
    on.Op(0x6470, {Imm(1000), Imm(2)});
    Run(on);
    EXPECT_EQ(a->mGetShadowMode(), 2);
    EXPECT_FLOAT_EQ(anim->shadowHeight, 3.5f);
    EXPECT_FLOAT_EQ(anim->shadowWidth, 3.0f);
    EXPECT_FLOAT_EQ(anim->shadowDepth, 2.0f);
    ScriptAssembler off;
    off.Op(0x6470, {Imm(1000), Imm(0)});
    Run(off);
    EXPECT_EQ(a->mGetShadowMode(), 0);
    EXPECT_FLOAT_EQ(anim->shadowWidth, 0.0f);
    EXPECT_FLOAT_EQ(anim->shadowDepth, 0.0f);
    // The script that set mode 2 before is run again on a carried object; the mode staying 0 shows
    // that the command passed it over.
    a->mCarriedBy = 3;
    Run(on);
    EXPECT_EQ(a->mGetShadowMode(), 0) << "a carried object keeps its mode";
    a->mCarriedBy = -1;
}

// 0x64ac sets the unit's level to a percent of the item world's enemy level
// for the current floor, never below the level it has, and fills HP and SP.
TEST_F(ActionCommands, TheItemWorldLevelIsAPercentOfTheFloorsAndNeverLower) {
    const int32_t floorLevel = gCalcItemWorldEnemyLevel(&g_GameWork.g_ItemWorldItem, gGetRandomFloorLevel());
    // A floor level of 1 would make the first case pointless, because a record that starts at
    // level 1 could not show that it was raised.
    ASSERT_GT(floorLevel, 1);
    auto record = game_test::NewRecord();
    clsCharacter* u = Unit(3);
    u->mRecord = record.get();
    Stand(u, 0, 0, 0);
    // At 200 percent the result is held to 9999. In the last case 0 percent gives a level below
    // 5000, so the record keeps its own.
    const struct {
        const char* name;
        int16_t level;
        uint16_t percent;
        int32_t expected;
    } cases[] = {
        {"the floor's level", 1, 100, floorLevel},
        {"twice it", 1, 200, std::min(2 * floorLevel, 9999)},
        {"a higher level is kept", 5000, 0, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record->level = c.level;
        // HP and SP start at -1, so filling them up to stat[0] and stat[1] can be seen even when
        // the level does not change.
        record->hp = record->sp = -1;
        ScriptAssembler s;
        s.Op(0x64ac, {Imm(3), Imm(c.percent)});
        Run(s);
        EXPECT_EQ(record->level, c.expected);
        EXPECT_EQ(record->hp, record->stat[0]);
        EXPECT_EQ(record->sp, record->stat[1]);
    }
    u->mRecord = nullptr;
}

// 0x641c by its code's ten-thousands: 1 takes a battle unit's looks, record,
// facing and display bytes; 3 and 5 a class without record; others nothing.
TEST_F(ActionCommands, LooksFromAUnitOrAClassByTheCode) {
    auto record = game_test::NewRecord();
    record->classId = 1010;
    // The row index is looked up from the class id, so this has to follow the assignment of
    // classId.
    record->mUpdateClassRowIndex();
    clsCharacter* u = Unit(6);
    Stand(u, 0, 0, 0, 90);
    u->mRecord = record.get();
    u->mDisplayType = 0;
    u->mUnitIndex = 6;
    u->mDisplayBytes[0] = 4;
    u->mDisplayBytes[1] = -2;
    // The ten-thousands choose the kind and the rest is the id: 10006 is kind 1 with unit 6, 10101
    // is kind 1 with script unit 101, and 31010 is kind 3 with class 1010. Id 102 would be the
    // second actor of the action, which has only one.
    const struct {
        const char* name;
        uint16_t code;
        int16_t classId;
        bool takesRecord;
    } cases[] = {
        {"from unit 6", 10006, 1010, true},
        {"from script unit 101, the action's actor 6", 10101, 1010, true},
        {"from script unit 160, the action's slot 0 (unit 6)", 10160, 1010, true},
        {"from script unit 102, past the action's actors", 10102, 0, false},
        {"class 1010", 31010, 1010, false},
        {"class 1010 by code 5", 51010, 1010, false},
        {"code 2 does nothing", 21010, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* a = Actor(1003);
        a->mReset();
        // Everything the command could copy is cleared first, because the cases share one actor
        // and a refused code must leave class 0 and no record.
        a->mClassId = 0;
        a->mRecord = nullptr;
        a->mDisplayBytes[0] = a->mDisplayBytes[1] = 0;
        ScriptAssembler s;
        s.Op(0x641c, {Imm(1003), Imm(c.code)});
        Run(s, Action({6}, {6}));
        EXPECT_EQ(a->mClassId, c.classId);
        EXPECT_EQ(a->mRecord, c.takesRecord ? record.get() : nullptr);
        if (c.takesRecord) {
            EXPECT_EQ(a->mUnitIndex, 6);
            EXPECT_EQ(a->mFacing, 90);
            EXPECT_EQ(a->mDisplayBytes[0], 4);
            EXPECT_EQ(a->mDisplayBytes[1], -2);
        }
    }
    u->mRecord = nullptr;
    // Both the unit and the actor may point at this test's record, so both pointers are cleared
    // before it is freed.
    Actor(1003)->mRecord = nullptr;
}

// 0x64a4 and 0x64a2 (other than 100) mark every layer visible again, for
// objects with a record only; 0x64a4 also keeps the other-hand byte.
TEST_F(ActionCommands, WeaponLayerCommandsShowTheLayersOfObjectsWithARecord) {
    auto record = game_test::NewRecord();
    const struct {
        const char* name;
        int32_t opcode;
        uint8_t value;
        bool withRecord;
    } cases[] = {
        {"0x64a4", 0x64a4, 1, true},
        {"0x64a4 without a record", 0x64a4, 1, false},
        {"0x64a2", 0x64a2, 1, true},
        {"0x64a2 without a record", 0x64a2, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* a = Actor(1003);
        a->mReset();
        Stand(a, 0, 0, 0);
        Give2D(a);
        a->mRecord = c.withRecord ? record.get() : nullptr;
        // All layers start hidden, so an object without a record must keep every 1 and one with a
        // record must end with every 0.
        for (uint8_t& hidden : a->mLayerHidden) hidden = 1;
        a->mWeaponSetSwap = 0;
        ScriptAssembler s;
        s.Op(c.opcode, {Imm(1003), Imm(c.value)});
        Run(s);
        for (uint8_t hidden : a->mLayerHidden) EXPECT_EQ(hidden, c.withRecord ? 0 : 1);
        // Only 0x64a4 stores its value in this byte, so it is not checked for 0x64a2.
        if (c.opcode == 0x64a4) {
            EXPECT_EQ(a->mWeaponSetSwap, c.withRecord ? 1 : 0);
        }
        a->mRecord = nullptr;
    }
}

// 0x64a0 shows one weapon layer alone: codes from 40001 name an item row,
// lower codes the actor's first item; mode 1 also hides the body (layer
// 0). 40000, an item without a row and an actor without an item do nothing.
TEST_F(ActionCommands, OneWeaponLayerAloneByItemCode) {
    chranmtest::BindItems({{71, 555, 1}});
    auto record = game_test::NewRecord();
    record->equip[0].itemId = 71;
    record->equip[0].kind = 1;
    // 40071 less 40000 is item 71, and 40099 names item 99, which has no row. Code 5 lies below
    // that range and falls back on the first item of the actor's record, which needs a record to
    // begin with.
    const struct {
        const char* name;
        uint16_t code;
        bool withRecord;
        bool shown;
    } cases[] = {
        {"item 71 by its code", 40071, false, true},
        {"40000", 40000, true, false},
        {"an item without a row", 40099, true, false},
        {"the actor's first item", 5, true, true},
        {"no record", 5, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* a = Actor(1003);
        a->mReset();
        Stand(a, 0, 0, 0);
        Give2D(a);
        a->mRecord = c.withRecord ? record.get() : nullptr;
        // The start value 7 is neither shown nor hidden. A 1 afterwards means that mode 1 hid the
        // body, and a 7 means that the command did nothing.
        a->mLayerHidden[0] = 7;
        ScriptAssembler s;
        s.Op(0x64a0, {Imm(1003), Imm(c.code), Imm(0), Imm(1)});
        Run(s);
        EXPECT_EQ(a->mLayerHidden[0], c.shown ? 1 : 7);
        a->mRecord = nullptr;
    }
    chranmtest::ClearTables();
    chranmtest::BindClasses({{1010, 1010, 1, 2, 0}, {5100, 640, 2, 3, 3}});
}

// 0x6440 gives the selected battle units their editor object pose and
// variant.
TEST_F(ActionCommands, TheEditorPoseTakesTheSelectedUnits) {
    clsCharacter* u = Unit(4);
    Stand(u, 0, 0, 0);
    clsAnimPlayManager* anim = Give2D(u);
    ScriptAssembler s;
    s.Op(0x6440, {Imm(4), Imm(3), Imm(1)});
    Run(s);
    // The second operand, 3, becomes both the pose of the unit and the first variant of its
    // animation.
    EXPECT_EQ(u->mPose, 3);
    EXPECT_EQ(anim->variant1, 3);
    EXPECT_EQ(u->mObjectVariant, 2);
    EXPECT_EQ(u->mObjectPose, 2);
}

// The resets: 0x6420 the selected actors, 0x6422 every event actor, 0x6424
// one battle unit, 0x6428 every event actor and every unit.
TEST_F(ActionCommands, ResetsTakeTheirActorsAndUnitsOnly) {
    // The four flags tell who must still be active afterwards. The last group of 0x6424 cases
    // shows that its operand is a script unit id: 101 reaches unit 6 and 151 unit 5, while 102,
    // 162 and 1000 reach nobody.
    const struct {
        const char* name;
        int32_t opcode;
        std::vector<fixtures::ScriptOperand> operands;
        bool actor1000, actor1001, unit5, unit6;  // still active afterwards
    } cases[] = {
        {"0x6420 on actor 1001", 0x6420, {Imm(1001)}, true, false, true, true},
        {"0x6422", 0x6422, {}, false, false, true, true},
        {"0x6424 on unit 5", 0x6424, {Imm(5)}, true, true, false, true},
        {"0x6424 on unit 162 (none)", 0x6424, {Imm(162)}, true, true, true, true},
        // The unit is a script unit id: the action's actors, targets and slots.
        {"0x6424 on 101, the action's actor 6", 0x6424, {Imm(101)}, true, true, true, false},
        {"0x6424 on 151, the action's first target 5", 0x6424, {Imm(151)}, true, true, false, true},
        {"0x6424 on 102, past the action's actors", 0x6424, {Imm(102)}, true, true, true, true},
        {"0x6424 on 1000, an event actor (none)", 0x6424, {Imm(1000)}, true, true, true, true},
        {"0x6428", 0x6428, {}, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The casts bring units and actors to one pointer type, which a braced list in a range
        // loop needs. All four are made active again each time, since the case before may have
        // reset them.
        for (ChrAnmObj* o : {Actor(1000), Actor(1001), static_cast<ChrAnmObj*>(Unit(5)), static_cast<ChrAnmObj*>(Unit(6))})
            o->mActive = 1;
        ScriptAssembler s;
        s.Op(c.opcode, c.operands);
        Mark(s, 0);
        // The action has unit 6 as its only actor and unit 5 as its only target, which gives the
        // ids 101 and 151 their meaning.
        Run(s, Action({6}, {5}));
        EXPECT_TRUE(Marked(0));
        gClearGameFlag(3900);
        EXPECT_EQ(Actor(1000)->mIsActive(), c.actor1000);
        EXPECT_EQ(Actor(1001)->mIsActive(), c.actor1001);
        EXPECT_EQ(Unit(5)->mIsActive(), c.unit5);
        EXPECT_EQ(Unit(6)->mIsActive(), c.unit6);
    }
}

// The display bytes and factors, the draw order and following, set on
// actor 1000.
TEST_F(ActionCommands, DisplayBytesDrawOrderAndFollowing) {
    ChrAnmObj* a = Actor(1000);
    ChrAnmObj* b = Actor(1001);
    a->mActive = b->mActive = 1;
    a->mNormTurnTarget = 90;
    b->mNormTurnTarget = 180;
    b->mDrawOrder = -60;
    // The cases run in order on the same two actors and depend on each other: following starts
    // with 0x64b4 and ends with 0x64b8, and the last case needs that end to show that a missing
    // leader sets no target. Changing the order changes the results.
    const struct {
        const char* name;
        int32_t opcode;
        std::vector<fixtures::ScriptOperand> operands;
        std::function<void()> check;
    } cases[] = {
        {"0x646a keeps -1 at the least", 0x646a, {Imm(1000), Imm(-5)}, [a] { EXPECT_EQ(a->mDisplayBytes[0], -1); }},
        {"0x646a", 0x646a, {Imm(1000), Imm(7)}, [a] { EXPECT_EQ(a->mDisplayBytes[0], 7); }},
        {"0x64b0 takes any value", 0x64b0, {Imm(1000), Imm(-5)}, [a] { EXPECT_EQ(a->mDisplayBytes[1], -5); }},
        {"0x6490", 0x6490, {Imm(1000), Imm(0), Imm(70000)}, [a] { EXPECT_EQ(a->mDrawOrder, 70000); }},
        {"0x64b4 follows with the turn difference", 0x64b4, {Imm(1000), Imm(1001), Imm(30), Imm(2)},
         [a, b] {
             EXPECT_EQ(a->mGetFollowTarget(), b);
             // The stored turn is the actor's own target plus the operand less the leader's
             // target: 90 + 30 - 180 = -60.
             EXPECT_EQ(a->mFollowValues[0], 90 + 30 - 180);
             EXPECT_EQ(a->mFollowValues[1], 2);
         }},
        {"0x6492 adds the followed actor's order", 0x6492, {Imm(1000), Imm(-40)},
         [a] { EXPECT_EQ(a->mDrawOrder, -40); }},
        {"0x6478 eases the display factors to 5 x the rates at once", 0x6478, {Imm(1000), Imm(500), Imm(1000)},
         [a] {
             // Rates are in thousandths and multiplied by 5: 500 gives 2.5 and 1000 gives 5.0. A
             // frame total of 0 means that the change is made at once.
             EXPECT_FLOAT_EQ(a->mDisplayFactors.mTarget[0], 2.5f);
             EXPECT_FLOAT_EQ(a->mDisplayFactors.mTarget[1], 5.0f);
             EXPECT_EQ(a->mDisplayFactors.mFramesTotal, 0);
         }},
        {"0x647c one rate for both, over frames", 0x647c, {Imm(1000), Imm(200), Imm(12)},
         [a] {
             // The single rate 200 gives 0.2 x 5 = 1.0 for both factors, this time spread over 12
             // frames.
             EXPECT_FLOAT_EQ(a->mDisplayFactors.mTarget[0], 1.0f);
             EXPECT_FLOAT_EQ(a->mDisplayFactors.mTarget[1], 1.0f);
             EXPECT_EQ(a->mDisplayFactors.mFramesTotal, 12);
         }},
        {"0x64b8 ends the following", 0x64b8, {Imm(1000)},
         [a] {
             EXPECT_EQ(a->mGetFollowTarget(), nullptr);
             EXPECT_EQ(a->mFollowValues[0], 0);
         }},
        {"0x64b4 without a leader does nothing", 0x64b4, {Imm(1000), Imm(1200), Imm(30), Imm(2)},
         [a] { EXPECT_EQ(a->mGetFollowTarget(), nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptAssembler s;
        s.Op(c.opcode, c.operands);
        Run(s);
        c.check();
    }
    // The link between the two actors is taken off whatever the last case left.
    a->mClearFollowTarget();
}

// ---- appearance codes

TEST_F(ActionCommands, AppearanceCodesByKindAndActorRange) {
    // The two forms share the code but not the actors: 1002 is in the range of the first and 1070
    // in that of the second. Each form is also tried on an actor from outside its range.
    const struct {
        const char* name;
        int32_t opcode;
        int16_t actor;
        uint16_t code;
        int16_t classId;  // after the command (-1: unchanged)
    } cases[] = {
        {"kind 3: a class", kAppearance, 1002, 31010, 1010},
        {"an actor outside 1000-1063 takes nothing", kAppearance, 1064, 31010, -1},
        {"the second form: kind 3", kAppearanceHigh, 1070, 31010, 1010},
        {"the second form outside 1064-1095 does nothing", kAppearanceHigh, 1010, 31010, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* a = Actor(c.actor);
        a->mReset();
        // Class 77 and the empty record are markers. A refused command leaves both, an accepted
        // one replaces the class and drops the record.
        a->mClassId = 77;
        auto record = std::make_unique<stcCharaRecord>();
        a->mRecord = record.get();
        ScriptAssembler s;
        s.Op(c.opcode, {Imm(c.actor), Imm(c.code)});
        Run(s);
        EXPECT_EQ(a->mClassId, c.classId >= 0 ? c.classId : 77);
        EXPECT_EQ(a->mRecord == nullptr, c.classId >= 0) << "the record is cleared first";
        // The record lives for one pass only, so the actor must let go of it before the pass ends.
        a->mRecord = nullptr;
    }
}

TEST_F(ActionCommands, AppearanceKindFiveWithoutARowShowsTheBareAnimation) {
    ChrAnmObj* a = Actor(1004);
    a->mSetPosition(9, 0, 9);
    ScriptAssembler s;
    // 50000 is kind 5 with class id 0, which has no row. The actor still gets an animation object,
    // with flagByte 1, and is moved from (9, 9) to the origin.
    s.Op(kAppearance, {Imm(1004), Imm(50000)});
    Run(s);
    ASSERT_NE(a->mAnim, nullptr);
    EXPECT_EQ(a->mAnim->flagByte, 1);
    EXPECT_FLOAT_EQ(a->mPos[0], 0.0f) << "placed with no source: the origin";
}

// Every kind of the two appearance commands on the display it builds, and
// where it leaves the actor: 0x6410 (actors 1000-1063) places it at the
// source for kinds 0-2 (not at all when the source or item is missing) and
// with no source, at the origin here, for the others; 0x6414 (actors
// 1064-1095) never places it. Unit 3 stands at (36, 0, 60) with a record of
// class 1010 (colour 3) whose first item is 71 (icon 555, base rank 2,
// rarity class 1, row rank 2, stored variant 6); unit 6 holds item 72,
// whose row sets the table flag; unit 7 holds nothing; unit 5 is a map
// object (pose base 100, pose 2); unit 4 shows class 5100 as a model.
TEST_F(ActionCommands, AppearanceCodesShowEachKindsDisplay) {
    chranmtest::BindClasses({{1010, 1010, 1, 2, 0}, {5100, 640, 2, 3, 3}, {2020, 2020, 0, 4, 0}});
    fixtures::RowBytes plain = fixtures::ItemRow(71, 1, 2);
    // The word at byte 30 of an item row is its icon, which the kind 2 cases expect as the model
    // number: 555 for item 71 and 556 for item 72.
    plain.u16(30, 555);
    fixtures::RowBytes flagged = fixtures::ItemRow(72, 1, 2, 1);
    flagged.u16(30, 556);
    game_test::BoundTable items(&g_ItemDat, fixtures::MakePlainMember({plain, flagged}));
    auto record = game_test::NewRecord();
    record->classId = 1010;
    record->mUpdateClassRowIndex();
    record->variant = 3;
    auto flaggedRecord = game_test::NewRecord();
    auto emptyRecord = game_test::NewRecord();
    // Both items get the same rank values, so a difference in pose comes from the table flag
    // alone: item 71 shows pose 3, and item 72 shows its stored variant 6 under 0x6410.
    for (stcCharaRecord* r : {record.get(), flaggedRecord.get()}) {
        stcItemWork& item = r->equip[0];
        item.itemId = r == record.get() ? 71 : 72;
        item.kind = 1;
        item.baseRank = 2;
        item.rarityClass = 1;
        item.rowRank = 2;
        item.rankAlt = 6;
    }
    clsCharacter* u = Unit(3);
    Stand(u, 36, 0, 60, 90);
    u->mSetClass(1010, 0, 0, true, true, true);
    u->mRecord = record.get();
    u->mUnitIndex = 3;
    u->mDisplayBytes[0] = 4;
    u->mDisplayBytes[1] = -2;
    Stand(Unit(6), 48, 0, 60);
    Unit(6)->mRecord = flaggedRecord.get();
    Stand(Unit(7), 60, 0, 60);
    Unit(7)->mRecord = emptyRecord.get();
    clsCharacter* object = Unit(5);
    Stand(object, 24, 0, 60);
    object->mSetClass(1010, 0, 0, true, true, true);
    object->mObjectKind = 1;
    // A map object shows its base plus ten times its pose, here 100 + 10 x 2 = 120.
    object->mAiParam1 = 100;
    object->mPose = 2;
    clsCharacter* model = Unit(4);
    Stand(model, 12, 0, 60);
    model->mClassId = 5100;
    Give3D(model);
    model->mPose = 3;
    auto objectRecord = game_test::NewRecord();
    objectRecord->classKind = 48;
    // This actor has a class and a pose but no record. Kind 6 then adds them up: 10000 + 1010 + 2
    // = 11012.
    Stand(Actor(1001), 0, 0, 0);
    Actor(1001)->mClassId = 1010;
    Actor(1001)->mPose = 2;

    // The places are told apart by x: at the source it is sourceX, without a source 0, and an
    // actor that was not placed stays at its start, 5.
    enum ePlace { kAtSource, kNoSource, kNotPlaced };
    const struct {
        const char* name;
        int32_t opcode;
        int16_t actor;
        uint16_t code;
        ePlace place;
        float sourceX;
        // Run calls this once the script is loaded and before its commands are carried out. A case
        // uses it for state that has to be in place at that moment.
        std::function<void()> prepare;
        std::function<void(ChrAnmObj*)> check;
    } cases[] = {
        {"0x6410 kind 1: the unit's display and record", kAppearance, 1005, 10003, kAtSource, 36, nullptr,
         [&](ChrAnmObj* a) {
             EXPECT_EQ(a->mClassId, 1010);
             EXPECT_EQ(a->mRecord, record.get());
             EXPECT_EQ(a->mFacing, 90);
             EXPECT_EQ(a->mDisplayBytes[0], 4);
         }},
        {"0x6410 kind 0 as kind 1", kAppearance, 1005, 3, kAtSource, 36, nullptr,
         [&](ChrAnmObj* a) {
             EXPECT_EQ(a->mClassId, 1010);
             EXPECT_EQ(a->mRecord, record.get());
         }},
        {"0x6410 kind 1 from a map object: its pose base plus ten poses", kAppearance, 1005, 10005, kAtSource, 24,
         nullptr, [](ChrAnmObj* a) { EXPECT_EQ(a->mPose, 120); }},
        {"0x6410 kind 1 from nothing (id 201)", kAppearance, 1005, 10201, kNotPlaced, 0, nullptr,
         [](ChrAnmObj* a) { EXPECT_EQ(a->mClassId, 0); }},
        {"0x6410 kind 2: the icon by the first and third rank bytes", kAppearance, 1005, 20003, kAtSource, 36, nullptr,
         [](ChrAnmObj* a) {
             EXPECT_EQ(a->mModelNumber, 555);
             EXPECT_EQ(a->mPose, 3);
             EXPECT_EQ(a->mDisplayType, 1);
             EXPECT_EQ(a->mRecord, nullptr);
         }},
        {"0x6410 kind 2 with the table flag: the stored variant", kAppearance, 1005, 20006, kAtSource, 48, nullptr,
         [](ChrAnmObj* a) {
             EXPECT_EQ(a->mModelNumber, 556);
             EXPECT_EQ(a->mPose, 6);
         }},
        {"0x6410 kind 2 without an item", kAppearance, 1005, 20007, kNotPlaced, 0, nullptr,
         [](ChrAnmObj* a) { EXPECT_EQ(a->mModelNumber, 0); }},
        {"0x6410 kind 4: an item's display", kAppearance, 1005, 40071, kNoSource, 0, nullptr,
         [](ChrAnmObj* a) {
             EXPECT_EQ(a->mClassId, 71);
             EXPECT_EQ(a->mModelNumber, 555);
             EXPECT_EQ(a->mDisplayType, 1);
         }},
        {"0x6410 kind 5, row type 0: the bank's animation with the row's on layer 0", kAppearance, 1005, 52020,
         kNoSource, 0, nullptr,
         [](ChrAnmObj* a) {
             EXPECT_EQ(a->mModelNumber, gResolveAnmBank(2020));
             EXPECT_EQ(a->mAnimNumberInUse, 2020);
         }},
        {"0x6410 kind 5, row type 1: the row's animation in its colour", kAppearance, 1005, 51010, kNoSource, 0,
         nullptr,
         [](ChrAnmObj* a) {
             EXPECT_EQ(a->mModelNumber, 1010);
             EXPECT_EQ(a->mPose, 2);
         }},
        {"0x6410 kind 6: the record's animation number, asked of bank 2", kAppearance, 1005, 60003, kNoSource, 0,
         [] {
             gInitAnimeTables();
             gEnableAnimeTables(1);
             stcAnimeTableBank* bank = gGetAnimeTableBank(2);
             ASSERT_NE(bank, nullptr);
             // The animation is put into the bank as loaded beforehand, so the request finds it
             // there and raises the reference count of the slot from 0 to 1. 11010 is 10000 plus
             // class 1010.
             bank->mSlots[0].mAnimeId = 11010;
             bank->mSlots[0].mState = kAnimeSlotLoaded;
         },
         [](ChrAnmObj* a) {
             EXPECT_EQ(a->mModelNumber, 11010);
             EXPECT_EQ(a->mDisplayType, 0);
             EXPECT_EQ(gGetAnimeTableBank(2)->mSlots[0].mRefCount, 1) << "asked for in bank 2";
             gEnableAnimeTables(0);
         }},
        {"0x6410 kind 6 of an actor without a record: class + pose + 10000", kAppearance, 1005, 61001, kNoSource, 0,
         nullptr, [](ChrAnmObj* a) { EXPECT_EQ(a->mModelNumber, 11012); }},
        {"0x6410 kind 6 without an actor: the class row's animation", kAppearance, 1005, 65100, kNoSource, 0, nullptr,
         [](ChrAnmObj* a) { EXPECT_EQ(a->mModelNumber, 640); }},
        {"0x6414 kind 1 from a 2D unit: class, colour, the row's layer and the unit's state", kAppearanceHigh, 1070,
         10003, kNotPlaced, 0, nullptr,
         [&](ChrAnmObj* a) {
             EXPECT_EQ(a->mClassId, 1010);
             EXPECT_EQ(a->mAnimNumberInUse, 1010);
             EXPECT_EQ(a->mRecord, record.get());
             EXPECT_EQ(a->mUnitIndex, 3);
             EXPECT_EQ(a->mFacing, 90);
             EXPECT_EQ(a->mDisplayBytes[1], -2);
         }},
        {"0x6414 kind 1 from a model: the class model in the unit's pose", kAppearanceHigh, 1070, 10004, kNotPlaced,
         0, nullptr,
         [](ChrAnmObj* a) {
             EXPECT_EQ(a->mDisplayType, 2);
             EXPECT_EQ(a->mPose, 3);
         }},
        {"0x6414 kind 1 from a model of display kind 48", kAppearanceHigh, 1070, 10004, kNotPlaced, 0,
         [&] {
             model->mRecord = objectRecord.get();
             model->mObjectKind = 1;
             model->mAiParam1 = 100;
         },
         [](ChrAnmObj* a) { EXPECT_EQ(a->mPose, 130); }},
        {"0x6414 kind 1 from a model of display kind 48 under flags 3435 and 3436", kAppearanceHigh, 1070, 10004,
         kNotPlaced, 0,
         [&] {
             model->mRecord = objectRecord.get();
             model->mObjectKind = 1;
             model->mAiParam1 = 100;
             gSetGameFlag(3435);
             gSetGameFlag(3436);
         },
         [](ChrAnmObj* a) { EXPECT_EQ(a->mPose, 530); }},
        {"0x6414 kind 2 ignores the table flag", kAppearanceHigh, 1070, 20006, kNotPlaced, 0, nullptr,
         [](ChrAnmObj* a) {
             EXPECT_EQ(a->mModelNumber, 556);
             EXPECT_EQ(a->mPose, 3);
             EXPECT_EQ(a->mDisplayType, 1);
         }},
        {"0x6414 kind 4", kAppearanceHigh, 1070, 40071, kNotPlaced, 0, nullptr,
         [](ChrAnmObj* a) { EXPECT_EQ(a->mClassId, 71); }},
        {"0x6414 kind 5, row type 0 as type 1", kAppearanceHigh, 1070, 52020, kNotPlaced, 0, nullptr,
         [](ChrAnmObj* a) {
             EXPECT_EQ(a->mModelNumber, 2020);
             EXPECT_EQ(a->mPose, 4);
         }},
        {"0x6414 kind 6: 10000 + the unit's class", kAppearanceHigh, 1070, 60003, kNotPlaced, 0, nullptr,
         [](ChrAnmObj* a) { EXPECT_EQ(a->mModelNumber, 11010); }},
        {"0x6414 kind 0 does nothing", kAppearanceHigh, 1070, 3, kNotPlaced, 0, nullptr,
         [](ChrAnmObj* a) { EXPECT_EQ(a->mClassId, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases for one actor range share an actor, so class, model, pose and place go back to
        // values that a command doing nothing would leave standing.
        ChrAnmObj* a = Actor(c.actor);
        a->mReset();
        a->mRecord = nullptr;
        a->mClassId = 0;
        a->mModelNumber = 0;
        a->mPose = 0;
        a->mSetPosition(5, 0, 7);
        ScriptAssembler s;
        s.Op(c.opcode, {Imm(c.actor), Imm(c.code)});
        Run(s, nullptr, c.prepare);
        c.check(a);
        const float x = c.place == kAtSource ? c.sourceX : c.place == kNoSource ? 0.0f : 5.0f;
        EXPECT_FLOAT_EQ(a->mPos[0], x);
        a->mReset();
        a->mRecord = nullptr;
        // Some cases turn unit 4 into a map object with a record. That is undone after every case,
        // because the plain model cases need it without either.
        model->mRecord = nullptr;
        model->mObjectKind = 0;
    }
    // The units outlive the records declared in this test, so none may keep a pointer to one.
    for (int32_t i : {3, 4, 5, 6, 7}) Unit(i)->mRecord = nullptr;
    Unit(5)->mObjectKind = 0;
}

// Kind 5 of 0x6410 for classes 4101-4106 shows part 1-6 of the current
// pirate ship: the player's crew takes its designed ship (crew A), another
// crew the ship.dat row its pirate.dat row names; the model number is the
// part's value less the kind's row base. 0x6414 keeps the class model.
TEST_F(ActionCommands, ShipPartClassesShowTheCurrentShipsParts) {
    chranmtest::BindClasses({{4101, 900, 2, 0, 2}, {4103, 901, 2, 0, 2}, {5100, 640, 2, 3, 3}});
    fixtures::RowBytes pirate(784);
    // The pirate row has id 12 and names ship row 4. An owner of 12 is therefore followed from
    // crew to ship, which the next row answers.
    pirate.u16(64, 12).u8(502, 4);
    fixtures::RowBytes ship(480);
    // Part numbers lie two bytes apart from byte 460 on, so part 1 is at 460 and part 3 at 464.
    ship.u16(4, 4).u16(460, 180).u16(464, 230);
    std::vector<uint8_t> pirates = fixtures::MakePlainMember({pirate});
    std::vector<uint8_t> ships = fixtures::MakePlainMember({ship});
    ASSERT_TRUE(gBindDataBase(&g_PirateDat, pirates.data(), pirates.size(), "pirate.dat"));
    ASSERT_TRUE(gBindDataBase(&g_ShipDat, ships.data(), ships.size(), "ship.dat"));
    // Code 54101 is kind 5 with class 4101, which is part 1, and 54103 is part 3. The model is
    // written as part value less row base: 150 - 70 = 80 for the own crew, 180 - 70 = 110 for crew
    // 12. Owner 200 stands for the player's crew.
    const struct {
        const char* name;
        int32_t opcode, actor, code;
        uint16_t owner;
        int32_t model;
    } cases[] = {
        {"own crew, part 1", kAppearance, 1005, 54101, 200, 150 - 70},
        {"own crew, part 3", kAppearance, 1005, 54103, 200, 300 - 195},
        {"another crew through its ship row, part 1", kAppearance, 1005, 54101, 12, 180 - 70},
        {"another crew through its ship row, part 3", kAppearance, 1005, 54103, 12, 230 - 195},
        {"an ordinary 3D class", kAppearance, 1005, 55100, 200, 640},
        {"the second form takes the class model", kAppearanceHigh, 1070, 54101, 200, 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_BattlePirateCrew.mKind = c.owner;
        // Crew A keeps its parts from index 0, so part 1 is at 0 and part 3 at 2. They are set for
        // all owners, which lets the cases of crew 12 show that they are not used there.
        g_FloorPirateCrewA.mPartIds[0] = 150;
        g_FloorPirateCrewA.mPartIds[2] = 300;
        ChrAnmObj* a = Actor(c.actor);
        a->mReset();
        ScriptAssembler s;
        s.Op(c.opcode, {Imm(c.actor), Imm(c.code)});
        Run(s);
        EXPECT_EQ(a->mDisplayType, 2);
        EXPECT_EQ(a->mModelNumber, c.model);
        a->mReset();
    }
    g_BattlePirateCrew.mKind = 0;
    g_FloorPirateCrewA.mPartIds[0] = g_FloorPirateCrewA.mPartIds[2] = 0;
    // The tables are emptied before the byte vectors they were bound to go out of scope.
    g_PirateDat.mClear();
    g_ShipDat.mClear();
}

// ---- colour, visibility, size

TEST_F(ActionCommands, PercentColoursThroughTheDisplayFilter) {
    // 128 is the neutral colour value: 50 percent gives 64, and 250 percent would give 320 and is
    // held to 255. The lower end is 0.
    const struct {
        const char* name;
        int16_t percent;
        bool model;
        bool carried;
        bool flag3599;
        int32_t expected;  // -1: left alone
    } cases[] = {
        {"100 % is neutral", 100, false, false, false, 128},
        {"250 % is held to 255", 250, false, false, false, 255},
        {"a negative percent is 0", -10, false, false, false, 0},
        {"a 3D unit outside the action is passed over", 50, true, false, false, -1},
        {"a carried unit under flag 3599 is passed over", 50, false, true, true, -1},
        {"a carried unit without the flag passes", 50, false, true, false, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clsCharacter* u = Unit(9);
        // The same unit changes between a model and a 2D animation from case to case, so it starts
        // each time from a reset.
        u->mReset();
        Stand(u, 0, 0, 0);
        if (c.model) Give3D(u);
        else Give2D(u);
        // The colour starts at 1, a value no accepted case gives, so an object passed over can be
        // told from one that was coloured.
        u->mSetColour(1, 1, 1, 1, 0);
        u->mCarriedBy = c.carried ? 3 : -1;
        ScriptAssembler s;
        s.Op(kColour, {Imm(9), Imm(c.percent), Imm(c.percent), Imm(c.percent), Imm(c.percent), Imm(0)});
        Run(s, nullptr, [&] {
            if (c.flag3599) gSetGameFlag(3599);
        });
        const int32_t expected = c.expected >= 0 ? c.expected : 1;
        if (c.model) {
            // A model keeps its colour as a factor with 1.0 for neutral, so it is multiplied by
            // 128 to compare with the byte scale of the 2D animations.
            EXPECT_FLOAT_EQ(u->mModelSlot->mColour.mCurrent[0] * 128.0f, static_cast<float>(expected));
        } else {
            EXPECT_EQ(u->mAnim->mGetColour() >> 24 & 255, static_cast<uint32_t>(expected));
        }
    }
}

// 0x6484 colours the battle units outside the action only, and only the
// active ones.
TEST_F(ActionCommands, TheOutsidersColourLeavesTheActionsUnits) {
    // The three units stand for the three outcomes: 3 belongs to the action, 4 is active and
    // outside it, and 5 is outside too but inactive. Only unit 4 may go from 1 to 64.
    for (int32_t i : {3, 4, 5}) {
        Unit(i)->mReset();
        Stand(Unit(i), 0, 0, 0);
        Give2D(Unit(i));
        Unit(i)->mSetColour(1, 1, 1, 1, 0);
    }
    // This has to follow Stand, which makes the unit active.
    Unit(5)->mActive = 0;
    ScriptAssembler s;
    s.Op(0x6484, {Imm(50), Imm(50), Imm(50), Imm(50), Imm(0)});
    Run(s, Action({3}, {}));
    EXPECT_EQ(Unit(3)->mAnim->mGetColour() >> 24 & 255, 1u) << "an actor of the action";
    EXPECT_EQ(Unit(4)->mAnim->mGetColour() >> 24 & 255, 64u);
    EXPECT_EQ(Unit(5)->mAnim->mGetColour() >> 24 & 255, 1u) << "inactive";
}

// The variants: 0x6430 sets the pose and the first variant of the whole
// figure or of one part, 0x6438 the second beside the pose, 0x643a the
// record's colour variant into part 1; a 3D figure takes 0x6430 as its pose.
TEST_F(ActionCommands, VariantsOfTheFigureAndItsParts) {
    ChrAnmObj* a = Actor(1000);
    a->mReset();
    Stand(a, 0, 0, 0);
    clsAnimPlayManager* anim = Give2D(a);
    ASSERT_NE(anim, nullptr);
    stcCharaRecord record;
    record.mClear();
    // Class 5001 is chosen for the rule checked further down, by which records of classes 5000 to
    // 5002 also take the second variant as their pose.
    record.classId = 5001;
    a->mRecord = &record;
    ScriptAssembler s;
    // The middle operand names the part, and 0 stands for the whole figure.
    s.Op(0x6430, {Imm(1000), Imm(0), Imm(4)});
    Run(s);
    EXPECT_EQ(a->mPose, 4);
    EXPECT_EQ(anim->variant1, 4);
    EXPECT_EQ(anim->variant2, 255) << "the second is left";
    ScriptAssembler second;
    second.Op(0x6438, {Imm(1000), Imm(0), Imm(9)});
    Run(second);
    EXPECT_EQ(anim->variant1, 4);
    EXPECT_EQ(anim->variant2, 9);
    EXPECT_EQ(a->mPose, 9) << "a record of class 5000-5002 takes the second as its pose";
    ScriptAssembler colour;
    colour.Op(0x643a, {Imm(1000), Imm(6)});
    Run(colour);
    EXPECT_EQ(record.variant, 6);
    // 0x643a changes the record and one part only, so the figure's first variant stays at the 4
    // set by the first script.
    EXPECT_EQ(anim->variant1, 4) << "part 1 takes it, not the figure";
    // The record is taken off the actor but still watched: its variant must stay 6 although the
    // script asks for 2.
    a->mRecord = nullptr;
    ScriptAssembler none;
    none.Op(0x643a, {Imm(1000), Imm(2)});
    Run(none);
    EXPECT_EQ(record.variant, 6) << "without a record nothing changes";

    ChrAnmObj* m = Actor(1001);
    m->mReset();
    Stand(m, 0, 0, 0);
    Give3D(m);
    ScriptAssembler model;
    model.Op(0x6430, {Imm(1001), Imm(0), Imm(3)});
    Run(model);
    // A model has no variants to set, so the value goes into the pose.
    EXPECT_EQ(m->mPose, 3);
}

// 0x643a also gives the record the icon id of its class row's anime id,
// looked up as a class: class 2040 shows anime 1010, so the icon is class
// 1010's (its row word 1234, rounded down to 1230), not class 2040's.
TEST_F(ActionCommands, TheColourVariantTakesTheIconOfTheClassRowsAnime) {
    chranmtest::BindClasses({{1010, 1010, 1, 2, 0}, {2040, 1010, 1, 0, 0}});
    for (const auto& [row, icon] : {std::pair{0, 1234}, std::pair{1, 5678}}) {
        // Rows lie in the order they were bound, row 0 for class 1010 and row 1 for class 2040.
        uint8_t* bytes = g_CharacterDat.mRows[row].mBytes;
        // The word is stored low byte first: 1234 is 4 x 256 + 210, so byte 416 gets 210 and byte
        // 417 gets 4.
        bytes[416] = static_cast<uint8_t>(icon & 255);
        bytes[417] = static_cast<uint8_t>(icon >> 8);
    }
    gInstallInterfaceHooks();
    const struct {
        const char* name;
        uint16_t classId;
        int16_t icon;
    } cases[] = {{"class 2040 through anime 1010", 2040, 1230}, {"a class without a row", 3333, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChrAnmObj* a = Actor(1000);
        a->mReset();
        Stand(a, 0, 0, 0);
        Give2D(a);
        auto record = game_test::NewRecord();
        record->classId = c.classId;
        // 77 is a marker. For a class without a row the icon is still written, as -1, and not left
        // at 77.
        record->modelId = 77;
        a->mRecord = record.get();
        ScriptAssembler s;
        s.Op(0x643a, {Imm(1000), Imm(6)});
        Run(s);
        EXPECT_EQ(record->variant, 6);
        EXPECT_EQ(record->modelId, c.icon);
        a->mRecord = nullptr;
    }
    // The hooks were put in for this test and are taken out again so that later tests run without
    // them.
    gRemoveInterfaceHooks();
}

TEST_F(ActionCommands, AlphaKeepsTheColour) {
    clsCharacter* u = Unit(9);
    Stand(u, 0, 0, 0);
    Give2D(u);
    u->mSetColour(10, 20, 30, 40, 0);
    ScriptAssembler s;
    s.Op(kAlpha, {Imm(9), Imm(50), Imm(0)});
    Run(s);
    // The packed colour holds the first component in the top byte and alpha in the lowest. Alpha
    // goes from 40 to 64, which is 50 percent of 128, and the other three bytes keep their values.
    const uint32_t packed = u->mAnim->mGetColour();
    EXPECT_EQ(packed >> 24 & 255, 10u);
    EXPECT_EQ(packed >> 16 & 255, 20u);
    EXPECT_EQ(packed >> 8 & 255, 30u);
    EXPECT_EQ(packed & 255, 64u);
}

TEST_F(ActionCommands, ShowingAndHiding) {
    ChrAnmObj* a = Actor(1005);
    Stand(a, 0, 0, 0);
    Give2D(a);
    ScriptAssembler s;
    s.Op(kShow, {Imm(1005), Imm(0)});
    Run(s);
    EXPECT_EQ(a->mVisible, 0);
    ScriptAssembler t;
    t.Op(kShow, {Imm(1005), Imm(1)});
    Run(t);
    EXPECT_EQ(a->mVisible, 1);
    ChrAnmObj* b = Actor(1006);
    Give2D(b);
    // This actor has an animation but was never made to stand, so it is inactive; it starts
    // visible, and the hide command must leave it so.
    b->mVisible = 1;
    ScriptAssembler u;
    u.Op(kShow, {Imm(1006), Imm(0)});
    Run(u);
    EXPECT_EQ(b->mVisible, 1) << "an inactive object is passed over";
}

TEST_F(ActionCommands, TheSizeFlagStopsAtTheFirstObjectWithoutA2DAnimation) {
    // Selector 25000: actors 1000, 1001 (no animation), 1002 in order.
    Give2D(Actor(1000));
    // Actor 1001 between these two has no animation. The command goes through the selection in
    // order and stops there, so 1002 is not reached although it could take the flag.
    Give2D(Actor(1002));
    Actor(1002)->mSizeFlag = 0;
    // With the switch on, the command also multiplies the scale of each object it reaches, here
    // from 1 to 2 across and 3 up.
    script.mDecoder.mScaleCharacters = 1;
    script.mDecoder.mScaleX = 2.0f;
    script.mDecoder.mScaleY = 3.0f;
    ScriptAssembler s;
    s.Op(kSizeFlag, {Imm(25000), Imm(1)});
    Run(s);
    EXPECT_EQ(Actor(1000)->mSizeFlag, 1);
    EXPECT_EQ(Actor(1000)->mAnim->sizeFlag, 1);
    EXPECT_FLOAT_EQ(Actor(1000)->mScaleFade.mCurrent[0], 2.0f) << "its scale times the factors";
    EXPECT_FLOAT_EQ(Actor(1000)->mScaleFade.mCurrent[1], 3.0f);
    EXPECT_EQ(Actor(1002)->mSizeFlag, 0);
}

TEST_F(ActionCommands, AnimationModes) {
    ChrAnmObj* a = Actor(1000);
    clsAnimPlayManager* m = Give2D(a);
    // A mode within the range is taken as it is; -1 and 12 lie outside it, one on each side, and
    // both become 6.
    const struct {
        int8_t mode;
        int32_t expected;
    } cases[] = {{3, 3}, {-1, 6}, {12, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ScriptAssembler s;
        s.Op(kAnimMode, {Imm(1000), Imm(c.mode)});
        Run(s);
        EXPECT_EQ(m->drawClass, c.expected) << "the play mode";
    }
}

TEST_F(ActionCommands, LevelCodesGoIntoTheRegisterNamed) {
    ScriptAssembler s;
    // Register 3 = the adjusted code; register operand 0 names none.
    s.Op(kLevelCode, {Imm(875), Imm(3)}).Op(kLevelCode, {Imm(875), Imm(0)}).Op(0x0a00, {Imm(5)});
    // The last command keeps the script from ending in this run, so Run returns its work and the
    // registers can still be read. A script that runs to its end gives a null pointer instead.
    clsScriptWork* work = Run(s);
    ASSERT_NE(work, nullptr);
    // Register operands count from 1, so operand 3 is index 2 in the array.
    EXPECT_FLOAT_EQ(work->Registers[2], 875.0f);
    EXPECT_FLOAT_EQ(work->Registers[15], 0.0f);
}

// ---- waits

TEST_F(ActionCommands, WaitingForAnActorsAnimationsGoesOnTheFrameTheyLoad) {
    ChrAnmObj* a = Actor(1007);
    // A ticket other than -1 means that an animation is still being loaded. The wait looks at the
    // body's ticket and at those of the weapons, so each is held open in turn, and the script must
    // go on in the very frame the ticket is dropped.
    a->mBodyTicket = 4;
    ScriptAssembler s;
    s.Op(kWaitAnim, {Imm(1007)});
    ExpectWaitEndsOnFrame(s, 3, [&] { a->mBodyTicket = -1; });
    a->mWeaponTickets[1] = 2;
    ScriptAssembler t;
    t.Op(kWaitAnim, {Imm(1007)});
    ExpectWaitEndsOnFrame(t, 2, [&] { a->mWeaponTickets[1] = -1; });
}

TEST_F(ActionCommands, WaitingForAnItemAnimationGoesOnTheFrameItLoads) {
    gInitAnimeTables();
    chranmtest::BindItems({{55, 777, 0}});
    stcAnimeTableBank* bank = gGetAnimeTableBank(1);
    ASSERT_NE(bank, nullptr);
    // The slot is filled by hand with the animation that the row of item 55 names, in the loading
    // state. The lambda then plays the loader and sets it to loaded on frame 4.
    bank->mSlots[0].mAnimeId = 777;
    bank->mSlots[0].mState = kAnimeSlotLoading;
    ScriptAssembler s;
    s.Op(kWaitItemAnim, {Imm(55)});
    ExpectWaitEndsOnFrame(s, 4, [&] { bank->mSlots[0].mState = kAnimeSlotLoaded; });
    bank->mSlots[0].mState = kAnimeSlotFree;
    // An item without a row, and item 0, go on at once.
    for (int32_t item : {56, 0}) {
        // Both passes use mark 0, so a mark left by the first would hide a second script that
        // hangs.
        gClearGameFlag(3900);
        ScriptAssembler t;
        t.Op(kWaitItemAnim, {Imm(item)});
        Mark(t, 0);
        // A null result means that the script ended within this one run and did not wait a frame.
        EXPECT_EQ(Run(t), nullptr);
        EXPECT_TRUE(Marked(0));
    }
}

// 0x64c8 asks bank 1 for the animation of the item's row; item 0 and an
// item without a row ask for nothing.
TEST_F(ActionCommands, AnItemsAnimationIsAskedForInBankOne) {
    chranmtest::BindItems({{55, 777, 0}});
    const struct {
        uint16_t item;
        bool asked;
    } cases[] = {{55, true}, {0, false}, {56, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // New tables for each case start with free slots, so a request made by the case before
        // cannot be counted. They must also be enabled here because this command places a request
        // and does not merely look at a slot.
        gInitAnimeTables();
        gEnableAnimeTables(1);
        stcAnimeTableBank* bank = gGetAnimeTableBank(1);
        ASSERT_NE(bank, nullptr);
        ScriptAssembler s;
        s.Op(kRequestItemAnim, {Imm(c.item)});
        Run(s);
        EXPECT_EQ(bank->mFindSlot(777) >= 0, c.asked);
        int32_t used = 0;
        // Counting every slot in use also catches a request for some other animation, which the
        // search for 777 would miss.
        for (int32_t i = 0; i < bank->mCount; ++i) used += bank->mSlots[i].mState != kAnimeSlotFree ? 1 : 0;
        EXPECT_EQ(used, c.asked ? 1 : 0);
    }
}

// The class item is the class row's word at byte 440 (+10 for a merged
// character). 0x64c9 asks for its animation only for a kind-1 class; 0x64cd
// waits for it to load whatever the class; without an actor, a record or an
// item row both go on at once.
TEST_F(ActionCommands, ClassItemAnimationCommandsTakeTheClassRowsItem) {
    gInitAnimeTables();
    chranmtest::BindItems({{55, 777, 0}, {65, 778, 0}});
    // Row 0 (class 1010) names item 55; row 1 (class 5100) too, but is not of kind 1.
    for (int32_t row : {0, 1}) {
        uint8_t* bytes = g_CharacterDat.mRows[row].mBytes;
        // Bytes 440 and 441 hold the item number, low byte first, and byte 664 the kind of the
        // class. Both classes name the same item, so only the kind decides whether 0x64c9 asks for
        // it.
        bytes[440] = 55;
        bytes[441] = 0;
        bytes[664] = row == 0 ? 1 : 2;
    }
    // The tables are made anew for each case: the bank is asked for after.
    stcAnimeTableBank* bank = nullptr;
    stcCharaRecord record;
    record.mClear();
    Actor(1003)->mRecord = &record;
    // Runs one command on one actor and demands that the script end in the same run. The mark is
    // cleared at the end so that the helper can be called again.
    const auto runOne = [&](int32_t op, int32_t actor) {
        ScriptAssembler s;
        s.Op(op, {Imm(actor)});
        Mark(s, 0);
        EXPECT_EQ(Run(s), nullptr) << op << " " << actor;
        EXPECT_TRUE(Marked(0)) << op << " " << actor;
        gClearGameFlag(3900);
    };

    const struct {
        const char* name;
        uint16_t classId;
        int8_t members;
        int32_t requested;  // anime id asked for by 0x64c9, -1 none
    } cases[] = {
        {"a kind-1 class asks for its item's animation", 1010, 0, 777},
        {"a merged character's item is ten further", 1010, 1, 778},
        {"a class of another kind asks for nothing", 5100, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gInitAnimeTables();
        gEnableAnimeTables(1);
        bank = gGetAnimeTableBank(1);
        ASSERT_NE(bank, nullptr);
        record.classId = c.classId;
        record.mUpdateClassRowIndex();
        // With a member merged in, the item is 55 + 10 = 65, whose row names animation 778 in
        // place of 777.
        record.merge.memberCount = c.members;
        runOne(kRequestClassItemAnim, 1003);
        EXPECT_EQ(bank->mFindSlot(777) >= 0, c.requested == 777);
        EXPECT_EQ(bank->mFindSlot(778) >= 0, c.requested == 778);
    }

    // 0x64cd waits until the class item's animation has loaded.
    record.classId = 5100;
    record.mUpdateClassRowIndex();
    record.merge.memberCount = 0;
    gInitAnimeTables();
    bank = gGetAnimeTableBank(1);
    ASSERT_NE(bank, nullptr);
    bank->mSlots[0].mAnimeId = 777;
    bank->mSlots[0].mState = kAnimeSlotLoading;
    ScriptAssembler wait;
    wait.Op(kWaitClassItemAnim, {Imm(1003)});
    ExpectWaitEndsOnFrame(wait, 3, [&] { bank->mSlots[0].mState = kAnimeSlotLoaded; });

    // No actor, no record: both go on at once.
    gInitAnimeTables();
    gEnableAnimeTables(1);
    bank = gGetAnimeTableBank(1);
    ASSERT_NE(bank, nullptr);
    // 1004 is an actor without a record and -5 is no actor. The waiting command is tried as well,
    // since it must not hang on either.
    for (int32_t actor : {1004, -5})
        for (int32_t op : {kRequestClassItemAnim, kWaitClassItemAnim}) runOne(op, actor);
    EXPECT_LT(bank->mFindSlot(777), 0) << "nothing requested";
    EXPECT_LT(bank->mFindSlot(778), 0) << "nothing requested";
    gEnableAnimeTables(0);
    // The record is a local of this test, so the actor must not keep its address.
    Actor(1003)->mRecord = nullptr;
}

TEST_F(ActionCommands, WaitingForAModelOfAClassWithoutOneGoesOnAtOnce) {
    // Class 1010 is a 2D class and has no model to load, so there is nothing to wait for.
    ScriptAssembler s;
    s.Op(kWaitModel, {Imm(1010)});
    Mark(s, 0);
    Run(s);
    EXPECT_TRUE(Marked(0));
}

// ---- enemies

class EnemyGeneration : public ActionCommands {
protected:
    // The unit's record and the ranges gRand was asked, for a seed.
    struct Built {
        // The record is kept by value because the unit's own is released between the runs that are
        // compared.
        stcCharaRecord record;
        std::vector<int32_t> asked;
        int32_t spawned;
    };
    // Generates an enemy by a script command and returns its record with the ranges asked of the
    // random generator. The optional flag is set only once the script is loaded. The spawned field
    // is not filled in here and stays 0.
    Built ByScript(int32_t opcode, int32_t unit, int32_t code, int32_t level, int32_t kind, int32_t flag = 0) {
        Built b{};
        // Both helpers use the same seed, so the same calls in the same order give the same enemy,
        // and any draw added or left out shows up as a difference.
        game_test::SeededRand seed(1234);
        game_test::ScopedRandScript log;
        ScriptAssembler s;
        s.Op(opcode, {Imm(unit), Imm(code), Imm(level), Imm(kind)});
        Run(s, nullptr, [&] {
            if (flag != 0) gSetGameFlag(flag);
        });
        if (Unit(unit)->mRecord != nullptr) b.record = *Unit(unit)->mRecord;
        b.asked = log.Asked();
        return b;
    }
    // The yardstick for ByScript: it calls the spawn function itself with the unit's place and
    // facing, under the same seed and the same log. The function's result is kept so that a test
    // can insist on 0, which is success.
    Built Directly(int32_t unit, int32_t classId, int32_t level, int32_t kind, bool second) {
        Built b{};
        game_test::SeededRand seed(1234);
        game_test::ScopedRandScript log;
        clsCharacter* u = Unit(unit);
        b.spawned = gSpawnEnemyIntoUnit(u, classId, kind, level, u->mPos[0], u->mPos[1], u->mPos[2], u->mFacing, 0,
                                        second);
        if (u->mRecord != nullptr) b.record = *u->mRecord;
        b.asked = log.Asked();
        return b;
    }
    // Releases the unit and clears its record pointer, so that the next generation starts from an
    // empty unit.
    void Clear(int32_t unit) {
        Unit(unit)->mRelease();
        Unit(unit)->mRecord = nullptr;
    }
};

TEST_F(EnemyGeneration, TheEnemyIsBuiltIntoTheUnitWithTheSameDraws) {
    const struct {
        const char* name;
        int32_t opcode;
        uint16_t code;
        uint16_t level;
        int32_t classId;
        int32_t expectedLevel;
        bool second;
    } cases[] = {
        {"class code", kGenerate, 1010, 7, 1010, 7, false},
        {"a code of 10000 and more names class code - 10000", kGenerate, 11010, 9, 1010, 9, false},
        {"the second form", kGenerate2, 1010, 5, 1010, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The unit is placed again before each of the two runs, because clearing it in between
        // releases it and the spawn takes its place from the unit.
        Stand(Unit(20), 36, 0, 36);
        const Built expected = Directly(20, c.classId, c.expectedLevel, 1, c.second);
        ASSERT_EQ(expected.spawned, 0);
        Clear(20);
        Stand(Unit(20), 36, 0, 36);
        const Built built = ByScript(c.opcode, 20, c.code, c.level, 1);
        // Code 11010 must give class 1010 here, the same as the plain code 1010.
        EXPECT_EQ(built.record.classId, c.classId);
        EXPECT_EQ(built.record.level, c.expectedLevel);
        EXPECT_EQ(built.asked, expected.asked) << "the same draws in the same order";
        EXPECT_EQ(built.record.hp, expected.record.hp);
        EXPECT_EQ(Unit(20)->mUnitIndex, 20);
        Clear(20);
    }
}

TEST_F(EnemyGeneration, ClassThreeSeventyTakesItsLevelFromTheStory) {
    chranmtest::BindClasses({{1010, 1010, 1, 2, 0}, {370, 370, 1, 0, 0}});
    // Every case passes level 2, and none may end with it: for this class the first matching story
    // flag decides, and with no flag set the level is 350.
    const struct {
        int32_t flag;
        int32_t level;
    } cases[] = {{1470, 150}, {1467, 250}, {1464, 300}, {0, 350}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Stand(Unit(21), 36, 0, 36);
        const Built built = ByScript(kGenerate, 21, 370, 2, 1, c.flag);
        EXPECT_EQ(built.record.level, c.level);
        Clear(21);
    }
}

// 0x64a8 gives a generated unit new gear with the same draws as equipping a
// generated enemy, rolling its resistances and recalculating it, then fills
// HP and SP.
TEST_F(EnemyGeneration, NewGearDrawsAsAGeneratedEnemyAndFillsHpAndSp) {
    Stand(Unit(20), 36, 0, 36);
    ByScript(kGenerate, 20, 1010, 7, 1);
    ASSERT_NE(Unit(20)->mRecord, nullptr);
    // A copy from before the new gear is the common starting point of the direct calls and the
    // command.
    const stcCharaRecord before = *Unit(20)->mRecord;
    std::vector<int32_t> expected;
    {
        game_test::SeededRand seed(99);
        game_test::ScopedRandScript log;
        stcCharaRecord copy = before;
        // The three calls are made in the order the command is expected to follow. Since the log
        // keeps the ranges in sequence, swapping two of them that draw would make the comparison
        // fail.
        gEquipGeneratedEnemy(&copy, 0);
        gRollElementResists(&copy);
        gRecalcCharacter(&copy, 0, 0);
        expected = log.Asked();
    }
    // Both are pulled down to 1 so that the fill at the end of the command can be seen.
    Unit(20)->mRecord->hp = Unit(20)->mRecord->sp = 1;
    std::vector<int32_t> asked;
    {
        // The generator is seeded afresh with the value used for the direct calls; otherwise the
        // second set of draws would start from another point.
        game_test::SeededRand seed(99);
        game_test::ScopedRandScript log;
        ScriptAssembler s;
        s.Op(0x64a8, {Imm(20)});
        Run(s);
        asked = log.Asked();
    }
    EXPECT_EQ(asked, expected);
    const stcCharaRecord& after = *Unit(20)->mRecord;
    EXPECT_EQ(after.hp, after.stat[0]);
    EXPECT_EQ(after.sp, after.stat[1]);
    Clear(20);
}

// A unit shown as class 3540 gets item 911 in its first slot for new gear,
// unless its record's class is of kind 1; it is not equipped as a
// generated enemy either way.
TEST_F(EnemyGeneration, NewGearOfClass3540IsItem911UnlessOfKindOne) {
    game_test::BoundTable items(&g_ItemDat, fixtures::MakePlainMember({fixtures::ItemRow(911, 1, 1)}));
    const struct {
        const char* name;
        uint8_t kind;
        uint16_t item;
    } cases[] = {{"a class of kind 2", 2, 911}, {"a class of kind 1", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The kind is changed in the row of class 1010, the class of the record, while the unit is
        // shown as 3540. The rule reads both: the shown class selects item 911, and the record's
        // class can prevent it.
        g_CharacterDat.mRows[0].mBytes[664] = c.kind;  // class 1010's kind
        auto record = game_test::NewRecord();
        record->classId = 1010;
        record->mUpdateClassRowIndex();
        clsCharacter* u = Unit(20);
        Stand(u, 36, 0, 36);
        u->mClassId = 3540;
        u->mRecord = record.get();
        ScriptAssembler s;
        s.Op(0x64a8, {Imm(20)});
        Run(s);
        EXPECT_EQ(record->equip[0].itemId, c.item);
        // Empty further slots show that the ordinary equipping of a generated enemy did not run.
        for (int32_t slot = 1; slot < 4; ++slot) EXPECT_EQ(record->equip[slot].itemId, 0) << slot;
        EXPECT_EQ(record->hp, record->stat[0]);
        u->mRecord = nullptr;
    }
    // The row is shared by all cases, so its kind goes back to 0 once they are done.
    g_CharacterDat.mRows[0].mBytes[664] = 0;
}

TEST_F(EnemyGeneration, AUnitIndexAbove161DoesNothing) {
    // 161 is the last unit index the command accepts. 162 must generate nothing anywhere, and the
    // script must still go on.
    ScriptAssembler s;
    s.Op(kGenerate, {Imm(162), Imm(1010), Imm(3), Imm(1)});
    Mark(s, 0);
    Run(s);
    EXPECT_TRUE(Marked(0));
    for (const clsCharacter& u : g_BattleUnits) EXPECT_EQ(u.mRecord, nullptr);
}

// The first form's follow-ups by class: 120, 490 and 500 take the first
// roster character of their class (500 without its equipment), 3010 the
// first of class 330, each named and titled from its own class row, then
// recalculated with full HP and SP; without such a character the generated
// enemy stays. The second form copies only for class 120 and never
// recalculates. Classes 240 and 250 take motion state 4 in both forms.
TEST_F(EnemyGeneration, FollowUpsByClassCopyTheRosterCharacterOrSetTheMotionState) {
    const std::vector<uint16_t> classes = {120, 240, 250, 330, 490, 500, 1010, 3010};
    std::vector<chranmtest::ClassRowDesc> rows;
    // Rows are bound in the order of the list, which lets the loop below use the same index for a
    // class and its row.
    for (uint16_t id : classes) rows.push_back({id, id, 1, 0, 0});
    chranmtest::BindClasses(rows);
    for (size_t i = 0; i < classes.size(); ++i) {
        uint8_t* row = g_CharacterDat.mRows[i].mBytes;
        // Each row gets texts made from its own id, so the name in a record tells which class row
        // it came from.
        std::snprintf(reinterpret_cast<char*>(row + kClassRowName), kClassRowTextBytes, "name%u", classes[i]);
        std::snprintf(reinterpret_cast<char*>(row + kClassRowTitle), kClassRowTextBytes, "title%u", classes[i]);
    }
    // Roster characters of classes 120, 490, 500 and 330 (slots 3-6; slot 2
    // holds a 1010), level 77, HP and SP far from any recalculated value.
    const uint16_t rosterClasses[] = {1010, 120, 490, 500, 330};
    for (int32_t k = 0; k < 5; ++k) {
        stcCharaRecord& r = g_GameWork.roster[2 + k];
        r.mClear();
        r.classId = rosterClasses[k];
        r.mUpdateClassRowIndex();
        r.level = 77;
        // No recalculation would arrive at this number, so finding it in a copied record proves
        // that the record was not recalculated.
        r.hp = r.sp = 987654;
        r.equip[0].itemId = 71;
        r.equip[0].kind = 1;
    }
    const struct {
        const char* name;
        int32_t opcode;
        uint16_t classId;
        bool inRoster;    // false: the roster character of the class is taken out first
        bool copied;      // the record is the roster character's (level 77)
        bool recalculated;
        bool equipped;    // item 71 kept in the first slot
        bool stateFour;   // the unit's motion state set to 4
    } cases[] = {
        {"120", kGenerate, 120, true, true, true, true, false},
        {"490", kGenerate, 490, true, true, true, true, false},
        {"500 without its equipment", kGenerate, 500, true, true, true, false, false},
        {"3010 takes the character of class 330", kGenerate, 3010, true, true, true, true, false},
        {"120 with no such character keeps the enemy", kGenerate, 120, false, false, false, false, false},
        {"3010 with no character of class 330 keeps the enemy", kGenerate, 3010, false, false, false, false, false},
        {"240", kGenerate, 240, true, false, false, false, true},
        {"250", kGenerate, 250, true, false, false, false, true},
        {"another class", kGenerate, 1010, true, false, false, false, false},
        {"second form: 120 copied, not recalculated", kGenerate2, 120, true, true, false, true, false},
        {"second form: 490 not copied", kGenerate2, 490, true, false, false, false, false},
        {"second form: 3010 not copied", kGenerate2, 3010, true, false, false, false, false},
        {"second form: 250", kGenerate2, 250, true, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Class 3010 is the one case where the character looked for is of another class, 330. For
        // the rest the two are the same.
        const uint16_t rosterClass = c.classId == 3010 ? 330 : c.classId;
        // This stays null for classes that have no roster character, such as 240. It is used only
        // in the cases that take a character out, and those check it first.
        stcCharaRecord* own = nullptr;
        for (int32_t k = 2; k < 7; ++k)
            if (g_GameWork.roster[k].classId == rosterClass) own = &g_GameWork.roster[k];
        if (!c.inRoster) {
            ASSERT_NE(own, nullptr);
            // Changing the class hides the character from the search without losing the rest of
            // its record. The id is put back after the case because later cases need it.
            own->classId = 1;
        }
        clsCharacter* u = Unit(30);
        Stand(u, 36, 0, 36);
        ByScript(c.opcode, 30, c.classId, 9, 1);
        ASSERT_NE(u->mRecord, nullptr);
        const stcCharaRecord& r = *u->mRecord;
        // The levels tell the two apart: 77 belongs to the roster character and 9 is the level
        // asked for in the script.
        EXPECT_EQ(r.level, c.copied ? 77 : 9);
        if (c.copied) {
            // The copy keeps the class of its roster character but takes name and title from the
            // class that was asked for. For 3010 this means class 330 with the name "name3010".
            EXPECT_EQ(r.classId, rosterClass);
            EXPECT_STREQ(r.name, ("name" + std::to_string(c.classId)).c_str());
            EXPECT_STREQ(r.title, ("title" + std::to_string(c.classId)).c_str());
            EXPECT_EQ(r.equip[0].itemId, c.equipped ? 71 : 0);
            if (c.recalculated) {
                EXPECT_EQ(r.hp, r.stat[0]);
                EXPECT_EQ(r.sp, r.stat[1]);
            } else {
                EXPECT_EQ(r.hp, 987654);
            }
        }
        EXPECT_EQ(u->mDirMode == 4, c.stateFour);
        if (!c.inRoster) own->classId = rosterClass;
        Clear(30);
    }
    // The roster is global, so the five slots filled for this test are emptied again.
    for (int32_t k = 2; k < 7; ++k) g_GameWork.roster[k].mClear();
}

// The fallen command leaves the actor's record without HP and named by
// script text 0, through the game's one text copy: a name of more than 62
// bytes is reported and cut.
TEST_F(ActionCommands, TheFallenTakeTheFirstScriptTextAsTheirNameCutAt62) {
    // 62 is the longest name that passes without a report. At 63 the text would still fit into 64
    // bytes with its end mark, but the limit is already passed, so it is reported and cut to 62.
    const struct {
        size_t length;
        bool reported;
    } cases[] = {{5, false}, {62, false}, {63, true}};  // the buffer holds 64 bytes
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        ChrAnmObj* a = Unit(8);
        a->mReset();
        auto record = std::make_unique<stcCharaRecord>();
        record->hp = 40;
        a->mRecord = record.get();
        ScriptAssembler s;
        s.Op(kFallen, {Imm(8)});
        // The report goes to the error stream, so it is caught from here on. Each capture must be
        // fetched before the next one starts, which the loop does in every pass.
        testing::internal::CaptureStderr();
        // The texts are set once the script is loaded (loading clears them).
        Run(s, nullptr, [&] {
            // Clearing the whole buffer first also supplies the zero byte that ends the text after
            // c.length letters.
            std::memset(g_ScriptTextBuffers[0], 0, sizeof g_ScriptTextBuffers[0]);
            std::memset(g_ScriptTextBuffers[0], 'n', c.length);
        });
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(record->hp, 0);
        EXPECT_EQ(a->mClassId, 2928);
        EXPECT_EQ(std::strlen(record->name), c.length < 62 ? c.length : 62);
        EXPECT_EQ(log.find("max > len") != std::string::npos, c.reported) << log;
        a->mRecord = nullptr;
        a->mReset();
    }
    // The text buffer is global and would otherwise keep the last name for later tests.
    std::memset(g_ScriptTextBuffers[0], 0, sizeof g_ScriptTextBuffers[0]);
}

// The operand names a unit: an event actor's id reaches nothing.
TEST_F(ActionCommands, TheFallenCommandTakesNoEventActor) {
    // The actor gets everything the command changes on a unit, HP of 40 and a class other than
    // 2928, so that a wrongly accepted id would show in either value.
    ChrAnmObj* a = Actor(1008);
    a->mReset();
    a->mClassId = 1010;
    auto record = std::make_unique<stcCharaRecord>();
    record->hp = 40;
    a->mRecord = record.get();
    ScriptAssembler s;
    s.Op(kFallen, {Imm(1008)});
    Mark(s, 0);
    Run(s);
    EXPECT_TRUE(Marked(0));
    EXPECT_EQ(record->hp, 40);
    EXPECT_EQ(a->mClassId, 1010);
    a->mRecord = nullptr;
}

}  // namespace action_cases
}  // namespace chara_test
