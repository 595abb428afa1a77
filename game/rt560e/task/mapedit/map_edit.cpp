/*
 * Carries the map editor's working logic on shared globals: the shop table, the hex map, the game
 * work and the editor object. Shop queries filter one table walk by language, category and unlock
 * flag. Placing a part looks up its definition, checks extents and overlap, fills a slot and
 * stamps the cells into the terrain. Pieces are lifted off the board into per-cell stacks, lowest
 * level first, using marks held parallel to the unit lists. Storing builds a fresh record from the
 * live units plus the working copy's settings, and loading empties the hex map before reading a
 * game map into it. The last functions draw count boxes and character rows.
 */
#include "game/rt560e/task/mapedit/map_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_parts.h"
#include "game/rt560e/game/hexmap/part_stamp.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/battle/map/mappack/mappack.h"

namespace {

// Byte offsets into a raw shop row. Id, link and flag number are read as 16-bit values; the offer
// mark is a single byte.
constexpr size_t kShopId = 0, kShopLink = 2, kShopFlagNo = 80, kShopOfferEnFr = 84;
constexpr int32_t kOwnedCountSlots = 100;
constexpr uint16_t kUnlistedTextureId = 358;

int32_t ShopId(const stcMapEditShopData& row) { return Zant::Core::ReadU16(row.mBytes + kShopId); }

// In languages 0 and 2 a row is offered only when its offer byte is set; in every other language
// each row is offered without looking at that byte.
bool ShopRowOffered(const stcMapEditShopData& row) {
    const int32_t language = gGetOption(0);
    return (language != 0 && language != 2) || row.mBytes[kShopOfferEnFr] != 0;
}

// Category 0 takes the ids below 100, and categories 1 to 3 each take their own block of a
// hundred: id 358 gives 358 - 300 = 58 and so belongs to category 3. Any other category matches
// nothing.
bool ShopRowInCategory(const stcMapEditShopData& row, int32_t category) {
    const int32_t id = ShopId(row);
    if (category == 0) return id < 100;
    if (category < 1 || category > 3) return false;
    return id - 100 * category >= 0 && id - 100 * category <= 99;
}

// Filter 0 lets every row through and filter 1 asks for game flag 2000 plus the row's flag number,
// so number 15 tests flag 2015. Any other filter value rejects the row.
bool ShopRowPassesFilter(const stcMapEditShopData& row, int32_t filter) {
    if (filter == 0) return true;
    if (filter != 1) return false;
    const int16_t flagNo = static_cast<int16_t>(Zant::Core::ReadU16(row.mBytes + kShopFlagNo));
    return gCheckGameFlag(2000 + flagNo) != 0;
}

// Visits the offered rows in table order until `visit` answers true; the
// row it stopped at, or null.
template <typename Visit>
const stcMapEditShopData* WalkOfferedRows(Visit visit) {
    if (g_MapEditShopData.mRows == nullptr) return nullptr;
    for (uint16_t i = 0; i < g_MapEditShopData.mCount; ++i) {
        const stcMapEditShopData& row = g_MapEditShopData.mRows[i];
        if (ShopRowOffered(row) && visit(row)) return &row;
    }
    return nullptr;
}

// The owned counts of the shop rows of id 100 or more, by slot (the first
// 100 bytes of the game work's block at 3,203,208).
uint8_t* OwnedCounts() { return g_GameWork.block3203208; }
// Keeps the 100-slot loop of gMapEditCountOwnedItems inside the block; a smaller block would make
// it read neighbouring game work data.
static_assert(sizeof g_GameWork.block3203208 >= kOwnedCountSlots);

}  // namespace

// Counts n from 0. The && chain matters: `found` only advances for rows that passed both tests, so
// n = 1 gives the second matching row. Null when fewer rows match.
const stcMapEditShopData* gMapEditShopNth(clsMapEdit*, int32_t n, int32_t category, int32_t filter) {
    int32_t found = 0;
    return WalkOfferedRows([&](const stcMapEditShopData& row) {
        return ShopRowInCategory(row, category) && ShopRowPassesFilter(row, filter) && found++ == n;
    });
}

// The visitor answers false for each row so that the walk reaches the end of the table. Any
// non-zero filter is folded to 1 here, while the other lookups hand their filter on unchanged and
// match nothing for values other than 0 and 1.
int32_t gMapEditShopCount(clsMapEdit*, int32_t category, int32_t filter) {
    int32_t count = 0;
    WalkOfferedRows([&](const stcMapEditShopData& row) {
        // In category 3 the row with id 358 is left out of the count even when it is offered and
        // passes the filter.
        if (ShopRowInCategory(row, category) && ShopRowPassesFilter(row, filter != 0 ? 1 : 0) &&
            !(category == 3 && ShopId(row) == kUnlistedTextureId))
            ++count;
        return false;
    });
    return count;
}

// Turns an index in the filtered list into an index in the unfiltered list of the same category.
// With rows A locked, B and C unlocked, filter 1 and n = 1, `position` runs 0, 1, 2 while `passed`
// moves only at B and C, so the answer is 2. Gives -1 when no such row exists.
int32_t gMapEditShopNthPosition(clsMapEdit*, int32_t n, int32_t category, int32_t filter) {
    int32_t position = -1, passed = 0;
    const stcMapEditShopData* row = WalkOfferedRows([&](const stcMapEditShopData& r) {
        if (!ShopRowInCategory(r, category)) return false;
        ++position;
        return ShopRowPassesFilter(r, filter) && passed++ == n;
    });
    return row != nullptr ? position : -1;
}

// Category 2 rows hold the effect number plus one in their link field, so effect 0 is looked up as
// link 1. Null when no offered row passes.
const stcMapEditShopData* gMapEditFindGeoEffectEntry(clsMapEdit*, int32_t effect, int32_t filter) {
    return WalkOfferedRows([&](const stcMapEditShopData& row) {
        return ShopRowInCategory(row, 2) && ShopRowPassesFilter(row, filter) &&
               Zant::Core::ReadU16(row.mBytes + kShopLink) == effect + 1;
    });
}

// The slot is the number of offered rows with id 100 or more that stand before the row in the
// table. For ids 5, 101, 102 the row 102 gets slot 1, as id 5 is not counted. Reordering the
// table, or a language that offers other rows, therefore shifts the slots. A null row or one that
// is not offered gives -1.
int32_t gMapEditShopSlotOf(clsMapEdit*, const stcMapEditShopData* row) {
    if (row == nullptr) return -1;
    const int32_t id = ShopId(*row);
    int32_t slot = 0;
    const stcMapEditShopData* first = WalkOfferedRows([&](const stcMapEditShopData& r) {
        if (ShopId(r) == id) return true;
        if (ShopId(r) >= 100) ++slot;
        return false;
    });
    return first != nullptr ? slot : -1;
}

int32_t gMapEditCountOwnedItems(clsMapEdit*) {
    int32_t sum = 0;
    for (int32_t i = 0; i < kOwnedCountSlots; ++i) sum += OwnedCounts()[i];
    return sum;
}

// Drops the ten-thousands from the link, so 10005 and 5 both give 5. A null row gives 0.
int32_t gMapEditShopClass(const stcMapEditShopData* row) {
    return row != nullptr ? Zant::Core::ReadU16(row->mBytes + kShopLink) % 10000 : 0;
}

// Filter 1 makes the lookup demand the unlock flag, so an effect whose row is absent or not
// offered counts as locked too.
bool gMapEditIsGeoEffectUnlocked(int32_t effect) { return gMapEditFindGeoEffectEntry(g_MapEdit, effect, 1) != nullptr; }

// This and gMapEditRotatedDiff swap roles at 90 degrees. With a = 2 and b = 5 the pair is (7, 3)
// at 90 and (3, 7) at any other angle; 180 and 270 get no case of their own.
int32_t gMapEditRotatedSum(clsMapEdit*, int32_t a, int32_t b, int32_t angle) { return angle == 90 ? a + b : b - a; }
int32_t gMapEditRotatedDiff(clsMapEdit*, int32_t a, int32_t b, int32_t angle) { return angle == 90 ? b - a : a + b; }

// Searches the whole roster and returns the first record with this number, or null. Each record is
// read without a null test, so mGetCharacter has to deliver one for every index below
// kRosterCapacity.
stcCharaRecord* gMapEditFindRosterById(clsMapEdit*, uint32_t id) {
    for (int32_t i = 0; i < kRosterCapacity; ++i) {
        stcCharaRecord* record = g_GameWork.mGetCharacter(i);
        if (static_cast<uint32_t>(record->charaNumber) == id) return record;
    }
    return nullptr;
}

// Each table row holds a status and the two values of its icon cell, so status 6 gives (64, 64). A
// status not in the table leaves `cell` as the caller filled it, which makes the caller's values
// the default.
int32_t* gMapEditStatusIconCell(clsMapEdit*, int32_t status, int32_t cell[2]) {
    static constexpr int32_t kIcons[][3] = {{1, 0, 0},    {2, 64, 0},    {3, 0, 64},    {6, 64, 64},  {7, 0, 128},
                                            {13, 64, 128}, {15, 0, 192}, {26, 128, 192}, {27, 64, 192}};
    for (const auto& icon : kIcons) {
        if (icon[0] != status) continue;
        cell[0] = icon[1];
        cell[1] = icon[2];
    }
    return cell;
}

// The argument of gRand has to match the table length, since the result is used as the index.
// Statuses 26 and 27 have icons in gMapEditStatusIconCell but are not drawn here.
int32_t gMapEditRandomStatus() {
    static constexpr int32_t kStatuses[7] = {1, 2, 3, 6, 7, 13, 15};
    return kStatuses[gRand(7)];
}

namespace {

constexpr size_t kCategoryPartKey = 2;

// Converts degrees to quarter turns. Angles other than the four listed give -1, which
// gStampMapPart takes as the sign to stamp no cells.
int32_t PartTurn(int32_t rotation) {
    switch (rotation) {
        case 0: return 0;
        case 90: return 1;
        case 180: return 2;
        case 270: return 3;
        default: return -1;
    }
}

}  // namespace

namespace {

// The first definition carrying the key; -1 when none does.
int32_t FindDefinition(int32_t key) {
    for (int32_t i = 0; i < kPartRecordCapacity; ++i) {
        const uint8_t* r = g_HexMap.mPartRecord(i);
        // An empty record does not end the search, so gaps between definitions are allowed. The
        // key is a 32-bit value at byte 16.
        if (r != nullptr && static_cast<int32_t>(Zant::Core::ReadU32(r + 16)) == key) return i;
    }
    return -1;
}

// Width and depth are read as signed values, so a damaged definition can yield a negative extent;
// gMapEditPlacePart refuses those along with zero.
int32_t DefinitionWidth(const uint8_t* definition) { return static_cast<int16_t>(Zant::Core::ReadU16(definition + 8)); }
int32_t DefinitionDepth(const uint8_t* definition) { return static_cast<int16_t>(Zant::Core::ReadU16(definition + 10)); }

}  // namespace

// Places a part with its low corner at cell (x, z) and answers 1, or 0 when it is refused. All
// checks come before the first write, so a refusal leaves both the slot and the terrain as they
// were.
int32_t gMapEditPlacePart(clsMapEdit* editor, int32_t slot, int32_t key, int32_t x, int32_t height, int32_t z,
                          int32_t rotation) {
    clsHexMap& map = g_HexMap;
    if (slot < 0 || slot >= kMapPartSlotCount || x < 0 || z < 0) return 0;
    // 1. The definition; entry 0 when no entry carries the key, and nothing
    // when entry 0 is empty as well.
    const int32_t found = FindDefinition(key);
    const int32_t index = found >= 0 ? found : 0;
    const uint8_t* definition = map.mPartRecord(index);
    if (definition == nullptr) return 0;
    // 2. The placed extents.
    const int32_t width = DefinitionWidth(definition);
    const int32_t depth = DefinitionDepth(definition);
    // A damaged definition without cells (an extent of 0 or below) places
    // nothing: a part of no cells could be neither seen nor picked, and its
    // moves would centre it off the map.
    if (width <= 0 || depth <= 0) return 0;
    // A quarter turn swaps the sides: a definition 3 wide and 5 deep covers 5 by 3 cells at 90 or
    // 270.
    const bool straight = rotation == 0 || rotation == 180;
    const int32_t ex = straight ? width : depth;
    const int32_t ez = straight ? depth : width;
    // 3. Overlap with every used slot, the target slot included.
    for (const stcMapPartSlot& s : map.m_partSlots) {
        if (s.record == -1) continue;
        // Far edges are exclusive, so parts may touch: against a part covering x 2 to 5, a new one
        // at x = 5 fails the test 5 < 5 and is no overlap. As the target slot takes part, a used
        // slot must be freed before its part can be placed again over its old cells.
        if (s.firstX < x + ex && x < s.endX && s.firstZ < z + ez && z < s.endZ) return 0;
    }
    // 4. The far edges.
    if (x + ex > map.m_width || z + ez > map.m_height) return 0;
    // 5, 6.
    map.m_partSlots[slot] = {x, z, x + ex, z + ez, height, 12, index, rotation};
    gStampMapPart(editor, definition, x, height, z, ex, ez, rotation);
    return 1;
}

// Gives the size before any rotation. An unknown key yields -1 here and in gMapEditPartSizeZ,
// while gMapEditPlacePart falls back to entry 0 for it.
int32_t gMapEditPartSizeX(clsMapEdit*, int32_t key) {
    const int32_t index = FindDefinition(key);
    return index >= 0 ? DefinitionWidth(g_HexMap.mPartRecord(index)) : -1;
}

int32_t gMapEditPartSizeZ(clsMapEdit*, int32_t key) {
    const int32_t index = FindDefinition(key);
    return index >= 0 ? DefinitionDepth(g_HexMap.mPartRecord(index)) : -1;
}

// Stamps the definition's cells when there is one and the angle is a quarter turn, then sweeps the
// whole grid. The sweep runs even when nothing was stamped, and the two extents passed in are not
// used.
void gStampMapPart(clsMapEdit*, const uint8_t* definition, int32_t x, int32_t height, int32_t z, int32_t, int32_t,
                   int32_t rotation) {
    clsHexMap& map = g_HexMap;
    const int32_t turn = PartTurn(rotation);
    if (definition != nullptr && turn >= 0) gStampPartCells(&map, definition, x, height, z, turn, false);
    // Blocked cells carry no corner heights, wherever the part lay.
    for (int32_t cx = 0; cx < kHexMapMaxCells; ++cx) {
        for (int32_t cz = 0; cz < kHexMapMaxCells; ++cz) {
            const int32_t at = clsHexMap::mCellIndex(cx, cz);
            if (map.m_cellAttr[at] == 0) continue;
            map.m_cornerHeights[at] = {};
            map.m_builtCornerHeights[at] = {};
        }
    }
}

// Appends the part named by a category row in the next slot after the part meshes and returns its
// definition index, or -1 for a bad row, a full slot table or an unknown key. Any index from 0 up
// means that a slot was used and m_partMeshCount advanced, even if the placement itself was
// refused.
int32_t gMapEditFindPart(clsMapEdit* editor, int32_t row, int32_t x, int32_t height, int32_t z, int32_t rotation) {
    clsHexMap& map = g_HexMap;
    if (g_MapEditCategoryData.mRows == nullptr || row < 0 || row >= g_MapEditCategoryData.mCount) return -1;
    const int32_t key = Zant::Core::ReadU16(g_MapEditCategoryData.mRows[row].mBytes + kCategoryPartKey);
    const int32_t slot = map.m_partMeshCount < 0 ? 0 : map.m_partMeshCount;
    if (slot >= kMapPartSlotCount) return -1;
    // A key without a definition places nothing: its slot would have no
    // model in row 15 and the meshes after it would take the wrong ones. A
    // part refused over another keeps its slot, top and rotation, as the
    // map loading steps keep them.
    const int32_t index = FindDefinition(key);
    if (index < 0) return -1;
    gMapEditPlacePart(editor, slot, key, x, height, z, rotation);
    // These writes must follow the placement, which assigns the whole slot when it succeeds and
    // would overwrite them. At height 24 the step becomes 36.
    map.m_partSlots[slot].step = height + 12;
    map.m_partSlots[slot].rotation = rotation;
    map.m_partMeshCount = slot + 1;
    return index;
}

// Ids from 300 upward come in pairs that share a set: 304 and 305 both give set 2.
// gMapEditTextureVariant then separates them, with 0 for the even id and 2 for the odd one; for
// 305, (610 - 600) % 4 = 2.
int32_t gMapEditTextureSet(clsMapEdit*, int32_t textureId) { return (textureId - 300) / 2; }
int32_t gMapEditTextureVariant(clsMapEdit*, int32_t textureId) { return (2 * textureId - 600) % 4; }
int32_t clsMapEdit::mTextureSet() const { return gMapEditTextureSet(nullptr, mRecord.textureId); }
int32_t clsMapEdit::mTextureVariant() const { return gMapEditTextureVariant(nullptr, mRecord.textureId); }

int32_t gMapEditPlaceObjects(clsMapEdit*) { return g_HexMap.mPlaceEditedPartMeshes(); }

namespace {

constexpr int32_t kCursorPartRow = 16;
constexpr int32_t kPartSourceRow = 10;

}  // namespace

// Loads the model of the category row under the cursor and sets up its mesh at the given angle. A
// bad row or a key without a definition returns before anything is touched, so the previous cursor
// mesh and angle remain. The model row must be loaded and built before the mesh is set up from it.
void clsMapEdit::mSetupCursorPart(int32_t angle) {
    if (g_MapEditCategoryData.mRows == nullptr || mCursorPartRow < 0 || mCursorPartRow >= g_MapEditCategoryData.mCount)
        return;
    const int32_t key = Zant::Core::ReadU16(g_MapEditCategoryData.mRows[mCursorPartRow].mBytes + kCategoryPartKey);
    const int32_t index = FindDefinition(key);
    if (index < 0) return;
    const uint16_t ids[1] = {static_cast<uint16_t>(index)};
    gLoad3DFileRows(kPartSourceRow, kCursorPartRow, 1, ids, 1);
    gBuildModelRow(kCursorPartRow);
    mCursorPartMesh.mInit();
    mCursorPartMesh.mRotation[0] = 0.0f;
    // Degrees to radians: 57.295776 is 180 / pi, so 90 becomes about 1.5708.
    mCursorPartMesh.mRotation[1] = static_cast<float>(angle) / 57.295776f;
    mCursorPartMesh.mRotation[2] = 0.0f;
    mCursorPartMesh.mSetupById(kCursorPartRow, 0);
    gFitEditorPartFeet(kCursorPartRow, 0, static_cast<float>(mCursorPartRaise + 12), 12.0f);
    // The part meshes' texture entry of the map texture id.
    const int32_t set = mTextureSet(), entry = mTextureVariant();
    // The test on 300 is needed beside the range checks: id 298 gives set -1 with entry 0, and no
    // other condition here would stop that negative set from indexing the texture table.
    const bool known = mRecord.textureId >= 300 && set < kPartTextureRows && entry >= 0 && entry < kPartTextureColumns;
    mCursorPartMesh.mTextures = known ? &g_HexMap.m_partTextures[set][entry] : nullptr;
    mCursorPartAngle = angle;
    mPositionCursorPart(angle);
}

// ---- storing

namespace {

// A geo symbol with this class id has 10000 added to its stored code in mStoreMapRecord.
constexpr int32_t kGeoSymbolClass2 = 4811;

// A cell is 12 units wide, so position 30 lies in cell 2. The cast cuts toward zero, which puts
// positions just below 0, down to but not including -12, in cell 0 as well.
int32_t CellOf(float p) { return static_cast<int32_t>(p / 12.0f); }

}  // namespace

// Builds a complete stored record from the units on the board, the terrain's markers and the
// settings in mRecord. A null slot does nothing. The slot must not be mRecord itself: it is
// cleared first, and mRecord is read afterwards.
void clsMapEdit::mStoreMapRecord(stcEditedMap* slot) const {
    if (slot == nullptr) return;
    stcEditedMap& r = *slot;
    // 1.
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    uint64_t levels = 0;
    uint64_t stats = 0;
    // Characters and guests both go through here, so the two stored sums cover everyone placed in
    // the record.
    auto addSums = [&](const stcCharaRecord& record) {
        levels += static_cast<uint64_t>(static_cast<int64_t>(record.level));
        stats += static_cast<uint64_t>(record.mGetStatTotal());
    };
    // 2. The placed characters; a free entry keeps its index.
    const int32_t characters = std::clamp<int32_t>(mCharacterCount, 0, kMapEditCharacters);
    for (int32_t i = 0; i < characters; ++i) {
        const clsCharacter* unit = mCharacters[i];
        if (unit == nullptr || unit->mRecord == nullptr) continue;
        r.units[i] = *unit->mRecord;
        r.charaCellX[i] = static_cast<int8_t>(CellOf(unit->mPos[0]));
        // Height stays in position units, while x and z are reduced to cells.
        r.charaHeight[i] = static_cast<int8_t>(static_cast<int32_t>(unit->mPos[1]));
        r.charaCellZ[i] = static_cast<int8_t>(CellOf(unit->mPos[2]));
        r.charaFacing[i] = unit->mFacing;
        r.charaStatus[i] = static_cast<int8_t>(unit->mAiType & 0xFF);
        addSums(*unit->mRecord);
    }
    // 3. The guests after them, records copied raw; characters and guests
    // together never pass the 15 records.
    for (int32_t k = 0; k < kMapEditGuests; ++k) {
        const stcCharaRecord* guest = mGuestUnits[k];
        // Guests start right behind the characters: with 9 of them, guest 1 lands at record 10. A
        // missing guest leaves its record empty instead of moving the next one up, and
        // guestRecordIndex notes where each stored guest went.
        const int32_t at = characters + k;
        if (guest == nullptr || at >= kEditedMapUnitCount) continue;
        std::memcpy(static_cast<void*>(&r.units[at]), guest, sizeof r.units[at]);
        r.guestStatus[k] = mRecord.guestStatus[k];
        r.guestLevel[k] = mRecord.guestLevel[k];
        r.guestRecordIndex[k] = static_cast<uint8_t>(at);
        addSums(*guest);
    }
    // 4. The geo symbols.
    const int32_t geoSymbols = std::clamp<int32_t>(mGeoSymbolCount, 0, kMapEditGeoSymbols);
    for (int32_t j = 0; j < geoSymbols; ++j) {
        const clsCharacter* unit = mGeoSymbols[j];
        if (unit == nullptr) continue;
        r.geoCellX[j] = static_cast<uint8_t>(CellOf(unit->mPos[0]));
        r.geoHeight[j] = static_cast<int16_t>(unit->mPos[1]);
        r.geoCellZ[j] = static_cast<uint8_t>(CellOf(unit->mPos[2]));
        const bool second = unit->mRecord != nullptr && unit->mRecord->classId == kGeoSymbolClass2;
        // Packs three values into one number: variant less one, plus 100 times the state
        // parameter, plus 10000 for the second class. Variant 6 with state 2 and class 4811 gives
        // 5 + 200 + 10000 = 10205. The parts can only be told apart while the first two stay
        // between 0 and 99.
        r.geoCode[j] = static_cast<uint16_t>(unit->mObjectVariant - 1 + (second ? 10000 : 0) + 100 * unit->mStateParam);
        r.geoColour[j] = static_cast<uint8_t>(unit->mGeoColour + 1);
    }
    // 5. The objects.
    const int32_t objects = std::clamp<int32_t>(mObjectCount, 0, kMapEditObjects);
    for (int32_t j = 0; j < objects; ++j) {
        const clsCharacter* unit = mObjects[j];
        if (unit == nullptr) continue;
        stcEditedMapObject& o = r.objects[j];
        // Kinds live in their own array, matched to mObjects by index, so the two must always be
        // shifted together. Unlike the other pieces, objects keep x and z in whole position units,
        // not cells.
        o.kind = static_cast<uint16_t>(mObjectKinds[j]);
        o.x = static_cast<int16_t>(unit->mPos[0]);
        o.y = static_cast<int16_t>(unit->mPos[1]);
        o.z = static_cast<int16_t>(unit->mPos[2]);
        o.stackLevel = unit->mPlacement.pileLevel;
        o.facing = unit->mFacing;
    }
    // Counts list entries, including null ones, whose object records stay zero; this keeps each
    // index the same as in the editor.
    r.objectCount = static_cast<uint8_t>(objects);
    // 6. The geo panels: the terrain's cell markers, as many as the record
    // holds.
    const stcCellMarkerSet& markers = g_HexMap.m_markers;
    const int32_t panels = std::clamp(markers.mCount, 0, kEditedMapGeoPanels);
    for (int32_t j = 0; j < panels; ++j) {
        r.panelCellX[j] = markers.mX[j];
        r.panelCellZ[j] = markers.mZ[j];
        r.panelColour[j] = markers.mKind[j];
    }
    // 7. The markers placed.
    for (int32_t m = 0; m < kEditedMapMarkers; ++m) {
        // A non-zero third value means that the marker is placed; mMarkArea uses the same test.
        if (mRecord.markers[m][2] != 0) std::memcpy(r.markers[m], mRecord.markers[m], sizeof r.markers[m]);
    }
    // 8.
    r.characterCount = static_cast<uint8_t>(characters);
    r.geoSymbolCount = static_cast<uint8_t>(geoSymbols);
    r.panelCount = static_cast<uint16_t>(panels);
    r.levelSum = levels;
    r.statTotalSum = stats;
    // A map built from parts gets one fixed id, which gMapEditStoredTerrainMap later turns back
    // into an area 500 map. Otherwise the id of the current game map is kept.
    r.mapId = mRecord.partCount != 0 ? kEditedMapPartsMapId : static_cast<uint16_t>(g_GameWork.currentMap.mapId);
    // 9. The settings of the working copy.
    r.bgm = mRecord.bgm;
    r.conditionKind = mRecord.conditionKind;
    r.conditionNumber = mRecord.conditionNumber;
    if (mRecord.conditionKind == 2) r.leader = mRecord.leader;
    // A limit of 0 in the working copy is stored as 10.
    r.deployLimit = mRecord.deployLimit != 0 ? mRecord.deployLimit : 10;
    std::memcpy(r.name, mRecord.name, sizeof r.name);
    r.profileLocation = mRecord.profileLocation;
    r.profileFood = mRecord.profileFood;
    r.profileHobby = mRecord.profileHobby;
    r.textureId = mRecord.textureId;
    for (int32_t c = 0; c < 3; ++c) std::memcpy(r.gradient[c], mRecord.gradient[c], sizeof r.gradient[c]);
    for (uint8_t& alpha : r.gradient[3]) alpha = 128;
    // 10. Rounded as the light screen shows them: its steps of 0.01 land a
    // little off the hundredths, and truncation would store one less.
    for (int32_t i = 0; i < 9; ++i) {
        // The cap of 2.55 makes the largest result 255, which just fits the byte. The finite test
        // comes first because std::clamp would let a NaN through. The nine values fill three rows
        // of three, so index 5 goes to lights[1][2].
        const float light = std::isfinite(mLightColours[i]) ? std::clamp(mLightColours[i], 0.0f, 2.55f) : 0.0f;
        r.lights[i / 3][i % 3] = static_cast<uint8_t>(std::lround(light * 100.0f));
    }
    // 11.
    r.layoutByte = static_cast<uint8_t>(mLayoutKind + 10 * mMapOption);
}

// ---- lifting and marking

namespace {

// The three kinds of placed pieces, their marks and the stack entry kind.
enum class PieceList { kCharacters, kGeoSymbols, kObjects };

// Filter 0 accepts any piece, 1 only unmarked ones, 2 only marked ones; other values accept none.
bool MarkPasses(uint32_t mark, int32_t filter) {
    switch (filter) {
        case 0: return true;
        case 1: return mark == 0;
        case 2: return mark != 0;
        default: return false;
    }
}

// The level is read as a signed byte, so a stored 255 becomes -1. mTakeCellStack starts from a
// last level of -1 and takes only higher ones, so such a unit is never lifted.
int32_t StackLevelOf(const clsCharacter& unit) { return static_cast<int8_t>(unit.mPlacement.pileLevel); }

// Compares addresses, not character numbers: a copy of a roster record is not found and yields the
// fallback.
int32_t RosterIndexOf(const stcCharaRecord* record, int32_t fallback) {
    for (int32_t i = 0; i < kRosterCapacity; ++i) {
        if (g_GameWork.mGetCharacter(i) == record) return i;
    }
    return fallback;
}

}  // namespace

namespace {

// Borrowed pointers into the editor's own arrays, so that one set of helpers serves all three
// lists. The count is a pointer because RemovePiece writes the new length back, and marks[i]
// belongs to units[i].
struct stcPieceView {
    clsCharacter** units;
    int16_t* count;
    uint32_t* marks;
    int32_t capacity;
};

// All marks sit in one array: characters first, then geo symbols, then objects. mMarkArea walks
// them in the same order, so the two must change together.
stcPieceView ViewOf(clsMapEdit& e, PieceList list) {
    switch (list) {
        case PieceList::kCharacters: return {e.mCharacters, &e.mCharacterCount, e.mPieceMarks, kMapEditCharacters};
        case PieceList::kGeoSymbols:
            return {e.mGeoSymbols, &e.mGeoSymbolCount, e.mPieceMarks + kMapEditCharacters, kMapEditGeoSymbols};
        default:
            return {e.mObjects, &e.mObjectCount, e.mPieceMarks + kMapEditCharacters + kMapEditGeoSymbols,
                    kMapEditObjects};
    }
}

// The qualifying unit of a list: the last one for the characters, the
// lowest stack level (first among equals) for the others; -1 when none.
int32_t PickFrom(const stcPieceView& v, PieceList list, int32_t x, int32_t z, int32_t last, int32_t filter) {
    int32_t pick = -1;
    const int32_t count = std::clamp<int32_t>(*v.count, 0, v.capacity);
    for (int32_t i = 0; i < count; ++i) {
        const clsCharacter* unit = v.units[i];
        if (unit == nullptr || CellOf(unit->mPos[0]) != x || CellOf(unit->mPos[2]) != z) continue;
        // Levels up to `last` were dealt with in earlier passes, so each pass has to climb. This
        // is what makes the loop in mTakeCellStack end.
        if (StackLevelOf(*unit) <= last || !MarkPasses(v.marks[i], filter)) continue;
        if (list == PieceList::kCharacters || pick < 0 || StackLevelOf(*unit) < StackLevelOf(*v.units[pick])) pick = i;
    }
    return pick;
}

// The unit taken off the editor: the list closes up behind it (marks too)
// and the unit leaves the board.
void RemovePiece(const stcPieceView& v, int32_t index) {
    clsCharacter* unit = v.units[index];
    const int32_t count = std::clamp<int32_t>(*v.count, 0, v.capacity);
    for (int32_t i = index; i + 1 < count; ++i) {
        v.units[i] = v.units[i + 1];
        v.marks[i] = v.marks[i + 1];
    }
    if (count > 0) {
        // Clears the entry left over at the end. mMarkArea walks each list to its full capacity,
        // so a stale pointer there would still be treated as a placed unit.
        v.units[count - 1] = nullptr;
        v.marks[count - 1] = 0;
        *v.count = static_cast<int16_t>(count - 1);
    }
    // The unit is only switched off, not destroyed.
    if (unit != nullptr) unit->mActive = 0;
}

}  // namespace

// Lifts the pieces of one cell into `stack` from the bottom up and returns the stack's count. With
// a character at level 0 and objects at levels 1 and 2, `last` goes -1, 0, 1, 2 and the fourth
// pass finds nothing. Each level yields at most one piece.
int32_t clsMapEdit::mTakeCellStack(int32_t x, int32_t z, stcCellStack* stack, int32_t filter) {
    int32_t last = -1;
    for (;;) {
        const stcPieceView views[3] = {ViewOf(*this, PieceList::kCharacters), ViewOf(*this, PieceList::kGeoSymbols),
                                       ViewOf(*this, PieceList::kObjects)};
        const PieceList lists[3] = {PieceList::kCharacters, PieceList::kGeoSymbols, PieceList::kObjects};
        int32_t winner = -1, index = -1, level = 0;
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t i = PickFrom(views[k], lists[k], x, z, last, filter);
            if (i < 0) continue;
            const int32_t l = StackLevelOf(*views[k].units[i]);
            // The strict comparison settles ties by list order: a character goes before a geo
            // symbol, and that before an object.
            if (winner < 0 || l < level) winner = k, index = i, level = l;
        }
        // A full stack leaves the rest standing.
        if (winner < 0 || stack->mCount >= kCellStackCapacity) {
            // The centre of the cell, set on every return even when nothing was lifted; cell 4
            // gives 54.
            stack->mX = static_cast<float>(x * 12 + 6);
            stack->mZ = static_cast<float>(z * 12 + 6);
            return stack->mCount;
        }
        const clsCharacter& unit = *views[winner].units[index];
        const stcCharaRecord* record = unit.mRecord;
        const int32_t recordLevel = record != nullptr ? record->level : 0;
        stcCellStackEntry& e = stack->mEntries[stack->mCount];
        // The entry's first value tells its kind, and the meaning of the five that follow depends
        // on it. The entry is filled before anything is removed, because mObjectKinds[index] names
        // another object once the list closes up. Colour plus one and variant less one match the
        // form used in the stored record.
        switch (lists[winner]) {
            case PieceList::kCharacters:
                e = {0, {unit.mAiType, unit.mFacing, RosterIndexOf(record, e.mValues[2]), 0, 0}};
                break;
            case PieceList::kObjects: e = {1, {unit.mFacing, mObjectKinds[index], recordLevel, 0, 0}}; break;
            case PieceList::kGeoSymbols:
                e = {2,
                     {record != nullptr ? record->classId : 0, unit.mGeoColour + 1, unit.mObjectVariant - 1,
                      recordLevel, unit.mStateParam}};
                break;
        }
        if (lists[winner] == PieceList::kObjects) {
            // A lifted object goes back to its stock, as a removed one does:
            // putting it down again takes it out once more.
            const int32_t kind = mObjectKinds[index];
            // Stock stops at 99, and a kind outside the stock table is not counted.
            if (kind >= 0 && kind < kMapEditStockSlots && mStock[kind] < 99) ++mStock[kind];
            // RemovePiece closes up units and marks but knows nothing of the kinds, so they are
            // shifted here by the same index to stay matched.
            for (int32_t i = index; i + 1 < kMapEditObjects; ++i) mObjectKinds[i] = mObjectKinds[i + 1];
            mObjectKinds[kMapEditObjects - 1] = 0;
        }
        RemovePiece(views[winner], index);
        ++stack->mCount;
        last = level;
    }
}

void clsMapEdit::mTakeAreaStacks(int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t filter) {
    gTakeAreaStacksOf(*this, x0, z0, x1, z1, filter);
}

// Drops the stacks held so far and lifts the area again, with x1 and z1 exclusive. Pieces still
// waiting in the old stacks are not put back first, and cells where nothing was lifted get no
// stack.
void clsMapEdit::mRetakeAreaStacks(int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t filter) {
    mCellStacks.clear();
    mCellStacks.shrink_to_fit();
    for (int32_t x = x0; x < x1; ++x) {
        for (int32_t z = z0; z < z1; ++z) {
            // A cell whose height reads below zero is passed over, and its pieces stay where they
            // are.
            if (g_HexMap.mGetHeightAt(static_cast<float>(x * 12), static_cast<float>(z * 12)) < 0.0f) continue;
            stcCellStack stack;
            if (mTakeCellStack(x, z, &stack, filter) > 0) mCellStacks.push_back(stack);
        }
    }
}

// Writes `value` to the mark of each piece and marker inside the area, far edges excluded; marks
// outside it keep their old value. mTakeCellStack's filter reads the piece marks.
void clsMapEdit::mMarkArea(int32_t x0, int32_t z0, int32_t x1, int32_t z1, uint32_t value) {
    auto inside = [&](int32_t x, int32_t z) { return x0 <= x && x < x1 && z0 <= z && z < z1; };
    clsCharacter* const* lists[3] = {mCharacters, mGeoSymbols, mObjects};
    const int32_t sizes[3] = {kMapEditCharacters, kMapEditGeoSymbols, kMapEditObjects};
    uint32_t* mark = mPieceMarks;
    for (int32_t k = 0; k < 3; ++k) {
        // The mark pointer advances for null entries too, which keeps it in line with the offsets
        // used by ViewOf.
        for (int32_t i = 0; i < sizes[k]; ++i, ++mark) {
            const clsCharacter* unit = lists[k][i];
            if (unit != nullptr && inside(CellOf(unit->mPos[0]), CellOf(unit->mPos[2]))) *mark = value;
        }
    }
    // The markers, each on the cells it stands on while it is placed.
    const clsMapGimmickSet& gimmicks = g_MapGimmicks;
    // Cells are tested one by one, so a marker that covers several is marked as soon as one of
    // them lies in the area.
    for (int32_t x = std::max(x0, 0); x < std::min(x1, kHexMapMaxCells); ++x) {
        for (int32_t z = std::max(z0, 0); z < std::min(z1, kHexMapMaxCells); ++z) {
            if (mRecord.markers[0][2] != 0 && gimmicks.mIsStartMarkerOnCell(x, z)) mMarkerMarks[0] = value;
            if (mRecord.markers[1][2] != 0 && gimmicks.mIsSubNOnCell(x, z, 0)) mMarkerMarks[1] = value;
            if (mRecord.markers[2][2] != 0 && gimmicks.mIsKind11OnCell(x, z)) mMarkerMarks[2] = value;
        }
    }
}

// Records a rectangle as four byte-sized coordinates and a flag that starts at 1. When the table
// is full the call does nothing.
void clsMapEdit::mAddPartRect(int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
    if (mPartRectCount >= kMapEditPartRects) return;
    const int32_t n = mPartRectCount++;
    mPartRects[0][n] = static_cast<uint8_t>(x0);
    mPartRects[1][n] = static_cast<uint8_t>(z0);
    mPartRects[2][n] = static_cast<uint8_t>(x1);
    mPartRects[3][n] = static_cast<uint8_t>(z1);
    mPartRects[4][n] = 1;
}

// Changes only the first rectangle that contains the cell, so with overlapping ones the earlier
// entry wins. Far edges are exclusive: x from 2 to 5 covers cells 2, 3 and 4.
void clsMapEdit::mSetPartRectFlag(int32_t x, int32_t z, uint8_t value) {
    const auto bx = static_cast<uint8_t>(x), bz = static_cast<uint8_t>(z);
    for (int32_t n = 0; n < std::min<int32_t>(mPartRectCount, kMapEditPartRects); ++n) {
        if (mPartRects[0][n] <= bx && bx < mPartRects[2][n] && mPartRects[1][n] <= bz && bz < mPartRects[3][n]) {
            mPartRects[4][n] = value;
            return;
        }
    }
}

// ---- loading a game map

namespace {

constexpr int32_t kFlagPartsTerrainLate = 3797;

}  // namespace

// Loads map area-sub as the editor's terrain and answers 1, or 0 when the pack or one of its two
// required entries cannot be read. The old terrain is cleared before the entries are looked up, so
// a failure leaves an empty map, not the previous one.
int32_t gMapEditLoadMap(clsMapEdit*, int32_t area, int32_t sub, int32_t hexFlag) {
    clsHexMap& map = g_HexMap;
    // 1-3.
    gResetCellMarkers();
    const bool unread = g_MapPack.mLoad(area, sub);
    map.mReset();
    map.mResetPartSlots();
    map.m_partMeshCount = 0;
    g_PirateShip.mReleaseParts(0);
    // 4.
    uint32_t hexSize = 0, obfSize = 0;
    // mLoad answers true when it failed, and then the pack is not searched at all.
    const uint8_t* hex = unread ? nullptr : g_MapPack.mFindEntry("hex", &hexSize);
    const uint8_t* obf = unread ? nullptr : g_MapPack.mFindEntry("obf", &obfSize);
    if (hex == nullptr || obf == nullptr) {
        g_MapPack.mFree();
        return 0;
    }
    // 5.
    map.mReadObf(obf, obfSize, 0);
    if (!map.mReadHex(hex, hexSize, 0, hexFlag)) {
        std::fprintf(stderr, "map editor: map %d-%d has a damaged \"hex\" entry; the map stays empty\n", area, sub);
        // Reading may have filled part of the map before it hit the damage, so the map is emptied
        // a second time.
        map.mReset();
        g_MapPack.mFree();
        return 0;
    }
    // 6.
    if (area == 500 && sub == 1) {
        C_TovModel* models[5] = {&map.m_groundModel, &map.m_sideModels[0], &map.m_sideModels[1], &map.m_sideModels[2],
                                 &map.m_sideModels[3]};
        for (C_TovModel* model : models) {
            model->mPosition[0] = 0.0f;
            model->mPosition[1] = -35.94f;
            model->mPosition[2] = -240.0f;
        }
    }
    // 7.
    uint32_t obf2Size = 0;
    // This entry is optional. Without it model row 3 keeps what it holds; with it the row is
    // unloaded first, then loaded and built.
    if (const uint8_t* obf2 = g_MapPack.mFindEntry("obf2", &obf2Size)) {
        gUnloadModelRow(3, 1);
        gLoad3DObjectFile(obf2, obf2Size, 3);
        gBuildModelRow(3);
    }
    // 8.
    gResetCellMarkers();
    // The rebuilds come last because they have to work from the terrain just read, not from the
    // emptied map.
    gRebuildCellMarkers();
    gRebuildCellOccupancy();
    gBuildCellHeightGrid(false);
    return 1;
}

// Splits a stored map id into area and sub: 1203 gives 12 and 3. The id shared by maps built from
// parts leads to 500-3 once flag 3797 is set, and to 500-2 before that.
void gMapEditStoredTerrainMap(uint32_t mapId, int32_t* area, int32_t* sub) {
    if (mapId == kEditedMapPartsMapId) {
        *area = 500;
        *sub = gCheckGameFlag(kFlagPartsTerrainLate) != 0 ? 3 : 2;
        return;
    }
    *area = static_cast<int32_t>(mapId / 100);
    *sub = static_cast<int32_t>(mapId % 100);
}

// ---- info boxes and the character row

namespace {

constexpr int32_t kInfoWhite[4] = {128, 128, 128, 128};
constexpr int32_t kInfoRed[4] = {128, 32, 32, 128};
constexpr int32_t kRowBacking[4] = {0, 0, 0, 128};
constexpr int32_t kRowBackingHalf[4] = {0, 0, 0, 64};

bool WideText() {
    const int32_t language = gGetOption(0);
    return language == 0 || language == 2;
}

void DrawCentred(int32_t x, int32_t width, int32_t y, const int32_t colour[4], const char* text) {
    // Half of the spare width goes on each side: a text 100 wide in a box of 332 starts at x +
    // 116. A wider text makes the offset negative and sticks out on both sides.
    gDrawText(x + (width - gGetTextWidth(text, 1.0f)) / 2, y, 35, colour, text, 0, 0);
}

// A count box: frame and panel in skin 3, the caption, the count of the
// limit (in red at the limit) from text `format`.
void DrawCountBox(int32_t x, int32_t width, uint32_t caption, int32_t count, int32_t limit, uint32_t format) {
    gDrawWindowFrameSkin3(x, 27, 35, width, 76, 6);
    gDrawWindowPanelSkin3(x, 61, 35, width);
    DrawCentred(x, width, 33, kInfoWhite, gGetTextOrEmpty(caption));
    char text[128];
    // The format text gets the count first and the limit second, so its placeholders must be
    // integers in that order.
    gFormatMessageV(text, sizeof text, gGetTextOrEmpty(format), count, limit);
    DrawCentred(x, width, 69, count == limit ? kInfoRed : kInfoWhite, text);
}

}  // namespace

void gMapEditDrawCharaCountBox(const clsMapEdit* e) {
    const int32_t w = WideText() ? 332 : 236;
    // The left edge is worked out from a right edge fixed at 912, giving 580 or 676. Guests count
    // toward the characters' limit.
    DrawCountBox(912 - w, w, 10651, e->mGuestCount + e->mCharacterCount, kMapEditCharacters, 60027);
}

void gMapEditDrawGeoSymbolCountBox(const clsMapEdit* e) {
    const int32_t w = WideText() ? 332 : 236;
    DrawCountBox(912 - w, w, 10657, e->mGeoSymbolCount, kMapEditGeoSymbols, 60027);
}

void gMapEditDrawPanelCountBox(const clsMapEdit* e) {
    DrawCountBox(628, 284, 10657, e->mGeoPanelCount, kEditedMapGeoPanels, 60029);
}

void gMapEditDrawObjectCountBox(const clsMapEdit* e) {
    const bool english = gGetOption(0) == 0;
    // Only language 0 gets the wide box here, while WideText would include language 2. Both
    // choices still end at 912: 580 + 332 and 676 + 236.
    DrawCountBox(english ? 580 : 676, english ? 332 : 236, 10657, e->mObjectCount, kMapEditObjects, 60027);
}

void gMapEditDrawPartCountBox(const clsMapEdit* e) {
    const bool english = gGetOption(0) == 0;
    DrawCountBox(english ? 580 : 676, english ? 332 : 236, 10715, e->mRecord.partCount, kEditedMapParts, 60027);
}

void gMapEditDrawCursorInfo(const clsMapEdit*) {
    gDrawWindowFrameSkin3(676, 27, 35, 236, 76, 6);
    gDrawWindowPanelSkin3(676, 61, 35, 236);
    // The text area is inset by 10 on each side of the box, from 686 to 902.
    DrawCentred(686, 216, 33, kInfoWhite, gGetTextOrEmpty(10635));
    char text[128];
    gFormatMessageV(text, sizeof text, gGetTextOrEmpty(60124), CellOf(g_Cursor.mPos[0]), CellOf(g_Cursor.mPos[2]));
    DrawCentred(686, 216, 69, kInfoWhite, text);
}

// Draws one character row: portrait on a dark backing, name or title, and the level on request.
// Both portrait sizes share the centre (x + 23, y + 13), so selecting a row enlarges the picture
// in place. A null character draws nothing.
void gDrawEditCharaRow(clsMapEdit*, int32_t x, int32_t y, int32_t depth, const int32_t colour[4],
                       const stcCharaRecord* character, int32_t index, int32_t selected, int32_t showLevel) {
    if (character == nullptr) return;
    const stcEditScreenHooks& widgets = gEditScreenHooks();
    if (selected != 0) {
        // The enlarged portrait is drawn one depth step nearer than the row. A selected row needs
        // a depth of at least 1, since 0 - 1 would wrap to a huge unsigned value.
        const auto nearer = static_cast<uint32_t>(depth - 1);
        gDrawRect(x - 1, y - 11, nearer, 48, 48, kRowBacking, 0);
        widgets.mDrawCharaPortrait(x, y - 10, nearer, 46, 46, character);
    } else {
        gDrawRect(x + 9, y - 1, static_cast<uint32_t>(depth), 28, 28, kRowBackingHalf, 0);
        widgets.mDrawCharaPortrait(x + 10, y, static_cast<uint32_t>(depth), 26, 26, character);
    }
    // An index below 100 shows the character's name, a higher one the title.
    gDrawText(x + 42, y + 1, static_cast<uint32_t>(depth), colour, index < 100 ? character->name : character->title, 0,
              0);
    // The number font ends 10 pixels past its x.
    if (showLevel != 0) gDrawNumber(x + 292 - 10, y + 10, 20, kInfoWhite, character->level, 0);
}
