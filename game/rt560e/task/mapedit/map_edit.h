#pragma once
// The map editor: its one object, alive from the game's start-up to its
// shut-down (g_MapEdit), and screen task 48, which runs one step of the
// editor's state machine a frame and then its frame tail (camera, terrain,
// overlays, placed pieces). Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_work_records.h"
#include "game/rt560e/game/graphics/tovvertexarray.h"
#include "game/rt560e/task/mapedit/edit_base.h"
#include "game/wrap/tisk/other/tov3dobject.h"

inline constexpr int32_t kMapEditTaskId = 48;
inline constexpr int32_t kMapEditStateCount = 74;
inline constexpr int32_t kMapEditCharacters = 15;
inline constexpr int32_t kMapEditGeoSymbols = 50;
inline constexpr int32_t kMapEditObjects = 32;
inline constexpr int32_t kMapEditPieces = kMapEditCharacters + kMapEditGeoSymbols + kMapEditObjects;
// The map's music byte in the record (0x2660E).
inline constexpr size_t kMapEditRecordBgmAt = 0x2660E - offsetof(stcEditedMap, settings);

// The states the task dispatches on by name.
enum : uint8_t {
    kMapEditMainMenu = 0,
    kMapEditField = 1,
    kMapEditSettings = 14,
    kMapEditBgmPicker = 16,
    kMapEditKindClear = 27,
    kMapEditLeave = 31,
    kMapEditFadeToTest = 62,
    kMapEditTestStart = 63,
};

class clsMapEdit : public clsEditBase {
public:
    clsMapEdit();
    ~clsMapEdit() override;
    clsMapEdit(const clsMapEdit&) = delete;
    clsMapEdit& operator=(const clsMapEdit&) = delete;

    // The map's music byte of the working record.
    uint8_t* mRecordBgm() { return &mRecord.settings[kMapEditRecordBgmAt]; }
    // Every placed piece taken off the editor's lists (the units themselves
    // hidden), the counts 0, the part rectangles gone.
    void mClearMap();
    // The pieces of one kind taken off (0 terrain, 1 characters, 2 geo
    // symbols, 3 geo panels, 4 objects).
    void mClearKind(int32_t kind);
    // The object variant the game rules ask the editor to show.
    void mSelectVariant(int32_t variant) { mShownVariant = variant; }

    // ---- edited map and task
    stcEditedMap mRecord;
    uint8_t mState = 0;
    uint8_t mClearCursor = 0;
    uint8_t mPaintErrorShown = 0;
    // 1 while the editor's map (terrain and pieces) stands loaded; the leave
    // sequence and the battle's exit clear it.
    uint8_t mMapLoadedByte = 0;
    // The marker value the editor and the test battle's exit set.
    int32_t mEditorMarkerValue = 0;
    int32_t mShownVariant = -1;

    // ---- display objects
    C_TovMesh mCursorPartMesh;
    stcVertexArray mPartAreaVerts;
    stcVertexArray mSpareRectVerts;
    clsCharacter mObjectGhost;

    // ---- placed pieces
    clsCharacter* mCharacters[kMapEditCharacters] = {};
    clsCharacter* mGeoSymbols[kMapEditGeoSymbols] = {};
    clsCharacter* mObjects[kMapEditObjects] = {};
    int16_t mCharacterCount = 0;
    int16_t mGeoSymbolCount = 0;
    int16_t mGeoPanelCount = 0;
    int16_t mObjectCount = 0;
    int16_t mGuestCount = 0;
    uint32_t mPieceMarks[kMapEditPieces] = {};
    // Part rectangles: x0, z0, x1, z1 and the active byte of up to 64.
    uint8_t mPartRects[5][64] = {};
    uint8_t mPartRectCount = 0;
};

// Created by the game's start-up if absent; deleted by its shut-down.
extern clsMapEdit* g_MapEdit;

// The frame counters of the timed clear (state 27) and of the leave sequence
// (state 31); 0 outside their states.
extern uint8_t g_MapEditKindClearFrame;
extern uint8_t g_MapEditResetFrame;
// 1 from the editor task's first frame on: the terrain draws its side models
// by the camera's quadrant.
extern uint8_t g_EditorSceneFlag;

void MapEditTask(int32_t firstCall);
// Prepares the editor on entry: the main menu, nothing of an earlier visit
// placed.
void gMapEditStart(clsMapEdit* editor);
// The leave sequence of state 31, one frame: fade to black, the map emptied
// to 20 x 20 cells, the editor reset, back to the main menu after 16 frames.
void gMapEditLeaveFadeStep(clsMapEdit* editor);
// The editor's resources and screens back to their start.
// Stand-in until the editor start and reset are built: the main menu state
// only.
void gMapEditReset(clsMapEdit* editor);
// The backdrop of a state: 1 the full-screen texture, 0 nothing, -1 the
// transition tile pattern (also every value past the last state).
int32_t gMapEditBackdrop(int32_t state);
// The point the camera follows for a target (0 the cursor, 1-162 battle unit
// t - 1, 1001-1096 event actor t - 1001); false for every other target.
bool gMapEditCameraTarget(int32_t target, float point[3]);

// The editor's map-loaded byte and marker value, which the battle's exit
// clears as well (nothing without the editor object).
void gMapEditSetMapLoaded(uint8_t value);
void gMapEditSetMarkerValue(int32_t value);

// ---- Map part placement, shared by the editors and the battle map set-up.
// All on the one terrain map g_HexMap, whose placed-part count is
// m_partMeshCount. Main thread only.
//
// Places the part whose definition carries `key` (the first such entry of
// the part data; entry 0 when none does) into placement slot `slot` with its
// first cell at (x, z), its heights raised by height - 12 and turned by
// `rotation` degrees (0, 90, 180 or 270; for 0 and 180 the part keeps its
// width along x, otherwise width and depth swap). 0 with nothing written
// when it would overlap a used slot (the target slot included), pass the
// map's far edges, or no definition is loaded; else 1, the slot's top 12.
int32_t gMapEditPlacePart(clsMapEdit* editor, int32_t slot, int32_t key, int32_t x, int32_t height, int32_t z,
                          int32_t rotation);
// Writes a part definition's terrain with its first cell at (x, z); `ex`
// and `ez` are its placed extents. Any rotation other than 0, 90, 180 or 270
// writes nothing. Then every cell of the map with a non-zero attribute gets
// all its corner values 0 in both corner grids.
void gStampMapPart(clsMapEdit* editor, const uint8_t* definition, int32_t x, int32_t height, int32_t z, int32_t ex,
                   int32_t ez, int32_t rotation);
// A stored placed part (MapEditCategory.dat row `row`) placed into the next
// placement slot as the map loading steps place it: the part's key from the
// row, the slot's top height + 12 and its rotation; the placed-part count
// grows by one. The definition index of the key (its model in 3D row 15);
// -1 when the row or the definition is missing, and then nothing is placed.
int32_t gMapEditFindPart(clsMapEdit* editor, int32_t row, int32_t x, int32_t height, int32_t z, int32_t rotation);
// The part texture set and the entry within it of a map texture id (the
// map texture ids run from 300, two to a set: an even id takes entry 0, an
// odd one entry 2).
int32_t gMapEditTextureSet(clsMapEdit* editor, int32_t textureId);
int32_t gMapEditTextureVariant(clsMapEdit* editor, int32_t textureId);
// Rebuilds the meshes of the placed parts from their slots (3D row 15 must
// hold their models in slot order), wall feet stretched to the ground; 1.
int32_t gMapEditPlaceObjects(clsMapEdit* editor);
// The editor's own object units taken off the board.
// Stand-in until spawning units into the editor's slots is built: no object
// units of its own.
void gMapEditReleaseObjectUnits(clsMapEdit* editor);

// ---- What the map script commands use of the map editor: the shop walk.
struct stcMapEditShopData;
// The n-th (from 0) offered MapEditShop.dat row of the category (0: ids
// 0-99, 1-3: ids 100-199, 200-299, 300-399) that passes the filter (0 every
// row, 1 rows whose game flag 2000 + flagNo is set, other none); null when
// there are fewer. With the text language English or French a row is
// offered only when its offerEnFr byte is set.
const stcMapEditShopData* gMapEditShopNth(clsMapEdit* editor, int32_t n, int32_t category, int32_t filter);
// The class of a category-1 row: its link word modulo 10000.
int32_t gMapEditShopClass(const stcMapEditShopData* row);

// ---- What the battle menu uses of the map editor: a character's row (the
// class-60 name: gApplyClass60Name, edit_base.h).
struct stcCharaRecord;
// A character's row at (x, y): its name in the colour.
// Stand-in until the editor's info boxes and character row are built: the
// name only, without the row frame and icons.
void gDrawEditCharaRow(clsMapEdit* editor, int32_t x, int32_t y, int32_t depth, const int32_t colour[4],
                       const stcCharaRecord* character, int32_t a, int32_t b, int32_t c);
