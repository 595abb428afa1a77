#pragma once
// The squad of the post-game squad battles: the characters the squad
// selection assembles and the battle reads while game flag 8611 (squad mode)
// is set. One object for the whole run, built by the first gGetSquad; its
// record groups are destroyed at exit in the reverse order of their
// construction (members, leader, work record). Main thread.

#include <cstdint>

#include "game/rt560e/game/character/chara_record.h"

inline constexpr int32_t kSquadMemberCount = 9;

struct stcSquad {
    // Header values of the squad selection, zero after construction.
    int64_t mHeader64[7] = {};
    int32_t mHeader32[8] = {};
    // Cleared by gSquadReset.
    int32_t mEnded = 0;
    // The squad's grade, 0-3 in use.
    int32_t mMode = 0;
    uint8_t mByteFlag = 0;
    // Built with the object; the reset leaves it alone.
    stcCharaRecord mWorkRecord;
    stcCharaRecord mLeader[1];
    stcCharaRecord mMembers[kSquadMemberCount];

    int32_t mGetMode() const { return mMode; }
    // The leader when its record is in use: the number written (0 or 1).
    int32_t mGetLeaders(stcCharaRecord** out, int32_t capacity);
    // Slot i is member i, null for a record not in use; the slots written.
    int32_t mGetMembers(stcCharaRecord** out, int32_t capacity);
};

// The one squad; the first call builds it and, through gSquadReset, switches
// squad mode on. Later calls change nothing.
stcSquad* gGetSquad();
// Clears the header values and the end flag, sets direction input mode 2,
// clears the leader and member records and the 160 temporary character
// records, and sets game flag 8611.
void gSquadReset(stcSquad* squad);
// The squad's stage bonus on the current map: 9101-9105, 9201-9205,
// 9301-9305, 9401-9405 are stages 1-20, any other map 1.
int32_t gGetSquadBonus(const stcSquad* squad);

// The input's direction mode as the squad reset sets it. Installed by the
// game's hook set-up (the input lives above the game rules); none until then.
extern void (*g_SquadDirectionInputHook)(int32_t mode);
