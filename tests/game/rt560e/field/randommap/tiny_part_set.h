#pragma once
// A tiny part set for random floor layouts: parts 1 (type 1), 9 and 16
// (type 9), a centre part (type 5), a first part (type 6) and a special
// room with its second layer (types 100 and 101), read into g_HexMap, and
// their part table with two route groups bound while the tables live.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "game/rt560e/field/hexmap/hexmap.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/map_part_writer.h"
#include "tests/game/rt560e/field/hexmap/map_part_member.h"

namespace tinyparts {

// The parts, every cell of attribute `attribute`; true when they were read.
inline bool LoadTinyParts(uint8_t attribute) {
    fixtures::CubePak pak;
    const struct {
        int32_t id;
        uint16_t type;
        int16_t pw, pd;
    } parts[] = {{1, 1, 2, 2}, {9, 0, 3, 2}, {16, 0, 2, 2}, {5, 0, 4, 4}, {6, 0, 3, 3}, {100, 0, 6, 6}, {101, 0, 6, 6}};
    for (const auto& p : parts) {
        fixtures::MapPartRecord r = fixtures::FlatMapPart(p.id, p.type, p.pw, p.pd);
        r.attributes.assign(size_t(p.pw) * size_t(p.pd), attribute);
        pak.parts.push_back(r);
    }
    g_HexMap.mReleasePartTextures();
    return parttest::ReadParts(g_HexMap, fixtures::MakeCubePak(pak)).back() == 1;
}

// Group 0 (levels 1-10): records 0 and 1; group 1 (11 and on): records 3
// and 4. `change` edits every record of group 1.
inline std::unique_ptr<parttest::PartTables> BindTinyTables(void (*change)(fixtures::RouteFields&) = nullptr) {
    std::vector<std::vector<uint8_t>> routes;
    fixtures::RouteFields r;
    r.column = 0;
    r.baseWidth = 20;
    r.baseDepth = 20;
    r.heightRange = 12;
    r.weight = 1;
    routes.push_back(fixtures::RouteRecord(r).bytes());
    routes.push_back(fixtures::RouteRecord(r).bytes());
    routes.push_back(fixtures::RouteRecord(-1).bytes());
    fixtures::RouteFields g1 = r;
    if (change != nullptr) change(g1);
    routes.push_back(fixtures::RouteRecord(g1).bytes());
    routes.push_back(fixtures::RouteRecord(g1).bytes());
    routes.push_back(fixtures::RouteRecord(-1).bytes());
    return std::make_unique<parttest::PartTables>(
        std::vector<std::vector<uint8_t>>{fixtures::PartTableRow(1, 1, {1}), fixtures::PartTableRow(9, 9, {4}),
                                          fixtures::PartTableRow(16, 9, {1}), fixtures::PartTableRow(5, 5),
                                          fixtures::PartTableRow(6, 6), fixtures::PartTableRow(100, 100),
                                          fixtures::PartTableRow(101, 101)},
        routes);
}

}  // namespace tinyparts
