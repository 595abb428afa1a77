// The progress rules over outside table rows: the input holds dungeon.dat,
// char.dat and mitem.dat members (a u16 length before each of the first
// two, the rest for the third) and, where bytes are left in a 2,500-byte
// window after them, the story flags. The class unlocks, the content marks
// and the checks of a loaded game run over whatever the members bind to, and
// must neither crash nor read past a row.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/progress_scaling.h"
#include "game/rt560e/rules/gamefuncs/progress_tables.h"

namespace {

// A member cut from the input; each lives in a buffer of exactly its size.
std::vector<uint8_t> Take(const uint8_t*& data, size_t& size, bool sized) {
    size_t n = size;
    if (sized) {
        if (size < 2) return {};
        n = Zant::Core::ReadU16(data);
        data += 2;
        size -= 2;
        if (n > size) n = size;
    }
    std::vector<uint8_t> out(data, data + n);
    data += n;
    size -= n;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> dungeon = Take(data, size, true);
    std::vector<uint8_t> chara = Take(data, size, true);
    std::vector<uint8_t> item = Take(data, size, true);
    gClearGameFlags();
    if (size != 0)
        std::memcpy(g_GameWork.GameFlags, data, size < sizeof g_GameWork.GameFlags ? size : sizeof g_GameWork.GameFlags);
    if (!dungeon.empty()) gBindDataBase(&g_DungeonDat, dungeon.data(), dungeon.size(), "dungeon.dat");
    if (!chara.empty()) gBindDataBase(&g_CharacterDat, chara.data(), chara.size(), "char.dat");
    if (!item.empty()) gBindDataBase(&g_ItemDat, item.data(), item.size(), "mitem.dat");
    g_GameWork.rosterCount = 1;
    g_GameWork.roster[0].classId = 150;
    g_GameWork.roster[0].equip[0].itemId = g_ItemDat.mRows != nullptr && g_ItemDat.mCount > 0
                                               ? Zant::Core::ReadU16(g_ItemDat.mRows[0].mBytes + 20)
                                               : 0;

    gUpdateClassUnlocks();
    gApplyFlag2670Set();
    gUpdateContentMarks();
    gUpdateExtraModeValues();
    static_cast<void>(gCountLoadedContentProblems());
    static_cast<void>(gIsContentNumberUsed(200));
    static_cast<void>(gCheckRosterRoomForMap(3003));
    for (const stcClassUnlockRow& row : g_ClassUnlockTable) gCloseContentMapByMember(row.classId);

    g_DungeonDat.mClear();
    g_CharacterDat.mClear();
    g_ItemDat.mClear();
    g_GameWork.rosterCount = 0;
    g_GameWork.roster[0].classId = 0;
    g_GameWork.roster[0].equip[0].itemId = 0;
    for (stcMapRecord& record : g_GameWork.mapRecords) record = stcMapRecord{};
    return 0;
}
