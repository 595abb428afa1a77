/*
 * Owns the one squad object, resets it, lists its leader and members, and turns the current map
 * into a stage number. The first gGetSquad call runs gSquadReset, so it also changes game flags
 * and the temporary records.
 */
#include "game/rt560e/game/gamefuncs/squad.h"

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/script/script_roster.h"

void (*g_SquadDirectionInputHook)(int32_t mode) = nullptr;

int32_t stcSquad::mGetLeaders(stcCharaRecord** out, int32_t capacity) {
    if (out == nullptr || capacity < 1 || !mLeader[0].mIsInUse()) return 0;
    out[0] = &mLeader[0];
    return 1;
}

int32_t stcSquad::mGetMembers(stcCharaRecord** out, int32_t capacity) {
    if (out == nullptr) return 0;
    const int32_t n = capacity < kSquadMemberCount ? (capacity < 0 ? 0 : capacity) : kSquadMemberCount;
    // Positions are kept: with members 0 and 2 in use, out[1] is null.
    for (int32_t i = 0; i < n; ++i) out[i] = mMembers[i].mIsInUse() ? &mMembers[i] : nullptr;
    return n;
}

stcSquad* gGetSquad() {
    static stcSquad* const squad = [] {
        static stcSquad object;
        gSquadReset(&object);
        object.mByteFlag = 0;
        return &object;
    }();
    return squad;
}

// mMode, mByteFlag and mWorkRecord keep their values through a reset.
void gSquadReset(stcSquad* squad) {
    if (squad == nullptr) return;
    for (int64_t& value : squad->mHeader64) value = 0;
    for (int32_t& value : squad->mHeader32) value = 0;
    squad->mEnded = 0;
    if (g_SquadDirectionInputHook != nullptr) g_SquadDirectionInputHook(2);
    squad->mLeader[0].mClear();
    for (stcCharaRecord& member : squad->mMembers) member.mClear();
    gClearTempCharaRecords();
    gSetGameFlag(8611);
}

int32_t gGetSquadBonus(const stcSquad*) {
    const int32_t mapId = g_GameWork.currentMap.mapId;
    const int32_t area = mapId / 100;
    const int32_t floor = mapId % 100;
    if (area < 91 || area > 94 || floor < 1 || floor > 5) return 1;
    // Map 9203 splits into area 92 and floor 3, giving 1 * 5 + 3 = 8.
    return (area - 91) * 5 + floor;
}
