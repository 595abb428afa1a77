// Map parts in the map editor: the part category list (state 46), the part
// placement screen (state 47) with its preview under the cursor, adding and
// removing a placed part with what stands on it, the area tests, and the
// move of a placed part (state 48) with the shift of its load.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "anm/anm_play.h"
#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/gimmick_actors.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_input.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/character/unit/unit_markers.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/icons.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/mapedit/map_clear.h"
#include "game/rt560e/task/mapedit/map_edit.h"

namespace {

// Byte offsets into a category row: a 16-bit key at 2, a 16-bit kind at 4, 64 bytes of name from 6
// up to 70, the 16-bit unlock flag at 70 and the listed byte at 72.
constexpr size_t kCatPartKey = 2, kCatKind = 4, kCatName = 6, kCatUnlockFlag = 70, kCatListed = 72;
constexpr int32_t kPlacedPartLimit = 64;
constexpr int32_t kCatListRows = 9;
// Row 15 receives the models of the placed parts, loaded from source row 10. Row 16 is the one
// released when the cursor part is given up.
constexpr int32_t kPartModelRow = 15, kPartSourceModelRow = 10, kCursorModelRow = 16;
// Steps of 6 and of 12 both stop at 84 when they start from 0, since the next value, 90 or 96, is
// over the limit and is taken back.
constexpr int32_t kRaiseLimit = 86;
constexpr uint32_t kPlaceMouseLeftDown = 0x1;
constexpr int32_t kTitleColour[4] = {64, 16, 16, 128};

// Cells are 12 units wide. The cast cuts towards zero, so 35.9 gives cell 2, and values between
// -12 and 0 give cell 0 as well.
int32_t PlaceCell(float p) { return static_cast<int32_t>(p / 12.0f); }
bool PlaceNewly(int32_t button) { return gIsButtonPressed(button, 0) == 2; }
// True for a held button as well as a new press, unlike PlaceNewly. The raise and lower steps use
// it, while turning needs a new press.
bool PlaceDown(int32_t button) { return gIsButtonPressed(button, 0) != 0 || gIsButtonHeldRaw(button, 0); }
bool EnglishText() { return gGetLanguageInfo()->mTextLanguage == 0; }
bool EnglishOrFrench() {
    const uint32_t t = gGetLanguageInfo()->mTextLanguage;
    return t == 0 || t == 2;
}

// Null when the table is not loaded or the row is out of range. The readers below turn that into
// key -1, an empty name and kind 0, so they accept any row number.
const uint8_t* CategoryRow(int32_t row) {
    if (g_MapEditCategoryData.mRows == nullptr || row < 0 || row >= g_MapEditCategoryData.mCount) return nullptr;
    return g_MapEditCategoryData.mRows[row].mBytes;
}
int32_t CategoryKey(int32_t row) {
    const uint8_t* r = CategoryRow(row);
    return r != nullptr ? Zant::Core::ReadU16(r + kCatPartKey) : -1;
}
// The row's name, at most 64 bytes, terminated.
void CategoryName(int32_t row, char out[65]) {
    const uint8_t* r = CategoryRow(row);
    for (int32_t i = 0; i < 64; ++i) out[i] = r != nullptr ? static_cast<char>(r[kCatName + i]) : '\0';
    out[64] = '\0';
}
int32_t CategoryKind(int32_t row) {
    const uint8_t* r = CategoryRow(row);
    return r != nullptr ? static_cast<int16_t>(Zant::Core::ReadU16(r + kCatKind)) : 0;
}

// Used slots lie packed from 0: mAddPart fills the slot at the count and mRemovePart closes the
// gap. The mesh count therefore serves as the slot count, clamped so that it can bound a loop over
// the slots.
int32_t UsedSlots() { return std::clamp<int32_t>(g_HexMap.m_partMeshCount, 0, kMapPartSlotCount); }

// Whether the rectangle overlaps a used slot other than `own`.
bool OverlapsPart(int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t own) {
    // All slots are scanned and those with record -1 skipped. Ends are exclusive, so parts may
    // touch: a part over 4 to 8 and a rectangle from 8 to 10 do not overlap, as 8 < 8 fails. An
    // `own` of -1 leaves no slot out.
    for (int32_t i = 0; i < kMapPartSlotCount; ++i) {
        const stcMapPartSlot& s = g_HexMap.m_partSlots[i];
        if (i == own || s.record == -1) continue;
        if (s.firstX < x1 && x0 < s.endX && s.firstZ < z1 && z0 < s.endZ) return true;
    }
    return false;
}
// The ends are exclusive, so x1 may equal the map's width and z1 its height.
bool LeavesMap(int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
    return x0 < 0 || z0 < 0 || x1 > g_HexMap.m_width || z1 > g_HexMap.m_height;
}

void SetMeshColour(C_Tov3DObject& mesh, float r, float g, float b, float a) {
    mesh.mColour[0] = r;
    mesh.mColour[1] = g;
    mesh.mColour[2] = b;
    mesh.mColour[3] = a;
}
void WhitenParts() {
    for (C_TovMesh& mesh : g_HexMap.m_partMeshes) SetMeshColour(mesh, 1.0f, 1.0f, 1.0f, 1.0f);
}
// Callers pass slots that may lie past the mesh array, and -1 for no part; both are ignored.
void WhitenPart(int32_t slot) {
    if (slot >= 0 && slot < kPartMeshCapacity) SetMeshColour(g_HexMap.m_partMeshes[slot], 1.0f, 1.0f, 1.0f, 1.0f);
}

// The pulse of the play-time clock: 0.5 to 1.0 over a second.
float Blink() { return static_cast<float>(std::abs(g_PlayTime.mFrameInSecond - 30)) / 60.0f + 0.5f; }

// Clears the speed and a running drag, so the cursor doesn't drift on once the input goes to
// something else.
void StopPlaceCursor() {
    g_Cursor.mVel[0] = 0.0f;
    g_Cursor.mVel[2] = 0.0f;
    g_Cursor.mDragging = 0;
}

// Either stick counts, once one of its axes is 30 or more away from the centre.
bool PlaceStickPushed() {
    for (int32_t stick = 0; stick < 2; ++stick) {
        if (std::abs(gGetStickX(stick, 0)) >= 30 || std::abs(gGetStickY(stick, 0)) >= 30) return true;
    }
    return false;
}

// Row 15 reloaded with one model per placed part (the definition index of
// each slot in slot order); with `meshes` the part meshes rebuilt and given
// the texture entry of the map texture.
void ReloadPartModels(clsMapEdit* e, bool meshes) {
    uint16_t ids[kMapPartSlotCount] = {};
    const int32_t count = UsedSlots();
    // A record of -1 would turn into 65535 as an unsigned id, so it is raised to 0 first.
    for (int32_t i = 0; i < count; ++i) ids[i] = static_cast<uint16_t>(std::max(g_HexMap.m_partSlots[i].record, 0));
    gLoad3DFileRows(kPartSourceModelRow, kPartModelRow, count, ids, count);
    gBuildModelRow(kPartModelRow);
    if (!meshes) return;
    gMapEditPlaceObjects(e);
    const int32_t id = e->mRecord.textureId;
    const int32_t set = gMapEditTextureSet(e, id), entry = gMapEditTextureVariant(e, id);
    // The texture table is indexed only for texture ids from 300 up whose set and entry pass the
    // bounds test. In the other cases the parts get a null texture entry. The assignment comes
    // after gMapEditPlaceObjects so that it applies to the rebuilt meshes.
    const bool known = id >= 300 && set < kPartTextureRows && entry >= 0 && entry < kPartTextureColumns;
    for (int32_t i = 0; i < std::min(count, kPartMeshCapacity); ++i)
        g_HexMap.m_partMeshes[i].mTextures = known ? &g_HexMap.m_partTextures[set][entry] : nullptr;
}

void UpdateStandHeights(int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
    // The start is raised to 0 and the exclusive end cut at the grid size, so callers may pass a
    // rectangle that reaches past the edge.
    for (int32_t x = std::max(x0, 0); x < std::min(x1, kHexMapMaxCells); ++x)
        for (int32_t z = std::max(z0, 0); z < std::min(z1, kHexMapMaxCells); ++z) gUpdateCellStandHeight(x, z);
}

// The cursor part's extents at an angle: (size x, size z) at 0 and 180,
// swapped otherwise; false when its key has no definition.
bool CursorPartSize(const clsMapEdit& e, int32_t* sx, int32_t* sz) {
    // Both sizes come back for the unturned part, whatever mCursorPartAngle holds. Callers swap
    // them themselves at 90 and 270 degrees.
    const int32_t key = CategoryKey(e.mCursorPartRow);
    *sx = gMapEditPartSizeX(nullptr, key);
    *sz = gMapEditPartSizeZ(nullptr, key);
    return *sx > 0 && *sz > 0;
}

// The first cell of an extent centred on the cursor cell: an even extent
// reaches one cell further to the high side.
int32_t CentredStart(int32_t cell, int32_t extent) { return cell - (extent - 1) / 2; }

// The footprint vertex: position, normal, a zero, colour bytes, texture
// coordinates.
struct stcFootprintVertex {
    // The fields fill the vertex buffer directly through a cast, so their order and sizes are the
    // buffer's format. They add up to 40 bytes, and the assertion below ties the size to the
    // vertex array's own.
    float x, y, z;
    float normal[3];
    float zero;
    uint8_t colour[4];
    float u, v;
};
static_assert(sizeof(stcFootprintVertex) == stcVertexArray::kVertexSize);

void WriteQuad(stcFootprintVertex* out, float x0, float z0, float x1, float z1, float y, const uint8_t colour[4]) {
    // Two triangles that share the diagonal from (x1, z0) to (x0, z1), six vertices in all.
    // Callers need room for six from `out` on.
    const float corners[6][2] = {{x0, z0}, {x1, z0}, {x0, z1}, {x1, z0}, {x0, z1}, {x1, z1}};
    for (int32_t i = 0; i < 6; ++i) {
        stcFootprintVertex& v = out[i];
        v = {corners[i][0], y, corners[i][1], {0.0f, -1.0f, 0.0f}, 0.0f, {}, 0.5f, 0.5f};
        std::memcpy(v.colour, colour, 4);
    }
}

// Storage for n vertices kept; false when none could be had.
bool EnsureVertices(stcVertexArray& array, int32_t n) {
    // The buffer is made on first use and only ever grows here. Both conditions are tested again
    // after the resize, because the buffer may still be too small or have no data.
    if (array.mVertexBuffer == nullptr) {
        array.mInit();
        // The vertices' own colours, unscaled.
        array.mSetColor(255, 255, 255, 255);
    }
    if (array.mCapacity < n) array.mResize(n);
    return array.mCapacity >= n && array.mGetVertexData() != nullptr;
}

}  // namespace

// ---- footprints, rectangles and area tests

void clsMapEdit::mRebuildPartFootprints() {
    // Rebuilds the whole vertex list from mPartRects, where rows 0 to 3 hold first x, first z, end
    // x and end z in cells, and row 4 tells whether the rectangle is drawn.
    constexpr uint8_t kColour[4] = {128, 128, 128, 64};
    const int32_t count = std::min<int32_t>(mPartRectCount, kMapEditPartRects);
    int32_t wanted = 0;
    for (int32_t n = 0; n < count; ++n) wanted += mPartRects[4][n] != 0 ? 1 : 0;
    // With nothing to draw, or no storage, the count is set to 0 so that footprints from an
    // earlier call don't stay visible. Room is asked for all rectangles at once, which spares
    // later calls a resize.
    if (wanted == 0 || !EnsureVertices(mPartAreaVerts, 6 * kMapEditPartRects)) {
        mPartAreaVerts.mSetCount(0);
        return;
    }
    auto* v = static_cast<stcFootprintVertex*>(mPartAreaVerts.mGetVertexData());
    int32_t active = 0;
    for (int32_t n = 0; n < count; ++n) {
        if (mPartRects[4][n] == 0) continue;
        // Quads are packed by `active`, not by n, so skipped rectangles leave no gap in the
        // buffer. Cells become units by 12, and the height of -0.25 lifts the quad slightly, since
        // smaller y is higher here.
        WriteQuad(v + 6 * active, static_cast<float>(mPartRects[0][n] * 12), static_cast<float>(mPartRects[1][n] * 12),
                  static_cast<float>(mPartRects[2][n] * 12), static_cast<float>(mPartRects[3][n] * 12), -0.25f, kColour);
        ++active;
    }
    mPartAreaVerts.mCheck();
    mPartAreaVerts.mSetCount(6 * active);
}

// Closes the gap in all five rows and zeroes the last column: with three rectangles and index 0,
// columns 1 and 2 move to 0 and 1, and column 2 is cleared. An index out of range changes nothing.
void clsMapEdit::mRemovePartRect(int32_t index) {
    const int32_t count = std::min<int32_t>(mPartRectCount, kMapEditPartRects);
    if (index < 0 || index >= count) return;
    for (int32_t r = 0; r < 5; ++r) {
        for (int32_t m = index; m + 1 < count; ++m) mPartRects[r][m] = mPartRects[r][m + 1];
        mPartRects[r][count - 1] = 0;
    }
    if (mPartRectCount > 0) --mPartRectCount;
}

// Removes the first rectangle that contains the cell, with exclusive ends. Only the table changes;
// the vertices stay as they were until mRebuildPartFootprints runs.
void clsMapEdit::mRemovePartRectAt(int32_t x, int32_t z) {
    const auto bx = static_cast<uint8_t>(x), bz = static_cast<uint8_t>(z);
    const int32_t count = std::min<int32_t>(mPartRectCount, kMapEditPartRects);
    for (int32_t n = 0; n < count; ++n) {
        if (mPartRects[0][n] <= bx && bx < mPartRects[2][n] && mPartRects[1][n] <= bz && bz < mPartRects[3][n]) {
            mRemovePartRect(n);
            return;
        }
    }
}

// 1 only when every corner height of the cell is below 0. One corner at 0 is enough for a 0, and
// so is a cell off the grid.
int32_t gMapEditCellHasGround(clsMapEdit*, int32_t x, int32_t z) {
    if (x < 0 || z < 0 || x >= kHexMapMaxCells || z >= kHexMapMaxCells) return 0;
    const stcHexVertex& v = g_HexMap.m_cornerHeights[clsHexMap::mCellIndex(x, z)];
    for (float h : v.h) {
        if (!(h < 0.0f)) return 0;
    }
    return 1;
}

// 0 means that the part fits, 1 that all 64 places are taken, and 2 that a part is under the
// cursor, in the way or past the edge. mCanMovePart works the other way round: there 0 is the
// refusal.
int32_t clsMapEdit::mCanAddPart(int32_t x0, int32_t z0, int32_t width, int32_t depth) {
    if (g_HexMap.m_partMeshCount >= kPlacedPartLimit) return 1;
    if (mSelPart != -1) return 2;
    if (OverlapsPart(x0, z0, x0 + width, z0 + depth, -1) || LeavesMap(x0, z0, x0 + width, z0 + depth)) return 2;
    return 0;
}

// x and z are the cell at the part's centre, not its first cell. The slot itself is left out of
// the overlap test, so a part may move onto cells it already covers. The last word is left to
// mCheckStacks, after bounds, overlap and mCheckArea.
int32_t clsMapEdit::mCanMovePart(int32_t x, int32_t z, int32_t slot) {
    if (slot < 0 || slot >= kMapPartSlotCount) return 0;
    const stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
    const int32_t w = s.endX - s.firstX, d = s.endZ - s.firstZ;
    const int32_t p = ((s.firstX ^ s.endX) & 1) != 0 ? 1 : 0;
    // Gives the same start as CentredStart, in units instead of cells. For x = 10, a width of 3
    // gives (120 - 18 - 6 + 12) / 12 = 9, and a width of 4 gives (120 - 24 + 12) / 12 = 9 as well.
    const int32_t nx = (12 * x + 6 * (s.firstX - s.endX) - 6 * p + 12) / 12;
    const int32_t nz = (12 * z - 6 * d + (d % 2 != 0 ? 6 : 12)) / 12;
    if (LeavesMap(nx, nz, nx + w, nz + d) || OverlapsPart(nx, nz, nx + w, nz + d, slot)) return 0;
    if (mCheckArea(nx, nz, nx + w, nz + d) != 1) return 0;
    return mCheckStacks(nx, nz, nx + w, nz + d);
}

bool gMapEditCanTurnPart(clsMapEdit*, int32_t step, int32_t slot) {
    if (slot < 0 || slot >= kMapPartSlotCount) return false;
    const stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
    // The double remainder keeps the angle within 0 to 359 for negative steps: from 0, a step of
    // -90 gives 270.
    const int32_t angle = ((s.rotation + step) % 360 + 360) % 360;
    // The size of the category row whose index is the slot's definition
    // index.
    const int32_t key = CategoryKey(s.record);
    const int32_t sx = gMapEditPartSizeX(nullptr, key), sz = gMapEditPartSizeZ(nullptr, key);
    if (sx <= 0 || sz <= 0) return false;
    const bool straight = angle == 0 || angle == 180;
    const int32_t ex = straight ? sx : sz, ez = straight ? sz : sx;
    auto start = [](int32_t a0, int32_t a1, int32_t extent) {
        const int32_t p = ((a0 ^ a1) & 1) != 0 ? 1 : 0;
        // Keeps the centre while the extent changes. A part over 4 to 7 has p = 1; turned to an
        // extent of 5 it starts at (72 - 12 + 6 - 30) / 12 = 3, turned to 2 at (72 - 12 + 12 - 12)
        // / 12 = 5.
        return ((a0 + a1 + p) * 6 - 12 + (extent % 2 != 0 ? 6 : 12) - 6 * extent) / 12;
    };
    const int32_t nx = start(s.firstX, s.endX, ex), nz = start(s.firstZ, s.endZ, ez);
    // Tests the turned rectangle against other parts and the map's edge only, not against the
    // pieces standing on it.
    return !OverlapsPart(nx, nz, nx + ex, nz + ez, slot) && !LeavesMap(nx, nz, nx + ex, nz + ez);
}

// ---- the cursor part

int32_t clsMapEdit::mPickPartFromSlot(int32_t slot) {
    // Makes the cursor part a copy of a placed one. The result is 1 only when the category row
    // changed; a new angle or raise alone still gives 0.
    if (slot < 0 || slot >= kMapPartSlotCount) return 0;
    const stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
    int32_t changed = 0;
    if (const uint8_t* definition = g_HexMap.mPartRecord(s.record)) {
        // The slot's definition holds the key as 32 bits at offset 16, and the first category row
        // with that key is taken. When none matches, the row stays, but angle and raise are still
        // copied.
        const int32_t key = static_cast<int32_t>(Zant::Core::ReadU32(definition + 16));
        const int32_t rows = g_MapEditCategoryData.mRows != nullptr ? g_MapEditCategoryData.mCount : 0;
        for (int32_t row = 0; row < rows; ++row) {
            if (CategoryKey(row) != key) continue;
            if (row != mCursorPartRow) {
                mCursorPartRow = row;
                changed = 1;
            }
            break;
        }
    }
    mCursorPartAngle = s.rotation;
    // Heights grow towards negative y, so the sign turns: a base of -12 becomes a raise of 12.
    mCursorPartRaise = -s.base;
    mSetupCursorPart(mCursorPartAngle);
    return changed;
}

// Puts the preview where mAddPart would place the part, so both have to centre in the same way.
// Without a known size the mesh keeps its position and colour.
void clsMapEdit::mPositionCursorPart(int32_t angle) {
    int32_t sx = 0, sz = 0;
    if (!CursorPartSize(*this, &sx, &sz)) return;
    const int32_t cx = PlaceCell(g_Cursor.mPos[0]), cz = PlaceCell(g_Cursor.mPos[2]);
    // 6 for an odd size and 12 for an even one, which moves the centre to the middle of the cursor
    // cell or to its high edge.
    const int32_t m = sx % 2 != 0 ? 6 : 12, n = sz % 2 != 0 ? 6 : 12;
    // 1.
    SetMeshColour(mCursorPartMesh, 0.75f, 0.75f, 0.75f, 0.67f);
    // 2. The model's origin on the corner the angle selects.
    const int32_t half = angle / 180;
    // `half` is 1 at 180 and 270, `far` at 90 and 180. They move the origin to the high x and high
    // z edge, because the model turns about its corner while the covered cells have to stay put.
    const int32_t far = angle % 270 != 0 ? 1 : 0;
    int32_t x = 0, z = 0;
    if (angle == 0 || angle == 180) {
        // A size of 3 at cell 10 gives 6 + 120 - 18 = 108 at angle 0, the low edge of cell 9. At
        // 180 the size is added, 108 + 36 = 144, the far edge of the same three cells.
        x = m + 12 * cx - 6 * sx + 12 * sx * half;
        z = n + 12 * cz - 6 * sz + 12 * sz * far;
    } else {
        x = n + 12 * cx - 6 * sz + 12 * sz * half;
        z = m + 12 * cz - 6 * sx + 12 * sx * far;
    }
    mCursorPartMesh.mPosition[0] = static_cast<float>(x);
    // Subtracting the raise lifts the model, as smaller y is higher.
    mCursorPartMesh.mPosition[1] = -12.5f - static_cast<float>(mCursorPartRaise);
    mCursorPartMesh.mPosition[2] = static_cast<float>(z);
    // 3. The footprint while the category list is open.
    if (mCategoryListOpen == 0) return;
    const bool straight = angle == 0 || angle == 180;
    // A quarter turn swaps the extents, so the rectangle drawn covers the turned part.
    const int32_t ex = straight ? sx : sz, ez = straight ? sz : sx;
    const int32_t x0 = CentredStart(cx, ex), z0 = CentredStart(cz, ez);
    if (!EnsureVertices(mSpareRectVerts, 6)) return;
    constexpr uint8_t kColour[4] = {0x40, 0x80, 0xFF, 0xFF};
    WriteQuad(static_cast<stcFootprintVertex*>(mSpareRectVerts.mGetVertexData()), static_cast<float>(x0 * 12),
              static_cast<float>(z0 * 12), static_cast<float>((x0 + ex) * 12), static_cast<float>((z0 + ez) * 12),
              -0.5f, kColour);
    mSpareRectVerts.mCheck();
    mSpareRectVerts.mSetCount(6);
}

// ---- adding, removing and putting back

int32_t clsMapEdit::mAddPart(int32_t x, int32_t z, int32_t deferred) {
    // 1.
    if (x < 0 || z < 0) return 0;
    // The record's part list and the rectangles have room for 64.
    if (mRecord.partCount >= kEditedMapParts || g_HexMap.m_partMeshCount >= kPlacedPartLimit) return 0;
    // 2.
    const int32_t key = CategoryKey(mCursorPartRow);
    if (key < 0) return 0;
    // The ground is sampled at the corner of the first cell, and the raise is subtracted because
    // smaller y is higher.
    const float ground = g_HexMap.mGetHeightAt(static_cast<float>(x * 12), static_cast<float>(z * 12));
    const auto height = static_cast<int32_t>(ground - static_cast<float>(mCursorPartRaise));
    // 3.
    const int32_t slot = std::max(g_HexMap.m_partMeshCount, 0);
    if (gMapEditPlacePart(this, slot, key, x, height, z, mCursorPartAngle) == 0) return 0;
    stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
    // 4.
    stcEditedMapPart& entry = mRecord.parts[mRecord.partCount];
    // The record keeps the category row, not the key, and the slot's own base as height. It is
    // appended in the same order as the slot, which mRemovePart relies on when it drops both by
    // one index.
    entry = {static_cast<int16_t>(x), static_cast<int16_t>(s.base), static_cast<int16_t>(z),
             static_cast<uint16_t>(mCursorPartRow), static_cast<int16_t>(mCursorPartAngle)};
    ++mRecord.partCount;
    s.step = height + 12;
    s.rotation = mCursorPartAngle;
    // 5.
    mCellStacks.clear();
    // Pieces in the area are lifted into mCellStacks and come back at the end on the new height.
    // The list is emptied first, since mRestoreCellStacks spawns everything in it.
    mTakeAreaStacks(s.firstX, s.firstZ, s.endX, s.endZ, 0);
    // 6.
    mAddPartRect(s.firstX, s.firstZ, s.endX, s.endZ);
    // The count has to include the new slot before ReloadPartModels, which loads as many models as
    // UsedSlots reports.
    g_HexMap.m_partMeshCount = slot + 1;
    mRebuildPartFootprints();
    // 7, 8.
    ReloadPartModels(this, deferred == 0);
    // 9.
    UpdateStandHeights(s.firstX, s.firstZ, s.endX, s.endZ);
    mRestoreCellStacks();
    // 10.
    if (deferred == 0) gMapEditReseatPieces(this);
    return 1;
}

// The rectangle is found by the cell, but the part itself by mSelPart. Callers therefore have to
// pass a cell of the selected part, or the two lists stop matching.
void clsMapEdit::mRemovePart(int32_t x, int32_t z) {
    // 1.
    mRemovePartRectAt(x, z);
    mRebuildPartFootprints();
    // 2.
    const int32_t slot = mSelPart;
    const int32_t count = UsedSlots();
    if (slot < 0 || slot >= count) return;
    // 3.
    const stcMapPartSlot s = g_HexMap.m_partSlots[slot];
    mCellStacks.clear();
    mCellStacks.shrink_to_fit();
    // The pieces are lifted before the part's area is cleared, so they can be set down again on
    // the ground that is left.
    mTakeAreaStacks(s.firstX, s.firstZ, s.endX, s.endZ, 0);
    g_HexMap.mClearPartArea(slot);
    // 4. The later slots and record entries move down by one.
    g_HexMap.m_partSlots[slot].record = -1;
    // With five parts and slot 2 removed, slots 3 and 4 move to 2 and 3, and slot 4 is marked
    // empty with -1. The record entries move in the same way, which keeps slot and entry numbers
    // equal.
    for (int32_t i = slot; i + 1 < count; ++i) g_HexMap.m_partSlots[i] = g_HexMap.m_partSlots[i + 1];
    g_HexMap.m_partSlots[count - 1].record = -1;
    const int32_t entries = std::clamp<int32_t>(mRecord.partCount, 0, kEditedMapParts);
    if (slot < entries) {
        for (int32_t i = slot; i + 1 < entries; ++i) mRecord.parts[i] = mRecord.parts[i + 1];
        mRecord.parts[entries - 1] = {};
        mRecord.partCount = static_cast<uint16_t>(entries - 1);
    }
    g_HexMap.m_partMeshCount = count - 1;
    // The selected number now belongs to the next part or to none, so the selection is dropped.
    mSelPart = -1;
    mPartSelected = 0;
    // 5.
    ReloadPartModels(this, true);
    // The height grid has to be rebuilt without the part before the pieces return, as they are
    // placed by stand height.
    gBuildCellHeightGrid(false);
    // 6.
    mRestoreCellStacks();
    gMapEditReseatPieces(this);
}

namespace {

// One lifted unit spawned again at the height; its stack level is `level`.
void SpawnStackEntry(clsMapEdit* e, const stcCellStackEntry& entry, float x, float y, float z, int32_t level) {
    // What the values mean depends on the kind: 0 is a character with its AI type in v[0], 1 an
    // object with its facing there, and 2 a geo symbol. A failed spawn returns without touching
    // any unit, so the piece is then missing.
    const int32_t* v = entry.mValues;
    switch (entry.mKind) {
        case 0: {
            const int32_t slot = e->mSpawnCharacter(v[2], x, y, z, v[1]);
            clsCharacter* unit = slot >= 0 ? e->mCharacters[slot] : nullptr;
            if (unit == nullptr) return;
            unit->mAiType = v[0];
            // The AI type also picks the status icon, so the icon has to follow whenever the type
            // is put back.
            if (unit->mIconPlayer != nullptr) unit->mIconPlayer->mChangeAnimation(gGetStatusIconIndex(v[0]), false, 0);
            unit->mPlacement.pileLevel = static_cast<uint8_t>(level);
            return;
        }
        case 1: {
            const int32_t slot = e->mSpawnObject(static_cast<int32_t>(x), static_cast<int32_t>(y),
                                                 static_cast<int32_t>(z), v[1], v[2]);
            clsCharacter* unit = slot >= 0 ? e->mObjects[slot] : nullptr;
            if (unit == nullptr) return;
            unit->mSetFacing(v[0]);
            unit->mPlacement.pileLevel = static_cast<uint8_t>(level);
            return;
        }
        case 2: {
            // This index goes into g_BattleUnits, not into one of the editor's own lists as with
            // the other two kinds, and it is checked against that array's size.
            const int32_t index = e->mSpawnGeoSymbol(v[0], v[3], x, y, z, v[1], v[2], v[4]);
            if (index < 0 || index >= kBattleUnitCount) return;
            g_BattleUnits[index].mPlacement.pileLevel = static_cast<uint8_t>(level);
            return;
        }
        default: return;
    }
}

}  // namespace

// Spawns all lifted pieces again, cell by cell. The list is not emptied here, so a caller that
// lifts pieces later has to clear it first or they would be spawned twice.
void clsMapEdit::mRestoreCellStacks() {
    for (stcCellStack& stack : mCellStacks) {
        const int32_t count = std::clamp(stack.mCount, 0, kCellStackCapacity);
        // 1. A character returns on top of its cell's stack.
        for (int32_t i = 0; i + 1 < count; ++i) {
            if (stack.mEntries[i].mKind != 0) continue;
            const stcCellStackEntry character = stack.mEntries[i];
            // The entries above the character move down and it goes to the end: character, object,
            // symbol becomes object, symbol, character. The loop stops one short because a
            // character already on top needs no move.
            for (int32_t k = i; k + 1 < count; ++k) stack.mEntries[k] = stack.mEntries[k + 1];
            stack.mEntries[count - 1] = character;
            break;
        }
        // 2. From the bottom, each on the one before.
        for (int32_t i = 0; i < count; ++i) {
            // The height is asked for again before each entry, since the piece just spawned can
            // have raised the cell. The loop index becomes the piece's level in the pile.
            const float height = gGetStandHeight(stack.mX, stack.mZ);
            SpawnStackEntry(this, stack.mEntries[i], stack.mX, height, stack.mZ, i);
        }
    }
}

// ---- moving the marked contents of a rectangle

void clsMapEdit::mShiftMarkedArea(int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t dx, int32_t dz,
                                  int32_t flags) {
    // 1.
    if ((flags & 1) != 0) {
        // The flags pick independent parts of the work: 1 moves marked units and markers, 2 copies
        // the saved cell panels, 4 reseats the pieces and 8 places the markers again. Only the
        // panel copy uses the rectangle; the units go by their marks.
        const float wx = static_cast<float>(dx * 12), wz = static_cast<float>(dz * 12);
        clsCharacter* const* lists[3] = {mCharacters, mGeoSymbols, mObjects};
        const int32_t sizes[3] = {kMapEditCharacters, kMapEditGeoSymbols, kMapEditObjects};
        // One mark array serves all three lists, with the characters first, then the geo symbols,
        // then the objects. The pointer advances in the loop header, so units that are skipped
        // still use up their mark.
        const uint32_t* mark = mPieceMarks;
        for (int32_t k = 0; k < 3; ++k) {
            for (int32_t i = 0; i < sizes[k]; ++i, ++mark) {
                clsCharacter* unit = lists[k][i];
                if (unit == nullptr || *mark == 0) continue;
                unit->mPos[0] += wx;
                unit->mPos[2] += wz;
                // The rest position moves along with the position, or the unit would still have
                // its resting place in the old cell.
                unit->mRestPos[0] += wx;
                unit->mRestPos[2] += wz;
                unit->mCellX = static_cast<int16_t>(PlaceCell(unit->mPos[0]));
                unit->mCellZ = static_cast<int16_t>(PlaceCell(unit->mPos[2]));
                if (k == 0 && unit->mIconPlayer != nullptr)
                    unit->mIconPlayer->mSetPositionXYZ(unit->mPos[0], unit->mPos[1] - 18.0f, unit->mPos[2], 0);
            }
        }
        clsMapGimmickSet& g = g_MapGimmicks;
        // The three arrays and mMarkerMarks share one order: start marker, first sub marker, kind
        // 11. Rows of mRecord.markers follow it too.
        stcGimmickPos* positions[3] = {&g.mStart, &g.mSub[0], &g.mKind11};
        const int32_t placed[3] = {mStartMarkerPlaced, mMarker2Placed, mMarker3Placed};
        const int32_t actors[3] = {kGimmickStartMarker, kGimmickFirstSub, kGimmickKind11};
        for (int32_t m = 0; m < 3; ++m) {
            if (placed[m] == 0 || mMarkerMarks[m] == 0) continue;
            stcGimmickPos& p = *positions[m];
            p.mX += wx;
            p.mZ += wz;
            if (ChrAnmObj* actor = gGetGimmickActor(actors[m])) {
                // Half a cell is added, which puts the actor in the middle of a cell whose corner
                // is stored. The actor keeps its own height.
                actor->mMoveTo(std::floor(p.mX) + 6.0f, actor->mPos[1], std::floor(p.mZ) + 6.0f, 0.0f);
            }
            // The record holds the markers as cells, so it is updated together with the position
            // and stays right for saving.
            mRecord.markers[m][0] = static_cast<uint8_t>(PlaceCell(p.mX));
            mRecord.markers[m][1] = static_cast<uint8_t>(PlaceCell(p.mZ));
        }
    }
    // 2. Only cells whose four coordinates lie on the 80 x 80 grid.
    if ((flags & 2) != 0) {
        // Without a full grid of saved panels the copy is skipped, but the markers are still
        // rebuilt and counted.
        const bool saved = mSavedPanels.size() >= static_cast<size_t>(kHexMapCells) * kHexMapCells;
        auto onGrid = [](int32_t v) { return v >= 0 && v < kHexMapCells; };
        for (int32_t x = x0; saved && x < x1; ++x) {
            for (int32_t z = z0; z < z1; ++z) {
                if (!onGrid(x) || !onGrid(z) || !onGrid(x + dx) || !onGrid(z + dz)) continue;
                // Reads from the saved copy and not from the live grid, so source and target may
                // overlap: no cell is read after it has been overwritten. The index is x * 80 + z,
                // so cell (2, 5) is entry 165.
                gSetCellMarker(x + dx, z + dz, mSavedPanels[static_cast<size_t>(x) * kHexMapCells + z]);
            }
        }
        gRebuildCellMarkers();
        mGeoPanelCount = static_cast<int16_t>(g_HexMap.m_markers.mCount);
        // Only the flag is cleared; the saved panels keep their contents, so a second call right
        // after this one can still copy from them.
        mPanelsSaved = 0;
    }
    // 3.
    if ((flags & 4) != 0) gMapEditReseatPieces(this);
    // 4.
    if ((flags & 8) != 0) {
        clsMapGimmickSet& g = g_MapGimmicks;
        if (mStartMarkerPlaced != 0) g.mPlaceStartMarker(static_cast<int32_t>(g.mStart.mX), static_cast<int32_t>(g.mStart.mZ));
        if (mMarker2Placed != 0) g.mPlaceSub(static_cast<int32_t>(g.mSub[0].mX), static_cast<int32_t>(g.mSub[0].mZ), 0);
        if (mMarker3Placed != 0) g.mPlaceKind11(static_cast<int32_t>(g.mKind11.mX), static_cast<int32_t>(g.mKind11.mZ));
    }
}

// x and z name the cell at the part's centre. The target isn't tested here, so the caller has to
// do that first. An unknown definition returns before anything has changed.
void clsMapEdit::mRelocatePart(int32_t x, int32_t z, int32_t slot) {
    if (slot < 0 || slot >= kMapPartSlotCount) return;
    stcMapPartSlot& s = g_HexMap.m_partSlots[slot];
    const uint8_t* definition = g_HexMap.mPartRecord(s.record);
    if (definition == nullptr) return;
    const int32_t w = s.endX - s.firstX, d = s.endZ - s.firstZ;
    // 1.
    mRemovePartRectAt(s.firstX, s.firstZ);
    // 2.
    const int32_t nx = CentredStart(x, w), nz = CentredStart(z, d);
    const int32_t entries = std::clamp<int32_t>(mRecord.partCount, 0, kEditedMapParts);
    for (int32_t i = 0; i < entries; ++i) {
        stcEditedMapPart& p = mRecord.parts[i];
        // The record entry is found by its first cell and not by the slot number. This has to
        // happen while the slot still holds its old bounds.
        if (p.cellX != s.firstX || p.cellZ != s.firstZ) continue;
        p.cellX = static_cast<int16_t>(nx);
        p.cellZ = static_cast<int16_t>(nz);
        break;
    }
    // 3.
    g_HexMap.mClearPartArea(slot);
    // Refreshes the cells the part has left and one more row on the high sides, still using the
    // old bounds.
    UpdateStandHeights(s.firstX, s.firstZ, s.endX + 1, s.endZ + 1);
    // 4.
    mRetakeAreaStacks(nx, nz, nx + w, nz + d, 1);
    mTakeAreaStacks(nx, nz, nx + w, nz + d, 2);
    // 5.
    s.firstX = nx;
    s.firstZ = nz;
    s.endX = nx + w;
    s.endZ = nz + d;
    // Base and rotation are passed on unchanged, so a moved part keeps its height and doesn't
    // settle on the ground of its new place.
    gStampMapPart(this, definition, nx, s.base, nz, w, d, s.rotation);
    ReloadPartModels(this, true);
    // 6.
    mAddPartRect(nx, nz, nx + w, nz + d);
    mRebuildPartFootprints();
    mRestoreCellStacks();
    UpdateStandHeights(nx, nz, nx + w, nz + d);
}

// ---- the part category list (state 46)

namespace {

// Fills `rows` with table row numbers of the categories that are marked as listed and whose unlock
// flag is set. Positions in the list therefore differ from row numbers and have to go through this
// array.
int32_t ListedCategories(int32_t* rows, int32_t capacity) {
    int32_t n = 0;
    const int32_t count = g_MapEditCategoryData.mRows != nullptr ? g_MapEditCategoryData.mCount : 0;
    for (int32_t row = 0; row < count && n < capacity; ++row) {
        const uint8_t* r = g_MapEditCategoryData.mRows[row].mBytes;
        const int32_t flag = static_cast<int16_t>(Zant::Core::ReadU16(r + kCatUnlockFlag));
        if (r[kCatListed] != 0 && gCheckGameFlag(flag) != 0) rows[n++] = row;
    }
    return n;
}

void DrawCentredText(int32_t x, int32_t width, int32_t y, const int32_t colour[4], const char* text) {
    // Half of the space left over goes to the left: a text of 84 in a width of 284 starts 100
    // pixels in.
    gDrawText(x + (width - gGetTextWidth(text, 1.0f)) / 2, y, 35, colour, text, 0, 0);
}

// Undoes what the list and the placement screen set up, and returns to the edit menu. The preview
// mesh is emptied before its model row is unloaded, so it no longer points at a model that is
// gone.
void CloseCategoryList(clsMapEdit* e) {
    if (e->mSelPart != -1) WhitenPart(e->mSelPart);
    e->mState = kMapEditEditMenu;
    e->mCursorPartMesh.mInit();
    e->mCursorPartMesh.mMeshEntry = nullptr;
    e->mCursorPartMesh.mVisible = 0;
    gUnloadModelRow(kCursorModelRow, 1);
    gSetEditorMarker(1);
    g_Cursor.mSetVisible(1);
    g_Cursor.mVel[0] = 0.0f;
    g_Cursor.mVel[2] = 0.0f;
    e->mCategoryListOpen = 0;
    e->mSpareRectVerts.mSetCount(0);
    e->mCursorPartAngle = 0;
    gSetDirectionInputMode(2);
}

}  // namespace

void gMapEditCategoryListStep(clsMapEdit* e) {
    int32_t listed[1024];
    const int32_t count = ListedCategories(listed, 1024);
    const int32_t w = EnglishText() ? 308 : 284;
    const int32_t shown = std::min(count, kCatListRows);
    if (count > 0) {
        // The unlocked categories can be fewer than on an earlier visit, so both values are
        // clamped first. With 20 entries and 9 shown, the top goes up to 11 and the cursor up to
        // 8.
        e->mCatListTop = static_cast<int16_t>(std::clamp<int32_t>(e->mCatListTop, 0, count - shown));
        e->mCatListCursor = static_cast<int16_t>(std::clamp<int32_t>(e->mCatListCursor, 0, shown - 1));
        const int32_t row = listed[e->mCatListTop + e->mCatListCursor];
        // The model is set up only when the row differs from the one in use, or when no model is
        // there, as after the list was closed. Without this test it would be loaded again each
        // frame.
        if (row != e->mCursorPartRow || e->mCursorPartMesh.mMeshEntry == nullptr) {
            e->mCursorPartRow = row;
            e->mSetupCursorPart(e->mCursorPartAngle);
        }
    }
    if (gEditScreenHooks().mPopupCount() == 0) {
        // 1.
        int16_t cursor = e->mCatListCursor, top = e->mCatListTop;
        // The mouse area has to follow the drawing below: rows from y = 69 between x = 48 and 48 +
        // w, and the scroll bar at x = w + 48.
        const bool clicked =
            gMapEditListStep(&cursor, &top, count, kCatListRows, 48, 48 + w, 69, w + 48, 65, 28 * shown + 10);
        if (cursor != e->mCatListCursor || top != e->mCatListTop) {
            gDisableInputThisFrame();
            e->mCatListCursor = cursor;
            e->mCatListTop = top;
        }
        // 2, 3.
        if (gEditCancelPressed()) {
            gDisableInputThisFrame();
            gPlaySe(3);
            CloseCategoryList(e);
            return;
        }
        if ((PlaceNewly(g_DecideButton) || clicked) && count > 0) {
            gDisableInputThisFrame();
            const int32_t row = listed[e->mCatListTop + e->mCatListCursor];
            // Layout kind 1 doesn't allow categories of kind 1. The drawing loop greys the same
            // rows with the same test, so both have to change together.
            if (e->mLayoutKind == 1 && CategoryKind(row) == 1) {
                gEditScreenHooks().mMessage2(g_UiColorBlue, 75, gGetTextOrEmpty(20091), gGetTextOrEmpty(20291));
                gPlaySe(4);
            } else {
                gPlaySe(1);
                e->mState = kMapEditPartPlace;
                gSetDirectionInputMode(0);
            }
        }
    }
    // Drawing.
    gDrawWindowFrame(48, 27, 35, w, 28 * shown + 48, 7);
    gDrawWindowPanel(48, 61, 35, w, 7);
    if (count > shown) gDrawScrollBar(w + 48, 65, 35, 16, 28 * shown + 10, e->mCatListTop, shown, count);
    DrawCentredText(48, w, 33, kTitleColour, gGetTextOrEmpty(10643));
    // The position in the list counted from 1, across scrolling: top 11 and cursor 8 show 20.
    gDrawNumber(w + 26, 43, 35, g_UiColorBase, e->mCatListTop + e->mCatListCursor + 1, 0);
    for (int32_t i = 0; i < shown; ++i) {
        const int32_t row = listed[e->mCatListTop + i];
        char name[65];
        CategoryName(row, name);
        const bool grey = e->mLayoutKind == 1 && CategoryKind(row) == 1;
        gDrawText(58, 69 + 28 * i, 35, grey ? g_UiColorShade : g_UiColorBase, name, 7, 0);
    }
    if (shown > 0) gDrawCursorArrow(58, 69 + 28 * e->mCatListCursor - 4, 10, 1);
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    const int32_t h = language == 0 ? 236 : language == 2 ? 284 : 164;
    gDrawWindowFrame(912 - h, 381, 35, h, 96, 7);
    static constexpr uint32_t kHints[3] = {10709, 10001, 10002};
    for (int32_t i = 0; i < 3; ++i) gDrawText(922 - h, 387 + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(kHints[i]), 7, 0);
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(40302), g_UiColorBase);
    gMapEditDrawPartCountBox(e);
    gReadCameraRotateInput();
    // The cursor goes on being updated behind the list, and the height it returns keeps the camera
    // aimed at it.
    const float height = gEditUpdateCursor();
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], height, g_Cursor.mPos[2], 5.0f);
}

// ---- the part placement screen (state 47)

namespace {

// 1 with 64 parts placed; 2 with a part under the cursor, over another part
// or past the map; else 0.
int32_t PlaceRefusal(const clsMapEdit& e, int32_t x0, int32_t z0, int32_t ex, int32_t ez) {
    // The full map is tested first, so its own message wins even when the place is taken as well.
    if (g_HexMap.m_partMeshCount >= kPlacedPartLimit) return 1;
    if (e.mSelPart != -1 || OverlapsPart(x0, z0, x0 + ex, z0 + ez, -1) || LeavesMap(x0, z0, x0 + ex, z0 + ez))
        return 2;
    return 0;
}

void DrawPlaceBoxes(const clsMapEdit& e, int32_t refusal) {
    gDrawWindowFrame(48, 27, 35, 284, 76, 7);
    gDrawWindowPanel(48, 61, 35, 284, 7);
    const char* title = gGetTextOrEmpty(10643);
    gDrawText(190 - gGetTextWidth(title, 1.0f) / 2, 33, 35, kTitleColour, title, 0, 0);
    char name[65];
    CategoryName(e.mCursorPartRow, name);
    gDrawText(58, 69, 35, g_UiColorBase, name, 7, 0);
    if (e.mPartSelected != 0) {
        // Both hint boxes end at y = 477: six lines from 297 take 180 pixels, four lines from 353
        // take 124.
        const int32_t w = EnglishOrFrench() ? 308 : 188;
        gDrawWindowFrame(912 - w, 297, 35, w, 180, 7);
        static constexpr uint32_t kKeys[6] = {10713, 10714, 10630, 10631, 10618, 10002};
        for (int32_t i = 0; i < 6; ++i)
            gDrawText(922 - w, 303 + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(kKeys[i]), 7, 0);
    } else {
        const int32_t w = EnglishOrFrench() ? 308 : 188;
        gDrawWindowFrame(912 - w, 353, 35, w, 124, 7);
        // The line for placing is shaded while the place is refused, so it shows what a press
        // would do.
        gDrawText(922 - w, 359, 35, refusal != 0 ? g_UiColorShade : g_UiColorBase, gGetTextOrEmpty(10712), 7, 0);
        static constexpr uint32_t kKeys[3] = {10630, 10631, 10002};
        for (int32_t i = 0; i < 3; ++i)
            gDrawText(922 - w, 387 + 28 * i, 35, g_UiColorBase, gGetTextOrEmpty(kKeys[i]), 7, 0);
    }
    gEditScreenHooks().mDrawBottomHelpBar(gGetTextOrEmpty(40247), g_UiColorBase);
}

}  // namespace

// One frame of the placement screen: finds the part under the cursor, judges the place, handles
// the input, then draws. With a part under the cursor the buttons act on that part, otherwise on
// the preview.
void gMapEditPartPlaceStep(clsMapEdit* e) {
    const int32_t cx = PlaceCell(g_Cursor.mPos[0]), cz = PlaceCell(g_Cursor.mPos[2]);
    int32_t sx = 0, sz = 0;
    const bool sized = CursorPartSize(*e, &sx, &sz);
    const bool straight = e->mCursorPartAngle == 0 || e->mCursorPartAngle == 180;
    // A cursor part without a known size counts as one cell, which keeps the arithmetic valid, and
    // the refusal below is then fixed at 2.
    const int32_t ex = sized ? (straight ? sx : sz) : 1, ez = sized ? (straight ? sz : sx) : 1;
    const int32_t x0 = CentredStart(cx, ex), z0 = CentredStart(cz, ez);
    // 1.
    const int32_t before = e->mSelPart;
    e->mPartSelected = 0;
    e->mSelPart = -1;
    for (int32_t i = 0; i < UsedSlots(); ++i) {
        const stcMapPartSlot& s = g_HexMap.m_partSlots[i];
        if (s.record == -1 || cx < s.firstX || cx >= s.endX || cz < s.firstZ || cz >= s.endZ) continue;
        e->mSelPart = static_cast<int16_t>(i);
        e->mPartSelected = 1;
        break;
    }
    if (before != e->mSelPart && before >= 0) WhitenPart(before);
    // 2.
    const int32_t refusal = sized ? PlaceRefusal(*e, x0, z0, ex, ez) : 2;
    // 3.
    bool decided = false, carried = false;
    if (gEditScreenHooks().mPopupCount() == 0) {
        // 3.1.
        const bool click = gCursorServices().mMouseButtons(kPlaceMouseLeftDown) &&
                           gCursorServices().mMouseOverCell(cx, cz);
        // A click counts only while the mouse is over the cursor's own cell.
        if (PlaceNewly(g_DecideButton) || click) {
            gDisableInputThisFrame();
            decided = true;
            // mAddPart can still fail although the place was judged free; that case shares the
            // message of refusal 2.
            if (refusal == 0 && e->mAddPart(x0, z0, 0) == 1) {
                gPlaySe(1);
                e->mModified = 1;
            } else {
                gEditScreenHooks().mMessage(g_UiColorRed, 60, gGetTextOrEmpty(refusal == 1 ? 20104 : 80334));
                gPlaySe(4);
            }
        }
        // 3.2.
        if (gIsButtonHeldRaw(6, 0)) {
            carried = true;
            gSetDirectionInputMode(0);
            gSetEditorDirectionKeys(1);
            const int32_t step = e->mLayoutKind == 1 ? 12 : 6;
            if (e->mSelPart == -1) {
                if (PlaceDown(3)) {
                    gDisableInputThisFrame();
                    gPlaySe(2);
                    // Adds first and takes the step back when it goes over the limit: at 84 a step
                    // of 6 gives 90, which is more than 86, and returns to 84.
                    e->mCursorPartRaise += step;
                    if (e->mCursorPartRaise > kRaiseLimit) e->mCursorPartRaise -= step;
                    e->mSetupCursorPart(e->mCursorPartAngle);
                } else if (PlaceDown(1)) {
                    gDisableInputThisFrame();
                    // Lowering needs a whole step in hand, so the raise doesn't go below 0: 6 with
                    // a step of 12 stays at 6.
                    if (e->mCursorPartRaise >= step) {
                        gPlaySe(2);
                        e->mCursorPartRaise -= step;
                    }
                    e->mSetupCursorPart(e->mCursorPartAngle);
                }
                const bool right = PlaceNewly(2), left = PlaceNewly(0);
                if (right || left) {
                    gDisableInputThisFrame();
                    gPlaySe(2);
                    const int32_t angle = e->mCursorPartAngle + (right ? 90 : -90);
                    // Keeps the angle within 0 to 359, so a left turn from 0 gives 270, the form
                    // that the straight test expects.
                    e->mCursorPartAngle = (angle % 360 + 360) % 360;
                    e->mSetupCursorPart(e->mCursorPartAngle);
                }
            } else {
                // Holding the button over a placed part marks the map as modified, even before
                // anything is turned or raised.
                e->mModified = 1;
                bool turned = false;
                const bool right = PlaceNewly(2), left = PlaceNewly(0);
                if (right || left) {
                    const int32_t angle = right ? 90 : -90;
                    gDisableInputThisFrame();
                    gPlaySe(2);
                    e->mRotatePart(e->mSelPart, angle);
                    turned = true;
                } else if (!PlaceDown(0) && !PlaceDown(2) && PlaceStickPushed()) {
                    // The move takes over the screen, so the function returns without drawing. A
                    // held left or right direction rules it out, which keeps a turn from becoming
                    // a move.
                    gMapEditStartPartMove(e, kMapEditPartPlace);
                    return;
                } else if (PlaceDown(3)) {
                    gDisableInputThisFrame();
                    gPlaySe(2);
                    e->mRaisePart(e->mSelPart, step);
                } else if (PlaceDown(1)) {
                    gDisableInputThisFrame();
                    gPlaySe(2);
                    e->mRaisePart(e->mSelPart, -step);
                }
                // Only the frame in which button 6 goes down copies the part under the cursor into
                // the preview; holding it on does not copy again.
                if (!turned && PlaceNewly(6)) {
                    gDisableInputThisFrame();
                    e->mPickPartFromSlot(e->mSelPart);
                    gPlaySe(1);
                }
            }
        } else {
            gSetEditorDirectionKeys(0);
        }
        // 3.3.
        if (gEditCancelPressed()) {
            // Goes back to the category list, not to the edit menu, so the preview stays loaded.
            // All parts are whitened because the blinking loop no longer runs there.
            gDisableInputThisFrame();
            gPlaySe(7);
            e->mState = kMapEditCategoryList;
            e->mSetupCursorPart(e->mCursorPartAngle);
            gSetEditorMarker(0);
            g_Cursor.mSetVisible(0);
            StopPlaceCursor();
            WhitenParts();
            gSetDirectionInputMode(2);
            return;
        }
        // 3.4.
        if (PlaceNewly(5)) {
            gDisableInputThisFrame();
            if (e->mSelPart != -1) {
                gPlaySe(3);
                e->mModified = 1;
                // mSelPart was set from this very cell at the top of the step, as mRemovePart
                // needs. It comes back as -1, so the drawing below already shows the preview
                // again.
                e->mRemovePart(cx, cz);
            } else {
                gPlaySe(4);
            }
        }
    }
    // 3.5.
    if (!decided && !carried) {
        // The cursor moves only in a frame that neither placed nor handled a part; otherwise it is
        // stopped, so leftover speed can't carry it off the cell.
        gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
        const clsGameCamera camera = g_GameCamera;
        g_Cursor.mMouseDrag(&camera);
    } else {
        StopPlaceCursor();
    }
    // 4.
    DrawPlaceBoxes(*e, refusal);
    // Parts in the way of the preview pulse in red: green and blue follow the blink while red
    // stays at 1. With a part under the cursor there is no preview, and none of them pulses this
    // way.
    const float b = Blink();
    for (int32_t i = 0; i < std::min(UsedSlots(), kPartMeshCapacity); ++i) {
        const stcMapPartSlot& s = g_HexMap.m_partSlots[i];
        const bool under = s.record != -1 && e->mSelPart == -1 && s.firstX < x0 + ex && x0 < s.endX &&
                           s.firstZ < z0 + ez && z0 < s.endZ;
        if (under) SetMeshColour(g_HexMap.m_partMeshes[i], 1.0f, b, b, 1.0f);
        else SetMeshColour(g_HexMap.m_partMeshes[i], 1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (e->mSelPart == -1) {
        g_Cursor.mSetVisible(0);
        gSetEditorMarker(0);
        e->mPositionCursorPart(e->mCursorPartAngle);
    } else {
        g_Cursor.mSetVisible(1);
        gSetEditorMarker(1);
        // The preview is hidden by an alpha of 0 and stays loaded, ready for when the cursor
        // leaves the part. The selected part pulses through its alpha instead.
        SetMeshColour(e->mCursorPartMesh, 0.75f, 0.75f, 0.75f, 0.0f);
        e->mSpareRectVerts.mSetCount(0);
        if (e->mSelPart < kPartMeshCapacity) SetMeshColour(g_HexMap.m_partMeshes[e->mSelPart], 1.0f, 1.0f, 1.0f, b);
    }
    gMapEditDrawCursorInfo(e);
    const float height = gEditUpdateCursor();
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], height, g_Cursor.mPos[2], 5.0f);
    gReadCameraRotateInput();
}

// ---- the part move (state 48)

void gMapEditPartMoveStep(clsMapEdit* e) {
    // While button 6 is held, the pieces on the part follow the cursor each frame and the slot
    // keeps its old bounds. Only the release either moves the part itself or brings the pieces
    // back.
    const int32_t slot = e->mMovingPart;
    // With no valid part to move, the step just returns to the state it came from.
    if (slot < 0 || slot >= kMapPartSlotCount || g_HexMap.m_partSlots[slot].record == -1) {
        e->mState = e->mPartMoveReturnState;
        return;
    }
    // A copy of the starting bounds. mRelocatePart rewrites the slot, and the shifts after it
    // still need the old place.
    const stcMapPartSlot s = g_HexMap.m_partSlots[slot];
    const int32_t w = s.endX - s.firstX, d = s.endZ - s.firstZ;
    // 1.
    gReadCameraRotateInput();
    gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
    const clsGameCamera camera = g_GameCamera;
    g_Cursor.mMouseDrag(&camera);
    const float ground = gEditUpdateCursor();
    e->mSelectUnderCursor(0);
    // 2.
    const int32_t cx = PlaceCell(g_Cursor.mPos[0]), cz = PlaceCell(g_Cursor.mPos[2]);
    const int32_t nx = CentredStart(cx, w), nz = CentredStart(cz, d);
    const float b = Blink();
    for (int32_t i = 0; i < std::min(UsedSlots(), kPartMeshCapacity); ++i) {
        const stcMapPartSlot& o = g_HexMap.m_partSlots[i];
        const bool over = i != slot && o.record != -1 && o.firstX < nx + w && nx < o.endX && o.firstZ < nz + d &&
                          nz < o.endZ;
        if (over) SetMeshColour(g_HexMap.m_partMeshes[i], 1.0f, b, b, 1.0f);
        else SetMeshColour(g_HexMap.m_partMeshes[i], 1.0f, 1.0f, 1.0f, 1.0f);
    }
    // 3.
    if (nx != e->mMoveX || nz != e->mMoveZ) {
        // Moves the marked pieces by the distance since the last change, not since the start: from
        // 9 to 11 is 2 cells, or 24 units. mMoveX and mMoveZ are then brought up to date, or the
        // same distance would be added again in the next frame.
        e->mShiftMarkedArea(e->mMoveX, e->mMoveZ, e->mMoveX + w, e->mMoveZ + d, nx - e->mMoveX, nz - e->mMoveZ, 1);
        e->mMoveX = nx;
        e->mMoveZ = nz;
    }
    // 4.
    if (gIsButtonHeldRaw(6, 0)) {
        e->mPositionCursorPart(e->mCursorPartAngle);
        g_GameCamera.mSetTarget(g_Cursor.mPos[0], ground, g_Cursor.mPos[2], 5.0f);
        const int32_t bw = EnglishOrFrench() ? 188 : 140;
        gDrawWindowFrame(912 - bw, 409, 35, bw, 68, 7);
        gDrawText(922 - bw, 415, 35, g_UiColorBase, gGetTextOrEmpty(10621), 7, 0);
        gDrawText(922 - bw, 443, 35, g_UiColorBase, gGetTextOrEmpty(10618), 7, 0);
        gMapEditDrawCursorInfo(e);
        return;
    }
    // 5.1.
    e->mState = e->mPartMoveReturnState;
    gSetDirectionInputMode(e->mPartMoveReturnInputMode);
    gSetEditorDirectionKeys(0);
    // 5.2.
    const bool valid = !LeavesMap(nx, nz, nx + w, nz + d) && !OverlapsPart(nx, nz, nx + w, nz + d, slot) &&
                       e->mCheckArea(nx, nz, nx + w, nz + d) == 1 && e->mCheckStacks(nx, nz, nx + w, nz + d) == 1;
    if (valid) {
        // 5.3.
        e->mRelocatePart(cx, cz, slot);
        // Flag 1 is left out because the units have already followed the cursor; adding it would
        // move them twice. What remains are the saved panels and the markers, over the whole way
        // from the old place.
        e->mShiftMarkedArea(s.firstX, s.firstZ, s.endX, s.endZ, nx - s.firstX, nz - s.firstZ, 2 + 8);
    } else {
        // 5.4.
        e->mShiftMarkedArea(e->mMoveX, e->mMoveZ, e->mMoveX + w, e->mMoveZ + d, s.firstX - e->mMoveX,
                            s.firstZ - e->mMoveZ, 1 + 2 + 4);
        // The call before this one also wrote panels, from the refused place onto the home cells.
        // With an offset of 0 the saved home panels are put back on their own cells, so this call
        // has to come second.
        e->mShiftMarkedArea(s.firstX, s.firstZ, s.endX, s.endZ, 0, 0, 2);
    }
    // Read back from the slot, so they are right for both outcomes: the new place after a move,
    // the old one after a refusal.
    e->mMoveX = g_HexMap.m_partSlots[slot].firstX;
    e->mMoveZ = g_HexMap.m_partSlots[slot].firstZ;
    // 5.5.
    e->mTintMarked(0);
    gMapEditClearMarks(e);
    // 5.6.
    if (e->mState == kMapEditPartPlace) {
        // The placement screen gets back the cursor part it had before the move, with its row,
        // angle and raise.
        e->mCursorPartRow = e->mMoveRow;
        e->mCursorPartAngle = e->mMoveAngle;
        e->mCursorPartRaise = e->mMoveRaise;
        e->mSetupCursorPart(e->mCursorPartAngle);
        WhitenPart(slot);
    } else {
        // From any other state there is no preview to go back to, so the mesh is emptied, the
        // model row is released, and the cursor and its marker are shown again.
        e->mCursorPartMesh.mInit();
        e->mCursorPartMesh.mMeshEntry = nullptr;
        gReleaseModelRowBuffer(kCursorModelRow);
        gUnloadModelRow(kCursorModelRow, 1);
        e->mSpareRectVerts.mSetCount(0);
        g_Cursor.mSetVisible(1);
        gSetEditorMarker(1);
        WhitenParts();
    }
    // 5.7.
    const stcMapPartSlot& now = g_HexMap.m_partSlots[slot];
    // Switches the rectangle at the part's present place on, so that mRebuildPartFootprints, which
    // skips rectangles with a zero flag, draws it again. The rebuild has to come after it.
    e->mSetPartRectFlag(now.firstX, now.firstZ, 1);
    e->mRebuildPartFootprints();
}
