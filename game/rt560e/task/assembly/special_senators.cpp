// The special senators' actions (state 302): announce, act through the
// action script, apply the action to the tallies and the units, then the
// senator's own vote.

#include <cstdio>
#include <cstring>

#include "game/rt560e/game/battle/team_relations.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/message_format.h"
#include "game/rt560e/game/game/senator_entry.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/group_data.h"
#include "game/rt560e/game/gamefuncs/layout_support.h"
#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/task/assembly/assembly_state.h"
#include "game/rt560e/task/assembly/assembly_hall.h"
#include "game/rt560e/task/assembly/assembly_hooks.h"
#include "game/rt560e/task/assembly/assembly_vote.h"
#include "game/rt560e/task/assembly/senator_rules.h"
#include "game/rt560e/task/entry/base_field_entry.h"
#include "lib/core/byte_order.h"

namespace {

constexpr int32_t kSpecTargetCapacity = 96;
constexpr int32_t kSpecGroupCapacity = 32;
constexpr int32_t kSpecRed[4] = {64, 16, 16, 128};
constexpr int32_t kSpecBlue[4] = {16, 16, 64, 128};
// Byte offsets of the class id and the voice number inside a character row.
constexpr size_t kSpecCharRowClassAt = 404;
constexpr size_t kSpecCharRowVoiceAt = 442;

// The step of the current senator: 0 announces, 1 starts the action, 2 waits for its script, 3
// applies it, 4 casts the senator's vote after it, 5 casts the vote when there was no action, and
// 6 waits before moving on to the next senator.
int16_t g_SpecState = 0;
// The place of the acting senator in g_SpecialSenatorUnits.
int16_t g_SpecPos = 0;
// Steps left to wait. States 4, 5 and 6 count it down before they go on.
int16_t g_SpecTimer = 0;
int16_t g_SpecNeighbours[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
// Units picked among the seat neighbours while announcing. Kinds 92, 99 and 101 act on them, and
// for kind 101 their count also sets the weight of the senator's vote.
int16_t g_SpecTargets[kSpecTargetCapacity] = {};
int16_t g_SpecTargetCount = 0;
// Handed to the script by pointer. State 2 waits until its mScriptDone is 1.
stcBattleAction g_SpecAction;
char g_SpecNameLine[128] = {};

// Null for an index outside the battle units, which lets callers pass the -1 of an empty place.
clsCharacter* SpecUnit(int32_t index) {
    return index >= 0 && index < kBattleUnitCount ? &g_BattleUnits[index] : nullptr;
}
// A cell is 12 units wide, so a position of 30 lies in cell 2. The sweep and the seat search
// compare cells, not positions.
int32_t SpecCellX(const clsCharacter& u) { return static_cast<int32_t>(u.mPos[0] / 12.0f); }
int32_t SpecCellZ(const clsCharacter& u) { return static_cast<int32_t>(u.mPos[2] / 12.0f); }
// A unit without a record counts as alive.
bool SpecAlive(const clsCharacter& u) { return u.mRecord == nullptr || gGetCharacterLifeState(u.mRecord) != 2; }
// Active, not the senator itself, not dead.
bool SpecFits(int32_t index, int32_t self) {
    const clsCharacter* u = SpecUnit(index);
    return u != nullptr && index != self && u->mIsActive() && SpecAlive(*u);
}
// Without the hook there are no popups to wait for, so the states that check this go straight on.
int32_t SpecPopups() {
    const stcAssemblyHooks& h = gAssemblyHooks();
    return h.mPopupCount != nullptr ? h.mPopupCount() : 0;
}
void SpecWindow(const int32_t colour[4], const char* line1, const char* line2, int32_t delay) {
    const stcAssemblyHooks& h = gAssemblyHooks();
    if (h.mMessageWindow != nullptr) h.mMessageWindow(164, 2, 90, colour, line1, line2, delay);
}
// Once the list is full, further targets are dropped.
void SpecAddTarget(int16_t unit) {
    if (g_SpecTargetCount < kSpecTargetCapacity) g_SpecTargets[g_SpecTargetCount++] = unit;
}
// Clears slots 1 to 5 and leaves slot 0 as it is.
void SpecClearStatus(stcCharaRecord* r) {
    for (int32_t slot = 1; slot <= 5; ++slot) {
        r->statusValue[slot] = 0;
        r->statusTurns[slot] = 0;
    }
}
void SpecIcon(const float at[3], int32_t icon, int32_t frames, float scale) {
    stcEffectPlacement p{};
    p.mX = at[0];
    p.mY = at[1];
    p.mDepth = at[2];
    gEffectAnime(kHallPanelBank, icon, frames, scale, 100.0f, &p, &g_GameCamera, 0);
}
void SpecIconOver(const clsCharacter& u, int32_t icon, float lift) {
    const float at[3] = {u.mPos[0], u.mPos[1] - lift, u.mPos[2]};
    SpecIcon(at, icon, 120, 100.0f);
}

// The vote byte of a target that cast a counted vote (its place in the
// voter order already passed, vote 1 or 0); -1 for any other target.
int32_t SpecCountedVote(const stcAssemblySession* s, int32_t unit) {
    const int32_t p = gVoterPosition(s, unit);
    if (p < 0 || p >= g_VotePosition) return -1;
    const uint8_t v = g_BattleUnits[unit].mVote;
    return v == 0 || v == 1 ? v : -1;
}

// The yes side's running number follows a change of the yes weight.
void SpecCounter(int32_t before) { gSetRunningNumber(before, g_VoteYesWeight, 10); }

// Takes a counted vote out of the tallies and the totals.
void SpecUncount(stcAssemblySession* s, int32_t unit) {
    // The vote and weight are read from the unit, so this must run before the unit is released or
    // its vote is changed. A target without a counted vote leaves the tallies alone.
    const int32_t vote = SpecCountedVote(s, unit);
    if (vote < 0) return;
    const int32_t w = gVoterWeight10(s, &g_BattleUnits[unit]);
    --s->mVoterCount;
    s->mTotalWeight -= w;
    if (vote == 0) {
        --g_VoteNoCount;
        g_VoteNoWeight -= w;
    } else {
        const int32_t before = g_VoteYesWeight;
        --g_VoteYesCount;
        g_VoteYesWeight -= w;
        SpecCounter(before);
    }
}

// Takes a unit out of the hall. With dismiss set, its entry in its group is also put in state 2.
void SpecRemove(stcAssemblySession* s, int32_t unit, bool dismiss) {
    clsCharacter* u = SpecUnit(unit);
    if (u == nullptr || !u->mIsActive()) return;
    // First of all, while the unit still has the vote and record that the tallies are corrected
    // by.
    SpecUncount(s, unit);
    // The group and roster place are fetched before mRelease, because they come from the unit's
    // record.
    stcGroupData* group = dismiss && u->mRecord != nullptr ? gGetCharaGroupData(u->mRecord) : nullptr;
    const int32_t roster = u->mRecord != nullptr ? u->mRecord->byte4448 : -1;
    u->mRelease();
    if (group != nullptr) gSetGroupEntryState2(group, roster);
}

// The class groups of kinds 93, 97 and 98.
constexpr int32_t kSpecClasses[9] = {2010, 2070, 2080, 2090, 2130, 2180, 2150, 2170, 2190};

// Collects the units of one class other than the senator itself, at most 32, and returns how many
// there are. Inactive and dead units are left out.
int32_t SpecGroup(int32_t self, int32_t classId, int16_t out[kSpecGroupCapacity]) {
    int32_t n = 0;
    for (int32_t i = 0; i < kBattleUnitCount && n < kSpecGroupCapacity; ++i) {
        if (!SpecFits(i, self)) continue;
        const clsCharacter& u = g_BattleUnits[i];
        if (u.mRecord != nullptr && u.mRecord->classId == classId) out[n++] = static_cast<int16_t>(i);
    }
    return n;
}

// The common way out when an action finds nobody. It marks the action as done with no targets,
// shows why, and moves to state 5, where the senator still votes. In quick mode kinds 97 and 98
// skip the message and its wait of 90 steps.
void SpecNoTarget(int32_t kind, uint32_t text) {
    g_SpecAction.mTargetCount = 0;
    g_SpecAction.mScriptDone = 1;
    const bool quiet = (kind == 97 || kind == 98) && g_VoteQuick != 0;
    if (!quiet) {
        const stcAssemblyHooks& h = gAssemblyHooks();
        if (h.mMessageWindow != nullptr) {
            h.mMessageWindow(164, 2, 90, kSpecRed, gGetTextOrEmpty(kind == 97 || kind == 98 ? 20189 : 20188),
                             gGetTextOrEmpty(text), 0);
        }
        g_GameCamera.mSetDistance(1600.0f, 30.0f);
        g_SpecTimer = 90;
    } else {
        g_SpecTimer = 0;
    }
    g_SpecState = 5;
}

// Makes the senator the actor and its own cell the target cell.
void SpecActorAt(const clsCharacter& S, int32_t self) {
    g_SpecAction.mAddActor(self);
    g_SpecAction.mTargetX = static_cast<int16_t>(SpecCellX(S));
    g_SpecAction.mTargetZ = static_cast<int16_t>(SpecCellZ(S));
}

// ---- State 0.
void SpecAnnounce(stcAssemblySession* s) {
    // Past the end of the list there is nobody to announce. State 5 checks the position again
    // before it casts a vote.
    if (g_SpecPos >= g_SpecialSenatorCount) {
        g_SpecState = 5;
        return;
    }
    const int32_t self = g_SpecialSenatorUnits[g_SpecPos];
    clsCharacter* S = SpecUnit(self);
    // An entry without a valid unit goes to state 6 with no wait, so the next step moves on to the
    // following senator.
    if (self < 0 || S == nullptr) {
        g_SpecState = 6;
        g_SpecTimer = 0;
        return;
    }
    gEffectAnimeStopAll();
    for (int16_t& n : g_SpecNeighbours) n = -1;
    // Eight entries are enough to clear, as the loop below can add at most one target for each
    // neighbour place.
    for (int32_t i = 0; i < 8; ++i) g_SpecTargets[i] = -1;
    g_SpecTargetCount = 0;
    g_SpecTimer = 0;
    const int32_t kind = S->mSenator != nullptr ? S->mSenator->mKind : 0;
    gFormatMessageV(g_SpecNameLine, sizeof g_SpecNameLine, gGetTextOrEmpty(60439),
                    S->mSenator != nullptr ? S->mSenator->mName : "");
    gFindSeatNeighbours(s, S, g_SpecNeighbours);
    // The neighbour places a kind may target run from from to to. The starting values form an
    // empty range, so a kind that sets neither gets no targets.
    int32_t from = 0, to = -1;
    uint32_t text = 0;
    bool reset = false;
    switch (kind) {
        case 91: from = 0, to = 1, text = 20421, reset = true; break;
        case 92: from = 0, to = 3, text = 20163; break;
        case 93: from = 0, to = 7, text = 20135; break;
        // Counts one target although no unit is listed, so the count that SpecAct passes to gRand
        // for this kind is 1.
        case 94: ++g_SpecTargetCount; break;
        case 95: from = 0, to = 7, text = 20248, reset = true; break;
        case 96: from = 0, to = 7, text = 20310, reset = true; break;
        case 97: from = 0, to = 7, text = 20220; break;
        case 98: from = 0, to = 7, text = 20249; break;
        case 99: from = 0, to = 3, text = 20306; break;
        case 100: from = 2, to = 3, text = 20421, reset = true; break;
        case 101: from = 0, to = 3, text = 20305; break;
        default: break;
    }
    bool window = kind >= 91 && kind <= 101;
    // A senator of kind 101 whose display kind is 0 picks nobody and is not announced. SpecAct
    // then finds no target and goes to SpecNoTarget.
    if (kind == 101 && S->mDisplayKind == 0) {
        to = -1;
        window = false;
    }
    for (int32_t n = from; n <= to; ++n) {
        const int16_t unit = g_SpecNeighbours[n];
        if (unit < 0) continue;
        // Kind 101 also passes over neighbours whose display kind is 0. SpecAct repeats this test
        // when it fills the action.
        if (kind == 101 && g_BattleUnits[unit].mDisplayKind == 0) continue;
        SpecAddTarget(unit);
    }
    if (reset) S->mSetColour(128, 128, 128, 128, 0);
    if (g_VoteQuick == 0 && window) {
        // For kind 94 the window depends on g_SpecialVoteYes: blue for 1, red for 0, and none for
        // another value.
        if (kind == 94) {
            if (g_SpecialVoteYes == 1) {
                SpecWindow(kSpecBlue, gGetTextOrEmpty(20367), gGetTextOrEmpty(20061), 30);
            } else if (g_SpecialVoteYes == 0) {
                SpecWindow(kSpecRed, gGetTextOrEmpty(20367), gGetTextOrEmpty(20060), 30);
            }
        } else {
            SpecWindow(kSpecRed, g_SpecNameLine, gGetTextOrEmpty(text), 30);
        }
    }
    // The follow target is dropped before the camera is aimed at the senator. For a facing of 90
    // the view is also turned by a quarter circle.
    g_CameraFollowTarget = -1;
    g_GameCamera.mSetTarget(S->mPos[0], S->mPos[1] - 10.0f, S->mPos[2], 15.0f);
    if (S->mFacing == 90) g_GameCamera.mAddAngles(0.0f, -1.5707964f, 0.0f, 15.0f);
    g_GameCamera.mSetDistance(750.0f, 15.0f);
    g_SpecState = 1;
}

// The line sweep of kinds 91 and 100.
int32_t SpecSweep(const clsCharacter& S, int32_t self, int32_t kind, int16_t list[kSpecTargetCapacity]) {
    // Kind 91 sweeps along x when the senator faces 180 and along z otherwise. Kind 100 does the
    // reverse, so with the same facing the two run at right angles.
    const bool alongX = (kind == 91 && S.mFacing == 180) || (kind == 100 && S.mFacing != 180);
    // The side that is swept first is drawn at random.
    const int32_t dir = gRand(2) == 0 ? -1 : 1;
    int32_t n = 0;
    auto pass = [&](int32_t d) {
        // Looks at every second cell from 2 to 22 away, nearest first, so the list is ordered by
        // distance and list[0] is the closest unit found.
        for (int32_t k = 2; k <= 22; k += 2) {
            const int32_t cx = SpecCellX(S) + (alongX ? d * k : 0);
            const int32_t cz = SpecCellZ(S) + (alongX ? 0 : d * k);
            // The capacity is lowered by one to leave room for the first unit's second entry.
            for (int32_t i = 0; i < kBattleUnitCount && n < kSpecTargetCapacity - 1; ++i) {
                if (!SpecFits(i, self)) continue;
                const clsCharacter& u = g_BattleUnits[i];
                if (u.mRecord != nullptr && gIsObjectUnit(u.mRecord)) continue;
                if (SpecCellX(u) != cx || SpecCellZ(u) != cz) continue;
                bool known = false;
                for (int32_t j = 0; j < n; ++j) known = known || list[j] == i;
                if (known) continue;
                list[n++] = static_cast<int16_t>(i);
                if (n == 1) list[n++] = static_cast<int16_t>(i);  // the first is written twice
            }
        }
    };
    pass(dir);
    // The opposite side is swept if the first one was empty. Otherwise the same side is swept
    // again, and the check for known units keeps it from adding anyone twice.
    pass(n == 0 ? -dir : dir);
    return n;
}

void SpecFaceFrom(int32_t x, int32_t z, const clsCharacter& S) {
    g_SpecAction.mFacing = static_cast<int16_t>(gGetFacingAngle(x, z, static_cast<int32_t>(S.mPos[0]),
                                                                static_cast<int32_t>(S.mPos[2])));
}

// ---- State 1.
void SpecAct(stcAssemblySession* s) {
    // The action waits until the announcement has closed.
    if (SpecPopups() > 0) return;
    // Set before the kinds are handled, because SpecNoTarget changes it to 5 on the paths that
    // find nobody.
    g_SpecState = 2;
    const int32_t self = g_SpecialSenatorUnits[g_SpecPos];
    clsCharacter& S = g_BattleUnits[self];
    const int32_t kind = S.mSenator != nullptr ? S.mSenator->mKind : 0;
    stcBattleAction& a = g_SpecAction;
    a.mClear();
    // Must be 0 before the script starts, or state 2 would move on without waiting for it.
    a.mScriptDone = 0;
    switch (kind) {
        case 91:
        case 100: {
            int16_t list[kSpecTargetCapacity];
            const int32_t n = SpecSweep(S, self, kind, list);
            if (n == 0) return SpecNoTarget(kind, 20122);
            for (int32_t i = 0; i < n; ++i) a.mAddTarget(i, list[i]);
            const clsCharacter& first = g_BattleUnits[list[0]];
            // The facing is worked out from the nearest unit of the sweep.
            SpecFaceFrom(static_cast<int32_t>(first.mPos[0]), static_cast<int32_t>(first.mPos[2]), S);
            SpecActorAt(S, self);
            break;
        }
        case 92:
        case 99:
        case 101: {
            a.mFacing = S.mFacing;
            a.mAddActor(self);
            int32_t listed = 0;
            for (int32_t i = 0; i < g_SpecTargetCount; ++i) listed += g_SpecTargets[i] >= 0 ? 1 : 0;
            // Kind 92 has its own message for an empty list, and kinds 99 and 101 share another.
            if (listed == 0) return SpecNoTarget(kind, kind == 92 ? 20120 : 20119);
            for (int32_t i = 0; i < g_SpecTargetCount; ++i) {
                const int16_t t = g_SpecTargets[i];
                // Units are tested again, since the announcement lies some steps back. A target
                // that no longer fits is skipped, but those after it keep their index.
                if (!SpecFits(t, self)) continue;
                if (kind == 101 && g_BattleUnits[t].mDisplayKind == 0) continue;
                a.mAddTarget(i, t);
                // Kind 92 removes status 2 from its targets, the one that kind 93 gives.
                if (kind == 92 && g_BattleUnits[t].mRecord != nullptr) {
                    g_BattleUnits[t].mRecord->statusValue[2] = 0;
                    g_BattleUnits[t].mRecord->statusTurns[2] = 0;
                }
            }
            for (int32_t n = 0; n < 4; ++n) {
                const int16_t t = g_SpecNeighbours[n];
                // SpecFits comes first because it rejects an index of -1 before g_BattleUnits is
                // read with it.
                const bool fits = SpecFits(t, self) && (kind != 101 || g_BattleUnits[t].mDisplayKind != 0);
                a.mTargetTriple[0][n] = fits ? t : static_cast<int16_t>(-1);
            }
            break;
        }
        case 93:
        case 97:
        case 98: {
            int16_t groups[9][kSpecGroupCapacity];
            int32_t sizes[9] = {};
            int32_t nonEmpty = 0;
            for (int32_t g = 0; g < 9; ++g) {
                const int32_t cls = kSpecClasses[g];
                // Kind 97 looks at class 2150 alone and kind 98 at class 2170, while kind 93 looks
                // at all nine. The groups passed over keep size 0, so their unfilled lists are not
                // read.
                if ((kind == 97 && cls != 2150) || (kind == 98 && cls != 2170)) continue;
                sizes[g] = SpecGroup(self, cls, groups[g]);
                nonEmpty += sizes[g] > 0 ? 1 : 0;
            }
            if (nonEmpty == 0) return SpecNoTarget(kind, kind == 93 ? 20121 : (kind == 97 ? 20117 : 20118));
            // The r-th group that holds units (every such group equally likely).
            int32_t r = gRand(nonEmpty);
            int32_t chosen = 0;
            // Empty groups are skipped without using up the count. With sizes 0, 4, 0, 2 and r 1,
            // group 1 lowers r to 0 and group 3 is chosen.
            for (int32_t g = 0; g < 9; ++g) {
                if (sizes[g] == 0) continue;
                if (r-- == 0) {
                    chosen = g;
                    break;
                }
            }
            a.mAddActor(self);
            for (int32_t i = 0; i < sizes[chosen]; ++i) a.mAddTarget(i, groups[chosen][i]);
            SpecFaceFrom(288, 288, S);
            a.mTargetX = static_cast<int16_t>(SpecCellX(S));
            a.mTargetZ = static_cast<int16_t>(SpecCellZ(S));
            break;
        }
        case 94:
            gRand(g_SpecTargetCount);
            a.mFacing = S.mFacing;
            SpecActorAt(S, self);
            break;
        case 95:
        case 96: {
            // Kinds 95 and 96 draw up to five different units from the voter order, which covers
            // the party's voters and the attending senators.
            const int32_t span = s->mPartyVoterCount + g_AssemblyAttendees.mCount;
            int16_t drawn[5];
            int32_t n = 0;
            for (int32_t d = 0; d < 5 && span > 0; ++d) {
                // The limit on tries ends the search when fewer than five units qualify. A draw
                // that runs out of tries adds nothing, so n may end below 5.
                for (int32_t t = 0; t < 9999; ++t) {
                    const int32_t p = gRand(span);
                    // The place is checked against the capacity first, because the sum of both
                    // counts may be larger than the array.
                    const uint8_t unit = p < kVoterOrderCapacity ? s->mVoterOrder[p] : kVoterEmpty;
                    if (unit == kVoterEmpty || unit >= kBattleUnitCount) continue;
                    bool again = false;
                    for (int32_t j = 0; j < n; ++j) again = again || drawn[j] == unit;
                    const clsCharacter& u = g_BattleUnits[unit];
                    // Comparing records leaves out the senator itself, and the next test does the
                    // same for the party leader.
                    if (again || u.mRecord == S.mRecord || !u.mIsActive()) continue;
                    if (s->mPartyLeaderUnit >= 0 && s->mPartyLeaderUnit < kBattleUnitCount &&
                        u.mRecord == g_BattleUnits[s->mPartyLeaderUnit].mRecord)
                        continue;
                    if (u.mRecord != nullptr && gIsObjectChara(u.mRecord)) continue;
                    drawn[n++] = static_cast<int16_t>(unit);
                    break;
                }
            }
            if (n == 0) return SpecNoTarget(kind, 20116);
            for (int32_t i = 0; i < n; ++i) a.mAddTarget(i, drawn[i]);
            a.mAddActor(self);
            SpecFaceFrom(288, 288, S);
            break;
        }
        default: break;
    }
    // Each kind has its own script, with a separate set for quick mode. Kind 93 starts 3802001
    // normally and 15004950 in quick mode.
    uint32_t number = g_VoteQuick != 0 ? static_cast<uint32_t>(15004750 + 100 * (kind - 91))
                                       : static_cast<uint32_t>(3800001 + 1000 * (kind - 91));
    // Kind 94 has two scripts, and the second plays unless the vote is yes: 3803002 instead of
    // 3803001.
    if (kind == 94 && g_SpecialVoteYes != 1) ++number;
    // An action whose script cannot start does not hold the vote.
    if (gStartScript(number, &a) < 0) a.mScriptDone = 1;
}

// The voice number comes from the character row of the senator's class. Without a record or a
// matching row it is 0.
void SpecVoice(const clsCharacter& S) {
    const uint8_t* row = gFindCharacterRowByClass(S.mRecord != nullptr ? S.mRecord->classId : 0);
    const int32_t voice = row != nullptr ? Zant::Core::ReadU16(row + kSpecCharRowVoiceAt) : 0;
    gPlayVoiceKind10(voice, S.mRecord != nullptr ? S.mRecord->variant : 0, 128, -1);
}

// The senator's own vote; forced 1 or 0 overrides the decision, factor
// multiplies the weight of the tallies.
void SpecOwnVote(stcAssemblySession* s, int32_t forced, int32_t factor) {
    const int32_t self = g_SpecialSenatorUnits[g_SpecPos];
    clsCharacter* S = SpecUnit(self);
    if (S == nullptr) return;
    const int32_t kind = S->mSenator != nullptr ? S->mSenator->mKind : 0;
    // A forced value below 0 leaves the decision to gDecideVote.
    const int32_t yes = forced >= 0 ? forced : gDecideVote(s, gAssemblyCurrentBill(), S);
    const int32_t w = gVoterWeight10(s, S);
    if (yes == 0) {
        S->mVoteTeam = 1;
        if (S->mRecord != nullptr) S->mRecord->reserve[kRecordSideReserveByte] = 1;
        S->mVotePose = 2;
        gStepVoterBack(S);
        // Read after gStepVoterBack, so the icon is placed by the position the unit has from then
        // on.
        const float at[3] = {S->mPos[0] + 3.0f, S->mPos[1] - 10.0f, S->mPos[2]};
        S->mVote = 0;
        S->mSetHpGauge(S->mRecord != nullptr ? S->mRecord->hp : 0, 0);
        ++g_VoteNoCount;
        // The factor raises the weight but not the number of votes, which goes up by one.
        g_VoteNoWeight += w * factor;
        gSetVoterNoPose(S);
        SpecIcon(at, gVoteNoIcon(s, S), -1, 180.0f);
    } else {
        S->mVoteTeam = 2;
        if (S->mRecord != nullptr) S->mRecord->reserve[kRecordSideReserveByte] = 2;
        S->mVotePose = 0;
        S->mVote = 1;
        S->mSetHpGauge(S->mRecord != nullptr ? S->mRecord->hp : 0, 0);
        // The old weight is kept so that the running number can count from it to the new one.
        const int32_t before = g_VoteYesWeight;
        ++g_VoteYesCount;
        g_VoteYesWeight += w * factor;
        SpecCounter(before);
        if (kind == 92 || kind == 94) S->mSetColour(128, 128, 128, 128, 0);
        const float at[3] = {S->mPos[0], S->mPos[1] - 16.0f, S->mPos[2]};
        SpecIcon(at, gVoteYesIcon(s, S), -1, 100.0f);
    }
}

// ---- Kind 92's followers.
void SpecFollowers(stcAssemblySession* s, clsCharacter& S) {
    // The senator votes first, because each target below takes its side from S.mVote. This is also
    // why the kind ends in state 6 and skips the vote of state 4.
    SpecOwnVote(s, -1, 1);
    SpecVoice(S);
    char title[128];
    gFormatMessageV(title, sizeof title, gGetTextOrEmpty(60119), S.mRecord != nullptr ? S.mRecord->name : "");
    const bool sYes = S.mVote == 1;
    for (int32_t i = 0; i < g_SpecTargetCount; ++i) {
        const int32_t t = g_SpecTargets[i];
        clsCharacter* T = SpecUnit(t);
        if (T == nullptr) continue;
        if (T->mRecord != nullptr) {
            const int16_t followed = S.mRecord != nullptr ? static_cast<int16_t>(S.mRecord->classId) : 0;
            // The class id goes into a plain byte array, and memcpy does that without asking for
            // any alignment.
            std::memcpy(&T->mRecord->reserve[kRecordFollowedClassReserveByte], &followed, sizeof followed);
            gCopyText(T->mRecord->title, sizeof T->mRecord->title, title);
        }
        // A target that has not voted yet gives -1. The tallies then stay as they are, though its
        // record, side and pose can still change.
        const int32_t vote = SpecCountedVote(s, t);
        const int32_t w = gVoterWeight10(s, T);
        const bool shown = T->mVoteTeam <= 2;
        if (!sYes) {
            // Moves one vote and its weight from yes to no. The sum of both sides does not change,
            // so mTotalWeight needs no correction.
            if (vote == 1) {
                const int32_t before = g_VoteYesWeight;
                T->mVote = 0;
                --g_VoteYesCount;
                g_VoteYesWeight -= w;
                ++g_VoteNoCount;
                g_VoteNoWeight += w;
                SpecCounter(before);
            }
            if (shown) {
                gStepVoterBack(T);
                T->mVoteTeam = 1;
                if (T->mRecord != nullptr) T->mRecord->reserve[kRecordSideReserveByte] = 1;
                T->mVotePose = 2;
                gSetVoterNoPose(T);
                SpecIconOver(*T, gVoteNoIcon(s, T), 16.0f);
            }
        } else {
            if (vote == 0) {
                const int32_t before = g_VoteYesWeight;
                --g_VoteNoCount;
                g_VoteNoWeight -= w;
                T->mVote = 1;
                ++g_VoteYesCount;
                g_VoteYesWeight += w;
                SpecCounter(before);
            }
            // The visible side change does not depend on a counted vote, so targets that have yet
            // to vote turn as well.
            if (shown) {
                T->mVoteTeam = 2;
                if (T->mRecord != nullptr) T->mRecord->reserve[kRecordSideReserveByte] = 2;
                T->mVotePose = 0;
                T->mSetColour(128, 128, 128, 128, 0);
                T->mRequestMotion(100);
                T->mTurnToInFrames(static_cast<int16_t>(g_GameCamera.mGetYawWholeDegrees()), 1);
                T->mSetIdleMotion();
                SpecIconOver(*T, gVoteYesIcon(s, T), 16.0f);
            }
        }
        T->mSetHpGauge(T->mRecord != nullptr ? T->mRecord->hp : 0, 0);
    }
    // Replaces the 4 that SpecApply has set, since the senator has already voted.
    g_SpecState = 6;
    g_SpecTimer = 90;
}

// ---- State 3.
void SpecApply(stcAssemblySession* s) {
    // Applies the finished action to its targets. State 2 falls through into this with the script
    // already done, so it usually completes in one step.
    if (g_SpecTimer > 0) --g_SpecTimer;
    gEffectAnimeStopAllOff();
    if (g_SpecAction.mScriptDone != 1) return;
    g_SpecTimer = 0;
    const int32_t self = g_SpecialSenatorUnits[g_SpecPos];
    clsCharacter& S = g_BattleUnits[self];
    const int32_t kind = S.mSenator != nullptr ? S.mSenator->mKind : 0;
    const stcBattleAction& a = g_SpecAction;
    const int32_t count = a.mTargetCount < kActionTargetCapacity ? a.mTargetCount : kActionTargetCapacity;
    // In state 4 the senator still has to vote. Kinds 92 and 94 vote here and overwrite this with
    // 6.
    g_SpecState = 4;
    switch (kind) {
        case 91:
        case 100:
        case 96:
        case 101:
            // Kinds 91 and 100 hold their first unit twice, at 0 and 1, so starting at 1 handles
            // it once. A skipped target leaves a gap in the list, hence the check for a negative
            // index.
            for (int32_t i = (kind == 91 || kind == 100) ? 1 : 0; i < count; ++i) {
                if (a.mTargets[i] >= 0) SpecRemove(s, a.mTargets[i], kind == 101);
            }
            break;
        case 92: SpecFollowers(s, S); break;
        case 93:
            for (int32_t i = 0; i < count; ++i) {
                const int32_t t = a.mTargets[i];
                clsCharacter* T = SpecUnit(t);
                if (T == nullptr) continue;
                // Read before SpecUncount and before the vote is changed. With 255 the vote is no
                // longer a counted one, so a later action cannot take it out a second time.
                const bool counted = SpecCountedVote(s, t) >= 0;
                SpecUncount(s, t);
                if (counted) T->mVote = 255;
                if (T->mRecord != nullptr) {
                    // Clearing comes first, as it would also wipe the status 2 that is then set.
                    SpecClearStatus(T->mRecord);
                    T->mRecord->statusValue[2] = 3;
                    T->mRecord->statusTurns[2] = 3;
                }
                T->mRequestMotion(14);
                T->mShowMarkers(true);
                SpecIconOver(*T, 19, 14.0f);
            }
            gPlaySeRate(715, 16000);
            break;
        case 94:
            SpecOwnVote(s, g_SpecialVoteYes != 0 ? 1 : 0, 1);
            SpecVoice(S);
            g_SpecState = 6;
            g_SpecTimer = 90;
            break;
        case 95:
            // Kind 95 gives status 3 and leaves the votes already counted untouched.
            for (int32_t i = 0; i < count; ++i) {
                clsCharacter* T = SpecUnit(a.mTargets[i]);
                if (T == nullptr) continue;
                if (T->mRecord != nullptr) {
                    SpecClearStatus(T->mRecord);
                    T->mRecord->statusValue[3] = 3;
                    T->mRecord->statusTurns[3] = 3;
                }
                T->mRequestMotion(15);
                T->mShowMarkers(true);
            }
            break;
        case 97:
        case 98:
            for (int32_t i = 0; i < count; ++i) {
                const int32_t t = a.mTargets[i];
                clsCharacter* T = SpecUnit(t);
                if (T == nullptr) continue;
                // Kinds 97 and 98 add the weight of a vote already cast once more, so a weight of
                // 50 counts 100 in all. The number of votes stays the same, and targets that have
                // not voted are passed over.
                const int32_t vote = SpecCountedVote(s, t);
                if (vote < 0) continue;
                const int32_t w = gVoterWeight10(s, T);
                if (vote == 0) {
                    g_VoteNoWeight += w;
                    SpecIconOver(*T, gVoteNoIcon(s, T), 16.0f);
                } else {
                    const int32_t before = g_VoteYesWeight;
                    g_VoteYesWeight += w;
                    SpecCounter(before);
                    SpecIconOver(*T, gVoteYesIcon(s, T), 16.0f);
                }
                // The total grows by the same weight as the side, so the two stay in proportion.
                s->mTotalWeight += w;
            }
            break;
        case 99:
            for (int32_t i = 0; i < count; ++i) {
                clsCharacter* T = SpecUnit(a.mTargets[i]);
                if (T == nullptr || T->mRecord == nullptr) continue;
                // The old value is saved before it is overwritten and put into mGaugeHp, so the
                // gauge starts from what the unit had and not from 1.
                const int64_t old = T->mRecord->hp;
                T->mRecord->hp = 1;
                T->mGaugeHp = old;
                T->mSetHpGauge(1, 20);
            }
            break;
        default: break;
    }
}

}  // namespace

stcBattleAction* gSpecialSenatorAction() { return &g_SpecAction; }
int32_t gSpecialSenatorStepState() { return g_SpecState; }
int32_t gSpecialSenatorListPosition() { return g_SpecPos; }

// Starts the run at a given place in the list. The action and the targets are not cleared here, as
// states 0 and 1 do that for each senator.
void gResetSpecialSenatorStep(int32_t listPosition) {
    g_SpecState = 0;
    g_SpecPos = static_cast<int16_t>(listPosition);
    g_SpecTimer = 0;
}

// Returns the first row with this class, or null. Class 0 is treated as no class and is not
// searched for.
const uint8_t* gFindCharacterRowByClass(int32_t classId) {
    if (classId == 0 || g_CharacterDat.mRows == nullptr) return nullptr;
    for (int32_t i = 0; i < g_CharacterDat.mCount; ++i) {
        const uint8_t* row = g_CharacterDat.mRows[i].mBytes;
        if (Zant::Core::ReadU16(row + kSpecCharRowClassAt) == classId) return row;
    }
    return nullptr;
}

// Fills slots[k] with the index of the voter seated at neighbour place k, or -1, and returns how
// many matches there were. A null unit gives eight empty places, but the session must not be null
// once a unit is given.
int32_t gFindSeatNeighbours(const stcAssemblySession* s, const clsCharacter* unit, int16_t slots[8]) {
    for (int32_t k = 0; k < 8; ++k) slots[k] = -1;
    if (unit == nullptr) return 0;
    stcHallSeat seat{static_cast<int8_t>(SpecCellX(*unit)), static_cast<int8_t>(SpecCellZ(*unit)), unit->mFacing};
    int32_t found = 0;
    int32_t span = s->mPartyVoterCount + g_AssemblyAttendees.mCount;
    // Held within the voter order, because the two counts added together may exceed its size or
    // fall below 0.
    span = span < 0 ? 0 : (span > kVoterOrderCapacity ? kVoterOrderCapacity : span);
    for (int32_t p = 0; p < span; ++p) {
        const uint8_t v = s->mVoterOrder[p];
        if (v == kVoterEmpty || v >= kBattleUnitCount) continue;
        const clsCharacter& u = g_BattleUnits[v];
        // The unit itself, inactive units and dead ones do not count as neighbours.
        if (&u == unit || !u.mIsActive() || !SpecAlive(u)) continue;
        for (int32_t k = 0; k < 8; ++k) {
            int32_t cx, cz;
            gHallSeatNeighbour(seat, k, &cx, &cz);
            if (SpecCellX(u) == cx && SpecCellZ(u) == cz) {
                slots[k] = static_cast<int16_t>(v);
                ++found;
            }
        }
    }
    return found;
}

// Topics without a case, such as 0 or 16 to 18, get text 10145. Nothing is written for a null
// buffer or a size below 1.
void gTopicText(const stcAssemblySession*, int32_t topic, char* out, int32_t size) {
    uint32_t text = 10145;
    switch (topic) {
        case 1: text = 50195; break;
        case 2: text = 50194; break;
        case 3: text = 50253; break;
        case 4: text = 50182; break;
        case 5: text = 50229; break;
        case 6: text = 50290; break;
        case 7: text = 50236; break;
        case 8: text = 50314; break;
        case 9: text = 50309; break;
        case 10: text = 50145; break;
        case 11: text = 50080; break;
        case 12: text = 50068; break;
        case 13: text = 50151; break;
        case 14: text = 50189; break;
        case 15: text = 50075; break;
        case 19: text = 50105; break;
        case 20: text = 50233; break;
        case 21: text = 50137; break;
        default: break;
    }
    if (out != nullptr && size > 0) gCopyText(out, static_cast<size_t>(size), gGetTextOrEmpty(text));
}

// Advances the special senators by one step. Returns 1 on the step that finishes the last of them
// and 0 on all others.
int32_t gSpecialSenatorStep(stcAssemblySession* s) {
    switch (g_SpecState) {
        case 0: SpecAnnounce(s); break;
        case 1: SpecAct(s); break;
        case 2:
            // The action is applied once the script has reported its end and no popup is open.
            if (SpecPopups() > 0 || g_SpecAction.mScriptDone != 1) break;
            g_SpecState = 3;
            [[fallthrough]];
        case 3: SpecApply(s); break;
        case 4:
            if (g_SpecTimer > 0) --g_SpecTimer;
            if (g_SpecTimer > 0 || SpecPopups() > 0) break;
            g_SpecState = 6;
            g_SpecTimer = 60;
            {
                // The senator votes after its action has been applied, so its vote comes on top of
                // the corrected tallies.
                const clsCharacter& S = g_BattleUnits[g_SpecialSenatorUnits[g_SpecPos]];
                const bool dismissal = S.mSenator != nullptr && S.mSenator->mKind == 101;
                // For kind 101 the vote weighs once for the senator and once more for each
                // neighbour picked in state 0: with two picked, three times the weight.
                SpecOwnVote(s, -1, dismissal ? g_SpecTargetCount + 1 : 1);
                SpecVoice(S);
            }
            break;
        case 5:
            if (g_SpecTimer > 0) --g_SpecTimer;
            if (g_SpecTimer > 0 || SpecPopups() > 0) break;
            gEffectAnimeStopAllOff();
            g_SpecState = 6;
            g_SpecTimer = 60;
            // State 0 also leads here when the list has run out, in which case there is no unit
            // that could vote.
            if (g_SpecPos < g_SpecialSenatorCount && SpecUnit(g_SpecialSenatorUnits[g_SpecPos]) != nullptr) {
                SpecOwnVote(s, -1, 1);
                SpecVoice(g_BattleUnits[g_SpecialSenatorUnits[g_SpecPos]]);
            }
            break;
        case 6:
            if (g_SpecTimer > 0) --g_SpecTimer;
            if (g_SpecTimer > 0) break;
            // Moving the vote position past this senator makes its vote count as cast, so a later
            // senator's action can take it out or change it.
            ++g_VotePosition;
            ++g_SpecPos;
            g_SpecState = 0;
            g_VoteTimer = 0;
            // The step state is already back at 0, so the next call announces the following
            // senator.
            return g_SpecPos >= g_SpecialSenatorCount ? 1 : 0;
        default: break;
    }
    return 0;
}
