// Group tables and list counts from arbitrary game-work bytes through the
// character pickers, the character lists, the status viewers and the squad
// group screen. The input's first 16 bytes are the counts and the menu
// state as a damaged save could hold them (roster, departed, guests and
// second-list counts, the group shown, the active list, cursors and tops);
// the next 384 are the three squad groups' 16-bit ids; the next 128 give the
// roster characters' numbers (16-bit each, the in-use mark from bit 15 of
// the count byte pattern); the rest are frames, 4 bytes each: the screen to
// run, the mouse's event bits and its pointer. Every screen must hold its
// cursors within its list and neither crash nor read outside its records.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/byte_order.h"
#include "game_hooks_fuzz.h"
#include "game/add/pc/chara_lists.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/pc_mouse.h"
#include "game/add/pc/squad_group_screen.h"
#include "game/add/pc/unit_screens.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/script/script_roster.h"

namespace {

constexpr size_t kHeader = 16;
constexpr size_t kGroups = 3 * 64 * 2;
constexpr size_t kNumbers = 64 * 2;

const uint8_t* Take(const uint8_t*& data, size_t& size, size_t n, uint8_t* scratch) {
    std::memset(scratch, 0, n);
    const size_t k = size < n ? size : n;
    std::memcpy(scratch, data, k);
    data += k;
    size -= k;
    return scratch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    static stcGameWork* fresh = new stcGameWork;
    std::memcpy(static_cast<void*>(&g_GameWork), static_cast<const void*>(fresh), sizeof(stcGameWork));
    uint8_t header[kHeader];
    uint8_t groups[kGroups];
    uint8_t numbers[kNumbers];
    Take(data, size, kHeader, header);
    Take(data, size, kGroups, groups);
    Take(data, size, kNumbers, numbers);

    g_GameWork.rosterCount = static_cast<int16_t>(Zant::Core::ReadU16(header));
    g_GameWork.tailGuestCount = static_cast<int16_t>(header[2]);
    g_GameWork.guestCount = static_cast<int16_t>(Zant::Core::ReadU16(header + 3));
    g_GameWork.charas2Count = header[5];
    for (int32_t i = 0; i < 64; ++i) {
        const uint16_t number = Zant::Core::ReadU16(numbers + 2 * i);
        for (stcCharaRecord* record : {&g_GameWork.roster[i], &g_GameWork.charas2[i]}) {
            if ((number & 0x8000) != 0) record->mMarkInUse();
            record->charaNumber = 0x10000 * (number >> 12) + number;
            record->hp = number;
            record->stat[0] = number >> 3;
        }
        if (i < 16) g_GameWork.guests[i].chara.charaNumber = number;
    }
    for (int32_t g = 0; g < kMemberIdListCount; ++g) {
        uint16_t* list = gGetMemberIdList(g);
        for (int32_t i = 0; i < kMemberIdListSize; ++i) list[i] = Zant::Core::ReadU16(groups + 2 * (g * 64 + i));
    }
    stcFieldMenuState& m = g_FieldMenuState;
    m = {};
    m.mGroup = static_cast<int8_t>(header[6]);
    m.mGroupColumn = header[7];
    m.mCharaCursor = static_cast<int8_t>(header[8]);
    m.mCharaTop = static_cast<int8_t>(header[9]) * 3;
    m.mListCursor[0] = static_cast<int8_t>(header[10]);
    m.mListTop[0] = static_cast<int8_t>(header[11]);
    m.mListCursor[1] = static_cast<int8_t>(header[12]);
    m.mListTop[1] = static_cast<int8_t>(header[13]);
    m.mNextState = header[14];
    g_FieldMenuChara = static_cast<int8_t>(header[15]);

    static clsPcMouse mouse;
    mouse.mEnabled = 1;
    mouse.mUsable = 1;
    clsPcMouse* saved = g_PcMouse;
    g_PcMouse = &mouse;
    for (size_t f = 0; f + 4 <= size; f += 4) {
        const uint8_t* frame = data + f;
        mouse.mEvents = static_cast<uint32_t>(frame[1]) | (frame[1] & 0x80u ? kMouseWheelDown : 0u) |
                        (frame[1] & 0x40u ? kMouseWheelUp : 0u) | (frame[1] & 0x20u ? kMouseRightPress : 0u);
        mouse.mMoved = frame[1] & 1;
        mouse.mX = frame[2] * 4;
        mouse.mY = frame[3] * 2 + (frame[0] >> 4);
        switch (frame[0] % 8) {
            case 0: gRosterSelectList(); break;
            case 1: gGroupMemberSelectList(frame[3]); break;
            case 2: gRosterPickList(); break;
            case 3: gBaseCharaList(); break;
            case 4: gGuestListPicker(); break;
            case 5: gStatusViewer(); break;
            case 6: gBaseStatusViewer(); break;
            default: gSquadGroupScreen(); break;
        }
    }
    g_PcMouse = saved;
    return 0;
}
