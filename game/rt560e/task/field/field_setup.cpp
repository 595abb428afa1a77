/*
 * Brings the base field up and takes it down again. gFieldSetup restores the avatar and camera
 * from one of two saved slots, chosen by flag 3413, then resets the shared display state,
 * recalculates the items and spawns the followers. In either slot the avatar is placed first,
 * because the camera reads its position. The ship's parts are built once and only placed again on
 * later entries. gResetFieldState releases the units, actors, animation tables and non-resident
 * objects.
 */
#include "game/rt560e/task/field/field_setup.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/character/unit/follower_slots.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/field_rules.h"
#include "game/rt560e/game/character/unit/follower_slots.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/character/unit/station_unit.h"
#include "game/rt560e/game/cursor/actor_pool.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/frame_display.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/play_record_levels.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/progress_scaling.h"
#include "game/rt560e/game/gamefuncs/ship_parts.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/noresidentobjmanager/noresidentobjmanager.h"
#include "game/rt560e/game/game/game_mode.h"
#include "game/rt560e/game/traceobj/chranm_services.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/entry/assembly_entry.h"
#include "game/rt560e/task/entry/base_field_entry.h"
#include "game/rt560e/task/field/field_residents.h"
#include "game/rt560e/task/field/field_standins.h"
#include "game/rt560e/task/field/field_tally.h"
#include "game/rt560e/task/field/torture_room.h"
#include "game/rt560e/task/field/field_walk.h"
#include "game/wrap/tisk/common/tov_math.h"

stcFieldShip g_FieldShip;
// Raised after the first build, so later setups skip it. Until then the release and show calls
// below do nothing.
uint8_t g_FieldShipBuilt = 0;
int32_t g_BgSavedFullScreenTexture = 0;
int32_t g_FieldKeepSetup = 0;
uint8_t g_FieldFollowersShown = 0;
uint8_t g_FieldGridShown = 0;
uint8_t g_GridOverlayOption = 1;
uint8_t g_FacilityCode = 0;

namespace {

constexpr float kFieldDegToRad = 3.14159265358979f / 180.0f;
constexpr int32_t kFieldShipBuildRows[6] = {274, 275, 276, 277, 278, 279};
constexpr uint16_t kFieldShipSetRow = 106;
// ShipParts.dat row: the mount set word at 68, position triples from 72.
constexpr size_t kShipRowSetWord = 68;
constexpr size_t kShipRowPositions = 72;
// A row is 616 bytes: triples up to set 45 end inside it.
constexpr int32_t kShipRowSetCount = (616 - 72) / 12;
// Slot B's distance whenever flag 2312 does not ask for the saved one.
constexpr int16_t kSlotBCameraDistance = 1300;

// Flag 3221 selects the docked place. Since y grows downward, -30 puts the docked ship higher than
// the -10 of the other place. The order of the factors matters only undocked, because a rotation
// by 0 is the identity.
void FieldShipMatrix(float out[4][4]) {
    const bool docked = gCheckGameFlag(3221) != 0;
    stcTovMatrix rotation;
    tovMatrixIdentity(&rotation);
    tovMatrixRotateY(&rotation, docked ? 0.0f : 1.5f);
    stcTovMatrix translation;
    if (docked) {
        tovMatrixTranslation(&translation, 457.0f, -30.0f, 210.0f);
    } else {
        tovMatrixTranslation(&translation, 190.0f, -10.0f, -40.0f);
    }
    stcTovMatrix product;
    tovMatrixMultiply(&product, &rotation, &translation);
    std::memcpy(out, product.m, sizeof product.m);
}

// Builds the six part rows once, then places the side parts with set b of
// their rows. A set outside the row's triples places nothing (a damaged
// table must not read past the row).
void FieldPlaceShip() {
    if (g_FieldShipBuilt == 0) {
        g_FieldShip.mClear();
        for (int32_t row : kFieldShipBuildRows) {
            gBuildPirateShip(&g_PirateShip, row, 0);
            ++g_FieldShip.mBuiltRows;
        }
        g_FieldShipBuilt = 1;
    }
    // Done before the set is checked, so the ship counts as not cleared even when no side part
    // gets a place.
    g_FieldShip.mCleared = 0;
    const uint8_t* setRow = gFindShipPartRow(kFieldShipSetRow);
    // The word is read as signed, so 0xFFFF becomes -1 and is turned away below. A missing row
    // falls back to set 0.
    const int32_t b = setRow != nullptr ? static_cast<int16_t>(Zant::Core::ReadU16(setRow + kShipRowSetWord)) : 0;
    FieldShipMatrix(g_FieldShip.mMatrix);
    // The set count truncates to 45, so sets 0 to 44 pass. Set 44 starts at byte 600 and ends at
    // 612, inside the 616-byte row; set 45 would end at 624.
    if (b < 0 || b >= kShipRowSetCount) return;
    for (int32_t i = 0; i < kFieldShipSideCount; ++i) {
        const uint8_t* row = gFindShipPartRow(kFieldShipSideRows[i]);
        // A missing row skips this part only; its placed mark stays as it was.
        if (row == nullptr) continue;
        const uint8_t* p = row + kShipRowPositions + 12 * static_cast<size_t>(b);
        for (int32_t k = 0; k < 3; ++k) {
            // The words are signed 32-bit integers. Without the step through int32_t a coordinate
            // of -5 would turn into about 4.29 billion.
            g_FieldShip.mSidePos[i][k] = static_cast<float>(static_cast<int32_t>(Zant::Core::ReadU32(p + 4 * k)));
        }
        g_FieldShip.mSidePlaced[i] = 1;
    }
}

// The avatar at a saved slot: its x, z and y, the ground under it; saved
// below its cell's stand height (y grows downward) it is put on the ground,
// saved above it is left to fall.
void FieldPlaceAvatar(const stcFieldPosition& slot) {
    float y = slot.mY;
    const float stand = gGetCellStandHeight(slot.mX / 12, slot.mZ / 12);
    g_Cursor.mSetPosition(slot.mX, y, slot.mZ);
    g_Cursor.mGroundY = y;
    // With a stand height of -20, a saved y of 0 lies below the ground and is raised to -20. A
    // saved y of -50 lies above it and is kept.
    if (stand < y) {
        y = stand;
        g_Cursor.mPos[1] = y;
        g_Cursor.mGroundY = y;
    }
}

// Call it after the avatar is placed. The view is three words, two angles in degrees and a
// distance, laid out alike for both slots.
void FieldAimCamera(const int16_t* view) {
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], g_Cursor.mGroundY, g_Cursor.mPos[2], 0.0f);
    g_GameCamera.mSetAngles(view[0] * kFieldDegToRad, view[1] * kFieldDegToRad, 0.0f, 0.0f);
    g_GameCamera.mSetDistance(view[2], 0.0f);
}

// Replaces the first active unit of class 3001 by a freshly spawned one in the same unit slot,
// with the same place, facing, level, talk and pose. It stops after one; further units of that
// class are left alone.
void FieldRebuildClass3001() {
    for (clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || unit.mRecord == nullptr || unit.mRecord->classId != 3001) continue;
        // All that must survive is copied out first, since the release and the spawn work on this
        // same unit object.
        const float x = unit.mPos[0], y = unit.mPos[1], z = unit.mPos[2];
        const int16_t facing = unit.mFacing;
        const uint32_t talk = unit.mTalkScript;
        const int16_t mode = unit.mTalkMode;
        const int32_t level = unit.mRecord->level;
        const int16_t extraAnim = unit.mAnimVariant;
        unit.mRelease();
        gSpawnEnemyIntoUnit(&unit, 600, 2, level, x, y, z, facing, 0, false);
        unit.mSetTalkScript(talk, mode);
        if (extraAnim != 0) {
            // The rebuilt unit shows the pose it stood in before.
            unit.mAnimVariant = extraAnim;
            unit.mCreateAnimation(9004, -1, extraAnim);
            unit.mSetVisibleQuiet(1);
        }
        unit.mRequestMotion(100);
        return;
    }
}

// With flag 1400 or 1300 set, flag 9601 decides; with both clear, flag 9600 decides. The deciding
// flag must be clear for followers to appear, and the other one has no effect.
bool FieldFollowersAllowed() {
    const bool story = gCheckGameFlag(1400) != 0 || gCheckGameFlag(1300) != 0;
    const bool allClear = gCheckGameFlag(1400) == 0 && gCheckGameFlag(1300) == 0 && gCheckGameFlag(9600) == 0;
    return (story && gCheckGameFlag(9601) == 0) || allClear;
}

}  // namespace

// Resets the marks only. The built rows and g_FieldShipBuilt are untouched, so the next placing
// does not build again.
void stcFieldShip::mClear() {
    mCleared = 1;
    for (int32_t i = 0; i < kFieldShipSideCount; ++i) {
        mSideShown[i] = 0;
        mSidePlaced[i] = 0;
    }
}

// Drops the placed marks but keeps the shown marks; the next FieldPlaceShip sets the places again.
void stcFieldShip::mReleaseParts() {
    ++mReleaseCount;
    for (int32_t& placed : mSidePlaced) placed = 0;
}

void gSetFieldKeepSetup(int32_t keep) { g_FieldKeepSetup = keep; }

void gFieldEntryCamera() {
    g_GameCamera.mApply();
    g_GameCamera.mReset();
    g_Bg.mMode = 0;
    gSetPartyLimits();
    gClearGameFlag(2246);
}

void gReleaseFieldShipParts() {
    if (g_FieldShipBuilt != 0) g_FieldShip.mReleaseParts();
}

void gSetFieldShipPartsShown(uint8_t shown) {
    if (g_FieldShipBuilt == 0) return;
    for (int32_t& s : g_FieldShip.mSideShown) s = shown;
}

// Gives the script task the same test that the setup uses.
bool gFieldFollowersAllowed() { return FieldFollowersAllowed(); }

// The field mode is settled early because the notices further down depend on it. Flag 3413 then
// picks slot A when clear and slot B when set, and the steps after the branch serve both.
void gFieldSetup() {
    // 1-3: the avatar as the leader, the gimmicks' state, the grid.
    gClearGameFlag(3415);
    // In mode type 1 the leader's animation bank is requested and waited for before the avatar
    // takes on the leader's appearance.
    if (gGetGameModeType() == 1) {
        gRequestBankAnimeAndWait(0, gGetLeaderClassId());
    }
    gClearGameFlag(1380);
    g_Cursor.mReset();
    g_Cursor.mSetLeaderAppearance();
    if (g_FieldGridShown != 0) {
        g_FieldGridShown = 1;
        gSetCellMarkerAlpha(80);
        gRebuildCellMarkers();
    }
    gBgSetGradientForMap();

    // 4: the mode the task starts in.
    if (g_FieldMode == 0) gSetFieldMode(kFieldModeFreshEntry);
    // Pending talks win over whatever mode was set, including the fresh entry chosen just above.
    if (gFieldPendingTalks() != 0) gSetFieldMode(kFieldModePendingTalks);

    if (gCheckGameFlag(3413) == 0) {
        // 5: slot A.
        if (gCheckGameFlag(2060) == 0 || (gCheckGameFlag(3799) != 0 && gCheckGameFlag(3221) == 0) ||
            gCheckGameFlag(1400) != 0) {
            // The ship is placed only with flag 2060 set and flag 1400 clear, and not while flag
            // 3799 is set with 3221 clear, the same pair that brings out the town residents.
            g_FieldShip.mClear();
        } else {
            FieldPlaceShip();
        }
        g_BgSavedFullScreenTexture = g_Bg.mMode;
        g_GameWork.g_MapType = 0;
        g_FacilityCode = 0;
        const stcFieldPosition slot = gGetBaseFieldPosition();
        g_Cursor.mSetFacing(slot.mFacing);
        if (gCheckGameFlag(3799) != 0 && gCheckGameFlag(3221) == 0) gPlaceTownResidents();
        if (gIsFeatureAvailable(4, 0) && gCheckGameFlag(8607) != 0) FieldRebuildClass3001();
        // A one-time request, cleared below, to move slot A next to battle unit 61. With flag 3414
        // set the request is dropped and the slot keeps its position.
        if (gCheckGameFlag(3798) != 0) {
            if (gCheckGameFlag(3414) == 0) {
                gBuildCellHeightGrid(false);
                const clsCharacter& u = g_BattleUnits[61];
                // The fraction is cut before the offset: a unit at x 130.8 saves 125. The facing
                // stays the one slot A already had.
                gSetFieldPosition(static_cast<int16_t>(static_cast<int32_t>(u.mPos[0]) - 5),
                                  static_cast<int16_t>(static_cast<int32_t>(u.mPos[1])),
                                  static_cast<int16_t>(static_cast<int32_t>(u.mPos[2]) - 5), slot.mFacing);
            }
            gClearGameFlag(3798);
        }
        // In assembly state 12 the stage view takes the place of the avatar and camera setup, and
        // the followers are left out further down as well.
        if (gAssemblyGetState() == 12) {
            gViewAssemblyStage();
        } else {
            gBuildCellHeightGrid(false);
            // Slot A is read again here and not taken from the local copy, which is out of date if
            // the flag 3798 step has just moved it.
            FieldPlaceAvatar(gGetBaseFieldPosition());
            // Cells are 12 units wide and the fraction is cut before dividing: x 30.7 becomes 30
            // and falls in cell 2.
            g_Cursor.mCellX = static_cast<int16_t>(static_cast<int32_t>(g_Cursor.mPos[0]) / 12);
            g_Cursor.mCellZ = static_cast<int16_t>(static_cast<int32_t>(g_Cursor.mPos[2]) / 12);
            g_Cursor.mSetGravity(-1.0f, false);
            g_GameWork.g_CameraDistance = g_GameWork.fieldState[2];
            FieldAimCamera(&g_GameWork.fieldState[0]);
        }
        // Entering with pending talks or on the way back from the assembly, no notices are raised
        // here; the script task raises them itself on result -1.
        if (g_FieldMode != kFieldModePendingTalks && g_FieldMode != kFieldModeAssemblyReturn) {
            gRefreshUnlocks();
            const int32_t n = gFieldUnlockNotices(0);
            const int32_t m = gFieldClassNotices(n);
            gFieldNamePopups(n + m);
        }
    } else {
        // 6: slot B.
        if (gCheckGameFlag(3416) != 0) {
            gBgSetGradientForMap();
        } else {
            gBgSetGradientByKey(gCheckGameFlag(3414) != 0 ? 30004 : 30001);
        }
        const stcFieldPosition slot = gGetAltFieldPosition();
        g_Cursor.mSetFacing(slot.mFacing);
        FieldPlaceAvatar(slot);
        // Slot B's view is in words 6 to 8, in the same order as slot A's 0 to 2.
        int16_t* view = &g_GameWork.fieldState[6];
        // The flag keeps the saved distance for one entry and is then cleared. Without it the
        // default is also written back into the slot, replacing what was saved.
        if (gCheckGameFlag(2312) != 0) {
            g_GameWork.g_CameraDistance = view[2];
            gClearGameFlag(2312);
        } else {
            view[2] = kSlotBCameraDistance;
            g_GameWork.g_CameraDistance = kSlotBCameraDistance;
        }
        FieldAimCamera(view);
    }

    // 7: both slots.
    gSetEditorMarker(0);
    gResetCameraRotation();
    gResetScreenColourState();
    gResetFrameDisplayValues();
    gBgResetLayerParams();
    g_CameraFollowTarget = 0;
    gClearFieldTallyCounters();
    gSetWindowSkin(0);

    // 8: the torture room, or a background picture of the alternate field.
    if (gCheckGameFlag(3413) == 0) {
        gRefreshTortureRoomFlag();
    } else if (gCheckGameFlag(3416) != 0) {
        char name[32];
        // The remainder is 0 to 6, so the names run from illustbg00.qbtx to illustbg06.qbtx.
        std::snprintf(name, sizeof name, "illustbg%02d.qbtx", std::rand() % 7);
        gBgLoadImage(name);
        gRecordFlaggedFieldEntry();
    }

    // 9: the items.
    gClearGameFlag(1998);
    gClearGameFlag(1999);
    gClearGameFlag(2319);
    for (stcItemWork& item : g_GameWork.bag) {
        // Id 0 marks an empty place, which has nothing to recalculate.
        if (item.mGetItemId() != 0) item.mRecalc();
    }
    for (stcItemWork& item : g_GameWork.warehouse) {
        if (item.mGetItemId() != 0) item.mRecalc();
    }

    // 10: the followers.
    g_FieldFollowersShown = 0;
    // If any of the three tests fails the shown mark stays 0, which lets ScriptBackToField spawn
    // the followers later.
    if (FieldFollowersAllowed() && gAssemblyGetState() != 12 && gCheckGameFlag(2900) == 0) {
        g_FollowerSlots.mCheckChapter();
        g_FieldFollowersShown = 1;
        gSpawnFieldFollowers();
    }
}

// Releases what the field holds. The object lists come last because a missing manager ends the
// function early; a step added after them would be skipped in that case.
void gResetFieldState() {
    gReleaseBattleUnits(0);
    Station::clsStationUnit::mResetStation();
    g_Cursor.mReset();
    for (clsCharacter& unit : g_BattleUnits) unit.mRelease();
    for (ChrAnmObj& actor : g_EventActors) actor.mReset();
    gReleaseActorPool();
    g_MapGimmicks.mResetActors();
    g_FacilityCode = 0;
    // The wait comes before bank 2 is released, so pending table loads are finished by then.
    gWaitAnimeTablesAndRelease();
    gEnableAnimeTables(1);
    gReleaseAnimeBank2();
    gReleaseFieldShipParts();
    clsNoResidentObjManager* manager = g_NoResidentObjMgr;
    if (manager == nullptr) return;
    for (int32_t list = 0; list < 2; ++list) {
        // One by one, from the back, until the list is empty: each release
        // takes the entry out of the list.
        while (!manager->mGetList(list).empty()) {
            // With 3 entries a release that works leaves 2 and the loop goes on. If 3 remain, the
            // break gives up this list only, and the other list still gets its turn.
            const size_t before = manager->mGetList(list).size();
            manager->mRelease(manager->mGetList(list).back(), list);
            if (manager->mGetList(list).size() >= before) break;  // a release that keeps it would loop
        }
    }
}
