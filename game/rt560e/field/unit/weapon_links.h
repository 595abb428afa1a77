#pragma once
// Weapon links and unit combination: a character becomes the weapon in the
// first or second equipment slot of a wielder, lending its innate passive
// skill and its class magic, and comes back when the link ends; a partner
// merges into a target unit for some turns, and merged members are put back
// on the map when the merge splits. Main thread only.
//
// What these rules ask of the battle and of subsystems whose own work is not
// built here goes through one replaceable table (gSetWeaponLinkHooks; null
// puts the defaults back): each default is the least the rules need.

#include <cstdint>

class clsCharacter;
struct stcCharaRecord;
struct stcItemWork;

struct stcWeaponLinkHooks {
    // Builds the item that stands for a character turned weapon in the
    // wielder's hands. Installed by the game's start-up (gInstallGameHooks)
    // with the character item rule; the default makes an empty item record.
    void (*mBuildCharaWeaponItem)(stcItemWork* item, const stcCharaRecord* chara, const stcCharaRecord* wielder);
    // The battle rebuilds its base list. Installed by the game's start-up
    // (gInstallGameHooks); the default rebuilds nothing.
    void (*mRefreshBaseCharacters)();
    // The deployable members are counted again once links end; the count
    // never rises through it. Installed by the game's start-up
    // (gInstallGameHooks) with the battle's recount, which also clears the
    // count on a map without a base panel; the default recounts the army.
    void (*mRecountDeployable)();
    // A partner that comes back is handed to the battle's unit registry:
    // installed by the game's start-up with the base list's entry of a
    // returning character (gRegisterReturnedBaseUnit); the default keeps no
    // registry.
    void (*mRegisterReturnedUnit)(stcCharaRecord* partner);
};

const stcWeaponLinkHooks& gWeaponLinkHooks();
// The situational bonus (unit/situational_bonus.h) and the group data
// (gamefuncs/group_data.h: a character that becomes a weapon leaves its
// unit, so its member entry, keyed by that unit's index as the battle enrols
// it, gets state 2 as an absorbed unit's does) are direct calls.
void gSetWeaponLinkHooks(const stcWeaponLinkHooks* hooks);

// The deployable count of the player's army (a signed byte of the game work).
// A partner that comes back raises it by 1 within the map's deploy limit
// (g_DeployLimit); when the links of a record of the player's army end, the
// deployable members are counted again (gCountDeployableMembers), which may
// lower it but never raises it.
int32_t gGetDeployableCount();
void gSetDeployableCount(int32_t count);

// The character becomes the weapon of the wielder: in slot 0, or in slot 1
// when slot 0 is linked already.
void gLinkCharaAsWeapon(stcCharaRecord* chara, stcCharaRecord* wielder);
// The same for two units; the character's unit is released.
void gLinkUnitAsWeapon(clsCharacter* charaUnit, clsCharacter* wielderUnit);
// The partner (or none) merges into the target for some turns.
void gApplyUnitCombination(clsCharacter* partner, clsCharacter* target);
// The absorbed unit's record joins the receiver's merge members for good,
// the receiver is recomputed, the absorbed member's group entry (keyed by
// its unit index) gets state 2 and the absorbed unit is released. Nothing
// when either unit has no record or they are the same unit.
void gAbsorbUnit(clsCharacter* absorbed, clsCharacter* receiver);
// The unit becomes an equipment item of the absorber (the character item
// of its record, with its name) in the absorber's first empty equipment
// slot; the absorber is recomputed, its weapon models, HP gauge and neutral
// colour renewed, and the unit released. False, and nothing changed, when
// either has no record, they are the same unit or no slot is empty.
bool gMergeUnitIntoEquipment(clsCharacter* absorber, clsCharacter* unit);
// Ends the record's links; true when a partner came back.
bool gReleaseWeaponLinks(stcCharaRecord* record);
// Ends the unit's links: with `lost` the partners go down, otherwise they
// come back to the battle; true when a partner came back.
bool gReleaseWeaponLinksEx(clsCharacter* unit, bool lost);
// Splits the unit's merge and puts each standing member on a free cell
// around it; true when a member found none and went back to the deployable
// count instead.
bool gReleaseMergedUnit(clsCharacter* unit);
// Ends the linked form of a unit whose SP ran out: each weapon link of its
// record ends (stcCharaRecord::mEndLink: the slot's own equipment back, the
// partner free again), the record's link byte staying as it is for the
// caller to clear; non-zero when a partner was linked, that is when the
// unit's form changed back.
int32_t gEndLinkedForm(clsCharacter* unit);
// Puts the saved equipment back and forgets the class magic of the record
// (while linked, or while mIsLinked holds for the second form).
void gRestoreLinkEquipment(stcCharaRecord* record);
void gRestoreLinkEquipment2(stcCharaRecord* record);

// The cells tried around a unit whose merge splits, nearest first: the
// first range for 2D units, the second (beyond a merged footprint) for 3D
// units.
struct stcCellOffset {
    int8_t dx;
    int8_t dz;
};
int32_t gGetSplitOffsets(bool is3D, const stcCellOffset** out);
