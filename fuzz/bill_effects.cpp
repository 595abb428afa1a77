// Each passed bill's effect over a current item record and committee.dat
// rows taken from the input, as the vote applies it: the bill type, the
// item's bytes (its habits, per-stat and single bytes, slots) and the rows
// come from the input; the item's bytes stay within their tops and nothing
// is read outside the rows or written outside the game work's fields.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/assembly/bill_effects.h"
#include "game_hooks_fuzz.h"

namespace {

// Bill types that only touch the game work (no character joins, no screen
// opens): every listed effect and some unlisted ones.
constexpr uint16_t kTypes[] = {1,   2,   3,   4,   5,   9,   10,  11,  12,  57,  60,  66,  80,  93,  101, 130,
                               180, 187, 250, 279, 280, 311, 318, 321, 328, 331, 332, 333, 334, 335, 336, 341,
                               403, 460, 501, 505, 508, 509, 600, 65535};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    if (size < 4 || size > (1u << 16)) return 0;
    size_t at = 4;
    const uint16_t rows = static_cast<uint16_t>(data[1] % 16);
    std::vector<uint8_t> member(4 + static_cast<size_t>(rows) * stcCommitteeDat::kRowSize, 0);
    member[0] = static_cast<uint8_t>(rows);
    for (size_t i = 4; i < member.size() && at < size; ++i) member[i] = data[at++];
    gBindDataBase(&g_CommitteeDat, member.data(), member.size(), "committee.dat");

    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    item.mClear();
    uint8_t* raw = reinterpret_cast<uint8_t*>(&item);
    for (size_t i = 0; i < sizeof(stcItemWork) && at < size; ++i) raw[i] = data[at++];
    const stcBaseLayout savedLayout = g_GameWork.baseLayout;
    for (int32_t f = 0; f < 16 && at < size; ++f) gSetGameFlag(data[at++] * 16 + f);

    stcWishDat row{};
    row.mType = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
    row.mSetCount = static_cast<uint8_t>(data[2] % 6);
    row.mClearCount = static_cast<uint8_t>(data[3] % 6);
    for (int32_t k = 0; k < 4; ++k) {
        row.mSetFlags[k] = static_cast<uint16_t>(data[2] * 31 + k);
        row.mClearFlags[k] = static_cast<uint16_t>(data[3] * 37 + k);
    }
    const uint8_t slots = item.habitSlots;
    gApplyBillEffectFor(&row);
    gApplyBillEffectFor(&row);
    if (row.mType == 335 && item.habitSlots > 8 && item.habitSlots != slots) __builtin_trap();

    g_GameWork.baseLayout = savedLayout;
    item.mClear();
    gClearGameFlags();
    g_CommitteeDat.mClear();
    return 0;
}
