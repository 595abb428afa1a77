// MinistryMap.dat rows and the game work's ministry record as the base's
// post screens read them: the input gives the rows (each in a buffer of
// exactly its size), the post record and a few roster characters, and the
// post list is built and read the way the screens read it. Whatever the
// bytes, nothing may be read outside the rows or the record, the list holds
// at most 32 rows of the table, and every holder left after the build is on
// the roster.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/basefield/base_field.h"
#include "game/rt560e/screens/basefield/ministry_posts.h"
#include "table_rows_fuzz.h"

namespace {

constexpr size_t kRecordBytes = sizeof(stcMinistryPosts);
constexpr size_t kControlBytes = 16;
constexpr size_t kMaxRows = 40;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto [head, rows] =
        tablefuzz::SplitHeadAndRows<stcMinistryMapData>(data, size, kControlBytes + kRecordBytes, kMaxRows);
    const uint8_t* control = head.data();
    const size_t rowCount = rows.size();
    g_MinistryMapData.mRows = rows.empty() ? nullptr : rows.data();
    g_MinistryMapData.mCount = static_cast<uint32_t>(rowCount);

    std::memcpy(static_cast<void*>(&g_GameWork.worldBlock), head.data() + kControlBytes, kRecordBytes);
    const int32_t rosterCount = control[0] % 6;
    for (int32_t r = 0; r < kRosterCapacity; ++r) g_GameWork.roster[r].mClear();
    for (int32_t r = 0; r < rosterCount; ++r) {
        stcCharaRecord& record = g_GameWork.roster[r];
        record.charaNumber = static_cast<int32_t>(control[1 + r]) - 8;
        record.inUse = static_cast<uint8_t>(control[7] >> r & 1);
    }
    g_GameWork.rosterCount = static_cast<int16_t>(rosterCount);
    g_GameWork.fieldChara1Byte2 = control[8];

    gSetBaseFieldMode(kBaseModeCommandMenu);
    gBuildMinistryPostList(&g_BaseField, control[9] & 1);
    if (g_MinistryPostCount < 0 || g_MinistryPostCount > kMinistryListCapacity ||
        static_cast<size_t>(g_MinistryPostCount) > rowCount)
        __builtin_trap();
    for (int32_t e = 0; e < g_MinistryPostCount; ++e) {
        const uint8_t* row = g_MinistryPostList[e];
        // Compared as addresses: a row pointer is only formed inside the rows.
        const auto at = reinterpret_cast<uintptr_t>(row);
        const auto first = reinterpret_cast<uintptr_t>(rows.data());
        if (row == nullptr || at < first || at >= first + rowCount * sizeof(stcMinistryMapData)) __builtin_trap();
    }
    for (int32_t post = 0; post < kMinistryPostCount; ++post) {
        if (g_GameWork.worldBlock.holder[post] == -1) continue;
        const int32_t index = g_GameWork.worldBlock.mGetHolderRosterIndex(post);
        if (index < 0 || !g_GameWork.roster[index].mIsInUse()) __builtin_trap();
    }
    // The screens' reads of the current post, wherever the cursors stand.
    g_MinistryColumn = control[10] & 1;
    g_MinistryRow = control[11] % 4;
    g_MinistryScroll = control[12] % 40;
    char text[MinistryRow::kTextSize + 1];
    gMinistryPostText(gMinistryCurrentRow(), text, sizeof text);
    gMinistryPostName(gMinistryCurrentRow(), text, 8);
    (void)gMinistryCurrentHolder();
    (void)gMinistryPostKind(gMinistryCurrentRow());
    stcMinistrySpot spots[14];
    if (gMinistryDisplaySpots(g_MinistryPostCount, spots) > 14) __builtin_trap();
    gSetBaseFieldMode(kBaseModeWalk);
    g_MinistryMapData.mRows = nullptr;
    g_MinistryMapData.mCount = 0;
    return 0;
}
