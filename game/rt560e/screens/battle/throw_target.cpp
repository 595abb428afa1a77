/*
 * Lets the player aim a held unit, judges where it would land and starts its flight. Each frame
 * gSelectThrowTarget turns input into a facing and a distance in cells, the latter kept in the
 * thrower's mThreeWords[1]; gJudgeThrowLanding then derives the landing point, the receiver and a
 * refusal code into g_ThrowJudgement. Confirm has to follow that judgement, because StartThrow
 * takes its target from the same record before it switches to the throw phase. World y grows
 * downward throughout, so a smaller value is a higher place.
 */
#include "game/rt560e/screens/battle/throw_target.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/rt560e/rules/battle/battle_mode_checks.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/rules/battle/team_relations.h"
#include "game/rt560e/flows/battle/action_queue.h"
#include "game/rt560e/flows/battle/geo_chain.h"
#include "game/rt560e/flows/battle/throw_towers.h"
#include "game/rt560e/flows/battle/unit_turn_marks.h"
#include "game/rt560e/records/battle/throw_chain.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/item_world_units.h"
#include "game/rt560e/field/unit/unit_cell_grid.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/field/cursor/camera_control.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/cursor_input.h"
#include "game/rt560e/field/cursor/cursor_services.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/scene_helpers.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/field/cells/damage_number_draw.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/battle/command_services.h"
#include "game/rt560e/screens/battle/field_hud.h"
#include "game/rt560e/screens/battle/target_area.h"
#include "game/rt560e/screens/battle/throw_landing.h"
#include "game/rt560e/screens/battle/throw_base_rules.h"
#include "game/rt560e/screens/battle/unit_merge.h"

// Rewritten on every judgement. The path check and the knock-on rule read its point and cell while
// the judgement is still running, so those fields are filled first.
stcThrowJudgement g_ThrowJudgement = {};

namespace {

constexpr int32_t kThrowMapCells = 80;
constexpr int32_t kThrowConfirm = 8, kThrowCancel = 7;
constexpr uint32_t kThrowLeftButton = 1, kThrowRightButton = 0x400;
constexpr int32_t kThrowSeDecide = 1, kThrowSeCancel = 3, kThrowSeRefused = 4;
constexpr int32_t kThrowInfoRow = 27;

stcBattleWork& TW() { return g_BattleWork; }
bool ThrowNewPress(int32_t b) { return gIsButtonPressed(b, 0) == 2; }
bool ThrowMouse(uint32_t mask) { return gCursorServices().mMouseButtons(mask); }
float ThrowCellCentre(int32_t c) { return static_cast<float>(c * 12 + 6); }

// The cast truncates toward zero, which alone would put -5 in cell 0; the extra step makes it cell
// -1. A position of 30 gives cell 2.
int32_t ThrowCellOfPos(float v) {
    int32_t c = static_cast<int32_t>(v) / 12;
    if (v < 0.0f) --c;
    return c;
}

// A unit without a record has no life state to ask for and counts as alive.
bool ThrowAlive(const clsCharacter& u) { return u.mRecord == nullptr || gGetCharacterLifeState(u.mRecord) != 2; }

// Goes by the origin in the record, not by mSide as gIsOnPlayerSide does, so the two can differ
// for the same unit.
bool ThrowCharaOnPlayerSide(const clsCharacter& u) {
    return u.mRecord != nullptr && u.mRecord->origin == gGetBattleKindCode();
}

int32_t NormaliseAngle360(int32_t a) {
    // The remainder keeps the sign of a negative angle: -90 stays -90 and becomes 270 on the next
    // line.
    a %= 360;
    return a < 0 ? a + 360 : a;
}

// The facing the thrower aims along: where a turn in progress ends.
int32_t AimFacing(const clsCharacter& t) { return t.mTurnLeft > 0 ? t.mTurnTarget : t.mFacing; }

// The landing point of the thrower's aim: its facing and throw distance.
void AimPoint(const clsCharacter& t, int32_t distance, float* x, float* z) {
    // Facing 0 points along +z and 90 along +x. A thrower at (30, 30) facing 90 with distance 2
    // aims at x = 30 + 24 = 54, z = 30, which is cell (4, 2).
    const double a = NormaliseAngle360(AimFacing(t)) * 3.14159265358979323846 / 180.0;
    const double n = distance * 12.0;
    int32_t lx = static_cast<int32_t>(t.mPos[0] + std::sin(a) * n);
    int32_t lz = static_cast<int32_t>(t.mPos[2] + std::cos(a) * n);
    // An aim past the low edge is pulled to 6, the centre of cell 0. Nothing here limits the high
    // edge; gSelectThrowTarget turns such an aim back.
    if (lx < 0) lx = 6;
    if (lz < 0) lz = 6;
    *x = static_cast<float>(lx);
    *z = static_cast<float>(lz);
}

// The first unit other than the held one whose footprint covers the cell
// and that could take a landing.
int32_t ReceivingUnitAt(const clsCharacter* held, int32_t cx, int32_t cz) {
    for (const clsCharacter& u : g_BattleUnits) {
        // Units that are carried are skipped, so a tower is found by its bottom unit; the
        // judgement climbs to the top from there.
        if (&u == held || !u.mIsActive() || !ThrowAlive(u) || u.mCarriedBy >= 0) continue;
        // Object units are left out as well; they come into play through the top-object lookups
        // instead.
        if ((u.mRecord != nullptr && u.mRecord->mIsClassFamily370or523()) || gIsThrowObjectUnit(u)) continue;
        if (u.mFootprintCovers(u.mCellX, u.mCellZ, cx, cz)) return u.mUnitIndex;
    }
    return -1;
}

bool OnStartMarker(const clsCharacter& u) { return g_MapGimmicks.mIsStartMarkerOnCell(u.mCellX, u.mCellZ); }

void SetMergeRequest(int32_t a, int32_t b) {
    stcBattleWork& w = TW();
    w.mMergeRequest = 1;
    w.mMergeUnits[0] = a;
    w.mMergeUnits[1] = b;
    w.mMergeStepCount = 0;
}

// The knock-on rule of a landing on a foe (the thrower holds passive 719).
bool KnockOnAllows(clsCharacter& thrower, clsCharacter& held, clsCharacter& receiver) {
    // Static, so the one copy is shared by all calls and overwritten on the next line; the
    // function must not be entered again while it runs.
    static clsCharacter copy;
    copy = held;
    // The preview has to start from where the held unit would land, so the copy is moved to that
    // cell and turned along the throw while the real unit stays in the thrower's hands.
    copy.mSetPosition(ThrowCellCentre(g_ThrowJudgement.mCellX), held.mPos[1], ThrowCellCentre(g_ThrowJudgement.mCellZ));
    copy.mCellX = static_cast<int16_t>(g_ThrowJudgement.mCellX);
    copy.mCellZ = static_cast<int16_t>(g_ThrowJudgement.mCellZ);
    copy.mSetFacing(AimFacing(thrower));
    copy.mTurnLeft = 0;
    // The preview writes to the throw chain and to the receiver's landing lock. Both are put back
    // afterwards, since this runs every frame while aiming and must leave no trace.
    const stcThrowChain saved = g_ThrowChain;
    g_ThrowChain.mSetUnit(held.mUnitIndex);
    float x = 0.0f, z = 0.0f;
    int32_t ox = 0, oz = 0;
    const int16_t lock = receiver.mLandingLock;
    const bool found = gPreviewKnockOn(&copy, &receiver, &x, &z, &ox, &oz);
    receiver.mLandingLock = lock;
    g_ThrowChain = saved;
    copy.mReleaseMarkers();
    if (found) return true;
    // Even with no place to be knocked to, the landing passes when the held unit carries nobody
    // and the receiver is no special unit.
    if (held.mCarrying < 0 && !gIsSpecialThrowUnit(receiver)) return true;
    // One slot more than there are units, because the held unit itself goes in front of the tower
    // it carries.
    int32_t list[kBattleUnitCount + 1];
    list[0] = held.mUnitIndex;
    const int32_t n = gListTowerFromBottom(&held, list + 1) + 1;
    int32_t firstOther = -1;
    for (int32_t i = 0; i < n; ++i) {
        const clsCharacter* u = gGetBattleUnit(list[i]);
        if (u != nullptr && u->mSide != thrower.mSide) {
            firstOther = list[i];
            break;
        }
    }
    const clsCharacter* top = gGetBattleUnit(list[n - 1]);
    // A tower wholly of the thrower's side passes unless its top is an object unit.
    if (firstOther < 0 && top != nullptr && !gIsThrowObjectUnit(*top)) return true;
    clsCharacter* other = gGetBattleUnit(firstOther);
    // The last way in: the lowest tower member of another side merges with the receiver. If that
    // is impossible too, the landing is refused.
    if (other != nullptr && !gCannotMerge(other, &receiver) && !gIsSpecialThrowUnit(*other)) {
        SetMergeRequest(firstOther, receiver.mUnitIndex);
        return true;
    }
    return false;
}

// The relay window's unit for a preview unit p.
int32_t RelayUnitOf(const clsCharacter& p, bool flag) {
    if (gIsReadyToRelay(p)) return p.mUnitIndex;
    const clsCharacter* thrower = gGetThrower();
    const clsCharacter* held = thrower != nullptr ? gGetBattleUnit(thrower->mCarrying) : nullptr;
    // This mirrors the knock-on case of the judgement: a liftable foe hit by a unit of the
    // player's side is knocked away, so no relay range applies.
    if (flag && !gIsOnPlayerSide(p) && held != nullptr && gIsOnPlayerSide(*held) && p.mCanBeLifted()) return -1;
    const clsCharacter* top = gGetBattleUnit(gGetTowerTop(&p));
    if (top != nullptr && top != &p && gIsReadyToRelay(*top) && gIsTowerThrowEnabled(*top)) return top->mUnitIndex;
    return -1;
}

// ---------------------------------------------------------------- aiming

void TurnBack(clsCharacter& t, const int16_t* facings, const int32_t* units, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        clsCharacter* u = gGetBattleUnit(units[i]);
        if (u == nullptr) continue;
        // The facing is set outright and the turn ended; with mTurnLeft still running, AimFacing
        // would go on returning the rejected target.
        u->mSetFacing(facings[i]);
        u->mTurnLeft = 0;
    }
    (void)t;
}

// The cell under the pointer nearest the eye within reach of the cursor
// cell; false when there is none.
bool PickPointerCell(int32_t* outX, int32_t* outZ) {
    return gPointerCellNear(ThrowCellOfPos(g_Cursor.mPos[0]), ThrowCellOfPos(g_Cursor.mPos[2]), kThrowMapCells,
                            kThrowMapCells, outX, outZ);
}

void AimByInput(clsCharacter& t) {
    stcBattleWork& w = TW();
    int16_t& distance = t.mThreeWords[1];
    // A distance of 0 would aim at the thrower's own cell, so aiming starts from at least 1.
    if (distance < 1) distance = 1;
    const int32_t d = gCameraReadDirection(false);
    if (d >= 0) {
        // A held direction acts only on its repeat frames; on the frames between, the pointer is
        // not looked at either.
        if (!gStepDirectionRepeat(w.mThrowAimRepeat, true)) return;
        // Both tables are indexed by the direction read. For a thrower facing 0, direction 2
        // matches the forward table and lengthens the throw, direction 0 matches the backward
        // table and shortens it, and 1 or 3 turn it.
        static const int32_t kForward[4] = {180, -90, 0, 90};
        static const int32_t kBackward[4] = {0, 90, 180, -90};
        const int32_t facing = gNormaliseAngle180(AimFacing(t));
        if (facing == gNormaliseAngle180(kForward[d])) {
            if (distance < t.mGetThrowRange()) ++distance;
        } else if (facing == gNormaliseAngle180(kBackward[d])) {
            // Pulling back from distance 3 gives 2, then 1; the next step turns the thrower round
            // and leaves the distance at 1.
            if (distance - 1 <= 0) {
                distance = 1;
                gSetUnitFacing(&t, d);
            } else {
                --distance;
            }
        } else {
            gSetUnitFacing(&t, d);
        }
        return;
    }
    gStepDirectionRepeat(w.mThrowAimRepeat, false);
    // A pointer at rest is ignored, so it cannot overwrite an aim made with the buttons.
    if (!gCursorServices().mMouseMoved()) return;
    g_Cursor.mMouseDriven = 1;
    int32_t px = 0, pz = 0;
    if (!PickPointerCell(&px, &pz)) return;
    // Pointing at the cell the cursor already marks changes nothing, which keeps small pointer
    // movements from aiming anew.
    if (px == ThrowCellOfPos(g_Cursor.mPos[0]) && pz == ThrowCellOfPos(g_Cursor.mPos[2])) return;
    const int32_t angle = gGetFacingAngle(static_cast<int32_t>(ThrowCellCentre(px)),
                                          static_cast<int32_t>(ThrowCellCentre(pz)), static_cast<int32_t>(t.mPos[0]),
                                          static_cast<int32_t>(t.mPos[2]));
    const int32_t a = gNormaliseAngle180(angle);
    // The reverse of the forward table: 0 gives direction 2, 90 gives 3, 180 of either sign gives
    // 0, and what remains gives 1.
    gSetUnitFacing(&t, a == 0 ? 2 : (a == 90 ? 3 : (a == 180 || a == -180 ? 0 : 1)));
    // A throw runs along one axis, so the longer offset counts: a pointer 4 columns and 1 row away
    // asks for 4 cells. The result is held to the throw range, and pointing at the thrower's own
    // cell gives 1.
    int32_t n = std::max(std::abs(px - t.mCellX), std::abs(pz - t.mCellZ));
    if (n > t.mGetThrowRange()) n = t.mGetThrowRange();
    distance = static_cast<int16_t>(n < 1 ? 1 : n);
}

// ---------------------------------------------------------------- starting the throw

void StartThrow(clsCharacter& t, clsCharacter& held) {
    stcBattleWork& w = TW();
    const stcThrowJudgement& j = g_ThrowJudgement;
    const int32_t distance = t.mThreeWords[1];
    // 1. The chain: the thrower's place, then the landing point.
    g_ThrowChain.mReset();
    // Two entries without a unit are committed, the thrower's place before the landing point. The
    // order matters, because a later relay that finds no place falls back to the previous point.
    g_ThrowChain.mSetUnit(-1);
    g_ThrowChain.mSetDistance(distance);
    g_ThrowChain.mSetPoint(t.mPos[0], t.mPos[2]);
    g_ThrowChain.mCommit();
    g_ThrowChain.mSetUnit(-1);
    g_ThrowChain.mSetDistance(distance);
    g_ThrowChain.mSetPoint(j.mX, j.mZ);
    g_ThrowChain.mCommit();
    // 2.
    gPlaySe(kThrowSeDecide);
    g_Cursor.mSetPosition(ThrowCellCentre(j.mCellX), g_Cursor.mPos[1], ThrowCellCentre(j.mCellZ));
    // A queued action of the thrower is dropped, as the throw now takes its place.
    if (gIsUnitKeyQueued(t.mUnitIndex)) gRemoveActionByKey(t.mUnitIndex);
    // 3.
    if (t.mMotionCode != 110) t.mRequestMotion(110);
    // 4. The flight's end height and arc.
    const int32_t r = t.mGetThrowRange();
    // The arc grows with the thrower's range, not with the distance chosen: a range of 4 gives 3 x
    // 4 + 6 = 18.
    const float arcBase = static_cast<float>(3 * r + 6);
    const clsCharacter* receiver = gGetBattleUnit(j.mTarget);
    float h = 0.0f, k = arcBase;
    int32_t object = -1;
    if (receiver == nullptr) {
        h = gGetStandHeight(j.mX, j.mZ);
        object = gGetTopObjectUnitAt(j.mCellX, j.mCellZ);
    } else {
        // The flight ends on the receiver's head. With y growing downward the head is the position
        // minus the height: -24 and a height of 10 give -34. The arc is raised by the same height.
        h = std::trunc(receiver->mPos[1] - receiver->mClassHeight);
        k = arcBase + receiver->mClassHeight;
        object = gGetTopObjectUnit(receiver);
        if (object < 0 && gIsThrowObjectUnit(*receiver)) object = receiver->mUnitIndex;
    }
    if (const clsCharacter* o = gGetBattleUnit(object)) {
        // An object unit on the cell overrides the end height found so far, as the held unit comes
        // down on top of it.
        h = std::trunc(o->mPos[1] - o->mClassHeight);
        // A top higher than the normal arc needs a taller one. With the thrower at 0, an arc of 18
        // and a top at -40, -18 is greater than -40, so the arc becomes 40.
        k = t.mPos[1] - arcBase > h ? std::trunc(std::fabs(h - t.mPos[1])) : arcBase;
    }
    // 5. The jump.
    held.mJumpTo(j.mX, h, j.mZ, k, static_cast<float>(5 * distance + 15));
    // The lock is 15 more than the duration value given to the jump: for distance 3, 45 against
    // 30.
    t.mLandingLock = static_cast<int16_t>(5 * distance + 30);
    // The held unit is left out of the count, so the number is that of the units it will join in
    // the cell.
    held.mStackCount = static_cast<int16_t>(gCountUnitsInCellAll(j.mCellX, j.mCellZ, held.mUnitIndex));
    gCountStackedUnits(&held);
    held.mShadowMode = 1;
    held.mLanding = 0;
    held.mSavedFacing = held.mFacing;
    // The home position takes the cell's standing height, not the end height of the jump, which
    // may be the head of a receiver.
    held.mSetHomePosition(j.mX, gGetStandHeight(j.mX, j.mZ), j.mZ, held.mFacing);
    // 6. Voice and sound.
    if (t.mRecord != nullptr) gPlayVoiceKind6(t.mGetModelNumber(), t.mRecord->variant, 128, -1);
    gPlaySeRate(32, 22050);
    // 7. The flight's links.
    w.mThrownUnit = held.mUnitIndex;
    w.mThrowingActor = w.activeUnit;
    // Stored as index + 1, so unit 0 is kept as 1 and differs from a cleared field.
    w.mStackMarker = held.mUnitIndex + 1;
    // The value -2 marks a link in flight. Tests for a carried or carrying unit look for 0 or
    // more, so both units count as free until the landing settles the link.
    t.mCarrying = -2;
    held.mCarriedBy = -2;
    held.mGroundY = 0.0f;
    if (held.mMoveState == 1) held.mMoveState = 2;
    gUnitTurnMarks(held.mUnitIndex).mThrown = 1;  // what the undo of the field takes back
    // 8. The thrower has acted.
    t.mTurnState = 2;
    t.mAddActionCount(1);
    // When the throw is made from within a tower, the whole tower spends its turn, not just the
    // thrower.
    if (w.mTowerFlag != 0) {
        clsCharacter* base = gGetBattleUnit(w.mTowerBase);
        if (base != nullptr) {
            base->mTurnState = 2;
            int32_t list[kBattleUnitCount];
            const int32_t n = gListTowerFromBottom(base, list);
            for (int32_t i = 0; i < n; ++i)
                if (clsCharacter* u = gGetBattleUnit(list[i])) u->mTurnState = 2;
            if (base->mCarrying >= 0) base->mMoveState = 2;
        }
    }
    // 9.
    w.mThrowFacing = AimFacing(t);
    // 10.
    gSetDirectionInputMode(1);
    // The phase changes last, once all fields the throw phase needs are set; the caller has to
    // return without drawing the aiming screen again.
    gSetBattlePhaseClear(BATTLE_PHASE_THROW);
}

}  // namespace

// ---------------------------------------------------------------- small rules

bool gIsOnPlayerSide(const clsCharacter& unit) { return unit.mSide == gGetBattleKindCode(); }

// A unit without a record is never ready, because the side test needs the record's origin.
bool gIsReadyToRelay(const clsCharacter& unit) { return unit.mRelayStance == 1 && ThrowCharaOnPlayerSide(unit); }

int32_t gGetThrowHeight(const clsCharacter& unit) {
    // A range of 4 gives 16 + 12 = 28, or 16 + 24 = 40 with the tower throw. gCheckThrowPath uses
    // this as the highest rise allowed.
    return 4 * unit.mGetThrowRange() + (gIsTowerThrowEnabled(unit) ? 24 : 12);
}

clsCharacter* gGetThrower() { return gGetBattleUnit(TW().mThrower); }

int32_t gFindThrowRelayUnit(bool flag) {
    const clsCharacter* p = gGetBattleUnit(TW().mPreviewUnit);
    return p != nullptr ? RelayUnitOf(*p, flag) : -1;
}

uint32_t gThrowHelpText(int32_t code) {
    // Indexed by the judgement code, so the order has to follow the code values; a new code needs
    // its text at the same place.
    static const uint32_t kTexts[15] = {50054, 50114, 50111, 50109, 50113, 50282, 50202, 50110,
                                        50043, 50283, 50144, 50300, 50248, 50179, 50247};
    return code >= 0 && code < 15 ? kTexts[code] : 0;
}

void gDrawThrowHelp(int32_t code) {
    const uint32_t id = gThrowHelpText(code);
    // The line starts empty, so a code without a text still draws the bar, with nothing in it.
    char line[128] = {};
    if (id != 0) gFormatMessageV(line, sizeof line, gGetText(id));
    gDrawHelpBar(line, g_UiColorBase, 508, 40, 480);
}

void gDrawThrowerInfo(const clsCharacter& thrower) {
    const int32_t lang = gGetOption(0);
    // The width depends on the language, while the right edge stays at 912: a width of 356 starts
    // at 556.
    const int32_t w = lang == 0 ? 356 : (lang == 3 ? 260 : 236);
    gDrawWindowFrame(912 - w, 115, 10, w, 96, 7);
    const int32_t x = 922 - w;
    char text[128];
    // The sign is turned because y grows downward: a standing height of -24 is shown as 24.
    const int32_t height = -static_cast<int32_t>(gGetStandHeight(thrower.mPos[0], thrower.mPos[2]));
    gFormatMessageV(text, sizeof text, "%3d%s", height, gGetText(600006));
    gDrawText(x + 28, 121, 9, g_UiColorBase, text, 7, 0);
    gFormatMessageV(text, sizeof text, gGetText(80895), static_cast<int32_t>(thrower.mGetThrowRange()));
    gDrawText(x + 28, 149, 9, g_UiColorBase, text, 7, 0);
    gFormatMessageV(text, sizeof text, "%3d%s", gGetThrowHeight(thrower), gGetText(600006));
    gDrawText(x + 28, 177, 9, g_UiColorBase, text, 7, 0);
}

void gDrawThrowRangeWindow(const clsCharacter& unit) {
    gDrawWindowFrame(676, 211, 10, 236, 40, 7);
    char text[128];
    gFormatMessageV(text, sizeof text, gGetText(80566), static_cast<int32_t>(unit.mGetThrowRange()));
    gDrawText(686, 217, 9, g_UiColorBase, text, 7, 0);
}

// ---------------------------------------------------------------- judging

bool gCheckThrowPath(int32_t receiver, int32_t* code) {
    // Samples the straight line from thrower to landing point one cell at a time. The judgement's
    // point and cell must already be filled in; the code is written only on a refusal, so the
    // caller presets it.
    clsCharacter* t = gGetThrower();
    clsCharacter* held = t != nullptr ? gGetBattleUnit(t->mCarrying) : nullptr;
    // With no thrower or nothing held there is no flight to refuse.
    if (t == nullptr || held == nullptr) return true;
    const stcThrowJudgement& j = g_ThrowJudgement;
    // The aim follows one axis, so this sum is the number of cells crossed. From x = 30 to 66 it
    // is 3, and the samples 42, 54 and 66 fall in cells 3, 4 and 5. If it is 0, the loop does not
    // run and nothing is divided by it.
    const int32_t n = std::abs(j.mCellX - t->mCellX) + std::abs(j.mCellZ - t->mCellZ);
    const int32_t distance = t->mThreeWords[1];
    // Areas 0 to 8 with four sides each, as gThrowPanelRefuses indexes them.
    int32_t table[36];
    gMarkSidesOnColourAreas(held->mUnitIndex, table);
    const clsCharacter* rec = gGetBattleUnit(receiver);
    const int32_t limit = gGetThrowHeight(*t);
    for (int32_t i = 1; i <= n; ++i) {
        const float px = t->mPos[0] + (j.mX - t->mPos[0]) * static_cast<float>(i) / static_cast<float>(n);
        const float pz = t->mPos[2] + (j.mZ - t->mPos[2]) * static_cast<float>(i) / static_cast<float>(n);
        const int32_t cx = ThrowCellOfPos(std::trunc(px)), cz = ThrowCellOfPos(std::trunc(pz));
        // A standing height of exactly 0 means no ground. The flight may cross such a cell;
        // landing on one is refused by the judgement itself.
        if (gGetCellStandHeight(cx, cz) == 0.0f) continue;
        // 1.
        if (gCanStandOnCell(held, cx, cz) == 0) {
            *code = THROW_PATH_BLOCKED;
            return false;
        }
        // 2. A panel whose colour carries a geo symbol of variant 58 (or 59
        // for a unit of the player's side).
        if (gThrowPanelRefuses(*held, cx, cz, table)) {
            *code = THROW_PATH_BLOCKED;
            return false;
        }
        // 3.
        float height = gGetStandHeightOnUnits(std::trunc(px), std::trunc(pz));
        // Over the receiver its own foot height counts instead of the top of the units there, so
        // its body does not add to the rise.
        if (rec != nullptr && rec->mFootprintCovers(rec->mCellX, rec->mCellZ, cx, cz)) height = rec->mPos[1];
        // Only a rise is limited. From 0 to -30 the difference is 30, which a limit of 28 refuses;
        // a drop gives a negative difference and passes.
        if (t->mPos[1] - height > static_cast<float>(limit)) {
            *code = THROW_TOO_HIGH;
            return false;
        }
        // 4.
        if (i == distance && g_HexMap.mGetCellAttr(cx, cz) != 0) {
            *code = THROW_END_BLOCKED;
            return false;
        }
    }
    return true;
}

bool gThrowPanelRefuses(const clsCharacter& lander, int32_t cx, int32_t cz, const int32_t table[36]) {
    const int32_t area = gGetCellIndex(cx, cz);
    // Only areas 1 to 8 can refuse; this also keeps the table index below within its 36 entries.
    if (area <= 0 || area > 8) return false;
    bool symbol = false;
    for (const clsCharacter& g : g_BattleUnits) {
        if (!g.mIsActive() || !gIsGeoSymbolUnit(g) || gGetCellIndex(g.mCellX, g.mCellZ) != area) continue;
        if (g.mObjectVariant == 58 || (g.mObjectVariant == 59 && gIsOnPlayerSide(lander))) symbol = true;
    }
    if (!symbol) return false;
    // The row is the area and the column the side: area 2 and side 1 read entry 9, area 8 and side
    // 3 the last one, 35. A side above 3 has no column and is not looked up.
    const bool teamThere = lander.mSide <= 3 && table[area * 4 + lander.mSide] != 0;
    // With a symbol in force, the panel refuses a lander whose side is marked there, and also one
    // that carries somebody.
    return teamThere || lander.mCarrying >= 0;
}

int32_t gJudgeThrowLanding(clsCharacter& t) {
    stcBattleWork& w = TW();
    stcThrowJudgement& j = g_ThrowJudgement;
    AimPoint(t, t.mThreeWords[1] < 1 ? 1 : t.mThreeWords[1], &j.mX, &j.mZ);
    j.mCellX = ThrowCellOfPos(j.mX);
    j.mCellZ = ThrowCellOfPos(j.mZ);
    j.mCode = THROW_OK;
    j.mAllowed = true;
    j.mTarget = -1;
    j.mReceiver = -1;
    // A request left from the last frame's aim must not survive, as the steps below set it only
    // for the present landing.
    w.mMergeRequest = 0;
    clsCharacter* held = gGetBattleUnit(t.mCarrying);
    if (held == nullptr) {
        j.mCode = THROW_BLOCKED;
        j.mAllowed = false;
        return j.mCode;
    }
    const int32_t lcx = j.mCellX, lcz = j.mCellZ;
    // Steps run on after a refusal, so a later one replaces the code shown. Nothing sets mAllowed
    // back to true, so a single refusal settles the result.
    auto block = [&](int32_t code) {
        j.mCode = code;
        j.mAllowed = false;
    };
    // 1. The receiving unit.
    int32_t receiver = -1;
    const int32_t found = ReceivingUnitAt(held, lcx, lcz);
    w.mPreviewUnit = found;
    if (clsCharacter* u = gGetBattleUnit(found)) {
        int32_t list[kBattleUnitCount];
        if (gListTowerTeam(u, list) < 0) {
            block(THROW_BLOCKED);
        } else if (gIsTowerQueued(u->mUnitIndex)) {
            block(THROW_RECEIVER_QUEUED);
        } else {
            // The landing is on the top of the tower, so the top unit is tested and becomes the
            // receiver, while the preview unit stays the one found on the cell.
            clsCharacter& r = *gGetBattleUnit(gGetTowerTop(u));
            receiver = r.mUnitIndex;
            bool allowed = false;
            // The order of cases matters: a lone held unit of another side that can merge is taken
            // first, then the knock-on of a foe, then an own unit that can catch or relay.
            if (!gIsOnPlayerSide(*held) && held->mCarrying < 0 && !gCannotMerge(held, &r)) {
                SetMergeRequest(held->mUnitIndex, r.mUnitIndex);
                allowed = true;
            } else if (passive::Has(t.mRecord, 719) && !gIsOnPlayerSide(r) && gIsOnPlayerSide(*held) &&
                       r.mCanBeLifted()) {
                allowed = KnockOnAllows(t, *held, r);
            } else if (gIsOnPlayerSide(r) &&
                       (r.mRelayStance == 0 || (gIsReadyToRelay(r) && (r.mCarriedBy < 0 || gIsTowerThrowEnabled(r))))) {
                allowed = true;
            }
            if (!allowed) block(THROW_BLOCKED);
            // Passing the present code refuses the landing without changing the message.
            if (OnStartMarker(r)) block(j.mCode);
            if (gIsUnitKeyQueued(r.mUnitIndex)) block(THROW_RECEIVER_QUEUED);
        }
    }
    j.mReceiver = receiver;
    j.mTarget = receiver;
    // 2. Object towers and special units.
    const bool special = gIsSpecialThrowUnit(*held) || gIsClass5290Group(*held);
    if (receiver >= 0) {
        if (!special) {
            const int32_t top = gGetTopObjectUnit(gGetBattleUnit(receiver));
            if (top >= 0) {
                // The target moves to the top object, while mReceiver keeps the unit itself. Only
                // another object unit may be put on such a stack.
                j.mTarget = top;
                if (gIsThrowObjectUnit(*held)) {
                    j.mCode = THROW_OK;
                } else {
                    block(THROW_BLOCKED);
                }
            }
        } else {
            block(THROW_BLOCKED);
        }
    }
    // 3. Ground and attribute.
    if (gGetCellStandHeight(lcx, lcz) == 0.0f || g_HexMap.mGetCellAttr(lcx, lcz) != 0) block(THROW_BLOCKED);
    // 4. The base panel.
    if (g_MapGimmicks.mIsStartMarkerOnCell(lcx, lcz)) {
        // On map type 4 the panel only asks whether the unit is of side 0. Elsewhere a unit of
        // another side also needs flag 4156 and room in the roster.
        if (g_GameWork.g_MapType == 4) {
            if (held->mSide != 0) block(THROW_MAP4_NOT_PARTY);
        } else {
            if (held->mSide != 0) {
                if (gCheckGameFlag(4156) == 0) {
                    block(THROW_NO_CAPTURE);
                } else if (!gThrowRosterTestPasses()) {
                    block(THROW_ROSTER_TEST);
                } else if (!g_GameWork.mHasRosterRoom(false)) {
                    block(THROW_ROSTER_FULL);
                }
            }
            if (!gThrowCanEnterBase(*held)) block(THROW_BASE_REFUSED);
        }
        // Whatever the panel allows, a unit already on its cell refuses the landing.
        if (found >= 0) block(THROW_BLOCKED);
    }
    // 5. The reinforcement points.
    if (g_MapGimmicks.mIsSubOnCell(lcx, lcz)) {
        if (gThrowCanEnterBase(*held)) block(THROW_BASE_REFUSED);
        else if (held->mSide != 0) block(j.mCode);
    }
    // 6. Gimmicks.
    if ((g_MapGimmicks.mIsKind11OnCell(lcx, lcz) || g_MapGimmicks.mIsKind12OnCell(lcx, lcz) ||
         g_MapGimmicks.mIsOtherOnCell(lcx, lcz)) &&
        !held->mCanLandOnGimmick())
        block(THROW_GIMMICK_REFUSED);
    // 7. The flight, then the object stack.
    int32_t pathCode = THROW_OK;
    if (!gCheckThrowPath(receiver, &pathCode)) {
        block(pathCode);
    } else if (j.mAllowed) {
        int32_t n = 0;
        const clsCharacter* r = gGetBattleUnit(receiver);
        if (r != nullptr && gIsThrowObjectUnit(*r)) n += gCountObjectStack(r, false);
        if (gIsThrowObjectUnit(*held)) n += gCountObjectStack(held, true) + 1;
        // At most 9 objects may end up stacked. A receiving count of 6 and a held count of 3, plus
        // 1 for the held unit, make 10 and are refused.
        if (n > 9) block(THROW_STACK_FULL);
    }
    return j.mCode;
}

// ---------------------------------------------------------------- the phase

namespace {

// The higher (smaller) of the cursor cell's standing height and the tops of
// the units standing there: the standing height counts object units only.
float CursorCellTop() {
    const int32_t cx = ThrowCellOfPos(g_Cursor.mPos[0]), cz = ThrowCellOfPos(g_Cursor.mPos[2]);
    float top = gGetStandHeight(g_Cursor.mPos[0], g_Cursor.mPos[2]);
    for (const clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || u.mPresent == 0 || !u.mFootprintCovers(u.mCellX, u.mCellZ, cx, cz)) continue;
        // The smaller y is the higher one: ground at -12 and a unit standing on it with height 20
        // give -32.
        top = std::min(top, u.mPos[1] - u.mClassHeight);
    }
    return top;
}

}  // namespace

void gSelectThrowTarget() {
    stcBattleWork& w = TW();
    clsCharacter* tp = gGetThrower();
    clsCharacter* held = tp != nullptr ? gGetBattleUnit(tp->mCarrying) : nullptr;
    // If the thrower or its load is gone, the phase gives way to the field instead of aiming with
    // nothing.
    if (tp == nullptr || held == nullptr) {
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        return;
    }
    clsCharacter& t = *tp;
    // 1. HUD: the cursor cell's information bar and reserved-area notice;
    // the queue panel moves aside when either was drawn.
    const int32_t infoHeight = gDrawCellEffectInfo(kThrowInfoRow);
    // The notice starts where the information bar ends, so the bar has to be drawn first to know
    // its height.
    const int32_t noticeBelow = gDrawReservedAreaNotice(ThrowCellOfPos(g_Cursor.mPos[0]),
                                                        ThrowCellOfPos(g_Cursor.mPos[2]), kThrowInfoRow + infoHeight);
    const bool panelShifted = infoHeight > 0 || noticeBelow > 0;
    gDrawActionQueueStrip(panelShifted ? -50 : 0, panelShifted ? 10 : 0, 0);
    gDrawThrowerInfo(t);
    gReadCameraRotateInput();
    if (const clsCharacter* relay = gGetBattleUnit(gFindThrowRelayUnit(passive::Has(t.mRecord, 719))))
        gDrawThrowRangeWindow(*relay);
    // 2-3. Aiming; the facings of the start of the frame kept for a turn
    // that would aim off the map.
    int32_t units[kBattleUnitCount + 1];
    // One facing for each tower member, because all of them are put back when an aim is rejected.
    int16_t facings[kBattleUnitCount + 1];
    units[0] = t.mUnitIndex;
    const int32_t carried = gListTowerFromBottom(&t, units + 1) + 1;
    for (int32_t i = 0; i < carried; ++i) facings[i] = static_cast<int16_t>(AimFacing(*gGetBattleUnit(units[i])));
    const int16_t distanceBefore = t.mThreeWords[1];
    AimByInput(t);
    // 4. The landing point.
    float lx = 0.0f, lz = 0.0f;
    AimPoint(t, t.mThreeWords[1] < 1 ? 1 : t.mThreeWords[1], &lx, &lz);
    const int32_t lcx = ThrowCellOfPos(lx), lcz = ThrowCellOfPos(lz);
    // The aim is checked before the cursor moves and before the judgement, so neither sees a cell
    // outside the map.
    if (lcx >= 0 && lcz >= 0 && lcx < kThrowMapCells && lcz < kThrowMapCells) {
        const int32_t cells = std::abs(lcx - t.mCellX) + std::abs(lcz - t.mCellZ);
        // The distance is measured again from the cell reached. A thrower in column 2 aiming 5
        // cells toward the low edge is held at column 0, so 5 becomes 2; otherwise the next steps
        // back would seem to do nothing.
        t.mThreeWords[1] = static_cast<int16_t>(cells < 1 ? 1 : cells);
        g_Cursor.mMoveTo(lx, gGetStandHeight(lx, lz), lz, 5.0f);
    } else {
        TurnBack(t, facings, units, carried);
        // Facing and distance go back together; restoring one alone could still aim off the map.
        t.mThreeWords[1] = distanceBefore;
    }
    // 5.
    gMarkUnitFrontCells(&t);
    // Judged after any correction, so confirm and the help text below go by the aim that is kept.
    gJudgeThrowLanding(t);
    const stcThrowJudgement& j = g_ThrowJudgement;
    // 6. Confirm.
    if (ThrowNewPress(kThrowConfirm) || ThrowMouse(kThrowLeftButton)) {
        gDisableInputThisFrame();
        // The thrower's own footprint is tested apart from the judgement: at the low edge the aim
        // can be pulled back onto the cell it stands on.
        if (t.mFootprintCovers(t.mCellX, t.mCellZ, j.mCellX, j.mCellZ) || !j.mAllowed) {
            gPlaySe(kThrowSeRefused);
        } else {
            gClearFrontCellMarks();
            StartThrow(t, *held);
            return;
        }
    }
    // 7. Cancel.
    if (ThrowNewPress(kThrowCancel) || ThrowMouse(kThrowRightButton)) {
        gDisableInputThisFrame();
        gPlaySe(kThrowSeCancel);
        gClearFrontCellMarks();
        g_Cursor.mMoveTo(t.mPos[0], t.mPos[1], t.mPos[2], 5.0f);
        // With -1 the phase that opened the aiming is still below on the stack and is returned to;
        // any other value clears the stack to the field.
        if (w.mThrowReturnFlag == -1) {
            gPopBattlePhase();
        } else {
            gSetDirectionInputMode(1);
            gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        }
        return;
    }
    // 8.
    gFieldHudHooks().mDrawCornerCounter(kThrowInfoRow, static_cast<int32_t>(CursorCellTop()));
    // Drawn last and only while aiming goes on; a refused confirm also gets here, so its reason
    // stays on screen.
    gDrawThrowHelp(j.mCode);
}

void gBattlePhaseThrowTarget() { gSelectThrowTarget(); }
