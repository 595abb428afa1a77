// Roster operations over a saved game whose counts and index bytes come from
// the input. The first 12 bytes are the party's counts (active, departed,
// guests, reserve), the current floor's seats (count, first), the layout's
// group count and a seed; then 32 bytes of index data per roster record for
// the first records the input covers (index byte, seat, pair count and three
// pair entries, link partners) up to the byte 0xff 0xff, and after that the
// operations, three bytes each (operation, two arguments). The game work is
// the blank one of a new program with those fields written; every operation
// then runs as a script or screen would call it, and must neither crash nor
// read or write outside its records.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/tutorial.h"
#include "game/rt560e/rules/script/script_roster.h"

namespace {

constexpr size_t kHeader = 12;
constexpr size_t kPerRecord = 32;

void Blank() {
    static stcGameWork* fresh = new stcGameWork;
    std::memcpy(static_cast<void*>(&g_GameWork), static_cast<const void*>(fresh), sizeof(stcGameWork));
}

int16_t S16(const uint8_t* p) { return static_cast<int16_t>(Zant::Core::ReadU16(p)); }

void Record(stcCharaRecord& r, const uint8_t* p, int32_t i) {
    r.inUse = 1;
    r.classId = static_cast<uint16_t>(2000 + p[0] * 10 + (p[1] & 7));
    r.level = static_cast<int16_t>(p[2]);
    r.charaNumber = 100 + i + (p[3] & 3);
    r.byte4448 = p[4];
    r.seatIndex = S16(p + 5);
    r.pairCount = p[7];
    for (int32_t e = 0; e < 3; ++e) {
        r.pairPartner[e] = p[8 + 3 * e];
        r.pairKey[e] = p[9 + 3 * e];
        r.pairValue[e] = p[10 + 3 * e];
    }
    r.linkActive = p[17];
    r.linkPartner[0] = S16(p + 18);
    r.linkPartner[1] = S16(p + 20);
    r.equippedPassiveSlots = p[22];
    r.equippedPassive[1] = Zant::Core::ReadU16(p + 23);
    r.stat[0] = static_cast<int64_t>(Zant::Core::ReadU32(p + 25)) << (p[29] & 31);
    r.rebuilt = p[30];
}

void Run(uint8_t op, uint8_t a, uint8_t b) {
    const int32_t x = static_cast<int8_t>(a);
    const int32_t y = static_cast<int8_t>(b);
    switch (op % 16) {
        case 0: gRemoveRosterCharacter(x); break;
        case 1: gRosterDismissMember(x, b & 1); break;
        case 2: gRosterReturnMember(a, b & 3); break;
        case 3: gMoveMemberToGuests(x); break;
        case 4: gTakeGuestIntoRoster(x); break;
        case 5: gRemoveGuest(x); break;
        case 6: gSwapRosterCharacters(x, y); break;
        case 7: gSortRoster(a % 12); break;
        case 8: gRelinkPairs(x, y); break;
        case 9: gAddRosterCharacterFromClass(static_cast<uint16_t>(a * 10 + b), b); break;
        case 10: gAppendRosterCopy(gGetRosterCharacter(x, b & 1)); break;
        case 11: gIsClassAmongDepartedOrGuests(static_cast<uint16_t>(2000 + a * 10)); break;
        case 12: gTutorialSetupParty(); break;
        case 13: gTutorialRestoreParty(); break;
        case 14:
            gTutorialWorldmapSave();
            gTutorialWorldmapSetup();
            break;
        default:
            gTutorialWorldmapRestore();
            gTutorialSaveChara();
            gTutorialRestoreChara();
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) return 0;
    Blank();
    stcGameWork& work = g_GameWork;
    work.rosterCount = S16(data);
    work.tailGuestCount = S16(data + 2);
    work.charas2Count = data[4];
    work.words3276226[0] = Zant::Core::ReadU16(data + 5);
    work.floorSeatCount = S16(data + 7);
    work.floorFirstSeat = static_cast<int16_t>(static_cast<int8_t>(data[9]));
    work.baseLayout.groupCount = static_cast<int16_t>(data[10] % 64);
    for (int32_t g = 0; g < 48; ++g) {
        stcLayoutGroup& group = work.baseLayout.groups[g];
        group.id = static_cast<uint16_t>(g + 1);
        group.inUse = 1;
        std::memset(group.members, data[11], sizeof group.members);
        group.leader = data[11];
        work.baseLayout.keys[g] = static_cast<uint16_t>(g + 1);
    }
    for (stcPlacedSeat& seat : work.seats) {
        seat.seatType = 1;
        seat.flag95 = 1;
    }
    size_t at = kHeader;
    int32_t i = 0;
    while (at + kPerRecord <= size && !(data[at] == 0xff && data[at + 1] == 0xff)) {
        // The records fill the roster from both ends and the second list.
        stcCharaRecord* r = i < 64 ? &work.roster[i % 2 == 0 ? i / 2 : 63 - i / 2]
                                   : &work.charas2[i % 2 == 0 ? (i - 64) / 2 : 63 - (i - 64) / 2];
        Record(*r, data + at, i);
        at += kPerRecord;
        if (++i == 128) break;
    }
    if (at + 2 <= size && data[at] == 0xff && data[at + 1] == 0xff) at += 2;
    for (; at + 3 <= size; at += 3) Run(data[at], data[at + 1], data[at + 2]);
    gTutorialRestoreParty();
    gTutorialRestoreChara();
    gTutorialWorldmapRestore();
    return 0;
}
