/*
 * Turns the base layout in g_GameWork into what stands and lies on the base field: model actors on
 * covered seats, animated markers and decorations, and the flat tiles of the overlay. The set-up
 * comes first, as it initialises the actors and loads the models that the piece objects attach to.
 * After a layout change gRebuildFieldGrid replaces the actors and the variant grid, and
 * gUpdateBaseFieldObjects then steps the actors, pulses the group alphas and draws from that
 * state. Overlay tiles are not kept between frames: they are built from the grids, groups and
 * seats for each draw. Actors fill their arrays from the front, with a count beside each array.
 */
#include "game/rt560e/screens/basefield/base_field_objects.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/byte_order.h"

#include "anm/anm_play.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_lookups.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_colour.h"
#include "game/rt560e/screens/basefield/base_field_parts.h"
#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/layout/layout_grid.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/common/tov_math.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

stcBaseFieldObjects g_BaseFieldObjects;

namespace {

// The alpha of a group at rest is also the top of its pulse, so a highlight that starts from rest
// fades down first.
constexpr uint16_t kAlphaAtRest = 112;
constexpr uint16_t kAlphaLow = 37;
constexpr int32_t kNoPieceObjectsFlag = 2246;
// The load, the attach and the unload have to name the same row, or the piece objects would point
// at models that are not theirs.
constexpr int32_t kModelRow = 20;

// More actors asked for than an array holds: the rest are left out, and
// the log says so once.
void ReportFull(stcBaseFieldObjects* objects, const char* what, int32_t capacity) {
    // One flag serves piece objects, markers and decorations alike, so only the first kind to
    // overflow is named in the log.
    if (objects->overflowReported) return;
    objects->overflowReported = true;
    std::fprintf(stderr, "base field: more %s than the %d it shows; the rest are left out\n", what, capacity);
}

void PlaceActor(ChrAnmObj& actor, float x, float y, float z) {
    actor.mSetPosition(x, y, z);
    actor.mSetGravity(0.0f, true);
}

// The talk unit and decoration of committees 25, 27 and 4.
void AddSpecial(stcBaseFieldObjects* objects, uint16_t committee, float x, float z) {
    int32_t pose = 0;
    // Despite its name this is the decoration's own y, passed on as it is and not added to the
    // cell's stand height.
    float lift = 0.0f;
    uint32_t script = 0;
    // The flag picks the script for committees 25 and 27; committee 4 has the same script either
    // way.
    const bool late = gCheckGameFlag(3221) != 0;
    switch (committee) {
    case 25:
        pose = 23;
        lift = -23.0f;
        script = late ? 2002520 : 2002300;
        break;
    case 27:
        pose = 21;
        lift = -31.0f;
        script = late ? 2002500 : 2002360;
        break;
    case 4:
        pose = 22;
        lift = -30.0f;
        script = 2000000;
        break;
    // Leaving here, before anything is spawned, lets gRebuildPieceObjects call this for each
    // covered seat without sorting out the committees first.
    default: return;
    }
    // The result indexes g_BattleUnits only after the range check, so a failed spawn gives no
    // talker but still a decoration. 6501 lies in the class range that gRebuildPieceObjects
    // releases, which keeps talkers from piling up over repeated rebuilds.
    const int32_t unit = gSpawnEnemy(6501, 2, 1, x, 0.0f, z, 0, 0, false);
    if (unit >= 0 && unit < kBattleUnitCount) {
        clsCharacter& talker = g_BattleUnits[unit];
        if (talker.mRecord != nullptr) talker.mRecord->seatIndex = -1;
        // The talker only carries the script and stays hidden; what the player sees on the cell is
        // the decoration made below.
        talker.mSetVisible(0);
        talker.mSetTalkScript(script, 0);
    }
    // This check follows the spawn, so a full decoration array costs the seat its decoration but
    // not its talk unit.
    if (objects->decorationCount >= kFieldDecorationCapacity) {
        ReportFull(objects, "decorations", kFieldDecorationCapacity);
        return;
    }
    ChrAnmObj& decoration = objects->decorations[objects->decorationCount++];
    decoration.mInitDisplay();
    decoration.mCreateAnimation(9004, -1, pose);
    PlaceActor(decoration, x, lift, z);
}

}  // namespace

namespace {

// One kind of the field's display objects for a frame: each live one stands
// on the ground and follows the game camera; shown, it keeps its motion and
// casts no shadow, otherwise it is hidden.
void StepFieldActors(ChrAnmObj* actors, int32_t count, int32_t capacity, int32_t shown) {
    // The clamp keeps the walk inside the array whatever the count holds; a negative count steps
    // nothing.
    const int32_t n = count < 0 ? 0 : count > capacity ? capacity : count;
    for (int32_t i = 0; i < n; ++i) {
        ChrAnmObj& actor = actors[i];
        if (!actor.mIsActive()) continue;
        actor.mSnapToGround();
        actor.mUpdateDisplay(&g_GameCamera, 0);
        // Hidden actors have been grounded and updated above as well, so switching them on needs
        // no catching up. Only visibility and shadow mode depend on the switch.
        if (shown != 0) {
            actor.mSetVisibleQuiet(1);
            actor.mShadowMode = 0;
        } else {
            actor.mSetVisibleQuiet(0);
        }
    }
}

}  // namespace

namespace {

// Whether the piece models' row holds its file (from the set-up's load to
// the clear's unload).
bool g_PieceModelsLoaded = false;

// The piece objects' models: "form_obj.obf" of the start pack, which the
// boot keeps open, into their 3D-manager row, whose buffers are then built.
// A row that holds its file already is kept: piece objects may still show
// its models.
void LoadPieceModels() {
    static constexpr const char* kPieceModelFile = "form_obj.obf";
    static constexpr const char* kStartPack = "Data/DATA/START.dat";
    if (g_PieceModelsLoaded) return;
    // With no registry the pointer stays empty and takes the same path as a pack that is not open:
    // a log line and no models.
    const clsFileArchivePtr archive = g_FileRegistry ? g_FileRegistry->mFind(kStartPack) : clsFileArchivePtr();
    // Both failures leave g_PieceModelsLoaded false, so the next set-up tries again. The size test
    // comes first, and a negative size means the loader is not called at all.
    if (!archive) {
        std::fprintf(stderr, "base field objects: pack \"%s\" is not open\n", kStartPack);
    } else if (archive->mGetSize(kPieceModelFile) < 0 ||
               gLoad3DTextures(archive.get(), kPieceModelFile, kModelRow) != 0) {
        std::fprintf(stderr, "base field objects: \"%s\" could not be loaded\n", kPieceModelFile);
    } else {
        // The buffers are built from the loaded file, so this runs only after a load that returned
        // 0, and the flag is set last.
        gBuildModelRow(kModelRow);
        g_PieceModelsLoaded = true;
    }
}

}  // namespace

void stcBaseFieldObjects::mSetColourFollow(int32_t value) {
    for (int32_t& word : colourFollow) word = value;
    // With value 0 all four words stay 0, alpha included. Otherwise a map colour of 0.5 becomes 64
    // and 1.0 becomes 128; fractions are cut, so 0.7 (89.6) gives 89.
    int32_t rgba[4] = {0, 0, 0, 0};
    if (value != 0) {
        for (int32_t k = 0; k < 3; ++k) rgba[k] = static_cast<int32_t>(g_HexMap.m_colour[k] * 128.0f);
        rgba[3] = 128;
    }
    // Reaches the actors counted at the time of the call; slots past the count are left alone.
    const auto recolour = [&rgba](ChrAnmObj* actors, int32_t count, int32_t capacity) {
        const int32_t n = count < 0 ? 0 : count > capacity ? capacity : count;
        for (int32_t i = 0; i < n; ++i) actors[i].mSetColour(rgba[0], rgba[1], rgba[2], rgba[3], 0);
    };
    recolour(pieceObjects, pieceObjectCount, kFieldPieceObjectCapacity);
    recolour(markers, markerCount, kFieldMarkerCapacity);
    recolour(decorations, decorationCount, kFieldDecorationCapacity);
}

void stcBaseFieldObjects::mSetup() {
    active = showPieces = showOverlay = showMarkers = showDecorations = 1;
    // Whole arrays are initialised, not just counted entries, because the rebuilds later reset
    // every slot whether or not it was used.
    for (ChrAnmObj& actor : pieceObjects) actor.mInitDisplay();
    for (ChrAnmObj& actor : markers) actor.mInitDisplay();
    for (ChrAnmObj& actor : decorations) actor.mInitDisplay();
    pieceObjectCount = markerCount = decorationCount = 0;
    gBuildLayoutFloorGrids(&grids);
    for (int32_t i = 0; i < kLayoutGroupCapacity; ++i) {
        groupAlpha[i] = kAlphaAtRest;
        groupHighlight[i] = 0;
        // A step of -1 belongs with the alpha at its top: the first pulse of a highlighted group
        // then goes from 112 to 109.
        groupPulseStep[i] = -1;
    }
    LoadPieceModels();
}

void gSetupBaseFieldObjects(stcBaseFieldObjects* objects) { objects->mSetup(); }

void gClearBaseFieldObjects(stcBaseFieldObjects* objects) {
    // Going inactive first makes the frame step and the animation restart return early from here
    // on.
    objects->active = 0;
    for (int32_t i = 0; i < objects->pieceObjectCount && i < kFieldPieceObjectCapacity; ++i)
        objects->pieceObjects[i].mReset();
    for (ChrAnmObj& marker : objects->markers) marker.mReset();
    for (int32_t i = 0; i < objects->decorationCount && i < kFieldDecorationCapacity; ++i)
        objects->decorations[i].mReset();
    objects->pieceObjectCount = objects->markerCount = objects->decorationCount = 0;
    gClearCellMarkers();
    gRebuildCellMarkers();
    // The piece models' row is given back at once.
    gUnloadModelRow(kModelRow, 1);
    // Cleared together with the row, so that the next set-up loads the file again. The piece
    // objects were reset further up, before the models they show were unloaded.
    g_PieceModelsLoaded = false;
}

void gRebuildPieceObjects(stcBaseFieldObjects* objects) {
    for (ChrAnmObj& actor : objects->pieceObjects) actor.mReset();
    objects->pieceObjectCount = 0;
    // With the flag set the old piece objects are already gone, while talk units and decorations
    // stay as the last rebuild left them.
    if (gCheckGameFlag(kNoPieceObjectsFlag) != 0) return;
    for (clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || unit.mRecord == nullptr) continue;
        // Talk units of the previous rebuild go before the seat walk, because AddSpecial spawns
        // them anew. The range 6500 to 6502 is inclusive.
        if (unit.mRecord->classId >= 6500 && unit.mRecord->classId <= 6502) unit.mRelease();
    }
    for (ChrAnmObj& decoration : objects->decorations) decoration.mReset();
    objects->decorationCount = 0;
    stcBaseLayout& layout = g_GameWork.baseLayout;
    for (int32_t x = 0; x < kLayoutGridSize; ++x) {
        for (int32_t y = 0; y < kLayoutGridSize; ++y) {
            const stcPlacedSeat* seat = gFindSeatAt(x, y);
            // A covering piece of 0 means that nothing covers the seat.
            if (seat == nullptr || seat->mGetCoveringPiece() == 0) continue;
            stcLayoutPiece* piece = layout.mFindPiece(seat->mGetCoveringPiece());
            if (piece == nullptr) continue;
            // A layout cell is 24 world units wide and 12 reaches its centre: x = 3 gives 84. The
            // stand height is asked by map cell, two to a layout cell each way, so the same x
            // becomes 6 there.
            const float wx = static_cast<float>(24 * x + 12);
            const float wz = static_cast<float>(24 * y + 12);
            const float h = gGetCellStandHeight(2 * x, 2 * y);
            // The level is brought up to date before mGetLevelValue picks the model from the row;
            // the other way round the object could show the model of an outdated level.
            piece->mUpdateLevel();
            if (objects->pieceObjectCount >= kFieldPieceObjectCapacity) {
                // A full array does not end the walk: later covered seats still need their level
                // update and their talk unit.
                ReportFull(objects, "covered seats", kFieldPieceObjectCapacity);
            } else {
                ChrAnmObj& object = objects->pieceObjects[objects->pieceObjectCount++];
                object.mInitDisplay();
                object.mAttachModel(kModelRow, piece->mGetLevelValue());
                PlaceActor(object, wx, h, wz);
                object.mSetModelRotation(0.0f, 0.0f, 0.0f, 0);
            }
            AddSpecial(objects, piece->id, wx, wz);
        }
    }
}

void gPlaceRosterOnLayout(stcBaseFieldObjects* objects) {
    for (ChrAnmObj& marker : objects->markers) marker.mReset();
    objects->markerCount = 0;
    const stcGameWork& work = g_GameWork;
    // A negative first seat is taken as 0, and the loop also stops at kSeatCount, so the floor's
    // own bounds cannot lead outside the seat array.
    const int32_t first = work.floorFirstSeat < 0 ? 0 : work.floorFirstSeat;
    for (int32_t s = first; s <= work.mGetLastFloorSeatIndex() && s < kSeatCount; ++s) {
        const stcPlacedSeat& seat = work.seats[s];
        const uint16_t m = gGetSeatMapId(&seat);
        if (m == 0) continue;
        const stcMapRecord* a = gFindActiveMapRecord(m);
        // A seat answers to two map ids, its own and the one 10 above: a seat with map 5 is also
        // marked for map 15. An id counts as closed only when its record is found and value48 is
        // 0; a missing record does not close it.
        const stcMapRecord* b = gFindActiveMapRecord(static_cast<uint16_t>(m + 10));
        const bool aClosed = a != nullptr && a->value48 == 0;
        const bool bClosed = b != nullptr && b->value48 == 0;
        bool listed = false;
        const int32_t entries = work.listedItemList.listedItemCount < 16 ? work.listedItemList.listedItemCount : 16;
        for (int32_t e = 0; e < entries && !listed; ++e) {
            const uint16_t named = work.listedItemList.listedItems[e].mapId;
            // An entry that names a closed map is passed over without ending the search. With map
            // 5 closed and 15 open, an entry for 5 does nothing, but a later entry for 15 still
            // marks the seat.
            if ((named == m && aClosed) || (named == m + 10 && bClosed)) continue;
            listed = named == m || named == m + 10;
        }
        if (!listed) continue;
        if (objects->markerCount >= kFieldMarkerCapacity) {
            ReportFull(objects, "marked seats", kFieldMarkerCapacity);
            // Nothing but markers is made in this loop, so a full array can end it, unlike the
            // walk in gRebuildPieceObjects.
            return;
        }
        const int32_t cell = seat.mGetPackedPosition();
        const float wx = static_cast<float>(24 * gLayoutCellX(cell) + 12);
        const float wz = static_cast<float>(24 * gLayoutCellY(cell) + 12);
        float h = gGetStandHeight(wx, wz) - 4.0f;
        const stcCharaRecord* sitter = g_GameWork.mFindCharacterOnSeatType(seat.seatType);
        if (sitter != nullptr) {
            // A fallen sitter lowers the marker by 22, another by its class
            // row's height less 2.
            const uint8_t* row = sitter->mGetClassRow();
            if (gGetCharacterLifeState(sitter) == 2) {
                h -= 22.0f;
            } else if (row != nullptr) {
                // A class height of 20 takes 18 off y. A sitter without a class row leaves the
                // height as it was.
                h -= static_cast<float>(Zant::Core::ReadU16(row + kClassRowHeight)) - 2.0f;
            }
        }
        // These pieces replace the height worked out above, sitter included. Each value is 6 less
        // than the lift AddSpecial gives the same committee's decoration (-30, -23 and -31), so
        // the pairs have to be changed together.
        switch (seat.mGetCoveringPiece()) {
        case 0: break;
        case 4: h = -36.0f; break;
        case 25: h = -29.0f; break;
        case 27: h = -37.0f; break;
        default: break;
        }
        ChrAnmObj& marker = objects->markers[objects->markerCount++];
        marker.mInitDisplay();
        marker.mCreateAnimation(9004, -1, 17);
        PlaceActor(marker, wx, h, wz);
    }
}

void gRebuildFieldGrid(stcBaseFieldObjects* objects) {
    // The seats are refreshed first because the piece objects and the markers are both placed from
    // them.
    gRefreshSeats();
    gRebuildPieceObjects(objects);
    gRebuildLayoutVariants(&objects->grids);
    gPlaceRosterOnLayout(objects);
}

void gDropGroupMemberAnimations() {
    const stcBaseLayout& layout = g_GameWork.baseLayout;
    for (int32_t g = 0; g < layout.mGetGroupCount(); ++g) {
        const stcLayoutGroup& group = layout.groups[g];
        for (int32_t i = 0; i < group.mGetMemberCount(); ++i) {
            const int32_t m = group.members[i];
            // Members are roster indices, so the empty mark and anything past the roster are
            // dropped before the array is indexed.
            if (m == kNoLayoutMember || m >= kRosterCapacity) continue;
            if (clsCharacter* unit = gFindBattleUnitByCharacter(&g_GameWork.roster[m])) gDropUnitAttachedAnimation(unit);
        }
    }
}

// Sets the switches alone: actors follow at the next frame step, and the cursor mark keeps its
// value, unlike in gSetFieldObjectsShown.
void gSetFieldObjectsMode(stcBaseFieldObjects* objects, int32_t value) {
    objects->showPieces = objects->showOverlay = objects->showMarkers = objects->showDecorations = value;
}

void gSetLayoutCursorMark(stcBaseFieldObjects* objects, int32_t value) { objects->cursorMark = value; }

void gSetFieldObjectsShown(stcBaseFieldObjects* objects, int32_t value) {
    objects->showPieces = objects->showOverlay = objects->showMarkers = objects->showDecorations = value;
    // Hidden at once; the next frame step shows what is switched on.
    StepFieldActors(objects->markers, objects->markerCount, kFieldMarkerCapacity, 0);
    StepFieldActors(objects->pieceObjects, objects->pieceObjectCount, kFieldPieceObjectCapacity, 0);
    StepFieldActors(objects->decorations, objects->decorationCount, kFieldDecorationCapacity, 0);
    if (value == 0) objects->cursorMark = 0;
}

void gRestartFieldObjectAnimations(stcBaseFieldObjects* objects) {
    if (objects->active == 0) return;
    const auto restart = [](ChrAnmObj* actors, int32_t count, int32_t capacity) {
        const int32_t n = count < 0 ? 0 : count > capacity ? capacity : count;
        for (int32_t i = 0; i < n; ++i) {
            ChrAnmObj& actor = actors[i];
            if (!actor.mIsActive() || actor.mAnim == nullptr) continue;
            clsAnimPlayManager* anim = actor.mAnim;
            anim->mSetAnimation(anim->entryId, anim->animId, 255, 255);
            if (anim->animId != 0) anim->mPlay(0);
        }
    };
    // Piece objects are left out because they carry an attached model, while decorations and
    // markers are made with mCreateAnimation.
    restart(objects->decorations, objects->decorationCount, kFieldDecorationCapacity);
    restart(objects->markers, objects->markerCount, kFieldMarkerCapacity);
}

void gSetGroupHighlight(stcBaseFieldObjects* objects, int32_t group, int32_t value) {
    if (group < 0 || group >= kLayoutGroupCapacity) return;
    // A value other than 0 leaves alpha and step alone, so setting it again on a pulsing group
    // does not restart the pulse.
    objects->groupHighlight[group] = value;
    if (value == 0) {
        objects->groupAlpha[group] = kAlphaAtRest;
        objects->groupPulseStep[group] = -1;
    }
}

void gPulseGroupHighlights(stcBaseFieldObjects* objects) {
    for (int32_t i = 0; i < kLayoutGroupCapacity; ++i) {
        if (objects->groupHighlight[i] == 0) continue;
        // The sum is signed and is clamped before it goes back into 16 bits. From 112 it takes 25
        // steps of 3 to reach 37; the next gives 34, which is held at 37 and turns the direction.
        // The top does the same with 115, so a full cycle takes 52 calls.
        int32_t alpha = objects->groupAlpha[i] + 3 * objects->groupPulseStep[i];
        if (alpha > kAlphaAtRest) {
            alpha = kAlphaAtRest;
            objects->groupPulseStep[i] = -1;
        } else if (alpha < kAlphaLow) {
            alpha = kAlphaLow;
            objects->groupPulseStep[i] = 1;
        }
        objects->groupAlpha[i] = static_cast<uint16_t>(alpha);
    }
}

// ------------------------------------------------------------- the overlay

namespace {

// White with an alpha of 67 in the low byte, used for the blocked seats as well as the floor
// tiles.
constexpr uint32_t kFloorTileColour = 0xFFFFFF43u;

// A tile over cell (x, y) at a scale, lifted by its stack.
stcLayoutTile Tile(const stcBaseFieldObjects* objects, LayoutTileKind kind, int32_t x, int32_t y, float scale,
                   uint32_t colour, int32_t stack) {
    // Shrinks the tile evenly about its centre: scale 0.8 gives an inset of 2.4 on each side and a
    // tile 19.2 wide.
    const float inset = 12.0f * (1.0f - scale);
    const uint8_t variant = objects->grids.variant[x * kLayoutGridSize + y];
    stcLayoutTile tile{};
    tile.kind = kind;
    tile.x = x;
    tile.y = y;
    tile.x0 = static_cast<float>(24 * x) + inset;
    tile.z0 = static_cast<float>(24 * y) + inset;
    tile.x1 = static_cast<float>(24 * x + 24) - inset;
    tile.z1 = static_cast<float>(24 * y + 24) - inset;
    // The stack sets tiles of one cell apart by 0.2, so they do not share a plane: stack 2 lies
    // 0.7 off the stand height.
    tile.height = gGetCellStandHeight(2 * x, 2 * y) - 0.3f - 0.2f * static_cast<float>(stack);
    // The atlas holds eight variants to a row, each 32 texels square: variant 10 is at u 64, v 32.
    tile.u = 32 * (variant % 8);
    tile.v = 32 * (variant / 8);
    tile.w = tile.h = 32;
    tile.colour = colour;
    tile.stack = stack;
    return tile;
}

}  // namespace

int32_t gBuildLayoutOverlayTiles(const stcBaseFieldObjects* objects, stcLayoutTile* out, int32_t max) {
    int32_t count = 0;
    // Tiles past max are dropped without a sign, so a returned count equal to max may mean that
    // the list was cut short.
    auto put = [&count, out, max](const stcLayoutTile& tile) {
        if (count < max) out[count++] = tile;
    };
    for (int32_t x = 0; x < kLayoutGridSize; ++x) {
        for (int32_t y = 0; y < kLayoutGridSize; ++y) {
            if (objects->grids.floor[x * kLayoutGridSize + y] == 0)
                put(Tile(objects, LayoutTileKind::kFloor, x, y, 1.0f, kFloorTileColour, 0));
        }
    }
    // Both counters run across all groups, so groups that share a cell stack their tiles and
    // leader marks there.
    uint8_t tiles[kLayoutGridSize][kLayoutGridSize] = {};
    uint8_t leaders[kLayoutGridSize][kLayoutGridSize] = {};
    const stcBaseLayout& layout = g_GameWork.baseLayout;
    for (int32_t g = 0; g < layout.mGetGroupCount(); ++g) {
        const stcLayoutGroup& group = layout.groups[g];
        // The slot number g also indexes groupAlpha, whereas the colour goes by the group's id;
        // the two need not agree.
        if (group.inUse == 0) continue;
        // Group 1's colour is 0 whole, its alpha included.
        const uint32_t colour =
            group.id == 1 ? 0u : (gLayoutGroupColour(group.id) & 0xFFFFFF00u) | (objects->groupAlpha[g] & 0xFFu);
        for (int32_t i = 0; i < group.mGetCellCount(); ++i) {
            const stcLayoutCell cell = group.mGetGridCell(i);
            // The unsigned cast turns a negative coordinate into a large one (-1 becomes 65535),
            // so the single upper test below rejects both ends.
            const uint16_t ux = static_cast<uint16_t>(cell.x);
            const uint16_t uy = static_cast<uint16_t>(cell.y);
            if (ux > 31 || uy > 31) continue;
            const int16_t seatRow = objects->grids.seat[ux * kLayoutGridSize + uy];
            if (seatRow < 0) continue;
            const stcPlacedSeat* seat = gFindSeatAt(ux, uy);
            // Blocked seats are left to the last pass, which gives them a tile of their own kind.
            if (seat == nullptr || seat->mIsBlocked() || !seat->mIsUsable()) continue;
            const int32_t n = tiles[ux][uy];
            // Each further tile on a cell is a tenth smaller, which leaves the ones before it
            // visible as a border: the third, with n = 2, has scale 0.8.
            put(Tile(objects, LayoutTileKind::kGroup, ux, uy, 1.0f - static_cast<float>(n) / 10.0f, colour, n));
            // The leader mark goes with the group's cell at index 1, not the one at index 0.
            if (i == 1) {
                const float k = static_cast<float>(leaders[ux][uy]);
                stcLayoutTile mark = Tile(objects, LayoutTileKind::kLeader, ux, uy, 1.0f, colour, n);
                // The mark is 16 units wide, centred in the 24 of the cell, and each earlier mark
                // there shifts it by 0.4: the second runs from 4.4 to 20.4.
                mark.x0 = static_cast<float>(24 * ux) + 4.0f + 0.4f * k;
                mark.z0 = static_cast<float>(24 * uy) + 4.0f + 0.4f * k;
                mark.x1 = static_cast<float>(24 * ux) + 20.0f + 0.4f * k;
                mark.z1 = static_cast<float>(24 * uy) + 20.0f + 0.4f * k;
                mark.height = gGetCellStandHeight(2 * ux, 2 * uy) - 0.3f - 0.4f * k - 0.2f * k;
                // Tile filled in the cell's variant piece, but the mark has its own texture and
                // uses the 16 x 16 texels at its origin.
                mark.u = mark.v = 0;
                mark.w = mark.h = 16;
                // Replaces the group tile count, so the depth of a mark goes by the number of
                // marks under it.
                mark.stack = leaders[ux][uy];
                put(mark);
                if (leaders[ux][uy] < 9) ++leaders[ux][uy];
            }
            // Stopping at 9 keeps the scale at 0.1 or more; a count of 10 would give a tile of no
            // size.
            if (tiles[ux][uy] < 9) ++tiles[ux][uy];
        }
    }
    const stcGameWork& work = g_GameWork;
    const int32_t first = work.floorFirstSeat < 0 ? 0 : work.floorFirstSeat;
    for (int32_t s = first; s <= work.mGetLastFloorSeatIndex() && s < kSeatCount; ++s) {
        const stcPlacedSeat& seat = work.seats[s];
        if (!seat.mIsBlocked()) continue;
        const int32_t cell = seat.mGetPackedPosition();
        const int32_t x = gLayoutCellX(cell);
        const int32_t y = gLayoutCellY(cell);
        // Tile indexes the variant grid without a check of its own, so a seat placed off the grid
        // has to be skipped here.
        if (x < 0 || x >= kLayoutGridSize || y < 0 || y >= kLayoutGridSize) continue;
        put(Tile(objects, LayoutTileKind::kBlocked, x, y, 1.0f, kFloorTileColour, 0));
    }
    return count;
}

// ------------------------------------------------------------- drawing

namespace {

constexpr uint16_t kLayoutOverlayLayer = 0x6000;
constexpr int32_t kCursorMarkPart = 10653;
constexpr int32_t kCursorMarkTexture = 18;
constexpr uint32_t kCursorMarkColour = 0x80808080u;

// The corners of a flat world rectangle at height y, in strip order with u
// along x and v along z.
void FlatQuad(float out[4][4], float x0, float z0, float x1, float z1, float y) {
    const float quad[4][4] = {{x0, y, z0, 1.0f}, {x1, y, z0, 1.0f}, {x0, y, z1, 1.0f}, {x1, y, z1, 1.0f}};
    // The size is taken from the local array because out is a pointer here, and its sizeof would
    // not cover the 16 floats.
    std::memcpy(out, quad, sizeof quad);
}

// The mean depth of the corners under the camera (z / w of their centre).
float QuadDepth(const float quad[4][4]) {
    stcTovMatrix viewProj;
    std::memcpy(&viewProj, tovGetViewProjMatrix(), sizeof viewProj);
    // Each corner has w = 1, so averaging x, y and z is enough for the centre.
    stcTovVector centre{0.0f, 0.0f, 0.0f, 1.0f};
    for (int32_t i = 0; i < 4; ++i) {
        centre.x += quad[i][0] * 0.25f;
        centre.y += quad[i][1] * 0.25f;
        centre.z += quad[i][2] * 0.25f;
    }
    stcTovVector clip;
    tovVecTransformPoint(&clip, &centre, &viewProj);
    // A centre with w = 0 has no depth to divide out and gets 0.
    return clip.w != 0.0f ? clip.z / clip.w : 0.0f;
}

}  // namespace

void gDrawLayoutTile(const stcLayoutTile& tile, clsTovTexture* texture) {
    float quad[4][4];
    FlatQuad(quad, tile.x0, tile.z0, tile.x1, tile.z1, tile.height);
    // Tiles stacked on one cell have nearly the same centre, so their depths alone would hardly
    // tell them apart.
    const float depth = QuadDepth(quad) + 0.2f * static_cast<float>(tile.stack);
    tovDrawQuad3D(quad, depth, 0.0f, texture, tile.u, tile.v, tile.w, tile.h, tile.colour, kLayoutOverlayLayer, 1);
}

void gDrawLayoutOverlay(const stcBaseFieldObjects* objects) {
    // Floor tiles, a tile and a leader mark per group cell and the blocked
    // seats: at most four a cell and one more a blocked seat.
    static stcLayoutTile tiles[4 * kLayoutGridSize * kLayoutGridSize + kSeatCount];
    // The buffer is static and refilled on each call, so only its first count entries belong to
    // this frame.
    const int32_t count = gBuildLayoutOverlayTiles(objects, tiles, static_cast<int32_t>(std::size(tiles)));
    for (int32_t i = 0; i < count; ++i) {
        const stcLayoutTile& tile = tiles[i];
        clsTovTexture* texture = tile.kind == LayoutTileKind::kGroup    ? g_WorldMapTextures[0]
                                 : tile.kind == LayoutTileKind::kLeader ? g_WorldMapTextures[3]
                                                                        : g_WorldMapTextures[1];
        gDrawLayoutTile(tile, texture);
    }
}

void gDrawLayoutCursorMark(int32_t x, int32_t y) {
    const stcTextureInfo* part = gFindTextureInfo(kCursorMarkPart);
    if (part == nullptr) return;
    const float x0 = static_cast<float>(24 * x), z0 = static_cast<float>(24 * y);
    float quad[4][4];
    // An offset of 0.4 keeps the mark out of the plane of an unstacked tile, which lies at 0.3.
    FlatQuad(quad, x0, z0, x0 + 24.0f, z0 + 24.0f, gGetCellStandHeight(2 * x, 2 * y) - 0.4f);
    tovDrawQuad3D(quad, QuadDepth(quad), 0.0f, gGetUiTexture(kCursorMarkTexture), part->mU, part->mV,
                  part->mTexelWidth, part->mTexelHeight, kCursorMarkColour, kLayoutOverlayLayer, 1);
}

void gDrawLayoutCellQuad(stcBaseFieldObjects*, int32_t mapX, int32_t mapY, float lift, const int32_t colour[4]) {
    // Map cells are 12 units wide, half a layout cell, so the quad may straddle two layout cells:
    // mapX 5 covers 60 to 84.
    const float x0 = static_cast<float>(12 * mapX), z0 = static_cast<float>(12 * mapY);
    float quad[4][4];
    FlatQuad(quad, x0, z0, x0 + 24.0f, z0 + 24.0f, gGetCellStandHeight(mapX, mapY) - lift);
    tovDrawQuad3DPlain(quad, QuadDepth(quad), nullptr, 0, 0, 0, 0, gPackColor(colour), kLayoutOverlayLayer, 1);
}

void gUpdateBaseFieldObjects(stcBaseFieldObjects* objects) {
    if (objects->active == 0) return;
    StepFieldActors(objects->markers, objects->markerCount, kFieldMarkerCapacity, objects->showMarkers);
    StepFieldActors(objects->pieceObjects, objects->pieceObjectCount, kFieldPieceObjectCapacity, objects->showPieces);
    StepFieldActors(objects->decorations, objects->decorationCount, kFieldDecorationCapacity, objects->showDecorations);
    // Pulsing before the overlay is drawn lets the tiles take this frame's alpha.
    gPulseGroupHighlights(objects);
    if (objects->showOverlay != 0) gDrawLayoutOverlay(objects);
    // Independent of showOverlay: the mark is drawn even while the overlay is off, and after the
    // tiles when both are on.
    if (objects->cursorMark != 0) {
        const int32_t cell = gWorldToBaseGridCell(g_Cursor.mPos[0], g_Cursor.mPos[2]);
        gDrawLayoutCursorMark(gLayoutCellX(cell), gLayoutCellY(cell));
    }
}
