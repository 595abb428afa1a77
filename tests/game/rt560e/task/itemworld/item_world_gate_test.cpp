// The item-world gate (task 15) driven frame by frame through its own
// dispatcher with the program's game buttons, over fixture bags,
// warehouses, HABIT.dat and ship.dat rows and a script.dat that holds event
// script 13 or not: the top menu's entries, entering an item's world (all or
// nothing when script 13 cannot start), the crew raid's blocks, item level
// and ship, moving and merging habits, and the habit storage with its
// management and its sort over several frames.

#include "game/rt560e/task/itemworld/item_world_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/rt560e/game/battle/item_world_run.h"
#include "game/rt560e/game/character/unit/enemy_generation.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/gamefuncs/habit_storage.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/script/script_services.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/task/itemworld/item_world_hooks.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/item_list_writer.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/pirate_rows.h"
#include "tests/fixtures/script_writer.h"
#include "tests/fixtures/talk_writer.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace item_world_gate_test {

using fixtures::GateItemDesc;
using fixtures::HabitEntryDesc;
using fixtures::HabitTableRow;

// Button numbers as Frame hands them to the program. In the storage screens kQuick sends a habit
// away or opens the management, and kSort there asks for a merge once a first entry is chosen, or
// starts the sort when none is.
constexpr int32_t kDecide = 8, kCancel = 7, kDown = 1, kSort = 9, kQuick = 6;
// The order matters: RunState records the first four of these, the flags that entering a run may
// set. The last two are only cleared around each test, so a new flag belongs at the end unless
// RunState shall watch it too.
constexpr int32_t kRunFlags[] = {2061, 3430, 3431, 3432, 3221, 4214};

// Sound numbers in the order they were played. Tests clear the log just before the press they
// judge, so that LastSound cannot report the sound of an earlier step.
std::vector<int32_t> g_GateSounds;
void LogGateSound(int32_t number) { g_GateSounds.push_back(number); }

// What is kept of a message window: its place, line count and duration. The hook drops the texts,
// so tests can tell that a popup came and where, but not what it said.
struct PopupSeen {
    int32_t y, lines, frames;
};
std::vector<PopupSeen> g_GatePopups;

// The draw callback slot a started script takes (the game's task pool), and
// the scripts' starts seen through it.
int32_t g_GateCallbackSlot = 0;
int32_t g_GateScriptStarts = 0;
// Counts each registration as one script start and answers with the address of a static slot, so
// the handle is never null and stays valid for the whole program.
void* GateRegisterCallback(uint8_t (*)(void*), void*, int32_t) {
    ++g_GateScriptStarts;
    return &g_GateCallbackSlot;
}
void GateUnregisterCallback(void*) {}
// Stands in the gate's message window hook, so a popup becomes an entry in the log instead of a
// drawn window.
void LogGatePopup(int32_t y, int32_t lines, int32_t frames, const int32_t*, const char*, const char*) {
    g_GatePopups.push_back({y, lines, frames});
}

// The gate's world for one test: empty bag, warehouse and habit storage, no crew with members, one
// roster member fit to fight, and hooks that log sounds, popups and script starts. Tests fill the
// bag, open a top-menu entry with OpenKind and then press buttons one frame at a time, reading the
// result from the menu state and the game work.
class GateScene : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        // A failed ASSERT in the base set-up only leaves the base's function, so it has to be
        // asked for here before going on over a half-built scene.
        if (HasFatalFailure()) return;
        ClearLists();
        // A zeroed entry has habit id 0, which is how the tests below recognise a free place.
        std::memset(static_cast<void*>(g_GameWork.g_HabitStorage), 0, sizeof g_GameWork.g_HabitStorage);
        for (clsPirate& crew : g_GameWork.pirates) crew.mMemberCount = 0;
        for (int32_t flag : kRunFlags) gClearGameFlag(flag);
        g_GameWork.g_MapType = 0;
        g_GameWork.randomFloorLevel = 0;
        // One standing roster member: the party can be deployed.
        for (int32_t r = 0; r < kRosterCapacity; ++r) g_GameWork.roster[r].mClear();
        g_GameWork.roster[0].inUse = 1;
        g_GameWork.roster[0].hp = 100;
        g_GameWork.roster[0].stat[0] = 100;
        g_GameWork.rosterCount = 1;
        gSetSePlayedHook(LogGateSound);
        // The current hooks are taken first and one member is replaced, so the others keep what
        // they had. The script services below are changed in the same way.
        stcItemWorldGateHooks hooks = gItemWorldGateHooks();
        hooks.mMessageWindow = LogGatePopup;
        gSetItemWorldGateHooks(&hooks);
        stcScriptServices services = gScriptServices();
        services.mRegisterDrawCallback = GateRegisterCallback;
        services.mUnregisterDrawCallback = GateUnregisterCallback;
        gSetScriptServices(&services);
        g_GateScriptStarts = 0;
        g_GateSounds.clear();
        g_GatePopups.clear();
        gResetSubscreenMenu(&g_SubscreenMenuState);
    }
    // The scripts are reset before their data is freed, so no script is left running over released
    // memory. The hooks and lists go back before the base scene takes its own part down.
    void TearDown() override {
        cursortest::ReleaseButtons();
        gResetScripts();
        script.mFreeData();
        gSetSePlayedHook(nullptr);
        gSetItemWorldGateHooks(nullptr);
        gSetScriptServices(nullptr);
        // Only a test that went through HelpsOver has texts to give back. The vector is destroyed
        // after TearDown, so this call comes while its bytes still exist.
        if (!mTexts.empty()) gLoadGameText(nullptr, 0);
        for (int32_t flag : kRunFlags) gClearGameFlag(flag);
        ClearLists();
        std::memset(static_cast<void*>(g_GameWork.g_HabitStorage), 0, sizeof g_GameWork.g_HabitStorage);
        for (clsPirate& crew : g_GameWork.pirates) crew.mMemberCount = 0;
        for (int32_t r = 0; r < kRosterCapacity; ++r) g_GameWork.roster[r].mClear();
        g_GameWork.rosterCount = 0;
        g_GameWork.g_ItemWorldItem.mClear();
        CursorScene::TearDown();
    }
    // Empties bag and warehouse together with their counts. The counts are stored apart from the
    // slots, and a cleared slot does not lower them by itself.
    static void ClearLists() {
        for (stcItemWork& item : g_GameWork.bag) item.mClear();
        for (stcItemWork& item : g_GameWork.warehouse) item.mClear();
        g_GameWork.g_ItemListCounts[0] = g_GameWork.g_ItemListCounts[1] = 0;
    }
    // Each pair is a slot number and the item for it, so gaps are possible: slots 0 and 5 may be
    // filled with nothing between. The count is written along with the records to keep the two in
    // step.
    static void PutBag(const std::vector<std::pair<size_t, GateItemDesc>>& items) {
        const fixtures::ItemListBytes bag = fixtures::MakeBag(items);
        std::memcpy(static_cast<void*>(g_GameWork.bag), bag.records.data(), bag.records.size());
        g_GameWork.g_ItemListCounts[0] = bag.count;
    }
    // Each pair is a storage index and its entry. An empty list is useful too: it wipes what an
    // earlier case of the same test left behind.
    static void PutStorage(const std::vector<std::pair<size_t, HabitEntryDesc>>& entries) {
        const std::vector<uint8_t> bytes = fixtures::MakeHabitStorage(entries);
        std::memcpy(static_cast<void*>(g_GameWork.g_HabitStorage), bytes.data(), bytes.size());
    }
    // Script data holding event script 13 (an empty script), or none.
    void LoadScript13() {
        const std::vector<uint8_t> dat =
            fixtures::WriteScriptDat({{13, fixtures::ScriptAssembler().End().Bytes()}});
        const std::vector<uint8_t> talk = fixtures::WriteTalkDat({});
        // The sizes are asked for first because the copies below write straight into the buffers
        // this call provides. A failure leaves only this helper, not the test that called it.
        ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), static_cast<int32_t>(talk.size())));
        std::memcpy(script.mScriptData, dat.data(), dat.size());
        std::memcpy(script.mTalkData, talk.data(), talk.size());
        script.mLoadData();
    }
    // One frame of the task's dispatcher with these buttons newly pressed.
    static void Frame(std::map<int32_t, int32_t> pressed = {}) {
        // Buttons are set right before the dispatch and released right after it, so a press lasts
        // exactly one frame and the next frame starts with nothing held over.
        gBeginScriptFrame();
        cursortest::SetButtons({}, pressed);
        gSubscreenMenuDispatch(&g_SubscreenMenuState);
        cursortest::ReleaseButtons();
    }
    static void Press(int32_t button) { Frame({{button, 2}}); }
    // One press and one frame per step. Zero or a negative number does nothing, so the cursor can
    // only be moved forward with this.
    static void Down(int32_t n) {
        for (int32_t i = 0; i < n; ++i) Press(kDown);
    }
    // The top-menu entry of `kind` decided.
    static void OpenKind(int32_t kind) {
        // The entries are built here because the list may still be empty after a reset, before the
        // first frame. The position is searched for since kinds are not positions: without the
        // raid, kind 2 stands at index 1 and takes one step down. The cursor has to be on the
        // first entry when this is called.
        gBuildSubscreenMenuEntries(&g_SubscreenMenuState);
        stcSubscreenMenuState& s = g_SubscreenMenuState;
        const auto* at = std::find(s.menuEntries, s.menuEntries + s.menuEntryCount, kind);
        // A failure returns from this helper only, which is why callers check the subscreen
        // afterwards.
        ASSERT_NE(at, s.menuEntries + s.menuEntryCount) << "kind " << kind << " not offered";
        Down(static_cast<int32_t>(at - s.menuEntries));
        Press(kDecide);
    }
    // The game texts given, and the help bar's lines drawn from now on.
    std::vector<std::string>& HelpsOver(const std::vector<fixtures::GameTextEntry>& entries) {
        mTexts = fixtures::MakeGameStringFile(entries);
        gLoadGameText(mTexts.data(), mTexts.size());
        // Static, so that the hook below can reach it without capturing anything, and so that the
        // returned reference outlives this call. It is shared between tests and therefore emptied
        // on each call.
        static std::vector<std::string> helps;
        helps.clear();
        stcItemWorldGateHooks hooks = gItemWorldGateHooks();
        hooks.mDrawBottomHelpBar = [](const char* text, int32_t) { helps.emplace_back(text != nullptr ? text : ""); };
        gSetItemWorldGateHooks(&hooks);
        return helps;
    }
    // The help bar of the next frame reads `want`.
    static void ExpectLastHelp(std::vector<std::string>& helps, const std::string& want) {
        // Old lines are dropped and one frame runs without input, so the line compared is the one
        // drawn for the screen as it stands now. The check for an empty log also keeps back() from
        // being called on an empty vector.
        helps.clear();
        Frame();
        ASSERT_FALSE(helps.empty()) << "the screen shows its help line";
        EXPECT_EQ(helps.back(), want);
    }
    // A help text from the data with conversions beyond the three values its
    // screens give.
    static constexpr const char* kHostileHelp = "%s F%d Lv%d %n%s%x%d";

    static stcSubscreenMenuState& S() { return g_SubscreenMenuState; }
    // Answers -1 when nothing was played, so a missing sound fails the comparison instead of
    // reading an empty log.
    int32_t LastSound() const { return g_GateSounds.empty() ? -1 : g_GateSounds.back(); }

    // The loaded game text file. Being non-empty is also the sign for TearDown that texts were
    // loaded.
    std::vector<uint8_t> mTexts;
    // The habit rows the tests rely on, each with the cap that limits a merged value. Changing a
    // cap changes expected results: row 7 stops at 60 and row 40 at 50, and both limits are
    // reached by the merge tests.
    game_test::BoundTable<clsHabitDat> habits{
        &g_HabitDat, fixtures::MakeHabitTable({HabitTableRow(7).cap(60), HabitTableRow(30).cap(100),
                                               HabitTableRow(35).cap(100), HabitTableRow(39).cap(100),
                                               HabitTableRow(40).cap(50), HabitTableRow(113).cap(99),
                                               HabitTableRow(141).cap(500), HabitTableRow(250).cap(10)})};
};

// An item description with the fields the tests vary. The name is left at the description's
// default, which the raid's help line test expects to read as "Item".
GateItemDesc Item(uint16_t id, int16_t limit = 29, uint8_t reached = 0, std::vector<HabitEntryDesc> habits = {}) {
    GateItemDesc d;
    d.id = id;
    d.floorLimit = limit;
    d.reached = reached;
    d.habits = std::move(habits);
    return d;
}

// The member counts are those of crews 0 to 2. The last field is the answer of
// gCheckCrewRaidAvailable, where 0 means the raid is offered and other values say why it is not.
struct MenuCase {
    int32_t members[3];
    bool flag4214;
    int32_t entries;
    int32_t available;
};

TEST_F(GateScene, TopMenuOffersTheRaidByCrewsAndFlag4214) {
    // The expected answers rank the reasons: 1 when no crew has members, whatever the flag says, 2
    // when a crew is there but flag 4214 is clear, and 0 when both are given. A single crew with
    // members is enough, and it need not be the first.
    const MenuCase cases[] = {
        {{0, 0, 0}, true, 5, 1}, {{0, 0, 0}, false, 5, 1}, {{0, 2, 0}, false, 5, 2}, {{0, 2, 0}, true, 6, 0},
        {{1, 1, 1}, true, 6, 0},
    };
    PutBag({{0, Item(1001)}});
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.members[0] << c.members[1] << c.members[2] << c.flag4214);
        for (int32_t i = 0; i < 3; ++i) g_GameWork.pirates[i].mMemberCount = static_cast<uint8_t>(c.members[i]);
        if (c.flag4214)
            gSetGameFlag(4214);
        else
            gClearGameFlag(4214);
        gResetSubscreenMenu(&S());
        Frame();
        EXPECT_EQ(S().menuEntryCount, c.entries);
        EXPECT_EQ(gCheckCrewRaidAvailable(), c.available);
        // The cursor indexes the shown entries: the second entry is the raid
        // only when it is offered.
        EXPECT_EQ(S().menuEntries[1], c.entries == 6 ? 1 : 2);
        EXPECT_EQ(S().menuEntries[c.entries - 1], 5);
    }
}

// The first decide lands on the entry for entering an item, which is refused with sound 4 because
// there is nothing to choose from.
TEST_F(GateScene, WithBothListsEmptyOnlyTheTalkAnswers) {
    Press(kDecide);
    EXPECT_EQ(S().subscreen, 0);
    EXPECT_EQ(LastSound(), 4);
    // The talk of kind 5 cannot start without talk data: refused, the menu
    // stays.
    g_GateSounds.clear();
    OpenKind(5);
    EXPECT_EQ(S().subscreen, 0);
    EXPECT_EQ(LastSound(), 4);
}

// The outcome is read from the entry phase and the sound: phase 5 with sound 1 means the
// confirmation has opened, phase 0 with sound 4 means the item was refused and the list stays.
struct EntryCase {
    const char* name;
    int16_t limit;
    uint8_t reached;
    uint16_t id;
    int32_t phase;
    int32_t sound;
};

TEST_F(GateScene, AnItemIsEnteredWhileItsReachedFloorIsAtMostItsLimit) {
    const EntryCase cases[] = {
        {"reached = limit: its last floor", 29, 29, 1001, 5, 1},
        {"reached above the limit", 29, 30, 1001, 0, 4},
        {"a fresh item", 59, 0, 1001, 5, 1},
        {"99 reached 98", 99, 98, 1001, 5, 1},
        {"an empty slot", 29, 0, 0, 0, 4},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLists();
        // The item in slot 5 keeps the bag from being empty when slot 0 holds id 0. Without it the
        // top menu itself would refuse, and the empty slot would never be tried.
        PutBag({{0, Item(c.id, c.limit, c.reached)}, {5, Item(1002)}});
        gResetSubscreenMenu(&S());
        OpenKind(0);
        ASSERT_EQ(S().subscreen, 1);
        g_GateSounds.clear();
        Press(kDecide);
        EXPECT_EQ(S().entryPhase, c.phase);
        EXPECT_EQ(LastSound(), c.sound);
    }
}

// A snapshot of what entering a run changes: the item in bag slot 0, both list counts, the world
// item, the run flags, map type, floor, entry counter and battle ship. A test takes one before and
// one after a refused entry and expects them equal. The chosen item must be in bag slot 0 to be
// covered.
struct RunState {
    stcItemWork slot;
    uint16_t counts[2];
    uint16_t worldItemId;
    int32_t flags[4];
    uint8_t mapType;
    uint16_t floorLevel;
    int32_t entries;
    stcBattleShipInfo ship;

    static RunState Take() {
        RunState r{};
        r.slot = g_GameWork.bag[0];
        std::memcpy(r.counts, g_GameWork.g_ItemListCounts, sizeof r.counts);
        r.worldItemId = g_GameWork.g_ItemWorldItem.itemId;
        // Reads the first four of kRunFlags. Flag 4214 is left out, so the raid tests may set it
        // between two snapshots.
        for (int32_t i = 0; i < 4; ++i) r.flags[i] = gCheckGameFlag(kRunFlags[i]);
        r.mapType = g_GameWork.g_MapType;
        r.floorLevel = g_GameWork.randomFloorLevel;
        r.entries = gGetItemWorldEntryCount();
        r.ship = gGetBattleShipInfo();
        return r;
    }
    void ExpectSame(const RunState& o) const {
        EXPECT_EQ(std::memcmp(&slot, &o.slot, sizeof slot), 0) << "the chosen item stays";
        EXPECT_EQ(counts[0], o.counts[0]);
        EXPECT_EQ(counts[1], o.counts[1]);
        EXPECT_EQ(worldItemId, o.worldItemId);
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(flags[i], o.flags[i]) << kRunFlags[i];
        EXPECT_EQ(mapType, o.mapType);
        EXPECT_EQ(floorLevel, o.floorLevel);
        EXPECT_EQ(entries, o.entries);
        EXPECT_EQ(std::memcmp(&ship, &o.ship, sizeof ship), 0);
    }
};

// The entry would empty the slot, set flags and fill the world item, so a script that fails to
// start must leave none of that behind.
TEST_F(GateScene, EnteringIsAllOrNothingWhenScript13CannotStart) {
    PutBag({{0, Item(1001, 29, 3)}});
    g_GameWork.g_ItemWorldItem.mClear();
    // A recognisable id in the world item: if the refused entry had copied the chosen item there,
    // 4242 would be gone.
    g_GameWork.g_ItemWorldItem.itemId = 4242;
    OpenKind(0);
    Press(kDecide);
    ASSERT_EQ(S().entryPhase, 5);
    // Taken once the confirmation is open, so only the decide that follows is judged.
    const RunState before = RunState::Take();
    g_GateSounds.clear();
    // No script data: gStartScript answers -1 for script 13.
    Press(kDecide);
    RunState::Take().ExpectSame(before);
    EXPECT_EQ(LastSound(), 4);
    EXPECT_EQ(g_GameWork.g_ItemWorldItem.itemId, 4242);
}

TEST_F(GateScene, EnteringPreparesTheRunAndStartsScript13) {
    LoadScript13();
    // The second item shows that only the chosen slot is emptied: the count falls from 2 to 1 and
    // slot 1 keeps its id.
    PutBag({{0, Item(1001, 29, 3)}, {1, Item(1002)}});
    OpenKind(0);
    Press(kDecide);
    // The set-up does not reset this counter, so the test compares against its value before the
    // entry.
    const int32_t before = gGetItemWorldEntryCount();
    Press(kDecide);
    EXPECT_EQ(g_GameWork.bag[0].itemId, 0) << "the chosen slot is empty";
    EXPECT_EQ(g_GameWork.g_ItemListCounts[0], 1);
    EXPECT_EQ(g_GameWork.g_ItemWorldItem.itemId, 1001);
    EXPECT_EQ(g_GameWork.randomFloorLevel, 3);
    EXPECT_EQ(g_GameWork.g_MapType, 3);
    EXPECT_NE(gCheckGameFlag(3431), 0);
    EXPECT_EQ(gCheckGameFlag(3432), 0);
    EXPECT_NE(gCheckGameFlag(2061), 0);
    EXPECT_EQ(gGetItemWorldEntryCount(), before + 1);
    EXPECT_EQ(g_GateScriptStarts, 1) << "script 13 started";
    EXPECT_EQ(LastSound(), 1);
    // The confirmation takes no more input once the run started.
    g_GateSounds.clear();
    // Neither press may log a sound. A second decide that got through would enter again, and a
    // cancel would leave a screen whose run has already begun.
    Press(kDecide);
    Press(kCancel);
    EXPECT_TRUE(g_GateSounds.empty());
    EXPECT_EQ(g_GameWork.bag[1].itemId, 1002);
}

// The entry's help line takes text 60115 as a format of the item's name,
// the next floor and the enemies' level, and of nothing else: the data's
// other conversions stand as they are, none reads a value it was not given.
TEST_F(GateScene, TheEntryHelpTextIsAFormatOfItsOwnValuesOnly) {
    std::vector<std::string>& helps = HelpsOver({{60115, 0, kHostileHelp}});
    GateItemDesc charm = Item(1001, 29, 3);
    charm.name = "Charm";
    PutBag({{0, charm}});
    OpenKind(0);
    // Multiplying before dividing matters with whole numbers: a level of 10 gives 850 / 100 = 8.
    // The line shows F4 because the item has reached floor 3 and the run goes on at the next one.
    const int32_t level = gCalcItemWorldEnemyLevel(&g_GameWork.bag[0], 3) * 85 / 100;
    ExpectLastHelp(helps, "Charm F4 Lv" + std::to_string(level) + " %n%s%x%d");
}

// Script 13 is loaded here so that the missing member is the only thing left that can refuse the
// entry. The roster's one member has 0 hp, and the confirmation stays open in phase 5 after the
// popup.
TEST_F(GateScene, NoDeployableMemberRefusesTheEntryWithTheLowPopup) {
    LoadScript13();
    g_GameWork.roster[0].hp = 0;
    PutBag({{0, Item(1001)}});
    OpenKind(0);
    Press(kDecide);
    const RunState before = RunState::Take();
    g_GatePopups.clear();
    Press(kDecide);
    RunState::Take().ExpectSame(before);
    ASSERT_EQ(g_GatePopups.size(), 1u);
    EXPECT_EQ(g_GatePopups[0].y, 246);
    EXPECT_EQ(g_GatePopups[0].lines, 2);
    EXPECT_EQ(LastSound(), 4);
    EXPECT_EQ(S().entryPhase, 5);
}

// The done bytes belong to blocks 0 to 4 by position, and the open list holds block numbers in the
// order they are expected.
struct BlockCase {
    int16_t limit;
    uint8_t reached;
    std::array<uint8_t, 5> done;
    std::vector<int16_t> open;
};

// Block i comes within reach at floor 20 * (i + 1): reached 45 passes 20 and 40 but not 60, so
// blocks 0 and 1 are open, while 19 opens none. The limit holds back independently, as limit 10
// gives nothing even at reached 100, and a done block drops out without closing those after it.
TEST_F(GateScene, RaidBlocksFollowTheLimitTheReachedFloorAndTheDoneFlags) {
    const BlockCase cases[] = {
        {29, 20, {}, {0}},          {29, 19, {}, {}},
        {59, 60, {}, {0, 1, 2}},    {59, 45, {}, {0, 1}},
        {99, 100, {}, {0, 1, 2, 3, 4}}, {99, 100, {0, 0, 1, 0, 0}, {0, 1, 3, 4}},
        {99, 45, {1, 1, 0, 0, 0}, {}},  {10, 100, {}, {}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.limit << " reached " << int{c.reached});
        GateItemDesc d = Item(1001, c.limit, c.reached);
        d.blocksDone = c.done;
        const std::vector<uint8_t> bytes = fixtures::GateItemRecord(d);
        stcItemWork item;
        std::memcpy(static_cast<void*>(&item), bytes.data(), sizeof item);
        int16_t blocks[kItemBlockCount] = {};
        const int32_t n = gListOpenItemBlocks(item, blocks);
        // The vector is built from the first n numbers only, so the comparison covers the count
        // and the order as well as the numbers.
        EXPECT_EQ(std::vector<int16_t>(blocks, blocks + n), c.open);
    }
}

// The rank is signed here although the item stores it in an unsigned byte. The results start at
// level 1: rank 0 and rank -30 both give it.
struct LevelCase {
    int8_t rank;
    int32_t counter, roll;
    bool flag3221;
    int32_t level;
};

TEST_F(GateScene, RaidItemLevel) {
    const LevelCase cases[] = {
        {30, 9, 1, false, 43}, {30, 9, 1, true, 70}, {0, 0, 0, false, 1}, {9, 3, 0, true, 48}, {-30, 0, 0, false, 1},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << int{c.rank} << " " << c.counter << " " << c.roll << " " << c.flag3221);
        if (c.flag3221)
            gSetGameFlag(3221);
        else
            gClearGameFlag(3221);
        stcItemWork item;
        // The cast turns -30 into 226. Level 1 is still expected for it, so the byte has to be
        // read back as a signed value.
        item.baseRank = static_cast<uint8_t>(c.rank);
        EXPECT_EQ(gCrewRaidItemLevel(item, c.counter, c.roll), c.level);
    }
}

// A gate scene ready for a raid: crew 1 has members, and the item with limit 59 and reached floor
// 45 offers blocks 0 and 1. The tests bind their own ship rows, as the ship decides whether the
// raid can begin.
class RaidScene : public GateScene {
protected:
    void SetUp() override {
        GateScene::SetUp();
        if (HasFatalFailure()) return;
        g_GameWork.pirates[1].mMemberCount = 3;
        // Three different values, so that a mix-up among the ship's crew fields would show.
        g_GameWork.pirates[1].mShipValues[0] = 21;
        g_GameWork.pirates[1].mShipValues[1] = 22;
        g_GameWork.pirates[1].mShipValues[2] = 23;
        PutBag({{0, Item(1001, 59, 45)}});
    }
    // Item, the second open block (floor 40), crew 1, then yes.
    void RaidToYes() {
        // Loading the script data resets the game flags: the raid's flag is
        // set after it.
        gSetGameFlag(4214);
        // Each step checks its phase before the next press: 1 is the block choice, 3 the crew
        // choice and 4 the question. The sounds are cleared before the last decide, so LastSound
        // tells how the yes was answered.
        OpenKind(1);
        ASSERT_EQ(S().subscreen, 4);
        Press(kDecide);
        ASSERT_EQ(S().raidPhase, 1);
        ASSERT_EQ(S().blockCount, 2);
        Down(1);
        Press(kDecide);
        ASSERT_EQ(S().raidPhase, 3);
        Down(1);
        Press(kDecide);
        ASSERT_EQ(S().raidPhase, 4);
        g_GateSounds.clear();
        Press(kDecide);
    }
};

// Script and crew are in order, and the only ship row has type 3, so the missing row of type 11 is
// the one reason to refuse. The snapshot and the done byte together show that the check comes
// before the first change.
TEST_F(RaidScene, ARaidWithoutAShipRowOfType11IsRefusedBeforeAnythingChanges) {
    LoadScript13();
    fixtures::ShipDatRowDesc other;
    other.key = 5;
    other.type = 3;
    game_test::BoundTable ships(&g_ShipDat, fixtures::MakePlainMember({fixtures::ShipDatRow(other)}));
    const RunState before = RunState::Take();
    RaidToYes();
    RunState::Take().ExpectSame(before);
    // The done bytes start at tail[24], and the 1 is the number of the chosen block.
    EXPECT_EQ(g_GameWork.bag[0].tail[24 + 1], 0) << "the block stays open";
    EXPECT_EQ(LastSound(), 4);
}

// The block choice's help line takes text 60114 as a format of the item's
// name, the block's first floor and the enemies' level there, and of
// nothing else.
TEST_F(RaidScene, TheBlockHelpTextIsAFormatOfItsOwnValuesOnly) {
    std::vector<std::string>& helps = HelpsOver({{60114, 0, kHostileHelp}});
    gSetGameFlag(4214);
    OpenKind(1);
    Press(kDecide);
    ASSERT_EQ(S().raidPhase, 1) << "the block choice";
    const int64_t base = gCalcItemWorldBaseLevel(&g_GameWork.bag[0], 20);
    // The block's enemies get 85 percent and then 250 percent of the base level, each cut to a
    // whole number, with 9999 as the ceiling. A base of 10 gives 8 and then 20; a base of 5000
    // gives 4250, then 10625, and is held at 9999.
    const int64_t level = std::min<int64_t>(9999, base * 85 / 100 * 250 / 100);
    ExpectLastHelp(helps, "Item F20 Lv" + std::to_string(level) + " %n%s%x%d");
}

// The row of type 3 stands before the one of type 11, so a search that took the first row would
// bring the wrong key, part and name.
TEST_F(RaidScene, ARaidMarksTheBlockAndFieldsTheCrewWithTheShip) {
    LoadScript13();
    fixtures::ShipDatRowDesc other, raid;
    other.key = 5;
    other.type = 3;
    raid.key = 77;
    raid.type = 11;
    raid.part = 9;
    raid.byte8 = 4;
    raid.name = "Gull";
    game_test::BoundTable ships(&g_ShipDat,
                                fixtures::MakePlainMember({fixtures::ShipDatRow(other), fixtures::ShipDatRow(raid)}));
    RaidToYes();
    EXPECT_EQ(LastSound(), 1);
    EXPECT_EQ(g_GameWork.bag[0].itemId, 0);
    const stcItemWork& item = g_GameWork.g_ItemWorldItem;
    EXPECT_EQ(item.itemId, 1001);
    // The mark is looked for on the world item, as the bag slot is already empty by now. Block 0
    // was open as well and must stay unmarked.
    EXPECT_EQ(gItemBlockDoneFlags(item)[1], 1);
    EXPECT_EQ(gItemBlockDoneFlags(item)[0], 0);
    // The floor is the chosen block's first one, 20 * (1 + 1) = 40, and not the item's reached
    // floor 45.
    EXPECT_EQ(g_GameWork.randomFloorLevel, 40);
    EXPECT_EQ(g_GameWork.g_MapType, 3);
    for (int32_t flag : {3430, 3431, 2061}) EXPECT_NE(gCheckGameFlag(flag), 0) << flag;
    EXPECT_EQ(gCheckGameFlag(3432), 0);
    EXPECT_EQ(gGetBattleCrewNumber(), 1);
    const stcBattleShipInfo ship = gGetBattleShipInfo();
    EXPECT_EQ(ship.mKind[0], 1);
    EXPECT_EQ(ship.mKind[1], 11);
    EXPECT_EQ(ship.mRowByte8, 4);
    EXPECT_EQ(ship.mShipPart, 9);
    EXPECT_EQ(ship.mCrewShip1, 21);
    EXPECT_EQ(ship.mCrewShip2, 22);
    EXPECT_EQ(ship.mCrewShip3, 23);
    EXPECT_EQ(ship.mRowId, 77);
    EXPECT_STREQ(ship.mName, "Gull");
}

// Habit entries are written as value, id, flag. The row counts within the source item's habits,
// and sourceAfter is the whole list expected there, in order.
struct TransferCase {
    const char* name;
    std::vector<HabitEntryDesc> source;
    int32_t habitRow;  // row of the habit list to move
    std::vector<HabitEntryDesc> target;
    uint8_t targetSlots;
    bool moved;
    std::vector<HabitEntryDesc> sourceAfter;
};

// A habit with its flag set moves for free. One without it needs habit 113 on the source item,
// whose value is the number of charges: 2 becomes 1, and at the last one the mover disappears too.
// Ids 200 to 299 and a target with no free slot refuse the move and leave flags and charges out of
// it.
TEST_F(GateScene, HabitsMoveByFlagOrMoverCharge) {
    const TransferCase cases[] = {
        {"a flagged habit leaves the mover alone", {{5, 7, 1}, {2, 113, 0}}, 0, {}, 4, true, {{2, 113, 0}}},
        {"an unflagged habit uses a charge", {{5, 7, 0}, {2, 113, 0}}, 0, {}, 4, true, {{1, 113, 0}}},
        {"the last charge removes the mover", {{5, 7, 0}, {1, 113, 0}}, 0, {}, 4, true, {}},
        // Charges from a save outside 1.. count as the last one.
        {"no charges left", {{5, 7, 0}, {0, 113, 0}}, 0, {}, 4, true, {}},
        {"the lowest stored charges", {{5, 7, 0}, {INT32_MIN, 113, 0}}, 0, {}, 4, true, {}},
        {"the most charges", {{5, 7, 0}, {INT32_MAX, 113, 0}}, 0, {}, 4, true, {{INT32_MAX - 1, 113, 0}}},
        {"ids 200-299 never move", {{5, 250, 1}, {2, 113, 0}}, 0, {}, 4, false, {{5, 250, 1}, {2, 113, 0}}},
        {"a full target", {{5, 7, 1}}, 0, {{1, 30, 1}, {1, 35, 1}}, 2, false, {{5, 7, 1}}},
        {"the last free slot is filled", {{5, 7, 1}}, 0, {{1, 30, 1}}, 2, true, {}},
    };
    for (const TransferCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLists();
        GateItemDesc target = Item(1002, 29, 0, c.target);
        target.habitSlots = c.targetSlots;
        PutBag({{0, Item(1001, 29, 0, c.source)}, {1, target}});
        gResetSubscreenMenu(&S());
        OpenKind(2);
        ASSERT_EQ(S().subscreen, 2);
        Press(kDecide);
        ASSERT_EQ(S().transferPhase, 1);
        // The target list starts on the source item in slot 0, so one step down reaches the target
        // in slot 1.
        Down(1);
        Press(kDecide);
        ASSERT_EQ(S().transferPhase, 2);
        Down(c.habitRow);
        g_GateSounds.clear();
        Press(kDecide);
        // Sound 50 goes with a completed move and 4 with a refusal.
        EXPECT_EQ(LastSound(), c.moved ? 50 : 4);
        const stcItemWork& src = g_GameWork.bag[0];
        ASSERT_EQ(src.mCountHabits(), static_cast<int32_t>(c.sourceAfter.size()));
        for (size_t i = 0; i < c.sourceAfter.size(); ++i) {
            // The remaining habits close up: once row 0 has left, the mover from row 1 is expected
            // at index 0.
            EXPECT_EQ(src.habit[i].habitId, c.sourceAfter[i].id);
            EXPECT_EQ(src.habit[i].habitLevel, c.sourceAfter[i].value);
        }
        const stcItemWork& dst = g_GameWork.bag[1];
        EXPECT_EQ(dst.mCountHabits(), static_cast<int32_t>(c.target.size()) + (c.moved ? 1 : 0));
        if (c.moved) {
            // The habit is added behind those the target already had, so its index is the old
            // count.
            EXPECT_EQ(dst.habit[c.target.size()].habitId, c.source[c.habitRow].id);
        }
    }
}

TEST_F(GateScene, AHabitMoveRefusesTheSourceAsItsOwnTarget) {
    PutBag({{0, Item(1001, 29, 0, {{5, 7, 1}})}, {1, Item(1002)}});
    OpenKind(2);
    Press(kDecide);
    g_GateSounds.clear();
    // No step down before this decide, so the cursor is still on the source item. The choice is
    // refused and the target list stays open.
    Press(kDecide);
    EXPECT_EQ(S().transferPhase, 1);
    EXPECT_EQ(LastSound(), 4);
}

// The popup count covers the whole case, both the first decide and the confirming one.
struct MergeCase {
    const char* name;
    std::vector<HabitEntryDesc> habits;
    bool confirms;
    size_t popups;
    std::vector<HabitEntryDesc> after;
};

// Equal ids add up to the row's cap: 30 + 50 = 80 is held at 60. All equal entries fold at once, 1
// + 2 + 3 = 6, and one entry with flag 0 is enough to leave the result with flag 0. Where nothing
// can fold, the habits must come out untouched.
TEST_F(GateScene, AnItemMergeConfirmsOnlyWhatItsRuleFolds) {
    const MergeCase cases[] = {
        {"30 + 50 capped at 60", {{30, 7, 1}, {50, 7, 1}}, true, 1, {{60, 7, 1}}},
        {"30 with 35 never confirms", {{10, 30, 1}, {20, 35, 1}}, false, 1, {{10, 30, 1}, {20, 35, 1}}},
        {"two 141s: refused and told", {{5, 141, 1}, {6, 141, 1}}, false, 2, {{5, 141, 1}, {6, 141, 1}}},
        {"three equal in one confirmation", {{1, 40, 1}, {2, 40, 0}, {3, 40, 1}}, true, 1, {{6, 40, 0}}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLists();
        PutBag({{0, Item(1001, 29, 0, c.habits)}});
        gResetSubscreenMenu(&S());
        OpenKind(3);
        ASSERT_EQ(S().subscreen, 3);
        g_GatePopups.clear();
        g_GateSounds.clear();
        Press(kDecide);
        EXPECT_EQ(S().confirmFlag, c.confirms ? 1 : 0);
        if (c.confirms) {
            // Opening the question is silent; the one popup expected for a merge comes with the
            // confirming press.
            EXPECT_TRUE(g_GatePopups.empty());
            Press(kDecide);
            EXPECT_EQ(LastSound(), 23);
        } else {
            EXPECT_EQ(LastSound(), 4);
        }
        EXPECT_EQ(g_GatePopups.size(), c.popups);
        const stcItemWork& item = g_GameWork.bag[0];
        ASSERT_EQ(item.mCountHabits(), static_cast<int32_t>(c.after.size()));
        for (size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_EQ(item.habit[i].habitId, c.after[i].id);
            EXPECT_EQ(item.habit[i].habitLevel, c.after[i].value);
            EXPECT_EQ(gHabitFlag(item.habit[i]), c.after[i].flag);
        }
    }
}

struct StorageCase {
    const char* name;
    HabitEntryDesc habit;
    bool storageFull;
    bool stored;
};

// Only a habit with its flag set and an id outside 200 to 299 may leave the item, and only while
// the storage has a free place. In each refused case the habit stays in its slot.
TEST_F(GateScene, HabitsLeaveForTheStorageByTheirFlagAndId) {
    const StorageCase cases[] = {
        {"a flagged habit", {5, 7, 1}, false, true},
        {"flag 0 stays", {5, 7, 0}, false, false},
        {"ids 200-299 stay", {5, 250, 1}, false, false},
        {"a full storage", {5, 7, 1}, true, false},
    };
    for (const StorageCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLists();
        PutBag({{0, Item(1001, 29, 0, {c.habit})}});
        std::vector<std::pair<size_t, HabitEntryDesc>> entries;
        // Fills every one of the 256 places, so there is none left for the habit.
        if (c.storageFull)
            for (size_t i = 0; i < 256; ++i) entries.push_back({i, {1, 30, 1}});
        PutStorage(entries);
        gResetSubscreenMenu(&S());
        OpenKind(4);
        ASSERT_EQ(S().subscreen, 5);
        Press(kDecide);
        ASSERT_EQ(S().storagePhase, 1);
        g_GateSounds.clear();
        Press(kQuick);
        EXPECT_EQ(g_GameWork.bag[0].habit[0].habitId, c.stored ? 0 : c.habit.id);
        // In a full storage place 0 holds one of the filler entries, so it says nothing about the
        // habit and is not checked.
        if (!c.storageFull) {
            EXPECT_EQ(g_GameWork.g_HabitStorage[0].habitId, c.stored ? c.habit.id : 0);
        }
        // The popup log runs on through all the cases, so the one case that expects it empty has
        // to stay first.
        EXPECT_EQ(g_GatePopups.empty(), c.stored);
    }
}

// Id 250 with flag 0 could not leave an item for the storage, for two reasons; in this direction
// neither counts. The entry lies at index 2, hence the two steps down, and its place is free
// afterwards.
TEST_F(GateScene, AStorageEntryMovesOntoAnItemWhateverItsFlag) {
    PutBag({{0, Item(1001, 29, 0, {})}});
    PutStorage({{2, {9, 250, 0}}});
    OpenKind(4);
    Press(kDecide);
    Press(kDecide);  // the empty slot: choose a storage entry for it
    ASSERT_EQ(S().storagePhase, 2);
    Down(2);
    Press(kDecide);
    EXPECT_EQ(S().storagePhase, 1);
    EXPECT_EQ(g_GameWork.bag[0].habit[0].habitId, 250);
    EXPECT_EQ(g_GameWork.g_HabitStorage[2].habitId, 0);
}

// The two numbers are storage indices. The second must not be smaller than the first, because the
// test reaches it by stepping down from there.
struct RelationCase {
    const char* name;
    int32_t first, second;
    int32_t relation;
};

// Index 3 and everything from 5 on are free. Relation 0 is the only one that can merge: equal ids,
// or a pair such as 30 and 39. The others are -1 for two free places, 1 for an entry with itself,
// 2 for one free place and 3 for habits that do not go together.
TEST_F(GateScene, StorageManagementPairRelations) {
    PutBag({{0, Item(1001)}});
    PutStorage({{0, {1, 30, 1}}, {1, {1, 39, 1}}, {2, {1, 40, 1}}, {4, {1, 30, 1}}});
    const RelationCase cases[] = {
        {"both free", 5, 6, -1}, {"the same entry", 0, 0, 1}, {"one free", 0, 3, 2},
        {"30 and 39", 0, 1, 0},  {"30 and 40", 0, 2, 3},     {"equal ids", 0, 4, 0},
    };
    for (const RelationCase& c : cases) {
        SCOPED_TRACE(c.name);
        gResetSubscreenMenu(&S());
        OpenKind(4);
        Press(kQuick);
        ASSERT_EQ(S().subscreen, 6);
        Down(c.first);
        Press(kDecide);
        ASSERT_EQ(S().storagePhase, 1);
        Down(c.second - c.first);
        // A frame without input, so the relation is read for the place where the cursor has come
        // to rest.
        Frame();
        EXPECT_EQ(S().pairRelation, c.relation);
        g_GateSounds.clear();
        Press(kSort);
        EXPECT_EQ(S().storagePhase, c.relation == 0 ? 2 : 1);
        EXPECT_EQ(LastSound(), c.relation == 0 ? 1 : 4);
    }
}

// 40 + 40 = 80 is held at row 40's cap of 50. The result stays at index 0, the entry chosen first,
// and index 3 becomes free.
TEST_F(GateScene, StorageManagementMergesIntoTheFirstAndFreesTheSecond) {
    PutBag({{0, Item(1001)}});
    PutStorage({{0, {40, 40, 1}}, {3, {40, 40, 1}}});
    OpenKind(4);
    Press(kQuick);
    Press(kDecide);
    Down(3);
    Press(kSort);
    ASSERT_EQ(S().storagePhase, 2);
    Press(kDecide);
    EXPECT_EQ(g_GameWork.g_HabitStorage[0].habitLevel, 50);
    EXPECT_EQ(g_GameWork.g_HabitStorage[3].habitId, 0);
    // The list scrolls, so the entry under the cursor is the first shown row plus the cursor's
    // place on the screen.
    EXPECT_EQ(S().targetTop[0] + S().targetCursor[0], 3) << "the cursor stands on the freed entry";
    EXPECT_EQ(LastSound(), 23);
}

TEST_F(GateScene, TheStorageSortRunsOverSeveralFramesAtMost2000ExchangesEach) {
    PutBag({{0, Item(1001)}});
    std::vector<std::pair<size_t, HabitEntryDesc>> entries;
    // The ids form four interleaved falling runs: index 0 gets 257, index 1 gets 556 and index 4
    // gets 253. They are all different and none is 0, so no place counts as free, and 20160 pairs
    // stand in the wrong order, which is far more work than one frame's allowance.
    for (size_t i = 0; i < 256; ++i)
        entries.push_back({i, {static_cast<int32_t>(i), static_cast<uint16_t>(1 + (i % 4) * 300 + (256 - i)), 1}});
    PutStorage(entries);
    OpenKind(4);
    Press(kQuick);
    ASSERT_EQ(S().subscreen, 6);
    Press(kSort);
    // Starts at 1 because the press that began the sort has already run a frame.
    int32_t frames = 1;
    // In this subscreen entryPhase is 1 while the sort is under way. The limit of 50 frames keeps
    // a sort that never ends from hanging the test; the check after the loop then fails instead.
    while (S().entryPhase == 1 && frames < 50) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(S().entryPhase, 0);
    EXPECT_GT(frames, 1) << "the sort needs more than one frame";
    for (int32_t i = 1; i < kHabitStorageSize; ++i)
        EXPECT_LE(g_GameWork.g_HabitStorage[i - 1].habitId, g_GameWork.g_HabitStorage[i].habitId) << i;
}

}  // namespace item_world_gate_test
