// Placing committee pieces on the layout grid, taking them off, and the
// groups that follow them.
#include <cstring>

#include "game/rt560e/rules/character/chara_relation.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"

namespace {

constexpr int32_t kPlaceCellLimit = 256;

struct PieceCells {
    stcLayoutCell cells[kPlaceCellLimit];
    int32_t count = 0;
};

void CellsOf(const stcPiecePose& pose, PieceCells* out) {
    out->count = gGetCommitteeCells(pose.committeeId, pose.rotation, pose.x, pose.y, out->cells, kPlaceCellLimit);
}

// Seat and character are linked by the seat type alone; a missing seat counts as an empty one.
stcCharaRecord* CharaOnSeat(const stcPlacedSeat* seat) {
    return seat == nullptr ? nullptr : g_GameWork.mFindCharacterOnSeatType(seat->seatType);
}

int32_t RosterIndexOnSeat(const stcPlacedSeat* seat) {
    const stcCharaRecord* record = CharaOnSeat(seat);
    if (record == nullptr) return kNoLayoutMember;
    // The distance from the first roster entry is the index, which holds because the record found
    // lies in that array.
    return static_cast<int32_t>(record - &g_GameWork.roster[0]);
}

// No group of the layout, in use or not, has its anchor on the cell.
bool NoAnchorAt(const stcBaseLayout& layout, int32_t x, int32_t y) {
    for (int32_t g = 0; g < layout.mGetGroupCount(); ++g) {
        if (layout.groups[g].anchor.x == x && layout.groups[g].anchor.y == y) return false;
    }
    return true;
}

// The seated character of a group cell joins: first the leader when the
// cell is the leader cell, then a member.
void JoinSeated(stcLayoutGroup* group, const stcPlacedSeat* seat, int32_t x, int32_t y) {
    const int32_t r = RosterIndexOnSeat(seat);
    // An empty seat changes nothing in the group; counting the seat itself is left to the caller.
    if (r == kNoLayoutMember) return;
    if (group->mIsLeaderCell(x, y)) group->leader = static_cast<uint8_t>(r);
    group->mAddMember(r);
}

}  // namespace

// Compares every cell of one pose with every cell of the other, so pieces that merely touch do not
// overlap. It looks at the poses alone, not at whether either piece is placed.
bool gPiecesOverlap(const stcPiecePose& first, const stcPiecePose& second) {
    PieceCells a;
    PieceCells b;
    CellsOf(first, &a);
    CellsOf(second, &b);
    for (int32_t j = 0; j < b.count; ++j) {
        for (int32_t i = 0; i < a.count; ++i) {
            if (a.cells[i].x == b.cells[j].x && a.cells[i].y == b.cells[j].y) return true;
        }
    }
    return false;
}

// Answers 1 when the piece may go there, else 0 with the reason in code, which may be null and is
// left untouched on success. The first failing test decides the reason, and nothing in the layout
// changes.
int32_t gCheckPiecePlacement(const stcBaseLayout* layout, uint16_t committeeId, int32_t cell, int32_t rotation,
                             uint32_t* code) {
    const stcLayoutPiece* piece = layout == nullptr ? nullptr : layout->mFindPiece(committeeId);
    const int32_t x = gLayoutCellX(cell);
    const int32_t y = gLayoutCellY(cell);
    auto refuse = [code](uint32_t value) {
        if (code != nullptr) *code = value;
        return 0;
    };
    // A piece outside the list has no place to stand: it is refused as a
    // piece that may not be moved.
    if (piece == nullptr) return refuse(kPlaceFixedPiece);
    // Only a piece already on the grid can be fixed in place or be put where it stands. The
    // rotation is not compared, so turning a piece on its own anchor is refused as well.
    if (piece->placed != 0) {
        if (!piece->mIsMovable()) return refuse(kPlaceFixedPiece);
        if (piece->anchor.x == x && piece->anchor.y == y) return refuse(kPlaceSameAnchor);
    }
    PieceCells cells;
    CellsOf({committeeId, rotation, x, y}, &cells);
    int32_t occupied = 0;
    int32_t covered = 0;
    for (int32_t i = 0; i < cells.count; ++i) {
        const stcPlacedSeat* seat = gFindSeatAt(cells.cells[i].x, cells.cells[i].y);
        if (seat == nullptr) return refuse(kPlaceNoSeat);
        if (!seat->mIsUsable()) return refuse(kPlaceSeatNotUsable);
        const stcLayoutPiece* holder = layout->mFindPiece(seat->mGetCoveringPiece());
        // Covering a movable piece is allowed because mPlacePiece takes it off; a fixed one must
        // stay where it is.
        if (seat->mGetCoveringPiece() != 0 && holder != nullptr && !holder->mIsMovable())
            return refuse(kPlaceOverFixedPiece);
        if (CharaOnSeat(seat) != nullptr) ++occupied;
        if (seat->mGetCoveringPiece() != 0) ++covered;
    }
    // Seats already covered or occupied use up no free seat. With 20 free seats, 12 characters and
    // 3 reserved places, 5 remain; a piece of 8 cells with 2 covered and 1 other occupied needs 5
    // and just fits.
    const int32_t free = gCountFreeSeats() - g_GameWork.rosterCount - gCountReservedRosterSlots();
    const int32_t need = cells.count - covered - occupied;
    if (free < need) return refuse(kPlaceTooFewSeats);
    return 1;
}

// Takes the group off the grid and releases its members. An id of 0 or below, which stands for no
// group, is ignored, so callers can pass a committee's group key unchecked.
void stcBaseLayout::mClearGroup(int32_t groupId) {
    if (groupId <= 0) return;
    stcLayoutGroup* group = mFindGroup(static_cast<uint16_t>(groupId));
    if (group == nullptr) return;
    group->inUse = 0;
    group->anchor = {0, 0};
    // Must run before the member list and count are wiped below, since it finds the characters
    // through them.
    for (int32_t i = 0; i < group->mGetMemberCount(); ++i) {
        const int32_t r = group->members[i];
        if (r == kNoLayoutMember || r >= kRosterCapacity) continue;
        stcCharaRecord* record = g_GameWork.mGetCharacter(r);
        // The key goes before the recalculation, so that the new values are worked out without
        // this group.
        record->mRemovePairKey(group->id);
        gRecalcCharacter(record, 0, 0);
        gDropPendingRelations(record);
    }
    group->memberCount = 0;
    std::memset(group->members, kNoLayoutMember, sizeof group->members);
    group->leader = kNoLayoutMember;
}

// Uncovers the piece's seats, resets its pose and clears its group. The piece stays in the
// layout's list as unplaced, so pointers and indexes to it remain good.
void stcBaseLayout::mRemovePiece(uint16_t committeeId) {
    stcLayoutPiece* piece = mFindPiece(committeeId);
    if (piece == nullptr) return;
    if (piece->placed != 0) {
        PieceCells cells;
        // The seats are found from the stored pose, so this has to come before the anchor and
        // rotation are reset.
        CellsOf({piece->id, piece->rotation, piece->anchor.x, piece->anchor.y}, &cells);
        for (int32_t i = 0; i < cells.count; ++i) {
            if (stcPlacedSeat* seat = gFindSeatAt(cells.cells[i].x, cells.cells[i].y)) seat->mSetCoveringPiece(0);
        }
    }
    piece->placed = 0;
    piece->anchor = {0, 0};
    piece->rotation = 0;
    piece->level = -1;
    // Runs even when the piece was not placed, so its group ends up cleared in either case.
    mClearGroup(gGetCommitteeGroupKey(committeeId));
}

// Lifts the piece from its old place, takes off what it would overlap, marks its new seats and
// then rebuilds its group. It does not ask whether the move is allowed; gCheckPiecePlacement
// answers that beforehand.
void stcBaseLayout::mPlacePiece(uint16_t committeeId, int32_t cell, int32_t rotation) {
    stcLayoutPiece* piece = mFindPiece(committeeId);
    if (piece == nullptr) return;
    const int32_t x = gLayoutCellX(cell);
    const int32_t y = gLayoutCellY(cell);
    // Has to come before the new pose is written, as it resets those fields. It also frees the old
    // seats: a piece moved by one cell would otherwise leave its mark on the seats it no longer
    // covers.
    mRemovePiece(committeeId);
    const stcPiecePose pose{committeeId, rotation, x, y};
    for (int32_t i = 0; i < mGetPieceCount(); ++i) {
        stcLayoutPiece& other = pieces[i];
        if (&other == piece || other.placed == 0) continue;
        // Removing a piece only resets its entry, so the loop can go on over the same list.
        if (gPiecesOverlap({other.id, other.rotation, other.anchor.x, other.anchor.y}, pose)) mRemovePiece(other.id);
    }
    piece->rotation = rotation;
    piece->placed = 1;
    piece->anchor = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    PieceCells cells;
    CellsOf(pose, &cells);
    for (int32_t i = 0; i < cells.count; ++i) {
        stcPlacedSeat* seat = gFindSeatAt(cells.cells[i].x, cells.cells[i].y);
        if (seat == nullptr) continue;
        const uint16_t held = seat->mGetCoveringPiece();
        // Catches a seat still marked for a piece that the overlap loop did not take off. If that
        // piece is not placed its removal leaves the mark, and the next line overwrites it.
        if (held != 0 && held != committeeId) mRemovePiece(held);
        seat->mSetCoveringPiece(committeeId);
    }

    const int32_t groupId = gGetCommitteeGroupKey(committeeId);
    mClearGroup(groupId);
    stcLayoutGroup* group = groupId > 0 ? mFindGroup(static_cast<uint16_t>(groupId)) : nullptr;
    if (group == nullptr) return;
    for (int32_t i = 0; i < group->mGetCellCount(); ++i) {
        // Group cells are offsets from the piece's anchor and turn with the piece.
        const stcLayoutCell turned = group->mGetRotatedCell(i, rotation);
        const int32_t gx = x + turned.x;
        const int32_t gy = y + turned.y;
        const stcPlacedSeat* seat = gFindSeatAt(gx, gy);
        // Cell 0 is the group's anchor and opens the group, so it must come first: the later cells
        // test the inUse and seatCount set here. Without a seat there the group stays cleared.
        if (i == 0) {
            if (seat == nullptr) break;
            group->anchor = {static_cast<int16_t>(gx), static_cast<int16_t>(gy)};
            group->rotation = static_cast<uint8_t>(rotation);
            group->inUse = 1;
            // The anchor seat counts even when nobody sits on it.
            group->seatCount = 1;
            group->memberCount = 0;
            std::memset(group->members, kNoLayoutMember, sizeof group->members);
            group->leader = kNoLayoutMember;
            JoinSeated(group, seat, gx, gy);
            continue;
        }
        // A cell that is a group's anchor is passed over, and so are cells beyond the capacity:
        // with a capacity of 4 at most three cells join after the anchor.
        if (seat == nullptr || !seat->mIsUsable() || group->inUse == 0 || !NoAnchorAt(*this, gx, gy) ||
            group->seatCount >= group->mGetCapacity())
            continue;
        JoinSeated(group, seat, gx, gy);
        // Counts seats, not people, so an empty seat uses up capacity too.
        ++group->seatCount;
    }
    // Done once at the end, when the leader and all members are known.
    gRecalcLayoutGroupMembers(group);
}

// Any seat the piece covers will do, not just its anchor. The seat's mark must name this very
// piece, so a cell covered by another one answers false.
bool stcBaseLayout::mCanTakePieceAt(uint16_t committeeId, int32_t cell) const {
    const stcLayoutPiece* piece = mFindPiece(committeeId);
    const stcPlacedSeat* seat = gFindSeatAt(gLayoutCellX(cell), gLayoutCellY(cell));
    if (piece == nullptr || seat == nullptr || !seat->mIsUsable() || seat->mGetCoveringPiece() != committeeId)
        return false;
    return piece->placed == 0 || piece->mIsMovable();
}

// Changes nothing; it applies the same seat, anchor and capacity tests as the group rebuild in
// mPlacePiece. The layout must not be null when groupId is above 0.
bool gCanSeatJoinGroup(const stcBaseLayout* layout, int32_t groupId, int32_t cell) {
    const int32_t x = gLayoutCellX(cell);
    const int32_t y = gLayoutCellY(cell);
    const stcPlacedSeat* seat = gFindSeatAt(x, y);
    const stcLayoutGroup* group = groupId > 0 ? layout->mFindGroup(static_cast<uint16_t>(groupId)) : nullptr;
    if (seat == nullptr || !seat->mIsUsable() || group == nullptr || group->inUse == 0) return false;
    return NoAnchorAt(*layout, x, y) && group->seatCount < group->mGetCapacity();
}

// Repeats none of the tests of gCanSeatJoinGroup, so that has to be asked first to keep the seat
// count within the capacity. Nobody is recalculated here.
void gJoinGroupAtSeat(stcBaseLayout* layout, int32_t groupId, int32_t cell) {
    stcLayoutGroup* group = groupId > 0 ? layout->mFindGroup(static_cast<uint16_t>(groupId)) : nullptr;
    const int32_t x = gLayoutCellX(cell);
    const int32_t y = gLayoutCellY(cell);
    const stcPlacedSeat* seat = gFindSeatAt(x, y);
    // Without the group or the seat there is nobody to join.
    if (group == nullptr || seat == nullptr) return;
    JoinSeated(group, seat, x, y);
    // Stops at 255, the largest value a byte holds. The seat counts whether or not a character sat
    // there to join.
    if (group->seatCount < 255) ++group->seatCount;
}
