// The dungeon list's and the event viewer's list building against the frame
// budget (16.6 ms at 60 frames a second), each beside a plain loop over
// plain arrays that does the same work:
// - AreaAndStageLists: a dungeon.dat of 100 areas x 20 maps (2,000 rows)
//   copied into the map records, the area list built and the stage list of
//   every listed area; the peer copies the same rows into plain records,
//   groups the listed ones by area with a sort and collects each area's maps.
// - EventPages: a full EventViewer.dat (32 title rows and 32 pages of 48
//   events, each with a required flag) into the pages; the peer walks the
//   same rows into plain page arrays.
// `frame_share` is the project's median time per call over the frame budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/menu/dungeon_list.h"
#include "game/rt560e/screens/menu/event_viewer.h"

namespace {

constexpr uint16_t kOpenFlag = 3000;

void Put16(uint8_t* at, uint16_t v) { std::memcpy(at, &v, 2); }
uint16_t Get16(const uint8_t* at) {
    uint16_t v;
    std::memcpy(&v, at, 2);
    return v;
}

std::vector<stcDungeonDat> DungeonRows() {
    std::vector<stcDungeonDat> rows(100 * 20);
    for (int area = 0; area < 100; ++area) {
        for (int m = 0; m < 20; ++m) {
            uint8_t* row = rows[size_t(area * 20 + m)].mBytes;
            std::memset(row, 0, stcDungeonDat::kRowSize);
            Put16(row + 16, static_cast<uint16_t>((area + 1) * 100 + m + 1));
            Put16(row + 20, kOpenFlag);
            row[78] = 4;
            std::memcpy(row + 79, "A map of the area", 17);
        }
    }
    return rows;
}

std::vector<stcEventViewerData> EventRows() {
    std::vector<stcEventViewerData> rows;
    for (int p = 1; p <= 32; ++p) {
        stcEventViewerData title{};
        Put16(title.mBytes, static_cast<uint16_t>(p));
        std::memcpy(title.mBytes + 8, "Chapter", 7);
        rows.push_back(title);
    }
    for (int p = 1; p <= 32; ++p) {
        for (int e = 0; e < 48; ++e) {
            stcEventViewerData row{};
            Put16(row.mBytes, static_cast<uint16_t>(p * 100 + e));
            const int32_t talk = 5000 + e;
            std::memcpy(row.mBytes + 4, &talk, 4);
            std::memcpy(row.mBytes + 8, "An event", 8);
            Put16(row.mBytes + 100, kOpenFlag);
            row.mBytes[132] = 1;
            rows.push_back(row);
        }
    }
    return rows;
}

// ---------------------------------------------------------------- peer records

struct PlainMap {
    uint16_t id, flag, played;
    uint8_t active;
    char name[64];
};

void AreaAndStageLists(benchmark::State& state) {
    std::vector<stcDungeonDat> rows = DungeonRows();
    g_DungeonDat.mRows = rows.data();
    g_DungeonDat.mCount = static_cast<uint32_t>(rows.size());
    gClearGameFlags();
    gSetGameFlag(kOpenFlag);
    stcDungeonListState& s = *gGetDungeonListState();
    int64_t listed = 0;
    auto project = [&] {
        gCopyDungeonDataToMapRecords();
        gBuildAreaList(&s);
        for (int32_t k = 0; k < s.mAreaCount; ++k) {
            g_SelectedArea = s.mAreas[k];
            gBuildStageList(&s);
            listed += s.mStageCount;
        }
    };
    std::vector<PlainMap> maps(500);
    std::vector<int16_t> areas;
    std::vector<int16_t> stages;
    auto peer = [&] {
        for (size_t i = 0; i < rows.size() && i < maps.size(); ++i) {
            const uint8_t* row = rows[i].mBytes;
            PlainMap& m = maps[i];
            m.id = Get16(row + 16);
            m.flag = Get16(row + 20);
            m.active = 1;
            std::memcpy(m.name, row + 79, 62);
            m.name[62] = 0;
        }
        areas.clear();
        for (size_t i = 0; i < 400; ++i) {
            if (maps[i].active && maps[i].flag != 0 && gCheckGameFlag(maps[i].flag)) {
                areas.push_back(static_cast<int16_t>(maps[i].id / 100 - 1));
            }
        }
        std::sort(areas.begin(), areas.end());
        areas.erase(std::unique(areas.begin(), areas.end()), areas.end());
        for (int16_t area : areas) {
            stages.clear();
            for (size_t i = 0; i < 400; ++i) {
                if (maps[i].id / 100 - 1 == area && gCheckGameFlag(maps[i].flag)) stages.push_back(static_cast<int16_t>(i));
            }
            listed += static_cast<int64_t>(stages.size());
        }
    };
    bench::CompareCallsInFrame(state, 4, project, peer);
    benchmark::DoNotOptimize(listed);
    g_DungeonDat.mRows = nullptr;
    g_DungeonDat.mCount = 0;
}

struct PlainEntry {
    uint16_t row;
    int32_t talk;
    const char* text;
};

void EventPages(benchmark::State& state) {
    std::vector<stcEventViewerData> rows = EventRows();
    g_EventViewerData.mRows = rows.data();
    g_EventViewerData.mCount = static_cast<uint32_t>(rows.size());
    gClearGameFlags();
    gSetGameFlag(kOpenFlag);
    std::vector<PlainEntry> entries(32 * 48);
    std::vector<int> counts(32);
    auto project = [&] { gBuildEventViewerPages(); };
    auto peer = [&] {
        std::fill(counts.begin(), counts.end(), 0);
        for (size_t i = 0; i < rows.size(); ++i) {
            const uint8_t* row = rows[i].mBytes;
            const uint16_t key = Get16(row);
            if (key < 100 || !gCheckGameFlag(Get16(row + 100))) continue;
            const int page = key / 100;
            if (page > 32 || counts[size_t(page - 1)] >= 48) continue;
            int32_t talk;
            std::memcpy(&talk, row + 4, 4);
            entries[size_t((page - 1) * 48 + counts[size_t(page - 1)]++)] = {static_cast<uint16_t>(i), talk,
                                                                               reinterpret_cast<const char*>(row + 8)};
        }
    };
    bench::CompareCallsInFrame(state, 4, project, peer);
    g_EventViewerData.mRows = nullptr;
    g_EventViewerData.mCount = 0;
}

}  // namespace

BENCHMARK(AreaAndStageLists)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(EventPages)->UseManualTime()->Unit(benchmark::kMicrosecond);
