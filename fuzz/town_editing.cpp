// The town editor from outside bytes: the first 2648 bytes of the input
// fill the game work's TownRecord (the rest zero), the town is built and
// restored into the editor; every later byte pair is one edit: placing a
// resident or town NPC picked from its list, placing an object picked from
// the shop's list (when the placement check allows it), moving the cursor,
// removing what stands under it, clearing one kind, clearing the whole town
// or storing it. At the end the town is stored and the scene released.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/chara_creation.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/screens/townedit/town_edit.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "game_hooks_fuzz.h"

namespace {

constexpr int32_t kFuzzObjectKinds = 17;

void BindTownTables() {
    static std::vector<uint8_t> classes, shop;
    std::vector<fixtures::RowBytes> rows;
    auto add = [&](uint16_t id) {
        fixtures::RowBytes row = fixtures::ClassRow(id, static_cast<int16_t>(id), 0, 0);
        row.u8(kClassRowDisplayType, 1).u16(kClassRowHeight, 24).u16(kClassRowWidth, 6);
            for (size_t s = 0; s < 8; ++s) row.u16(kClassRowStats + 2 * s, 40);
        rows.push_back(row);
    };
    for (int16_t c : kResidentClasses) add(static_cast<uint16_t>(c));
    for (int16_t c : kTownNpcClasses) add(static_cast<uint16_t>(c));
    for (int32_t k = 0; k < kFuzzObjectKinds; ++k) add(static_cast<uint16_t>(5101 + k));
    classes = fixtures::MakePlainMember(rows);
    g_CharacterDat.mCount = static_cast<uint16_t>(rows.size());
    g_CharacterDat.mRows = reinterpret_cast<stcCharacterDat*>(classes.data() + 4);
    std::vector<fixtures::RowBytes> offered;
    for (int32_t k = 0; k < kFuzzObjectKinds; ++k) {
        fixtures::MapEditShopFields f;
        f.id = static_cast<uint16_t>(100 + k);
        f.link = static_cast<uint16_t>(5101 + k);
        offered.push_back(fixtures::MapEditShopRow(f));
    }
    shop = fixtures::MakePlainMember(offered);
    gBindDataBase(&g_MapEditShopData, shop.data(), shop.size(), "MapEditShop.dat");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    static clsTownEdit* editor = [] {
        g_HexMap.mInit();
        BindTownTables();
        return new clsTownEdit();
    }();
    const size_t head = size < sizeof g_GameWork.TownRecord ? size : sizeof g_GameWork.TownRecord;
    std::memset(&g_GameWork.TownRecord, 0, sizeof g_GameWork.TownRecord);
    std::memcpy(&g_GameWork.TownRecord, data, head);
    std::memset(g_GameWork.block3203208, 3, 100);
    g_HexMap.mResetPartSlots();
    gBuildTownMap();
    editor->mSetupResidents();
    editor->mRestoreTown(&g_GameWork.TownRecord);
    g_HexMap.m_width = g_HexMap.m_height = 20;
    g_Cursor.mPos[0] = g_Cursor.mPos[2] = 114.0f;

    static stcTownRecord stored;
    for (size_t i = head; i + 1 < size; i += 2) {
        const uint8_t op = data[i], arg = data[i + 1];
        const float x = 12.0f * (g_Cursor.mPos[0] >= 0 ? static_cast<int32_t>(g_Cursor.mPos[0] / 12.0f) : 0) + 6;
        const float z = 12.0f * (g_Cursor.mPos[2] >= 0 ? static_cast<int32_t>(g_Cursor.mPos[2] / 12.0f) : 0) + 6;
        switch (op % 9) {
            case 0:  // a resident from its list
                if (editor->mResidentListCount > 0 && editor->mPersonCount < kTownPersons) {
                    const int32_t r = editor->mResidentList[arg % editor->mResidentListCount];
                    if (gTownPlacedFlag(editor->mResidents[r]) != 0)
                        editor->mRemovePerson(editor->mFindPersonOfRecord(&editor->mResidents[r]));
                    editor->mCreatePerson(1, x, -12.0f, z, 0, r);
                }
                break;
            case 1:  // a town NPC from its list
                if (editor->mNpcListCount > 0 && editor->mPersonCount < kTownPersons) {
                    const int32_t t = editor->mNpcList[arg % editor->mNpcListCount];
                    if (gTownPlacedFlag(editor->mNpcs[t]) != 0)
                        editor->mRemovePerson(editor->mFindPersonOfRecord(&editor->mNpcs[t]));
                    editor->mCreatePerson(2, x, -12.0f, z, 0, t);
                }
                break;
            case 2:  // an object from the shop's list
                editor->mObjectKind = arg % (kFuzzObjectKinds + 2);
                editor->mPickAtCursor(1);
                if (editor->mCheckObjectPlace() == 0) editor->mCreateObject(x, -12.0f, z, editor->mObjectKind, 1);
                break;
            case 3:  // the cursor to a cell (also off the map)
                g_Cursor.mPos[0] = 12.0f * (arg % 24) + 6;
                g_Cursor.mPos[2] = 12.0f * (arg / 24 % 24) + 6;
                break;
            case 4:  // what stands under the cursor removed
                editor->mPickAtCursor(arg & 1);
                if (editor->mObjectFound != 0) editor->mRemoveObject(editor->mObjectUnderCursor);
                else if (editor->mPersonFound != 0) editor->mRemovePerson(editor->mPersonUnderCursor);
                break;
            case 5:  // one kind cleared (also an unknown kind)
                editor->mWholeMapMode = 0;
                editor->mHideKind(arg % 7);
                editor->mRemoveKind(arg % 7);
                break;
            case 6: editor->mClearTown(); break;
            case 7: editor->mStoreTown(&stored); break;
            default: editor->mTakePartSettings(arg % 70); break;
        }
    }
    editor->mStoreTown(&stored);
    editor->mClearTown();
    editor->mReleaseScene();
    for (clsCharacter& unit : g_BattleUnits) {
        unit.mRelease();
        unit.mRecord = nullptr;
    }
    return 0;
}
