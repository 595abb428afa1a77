// The tutorial parties over a small party built by the roster fixture: what
// the tutorials build, and the player's own state given back byte for byte.

#include "game/rt560e/rules/gamefuncs/tutorial.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/memory/heap.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/script/script_roster.h"
#include "item_test_tables.h"
#include "tests/fixtures/base_layout_writer.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/roster_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An array passed by reference keeps its full type here, so sizeof covers the whole roster and not
// a pointer. Padding bytes are copied as well, which makes each comparison one of raw memory.
template <class T>
Bytes BytesOf(const T& value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    return Bytes(p, p + sizeof value);
}

// What the tutorials take and give back. The battle tutorial does not keep
// the character-number counter: its members' numbers are passed over.
struct Kept {
    Bytes roster, seats, layout;
    int16_t rosterCount, departedCount, seatCount, firstSeat;
    uint32_t counter;
    // The default comparison takes in every field, so a field added to the struct is compared
    // without further work, provided that Take fills it too.
    bool operator==(const Kept&) const = default;
};

// Passing false stores 0 in place of the counter, so two such snapshots agree on it whatever the
// real numbers were. The values are listed in the order the fields are declared; the four 16-bit
// counts could be swapped without a compile error.
Kept Take(bool counter = true) {
    const stcGameWork& w = g_GameWork;
    return {BytesOf(w.roster), BytesOf(w.seats), BytesOf(w.baseLayout), w.rosterCount, w.tailGuestCount,
            w.floorSeatCount, w.floorFirstSeat, counter ? w.charaNumberCounter : 0};
}

class Tutorials : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::SavedRecordBytes image = fixtures::MakeRosterImage({4, 1, 0, 0});
        // A base with two committee pieces, one placed, and the roster's group.
        fixtures::SavedRecordBytes piece(fixtures::SavedRecord::kLayoutPiece);
        // The place (3, 4) and rotation 2 differ from what the base tutorial writes, (6, 6) and
        // rotation 0, so a restore that forgot the pieces would be seen.
        piece.set("id", 1).set("placed", 1).set("x", 3).set("y", 4).set("rotation", 2).set("level", -1);
        image.place("layoutPieces", 0, piece);
        // The same piece object is used again with only id and placed changed; the second record
        // keeps the coordinates, rotation and level set above.
        piece.set("id", 5).set("placed", 0);
        image.place("layoutPieces", 1, piece);
        image.set("layoutPieceCount", 2);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
        // This has to follow the load, which replaces the game work. Two members of class 1050 let
        // the character tests tell the first match from a later one.
        g_GameWork.roster[2].classId = 1050;
        g_GameWork.roster[3].classId = 1050;
        tables.bind(&g_ItemDat,
                    fixtures::MakeItemTable({fixtures::ItemTableRow(401).kind(1), fixtures::ItemTableRow(801).kind(1),
                                             fixtures::ItemTableRow(1001).kind(20)}),
                    "mitem.dat");
        // The layout's tables: the fixture floor, with the roster's group.
        const fixtures::LayoutFloor floor = fixtures::MakeLayoutFloor();
        tables.bind(&g_SeatDat, floor.seats, "seat.dat");
        tables.bind(&g_CommitteeDat, floor.committees, "committee.dat");
        // The 4 in this row is the capacity the base tutorial test expects to find in the rebuilt
        // group.
        tables.bind(&g_WorldPowerData,
                    fixtures::MakePlainMember({fixtures::WorldPowerRow({fixtures::kRosterGroupKey, "Roster group", 4, "", 1})}),
                    "WorldPower.dat");
        tables.bind(&g_AttackMapDataBase, floor.shapes, "AttackMap.dat");
    }
    // A test that stopped halfway may still hold a save, which would make the next test's save
    // fail. A restore without a save returns false and changes nothing, so all three can be called
    // blindly. They run before the blank image is loaded, because a restore afterwards would write
    // the old party back over it.
    void TearDown() override {
        gTutorialRestoreParty();
        gTutorialRestoreChara();
        gTutorialWorldmapRestore();
        fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
    }
    item_tests::BoundTables tables;
};

TEST_F(Tutorials, TheBattlePartyAndBack) {
    const Kept before = Take(false);
    // This one call both saves the player's party and builds the tutorial's, unlike the base
    // tutorial, where saving and setting up are separate steps.
    ASSERT_TRUE(gTutorialSetupParty());
    EXPECT_EQ(g_GameWork.rosterCount, 8);
    const uint16_t classes[] = {10, 20, 1010, 1030, 1050, 2060, 2070, 2070};
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(g_GameWork.roster[i].classId, classes[i]) << i;
        EXPECT_EQ(g_GameWork.roster[i].level, 5) << i;
    }
    EXPECT_EQ(g_GameWork.roster[8].inUse, 0u) << "the player's members are gone";
    EXPECT_EQ(g_GameWork.roster[4].equip[0].itemId, 401);
    EXPECT_EQ(g_GameWork.roster[6].equip[1].itemId, 1001);
    EXPECT_EQ(g_GameWork.state1505498[10], 8) << "8 deployable";
    // The checker returns a list of faults, and each is reported as a failure of its own, so one
    // broken rule does not hide the others.
    for (const std::string& fault : fixtures::CheckRosterInvariants(reinterpret_cast<const uint8_t*>(&g_GameWork))) {
        ADD_FAILURE() << fault;
    }

    EXPECT_EQ(g_GameWork.tailGuestCount, 0) << "no departed member is counted";

    EXPECT_TRUE(gTutorialRestoreParty());
    EXPECT_TRUE(Take(false) == before);
    EXPECT_EQ(g_GameWork.tailGuestCount, 1);
    // A null pointer means the save was given up, which is what allows the next setup to take a
    // new one.
    EXPECT_EQ(g_TutorialPartySave, nullptr);
}

TEST_F(Tutorials, TheBaseLayoutPartyAndBack) {
    // The counter is included this time: the base tutorial restarts it and has to give the old
    // value back.
    const Kept before = Take();
    // The save must come before the setup, which overwrites the roster and the layout. ASSERT
    // stops the test here, since setting up without a save would leave nothing to restore from.
    ASSERT_TRUE(gTutorialWorldmapSave());
    gTutorialWorldmapSetup();
    EXPECT_EQ(g_GameWork.rosterCount, 8);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(g_GameWork.roster[i].level, 1) << i;
    EXPECT_EQ(g_GameWork.roster[2].equip[0].itemId, 0) << "no items";
    // A fresh base: the saved pieces and groups without placements, members
    // or leaders, and committee 1 at cell (6, 6).
    const stcBaseLayout& layout = g_GameWork.baseLayout;
    ASSERT_EQ(layout.pieceCount, 2);
    EXPECT_EQ(layout.pieces[0].id, 1);
    EXPECT_EQ(layout.pieces[0].placed, 1);
    EXPECT_EQ(layout.pieces[0].anchor.x, 6);
    EXPECT_EQ(layout.pieces[0].anchor.y, 6);
    EXPECT_EQ(layout.pieces[0].rotation, 0);
    EXPECT_EQ(layout.pieces[1].id, 5);
    EXPECT_EQ(layout.pieces[1].placed, 0);

    ASSERT_EQ(layout.groupCount, 1);
    EXPECT_EQ(layout.groups[0].id, fixtures::kRosterGroupKey);
    EXPECT_EQ(layout.groups[0].members[0], kNoLayoutMember);
    EXPECT_EQ(layout.groups[0].leader, kNoLayoutMember);
    EXPECT_EQ(layout.groups[0].capacity, 4) << "the group is made from its WorldPower.dat row";
    // The counter started again from 0: the generic members hold 100 on.
    EXPECT_EQ(g_GameWork.roster[2].charaNumber, 100);

    EXPECT_TRUE(gTutorialWorldmapRestore());
    EXPECT_TRUE(Take() == before);
}

// With both engine heaps exhausted no tutorial save can get its buffer: each
// is refused and the player's state stays as it was. Run in a child process,
// which ends without touching the heap again.
void SavesWithTheHeapsExhausted() {
    // The snapshot is taken while memory is still available, because its vectors need allocations
    // of their own.
    const Kept before = Take();
    MemUseMainHeap(true);
    // The request size is halved each time no block of that size is left, so the gaps too small
    // for a large block are filled by smaller ones, down to 16 bytes. The blocks are deliberately
    // never freed.
    for (size_t size = size_t{1} << 30; size >= 16; size /= 2) {
        while (MemAlloc(size) != nullptr) {
        }
    }
    MemUseMainHeap(false);
    for (size_t size = kMemSmallBlockThreshold; size >= 16; size /= 2) {
        while (MemAlloc(size) != nullptr) {
        }
    }
    // Exit code 1 means that a save was accepted, and code 2 below that the state changed, so the
    // two failures can be told apart.
    if (gTutorialSetupParty() || gTutorialWorldmapSave() || gTutorialSaveChara()) std::_Exit(1);
    const stcGameWork& w = g_GameWork;
    // The memory is compared in place: another Take would have to allocate its vectors. std::_Exit
    // then ends the process without running destructors.
    const bool same = std::memcmp(before.roster.data(), &w.roster, before.roster.size()) == 0 &&
                      std::memcmp(before.seats.data(), &w.seats, before.seats.size()) == 0 &&
                      std::memcmp(before.layout.data(), &w.baseLayout, before.layout.size()) == 0 &&
                      before.rosterCount == w.rosterCount && before.counter == w.charaNumberCounter;
    std::_Exit(same ? 0 : 2);
}

using TutorialsDeathTest = Tutorials;

TEST_F(TutorialsDeathTest, SavesTheHeapCannotHoldAreRefusedAndChangeNothing) {
    // In this style the child starts the program afresh and runs this test from the beginning,
    // SetUp included, so the heaps are used up only in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SavesWithTheHeapsExhausted(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Tutorials, ASecondSaveIsRefusedAndAMissingOneChangesNothing) {
    const Kept before = Take();
    EXPECT_FALSE(gTutorialRestoreParty());
    EXPECT_FALSE(gTutorialWorldmapRestore());
    EXPECT_FALSE(gTutorialRestoreChara());
    EXPECT_TRUE(Take() == before);

    ASSERT_TRUE(gTutorialSetupParty());
    const Kept tutorial = Take();
    // A second save taken now would store the tutorial party in place of the player's own, which
    // would then be lost.
    EXPECT_FALSE(gTutorialSetupParty()) << "the held save stays";
    EXPECT_TRUE(Take() == tutorial);
    EXPECT_TRUE(gTutorialRestoreParty());
    // The battle tutorial leaves the counter moved on, so it is set to 0 here to match a snapshot
    // taken without it.
    Kept withoutCounter = before;
    withoutCounter.counter = 0;
    EXPECT_TRUE(Take(false) == withoutCounter) << "the first save was not lost";

    // A new snapshot is needed, since the counter no longer has the value it had in the first one.
    const Kept again = Take();
    ASSERT_TRUE(gTutorialWorldmapSave());
    gTutorialWorldmapSetup();
    EXPECT_FALSE(gTutorialWorldmapSave());
    EXPECT_TRUE(gTutorialWorldmapRestore());
    EXPECT_TRUE(Take() == again);
}

TEST_F(Tutorials, OneCharacterKeptAndGivenBack) {
    const Bytes first = BytesOf(g_GameWork.roster[2]);
    const Bytes second = BytesOf(g_GameWork.roster[3]);
    ASSERT_TRUE(gTutorialSaveChara());
    // The member changed is roster[2], the first of class 1050; roster[3] has the same class and
    // must come through untouched.
    EXPECT_EQ(g_GameWork.roster[2].equip[0].itemId, 401);
    EXPECT_TRUE(BytesOf(g_GameWork.roster[3]) == second) << "a second class-1050 member keeps its items";
    EXPECT_FALSE(gTutorialSaveChara());
    EXPECT_TRUE(gTutorialRestoreChara());
    EXPECT_TRUE(BytesOf(g_GameWork.roster[2]) == first);
    EXPECT_EQ(g_TutorialCharaSave, nullptr);
}

// Only the character that was kept takes its record back: without one
// nothing is written, and another class-1050 member is left alone.
TEST_F(Tutorials, TheRestoreWritesOnlyTheKeptCharacter) {
    // With no member of class 1050 the save still succeeds but keeps no character. The class is
    // given to roster[3] only afterwards, so a restore that looked for the class alone would write
    // to the wrong member.
    g_GameWork.roster[2].classId = 1010;
    g_GameWork.roster[3].classId = 1010;
    ASSERT_TRUE(gTutorialSaveChara());
    g_GameWork.roster[3].classId = 1050;
    const Bytes member = BytesOf(g_GameWork.roster[3]);
    EXPECT_TRUE(gTutorialRestoreChara());
    EXPECT_TRUE(BytesOf(g_GameWork.roster[3]) == member) << "nothing was kept";

    // Now a character is really kept, roster[2]. The classes are then swapped, so the only
    // class-1050 member at restore time is not the one that was saved.
    g_GameWork.roster[3].classId = 1010;
    g_GameWork.roster[2].classId = 1050;
    ASSERT_TRUE(gTutorialSaveChara());
    // The kept character left; another member of the class came.
    g_GameWork.roster[2].classId = 1010;
    g_GameWork.roster[3].classId = 1050;
    const Bytes other = BytesOf(g_GameWork.roster[3]);
    // The restore reports success although it writes to no member: its result says that a save was
    // held, not that a record was put back.
    EXPECT_TRUE(gTutorialRestoreChara());
    EXPECT_TRUE(BytesOf(g_GameWork.roster[3]) == other);
}

}  // namespace
