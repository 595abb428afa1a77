// The look of a character display object: class set-up, 2D animations and
// 3D models, motions, animation loads and the weapon layers.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "anm/anm_file.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "core/byte_order.h"
#include "game/rt560e/game/game/game_mode.h"
#include "game/rt560e/game/character/chara_record_ops.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/gamefuncs/chara_creation.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/traceobj/chranmobj.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/task.h"

using Zant::Core::ReadU16;

namespace {

// The display type byte lies in the row and clear of the other bytes of the
// row's tail: the class bytes 660-668, the spell count, the monster weapon
// kind, the form byte 671, byte 672, the animation flag, the class kind, the
// exclusion byte, the fifth attribute, the passive count 679 and the world
// item and name category bytes 680-681.
constexpr size_t kClassRowTailBytes[] = {
    kClassRowPose,       kClassRowByte661,        kClassRowJump,     kClassRowGrantedCapacity, kCharDatCategory,
    kClassRowThrowRange, kClassRowCounter,        kClassRowByte667,  kClassRowLearnCount,      kCharDatClassMagicCount,
    kClassRowWeaponKind, 671,                     672,               kClassRowAnimFlag,        kCharDatTortureKind,
    kCharDatExcluded,    kClassRowFifth,          679,               680,                      681,
};
constexpr bool IsClearOfTheTail(size_t at) {
    for (size_t b : kClassRowTailBytes)
        if (b == at) return false;
    return true;
}
static_assert(kClassRowDisplayType < stcCharacterDat::kRowSize);
// Checked while compiling, so moving the display type onto a listed byte stops the build.
static_assert(IsClearOfTheTail(kClassRowDisplayType), "the display type shares a byte with another class row field");

// The number is read as signed 16 bits; a missing row counts as 0.
int32_t RowAnimeNo(const uint8_t* row) { return row != nullptr ? static_cast<int16_t>(ReadU16(row + kClassRowAnimeNo)) : 0; }

bool IsClassAnimeNumber(int32_t n) { return gIsGenericClassId(n) || gIsUniqueClassId(n); }

// The model kind of a class: the row's kind 0-2 -> 2, 3 -> 3, 4 -> 23,
// other kinds as they are with model number 0.
void ClassModel(const uint8_t* row, int32_t* kind, int32_t* number) {
    const int32_t k = ReadU16(row + kClassRowModelKind);
    *number = RowAnimeNo(row);
    // Row kind 4 with animation number 120 gives kind 23, number 120; row kind 7 gives kind 7,
    // number 0.
    if (k <= 2) *kind = 2;
    else if (k == 3) *kind = 3;
    else if (k == 4) *kind = 23;
    else {
        *kind = k;
        *number = 0;
    }
}

bool IsKind2Number(int32_t n) {
    if (n == 220 || n == 480 || n == 490 || n == 650 || n == 730 || n == 731) return true;
    // Within the two ranges just the multiples of ten count: 310 passes, 315 does not.
    if (n >= 300 && n <= 460 && n % 10 == 0) return true;
    return n >= 510 && n <= 610 && n % 10 == 0;
}

// Empties the part entries so that layer graphics set for an earlier animation do not carry over
// to the next one.
void ClearPartOverrides(clsAnimPlayManager* anim) {
    for (stcAnmPartEntry& e : anim->parts) {
        e.part = 0;
        e.entry = -1;
        e.value = 0;
        e.variant1 = -1;
        e.variant2 = -1;
    }
}

}  // namespace

const uint8_t* ChrAnmObj::mGetClassRow() const { return gClassRowAt(mClassRow); }

// ---------------------------------------------------------------- set-up

void ChrAnmObj::mSetClass(int32_t classId, int32_t pose, int32_t variant, bool keep, bool request, bool placeholder) {
    mClassId = static_cast<int16_t>(classId);
    const int32_t index = gFindClassRowIndex(classId);
    const uint8_t* row = gClassRowAt(index);
    if (row != nullptr) {
        mDisplayType = row[kClassRowDisplayType];
        mClassHeight = static_cast<int16_t>(ReadU16(row + kClassRowHeight));
        mClassWidth = static_cast<int16_t>(ReadU16(row + kClassRowWidth));
        // The row and the display type must be stored before the load below, which reads both back
        // from the object.
        mClassRow = static_cast<uint16_t>(index);
        mLoadClassDisplay(pose, variant, keep, request, placeholder);
        return;
    }
    // An id without a class row is taken as an animation number itself, with pose -1 and motion 0.
    if (keep) {
        mSetAnimation(classId, -1, 0);
        if (mAnim != nullptr) {
            mAnim->mSetVisible(1);
            mAnim->mApplyVisible();
        }
    } else {
        mCreateAnimation(classId, -1, 0);
    }
    mClassRow = 0;
}

void ChrAnmObj::mCopyDisplayFrom(const ChrAnmObj& other) {
    mSetClass(other.mClassId, other.mPose, other.mAnimVariant, false, true, true);
    // mSetClass takes the display type from the class row when it finds one, so the other figure's
    // type is put over it afterwards.
    mDisplayType = other.mDisplayType;
    if (mAnim != nullptr || mModelSlot != nullptr) mSetPose(mPose);
}

void ChrAnmObj::mSetItemDisplay(int32_t itemId) {
    if (itemId == 0) return;
    const uint8_t* row = gFindItemRow(static_cast<uint16_t>(itemId));
    if (row == nullptr) return;
    mClassId = static_cast<int16_t>(itemId);
    // For an item, mClassId holds the item id while the class row comes from the item's row, so
    // the two do not belong together as they do after mSetClass.
    mClassRow = ReadU16(row + kItemRowClassRow);
    mDisplayType = 1;
    mCreateAnimation(static_cast<int16_t>(ReadU16(row + kItemRowAnimeNo)), row[kItemRowPose], 0);
}

void ChrAnmObj::mShowLayerFlags() {
    // Sets the flags alone: layer 0, the body, counts as shown and the other 15 as hidden. What is
    // drawn changes when the flags are applied to the parts.
    mLayerHidden[0] = 0;
    for (int32_t i = 1; i < 16; ++i) mLayerHidden[i] = 1;
}

// Starts from nothing: the old animation, model and attachment are let go before a manager is
// asked for. mSetAnimation below instead goes on with the manager the figure holds.
void ChrAnmObj::mCreateAnimation(int32_t number, int32_t pose, int32_t motion) {
    mInitAnimState(1);
    mReleaseAnim();
    mReleaseModel();
    mDetach();
    mAttachTarget = nullptr;
    mModelNumber = static_cast<int16_t>(number);
    mPose = static_cast<int16_t>(pose);
    mMotionId = mAppliedMotionId = static_cast<int16_t>(motion);
    // 255 matches none of the sectors 0 to 3, so mUpdateWeaponDirection will choose the weapon
    // graphic again.
    mWeaponSector = 255;
    mShowLayerFlags();
    // The fields above are filled in even when no manager is to be had, so callers test mAnim
    // before they use it.
    if (!mEnsureManager()) return;
    mAnim->mSetAnimation(number, motion, 255, 255);
    mAnim->mPlay(0);
    ClearPartOverrides(mAnim);
    mAnim->mSetVisible(1);
    mAnim->mApplyVisible();
    mAnim->nothingDrawn = 0;
    mAnim->mSetScale(mScaleFade.mCurrent[0], mScaleFade.mCurrent[1], 0);
}

void ChrAnmObj::mSetAnimation(int32_t number, int32_t pose, int32_t motion) {
    mInitAnimState(1);
    mShowLayerFlags();
    mModelNumber = static_cast<int16_t>(number);
    mPose = static_cast<int16_t>(pose);
    mMotionId = mAppliedMotionId = static_cast<int16_t>(motion);
    mWeaponSector = 255;
    if (!mEnsureManager()) return;
    ClearPartOverrides(mAnim);
    mAnim->mSetAnimation(number, motion, 255, 255);
    mAnim->mPlay(0);
    // The fade takes hundredths while mCurrent is a factor, so a current scale of 1.5 goes in as
    // 150. The third axis is given the first one's value.
    gVec4FadeStart(&mScaleFade, mScaleFade.mCurrent[0] * 100.0f, mScaleFade.mCurrent[1] * 100.0f,
                   mScaleFade.mCurrent[0] * 100.0f, 0, 0);
    mAnim->mSetScale(mScaleFade.mCurrent[0] * mDisplayScale[0], mScaleFade.mCurrent[1] * mDisplayScale[1], 0);
}

namespace {

// The flags a figure starts its model's motions with.
constexpr uint32_t kModelMotionFlags = 0x80040C;

// The model part of an attach; 0 without a free slot or a model. The model
// follows the slot's position, runs without end and is drawn with the
// model effects.
int32_t TakeModel(ChrAnmObj* o, int32_t kind, int32_t number, int32_t stored) {
    // A result of 0 or more is also the index of the slot to take.
    const int32_t i = gCountUsedModelSlots();
    if (i < 0) return 0;
    stcModelEffect* model = kind == 1 ? gCreateModelByNumber(number) : gCreateModelByKind(number, kind);
    if (model == nullptr) return 0;
    // The stored number may differ from the one the model was made with; mSetPose later counts
    // motions from the stored one.
    o->mModelNumber = static_cast<int16_t>(stored);
    gTakeModelSlot(i, model);
    stcModelSlot& slot = g_ModelSlots[i];
    o->mModelSlot = &slot;
    model->mHolder = &slot;
    // The slot gets the figure's position before the model is pointed at it. The model reads its
    // position through this pointer, so it depends on the slot for as long as it is held.
    std::memcpy(slot.mPos, o->mPos, sizeof slot.mPos);
    model->mPositionSource = slot.mPos;
    gVec4FadeStart(&slot.mScale, 100, 100, 100, 100, 0);
    gVec4FadeStart(&slot.mRotation, 0, 0, 0, 0, 0);
    model->mModel.mVisible = 1;
    model->mLifetime = -1;
    // The motion starts over: endless loops from its first frame.
    model->mModel.mLoopCount = -1;
    model->mModel.mLooping = 1;
    gStartModelEffect(model);
    // Dropping the tickets keeps mPollAnimLoads from laying a late 2D animation over the model.
    o->mBodyTicket = -1;
    o->mWeaponTickets[0] = o->mWeaponTickets[1] = -1;
    o->mPendingMotion = 0;
    o->mInitAnimState(2);
    return 1;
}

}  // namespace

int32_t ChrAnmObj::mAttachModel(int32_t kind, int32_t number) {
    // Both displays are let go before a new slot is sought, so a failed attach leaves the figure
    // with neither.
    mReleaseModel();
    // A 2D animation the figure still holds goes back to the pool.
    mReleaseAnim();
    mSetFacing(0);
    return TakeModel(this, kind, number, number);
}

int32_t ChrAnmObj::mAttachClassModel(int32_t classId, int32_t pose) {
    const uint8_t* row = gClassRowAt(gFindClassRowIndex(classId));
    if (row == nullptr) return 0;
    int32_t kind = 0, number = 0;
    ClassModel(row, &kind, &number);
    if (mAttachModel(kind, number) == 0) return 0;
    // The pose comes last because mSetPose needs the model slot that the attach fills in.
    mSetPose(pose);
    return 1;
}

void ChrAnmObj::mShowFallenModel() {
    mReleaseAnim();
    mAttachModel(2, 620);
}

void ChrAnmObj::mAttachModelByNumber(int32_t number, int32_t pose) {
    int32_t kind = 1, model = number;
    if (number == 6) {
        kind = 2;
        model = 691;
    } else if (number == 7) {
        kind = 2;
        model = 690;
    } else if (IsKind2Number(number)) {
        kind = 2;
    }
    // Tested before anything is released, so a figure keeps its present display when no slot is
    // free. If the model itself cannot be made, the old display is already gone.
    if (gCountUsedModelSlots() < 0) return;
    mReleaseModel();
    mReleaseAnim();
    // Number 6 is stored as 691, the model it stands for, but 7 stays 7 although model 690 is
    // made.
    if (TakeModel(this, kind, model, number == 6 ? 691 : number) == 0) return;
    mSetPose(pose);
}

// Stores the pose first, so it is kept even with nothing on display. A 2D figure takes it as the
// variant of its parts. A model made from row 2, 3, 10 or 23 starts the motion numbered model
// number plus pose, so 620 in pose 1 starts 621; models from other rows just have the value set.
void ChrAnmObj::mSetPose(int32_t pose) {
    mPose = static_cast<int16_t>(pose);
    if (mDisplayKind == 1) {
        if (mAnim != nullptr) mAnim->mSetVariant(static_cast<uint8_t>(pose), 255, 0);
        return;
    }
    if (mDisplayKind != 2 || mModelSlot == nullptr) return;
    stcModelEffect* model = mModelSlot->mHeldModel();
    if (model == nullptr) return;
    // A model's kind is the row it was made from.
    if (model->mRow == 2 || model->mRow == 3 || model->mRow == 10 || model->mRow == 23)
        gStartModelMotion(model, mModelNumber + pose, kModelMotionFlags);
    else
        model->mPose = pose;
}

void ChrAnmObj::mBodyParts(int32_t n, int32_t pose) {
    mSetLayerAnimation(0, n, pose);
    // Numbers 270 to 279 bring a second graphic on layer 8. For the others part 21 is switched
    // off, so that it does not stay on from an earlier animation.
    if (n >= 270 && n <= 279) {
        mSetLayerAnimation(8, n, pose);
        mLayerHidden[8] = 0;
    } else if (mAnim != nullptr) {
        mAnim->mSetPartShown(21, 0);
    }
    mAnimNumberInUse = static_cast<int16_t>(n);
}

// Chooses one of four ways to show the class: a 3D model for display type 2, the body animation at
// once when no load is open, a placeholder graphic while it loads, or just a manager with the pose
// noted. In the last two, mPollAnimLoads finishes the work through mApplyBodyAnimation.
void ChrAnmObj::mLoadClassDisplay(int32_t pose, int32_t variant, bool keep, bool request, bool placeholder) {
    const uint8_t* row = mGetClassRow();
    if (row == nullptr) return;
    if (pose == -1) pose = row[kClassRowDefaultPose];
    if (mDisplayType == 2) {
        int32_t kind = 0, number = 0;
        mModelNumber = static_cast<int16_t>(RowAnimeNo(row));
        ClassModel(row, &kind, &number);
        // A model takes the row's default pose, whatever pose was passed in.
        if (mAttachModel(kind, number) != 0) mSetPose(row[kClassRowDefaultPose]);
        return;
    }
    const int32_t anime = RowAnimeNo(row);
    if (mRecord != nullptr && gGetCurrentTaskId() != 47)
        gRequestCharaAnimeFileNo(gGetCharaAnimeNo(mRecord));
    // Variant 4 is the placeholder graphic used below, so it is not asked for here.
    if (request && variant != 4 && IsClassAnimeNumber(anime))
        mBodyTicket = gRequestBankAnime(0, anime + variant);
    // A ticket of -1 means there is no load to wait for. One still open from an earlier call also
    // leads to the branches below.
    if (mBodyTicket == -1) {
        mAnimVariant = static_cast<int16_t>(variant);
        mPose = static_cast<int16_t>(pose);
        mStartBodyAnimation(keep);
    } else if (placeholder) {
        // With base number 100 and variant 1, number 101 is loading while 104 is shown.
        const int32_t shown = anime + 4;
        if (mDisplayType == 0) {
            if (keep) mSetAnimation(gResolveAnmBank(shown), pose, 0);
            else mCreateAnimation(gResolveAnmBank(shown), pose, 0);
            mSetLayerAnimation(0, shown, pose);
        } else {
            if (keep) mSetAnimation(shown, pose, 0);
            else mCreateAnimation(shown, pose, 0);
        }
        mAnimNumberInUse = static_cast<int16_t>(shown);
        // Code 100 waits as the motion for the finished body, while the placeholder plays the base
        // motion.
        mPendingMotion = 100;
        mMotionCode = mGetBaseMotion();
        if (mAnim != nullptr) {
            mAnim->mSetVariant(static_cast<uint8_t>(pose), 255, 0);
            // A motion id is the code times ten plus a direction digit, so code 100 becomes 1001
            // here.
            mAnim->mChangeAnimation(mMotionCode * 10 + 1, false, 0);
            mAnim->mPlay(0);
        }
    } else {
        mEnsureManager();
        mInitAnimState(1);
        mPendingMotion = 100;
        mPose = static_cast<int16_t>(pose);
        if (mAnim != nullptr) mAnim->mSetVariant(static_cast<uint8_t>(pose), 255, 0);
    }
    // Stored on the loading paths too, because mApplyBodyAnimation adds it to the base number to
    // find the graphic that was asked for.
    mAnimVariant = static_cast<int16_t>(variant);
}

void ChrAnmObj::mStartBodyAnimation(bool keep) {
    // mPose and mAnimVariant must be set by now. The pose is copied because the calls below write
    // mPose again.
    const int32_t n = RowAnimeNo(mGetClassRow()) + mAnimVariant;
    const int32_t pose = mPose;
    mAnimNumberInUse = static_cast<int16_t>(n);
    // Type 0 is built from layers and resolves its number to a bank first; type 1 is a single
    // animation used by its own number.
    if (mDisplayType == 0) {
        if (keep) mSetAnimation(gResolveAnmBank(n), pose, 0);
        else mCreateAnimation(gResolveAnmBank(n), pose, 0);
        mBodyParts(n, pose);
    } else if (mDisplayType == 1) {
        if (keep) mSetAnimation(n, pose, 0);
        else mCreateAnimation(n, pose, 0);
    }
    if (mAnim == nullptr) return;
    mAnim->mSetVariant(static_cast<uint8_t>(pose), 255, 0);
    // mSetAnimation leaves visibility alone, unlike mCreateAnimation, so a kept manager that was
    // hidden has to be shown here.
    if (keep && mDisplayType <= 1) {
        mAnim->mSetVisible(1);
        mAnim->mApplyVisible();
    }
}

void ChrAnmObj::mApplyBodyAnimation() {
    const int32_t n = RowAnimeNo(mGetClassRow()) + mAnimVariant;
    mAnimNumberInUse = static_cast<int16_t>(n);
    // The waiting motion takes effect before the direction is resolved, so the mMotionId used
    // below belongs to it.
    mMotionCode = mPendingMotion;
    mResolveDirectionMode1(&g_GameCamera);
    if (!mEnsureManager()) return;
    const uint8_t pose = static_cast<uint8_t>(mPose);
    if (mDisplayType == 0) {
        mAnim->mSetAnimation(gResolveAnmBank(n), mMotionId, 255, 255);
        mAnim->mPlay(0);
        mBodyParts(n, mPose);
        mAnim->mSetVariant(pose, 255, 0);
        mAnim->mPlay(0);
        // Weapons still loading are left out here; mPollAnimLoads applies each one when its own
        // ticket is ready. The true argument keeps the hidden flags as they were.
        if (!mIsWeaponAnimLoading()) {
            mApplyWeaponLayer(0, true);
            mApplyWeaponLayer(1, true);
        }
    } else {
        mAnim->mSetAnimation(n, mMotionId, 255, 255);
        mAnim->mPlay(0);
        mAnim->mSetVariant(pose, 255, 0);
    }
    mAnim->mSetVisible(1);
    mAnim->mApplyVisible();
}

// Sets the current display up again, waiting for loads instead of polling. Models leave early,
// entries from 9000 up and figures without a record restart what they already show, and the rest
// work out their class animation anew from the record and game mode.
void ChrAnmObj::mRebuildAnimation() {
    if (mActive == 0) return;
    if (mDisplayType == 2) {
        // The 2D animation of this class is set up again but stays invisible.
        if (mClassId == 4811 && mAnim != nullptr) {
            mAnim->mSetAnimation(2910, mMotionId, 255, 255);
            mAnim->mPlay(0);
            mAnim->mSetVariant(0, 255, -1);
            mAnim->mSetVisible(0);
            mAnim->mApplyVisible();
        }
        return;
    }
    if (mAnim != nullptr && mAnim->entryId >= 9000) {
        const int32_t entry = mAnim->entryId;
        mAnim->mSetAnimation(entry, mAnim->animId, 255, 255);
        mAnim->mPlay(entry == 9016 ? 999 : 0);
        return;
    }
    if (mRecord == nullptr) {
        if (mAnim != nullptr) {
            mAnim->mSetAnimation(mAnim->entryId, mAnim->animId, 255, 255);
            mAnim->mPlay(0);
        }
        return;
    }
    const int32_t anime = RowAnimeNo(mGetClassRow());
    // The variant depends on the game mode, so it is worked out again before any number is built
    // from it.
    mAnimVariant = mGetAnimeVariant();
    if (IsClassAnimeNumber(anime)) gRequestBankAnimeAndWait(0, anime + mAnimVariant);
    mLoadWeaponModels();
    // Blocks until the tables are in, so the body can be set below without a further poll.
    gWaitAnimeTables();
    mBodyTicket = -1;
    mWeaponTickets[0] = -1;
    const int32_t n = anime + mAnimVariant;
    mAnimNumberInUse = static_cast<int16_t>(n);
    mResolveDirection(&g_GameCamera);
    if (mAnim == nullptr) return;
    const uint8_t pose = static_cast<uint8_t>(mPose);
    if (mDisplayType == 0) {
        mSetLayerAnimation(0, n, mPose);
        mAnim->mSetAnimation(gResolveAnmBank(n), mMotionId, 255, 255);
        mAnim->mPlay(0);
        mAnim->mSetVariant(pose, 255, 0);
        mAnim->mPlay(0);
    } else {
        mAnim->mSetAnimation(n, mMotionId, 255, 255);
        mAnim->mPlay(0);
        mAnim->mSetVariant(pose, 255, 0);
    }
    mAnim->mSetVisible(1);
    mAnim->mApplyVisible();
}

// ---------------------------------------------------------------- motions

void ChrAnmObj::mRequestMotion(int16_t code) {
    // While the body loads the code is put aside, and mApplyBodyAnimation makes it the current one
    // later. The animation itself is not changed here.
    if (mIsBodyAnimLoading()) mPendingMotion = code;
    else mMotionCode = code;
}

int32_t ChrAnmObj::mSetMotion(const clsGameCamera* camera, int16_t code, bool restart, int32_t frames) {
    if (mAnim == nullptr || mDisplayType == 2) return 0;
    if (mIsBodyAnimLoading()) {
        // The placeholder plays the base motion while the wanted code waits for the body.
        mPendingMotion = code;
        mMotionCode = mGetBaseMotion();
        mResolveDirection(camera);
    } else {
        mMotionCode = code;
        mResolveDirection(camera);
        if (!restart) mAnim->mRestart(0);
    }
    return mAnim->mChangeAnimation(mMotionId, restart, frames) ? 1 : 0;
}

int32_t ChrAnmObj::mPlayMotionId(int16_t id, bool restart, int32_t frames) {
    if (mAnim == nullptr || mDisplayType == 2) return 0;
    if (!restart) mAnim->mRestart(0);
    if (mIsBodyAnimLoading()) {
        // Just the code is kept and the direction is found again later: -1003 and 1003 both wait
        // as 100. The call reports 1 because the request is stored.
        mPendingMotion = static_cast<int16_t>(std::abs(id) / 10);
        return 1;
    }
    mMotionId = id;
    return mAnim->mChangeAnimation(id, restart, frames) ? 1 : 0;
}

void ChrAnmObj::mSetIdleMotion() {
    if (mIsBodyAnimLoading()) {
        mMotionCode = mGetBaseMotion();
        mResolveDirection(&g_GameCamera);
        if (mAnim != nullptr) mAnim->mChangeAnimation(mMotionId, true, 0);
        return;
    }
    // Being carried gives 106 and standing free 100, but a figure that carries another gets 113
    // even if it is carried itself. In that last case alone the animation is changed here;
    // otherwise the code is just stored.
    mMotionCode = mCarriedBy >= 0 ? 106 : 100;
    if (mCarrying < 0) return;
    mMotionCode = 113;
    mStepTurn(&g_GameCamera);
    if (mAnim != nullptr) mAnim->mChangeAnimation(mMotionId, true, 0);
    mAppliedMotionId = mMotionId;
}

void ChrAnmObj::mSetBasicMotion(int32_t value) {
    // Values other than 0 and 1 become 0 at once, even during a load, and leave the waiting motion
    // as it is.
    if (value == 0 || value == 1) {
        if (mIsBodyAnimLoading()) {
            mPendingMotion = static_cast<int16_t>(value);
            return;
        }
        // Asking again for the motion already playing must not restart it.
        if (mMotionCode == value) return;
        mMotionCode = static_cast<int16_t>(value);
    } else {
        mMotionCode = 0;
    }
    if (mAnim != nullptr) mAnim->mRestart(0);
}

// Gives the offset added to the row's animation number. In game mode 1 or 4, base 2010 yields 1
// and so graphic 2011, while base 2000 yields 0. The two id ranges tested first stay at 0 in all
// modes.
int16_t ChrAnmObj::mGetAnimeVariant() const {
    if (mRecord == nullptr) return 0;
    const int32_t id = mRecord->classId;
    if ((id >= 5000 && id <= 5002) || (id >= 6500 && id <= 6502)) return 0;
    const uint8_t* row = mGetClassRow();
    const int32_t anime = RowAnimeNo(row);
    switch (gGetGameModeType()) {
    case 1:
    case 4: return anime >= 2001 ? 1 : 0;
    case 3: return 1;
    case 2: return anime > 10 && row != nullptr && row[kClassRowAnimFlag] != 0 ? 1 : 0;
    case 5: return 5;
    default: return 0;
    }
}

// ---------------------------------------------------------------- loading

void ChrAnmObj::mClearLoadTickets() {
    // Loads that finish after this are no longer applied, and a motion waiting for the body is
    // lost with them.
    mBodyTicket = -1;
    mWeaponTickets[0] = mWeaponTickets[1] = -1;
    mPendingMotion = 0;
}

void ChrAnmObj::mPollAnimLoads() {
    if (mBodyTicket != -1 && gIsBankAnimeReady(0, mBodyTicket)) {
        mBodyTicket = -1;
        mApplyBodyAnimation();
    }
    if (!mIsWeaponAnimLoading()) return;
    for (int32_t s = 0; s < 2; ++s) {
        if (mWeaponTickets[s] == -1 || !gIsBankAnimeReady(1, mWeaponTickets[s])) continue;
        // The ticket must be cleared first: with it still open, mApplyWeaponLayer would set flags
        // and no graphic.
        mWeaponTickets[s] = -1;
        mApplyWeaponLayer(s, false);
    }
}

void ChrAnmObj::mLoadWeaponModel(int32_t slot) {
    if (mWeaponPartCheck != 0 || mRecord == nullptr || slot < 0 || slot > 1) return;
    const stcItemWork& item = mRecord->equip[slot];
    // Leaving here keeps the slot's ticket as it was, so an item that has no graphic to load adds
    // nothing to wait for.
    if (!item.mIsKind1To7() || item.mIsKind8()) return;
    const int32_t icon = item.mGetIconId();
    if (icon == 9100 || icon < 0) return;
    mWeaponTickets[slot] = gRequestBankAnime(1, icon);
}

void ChrAnmObj::mLoadWeaponModels() {
    mLoadWeaponModel(0);
    mLoadWeaponModel(1);
}

void ChrAnmObj::mLoadWeaponModelsAndWait() {
    mLoadWeaponModels();
    gWaitAnimeTables();
    // The tickets are dropped without setting a layer, so mPollAnimLoads will not do it either;
    // the weapons appear once mSetWeaponLayers or mApplyWeaponLayer is called.
    mWeaponTickets[0] = mWeaponTickets[1] = -1;
}

// ---------------------------------------------------------------- layers

void ChrAnmObj::mSetLayerVisible(int32_t index, bool on) {
    // Changes what is drawn but not mLayerHidden; a caller that wants the state to last must set
    // the flag as well.
    if (index < 0 || index >= 16 || mAnim == nullptr) return;
    mAnim->mSetPartShown(gLayerPartId(index), on ? 1 : 0);
}

// Puts a graphic on a layer and turns its part on. A caller that wants the layer to stay hidden
// has to switch it off again afterwards. For layer 0 the number is recorded even without a
// manager.
void ChrAnmObj::mSetLayerAnimation(int32_t index, int32_t anim, int32_t variant) {
    if (index < 0 || index >= 16) return;
    if (index == 0) mAnimNumberInUse = static_cast<int16_t>(anim);
    if (mAnim == nullptr) return;
    const int32_t part = gLayerPartId(index);
    mAnim->mSetPartOverride(index, part, anim);
    mAnim->mSetPartShown(part, 1);
    mAnim->mSetVariant(static_cast<uint8_t>(variant), 255, part);
}

void ChrAnmObj::mSetWeaponLayerById(int32_t anim, int32_t variant, int32_t partId) {
    for (int32_t i = 1; i < 16; ++i) {
        // Layer 8 is passed over because it holds the body's second graphic, not a weapon.
        if (i == 8 || gLayerPartId(i) != partId) continue;
        mSetLayerAnimation(i, anim, variant);
        mLayerHidden[i] = 0;
    }
}

// The end index is not included. Without touch the flags alone change and the drawn parts stay as
// they are.
void ChrAnmObj::mHideRange(int32_t first, int32_t last, bool touch) {
    for (int32_t i = first; i < last; ++i) {
        if (touch) mSetLayerVisible(i, false);
        mLayerHidden[i] = 1;
    }
}

// Mode 1 shows the matching weapon layer without the body and mode 2 shows both. In other modes
// the layer still gets its graphic but stays hidden behind a visible body. Layer 8 is left as it
// is.
void ChrAnmObj::mShowOnlyLayer(int32_t mode, int32_t anim, int32_t variant, int32_t partId) {
    mHideRange(1, 8, true);
    mHideRange(9, 16, true);
    int32_t found = -1;
    for (int32_t i = 1; i < 16; ++i)
        if (i != 8 && gLayerPartId(i) == partId) found = i;
    if (found >= 0) {
        mSetLayerAnimation(found, anim, variant);
        if (mode == 1 || mode == 2) {
            mLayerHidden[found] = 0;
        } else {
            mSetLayerVisible(found, false);
        }
    }
    const bool hideBody = mode == 1;
    mSetLayerVisible(0, !hideBody);
    mLayerHidden[0] = hideBody ? 1 : 0;
}

void ChrAnmObj::mShowWeaponPart21(int32_t anim) { mSetLayerAnimation(8, anim, mPose); }

void ChrAnmObj::mHideWeaponLayers(bool reapply) {
    // With reapply the layers are not simply hidden but set again from the equipment, which hides
    // those that do not match.
    if (reapply) {
        mApplyWeaponLayer(0, false);
        mApplyWeaponLayer(1, false);
        return;
    }
    mHideRange(1, 8, true);
    mHideRange(9, 16, true);
}

void ChrAnmObj::mSetWeaponLayers(bool keep) {
    mApplyWeaponLayer(0, keep);
    mApplyWeaponLayer(1, keep);
}

void ChrAnmObj::mApplyWeaponLayer(int32_t slot, bool keep) {
    if (slot != 0 && slot != 1) return;
    // Without a swap, slot 0 uses layers 1 to 7 and slot 1 uses 9 to 15; the swap flag exchanges
    // them. Layer 8 lies between the two sets and belongs to neither.
    const bool setA = (slot != 0) == (mWeaponSetSwap != 0);
    const int32_t first = setA ? 1 : 9, last = first + 7;
    if (mLayersForcedHidden != 0) {
        mHideRange(first, last, true);
        return;
    }
    bool flagOnly = false;
    if (mRecord == nullptr || mWeaponTickets[slot] != -1) {
        mHideRange(first, last, true);
        if (mRecord == nullptr) return;
        // While the graphic loads the parts stay off, but the flags below already mark the layer
        // the weapon will take.
        flagOnly = true;
    }
    uint8_t saved[16] = {};
    if (keep) std::memcpy(saved, mLayerHidden, sizeof saved);
    const stcItemWork& item = mRecord->equip[slot];
    if (!item.mIsKind1To7()) {
        mHideRange(first, last, !flagOnly);
    } else {
        // The plain icon is about to be set, so the choice by direction has to be made again.
        mWeaponSector = 255;
        // Each weapon kind has its own part: kind 3 is part 12 in the first set and 112 in the
        // second.
        const int32_t wanted = (setA ? 10 : 110) + item.kind - 1;
        const int32_t icon = item.mGetIconId();
        for (int32_t i = first; i < last; ++i) {
            if (gLayerPartId(i) != wanted) {
                mHideRange(i, i + 1, !flagOnly);
            } else if (flagOnly) {
                mLayerHidden[i] = 0;
            } else if (anmFindTableIndex(icon) >= 0) {
                mSetLayerAnimation(i, icon, item.mGetRank());
                mLayerHidden[i] = 0;
            } else {
                // A weapon graphic that no table holds stays hidden.
                mHideRange(i, i + 1, true);
            }
        }
    }
    if (!keep) return;
    // Puts back the flags from before and draws by them, so the graphics are exchanged without
    // changing which layers count as hidden.
    std::memcpy(mLayerHidden, saved, sizeof saved);
    for (int32_t i = 0; i < 16; ++i) mSetLayerVisible(i, mLayerHidden[i] == 0);
}

// Swaps the first weapon between its icon and the icon plus ten as the figure turns. It applies to
// icons 3800 to 3806, and acts when the sector differs from the one last used.
void ChrAnmObj::mUpdateWeaponDirection() {
    if (mRecord == nullptr || mIsWeaponAnimLoading()) return;
    const stcItemWork& item = mRecord->equip[0];
    if (item.itemId == 0) return;
    const int32_t icon = item.mGetIconId();
    if (icon < 3800 || icon > 3806 || mDirSector == mWeaponSector) return;
    const uint8_t* itemRow = gFindItemRow(item.itemId);
    const int32_t w = itemRow != nullptr ? ReadU16(itemRow + kItemRowWeaponKind) : 0;
    // Kinds outside 2 to 7 share the part of kind 1, but w keeps the raw kind for the table lookup
    // below.
    const int32_t k = w >= 2 && w <= 7 ? w : 1;
    const int32_t wanted = 10 + k - 1;
    // Drops the variant digit, so 123 is looked up as 120.
    const int32_t e = (mAnimNumberInUse / 10) * 10;
    if (e <= 0) return;
    const uint8_t* classRow = gClassRowAt(gFindClassRowIndex(e));
    if (classRow == nullptr || classRow[kClassRowDisplayType] == 1) return;
    if (mWeaponPartCheck != 0) {
        if (mAnim == nullptr) return;
        // The swap goes ahead only if the weapon's part already holds one of the two graphics; the
        // top bit of the part number is ignored in the comparison.
        bool plays = false;
        for (const stcAnmPartEntry& p : mAnim->parts)
            if ((p.part & 0x7FFF) == wanted && (p.entry == icon || p.entry == icon + 10)) plays = true;
        if (!plays) return;
    }
    const uint8_t* flips = nullptr;
    if (g_MascotWeaponData.mRows != nullptr) {
        // A row starts with the 16-bit animation number it is for, and its flip bytes follow from
        // byte 2.
        for (int32_t i = 0; i < g_MascotWeaponData.mCount && flips == nullptr; ++i)
            if (ReadU16(g_MascotWeaponData.mRows[i].mBytes) == e) flips = g_MascotWeaponData.mRows[i].mBytes + 2;
    }
    if (flips == nullptr) return;
    constexpr int32_t kFlipBytes = static_cast<int32_t>(stcMascotWeaponData::kRowSize) - 2;
    const int32_t sector = mDirSector;
    bool flip = false;
    if (mMotionCode == 10) {
        flip = sector == 0 || sector == 3;
    } else if (mMotionCode == 100) {
        // Each weapon kind has two flip bytes: kind 3 reads byte 4 in sectors 0 and 3, and byte 12
        // in the others. The raw kind can point past the row, hence the range test.
        const int32_t at = (sector == 0 || sector == 3) ? w + 1 : w + 9;
        flip = at >= 0 && at < kFlipBytes && flips[at] != 0;
    }
    // Sectors 2 and 3 take the flip the other way round. In motion 10, sectors 0 and 2 therefore
    // use the icon plus ten, and 1 and 3 the plain icon.
    const bool forward = (sector == 1 || sector == 0) ? flip : (sector == 2 || sector == 3) ? !flip : false;
    const int32_t graphic = icon + (forward ? 10 : 0);
    // Noted only now, so a call that returned earlier for want of data tries again next time.
    mWeaponSector = mDirSector;
    for (int32_t i = 1; i < 8; ++i) {
        if (gLayerPartId(i) == wanted) {
            mSetLayerAnimation(i, graphic, item.mGetRank());
            // Setting the graphic turned the part on, so a layer flagged as hidden has to be
            // switched off again.
            if (mLayerHidden[i] != 0) mSetLayerVisible(i, false);
        } else {
            mSetLayerVisible(i, mLayerHidden[i] == 0);
        }
    }
}
