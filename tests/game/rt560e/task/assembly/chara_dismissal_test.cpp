// Dismissal and recall between the roster and its departed area, on the
// roster fixture's party (with departed members) and the game's own wiring:
// after each move the roster invariants hold and the units still show their
// characters.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/script/script_roster.h"
#include "game/rt560e/task/assembly/bill_rules.h"
#include "game/rt560e/task/assembly/chara_deletion.h"
#include "game/rt560e/task/assembly/chara_dismissal.h"
#include "tests/fixtures/roster_fixture.h"

namespace chara_dismissal_test {

// Moves characters between the party and the departed area and checks the roster after each
// successful move. Load puts a fixture image into g_GameWork, the tests call the game's functions
// on it, and ExpectSound hands the raw bytes and the units' links to the fixture's invariant
// check. The units hold pointers into the roster, so a move has to redirect them too. The last
// test works on plain id arrays.
const uint8_t* Bytes() { return reinterpret_cast<const uint8_t*>(&g_GameWork); }

class Dismissal : public ::testing::Test {
protected:
    void SetUp() override {
        gInstallGameHooks();
        Load({5, 2, 0, 0});
    }
    void TearDown() override {
        // The units outlive the test and may still point at a roster record, so they are unlinked
        // before the empty image replaces the roster.
        for (clsCharacter& unit : g_BattleUnits) {
            unit.mActive = 0;
            unit.mRecord = nullptr;
        }
        gRemoveGameHooks();
        gClearGameFlags();
        Load({});
    }
    static void Load(const fixtures::RosterSpec& spec) {
        const fixtures::SavedRecordBytes image = fixtures::MakeRosterImage(spec);
        ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
    }
    static std::vector<fixtures::UnitLink> Units() {
        std::vector<fixtures::UnitLink> links;
        for (const clsCharacter& unit : g_BattleUnits) {
            if (unit.mActive == 0 || unit.mRecord == nullptr) continue;
            // The pointer difference is the slot, so a unit on roster[2] yields 2; a record
            // outside the 64 slots is passed on as -1.
            const int64_t slot = unit.mRecord - g_GameWork.roster;
            links.push_back({unit.mRecord->charaNumber, slot >= 0 && slot < 64 ? static_cast<int32_t>(slot) : -1});
        }
        return links;
    }
    // Each fault is a separate non-fatal failure, so one run lists them all.
    static void ExpectSound(const char* after) {
        for (const std::string& fault : fixtures::CheckRosterInvariants(Bytes(), Units())) {
            ADD_FAILURE() << after << ": " << fault;
        }
    }
};

TEST_F(Dismissal, TheDismissedListIsTheDepartedArea) {
    EXPECT_EQ(gDismissedCount(), 2);
    EXPECT_EQ(g_DismissedCount, 2);
    // The departed area grows down from the last of the 64 slots: index i is slot 63 - i.
    EXPECT_EQ(gDismissedChara(0), &g_GameWork.roster[63]);
    EXPECT_EQ(gDismissedChara(1), &g_GameWork.roster[62]);
    EXPECT_EQ(gDismissedChara(2), nullptr);
    EXPECT_EQ(gDismissedChara(-1), nullptr);
}

TEST_F(Dismissal, DismissAndRecallKeepThePartySound) {
    // A unit shows member 3, which moves up one place.
    g_BattleUnits[4].mActive = 1;
    g_BattleUnits[4].mRecord = &g_GameWork.roster[3];
    const int32_t leaving = g_GameWork.roster[1].charaNumber;
    const int32_t shown = g_GameWork.roster[3].charaNumber;
    ASSERT_EQ(gRemoveCharaFromAllGroups(1), 0);
    ExpectSound("dismissal");
    EXPECT_EQ(g_GameWork.rosterCount, 4);
    EXPECT_EQ(gDismissedCount(), 3);
    ASSERT_NE(gDismissedChara(2), nullptr);
    EXPECT_EQ(gDismissedChara(2)->charaNumber, leaving);
    // Slot 1 was vacated, so the record from slot 3 is now in slot 2 and the unit's pointer has to
    // have followed it.
    EXPECT_EQ(g_BattleUnits[4].mRecord->charaNumber, shown);
    for (int32_t i = 0; i < g_GameWork.rosterCount; ++i) EXPECT_NE(g_GameWork.roster[i].charaNumber, leaving);

    // Index 2 is the character just dismissed. It rejoins behind the four who stayed, so the
    // returned slot is 4 and not its old 1.
    const int32_t back = gRecallDismissedChara(2);
    ASSERT_EQ(back, 4);
    ExpectSound("recall");
    EXPECT_EQ(g_GameWork.rosterCount, 5);
    EXPECT_EQ(gDismissedCount(), 2);
    EXPECT_EQ(g_BattleUnits[4].mRecord->charaNumber, shown);
}

TEST_F(Dismissal, RefusedMovesChangeNothing) {
    const std::vector<uint8_t> before(Bytes(), Bytes() + sizeof(stcGameWork));
    EXPECT_EQ(gRemoveCharaFromAllGroups(5), -1);
    EXPECT_EQ(gRemoveCharaFromAllGroups(-1), -1);
    EXPECT_EQ(gRecallDismissedChara(2), -1);
    EXPECT_EQ(gRecallDismissedChara(-1), -1);
    EXPECT_EQ(std::memcmp(before.data(), Bytes(), before.size()), 0);
}

// Guests stand in rows of eight, two cells apart: x = 1 + 2 (i % 8) and z = 15 - 2 (i / 8). For 17
// that is 3 and 15 - 4 = 11.
TEST_F(Dismissal, GuestGrid) {
    const struct {
        int32_t i, x, z;
    } cases[] = {{0, 1, 15}, {7, 15, 15}, {8, 1, 13}, {17, 3, 11}};
    for (const auto& c : cases) {
        int32_t x = -1, z = -1;
        gDismissedGuestCell(c.i, &x, &z);
        EXPECT_EQ(x, c.x) << c.i;
        EXPECT_EQ(z, c.z) << c.i;
    }
}

// The first argument picks the list, 0 for the party and 1 for the departed; the second is the
// index in it.
TEST_F(Dismissal, DeletionRemovesTheRecordFromEitherList) {
    Load({6, 3, 0, 0});
    const int32_t gone = g_GameWork.roster[3].charaNumber;
    // This points into the live list, so the checks below see the deletion's effect directly: 101,
    // gone, 102 becomes 101, 102, 0.
    uint16_t* ids = gGetMemberIdList(0);
    ids[0] = 101;
    ids[1] = static_cast<uint16_t>(gone);
    ids[2] = 102;
    ids[3] = 0;
    ASSERT_TRUE(gDeleteCharacter(0, 3));
    ExpectSound("roster deletion");
    EXPECT_EQ(g_GameWork.rosterCount, 5);
    EXPECT_EQ(ids[1], 102);
    EXPECT_EQ(ids[2], 0);
    for (int32_t i = 0; i < g_GameWork.rosterCount; ++i) EXPECT_NE(g_GameWork.roster[i].charaNumber, gone);
    // The middle dismissed character: the later one moves after it.
    const int32_t kept0 = gDismissedChara(0)->charaNumber, kept2 = gDismissedChara(2)->charaNumber;
    ASSERT_TRUE(gDeleteCharacter(1, 1));
    ExpectSound("dismissed deletion");
    EXPECT_EQ(gDismissedCount(), 2);
    EXPECT_EQ(gDismissedChara(0)->charaNumber, kept0);
    EXPECT_EQ(gDismissedChara(1)->charaNumber, kept2);
    // Both lists are one shorter now, so 2 and 5, valid before the deletions, are refused.
    EXPECT_FALSE(gDeleteCharacter(1, 2));
    EXPECT_FALSE(gDeleteCharacter(0, 5));
}

TEST(IdList, TheFirstEqualEntryIsDroppedAndTheRestMoveUp) {
    uint16_t list[64] = {};
    for (int32_t i = 0; i < 64; ++i) list[i] = static_cast<uint16_t>(i + 1);
    gDropFromIdList(list, 64);  // the last entry
    EXPECT_EQ(list[63], 0);
    EXPECT_EQ(list[62], 63);
    gDropFromIdList(list, 1);
    EXPECT_EQ(list[0], 2);
    EXPECT_EQ(list[61], 63);
    EXPECT_EQ(list[62], 0);
    uint16_t twice[64] = {5, 7, 5, 0, 9};
    // Only the first 5 goes: 7, 5 and the 0 move up, giving 7, 5, 0, 0, 9.
    gDropFromIdList(twice, 5);
    EXPECT_EQ(twice[0], 7);
    EXPECT_EQ(twice[1], 5);
    EXPECT_EQ(twice[2], 0);
    EXPECT_EQ(twice[4], 9) << "moving stops once a 0 has moved";
}

}  // namespace chara_dismissal_test
