// The ship editor's building: part rows and the obtained list, the fit rule,
// the ship's values, putting parts on the 3D ship and taking them off,
// loading a stored ship, taking the build down, storing the ship with its
// deck points and discarding an obtained part.
#include "game/rt560e/task/townedit/pirate_ship_build.h"

#include <cstring>
#include <initializer_list>

#include "core/byte_order.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/ship_parts.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/task/townedit/pirate_edit.h"
#include "game/wrap/tisk/other/tov3dobject.h"

namespace {

// Turns part keys into model rows, offsets and ship totals, and carries a ship between three
// places: the editor's keys in mPartKeys, the shown ship on side 0 of g_PirateShip, and the stored
// record of the chosen slot. A key's hundreds digit gives its slot, and the body's fit type
// decides both which rear and top parts may join it and where the parts sit. Placing writes offset
// and key into g_PirateShip before the model is attached, because attaching reads the key from
// there. Storing stamps the parts into cleared grids, rebuilds the cell heights and only then
// searches the deck for its points.
constexpr int32_t SbkKeyToRow[kShipPartSlots] = {70, 139, 195, 259, 315, 371};
constexpr int32_t SbkBuildRed[4] = {128, 32, 32, 128};
constexpr int32_t SbkBuildBlue[4] = {64, 64, 128, 128};

// The two bytes are read unsigned and the cast brings the sign back, so a stored 0xFFFF comes out
// as -1 and not 65535.
int32_t SbS16At(const uint8_t* row, int32_t at) { return static_cast<int16_t>(Zant::Core::ReadU16(row + at)); }
int32_t SbS8At(const uint8_t* row, int32_t at) { return static_cast<int8_t>(row[at]); }

// ---- the fit rule as data: a body's clauses, each a set of rear types
// and a set of top types (bit n for type n; 0 for no condition). A clause
// whose two conditions hold makes the three types disagree.
constexpr uint32_t SbBits(std::initializer_list<int32_t> types) {
    // Types must lie below 32 to fit the word. SbBits({15, 17}) gives 0x8000 | 0x20000 = 0x28000.
    uint32_t m = 0;
    for (int32_t t : types) m |= 1u << t;
    return m;
}
// Both ends belong to the range: SbRange(9, 17) sets nine bits, 9 to 17.
constexpr uint32_t SbRange(int32_t a, int32_t b) {
    uint32_t m = 0;
    for (int32_t t = a; t <= b; ++t) m |= 1u << t;
    return m;
}
struct SbFitClause {
    uint32_t mRear;
    uint32_t mTop;
};
struct SbFitBody {
    // A body with fewer than four clauses leaves the rest zero, which is SbkAny on both sides;
    // gShipFitTypesAgree skips such entries, since taken as conditions they would refuse every
    // ship.
    SbFitClause mClauses[4];
};
constexpr uint32_t SbkAny = 0;
constexpr uint32_t SbkRear17 = SbBits({17});
constexpr uint32_t SbkRear15or17 = SbBits({15, 17});
// Bodies 7 to 9 share this set. Of the types up to 17 it leaves out 2, 7 and 8, so those tops stay
// allowed.
constexpr uint32_t SbkTops7 = SbBits({0, 1, 3, 4, 5, 6}) | SbRange(9, 17);
constexpr uint32_t SbkTops14 = SbBits({0, 1, 3, 4, 5, 6, 17}) | SbRange(9, 15);
constexpr uint32_t SbkTops15 = SbBits({0, 1, 3, 5, 6, 17}) | SbRange(9, 15);
constexpr uint32_t SbkTops19 = SbBits({0, 1, 3, 4, 5, 6, 17, 18}) | SbRange(8, 15);
// Indexed by the body's fit type, so the order of the rows matters. For body 5, rear 12 is refused
// together with top 0 but accepted with top 3, while rear 17 is refused whatever the top is. For
// body 12, tops 0 to 20 are refused apart from 18.
constexpr SbFitBody SbkFitBodies[23] = {
    /* 0 */ {{{SbkRear17, SbkAny}}},
    /* 1 */ {{{SbkRear17, SbkAny}}},
    /* 2 */ {{{SbkAny, SbBits({0, 1, 3, 4, 9, 11, 12, 15, 17})}, {SbkRear15or17, SbkAny}}},
    /* 3 */ {{{SbkAny, SbBits({17})}, {SbkRear17, SbkAny}}},
    /* 4 */
    {{{SbkAny, SbBits({1, 11})}, {SbBits({12}), SbBits({0, 3, 15, 17})}, {SbBits({5}), SbBits({17})}, {SbkRear17, SbkAny}}},
    /* 5 */ {{{SbBits({12}), SbBits({0})}, {SbkRear17, SbkAny}}},
    /* 6 */ {{{SbkAny, SbBits({0, 1, 3, 4, 11, 12, 15, 17})}}},
    /* 7 */ {{{SbkAny, SbkTops7}, {SbkRear15or17, SbkAny}}},
    /* 8 */ {{{SbkAny, SbkTops7}, {SbkRear15or17, SbkAny}}},
    /* 9 */ {{{SbkAny, SbkTops7}, {SbkRear15or17, SbkAny}}},
    /* 10 */ {{{SbkAny, SbBits({1, 4, 11, 12, 17})}, {SbkRear15or17, SbkAny}}},
    /* 11 */ {{{SbkAny, SbRange(0, 20) & ~SbBits({18})}, {SbkRear15or17, SbkAny}}},
    /* 12 */ {{{SbkAny, SbRange(0, 20) & ~SbBits({18})}, {SbkRear15or17, SbkAny}}},
    /* 13 */ {{{SbkAny, SbRange(0, 20) & ~SbBits({18})}, {SbkRear15or17, SbkAny}}},
    /* 14 */ {{{SbkAny, SbkTops14}, {SbkRear15or17, SbkAny}}},
    /* 15 */ {{{SbkAny, SbkTops15}, {SbkRear15or17, SbkAny}}},
    /* 16 */ {{{SbkRear17, SbkAny}}},
    /* 17 */ {{{SbkAny, SbkTops14}}},
    /* 18 */ {{{SbkAny, SbkTops14}, {SbkRear15or17, SbkAny}}},
    /* 19 */ {{{SbkAny, SbkTops19 | SbBits({21})}, {SbkRear17, SbkAny}}},
    /* 20 */ {{{SbkAny, SbkTops19}, {SbBits({15}), SbBits({16})}, {SbkAny, SbBits({21})}, {SbkRear17, SbkAny}}},
    /* 21 */ {{{SbkAny, SbkTops19 | SbRange(19, 20)}, {SbBits({15}), SbkAny}, {SbkAny, SbBits({21})}, {SbkRear17, SbkAny}}},
    /* 22 */ {{{SbkAny, SbkTops14}, {SbBits({15}), SbkAny}}},
};

// A condition holds when it is empty (none) or holds the type; an empty
// slot (-1) or a type beyond the sets is in no set.
bool SbHolds(uint32_t set, int32_t type) {
    if (set == SbkAny) return true;
    // The range test comes first because it also keeps the shift within the 32 bits. An empty top
    // slot (-1) therefore never meets a named set, and a ship without a top passes every clause
    // that asks for one.
    return type >= 0 && type < 32 && (set & (1u << type)) != 0;
}

// Hands back a reference into side 0 of the X, Y or Z array, so that a loop over axes 0 to 2 can
// write the three offsets. Neither axis nor slot is checked here.
float& SbShipOffset(int32_t axis, int32_t slot) {
    float (*arrays[3])[kShipKindCount] = {g_PirateShip.mPartOffsetX, g_PirateShip.mPartOffsetY,
                                          g_PirateShip.mPartOffsetZ};
    return arrays[axis][0][slot];
}

void SbSetShipColour(int32_t slot, float r, float g, float b, float a) {
    float* c = g_PirateShip.mKindColour[slot];
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
}

// The side-0 model of a slot released and re-initialised.
void SbReleaseSlotModel(int32_t slot) {
    C_TovModel& model = g_PirateShip.mPartModels[0][slot];
    tovReleaseModelInstances(&model);
    model.mInit();
    // The key in mPartId is left standing. Callers that empty the slot for good, such as
    // mTakeDownShip, set it to -1 themselves.
    g_PirateShip.mPartActive[0][slot] = 0;
}

void SbFreePartModel(int32_t key) {
    // An empty slot's key (-1 or 0) maps to row -1, so freeing an empty slot does nothing.
    const int32_t row = gShipPartModelRow(key);
    if (row >= 0) gReleaseModelRowBuffer(row);
}

// The slot's part (the ship's key) put on the ship at its placement: the
// model of its row set up and its deck stamped into the terrain grids.
void SbAttachSlot(int32_t slot) {
    // The key comes from the shown ship and not from mPartKeys, which is what lets a previewed
    // part be attached. The model row must have been built with gBuildModelRow beforehand.
    const int32_t key = g_PirateShip.mPartId[0][slot];
    const int32_t row = gShipPartModelRow(key);
    if (row < 0) return;
    C_TovModel& model = g_PirateShip.mPartModels[0][slot];
    // A slot may still hold the model of an earlier part, so its instances are released before
    // mInit resets the object.
    tovReleaseModelInstances(&model);
    model.mInit();
    model.mSetupByIndex(row, 0);
    g_PirateShip.mPartActive[0][slot] = 1;
    g_PirateShip.mStampPartById(key);
}

// The body's fit type: the part in slot 0, or part 100 for an empty body.
int32_t SbBodyFitType(const int16_t keys[kShipPartSlots]) {
    const uint8_t* body = gShipPartRowOfKey(keys[0]);
    // Without a body the other parts still need a fit type to look up their offsets, so they are
    // placed as they would be on part 100. If that row is missing too, type 0 is used.
    if (body == nullptr) body = gShipPartRowOfKey(100);
    return body != nullptr ? gShipPartFitType(body) : 0;
}

// A key without a row gives the placement 0, 0, 0, so the slot's old offsets are overwritten in
// that case too.
void SbPlaceValuesFor(int32_t slot, int32_t key, int32_t fitType) {
    int32_t place[3];
    gShipPartPlacement(gShipPartRowOfKey(key), fitType, place);
    for (int32_t a = 0; a < 3; ++a) SbShipOffset(a, slot) = static_cast<float>(place[a]);
}

int32_t SbClamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The negated mean of a cell's four corner heights, the cell held within
// the grids.
int32_t SbCornerDeckHeight(int32_t cx, int32_t cz) {
    cx = SbClamp(cx, 0, kHexMapMaxCells - 1);
    cz = SbClamp(cz, 0, kHexMapMaxCells - 1);
    const stcHexVertex& v = g_HexMap.mCorners(cx, cz);
    // Deck heights are negative in the grids, so the negation gives a positive number. The cast
    // cuts towards zero before the sign is turned: corners of -10, -10, -10 and -11 have the mean
    // -10.25 and give 10.
    return -static_cast<int32_t>((v.h[0] + v.h[1] + v.h[2] + v.h[3]) / 4.0f);
}

// The z offset of a deck point not found, by the body's fit type.
int32_t SbDeckFallbackZ(int32_t t) {
    switch (t) {
        case 0: case 4: case 6: case 14: case 15: return 2;
        case 1: case 5: case 10: return 4;
        case 2: case 16: case 19: case 22: return 3;
        case 3: return 7;
        case 7: case 11: case 12: case 13: return 0;
        // This takes types 8, 9, 17, 18, 20 and 21 as well as -1, the type of a missing row, to 1,
        // and types past the fit table to 6.
        default: return t > 22 ? 6 : 1;
    }
}

}  // namespace

// Works on row-major grids, kHexMapCells wide, where a height below 0 is deck. The steps depend on
// each other: the extent is counted from point A, and the search for B goes down to the last deck
// row the extent found. A and B fall back to fixed places when no cell fits, but K is left as the
// caller set it, so the caller must fill kx, kz and kh first.
void gFindShipDeckPoints(const float* h, const uint8_t* blocked, int32_t t, int32_t partBx, int32_t partKz,
                         stcShipDeckPoints* out) {
    const auto H = [&](int32_t x, int32_t z) {
        // A cell outside the grid reads as height 0, which is not deck, so searches shifted by a
        // part's offset may run past the edge.
        return x >= 0 && z >= 0 && x < kHexMapCells && z < kHexMapCells ? h[z * kHexMapCells + x] : 0.0f;
    };
    const auto Free = [&](int32_t x, int32_t z) {
        return x >= 0 && z >= 0 && x < kHexMapCells && z < kHexMapCells && blocked[z * kHexMapCells + x] == 0;
    };
    stcShipDeckPoints& p = *out;
    // Point A: the first free deck cell, x 18..29, z 18..53.
    bool found = false;
    // Columns are the outer loop, so the leftmost column with a fitting cell wins, and within it
    // the lowest z. The break leaves only the inner loop; the test of found ends the outer one.
    for (int32_t x = 18; x <= 29 && !found; ++x) {
        for (int32_t z = 18; z <= 53; ++z) {
            if (H(x, z) <= -1.0f && Free(x, z)) {
                // The point is kept relative to the ship's middle and the cell as a grid index.
                // Cell (24, 28) gives ax = -7 and az = -2.
                p.ax = x - 31;
                p.az = z - 30;
                p.aCellX = x;
                p.aCellZ = z;
                found = true;
                break;
            }
        }
    }
    if (!found) {
        // The cell is worked back from the fallback point with the same offsets as above: for fit
        // type 3, az is 7 and the cell becomes (30, 37).
        p.ax = -1;
        p.az = SbDeckFallbackZ(t);
        p.aCellX = p.ax + 31;
        p.aCellZ = p.az + 30;
    }
    // The deck's extent.
    p.ex = p.ez = 0;
    // The scan begins one column left of A's cell. With A in column 24, ax is -7, the scan starts
    // at 23, and a deck reaching column 40 gives ex = 17, the columns from 24 to 40. ez is counted
    // from row 30 instead, so a last row of 45 gives 16. Blocked cells count here, unlike in the
    // point searches.
    for (int32_t x = p.ax + 30; x <= 53; ++x) {
        for (int32_t z = 18; z <= 53; ++z) {
            if (H(x, z) >= 0.0f) continue;
            if (x - p.ax - 30 > p.ex) p.ex = x - p.ax - 30;
            if (z - 29 > p.ez) p.ez = z - 29;
        }
    }
    // Point B: from the right of the deck leftwards.
    const int32_t d = partBx / 12;
    found = false;
    // The window of 13 columns moves with the part's x offset, 12 units to a cell. With partBx =
    // 60, d is 5 and the search runs from column 47 down to 35.
    for (int32_t x = d + 42; x >= d + 30 && !found; --x) {
        for (int32_t z = 18; z <= p.ez + 29; ++z) {
            if (H(x, z) <= -1.0f && Free(x, z)) {
                p.bz = z - 30;
                // Taking d off again makes bx relative to the part: a find lies between 2 and 14,
                // so the fallback value 1 sits just left of the searched window.
                p.bx = x - d - 28;
                p.bCellX = x;
                p.bCellZ = z;
                found = true;
                break;
            }
        }
    }
    if (!found) {
        p.bx = 1;
        p.bz = SbDeckFallbackZ(t);
        p.bCellX = p.bx + d + 28;
        p.bCellZ = p.bz + 30;
    }
    // Only the cells are held within the grid, because they are used as indices for the corner
    // heights. The points ax, az, bx and bz keep their values.
    p.aCellX = SbClamp(p.aCellX, 0, kHexMapMaxCells - 1);
    p.aCellZ = SbClamp(p.aCellZ, 0, kHexMapMaxCells - 1);
    p.bCellX = SbClamp(p.bCellX, 0, kHexMapMaxCells - 1);
    p.bCellZ = SbClamp(p.bCellZ, 0, kHexMapMaxCells - 1);
    // Point K: the middle free deck cell of the first row from the head's
    // row down to row 30.
    p.kFound = false;
    // With partKz = 96 the search starts at row 37 and goes down to 30. An offset that puts z0
    // below 30 means no row is searched and K stays not found.
    const int32_t z0 = partKz / 12 + 29;
    for (int32_t z = z0; z >= 30; --z) {
        // Columns 18 to 53 are 36 cells, so the array holds a full row. Widening the loop below
        // means enlarging it too.
        int32_t cells[36];
        int32_t n = 0;
        for (int32_t x = 18; x <= 53; ++x) {
            if (Free(x, z) && H(x, z) < 0.0f) cells[n++] = x;
        }
        if (n == 0) continue;
        p.kz = z - 30;
        // An even count takes the right one of the two middle cells: for free columns 28, 29, 30
        // and 31, n / 2 is 2, the cell is 30 and kx is 0.
        p.kx = cells[n / 2] - 30;
        // K's height keeps the negative sign of the grid and is cut towards zero, so -12.5 becomes
        // -12. The heights of A and B are stored negated instead.
        p.kh = static_cast<int32_t>(H(p.kx + 30, z));
        p.kFound = true;
        break;
    }
}

// ---------------------------------------------------------------- rows and lists

int32_t gShipPartModelRow(int32_t key) {
    if (key <= 0) return -1;
    // Keys 1 to 99 give slot -1 and keys from 700 up give a slot past the last, so both are
    // refused before the tables are indexed.
    const int32_t slot = key / 100 - 1;
    if (slot < 0 || slot >= kShipPartSlots) return -1;
    // For key 203 the slot is 1 and the row is 203 - 139 = 64. The row must then lie in the slot's
    // own block of models, otherwise a key with a valid hundreds digit but no model would reach
    // another slot's row.
    const int32_t row = key - SbkKeyToRow[slot];
    const int32_t first = kShipModelFirstRow[slot];
    return row >= first && row < first + kShipModelKindCount[slot] ? row : -1;
}

// The key is checked against the model rows first, so -1, 0 and keys without a model give null.
// The getters below accept that null.
const uint8_t* gShipPartRowOfKey(int32_t key) {
    if (gShipPartModelRow(key) < 0) return nullptr;
    return gFindShipPartsRow(key);
}

// A missing row gives fit type -1, which is in no set of the fit rule. The other getters give 0
// instead, so that a missing part adds nothing to a sum.
int32_t gShipPartFitType(const uint8_t* row) { return row != nullptr ? SbS16At(row, kShipPartRowFitTypeAt) : -1; }
int32_t gShipPartCrew(const uint8_t* row) { return row != nullptr ? SbS16At(row, kShipPartRowCrewAt) : 0; }
int32_t gShipPartStatA(const uint8_t* row) { return row != nullptr ? SbS8At(row, kShipPartRowStatAAt) : 0; }
int32_t gShipPartStatB(const uint8_t* row) { return row != nullptr ? SbS8At(row, kShipPartRowStatBAt) : 0; }
int32_t gShipPartBonusByte(const uint8_t* row) { return row != nullptr ? SbS8At(row, kShipPartRowBonusAt) : 0; }

void gShipPartPlacement(const uint8_t* row, int32_t fitType, int32_t out[3]) {
    out[0] = out[1] = out[2] = 0;
    if (row == nullptr || fitType < 0 || fitType >= kShipFitTypes) return;
    // Each fit type takes 12 bytes, three 32-bit numbers for x, y and z; type 3 starts 36 bytes
    // into the block. A missing row or a type outside the block leaves the output at zero.
    const int32_t at = kShipPartRowPlaceAt + 12 * fitType;
    for (int32_t a = 0; a < 3; ++a) out[a] = static_cast<int32_t>(Zant::Core::ReadU32(row + at + 4 * a));
}

// The table lists what is forbidden: the types agree unless one clause has both its conditions
// met. A body type outside the table, such as -1 for no body, agrees with everything.
bool gShipFitTypesAgree(int32_t t0, int32_t t2, int32_t t5) {
    if (t0 < 0 || t0 >= static_cast<int32_t>(sizeof SbkFitBodies / sizeof SbkFitBodies[0])) return true;
    for (const SbFitClause& c : SbkFitBodies[t0].mClauses) {
        if (c.mRear == SbkAny && c.mTop == SbkAny) continue;  // an unused clause
        if (SbHolds(c.mRear, t2) && SbHolds(c.mTop, t5)) return false;
    }
    return true;
}

// Gives the first entry in use with this key, or -1. The count is held between 0 and the capacity,
// so a damaged count cannot lead the loop outside the list.
int32_t gShipObtainedIndex(int32_t key) {
    if (key <= 0) return -1;
    const int32_t n = g_GameWork.shipPartCount < 0 ? 0 : g_GameWork.shipPartCount;
    for (int32_t i = 0; i < n && i < kShipPartCapacity; ++i) {
        const stcShipPartEntry e = gGetShipPartEntry(i);
        if (e.inUse != 0 && e.partId == key) return i;
    }
    return -1;
}
// The entry's level is read as a signed byte, so it can lower a sum as well as raise it. A part
// that is not obtained counts as 0.
int32_t gShipObtainedBonus(int32_t key) {
    const int32_t i = gShipObtainedIndex(key);
    return i >= 0 ? static_cast<int8_t>(gGetShipPartEntry(i).level) : 0;
}
// Entries of the same key without a skill are passed over, so the first copy that carries one
// decides. 0 means no skill.
int32_t gShipObtainedSkill(int32_t key) {
    const int32_t n = g_GameWork.shipPartCount < 0 ? 0 : g_GameWork.shipPartCount;
    for (int32_t i = 0; i < n && i < kShipPartCapacity; ++i) {
        const stcShipPartEntry e = gGetShipPartEntry(i);
        if (e.partId == key && e.skillId != 0) return e.skillId;
    }
    return 0;
}
// Returns the full count even when it exceeds room; only the first room keys are written. Passing
// null and 0 just counts, as mDiscardPart does.
int32_t gShipObtainedOfSlot(int32_t slot, int32_t* out, int32_t room) {
    const int32_t n = g_GameWork.shipPartCount < 0 ? 0 : g_GameWork.shipPartCount;
    int32_t count = 0;
    for (int32_t i = 0; i < n && i < kShipPartCapacity; ++i) {
        const stcShipPartEntry e = gGetShipPartEntry(i);
        if (e.inUse == 0) continue;
        const uint8_t* row = gShipPartRowOfKey(e.partId);
        if (row == nullptr || SbS8At(row, kShipPartRowSlotAt) != slot) continue;
        if (out != nullptr && count < room) out[count] = e.partId;
        ++count;
    }
    return count;
}
bool gShipSlotHasObtained(int32_t slot) {
    const int32_t n = g_GameWork.shipPartCount < 0 ? 0 : g_GameWork.shipPartCount;
    for (int32_t i = 0; i < n && i < kShipPartCapacity; ++i) {
        const stcShipPartEntry e = gGetShipPartEntry(i);
        // Here the slot comes from the key alone, without a look at the part's row: 312 / 100 is
        // 3, which is slot 2.
        if (e.inUse != 0 && e.partId / 100 == slot + 1) return true;
    }
    return false;
}

// Brings a record into the ranges the editor relies on. The member count is capped at the array
// size, and keys without a model become 0, the record's sign for an empty slot. A stored 0xFFFF
// turns into -1 in the cast and is emptied as well.
void gCheckPirateRecord(clsPirate* record) {
    if (record == nullptr) return;
    if (record->mMemberCount > kPirateMemberCount) record->mMemberCount = kPirateMemberCount;
    for (uint16_t& key : record->mPartIds) {
        if (key != 0 && gShipPartModelRow(static_cast<int16_t>(key)) < 0) key = 0;
    }
}

// ---------------------------------------------------------------- the editor's building

clsPirate& clsPirateEdit::mSlotRecord() const { return g_GameWork.pirates[mShipSlot < kPirateCrewCount ? mShipSlot : 0]; }

// Tries the key in a copy of the current keys, so the ship itself stays as it is. Only slots 0, 2
// and 5 enter the rule, so a key for another slot gives the same answer as the ship already has.
bool clsPirateEdit::mPartFits(int32_t key) const {
    int16_t keys[kShipPartSlots];
    std::memcpy(keys, mPartKeys, sizeof keys);
    const int32_t slot = key / 100 - 1;
    if (slot >= 0 && slot < kShipPartSlots) keys[slot] = static_cast<int16_t>(key);
    const int32_t t0 = gShipPartFitType(gShipPartRowOfKey(keys[0]));
    const int32_t t2 = gShipPartFitType(gShipPartRowOfKey(keys[2]));
    const int32_t t5 = gShipPartFitType(gShipPartRowOfKey(keys[5]));
    return gShipFitTypesAgree(t0, t2, t5);
}

void clsPirateEdit::mRecomputeShipValues() {
    int32_t crew = 0, a = 0, b = 0, bonus = 0;
    for (int16_t key : mPartKeys) {
        if (key <= 0) continue;
        const uint8_t* row = gShipPartRowOfKey(key);
        crew += gShipPartCrew(row);
        a += gShipPartStatA(row);
        b += gShipPartStatB(row);
        bonus += gShipObtainedBonus(key);
    }
    // The sums are limited only now, so a part with a negative value can still offset the others.
    // The limit must come before the narrowing cast: a sum of 300 would otherwise wrap to 44 in
    // the byte instead of stopping at 255.
    mCrewCapacity = static_cast<int16_t>(SbClamp(crew, 0, kShipCrewCapacityMax));
    mShipStatA = static_cast<uint8_t>(SbClamp(a, 0, kShipStatAMax));
    mShipStatB = static_cast<uint8_t>(SbClamp(b, 0, 255));
    mPartBonusSum = static_cast<uint8_t>(SbClamp(bonus, 0, 255));
}

// Gives the totals the ship would have with this part, changing no member. The difference against
// the part now in the slot is taken first, then the values of the whole current ship are added: a
// crew of 10 with a part of 4 swapped for one of 6 gives 2 + 10 = 12. A key of -1, or one without
// a row, gives the current totals.
void clsPirateEdit::mPreviewValues(int32_t key, int32_t totals[4]) const {
    int32_t delta[4] = {0, 0, 0, 0};
    const uint8_t* row = key != -1 ? gShipPartRowOfKey(key) : nullptr;
    if (row != nullptr) {
        const int32_t s = SbS8At(row, kShipPartRowSlotAt);
        const int32_t e = s >= 0 && s < kShipPartSlots ? mPartKeys[s] : -1;
        // An empty slot has nothing to subtract, so the new part counts in full. The same key as
        // before falls through both branches and leaves the difference at 0.
        if (e == -1) {
            delta[0] = gShipPartCrew(row);
            delta[1] = gShipPartStatA(row);
            delta[2] = gShipPartStatB(row);
            delta[3] = gShipObtainedIndex(key) >= 0 ? gShipObtainedBonus(key) : 0;
        } else if (e != key) {
            const uint8_t* old = gShipPartRowOfKey(e);
            delta[0] = gShipPartCrew(row) - gShipPartCrew(old);
            delta[1] = gShipPartStatA(row) - gShipPartStatA(old);
            delta[2] = gShipPartStatB(row) - gShipPartStatB(old);
            delta[3] = gShipPartBonusByte(row) - gShipPartBonusByte(old);
        }
    }
    for (int16_t k : mPartKeys) {
        if (k <= 0) continue;
        const uint8_t* r = gShipPartRowOfKey(k);
        delta[0] += gShipPartCrew(r);
        delta[1] += gShipPartStatA(r);
        delta[2] += gShipPartStatB(r);
        delta[3] += gShipObtainedBonus(k);
    }
    totals[0] = SbClamp(delta[0], 0, kShipCrewCapacityMax);
    totals[1] = SbClamp(delta[1], 0, kShipStatAMax);
    totals[2] = delta[2] < 0 ? 0 : delta[2];
    totals[3] = delta[3] < 0 ? 0 : delta[3];
}

void clsPirateEdit::mRemovePart(int32_t slot) {
    if (slot < 0 || slot >= kShipPartSlots) return;
    // The model buffer is found through the key still held in mPartId, so this must run before the
    // caller sets that key to -1.
    SbFreePartModel(g_PirateShip.mPartId[0][slot]);
    SbReleaseSlotModel(slot);
}

void clsPirateEdit::mPlacePart(int32_t slot, int32_t key, bool preview) {
    if (slot < 0 || slot >= kShipPartSlots) return;
    // A key without a model empties the slot, in the editor's keys and on the shown ship alike,
    // and this happens for a preview too.
    if (gShipPartModelRow(key) < 0) {
        mRemovePart(slot);
        mPartKeys[slot] = -1;
        g_PirateShip.mPartId[0][slot] = -1;
        return;
    }
    int16_t keys[kShipPartSlots];
    std::memcpy(keys, mPartKeys, sizeof keys);
    keys[slot] = static_cast<int16_t>(key);
    // The new key is already in the copy, so when a body is being placed its own fit type is used
    // and not that of the body it replaces.
    const int32_t t = SbBodyFitType(keys);
    SbPlaceValuesFor(slot, key, t);
    g_PirateShip.mPartId[0][slot] = static_cast<int16_t>(key);
    // A preview changes only the shown ship. mPartKeys keeps the real part, and the totals and the
    // fit rule go on working from it.
    if (!preview) mPartKeys[slot] = static_cast<int16_t>(key);
    // Offsets depend on the body's fit type, so a new body moves the other parts as well. Their
    // keys are taken from the shown ship; their model rows were built when they were put on, so
    // attaching again is enough.
    if (slot == 0) {
        for (int32_t s = 1; s < kShipPartSlots; ++s) {
            const int32_t other = g_PirateShip.mPartId[0][s];
            if (gShipPartModelRow(other) < 0) continue;
            SbPlaceValuesFor(s, other, t);
            SbAttachSlot(s);
        }
    }
    // The row's model has to be built before SbAttachSlot sets the slot up from it.
    gBuildModelRow(gShipPartModelRow(key));
    SbAttachSlot(slot);
    // A preview is drawn half transparent; the other branch puts full opacity back when the same
    // slot is then filled for real.
    if (preview) SbSetShipColour(slot, 1.0f, 1.0f, 1.0f, 0.5f);
    else SbSetShipColour(slot, 1.0f, 1.0f, 1.0f, 1.0f);
}

void clsPirateEdit::mLoadStoredShip() {
    clsPirate& R = mSlotRecord();
    gCheckPirateRecord(&R);
    for (int32_t i = 0; i < kShipPartSlots; ++i) {
        // The record marks an empty slot with 0 and the editor with -1, so a 0 is not copied over
        // and the slot keeps the key it had.
        if (R.mPartIds[i] != 0) mPartKeys[i] = static_cast<int16_t>(R.mPartIds[i]);
        if (mPartKeys[i] == -1) continue;
        g_PirateShip.mPartId[0][i] = mPartKeys[i];
        // The offsets come from the record and not from the placement table, so the ship stands
        // just as it was stored.
        g_PirateShip.mPartOffsetX[0][i] = static_cast<float>(R.mPartValueA[i]);
        g_PirateShip.mPartOffsetY[0][i] = static_cast<float>(R.mPartValueB[i]);
        g_PirateShip.mPartOffsetZ[0][i] = static_cast<float>(R.mPartValueC[i]);
        const uint8_t* row = gShipPartRowOfKey(mPartKeys[i]);
        mCrewCapacity = static_cast<int16_t>(SbClamp(mCrewCapacity + gShipPartCrew(row), 0, kShipCrewCapacityMax));
        mShipStatA = static_cast<uint8_t>(SbClamp(mShipStatA + gShipPartStatA(row), 0, kShipStatAMax));
        mShipStatB = static_cast<uint8_t>(SbClamp(mShipStatB + gShipPartStatB(row), 0, 255));
        mPartBonusSum = static_cast<uint8_t>(SbClamp(mPartBonusSum + gShipObtainedBonus(mPartKeys[i]), 0, 255));
        SbSetShipColour(i, 1.0f, 1.0f, 1.0f, 1.0f);
        const int32_t skill = gShipObtainedSkill(mPartKeys[i]);
        // The skill is kept beside the key so that mStoreShip can write it back into the record.
        if (skill != 0) mPartSkills[i] = {mPartKeys[i], skill, 1};
    }
    // Attaching waits for a second pass, when the keys and offsets of the whole ship are already
    // in place.
    for (int32_t i = 0; i < kShipPartSlots; ++i) {
        const int32_t row = gShipPartModelRow(g_PirateShip.mPartId[0][i]);
        if (g_PirateShip.mPartId[0][i] == -1 || row < 0) continue;
        gBuildModelRow(row);
        SbAttachSlot(i);
    }
}

void clsPirateEdit::mTakeDownShip() {
    g_HexMap.mClearGrids();
    g_PirateShipShown = 0;
    g_PirateShip.mSideModel[0] = 0;
    tovReleaseModelInstances(&g_PirateShip.mModels[0]);
    g_BattleMapLoaded = 0;
    for (int32_t s = 0; s < kShipPartSlots; ++s) {
        if (g_PirateShip.mPartId[0][s] == -1) continue;
        // This loop has to run before the one below, because mRemovePart needs the key in mPartId
        // to find the model buffer to free.
        mRemovePart(s);
    }
    g_PirateShip.mModelActive[0] = 0;
    g_PirateShip.mSideCell[0][0] = g_PirateShip.mSideCell[0][1] = 0;
    mPreviewKey = -1;
    mCrewCapacity = 0;
    mShipStatA = mShipStatB = 0;
    for (int32_t s = 0; s < kShipPartSlots; ++s) {
        mPartKeys[s] = -1;
        g_PirateShip.mPartId[0][s] = -1;
        mPartSkills[s] = {};
    }
    // The cursor goes back to its starting place first, since the camera is then aimed at the
    // cursor's position.
    g_Cursor.mPos[0] = mCursorStart[0];
    g_Cursor.mPos[1] = mCursorStart[1];
    g_Cursor.mPos[2] = mCursorStart[2];
    g_Cursor.mSetVisibleQuiet(0);
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], g_Cursor.mPos[1], g_Cursor.mPos[2], 0.0f);
    mState = 0;
}

bool clsPirateEdit::mStoreShip() {
    // A ship needs a body. Without one nothing has been written yet, so the stored record stays
    // untouched.
    if (mPartKeys[0] == -1) {
        gPlaySe(4);
        gEditScreenHooks().mMessage(SbkBuildRed, 90, gGetTextOrEmpty(20172));
        return false;
    }
    mShipChanged = 0;
    gPlaySe(1);
    gEditScreenHooks().mMessage(SbkBuildBlue, 60, gGetTextOrEmpty(20049));
    clsPirate& R = mSlotRecord();
    // Storing a ship empties the slot's crew; its texts, name, music and
    // mode stay.
    char texts[3][128];
    char name[64];
    std::memcpy(texts, R.mProfileTexts, sizeof texts);
    std::memcpy(name, R.mName, sizeof name);
    const uint8_t bgm = R.mBgm, mode = R.mCrewSide;
    R.mReset();
    std::memcpy(R.mProfileTexts, texts, sizeof texts);
    std::memcpy(R.mName, name, sizeof name);
    R.mBgm = bgm;
    R.mCrewSide = mode;

    // The terrain is stamped afresh from the parts now on the ship, so that marks left by earlier
    // placements do not count as deck in the search below.
    g_HexMap.mClearGrids();
    for (int32_t s = 0; s < kShipPartSlots; ++s) {
        if (g_PirateShip.mPartId[0][s] != -1) SbAttachSlot(s);
    }
    for (int32_t s = 0; s < kShipPartSlots; ++s) {
        // The editor's -1 for an empty slot becomes the record's 0, the reverse of what
        // mLoadStoredShip does.
        R.mPartIds[s] = static_cast<uint16_t>(mPartKeys[s] > 0 ? mPartKeys[s] : 0);
        // The offsets were made from whole numbers, either the placement table or a stored record,
        // so the cast back to int drops no fraction.
        R.mPartValueA[s] = static_cast<int32_t>(g_PirateShip.mPartOffsetX[0][s]);
        R.mPartValueB[s] = static_cast<int32_t>(g_PirateShip.mPartOffsetY[0][s]);
        R.mPartValueC[s] = static_cast<int32_t>(g_PirateShip.mPartOffsetZ[0][s]);
        R.mCrewSkills[s] = mPartKeys[s] > 0 && mPartSkills[s].mFlag != 0 ? mPartSkills[s].mSkill : 0;
    }
    R.mCrewCapacity = mCrewCapacity;
    R.mTurnValue = static_cast<int8_t>(mShipStatA);
    R.mPartChangeTurn = static_cast<int8_t>(mShipStatB);
    R.mPartTotal = static_cast<int8_t>(mPartBonusSum);
    // Valid body keys lie between 100 and 199, so the key fits the byte without loss.
    R.mShipValueByte = static_cast<uint8_t>(g_PirateShip.mPartId[0][0]);

    // The height grids are rebuilt after the stamping because the deck search reads its heights
    // from the finished ship.
    gBuildCellHeightGrid(false);
    gBuildCellHeightGrid(true);
    const int32_t t = gShipPartFitType(gShipPartRowOfKey(mPartKeys[0]));
    // The buffers are static, which keeps two whole-map grids off the stack. The loops fill them
    // anew on each call, so nothing is carried over from the last ship.
    static float heights[kHexMapGridSize];
    static uint8_t blocked[kHexMapGridSize];
    for (int32_t z = 0; z < kHexMapCells; ++z) {
        for (int32_t x = 0; x < kHexMapCells; ++x) {
            heights[z * kHexMapCells + x] = gGetCellStandHeight(x, z);
            blocked[z * kHexMapCells + x] = g_HexMap.mGetCellAttr(x, z) != 0 ? 1 : 0;
        }
    }
    // The searches are anchored to where parts 500 and 200 would sit on this body, whichever parts
    // the ship really has in those slots. Two ships with the same body therefore use the same
    // windows.
    int32_t placeB[3], placeK[3];
    gShipPartPlacement(gShipPartRowOfKey(500), t, placeB);
    gShipPartPlacement(gShipPartRowOfKey(200), t, placeK);
    stcShipDeckPoints p;
    // K starts from the record's values because the search leaves it alone when no row has a free
    // deck cell; those values are then written straight back below.
    p.kx = R.mStartColumn;
    p.kz = R.mStartRow;
    p.kh = R.mStartHeight;
    gFindShipDeckPoints(heights, blocked, t, placeB[0], placeK[2], &p);
    int32_t* v = R.mShipValues;
    v[kShipDeckAx] = p.ax;
    v[kShipDeckAz] = p.az;
    v[kShipDeckAh] = SbCornerDeckHeight(p.aCellX, p.aCellZ);
    v[kShipDeckBx] = p.bx;
    v[kShipDeckBz] = p.bz;
    v[kShipDeckBh] = SbCornerDeckHeight(p.bCellX, p.bCellZ);
    v[kShipDeckEx] = p.ex;
    v[kShipDeckEz] = p.ez;
    R.mStartColumn = p.kx;
    R.mStartRow = p.kz;
    R.mStartHeight = p.kh;
    return true;
}

int32_t clsPirateEdit::mDiscardPart(int32_t key) {
    SbFreePartModel(key);
    const int32_t slot = mSelSlot < kShipPartSlots ? mSelSlot : 0;
    tovReleaseModelInstances(&g_PirateShip.mPartModels[0][slot]);
    // A stored ship that uses the part could no longer be built, so its whole record is reset. The
    // break leaves the key loop at once, since the reset has just changed the array it walks.
    for (clsPirate& stored : g_GameWork.pirates) {
        for (uint16_t k : stored.mPartIds) {
            if (k != 0 && k == key) {
                stored.mReset();
                break;
            }
        }
    }
    gRemoveShipPart(static_cast<uint16_t>(key));
    // Counted after the removal, so the caller learns how many parts are left for the slot; 0
    // means that its list is now empty.
    return gShipObtainedOfSlot(slot, nullptr, 0);
}
