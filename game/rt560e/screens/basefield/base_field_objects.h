#pragma once
// The base layout made visible on the base map: a 3D object on every seat a
// placed piece covers, markers above seats whose maps are listed, the
// decorations and hidden talk units of committees 4, 25 and 27, and the
// grids of the layout overlay (seats, floor tiles, autotile variants) with
// the groups' overlay alpha. One instance, g_BaseFieldObjects; the base
// field sets it up when the base opens, rebuilds it after every layout
// change and clears it when the base closes. Main thread only.

#include <cstdint>

#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/field/layout/layout_autotile.h"
#include "game/rt560e/field/traceobj/chranmobj.h"

class clsTovTexture;

inline constexpr int32_t kFieldPieceObjectCapacity = 48;
inline constexpr int32_t kFieldMarkerCapacity = 16;
inline constexpr int32_t kFieldDecorationCapacity = 16;

struct stcBaseFieldObjects {
    int32_t active = 0;
    int32_t showPieces = 0;
    int32_t showOverlay = 0;
    int32_t showMarkers = 0;
    int32_t showDecorations = 0;
    ChrAnmObj pieceObjects[kFieldPieceObjectCapacity];
    int16_t pieceObjectCount = 0;
    ChrAnmObj markers[kFieldMarkerCapacity];
    int16_t markerCount = 0;
    ChrAnmObj decorations[kFieldDecorationCapacity];
    int16_t decorationCount = 0;
    stcLayoutFloorGrids grids = {};
    uint16_t groupAlpha[kLayoutGroupCapacity] = {};
    int32_t groupHighlight[kLayoutGroupCapacity] = {};
    int8_t groupPulseStep[kLayoutGroupCapacity] = {};
    int32_t cursorMark = 0;
    // Whether the pieces, markers, decorations and overlay take the map
    // colour (the map colour mode's switch), one word each.
    int32_t colourFollow[4] = {};
    // Set when more were asked for than the arrays hold (reported once).
    bool overflowReported = false;

    // Active, everything shown, actors fresh, the grids from seat.dat, the
    // groups at rest.
    void mSetup();
    // The four colour-follow words := value, and every object re-coloured:
    // the map colour x 128 at alpha 128 while value is not 0, else no
    // colour, at once.
    void mSetColourFollow(int32_t value);
};

extern stcBaseFieldObjects g_BaseFieldObjects;

void gSetupBaseFieldObjects(stcBaseFieldObjects* objects);
// Inactive; every actor reset, the counts 0; the map's cell markers rebuilt;
// the piece models' row unloaded at once.
void gClearBaseFieldObjects(stcBaseFieldObjects* objects);
// Seats refreshed, piece objects rebuilt, the variant grid rebuilt (9 where
// a cell has none), markers placed.
void gRebuildFieldGrid(stcBaseFieldObjects* objects);
// One object per seat a placed piece covers (nothing while game flag 2246
// is set), at most 48; the decorations and talk units of committees 4, 25
// and 27, at most 16.
void gRebuildPieceObjects(stcBaseFieldObjects* objects);
// A marker over each seat of the current floor whose map is listed in the
// game work's listed items, at most 16.
void gPlaceRosterOnLayout(stcBaseFieldObjects* objects);
// Every group member's unit (when it has one) drops its attached animation.
void gDropGroupMemberAnimations();
void gSetFieldObjectsMode(stcBaseFieldObjects* objects, int32_t value);
void gSetLayoutCursorMark(stcBaseFieldObjects* objects, int32_t value);
// The four show switches := value; every live marker, piece object and
// decoration is grounded and hidden at once (the next frame step shows what
// is switched on); value 0 also clears the cursor mark.
void gSetFieldObjectsShown(stcBaseFieldObjects* objects, int32_t value);
// While active, every live decoration and marker takes its 2D animation
// again (the file and animation it shows, no variants) and, unless its
// animation id is 0, plays it from frame 0. Run after the animation banks
// are reloaded.
void gRestartFieldObjectAnimations(stcBaseFieldObjects* objects);
// Group i pulses while value is not 0; 0 puts it back at rest (alpha 112).
void gSetGroupHighlight(stcBaseFieldObjects* objects, int32_t group, int32_t value);
// The highlighted groups' alpha steps by 3 between 37 and 112.
void gPulseGroupHighlights(stcBaseFieldObjects* objects);
// One tile of the layout overlay: the layout cell, the quad's corners in
// the world (x0, z0)-(x1, z1) at height y, the atlas piece (u, v, 32 x 32
// texels of the variant), the colour (the group colour with the alpha in
// its low byte) and the stack (the n-th tile on its cell).
enum class LayoutTileKind : uint8_t { kFloor, kGroup, kLeader, kBlocked };
struct stcLayoutTile {
    LayoutTileKind kind;
    int32_t x, y;
    float x0, z0, x1, z1, height;
    int32_t u, v, w, h;
    uint32_t colour;
    int32_t stack;
};
// The overlay's tiles in drawing order (floor tiles, then each in-use
// group's cells with their leader marks, then blocked seats), at most `max`;
// returns how many were written.
int32_t gBuildLayoutOverlayTiles(const stcBaseFieldObjects* objects, stcLayoutTile* out, int32_t max);

// Draws one tile of the overlay with the texture given (the atlas piece of
// the tile), flat at its height, its depth key the mean depth of its corners
// under the camera plus 0.2 a stacked tile.
void gDrawLayoutTile(const stcLayoutTile& tile, clsTovTexture* texture);
// The layout overlay: floor tiles and blocked seats in "WorldHide_01.ztt",
// group tiles in "WarldMap_Line.ztt", leader marks in
// "WorldMap_Leader.ztt" (the start-up's world map textures).
void gDrawLayoutOverlay(const stcBaseFieldObjects* objects);
// The mark of layout cell (x, y) under the cursor: interface part 10653 of
// the interface's texture 18 over the whole cell at its stand height less
// 0.4. Nothing when the part is not in the table.
void gDrawLayoutCursorMark(int32_t x, int32_t y);
// An untextured flat quad over the 2 x 2 map cells from (mapX, mapY) at the
// stand height of that map cell less the lift, colour R, G, B, A (128 full).
void gDrawLayoutCellQuad(stcBaseFieldObjects* objects, int32_t mapX, int32_t mapY, float lift,
                         const int32_t colour[4]);
// Once a frame from the base field's scene step, nothing while inactive:
// the markers, piece objects and decorations stand on the ground, follow the
// game camera and show or hide by their switches (shown ones keep their
// motion and cast no shadow; the camera is not pulled in to fit them), the
// highlighted groups pulse, the overlay is drawn while shown, and the
// cursor's cell is marked while the cursor mark is set.
void gUpdateBaseFieldObjects(stcBaseFieldObjects* objects);

// The offset of a piece's centre from its cell's centre: 0.
inline int32_t gGetPieceCentreOffset() { return 0; }
