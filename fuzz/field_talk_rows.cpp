// Rows of Torture.dat, TortureNegotiation.dat, TownEditMessage.dat and
// char.dat as the field's talks and the torture room read them: the input
// fills one row of each (a guest's class row among them), and the room's
// lists are built, a torture's damage is rolled and applied, and a
// resident's talk picks its town row. Whatever the bytes, nothing may be
// read outside the rows, and the guest's HP must stay within 0..its maximum.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/field/field_script.h"
#include "game/rt560e/screens/field/torture_room.h"

namespace {

constexpr size_t kTortureAt = 0;
constexpr size_t kNegotiationAt = kTortureAt + stcTortureData::kRowSize;
constexpr size_t kTownAt = kNegotiationAt + stcTortureNegotiationData::kRowSize;
constexpr size_t kClassAt = kTownAt + stcTownEditMessageData::kRowSize;
constexpr size_t kControlAt = kClassAt + stcCharacterDat::kRowSize;
constexpr size_t kTalkRowsInput = kControlAt + 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each row lives in a buffer of exactly its size, so a read past a row
    // is a read past the buffer under the sanitizers.
    std::vector<uint8_t> in(kTalkRowsInput, 0);
    std::memcpy(in.data(), data, size < in.size() ? size : in.size());
    std::vector<stcTortureData> torture(1);
    std::vector<stcTortureNegotiationData> negotiation(1);
    std::vector<stcTownEditMessageData> town(1);
    std::vector<stcCharacterDat> classes(1);
    std::memcpy(torture[0].mBytes, in.data() + kTortureAt, sizeof torture[0].mBytes);
    std::memcpy(negotiation[0].mBytes, in.data() + kNegotiationAt, sizeof negotiation[0].mBytes);
    std::memcpy(town[0].mBytes, in.data() + kTownAt, sizeof town[0].mBytes);
    std::memcpy(classes[0].mBytes, in.data() + kClassAt, sizeof classes[0].mBytes);
    g_TortureData.mRows = torture.data();
    g_TortureData.mCount = 1;
    g_TortureNegotiationData.mRows = negotiation.data();
    g_TortureNegotiationData.mCount = 1;
    g_TownEditMessageData.mRows = town.data();
    g_TownEditMessageData.mCount = 1;
    g_CharacterDat.mRows = classes.data();
    g_CharacterDat.mCount = 1;
    const uint8_t* control = in.data() + kControlAt;

    g_GameWork.mClearGuests();
    static stcCharaRecord guest;
    guest.mClear();
    guest.classId = static_cast<uint16_t>(control[0] | control[1] << 8);
    guest.classRow = 0;
    guest.variant = control[2];
    guest.stat[0] = control[3] * 10;
    guest.stat[2] = control[4];
    guest.mMarkInUse();
    g_GameWork.mAddGuest(&guest);
    g_GameWork.guests[0].chara.hp = control[5];
    gPutGameFlag(4156, 1);
    gPutGameFlag(1300, control[6] & 1);
    gPutGameFlag(3799, control[6] & 2);
    gPutGameFlag(3221, 0);
    g_GameWork.g_TortureUseCount = 0;
    g_GameWork.g_TortureUseLimit = 3;

    gBuildTortureList();
    gBuildNegotiationList();
    gTortureRollDamage(torture[0].mBytes, gTortureClassKind(&g_GameWork.guests[0].chara));
    gTortureApply(0);
    const stcCharaRecord& after = g_GameWork.guests[0].chara;
    if (after.hp < 0 || after.hp > (after.stat[0] > 0 ? after.stat[0] : 0)) __builtin_trap();

    static clsCharacter unit;
    unit.mRecord = &g_GameWork.guests[0].chara;
    unit.mTalkScript = static_cast<uint32_t>(control[7]) % 3 == 0 ? 2002300u : 2005310u;
    unit.mResidentMark = 1;
    gFieldTalkScript(&unit);
    unit.mRecord = nullptr;

    g_GameWork.mClearGuests();
    for (auto* table : {&g_TortureData.mCount, &g_TortureNegotiationData.mCount, &g_TownEditMessageData.mCount,
                        &g_CharacterDat.mCount}) {
        *table = 0;
    }
    g_TortureData.mRows = nullptr;
    g_TortureNegotiationData.mRows = nullptr;
    g_TownEditMessageData.mRows = nullptr;
    g_CharacterDat.mRows = nullptr;
    return 0;
}
