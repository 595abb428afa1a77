#pragma once
// A "cube.pak" member served from memory through the archive reader's
// interface, and the part table and route records bound for a test.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/bound_tables.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "tests/fixtures/map_part_writer.h"

namespace parttest {

class MemoryMember : public clsFileBase {
public:
    MemoryMember(std::string name, std::vector<uint8_t> bytes) : mName(std::move(name)), mBytes(std::move(bytes)) {}
    int32_t mGetSize(const char* name) override {
        return mName == name ? static_cast<int32_t>(mBytes.size()) : -1;
    }
    bool mRead(const char* name, void* destination, uint32_t size, int32_t offset) override {
        if (mName != name || offset < 0 || uint64_t(offset) + size > mBytes.size()) return false;
        std::memcpy(destination, mBytes.data() + offset, size);
        return true;
    }

private:
    std::string mName;
    std::vector<uint8_t> mBytes;
};

// Reads the member into the map by the start-up's steps: 0, 1, 2, then 3
// until it ends; the answers of every call.
inline std::vector<int32_t> ReadParts(clsHexMap& map, const std::vector<uint8_t>& member) {
    MemoryMember file("cube.pak", member);
    uint32_t offsets[1024] = {};
    std::vector<int32_t> answers;
    for (int32_t step = 0; step < 3; ++step) {
        answers.push_back(map.mReadPartDataStep(&file, "cube.pak", step, offsets));
        if (answers.back() < 0) return answers;
    }
    for (int32_t calls = 0; calls < 20; ++calls) {
        answers.push_back(map.mReadPartDataStep(&file, "cube.pak", 3, offsets));
        if (answers.back() != 0) break;
    }
    return answers;
}

// The part table rows and route records bound while the object lives.
class PartTables {
public:
    PartTables(const std::vector<std::vector<uint8_t>>& rows, const std::vector<std::vector<uint8_t>>& routes) {
        mRows = {uint8_t(rows.size()), uint8_t(rows.size() >> 8), 0, 0};
        for (const auto& r : rows) mRows.insert(mRows.end(), r.begin(), r.end());
        EXPECT_TRUE(gBindDataBase(&g_RMDungeonDat, mRows.data(), mRows.size(), "RMDUNGEON.dat"));
        const uint32_t n = static_cast<uint32_t>(routes.size());
        mRoutes = {uint8_t(n), uint8_t(n >> 8), 0, 0, 0, 0, 0, 0};
        for (const auto& r : routes) mRoutes.insert(mRoutes.end(), r.begin(), r.end());
        EXPECT_TRUE(gBindRandomDungeonRoutes(mRoutes.data(), mRoutes.size()));
    }
    ~PartTables() {
        g_RMDungeonDat.mClear();
        g_RandomDungeonRoutes.mClear();
        gBindRouteTable(nullptr, 0);
    }
    PartTables(const PartTables&) = delete;
    PartTables& operator=(const PartTables&) = delete;

private:
    std::vector<uint8_t> mRows;
    std::vector<uint8_t> mRoutes;
};

}  // namespace parttest
