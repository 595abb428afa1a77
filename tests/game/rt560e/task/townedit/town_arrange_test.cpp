// The town editor's automatic arrangement and whole-map choice, run through
// task 49 over the cursor tests' world: random parts spreading from cell
// (9, 9), persons scattered on free ground with the person slots closed up,
// the refusals of a whole-map town, the result messages, the categories and
// reached maps of the whole-map choice and its loading.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/chara_creation.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/system/fade.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/mapedit/map_edit.h"
#include "game/rt560e/task/townedit/town_edit.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/edit_recorder.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/fixtures/map_part_writer.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/hexmap/map_part_member.h"

namespace town_arrange_test {

using edit_test::EditRecorder;

// The keys name the three parts that SetUp builds and that BindCategories lists as rows 0 to 2, so
// a drawn row number leads to one of these footprints.
constexpr int32_t kSquareKey = 7;  // 2 x 2
constexpr int32_t kLongKey = 4;    // 2 wide, 3 deep
constexpr int32_t kThreeKey = 9;   // 3 x 3
// Button numbers, used as keys of the pressed map that Frame takes.
constexpr int32_t kUp = 3, kDown = 1;

int64_t FixedClock() { return 1234567; }

// Task 49 with class rows for every resident and town NPC, three part
// definitions named by MapEditCategory.dat rows 0-2, a map editor object
// for the map loading, gRand seeded under a fixed clock, and the messages
// the screens show by name.
class ArrangeScene : public cursortest::CursorScene {
protected:
    // The order matters here: the class rows, parts, category table and texts are in place before
    // TownEditTask(0) starts the editor, and each global is saved before it is overwritten so that
    // TearDown can put it back.
    void SetUp() override {
        CursorScene::SetUp();
        cursortest::ResetHeights(-12.0f);
        mSavedCount = g_CharacterDat.mCount;
        mSavedRows = g_CharacterDat.mRows;
        std::vector<fixtures::RowBytes> rows;
        // The list holds bare pointers, which have lost their array lengths, so the next line
        // picks the length by comparing the pointer with kResidentClasses.
        for (const int16_t* classes : {kResidentClasses, kTownNpcClasses}) {
            const int32_t n = classes == kResidentClasses ? kTownResidents : kTownNpcs;
            for (int32_t i = 0; i < n; ++i) {
                const auto id = static_cast<uint16_t>(classes[i]);
                fixtures::RowBytes row = fixtures::ClassRow(id, static_cast<int16_t>(id), 0, 0);
                row.u8(kClassRowDisplayType, 1).u16(kClassRowHeight, 24).u16(kClassRowWidth, 6);
                // Eight 16-bit stats lie side by side, hence the step of 2 bytes: the last one is
                // at kClassRowStats + 14.
                for (size_t s = 0; s < 8; ++s) row.u16(kClassRowStats + 2 * s, 40);
                rows.push_back(row);
            }
        }
        mClasses = fixtures::MakePlainMember(rows);
        g_CharacterDat.mCount = static_cast<uint16_t>(rows.size());
        // The rows begin 4 bytes into the member. The table only points into mClasses, so that
        // vector must stay alive and unchanged until TearDown restores the saved pointer.
        g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(mClasses.data() + 4);

        g_HexMap.mReleasePartTextures();
        g_HexMap.mResetPartSlots();
        g_HexMap.m_partMeshCount = 0;
        fixtures::CubePak pak;
        // Parts whose tops stand 12 above the bare map.
        pak.parts = {fixtures::FlatMapPart(kSquareKey, 0, 2, 2, -12.0f), fixtures::FlatMapPart(kLongKey, 0, 2, 3, -12.0f),
                     fixtures::FlatMapPart(kThreeKey, 0, 3, 3, -12.0f)};
        ASSERT_EQ(parttest::ReadParts(g_HexMap, fixtures::MakeCubePak(pak)).back(), 1);
        mTables = std::make_unique<parttest::PartTables>(
            std::vector<std::vector<uint8_t>>{fixtures::PartTableRow(kSquareKey, 0), fixtures::PartTableRow(kLongKey, 0),
                                              fixtures::PartTableRow(kThreeKey, 0)},
            std::vector<std::vector<uint8_t>>{});
        BindCategories({kSquareKey, kLongKey, kThreeKey});

        mTexts = fixtures::MakeGameStringFile({{20070, 0, "Nobody placed"},
                                               {20195, 0, "Arranged"},
                                               {20350, 0, "No ground"},
                                               {20380, 0, "No map reached"}});
        gLoadGameText(mTexts.data(), mTexts.size());
        gSetSePlayedHook(EditRecorder::NoteSe);
        mSavedTown = g_GameWork.TownRecord;
        g_GameWork.TownRecord = stcTownRecord{};
        // The map records are kept as raw bytes and then zeroed, so no record counts as reached
        // until a test writes one with Record. The copy back in TearDown relies on mRecords having
        // exactly the size of the array.
        mRecords.assign(reinterpret_cast<const uint8_t*>(g_GameWork.mapRecords),
                        reinterpret_cast<const uint8_t*>(g_GameWork.mapRecords) + sizeof g_GameWork.mapRecords);
        std::memset(static_cast<void*>(g_GameWork.mapRecords), 0, sizeof g_GameWork.mapRecords);

        mSavedMapEdit = g_MapEdit;
        mMapEdit = std::make_unique<clsMapEdit>();
        g_MapEdit = mMapEdit.get();
        saved = g_TownEdit;
        // The scene owns the editor and g_TownEdit only borrows it. The global has to be set
        // before the first TownEditTask call, and the former pointer waits in saved.
        editor = std::make_unique<clsTownEdit>();
        g_TownEdit = editor.get();
        TownEditTask(0);
        Frame();  // the edit view builds the scene
        // Map size and heights are set after the first frame because that frame builds the scene.
        // The tests count on a map of 20 by 20 cells with bare ground at -12.
        g_HexMap.m_width = g_HexMap.m_height = 20;
        cursortest::ResetHeights(-12.0f);
        Seed(11);
        // Whatever starting the editor showed or played is dropped, so LastMessage and LastSe
        // speak only of the test's own actions.
        recorder.messages.clear();
        recorder.ses.clear();
    }
    // The scene is released while g_TownEdit still points at the editor, then the global goes
    // back, and only then is the object destroyed. This way the global never holds a dead pointer;
    // g_MapEdit is handled in the same order.
    void TearDown() override {
        editor->mReleaseScene();
        g_TownEdit = saved;
        editor.reset();
        g_MapEdit = mSavedMapEdit;
        mMapEdit.reset();
        gSetRandScript(nullptr);
        gSetRandClock(nullptr);
        gStartFade(0, 0);
        g_TownLeaveStep = g_TownClearStep = g_TownResetStep = 0;
        g_TownMapLoadCount = 0;
        g_EditorSceneFlag = 0;
        gSetSePlayedHook(nullptr);
        gLoadGameText(nullptr, 0);
        // Flags live in global game state, so those set through Unlock are cleared here; a flag
        // set directly with gSetGameFlag would stay on for later tests.
        for (int32_t flag : mFlags) gClearGameFlag(flag);
        std::memcpy(static_cast<void*>(g_GameWork.mapRecords), mRecords.data(), mRecords.size());
        g_GameWork.TownRecord = mSavedTown;
        // These tables were bound to buffers that the scene owns, so they are cleared before the
        // scene's members are destroyed.
        g_MapEditMapData.mClear();
        g_MapEditCategoryData.mClear();
        mTables.reset();
        g_HexMap.mReleasePartTextures();
        g_HexMap.mResetPartSlots();
        g_HexMap.m_partMeshCount = 0;
        g_CharacterDat.mCount = mSavedCount;
        g_CharacterDat.mRows = mSavedRows;
        cursortest::ReleaseButtons();
        cursortest::ResetHeights();
        CursorScene::TearDown();
    }
    // gRand from a known state under a fixed clock: the same draws on every
    // run, whatever ran before.
    static void Seed(uint32_t seed) {
        // The clock goes in before the seeding, and only clockState is changed in the state that
        // was read, so gSeedRand starts from the same clock conditions each time.
        gSetRandClock(FixedClock);
        stcRandState state = gGetRandState();
        state.clockState = 1;
        gSetRandState(state);
        gSeedRand(seed);
    }
    // Builds one 74-byte row for each key, with the key at offset 2. The position in the list
    // becomes the row number that mRandomPartRow returns, and an empty list gives a table without
    // rows.
    void BindCategories(const std::vector<uint16_t>& keys) {
        std::vector<fixtures::RowBytes> rows;
        for (uint16_t key : keys) {
            fixtures::RowBytes row(74);
            row.u16(2, key);
            rows.push_back(row);
        }
        mCategories = fixtures::MakePlainMember(rows);
        ASSERT_TRUE(gBindDataBase(&g_MapEditCategoryData, mCategories.data(), mCategories.size(), "MapEditCategory.dat"));
    }
    // Runs one step of the task with the given buttons, mapped from button number to press value,
    // and releases them afterwards. A press therefore lasts a single frame, and a test that needs
    // two presses calls this twice.
    void Frame(const std::map<int32_t, int32_t>& pressed = {}) {
        cursortest::SetButtons({}, pressed);
        TownEditTask(1);
        cursortest::ReleaseButtons();
    }
    void Decide() { Frame({{g_DecideButton, 2}}); }
    void Unlock(int32_t flag) {
        gSetGameFlag(flag);
        mFlags.push_back(flag);
    }
    // An empty text or -1 stands for nothing recorded, so a missing message or sound shows up as a
    // failed comparison instead of a call to back() on an empty list.
    std::string LastMessage() const { return recorder.messages.empty() ? "" : recorder.messages.back().text; }
    int32_t LastSe() const { return recorder.ses.empty() ? -1 : recorder.ses.back(); }
    // The persons fill slots 0 .. count - 1 and no later slot.
    ::testing::AssertionResult PersonsDense() const {
        for (int32_t i = 0; i < kTownPersons; ++i) {
            const bool held = editor->mUnits[i] != nullptr;
            // With 3 persons, slots 0 to 2 must hold a unit and slot 3 onwards must be empty. A
            // gap at slot 1 and a leftover in slot 5 both make the two sides differ.
            if (held != (i < editor->mPersonCount))
                return ::testing::AssertionFailure() << "slot " << i << (held ? " holds" : " is empty") << " with "
                                                     << editor->mPersonCount << " persons";
        }
        return ::testing::AssertionSuccess();
    }
    int32_t Count(const int32_t* available, int32_t n) const {
        return static_cast<int32_t>(std::count_if(available, available + n, [](int32_t a) { return a != 0; }));
    }
    int32_t PersonsOf(const stcCharaRecord* first, int32_t n) const {
        int32_t count = 0;
        for (int32_t i = 0; i < kTownPersons; ++i) {
            const clsCharacter* unit = editor->mUnits[i];
            // A person's group is told by where its record pointer lies: inside the n records
            // starting at first. This works because the persons point straight into the editor's
            // own record arrays.
            if (unit != nullptr && unit->mRecord >= first && unit->mRecord < first + n) ++count;
        }
        return count;
    }
    // Creates a person of kind 1 on the centre of a cell and returns the slot it took. Cells are
    // 12 units wide, so cell 1 gives 12 + 6 = 18.
    int32_t Resident(int32_t r, int32_t cx, int32_t cz) {
        return editor->mCreatePerson(1, 12.0f * cx + 6, -12.0f, 12.0f * cz + 6, 0, r);
    }
    // The same for kind 2, a town NPC; t is its index among the town NPCs.
    int32_t Npc(int32_t t, int32_t cx, int32_t cz) {
        return editor->mCreatePerson(2, 12.0f * cx + 6, -12.0f, 12.0f * cz + 6, 0, t);
    }

    EditRecorder recorder;
    std::unique_ptr<clsTownEdit> editor;
    clsTownEdit* saved = nullptr;
    std::unique_ptr<clsMapEdit> mMapEdit;
    clsMapEdit* mSavedMapEdit = nullptr;
    std::unique_ptr<parttest::PartTables> mTables;
    std::vector<uint8_t> mClasses, mCategories, mTexts, mRecords, mMaps;
    std::vector<int32_t> mFlags;
    uint16_t mSavedCount = 0;
    stcCharacterDat* mSavedRows = nullptr;
    stcTownRecord mSavedTown{};
};

// ---- arranging

TEST_F(ArrangeScene, RandomPartsStartOnNineNineAndEachFurtherPartTouchesTheGround) {
    // Several seeds give different layouts, so the rules below are checked on more than one
    // drawing order.
    for (uint32_t seed : {11u, 12u, 13u}) {
        Seed(seed);
        ASSERT_EQ(editor->mArrange(1), 0) << "seed " << seed;
        const int32_t placed = g_HexMap.m_partMeshCount;
        // At least two parts are needed, or the overlap check below would have no pair to compare.
        ASSERT_GE(placed, 2) << "seed " << seed;
        EXPECT_EQ(g_HexMap.m_partSlots[0].firstX, 9);
        EXPECT_EQ(g_HexMap.m_partSlots[0].firstZ, 9);
        EXPECT_EQ(editor->mRecord.mPartCount, placed) << "the record lists every placed part";
        EXPECT_EQ(editor->mRecord.mParts[0].mX, 9);
        EXPECT_EQ(editor->mRecord.mParts[0].mZ, 9);
        for (int32_t i = 0; i < placed; ++i) {
            const stcMapPartSlot& s = g_HexMap.m_partSlots[i];
            EXPECT_EQ(s.rotation, 0);
            EXPECT_TRUE(s.firstX >= 0 && s.firstZ >= 0 && s.endX <= 20 && s.endZ <= 20) << "part " << i;
            for (int32_t j = 0; j < i; ++j) {
                const stcMapPartSlot& o = g_HexMap.m_partSlots[j];
                // The end cells are exclusive, so parts may share an edge. Spans 9 to 11 and 11 to
                // 13 do not overlap, since 11 < 11 is false; spans 9 to 11 and 10 to 12 do.
                EXPECT_FALSE(s.firstX < o.endX && o.firstX < s.endX && s.firstZ < o.endZ && o.firstZ < s.endZ)
                    << "parts " << j << " and " << i << " overlap";
            }
        }
        EXPECT_EQ(g_HexMap.m_width, 20);
    }
    // A second arrangement replaces the parts rather than adding to them.
    Seed(11);
    // The same seed is used for both runs, so the draws match and the counts must be equal. Parts
    // left over from the first run would change the second count.
    editor->mArrange(1);
    const int32_t first = g_HexMap.m_partMeshCount;
    Seed(11);
    editor->mArrange(1);
    EXPECT_EQ(g_HexMap.m_partMeshCount, first);
}

TEST_F(ArrangeScene, LaterCategoryRowsAreDrawnOnlyOnceTheirPartIsBought) {
    // 40 rows: rows 36-39 stand for the shop's map parts 0-3, of which only
    // part 2 (flag 3902) is bought.
    std::vector<uint16_t> keys(40, kSquareKey);
    BindCategories(keys);
    std::vector<fixtures::RowBytes> shop;
    for (int32_t k = 0; k < 4; ++k) {
        fixtures::MapEditShopFields f;
        f.id = static_cast<uint16_t>(k);
        f.flagNo = static_cast<int16_t>(3900 + k);
        shop.push_back(fixtures::MapEditShopRow(f));
    }
    std::vector<uint8_t> member = fixtures::MakePlainMember(shop);
    ASSERT_TRUE(gBindDataBase(&g_MapEditShopData, member.data(), member.size(), "MapEditShop.dat"));
    Unlock(3902);
    // Row 36 + k belongs to shop part k with flag 3900 + k. The draws 39, 37 and 36 meet the unset
    // flags 3903, 3901 and 3900 and are thrown away; 38 meets flag 3902 and is kept. All four
    // values being used shows that a locked row leads to a new draw.
    const int32_t values[] = {39, 37, 36, 38};
    stcRandScript script;
    script.values = values;
    script.count = 4;
    gSetRandScript(&script);
    EXPECT_EQ(clsTownEdit::mRandomPartRow(), 38) << "rows 39, 37 and 36 are locked";
    EXPECT_EQ(script.used, 4);
    // The script is a local variable, so the random source has to let go of it before the test
    // ends.
    gSetRandScript(nullptr);
    EXPECT_LT(clsTownEdit::mRandomPartRow(), 40);
    // The shop rows sit in a local buffer, so the table is cleared here and not left to TearDown.
    g_MapEditShopData.mClear();
    BindCategories({});
    // Without rows there is nothing to draw, which is reported as -1; mArrange then returns 1
    // instead of looking for a part.
    EXPECT_EQ(clsTownEdit::mRandomPartRow(), -1);
    EXPECT_EQ(editor->mArrange(1), 1) << "no part can be laid";
}

TEST_F(ArrangeScene, ArrangingResidentsKeepsTheTownNpcsAndLeavesThePersonSlotsClosedUp) {
    editor->mResidentAvailable[2] = 1;
    // Residents and town NPCs are created alternately, in slots 0 to 3. Taking the residents out
    // leaves gaps at 0 and 2, so the NPCs have to move from 1 and 3 to 0 and 1.
    ASSERT_EQ(Resident(0, 1, 1), 0);
    ASSERT_EQ(Npc(0, 2, 2), 1);
    ASSERT_EQ(Resident(2, 3, 3), 2);
    ASSERT_EQ(Npc(1, 4, 4), 3);
    const clsCharacter* npc0 = editor->mUnits[1];
    const clsCharacter* npc1 = editor->mUnits[3];
    // The argument is a set of bits: 1 for parts, 2 for residents, 4 for town NPCs. With 2 alone
    // the two NPCs stay, which is why the total expected below is 2 plus the available residents.
    ASSERT_EQ(editor->mArrange(2), 0);
    EXPECT_TRUE(PersonsDense());
    EXPECT_EQ(editor->mUnits[0], npc0) << "the town NPCs keep their order at the front";
    EXPECT_EQ(editor->mUnits[1], npc1);
    const int32_t residents = Count(editor->mResidentAvailable, kTownResidents);
    EXPECT_EQ(PersonsOf(editor->mResidents, kTownResidents), residents) << "every available resident placed once";
    EXPECT_EQ(editor->mPersonCount, 2 + residents);
    std::set<std::pair<int32_t, int32_t>> cells;
    for (int32_t i = 0; i < editor->mPersonCount; ++i) {
        const clsCharacter* unit = editor->mUnits[i];
        // Dividing by the cell width and cutting off the fraction gives the cell: 30 / 12 = 2.5
        // becomes cell 2, whose centre is 12 * 2 + 6 = 30 again.
        const int32_t cx = static_cast<int32_t>(unit->mPos[0] / 12.0f), cz = static_cast<int32_t>(unit->mPos[2] / 12.0f);
        EXPECT_TRUE(cx >= 0 && cx < 20 && cz >= 0 && cz < 20) << "person " << i << " off the map";
        EXPECT_FLOAT_EQ(unit->mPos[0], 12.0f * cx + 6) << "on the cell centre";
        EXPECT_TRUE(cells.insert({cx, cz}).second) << "two persons on cell " << cx << ", " << cz;
        EXPECT_EQ(gTownPlacedFlag(*unit->mRecord), 1);
    }
    // Arranging everyone again keeps the slots closed up and the count right.
    ASSERT_EQ(editor->mArrange(6), 0);
    EXPECT_TRUE(PersonsDense());
    EXPECT_EQ(editor->mPersonCount, residents + Count(editor->mNpcAvailable, kTownNpcs));
}

TEST_F(ArrangeScene, ScatteringReportsNobodyPlacedAndNoFreeUnit) {
    // Here 0 means residents and 1 town NPCs, unlike the bits that mArrange takes, so 2 is an
    // unknown kind. The result is 0 for success, 2 for nobody placed and 4 for no free unit.
    const struct {
        const char* what;
        int32_t which;
        bool noGround, noNpc;
        int32_t expected;
    } cases[] = {
        {"an unknown kind", 2, false, false, 2},
        {"no available town NPC", 1, false, true, 2},
        {"no ground anywhere", 0, true, false, 2},
        {"residents on ground", 0, false, false, 0},
    };
    for (const auto& c : cases) {
        // Heights are set anew for each case, so the case without ground does not affect the next
        // one. The last case leaves ground at -12, which the check after the loop needs. The
        // emptied NPC list is not refilled; the later cases only use residents.
        cursortest::ResetHeights(c.noGround ? 0.0f : -12.0f);
        if (c.noNpc) std::fill(std::begin(editor->mNpcAvailable), std::end(editor->mNpcAvailable), 0);
        EXPECT_EQ(editor->mScatterPersons(c.which), c.expected) << c.what;
    }
    // Every battle unit in use: the scattering stops at the first free cell.
    std::vector<int32_t> taken;
    for (int32_t u = 0; u < kBattleUnitCount; ++u) {
        // Units already active are left alone and not listed, so the clean-up frees just those
        // taken here.
        if (g_BattleUnits[u].mIsActive()) continue;
        g_BattleUnits[u].mActive = 1;
        // Cell 70 gives 12 * 70 + 6 = 846, far beyond the 240 units of the 20-cell map, so the
        // borrowed units stand on none of its cells.
        g_BattleUnits[u].mPos[0] = g_BattleUnits[u].mPos[2] = 12.0f * 70 + 6;
        taken.push_back(u);
    }
    // There is ground but no unit, hence 4 and not the 2 that stands for nobody placed.
    EXPECT_EQ(editor->mScatterPersons(0), 4);
    for (int32_t u : taken) g_BattleUnits[u].mActive = 0;
}

// ---- the menu and its confirmation

TEST_F(ArrangeScene, AWholeMapTownRefusesTheRowsThatLayParts) {
    // Rows 0 to 4 choose the bits 1, 2, 4, 6 and 7. Rows 0 and 4 contain the parts bit, so with a
    // whole map they stay in the menu with sound 4 and no bits set; without one the same rows
    // reach the confirmation.
    const struct {
        int32_t row;
        uint8_t wholeMap;
        int32_t state, kinds, se;
    } cases[] = {
        {0, 1, kTownEditArrangeMenu, 0, 4}, {4, 1, kTownEditArrangeMenu, 0, 4},
        {1, 1, kTownEditArrangeConfirm, 2, 1}, {2, 1, kTownEditArrangeConfirm, 4, 1},
        {3, 1, kTownEditArrangeConfirm, 6, 1}, {0, 0, kTownEditArrangeConfirm, 1, 1},
        {4, 0, kTownEditArrangeConfirm, 7, 1},
    };
    for (const auto& c : cases) {
        editor->mWholeMapMode = c.wholeMap;
        // Cleared before each case, so a refused row must show 0 and cannot pass on a value from
        // the row before.
        editor->mArrangeKinds = 0;
        editor->mArrangeCursor = static_cast<int16_t>(c.row);
        editor->mState = kTownEditArrangeMenu;
        Decide();
        EXPECT_EQ(editor->mState, c.state) << "row " << c.row << " whole map " << int(c.wholeMap);
        EXPECT_EQ(editor->mArrangeKinds, c.kinds) << "row " << c.row;
        EXPECT_EQ(LastSe(), c.se) << "row " << c.row;
    }
    EXPECT_EQ(editor->mConfirmCursor, 1) << "the confirmation opens on no";
    editor->mArrangeCursor = 0;
    editor->mState = kTownEditArrangeMenu;
    // The last case left the cursor elsewhere, so it was put on row 0 first; up from there must
    // land on row 4, the last of the five.
    Frame({{kUp, 2}});
    EXPECT_EQ(editor->mArrangeCursor, 4) << "the cursor wraps";
    Frame({{g_CancelButton, 2}});
    EXPECT_EQ(editor->mState, kTownEditMainMenu);
}

TEST_F(ArrangeScene, TheConfirmationArrangesOnYesAndShowsTheResult) {
    // No on decide goes back to the menu; cancel on yes moves to no first.
    editor->mState = kTownEditArrangeConfirm;
    editor->mArrangeKinds = 4;
    // On the confirmation 0 is yes and 1 is no.
    editor->mConfirmCursor = 1;
    Decide();
    EXPECT_EQ(editor->mState, kTownEditArrangeMenu);
    editor->mState = kTownEditArrangeConfirm;
    Frame({{kDown, 2}});
    EXPECT_EQ(editor->mConfirmCursor, 0);
    Frame({{g_CancelButton, 2}});
    EXPECT_EQ(editor->mConfirmCursor, 1);
    EXPECT_EQ(editor->mState, kTownEditArrangeConfirm);

    // Town NPCs with none available: nobody placed.
    std::fill(std::begin(editor->mNpcAvailable), std::end(editor->mNpcAvailable), 0);
    // Cleared so that the check below proves the town is marked as modified even when the
    // arrangement placed nobody.
    editor->mModified = 0;
    editor->mConfirmCursor = 0;
    Decide();
    EXPECT_EQ(LastMessage(), "Nobody placed");
    EXPECT_EQ(LastSe(), 4);
    EXPECT_EQ(recorder.messages.back().frames, 75);
    EXPECT_EQ(editor->mState, kTownEditView);
    EXPECT_EQ(editor->mModified, 1);

    // Residents: arranged.
    editor->mState = kTownEditArrangeConfirm;
    editor->mArrangeKinds = 2;
    editor->mConfirmCursor = 0;
    Decide();
    EXPECT_EQ(LastMessage(), "Arranged");
    EXPECT_EQ(LastSe(), 1);
    EXPECT_GT(editor->mPersonCount, 0);
}

// ---- the whole-map choice

class WholeMapScene : public ArrangeScene {
protected:
    // The order of the rows matters: mMapRows, mMapRow30041 and mMapRow30004 hold row indexes of
    // this table, not map numbers.
    void Bind(const std::vector<fixtures::MapEditMapFields>& rows) {
        std::vector<fixtures::RowBytes> bytes;
        for (const auto& row : rows) bytes.push_back(fixtures::MapEditMapRow(row));
        mMaps = fixtures::MakePlainMember(bytes);
        ASSERT_TRUE(gBindDataBase(&g_MapEditMapData, mMaps.data(), mMaps.size(), "MapEditMap.dat"));
    }
    // Map record i keys the flag and has been reached or not.
    void Record(int32_t index, int32_t flag, bool reached) {
        fixtures::SavedRecordBytes record(fixtures::SavedRecord::kMapRecord);
        record.set("value56", flag).set("shown28", reached ? 1 : 0);
        std::memcpy(static_cast<void*>(&g_GameWork.mapRecords[index]), record.bytes().data(), sizeof(stcMapRecord));
    }
    std::vector<uint16_t> Categories() const {
        return {editor->mCategories, editor->mCategories + editor->mCategoryCount};
    }
};

TEST_F(WholeMapScene, CategoriesComeOnceFromUnlockedRowsAndTheTwoMapsStandAlone) {
    Bind({{150, "A", 0, 3001},
          {151, "B", 0, 3002},
          {30001, "Own", 0, 0},
          {30041, "Harbour", 0, 3003},
          {30004, "Keep", 0, 3004},
          {1801, "Past", 0, 3005},
          {4001, "Forty", 0, 3006},
          {302, "Locked", 0, 3007},
          {50, "Low", 0, 3008}});
    for (int32_t flag : {3001, 3002, 3003, 3004, 3005, 3006, 3008}) Unlock(flag);
    editor->mBuildMapCategories();
    // An area is the map number divided by 100, less one: 150 and 151 both give 0 and are listed
    // once, 4001 gives 39. Maps 30041 and 30004 appear under their own numbers. Map 302 has its
    // flag unset, 50 would fall below area 0, and 1801 adds no entry although its flag is set.
    EXPECT_EQ(Categories(), (std::vector<uint16_t>{0, 299, 30041, 30004, 39}));
    EXPECT_EQ(editor->mMapRow30041, 3);
    EXPECT_EQ(editor->mMapRow30004, 4);

    // Maps of area 0: unlocked and reached by one of the first 400 records.
    Record(0, 3001, true);
    // Record 1 carries the flag of map 151 but is not reached, so only map 150 counts. Once record
    // 399 has the same flag and is reached, map 151 counts too: an unreached match does not end
    // the search.
    Record(1, 3002, false);
    EXPECT_EQ(editor->mCollectMaps(0), 1);
    Record(399, 3002, true);
    EXPECT_EQ(editor->mCollectMaps(0), 2);
    EXPECT_EQ(editor->mMapRows, (std::vector<uint16_t>{0, 1}));
    // Record 399 is emptied first, so the only reached record with flag 3002 is the one at index
    // 400, just outside the range searched.
    Record(399, 0, false);
    Record(400, 3002, true);
    EXPECT_EQ(editor->mCollectMaps(0), 1) << "records past the 400th are not searched";
}

TEST_F(WholeMapScene, SeventeenReachedMapsOfOneAreaAreAllListed) {
    std::vector<fixtures::MapEditMapFields> rows;
    for (int32_t i = 0; i < 17; ++i) {
        // Maps 501 to 517 all fall in area 4, since 501 / 100 - 1 = 4, and each has its own flag
        // and its own reached record.
        rows.push_back({static_cast<uint16_t>(501 + i), "M", 0, static_cast<int16_t>(3100 + i)});
        Unlock(3100 + i);
        Record(i, 3100 + i, true);
    }
    Bind(rows);
    EXPECT_EQ(editor->mCollectMaps(4), 17);
    ASSERT_EQ(editor->mMapRows.size(), 17u);
    EXPECT_EQ(editor->mMapRows[16], 16);
    // Collecting for an area without maps must also empty the list left by the previous call.
    EXPECT_EQ(editor->mCollectMaps(5), 0);
    EXPECT_TRUE(editor->mMapRows.empty());
}

TEST_F(WholeMapScene, ChoosingAMapStandingAloneSkipsTheMapListAndLoadsIt) {
    Bind({{150, "A", 0, 3001}, {30041, "Harbour", 0, 3003}, {250, "Unreached", 0, 3009}});
    for (int32_t flag : {3001, 3003, 3009}) Unlock(flag);
    Record(0, 3001, true);
    editor->mWholeMapMode = 1;
    editor->mState = kTownEditMainMenu;
    editor->mMenuCursor = 1;
    Decide();
    ASSERT_EQ(editor->mState, kTownEditWholeMap);
    // Map 250 gives area 1 because its flag is set; that no record reaches it only matters once
    // the area is opened. The cursor values used below are positions in this list.
    ASSERT_EQ(Categories(), (std::vector<uint16_t>{0, 299, 30041, 1}));

    // An area without a reached map is refused.
    editor->mCategoryCursor = 3;
    Decide();
    EXPECT_EQ(LastMessage(), "No map reached");
    EXPECT_EQ(LastSe(), 4);
    EXPECT_EQ(editor->mMapChoicePhase, 0);

    // Area 0 opens its map list; cancel goes back to the areas.
    recorder.messages.clear();
    editor->mCategoryCursor = 0;
    Decide();
    EXPECT_EQ(editor->mMapChoicePhase, 1);
    EXPECT_EQ(editor->mMapRows.size(), 1u);
    Frame({{g_CancelButton, 2}});
    EXPECT_EQ(editor->mMapChoicePhase, 0);

    // 30041 goes straight to the confirmation; no goes back to the areas.
    editor->mCategoryCursor = 2;
    Decide();
    EXPECT_EQ(editor->mMapChoicePhase, 2);
    EXPECT_EQ(editor->mConfirmCursor, 1);
    Decide();
    EXPECT_EQ(editor->mMapChoicePhase, 0);
    // The area cursor still stands on 30041 after the no, so one more decide reopens the
    // confirmation, which is then set to yes.
    Decide();
    editor->mConfirmCursor = 0;
    Decide();
    ASSERT_EQ(editor->mMapChoicePhase, 3);
    EXPECT_EQ(g_TownMapLoadCount, 10);

    // The loading runs one action a frame and ends in the edit view with the
    // town's map set.
    editor->mRecord.mMapId = 0;
    int32_t frames = 0;
    // The limit of 20 frames turns a loading that never finishes into a failed count instead of an
    // endless loop.
    while (editor->mState == kTownEditWholeMap && frames < 20) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 11);
    EXPECT_EQ(editor->mState, kTownEditView);
    EXPECT_EQ(editor->mRecord.mMapId, 30041);
    EXPECT_EQ(editor->mModified, 1);
    EXPECT_EQ(editor->mMapChoicePhase, 0);
    EXPECT_EQ(g_TownMapLoadCount, 0);
}

}  // namespace town_arrange_test
