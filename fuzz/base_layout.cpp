// Base layouts from outside bytes. The input's first 14,436 bytes (fewer:
// zeros after them) are a saved layout image over a floor of 36 seats with
// three committees; the load check holds it, each placed piece is placed
// again where it stands and the groups are re-marked. The bytes after the
// image are operations of 4 bytes (kind, committee, x, y and rotation):
// placements (checked first, then made), take-offs, re-markings, seat
// changes and grid rebuilds. When the image's piece and group ids are
// distinct, the layout's invariants must hold after every step; any input
// must run without a read or write outside its arrays.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/layout/layout_autotile.h"
#include "tests/fixtures/base_layout_checker.h"
#include "tests/fixtures/base_layout_writer.h"

namespace {

constexpr uint16_t kCommittees[3] = {1, 5, 28};

void BindFloorOnce() {
    static fixtures::LayoutFloor floor = [] {
        fixtures::LayoutFloor made = fixtures::MakeLayoutFloor();
        gBindDataBase(&g_SeatDat, made.seats.data(), made.seats.size(), "seat.dat");
        gBindDataBase(&g_CommitteeDat, made.committees.data(), made.committees.size(), "committee.dat");
        gBindDataBase(&g_WorldPowerData, made.powers.data(), made.powers.size(), "WorldPower.dat");
        gBindDataBase(&g_AttackMapDataBase, made.shapes.data(), made.shapes.size(), "AttackMap.dat");
        return made;
    }();
    (void)floor;
}

// Piece ids distinct among the pieces, group ids distinct and within a
// pair key (1-127): the invariants are defined for such layouts.
bool IdsDistinct(const stcBaseLayout& layout) {
    for (int32_t i = 0; i < layout.mGetPieceCount(); ++i) {
        for (int32_t j = 0; j < i; ++j)
            if (layout.pieces[i].id == layout.pieces[j].id) return false;
    }
    for (int32_t i = 0; i < layout.mGetGroupCount(); ++i) {
        if (layout.groups[i].id == 0 || layout.groups[i].id > 127) return false;
        for (int32_t j = 0; j < i; ++j)
            if (layout.groups[i].id == layout.groups[j].id) return false;
    }
    return true;
}

void Expect(bool checked, const char* step) {
    if (!checked) return;
    const std::string why = fixtures::CheckLayoutInvariants();
    if (why.empty()) return;
    std::fprintf(stderr, "base layout invariant broken after %s: %s\n", step, why.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BindFloorOnce();
    stcGameWork& work = g_GameWork;
    std::memset(static_cast<void*>(work.seats), 0, sizeof work.seats);
    work.floorFirstSeat = 0;
    work.floorSeatCount = 36;
    for (uint32_t i = 0; i < 36; ++i) gInitPlacedSeat(&work.seats[i], g_SeatDat.mRows[i].mBytes);
    gRefreshSeats();
    for (int32_t r = 0; r < kRosterCapacity; ++r) {
        work.roster[r].mClearPairList();
        work.roster[r].byte4448 = static_cast<uint8_t>(r);
        work.roster[r].seatIndex = static_cast<int16_t>(r < 8 ? r * 4 : -1);
    }
    work.rosterCount = 8;
    work.tailGuestCount = 0;

    stcBaseLayout& layout = work.baseLayout;
    std::memset(static_cast<void*>(&layout), 0, sizeof layout);
    const size_t image = size < sizeof layout ? size : sizeof layout;
    if (size != 0) std::memcpy(static_cast<void*>(&layout), data, image);
    gCheckGameWork(&work);
    const bool checked = IdsDistinct(layout);
    for (int32_t i = 0; i < layout.mGetPieceCount(); ++i) {
        const stcLayoutPiece& piece = layout.pieces[i];
        if (piece.placed != 0) layout.mPlacePiece(piece.id, gPackLayoutCell(piece.anchor.x, piece.anchor.y), piece.rotation);
    }
    gRemarkAllLayoutGroups(&layout);
    Expect(checked, "loading");

    static stcLayoutFloorGrids grids;
    for (size_t at = image; at + 4 <= size; at += 4) {
        const uint8_t kind = data[at] % 5;
        const uint16_t committee = kCommittees[data[at + 1] % 3];
        const int32_t x = data[at + 2] % 34 - 1;
        const int32_t y = data[at + 3] % 34 - 1;
        const int32_t rotation = data[at + 1] / 3 % 4;
        switch (kind) {
        case 0: {
            uint32_t code = 0;
            gCheckPiecePlacement(&layout, committee, gPackLayoutCell(x, y), rotation, &code);
            layout.mPlacePiece(committee, gPackLayoutCell(x, y), rotation);
            gUpdateLayoutFlags();
            gRecalcLayoutBonuses(&layout);
            break;
        }
        case 1: layout.mRemovePiece(committee); break;
        case 2: gRemarkAllLayoutGroups(&layout); break;
        case 3: {
            const int32_t r = data[at + 2] % 8;
            const int32_t seat = data[at + 3] % 36;
            const int32_t old = work.roster[r].mGetSeatIndex();
            work.roster[r].seatIndex = static_cast<int16_t>(seat);
            if (old >= 0) gRemarkGroupsAtSeat(&work.seats[old]);
            gRemarkGroupsAtSeat(&work.seats[seat]);
            break;
        }
        default:
            gBuildLayoutFloorGrids(&grids);
            gRefreshSeats();
            gRebuildLayoutVariants(&grids);
            gLayoutAutotileVariant(&grids, x, y);
            break;
        }
        Expect(checked, "an operation");
    }
    return 0;
}
