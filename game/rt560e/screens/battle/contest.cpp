/*
 * Runs the fight over a captured character, one step per call, switching between two states.
 * gContestChoose gathers each side's fighters from the roster and picks a pair; gContestFight
 * waits out a timer and has the two strike each other through gContestBout. g_Contest carries the
 * pass count, bout count and sides already drawn between steps, so gResetContestRecord must run
 * before a new contest. Once fewer than two sides have fighters, the captive goes to the guests
 * through gConvertCapturedCharacter or back to the field through CaptureFails, except that game
 * flag 3434 skips the conversion.
 */
#include "game/rt560e/screens/battle/contest.h"

#include <algorithm>

#include "game/rt560e/rules/battle/battle_mode_checks.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/base_list.h"
#include "game/rt560e/rules/character/chara_exp.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/action_apply.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/field/cursor/camera_control.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/play_record_levels.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/rules/gamefuncs/skill_lists.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/rules/randommap/pirate_crews.h"
#include "game/rt560e/kit/system/effect_tasks.h"
#include "game/rt560e/flows/script/script_overlay.h"
#include "game/rt560e/rules/script/script_roster.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/window_kit.h"
#include "game/rt560e/screens/battle/choice_windows.h"
#include "game/rt560e/screens/battle/enemy_planning.h"
#include "game/rt560e/screens/battle/capture_rule.h"

stcContest g_Contest;

namespace {

constexpr int32_t kContestHelp = 40122;
constexpr int32_t kContestDust = 186;
// Indices into a record's stat array, used in pairs: offence 2 is set against defence 3, and
// offence 4 against defence 7. gContestBout picks the pair by the attacker's higher offence.
constexpr int32_t kStatOffence1 = 2, kStatDefence1 = 3, kStatOffence2 = 4, kStatDefence2 = 7;
constexpr int32_t kNoKnockOutPassive = 679;
constexpr uint16_t kCapturedName = 50299;
constexpr uint16_t kLinkMagic = 911, kJointMagic = 915;

constexpr int32_t kWandererPassive = 811;

// Every learned-skill slot counts as learned, its use experience the cost of
// its level.
void MarkMagicLearned(stcCharaRecord& c) {
    // The stored count is clamped to the array size, so a bad record cannot send the loop past the
    // slots; a negative level costs the same as level 0.
    const int32_t count = std::clamp<int32_t>(c.magicCount, 0, kMagicCapacity);
    for (int32_t i = 0; i < count; ++i) {
        c.magicGrowFlag[i] = 1;
        c.magicExp[i] = static_cast<uint32_t>(gCalcQuadraticCost(std::max<int32_t>(c.magicLevel[i], 0)));
    }
}

void ClearCrewFields(stcCharaRecord& c) {
    gRecordCrewFlag(c) = 0;
    gRecordCrewSide(c) = 0;
    gRecordPirateSide(c) = 0;
    gRecordNoScore(c) = 0;
    gRecordDeckStreak(c) = 0;
    gRecordCrewSlot(c) = 0;
    gRecordCrewId14(c) = 0;
    gRecordCrewValue(c) = 0;
    for (int32_t i = 0; i < 6; ++i) gSetRecordCrewSkill(c, i, 0);
}

// Gives a pointer into the roster array itself, so it must not be used once gRemoveRosterCharacter
// has run. An index outside the filled part of the roster, or past 64, gives null.
stcCharaRecord* RosterRecord(int32_t i) {
    return i >= 0 && i < g_GameWork.rosterCount && i < 64 ? &g_GameWork.roster[i] : nullptr;
}

// Compares record pointers, not ids: only an active unit that uses this very roster record counts.
bool OnBattleMap(const stcCharaRecord* r) {
    for (const clsCharacter& u : g_BattleUnits)
        if (u.mIsActive() && u.mRecord == r) return true;
    return false;
}

// The contest group: the layout group of the base piece 27, roster indices.
int32_t ContestGroup(int16_t out[kContestMembers]) {
    // Without a placed piece the group is empty, and gContestChoose then lets the whole party take
    // part. The same happens when no member of the group is fit to fight.
    uint16_t* slot = g_GameWork.baseLayout.mFindKeySlotOfPiece(kContestGroupPiece);
    if (slot == nullptr) return 0;
    const int32_t count = std::min(gGetLayoutGroupCount(slot), kContestMembers);
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t member = gGetLayoutGroupMember(slot, i);
        if (member != 255 && gContestTakesPart(member)) out[n++] = static_cast<int16_t>(member);
    }
    return n;
}

// The group's full count, including members gContestTakesPart would refuse; it feeds the party's
// bonus and not the choice of fighters.
int32_t GroupSize() {
    uint16_t* slot = g_GameWork.baseLayout.mFindKeySlotOfPiece(kContestGroupPiece);
    return slot != nullptr ? gGetLayoutGroupCount(slot) : 0;
}

// An index without a record also gives 0, the party's side, so callers check the record or
// gContestTakesPart as well.
int32_t SideOf(int32_t rosterIndex) {
    const stcCharaRecord* r = RosterRecord(rosterIndex);
    return r != nullptr ? r->origin : 0;
}

void ShowHelp() { gChoiceWindowHooks().mTopHelpBar(gGetText(kContestHelp), g_UiColorBase); }

void Message(const int32_t colour[4], uint32_t line1, uint32_t line2) {
    gChoiceWindowHooks().mMessageWindow(-1, 82, -1, 2, 90, colour, gGetText(line1), gGetText(line2), 0);
}

// The camera back to the battle's distance; the contest is over.
bool Finish() {
    gSetCameraZoomBand(g_BattleWork.cameraDistance, 30);
    // A running script's two overlay actors, hidden while it plays, come back.
    if (gCheckGameFlag(3400) != 0 && g_ScriptOverlay.mMode > 0) {
        g_ScriptOverlay.mMode = 0;
        for (ChrAnmObj* actor : g_ScriptOverlay.mObjects)
            if (actor != nullptr) actor->mSetVisibleQuiet(1);
    }
    return true;
}

// The party lost (or no bout could be fought): the captured unit returns to
// the field with its character, and the roster gives the character back.
void CaptureFails() {
    static const int32_t kRed[4] = {128, 40, 40, 128};
    // Clears this turn byte on every active unit, not just the captured one, and does so even if
    // the roster index proves invalid below.
    for (clsCharacter& u : g_BattleUnits)
        if (u.mIsActive()) u.mTurnByteA = 0;
    Message(kRed, 20382, 20173);
    g_MapGimmicks.mStart.mPresent = 0;
    g_MapGimmicks.mResetStartMarker();
    gRecountDeployable();
    const int32_t r = g_BattleWork.mCapturedRosterIndex;
    clsCharacter* unit = gGetBattleUnit(g_BattleWork.mCapturedUnit);
    if (RosterRecord(r) == nullptr) return;
    if (unit != nullptr && unit->mRecord != nullptr) {
        // The whole record is overwritten from the roster, so damage taken in the contest carries
        // over to the unit; only its model variant is kept aside and put back.
        const uint8_t display = unit->mRecord->modelVariant;
        *unit->mRecord = g_GameWork.roster[r];
        unit->mRecord->modelVariant = display;
        unit->mCarriedBy = -1;
        unit->mPlayMotionId(100, true, 0);
        unit->mSetVisibleQuiet(1);
        // Back on its cell: the team turn does not walk it again.
        if (unit->mUnitIndex >= 0 && unit->mUnitIndex < kBattleUnitCount) g_UnitPlans[unit->mUnitIndex].mArrived = 1;
        unit->mGaugeHp = unit->mRecord->hp;
        unit->mShowMarkers(true);
    }
    // Has to come after the copy above, which reads from this roster slot.
    gRemoveRosterCharacter(r);
    g_BattleWork.mCapturedRosterIndex = -1;
}

void ContestEffects() {
    g_GameCamera.mShakeVertical(static_cast<float>(2 + gRand(6)), 25);
    static const int32_t kSounds[8] = {101, 102, 103, 104, 201, 203, 204, 205};
    gPlaySe(kSounds[gRand(8)]);
    int32_t mx = 0, mz = 0;
    g_MapGimmicks.mGetStartMarkerCell(&mx, &mz);
    static const int32_t kRotation[3] = {0, 0, 0};
    static const int32_t kColour[4] = {128, 128, 128, 128};
    // Three dust quads around the centre of the marker's cell (cells are 12 wide, so cell 3 is
    // centred at 42). The first strays up to 3 units on each axis, the other two up to 1.5.
    for (int32_t i = 0; i < 3; ++i) {
        const float divisor = i == 0 ? 10.0f : 20.0f;
        const float pos[3] = {static_cast<float>(mx * 12 + 6) + static_cast<float>(gRand(61) - 30) / divisor,
                              gGetCellStandHeight(mx, mz),
                              static_cast<float>(mz * 12 + 6) + static_cast<float>(gRand(61) - 30) / divisor};
        const int32_t size = 60 + gRand(60);
        const int32_t scale[3] = {size, size, size};
        gEffectQuad(kContestDust, pos, kRotation, kColour, 0, scale, 100, 0, 0, 30, 1);
    }
}

// A percentage added to the stat factor in gContestBout. The party gets 5 per group member. Others
// get 25 to 74 at random, plus (byte4447 + 3) * 50 when that byte is set: a value of 1 adds 200,
// for 225 to 274 in all.
int64_t Bonus(const stcCharaRecord& r, int32_t side, int32_t groupBonus) {
    if (side == 0) return groupBonus;
    int64_t bonus = gRand(50) + 25;
    if (r.byte4447 != 0) bonus += (static_cast<int64_t>(r.byte4447) + 3) * 50;
    return bonus;
}

}  // namespace

// Tested afresh at every choice, so a fighter whose hp fell to 0 in a bout drops out of the next
// one. A character already standing on the battle map cannot take part.
bool gContestTakesPart(int32_t rosterIndex) {
    const stcCharaRecord* r = RosterRecord(rosterIndex);
    if (r == nullptr || r->hp <= 0 || gGetCharacterLifeState(r) == 2) return false;
    if (r->flag8403 != 0 || r->flag6129 != 0 || r->flag6130 != 0) return false;
    if (OnBattleMap(r)) return false;
    if (gCheckGameFlag(3433) != 0 && r->facilityValue == 0) return false;
    return true;
}

void gResetContestRecord() {
    stcContest& c = g_Contest;
    // -1 marks an empty member slot; gContestChoose later resets only the counts, so entries
    // beyond a side's count may be stale.
    for (auto& side : c.mMembers)
        for (int16_t& m : side) m = -1;
    for (int32_t s = 0; s < kContestSides; ++s) c.mMemberCount[s] = c.mFought[s] = 0;
    c.mBout.mClear();
    c.mFighterA = c.mFighterB = -1;
    c.mPass = c.mBoutCount = c.mState = 0;
}

bool gContestChoose() {
    stcContest& c = g_Contest;
    // Only the member counts start over here. mFought, mPass and mBoutCount must survive from one
    // choice to the next.
    for (int16_t& n : c.mMemberCount) n = 0;
    int16_t group[kContestMembers];
    const int32_t groupCount = ContestGroup(group);
    int32_t partyTakingPart = 0;
    for (int32_t i = 0; i < g_GameWork.rosterCount && i < 64; ++i) {
        if (!gContestTakesPart(i)) continue;
        const int32_t s = SideOf(i);
        if (s < 0 || s >= kContestSides) continue;
        // When the group has fit members, party characters outside it are passed over. They are
        // neither counted nor, past the bout limit, brought to 0 hp.
        if (s == 0 && groupCount > 0 && std::find(group, group + groupCount, i) == group + groupCount) continue;
        if (s == 0) ++partyTakingPart;
        // Once the bout limit is reached, party fighters are no longer enlisted and their hp is
        // set to 0 instead. The party side then has no members, which is how a long contest is
        // brought to a loss.
        if (c.mBoutCount < kContestBoutLimit || s != 0) {
            if (c.mMemberCount[s] < kContestMembers) c.mMembers[s][c.mMemberCount[s]++] = static_cast<int16_t>(i);
        } else {
            g_GameWork.roster[i].hp = 0;
        }
    }
    int32_t f = 0, g = 0;
    for (int32_t s = 0; s < kContestSides; ++s) {
        if (c.mMemberCount[s] == 0) continue;
        ++f;
        if (c.mFought[s] == 0) ++g;
    }
    // Fewer than two sides means there is nobody left to fight. The captive is won if the party
    // still has fighters or if no side has any; a lone other side means the capture fails.
    if (f < 2) {
        int8_t& reserve = gDeployableByte(g_GameWork);
        // partyTakingPart also counts the characters just brought to 0 hp above, and those beyond
        // the member limit.
        reserve = static_cast<int8_t>(std::min<int32_t>(reserve, partyTakingPart));
        if (c.mMemberCount[0] > 0 || f == 0) {
            if (gCheckGameFlag(3434) == 0)
                gConvertCapturedCharacter(gGetBattleUnit(g_BattleWork.mCapturedUnit), g_BattleWork.mCapturedRosterIndex);
        } else {
            CaptureFails();
        }
        return Finish();
    }
    // Every side with members has had its draw, so a new round begins. This also guarantees that
    // the random search below finds a side and ends.
    if (g == 0)
        for (int16_t& fought : c.mFought) fought = 0;
    c.mBout.mClear();
    c.mFighterA = c.mFighterB = -1;
    int32_t m = 0;
    do {
        m = gRand(kContestSides);
    } while (c.mMemberCount[m] == 0 || c.mFought[m] != 0);
    c.mFighterA = c.mMembers[m][gRand(c.mMemberCount[m])];
    int32_t opponent = -1;
    if (m != 0) {
        opponent = c.mMembers[0][gRand(c.mMemberCount[0])];
    } else {
        // The party was drawn, and at least two sides have members, so a fit character of another
        // side exists and the loop ends. gContestTakesPart comes first because SideOf alone cannot
        // tell a missing record from the party.
        do {
            opponent = gRand(g_GameWork.rosterCount);
        } while (!gContestTakesPart(opponent) || SideOf(opponent) == 0);
    }
    // Only the side drawn first is marked; the opponent's side can still be drawn in this round.
    c.mFought[m] = 1;
    c.mState = 1;
    c.mFighterB = static_cast<int16_t>(opponent);
    // The wait is longer when the camera has further to come in to its distance of 700.
    g_BattleWork.frameTimer = g_GameCamera.mGetEasedDistance() > 750.0f ? 60 : 30;
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], g_Cursor.mPos[1], g_Cursor.mPos[2], 15.0f);
    g_GameCamera.mSetDistance(700.0f, 30.0f);
    ShowHelp();
    return false;
}

bool gContestFight() {
    stcContest& c = g_Contest;
    ShowHelp();
    g_BattleWork.frameTimer -= gIsGameRunning();
    if (g_BattleWork.frameTimer > 0) return false;
    // The first two passes only show the effects and go back to choosing. The first real exchange
    // comes at mPass 2 with n = 0.
    if (c.mPass > 1) {
        const int32_t n = c.mPass - 2;
        // The bouts' fighters load their animations: what the last ones
        // left unreferenced goes first.
        gLoadAnimeTable_ReleaseByNotReferred();
        if (gContestBout(&c.mBout, n) == kContestNoUnits) {
            CaptureFails();
            return Finish();
        }
        // The second bout is the return blow with the roles exchanged. It follows whether or not
        // the first target fell, and its result is not used.
        std::swap(c.mFighterA, c.mFighterB);
        gContestBout(&c.mBout, n);
    }
    ContestEffects();
    ++c.mPass;
    c.mState = 0;
    return false;
}

int32_t gContestPhase() {
    if (stcCharaRecord* leader = gFindRosterCharacterByClass(static_cast<uint16_t>(gGetLeaderClassId())))
        g_GameWork.leaderLevel = leader->level;
    // The state is read once, so a choice and the fight that follows it never run in the same
    // call.
    const bool over = g_Contest.mState == 0 ? gContestChoose() : gContestFight();
    return over ? 1 : 0;
}

// Fighter A strikes fighter B once, using temporary units and temporarily scaled stats. Returns 0
// when B still has hp or a record is missing, -1 when B is down, and kContestNoUnits when the
// units cannot be allocated; in that case no stat has been touched.
int32_t gContestBout(stcBattleAction* record, int32_t n) {
    stcContest& c = g_Contest;
    stcCharaRecord* a = RosterRecord(c.mFighterA);
    stcCharaRecord* b = RosterRecord(c.mFighterB);
    if (record == nullptr || a == nullptr || b == nullptr) return 0;
    // Both units first: without them nothing is fought.
    clsCharacter* ua = gAllocBattleUnit(false);
    if (ua == nullptr) return kContestNoUnits;
    gPlaceUnit(-1, ua, a, 0.0f, 0.0f, 0.0f, 0);
    ua->mActive = 1;
    clsCharacter* ub = gAllocBattleUnit(false);
    if (ub == nullptr) {
        // The first unit is given back so that a failed second allocation does not leave it on the
        // map.
        ua->mRelease();
        return kContestNoUnits;
    }
    gPlaceUnit(-1, ub, b, 0.0f, 0.0f, 0.0f, 0);
    ub->mActive = 1;

    // Capped at 10 so that the defence factor below cannot go negative, however many passes have
    // gone by.
    const int32_t m = std::min(n, 10);
    const int32_t groupBonus = 5 * GroupSize();
    const int64_t bonusA = Bonus(*a, SideOf(c.mFighterA), groupBonus);
    const int64_t bonusB = Bonus(*b, SideOf(c.mFighterB), groupBonus);
    // On a tie the first pair is used.
    const bool second = a->stat[kStatOffence2] > a->stat[kStatOffence1];
    const int32_t statA = second ? kStatOffence2 : kStatOffence1;
    const int32_t statB = second ? kStatDefence2 : kStatDefence1;
    const int32_t skill = second ? 2 : 1;
    // The originals are kept because the scaling is written straight into the records. Any exit
    // added between here and the restore below would leave the changed stats in the roster.
    const int64_t savedA = a->stat[statA], savedB = b->stat[statB];
    // Offence grows by 10 percent per pass: with n = 3 and a bonus of 20 the factor is 20 + 130 =
    // 150, so 80 becomes 120.
    a->stat[statA] = savedA * (bonusA + (static_cast<int64_t>(n) + 10) * 10) / 100;
    // Defence shrinks by 10 percent per pass: with n = 3 and a bonus of 20 the factor is 20 + 70 =
    // 90, so 60 becomes 54. From n = 10 on only the bonus is left, which pushes the contest
    // towards an end.
    b->stat[statB] = savedB * (bonusB + (10 - static_cast<int64_t>(m)) * 10) / 100;

    record->mClear();
    record->mSetApplyFlagB();
    record->mAddActor(ua->mUnitIndex);
    record->mAddTarget(0, ub->mUnitIndex);
    record->mSetSkill(skill, 1);
    ua->mSetVisibleQuiet(0);
    ub->mSetVisibleQuiet(0);
    record->mCalcSkillResult(0, ua, ub, false);
    gApplyActionToTarget(ua, ub, record, 0, 0, false);

    // Noted before the units are released and written back after, so that a fighter with this
    // passive who is down ends the bout at exactly 0 hp.
    const bool keepA = gHasPassiveSkill(a, kNoKnockOutPassive) && a->hp <= 0;
    const bool keepB = gHasPassiveSkill(b, kNoKnockOutPassive) && b->hp <= 0;
    ua->mRelease();
    ub->mRelease();
    if (keepA) a->hp = 0;
    if (keepB) b->hp = 0;
    a->stat[statA] = savedA;
    b->stat[statB] = savedB;

    // A target that is not capturable and not of the party is held at 1 hp, so it cannot be
    // knocked out here. Only bouts against targets that are not capturable count towards the limit
    // checked in gContestChoose.
    if (!gIsCapturable(b)) {
        if (SideOf(c.mFighterB) != 0 && b->hp < 1) b->hp = 1;
        ++c.mBoutCount;
    }
    return b->hp > 0 ? 0 : -1;
}

void gConvertCapturedCharacter(clsCharacter* captured, int32_t r) {
    static const int32_t kBlue[4] = {40, 40, 128, 128};
    Message(kBlue, 20400, 20358);
    if (captured != nullptr) captured->mPresent = 0;
    stcCharaRecord* record = RosterRecord(r);
    if (record != nullptr) {
        stcCharaRecord& c = *record;
        MarkMagicLearned(c);
        gForgetMagic(&c, kLinkMagic, 0);
        gForgetMagic(&c, kJointMagic, 0);
        const int32_t wanderer = gFindSkillId(0, 0, &c, kWandererPassive);
        if (wanderer >= 0) gRemoveSkillId(0, 0, &c, wanderer);
        // The side skills are swapped as for a character of the party.
        const uint8_t side = c.origin;
        // The side is 0 only for the length of the swap, then put back; the final side, 1, is set
        // after the reset below.
        c.origin = 0;
        gSwapSideSkill(&c, gGetBattleKindCode());
        c.origin = side;
        c.mClearPairList();
        c.relation.mReset();
        ClearCrewFields(c);
        for (stcItemWork& item : c.equip) item.mClear();
        // Under this flag mastery is halved but never falls below 1: 9 becomes 4, and both 1 and 0
        // become 1.
        if (gCheckGameFlag(3221) != 0)
            for (uint8_t& level : c.masteryLevel) level = static_cast<uint8_t>(std::max(1, level / 2));
        c.mResetAfterBattle();
        c.origin = 1;
        const char* name = gGetText(kCapturedName);
        gCopyText(c.name, sizeof c.name, name != nullptr ? name : "");
        // Recalculated only after the equipment, skills and mastery have been changed, so the
        // derived values reflect the final record.
        gRecalcCharacter(&c, 0, 0);
        // The equipment was cleared above: no item is left to register.
        gRecordHighestLevel(c.level);
    }
    if (captured != nullptr) captured->mRelease();
    if (record != nullptr) {
        // The guest is added before the roster entry is removed, because record points into that
        // entry.
        g_GameWork.mAddGuest(record);
        gRemoveRosterCharacter(r);
    }
    g_BattleWork.mCapturedRosterIndex = -1;
}
