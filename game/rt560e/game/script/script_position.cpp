/*
 * Turns a script's position id and offset into a point on the map. Both public resolvers run one
 * shared routine: it turns the offset by the work's facing, then adds the position of the object
 * the id names, else that of an effect object, else a special point of the ship, the crews, the
 * battle action, the map or the stored slots. The point builds up in the caller's v, so the offset
 * must be there before the call, and an id that finds nothing leaves the turned offset. Engine
 * objects are reached through the service table, whose entries are tested for null before use.
 */
#include "game/rt560e/game/script/script_position.h"

#include "core/byte_order.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/gamefuncs/magic_reach.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/randommap/pirate_crews.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/randommap/random_floor.h"
#include "game/rt560e/game/randommap/survival_mode.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/game/script/script_services.h"
#include "game/rt560e/game/script/script_work.h"

// Id 300 + i adds the first three floats of slot i; the fourth is not used in the sum.
float g_ScriptPositionSlots[kScriptPositionSlotCount][4] = {};

namespace {

// Bounds the walk over the attribute grid on both axes, whatever the size of the map.
constexpr int32_t kGridSize = 80;
// Length of the action's target and cell lists as walked here: ids 500 to 595 stand for cells 0 to
// 95.
constexpr int32_t kActionCellCount = 96;

float PosStand(float x, float z) { return gGetStandHeight(x, z); }

// The output is zeroed first, so without the service the object counts as standing at the origin
// and the caller never reads unset floats.
void PosObjectPosition(ChrAnmObj* object, bool current, float out[3]) {
    const stcScriptServices& s = gScriptServices();
    out[0] = out[1] = out[2] = 0.0f;
    if (s.mGetObjectPosition != nullptr) s.mGetObjectPosition(object, current, out);
}

// The middle of the free map area: the first and last free cells of the
// attribute grid walked row by row. Only the map's own cells can be free
// (the terrain answers 0 for cells outside it).
void FreeAreaMiddle(float v[4]) {
    int32_t firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
    for (int32_t r = 0; r < kGridSize && r < g_HexMap.m_width; ++r) {
        for (int32_t c = 0; c < kGridSize && c < g_HexMap.m_height; ++c) {
            if (g_HexMap.mGetCellAttr(r, c) != 0) continue;
            lastRow = r;
            lastCol = c;
            if (firstRow == 0 && firstCol == 0) {
                firstRow = r;
                firstCol = c;
            }
        }
    }
    // A cell is 12 units wide and the 6 leads to its middle. With first row 10 and last row 21 the
    // middle row is 10 + 11 / 2 = 15, so 15 * 12 + 6 = 186 is added to x.
    v[0] += static_cast<float>((firstRow + (lastRow - firstRow) / 2) * 12 + 6);
    v[2] += static_cast<float>((firstCol + (lastCol - firstCol) / 2) * 12 + 6);
}

// The middle of the attack area of the work's battle action (x, z), false
// when the action has no area cells.
bool AttackAreaMiddle(clsScriptWork* work, float out[2]) {
    const stcScriptServices& s = gScriptServices();
    if (work->Action == nullptr) return false;
    const int32_t skill = s.mGetActionSkillId != nullptr ? s.mGetActionSkillId(work->Action) : 0;
    const stcMagicDatRow* row = skill != 0 ? g_MagicDat.mFindRow(static_cast<uint16_t>(skill)) : nullptr;
    // Unit 101 supplies both the record that picks the area shape and the facing that turns it.
    ChrAnmObj* actor = gResolveScriptUnit(101, work);
    const stcCharaRecord* record =
        actor != nullptr && s.mGetObjectRecord != nullptr ? s.mGetObjectRecord(actor) : nullptr;
    // Without a skill row or a record the lookup goes on with shape 0, and the cell count of that
    // shape decides whether there is a middle.
    const int16_t shape = row != nullptr && record != nullptr ? static_cast<int16_t>(gGetMagicAttackMapId(record, row)) : 0;
    const int32_t count = g_AttackMapDataBase.mGetCellCount(shape);
    // An area without cells has no middle: nothing is added.
    if (count <= 0) return false;
    // The facing is brought into 0-359 and rounded to the nearest quarter turn. The remainder of a
    // negative number stays negative, so -90 needs the added 360: 270 gives (270 + 45) / 90 = 3.
    // For 350 the result is 4, which & 3 wraps to 0.
    int32_t facing = actor != nullptr && s.mGetObjectFacing != nullptr ? s.mGetObjectFacing(actor) : 0;
    facing %= 360;
    if (facing < 0) facing += 360;
    const int32_t rotation = ((facing + 45) / 90) & 3;
    // Cell 0 is the reference and the others are summed as offsets from it. Its own offset is 0,
    // so the loop can start at 1 while the mean still divides by the full count.
    uint8_t first[3];
    g_AttackMapDataBase.mGetCell(first, g_AttackMapDataBase.mGetCellIndex(shape, 0), rotation, 0, 0);
    int32_t sumX = 0, sumZ = 0;
    for (int32_t k = 1; k < count; ++k) {
        uint8_t cell[3];
        g_AttackMapDataBase.mGetCell(cell, g_AttackMapDataBase.mGetCellIndex(shape, k), rotation, 0, 0);
        // The bytes are read as signed, so 0xFF counts as -1 and not as 255.
        sumX += static_cast<int8_t>(cell[0]) - static_cast<int8_t>(first[0]);
        sumZ += static_cast<int8_t>(cell[1]) - static_cast<int8_t>(first[1]);
    }
    int32_t point[2] = {0, 0};
    if (s.mGetActionPoint != nullptr) s.mGetActionPoint(work->Action, point);
    // Multiplying by 12 before the division keeps parts of a cell: offsets that sum to 5 over 4
    // cells give 60 / 4 = 15 units, where dividing first would give 12.
    out[0] = static_cast<float>(sumX * 12 / count + point[0]);
    out[1] = static_cast<float>(sumZ * 12 / count + point[1]);
    return true;
}

// The mean (or highest) second-position y of the action's targets; false
// without targets.
bool TargetHeight(clsScriptWork* work, bool highest, float* out) {
    const stcScriptServices& s = gScriptServices();
    if (work->Action == nullptr || s.mGetActionTarget == nullptr) return false;
    float sum = 0.0f, top = 0.0f;
    int32_t n = 0;
    for (int32_t i = 0; i < kActionCellCount; ++i) {
        const int32_t index = s.mGetActionTarget(work->Action, i);
        // The first negative index ends the target list.
        if (index < 0) break;
        ChrAnmObj* unit = s.mGetUnitObject != nullptr ? s.mGetUnitObject(index) : nullptr;
        // A target without an object is passed over and does not count in the mean.
        if (unit == nullptr) continue;
        float at[3];
        PosObjectPosition(unit, false, at);
        // The first target sets the top whatever its height, so targets that all stand below 0 do
        // not report 0.
        top = n == 0 || at[1] > top ? at[1] : top;
        sum += at[1];
        ++n;
    }
    if (n == 0) return false;
    *out = highest ? top : sum / static_cast<float>(n);
    return true;
}

// Where ship model `slot` of the pirate ship stands; a slot number outside
// its two models gives the origin.
stcShipPoint ShipSlot(int32_t slot) {
    if (slot < 0 || slot >= 2) return {0.0f, 0.0f, 0.0f};
    const float* p = g_PirateShip.mModels[slot].mPosition;
    return {p[0], p[1], p[2]};
}

void AddPoint(float v[4], const stcShipPoint& p) {
    v[0] += p.mX;
    v[1] += p.mY;
    v[2] += p.mZ;
}

// The fixed shift of a ship side's kind.
stcShipPoint SideKindShift(int32_t kind) {
    switch (kind) {
        case 1: return {18.0f, -12.0f, 54.0f};
        case 2: return {54.0f, -19.2f, 90.0f};
        case 3: return {42.0f, -12.0f, 102.0f};
        case 4: return {78.0f, 0.0f, 66.0f};
        case 5: return {18.0f, -12.0f, 18.0f};
        case 6: return {18.0f, -24.0f, 18.0f};
        case 7: return {18.0f, -12.0f, 18.0f};
        default: return {0.0f, 0.0f, 0.0f};
    }
}

// A point of a ship side (0: 230-239 from the first part, 1: 250-260 from
// the second) by its entry of the ship point table.
void ShipSidePoint(int32_t side, int32_t entry, float v[4]) {
    // The caller's id ranges bound the entry: 0 to 9 for side 0 and 0 to 10 for side 1.
    const int32_t* e = g_ShipPointTable[entry];
    // In this case the second side is turned half round: x and z are subtracted while the height
    // is still added, so an entry (30, 5, 40) adds (-30, 5, -40).
    if (side == 1 && gCheckGameFlag(3437) != 0 && gShipBattleSide() == 2) {
        v[0] -= static_cast<float>(e[0]);
        v[1] += static_cast<float>(e[1]);
        v[2] -= static_cast<float>(e[2]);
    } else {
        v[0] += static_cast<float>(e[0]);
        v[1] += static_cast<float>(e[1]);
        v[2] += static_cast<float>(e[2]);
    }
    if (gGetSideShipKind(side) != 200) AddPoint(v, SideKindShift(g_PirateShip.mSideShipId[side]));
    // Table point and shift are relative to the ship, so the position of that side's model brings
    // them onto the map.
    AddPoint(v, ShipSlot(side == 0 ? g_PirateShip.mSideModel[0] : g_PirateShip.mSideModel[1]));
}

// Mount point i of the ship: from the current crew in a random-floor mode,
// else from the first crew place when the floor's pirate is the player's
// own (200). Another pirate's mounts come from its tables: its pirate.dat
// row names a ship.dat row with six mount part ids; the ShipParts.dat row
// of the first gives the mount column, and mount part i (when above 0) its
// offset triple in that column. A pirate, ship or part without its row, a
// part id of 0 or less, or a column outside the part row adds nothing.
void ShipMountPoint(int32_t i, float v[4]) {
    const clsPirate* record = nullptr;
    if (gIsRandomFloorMode()) {
        // If no crew comes back, record stays null and the pirate tables below are used in this
        // mode too.
        record = gGetSelectedCrew();
    } else if (g_RandomFloorPirateId == 200) {
        record = &g_FloorPirateCrewA;
    }
    if (record != nullptr) {
        const stcPirateCrewPlace crew = gPirateCrewPlace(*record);
        AddPoint(v, ShipSlot(g_PirateShip.mSideModel[0]));
        v[0] += static_cast<float>(crew.mMount[i][0]);
        v[1] += static_cast<float>(crew.mMount[i][1]);
        v[2] += static_cast<float>(crew.mMount[i][2]);
        return;
    }
    const uint8_t* pirate = gFindPirateDatRow(g_RandomFloorPirateId);
    if (pirate == nullptr) return;
    const uint8_t* ship = gFindShipDatRow(pirate[kPirateRowShipId]);
    if (ship == nullptr) return;
    // The part ids lie two bytes apart and are read as signed 16-bit values, so 0xFFFF becomes -1
    // and the test for 0 or less drops it.
    auto partId = [ship](int32_t k) {
        return static_cast<int16_t>(Zant::Core::ReadU16(ship + kShipRowPartIds + 2 * static_cast<size_t>(k)));
    };
    const uint8_t* first = gFindShipPartsRow(partId(0));
    if (first == nullptr || partId(i) <= 0) return;
    const int32_t column = static_cast<int16_t>(Zant::Core::ReadU16(first + kShipPartRowColumn));
    int32_t offset[3];
    // The triple is looked up before the model position is added, so a failed lookup leaves v as
    // it came.
    if (!gShipPartTriple(gFindShipPartsRow(partId(i)), column, offset)) return;
    AddPoint(v, ShipSlot(g_PirateShip.mSideModel[0]));
    v[0] += static_cast<float>(offset[0]);
    v[1] += static_cast<float>(offset[1]);
    v[2] += static_cast<float>(offset[2]);
}

// The ship's and crews' points (205-209, 230-298); false for other ids.
bool ShipPoint(int32_t n, float v[4]) {
    if (n == 205 || n == 206) {
        const stcShipPoint slot = ShipSlot(n == 205 ? g_PirateShip.mSideModel[0] : g_PirateShip.mSideModel[1]);
        v[0] += slot.mX;
        v[2] += slot.mZ;
        // The height is replaced, not added: the y of the caller's offset is lost here, while its
        // x and z are kept.
        v[1] = slot.mY;
    } else if (n == 207) {
        const stcShipPoint slot = ShipSlot(g_PirateShip.mSideModel[1]);
        const stcPirateCrewPlace crew = gPirateCrewPlace(g_FloorPirateCrewA);
        v[0] += static_cast<float>(crew.mShipCellX * 12) + slot.mX;
        v[2] += static_cast<float>(crew.mShipCellZ * 12) + slot.mZ;
        v[1] += slot.mY - static_cast<float>(crew.mShipHeight);
    } else if (n == 208 || n == 209) {
        const int32_t cell = gGetPirateBattleCell(n - 208);
        // The cell packs x into the low and z into the high 16 bits, both signed: 0x0005FFFE is x
        // -2 and z 5.
        const int32_t x = static_cast<int16_t>(cell & 0xFFFF);
        const int32_t z = static_cast<int16_t>((cell >> 16) & 0xFFFF);
        v[0] += static_cast<float>(x * 12 + 6);
        v[2] += static_cast<float>(z * 12 + 6);
        // Needs the finished x and z, since the height is read at the point with the caller's
        // offset included, not at the cell's middle.
        v[1] += g_HexMap.mGetHeightAt(v[0], v[2]);
    } else if (n >= 230 && n <= 239) {
        ShipSidePoint(0, n - 230, v);
    } else if (n >= 250 && n <= 260) {
        ShipSidePoint(1, n - 250, v);
    } else if (n >= 270 && n <= 275) {
        ShipMountPoint(n - 270, v);
    } else if (n >= 280 && n <= 285) {
        // These six ids all give the same point, that of the second side's model.
        AddPoint(v, ShipSlot(g_PirateShip.mSideModel[1]));
    } else if (n == 290) {
        // Without the flag the id still counts as handled: true keeps the caller from looking
        // further, and v keeps the turned offset.
        if (gCheckGameFlag(3437) == 0) return true;
        const stcPirateCrewPlace crew = gPirateCrewPlace(g_FloorPirateCrewB);
        // The halving drops the remainder: a span of 9 gives 4, and (4 + 30) * 12 = 408 is added.
        v[0] += static_cast<float>((crew.mShipSpanX / 2 + 30) * 12);
        v[1] += ShipSlot(0).mY - static_cast<float>(crew.mShipHeight);
        v[2] += static_cast<float>((crew.mShipSpanZ / 2 - crew.mShipCellZ + 30) * 12);
    } else if (n == 295 || n == 296) {
        AddPoint(v, g_FloorSpecialPoints[n - 295]);
    } else if (n == 298) {
        const stcShipPoint slot = ShipSlot(g_PirateShip.mSideModel[0]);
        const stcPirateCrewPlace crew = gPirateCrewPlace(*gGetSelectedCrew());
        v[0] += static_cast<float>(crew.mFloorCellX * 12) + slot.mX + 6.0f;
        v[1] += static_cast<float>(crew.mFloorHeight) + slot.mY;
        v[2] += static_cast<float>(crew.mFloorCellZ * 12) + slot.mZ + 6.0f;
    } else {
        return false;
    }
    return true;
}

// Adds the point of an id that names no object. Ship and crew ids are tried first. Where the stand
// height is taken at v, x and z must be complete before it is asked for.
void SpecialPoint(clsScriptWork* work, int32_t n, float v[4]) {
    if (ShipPoint(n, v)) return;
    const stcScriptServices& s = gScriptServices();
    if (n == 201) {
        // The turned offset is taken as a map point of its own, and its y is replaced by the stand
        // height there.
        v[1] = PosStand(v[0], v[2]);
    } else if (n == 203) {
        v[0] += g_MapGimmicks.mStart.mX + 6.0f;
        v[2] += g_MapGimmicks.mStart.mZ + 6.0f;
        v[1] = PosStand(v[0], v[2]);
    } else if (n == 204) {
        FreeAreaMiddle(v);
        v[1] += PosStand(v[0], v[2]);
    } else if (n == 210 || n == 212 || n == 213) {
        float middle[2];
        if (!AttackAreaMiddle(work, middle)) return;
        if (n == 210) {
            v[0] += middle[0];
            v[2] += middle[1];
            // The height is taken at the middle of the area itself, without the caller's x and z
            // offset, unlike the ids that ask at v.
            v[1] += PosStand(middle[0], middle[1]);
            return;
        }
        // The height is settled before x and z are touched, so a failure leaves the whole of v
        // unchanged instead of half moved.
        float y = 0.0f;
        // An action without targets has no mean or highest height.
        if (!TargetHeight(work, n == 213, &y)) return;
        v[0] += middle[0];
        v[2] += middle[1];
        v[1] += y;
    } else if (n == 211) {
        float target[3] = {0.0f, 0.0f, 0.0f};
        if (s.mGetCameraTarget != nullptr) s.mGetCameraTarget(target);
        v[0] += target[0];
        v[1] += target[1];
        v[2] += target[2];
    } else if (n == 214) {
        if (work->Action == nullptr || s.mGetActionPoint == nullptr) return;
        int32_t point[2];
        s.mGetActionPoint(work->Action, point);
        // The action point is already in map units, so it is not multiplied by 12 as the cells
        // further down are.
        v[0] += static_cast<float>(static_cast<int16_t>(point[0]));
        v[2] += static_cast<float>(static_cast<int16_t>(point[1]));
        v[1] += PosStand(v[0], v[2]);
    } else if (n >= 300 && n < 300 + kScriptPositionSlotCount) {
        gScriptVecAdd(v, g_ScriptPositionSlots[n - 300]);
    } else if (n >= 500 && n < 500 + kActionCellCount) {
        // 596-599 lie beyond the 96 cells of the list: nothing is added.
        int32_t cell[2];
        if (work->Action == nullptr || s.mGetActionCell == nullptr || !s.mGetActionCell(work->Action, n - 500, cell)) return;
        // Cell 4 becomes 4 * 12 + 6 = 54, the middle of the cell.
        v[0] += static_cast<float>(cell[0] * 12 + 6);
        v[2] += static_cast<float>(cell[1] * 12 + 6);
        v[1] += PosStand(v[0], v[2]);
    }
    // Any other id leaves the turned offset.
}

// The shared path of both resolvers. The returned object only tells whether the id named one; the
// point itself is in v.
ChrAnmObj* Resolve(clsScriptWork* work, int32_t id, float v[4], bool objects) {
    // An id above 10000 asks for the object's current position: 10101 is id 101 with current set,
    // while 10000 itself stays a plain id.
    const bool current = id > 10000;
    const int32_t n = current ? id - 10000 : id;
    ChrAnmObj* object = objects ? gResolveScriptObject(n, work) : gResolveScriptActor(n, work);
    if (work != nullptr) {
        // Only x and z turn with the facing, and this must come before a map position is added, or
        // that position would be turned about the map's origin as well.
        float xz[2] = {v[0], v[2]};
        work->mRotateByFacing(xz);
        v[0] = xz[0];
        v[2] = xz[1];
    }
    // An object that is found ends the search, so its id never reaches the effect objects or the
    // special points.
    if (object != nullptr) {
        float at[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        PosObjectPosition(object, current, at);
        gScriptVecAdd(v, at);
        return object;
    }
    if (objects && n >= 700 && n < 828) {
        // An effect object has one position, whichever the id asks for.
        const stcScriptServices& s = gScriptServices();
        float at[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (s.mGetEffectObjectPosition != nullptr && s.mGetEffectObjectPosition(n - 700, at)) {
            gScriptVecAdd(v, at);
            // The position has been added although null is returned, so a caller cannot take null
            // as a sign that nothing was found.
            return nullptr;
        }
    }
    // The special points read the work's action, so without a work only objects and effect objects
    // can add to the offset.
    if (work != nullptr) SpecialPoint(work, n, v);
    return nullptr;
}

}  // namespace

// Looks ids up among the script objects and also accepts the effect objects, ids 700 to 827.
ChrAnmObj* gResolveScriptPosition(clsScriptWork* work, int32_t id, float v[4]) { return Resolve(work, id, v, true); }

// Looks ids up among the actors and skips the effect objects; the special points still apply.
ChrAnmObj* gResolveScriptPositionActor(clsScriptWork* work, int32_t id, float v[4]) {
    return Resolve(work, id, v, false);
}

// Adds x, y and z in place and leaves the fourth float alone.
float* gScriptVecAdd(float destination[4], const float source[4]) {
    for (int32_t i = 0; i < 3; ++i) destination[i] += source[i];
    return destination;
}

// Both inputs are copied first because each output needs the other's old value. An angle of 90
// turns (1, 0) into (0, -1), -90 into (0, 1) and 180 into (-1, 0). Another angle, 270 included,
// changes nothing.
void gTurnCellOffset(int32_t angle, int32_t* dx, int32_t* dz) {
    const int32_t x = *dx;
    const int32_t z = *dz;
    if (angle == 180) {
        *dx = -x;
        *dz = -z;
    } else if (angle == 90) {
        *dx = z;
        *dz = -x;
    } else if (angle == -90) {
        *dx = -z;
        *dz = x;
    }
}

// Takes the cell the unit or the cursor stands on, adds the turned offset of one cell of the
// skill's area and tests the cell reached. Missing data mostly ends in false.
bool gIsSkillAreaCellFree(ChrAnmObj* unit, int32_t skillId, int32_t cellIndex, int32_t angle) {
    const stcScriptServices& s = gScriptServices();
    if (unit == nullptr) return false;
    const stcMagicDatRow* row = skillId != 0 ? g_MagicDat.mFindRow(static_cast<uint16_t>(skillId)) : nullptr;
    const stcCharaRecord* record = s.mGetObjectRecord != nullptr ? s.mGetObjectRecord(unit) : nullptr;
    float origin[3] = {0.0f, 0.0f, 0.0f};
    // A skill with a range of 1 or more is centred on the cursor service's position, any other on
    // the unit itself.
    if (row != nullptr && record != nullptr && gGetMagicRangeForUnit(record, row) >= 1) {
        if (s.mGetCursorAltPosition != nullptr) s.mGetCursorAltPosition(origin);
    } else {
        PosObjectPosition(unit, false, origin);
    }
    // Tested before the division because the cast cuts toward zero: -5 / 12 would become cell 0
    // and pass as on the map.
    if (origin[0] < 0.0f || origin[2] < 0.0f) return false;
    const int32_t cx = static_cast<int32_t>(origin[0] / 12.0f);
    const int32_t cz = static_cast<int32_t>(origin[2] / 12.0f);
    const int16_t shape =
        row != nullptr && record != nullptr ? static_cast<int16_t>(gGetMagicAttackMapId(record, row)) : 0;
    int8_t dx8 = 0, dz8 = 0;
    // A failed lookup becomes offset (0, 0), which is refused next together with the centre cell
    // itself.
    if (!g_AttackMapDataBase.mGetHitCellOffset(shape, cellIndex, &dx8, &dz8)) dx8 = dz8 = 0;
    int32_t dx = dx8, dz = dz8;
    if (dx == 0 && dz == 0) return false;
    gTurnCellOffset(angle, &dx, &dz);
    const int32_t tx = static_cast<int16_t>(cx + dx);
    const int32_t tz = static_cast<int16_t>(cz + dz);
    // Attribute 0 means free, so a cell outside the map has to be refused before its attribute is
    // asked for.
    if (tx < 0 || tz < 0 || tx >= g_HexMap.m_width || tz >= g_HexMap.m_height) return false;
    return g_HexMap.mGetCellAttr(tx, tz) == 0;
}

// Compares the current y with the ground height exactly, so the smallest difference gives 0, as do
// a null object and a missing service.
int32_t gIsAtBaseHeight(ChrAnmObj* object) {
    const stcScriptServices& s = gScriptServices();
    if (object == nullptr || s.mGetObjectGroundHeight == nullptr) return 0;
    float at[3];
    PosObjectPosition(object, true, at);
    return s.mGetObjectGroundHeight(object) == at[1] ? 1 : 0;
}
