/*
 * Runs the walkable base: its setup, its frame step and its teardown. On each frame gBaseFieldMain
 * follows with the camera, picks the unit within talking reach, hands control to the step of the
 * current mode and then updates and draws the scene. Modes lie on a small stack, so a screen can
 * open over walking or seat editing and pop back. The avatar is the global cursor, roster
 * characters are battle units standing at their seats, and shared globals hold the talk target,
 * the leader's unit and the selected seats. Setup must run before the first step, as it fills the
 * units, the objects and the starting mode.
 */
#include "game/rt560e/task/basefield/base_field.h"

#include <cmath>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/character/unit/relation_events.h"
#include "game/rt560e/game/character/unit/thrown_objects.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/frame_display.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/field_pieces.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/layout_grid.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/script/script_actors.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/dimensionmap.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/hexmap/range_overlay.h"
#include "game/rt560e/game/noresidentobjmanager/noresidentobjmanager.h"
#include "game/rt560e/game/randommap/pirate_ship.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/traceobj/chranm_services.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/system/convenience/convenience.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/loadanimetable/mode_anime_banks.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/task/entry/assembly_entry.h"
#include "game/rt560e/task/basefield/assembly_in_base.h"
#include "game/rt560e/task/basefield/base_command_menu.h"
#include "game/rt560e/task/basefield/base_field_objects.h"
#include "game/rt560e/task/basefield/base_menu_screens.h"
#include "game/rt560e/task/facility/facility_frame.h"
#include "game/rt560e/task/basefield/base_field_parts.h"
#include "game/rt560e/task/basefield/ministry_posts.h"
#include "game/rt560e/task/basefield/relation_chart.h"
#include "game/rt560e/task/basefield/seat_edit.h"
#include "game/rt560e/task/entry/battle_entry.h"
#include "game/rt560e/task/entry/field_entry.h"
#include "game/rt560e/task/menu/dungeon_icons.h"
#include "game/rt560e/task/basefield/room_editor.h"

stcBaseField g_BaseField;

int32_t g_BaseFieldMode = 0;
uint8_t g_CellMarkerSwitch = 0;
uint8_t g_CellMarkerSetting = 1;
uint8_t g_BaseNoticeCounter = 0;
uint8_t g_BaseHabitBytes[2] = {};
// Modes waiting beneath the current one, oldest first. The current mode lives in g_BaseFieldMode
// and is not itself on the stack, so depth 0 still has a valid mode.
int32_t g_BaseFieldModeStack[kBaseFieldModeStackSize] = {};
int32_t g_BaseFieldModeDepth = 0;
int32_t g_LeaderRosterIndex = 0;
// Index into g_BattleUnits of the unit that stands in for the leader while the avatar serves as a
// marker, or -1 when there is none. It has to return to -1 whenever that unit is released, or a
// later release would hit whatever holds the slot by then.
int32_t g_LeaderUnit = -1;
// Battle unit index of the character in reach, or -1. gBaseFieldMain recomputes it before the mode
// step, and walk mode overwrites it again with the unit the avatar bumped into.
int32_t g_TalkTarget = -1;
int32_t g_SeatUnderAvatar = -1;
int32_t g_ProposerUnit = -1;
int32_t g_BaseCommandRow = 0;
int32_t g_BaseCommandSavedRow = 0;
uint8_t g_SelectedSeatCount = 0;
int32_t g_SelectedSeats[16] = {};
// Whom the camera follows: negative for no one, 0 for the avatar, 1 to 999 for battle unit value -
// 1, from 1001 for event actor value - 1001. So 3 means unit 2 and 1004 means actor 3.
int32_t g_CameraFollowTarget = 0;

void gViewAssemblyStage() {
    // The negative follow target has to be set, because BaseFollowWithCamera would otherwise aim
    // the camera back at the avatar on the next frame. The angles are radians: 30 degrees of pitch
    // and -45 of yaw.
    g_CameraFollowTarget = -1;
    g_GameCamera.mSetAngles(0.5235988f, -0.7853982f, 0.0f, 0.0f);
    g_GameCamera.mSetDistance(800.0f, 0.0f);
    g_GameCamera.mSetTarget(500.0f, 0.0f, 0.0f, 0.0f);
    g_Cursor.mSetPosition(500.0f, 0.0f, 0.0f);
    g_Cursor.mSetVisibleQuiet(0);
}

namespace {

constexpr int32_t kBaseDecideButton = 8;
constexpr int32_t kBaseCancelButton = 7;
constexpr uint32_t kBaseMouseRightPress = 0x400;
constexpr uint32_t kBaseMouseLeftClick = 0x1;
constexpr uint32_t kBaseMouseMiddlePress = 0x100000;
constexpr int32_t kBaseLayoutSize = 32;
// seat.dat row: WorldSuppress.dat row id at 4, facing at 10.
constexpr size_t kBaseSeatRowSuppressId = 4;
constexpr size_t kBaseSeatRowFacing = 10;
// WorldSuppress.dat row: id at 0, eight 32-bit requirement values from 4.
constexpr size_t kBaseSuppressValues = 4;

int32_t BaseNoPopups() { return 0; }
int32_t BaseNoStatusWindow(int32_t, int32_t, const stcCharaRecord*, int32_t, clsCharacter*) { return 0; }
void BaseNoSummary(int32_t, int32_t, clsCharacter*, int32_t) {}
void BaseNoCommitteeIcons(int32_t, int32_t, const stcCharaRecord*) {}
void BaseNoRedMessage(int32_t, int32_t, int32_t, int32_t) {}
int32_t BaseNoRelationView() { return 0; }
void BaseNoName(int32_t, int32_t, const int32_t*, const stcCharaRecord*) {}

const stcBaseFieldHooks kDefaultBaseFieldHooks = {BaseNoPopups, BaseNoStatusWindow, BaseNoSummary, BaseNoCommitteeIcons, BaseNoRedMessage,
                                                  BaseNoRelationView, BaseNoName};
// Callers invoke the entries without a null check, so a table installed here must have every
// function filled in.
stcBaseFieldHooks g_BaseFieldHookTable = kDefaultBaseFieldHooks;

bool BaseTalkRunning() { return script.mIsTalkActive(); }
bool BaseScriptRunning() { return script.mIsAnyScriptRunning(); }

bool BasePressed(int32_t button) { return gIsButtonPressed(button, 0) == 2; }

// The mouse services are optional; without them this reports no event, and the base still works by
// buttons alone.
bool BaseMouseEvent(uint32_t mask) {
    const stcCursorServices& s = gCursorServices();
    return s.mMouseButtons != nullptr && s.mMouseButtons(mask);
}

void BaseClearMouseEvents() {
    const stcCursorServices& s = gCursorServices();
    if (s.mMouseClearEvents != nullptr) s.mMouseClearEvents();
}

// Gives null for an index outside the live roster or beyond its 64 records, so callers may pass
// raw member bytes, empty slots included, and test the result.
stcCharaRecord* BaseRosterRecord(int32_t i) {
    if (i < 0 || i >= g_GameWork.rosterCount || i >= 64) return nullptr;
    return &g_GameWork.roster[i];
}

int32_t BaseRosterCount() {
    const int32_t n = g_GameWork.rosterCount;
    return n < 0 ? 0 : (n > 64 ? 64 : n);
}

// Null both for a missing record and for a character without a seat; the callers treat the two
// alike.
const stcPlacedSeat* BaseSeatOfRecord(const stcCharaRecord* record) {
    if (record == nullptr) return nullptr;
    const int32_t s = record->mGetSeatIndex();
    return s < 0 ? nullptr : &g_GameWork.seats[s];
}

// The facing is stored as a signed 16-bit value in the seat type's table row. With no seat or no
// row the result is 0, which the callers use as an ordinary facing.
int32_t BaseSeatFacing(const stcPlacedSeat* seat) {
    const uint8_t* row = seat != nullptr ? gFindSeatRow(seat->seatType) : nullptr;
    return row == nullptr ? 0 : static_cast<int16_t>(Zant::Core::ReadU16(row + kBaseSeatRowFacing));
}

// The leader's class follows the story (gGetLeaderClassId).
bool BaseIsLeader(const stcCharaRecord* record) {
    return record != nullptr && record->classId == gGetLeaderClassId();
}

// The avatar's layout cell as (x, z).
void BaseAvatarCell(int32_t* x, int32_t* z) {
    // The cell comes packed in one integer, x in the low half and z in the high half. Both halves
    // are sign-extended, so a position off the grid's low side stays negative: 0xFFFF in the low
    // half reads as x = -1, not 65535.
    const int32_t cell = gWorldToBaseGridCell(g_Cursor.mPos[0], g_Cursor.mPos[2]);
    *x = static_cast<int16_t>(cell & 0xFFFF);
    *z = static_cast<int16_t>(static_cast<uint32_t>(cell) >> 16);
}

void BaseReleaseLeaderUnit() {
    // The range check makes a second call harmless: after the first the index is -1 and nothing is
    // released again.
    if (g_LeaderUnit >= 0 && g_LeaderUnit < kBattleUnitCount) g_BattleUnits[g_LeaderUnit].mRelease();
    g_LeaderUnit = -1;
}

// The base's saved view (the game work's base view, as gSaveCameraStateB
// keeps it): the distance, also as the game work's camera distance, and the
// pitch and yaw in whole degrees.
void BaseApplySavedView() {
    // The saved angles are whole degrees while the camera takes radians, hence the factor: a
    // stored pitch of 30 becomes about 0.5236. The final zeros are the same last argument
    // gViewAssemblyStage passes for an immediate change of view.
    constexpr float kDegrees = 3.1415927f / 180.0f;
    const int16_t* view = g_GameWork.baseFieldPos;
    g_GameWork.g_CameraDistance = view[2];
    g_GameCamera.mSetDistance(static_cast<float>(view[2]), 0.0f);
    g_GameCamera.mSetAngles(static_cast<float>(view[0]) * kDegrees, static_cast<float>(view[1]) * kDegrees, 0.0f,
                            0.0f);
}

// Clears the horizontal velocity and leaves the vertical one alone, so a jump in progress is not
// cut short by this.
void BaseStopAvatar() {
    g_Cursor.mVel[0] = 0.0f;
    g_Cursor.mVel[2] = 0.0f;
    g_Cursor.mStopWalking();
}

}  // namespace

const stcBaseFieldHooks& gBaseFieldHooks() { return g_BaseFieldHookTable; }

// Copies the table, so the caller's structure need not outlive the call. Null puts the do-nothing
// defaults back.
void gSetBaseFieldHooks(const stcBaseFieldHooks* hooks) {
    g_BaseFieldHookTable = hooks != nullptr ? *hooks : kDefaultBaseFieldHooks;
}

// ---------------------------------------------------------------- mode stack

int32_t gGetBaseFieldMode() { return g_BaseFieldMode; }

// Outside the base g_TalkTarget may still hold an old index, so the active flag decides whether it
// counts.
int32_t gGetFieldCurrentUnit() { return g_BaseField.active != 0 ? g_TalkTarget : -1; }

// Drops every waiting mode as well, so a later pop has nothing to return to. Use it for a clean
// change such as going back to walking, and gPushBaseFieldMode for a screen that has to return.
void gSetBaseFieldMode(int32_t mode) {
    g_BaseFieldModeDepth = 0;
    g_BaseFieldMode = mode;
}

// Saves the current mode and enters the new one, returning the mode that was left. On a full stack
// the mode stays as it was, and the return value is the same as on success, so a caller cannot
// tell the two apart by it.
int32_t gPushBaseFieldMode(int32_t mode) {
    const int32_t previous = g_BaseFieldMode;
    if (g_BaseFieldModeDepth < 0 || g_BaseFieldModeDepth >= kBaseFieldModeStackSize) {
        std::fprintf(stderr, "base field: mode %d not pushed, the mode stack is full\n", mode);
        return previous;
    }
    g_BaseFieldModeStack[g_BaseFieldModeDepth++] = previous;
    g_BaseFieldMode = mode;
    return previous;
}

// Looks n levels below the current mode without changing anything; 1 is the mode the next pop
// would restore. A depth that is not there gives 0. Seat editing is recognised this way, by the
// marker mode lying directly beneath.
int32_t gPeekBaseFieldMode(int32_t n) {
    if (n < 1 || g_BaseFieldModeDepth < n) return 0;
    return g_BaseFieldModeStack[g_BaseFieldModeDepth - n];
}

// Goes back n levels, or as far as the stack reaches. With walk and marker stacked under seat
// edit, popping 2 restores marker and then walk. On an empty stack the current mode stays.
void gPopBaseFieldMode(int32_t n) {
    for (int32_t i = 0; i < n && g_BaseFieldModeDepth > 0; ++i) {
        --g_BaseFieldModeDepth;
        g_BaseFieldMode = g_BaseFieldModeStack[g_BaseFieldModeDepth];
    }
}

// ---------------------------------------------------------------- record views

int32_t gCharaTypeWord(const stcCharaRecord* record) { return record != nullptr ? record->classFamily : 0; }
int32_t gCharaVoiceByte(const stcCharaRecord* record) { return record != nullptr ? record->variant : 0; }
int32_t gCharaTalkLock(const stcCharaRecord* record) { return record != nullptr ? record->byte4417 : 0; }
// The word read here is mTalkMode. The value -1 has a meaning of its own for talk numbers and
// scene colours, and a null unit gives 0, so it does not count as that case.
int32_t gUnitActionWord(const clsCharacter* unit) { return unit != nullptr ? unit->mTalkMode : 0; }

// ---------------------------------------------------------------- rules

int32_t gFindSeatUnderAvatar() {
    int32_t x = 0, z = 0;
    BaseAvatarCell(&x, &z);
    return gFindSeatIndexAt(x, z);
}

// Finds the battle unit within reach of a reference point, or -1. While walking, the point is the
// avatar itself. In the status mode, or in a mode opened over the seat marker, it is the standing
// point of the seat under the avatar, because the cursor need not be where that seat's character
// stands.
int32_t gChooseTalkTarget() {
    float ref[3] = {g_Cursor.mPos[0], g_Cursor.mPos[1], g_Cursor.mPos[2]};
    if (gPeekBaseFieldMode(1) == kBaseModeSeatEditMarker || g_BaseFieldMode == kBaseModeStatus) {
        const int32_t index = gFindSeatUnderAvatar();
        if (index < 0) return -1;
        const stcPlacedSeat& seat = g_GameWork.seats[index];
        // A unit on a seat stands at the near edge of the cell, hence z + 1: cell (5, 3) gives x =
        // 60 and z = 48. This has to match gSpawnRosterUnitAtSeat, or the seated character would
        // fall outside the reach.
        ref[0] = static_cast<float>(seat.x * 12);
        ref[2] = static_cast<float>((seat.z + 1) * 12);
        ref[1] = std::trunc(gGetStandHeight(ref[0], ref[2]));
    }
    int32_t target = -1;
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& unit = g_BattleUnits[i];
        if (!unit.mIsActive() || gIsObjectChara(unit.mRecord)) continue;
        // Distance is otherwise measured on the ground plane, so for this class group a height gap
        // above 15 rules the unit out.
        if (unit.mRecord != nullptr && unit.mRecord->mIsClass5000Group() && std::fabs(ref[1] - unit.mPos[1]) > 15.0f) {
            continue;
        }
        // The reach is truncated before it is squared: a width of 6.5 gives 11, so a unit must be
        // nearer than the square root of 121. The loop does not stop at a hit, so of several units
        // in reach the highest index wins, not the nearest.
        const float reach = std::trunc(unit.mClassWidth + 5.0f);
        const float dx = unit.mPos[0] - ref[0];
        const float dz = unit.mPos[2] - ref[2];
        if (reach * reach > dx * dx + dz * dz) target = i;
    }
    return target;
}

// The rating is kept as two bytes, low byte first, inside the seat's byte block. gSetSeatRating
// writes the same layout: 300 is stored as 0x2C and then 0x01.
int32_t gGetSeatRating(const stcPlacedSeat* seat) {
    return seat == nullptr ? 0 : seat->bytes97[1] | seat->bytes97[2] << 8;
}

void gSetSeatRating(stcPlacedSeat* seat, int32_t rating) {
    if (seat == nullptr) return;
    seat->bytes97[1] = static_cast<uint8_t>(rating & 0xFF);
    seat->bytes97[2] = static_cast<uint8_t>((rating >> 8) & 0xFF);
}

// Scores from 0 to 100 how well the seated character meets the eight requirements of the seat
// type. A missing seat, table row, requirement row or occupant gives 0.
int32_t gRateSeat(const stcPlacedSeat* seat) {
    if (seat == nullptr || seat->seatType == 0) return 0;
    const uint8_t* seatRow = gFindSeatRow(seat->seatType);
    if (seatRow == nullptr) return 0;
    const uint16_t suppressId = Zant::Core::ReadU16(seatRow + kBaseSeatRowSuppressId);
    const uint8_t* suppress = nullptr;
    for (uint32_t i = 0; g_WorldSuppressData.mRows != nullptr && i < g_WorldSuppressData.mCount; ++i) {
        const uint8_t* row = g_WorldSuppressData.mRows[i].mBytes;
        if (Zant::Core::ReadU16(row) == suppressId) {
            suppress = row;
            break;
        }
    }
    if (suppress == nullptr) return 0;
    const stcMapRecord* map = gFindMapRecord(gGetSeatMapId(seat));
    // The requirements shrink as the map's value48 grows: at 25 the factor is 0.75, and from 100
    // on, or with no map, it stays 0.
    float factor = 0.0f;
    if (map != nullptr && map->value48 < 100) factor = static_cast<float>(100 - map->value48) / 100.0f;
    const stcCharaRecord* chara = g_GameWork.mFindCharacterOnSeatType(seat->seatType);
    if (chara == nullptr) return 0;
    int32_t ratio[8] = {};
    for (int32_t k = 0; k < 8; ++k) {
        const auto value = static_cast<int32_t>(Zant::Core::ReadU32(suppress + kBaseSuppressValues + 4 * k));
        // The lower bound of 1 keeps the division defined when the factor is 0; any stat of 1 or
        // more then scores 100. As a worked case, a requirement of 200 at factor 0.75 becomes 150,
        // and a stat of 75 scores 50.
        float requirement = std::trunc(static_cast<float>(value) * factor);
        if (requirement < 1.0f) requirement = 1.0f;
        if (requirement > 99999999.0f) requirement = 99999999.0f;
        float r = std::trunc(static_cast<float>(chara->stat[k]) / requirement * 100.0f);
        if (!(r >= 0.0f)) r = 0.0f;  // also a NaN
        if (r > 100.0f) r = 100.0f;
        ratio[k] = static_cast<int32_t>(r);
    }
    // A chain of integer halvings, so later entries weigh more: ratio[7] counts for half, ratio[6]
    // for a quarter, ratio[5] for an eighth. With 100 in ratio[0] alone the chain runs 50, 25, 12,
    // 6, 3, 1, 0, while 100 in ratio[7] alone gives 50. Reordering the steps changes the score.
    int32_t b = ratio[0];
    for (int32_t k = 1; k <= 5; ++k) b = (b + ratio[k]) / 2;
    return ((b + ratio[6]) / 2 + ratio[7]) / 2;
}

// Walks the 32 by 32 layout by cell rather than by seat array. A seat found from more than one
// cell would be rated again with the same result, since rating reads none of what it stores.
void gUpdateSeatRatings() {
    for (int32_t z = 0; z < kBaseLayoutSize; ++z) {
        for (int32_t x = 0; x < kBaseLayoutSize; ++x) {
            stcPlacedSeat* seat = gFindSeatAt(x, z);
            if (seat != nullptr) gSetSeatRating(seat, gRateSeat(seat));
        }
    }
}

// Gives the standing point of a cell: 12 units per cell, with z at the cell's far side, and the
// height truncated to a whole number. Cell (2, 4) becomes x = 24 and z = 60.
void gLayoutCellToWorld(int32_t x, int32_t z, float out[3]) {
    out[0] = static_cast<float>(x * 12);
    out[2] = static_cast<float>(z * 12 + 12);
    out[1] = std::trunc(gGetStandHeight(out[0], out[2]));
}

// Depth offset that gBaseFieldUpdateScene adds when sorting figures. The exact game work distance
// of 1900 is tested first and wins over the eased camera distance; otherwise 1000 divides near
// from far. Flag 2067 picks the smaller value in all three cases.
int32_t gGetFieldDepthBias() {
    const bool close = gCheckGameFlag(2067) != 0;
    if (g_GameWork.g_CameraDistance == 1900) return close ? 15 : 40;
    if (g_GameCamera.mGetEasedDistance() <= 1000.0f) return close ? 60 : 120;
    return close ? 20 : 80;
}

int32_t gGetProposerUnit() { return g_ProposerUnit; }
void gSetProposerUnit(int32_t unit) { g_ProposerUnit = unit; }

bool gIsLayoutEditAvailable() { return gCheckGameFlag(2246) == 0 && gCheckGameFlag(2510) == 0; }

bool gIsGroupMenuAvailable() {
    return gCheckGameFlag(2246) == 0 && gCheckGameFlag(2512) == 0 && g_GameWork.baseLayout.mGetGroupCount() > 0;
}

bool gIsAssemblyClass(int32_t classId) { return !(classId <= 60 || classId == 370 || classId == 490 || classId == 500); }

// Returns 1 if the character may be dismissed. Being of an excluded class, in the pirate crew or
// placed on an edited map each forbids it. Map units are their own records, so they are matched by
// charaNumber and not by address.
int32_t gIsCharaDismissable(const stcCharaRecord* record) {
    if (record == nullptr || !gIsAssemblyClass(record->classId)) return 0;
    if (gIsCharaInPirateCrew(record)) return 0;
    for (const stcEditedMap& map : g_GameWork.editedMaps) {
        for (const stcCharaRecord& unit : map.units) {
            if (unit.inUse != 0 && unit.charaNumber == record->charaNumber) return 0;
        }
    }
    return 1;
}

int32_t gIsRoomEditBlocked() { return 0; }

// ---------------------------------------------------------------- roster

int32_t gSpawnRosterUnitAtSeat(int32_t rosterIndex) {
    const stcCharaRecord* record = BaseRosterRecord(rosterIndex);
    const stcPlacedSeat* seat = BaseSeatOfRecord(record);
    if (seat == nullptr) return -1;
    const float x = static_cast<float>(seat->x * 12);
    const float z = static_cast<float>((seat->z + 1) * 12);
    const float y = std::trunc(gGetStandHeight(x, z));
    const int32_t unit = gSpawnUnitFromRoster(rosterIndex, x, y, z, BaseSeatFacing(seat));
    if (unit >= 0) {
        g_BattleUnits[unit].mPollAnimLoads();
        g_BattleUnits[unit].mRefreshAfterAction(85);
    }
    return unit;
}

// Looks for the first roster record of the leader's class and moves the avatar to its seat,
// leaving g_LeaderUnit untouched. The roster index is stored even if the leader has no seat; the
// avatar then stays where it is. With no leader in the roster nothing changes.
void gPlaceLeaderAtSeatKeepUnit() {
    for (int32_t i = 0; i < BaseRosterCount(); ++i) {
        const stcCharaRecord* record = BaseRosterRecord(i);
        if (!BaseIsLeader(record)) continue;
        g_LeaderRosterIndex = i;
        const stcPlacedSeat* seat = BaseSeatOfRecord(record);
        if (seat != nullptr) {
            float p[3];
            gLayoutCellToWorld(seat->x, seat->z, p);
            g_Cursor.mSetPosition(p[0], p[1], p[2]);
            g_Cursor.mGroundY = p[1];
            g_Cursor.mFacing = static_cast<int16_t>(BaseSeatFacing(seat));
        }
        return;
    }
}

// Makes the cursor the walking leader again. The appearance and scale are set after the reset, and
// the seat position last. Pass a nonzero value when a separate leader unit may still stand at the
// seat, or the leader would be seen twice.
void gPlaceLeaderAtSeat(int32_t release) {
    if (release != 0) BaseReleaseLeaderUnit();
    g_Cursor.mReset();
    g_Cursor.mSetLeaderAppearance();
    g_Cursor.mDisplayScale[0] = 0.85f;
    g_Cursor.mDisplayScale[1] = 0.85f;
    gPlaceLeaderAtSeatKeepUnit();
}

// Splits the leader from the cursor: a battle unit takes the leader's seat and the cursor turns
// into a marker on the seat of the given roster character. The previous leader unit goes first, so
// that repeated calls do not pile up units.
void gSpawnLeaderUnit(int32_t rosterIndex) {
    BaseReleaseLeaderUnit();
    g_LeaderUnit = gSpawnRosterUnitAtSeat(g_LeaderRosterIndex);
    if (g_LeaderUnit >= 0) gDropUnitAttachedAnimation(&g_BattleUnits[g_LeaderUnit]);
    g_Cursor.mReset();
    g_Cursor.mShow(2);
    const stcPlacedSeat* seat = BaseSeatOfRecord(BaseRosterRecord(rosterIndex));
    if (seat != nullptr) {
        float p[3];
        gLayoutCellToWorld(seat->x, seat->z, p);
        g_Cursor.mSetPosition(p[0], p[1], p[2]);
    }
}

// Fills the base with standing characters. It releases nothing, so the old units must be gone
// before it is called again; gRespawnBaseFieldRoster does that.
void gSpawnBaseFieldRoster() {
    const int32_t seats = g_GameWork.floorSeatCount;
    if (gCheckGameFlag(2246) != 0) {
        // The second base shows its guests in rows of eight from its
        // entrance.
        const int32_t guests = g_GameWork.mGetGuestCount() < kGuestCapacity ? g_GameWork.mGetGuestCount() : kGuestCapacity;
        for (int32_t i = 0; i < guests && i < seats; ++i) {
            // Guest 0 stands at x 18, z 198. Guest 9 is second in the second row: 1 * 24 + 18 = 42
            // and 198 - 24 = 174.
            const float x = static_cast<float>((i % 8) * 24 + 18);
            const float z = static_cast<float>(198 - (i / 8) * 24);
            const float y = std::trunc(gGetStandHeight(x, z));
            const int32_t unit = gSpawnUnitFromRecord(&g_GameWork.mGetGuestRecord(i)->chara, x, y, z, 0, false);
            if (unit < 0) continue;
            g_BattleUnits[unit].mPollAnimLoads();
            g_BattleUnits[unit].mRefreshAfterAction(85);
        }
        return;
    }
    bool leaderPlaced = false;
    for (int32_t i = 0; i < BaseRosterCount() && i < seats; ++i) {
        // The first record of the leader's class becomes the avatar and gets no unit. The flag
        // limits that to one record; a further one of the same class is spawned as an ordinary
        // unit.
        if (!leaderPlaced && BaseIsLeader(BaseRosterRecord(i))) {
            leaderPlaced = true;
            gPlaceLeaderAtSeatKeepUnit();
            // The camera is on the avatar at once, not easing in from where
            // it last looked.
            g_GameCamera.mSetTarget(g_Cursor.mPos[0], g_Cursor.mPos[1], g_Cursor.mPos[2], 0.0f);
            continue;
        }
        gSpawnRosterUnitAtSeat(i);
    }
}

// The release comes first to free the units, and the stored leader index is dropped with them
// because it would point at a reused slot. The grid is rebuilt last, from the freshly set up
// objects.
void gRespawnBaseFieldRoster() {
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive()) unit.mRelease();
    }
    g_LeaderUnit = -1;
    gSpawnBaseFieldRoster();
    gClearBaseFieldObjects(&g_BaseFieldObjects);
    gSetupBaseFieldObjects(&g_BaseFieldObjects);
    gRebuildFieldGrid(&g_BaseFieldObjects);
}

// Returns to walking from any screen. The leader unit is released here, which is why
// gPlaceLeaderAtSeat can be called with 0.
void gResetBaseFieldToWalk() {
    gSetLayoutCursorMark(&g_BaseFieldObjects, 0);
    gCloseCommandSubMenu();
    gSetBaseFieldMode(kBaseModeWalk);
    gSetDirectionInputMode(1);
    BaseReleaseLeaderUnit();
    gPlaceLeaderAtSeat(0);
}

void gSetBaseFieldObjectsMode(int32_t mode) {
    if (g_BaseField.active == 0) return;
    gSetFieldObjectsMode(&g_BaseFieldObjects, mode);
    // The same value drives both the objects' mode and the ground raise, so the roster is placed
    // afterwards to stand at the matching height.
    g_PieceGroundRaise = mode;
    gPlaceRosterOnLayout(&g_BaseFieldObjects);
}

// ---------------------------------------------------------------- talking

int32_t gGetTalkKind(stcBaseField*, const clsCharacter* unit) {
    const stcCharaRecord* record = unit != nullptr ? unit->mRecord : nullptr;
    if (record == nullptr) return 0;
    if (gCharaTypeWord(record) == 481 || gIsObjectUnit(record)) return 0;
    return record->hp > 0 ? 1 : 2;
}

// Builds a script number from a base chosen by flag 1300 and the unit's word, then the variant in
// thousands, the class family, and a last decimal digit r. With base 320000, variant 2, family 20
// and r = 3 it is 10 * 322020 + 3 = 3220203. r has to stay below 10, or it would run into the
// family.
int32_t gTalkScriptNumber(const clsCharacter* unit, int32_t r) {
    const stcCharaRecord* record = unit != nullptr ? unit->mRecord : nullptr;
    if (record == nullptr) return 0;
    const bool flag = gCheckGameFlag(1300) != 0;
    const int32_t base = gUnitActionWord(unit) == -1 ? (flag ? 360000 : 340000) : (flag ? 350000 : 320000);
    return 10 * (base + 1000 * gCharaVoiceByte(record) + gCharaTypeWord(record)) + r;
}

// Starts the talk and returns its script number, or 0 if none was started. Locks other than 0 and
// 2 refuse silently, while a character without hp refuses with a sound.
int32_t gStartTalkWithUnit(stcBaseField*, clsCharacter* unit) {
    stcCharaRecord* record = unit != nullptr ? unit->mRecord : nullptr;
    if (record == nullptr) return 0;
    const int32_t lock = gCharaTalkLock(record);
    if (lock != 0 && lock != 2) return 0;
    if (record->hp <= 0) {
        gPlaySeRate(14, 16000);
        return 0;
    }
    int32_t number = gTalkScriptNumber(unit, gRand(5));
    // Characters of this group talk only while the avatar is on a seat covered by an existing room
    // piece. Apart from the special value 2000000, their own mTalkScript replaces the computed
    // number.
    if (record->mIsClass6500Group()) {
        int32_t x = 0, z = 0;
        BaseAvatarCell(&x, &z);
        const stcPlacedSeat* seat = gFindSeatAt(x, z);
        const uint16_t pieceId = seat != nullptr ? seat->mGetCoveringPiece() : 0;
        if (pieceId == 0 || g_GameWork.baseLayout.mFindPiece(pieceId) == nullptr) return 0;
        if (unit->mTalkScript == 2000000) {
            const stcBaseLayout& layout = g_GameWork.baseLayout;
            const stcLayoutGroup* group = layout.mFindGroupOfPiece(layout.mFindPiece(4));
            // Access is refused in one case: the group of piece 4 names a leader who is not among
            // its members. No group, or a group without a leader, leaves it open.
            bool open = true;
            if (group != nullptr && group->leader != kNoLayoutMember) {
                open = false;
                for (int32_t m = 0; m < group->mGetMemberCount(); ++m) {
                    if (group->members[m] == group->leader) open = true;
                }
            }
            if (open) {
                g_MinistryRow = 0;
                g_MinistryColumn = 0;
                g_MinistryScroll = 0;
                gSetDirectionInputMode(2);
                gPushBaseFieldMode(kBaseModeRelationChart);
            } else {
                gPlaySe(4);
                gBaseFieldHooks().mRedMessageWindow(164, 90, 20197, 20247);
            }
        } else {
            number = static_cast<int32_t>(unit->mTalkScript);
        }
    }
    if (number == 0) return 0;
    // Slot 0 is cleared before the actor is added, so that actors of an earlier talk do not take
    // part in this one.
    g_BattleActions[0].mClear();
    g_BattleActions[0].mAddActor(unit->mUnitIndex);
    script.mStartTalk(number, 0, 0, &g_BattleActions[0]);
    gPlaySe(1);
    const uint8_t* row = gFindClassRow(record->classId);
    if (row != nullptr) {
        gPlayVoiceKind11(Zant::Core::ReadU16(row + kCharDatModelNumber), gCharaVoiceByte(record), 128, -1);
    }
    return number;
}

// ---------------------------------------------------------------- panels

void gDrawLayoutGroupPanel(int32_t key, int32_t x, int32_t y, int32_t rightAligned) {
    static constexpr int32_t kHighlight[4] = {128, 96, 32, 128};
    stcBaseLayout& layout = g_GameWork.baseLayout;
    const stcLayoutGroup* group = layout.mFindGroup(static_cast<uint16_t>(key));
    if (group == nullptr) return;
    const stcLayoutPiece* host = layout.mFindPieceOfGroup(key);
    if (host != nullptr && host->id == 1) return;
    // For right alignment x is the right edge, and the fixed width of 302 is taken off: 912
    // becomes 610.
    if (rightAligned == 1) x -= 302;
    int32_t members = 0;
    for (uint8_t m : group->members) members += m != kNoLayoutMember ? 1 : 0;
    // The window keeps room for one line even when the group is empty: 105 high with none or one
    // member, 192 with four.
    gDrawWindowFrameSkin3(x, y, 35, 302, (members > 1 ? members : 1) * 29 + 76, 6);
    gDrawWindowPanelSkin3(x, y + 34, 35, 302);
    // The stored name may fill its whole array, so it is copied into a zeroed buffer one byte
    // longer to be sure of a terminator.
    char name[sizeof group->name + 1] = {};
    std::memcpy(name, group->name, sizeof group->name);
    gDrawText(x + 10, y + 6, 20, g_UiColorBase, name, 7, 0);
    gDrawText(x + 10, y + 42, 20, g_UiColorBase, gGetText(10161), 7, 0);
    for (int32_t i = 0; i < kLayoutMemberCapacity; ++i) {
        const uint8_t member = group->members[i];
        if (member == kNoLayoutMember || member >= 64) continue;
        gBaseFieldHooks().mDrawCharaNameSmall(x + 10, y + 70 + 29 * i,
                                              member == group->leader ? kHighlight : g_UiColorBase,
                                              &g_GameWork.roster[member]);
    }
}

// Shows the map tied to the seat under the avatar, shifted down by offset. Nothing is drawn off a
// seat or for a seat without a map record.
void gDrawSeatMapPanel(int32_t offset) {
    int32_t x = 0, z = 0;
    BaseAvatarCell(&x, &z);
    const stcPlacedSeat* seat = gFindSeatAt(x, z);
    if (seat == nullptr) return;
    const stcMapRecord* map = gFindMapRecord(gGetSeatMapId(seat));
    if (map == nullptr) return;
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    // The width follows the text language: 14 * 24 + 20 = 356 for language 0, 380 for language 3
    // and 332 for the others.
    const int32_t width = (language == 0 ? 14 : language == 3 ? 15 : 13) * 24 + 20;
    gDrawWindowFrameSkin3(48, offset + 27, 35, width, 132, 7);
    gDrawWindowPanelSkin3(48, offset + 61, 35, width);
    static constexpr int32_t kPanelWhite[4] = {128, 128, 128, 128};
    gDrawText(58, offset + 33, 20, kPanelWhite, gGetTextOrEmpty(10512), 7, 0);
    const int32_t progress = map->value48;
    // The area is the map id without its last two digits, so 1203 lies in area 12. Areas below 10
    // share one numbered text; 10 and 11 have texts of their own, and higher ones fall back to
    // 60001. A progress of 0 hides the area altogether.
    const int32_t area = map->mapId / 100;
    char text[256];
    if (progress == 0) {
        std::snprintf(text, sizeof text, "%s", gGetTextOrEmpty(10499));
    } else if (area < 10) {
        gFormatMessageV(text, sizeof text, gGetTextOrEmpty(60421), area);
    } else {
        std::snprintf(text, sizeof text, "%s", gGetTextOrEmpty(area == 10 ? 60342 : area == 11 ? 60466 : 60001));
    }
    // The heading's right end is held at x = 346 by measuring the text and starting that much
    // further left.
    gDrawText(346 - gGetTextWidth(text, 1.0f), offset + 33, 20, kPanelWhite, text, 7, 0);
    if (progress != 0) {
        char name[sizeof map->bytes58 + 1] = {};
        std::memcpy(name, map->bytes58, sizeof map->bytes58);
        gFormatMessageV(text, sizeof text, gGetTextOrEmpty(60424), static_cast<const char*>(name));
    } else {
        std::snprintf(text, sizeof text, "%s", gGetTextOrEmpty(60425));
    }
    gDrawText(58, offset + 69, 20, kPanelWhite, text, 7, 0);
    gFormatMessageV(text, sizeof text, gGetTextOrEmpty(60329), progress);
    gDrawText(58, offset + 97, 20, kPanelWhite, text, 7, 0);
    const int32_t second = Zant::Core::ReadU16(map->bytes50);
    gFormatMessageV(text, sizeof text, gGetTextOrEmpty(60434), second);
    gDrawText(58, offset + 125, 20, kPanelWhite, text, 7, 0);
}

// Shows the group window and three lines of description for the room covering the seat under the
// avatar. Both the placed piece and its table row must exist.
void gDrawPieceUnderAvatar() {
    int32_t x = 0, z = 0;
    BaseAvatarCell(&x, &z);
    const stcPlacedSeat* seat = gFindSeatAt(x, z);
    const uint16_t pieceId = seat != nullptr ? seat->mGetCoveringPiece() : 0;
    if (pieceId == 0 || g_GameWork.baseLayout.mFindPiece(pieceId) == nullptr) return;
    const uint8_t* row = gFindCommitteeRow(pieceId);
    if (row == nullptr) return;
    constexpr size_t kCommitteeGroupKey = 164;
    constexpr size_t kCommitteeLines = 232;
    gDrawLayoutGroupPanel(static_cast<int8_t>(row[kCommitteeGroupKey]), 912, 27, 1);
    const uint32_t language = gGetLanguageInfo()->mTextLanguage;
    gDrawWindowFrame(48, 421, 35, (language == 3 ? 24 : 23) * 24 + 20, 96, 7);
    const float scale = language == 2 || language == 3 ? 1.0f : 0.9f;
    for (int32_t i = 0; i < 3; ++i) {
        // The lines are fixed fields of 128 bytes, the third one starting at 232 + 256 = 488. The
        // extra byte in the buffer ends a line that fills its field.
        char line[129] = {};
        std::memcpy(line, row + kCommitteeLines + 128 * static_cast<size_t>(i), 128);
        gDrawTextScaled(58, 427 + 28 * i, 35, g_UiColorBase, line, scale, scale, 7, 0);
    }
}

// ---------------------------------------------------------------- hint window

stcBaseHintLayout gBaseHintLayout() {
    stcBaseHintLayout h{0, 0, -1, -1};
    const bool layout = gIsLayoutEditAvailable();
    const bool group = gIsGroupMenuAvailable();
    h.rows = (layout ? 1 : 0) + (group ? 1 : 0);
    if (h.rows == 0) return h;
    h.top = 517 - (h.rows * 28 + 12);
    if (layout) h.layoutY = h.top + 6;
    if (group) h.groupY = layout ? h.top + 34 : h.top + 6;
    return h;
}

void gDrawBaseHintWindow() {
    const stcBaseHintLayout h = gBaseHintLayout();
    if (h.rows == 0) return;
    gDrawWindowFrame(640, h.top, 35, 272, h.rows * 28 + 12, 7);
    const float scale = gGetLanguageInfo()->mTextLanguage == 2 ? 0.9f : 1.0f;
    auto row = [scale](int32_t y, int32_t first, int32_t second) {
        if (y < 0) return;
        gDrawTextScaled(650, y, 20, g_UiColorBase, gGetText(first), scale, scale, 7, 0);
        gDrawTextScaled(650, y, 20, g_UiColorBase, gGetText(second), scale, scale, 7, 0);
    };
    row(h.layoutY, 10342, 80200);
    row(h.groupY, 10343, 80201);
}

namespace {

// Which hint row a left click this frame landed in: 1 layout, 2 group, 0
// none. A click in a row clears the frame's mouse events.
int32_t BaseClickedHintRow() {
    const stcBaseHintLayout h = gBaseHintLayout();
    if (h.rows == 0 || !BaseMouseEvent(kBaseMouseLeftClick)) return 0;
    const stcCursorServices& s = gCursorServices();
    if (s.mMousePosition == nullptr) return 0;
    int32_t px = 0, py = 0;
    s.mMousePosition(&px, &py);
    const bool french = gGetLanguageInfo()->mTextLanguage == 2;
    // The clickable rows follow the text scale, 0.9 of the normal height and width for this
    // language.
    const float rowH = french ? 25.2f : 28.0f;
    const int32_t right = french ? 884 : 912;
    const float firstTop = static_cast<float>(h.top);
    auto inRow = [&](float top) {
        return px >= 640 && px <= right && static_cast<float>(py) >= top && static_cast<float>(py) <= top + rowH;
    };
    // Edges are inclusive, so with both rows shown and a row height of 28 the line y = 477 belongs
    // to both; the layout row is tested first and gets it. Without a layout row the group row
    // moves up to the window's top.
    const bool layout = h.layoutY >= 0;
    if (layout && inRow(firstTop)) {
        BaseClearMouseEvents();
        return 1;
    }
    if (h.groupY >= 0 && inRow(layout ? firstTop + rowH : firstTop)) {
        BaseClearMouseEvents();
        return 2;
    }
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- walk mode

void gTraceWalkWithoutTalk() {
    int32_t x = 0, z = 0;
    g_Cursor.mGetCell(&x, &z);
    // C++ keeps the sign of a negative remainder, so 360 is added before the second modulo: -90
    // becomes 270. Cell (12, 7) at that facing is traced as 1207270.
    const int32_t facing = ((g_Cursor.mFacing % 360) + 360) % 360;
    gTraceScriptStart("no talk", 1000 * (100 * static_cast<int64_t>(x) + z) + facing);
}

// One frame of walking. It shows the unit in reach, moves the avatar and turns input into a talk,
// the command menu, seat editing or the group menu. All of that waits while a talk or popup is up,
// but the collision pass at the end runs regardless.
void gWalkModeStep(stcBaseField* field) {
    const stcBaseFieldHooks& hooks = gBaseFieldHooks();
    clsCharacter* target = g_TalkTarget >= 0 && g_TalkTarget < kBattleUnitCount ? &g_BattleUnits[g_TalkTarget] : nullptr;
    if (target != nullptr && !BaseTalkRunning() && target->mRecord != nullptr && !target->mRecord->mIsClass6500Group()) {
        hooks.mDrawCharaCommitteeIcons(48, 281, target->mRecord);
        hooks.mDrawUnitSummaryWindow(48, 321, target, 0);
    }
    // Walking starts from rest on each frame, so if input is closed below, the avatar does not
    // glide on with the last frame's speed.
    BaseStopAvatar();
    const bool flag3400 = gCheckGameFlag(3400) != 0;
    // Flag 3400 keeps the avatar under control even during a talk or popup; the hint window is
    // then left out.
    const bool open = (!BaseTalkRunning() && hooks.mEffectPopupCount() == 0) || flag3400;
    int32_t clickedRow = 0;
    if (open) {
        if (!flag3400) gDrawBaseHintWindow();
        // Read ahead of the talk test below, because a click taken by a hint row clears the mouse
        // events and so cannot also count as a click on a figure behind the window.
        clickedRow = BaseClickedHintRow();
        g_Cursor.mUpdate();
        g_Cursor.mUpdateJump();  // cancel or a right click

        const bool cameraIdle = !gIsCameraRotating() && !gIsCameraZooming();
        bool request = false;
        const bool decide = BasePressed(kBaseDecideButton);
        // Two ways to ask for a talk: the decide button with someone in reach, or a left click on
        // that same unit's figure. Both wait until the camera has stopped turning and zooming.
        if (g_TalkTarget >= 0 && cameraIdle && decide) {
            request = true;
            gDisableInputThisFrame();
        } else if (target != nullptr && cameraIdle && BaseMouseEvent(kBaseMouseLeftClick) &&
                   gIsPointerOnFigure(target, false)) {
            request = true;
            // Overwrites the avatar's walk target, so that none set before the click on the figure
            // survives it.
            g_Cursor.mWalkTargetX = -1.0f;
            g_Cursor.mWalkTargetZ = -1.0f;
            g_Cursor.mClickLatch = 1;
        }
        if (decide && !request) gTraceWalkWithoutTalk();
        if (request && target != nullptr) {
            const int32_t kind = gGetTalkKind(field, target);
            if (kind == 1) {
                // The angle runs from the unit to the avatar, so the unit turns to face whoever
                // addresses it. Units of the 5000 group and those with a talk script from 4800001
                // up keep their facing.
                const float angle = gAtan2Deg(g_Cursor.mPos[0] - target->mPos[0], g_Cursor.mPos[2] - target->mPos[2]);
                if (!target->mRecord->mIsClass5000Group() && target->mTalkScript < 4800001u) {
                    target->mTurnTo(static_cast<int32_t>(angle));
                }
                BaseStopAvatar();
                const int32_t number = gStartTalkWithUnit(field, target);
                const int32_t classId = target->mRecord != nullptr ? target->mRecord->classId : 0;
                // The avatar turns to its partner only if a talk really began, and not for classes
                // 4810 to 4819.
                if (number != 0 && !(classId >= 4810 && classId <= 4819)) {
                    g_Cursor.mTurnToward(target->mPos[0], target->mPos[2]);
                }
            } else if (kind == 2) {
                gPlaySe(14);
            }
        }

        if (BasePressed(9) || BaseMouseEvent(kBaseMouseMiddlePress)) {
            // The menu opens only with the avatar within 0.2 of its ground height, so not in the
            // middle of a jump.
            if (std::fabs(g_Cursor.mPos[1] - g_Cursor.mGroundY) < 0.2f) {
                gDisableInputThisFrame();
                gPlaySe(7);
                g_BaseCommandRow = 0;
                gSetBaseFieldMode(kBaseModeCommandMenu);
                BaseStopAvatar();
                gSetDirectionInputMode(2);
                gUpdateClassTierUnlocks(0);
            }
        }
        if (BasePressed(11) || clickedRow == 1) {
            gDisableInputThisFrame();
            if (gIsLayoutEditAvailable()) {
                gPlaySe(1);
                // The leader gets a unit of its own at the seat because the avatar becomes the
                // seat marker for as long as editing lasts.
                gSpawnLeaderUnit(g_LeaderRosterIndex);
                g_BaseCommandSavedRow = g_BaseCommandRow;
                g_SelectedSeatCount = 0;
                // The order of the two pushes matters. Seat edit runs at once with the marker mode
                // directly beneath it, which is what gPeekBaseFieldMode(1) is tested for in the
                // talk target choice and in the scene.
                gPushBaseFieldMode(kBaseModeSeatEditMarker);
                gPushBaseFieldMode(kBaseModeSeatEdit);
                for (clsCharacter& unit : g_BattleUnits) {
                    if (unit.mIsActive() && gIsObjectChara(unit.mRecord)) unit.mLanding = 0;
                }
                gSetDirectionInputMode(1);
            } else {
                gPlaySe(4);
            }
        } else if (BasePressed(14) || clickedRow == 2) {
            gDisableInputThisFrame();
            if (gIsGroupMenuAvailable()) {
                gPlaySe(1);
                gPushBaseFieldMode(kBaseModeRoomEditInit);
                gSetDirectionInputMode(2);
            } else {
                gPlaySe(4);
            }
        }
    }
    // Collision comes after the movement, and the edge block after the push, so that being pushed
    // by a unit cannot carry the avatar past the edge. The touched unit is the talk target for the
    // rest of this frame.
    int32_t touched = -1;
    g_Cursor.mPushOutOfUnits(&touched);
    g_TalkTarget = touched;
    g_Cursor.mBlockAtEdges();
    if (!BaseTalkRunning()) gReadCameraRotateInput();
}

// ---------------------------------------------------------------- frame

void gBaseFieldSetup(stcBaseField* field) {
    // The base lies on no random floor.
    g_CurrentRoomId = 0;
    // Flag 2319 is a one-time request to skip the setup. It is cleared on use, so the next entry
    // builds the base as usual.
    if (gCheckGameFlag(2319) != 0) {
        gClearGameFlag(2319);
        return;
    }
    gBgResetLayerParams();
    field->active = 1;
    field->removeDialogOpen = 0;
    field->removeDialogCursor = 1;
    // The avatar stands still; the base's animation pack; the sixteen cell
    // markers shown but out of sight.
    g_Cursor.mResetMotion(false);
    gSetGameModeType(5);
    gEnableAnimeTables(1);
    for (clsCursor& marker : g_SubCursors) {
        marker.mReset();
        marker.mShow(2);
        marker.mSetVisibleQuiet(0);
    }
    g_GameCamera.mApply();
    g_GameCamera.mReset();
    g_GameWork.mClearReservedPlaces();
    // The base map: the second base's while flag 2246 is set.
    const bool secondBase = gCheckGameFlag(2246) != 0;
    g_GameWork.currentMap.mapId = secondBase ? 20006 : 20004;
    gLoadBattleMap(200, secondBase ? 6 : 4, false);
    gBuildCellHeightGrid(false);
    g_GameWork.g_MapType = 1;
    static constexpr int32_t kWarmTop[4] = {128, 32, 32, 128};
    static constexpr int32_t kCoolTop[4] = {64, 64, 128, 128};
    static constexpr int32_t kBottom[4] = {0, 0, 0, 128};
    const int32_t* top = gCheckGameFlag(3414) != 0 ? kWarmTop : kCoolTop;
    gBgSetGradientColours(top, top, kBottom, kBottom);
    g_GameWork.mSelectMapRecord(gFindMapRecord(20004));
    g_MapGimmicks.mClear();
    gRestoreDungeonIconTextures();
    g_BaseMenuHidden = 0;
    g_Cursor.mReset();
    // The leader's animations are requested and waited for before the avatar takes on the leader's
    // appearance.
    gRequestBankAnimeAndWait(0, gGetLeaderClassId());
    gPlaceLeaderAtSeat(0);
    BaseApplySavedView();
    if (gCheckGameFlag(2311) == 0) {
        // One of the seven base pictures, as the runtime's generator picks.
        char name[32];
        // The remainder gives 0 to 6, so a result of 3 loads illustbg03.qbtx. Flag 2311 keeps the
        // picture from being replaced.
        std::snprintf(name, sizeof name, "illustbg%02d.qbtx", std::rand() % 7);
        gBgLoadImage(name);
    }
    gResetCameraRotation();
    gResetFrameDisplayValues();
    g_CameraFollowTarget = 0;
    gSetGameFlag(3415);
    gSetWindowSkin(0);
    gSpawnBaseFieldRoster();
    gSetupBaseFieldObjects(&g_BaseFieldObjects);
    gRebuildFieldGrid(&g_BaseFieldObjects);
    g_PieceGroundRaise = 1;
    if (secondBase) {
        // Replaces the raise of 1 set just above: the second base keeps its objects in mode 0 with
        // the ground unraised.
        gSetFieldObjectsMode(&g_BaseFieldObjects, 0);
        g_PieceGroundRaise = 0;
        // The second base has no seats of the roster: the avatar starts at
        // its entrance.
        const float stand = gGetStandHeight(102.0f, 258.0f);
        g_Cursor.mSetPosition(102.0f, stand, 258.0f);
        g_Cursor.mGroundY = stand;
        g_Cursor.mSetFacing(180);
        g_GameCamera.mSetTarget(102.0f, stand, 258.0f, 0.0f);
    }
    int32_t start = kBaseModeWalk;
    if (gAssemblyGetState() == 12) {
        // Back from a vote: the leader stands at its seat, the camera looks
        // at the assembly's stage and the assembly's mode goes on.
        gSpawnLeaderUnit(0);
        gViewAssemblyStage();
        // Read before gSetBaseFieldMode below, which then sets the same mode again but empties the
        // stack beneath it.
        start = g_BaseFieldMode;
    } else if (gCheckGameFlag(3400) == 0 && !secondBase) {
        // During the entry talks the leader is shown as a seated unit and the avatar is hidden.
        // BaseEntryTalks swaps them back once no talk is left.
        gSpawnLeaderUnit(g_LeaderRosterIndex);
        g_Cursor.mSetVisibleQuiet(0);
        start = kBaseModeEntryTalks;
    }
    gSetBaseFieldMode(start);
    gUpdateSeatRatings();
    gReleaseMinistryPlayers();
    field->groupPanelToggle = 1;
}

// Releases what the setup and the modes brought in. Units are released one by one and the leader
// index dropped with them, so a new entry starts without a stale one.
void gLeaveBaseField(stcBaseField* field) {
    g_PieceGroundRaise = 0;
    gWaitAnimeTablesAndRelease();
    gReleaseAnimeBank2();
    g_Cursor.mReset();
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive()) unit.mRelease();
    }
    g_LeaderUnit = -1;
    for (ChrAnmObj& actor : g_EventActors) actor.mReset();
    gClearBaseFieldObjects(&g_BaseFieldObjects);
    // The avatar goes back to the field position the game work keeps, on the
    // ground there.
    const stcFieldPosition saved = gGetBaseFieldPosition();
    const float x = saved.mX;
    const float z = saved.mZ;
    const float stand = gGetStandHeight(x, z);
    g_Cursor.mSetPosition(x, stand, z);
    g_Cursor.mGroundY = stand;
    g_Cursor.mSetFacing(saved.mFacing);
    gUpdateLayoutFlags();
    g_MapGimmicks.mResetStartMarker();
    // From here gGetFieldCurrentUnit answers -1 and gSetBaseFieldObjectsMode does nothing.
    field->active = 0;
}

namespace {

void BaseFollowWithCamera() {
    const int32_t t = g_CameraFollowTarget;
    // With no target the camera is not updated or applied here either, so the view set by
    // gViewAssemblyStage stands.
    if (t < 0) return;
    float p[3] = {g_Cursor.mPos[0], g_Cursor.mPos[1], g_Cursor.mPos[2]};
    if (t == 0 && g_Cursor.mMouseDriven != 0) {
        // A mouse-driven avatar is followed where it is shown.
        p[0] = g_Cursor.mGetX();
        p[1] = g_Cursor.mGetHeight();
        p[2] = g_Cursor.mGetZ();
    }
    // An index past either array, or the unused value 1000, leaves the object null, and the camera
    // keeps to the avatar's position.
    const ChrAnmObj* object = nullptr;
    if (t >= 1 && t <= 999 && t - 1 < kBattleUnitCount) object = &g_BattleUnits[t - 1];
    if (t >= 1001 && t - 1001 < kEventActorCount) object = &g_EventActors[t - 1001];
    if (object != nullptr) {
        p[0] = object->mPos[0];
        p[1] = object->mPos[1];
        p[2] = object->mPos[2];
    }
    g_GameCamera.mSetTarget(p[0], p[1], p[2], 5.0f);
    g_GameCamera.mUpdate();
    g_GameCamera.mApply();
}

// Shows the status window of the unit in reach. The mode was pushed, so leaving pops one level
// back to the screen it was opened from.
void BaseStatusMode() {
    const stcBaseFieldHooks& hooks = gBaseFieldHooks();
    clsCharacter* target = g_TalkTarget >= 0 && g_TalkTarget < kBattleUnitCount ? &g_BattleUnits[g_TalkTarget] : nullptr;
    if (target != nullptr) {
        gSetDirectionInputMode(2);
        hooks.mCharaStatusWindow(48, 27, target->mRecord, kBaseModeStatus, target);
    }
    if (BasePressed(kBaseCancelButton) || BaseMouseEvent(kBaseMouseRightPress)) {
        BaseClearMouseEvents();
        // Cancel first closes the relation chart the window shows.
        if (hooks.mCloseRelationView() != 0) return;
        gPlaySe(3);
        gPopBaseFieldMode(1);
    }
}

// Mode 280: the relationship talks that came due while the party was away
// play one after another; then the avatar takes the leader's seat.
void BaseEntryTalks() {
    // Called each frame, so the chain of talks advances by one whenever the running one ends.
    // Animations and objects of the finished talk are released before the next is looked up.
    if (BaseTalkRunning()) return;
    gLoadAnimeTable_ReleaseByNotReferred();
    if (g_NoResidentObjMgr != nullptr) g_NoResidentObjMgr->mReleaseList(0);
    if (gCheckGameFlag(3400) == 0) {
        g_BattleActions[0].mClear();
        const int64_t key = gCheckRelationEstablished(&g_BattleActions[0]);
        // The key is 64-bit while the script takes 32 bits, so a negative or larger key counts as
        // no talk. The wait makes sure the loading started for the actors is over before the talk
        // uses them.
        if (key >= 0 && key <= INT32_MAX) {
            gWaitAnimeTables();
            script.mStartTalk(static_cast<int32_t>(key), 0, 0, &g_BattleActions[0]);
            return;
        }
    }
    if (const stcCharaRecord* leader = BaseRosterRecord(g_LeaderRosterIndex)) gRequestBankAnimeAndWait(0, leader->classId);
    // The 1 releases the seated leader unit that the setup spawned, as the avatar now takes its
    // place.
    gPlaceLeaderAtSeat(1);
    gSetBaseFieldMode(kBaseModeWalk);
}

// The torture room latch: 0 on the first frame of mode 221, 1 after.
int32_t g_BaseTortureLatch = 0;

void BaseDispatch(stcBaseField* field) {
    switch (g_BaseFieldMode) {
        case kBaseModeWalk: gWalkModeStep(field); break;
        case kBaseModeStatus: BaseStatusMode(); break;
        case kBaseModeSeatEdit: gSeatEditStep(field); break;
        case kBaseModeCommandMenu: {
            // A fresh menu object on every frame, so nothing kept in it lasts; the selected row
            // survives in g_BaseCommandRow.
            clsBaseCommandMenu menu;
            menu.width = 0;
            if (gBaseCommandMenuStep(&menu) == 1) {
                gSetBaseFieldMode(kBaseModeWalk);
                gSetDirectionInputMode(1);
            }
            break;
        }
        case kBaseModeAssembly: gAssemblyInBaseStep(field); break;
        case kBaseModeAssemblyWait:
            if (gAssemblyGetState() == 11) gAssemblyStepState11();
            if (!BaseScriptRunning()) gPopBaseFieldMode(1);
            break;
        case kBaseModeTalkWait:
            if (!BaseTalkRunning()) gPopBaseFieldMode(1);
            break;
        case kBaseModeTalkRelease:
            // Unlike the plain talk wait, this also releases the talk's resources, resets the
            // background layers and puts the roster back on the layout before popping.
            if (!BaseTalkRunning()) {
                gLoadAnimeTable_ReleaseByNotReferred();
                if (g_NoResidentObjMgr != nullptr) g_NoResidentObjMgr->mReleaseList(0);
                gBgResetLayerParams();
                gPlaceRosterOnLayout(&g_BaseFieldObjects);
                gPopBaseFieldMode(1);
            }
            break;
        case kBaseModeTalkToWalk:
            if (!BaseTalkRunning()) gSetBaseFieldMode(kBaseModeWalk);
            break;
        // The entry mode stays on the stack beneath the torture mode, so the exit pops two levels.
        // Popping one would land on the entry and start it over. The room editor's pair of modes
        // works the same way.
        case kBaseModeTortureEntry: gPushBaseFieldMode(kBaseModeTorture); break;
        case kBaseModeTorture:
            if (!BaseScriptRunning() && !BaseTalkRunning()) gTortureRoomPose();
            g_BaseTortureLatch = gTortureRoomStep(g_BaseTortureLatch != 0) ? 1 : 0;
            if (g_BaseTortureLatch == 0) gPopBaseFieldMode(2);
            break;
        case kBaseModeEntryTalks: BaseEntryTalks(); break;
        case kBaseModeRoomEditInit:
            gRoomEditorInit(&field->roomEditor);
            gPushBaseFieldMode(kBaseModeRoomEdit);
            break;
        case kBaseModeRoomEdit:
            if (gRoomEditorStep(&field->roomEditor) == 0) gPopBaseFieldMode(2);
            break;
        case kBaseModeTransferTo: gOpenTransferToSecondBase(); break;
        case kBaseModeTransferToScreen: gTransferScreenStep(true); break;
        case kBaseModeTransferFrom: gOpenTransferFromSecondBase(); break;
        case kBaseModeTransferFromScreen: gTransferScreenStep(false); break;
        case kBaseModeRelationChart: gRelationChartStep(field); break;
        case kBaseModeRelationPartner: gRelationPartnerStep(field); break;
        default:
            // The ministry step gets the first chance at an unknown mode; the menu screens take it
            // if that step declines.
            if (!gMinistryModeStep(field, g_BaseFieldMode)) gBaseMenuScreenStep(g_BaseFieldMode);
            break;
    }
}

}  // namespace

void gStepBaseThrownObjects() {
    for (stcThrownObject& object : g_ThrownObjects) {
        if (object.mActive == 0) continue;
        const float x = object.mPos[0];
        const float z = object.mPos[2];
        // Height grows downwards, so a y above the stand height means the object has sunk into the
        // ground. That, or leaving the field by more than the margin, ends its flight.
        if (x < -12.0f || x > 780.0f || z < -12.0f || z > 780.0f || object.mPos[1] > gGetStandHeight(x, z)) {
            gResetThrownObject(&object);
            continue;
        }
        clsCharacter* struck = nullptr;
        for (clsCharacter& unit : g_BattleUnits) {
            if (!unit.mIsActive()) continue;
            const float dx = unit.mPos[0] - x;
            const float dy = unit.mPos[1] - object.mPos[1];
            const float dz = unit.mPos[2] - z;
            // The squared distance must be under 90, roughly 9.5 units. Offsets of 9, 0 and 3 add
            // up to exactly 90 and miss. The first unit by index is struck, even if another is
            // nearer.
            if (dx * dx + dy * dy + dz * dz < 90.0f) {
                struck = &unit;
                break;
            }
        }
        if (struck != nullptr) {
            gResetThrownObject(&object);
            struck->mPlayReaction(false);
            continue;
        }
        // Moves the object only after both tests, so what is tested is the position reached on the
        // previous frame.
        gUpdateThrownObject(&object);
    }
}

namespace {

// The character sits on one of the seats picked for an exchange.
bool BaseOnSelectedSeat(const stcCharaRecord* record) {
    if (record == nullptr) return false;
    const int32_t seat = record->mGetSeatIndex();
    if (seat < 0) return false;
    // The count is capped at the 16 entries the seat array holds.
    const int32_t count = g_SelectedSeatCount < 16 ? g_SelectedSeatCount : 16;
    for (int32_t i = 0; i < count; ++i) {
        if (g_SelectedSeats[i] == seat) return true;
    }
    return false;
}

// The battle unit standing for a roster character; null.
clsCharacter* BaseUnitOfRecord(const stcCharaRecord* record) {
    if (record == nullptr) return nullptr;
    for (clsCharacter& unit : g_BattleUnits) {
        // Compares addresses, so the record has to be the one in the game work's roster and not a
        // copy.
        if (unit.mIsActive() && unit.mRecord == record) return &unit;
    }
    return nullptr;
}

// While a seat is being picked for an exchange: the members of the group of
// the room under the avatar pulse red; with no room but a seat there, the
// first character seated on each seat type the seat links to pulses blue.
void BaseTintAroundAvatar(int32_t pulse) {
    int32_t x = 0, z = 0;
    BaseAvatarCell(&x, &z);
    const stcPlacedSeat* seat = gFindSeatAt(x, z);
    if (seat == nullptr) return;
    const stcBaseLayout& layout = g_GameWork.baseLayout;
    const uint16_t pieceId = seat->mGetCoveringPiece();
    const stcLayoutPiece* piece = pieceId != 0 ? layout.mFindPiece(pieceId) : nullptr;
    if (piece != nullptr) {
        const stcLayoutGroup* group = layout.mFindGroupOfPiece(piece);
        if (group == nullptr) return;
        for (uint8_t member : group->members) {
            clsCharacter* unit = BaseUnitOfRecord(BaseRosterRecord(member));
            // At pulse 30 this is red 218 with green and blue at 68; at pulse 0 it is the neutral
            // 128. Empty member slots fall out through the null results of the two lookups.
            if (unit != nullptr) unit->mSetColour(128 + 3 * pulse, 128 - 2 * pulse, 128 - 2 * pulse, 128, 0);
        }
        return;
    }
    // The seat's cells hold the linked seat types here, at most four of them.
    const int32_t links = seat->cellCount < 4 ? seat->cellCount : 4;
    for (int32_t l = 0; l < links; ++l) {
        const auto linked = static_cast<uint16_t>(seat->cells[l]);
        for (int32_t r = 0; r < BaseRosterCount(); ++r) {
            const stcPlacedSeat* own = BaseSeatOfRecord(&g_GameWork.roster[r]);
            if (own == nullptr || own->seatType != linked) continue;
            clsCharacter* unit = BaseUnitOfRecord(&g_GameWork.roster[r]);
            if (unit != nullptr) unit->mSetColour(128 - 3 * pulse, 128 - 2 * pulse, 128 + 2 * pulse, 128, 0);
            // Stops at the first character on that seat type, even if no unit stands for it.
            break;
        }
    }
}

}  // namespace

// Updates and draws the whole field after the mode step. It is skipped while another task is
// pending and in assembly states 47 and 21; the dimension map fades run even then.
void gBaseFieldUpdateScene(stcBaseField* field) {
    // The background dimension maps' colour fades (the game frame draws
    // them).
    for (clsDimensionMap& map : g_DimensionMaps) gStepDimensionMapColour(&map);
    const int32_t pending = gGetPendingTaskId();
    if (pending >= 0 && pending != kBaseFieldTaskId) return;
    const int32_t state = gAssemblyGetState();
    if (state == 47 || state == 21) return;
    gUpdateBaseFieldObjects(&g_BaseFieldObjects);
    if (gCheckGameFlag(2246) == 0 && field != nullptr && field->groupPanelToggle != 0 && !BaseTalkRunning() &&
        !BaseScriptRunning()) {
        const int32_t current = g_BaseFieldMode;
        if (current == kBaseModeWalk || current == kBaseModeSeatEditMarker || current == kBaseModeCommandMenu ||
            (current == kBaseModeSeatEdit && gPeekBaseFieldMode(1) == kBaseModeSeatEditMarker)) {
            gDrawSeatMapPanel(0);
        }
    }
    if (g_BaseFieldMode == kBaseModeWalk && !BaseTalkRunning()) {
        if (gCheckGameFlag(2246) == 0) gDrawPieceUnderAvatar();
        gDrawBaseHintWindow();
    }
    // A triangle wave over 60 frames: 30 at frame 0, 0 at frame 30, 15 at frame 45. It drives both
    // the bobbing and the colour pulses, so they keep the same beat.
    const int32_t pulse = std::abs(static_cast<int32_t>(g_PlayTime.mTotalFrames % 60) - 30);
    const int32_t depth = gGetFieldDepthBias();
    // The avatar: in the status, edit, assembly and room editor modes it
    // bobs up to 6 units above its stand height, each second.
    const int32_t mode = g_BaseFieldMode;
    const float stand = gGetStandHeight(g_Cursor.mPos[0], g_Cursor.mPos[2]);
    g_Cursor.mUpdateDisplay(&g_GameCamera, 0);
    const bool bobs = mode == kBaseModeStatus || mode == kBaseModeSeatEdit || mode == kBaseModeAssembly ||
                      mode == kBaseModeAssemblyWait;
    if (bobs || mode == kBaseModeRoomEdit) {
        // The raised height is for display alone. It is written to the position, used for the
        // display, cell and depth, and then taken back, since leaving it would feed the bobbing
        // into later position tests. Assembly mode settles the avatar on the ground instead.
        const float saved = g_Cursor.mPos[1];
        g_Cursor.mPos[1] = stand - static_cast<float>(pulse) / 5.0f;
        g_Cursor.mSyncDisplayPosition();
        gSetObjectCellFromPosition(&g_Cursor);
        g_Cursor.mUpdateDepthAndShadow(static_cast<float>(bobs ? depth + 150 : depth - 10));
        g_Cursor.mPos[1] = mode == kBaseModeAssembly ? stand : saved;
    } else {
        gSetObjectCellFromPosition(&g_Cursor);
        g_Cursor.mUpdateDepthAndShadow(static_cast<float>(depth - 10));
        g_Cursor.mGroundY = stand;
    }
    const bool saved30 = gPeekBaseFieldMode(1) == kBaseModeSeatEditMarker;
    gSetLayoutCursorMark(&g_BaseFieldObjects, saved30 ? 1 : 0);
    // The cell markers shown bob with the avatar's beat over their ground.
    for (clsCursor& marker : g_SubCursors) {
        if (!marker.mIsActive() || marker.mVisible == 0) continue;
        // A marker's own height serves as its ground, so it must be restored on every frame or the
        // offset would add up.
        const float ground = marker.mPos[1];
        marker.mPos[1] = ground - static_cast<float>(pulse) / 5.0f;
        marker.mSyncDisplayPosition();
        marker.mPos[1] = ground;
        marker.mUpdateDepthAndShadow(static_cast<float>(depth + 75));
    }
    const bool showTarget = saved30 || gPeekBaseFieldMode(1) == kBaseModeAssembly || g_BaseFieldMode == kBaseModeStatus;
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        clsCharacter& unit = g_BattleUnits[i];
        if (!unit.mIsActive() || unit.mVisible == 0) continue;
        // The ground height is refreshed before the unit's update, so that the update works with
        // the ground under its present position.
        unit.mGroundY = gGetStandHeight(unit.mPos[0], unit.mPos[2]);
        unit.mUpdate(&g_GameCamera, 0, false);
        gSetUnitCellFromPosition(&unit);
        unit.mUpdateDepthAndShadow(static_cast<float>(depth));
        unit.mDrawMarkerA(static_cast<float>(depth));
        unit.mDrawMarkerB(static_cast<float>(depth));
        // During a talk the units' colours and motions are left alone, unless flag 3400 is set.
        if (BaseTalkRunning() && gCheckGameFlag(3400) == 0) continue;
        // Back to neutral on every frame, so a unit that is no longer picked loses its tint
        // without extra bookkeeping.
        unit.mSetColour(128, 128, 128, 128, 0);
        if (gIsObjectChara(unit.mRecord) || gUnitActionWord(&unit) == -1) continue;
        unit.mRequestMotion(100);
        if ((i == g_TalkTarget && showTarget) || (saved30 && BaseOnSelectedSeat(unit.mRecord))) {
            unit.mSetColour(128 + 3 * pulse, 128 - 2 * pulse, 128 - 2 * pulse, 128, 0);
        }
    }
    // Has to follow the loop above, which resets the colours and would wipe this tint.
    if (saved30) BaseTintAroundAvatar(pulse);
    // Units leaving the field count their lifetime down; the event actors
    // follow their animations.
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive() && unit.mRemoveTimer > 0) unit.mStepLifetime();
    }
    for (ChrAnmObj& actor : g_EventActors) {
        if (!actor.mIsActive()) continue;
        actor.mUpdateDisplay(&g_GameCamera, 0);
        gSetObjectCellFromPosition(&actor);
        actor.mUpdateDepthAndShadow(static_cast<float>(depth));
    }
    gStepBaseThrownObjects();
    // The base map's terrain: the range overlay's quads, its step, then its
    // draw at the camera's yaw.
    gRebuildRangeOverlay();
    g_HexMap.mUpdate();
    g_HexMap.mDraw(g_GameCamera.mGetYawWholeDegrees());
    g_PirateShip.mUpdate(1);
    g_PirateShip.mDrawParts(1);
}

uint8_t g_BaseCameraOverrideLatch = 0;

// While flag 2067 is set this merely notes the fact. On the first frame after it is cleared the
// saved view is applied once, and the latch keeps it from overriding the camera on later frames.
void gBaseCameraOverrideStep() {
    if (gCheckGameFlag(2067) != 0) {
        g_BaseCameraOverrideLatch = 1;
        return;
    }
    if (g_BaseCameraOverrideLatch == 0) return;
    BaseApplySavedView();
    g_BaseCameraOverrideLatch = 0;
}

namespace {
// Under ZANT_TRACE_SCRIPTS each new mode of the base shows once ("base: N"),
// and in walk mode each change of whom the decide key would talk to: the
// class of the unit in reach, 0 for no one ("reach: 20").
int32_t g_BaseTracedMode = -1;
int32_t g_BaseTracedReach = -1;

void BaseTraceReach() {
    if (g_BaseFieldMode != kBaseModeWalk) return;
    const clsCharacter* unit = g_TalkTarget >= 0 && g_TalkTarget < kBattleUnitCount ? &g_BattleUnits[g_TalkTarget] : nullptr;
    const int32_t reach = unit != nullptr && unit->mRecord != nullptr ? unit->mRecord->classId : 0;
    if (reach != g_BaseTracedReach) gTraceScriptStart("reach", g_BaseTracedReach = reach);
}
}  // namespace

// A firstCall of 0 marks the entry frame: animations are loaded and the base is set up, and then
// the same call goes on to a full first step.
void gBaseFieldMain(stcBaseField* field, int32_t firstCall) {
    if (firstCall == 0) {
        gLoadModeAnmDat(gGetPendingTaskId(), 1);
        gBaseFieldSetup(field);
        g_Cursor.mMouseDriven = 0;
    }
    gBaseCameraOverrideStep();
    BaseFollowWithCamera();
    // Chosen after the setup and ahead of the mode step, so the step acts on units as they stand
    // in this frame.
    g_TalkTarget = gChooseTalkTarget();
    if (firstCall == 0) g_BaseTracedReach = -1;
    BaseTraceReach();
    g_SeatUnderAvatar = -1;
    if (g_BaseFieldMode != kBaseModeAssembly && g_BaseFieldMode != kBaseModeAssemblyWait) {
        g_SeatUnderAvatar = gFindSeatUnderAvatar();
    }
    gBgDrawTilePattern();
    BaseDispatch(field);
    if (firstCall == 0) g_BaseTracedMode = -1;
    // Traced after the dispatch, so a mode change made during this frame shows at once.
    if (g_BaseFieldMode != g_BaseTracedMode) gTraceScriptStart("base", g_BaseTracedMode = g_BaseFieldMode);
    gCameraRotateStep(&g_GameCamera);
    gBaseFieldUpdateScene(field);
}

void gBaseFieldTask(int32_t firstCall) { gBaseFieldMain(&g_BaseField, firstCall); }

// ---------------------------------------------------------------- the pointer on a figure

namespace {

// Edge function of (a, b) at p, truncated to an integer.
int32_t FigureEdge(const float a[2], const float b[2], float px, float py) {
    // The sign tells the side of the line: from (0, 0) to (10, 0), the point (5, 3) gives 30 and
    // (5, -3) gives -30. Truncation turns values within 1 of zero into 0, which accepts points
    // lying just off an edge.
    return static_cast<int32_t>((b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]));
}

bool FigureInTriangle(const float a[2], const float b[2], const float c[2], float px, float py) {
    // Takes all edges on one side, whichever it is, so the corners may run in either direction. A
    // zero fits both tests, which makes the border part of the triangle.
    const int32_t e0 = FigureEdge(a, b, px, py), e1 = FigureEdge(b, c, px, py), e2 = FigureEdge(c, a, px, py);
    return (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
}

}  // namespace

// Tests the mouse against an upright rectangle around the unit, 24 wide and as high as its class,
// projected to the screen. The unit must not be null. Without a mouse service the answer is false.
bool gIsPointerOnFigure(clsCharacter* unit, bool levelEdges) {
    const stcCursorServices& s = gCursorServices();
    if (s.mMousePosition == nullptr) return false;
    int32_t px = 0, py = 0;
    s.mMousePosition(&px, &py);
    float anchor[3];
    unit->mGetAnchorPosition(anchor);
    const float h = unit->mClassHeight;
    // The corners run bottom left, top left, top right, bottom right; the top is reached by
    // subtracting the height. The two triangles at the end depend on this order.
    const float corners[4][3] = {{anchor[0] - 12.0f, anchor[1], anchor[2]},
                                 {anchor[0] - 12.0f, anchor[1] - h, anchor[2]},
                                 {anchor[0] + 12.0f, anchor[1] - h, anchor[2]},
                                 {anchor[0] + 12.0f, anchor[1], anchor[2]}};
    float screen[4][2];
    for (int32_t i = 0; i < 4; ++i) {
        const float point[4] = {corners[i][0], corners[i][1], corners[i][2], 1.0f};
        float out[4];
        gWorldToScreen(out, point);
        screen[i][0] = out[0];
        // Flips the projected y against a height of 544, so that it grows downwards: 500 becomes
        // 44.
        screen[i][1] = 544.0f - out[1];
    }
    if (levelEdges) {
        // The lower edge (c0, c3) at the larger value, the upper (c1, c2) at
        // the smaller.
        const float low = std::fmax(screen[0][1], screen[3][1]);
        screen[0][1] = screen[3][1] = low;
        const float high = std::fmin(screen[1][1], screen[2][1]);
        screen[1][1] = screen[2][1] = high;
    }
    const auto x = static_cast<float>(px), y = static_cast<float>(py);
    // The rectangle is cut along the diagonal from corner 0 to corner 2, and a hit in either half
    // counts.
    return FigureInTriangle(screen[0], screen[1], screen[2], x, y) ||
           FigureInTriangle(screen[0], screen[2], screen[3], x, y);
}
