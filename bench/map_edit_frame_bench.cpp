// The frame tail of the map editor task (camera, terrain, the cursor part,
// both overlay vertex arrays and the placed pieces) with 97 placed pieces
// (15 characters, 50 geo symbols, 32 objects) and both overlays at full size
// (the footprints of every cell of a 20 x 20 map, six vertices a cell, and
// the cursor part's outline), against the frame budget (16.6 ms at 60
// frames a second), beside a plain peer: the same 97 units' display and
// depth updates in one loop over the unit array, without the editor's lists,
// camera or terrain. `frame_share` is the project's median time per frame
// over the budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/screens/mapedit/map_edit.h"

namespace {

constexpr int32_t kFootprintVertices = 20 * 20 * 6;
constexpr int32_t kOutlineVertices = 24;

void PlacePieces(clsMapEdit& editor, std::vector<stcCharaRecord>& records) {
    for (int32_t i = 0; i < kMapEditPieces; ++i) {
        stcCharaRecord& r = records[size_t(i)];
        r.mClear();
        r.inUse = 1;
        r.classId = 1010;
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = &r;
        u.mActive = u.mPresent = u.mVisible = 1;
        u.mUnitIndex = int16_t(i);
        u.mSetPosition(12.0f * float(i % 20) + 6.0f, 0.0f, 12.0f * float(i / 20) + 6.0f);
        if (i < kMapEditCharacters) editor.mCharacters[i] = &u;
        else if (i < kMapEditCharacters + kMapEditGeoSymbols) editor.mGeoSymbols[i - kMapEditCharacters] = &u;
        else editor.mObjects[i - kMapEditCharacters - kMapEditGeoSymbols] = &u;
    }
    for (stcVertexArray* overlay : {&editor.mPartAreaVerts, &editor.mSpareRectVerts}) overlay->mInit();
    editor.mPartAreaVerts.mResize(kFootprintVertices);
    editor.mSpareRectVerts.mResize(kOutlineVertices);
    editor.mState = 15;  // no step: the frame is the tail alone
}

void RemovePieces() {
    for (int32_t i = 0; i < kMapEditPieces; ++i) {
        g_BattleUnits[i].mActive = 0;
        g_BattleUnits[i].mRecord = nullptr;
    }
}

void PeerFrame() {
    for (int32_t i = 0; i < kMapEditPieces; ++i) {
        clsCharacter& u = g_BattleUnits[i];
        u.mUpdateDisplay(&g_GameCamera, 0);
        u.mUpdateDepthAndShadow(200.0f);
    }
}

void MapEditFrameTail(benchmark::State& state) {
    clsMapEdit* saved = g_MapEdit;
    auto* editor = new clsMapEdit;
    g_MapEdit = editor;
    std::vector<stcCharaRecord> records(kMapEditPieces);
    PlacePieces(*editor, records);
    constexpr int kFramesPerTurn = 10;
    bench::CompareCallsInFrame(
        state, kFramesPerTurn,
        [&] { MapEditTask(1); },
        [&] { PeerFrame(); });
    RemovePieces();
    g_MapEdit = saved;
    delete editor;
}
BENCHMARK(MapEditFrameTail)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The editing field's frame (state 1: the selection under the cursor, the
// cursor input, the key box, the cursor cell box, the camera, then the
// tail) with the 97 pieces and 64 placed parts of 2 x 2 cells (a 16 x 16
// block of the 20 x 20 map), the cursor on a part holding pieces, beside
// the tail alone (the state without a step) over the same scene.
void PlaceParts(clsMapEdit& editor) {
    g_HexMap.mResetPartSlots();
    g_HexMap.m_width = g_HexMap.m_height = 20;
    for (int32_t i = 0; i < kEditedMapParts; ++i) {
        const int32_t x = 2 * (i % 8), z = 2 * (i / 8);
        g_HexMap.m_partSlots[i] = {x, z, x + 2, z + 2, 0, 12, 0, 0};
        editor.mRecord.parts[i] = {int16_t(x), 0, int16_t(z), 0, 0};
        editor.mAddPartRect(x, z, x + 2, z + 2);
    }
    editor.mRecord.partCount = kEditedMapParts;
    g_HexMap.m_partMeshCount = kEditedMapParts;
    editor.mCharacterCount = kMapEditCharacters;
    editor.mGeoSymbolCount = kMapEditGeoSymbols;
    editor.mObjectCount = kMapEditObjects;
}

// The editing field's scene (97 pieces, 64 parts) on an editor of its own,
// the global editor put back and the scene taken down at the end.
class FieldScene {
public:
    FieldScene() : mSaved(g_MapEdit), mEditor(new clsMapEdit), mRecords(kMapEditPieces) {
        g_MapEdit = mEditor;
        PlacePieces(*mEditor, mRecords);
        PlaceParts(*mEditor);
        mEditor->mFieldSetupPending = 0;
    }
    ~FieldScene() {
        RemovePieces();
        g_HexMap.mResetPartSlots();
        g_HexMap.m_partMeshCount = 0;
        g_MapEdit = mSaved;
        delete mEditor;
    }
    FieldScene(const FieldScene&) = delete;
    FieldScene& operator=(const FieldScene&) = delete;
    clsMapEdit* editor() const { return mEditor; }

private:
    clsMapEdit* mSaved;
    clsMapEdit* mEditor;
    std::vector<stcCharaRecord> mRecords;
};

void MapEditFieldFrame(benchmark::State& state) {
    FieldScene scene;
    clsMapEdit* editor = scene.editor();
    constexpr int kFramesPerTurn = 10;
    bench::CompareCallsInFrame(
        state, kFramesPerTurn,
        [&] {
            editor->mState = kMapEditField;
            MapEditTask(1);
        },
        [&] {
            editor->mState = 15;
            MapEditTask(1);
        });
}
BENCHMARK(MapEditFieldFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The part move's frames (state 48) over the editing field's scene (97
// pieces, 64 placed parts): part 0 is moved with the four pieces standing
// on it, the cursor onto part 9 beside it, so that every frame shifts the
// marked pieces there and back, tints the overlapped part, and, the carry
// button being up, refuses the drop: the pieces and panels go back, the
// marks and tints are cleared, the cursor part is released and the 64
// footprints rebuilt. Beside it the editing field's frame over the same
// scene.
void MapEditPartMoveFrame(benchmark::State& state) {
    FieldScene scene;
    clsMapEdit* editor = scene.editor();
    editor->mSavedPanels.assign(size_t(kHexMapCells) * kHexMapCells, 255);
    constexpr int kFramesPerTurn = 10;
    bench::CompareCallsInFrame(
        state, kFramesPerTurn,
        [&] {
            editor->mMovingPart = 0;
            editor->mPartMoveReturnState = kMapEditField;
            editor->mMoveX = editor->mMoveZ = 0;
            editor->mMarkArea(0, 0, 2, 2, 1);
            g_Cursor.mPos[0] = g_Cursor.mPos[2] = 2 * 12 + 6;  // cell (2, 2): part 9
            editor->mState = kMapEditPartMove;
            MapEditTask(1);
        },
        [&] {
            editor->mState = kMapEditField;
            MapEditTask(1);
        });
}
BENCHMARK(MapEditPartMoveFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Storing the edited map into its save slot, as the storing confirmation's
// frame does (gMapEditStoreConfirmStep's call of mStoreMapRecord): the 15
// characters' records with their cells, the 50 geo symbols, the 32 objects,
// 512 painted panels (as many as the record holds), the markers and the
// settings, over the editing field's scene of 64 placed parts. Beside it a
// plain copy of the same record.
void MapEditStore(benchmark::State& state) {
    FieldScene scene;
    clsMapEdit* editor = scene.editor();
    gResetCellMarkers();
    for (int32_t j = 0; j < kEditedMapGeoPanels; ++j) gSetCellMarker(j % 40, j / 40, uint8_t(j % 8));
    for (int32_t m = 0; m < kEditedMapMarkers; ++m) {
        editor->mRecord.markers[m][0] = uint8_t(m);
        editor->mRecord.markers[m][1] = uint8_t(m);
        editor->mRecord.markers[m][2] = 1;
    }
    stcEditedMap& slot = g_GameWork.editedMaps[0];
    auto* copy = new stcEditedMap;
    constexpr int kStoresPerTurn = 10;
    bench::CompareCallsInFrame(
        state, kStoresPerTurn,
        [&] { editor->mStoreMapRecord(&slot); },
        [&] { std::memcpy(static_cast<void*>(copy), &slot, sizeof *copy); });
    state.counters["panels_stored"] = slot.panelCount;
    state.counters["characters_stored"] = slot.characterCount;
    delete copy;
    std::memset(static_cast<void*>(&slot), 0, sizeof slot);
    gResetCellMarkers();
}
BENCHMARK(MapEditStore)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
