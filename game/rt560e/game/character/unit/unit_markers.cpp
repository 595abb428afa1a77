// The markers above a unit's head, its HP gauge, its reaction and the
// follower chain of the base field.

#include "game/rt560e/game/character/unit/unit_markers.h"

#include <cmath>
#include <cstring>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "core/byte_order.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/follower_positions.h"
#include "game/rt560e/game/character/unit/follower_slots.h"
#include "game/rt560e/game/character/unit/unit_class_state.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/scene_helpers.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

using Zant::Core::ReadU16;

// Unit index by place in the chain, -1 for an empty place. gSpawnFollowerUnits fills both while it
// builds and resets them at its end.
int16_t g_FollowerUnits[kFollowerSpotCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t g_FollowerCount = 0;

namespace {

void NoEffect(int32_t, const float*, int32_t, int32_t) {}

void NoDust(const float*, int32_t) {}
const stcMarkerHooks kDefaultHooks = {NoEffect, NoDust};
// Never null, because gSetMarkerHooks turns null into the defaults; mPlayReaction relies on this
// and calls through it unchecked.
const stcMarkerHooks* g_Hooks = &kDefaultHooks;

constexpr int32_t kStatusAnim = 9003;
constexpr int32_t kTurnAnim = 9010;
constexpr int32_t kSpecialAnim = 9011;
constexpr int32_t kIconAnim = 9013;
// The motion on which the special and the extra marker both start, before an icon may replace it
// on the special one.
constexpr int32_t kMarkerMotion = 79;

// Starts a marker on an animation and motion from frame 0, visible.
void Show(clsAnimPlayManager* m, int32_t anim, int32_t motion) {
    m->mSetAnimation(anim, motion, 255, 255);
    m->mPlay(0);
    m->mSetVisible(1);
    m->mApplyVisible();
}

// Leaves the unit's remembered motion alone. A caller that wants the next Show to happen must zero
// that field itself, while mShowMarkers keeps it to bring the marker back.
void Hide(clsAnimPlayManager* m) {
    m->mStop();
    m->mSetVisible(0);
    m->mApplyVisible();
}

// A new play manager started on the animation and motion at half scale
// (the special and extra markers); null when the pool is dry.
clsAnimPlayManager* StartHalfScale(clsAnimPlayManager* m, int32_t anim, int32_t motion) {
    if (m == nullptr) return nullptr;
    Show(m, anim, motion);
    m->mSetScale(0.5f, 0.5f, 0);
    m->sortSubKey = 0;
    return m;
}

}  // namespace

// Maps an AI type to a motion of the icon animation. 13 and 18 share icon 6, and a value not
// listed falls back to icon 1.
int32_t gGetStatusIconIndex(int32_t status) {
    switch (status) {
        case 1: return 1;
        case 2: return 2;
        case 3: return 3;
        case 6: return 4;
        case 7: return 5;
        case 13: return 6;
        case 15: return 7;
        case 18: return 6;
        case 22: return 8;
        case 23: return 10;
        case 24: return 9;
        case 26: return 12;
        case 27: return 11;
        case 99: return 13;
        default: return 1;
    }
}

const stcMarkerHooks& gMarkerHooks() { return *g_Hooks; }
// Only the pointer is kept, so the table passed in must outlive its use here.
void gSetMarkerHooks(const stcMarkerHooks* hooks) { g_Hooks = hooks != nullptr ? hooks : &kDefaultHooks; }

// ---------------------------------------------------------------- markers

namespace {

// A false answer makes the update methods return early, leaving the marker as it was; hiding is
// the work of mShowMarkers.
bool CanDrawMarkers(const clsCharacter& u) {
    return u.mActive != 0 && u.mMarkersShown != 0 && u.mDisplayType != 2;
}

// Positions a marker above the unit; the unit's frame depth rises by 100
// while it carries another when the marker asks for it.
void Place(const clsCharacter& u, clsAnimPlayManager* m, float lift, float divisor, float depth, bool carryBump) {
    m->mSetPositionXYZ(u.mPos[0], u.mPos[1] - lift, u.mPos[2], 0);
    const float frame = static_cast<float>(u.mDepth) + (carryBump && u.mCarrying >= 0 ? 100.0f : 0.0f);
    // The cast goes through int32_t because turning a negative float straight into an unsigned
    // value is undefined. With mDepth 200, depth 0 and divisor 10 the value is -20, or -30 with
    // the bump while carrying.
    m->mSetPartValue(static_cast<uint32_t>(static_cast<int32_t>((-frame - depth) / divisor)), 0);
}

}  // namespace

// Builds the list of statuses in force and shows them one after another on a single marker. It
// counts in calls, so it is meant to run once a frame.
void clsCharacter::mUpdateStatusMarker(float depth) {
    if (mStatusMarker == nullptr || !CanDrawMarkers(*this)) return;
    int32_t kinds[8];
    int32_t n = 0;
    if (mRecord != nullptr)
        for (int32_t k = 1; k <= 7; ++k)
            if (mRecord->statusValue[k] != 0) kinds[n++] = k;
    // Kind 8 comes from the switch, not from the record, so a side-0 unit without a record can
    // show it. With kinds 1 to 7 it fills the list's eight places exactly.
    if (mSide == 0 && gIsKind8StatusSwitchOn()) kinds[n++] = 8;
    // Zeroing the cycle along with the motion makes the next status appear at once from the first
    // entry, instead of after the rest of an old wait.
    if (mCarriedBy >= 0 || n == 0) {
        Hide(mStatusMarker);
        mStatusCycleIndex = 0;
        mStatusCycleTimer = 0;
        mStatusMarkerMotion = 0;
        return;
    }
    // From 0 the first call sets the timer to 60 and the index to 1; the 60 calls that follow
    // count down, and the last of them moves to index 2. The index is 1-based, and passing n
    // brings it back to 1.
    if (mStatusCycleTimer > 0) --mStatusCycleTimer;
    if (mStatusCycleTimer == 0) {
        mStatusCycleTimer = 60;
        ++mStatusCycleIndex;
    }
    // A list that shrank since the last frame starts over too.
    if (mStatusCycleIndex < 1 || mStatusCycleIndex > n) mStatusCycleIndex = 1;
    // Kinds 1 to 8 become motions 13 to 20. A unit with kinds 2 and 5 alternates between motions
    // 14 and 17.
    const uint8_t motion = static_cast<uint8_t>(12 + kinds[mStatusCycleIndex - 1]);
    // Show restarts from frame 0, so it runs only on a change; without this test the icon would
    // stay on its first frame.
    if (motion != mStatusMarkerMotion) {
        mStatusMarkerMotion = motion;
        Show(mStatusMarker, kStatusAnim, motion);
    }
    Place(*this, mStatusMarker, mClassHeight, 20.0f, depth, true);
}

// Picks the motion from the turn state, with 0 for no marker. State 1 wins over mTurnMark, and a
// carried unit shows nothing.
void clsCharacter::mUpdateTurnStateMarker(float depth) {
    if (mTurnMarker == nullptr || !CanDrawMarkers(*this)) return;
    uint8_t motion = 0;
    if (mCarriedBy < 0) {
        if (mTurnState == 1) motion = mIsGuarding() ? 19 : 15;
        else if (mTurnState == 2 || mTurnMark != 0) motion = 14;
    }
    if (motion == 0) {
        // The remembered motion makes the hide happen once, on the change to no marker, and not on
        // each later call.
        if (mTurnMarkerMotion != 0) Hide(mTurnMarker);
        mTurnMarkerMotion = 0;
        return;
    }
    if (motion != mTurnMarkerMotion) {
        mTurnMarkerMotion = motion;
        Show(mTurnMarker, kTurnAnim, motion);
    }
    Place(*this, mTurnMarker, 18.0f, 10.0f, depth, false);
}

// The lower marker, in draw mode 7.
void clsCharacter::mDrawMarkerA(float depth) {
    if (mLowerMarker == nullptr || !CanDrawMarkers(*this)) return;
    // A marker without an item is started here, so the draw does not depend on an earlier play
    // call.
    if (mLowerMarker->item == nullptr) mLowerMarker->mPlay(0);
    mLowerMarker->mSetMode(7);
    Place(*this, mLowerMarker, 18.9f, 10.0f, depth, false);
}

// The turn marker where it stands, its motion kept.
void clsCharacter::mDrawMarkerB(float depth) {
    if (mTurnMarker == nullptr || !CanDrawMarkers(*this) || mTurnMarkerMotion == 0) return;
    Place(*this, mTurnMarker, 18.0f, 10.0f, depth, false);
}

// Borrows the turn marker's manager and its remembered motion. Motion 27 differs from those
// mUpdateTurnStateMarker picks, so that method replaces or hides the alert when it next runs.
// Calling both each frame would restart the animation each time. When the alert is off this method
// leaves the marker as it is.
void clsCharacter::mUpdateAlertMarker(float depth) {
    if (mTurnMarker == nullptr || !CanDrawMarkers(*this)) return;
    if (mAlertMarker == 0 || mCarriedBy >= 0) return;
    if (mTurnMarkerMotion != 27) {
        mTurnMarkerMotion = 27;
        Show(mTurnMarker, kTurnAnim, 27);
    }
    Place(*this, mTurnMarker, 10.0f, 20.0f, depth, true);
}

void clsCharacter::mUpdateSpecialMarker(float depth) {
    if (mSpecialMarker == nullptr || !CanDrawMarkers(*this)) return;
    if (gCheckGameFlag(3438) != 0 && mSide == 2) {
        // 99 is used directly as the motion and does not pass through the icon lookup.
        const int32_t icon = mMarkerFlags[2] != 0 ? 99 : gGetStatusIconIndex(mAiType);
        if (icon != mSpecialMarkerMotion) {
            mSpecialMarkerMotion = static_cast<uint8_t>(icon);
            Show(mSpecialMarker, kIconAnim, icon);
        }
    }
    // The visibility is set after the icon choice, since Show makes the marker visible even on a
    // carried unit. Only the visibility changes here, so the motion is still known when the unit
    // is put down.
    if (mCarriedBy >= 0) {
        mSpecialMarker->mSetVisible(0);
        mSpecialMarker->mApplyVisible();
        return;
    }
    mSpecialMarker->mSetVisible(1);
    mSpecialMarker->mApplyVisible();
    Place(*this, mSpecialMarker, 22.0f, 10.0f, depth, false);
}

void clsCharacter::mUpdateExtraMarker(float depth) {
    if (mExtraMarker == nullptr || !CanDrawMarkers(*this)) return;
    const uint8_t shown = mCarriedBy < 0 ? 1 : 0;
    mExtraMarker->mSetVisible(shown);
    mExtraMarker->mApplyVisible();
    if (shown != 0) Place(*this, mExtraMarker, 22.0f, 10.0f, depth, false);
}

void clsCharacter::mUpdateSharedMarker(float depth) {
    if (mSide != 0 || mSharedMarker == nullptr || !CanDrawMarkers(*this)) return;
    if (mSharedMarkerKind == 0) {
        Hide(mSharedMarker);
        mSharedMarkerMotion = 0;
        return;
    }
    // Kinds 1 to 11 give motions 29 to 39, and larger kinds stay on 39.
    const uint8_t motion = static_cast<uint8_t>(mSharedMarkerKind < 12 ? 28 + mSharedMarkerKind : 39);
    if (motion != mSharedMarkerMotion) {
        mSharedMarkerMotion = motion;
        Show(mSharedMarker, kTurnAnim, motion);
    }
    Place(*this, mSharedMarker, 12.0f, 20.0f, depth, true);
}

// Hiding keeps each remembered motion, and showing replays the markers whose motion is not 0. The
// flag is stored first, so the update methods leave the markers hidden afterwards. The lower
// marker is not handled here; it has mShowLowerMarker.
void clsCharacter::mShowMarkers(bool show) {
    mMarkersShown = show ? 1 : 0;
    struct Entry {
        clsAnimPlayManager* m;
        uint8_t motion;
        float lift, divisor;
        bool carryBump;
    };
    // The lifts and divisors repeat those of the update methods and must change with them, or a
    // marker jumps when it is shown again. The turn marker has two sets because motion 27 is the
    // alert, placed by mUpdateAlertMarker.
    const Entry entries[5] = {{mStatusMarker, mStatusMarkerMotion, mClassHeight, 20.0f, true},
                              {mTurnMarker, mTurnMarkerMotion, mTurnMarkerMotion == 27 ? 10.0f : 18.0f,
                               mTurnMarkerMotion == 27 ? 20.0f : 10.0f, mTurnMarkerMotion == 27},
                              {mSharedMarker, mSharedMarkerMotion, 12.0f, 20.0f, true},
                              {mSpecialMarker, mSpecialMarkerMotion, 22.0f, 10.0f, false},
                              {mExtraMarker, mExtraMarkerMotion, 22.0f, 10.0f, false}};
    for (const Entry& e : entries) {
        if (e.m == nullptr) continue;
        if (!show) {
            Hide(e.m);
        } else if (e.motion != 0) {
            Place(*this, e.m, e.lift, e.divisor, 0.0f, e.carryBump);
            e.m->mPlay(0);
            e.m->mSetVisible(1);
            e.m->mApplyVisible();
        }
    }
}

// Borrowed managers are not given back, as another unit still owns them. The pointers are cleared
// in both cases, so the update methods skip these markers afterwards.
void clsCharacter::mReleaseExtraMarkers() {
    const bool borrowed = mMarkerOwnership.mBorrowed != 0;
    if (mSpecialMarker != nullptr && !borrowed) anmReleasePlayManager(mSpecialMarker);
    if (mExtraMarker != nullptr && !borrowed) anmReleasePlayManager(mExtraMarker);
    mSpecialMarker = mExtraMarker = nullptr;
    mSpecialMarkerMotion = mExtraMarkerMotion = 0;
}

void clsCharacter::mCreateSpecialMarker() {
    if (gGetBattleKindCode() == 2) return;  // a pirate battle
    if (!mIsSpecialObject()) return;
    // This starts the marker on the plain motion; under flag 3438 a side-2 unit then has it
    // replaced by its icon.
    mEnsureSpecialMarker();
    if (mSpecialMarker != nullptr && gCheckGameFlag(3438) != 0 && mSide == 2) {
        const int32_t icon = gGetStatusIconIndex(mAiType);
        mSpecialMarkerMotion = static_cast<uint8_t>(icon);
        Show(mSpecialMarker, kIconAnim, icon);
    }
}

// Keeps an existing manager and restarts it, where mCreateExtraMarker gives the old one back and
// takes a new one. With an empty pool the marker stays null, which the other methods accept.
void clsCharacter::mEnsureSpecialMarker() {
    if (mSpecialMarker == nullptr) mSpecialMarker = anmCreatePlayManager();
    if (mSpecialMarker == nullptr) return;
    mSpecialMarkerMotion = kMarkerMotion;
    StartHalfScale(mSpecialMarker, kSpecialAnim, kMarkerMotion);
}

void clsCharacter::mCreateExtraMarker() {
    // The marker it replaces goes back to the pool first; a copy's borrowed
    // one is only forgotten.
    if (mExtraMarker != nullptr && mMarkerOwnership.mBorrowed == 0) anmReleasePlayManager(mExtraMarker);
    mExtraMarker = anmCreatePlayManager();
    if (mExtraMarker == nullptr) {
        mExtraMarkerMotion = 0;
        return;
    }
    mExtraMarkerMotion = kMarkerMotion;
    StartHalfScale(mExtraMarker, kSpecialAnim, kMarkerMotion);
}

// Only an active side-0 unit with a record gives up its turn marker; for others the call does
// nothing.
void clsCharacter::mReleasePartyTurnMarker() {
    if (mActive == 0 || mRecord == nullptr || mSide != 0) return;
    if (mTurnMarker != nullptr && mMarkerOwnership.mBorrowed == 0) anmReleasePlayManager(mTurnMarker);
    mTurnMarker = nullptr;
    mTurnMarkerMotion = 0;
}

void clsCharacter::mShowLowerMarker(bool show) {
    if (mLowerMarker == nullptr) return;
    mLowerMarker->mSetVisible(show ? 1 : 0);
    mLowerMarker->mApplyVisible();
}

namespace {

int32_t TurnMotionForAnime(int32_t animeNo) {
    switch (animeNo) {
        case 30: return 102;
        case 2010: case 2050: case 2060: case 2070: return 104;
        case 2040: case 2130: case 2210: return 106;
        case 2090: case 2150: case 2170: return 101;
        case 2110: return 105;
        case 2140: return 103;
        case 2160: case 2220: return 107;
        case 2200: return 100;
        default: return 26;
    }
}

}  // namespace

// Replaces the turn marker with one chosen by the class's animation number. It uses the same
// remembered motion as the turn-state update, so a later call of that method takes the marker
// over.
void clsCharacter::mCreateTurnMarkerByClass() {
    if (mTurnMarker != nullptr && mMarkerOwnership.mBorrowed == 0) anmReleasePlayManager(mTurnMarker);
    mTurnMarker = anmCreatePlayManager();
    if (mTurnMarker == nullptr) {
        mTurnMarkerMotion = 0;
        return;
    }
    const uint8_t* row = mGetClassRow();
    // The field is signed 16-bit. A missing class row counts as 0, which ends in the default
    // motion 26.
    const int32_t animeNo = row != nullptr ? static_cast<int16_t>(ReadU16(row + kClassRowAnimeNo)) : 0;
    int32_t motion = TurnMotionForAnime(animeNo);
    // A unit at 0 HP or less gets motion 103 whatever its class; a unit without a record keeps the
    // class's motion.
    if (mRecord != nullptr && mRecord->hp <= 0) motion = 103;
    mTurnMarkerMotion = static_cast<uint8_t>(motion);
    Show(mTurnMarker, kTurnAnim, motion);
    mTurnMarker->sortSubKey = 0;
}

// Sets each marker's own stored animation again, so the remembered motions stay valid and the
// update methods see no change.
void clsCharacter::mRestartMarkers() {
    if (mActive == 0) return;
    clsAnimPlayManager* const onlyWhenShown[3] = {mStatusMarker, mTurnMarker, mLowerMarker};
    clsAnimPlayManager* const always[3] = {mSharedMarker, mSpecialMarker, mExtraMarker};
    for (clsAnimPlayManager* m : onlyWhenShown) {
        if (m == nullptr) continue;
        m->mSetAnimation(m->entryId, m->animId, m->variant1, m->variant2);
        // These three may have no motion chosen yet; 0 is the value for none, and such a marker is
        // not started.
        if (m->animId != 0) m->mPlay(0);
    }
    for (clsAnimPlayManager* m : always) {
        if (m == nullptr) continue;
        m->mSetAnimation(m->entryId, m->animId, m->variant1, m->variant2);
        m->mPlay(0);
    }
    mRebuildAnimation();
}

// `silent` drops only the sound; the effect and the motion still play.
void clsCharacter::mPlayReaction(bool silent) {
    const float at[3] = {mPos[0], mPos[1] - 6.0f, mPos[2]};
    g_Hooks->mPlayEffect(kTurnAnim, at, 100, 60);
    if (!silent) gPlaySe(23);
    mMotionCode = 105;
    mRefreshMotion(nullptr);
    mSetMotion(nullptr, 105, true, 0);
    // Set after the motion calls, so 90 stands whatever they do to the timer.
    mMotionTimer = 90;
}

// ---------------------------------------------------------------- HP gauge

void clsCharacter::mSetHpGauge(int64_t hp, int32_t frames) {
    mGaugeHp = hp;
    // In squad mode side 3 takes the colours of side 0.
    mGaugeColour = gIsSquadModeOn() != 0 && mSide == 3 ? 0 : mSide;
    mGaugeFrame = 0;
    // The counter is 16-bit, so a request of 40000 frames becomes 32767 and a negative one 0.
    mGaugeFrames = static_cast<int16_t>(frames < 0 ? 0 : frames > 32767 ? 32767 : frames);
    // With no frames both counters become 1, which means finished. Left at 0 of 0, the layout
    // would weigh the old HP fully and the bar would never reach the new one.
    if (mGaugeFrames == 0) mGaugeFrame = mGaugeFrames = 1;
}

void gGaugeColours(int32_t row, uint32_t out[2]) {
    // R, G, B, A of the left and the right end.
    static const uint8_t kRows[4][2][4] = {{{0, 0, 54, 128}, {20, 118, 44, 128}},
                                            {{0, 0, 14, 128}, {120, 48, 85, 128}},
                                            {{2, 15, 0, 128}, {128, 118, 0, 128}},
                                            {{2, 15, 0, 128}, {128, 118, 0, 128}}};
    // A row outside the table takes the colours of row 0.
    if (row < 0 || row > 3) row = 0;
    for (int32_t k = 0; k < 2; ++k) {
        const uint8_t* c = kRows[row][k];
        // Packed from the top byte down as B, G, R, A: the right end of row 0, 20, 118, 44, 128,
        // becomes 0x2C761480. Widening before the shift keeps a high blue value out of the sign
        // bit.
        out[k] = static_cast<uint32_t>(c[2]) << 24 | static_cast<uint32_t>(c[1]) << 16 |
                 static_cast<uint32_t>(c[0]) << 8 | c[3];
    }
}

// Works out the frame and the bar without drawing. The frame is filled in even when the result is
// false, which means there is no maximum HP to measure against.
bool gLayoutHpGauge(const clsCharacter& u, float x, float y, float distance, stcGaugeLayout* out) {
    // The scale in floating point: a whole-number division would make it 0
    // for every distance nearer than the farthest.
    const float s = static_cast<float>(static_cast<int32_t>((750.0f - distance) / 4.5f + distance)) / 850.0f;
    // The scale divides below, so a value of 0 or less is replaced by 1.
    out->scale = s > 0.0f ? s : 1.0f;
    const bool resting = u.mGaugeFrame >= u.mGaugeFrames;
    // A moving gauge is larger than a resting one. At distance 750 the scale is about 0.88, giving
    // a width of 99 at rest and 147 while moving.
    const float width = 88.0f / out->scale + (resting ? 0.0f : 48.0f);
    out->frameWidth = static_cast<int32_t>(width);
    out->frameHeight = resting ? 8 : 20;
    out->frameX = static_cast<int32_t>(x - 48.0f / out->scale - (resting ? 0.0f : 32.0f));
    out->frameY = static_cast<int32_t>(resting ? y + 4.0f : y - 12.0f);
    out->fillX = out->frameX;
    out->fillWidth = 0;
    const int64_t maxHp = u.mGetMaxHp();
    if (maxHp <= 0) return false;
    // At least one frame, because it divides below; capping the frame keeps the old HP's weight
    // from going negative.
    const int64_t frames = u.mGaugeFrames > 0 ? u.mGaugeFrames : 1;
    const int64_t frame = u.mGaugeFrame < frames ? u.mGaugeFrame : frames;
    // Old HP 100, current 40, maximum 100, at frame 5 of 20: (40 * 5 + 100 * 15) / 20 = 85 HP. In
    // a frame 147 wide the length is 124.95, of which 118 is drawn, starting 3 to the right of the
    // frame's edge.
    const double weighted = static_cast<double>(u.mGetHp()) * static_cast<double>(frame) +
                            static_cast<double>(u.mGaugeHp) * static_cast<double>(frames - frame);
    double length = static_cast<double>(out->frameWidth) * weighted / static_cast<double>(frames) /
                    static_cast<double>(maxHp);
    if (length < 0.0) length = 0.0;
    if (length > out->frameWidth) length = out->frameWidth;
    int32_t drawn = static_cast<int32_t>(length * 0.95);
    // A length above 0 draws at least one pixel, so a unit with very little HP does not look
    // empty.
    if (drawn < 1 && length > 0.0) drawn = 1;
    out->fillWidth = drawn;
    out->fillX = out->frameX + static_cast<int32_t>((length - drawn) / 2.0);
    return true;
}

void clsCharacter::mDrawHpGauge(const clsGameCamera* camera) {
    if (mRecord != nullptr && mRecord->mIsClassFamily370or523()) return;
    if (mObjectKind != 0 || (mClassId >= 5000 && mClassId <= 5002)) return;
    // The count advances before the visibility and screen tests, so a movement also runs out while
    // the gauge is hidden or off screen. This makes the draw the gauge's clock: a second call in a
    // frame would double its speed.
    if (mGaugeFrame < mGaugeFrames) ++mGaugeFrame;
    if (mVisible == 0 || mGaugeShown == 0 || mCarriedBy >= 0) return;
    const float point[4] = {mPos[0], mPos[1], mPos[2], 1.0f};
    float projected[4];
    gWorldToScreen(projected, point);
    // The projected y is turned over against the 544-high screen before the layout uses it.
    const float x = projected[0], y = 544.0f - projected[1];
    // Written as a negated range test so that a NaN from the projection is refused too.
    if (!(x >= 0.0f && x < 960.0f && y >= 0.0f && y < 544.0f)) return;
    const float distance = camera != nullptr ? camera->mGetEasedDistance() : 750.0f;
    stcGaugeLayout layout;
    const bool measured = gLayoutHpGauge(*this, x, y, distance, &layout);
    // The projection's depth, in the draw's 0-1 range; the bar lies just in
    // front of its frame.
    float depth = (projected[3] != 0.0f ? projected[2] / projected[3] : 0.0f) - 17.0f / 65536.0f;
    if (depth < 0.0f) depth = 0.0f;
    if (depth > 0.99f) depth = 0.99f;
    const float barDepth = depth - 0.05f / 65536.0f > 0.0f ? depth - 0.05f / 65536.0f : 0.0f;
    tovDrawRect(layout.frameX, layout.frameY, depth, layout.frameWidth, layout.frameHeight, 0x00000080, 0x1000, 1, 0);
    // Without a maximum HP, or with an empty bar, the frame alone is drawn.
    if (!measured || layout.fillWidth <= 0) return;
    uint32_t ends[2];
    gGaugeColours(mGaugeColour, ends);
    const uint32_t colours[4] = {ends[0], ends[1], ends[0], ends[1]};
    // One pixel of the frame stays free above and below the bar.
    tovDrawRectGradient(layout.fillX, layout.frameY + 1, barDepth, layout.fillWidth,
                        layout.frameHeight > 2 ? layout.frameHeight - 2 : layout.frameHeight, colours, 0x1000, 1, 0);
}

// ---------------------------------------------------------------- followers

void clsCharacter::mStartFollowing(ChrAnmObj* target, float distance, float speed, bool noPlace) {
    // The target and distance must be stored before mPlaceNearTarget, which reads them. `noPlace`
    // leaves the unit where it stands and records that in mKeepPlaceWhileWaiting. The random part
    // of the hop timer keeps units started together from sharing one count.
    mFollowTarget = target;
    mFollowDistance = distance;
    mFollowSpeed = speed;
    mFollowDelay = 15;
    mFollowHopTimer = 30 + gRand(30);
    if (!noPlace) mPlaceNearTarget();
    mKeepPlaceWhileWaiting = noPlace ? 1 : 0;
}

// A unit near enough keeps its place and only takes the stand height; one farther away is moved to
// a random point around the target. Both then turn towards it.
void clsCharacter::mPlaceNearTarget() {
    const ChrAnmObj* target = mFollowTarget;
    if (target == nullptr) return;
    const float dx = target->mPos[0] - mPos[0], dz = target->mPos[2] - mPos[2];
    // Measured on the ground plane only: at follow distance 1 the limit is 20 units.
    if (std::sqrt(dx * dx + dz * dz) <= 20.0f * mFollowDistance) {
        mSetPosition(mPos[0], gGetStandHeight(mPos[0], mPos[2]), mPos[2]);
    } else {
        const float tx = target->mPos[0], tz = target->mPos[2];
        // The target's own place is the fallback if none of the 32 tries finds a usable point.
        mSetPosition(tx, gGetStandHeight(tx, tz), tz);
        float cursor[3];
        const bool hasCursor = g_FollowHooks.mCursorPosition != nullptr && g_FollowHooks.mCursorPosition(cursor);
        const float radius = 12.1f * mFollowDistance;
        for (int32_t tries = 0; tries < 32; ++tries) {
            const float a = static_cast<float>(gRand(360)) * 3.14159265f / 180.0f;
            const float x = tx + std::sin(a) * radius, z = tz + std::cos(a) * radius;
            const float h = gGetStandHeight(x, z);
            // A stand height of exactly 0 is taken as no place to stand, and another angle is
            // tried.
            if (h == 0.0f) continue;
            if (hasCursor) {
                const float cx = x - cursor[0], cz = z - cursor[2];
                // Points within 12 units of the cursor are refused; without a cursor position this
                // test is skipped.
                if (std::sqrt(cx * cx + cz * cz) <= 12.0f) continue;
            }
            mSetPosition(x, h, z);
            break;
        }
    }
    const float tx = target->mPos[0] - mPos[0], tz = target->mPos[2] - mPos[2];
    // On the target's exact spot there is no direction to face, so the facing is kept.
    if (tx == 0.0f && tz == 0.0f) return;
    // Rounded to steps of 15 degrees, with 0 along positive z. An offset of 3 in x and 10 in z is
    // about 16.7 degrees, which becomes 15.
    int32_t angle = static_cast<int32_t>(std::lround(std::atan2(tx, tz) * 180.0 / 3.14159265358979 / 15.0)) * 15;
    mTurnTo(gNormaliseAngle180(angle));
}

// Finds the unit by its address; an object that is not one of the battle units is ignored.
void gPlaceFollowerNearTarget(ChrAnmObj* object) {
    for (clsCharacter& u : g_BattleUnits)
        if (&u == object) return u.mPlaceNearTarget();
}

// Builds a chain in which the first follower follows the leader and each later one the follower
// before it. Units already on the field are reused, and missing ones are spawned.
void gSpawnFollowerUnits(ChrAnmObj* leader, const int32_t* classIds, stcCharaRecord* const* records, int32_t count) {
    if (leader == nullptr || classIds == nullptr || records == nullptr) return;
    if (count > kFollowerSpotCount) count = kFollowerSpotCount;
    ChrAnmObj* previous = leader;
    for (int32_t i = 0; i < count; ++i) {
        // The sign of a class id is dropped, so -12 and 12 ask for the same class.
        const int32_t classId = classIds[i] < 0 ? -classIds[i] : classIds[i];
        stcCharaRecord* record = records[i];
        // A null record leaves its place empty, and the next follower attaches to the last one
        // made.
        if (record == nullptr) continue;
        clsCharacter* unit = nullptr;
        for (clsCharacter& u : g_BattleUnits) {
            if (u.mActive == 0 || u.mClassId != classId || u.mRecord == nullptr) continue;
            // The class alone is not enough to reuse a unit; its record must have the same class
            // group as well.
            if (u.mRecord->classGroup != record->classGroup) continue;
            unit = &u;
            break;
        }
        // A preset slot in use gives the place; otherwise the unit spawns at
        // the origin and takes its saved place, when it has one.
        const stcFollowerSlot* preset = gGetFollowerPreset(i);
        const bool placed = preset != nullptr && preset->mState > 0;
        const float spot[3] = {placed ? static_cast<float>(preset->mX) : 0.0f,
                               placed ? static_cast<float>(preset->mY) : 0.0f,
                               placed ? static_cast<float>(preset->mZ) : 0.0f};
        if (unit == nullptr) {
            clsCharacter* slot = gAllocBattleUnit(true);
            // Without a free unit, or when the spawn fails, the rest of the list is dropped;
            // followers made so far stay and the scratch list is still reset.
            if (slot == nullptr) break;
            const int32_t index = static_cast<int32_t>(slot - g_BattleUnits);
            if (gSpawnUnitFromRecordAt(index, record, spot[0], spot[1], spot[2], 0, false) < 0) break;
            unit = slot;
        }
        if (placed) {
            unit->mSetPosition(spot[0], spot[1], spot[2]);
            unit->mSetFacing(0);
        } else {
            // Else where it stood when the field was last left.
            gRestoreFollowerPosition(i, unit);
        }
        // Hides parts 10 to 16 and 110 to 116 of the model.
        if (unit->mAnim != nullptr)
            for (int32_t p = 0; p <= 6; ++p) unit->mAnim->mSetPartShown(10 + p, 0), unit->mAnim->mSetPartShown(110 + p, 0);
        unit->mFollowerFlag = 1;
        g_FollowerSlots.mSetTarget(leader);
        g_FollowerSlots.mSetObject(i, unit);
        g_FollowerUnits[i] = unit->mUnitIndex;
        if (g_FollowerCount < i + 1) g_FollowerCount = i + 1;
        // Started without placing, since mPlaceNearTarget could move the unit off the preset or
        // saved place it was just given.
        unit->mStartFollowing(previous, 1.0f, 1.0f, true);
        unit->mPose = record->modelVariant;
        const float half = leader->mPos[1] / 2.0f;
        // Moves a follower whose ground lies on the wrong side of half the leader's y. With the
        // leader at -8 the limit is -4: ground at 0 is refused, and the first of four points 9
        // units from the leader with a height below -4 is taken. If none fits, the unit stays.
        if (gGetStandHeight(unit->mPos[0], unit->mPos[2]) > half) {
            const float offsets[4][2] = {{9.0f, 0.0f}, {-9.0f, 0.0f}, {0.0f, 9.0f}, {0.0f, -9.0f}};
            for (const auto& o : offsets) {
                const float x = leader->mPos[0] + o[0], z = leader->mPos[2] + o[1];
                const float h = gGetStandHeight(x, z);
                if (h < half) {
                    unit->mSetPosition(x, h, z);
                    break;
                }
            }
        }
        unit->mSetClass(classId, record->modelVariant, 0, false, true, true);
        unit->mRebuildAnimation();
        previous = unit;
    }
    // The scratch list is only for the build of the chain.
    for (int16_t& f : g_FollowerUnits) f = -1;
    g_FollowerCount = 0;
}

// Releases each active unit that has a follow target, however it got one. The target is cleared
// before the unit itself is released.
void gReleaseFollowerUnits() {
    for (clsCharacter& u : g_BattleUnits) {
        if (u.mActive == 0 || !u.mHasFollowTarget()) continue;
        u.mClearFollowTarget();
        u.mRelease();
    }
}
