/*
 * Builds the world in which script system commands run and records what they show. SetUp loads a
 * saved game record, a message file and an item table, then installs two recording hooks. Call and
 * Command each assemble a script of one command and hand it to Run, which loads and starts it. The
 * hooks append to g_Notices and g_Items, which a test then compares with texts from M and the skin
 * colours. TearDown unbinds the texts and items, resets battle, field and background globals, and
 * loads the saved record again.
 */
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/task/basefield/base_field.h"
#include "game/rt560e/task/field/field_setup.h"
#include "tests/game/rt560e/game/script/system/system_world.h"

#include <algorithm>
#include <cstring>

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/item_storage.h"
#include "game/rt560e/game/script/system/system_hooks.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/system/window_kit.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/game_work_writer.h"
#include "tests/fixtures/item_table_writer.h"

namespace system_test {

std::vector<ShownNotice> g_Notices;
std::vector<ShownItem> g_Items;

namespace {

// File scope keeps these bytes alive after SetUp returns, while the text and item tables are
// bound.
std::vector<uint8_t> g_TextFile;
std::vector<uint8_t> g_ItemTable;

// Building a std::string from a null pointer is undefined, so a null text is stored as "". A test
// therefore cannot tell a null text from an empty one.
void RecordWindow(int32_t, int32_t y, int32_t, int32_t lines, int32_t frames, const int32_t colour[4],
                  const char* text1, const char* text2, int32_t delay) {
    g_Notices.push_back({y, lines, frames, {colour[0], colour[1], colour[2], colour[3]}, text1 ? text1 : "",
                         text2 ? text2 : "", delay});
}
// Stores the item's id, not its pointer, so the record stays usable after the item is gone; -1
// means no item was passed.
void RecordItem(int32_t, int32_t y, int32_t frames, const int32_t colour[4], const char* text, const stcItemWork* item,
                int32_t delay) {
    g_Items.push_back({y, frames, {colour[0], colour[1], colour[2], colour[3]}, text ? text : "",
                       item != nullptr ? item->itemId : -1, delay});
}
const stcSystemCommandHooks kRecorder = {RecordWindow, RecordItem, nullptr, nullptr, nullptr};

// Every message id the commands of the groups show.
constexpr uint32_t kMessages[] = {
    10261, 10262, 20004, 20006, 20007, 20008, 20009, 20026, 20047, 20066, 20068, 20084, 20085, 20096, 20133,
    20134, 20136, 20137, 20138, 20145, 20154, 20157, 20159, 20165, 20179, 20187, 20203, 20219, 20251, 20263,
    20274, 20275, 20276, 20285, 20296, 20307, 20341, 20348, 20349, 50046, 50062, 50072, 50115, 50139, 50163,
    50188, 50241, 50272, 70004, 80098, 80347, 80348, 80349, 80350, 80351, 80352, 80353, 80354, 80355, 80356,
    80357, 80358, 80359, 80360, 80361, 80932, 80933, 80934, 80937};

}  // namespace

// Makes both the loaded text and the expected one, so M(10261) is "m10261" on both sides of a
// comparison.
std::string M(uint32_t id) { return "m" + std::to_string(id); }
std::vector<int32_t> SkinBlue() { return {g_UiColorBlue[0], g_UiColorBlue[1], g_UiColorBlue[2], g_UiColorBlue[3]}; }
std::vector<int32_t> SkinRed() { return {g_UiColorRed[0], g_UiColorRed[1], g_UiColorRed[2], g_UiColorRed[3]}; }

void SystemCommands::SetUp() {
    script_test::ScriptHarness::SetUp();
    const fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
    ASSERT_TRUE(gLoadGameWorkImage(image.bytes().data(), image.bytes().size()));
    std::vector<fixtures::GameTextEntry> texts;
    for (uint32_t id : kMessages) texts.push_back({id, 0, M(id)});
    texts.push_back({60106, 0, "[%s]"});
    // Needed because 60106 is appended after 80937, the last id of kMessages, and would otherwise
    // stand out of order.
    std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    g_TextFile = fixtures::MakeGameStringFile(texts);
    gLoadGameText(g_TextFile.data(), g_TextFile.size());
    std::vector<fixtures::ItemTableRow> rows;
    for (int32_t id : kTableItems) rows.push_back(fixtures::ItemTableRow(static_cast<uint16_t>(id)).kind(10));
    g_ItemTable = fixtures::MakeItemTable(rows);
    ASSERT_TRUE(gBindDataBase(&g_ItemDat, g_ItemTable.data(), g_ItemTable.size(), "mitem.dat"));
    gSetSystemCommandHooks(&kRecorder);
    // The records are globals, so without this a test would also see the notices and items of the
    // one before.
    g_Notices.clear();
    g_Items.clear();
    mAction.mClear();
}

void SystemCommands::TearDown() {
    for (clsCharacter& unit : g_BattleUnits) {
        unit.mActive = 0;
        unit.mRecord = nullptr;
        unit.mScriptFlag = 0;
    }
    // Unbound here because the next SetUp assigns a new vector to g_ItemTable, which can free the
    // bytes bound now.
    g_ItemDat.mClear();
    gLoadGameText(nullptr, 0);
    g_BgSavedFullScreenTexture = 0;
    g_Bg.mMode = 0;
    g_BaseNoticeCounter = 0;
    g_BattleBonusCounter = 0;
    g_FieldLockMask = 0;
    script_test::ScriptHarness::TearDown();
    const fixtures::SavedRecordBytes image(fixtures::SavedRecord::kGameWork);
    gLoadGameWorkImage(image.bytes().data(), image.bytes().size());
}

// Adds the End itself, so callers must not. The old script data is freed first, which lets one
// test run several scripts. The callback comes after loading and just before the start, so state
// it sets is what the command meets.
void SystemCommands::Run(ScriptAssembler& a, stcBattleAction* action, const std::function<void()>& prepare) {
    a.End();
    script.mFreeData();
    script_test::LoadScripts({{1, a.Bytes()}});
    if (prepare) prepare();
    clsScriptWork* work = nullptr;
    gStartScriptWork(1, action, nullptr, nullptr, 0, nullptr, &work);
}

void SystemCommands::Call(int32_t number, int64_t argument, stcBattleAction* action,
                          const std::function<void()>& prepare) {
    ScriptAssembler a;
    a.Op(0x7808, {Imm(number), Imm(argument)});
    Run(a, action, prepare);
}

// Every operand becomes an immediate value; a script that needs another operand kind has to be
// assembled by the test and given to Run.
void SystemCommands::Command(int32_t opcode, std::vector<int64_t> operands, stcBattleAction* action,
                             const std::function<void()>& prepare) {
    std::vector<fixtures::ScriptOperand> ops;
    for (int64_t v : operands) ops.push_back(Imm(v));
    ScriptAssembler a;
    a.Op(opcode, ops);
    Run(a, action, prepare);
}

// Inserts item 500 into lists 0 and 1 until gInsertItem returns a negative value, which is the
// only way out of the loop.
void SystemCommands::FillBoth() {
    for (int32_t list = 0; list < 2; ++list) {
        stcItemWork item;
        std::memset(static_cast<void*>(&item), 0, sizeof item);
        item.itemId = 500;
        while (gInsertItem(list, &item) >= 0) {
        }
    }
}

// Returns the fixture's single action, so a second call overwrites the targets of the first.
// Action({3, 5}) sets mTargets[0] to 3, mTargets[1] to 5 and the count to 2. The list must fit
// mTargets.
stcBattleAction* SystemCommands::Action(std::initializer_list<int32_t> targets) {
    mAction.mClear();
    int16_t n = 0;
    for (int32_t t : targets) mAction.mTargets[n++] = static_cast<int16_t>(t);
    mAction.mTargetCount = n;
    return &mAction;
}

}  // namespace system_test
