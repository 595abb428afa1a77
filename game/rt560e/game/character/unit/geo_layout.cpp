/*
 * Lays out coloured floor cells and the symbol units that go with them. There are two paths:
 * gRollGeoLayout rolls a theme and a colour share, paints cell markers and puts up to one symbol
 * per colour on them, while gRollGeoLayoutAlt spawns groups of symbols that carry the colour
 * themselves and may share cells. Both release the earlier symbols, collect allowed cells in the
 * shared candidate list, draw from it at random, then strip certain colours around the start
 * marker and refresh the areas of the units. Cell occupancy is rebuilt before the candidate scan
 * and again after spawning.
 */
#include "game/rt560e/game/character/unit/geo_layout.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "anm/anm_play.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/character/unit/unit_stacks.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/reserved_areas.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"

// Scratch list for both layouts; each empties it before its own scan, so nothing carries over.
// mUsed holds indices into the cell arrays, not cells, and only the panel layout fills it.
stcPlacementCandidates g_PlacementCandidates;
// One row per cell at z * kCells + x, one slot per pose 0 to 7. A non-zero slot means the current
// cluster run has put a symbol of that pose there.
uint8_t g_SymbolColourGrid[6400][8];
// Symbols placed per cell in the current cluster run, indexed like the colour grid.
uint8_t g_SymbolCountGrid[6400];

namespace {

constexpr int32_t kCells = kCellGridSize;
constexpr int32_t kSymbolClass = 4810;
constexpr int32_t kAltSymbolClass = 4811;
// ReleaseSymbols matches on this group, so a symbol class outside it would survive into the next
// layout.
constexpr int32_t kSymbolClassGroup = 48;
constexpr int32_t kFlagNoTheme = 3437;
// While set, the cluster layout takes its symbol count from the caller's countArg; otherwise
// countArg is ignored and a size is rolled.
constexpr int32_t kFlagCountArg = 3435;
// While set, a panel symbol may not stand beside a cell that has no ground.
constexpr int32_t kFlagNeighbourGround = 3413;
constexpr uint32_t kSymbolTalkScript = 4700000;

// Refuses every kind. With this default, mode 1 of the cluster layout finds no acceptable kind
// until another hook table is installed.
bool NoEditorKind(int32_t) { return false; }

constexpr stcGeoLayoutHooks kDefaultHooks = {NoEditorKind};
const stcGeoLayoutHooks* g_Hooks = &kDefaultHooks;

// Only the first `count` entries are valid. The zero-filled rest must not be drawn, because 0 is
// itself a kind in some rows.
struct stcThemeRow {
    int32_t count;
    int16_t kinds[7];
};
// Row 0 stands for no theme and has nothing to draw, so ThemePick must not be given it. Kind 15 in
// the last row is never placed directly by the theme: the layout replaces it with a random allowed
// kind.
constexpr stcThemeRow kPanelThemes[7] = {{0, {}},
                                         {4, {0, 18, 63, 57}},
                                         {4, {2, 3, 38, 47}},
                                         {4, {4, 7, 8, 51}},
                                         {4, {1, 6, 9, 62}},
                                         {6, {11, 12, 13, 18, 33, 53}},
                                         {7, {10, 14, 15, 16, 17, 19, 37}}};
constexpr stcThemeRow kClusterThemes[7] = {{0, {}},          {1, {0}},         {3, {2, 3, 38}}, {3, {4, 7, 8}},
                                           {3, {1, 6, 9}},   {5, {11, 12, 13, 18, 33}}, {2, {10, 36}}};

bool Inside(int32_t cx, int32_t cz) { return cx >= 0 && cz >= 0 && cx < kCells && cz < kCells; }
bool HasGround(int32_t cx, int32_t cz) { return gGetCellStandHeight(cx, cz) != 0.0f; }
bool Flag(int32_t flag) { return gCheckGameFlag(flag) != 0; }
int32_t CellOf(float v) { return gTruncToCell(v); }
bool HasColour(int32_t cx, int32_t cz) { return gGetCellMarkerKind(cx, cz) >= 0; }

// Every kind of the row equally likely.
int32_t ThemePick(const stcThemeRow& row) { return row.kinds[gRand(7 * row.count) / 7]; }

bool OneOf(int32_t k, std::initializer_list<int32_t> list) {
    for (int32_t v : list)
        if (v == k) return true;
    return false;
}

// A kind the random geo effects refuse.
bool RefusedAtRandom(int32_t r) { return r >= 15 && r <= 64 && gIsRandomGeoEffectAllowed(r) == 0; }

// Frees the symbols of an earlier layout so that they do not mix with the new ones. Units without
// a record are skipped because the class group is read from it.
void ReleaseSymbols() {
    for (clsCharacter& u : g_BattleUnits) {
        if (u.mActive == 0 || u.mRecord == nullptr || u.mRecord->classGroup != kSymbolClassGroup) continue;
        u.mActive = 0;
        u.mRelease();
    }
}

// Spawns a symbol on the cell centre and sets the fields every symbol gets.
// `excludeSelf` leaves the symbol out of its own stand height.
clsCharacter* SpawnSymbol(int32_t classId, int32_t cx, int32_t cz, int32_t facing, int32_t level, bool excludeSelf) {
    // Cells are 12 units wide, so cell 3 has its centre at 42.
    const float x = static_cast<float>(12 * cx + 6), z = static_cast<float>(12 * cz + 6);
    const int32_t i = gSpawnEnemy(classId, 2, level, x, 0.0f, z, facing, 0, false);
    clsCharacter* unit = gGetBattleUnit(i);
    if (unit == nullptr) return nullptr;
    // The unit is first spawned at height 0 because its index is needed for this query; -1 leaves
    // nobody out.
    const float y = gGetStandHeightExcept(x, z, excludeSelf ? i : -1);
    unit->mSetPosition(x, y, z);
    unit->mGroundY = y;
    unit->mSetTowerHeight(static_cast<uint8_t>(gCountUnitsInCellAll(cx, cz, i)));
    unit->mSetTalkScript(kSymbolTalkScript, 3);
    // gPlaceGeoSymbols later adds this value to 10 * pose, so it has to be set before that.
    unit->mAiParam1 = 0;
    if (classId == kAltSymbolClass) {
        unit->mAiType = 12;
        unit->ChrAnmObj::mRequestMotion(0);
    }
    return unit;
}

// The start marker's 3 x 3 cells lose a colour that carries effect 14, 15
// or 55, so no unit starts on one.
void ClearStartCells() {
    const int32_t sx = CellOf(g_MapGimmicks.mStart.mX), sz = CellOf(g_MapGimmicks.mStart.mZ);
    for (int32_t z = sz - 1; z <= sz + 1; ++z) {
        for (int32_t x = sx - 1; x <= sx + 1; ++x) {
            if (!Inside(x, z) || !HasGround(x, z)) continue;
            int32_t area;
            // On a random floor each cell is its own area and is tested even without a colour.
            // Otherwise the colour is the area, and a bare cell has nothing to remove.
            if (g_HexMap.mRandomFloor != 0) {
                area = x + z * kCells;
            } else {
                area = gGetCellMarkerKind(x, z);
                if (area < 0) continue;
            }
            if (gGetCellRecordByte(area, 14) != 0 || gGetCellRecordByte(area, 15) != 0 ||
                gGetCellRecordByte(area, 55) != 0)
                gSetCellMarker(x, z, kCellMarkerNone);
        }
    }
}

void RefreshAllAreas() {
    for (clsCharacter& u : g_BattleUnits) u.mRefreshAreas(false);
}

void EmptyCandidates() {
    g_PlacementCandidates.mCount = 0;
    g_PlacementCandidates.mUsedCount = 0;
}

void AddCandidate(int32_t x, int32_t z) {
    stcPlacementCandidates& c = g_PlacementCandidates;
    // A full list drops further cells silently. Both scans go row by row with rising z, so the
    // cells lost are those scanned last.
    if (c.mCount >= kPlacementCandidateCapacity) return;
    c.mCellX[c.mCount] = static_cast<float>(x);
    c.mCellZ[c.mCount] = static_cast<float>(z);
    ++c.mCount;
}

bool IsUsed(int32_t r) {
    for (int32_t i = 0; i < g_PlacementCandidates.mUsedCount; ++i)
        if (g_PlacementCandidates.mUsed[i] == r) return true;
    return false;
}

// Near a present gimmick: its cell or a cell within Manhattan distance 1.
bool NearPresent(const stcGimmickPos& g, int32_t x, int32_t z) {
    if (g.mPresent == 0) return false;
    // A sum below 2 gives a plus of five cells; a diagonal neighbour has 1 + 1 = 2 and is not
    // near.
    return std::abs(x - CellOf(g.mX)) + std::abs(z - CellOf(g.mZ)) < 2;
}

// Unlike NearPresent this ignores mPresent, so the stored position counts even for a gimmick that
// is not present.
bool IsGimmickCell(const stcGimmickPos& g, int32_t x, int32_t z) { return CellOf(g.mX) == x && CellOf(g.mZ) == z; }

// The 3 x 3 cells around (x, z) inside the map, with ground and free terrain.
bool Free3x3(const clsHexMap* map, int32_t x, int32_t z) {
    for (int32_t dz = -1; dz <= 1; ++dz) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t cx = x + dx, cz = z + dz;
            if (!Inside(cx, cz) || !HasGround(cx, cz)) return false;
            // A null map skips the terrain test alone; bounds and ground are still checked.
            if (map != nullptr && map->mGetCellAttr(cx, cz) != 0) return false;
        }
    }
    return true;
}

}  // namespace

const stcGeoLayoutHooks& gGeoLayoutHooks() { return *g_Hooks; }

bool gIsGeoCellColourable(const clsHexMap& map, int32_t cx, int32_t cz) {
    // The accepted range is shifted by one, from -1 to kHexMapCells - 2. Anything beyond is
    // refused before the flag table is indexed.
    if (cx < -1 || cz < -1 || cx >= kHexMapCells - 1 || cz >= kHexMapCells - 1) return false;
    return map.m_cellFlags2[clsHexMap::mCellIndex(cx, cz)] != 0;
}

void gRefreshGeoPanelDisplay(const clsHexMap& map) {
    if (map.mIsLoaded()) gRebuildCellMarkers();
}
// Keeps the pointer, not a copy, so the table must stay alive while installed. Null restores the
// defaults, which keeps g_Hooks from ever being null.
void gSetGeoLayoutHooks(const stcGeoLayoutHooks* hooks) { g_Hooks = hooks != nullptr ? hooks : &kDefaultHooks; }

// ---------------------------------------------------------------- panel layout

int32_t gRollGeoLayout(clsHexMap* map, int32_t level) {
    int32_t theme = 0;
    // Theme 0 stays in 80 of 100 rolls, and always while the flag is set; the rest spread over
    // themes 1 to 6.
    if (!Flag(kFlagNoTheme) && gRand(100) >= 80) theme = gRand(6) + 1;
    const int32_t b = gRand(100);
    int32_t share;
    // Half of the layouts get a share of 80 to 100 percent, 45 in 100 get 35 to 80, and the last 5
    // in 100 get 0, which paints nothing and so places no symbols.
    if (b < 50) share = 80 + gRand(21);
    else if (b <= 94) share = 35 + gRand(46);
    else share = 0;
    gPlaceGeoLayout(map, theme, share, level);
    // Has to follow the placement, since it tests the finished colours, and to precede the area
    // refresh, which should see the markers after the removal.
    ClearStartCells();
    RefreshAllAreas();
    gRefreshGeoPanelDisplay(*map);
    gRebuildCellMarkers();
    return theme;
}

void gPlaceGeoLayout(clsHexMap* map, int32_t theme, int32_t share, int32_t level) {
    // Values outside the theme tables fall back to theme 0, which keeps the row lookups in range.
    if (theme < 0 || theme > 6) theme = 0;
    // 1.
    ReleaseSymbols();
    gClearCellMarkers();
    // 2.
    const bool noTheme = Flag(kFlagNoTheme);
    // 1 to 3 colours under the flag, otherwise 3 to 6.
    const int32_t colours = noTheme ? gRand(3) + 1 : gRand(4) + 3;
    // 3.
    int32_t painted = 0;
    for (int32_t x = 0; x < kCells; ++x) {
        for (int32_t z = 0; z < kCells; ++z) {
            if (!HasGround(x, z) || map->mGetCellAttr(x, z) != 0) continue;
            // The colourable test applies only within the map's own width and height; ground
            // beyond them can be painted without it.
            const bool outside = x >= map->m_width || z >= map->m_height;
            if (!outside && !gIsGeoCellColourable(*map, x, z)) continue;
            if (gFindReservedRectOfCell(x, z) >= 0) continue;
            if (gRand(100) >= share) continue;
            gSetCellMarker(x, z, static_cast<uint8_t>(gRand(colours) + 1));
            ++painted;
        }
    }
    // 4. The gimmicks stand on bare cells.
    const stcGimmickPos* bare[] = {&g_MapGimmicks.mStart,      &g_MapGimmicks.mKind11,     &g_MapGimmicks.mKind12,
                                   &g_MapGimmicks.mFloor[0], &g_MapGimmicks.mFloor[1], &g_MapGimmicks.mFloor[2],
                                   &g_MapGimmicks.mSub[0],     &g_MapGimmicks.mSub[1],     &g_MapGimmicks.mSub[2],
                                   &g_MapGimmicks.mSub[3]};
    for (const stcGimmickPos* g : bare) {
        if (gGetStandHeight(g->mX, g->mZ) == 0.0f) continue;
        const int32_t cx = CellOf(g->mX), cz = CellOf(g->mZ);
        // Keeps the count equal to the coloured cells still there, so that stripping the last one
        // makes step 5 ask for no symbols.
        if (gGetCellMarkerKind(cx, cz) >= 0) --painted;
        gSetCellMarker(cx, cz, kCellMarkerNone);
    }
    // 5.
    const int32_t symbols = painted > 0 ? colours : 0;
    gRebuildCellOccupancy();
    // 6.
    EmptyCandidates();
    // Set as a side effect of the unit scan below, and later lets kind 43 through. It takes an
    // active unit whose byte4439 is not 0xFF and whose rankValue lies outside 130 to 139.
    bool habit = false;
    const bool neighbourGround = Flag(kFlagNeighbourGround);
    const stcGimmickPos& s11 = g_MapGimmicks.mKind11;
    const stcGimmickPos& s12 = g_MapGimmicks.mKind12;
    for (int32_t z = 0; z < kCells; ++z) {
        for (int32_t x = 0; x < kCells; ++x) {
            if (!HasGround(x, z) || map->mGetCellAttr(x, z) != 0) continue;
            if (g_MapGimmicks.mIsStartMarkerOnCell(x, z)) continue;
            if (NearPresent(s11, x, z) || NearPresent(s12, x, z)) continue;
            if (g_MapGimmicks.mIsSubOnCell(x, z) || gFindReservedRectOfCell(x, z) >= 0) continue;
            if (neighbourGround) {
                const int32_t n[4][2] = {{x - 1, z}, {x + 1, z}, {x, z - 1}, {x, z + 1}};
                bool bare = false;
                // A neighbour outside the grid does not count as missing ground, so cells on the
                // grid's edge stay allowed.
                for (const auto& c : n)
                    if (Inside(c[0], c[1]) && !HasGround(c[0], c[1])) bare = true;
                if (bare) continue;
            }
            bool occupied = false;
            for (const clsCharacter& u : g_BattleUnits) {
                if (u.mActive != 0 && u.mRecord != nullptr && u.mRecord->byte4439 != 0xFF &&
                    u.mRecord->rankValue / 10 != 13)
                    habit = true;
                if (u.mActive != 0 && u.mOccupiesCell(x, z)) {
                    occupied = true;
                    break;
                }
            }
            if (occupied) continue;
            // Without a theme only coloured cells qualify. With one, about half of the bare cells
            // get in too, and step 7 drops the symbol that draws one of them.
            if (theme == 0) {
                if (!HasColour(x, z)) continue;
            } else if (gRand(100) < 50 && !HasColour(x, z)) {
                continue;
            }
            AddCandidate(x, z);
        }
    }
    // 7.
    stcPlacementCandidates& cand = g_PlacementCandidates;
    const bool reservedTable = gGetReservedAreaState()->mEnabled == 1;
    for (int32_t k = 0; k < symbols; ++k) {
        int32_t pick = -1;
        // Draws blindly and rejects, so the cap is what ends the search when every candidate is
        // used or blocked. This symbol is then left out.
        for (int32_t draw = 0; draw < 9999 && cand.mCount > 0; ++draw) {
            const int32_t r = gRand(cand.mCount);
            if (IsUsed(r)) continue;
            if (gIsCellFreeForPlacement(map, static_cast<int32_t>(cand.mCellX[r]),
                                        static_cast<int32_t>(cand.mCellZ[r])) != 0)
                continue;
            pick = r;
            break;
        }
        if (pick < 0) continue;
        const int32_t cx = static_cast<int32_t>(cand.mCellX[pick]), cz = static_cast<int32_t>(cand.mCellZ[pick]);
        // A bare pick costs this k its symbol and is not marked used, so a themed layout can end
        // with fewer symbols than colours.
        if (!HasColour(cx, cz)) continue;
        cand.mUsed[cand.mUsedCount++] = static_cast<int16_t>(pick);
        // 90 to 100 are 11 of 101 values. The roll is made even when an enabled reserved table
        // then forces the first class.
        int32_t classId = gRand(101) >= 90 ? kAltSymbolClass : kSymbolClass;
        if (reservedTable) classId = kSymbolClass;
        // One of -90, 0, 90 and 180.
        const int32_t facing = 90 * static_cast<int32_t>(gRandFixed(4)) - 90;
        clsCharacter* symbol = SpawnSymbol(classId, cx, cz, facing, level, false);
        if (symbol == nullptr) continue;
        int32_t kind;
        if (theme != 0) {
            kind = ThemePick(kPanelThemes[theme]);
            if (kind == 15) {
                do kind = gRand(65);
                while (RefusedAtRandom(kind));
            }
        } else {
            // Redraws until a kind passes every test. Kind 0 passes them all whatever the flags
            // and class, so an acceptable kind always exists.
            for (;;) {
                kind = gRand(65);
                if (RefusedAtRandom(kind)) continue;
                if (kind == 30 && classId == kAltSymbolClass) continue;
                if (kind == 43 && !habit) continue;
                if (noTheme && OneOf(kind, {2, 3, 11, 12, 15, 16, 17, 18, 19, 31, 33, 34, 35, 36, 38, 45, 46, 47, 52,
                                            53, 54, 55, 57, 58, 59, 60, 61}))
                    continue;
                break;
            }
        }
        symbol->mSetEditorObjectPose(k, kind);
    }
    // 8.
    gRebuildCellOccupancy();
}

// ---------------------------------------------------------------- symbol clusters

int32_t gRollGeoLayoutAlt(clsHexMap* map, int32_t mode, int32_t level, int32_t, int32_t test) {
    int32_t theme = 0;
    if (gRand(100) >= 80) theme = gRand(6) + 1;
    const int32_t d = gRand(100);
    int32_t countArg;
    // 40 in 100 give 80 to 100, the next 40 give 30 to 80, and the last 20 give 0, which means no
    // symbols when kFlagCountArg is set.
    if (d < 40) countArg = 80 + gRand(21);
    else if (d < 80) countArg = 30 + gRand(51);
    else countArg = 0;
    g_MapGimmicks.mSymbolAppearanceCounts[0] = g_MapGimmicks.mSymbolAppearanceCounts[1] = 0;
    gPlaceGeoSymbols(map, theme, countArg, level, test, mode);
    ClearStartCells();
    RefreshAllAreas();
    return theme;
}

namespace {

// A kind the symbol clusters take when drawn without a theme.
bool ClusterKindAccepted(int32_t k, int32_t mode) {
    // Of the kinds 15 to 64 only the listed ones pass; kinds outside that range are not restricted
    // here.
    if (k >= 15 && k <= 64 &&
        !OneOf(k, {18, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 33, 36, 38, 42, 46, 51, 54, 56, 57, 62, 63}))
        return false;
    if (mode == 1) {
        if (OneOf(k, {32, 39, 64})) return false;
        if (!g_Hooks->mIsEditorKindUnlocked(k)) return false;
    }
    return true;
}

bool HoldsPose(int32_t x, int32_t z, int32_t pose) {
    return Inside(x, z) && g_SymbolColourGrid[z * kCells + x][pose] != 0;
}

}  // namespace

void gPlaceGeoSymbols(clsHexMap* map, int32_t theme, int32_t countArg, int32_t level, int32_t test, int32_t mode) {
    if (theme < 0 || theme > 6) theme = 0;
    // 1.
    ReleaseSymbols();
    // 2.
    int32_t n;
    // About a fifth of the runs get one colour. Of the others, about four fifths get 2 or 3 and
    // the rest 4, decided by a second, independent roll.
    if (gRand(101) < 20) n = 1;
    else if (gRand(101) < 80) n = 2 + gRand(2);
    else n = 4;
    stcAreaSummary& summary = g_AreaSummary;
    summary.mGeoLayoutCounts[0] = 0;
    summary.mGeoLayoutCounts[1] = 0;
    // 3.
    int16_t* colours = summary.mGeoLayoutColours[0];
    for (int32_t i = 0; i < n; ++i) {
        int32_t c = gRand(6) + 1;
        for (;;) {
            // Colours must differ, and colour 1 is allowed only in first place. At most three of
            // the five values 2 to 6 are taken by then, so a redraw can always succeed.
            bool again = i > 0 && c == 1;
            for (int32_t j = 0; j < i && !again; ++j) again = colours[j] == c;
            if (!again) break;
            c = gRand(6) + 1;
        }
        colours[i] = static_cast<int16_t>(c);
        summary.mGeoLayoutCounts[0] = static_cast<int16_t>(i + 1);
    }
    // 4.
    int16_t* kinds = summary.mGeoLayoutColours[1];
    // Looks ahead over the whole range that mode 1 draws from, because the rejection loop below
    // would never end if nothing passed. Other modes need no check, as kind 0 passes there.
    bool anyEditorKind = mode != 1;
    for (int32_t k = 0; k <= 80 && !anyEditorKind; ++k) anyEditorKind = ClusterKindAccepted(k, mode);
    for (int32_t i = 0; i < n; ++i) {
        int32_t kind;
        // Mode 1 ignores the theme and draws from 0 to 80 through the hook instead.
        if (theme != 0 && mode != 1) {
            do kind = ThemePick(kClusterThemes[theme]);
            while (kind == 15 || (kind == 19 && Flag(kFlagCountArg)));
        } else if (!anyEditorKind) {
            // No kind could ever pass: the colour's symbols carry no effect.
            kind = -1;
        } else {
            do kind = gRand(mode == 1 ? 81 : 65);
            while (!ClusterKindAccepted(kind, mode));
        }
        kinds[i] = static_cast<int16_t>(kind);
        summary.mGeoLayoutCounts[1] = static_cast<int16_t>(i + 1);
    }
    // 5.
    const int32_t mapType = g_GameWork.g_MapType;
    int32_t s;
    if (Flag(kFlagCountArg)) {
        s = countArg;
    } else {
        const int32_t sizes[3] = {mapType == 5 ? 40 : 32, mapType == 5 ? 42 : 34, mapType == 5 ? 46 : 38};
        // Two independent rolls: roughly 30 percent take the first size, 42 the second and 28 the
        // third.
        if (gRand(101) < 30) s = sizes[0];
        else if (gRand(101) < 60) s = sizes[1];
        else s = sizes[2];
        // 32, 34 and 38 become 16, 17 and 19.
        if (mapType != 5 && mode == 1) s /= 2;
    }
    // 6.
    gRebuildCellOccupancy();
    std::memset(g_SymbolColourGrid, 0, sizeof g_SymbolColourGrid);
    std::memset(g_SymbolCountGrid, 0, sizeof g_SymbolCountGrid);
    EmptyCandidates();
    // 7.
    const stcGimmickPos* kept[] = {&g_MapGimmicks.mStart, &g_MapGimmicks.mKind11, &g_MapGimmicks.mKind12};
    const stcGimmickPos& sub0 = g_MapGimmicks.mSub[0];
    const bool sub0Ground = gGetStandHeight(sub0.mX, sub0.mZ) != 0.0f;
    for (int32_t z = 0; z < kCells; ++z) {
        for (int32_t x = 0; x < kCells; ++x) {
            if (!HasGround(x, z) || map->mGetCellAttr(x, z) != 0) continue;
            bool near = false;
            for (const stcGimmickPos* g : kept) near = near || NearPresent(*g, x, z);
            if (near) continue;
            // The first sub position blocks just its own cell, not the neighbours, and only if
            // there is ground under it.
            if (sub0Ground && IsGimmickCell(sub0, x, z)) continue;
            bool occupied = false;
            for (const clsCharacter& u : g_BattleUnits) {
                if (u.mActive != 0 && u.mOccupiesCell(x, z)) {
                    occupied = true;
                    break;
                }
            }
            // No colour is asked for here, unlike in the panel layout, since these symbols bring
            // their own.
            if (!occupied) AddCandidate(x, z);
        }
    }
    // 8.
    bool lastSwitch = false, secondLastSwitch = false;
    if (mapType == 5) {
        const int32_t f = gGetRandomFloorLevel() % 10;
        // The chances follow the last digit of the floor: floor 26 gives f = 6, so p7 is 30 and p0
        // is 15.
        const int32_t p7 = f < 2 ? 10 : f < 5 ? 20 : f < 8 ? 30 : 40;
        const int32_t p0 = p7 / 2;
        lastSwitch = gRand(100) < p7;
        secondLastSwitch = gRand(100) < p0;
    }
    // 9.
    const stcPlacementCandidates& cand = g_PlacementCandidates;
    // Symbol k takes colour k % n, which shares the symbols evenly among the colours. Drawn
    // candidates are not marked used, so a cell can be drawn again and hold a stack.
    for (int32_t k = 0; k < s && n > 0; ++k) {
        for (int32_t draw = 0; draw < 999 && cand.mCount > 0; ++draw) {
            const int32_t r = gRand(cand.mCount);
            const int32_t x = static_cast<int32_t>(cand.mCellX[r]), z = static_cast<int32_t>(cand.mCellZ[r]);
            int32_t c = colours[k % n];
            // On map type 5 the last symbol can turn into pose 7 and the one before it into pose
            // 0, replacing their rolled colour.
            if (mapType == 5 && k == s - 1 && lastSwitch) c = 7;
            if (mapType == 5 && k == s - 2 && secondLastSwitch) c = 0;
            // Half of the draws insist on a symbol of the same pose in this cell or beside it,
            // which makes groups grow. The other half go on without one, which starts new groups
            // and allows the first symbol of a pose at all.
            if (gRand(100) < 50 && !(HoldsPose(x, z, c) || HoldsPose(x - 1, z, c) || HoldsPose(x + 1, z, c) ||
                                     HoldsPose(x, z - 1, c) || HoldsPose(x, z + 1, c)))
                continue;
            // Makes a third symbol on a cell rarer without forbidding it.
            if (gRand(100) < 70 && g_SymbolCountGrid[z * kCells + x] >= 2) continue;
            // Test 1 lets symbols stack because gIsSymbolCellFree skips family 481; values other
            // than 0 and 1 keep them apart through gIsSymbolCellSpaced.
            const int32_t verdict = test == 0   ? gIsCellFreeForPlacement(map, x, z)
                                    : test == 1 ? gIsSymbolCellFree(map, x, z)
                                                : gIsSymbolCellSpaced(map, x, z);
            if (verdict != 0) continue;
            // Eight units already on the cell still let a ninth in.
            if (mapType == 6 && gCountUnitsInCellAll(x, z, -1) > 8) continue;
            clsCharacter* symbol = SpawnSymbol(kSymbolClass, x, z, 90 * gRand(4) - 90, level, true);
            // A failed spawn gives up this symbol instead of trying another cell.
            if (symbol == nullptr) break;
            int32_t pose;
            // mObjectPose is pose - 1 in all three branches. An ordinary symbol stores its kind
            // plus one, so kind -1, no effect, becomes variant 0.
            if (c == 7) {
                symbol->mObjectVariant = 67;
                symbol->mObjectPose = 6;
                pose = 7;
            } else if (c == 0) {
                symbol->mObjectVariant = 68;
                symbol->mObjectPose = -1;
                pose = 0;
            } else {
                symbol->mObjectVariant = static_cast<int16_t>(kinds[k % n] + 1);
                symbol->mObjectPose = static_cast<int16_t>(c - 1);
                pose = c;
            }
            symbol->mPose = static_cast<int16_t>(pose);
            symbol->mGeoColour = static_cast<int16_t>(pose);
            if (symbol->mHas2DAnimation()) {
                symbol->mAnim->mSetVariant(static_cast<uint8_t>(pose), 255, 0);
            } else if (pose > 0) {
                // SpawnSymbol left mAiParam1 at 0, so colour 3 gives pose 30.
                symbol->ChrAnmObj::mSetPose(symbol->mAiParam1 + 10 * pose);
            }
            symbol->mSetModelFromPose();
            // Has to be recorded before the next draw, because the grouping and stacking tests for
            // later symbols read these grids.
            g_SymbolColourGrid[z * kCells + x][pose] = 1;
            ++g_SymbolCountGrid[z * kCells + x];
            break;
        }
    }
    // 10.
    gRebuildCellOccupancy();
}

// ---------------------------------------------------------------- cell tests

int32_t gIsSymbolCellFree(const clsHexMap* map, int32_t cx, int32_t cz) {
    if (!Free3x3(map, cx, cz)) return -1;
    if (g_MapGimmicks.mIsStartMarkerOnCell(cx, cz)) return -1;
    if (IsGimmickCell(g_MapGimmicks.mKind11, cx, cz) || IsGimmickCell(g_MapGimmicks.mKind12, cx, cz)) return -1;
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mActive == 0) continue;
        // Symbols do not block one another here, which is what allows stacks.
        if (u.mRecord != nullptr && u.mRecord->classFamily == 481) continue;
        if (u.mOccupiesCell(cx, cz)) return -1;
    }
    return 0;
}

// Stricter than gIsSymbolCellFree: symbols get no exemption, and a unit blocks the cells around it
// as well as its own. 0 means allowed, -1 refused.
int32_t gIsSymbolCellSpaced(const clsHexMap* map, int32_t cx, int32_t cz) {
    if (!Free3x3(map, cx, cz)) return -1;
    if (IsGimmickCell(g_MapGimmicks.mStart, cx, cz) || IsGimmickCell(g_MapGimmicks.mKind11, cx, cz) ||
        IsGimmickCell(g_MapGimmicks.mKind12, cx, cz))
        return -1;
    for (const clsCharacter& u : g_BattleUnits) {
        if (u.mActive == 0) continue;
        int32_t c[2];
        u.mGetEffectiveCell(c);
        if (u.mIsWithinDistance(c[0], c[1], cx, cz, 1)) return -1;
        // Refuses diagonal neighbours too, so the cells touching a unit's effective cell stay
        // clear at the corners as well.
        if (std::abs(cx - c[0]) == 1 && std::abs(cz - c[1]) == 1) return -1;
    }
    return 0;
}
