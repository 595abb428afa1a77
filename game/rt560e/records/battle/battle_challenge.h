#pragma once
// The battle challenge of the mode-points battles (game flag 3434): one goal
// a battle may set, of a kind, a size and the points it gives once met.
// Main thread only.

#include <cstdint>

struct stcBattleChallenge {
    int16_t mActive = 0;
    int16_t mKind = 0;
    int16_t mMetCount = 0;
    int16_t mSize = 0;
    int16_t mPoints = 0;
    int16_t mCounter = 0;

    // Active, of the kind and not met yet.
    bool mIsOpen(int32_t kind) const { return mActive != 0 && mKind == kind && mMetCount == 0; }
    // Counts the challenge met; its points.
    int32_t mMeet();
};
extern stcBattleChallenge g_BattleChallenge;

// Kind 1: a steal from a unit of another team (target team byte not 0).
// Meets an open challenge of kind 1; its points in *points.
bool gMeetStealChallenge(int32_t targetTeam, int32_t* points);
// Kind 7: a tower attack joined by `members` units besides the leader meets
// an open challenge of kind 7 when members >= its size - 1; its points in
// *points.
bool gMeetTowerChallenge(int32_t members, int32_t* points);
// Kind 6: a finished throw merge meets an open challenge of kind 6 once its
// counter has reached its size; its points in *points.
bool gMeetMergeChallenge(int32_t* points);
// Kind 8: a thrown unit of team 1 that was relayed `relays` times meets an
// open challenge of kind 8 when relays >= its size; its points in *points.
bool gMeetRelayChallenge(int32_t team, int32_t relays, int32_t* points);
