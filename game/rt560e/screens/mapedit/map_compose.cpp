// The map editor's automatic composition (a random terrain of map parts, a
// random party from the roster, a random geo layout and random objects from
// the stock), the random map layout it builds the terrain with, and the
// composition's menu and confirmation (states 32 and 33).
//
// Every draw comes from gRand in a fixed order (the symbols' facings from
// gRandFixed). A loop that draws again until its value passes first makes
// sure some value can pass, and skips its symbol or object otherwise.

#include "game/rt560e/screens/mapedit/map_compose.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/byte_order.h"
#include "game/rt560e/flows/battle/geo_standins.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/geo_layout.h"
#include "game/rt560e/field/unit/unit_cell_grid.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/mapedit/map_clear.h"
#include "game/rt560e/screens/mapedit/map_edit.h"
#include "game/rt560e/screens/mapedit/map_place_screens.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"

namespace {

// Scans run over cells 0 to 79 on both axes, and one cell is 12 world units wide.
constexpr int32_t kCmpCells = 80;
constexpr int32_t kCmpSymbolClass = 4810;
constexpr int32_t kCmpAltSymbolClass = 4811;
constexpr uint16_t kCmpSymbolGroup = 48;
constexpr uint32_t kCmpSymbolTalkScript = 4700000;
constexpr int32_t kCmpPartyCap = 15;
constexpr int32_t kCmpSeatTries = 400;
constexpr int32_t kCmpSymbolTries = 9999;
constexpr int32_t kCmpObjectTries = 999;
constexpr int32_t kCmpStockKinds = 16;
constexpr int32_t kCmpLateTerrainFlag = 3797;
constexpr int32_t kCmpBaseMap = 500;
constexpr int32_t kCmpFixedCategoryRows = 36;
constexpr int32_t kCmpFitDraws = 11;
constexpr int32_t kCmpCompactSteps = 32;
// Byte offsets of 16-bit values read with ReadU16: the first two lie in a shop row, the last in a
// category row.
constexpr size_t kCmpShopLink = 2, kCmpShopFlagNo = 80, kCmpCatPartKey = 2;
constexpr int32_t kCmpPartModelRow = 15, kCmpPartSourceModelRow = 10;

// The cast truncates toward zero: 30.0 gives cell 2, and positions between -12 and 0 give cell 0
// as well.
int32_t CmpCellOf(float p) { return static_cast<int32_t>(p / 12.0f); }
// The inverse of CmpCellOf for a cell's middle: cell 2 gives 30.0, which maps back to cell 2.
float CmpCentre(int32_t cell) { return static_cast<float>(cell * 12 + 6); }
// A stand height of exactly 0 stands for no ground. Ground a unit can take lies at negative y,
// which is why CmpPlaceParty refuses y >= 0.
bool CmpHasGround(int32_t x, int32_t z) { return gGetCellStandHeight(x, z) != 0.0f; }
bool CmpFree(int32_t x, int32_t z) { return g_HexMap.mGetCellAttr(x, z) == 0; }
bool CmpHasPanel(int32_t x, int32_t z) { return gGetCellMarkerKind(x, z) >= 0; }

// An absent marker matches no cell, so whatever position it still holds does not matter.
bool CmpGimmickAt(const stcGimmickPos& g, int32_t x, int32_t z) {
    return g.mPresent != 0 && CmpCellOf(g.mX) == x && CmpCellOf(g.mZ) == z;
}
// The third marker's cell or one orthogonally next to it, while it stands.
bool CmpNearThird(int32_t x, int32_t z) {
    const stcGimmickPos& g = g_MapGimmicks.mKind11;
    // The cell distances along x and z are added. With the marker on (5, 5), cell (5, 6) gives 1
    // and counts as near, while the diagonal (6, 6) gives 2 and does not.
    return g.mPresent != 0 && std::abs(x - CmpCellOf(g.mX)) + std::abs(z - CmpCellOf(g.mZ)) < 2;
}
// Walks the whole unit table, so CmpCollect asks it only for cells that passed its earlier tests.
bool CmpCellOccupied(int32_t x, int32_t z) {
    for (const clsCharacter& u : g_BattleUnits)
        if (u.mActive != 0 && u.mOccupiesCell(x, z)) return true;
    return false;
}

// The cells the symbols and objects are drawn from and the ones taken.
struct stcCmpCandidates {
    // Parallel lists: index i means the same cell in all three. Taken cells are flagged in used
    // and not erased, so indices stay put and count() includes them; whoever draws an index must
    // test used itself.
    std::vector<int16_t> x, z;
    std::vector<uint8_t> used;
    void add(int32_t cx, int32_t cz) {
        x.push_back(static_cast<int16_t>(cx));
        z.push_back(static_cast<int16_t>(cz));
        used.push_back(0);
    }
    int32_t count() const { return static_cast<int32_t>(x.size()); }
};

// The candidate test both placements share, scanned x outer, z inner;
// `ground` tells whether the cell has ground.
template <typename Ground, typename Extra>
stcCmpCandidates CmpCollect(Ground ground, Extra extra) {
    stcCmpCandidates c;
    for (int32_t x = 0; x < kCmpCells; ++x) {
        for (int32_t z = 0; z < kCmpCells; ++z) {
            if (!ground(x, z) || !CmpFree(x, z)) continue;
            if (g_MapGimmicks.mIsStartMarkerOnCell(x, z) || CmpNearThird(x, z)) continue;
            if (CmpGimmickAt(g_MapGimmicks.mSub[0], x, z) || CmpCellOccupied(x, z)) continue;
            // extra runs last because the one from mPlaceGeoLayout may draw from gRand. Moving it
            // before another test would change how many draws are made and so shift the later
            // ones.
            if (!extra(x, z)) continue;
            // The order of adding decides which cell a later gRand(count()) stands for, so another
            // scan order would give another map from the same draws.
            c.add(x, z);
        }
    }
    return c;
}

// The editor offers an unlocked entry of the geo effect: an offered geo
// effect row (ids 200-299) linking to it whose purchase flag and own flag
// are both set.
bool CmpEffectUnlocked(clsMapEdit* e, int32_t effect) {
    for (int32_t n = 0;; ++n) {
        const stcMapEditShopData* row = gMapEditShopNth(e, n, 2, 1);
        if (row == nullptr) return false;
        // The stored link is one above the effect number: link 6 belongs to effect 5, and link 0
        // becomes -1, which matches no effect.
        if (static_cast<int32_t>(Zant::Core::ReadU16(row->mBytes + kCmpShopLink)) - 1 != effect) continue;
        const int16_t flagNo = static_cast<int16_t>(Zant::Core::ReadU16(row->mBytes + kCmpShopFlagNo));
        // A row whose flag is clear does not end the search, since a later row may link to the
        // same effect.
        if (gCheckGameFlag(flagNo) != 0) return true;
    }
}

// mPlaceGeoLayout first runs this test over effects 0 to 80 and then redraws from the same range
// until it passes. That redraw ends only because both use the same test, so the answer must not
// change between the two.
bool CmpEffectAccepted(clsMapEdit* e, int32_t effect) {
    if (gIsRandomGeoEffectAllowed(effect) == 0) return false;
    if (effect == 15 || effect == 43 || effect == 44 || effect == 65 || effect == 66 || effect == 67) return false;
    // Layout kind 1 bars three more effects on top of those refused for both layouts.
    if (e->mLayoutKind == 1 && (effect == 32 || effect == 39 || effect == 64)) return false;
    return CmpEffectUnlocked(e, effect);
}

// Averages the placed characters only; guests are not in this list. The division drops the
// fraction, so levels 10, 11 and 11 give 32 / 3 = 10, and an empty map gives 0.
int32_t CmpAverageLevel(const clsMapEdit& e) {
    int64_t sum = 0;
    int32_t n = 0;
    for (const clsCharacter* unit : e.mCharacters) {
        if (unit == nullptr || unit->mRecord == nullptr) continue;
        sum += unit->mRecord->level;
        ++n;
    }
    return n > 0 ? static_cast<int32_t>(sum / n) : 0;
}

// Compares character numbers and not pointers, so a guest held in a separate record still matches
// its roster entry.
bool CmpIsGuest(const clsMapEdit& e, const stcCharaRecord* r) {
    for (const stcCharaRecord* guest : e.mGuestUnits)
        if (guest != nullptr && guest->charaNumber == r->charaNumber) return true;
    return false;
}

int64_t CmpScore(const stcCharaRecord* r) {
    int64_t s = 0;
    for (int32_t i = 0; i < 8; ++i) s += r->stat[i];
    return s;
}

// Every placed character off the map, its cell free for the picks again.
void CmpTakeOffCharacters(clsMapEdit* e) {
    for (clsCharacter*& unit : e->mCharacters) {
        if (unit == nullptr) continue;
        // The cell is worked out before mRelease because it is needed again afterwards, when the
        // stand height is refreshed with the unit gone.
        const int32_t cx = CmpCellOf(unit->mPos[0]), cz = CmpCellOf(unit->mPos[2]);
        if (cx + 1 >= 0 && cz + 1 >= 0 && cx < kHexMapMaxCells && cz < kHexMapMaxCells)
            g_HexMap.m_cellTaken[clsHexMap::mCellIndex(cx, cz)] = 0;
        // CmpPlaceParty accepts only records with flags8500 at 0, so without this a character just
        // taken off could not be picked for the new party.
        if (unit->mRecord != nullptr) unit->mRecord->flags8500 = 0;
        unit->mRelease();
        unit = nullptr;
        gUpdateCellStandHeight(cx, cz);
    }
    e->mCharacterCount = 0;
    // Wipes the whole grid, which also drops marks on cells where none of these characters stood.
    std::memset(g_HexMap.m_cellTaken, 0, sizeof g_HexMap.m_cellTaken);
    e->mRecord.leader = 255;
}

template <size_t N>
int32_t CmpFirstUsed(clsCharacter* const (&slots)[N]) {
    // The removal loops in mCompose call this again after each removal and stop at -1, so they end
    // only if the remove call empties the slot it was given.
    for (size_t i = 0; i < N; ++i)
        if (slots[i] != nullptr) return static_cast<int32_t>(i);
    return -1;
}

// The party: the free roster characters who are no guests, best score first.
int32_t CmpPlaceParty(clsMapEdit* e) {
    std::vector<int32_t> list;
    // The clamp keeps a roster count outside the capacity from leading to lookups beyond the
    // roster.
    const int32_t roster = std::clamp<int32_t>(g_GameWork.rosterCount, 0, kRosterCapacity);
    for (int32_t i = 0; i < roster; ++i) {
        const stcCharaRecord* r = g_GameWork.mGetCharacter(i);
        if (r->flags8500 == 0 && !CmpIsGuest(*e, r)) list.push_back(i);
    }
    // The sort is stable, so characters with equal scores keep their roster order and the same
    // roster gives the same ranking.
    std::stable_sort(list.begin(), list.end(), [](int32_t a, int32_t b) {
        return CmpScore(g_GameWork.mGetCharacter(a)) > CmpScore(g_GameWork.mGetCharacter(b));
    });
    if (list.size() > static_cast<size_t>(kRosterCapacity)) list.resize(kRosterCapacity);
    // Result 2 is also what the last line returns when nobody could be seated.
    if (list.empty()) return 2;
    // Party size is 3 to 8 in layout kind 1 and 3 to 15 otherwise. The smaller of this and the
    // number of free characters is used: a roll of 9 with 5 free gives 5.
    const int32_t roll = e->mLayoutKind == 1 ? gRand(6) + 3 : gRand(13) + 3;
    const int32_t party = std::min(static_cast<int32_t>(list.size()), roll);
    // Guests count toward the cap of 15, so with 3 guests at most 12 characters are seated. The
    // count is not raised here; the loop relies on mSpawnCharacter to do it.
    for (int32_t m = 0; m < party && e->mCharacterCount + e->mGuestCount < kCmpPartyCap; ++m) {
        // A character who finds no seat within the tries is left out, and the next one in the
        // ranking is tried.
        for (int32_t t = 0; t < kCmpSeatTries; ++t) {
            float fx = 0.0f, fz = 0.0f;
            if (g_HexMap.mPickRandomFreeCell(&fx, &fz, 0, 0) == 0) continue;
            // The pick returns cell numbers in floats, not world positions, so they are cast
            // directly and only then turned into the cell's centre.
            const int32_t cx = static_cast<int32_t>(fx), cz = static_cast<int32_t>(fz);
            const float x = CmpCentre(cx), z = CmpCentre(cz);
            const float y = gGetStandHeight(x, z);
            // Refuses a cell without ground, one holding a sub marker, or one where nine or more
            // units already stand.
            if (y >= 0.0f || g_MapGimmicks.mIsSubOnCell(cx, cz) || gCountUnitsInCellAll(cx, cz, -1) >= 9) {
                // Clearing the mark gives the refused cell back to the picks; otherwise refusals
                // would use up the free cells.
                g_HexMap.m_cellTaken[clsHexMap::mCellIndex(cx, cz)] = 0;
                continue;
            }
            // Facings are -90, 0, 90 or 180 degrees.
            const int32_t facing = gRand(4) * 90 - 90;
            // A negative return counts as a failed try, and another cell is drawn for the same
            // character.
            if (e->mSpawnCharacter(list[static_cast<size_t>(m)], x, y, z, facing, false) >= 0) break;
        }
    }
    // One seated character is enough for success, even when the rolled party was larger.
    return e->mCharacterCount > 0 ? 0 : 2;
}

// The parts' models and meshes of the placed slots with the map texture.
void CmpRebuildPartMeshes(clsMapEdit* e) {
    uint16_t ids[kMapPartSlotCount] = {};
    const int32_t count = std::clamp<int32_t>(g_HexMap.m_partMeshCount, 0, kMapPartSlotCount);
    // Slots with a negative record number are loaded as id 0, so position i in the list still
    // belongs to slot i.
    for (int32_t i = 0; i < count; ++i) ids[i] = static_cast<uint16_t>(std::max(g_HexMap.m_partSlots[i].record, 0));
    gLoad3DFileRows(kCmpPartSourceModelRow, kCmpPartModelRow, count, ids, count);
    gBuildModelRow(kCmpPartModelRow);
    gMapEditPlaceObjects(e);
    const int32_t id = e->mRecord.textureId;
    const int32_t set = gMapEditTextureSet(e, id), entry = gMapEditTextureVariant(e, id);
    // The texture tables are indexed only when the id is at least 300 and both indices lie inside
    // them; otherwise the meshes get a null texture set.
    const bool known = id >= 300 && set >= 0 && set < kPartTextureRows && entry >= 0 && entry < kPartTextureColumns;
    for (int32_t i = 0; i < std::min(count, kPartMeshCapacity); ++i)
        g_HexMap.m_partMeshes[i].mTextures = known ? &g_HexMap.m_partTextures[set][entry] : nullptr;
}

// Unloaded category data counts as zero rows, which makes the open layout place no parts and
// mCompose return 1.
int32_t CmpCategoryCount() { return g_MapEditCategoryData.mRows != nullptr ? g_MapEditCategoryData.mCount : 0; }
int32_t CmpCategoryKey(int32_t row) {
    if (row < 0 || row >= CmpCategoryCount()) return -1;
    return Zant::Core::ReadU16(g_MapEditCategoryData.mRows[row].mBytes + kCmpCatPartKey);
}
// A category row the open layout may take: the fixed rows, or a bought
// part whose shop row's game flag is set.
bool CmpRowUnlocked(clsMapEdit* e, int32_t row) {
    // Rows 0 to 35 pass without a flag. This also ends the redraw loop in mBuildRandomLayout,
    // since any table with at least one row has row 0.
    if (row < kCmpFixedCategoryRows) return true;
    // Later rows follow the shop's order: row 36 is shop entry 0 and row 40 is entry 4.
    const stcMapEditShopData* shop = gMapEditShopNth(e, row - kCmpFixedCategoryRows, 0, 0);
    if (shop == nullptr) return false;
    const int16_t flagNo = static_cast<int16_t>(Zant::Core::ReadU16(shop->mBytes + kCmpShopFlagNo));
    // The flag tested here lies 2000 above the number stored in the row, while CmpEffectUnlocked
    // tests the stored number itself.
    return gCheckGameFlag(2000 + flagNo) != 0;
}

void CmpSceneLight(const clsMapEdit& e) {
    // In degrees the angles are about 305 and 90, so v comes out near (0.57, 0.82, 0).
    const float ax = 5.3232546f, ay = 1.5707964f;
    // (0, 0, 1) about x, then about y.
    const float y1 = -std::sin(ax), z1 = std::cos(ax);
    const float v[3] = {z1 * std::sin(ay), y1, z1 * std::cos(ay)};
    // Nine floats: 0 to 2 ambient, 3 to 5 diffuse, 6 to 8 specular.
    const float* c = e.mLightColours;
    // Only a slot already in use is updated; the graphics library receives the light in either
    // case.
    if (g_SceneLights.mSlots[0].mSet == 1) {
        stcSceneLight& slot = g_SceneLights.mSlots[0];
        for (int32_t i = 0; i < 3; ++i) {
            // The slot stores the opposite of the direction passed to tovSetLightDirection, so the
            // two signs must be changed together.
            slot.mDirection[i] = -v[i];
            slot.mAmbient[i] = c[i];
            slot.mDiffuse[i] = c[3 + i];
            slot.mSpecular[i] = c[6 + i];
        }
    }
    tovSetLightDirection(v[0], v[1], v[2]);
    tovSetLightColor(c[0], c[1], c[2]);
    tovSetLightColor2(c[3], c[4], c[5]);
    tovSetLightColor3(c[6], c[7], c[8]);
}

// The compact layout's cell of step h for pattern p.
void CmpCompactCell(int32_t pattern, int32_t h, int32_t* x, int32_t* z) {
    // Consecutive steps touch even where the column changes: step 14 is (9, 17), step 15 is (10,
    // 17), and step 29 at (10, 3) is followed by (11, 3).
    if (pattern == 2) {
        // A serpentine: x 9 with z 3..17, x 10 with z 17..3, x 11 with z 3, 4.
        *x = h < 15 ? 9 : h < 30 ? 10 : 11;
        *z = h < 15 ? 3 + h : h < 30 ? 17 - (h - 15) : 3 + (h - 30);
        return;
    }
    if (pattern == 3) {
        struct Run {
            int32_t x, z0, step, first, count;
        };
        // Each run fills part of one x column from z0 in the direction of step, covering steps
        // first to first + count - 1. Step 8 falls in the second run and gives x 9, z 13 - 2 = 11.
        // Together the runs cover 0 to 31 without gaps, so an edited run needs the first of those
        // after it adjusted.
        static constexpr Run kRuns[] = {{8, 8, 1, 0, 6},    {9, 13, -1, 6, 6}, {10, 8, 1, 12, 6}, {11, 8, 1, 18, 3},
                                        {12, 10, -1, 21, 3}, {13, 8, 1, 24, 3}, {14, 10, -1, 27, 3}, {15, 8, 1, 30, 2}};
        for (const Run& r : kRuns) {
            if (h >= r.first && h < r.first + r.count) {
                *x = r.x;
                *z = r.z0 + r.step * (h - r.first);
                return;
            }
        }
        *x = 15;
        *z = 9;
        return;
    }
    // The square spiral from (9, 9): z - 1, x - 1, z + 1, x + 1, turning
    // after runs of 1, 1, 2, 2, 3, 3, ...
    static constexpr int32_t kDirs[4][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
    // The walk starts over from the centre for every h. Steps 1 to 4 are (9, 8), (8, 8), (8, 9)
    // and (8, 10); steps 0 to 8 fill the 3 by 3 block around (9, 9), and steps up to 24 fill the 5
    // by 5 block.
    int32_t cx = 9, cz = 9, dir = 0, run = 1, inRun = 0, runsAtLength = 0;
    for (int32_t s = 0; s < h; ++s) {
        cx += kDirs[dir][0];
        cz += kDirs[dir][1];
        if (++inRun == run) {
            inRun = 0;
            dir = (dir + 1) % 4;
            // The run length grows only after two runs of the same length, which keeps the rings
            // closed without overlap.
            if (++runsAtLength == 2) {
                runsAtLength = 0;
                ++run;
            }
        }
    }
    *x = cx;
    *z = cz;
}

// The limits match the rings of the spiral: step 0 is the peak, 1 to 8 the first ring, 9 to 24 the
// second. With base 24 the heights are 60, 48, 36 and, from step 25 on, 24. On another pattern the
// limits would not form a hill.
int32_t CmpHillRaise(int32_t b, int32_t h) {
    if (h == 0) return b + 36;
    if (h <= 8) return b + 24;
    if (h <= 24) return b + 12;
    return b;
}

}  // namespace

// ---------------------------------------------------------------- composition

int32_t clsMapEdit::mCompose(int32_t kind) {
    // 1.
    if ((kind & 2) != 0) CmpTakeOffCharacters(this);
    // 2.
    if ((kind & 4) != 0) {
        // kind is a set of bits: 1 terrain, 2 party, 4 geo layout. Old pieces are removed before
        // the terrain is rebuilt and new ones placed after it, so the placements see the new
        // ground.
        for (int32_t slot = CmpFirstUsed(mGeoSymbols); slot >= 0; slot = CmpFirstUsed(mGeoSymbols))
            gMapEditRemoveGeoSymbol(this, slot);
        mGeoSymbolCount = 0;
    }
    // 3.
    if (kind == 7) {
        // Stock objects and guests go only when all three bits are set; a partial composition
        // keeps them.
        for (int32_t slot = CmpFirstUsed(mObjects); slot >= 0; slot = CmpFirstUsed(mObjects))
            gMapEditRemoveObject(this, slot);
        mObjectCount = 0;
        // Guests leave before the party step, which skips characters matching a guest and counts
        // guests toward its cap.
        gMapEditReleaseGuests(this);
    }
    // 4.
    if ((kind & 1) != 0 && mFixedTerrain == 0) {
        // With fixed terrain this step is skipped without an error, and the party and geo steps
        // still run.
        mBuildRandomLayout();
        // An early return here or below does not bring back what the earlier steps removed.
        if (mRecord.partCount == 0) return 1;
    }
    // 5.
    if ((kind & 2) != 0) {
        const int32_t result = CmpPlaceParty(this);
        if (result != 0) return result;
    }
    // 6.
    if ((kind & 4) != 0) {
        // The level is taken after the party step, so a newly drawn party sets the level of its
        // symbols.
        mRollGeoLayout(CmpAverageLevel(*this));
        // The layout roll spawns symbols straight into the battle units. This pass enters them
        // into the editor's own slots, which the removal loop above reads on the next composition.
        for (clsCharacter& unit : g_BattleUnits) {
            if (unit.mActive == 0 || unit.mObjectKind == 0) continue;
            // An object of the editor's own stock stays an object.
            if (std::find(std::begin(mObjects), std::end(mObjects), &unit) != std::end(mObjects)) continue;
            // With no free slot left, the remaining units are not entered and not counted.
            clsCharacter** slot = std::find(std::begin(mGeoSymbols), std::end(mGeoSymbols), nullptr);
            if (slot == std::end(mGeoSymbols)) break;
            *slot = &unit;
            if (unit.mRecord != nullptr) unit.mRecord->flags8500 = 1;
            ++mGeoSymbolCount;
        }
        mGeoPanelCount = static_cast<int16_t>(g_HexMap.m_markers.mCount);
        if (mGeoSymbolCount == 0) return 3;
    }
    // 7.
    if (kind == 7) mPlaceStockObjects(CmpAverageLevel(*this));
    // 8.
    gMapEditReseatPieces(this);
    gBuildCellHeightGrid(true);
    return 0;
}

void clsMapEdit::mRollGeoLayout(int32_t level) {
    if (mLayoutKind == 1) {
        // The drawn value is passed on to the roll below. Leaving out the draw would also shift
        // the later results of gRand.
        const int32_t unused = gRand(2);
        gRollGeoLayoutAlt(&g_HexMap, 1, level, unused, 0);
        return;
    }
    // In 80 of 100 cases this is 0, which makes mPlaceGeoLayout demand a panel under each symbol;
    // otherwise it is 1 to 6, and candidate cells may lack one.
    const int32_t symbolRoll = gRand(100) < 80 ? 0 : gRand(6) + 1;
    const int32_t b = gRand(100);
    // The chance in percent that a cell gets a panel: half the time 80 to 100, in 45 of 100 cases
    // 35 to 80, and in the last 5 exactly 20.
    const int32_t share = b < 50 ? gRand(21) + 80 : b < 95 ? gRand(46) + 35 : 20;
    mPlaceGeoLayout(symbolRoll, share, level);
    // No unit starts on a standing effect beside the start marker.
    const stcGimmickPos& start = g_MapGimmicks.mStart;
    if (start.mPresent != 0) {
        const int32_t sx = CmpCellOf(start.mX), sz = CmpCellOf(start.mZ);
        for (int32_t x = sx - 1; x <= sx + 1; ++x) {
            for (int32_t z = sz - 1; z <= sz + 1; ++z) {
                // The range test comes first because a start marker at the map's edge puts part of
                // the 3 by 3 block outside the grid.
                if (x < 0 || z < 0 || x >= kCmpCells || z >= kCmpCells || !CmpHasGround(x, z)) continue;
                const int32_t area = gGetCellIndex(x, z);
                if (gGetCellRecordByte(area, 14) != 0 || gGetCellRecordByte(area, 15) != 0 ||
                    gGetCellRecordByte(area, 55) != 0)
                    gRemoveCellMarker(x, z);
            }
        }
    }
    // The refreshes follow the removals above, so they work from the final set of panels.
    for (clsCharacter& unit : g_BattleUnits) gUpdateUnitOwnerRecord(&unit, 0, &g_HexMap);
    gRebuildCellOccupancy();
    gRebuildCellMarkers();
}

void clsMapEdit::mPlaceGeoLayout(int32_t symbolRoll, int32_t panelShare, int32_t level) {
    // 1.
    for (clsCharacter& u : g_BattleUnits) {
        // Goes by class group and not by the editor's slots, so symbols that were never entered
        // there are released too.
        if (u.mActive != 0 && u.mRecord != nullptr && u.mRecord->classGroup == kCmpSymbolGroup) u.mRelease();
    }
    gClearCellMarkers();
    // 2.
    int32_t colours = gRand(4) + 3;
    // 3.
    if (mLayoutKind == 0) {
        for (int32_t x = 0; x < kCmpCells; ++x) {
            for (int32_t z = 0; z < kCmpCells; ++z) {
                if (!CmpHasGround(x, z) || !CmpFree(x, z)) continue;
                // The first draw decides whether the cell gets a panel; only then does a second
                // pick its colour, from 1 to colours.
                if (gRand(100) < panelShare) gSetCellMarker(x, z, static_cast<uint8_t>(gRand(colours) + 1));
            }
        }
    }
    // 4.
    for (const stcGimmickPos* g : {&g_MapGimmicks.mStart, &g_MapGimmicks.mKind11, &g_MapGimmicks.mSub[0]}) {
        if (g->mPresent == 0) continue;
        const int32_t cx = CmpCellOf(g->mX), cz = CmpCellOf(g->mZ);
        // The panels were scattered without regard to the markers, so those lying under one of
        // these three are taken away again.
        if (CmpHasPanel(cx, cz) && CmpHasGround(cx, cz)) gRemoveCellMarker(cx, cz);
    }
    // 5.
    if (mLayoutKind == 0 && g_HexMap.m_markers.mCount == 0) colours = 0;
    // When the open layout ends up without a panel this is 0, and the symbol loop below does not
    // run.
    g_AreaSummary.mGeoLayoutCounts[0] = static_cast<int16_t>(colours);
    // 6.
    gRebuildCellOccupancy();
    mGeoPanelCount = static_cast<int16_t>(g_HexMap.m_markers.mCount);
    // 7.
    const bool open = mLayoutKind == 0;
    stcCmpCandidates cand = CmpCollect(CmpHasGround, [&](int32_t x, int32_t z) {
        if (!open) return true;
        // With symbolRoll 0 nothing is drawn here; otherwise one draw is made per cell that passed
        // the other tests, and about half of those without a panel stay in.
        const bool panelRequired = symbolRoll == 0 || gRand(100) < 50;
        return !panelRequired || CmpHasPanel(x, z);
    });
    // 8-9. Without any effect a symbol could carry, no symbol is placed.
    bool anyEffect = false;
    for (int32_t effect = 0; effect <= 80 && !anyEffect; ++effect) anyEffect = CmpEffectAccepted(this, effect);
    for (int32_t k = 0; k < colours && anyEffect && cand.count() > 0; ++k) {
        int32_t pick = -1;
        // The limit ends the search when the remaining candidates are all used or blocked.
        for (int32_t t = 0; t < kCmpSymbolTries; ++t) {
            const int32_t r = gRand(cand.count());
            if (cand.used[static_cast<size_t>(r)] != 0) continue;
            const int32_t cx = cand.x[static_cast<size_t>(r)], cz = cand.z[static_cast<size_t>(r)];
            // A nonzero answer means the cell cannot be used.
            if (gIsCellFreeForPlacement(&g_HexMap, cx, cz) != 0) continue;
            // A drawn cell without a panel gives up this symbol, not just this try, so a nonzero
            // symbolRoll can leave fewer symbols than colours.
            if (open && !CmpHasPanel(cx, cz)) break;
            pick = r;
            break;
        }
        if (pick < 0) continue;
        cand.used[static_cast<size_t>(pick)] = 1;
        const int32_t cx = cand.x[static_cast<size_t>(pick)], cz = cand.z[static_cast<size_t>(pick)];
        const int32_t classId = gRand(2) == 0 ? kCmpAltSymbolClass : kCmpSymbolClass;
        const int32_t facing = static_cast<int32_t>(gRandFixed(4)) * 90 - 90;
        const float x = CmpCentre(cx), z = CmpCentre(cz);
        const int32_t index = gSpawnEnemy(classId, 2, level, x, 0.0f, z, facing, 0, false);
        clsCharacter* symbol = gGetBattleUnit(index);
        if (symbol == nullptr) continue;
        // The symbol was spawned at y 0; the real height is looked up now and written to both the
        // position and mGroundY so that they agree.
        const float y = gGetStandHeightExcept(x, z, -1);
        symbol->mSetPosition(x, y, z);
        symbol->mGroundY = y;
        symbol->mSetTowerHeight(static_cast<uint8_t>(gCountUnitsInCellAll(cx, cz, index)));
        symbol->mSetTalkScript(kCmpSymbolTalkScript, 3);
        // The first symbol gets 0 without a draw; the others get 0 to 9.
        const int32_t value = k == 0 ? 0 : gRand(10);
        symbol->mStateParam = static_cast<int16_t>(value);
        int32_t effect;
        do effect = gRand(81);
        while (!CmpEffectAccepted(this, effect));
        symbol->mSetEditorObjectPose(k, effect);
        // Must follow mSetEditorObjectPose, since it builds on the pose set there: pose 3 with
        // value 4 becomes 34. Value 0 leaves the pose at 3 and does not make it 30.
        if (value > 0) symbol->mSetPose(value + 10 * symbol->mPose);
    }
    // 10.
    gRebuildCellOccupancy();
}

void clsMapEdit::mPlaceStockObjects(int32_t level) {
    // 1.
    stcCmpCandidates cand = CmpCollect(
        [](int32_t x, int32_t z) {
            // Samples the height at the cell's corner, not its centre, and takes a negative height
            // as ground.
            return g_HexMap.mGetHeightAt(static_cast<float>(12 * x), static_cast<float>(12 * z)) < 0.0f;
        },
        [](int32_t, int32_t) { return true; });
    // 2.
    int32_t total = 0;
    // Negative stock entries count as 0, so they cannot reduce the total.
    for (int32_t s : mStock) total += std::max(s, 0);
    int32_t n = gRand(32);
    if (total < n) n = gRand(total);
    if (total <= 0) return;
    // 3. Sixteen kinds with stock (not a large object in the compact
    // layout); none at all leaves the map without objects.
    auto link = [this](int32_t kind) {
        const stcMapEditShopData* row = gMapEditShopNth(this, kind, 1, 0);
        // A missing row gives 0, which lies outside the large object range tested below.
        return row != nullptr ? static_cast<int32_t>(Zant::Core::ReadU16(row->mBytes + kCmpShopLink)) : 0;
    };
    auto drawable = [&](int32_t kind) {
        if (mStock[kind] <= 0) return false;
        const int32_t l = link(kind);
        return !(mLayoutKind == 1 && l >= 10000 && l <= 19999);
    };
    bool anyKind = false;
    for (int32_t kind = 0; kind < kMapEditStockSlots && !anyKind; ++kind) anyKind = drawable(kind);
    if (!anyKind) return;
    int32_t kinds[kCmpStockKinds];
    // The same kind may be drawn several times and is then more likely to be placed. If only one
    // kind has stock, all sixteen entries are that kind.
    for (int32_t& k : kinds) {
        do k = gRand(100);
        while (!drawable(k));
    }
    // 4.
    const bool sameClassTest = gGetLanguageInfo()->mTextLanguage == 0 || gGetLanguageInfo()->mTextLanguage == 2;
    for (int32_t p = 0; p < n && cand.count() > 0 && mObjectCount < kMapEditObjects; ++p) {
        bool stocked = false;
        // Stops once none of the sixteen kinds has stock left; the redraw of kind below would
        // otherwise never end.
        for (int32_t k : kinds) stocked = stocked || mStock[k] > 0;
        if (!stocked) break;
        for (int32_t t = 0; t < kCmpObjectTries; ++t) {
            const int32_t r = gRand(cand.count());
            if (cand.used[static_cast<size_t>(r)] != 0) continue;
            const int32_t cx = cand.x[static_cast<size_t>(r)], cz = cand.z[static_cast<size_t>(r)];
            if (gIsCellFreeForPlacement(&g_HexMap, cx, cz) != 0) continue;
            int32_t kind;
            do kind = kinds[gRand(kCmpStockKinds)];
            while (mStock[kind] <= 0);
            const float x = CmpCentre(cx), z = CmpCentre(cz);
            const float y = gGetStandHeight(x, z);
            // The remainder drops the range part of the link, so 10023 and 23 count as the same
            // object. A refusal uses up the try but leaves the cell open to another kind.
            if (sameClassTest && mObjectTouchesSameKind(cx, y, cz, link(kind) % 10000, -1) != 0) continue;
            // Marked before the spawn, so the cell stays used even if the spawn fails.
            cand.used[static_cast<size_t>(r)] = 1;
            const int32_t slot = mSpawnObject(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z),
                                              kind, level);
            // Drawn even when the spawn failed, so the number of draws does not depend on its
            // outcome.
            const int32_t facing = gRand(4) * 90;
            if (slot >= 0 && mObjects[slot] != nullptr) mObjects[slot]->mSetFacing(facing);
            break;
        }
    }
}

// ---------------------------------------------------------------- random layout

void clsMapEdit::mBuildRandomLayout() {
    // 1.
    mRemoveAllParts();
    gMapEditClearPartRects(this);
    mPartAreaVerts.mSetCount(0);
    // 2.
    gMapEditLoadMap(this, kCmpBaseMap, gCheckGameFlag(kCmpLateTerrainFlag) != 0 ? 3 : 2, 0);
    mGeoPanelCount = 0;
    // This size limits the parts in the fit test of step 6, whose position draws assume the same
    // 20 by 20.
    g_HexMap.m_width = 20;
    g_HexMap.m_height = 20;
    g_PirateShipShown = 2;
    std::memset(mRecord.parts, 0, sizeof mRecord.parts);
    // mCompose reads a count still at 0 after the build as a failed terrain.
    mRecord.partCount = 0;
    // 3.
    CmpSceneLight(*this);
    // 4.
    std::memset(g_CellStandHeight, 0, sizeof g_CellStandHeight);
    // 5.
    const int32_t steps = mLayoutKind == 0 ? gRand(31) + 16 : kCmpCompactSteps;
    // The pattern and base are drawn for the open layout too, which then sets its own raise for
    // each part. Skipping them there would change its later draws.
    const int32_t pattern = gRand(4);
    int32_t base = 0;
    if (pattern == 0) {
        base = 12 * gRand(3);
        mCursorPartRaise = base;
    } else if (pattern == 1) {
        // The raise is not set here because pattern 1 works it out for each step with
        // CmpHillRaise.
        base = 12 * gRand(3);
    } else {
        base = 24 * gRand(3);
        mCursorPartRaise = base;
    }
    const int32_t rows = CmpCategoryCount();
    if (mLayoutKind == 0) {
        // 6.
        for (int32_t s = 0; s < steps && rows > 0; ++s) {
            // A step that draws only parts too large for the map within these tries places
            // nothing.
            for (int32_t draw = 0; draw < kCmpFitDraws; ++draw) {
                int32_t r;
                do r = gRand(rows);
                while (!CmpRowUnlocked(this, r));
                const int32_t key = CmpCategoryKey(r);
                const int32_t w = gMapEditPartSizeX(this, key), d = gMapEditPartSizeZ(this, key);
                // Both sizes must be below 20, so the draws on the next line get a range of at
                // least 1. A part 4 wide gets an x from 0 to 15.
                if (!(w < g_HexMap.m_width && d < g_HexMap.m_height)) continue;
                const int32_t x = gRand(20 - w), z = gRand(20 - d);
                // mAddPart receives only the position and a mode; row, angle and raise reach it
                // through the cursor fields, so they must be set before the call.
                mCursorPartRow = r;
                mCursorPartAngle = 90 * gRand(4);
                mCursorPartRaise = 6 * gRand(5);
                mAddPart(x, z, 0);
                break;
            }
        }
        return;
    }
    // 7.
    for (int32_t h = 0; h < kCmpCompactSteps; ++h) {
        int32_t x = 0, z = 0;
        CmpCompactCell(pattern, h, &x, &z);
        // Applies to step 31 alone: in 35 of 100 cases the last part is left out, giving 31 parts
        // where there would be 32.
        if (pattern == 0 && h >= 31 && gRand(100) <= 34) continue;
        if (pattern == 1) mCursorPartRaise = CmpHillRaise(base, h);
        mCursorPartRow = 0;
        mCursorPartAngle = 0;
        mAddPart(x, z, 1);
    }
    // 8.
    CmpRebuildPartMeshes(this);
    // Comes after the mesh rebuild, so the pieces are seated on the new terrain.
    gMapEditReseatPieces(this);
}

// ---------------------------------------------------------------- states 32, 33

uint32_t gMapEditComposeResultText(int32_t result) {
    // Indexed by the result of mCompose: 0 success, 1 no terrain part, 2 no party, 3 no geo
    // symbol. The clamp maps other values to the nearest end.
    static constexpr uint32_t kTexts[4] = {20195, 20350, 20070, 20111};
    return kTexts[std::clamp(result, 0, 3)];
}

void gMapEditComposeMenu(clsMapEdit* e) {
    static constexpr uint32_t kRows[4] = {10764, 10765, 10766, 10767};
    // The bits handed to mCompose for each menu row; the order must match kRows and the help texts
    // below.
    static constexpr uint8_t kKinds[4] = {1, 2, 4, 7};
    const bool english = gGetLanguageInfo()->mTextLanguage == 0;
    const int32_t width = english ? 284 : 236;
    int16_t cursor = static_cast<int16_t>(std::clamp<int32_t>(e->mComposeMenuCursor, 0, 3));
    // While a popup is open the input is ignored, but the menu is still drawn.
    if (gEditScreenHooks().mPopupCount() == 0) {
        stcListCursor moved{};
        gUpdateListCursor(&moved, cursor, 0, 4, 8, 0);
        if (moved.mRow != cursor) gPlaySe(2);
        cursor = static_cast<int16_t>(std::clamp(moved.mRow, 0, 3));
        bool decide = gIsButtonPressed(g_DecideButton, 0) == 2;
        if (gEditPointed() && gEditPointRows(&cursor, 4, 48, english ? 332 : 284, 69) && gEditLeftDown()) decide = true;
        // Stored after both the buttons and the pointer have had their say, so the drawing below
        // uses the row chosen in this frame.
        e->mComposeMenuCursor = cursor;
        // Cancel is tested first and wins when both come in the same frame.
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            e->mState = kMapEditEditMenu;
        } else if (decide) {
            gDisableInputThisFrame();
            // Only the terrain row is refused on a fixed terrain. The last row stays open, because
            // mCompose skips the terrain step and does the rest.
            if (cursor == 0 && e->mFixedTerrain == 1) {
                gPlaySe(4);
            } else {
                e->mComposeKind = kKinds[cursor];
                gPlaySe(1);
                e->mState = kMapEditComposeConfirm;
                // The confirmation opens on its second row, not on the one that starts the
                // composition.
                e->mConfirmCursor = 1;
            }
        }
    }
    gDrawWindowFrame(48, 27, 35, width, 160, 7);
    gDrawWindowPanel(48, 61, 35, width, 7);
    const char* title = gGetTextOrEmpty(10682);
    gDrawText(166 + (english ? 24 : 0) - gGetTextWidth(title, 1.0f) / 2, 33, 35, g_UiColorBase, title, 7, 0);
    for (int32_t r = 0; r < 4; ++r) {
        const bool shaded = r == 0 && e->mFixedTerrain == 1;
        gDrawText(58 + 24, 69 + 28 * r, 35, shaded ? g_UiColorShade : g_UiColorBase, gGetTextOrEmpty(kRows[r]), 7, 0);
    }
    gDrawCursorArrow(58, 65 + 28 * e->mComposeMenuCursor, 10, 1);
    const uint32_t help[4] = {40196, 40066, e->mLayoutKind == 1 ? 40096u : 40094u, 40103};
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(help[std::clamp<int32_t>(e->mComposeMenuCursor, 0, 3)]),
                                          g_UiColorBase);
    gEditUpdateCursor();
}

namespace {

uint32_t CmpKindText(const clsMapEdit& e) {
    switch (e.mComposeKind) {
        case 1: return 10769;
        case 2: return 10770;
        case 4: return e.mLayoutKind == 1 ? 10772 : 10771;
        default: return 10773;
    }
}

// The width depends on the language: fixed at 644 or 596 for two of them, otherwise measured from
// the text. Language 1 rounds the wider line down to a multiple of 24, so 490 gives 24 * 20 + 20 =
// 500.
int32_t CmpConfirmWidth(const clsMapEdit& e) {
    const int32_t second = gGetTextWidth(gGetTextOrEmpty(CmpKindText(e)), 1.0f);
    switch (gGetLanguageInfo()->mTextLanguage) {
        case 0: return 26 * 24 + 20;
        case 3: return 24 * 24 + 20;
        case 1: {
            const int32_t n = std::max(gGetTextWidth(gGetTextOrEmpty(10768), 1.0f), second) / 24;
            return 24 * n + 20;
        }
        default: return second + 20;
    }
}

}  // namespace

void gMapEditComposeConfirmStep(clsMapEdit* e) {
    const int32_t width = CmpConfirmWidth(*e);
    // Centres the window on a screen 960 wide: a width of 644 starts at 158.
    const int32_t x = (960 - width) / 2;
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    const int32_t ox = language == 4 || language == 5 ? 468 : 454;
    switch (gMapEditYesNoInput(e, x, width, 266)) {
        case 0: {
            // Set before the composition and whatever its result, because a failed one may already
            // have removed pieces.
            e->mModified = 1;
            const int32_t result = e->mCompose(e->mComposeKind);
            const char* text = gGetTextOrEmpty(gMapEditComposeResultText(result));
            if (result == 0) {
                gEditScreenHooks().mMessage(g_UiColorBlue, 60, text);
                gPlaySe(1);
            } else {
                gEditScreenHooks().mMessage(g_UiColorRed, 75, text);
                gPlaySe(4);
            }
            // Success and failure both return to the field; only the message and the sound differ.
            e->mState = kMapEditField;
            gSetDirectionInputMode(0);
            break;
        }
        case 1:
            e->mState = kMapEditComposeMenu;
            gPlaySe(3);
            break;
        // Goes back like case 1, but plays no sound here.
        case 2: e->mState = kMapEditComposeMenu; break;
        default: break;
    }
    // The state is read again after the input, so the window is not drawn in the frame that leaves
    // it.
    if (e->mState == kMapEditComposeConfirm) {
        gDrawWindowFrame(x, 210, 6, width, 124, 7);
        gDrawText(x + 10, 216, 6, g_UiColorRed, gGetTextOrEmpty(10768), 7, 0);
        gDrawText(x + 10, 244, 6, g_UiColorRed, gGetTextOrEmpty(CmpKindText(*e)), 7, 0);
        gDrawText(ox + 24, 272, 6, g_UiColorBase, gGetTextOrEmpty(10003), 7, 0);
        gDrawText(ox + 24, 300, 6, g_UiColorBase, gGetTextOrEmpty(10004), 7, 0);
        gDrawCursorArrow(ox, 272 + 28 * (e->mConfirmCursor == 0 ? 0 : 1), 4, 1);
    }
    gEditUpdateCursor();
}
