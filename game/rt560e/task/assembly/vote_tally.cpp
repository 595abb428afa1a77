// The votes and their tallies: each voter's decision, one frame of the vote,
// the bars, marks and approval gauge, the bribe, the vote's game-work
// counters and the battle's hook for a defeated senator.

#include <cstdio>
#include <cstring>

#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/item_work.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/database/table_accessors.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/senator_entry.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/pause.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/sound_front_end.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/assembly/assembly_state.h"
#include "game/rt560e/task/assembly/assembly_hall.h"
#include "game/rt560e/task/assembly/assembly_vote.h"
#include "game/rt560e/task/assembly/senator_rules.h"
#include "anm/anm_play.h"
#include "lib/core/byte_order.h"

// Holds what the vote display needs from one frame to the next: the last bar and mark values, and
// the gauge's position, its remaining easing frames and the cast weight it last reacted to.
stcVoteScreen g_VoteScreen = {};
stcRunningNumber g_BattleRunningNumber = {};

namespace {

constexpr int32_t kTallyBribeItem = 2072;
constexpr size_t kTallyItemRowPrice = 0;
// Thirteen nines, the largest amount that kTallyDigits digits can show, so a suggestion capped
// here still fits the entry field.
constexpr int64_t kTallyBribeCap = INT64_C(9999999999999);
constexpr int32_t kTallyDigits = 13;
// The vote's counters in the game work's reserve.
constexpr size_t kTallyWelcomeAt = 32768;     // u16, at most 9999
constexpr size_t kTallyFailedAt = 32770;      // s32, grows below 30000
constexpr size_t kTallyBattlesAt = 32774;     // u16, grows below 30000
constexpr size_t kTallyStealsUsedAt = 32776;  // s8
constexpr size_t kTallyDefeatsAt = 32784;     // 128 x u16, at most 9999
// Keeps the defeat table inside its stretch of the reserve: with 128 senators it ends at 32784 +
// 256 = 33040. Raising the capacity far enough stops the build here instead of running into other
// data.
static_assert(kTallyDefeatsAt + 2 * kSenatorCapacity <= 33792);

// Copies bytes instead of casting a pointer, because the offsets need not suit the type's
// alignment: the failed-vote counter is four bytes wide but sits at 32770, which is not a multiple
// of four.
template <class T>
T TallyReadWork(size_t at) {
    T v;
    std::memcpy(&v, &g_GameWork.reserveA[at], sizeof v);
    return v;
}
template <class T>
void TallyWriteWork(size_t at, T v) {
    std::memcpy(&g_GameWork.reserveA[at], &v, sizeof v);
}

bool TallyPaused() { return gIsGamePaused(); }

// A unit without a record counts as free of the status, so callers need no null check of their
// own.
bool TallyStatus(const clsCharacter* u, int32_t slot) { return u->mRecord != nullptr && u->mRecord->statusValue[slot] != 0; }

// The frame doubles as the displayed value: the vote bars pass 0 to 40 here, and the animation is
// restarted at that frame to show the length. An inactive panel is left alone.
void TallyPanel(stcAssemblySession* s, int32_t panel, int32_t animation, int32_t frame) {
    ChrAnmObj& p = s->mPanels[panel];
    if (!p.mIsActive()) return;
    if (p.mAnim != nullptr) {
        p.mAnim->mChangeAnimation(animation, false, 0);
        p.mAnim->mRestart(frame);
    }
    p.mSetVisibleQuiet(1);
}

void TallyIconAt(const clsCharacter* u, int32_t icon) {
    stcEffectPlacement at{};
    at.mX = u->mPos[0];
    at.mY = u->mPos[1] - 16.0f;
    at.mDepth = u->mPos[2];
    gEffectAnime(kHallPanelBank, icon, 120, 100.0f, 100.0f, &at, &g_GameCamera, 0);
}

// Shifts the senator voice number by class. Class 2090 gives 30, so its yes is 60001 + 30 = 60031
// and its no is 60032; a class not listed uses 60001 and 60002.
int32_t TallyVoiceOffset(int32_t classId) {
    switch (classId) {
        case 2070: return 10;
        case 2080: return 20;
        case 2090: return 30;
        case 2130: return 40;
        case 2180: return 50;
        case 2150: return 60;
        case 2170: return 70;
        case 2190: return 80;
        default: return 0;
    }
}

void TallyVoice(const clsCharacter* u, bool yes) {
    if (u->mSenator != nullptr) {
        gPlayVoice(6000, (yes ? 60001 : 60002) + TallyVoiceOffset(u->mSenator->mClassId), 128, 0);
    } else if (u->mRecord != nullptr) {
        gPlayVoiceKind10(u->mGetModelNumber(), u->mRecord->variant, 128, -1);
    }
}

// Party voters plus attendees, clamped to the size of mVoterOrder so that the count can serve as
// the end of the walk through that array.
int32_t TallyVoterSpan(const stcAssemblySession* s) {
    int32_t n = s->mPartyVoterCount + g_AssemblyAttendees.mCount;
    return n < 0 ? 0 : (n > kVoterOrderCapacity ? kVoterOrderCapacity : n);
}

}  // namespace

// Restarts the count from its first step. There is a single running number, so a new call replaces
// one that is still under way.
void gSetRunningNumber(int64_t from, int64_t to, int32_t steps) {
    g_BattleRunningNumber.mPrevious = from;
    g_BattleRunningNumber.mValue = to;
    g_BattleRunningNumber.mSteps = steps;
    g_BattleRunningNumber.mStep = 0;
}

// Scales a weight to a bar length of 0 to 40, rounded to nearest: 30 of 80 gives 15, and 10 of 60
// gives 6.67, shown as 7. A total of zero or less gives an empty bar, which also avoids the
// division.
int32_t gVoteBarValue(int32_t weight, int32_t total) {
    if (total <= 0) return 0;
    const int32_t v = static_cast<int32_t>(40.0f * static_cast<float>(weight) / static_cast<float>(total) + 0.5f);
    return v < 0 ? 0 : (v > 40 ? 40 : v);
}

// Share of yes among the weight cast so far, on a scale of 0 to 40 and cut down, not rounded. 100
// against 110 gives 19.04, so 19. Sleepers and voters still to come do not count in it.
int32_t gVoteApproval(int32_t yes, int32_t no) {
    const int32_t cast = yes + no;
    if (cast <= 0) return 0;
    return static_cast<int32_t>(static_cast<float>(yes) / static_cast<float>(cast) * 40.0f);
}

// Half of the cast weight is enough: 300 against 300 gives 20 and passes, while 100 against 110
// gives 19 and fails. A vote in which no weight was cast passes too; without that first test its
// approval of 0 would fail it.
bool gVotePasses(int32_t yes, int32_t no) { return (yes == 0 && no == 0) || gVoteApproval(yes, no) >= 20; }

// Weights are kept in tenfold units. The session's total weight has to use the same unit, since a
// sleeping voter's result is subtracted from it and the bars divide by it.
int32_t gVoterWeight10(const stcAssemblySession* s, const clsCharacter* u) {
    if (u->mSenator != nullptr) return 10 * gSenatorVoteWeight(u->mSenator);
    return 10 * gLevelWeightBand(s, u->mRecord);
}

int32_t gVoterPosition(const stcAssemblySession* s, int32_t unit) {
    for (int32_t p = 0; p < kVoterOrderCapacity; ++p) {
        if (s->mVoterOrder[p] != kVoterEmpty && s->mVoterOrder[p] == unit) return p;
    }
    return -1;
}

// Moves the unit 12 units along one axis, chosen by its facing. A facing other than 180, 90 or -90
// is treated like the default one and adds to the third coordinate.
void gStepVoterBack(clsCharacter* u) {
    switch (u->mFacing) {
        case 180: u->mPos[2] -= 12.0f; break;
        case 90: u->mPos[0] += 12.0f; break;
        case -90: u->mPos[0] -= 12.0f; break;
        default: u->mPos[2] += 12.0f; break;
    }
}

// Motion 105 needs a record whose life state is not 2; a unit in state 2, or one without a record,
// gets 109 instead.
void gSetVoterNoPose(clsCharacter* u) {
    u->mSetColour(128, 128, 128, 128, 0);
    const bool plain = u->mRecord != nullptr && gGetCharacterLifeState(u->mRecord) != 2;
    u->mRequestMotion(plain ? 105 : 109);
    u->mTurnToInFrames(u->mFacing, 1);
    u->mSetIdleMotion();
}

// The order of the steps matters: certain bill types return yes before any roll, then favour sets
// the odds, then status 4 may flip the result, and mAllYes overrides both at the end. A null bill
// counts as type 0 and takes the normal path.
int32_t gDecideVote(stcAssemblySession* s, const stcWishDat* bill, clsCharacter* u) {
    const int32_t type = bill != nullptr ? bill->mType : 0;
    if (type == 403 || type == 404 || type == 411 || type == 450 || (type >= 501 && type <= 509)) return 1;
    int32_t a = 90;
    if (u->mSenator != nullptr) {
        // Favour shifts the threshold around 50 and is then held between 2 and 97: favour 20 gives
        // 70, favour 60 gives 110 and so 97, favour -99 gives 2. Voters who are not senators keep
        // the fixed 90.
        a = u->mFavour + 50;
        a = a < 2 ? 2 : (a > 97 ? 97 : a);
    }
    int32_t yes = gRand(100) <= a ? 1 : 0;
    if (TallyStatus(u, 4) && gRand(100) > 50) yes ^= 1;
    if (s->mAllYes != 0) yes = 1;
    return yes;
}

// Runs once a frame and handles at most one place in the voter order per timer round. When the
// timer reaches c it first redraws the bars from the votes so far, then either closes the vote or
// takes the next voter. While the game is paused the timer stands still.
void gCastNextVote(stcAssemblySession* s) {
    const int32_t c = g_VoteQuick != 0 ? 1 : 60;
    if (!TallyPaused()) ++g_VoteTimer;
    if (g_VoteTimer == c) {
        stcVoteScreen& v = g_VoteScreen;
        v.mYesBar = gVoteBarValue(g_VoteYesWeight, s->mTotalWeight);
        TallyPanel(s, 3, 2200, v.mYesBar);
        v.mYesMark = g_VoteYesWeight > g_VoteNoWeight ? 2402 : (g_VoteNoWeight > g_VoteYesWeight ? 2403 : 2401);
        TallyPanel(s, 5, v.mYesMark, 0);
        v.mNoBar = gVoteBarValue(g_VoteNoWeight, s->mTotalWeight);
        TallyPanel(s, 4, 2100, v.mNoBar);
        v.mNoMark = g_VoteNoWeight > g_VoteYesWeight ? 2302 : (g_VoteYesWeight > g_VoteNoWeight ? 2303 : 2301);
        TallyPanel(s, 6, v.mNoMark, 0);
    }
    if (g_VoteTimer < c) return;
    // The order is used up. State 110 is entered with mVoteResult already decided from the two
    // weights, and the timer is cleared for whatever uses it next.
    if (g_VotePosition > TallyVoterSpan(s)) {
        g_VoteTimer = 0;
        s->mState = 110;
        if (gVotePasses(g_VoteYesWeight, g_VoteNoWeight)) {
            s->mVoteResult = 1;
            gPlaySe(80);
        } else {
            s->mVoteResult = 0;
            gPlaySe(81);
        }
        return;
    }
    const int32_t position = g_VotePosition;
    // The position may equal kVoterOrderCapacity, because the end test above lets it reach the
    // span itself. The check keeps the read inside the array and treats that place as empty.
    const uint8_t unit = position < kVoterOrderCapacity ? s->mVoterOrder[position] : kVoterEmpty;
    clsCharacter* u = unit != kVoterEmpty && unit < kBattleUnitCount ? &g_BattleUnits[unit] : nullptr;
    // A special senator acts through the special senators' step, from its
    // place in their list; a unit of a special kind that is not listed (a
    // kind above 101, which the set-up keeps as an ordinary senator) votes
    // as the others do.
    int32_t listed = -1;
    for (int32_t k = 0; u != nullptr && k < g_SpecialSenatorCount && k < kSpecialSenatorCapacity; ++k) {
        if (g_SpecialSenatorUnits[k] == unit) listed = k;
    }
    if (listed >= 0 && u->mSenator != nullptr && u->mSenator->mKind > 90) {
        // The panels are hidden while the special senator acts. The position is advanced before
        // leaving, so when this function runs again it goes on with the next voter and does not
        // start the same senator twice.
        for (ChrAnmObj& p : s->mPanels) {
            if (p.mIsActive()) p.mSetVisibleQuiet(0);
        }
        gResetSpecialSenatorStep(listed);
        s->mState = 302;
        ++g_VotePosition;
        return;
    }
    // Sets the wait before the next place: at normal speed the timer restarts at 40 and needs 20
    // more frames to reach 60, in quick mode it restarts at 0 and needs one. An empty or inactive
    // place takes the same wait.
    g_VoteTimer = 2 * c / 3;
    if (u == nullptr || !u->mIsActive()) {
        ++g_VotePosition;
        return;
    }
    const int32_t yes = gDecideVote(s, gAssemblyCurrentBill(), u);
    ++g_VotePosition;
    u->mSetHpGauge(u->mRecord != nullptr ? u->mRecord->hp : 0, 0);
    if (yes != 0) {
        if (u->mSenator != nullptr) {
            // The side is written to the unit and, where there is a record, mirrored in its
            // reserve byte, so both copies must change together. A yes moves senators alone to
            // side 2, whereas a no puts any voter on side 1.
            u->mVoteTeam = 2;
            if (u->mRecord != nullptr) u->mRecord->reserve[kRecordSideReserveByte] = 2;
            u->mVotePose = 0;
        }
    } else {
        u->mVoteTeam = 1;
        if (u->mRecord != nullptr) u->mRecord->reserve[kRecordSideReserveByte] = 1;
        u->mVotePose = 2;
    }
    u->mSetColour(128, 128, 128, 128, 0);
    const int32_t w10 = gVoterWeight10(s, u);
    // The decision has been made by now, so a sleeper keeps the side and pose set above, but no
    // weight or count is added for either side. Taking its weight from the total lengthens the
    // other bars: 30 of 120 shows as 10, and after a sleeper of 40 leaves, 30 of 80 shows as 15.
    if (TallyStatus(u, 2)) {
        // Asleep: no vote, and the voter leaves the total.
        u->mVote = 255;
        TallyIconAt(u, 19);
        gPlaySeRate(715, 16000);
        s->mTotalWeight -= w10;
        --s->mVoterCount;
        return;
    }
    if (yes != 0) {
        u->mVote = 1;
        const int32_t old = g_VoteYesWeight;
        ++g_VoteYesCount;
        g_VoteYesWeight += w10;
        // The yes weight is already raised here, so the old value was saved beforehand to give the
        // running number its start. It counts up in 10 steps.
        gSetRunningNumber(old, g_VoteYesWeight, 10);
        TallyIconAt(u, gVoteYesIcon(s, u));
    } else {
        u->mVote = 0;
        ++g_VoteNoCount;
        g_VoteNoWeight += w10;
        gStepVoterBack(u);
        gSetVoterNoPose(u);
        TallyIconAt(u, gVoteNoIcon(s, u));
    }
    TallyVoice(u, yes != 0);
}

// The gauge's animation runs backwards: frame 0 is full approval and frame 40 is none, hence the
// 40 - approval here. In state 110 it is set straight to the final value, unless a bribe was used;
// then the frame chosen by TallyBribeEnd must stay, as mApproval still holds the result from
// before the bribe.
void gUpdateApprovalGauge(stcAssemblySession* s) {
    stcVoteScreen& v = g_VoteScreen;
    if (s->mState == 110 && g_BribeUsed == 0) {
        const int32_t frame = 40 - s->mApproval;
        ChrAnmObj& p = s->mPanels[0];
        if (p.mIsActive() && p.mAnim != nullptr) p.mAnim->mRestart(frame);
        return;
    }
    if (s->mState != 301 && s->mState != 302) return;
    const int32_t cast = g_VoteYesWeight + g_VoteNoWeight;
    // Comparing with the last cast weight starts the easing once per change instead of on each
    // frame. A sleeping voter adds nothing to the cast weight and so does not move the gauge.
    if (cast > 0 && cast != v.mLastCast) {
        v.mLastCast = cast;
        v.mEase = 4;
    }
    if (v.mEase <= 0) return;
    --v.mEase;
    if (v.mEase <= 0) return;
    s->mPreviousApproval = s->mApproval;
    s->mApprovalRatio = cast > 0 ? static_cast<float>(g_VoteYesWeight) / static_cast<float>(cast) : 0.0f;
    s->mApproval = static_cast<int32_t>(s->mApprovalRatio * 40.0f);
    // Covers the rest of the way in three frames, dividing by 3, 2 and 1. From 40 to a target of
    // 25 the gauge goes to 35, 30 and 25. The last division by 1 lands exactly on the target,
    // whatever the earlier integer divisions dropped.
    v.mGauge += (40 - s->mApproval - v.mGauge) / v.mEase;
    ChrAnmObj& p = s->mPanels[0];
    if (p.mIsActive() && p.mAnim != nullptr) p.mAnim->mRestart(v.mGauge);
}

// ---- The bribe.
int64_t gBribePrice() {
    const uint8_t* row = gFindItemRow(kTallyBribeItem);
    if (row == nullptr) return 0;
    return static_cast<int32_t>(Zant::Core::ReadU32(row + kTallyItemRowPrice));
}

bool gBribeOffered() { return g_BribeUsed == 0 && gBribePrice() > 0; }

// Adds up what it takes to lift the remaining voters to a favour of 120 at one price per 10
// points. Those who voted yes, sleep or are already at 120 are passed over.
int64_t gBribeSuggestion(const stcAssemblySession* s) {
    const int64_t price = gBribePrice();
    if (price <= 0) return 0;
    int64_t sum = 0;
    for (int32_t p = 0; p < kVoterOrderCapacity; ++p) {
        const uint8_t unit = s->mVoterOrder[p];
        if (unit == kVoterEmpty || unit >= kBattleUnitCount) continue;
        const clsCharacter& u = g_BattleUnits[unit];
        if (u.mVote == 1 || u.mVote == 255 || u.mFavour >= 120) continue;
        // Number of steps of 10 needed to reach at least 120: favour 50 gives 69 / 10 + 1 = 7, and
        // favour 119 gives 1.
        sum += static_cast<int64_t>((119 - u.mFavour) / 10 + 1) * price;
        // Stopping inside the loop keeps the sum from growing far past the cap.
        if (sum >= kTallyBribeCap) return kTallyBribeCap;
    }
    return sum;
}

// Chance of success from 1 to 99: the mean favour of the voters not yet won over, after the amount
// has been spent on them. With price 100 and a single voter at favour 50, an amount of 700 buys 3
// steps and gives 80. If there is no such voter the result is 1.
int32_t gBribeChance(const stcAssemblySession* s, int64_t amount) {
    const int64_t price = gBribePrice();
    int64_t steps = price > 0 ? amount / (2 * price) : 0;
    int32_t count = 0;
    int64_t sum = 0;
    for (int32_t p = 0; p < kVoterOrderCapacity; ++p) {
        const uint8_t unit = s->mVoterOrder[p];
        if (unit == kVoterEmpty || unit >= kBattleUnitCount) continue;
        const clsCharacter& u = g_BattleUnits[unit];
        if (u.mVote == 1 || u.mVote == 255) continue;
        ++count;
        int32_t f = u.mFavour;
        // The steps are spent in voting order, filling one voter up to 120 before the next gets
        // any, so a small amount may leave the later ones untouched.
        while (f < 120 && steps > 0) {
            f += 10;
            --steps;
        }
        if (f > 100) f = 100;
        // Status 4 fixes the voter's share at 50 whatever was paid, although the steps spent on it
        // above are gone.
        if (TallyStatus(&u, 4)) f = 50;
        sum += f;
    }
    if (count == 0) return 1;
    int64_t h = sum / count;
    if (h <= 0) h = 1;
    return static_cast<int32_t>(h > 99 ? 99 : h);
}

// Starts the entry with the suggestion, or with the money at hand if that is less. Negative money
// counts as zero, so the starting amount is never below zero.
void gPrepareBribe(stcAssemblySession* s) {
    int64_t suggestion = gBribeSuggestion(s);
    if (suggestion > kTallyBribeCap) suggestion = kTallyBribeCap;
    s->mBribeSuggestion = suggestion;
    const int64_t money = g_GameWork.money > 0 ? g_GameWork.money : 0;
    s->mBribeAmount = suggestion < money ? suggestion : money;
    s->mBribeDigitCursor = 0;
    s->mState = 120;
}

namespace {

int64_t TallyPow10(int32_t n) {
    int64_t v = 1;
    for (int32_t i = 0; i < n; ++i) v *= 10;
    return v;
}

// Replaces the vote's weights with 100 to 0 or 0 to 100, so that gVotePasses gives the same answer
// as mVoteResult. On success the gauge is set to frame 0, which is full approval.
void TallyBribeEnd(stcAssemblySession* s, bool success) {
    g_VoteTimer = 0;
    s->mState = 110;
    if (success) {
        g_VoteYesWeight = 100;
        g_VoteNoWeight = 0;
        s->mVoteResult = 1;
        ChrAnmObj& p = s->mPanels[0];
        if (p.mIsActive()) {
            p.mSetVisibleQuiet(1);
            if (p.mAnim != nullptr) p.mAnim->mRestart(0);
        }
        gPlaySe(80);
    } else {
        g_VoteYesWeight = 0;
        g_VoteNoWeight = 100;
        s->mVoteResult = 0;
    }
}

bool TallyDecided(bool click) { return gIsButtonPressed(8, 0) == 2 || click; }

// The cursor service may be absent; a null function pointer then simply reads as no button.
bool TallyMouse(uint32_t mask) {
    const stcCursorServices& c = gCursorServices();
    return c.mMouseButtons != nullptr && c.mMouseButtons(mask);
}

}  // namespace

// One frame of entering the amount: it applies a single input, clamps, draws, then checks for
// confirming or cancelling. Nothing happens while a script is running. The cursor counts digits
// from the right, with 0 as the units.
void gAssemblyBribeStep(stcAssemblySession* s) {
    if (script.mIsAnyScriptRunning()) return;
    const int64_t money = g_GameWork.money > 0 ? g_GameWork.money : 0;
    int32_t& cursor = s->mBribeDigitCursor;
    if (cursor < 0 || cursor >= kTallyDigits) cursor = 0;
    auto held = [](int32_t b) { return gIsButtonPressed(b, 0) != 0 || gIsButtonHeldRaw(b, 0); };
    int64_t amount = s->mBribeAmount;
    bool changed = false;
    if (held(0)) {
        cursor = cursor == 12 ? 0 : cursor + 1;
        // The button states are reset on reaching the top digit, the last stop before the cursor
        // wraps round to the units; moving the other way does the same at the units.
        if (cursor == 12) gResetButtonStates();
        changed = true;
    } else if (held(2)) {
        cursor = cursor == 0 ? 12 : cursor - 1;
        if (cursor == 0) gResetButtonStates();
        changed = true;
    } else if (held(3) || TallyMouse(0x800)) {
        const int64_t unit = TallyPow10(cursor);
        const int64_t digit = amount / unit % 10;
        // Going up from 9 takes the digit back to 0 without a carry, so the neighbouring digits
        // stay as they are: 1950 with the cursor on the hundreds becomes 1050. Counting down from
        // 0 to 9 works the same way.
        amount += digit == 9 ? -9 * unit : unit;
        if (digit == 8) gResetButtonStates();
        changed = true;
    } else if (held(1) || TallyMouse(0x1000)) {
        const int64_t unit = TallyPow10(cursor);
        const int64_t digit = amount / unit % 10;
        amount += digit == 0 ? 9 * unit : -unit;
        if (digit == 1) gResetButtonStates();
        changed = true;
    }
    // This limit can change other digits as well: with 1200 at hand, raising the thousands of 1100
    // gives 2100, which is cut to 1200. The payment below relies on it to keep the money from
    // going negative.
    if (amount > money) amount = money;
    if (amount < 0) amount = 0;
    s->mBribeAmount = amount;
    if (changed) gPlaySe(2);
    const int32_t chance = gBribeChance(s, amount);

    // Drawing.
    static constexpr int32_t kVeil[4] = {64, 0, 0, 64};
    static constexpr int32_t kPlain[4] = {128, 128, 128, 128};
    static constexpr int32_t kLit[4] = {128, 128, 64, 128};
    static constexpr int32_t kFaded[4] = {128, 128, 128, 48};
    gDrawRect(0, 0, 6, 960, 544, kVeil, 7);
    char line[160];
    std::snprintf(line, sizeof line, "%lld%s", static_cast<long long>(s->mBribeSuggestion), gGetTextOrEmpty(80528));
    const int32_t textWidth = gGetTextWidth(line, 1.0f);
    // 546 is 13 digits of 42 pixels, so the window fits the full number even when the text line is
    // shorter.
    const int32_t w = textWidth > 546 ? textWidth : 546;
    const int32_t x = (940 - (w + 20)) / 2;
    gDrawWindowFrame(x, 194, 35, w + 20, 156, 7);
    gDrawText(x + 10, 200, 35, kPlain, line, 7, 0);
    gDrawText(x + 10, 228, 35, kPlain, gGetTextOrEmpty(80526), 7, 0);
    char chanceLine[160];
    // The text itself is the format string, so text 80527 must take exactly one int argument, in
    // every language.
    std::snprintf(chanceLine, sizeof chanceLine, gGetTextOrEmpty(80527), chance);
    gDrawText(x + 10, 256, 35, kPlain, chanceLine, 7, 0);
    // Stays 0 for an amount of zero, so the units digit is still drawn plainly while the leading
    // zeros above it are faded.
    int32_t highest = 0;
    for (int32_t i = 0; i < kTallyDigits; ++i) {
        if (amount / TallyPow10(i) % 10 != 0) highest = i;
    }
    const int32_t right = x + w + 13;
    int32_t clickedDigit = -1;
    int32_t px = -1, py = -1;
    const stcCursorServices& c = gCursorServices();
    if (c.mMousePosition != nullptr) c.mMousePosition(&px, &py);
    for (int32_t i = 0; i < kTallyDigits; ++i) {
        // Digits are laid out from right to left; the box used for the mouse test has the same
        // left edge and the same 42-pixel width as the drawn digit.
        const int32_t dx = right - 42 * i;
        const int64_t digit = amount / TallyPow10(i) % 10;
        const int32_t* colour = i == cursor ? kLit : (i > highest ? kFaded : kPlain);
        char d[4];
        std::snprintf(d, sizeof d, "%d", static_cast<int32_t>(digit));
        gDrawTextScaled(dx - 42, 290, 35, colour, d, 1.5f, 1.5f, 7, 0);
        if (px >= dx - 42 && px < dx && py >= 290 && py < 350) clickedDigit = i;
    }

    const bool click = clickedDigit >= 0 && TallyMouse(0x1);
    if (TallyDecided(click)) {
        if (click) cursor = clickedDigit;
        gDisableInputThisFrame();
        // An amount of zero cannot be confirmed: the sound plays and the entry stays open with
        // nothing paid.
        if (amount == 0) {
            gPlaySe(4);
            return;
        }
        gPlaySe(15);
        // The money is taken before the roll, so it is lost on a failed bribe too. The chance used
        // is the one shown in this frame, computed from the clamped amount.
        g_GameWork.money -= amount;
        gEffectAnimeStopAllOff();
        g_BribeUsed = 1;
        TallyBribeEnd(s, gRand(101) < chance);
        return;
    }
    if (gIsButtonPressed(7, 0) == 2 || TallyMouse(0x400)) {
        gDisableInputThisFrame();
        gPlaySe(3);
        s->mBribeDigitCursor = 0;
        // Cancelling ends the vote as failed, but costs nothing and leaves g_BribeUsed as it was,
        // so the gauge goes on showing the real approval.
        TallyBribeEnd(s, false);
    }
}

// ---- Counters.
uint16_t gWelcomeGiftCount() { return TallyReadWork<uint16_t>(kTallyWelcomeAt); }
void gAddWelcomeGift() {
    const uint16_t v = gWelcomeGiftCount();
    if (v < 9999) TallyWriteWork<uint16_t>(kTallyWelcomeAt, static_cast<uint16_t>(v + 1));
}
int32_t gFailedVoteCount() { return TallyReadWork<int32_t>(kTallyFailedAt); }
void gAddFailedVote() {
    const int32_t v = gFailedVoteCount();
    if (v < 30000) TallyWriteWork<int32_t>(kTallyFailedAt, v + 1);
}
void gAddSenatorBattle() {
    const uint16_t v = gSenatorBattleCount();
    if (v < 30000) TallyWriteWork<uint16_t>(kTallyBattlesAt, static_cast<uint16_t>(v + 1));
}
uint16_t gSenatorBattleCount() { return TallyReadWork<uint16_t>(kTallyBattlesAt); }
int8_t gStealsUsed() { return TallyReadWork<int8_t>(kTallyStealsUsedAt); }
void gSetStealsUsed(int8_t value) { TallyWriteWork<int8_t>(kTallyStealsUsedAt, value); }
// An id outside the table reads as zero defeats, which keeps the access within the 128 counters.
uint16_t gSenatorDefeatCount(int32_t id) {
    if (id < 0 || id >= kSenatorCapacity) return 0;
    return TallyReadWork<uint16_t>(kTallyDefeatsAt + 2 * static_cast<size_t>(id));
}

// Lowers the senator's favour and counts the defeat. A target that is null or not a senator is
// ignored.
void gAssemblySenatorDefeated(clsCharacter* target) {
    if (target == nullptr || target->mSenator == nullptr) return;
    stcSenatorEntry* e = target->mSenator;
    const int32_t loss = 1 + gRand(5);
    if (e->mFavour > -99) {
        // Worked out in 32 bits and held at -99 before it is narrowed: favour -97 with a loss of 4
        // gives -101, stored as -99. Favour already at the floor is not touched.
        const int32_t mood = e->mFavour - loss;
        e->mFavour = static_cast<int8_t>(mood < -99 ? -99 : mood);
    }
    // The id is the entry's index in the senator table, found by pointer difference, so the entry
    // must point into that table. The range check guards the counter write that follows.
    const int32_t id = static_cast<int32_t>(e - gSenatorEntries());
    if (id < 0 || id >= kSenatorCapacity) return;
    const size_t at = kTallyDefeatsAt + 2 * static_cast<size_t>(id);
    const uint16_t v = TallyReadWork<uint16_t>(at);
    if (v < 9999) TallyWriteWork<uint16_t>(at, static_cast<uint16_t>(v + 1));
}
