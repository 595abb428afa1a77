// The character action commands (0x64): event actors and battle units get
// their looks for a scene (from a class, an item, another actor or a coded
// appearance), colour, visibility, layers, variants and scale; enemies are
// generated into battle units; animations and on-demand models are
// requested and waited for.

#include <algorithm>
#include <cstring>

#include "anm/anm_play.h"
#include "core/byte_order.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/enemy_generation.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/progress_scaling.h"
#include "game/rt560e/rules/gamefuncs/chara_creation.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/flows/noresidentobjmanager/noresidentobjmanager.h"
#include "game/rt560e/rules/randommap/pirate_crews.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/flows/script/chara/chara_common.h"
#include "game/rt560e/flows/script/chara/chara_handlers.h"
#include "game/rt560e/flows/script/script_actors.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/rules/script/script_roster.h"
#include "game/rt560e/field/traceobj/event_actors.h"
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"

namespace Script {
namespace CharaHandlers {

using namespace CharaCommon;
using Zant::Core::ReadU16;

namespace {

// Event actor ids start here, and the id less this base is stored as mUnitIndex: actor 1005 stores
// 5, and actor 1064, the first that AppearanceHigh takes, stores 64.
constexpr int32_t kActionEventFirst = 1000;

// The class row's anime id, colour and display type.
int32_t RowAnime(const uint8_t* row) { return static_cast<int16_t>(ReadU16(row + kClassRowAnimeNo)); }
int32_t RowColour(const uint8_t* row) { return row[kClassRowDefaultPose]; }
int32_t RowDisplayType(const uint8_t* row) { return row[kClassRowDisplayType]; }

// The pose a map-object unit's pose counts from (0 for any other unit).
int32_t ObjectPoseBase(const clsCharacter* unit) { return unit->mGetObjectParam(); }

// The class a record shows: its form when it has one, else its class.
int32_t ShownClass(const stcCharaRecord* record) { return record->formId != 0 ? record->formId : record->classId; }

// The display state that goes with a copied display: record, display
// bytes, the weapon layers of a display of type 0, facing and scale.
void CopyDisplayState(ChrAnmObj* a, const ChrAnmObj* s) {
    // Only the pointer is copied, so the actor and its source then share one record. A later write
    // through either, such as the variant set by SetColourVariant, shows on both.
    a->mRecord = s->mRecord;
    a->mDisplayBytes[0] = s->mDisplayBytes[0];
    a->mDisplayBytes[1] = s->mDisplayBytes[1];
    if (s->mDisplayType == 0) std::memcpy(a->mLayerHidden, s->mLayerHidden, sizeof a->mLayerHidden);
    a->mSetFacing(s->mFacing);
    a->mNormTurnTarget = s->mNormTurnTarget;
    a->mCustomScale = s->mCustomScale;
    a->mCopyDisplayScaleFactors(*s);
}

// The three results steer CopyAndPlace: after kNothing the actor is still placed, but without a
// source; after kCopied it is placed with the source; after kRefused the command ends before any
// scale or position is touched.
enum class eCopy { kNothing, kCopied, kRefused };

// The display of S copied onto A. A source with a 3D model that is no
// battle unit has no class model to give: refused, and the command does
// nothing.
eCopy CopyDisplay(ChrAnmObj* a, ChrAnmObj* s) {
    // An actor that is already active keeps the display it has. This is no refusal, so the caller
    // still goes on to the scale reset and the placement.
    if (s == nullptr || a->mIsActive()) return eCopy::kNothing;
    if (s->mHas3DModel()) {
        clsCharacter* unit = AsUnit(s);
        if (unit == nullptr) return eCopy::kRefused;
        a->mAttachClassModel(unit->mClassId, 0);
        a->mDisplayType = 2;
        // A unit with an object kind counts its poses in steps of ten from its base: base 3 and
        // pose 2 give 23. With kind 0 the source's pose is taken unchanged, here 2.
        const int32_t pose = unit->mGetObjectKind() != 0 ? ObjectPoseBase(unit) + 10 * s->mPose : s->mPose;
        a->mSetPose(pose);
        return eCopy::kCopied;
    }
    // Without a record the class id alone decides the looks, with variant 0. CopyDisplayState is
    // not run on this path, so facing, custom scale and display bytes are not taken from the
    // source.
    if (s->mRecord == nullptr) {
        a->mSetClass(s->mClassId, 0, 0, true, true, true);
        a->mRecord = nullptr;
        return eCopy::kCopied;
    }
    a->mSetClass(ShownClass(s->mRecord), s->mRecord->variant, 0, true, true, true);
    CopyDisplayState(a, s);
    return eCopy::kCopied;
}

// Shared body of the two copy commands: it resolves both actors, copies the display, resets the
// scale if asked and then places the actor. It returns 1 on each path, since this command has
// nothing to wait for.
int32_t CopyAndPlace(C* c, short actor, short source, bool unscaled) {
    ChrAnmObj* a = gResolveScriptActor(actor, c->mWork);
    // Without an actor there is nothing to place.
    if (a == nullptr) return 1;
    ChrAnmObj* s = gResolveScriptActor(source, c->mWork);
    const eCopy copied = CopyDisplay(a, s);
    if (copied == eCopy::kRefused) return 1;
    // The unscaled form resets the scales whatever the copy gave: an active
    // actor keeps its display but not its scale.
    if (unscaled) {
        a->mCustomScale = 0;
        a->mSetDisplayScaleFactors(1.0f, 1.0f, 1.0f);
        a->mSetScale2D(1.0f, 1.0f, 0);
    }
    PlaceActorAt(c, a, copied == eCopy::kCopied ? s : nullptr);
    return 1;
}

// A fresh actor for a coded display: no record, its event index.
void Prepare(ChrAnmObj* a, int32_t id) {
    a->mRecord = nullptr;
    a->mUnitIndex = static_cast<int16_t>(id - kActionEventFirst);
}

// The weapon slot of a unit for the work's action (-1 none).
int32_t WeaponSlot(C* c, clsCharacter* unit, signed char other) {
    const stcBattleAction* action = c->mWork != nullptr ? c->mWork->Action : nullptr;
    return other != 0 ? unit->mGetOtherWeaponSlot(action) : unit->mGetAttackWeaponSlot(action);
}

// The class a weapon item's row names (0 none).
int32_t WeaponClass(const clsCharacter* unit, int32_t slot) {
    // The result tells two failures apart: -1 for a missing record or a slot outside 0..2, and 0
    // for an item without a row. WeaponClassPlace stops on both by testing for a value of 0 or
    // less.
    if (unit->mRecord == nullptr || slot < 0 || slot > 2) return -1;
    const uint8_t* row = gFindItemRow(unit->mRecord->equip[slot].itemId);
    return row != nullptr ? ReadU16(row + kItemRowClassRow) : 0;
}

// The pose of an item icon by its rank bytes: the first (the base rank),
// plus 1 or 2 when the third (the rarity class) is 1 or 2.
int32_t FirstRankPose(const stcItemWork& item) {
    // For example, base rank 3 with rarity class 2 gives pose 5, while rarity class 0 or 3 leaves
    // it at 3.
    const int32_t pose = item.baseRank;
    return item.rarityClass == 1 || item.rarityClass == 2 ? pose + item.rarityClass : pose;
}

// An item's icon shown as a 2D animation with its rank.
bool ShowItemIcon(ChrAnmObj* a, const stcItemWork& item) {
    // An empty equipment slot has item id 0. False is returned before the actor's display is
    // touched, and WeaponIconPlace then skips the placement.
    if (item.itemId == 0) return false;
    const int32_t icon = item.mGetIconId();
    a->mCreateAnimation(icon, item.mGetRank(), 0);
    a->mDisplayType = 1;
    return true;
}

// The six part values (ShipParts.dat keys) of the current pirate ship: the
// player's own crew (owner code 200) takes its designed ship (crew A), or
// on a random floor the battle crew's; any other owner code picks its
// pirate.dat row, whose ship id picks the ship.dat row holding the six
// values. Zeros when a row is missing.
void CurrentShipParts(int32_t out[kPiratePartCount]) {
    // The values are cleared first so that the early return below, taken when either row is
    // missing, still leaves all of the caller's array defined.
    for (int32_t k = 0; k < kPiratePartCount; ++k) out[k] = 0;
    const int32_t owner = g_BattlePirateCrew.mKind;
    if (owner == kOwnCrewKind) {
        const clsPirate& crew = gIsRandomFloorMode() ? g_BattlePirateCrew : g_FloorPirateCrewA;
        // The crew's ids are taken as signed 16-bit values, while the ship.dat values below are
        // read as unsigned.
        for (int32_t k = 0; k < kPiratePartCount; ++k) out[k] = static_cast<int16_t>(crew.mPartIds[k]);
        return;
    }
    const uint8_t* pirate = gFindPirateDatRow(owner);
    const uint8_t* ship = pirate != nullptr ? gFindShipDatRow(pirate[kPirateRowShipId]) : nullptr;
    if (ship == nullptr) return;
    for (int32_t k = 0; k < kPiratePartCount; ++k) out[k] = Zant::Core::ReadU16(ship + kShipRowPartIds + 2 * k);
}

// Classes 4101-4106 show part 1-6 of the current pirate ship: the model
// number is the part's value less its kind's row base.
void ShowShipPartModel(ChrAnmObj* a, int32_t classId) {
    // One base for each part kind, in the order of classes 4101 to 4106. Class 4102 with part
    // value 141 gives 141 - 139, so model 2.
    static constexpr int32_t kPartBase[kPiratePartCount] = {70, 139, 195, 259, 315, 371};
    int32_t parts[kPiratePartCount];
    CurrentShipParts(parts);
    // This indexes both arrays without a check, so the class must lie in 4101..4106. ShowClassRow
    // tests that range before it calls here, and any new caller has to do the same.
    const int32_t k = classId - 4101;
    a->mAttachModel(2, parts[k] - kPartBase[k]);
    a->mDisplayType = 2;
}

// The class table row's display for kind 5 of the appearance codes.
void ShowClassRow(ChrAnmObj* a, int32_t value, bool pirateShip) {
    // The value 0 and any value without a class row are not treated as errors: the number itself
    // is then used as the animation to create.
    const uint8_t* row = value != 0 ? gFindClassRow(value) : nullptr;
    if (row == nullptr) {
        a->mCreateAnimation(value, 0, 0);
        if (pirateShip && a->mAnim != nullptr) a->mAnim->flagByte = 1;
        if (pirateShip && value == 9100) a->mDisplayType = 0;
        return;
    }
    // The row's display type picks the form: 0 and 1 are 2D animations, 2 is a 3D model, and any
    // other type leaves the display as it was.
    switch (RowDisplayType(row)) {
        case 0:
            // Only Appearance passes the flag as true. It then gets the animation's bank with the
            // row's animation on layer 0, while AppearanceHigh falls through and gets the same
            // plain animation as display type 1.
            if (pirateShip) {
                a->mCreateAnimation(gResolveAnmBank(RowAnime(row)), 0, 0);
                a->mSetLayerAnimation(0, RowAnime(row), RowColour(row));
                break;
            }
            [[fallthrough]];
        case 1: a->mCreateAnimation(RowAnime(row), RowColour(row), 0); break;
        case 2:
            if (pirateShip && value >= 4101 && value <= 4106) {
                ShowShipPartModel(a, value);
                break;
            }
            a->mAttachClassModel(value, 0);
            a->mDisplayType = 2;
            break;
        default: break;
    }
}

// Appearance kind 1 of 0x6414: the display of a battle unit.
void TakeUnitLooks(C* c, ChrAnmObj* a, int32_t value) {
    // The display is built first, from the unit's model or its record, and the unit's state is
    // copied onto the actor afterwards. A unit with neither model nor record still passes on its
    // index, facing and display bytes.
    ChrAnmObj* src = gResolveScriptUnit(value, c->mWork);
    clsCharacter* unit = AsUnit(src);
    if (unit == nullptr) return;
    if (unit->mHas3DModel()) {
        a->mAttachClassModel(unit->mClassId, unit->mPose);
        a->mDisplayType = 2;
        int32_t pose = unit->mPose;
        // Only records of class kind 48 with a pose above 0 are converted. With base 100 and pose
        // 2 the result is 120, or 520 when flags 3435 and 3436 are both set. Pose 0 stays 0
        // whatever the flags say.
        if (unit->mRecord != nullptr && unit->mRecord->classKind == 48 && pose > 0) {
            pose = ObjectPoseBase(unit) + pose * 10;
            if (gCheckGameFlag(3435) && gCheckGameFlag(3436)) pose += 400;
        }
        a->mSetPose(pose);
    } else if (unit->mRecord != nullptr) {
        a->mSetClass(ShownClass(unit->mRecord), unit->mRecord->variant, 0, true, true, true);
        if (const uint8_t* row = gFindClassRow(unit->mClassId))
            a->mSetLayerAnimation(0, RowAnime(row), unit->mRecord->variant);
    }
    // This replaces the null record and the index that AppearanceHigh set before the call, so the
    // actor ends up sharing the unit's record and carrying the unit's index instead of its own.
    a->mRecord = unit->mRecord;
    a->mUnitIndex = unit->mUnitIndex;
    a->mSetFacing(unit->mFacing);
    a->mNormTurnTarget = unit->mNormTurnTarget;
    a->mDisplayBytes[0] = unit->mDisplayBytes[0];
    a->mDisplayBytes[1] = unit->mDisplayBytes[1];
    if (a->mDisplayType == 0) a->mSetWeaponLayers(false);
}

// The display filter of the colour commands.
bool PassesFilter(ChrAnmObj* o, clsScriptCharaIterator& it, stcScriptCharaCursor& cursor, bool firstTestOnly) {
    // The tests run in a fixed order. Inactive objects always fail; a 3D object passes only as a
    // member of the action or through an event actor selection; and a carried object that is no
    // member fails while flag 3599 is set. Show asks for the first two tests only, so carried
    // objects stay within its reach.
    if (!o->mIsActive()) return false;
    const bool member = it.mIsActionMember(cursor);
    if (o->mHas3DModel() && !member && !it.mIsEventActorSelection(cursor)) return false;
    if (firstTestOnly) return true;
    if (o->mCarriedBy >= 0 && !member && gCheckGameFlag(3599) != 0) return false;
    return true;
}

// Enemy generation into a battle unit (both forms).
void GenerateEnemy(uint8_t index, uint16_t code, uint16_t level, uint8_t kind, bool second) {
    // Unit indexes 0 to 161 are accepted. Anything above is dropped before the unit lookup.
    if (index > 161) return;
    clsCharacter* unit = gGetBattleUnit(index);
    if (unit == nullptr) return;
    unit->mUnitIndex = index;
    // A code from 10000 up names the same class as the code less 10000: 10370 and 370 both
    // generate class 370.
    const int32_t classId = code >= 10000 ? code - 10000 : code;
    int32_t lv = level;
    // For class 370 the level passed by the script is replaced. The flags are tested in the order
    // 1470, 1467, 1464 and the first one set wins, so with 1470 and 1464 both set the level is
    // 150. With none set it is 350. The extra mode adjustment is then applied to that result.
    if (!second && classId == 370) {
        lv = gCheckGameFlag(1470) ? 150 : gCheckGameFlag(1467) ? 250 : gCheckGameFlag(1464) ? 300 : 350;
        lv = gApplyExtraModeLevelById(classId, lv);
    }
    // The unit's own position and facing are handed back to the spawn, so they must be set before
    // this command runs. A result other than 0 ends the command, and none of the record steps
    // below are done.
    if (gSpawnEnemyIntoUnit(unit, classId, kind, lv, unit->mPos[0], unit->mPos[1], unit->mPos[2], unit->mFacing, 0,
                            second) != 0)
        return;
    // Some classes take over the record of a roster character. Class 120 does so in both forms,
    // 490 and 500 only in the first, and 3010 in the first form looks for class 330 instead of
    // itself. A copyClass of -1 means that the spawned record stays as generated.
    int32_t copyClass = -1;
    int32_t nameClass = classId;
    if (classId == 120 || (!second && (classId == 490 || classId == 500))) copyClass = classId;
    if (!second && classId == 3010) copyClass = 330;
    if (copyClass >= 0 && unit->mRecord != nullptr) {
        stcCharaRecord* from = nullptr;
        // The first roster record of the class wins when there are several. If there is none, the
        // unit keeps the record the spawn gave it.
        for (stcCharaRecord& r : g_GameWork.roster) {
            if (r.classId == copyClass) {
                from = &r;
                break;
            }
        }
        if (from == nullptr) return;
        *unit->mRecord = *from;
        // The roster copy has just overwritten the whole record, so the name and title must be
        // written after it. They come from the row of the class that was asked for: a class 3010
        // unit with the record of class 330 is still named from row 3010.
        if (const uint8_t* row = gFindClassRow(nameClass)) {
            gCopyText(unit->mRecord->name, sizeof unit->mRecord->name, reinterpret_cast<const char*>(row + kClassRowName),
                      kMaxNameText, kClassRowTextBytes);
            gCopyText(unit->mRecord->title, sizeof unit->mRecord->title, reinterpret_cast<const char*>(row + kClassRowTitle),
                      kMaxNameText, kClassRowTextBytes);
        }
        // The equipment cleared here belongs to the unit's copy of the record; the roster
        // character keeps its own. It is cleared before the recalculation and the loading of
        // weapon models, so both see empty slots.
        if (classId == 500) {
            for (stcItemWork& item : unit->mRecord->equip) item.mClear();
        }
        // The recalculation must come before hp and sp are filled from stat[0] and stat[1], and
        // the unit takes its copy of the stats last. The second form skips all this and keeps the
        // hp and sp that the roster character had.
        if (!second) {
            gRecalcCharacter(unit->mRecord, 0, 0);
            unit->mRecord->hp = unit->mRecord->stat[0];
            unit->mRecord->sp = unit->mRecord->stat[1];
            unit->mCopyRecordStats();
            unit->mLoadWeaponModels();
            unit->mSetWeaponLayers(false);
        }
        return;
    }
    if (classId == 240 || classId == 250) {
        unit->mRequestMotion(0);
        unit->mDirMode = 4;
    }
}

// The item row's animation in bank 1.
int32_t ItemAnime(uint16_t itemId) {
    // Item id 0 and an item without a row both give -1. Callers treat any negative number as
    // nothing to request or wait for.
    if (itemId == 0) return -1;
    const uint8_t* row = gFindItemRow(itemId);
    return row != nullptr ? static_cast<int16_t>(ReadU16(row + kItemRowAnimeNo)) : -1;
}

// The pattern of the waiting commands: while the animation is loading, the script is stepped back
// by this command's own length and 0 is returned, so the same command is met again. With no valid
// animation, no bank or no load under way it returns 1 and the script moves on.
int32_t WaitItemLoading(C* c, uint16_t itemId) {
    const int32_t anime = ItemAnime(itemId);
    stcAnimeTableBank* bank = gGetAnimeTableBank(1);
    if (anime < 0 || bank == nullptr || !bank->mIsLoadingId(static_cast<uint16_t>(anime))) return 1;
    c->mWork->mRewind(c->mLength);
    return 0;
}

}  // namespace

int32_t CopyDisplayPlace(D*, C* c, short actor, short source) { return CopyAndPlace(c, actor, source, false); }

int32_t CopyDisplayPlaceUnscaled(D*, C* c, short actor, short source) {
    return CopyAndPlace(c, actor, source, true);
}

int32_t SetClassPlace(D*, C* c, short actor, short classId) {
    ChrAnmObj* a = gResolveScriptActor(actor, c->mWork);
    // An actor that is already active is left entirely alone, its position included, unlike in the
    // copy commands, which still place it.
    if (a == nullptr || a->mIsActive()) return 1;
    a->mSetClass(classId, 0, 0, true, true, true);
    a->mRecord = nullptr;
    PlaceActorAt(c, a, nullptr);
    return 1;
}

int32_t SetItemPlace(D*, C* c, short actor, short itemId) {
    ChrAnmObj* a = gResolveScriptActor(actor, c->mWork);
    if (a == nullptr || a->mIsActive()) return 1;
    a->mSetItemDisplay(itemId);
    a->mRecord = nullptr;
    PlaceActorAt(c, a, nullptr);
    return 1;
}

int32_t WeaponClassPlace(D*, C* c, short actor, unsigned short user, signed char other) {
    ChrAnmObj* a = gResolveScriptActor(actor, c->mWork);
    if (a == nullptr || a->mIsActive()) return 1;
    // The record and index are set before the user is looked up, so an actor whose user has no
    // usable weapon still loses its old record, although nothing is shown or placed.
    Prepare(a, actor);
    // The operand is unsigned but the resolver takes a signed id, so 65535 arrives there as -1.
    clsCharacter* unit = AsUnit(gResolveScriptActor(static_cast<short>(user), c->mWork));
    if (unit == nullptr) return 1;
    const int32_t slot = WeaponSlot(c, unit, other);
    if (slot < 0) return 1;
    const int32_t weaponClass = WeaponClass(unit, slot);
    if (weaponClass <= 0) return 1;
    a->mSetClass(weaponClass, unit->mRecord->equip[slot].rankAlt, 0, true, true, true);
    PlaceActorAt(c, a, unit);
    return 1;
}

int32_t WaitAnimLoaded(D*, C* c, short actor) {
    ChrAnmObj* a = gResolveScriptActor(actor, c->mWork);
    // Both the body and the weapon animations must have finished loading. A missing actor counts
    // as finished, so that the script cannot hang on it.
    if (a == nullptr || (!a->mIsBodyAnimLoading() && !a->mIsWeaponAnimLoading())) return 1;
    c->mWork->mRewind(c->mLength);
    return 0;
}

int32_t RequestModel(D*, C*, signed char list, unsigned short classId) {
    // Lists 0 and 1 are the only ones that take requests; another list number is ignored without
    // holding up the script.
    if ((list == 0 || list == 1) && g_NoResidentObjMgr != nullptr) g_NoResidentObjMgr->mRequest(classId, list);
    return 1;
}

int32_t WaitModel(D*, C* c, unsigned short classId) {
    // Any poll result other than 0 ends the wait, and so does a missing manager. Only 0 steps the
    // script back to ask again.
    if (g_NoResidentObjMgr == nullptr || g_NoResidentObjMgr->mPollRequest(classId) != 0) return 1;
    c->mWork->mRewind(c->mLength);
    return 0;
}

int32_t ReleaseModels(D*, C*, signed char list) {
    if (g_NoResidentObjMgr != nullptr) g_NoResidentObjMgr->mReleaseList(list);
    return 1;
}

int32_t Appearance(D*, C* c, short actor, unsigned short code) {
    if (actor < 1000 || actor > 1063) return 1;
    ChrAnmObj* a = gResolveScriptActor(actor, c->mWork);
    if (a == nullptr || a->mIsActive()) return 1;
    Prepare(a, actor);
    // The code packs two numbers: 21005 is kind 2 with value 1005. As the code has 16 bits, the
    // highest kind is 6, and its values end at 5535.
    const int32_t kind = code / 10000;
    const int32_t value = code % 10000;
    ChrAnmObj* source = nullptr;
    switch (kind) {
        // Kinds 0 and 1 are the same here, since the value drops the leading digit: 1005 and 11005
        // both copy actor 1005.
        case 0:
        case 1: {
            source = gResolveScriptActor(static_cast<short>(value), c->mWork);
            if (source == nullptr) return 1;
            a->mCopyDisplayFrom(*source);
            CopyDisplayState(a, source);
            clsCharacter* unit = AsUnit(source);
            // CopyDisplayState has no pose of its own to give, so the pose of a map-object unit is
            // worked out here, by the same base plus ten times the pose as in CopyDisplay.
            if (unit != nullptr && unit->mGetObjectKind() != 0) a->mSetPose(ObjectPoseBase(unit) + 10 * source->mPose);
            break;
        }
        case 2: {
            source = gResolveScriptActor(static_cast<short>(value), c->mWork);
            if (source == nullptr || source->mRecord == nullptr) return 1;
            const stcItemWork& item = source->mRecord->equip[0];
            if (item.itemId == 0) return 1;
            // An item whose table flag is set shows its rankAlt as the pose, and any other item
            // goes through FirstRankPose. AppearanceHigh does not look at the flag and uses
            // FirstRankPose for each item.
            const int32_t pose = item.mGetTableFlag() != 0 ? item.rankAlt : FirstRankPose(item);
            a->mCreateAnimation(item.mGetIconId(), pose, 0);
            a->mDisplayType = 1;
            break;
        }
        case 3: a->mSetClass(value, 0, 0, true, true, true); break;
        case 4: a->mSetItemDisplay(value); break;
        case 5: ShowClassRow(a, value, true); break;
        case 6: {
            ChrAnmObj* who = gResolveScriptActor(static_cast<short>(value), c->mWork);
            int32_t number;
            // The number comes from the first source that fits: the record of the resolved actor;
            // without a record, its class and pose, so class 20 in pose 1 gives 10021; and with no
            // actor at all, the class row that the value names.
            if (who != nullptr && who->mRecord != nullptr) number = gGetCharaAnimeNo(who->mRecord);
            else if (who != nullptr) number = who->mClassId + who->mPose + 10000;
            else {
                const uint8_t* row = gFindClassRow(value);
                number = row != nullptr ? RowAnime(row) : 0;
            }
            // The number 0 means there is no animation to show. Only the display is skipped: the
            // record is still cleared and the actor still placed below.
            if (number == 0) break;
            // The request to bank 2 has to come before the creation on the next line, which uses
            // the same number.
            gRequestBankAnimeAndWait(2, number);
            a->mCreateAnimation(number, 0, 0);
            a->mDisplayType = 0;
            break;
        }
        default: break;
    }
    // Kinds 0 and 1 keep the record that CopyDisplayState gave them. All later kinds show a class,
    // an item or an animation without a character behind it, so the record stays null.
    if (kind > 1) a->mRecord = nullptr;
    // Only kinds 0 to 2 resolve an actor to take the place from. Kind 6 may resolve one too, but
    // it serves just for the number and is not passed on.
    PlaceActorAt(c, a, kind <= 2 ? source : nullptr);
    return 1;
}

int32_t WeaponIconPlace(D*, C* c, short actor, unsigned short user, signed char other) {
    if (actor < 1000 || actor > 1063) return 1;
    ChrAnmObj* a = gResolveScriptActor(actor, c->mWork);
    if (a == nullptr || a->mIsActive()) return 1;
    Prepare(a, actor);
    clsCharacter* unit = AsUnit(gResolveScriptActor(static_cast<short>(user), c->mWork));
    // The record is tested here because the slot indexes its equipment directly below;
    // WeaponClassPlace leaves that test to WeaponClass.
    if (unit == nullptr || unit->mRecord == nullptr) return 1;
    const int32_t slot = WeaponSlot(c, unit, other);
    if (slot < 0) return 1;
    if (!ShowItemIcon(a, unit->mRecord->equip[slot])) return 1;
    PlaceActorAt(c, a, unit);
    return 1;
}

int32_t AppearanceHigh(D*, C* c, short actor, unsigned short code) {
    // Only the actors 1064-1095 take these codes.
    if (actor < 1064 || actor > 1095) return 1;
    ChrAnmObj* a = gResolveScriptActor(actor, c->mWork);
    if (a == nullptr || a->mIsActive()) return 1;
    // Kind 1 overwrites this record and index with those of the unit, and the other kinds keep
    // them. Unlike Appearance, this command never places the actor, so the script has to position
    // it separately.
    a->mRecord = nullptr;
    a->mUnitIndex = static_cast<int16_t>(actor - kActionEventFirst);
    const int32_t kind = code / 10000;
    const int32_t value = code % 10000;
    switch (kind) {
        case 1: TakeUnitLooks(c, a, value); break;
        case 2: {
            ChrAnmObj* source = gResolveScriptActor(static_cast<short>(value), c->mWork);
            if (source == nullptr || source->mRecord == nullptr) break;
            const stcItemWork& item = source->mRecord->equip[0];
            if (item.itemId == 0) break;
            a->mCreateAnimation(item.mGetIconId(), FirstRankPose(item), 0);
            a->mDisplayType = 1;
            break;
        }
        case 3: a->mSetClass(value, 0, 0, true, true, true); break;
        case 4: a->mSetItemDisplay(value); break;
        case 5: ShowClassRow(a, value, false); break;
        case 6: {
            ChrAnmObj* unit = gResolveScriptUnit(value, c->mWork);
            // The animation number is the class plus 10000, so a unit of class 20 shows animation
            // 10020. The pose is not added, in contrast to kind 6 of Appearance.
            if (unit != nullptr) a->mCreateAnimation(10000 + unit->mClassId, 0, 0);
            break;
        }
        default: break;
    }
    return 1;
}

int32_t GenerateEnemyFirst(D*, C*, unsigned char unit, unsigned short code, unsigned short level, unsigned char kind) {
    GenerateEnemy(unit, code, level, kind, false);
    return 1;
}

int32_t GenerateEnemySecond(D*, C*, unsigned char unit, unsigned short code, unsigned short level,
                            unsigned char kind) {
    // In this form the level of class 370 is taken as passed, class 120 is the only one that
    // copies a roster record, and that copy is not recalculated.
    GenerateEnemy(unit, code, level, kind, true);
    return 1;
}

int32_t LooksFromUnit(D*, C* c, short actor, unsigned short code) {
    ChrAnmObj* a = gResolveScriptActor(actor, c->mWork);
    // An active actor is accepted here, so this command can change the looks of one that is
    // already on show.
    if (a == nullptr) return 1;
    const int32_t kind = code / 10000;
    const int32_t value = code % 10000;
    if (kind == 1) {
        clsCharacter* unit = AsUnit(gResolveScriptUnit(value, c->mWork));
        if (unit == nullptr) return 1;
        // The class is set only for a unit whose display type is 0 or less and that has a record.
        // In other cases the actor keeps its display and takes over just the record, index, facing
        // and display bytes.
        if (unit->mDisplayType <= 0 && unit->mRecord != nullptr)
            a->mSetClass(ShownClass(unit->mRecord), unit->mRecord->variant, unit->mAnimVariant, true, true, true);
        a->mRecord = unit->mRecord;
        a->mUnitIndex = unit->mUnitIndex;
        a->mSetWeaponLayers(false);
        a->mSetFacing(unit->mFacing);
        a->mDisplayBytes[0] = unit->mDisplayBytes[0];
        a->mDisplayBytes[1] = unit->mDisplayBytes[1];
    } else if (kind == 3 || kind == 5) {
        a->mSetClass(value, 0, 0, true, true, true);
        a->mRecord = nullptr;
    }
    return 1;
}

int32_t ResetSelected(D*, C* c, short sel) {
    ForEachActor(c, sel, [](ChrAnmObj* o) { o->mReset(); });
    return 1;
}

int32_t ResetEventActors(D*, C*) {
    for (ChrAnmObj& actor : g_EventActors) actor.mReset();
    return 1;
}

int32_t ReleaseUnit(D*, C* c, unsigned short index) {
    if (clsCharacter* unit = AsUnit(gResolveScriptUnit(index, c->mWork))) unit->mRelease();
    return 1;
}

int32_t ResetEveryone(D*, C*) {
    for (ChrAnmObj& actor : g_EventActors) actor.mReset();
    for (clsCharacter& unit : g_BattleUnits) unit.mRelease();
    return 1;
}

int32_t SetVariant(D*, C* c, short sel, unsigned char part, unsigned char variant) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        if (o->mHas3DModel()) {
            o->mSetPose(variant);
            return;
        }
        // The variant is stored even when there is no animation yet, because SetSecondVariant
        // later reads mPose back as the first variant.
        o->mPose = variant;
        if (o->mAnim == nullptr) return;
        o->mAnim->mSetVariant(variant, 255, part);
        o->mAnim->mApplyVisible();
    });
    return 1;
}

int32_t SetSecondVariant(D*, C* c, short sel, unsigned char part, unsigned char second) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        if (!o->mHas2DAnimation()) return;
        o->mAnim->mSetVariant(static_cast<uint8_t>(o->mPose), second, part);
        o->mAnim->mApplyVisible();
        // For record classes 5000 to 5002 the second variant also becomes the stored pose, so the
        // next call passes it on as the first variant.
        if (o->mRecord != nullptr && o->mRecord->classId >= 5000 && o->mRecord->classId <= 5002) o->mPose = second;
    });
    return 1;
}

int32_t SetColourVariant(D*, C* c, short sel, unsigned char colour) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        if (o->mHas3DModel() || o->mRecord == nullptr) return;
        // This writes into the record itself, so the colour lasts beyond the present animation and
        // shows for every object that shares the record.
        o->mRecord->variant = colour;
        // The icon id follows the class row's anime id, looked up as a
        // class (-1 without a row).
        const uint8_t* row = gFindClassRow(o->mRecord->classId);
        o->mRecord->modelId = static_cast<int16_t>(gGetClassIconIdOf2(row != nullptr ? RowAnime(row) : 0));
        if (o->mAnim == nullptr) return;
        o->mAnim->mSetVariant(colour, 255, 1);
        o->mAnim->mApplyVisible();
    });
    return 1;
}

int32_t EditorPose(D*, C* c, short sel, unsigned char pose, unsigned char variant) {
    ForEachSelected(c, sel, eScriptResolver::kUnits, [&](ChrAnmObj* o, clsScriptCharaIterator&,
                                                          stcScriptCharaCursor&) {
        if (clsCharacter* unit = AsUnit(o)) unit->mSetEditorObjectPose(pose, variant);
        return true;
    });
    return 1;
}

int32_t SizeFlag(D* d, C* c, short sel, unsigned char on) {
    ForEachSelected(c, sel, eScriptResolver::kActors, [&](ChrAnmObj* o, clsScriptCharaIterator&,
                                                           stcScriptCharaCursor&) {
        // The walk stops at the first object without a 2D animation.
        if (o->mAnim == nullptr || o->mDisplayType == 2) return false;
        o->mSizeFlag = on != 0 ? 1 : 0;
        o->mAnim->sizeFlag = on != 0 ? 1 : 0;
        // The script manager's factors multiply the scale read from the object: 1.5 with a factor
        // of 2 becomes 3. Switching the flag off clears the two flags but does not divide the
        // scale back.
        if (on != 0 && d->mScaleCharacters == 1) {
            float s[3];
            o->mGetScale(s);
            o->mSetScale2D(s[0] * d->mScaleX, s[1] * d->mScaleY, 0);
        }
        return true;
    });
    return 1;
}

int32_t AnimMode(D*, C* c, short sel, signed char mode) {
    if (mode >= 12) return 1;
    // Any negative mode stands for mode 6. Modes from 12 up have already been turned away above,
    // so m is at most 11.
    const uint8_t m = static_cast<uint8_t>(mode < 0 ? 6 : mode);
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        if (!o->mHas3DModel() && o->mAnim != nullptr) o->mAnim->mSetMode(m);
    });
    return 1;
}

int32_t DisplayByteA(D*, C* c, short sel, signed char value) {
    // Values below -1 are raised to -1, so -5 is stored as -1. DisplayByteB stores its value
    // without such a limit.
    ForEachActor(c, sel, [&](ChrAnmObj* o) { o->mDisplayBytes[0] = std::max<signed char>(value, -1); });
    return 1;
}

int32_t ShadowMode(D*, C* c, short sel, unsigned char mode) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        // A carried object is left out, so its shadow stays as it is. Show puts carried objects
        // into shadow mode 0 when it makes them visible.
        if (o->mCarriedBy >= 0) return;
        SetObjectShadowMode(o, mode);
        if (o->mAnim == nullptr) return;
        if (mode != 0) {
            o->mAnim->shadowHeight = o->mGroundY - 0.5f;
            o->mAnim->shadowWidth = o->mGetShadowWidth();
            o->mAnim->shadowDepth = o->mGetShadowDepth();
        } else {
            // Zero width and depth take the shadow away. The height may keep its old value, since
            // it is written again when a mode other than 0 is set.
            o->mAnim->shadowWidth = 0.0f;
            o->mAnim->shadowDepth = 0.0f;
        }
    });
    return 1;
}

int32_t DisplayFactors(D*, C* c, short sel, short x, short y) {
    // The operands are tenths of a percent: 1000 becomes 1.0 and starts the factor at 5.0, while
    // 100 becomes 0.1 and starts it at 0.5.
    const float fx = static_cast<float>(x) / 10.0f / 100.0f;
    const float fy = static_cast<float>(y) / 10.0f / 100.0f;
    ForEachActor(c, sel, [&](ChrAnmObj* o) { o->mDisplayFactors.mStart2(5.0f * fx, 5.0f * fy, 0); });
    return 1;
}

int32_t DisplayFactorsTimed(D*, C* c, short sel, short rate, short frames) {
    // The same scale as in DisplayFactors, but one rate serves both axes and the change is given a
    // length in frames.
    const float r = static_cast<float>(rate) / 10.0f / 100.0f;
    ForEachActor(c, sel, [&](ChrAnmObj* o) { o->mDisplayFactors.mStart2(5.0f * r, 5.0f * r, frames); });
    return 1;
}

int32_t Colour(D*, C* c, short sel, short r, short g, short b, short a, short frames) {
    ForEachSelected(c, sel, eScriptResolver::kActors, [&](ChrAnmObj* o, clsScriptCharaIterator& it,
                                                           stcScriptCharaCursor& cursor) {
        if (PassesFilter(o, it, cursor, false))
            o->mSetColour(PercentColour(r), PercentColour(g), PercentColour(b), PercentColour(a), frames);
        return true;
    });
    return 1;
}

int32_t Alpha(D*, C* c, short sel, short a, short frames) {
    ForEachSelected(c, sel, eScriptResolver::kActors, [&](ChrAnmObj* o, clsScriptCharaIterator& it,
                                                           stcScriptCharaCursor& cursor) {
        if (!PassesFilter(o, it, cursor, false)) return true;
        // mSetColour takes all four channels at once, so the present colour is read first and
        // handed back with the new alpha. The middle value 128 stands in when the object has
        // neither a model nor an animation.
        int32_t rgb[3] = {128, 128, 128};
        if (o->mHas3DModel()) {
            // Model colours are floats in which 1.0 corresponds to 128, so 0.5 is passed on as 64.
            for (int32_t i = 0; i < 3; ++i)
                rgb[i] = static_cast<int32_t>(o->mModelSlot->mColour.mCurrent[i] * 128.0f);
        } else if (o->mAnim != nullptr) {
            const uint32_t packed = o->mAnim->mGetColour();
            // The first colour sits in the highest byte: 0x80402010 gives 128, 64 and 32. The
            // lowest byte is left out because the new alpha replaces it.
            for (int32_t i = 0; i < 3; ++i) rgb[i] = static_cast<int32_t>(packed >> (24 - 8 * i) & 255);
        }
        o->mSetColour(rgb[0], rgb[1], rgb[2], PercentColour(a), frames);
        return true;
    });
    return 1;
}

int32_t ColourOutsiders(D*, C* c, short r, short g, short b, short a, short frames) {
    // The fixed selection 10000 is walked without PassesFilter, so being active is the only
    // condition: carried objects and 3D models are coloured as well.
    ForEachActor(c, 10000, [&](ChrAnmObj* o) {
        if (o->mIsActive())
            o->mSetColour(PercentColour(r), PercentColour(g), PercentColour(b), PercentColour(a), frames);
    });
    return 1;
}

int32_t Show(D*, C* c, short sel, signed char show) {
    ForEachSelected(c, sel, eScriptResolver::kActors, [&](ChrAnmObj* o, clsScriptCharaIterator& it,
                                                           stcScriptCharaCursor& cursor) {
        if (!PassesFilter(o, it, cursor, true)) return true;
        // Records of this group are passed over for hiding as well as for showing, so the command
        // never changes their visibility.
        if (o->mRecord != nullptr && o->mRecord->mIsClass6500Group()) return true;
        if (show == 0) {
            o->mSetVisible(0);
            return true;
        }
        o->mSetVisible(1);
        // A carried object gets shadow mode 0 instead of a depth refresh, which is kept for
        // objects standing on their own.
        if (o->mCarriedBy < 0) o->mRefreshDepth();
        else SetObjectShadowMode(o, 0);
        return true;
    });
    return 1;
}

int32_t DrawOrder(D*, C* c, short sel, signed char follow, int32_t value) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        o->mDrawOrder = value;
        // With follow 0 the order is only stored in the object. Otherwise the same number also
        // goes unchanged to the animation and to the held model, where DrawOrderFollow would
        // divide it.
        if (follow == 0) return;
        if (o->mAnim != nullptr) o->mAnim->depthStep = value;
        if (stcModelEffect* model = o->mModelSlot != nullptr ? o->mModelSlot->mHeldModel() : nullptr)
            model->mDepthBias = value;
    });
    return 1;
}

int32_t DrawOrderFollow(D*, C* c, short sel, int32_t value) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        o->mDrawOrder = value;
        // Integer division drops the remainder for each part separately: 30 here and 30 on the
        // followed object give -1 and -1, so -2, not the -3 of 60 / -20. The leader's order is
        // read as it stands now, so it has to be set before that of its follower.
        int32_t applied = value / -20;
        if (o->mFollowTarget != nullptr) applied += o->mFollowTarget->mDrawOrder / -20;
        if (o->mAnim != nullptr) o->mAnim->depthStep = applied;
        if (stcModelEffect* model = o->mModelSlot != nullptr ? o->mModelSlot->mHeldModel() : nullptr)
            model->mDepthBias = applied;
    });
    return 1;
}

int32_t WeaponLayerItem(D*, C* c, short actor, unsigned short code, signed char sign, unsigned char mode) {
    ChrAnmObj* a = gResolveScriptActor(actor, c->mWork);
    if (a == nullptr) return 1;
    // Mode 3 ignores the code and the sign and goes back to the plain state: weapon layers reset
    // and layer 0 visible.
    if (mode == 3) {
        a->mSetWeaponLayers(false);
        a->mSetLayerVisible(0, true);
        return 1;
    }
    // Codes above 40000 name an item directly, so 40911 shows item 911, and 40000 itself does
    // nothing. Lower codes all mean the item in the actor's own first slot, whatever their value.
    if (code > 39999) {
        if (code == 40000) return 1;
        const uint8_t* row = gFindItemRow(static_cast<uint16_t>(code - 40000));
        if (row == nullptr) return 1;
        a->mShowOnlyLayer(mode, static_cast<int16_t>(ReadU16(row + kItemRowAnimeNo)), row[kItemRowPose], sign);
        return 1;
    }
    if (a->mRecord == nullptr || a->mRecord->equip[0].itemId == 0) return 1;
    const stcItemWork& item = a->mRecord->equip[0];
    a->mShowOnlyLayer(mode, item.mGetIconId(), item.mGetRank(), sign);
    return 1;
}

int32_t WeaponLayerBits(D*, C* c, short sel, unsigned char bits) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        if (o->mRecord == nullptr) return;
        // The value 100 is a command of its own and must be tested before the bits. Read as bits
        // it would be 64 + 32 + 4 and would pick the weapon of slot 1.
        if (bits == 100) {
            o->mSetWeaponLayers(false);
            o->mSetLayerVisible(0, true);
            return;
        }
        // Bit 1 shows or hides layer 0, bits 2 and 4 apply the weapons of slots 0 and 1, and bits
        // 8 and 16 apply the slots that the current action uses. So 9 shows layer 0 with the
        // attacking weapon. The last two need a battle unit and are ignored for other actors.
        o->mSetLayerVisible(0, (bits & 1) != 0);
        for (uint8_t& hidden : o->mLayerHidden) hidden = 0;
        clsCharacter* unit = AsUnit(o);
        const stcBattleAction* action = c->mWork != nullptr ? c->mWork->Action : nullptr;
        if ((bits & 2) != 0) o->mApplyWeaponLayer(0, false);
        if ((bits & 4) != 0) o->mApplyWeaponLayer(1, false);
        if ((bits & 8) != 0 && unit != nullptr) o->mApplyWeaponLayer(unit->mGetAttackWeaponSlot(action), false);
        if ((bits & 16) != 0 && unit != nullptr) o->mApplyWeaponLayer(unit->mGetOtherWeaponSlot(action), false);
    });
    return 1;
}

int32_t WeaponLayerAnims(D*, C* c, short sel, unsigned char other) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) {
        if (o->mRecord == nullptr) return;
        o->mWeaponSetSwap = other;
        for (uint8_t& hidden : o->mLayerHidden) hidden = 0;
        // Only the first two equipment slots have weapon layers here. An empty slot is skipped, so
        // its layer keeps the animation it had.
        for (int32_t slot = 0; slot < 2; ++slot) {
            const stcItemWork& item = o->mRecord->equip[slot];
            if (item.itemId == 0) continue;
            o->mSetWeaponLayerById(item.mGetIconId(), item.mGetRank(), item.kind);
        }
    });
    return 1;
}

int32_t NewGear(D*, C* c, short index) {
    clsCharacter* unit = AsUnit(gResolveScriptUnit(index, c->mWork));
    if (unit == nullptr || unit->mRecord == nullptr) return 1;
    stcCharaRecord* record = unit->mRecord;
    if (unit->mClassId == 3540) {
        // A unit of class 3540 gets the fixed item 911, unless its record is already of kind 1, in
        // which case its gear stays as it is. All other classes have their equipment generated
        // anew.
        if (!gIsKind1Chara(record)) gGiveGeneratedItem(record, 911);
    } else {
        gEquipGeneratedEnemy(record, 0);
    }
    gRollElementResists(record);
    // The order matters: gear and resistances first, then the stats worked out from them, then hp
    // and sp filled from the new stats. The weapon models are loaded last, so they match the new
    // gear.
    gRecalcCharacter(record, 0, 0);
    record->hp = record->stat[0];
    record->sp = record->stat[1];
    unit->mLoadWeaponModels();
    unit->mSetWeaponLayers(false);
    return 1;
}

int32_t ItemWorldLevel(D*, C* c, short index, unsigned short percent) {
    ChrAnmObj* unit = gResolveScriptUnit(index, c->mWork);
    if (unit == nullptr || unit->mRecord == nullptr) return 1;
    stcCharaRecord* record = unit->mRecord;
    // The product is formed in 64 bits, as the percentage can be as high as 65535. A level of 200
    // at 150 percent gives 300.
    int64_t level = static_cast<int64_t>(gCalcItemWorldEnemyLevel(&g_GameWork.g_ItemWorldItem, gGetRandomFloorLevel())) *
                    percent / 100;
    level = std::min<int64_t>(level, 9999);
    // The upper limit is applied first and the record's present level last, so the command can
    // raise a level but never lower it: a result of 40 leaves a level 60 record at 60.
    level = std::max<int64_t>(level, record->level);
    record->level = static_cast<int16_t>(level);
    // The experience is set to what the new level requires, so that the two agree before the stats
    // are recalculated.
    record->exp = gGetExpForLevel(record->classRow, record->level);
    gRecalcCharacter(record, 0, 0);
    record->hp = record->stat[0];
    record->sp = record->stat[1];
    return 1;
}

int32_t DisplayByteB(D*, C* c, short sel, signed char value) {
    ForEachActor(c, sel, [&](ChrAnmObj* o) { o->mDisplayBytes[1] = value; });
    return 1;
}

int32_t Follow(D*, C* c, short actor, short leader, short offset, short second) {
    ChrAnmObj* a = gResolveScriptActor(actor, c->mWork);
    ChrAnmObj* b = gResolveScriptActor(leader, c->mWork);
    if (a == nullptr || b == nullptr) return 1;
    a->mFollowTarget = b;
    // The first value is the actor's turn target plus the offset, measured from that of the
    // leader: 90 with offset 10 and a leader at 30 stores 70. Both are read at this moment, so
    // turning either one later does not update it.
    a->mFollowValues[0] = static_cast<int16_t>(a->mNormTurnTarget + offset - b->mNormTurnTarget);
    a->mFollowValues[1] = second;
    return 1;
}

int32_t Unfollow(D*, C* c, short actor) {
    if (ChrAnmObj* a = gResolveScriptActor(actor, c->mWork)) {
        a->mFollowTarget = nullptr;
        a->mFollowValues[0] = a->mFollowValues[1] = 0;
    }
    return 1;
}

int32_t Fallen(D*, C* c, short index) {
    // A unit operand: battle units only, never an event actor.
    ChrAnmObj* unit = gResolveScriptUnit(index, c->mWork);
    if (unit == nullptr) return 1;
    unit->mSetClass(2928, 0, 0, true, true, true);
    if (unit->mAnim != nullptr) unit->mAnim->mRestart(0);
    if (unit->mRecord != nullptr) {
        unit->mRecord->hp = 0;
        // The name comes from script text buffer 0, so the script has to fill that buffer before
        // it runs this command.
        gCopyText(unit->mRecord->name, sizeof unit->mRecord->name, g_ScriptTextBuffers[0]);
    }
    return 1;
}

int32_t RequestItemAnim(D*, C*, unsigned short itemId) {
    const int32_t anime = ItemAnime(itemId);
    // The load is only started here. WaitItemAnim with the same item id does the waiting, so a
    // script can start several loads before it waits for any.
    if (anime >= 0) gRequestBankAnime(1, anime);
    return 1;
}

int32_t WaitItemAnim(D*, C* c, unsigned short itemId) { return WaitItemLoading(c, itemId); }

namespace {

// The item of the actor's class; 0 without an actor or record, or (when
// asked) for a class that is not of kind 1.
uint16_t ClassItemOf(C* c, short actor, bool kind1Only) {
    const ChrAnmObj* a = gResolveScriptActor(actor, c->mWork);
    // The result 0 passes through ItemAnime as -1, so a request does nothing and a wait ends at
    // once.
    if (a == nullptr || a->mRecord == nullptr) return 0;
    if (kind1Only && !gIsKind1Chara(a->mRecord)) return 0;
    return static_cast<uint16_t>(a->mRecord->mGetClassItemId());
}

}  // namespace

int32_t RequestClassItemAnim(D* d, C* c, short actor) { return RequestItemAnim(d, c, ClassItemOf(c, actor, true)); }

// The wait does not ask for kind 1 as the request does. For a class item that is not being loaded
// it returns at once.
int32_t WaitClassItemAnim(D*, C* c, short actor) { return WaitItemLoading(c, ClassItemOf(c, actor, false)); }

int32_t LevelCodeRegister(D*, C* c, unsigned short code, short reg) {
    // Scripts number the registers from 1 to 16 while the work counts from 0, so register 1 is
    // written at index 0. Other numbers are ignored.
    if (c->mWork != nullptr && reg >= 1 && reg <= 16)
        c->mWork->mSetRegister(reg - 1, static_cast<float>(gAdjustLevelCodeByProgress(code)));
    return 1;
}

}  // namespace CharaHandlers
}  // namespace Script
