#pragma once
// What the script interpreter uses of the layers above the game data: the
// pause and the draw callbacks of the game frame, the press test of the
// input, the message voices, the game camera's yaw, the game reset and the
// fields of the battle action a script runs for.
//
// Installed by the game's start-up (gInstallGameHooks); until then no root
// script can start (no draw callback), nothing is paused or pressed and the
// yaw is 0.

#include <cstdint>

class ChrAnmObj;
class clsCharacter;
class clsScriptWork;
struct stcBattleAction;
struct stcCharaRecord;
struct stcItemWork;

struct stcScriptServices {
    bool (*mIsGamePaused)();
    // A draw callback at a priority, run once a frame until it answers 0;
    // null when the pool is full.
    void* (*mRegisterDrawCallback)(uint8_t (*callback)(void* user), void* user, int32_t priority);
    void (*mUnregisterDrawCallback)(void* callback);
    // A press of the script waits: decide newly pressed, cancel held, game
    // buttons 3, 1, 0 or 2 newly pressed, or the mouse bits 0x1 or 0x800.
    bool (*mIsPress)();
    void (*mDisableInputThisFrame)();
    void (*mStopMsgVoice)(int32_t channel);
    bool (*mIsMsgVoicePlaying)(int32_t channel);
    // The game camera's current yaw and its reference yaw, in radians.
    float (*mGetCameraYaw)();
    float (*mGetCameraReferenceYaw)();
    void (*mGameReset)();
    // The battle action's facing word and side byte, its script-owner
    // pointer and its script-done word.
    int32_t (*mGetActionFacing)(const stcBattleAction* action);
    int8_t (*mGetActionSide)(const stcBattleAction* action);
    void* (*mGetActionScriptOwner)(const stcBattleAction* action);
    void (*mSetActionScriptOwner)(stcBattleAction* action, void* owner);
    void (*mSetActionScriptDone)(stcBattleAction* action, int32_t done);
    // The action's skill id, its point (x, z world coordinates), and entry
    // 0-95 of its marked-cell list (x, z cells; false outside the cells
    // marked).
    int32_t (*mGetActionSkillId)(const stcBattleAction* action);
    void (*mGetActionPoint)(const stcBattleAction* action, int32_t out[2]);
    bool (*mGetActionCell)(const stcBattleAction* action, int32_t i, int32_t out[2]);
    // The action's acting unit i, target-list entry i and the unit of target
    // slot 0-95, as battle unit indexes (-1 outside or empty), and the mark
    // byte of a target slot.
    int32_t (*mGetActionActor)(const stcBattleAction* action, int32_t i);
    int32_t (*mGetActionTarget)(const stcBattleAction* action, int32_t i);
    int32_t (*mGetActionSlotUnit)(const stcBattleAction* action, int32_t slot);
    uint8_t (*mGetActionSlotMark)(const stcBattleAction* action, int32_t slot);
    // The battle unit of an index (null outside), a unit's index (-1 for
    // none), its class display type, and the item record in the equipment
    // slot it strikes with for the action (`other`: its other weapon slot).
    clsCharacter* (*mGetBattleUnit)(int32_t index);
    int32_t (*mGetBattleUnitIndex)(const clsCharacter* unit);
    int32_t (*mGetUnitDisplayType)(const clsCharacter* unit);
    stcItemWork* (*mGetUnitWeapon)(const clsCharacter* unit, const stcBattleAction* action, bool other);

    // The objects that script actor ids reach: battle unit 0-161 as an
    // object (null outside), the battle unit index of an object (-1 when it
    // is none), event actor i of set 0 (0-95) or set 1 (0-15), null outside,
    // and the unit index the base field keeps as its current unit (-1 none).
    ChrAnmObj* (*mGetUnitObject)(int32_t index);
    int32_t (*mGetObjectUnitIndex)(const ChrAnmObj* object);
    ChrAnmObj* (*mGetEventActor)(int32_t set, int32_t index);
    int32_t (*mGetFieldCurrentUnit)();
    // An object's current position (its virtual position) or its second
    // position, its facing in degrees, and its stored ground height.
    void (*mGetObjectPosition)(ChrAnmObj* object, bool current, float out[3]);
    int32_t (*mGetObjectFacing)(const ChrAnmObj* object);
    stcCharaRecord* (*mGetObjectRecord)(const ChrAnmObj* object);
    float (*mGetObjectGroundHeight)(const ChrAnmObj* object);
    // The position of script effect object 0-127 (false when none), for the
    // position targets 700-827.
    bool (*mGetEffectObjectPosition)(int32_t index, float out[3]);
    // The map cursor's second position.
    void (*mGetCursorAltPosition)(float out[3]);
    // The game camera's target point and its pitch, yaw and roll (radians).
    void (*mGetCameraTarget)(float out[3]);
    void (*mGetCameraAngles)(float out[3]);
    // A world point on the 960 x 544 screen (x, y).
    void (*mWorldToScreen)(const float world[3], float out[2]);
    // Scripted input: the switch, a game button pressed for player 0, the
    // stick in whole units, the script button numbers' game buttons, and
    // the state of a game button: held (-1: the cancel button), and its
    // press answer (2 newly pressed, 1 held past its first frame, 0 up).
    void (*mSetScriptedInputMode)(int32_t mode);
    void (*mPressGameButton)(int32_t button);
    void (*mSetScriptedStick)(float x, float y, int32_t stick);
    int32_t (*mScriptButtonToGameButton)(int32_t code);
    bool (*mIsButtonHeld)(int32_t button);
    int32_t (*mGetButtonPress)(int32_t button);
    // The system values the layers above keep (the units' weapon slot and
    // direction codes, the camera's lens and distance, the screen fade, the
    // event actors' loads, the text language): true with the value stored,
    // false for an id they do not answer.
    bool (*mGetUpperSystemValue)(clsScriptWork* work, int32_t id, int16_t* out);
};

// Null restores the empty table. The table is copied.
void gSetScriptServices(const stcScriptServices* services);
const stcScriptServices& gScriptServices();
