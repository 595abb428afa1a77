// EventViewer.dat rows as the event viewer builds its pages: the input fills
// up to 64 rows of 136 bytes and sets the flags the first row names. The
// pages keep their capacities, each entry names a row of the table, and an
// entry's text is terminated inside its row.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/screens/menu/event_viewer.h"
#include "game_hooks_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    if (size < 2) return 0;
    const size_t count = (size - 2) / stcEventViewerData::kRowSize;
    std::vector<stcEventViewerData> rows(count > 64 ? 64 : count);
    for (size_t i = 0; i < rows.size(); ++i) {
        std::memcpy(rows[i].mBytes, data + 2 + i * stcEventViewerData::kRowSize, stcEventViewerData::kRowSize);
    }
    g_EventViewerData.mRows = rows.data();
    g_EventViewerData.mCount = static_cast<uint32_t>(rows.size());
    gClearGameFlags();
    for (int32_t k = 0; k < 8 && !rows.empty(); ++k) {
        gSetGameFlag(rows[0].mBytes[100 + 2 * k] | rows[0].mBytes[101 + 2 * k] << 8);
    }
    gBuildEventViewerPages();
    if (g_EventViewerPageListCount > kEventViewerPageCapacity) __builtin_trap();
    for (int32_t p = 0; p < g_EventViewerPageListCount; ++p) {
        const stcEventViewerPage& page = g_EventViewerPages[p];
        if (page.mPage < 1 || page.mPage > kEventViewerPageCapacity) __builtin_trap();
        if (page.mCount == 0 || page.mCount > kEventViewerEntriesPerPage) __builtin_trap();
        for (int32_t i = 0; i < page.mCount; ++i) {
            const stcEventViewerEntry& e = g_EventViewerEntries[page.mPage - 1][i];
            if (e.mRow >= rows.size()) __builtin_trap();
            if (e.mSetCount > kEventViewerFlagSlots || e.mClearCount > kEventViewerFlagSlots) __builtin_trap();
            const char* row = reinterpret_cast<const char*>(rows[e.mRow].mBytes);
            if (e.mText != nullptr && (e.mText < row + 8 || std::memchr(e.mText, 0, row + 100 - e.mText) == nullptr))
                __builtin_trap();
        }
    }
    g_EventViewerData.mRows = nullptr;
    g_EventViewerData.mCount = 0;
    return 0;
}
