/*
 * Drives the assembly task from the field and turns its result code into field changes: where the
 * avatar and camera stand, which units are visible, the field mode and the followers. The helpers
 * share g_Cursor and slot A's saved values, and the avatar has to be placed before the camera,
 * which aims at the avatar's position. The talk side takes a unit's script id, adjusts it in steps
 * and starts it. For town residents it first looks up replacement texts by class, facility and
 * voice.
 */
#include "game/rt560e/task/field/field_script.h"

#include <cstring>

#include "core/byte_order.h"
#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/field_rules.h"
#include "game/rt560e/game/character/unit/follower_slots.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/task/entry/assembly_entry.h"
#include "game/rt560e/task/entry/base_field_entry.h"
#include "game/rt560e/task/field/field_residents.h"
#include "game/rt560e/task/field/field_setup.h"
#include "game/rt560e/task/field/field_standins.h"
#include "game/rt560e/task/field/field_tally.h"
#include "game/rt560e/task/field/field_walk.h"

namespace {

constexpr float kScriptDegToRad = 3.14159265358979f / 180.0f;
// Byte offset into a seat row, where the facing is read as a signed 16-bit value.
constexpr int32_t kSeatRowFacing = 10;

struct stcFacilityTalk {
    int32_t mTalk;
    int32_t mIndex;
};
// In the table's own order; the ids are not sorted.
constexpr stcFacilityTalk kFacilityTalks[] = {
    {2002000, 0},  {2002010, 1},  {2002040, 2},  {2002090, 3},  {2002140, 4},  {2002160, 5},  {2002180, 6},
    {2002220, 7},  {2002270, 8},  {2002290, 9},  {3017100, 10}, {2002310, 11}, {3024000, 12}, {2002400, 13},
    {2002420, 14}, {2002360, 15}, {2002300, 16}, {2011000, 17}, {2002630, 18}, {2002600, 19},
};
// A facility added to the count but not to the table, or the other way round, stops the build
// here.
static_assert(sizeof kFacilityTalks / sizeof kFacilityTalks[0] == kTownEditFacilityCount);

// The avatar at saved slot A: position, ground and (optionally) facing.
void ScriptAvatarAtSlotA(bool facing) {
    const stcFieldPosition slot = gGetBaseFieldPosition();
    g_Cursor.mSetPosition(slot.mX, slot.mY, slot.mZ);
    g_Cursor.mGroundY = slot.mY;
    if (facing) g_Cursor.mSetFacing(slot.mFacing);
}

// The camera on the avatar at once, with slot A's distance and angles.
void ScriptCameraAtSlotA() {
    // Words 0 and 1 are angles in degrees and word 2 is the distance; an angle of 90 reaches the
    // camera as about 1.571 radians.
    const int16_t* view = &g_GameWork.fieldState[0];
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], g_Cursor.mGroundY, g_Cursor.mPos[2], 0.0f);
    g_GameCamera.mSetDistance(view[2], 0.0f);
    g_GameCamera.mSetAngles(view[0] * kScriptDegToRad, view[1] * kScriptDegToRad, 0.0f, 0.0f);
}

void ScriptShowActiveUnits() {
    for (clsCharacter& unit : g_BattleUnits) {
        if (unit.mIsActive()) unit.mSetVisibleQuiet(1);
    }
}

void ScriptFollowers() {
    g_FollowerSlots.mCheckChapter();
    gSpawnFieldFollowers();
}

// Spawns the roster member who made the proposal at its seat and starts its talk. Each lookup may
// fail without stopping the scene: with no record or no spawned unit the talk still starts, only
// without an actor.
void ScriptProposerSpeaks() {
    ScriptAvatarAtSlotA(true);
    ScriptShowActiveUnits();
    const int32_t rosterIndex = gAssemblyGetProposer();
    // Both limits are needed: rosterCount bounds the entries in use, and 64 holds even if that
    // count is larger. An index of -1, or one equal to the count, gives no record.
    const stcCharaRecord* record =
        rosterIndex >= 0 && rosterIndex < g_GameWork.rosterCount && rosterIndex < 64 ? &g_GameWork.roster[rosterIndex]
                                                                                     : nullptr;
    clsCharacter* proposer = nullptr;
    if (record != nullptr) {
        const int32_t seatIndex = record->mGetSeatIndex();
        // Without a seat the unit is spawned at the origin with facing 0. With a seat whose type
        // has no row it gets the seat's position but still facing 0.
        const stcPlacedSeat* seat = seatIndex >= 0 ? &g_GameWork.seats[seatIndex] : nullptr;
        float p[3] = {0.0f, 0.0f, 0.0f};
        int32_t facing = 0;
        if (seat != nullptr) {
            gLayoutCellToWorld(seat->x, seat->z, p);
            const uint8_t* row = gFindSeatRow(seat->seatType);
            if (row != nullptr) facing = static_cast<int16_t>(Zant::Core::ReadU16(row + kSeatRowFacing));
        }
        const int32_t unit = gSpawnUnitFromRoster(rosterIndex, p[0], p[1], p[2], facing);
        if (unit >= 0) {
            proposer = &g_BattleUnits[unit];
            proposer->mSetColour(0, 0, 0, 0, 0);
            proposer->mRefreshAfterAction(85);
            gSetProposerUnit(unit);
        }
    }
    stcBattleAction& action = g_BattleActions[0];
    action.mClear();
    // The actor is named by its index in g_BattleUnits, which the pointer difference gives back.
    if (proposer != nullptr) action.mAddActor(static_cast<int32_t>(proposer - g_BattleUnits));
    action.mTargetX = 102;
    action.mTargetZ = 222;
    int32_t n = 0;
    if (record != nullptr) {
        const uint8_t* row = record->mGetClassRow();
        // The class row's signed talk base picks the line: 12 starts talk 3100012, and a missing
        // row leaves n at 0 and starts 3100000.
        if (row != nullptr) n = static_cast<int16_t>(Zant::Core::ReadU16(row + kCharDatTalkBase));
    }
    script.mStartTalk(3100000 + n, 0, 0, &action);
    gSetFieldMode(kFieldModeReleaseModels);
    if (gFieldFollowersAllowed()) ScriptFollowers();
    g_CameraFollowTarget = 0;
    gSetGameFlag(3900);
    g_Bg.mMode = 0;
}

void ScriptBackToField() {
    // The avatar and camera are set up anew when flag 3431 is set or flag 3799 is clear. Otherwise
    // they stay as they are, and only residents and followers are looked at.
    if (gCheckGameFlag(3431) != 0 || gCheckGameFlag(3799) == 0) {
        g_Cursor.mReset();
        g_Cursor.mSetLeaderAppearance();
        ScriptAvatarAtSlotA(true);
        g_Cursor.mSetVisibleQuiet(1);
        ScriptShowActiveUnits();
        ScriptCameraAtSlotA();
        g_CameraFollowTarget = 0;
    }
    if (gCheckGameFlag(3799) != 0 && gCheckGameFlag(3221) == 0) gPlaceTownResidents();
    // gFieldSetup raises g_FieldFollowersShown when it spawns the followers, so they are spawned
    // here only if setup left them out.
    if (gFieldFollowersAllowed() && g_FieldFollowersShown == 0) ScriptFollowers();
}

}  // namespace

// Linear search by talk id. An id outside the table gives 0, the same answer as 2002000, so the
// result alone does not show that the id was found.
int32_t gTownEditFacilityIndex(int32_t talkScript) {
    for (const stcFacilityTalk& t : kFacilityTalks) {
        if (t.mTalk == talkScript) return t.mIndex;
    }
    return 0;
}

// Returns the first row in table order that fits facility, voice and class key, or -1. While flag
// 1300 is set a key 1000 higher fits as well: class key 300 then accepts 1300 and 300, whichever
// row comes first.
int32_t gFindTownEditMessageRow(int32_t classKey, int32_t facility, int32_t voice) {
    const bool story = gCheckGameFlag(1300) != 0;
    // A table that has no rows loaded counts as empty, so the search ends at -1.
    const int32_t count = g_TownEditMessageData.mRows != nullptr ? g_TownEditMessageData.mCount : 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* row = g_TownEditMessageData.mRows[i].mBytes;
        const int32_t key = Zant::Core::ReadU16(row + kTownEditClassKey);
        if (row[kTownEditFacility] != facility || row[kTownEditVoice] != voice) continue;
        if ((story && key == classKey + 1000) || key == classKey) return i;
    }
    return -1;
}

// The assembly task has to run before its result is read. A result without a case, such as 0,
// changes nothing in the field.
void gFieldScriptTask(int32_t) {
    gAssemblyTask(1);
    const int32_t result = gAssemblyResult();
    switch (result) {
        case -2:
            for (clsCharacter& unit : g_BattleUnits) {
                if (unit.mIsActive()) unit.mSetVisibleQuiet(1);
            }
            g_Cursor.mSetVisibleQuiet(1);
            // Position only: the avatar keeps the facing it has now.
            ScriptAvatarAtSlotA(false);
            ScriptCameraAtSlotA();
            break;
        case -1: {
            ScriptShowActiveUnits();
            gSetFieldMode(kFieldModeWalk);
            gRefreshUnlocks();
            // Each result is carried into the next call: if the first two return 2 and 1,
            // gFieldNamePopups gets 3. The order of the three calls therefore matters.
            const int32_t n = gFieldUnlockNotices(0);
            const int32_t m = gFieldClassNotices(n);
            gFieldNamePopups(n + m);
            g_CameraFollowTarget = 0;
            break;
        }
        case 1: ScriptProposerSpeaks(); break;
        case 2: ScriptBackToField(); break;
        case 3:
            gSetFieldMode(kFieldModeAssemblyReturn);
            if (gAssemblyGetState() == 11) g_Bg.mMode = 2;
            break;
        default: break;
    }
}

// Works out the talk id in k and starts it; the return value is 0 in each case. The family 481
// override comes first, so the later tests see 4700001 and not the unit's own id.
int32_t gFieldTalkScript(clsCharacter* u) {
    if (u == nullptr) return 0;
    int32_t k = static_cast<int32_t>(u->mTalkScript);
    const stcCharaRecord* record = u->mRecord;
    if (record != nullptr) {
        if (record->classFamily == 481) k = 4700001;
        if (k == 3029004 || k == 3030020) {
            // The record speaks as the talk's partner (its name source).
            script.mSetNameSource(reinterpret_cast<const stcNameSource*>(record));
            script.mSetNameSourceOn(1);
        }
        if (k == 2005300 || k == 2005310 || k == 2005320) k += gRand(5);
        // Lowered before the lookup so that it ends up set only if a message row was found for
        // this very talk.
        gClearGameFlag(8604);
        if (gCheckGameFlag(3799) != 0 && gCheckGameFlag(3221) == 0 && u->mResidentMark != 0) {
            // The class key is the class id without its last digit: 3001 looks up 300. The
            // facility comes from the talk id in k.
            const int32_t row = gFindTownEditMessageRow(record->classId / 10, gTownEditFacilityIndex(k), record->variant);
            if (row >= 0) {
                const uint8_t* bytes = g_TownEditMessageData.mRows[row].mBytes;
                // Each text is bounded by its 128-byte field, terminated or not.
                char texts[3][kTownEditTextSize + 1];
                for (int32_t t = 0; t < 3; ++t) {
                    std::memcpy(texts[t], bytes + kTownEditTexts[t], kTownEditTextSize);
                    texts[t][kTownEditTextSize] = '\0';
                }
                script.mSetTalkTexts3(texts[0], texts[1], texts[2]);
                script.mSetTownEditValues(record->classId, record->variant);
                gSetGameFlag(8604);
            }
        }
    }
    // An id of 0 or below means the unit has nothing to say.
    if (k > 0) script.mStartTalk(k, 0, 0, nullptr);
    return 0;
}
