/*
 * Takes the base field through an assembly and back. A step runs the assembly task, reads its
 * result, and then restores the field view, pushes a waiting mode or puts the proposer on the
 * field. The proposer is a roster index; its record gives a seat, and the seat gives spawn
 * position and facing. Spawned units are remembered in the shared g_ProposerUnit and g_LeaderUnit.
 * The last functions open and step the transfer screens for the second base.
 */
#include "game/rt560e/task/basefield/assembly_in_base.h"

#include <cmath>

#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/task/entry/assembly_entry.h"
#include "game/rt560e/task/basefield/base_field_state.h"

namespace {

constexpr int32_t kAssemblyLeaderClass = 10;
constexpr size_t kAssemblySeatRowFacing = 10;
constexpr float kAssemblyPi = 3.1415927f;

// The facing is the signed 16-bit value at byte 10 of the seat type's row, so stored bits 0xFFFF
// come out as -1 and not 65535. A null seat or a type without a row gives 0.
int32_t AssemblySeatFacing(const stcPlacedSeat* seat) {
    const uint8_t* row = seat != nullptr ? gFindSeatRow(seat->seatType) : nullptr;
    return row == nullptr ? 0 : static_cast<int16_t>(Zant::Core::ReadU16(row + kAssemblySeatRowFacing));
}

// Gives null for an index that is negative or at or past the capacity or the current roster count,
// so callers must test the result.
stcCharaRecord* AssemblyProposer() {
    const int32_t p = gAssemblyGetProposer();
    if (p < 0 || p >= kRosterCapacity || p >= g_GameWork.rosterCount) return nullptr;
    return &g_GameWork.roster[p];
}

const stcPlacedSeat* AssemblySeatOf(const stcCharaRecord* record) {
    const int32_t s = record != nullptr ? record->mGetSeatIndex() : -1;
    return s < 0 ? nullptr : &g_GameWork.seats[s];
}

void AssemblyShowUnits(bool avatarToo) {
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive()) unit.mSetVisible(1);
    }
    if (avatarToo) g_Cursor.mSetVisible(1);
}

// The camera at the base's saved distance and angles.
void AssemblySavedCamera() {
    // Entries 0 and 1 are angles in whole degrees, turned to radians below (90 becomes about
    // 1.57); entry 2 is the distance, given to both the work area and the camera so that they
    // agree.
    const int16_t* saved = g_GameWork.baseFieldPos;
    g_GameWork.g_CameraDistance = saved[2];
    g_GameCamera.mSetAngles(static_cast<float>(saved[0]) * kAssemblyPi / 180.0f,
                            static_cast<float>(saved[1]) * kAssemblyPi / 180.0f, 0.0f, 0.0f);
    g_GameCamera.mSetDistance(static_cast<float>(saved[2]), 0.0f);
}

// The last roster character of the leader class; -1.
int32_t AssemblyLastLeaderIndex() {
    int32_t found = -1;
    const int32_t roster = g_GameWork.rosterCount > kRosterCapacity ? kRosterCapacity : g_GameWork.rosterCount;
    for (int32_t i = 0; i < roster; ++i) {
        if (g_GameWork.roster[i].classId == kAssemblyLeaderClass) found = i;
    }
    return found;
}

// Stops at the first match: with leader-class records at 2 and 5 this gives 2, while
// AssemblyLastLeaderIndex gives 5.
int32_t AssemblyFirstLeaderIndex() {
    const int32_t roster = g_GameWork.rosterCount > kRosterCapacity ? kRosterCapacity : g_GameWork.rosterCount;
    for (int32_t i = 0; i < roster; ++i) {
        if (g_GameWork.roster[i].classId == kAssemblyLeaderClass) return i;
    }
    return -1;
}

}  // namespace

// Spawns the proposer and starts its talk, then replaces the old leader unit. Without a valid
// proposer or seat it stops after making the units visible, leaving modes and flags as they were.
void gShowProposerReturn() {
    AssemblyShowUnits(false);
    const stcCharaRecord* proposer = AssemblyProposer();
    const stcPlacedSeat* seat = AssemblySeatOf(proposer);
    if (proposer == nullptr || seat == nullptr) return;
    // A seat cell is 12 units wide and the unit stands one cell further along z: a seat at (3, 4)
    // gives x 36 and z 60.
    const float x = static_cast<float>(seat->x * 12);
    const float z = static_cast<float>((seat->z + 1) * 12);
    const int32_t unit = gSpawnUnitFromRoster(gAssemblyGetProposer(), x, 0.0f, z, AssemblySeatFacing(seat));
    g_ProposerUnit = unit;
    if (unit < 0) return;
    clsCharacter& u = g_BattleUnits[unit];
    u.mSetColour(0, 0, 0, 0, 0);
    u.mRefreshAfterAction(85);
    stcBattleAction& action = g_BattleActions[0];
    action.mClear();
    action.mAddActor(unit);
    action.mTargetX = 102;
    action.mTargetZ = 222;
    const uint8_t* row = gFindClassRow(proposer->classId);
    // The talk number is 3100000 plus the class row's 16-bit offset: 25 gives 3100025, and a class
    // without a row uses 3100000.
    const int32_t talk = 3100000 + (row != nullptr ? Zant::Core::ReadU16(row + kCharDatTalkBase) : 0);
    script.mStartTalk(talk, 0, 0, &action);
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        clsCharacter& other = g_BattleUnits[i];
        // The proposer's new unit is skipped because it may itself be of the leader class and
        // would otherwise be released here.
        if (i == unit || !other.mIsActive() || other.mRecord == nullptr) continue;
        if (other.mRecord->classId != kAssemblyLeaderClass) continue;
        other.mRelease();
        break;
    }
    // The index may point at the unit just released, so it is dropped before the leader is placed
    // again.
    g_LeaderUnit = -1;
    gPlaceLeaderAtSeat(0);
    gSetBaseFieldMode(kBaseModeWalk);
    gPushBaseFieldMode(kBaseModeTalkRelease);
    gSetGameFlag(3900);
}

// Refreshes the proposer's pair groups, then replaces the unit at the seat with a fresh one and
// points cursor and camera there. Unlike gShowProposerReturn it starts no talk and sets no mode.
void gShowProposerAtSeat() {
    AssemblyShowUnits(false);
    stcCharaRecord* proposer = AssemblyProposer();
    const stcPlacedSeat* seat = AssemblySeatOf(proposer);
    if (proposer == nullptr || seat == nullptr) return;
    stcBaseLayout& layout = g_GameWork.baseLayout;
    // The keys first: the recalculations below may rewrite the pair list.
    uint16_t keys[kPairCapacity];
    const int32_t keyCount = proposer->mGetPairCount() < kPairCapacity ? proposer->mGetPairCount() : kPairCapacity;
    for (int32_t k = 0; k < keyCount; ++k) keys[k] = proposer->pairKey[k];
    for (int32_t k = 0; k < keyCount; ++k) {
        stcLayoutGroup* group = layout.mFindGroup(keys[k]);
        if (group == nullptr || group->leader == kNoLayoutMember || group->leader >= kRosterCapacity) continue;
        // Captures the group pointer, so a call reads the member list as it is at that moment; the
        // recalculation between the two calls may change the answer.
        auto isMember = [group]() {
            for (int32_t m = 0; m < group->mGetMemberCount(); ++m) {
                if (group->members[m] == group->leader) return true;
            }
            return false;
        };
        stcCharaRecord& leader = g_GameWork.roster[group->leader];
        if (isMember()) leader.mClearPairBonusOfKey(keys[k]);
        if (const uint16_t* slot = gFindLayoutKey(&layout, keys[k])) gRecalcLayoutGroupOfKey(slot);
        if (isMember()) gRecalcCharacter(&leader, 0, 0);
    }
    const float x = static_cast<float>(seat->x * 12);
    const float z = static_cast<float>((seat->z + 1) * 12);
    const int32_t facing = AssemblySeatFacing(seat);
    const float height = g_HexMap.mGetHeightAt(x, z);
    for (clsCharacter& unit : g_BattleUnits) {
        // Exact float comparison finds a unit placed by the same whole-number formula, such as 36
        // against 36. The release comes before the spawn, so the new unit cannot be the one found.
        if (unit.mIsActive() && unit.mPos[0] == x && unit.mPos[2] == z) {
            unit.mRelease();
            break;
        }
    }
    const int32_t unit = gSpawnUnitFromRoster(gAssemblyGetProposer(), x, height, z, facing);
    g_ProposerUnit = unit;
    if (unit >= 0) {
        clsCharacter& u = g_BattleUnits[unit];
        u.mRefreshAfterAction(85);
        if (proposer->hp > 0) {
            u.mClearAttachTarget();
        } else {
            u.mShowFallenModel();
            u.mRequestMotion(100);
        }
        if (proposer->classId == kAssemblyLeaderClass) g_LeaderUnit = unit;
    }
    g_CameraFollowTarget = 0;
    // The height loses its fraction toward zero, so 7.9 becomes 7; the camera then aims at the
    // cursor's own position.
    g_Cursor.mSetPosition(x, std::trunc(gGetStandHeight(x, z)), z);
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], g_Cursor.mPos[1], g_Cursor.mPos[2], 0.0f);
    AssemblySavedCamera();
    g_MapGimmicks.mResetStartMarker();
    gSetGameFlag(3900);
}

void gAssemblyInBaseStep(stcBaseField*) {
    gAssemblyTask(1);
    const int32_t result = gAssemblyResult();
    switch (result) {
        case 1: gShowProposerReturn(); break;
        case 2: gShowProposerAtSeat(); break;
        case 3: gPushBaseFieldMode(kBaseModeAssemblyWait); break;
        // Result -2 shows the cursor as well and leaves the mode alone, while -1 places the leader
        // again and sets the command menu mode.
        case -2:
            AssemblyShowUnits(true);
            g_GameCamera.mSetTarget(g_Cursor.mPos[0], g_Cursor.mPos[1], g_Cursor.mPos[2], 0.0f);
            AssemblySavedCamera();
            break;
        case -1:
            AssemblyShowUnits(false);
            gPlaceLeaderAtSeat(1);
            AssemblySavedCamera();
            gSetBaseFieldMode(kBaseModeCommandMenu);
            g_CameraFollowTarget = 0;
            break;
        default: break;
    }
}

void gOpenTransferToSecondBase() {
    if (gCheckGameFlag(2246) == 0) {
        gSpawnLeaderUnit(AssemblyFirstLeaderIndex());
        g_Cursor.mSetVisible(0);
    }
    // The screen gets the last leader-class record, or null if the roster has none, while the unit
    // spawned above uses the first.
    const int32_t leader = AssemblyLastLeaderIndex();
    gOpenDismissRecall(leader >= 0 ? &g_GameWork.roster[leader] : nullptr);
    gPushBaseFieldMode(kBaseModeTransferToScreen);
}

void gOpenTransferFromSecondBase() {
    g_GameCamera.mPushAngles();
    const int32_t leader = AssemblyLastLeaderIndex();
    gOpenDismissRecall(leader >= 0 ? &g_GameWork.roster[leader] : nullptr);
    gPushBaseFieldMode(kBaseModeTransferFromScreen);
}

void gTransferScreenStep(bool toSecond) {
    const int32_t baseVariant = gCheckGameFlag(2246) == 0 ? 1 : 0;
    if (toSecond) gDismissCharaScreen(baseVariant);
    else gRecallCharaScreen(baseVariant);
}
