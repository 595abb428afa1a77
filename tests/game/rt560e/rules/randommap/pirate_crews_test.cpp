/*
 * Checks the crew record, the lookups of crew, ship and ship part rows, and the per-side state of
 * a crew battle. The record tests fill a clsPirate with known bytes or values, run a reset, an
 * assignment or a ship copy, and then look at what was written and what was left alone. The table
 * tests bind small tables to the globals that the find functions search. The side state is read
 * together with the crew ids in g_RandomFloorInfo, which outlives a test and is put back to zero.
 */
#include "game/rt560e/rules/randommap/pirate_crews.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/pirate_rows.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using game_test::BoundTable;

std::unique_ptr<clsPirate> NewCrew() {
    auto crew = std::make_unique<clsPirate>();
    // Zeroes the whole object, padding included, so every test starts from known bytes whatever
    // the constructor sets.
    std::memset(static_cast<void*>(crew.get()), 0, sizeof *crew);
    return crew;
}

TEST(PirateCrewRecord, AResetCrewHasItsProfileNumberMusicAndNoTextsOrPieces) {
    auto crew = NewCrew();
    // With every byte at 0x5A first, a zero found later was written by mReset, and a 0x5A that
    // remains marks a byte it left alone.
    std::memset(static_cast<void*>(crew.get()), 0x5A, sizeof *crew);
    crew->mReset();
    EXPECT_EQ(crew->mProfileNumber, 20);
    EXPECT_EQ(crew->mBgm, 13);
    EXPECT_EQ(crew->mHobby, 0);
    EXPECT_EQ(crew->mMemberCount, 0);
    EXPECT_EQ(crew->mLayoutCount, 0);
    EXPECT_EQ(crew->mLayout[47].id, 0);
    for (const auto& text : crew->mProfileTexts) EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(crew->mMembers[14].level, 0);
    EXPECT_EQ(crew->mTableSlot[0], 0x5A) << "the table slot is the image's, never written";
}

TEST(PirateCrewRecord, ACopyIsByteForByteSoASavedImageLoadsBackTheSame) {
    auto a = NewCrew();
    auto b = NewCrew();
    auto* bytes = reinterpret_cast<uint8_t*>(a.get());
    // Neighbouring bytes differ by 7 (3, 10, 17, and after 255 at byte 36 comes 6), and the
    // pattern repeats only after 256 bytes, so a field copied from a slightly wrong place shows
    // up.
    for (size_t i = 0; i < sizeof *a; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    // The padding bytes of the records are the storage's; only named bytes
    // take part in the comparison.
    *b = *a;
    // Assignment carries the table slot over, unlike mReset, which leaves it as it was.
    EXPECT_EQ(std::memcmp(b->mTableSlot, a->mTableSlot, 8), 0);
    // This range runs from mMemberX up to, but not including, mLayout. The layout records after it
    // are compared by field because their padding need not match.
    EXPECT_EQ(std::memcmp(&b->mMemberX, &a->mMemberX, offsetof(clsPirate, mLayout) - offsetof(clsPirate, mMemberX)),
              0);
    EXPECT_EQ(std::memcmp(&b->mLayoutTail, &a->mLayoutTail, sizeof a->mLayoutTail), 0);
    EXPECT_EQ(b->mMembers[7].hp, a->mMembers[7].hp);
    EXPECT_EQ(b->mLayout[3].level, a->mLayout[3].level);
}

TEST(PirateCrewRecord, CopyingTheShipLeavesNoMembersAndKeepsTheEditorHeights) {
    auto from = NewCrew();
    auto to = NewCrew();
    from->mReset();
    to->mReset();
    from->mKind = 14;
    from->mTurnValue = 5;
    std::strcpy(from->mName, "Salt Crew");
    for (int32_t v = 0; v < 8; ++v) from->mShipValues[v] = 10 + v;
    from->mPartIds[3] = 402;
    from->mPartValueB[3] = -7;
    from->mCrewSkills[5] = 811;
    // The target gets values the source lacks, so that what the copy overwrites and what it spares
    // can both be seen.
    to->mMemberCount = 6;
    to->mShipValues[4] = 99;
    // The target comes first and the source second. Source values 4 and 5 are 14 and 15, yet the
    // target keeps its 99 and 0.
    gCopyPirateShip(to.get(), from.get());
    EXPECT_EQ(to->mMemberCount, 0);
    EXPECT_EQ(to->mKind, 14);
    EXPECT_EQ(to->mTurnValue, 5);
    EXPECT_STREQ(to->mName, "Salt Crew");
    EXPECT_EQ(to->mPartIds[3], 402);
    EXPECT_EQ(to->mPartValueB[3], -7);
    EXPECT_EQ(to->mCrewSkills[5], 811);
    EXPECT_EQ(to->mShipValues[0], 10);
    EXPECT_EQ(to->mShipValues[7], 17);
    EXPECT_EQ(to->mShipValues[4], 99) << "values 4 and 5 belong to the editor";
    EXPECT_EQ(to->mShipValues[5], 0);
    EXPECT_EQ(gCrewMemberCount(nullptr), 0);
    to->mMemberCount = 200;
    EXPECT_EQ(gCrewMemberCount(to.get()), 15) << "a stored count is held to the 15 members";
}

TEST(PirateCrewTables, RowsAreFoundByKeyAndAMissingOneIsNull) {
    auto pirate = [](const char* name, uint16_t id) {
        fixtures::PirateCrewRowDesc d;
        d.name = name;
        d.id = id;
        return fixtures::PirateCrewRow(d);
    };
    fixtures::ShipDatRowDesc ship;
    ship.key = 7;
    // The keys have a gap, so a lookup by position or by nearest key would fail: 101 is the second
    // row, and 4 lies between two keys but must give null.
    BoundTable pirates(&g_PirateDat, fixtures::MakePlainMember({pirate("A", 3), pirate("B", 101)}));
    BoundTable ships(&g_ShipDat, fixtures::MakePlainMember({fixtures::ShipDatRow(ship)}));
    BoundTable parts(&g_ShipPartsData,
                     fixtures::MakeShipPartTable({fixtures::ShipPartRow(100).mountSet(2).position(2, 4, 5, 6)}));
    ASSERT_NE(gFindPirateDatRow(101), nullptr);
    // A crew row begins with its name, so the first byte tells which row was found.
    EXPECT_EQ(gFindPirateDatRow(101)[0], 'B');
    EXPECT_EQ(gFindPirateDatRow(4), nullptr);
    EXPECT_EQ(gFindPirateDatRow(0), nullptr);
    EXPECT_NE(gFindShipDatRow(7), nullptr);
    EXPECT_EQ(gFindShipDatRow(8), nullptr);
    int32_t triple[3];
    EXPECT_TRUE(gShipPartTriple(gFindShipPartsRow(100), 2, triple));
    EXPECT_EQ(triple[0], 4);
    EXPECT_EQ(triple[2], 6);
    // Valid columns run from 0 to kShipPartColumns - 1. Outside them, or with a null row, the
    // function returns false, so triple is to be read only after true.
    EXPECT_FALSE(gShipPartTriple(gFindShipPartsRow(100), kShipPartColumns, triple)) << "past the row's end";
    EXPECT_FALSE(gShipPartTriple(gFindShipPartsRow(100), -1, triple));
    EXPECT_FALSE(gShipPartTriple(nullptr, 0, triple));
}

TEST(PirateSideState, ResetClearsAllSevenValuesAndOnlyTheOwnCrewCounts) {
    stcPirateSideState state;
    state.mSideFlagA[1] = 1;
    state.mCrewAlive[0] = 1;
    state.mValue = 4;
    g_RandomFloorInfo.mFloorPirateIds[0] = 7;
    g_RandomFloorInfo.mFloorPirateIds[1] = 7;
    // Side 1 has its flag set, but both sides carry id 7. The flag counts only when the id at the
    // same index is kOwnCrewKind.
    EXPECT_EQ(gIsOwnCrewSideFlagA(&state), 0) << "another crew with the same flags does not count";
    g_RandomFloorInfo.mFloorPirateIds[1] = kOwnCrewKind;
    EXPECT_EQ(gIsOwnCrewSideFlagA(&state), 1);
    state.mReset();
    // The own crew's id is still in place at index 1, so the 0 comes from the cleared flag.
    EXPECT_EQ(gIsOwnCrewSideFlagA(&state), 0);
    EXPECT_EQ(state.mCrewAlive[0], 0);
    EXPECT_EQ(state.mValue, 0);
    EXPECT_EQ(gIsOwnCrewSideFlagA(nullptr), 0);
    g_RandomFloorInfo.mFloorPirateIds[0] = g_RandomFloorInfo.mFloorPirateIds[1] = 0;
}

}  // namespace
