// The squad selection (task 57) over arbitrary map records and roster
// characters (saved data): the input gives 24 map records' words (active,
// unlock word, id, done word, name bytes; spread over the first 400 records
// the stage list reads and past them), game flags 2161-2163, the roster
// count (any 16-bit value) and per roster record its use, level, class,
// stats, squad mark and slot bytes, then the category and the picks. The
// lists are built as the screen builds them, the leader and members picked
// from them as the screen picks, each screen drawn a frame with the game's
// hooks installed, and the squad started and written back. Every list keeps
// within its capacity and names only records that qualify.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/squad.h"
#include "game/rt560e/screens/facility/facility_screens.h"
#include "game/rt560e/screens/facility/squad_select.h"
#include "byte_reader_fuzz.h"
#include "game_hooks_fuzz.h"

namespace {

using bytefuzz::Check;
using bytefuzz::Reader;

constexpr int32_t kRecordAt[24] = {0,   1,   2,   3,   4,   5,   10,  50,  99,  100, 150, 200,
                                   250, 300, 350, 390, 397, 398, 399, 400, 401, 450, 498, 499};

void FillMapRecords(Reader& in) {
    for (int32_t at : kRecordAt) {
        stcMapRecord& r = g_GameWork.mapRecords[at];
        r.active = in.u8();
        r.value56 = in.u16();
        // Mostly squad stage ids (9000s ending in 1), some anything.
        const uint16_t id = in.u16();
        r.mapId = (id & 1) != 0 ? static_cast<uint16_t>(9001 + 10 * ((id >> 1) % 50)) : id;
        r.value48 = in.u16();
        for (size_t k = 0; k < sizeof r.bytes58; ++k) r.bytes58[k] = in.u8() % 2 == 0 ? 0 : 'a' + k % 26;
    }
}

void FillRoster(Reader& in) {
    g_GameWork.rosterCount = in.u16();
    for (int32_t i = 0; i < kRosterCapacity; ++i) {
        stcCharaRecord& r = g_GameWork.roster[i];
        r.mClear();
        const uint8_t use = in.u8();
        if (use == 0) continue;
        r.inUse = use;
        r.charaNumber = 100 + i;
        r.level = static_cast<int16_t>(in.u16());
        r.classId = in.u16();
        for (int32_t s = 0; s < 8; ++s) r.stat[s] = static_cast<int64_t>(in.i32()) << (in.u8() % 33);
        r.hp = in.i32();
        r.facilityValue = static_cast<int16_t>(in.u8() & 1);
        gSquadLeaderSlot(r) = in.u8() % 3;
        gSquadMemberSlot(r) = in.u8() % 12;
        std::memcpy(r.name, "name", 5);
    }
}

int32_t Roster() {
    const int32_t n = g_GameWork.rosterCount;
    return n < kRosterCapacity ? n : kRosterCapacity;
}

void CheckCandidates(const int32_t* list, int32_t count, int32_t category, bool unmarked) {
    Check(count >= 0 && count <= kSquadCandidateCapacity);
    for (int32_t i = 0; i < count; ++i) {
        Check(list[i] >= 0 && list[i] < Roster());
        const stcCharaRecord& r = g_GameWork.roster[list[i]];
        Check(r.mIsInUse() && gSquadFitsCategory(category, &r));
        if (unmarked) Check(!gSquadMarked(r));
    }
    for (int32_t i = count; i < kSquadCandidateCapacity; ++i) Check(list[i] == -1);
}

// One frame of the screen in `state` (the screen's own call, not its first).
void Frame(stcSquad& squad, int32_t state) {
    squad.mState = state;
    gSquadSelectTask(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    static stcGameWork* fresh = new stcGameWork;
    std::memcpy(static_cast<void*>(&g_GameWork), static_cast<const void*>(fresh), sizeof *fresh);
    Reader in{data, size};
    FillMapRecords(in);
    for (int32_t flag : {2161, 2162, 2163}) {
        if ((in.u8() & 1) != 0) gSetGameFlag(flag);
    }
    FillRoster(in);

    stcSquad& squad = *gGetSquad();
    gSquadReset(&squad);
    // The category menu's four rows.
    squad.mCategory = in.u8() % kSquadCategoryCount;

    squad.mBuildStageList();
    Check(squad.mStageCount >= 0 && squad.mStageCount <= kSquadStageCapacity);
    for (int32_t i = 0; i < squad.mStageCount; ++i) {
        Check(squad.mStages[i] < kSquadStageSearch);
        const stcMapRecord& r = g_GameWork.mapRecords[squad.mStages[i]];
        Check(r.active != 0 && r.value56 != 0 && r.mapId >= 9000 && r.mapId % 10 == 1);
        Check(i == 0 || squad.mStages[i] > squad.mStages[i - 1]);
    }
    squad.mStageCursor = {};
    if (squad.mStageCount > 0) squad.mStageCursor.mTop = in.u8() % squad.mStageCount;
    Frame(squad, kSquadStageList);

    // The leader: the candidates, one picked and marked as the screen does.
    squad.mBuildLeaderCandidates();
    CheckCandidates(squad.mLeaderCandidates, squad.mLeaderCandidateCount, squad.mCategory, true);
    squad.mLeaderCandidateCursor = {};
    squad.mLeaderCursor = {};
    squad.mFocus = 0;
    Frame(squad, kSquadChooseLeader);
    if (squad.mLeaderCandidateCount > 0) {
        const int32_t index = squad.mLeaderCandidates[in.u8() % squad.mLeaderCandidateCount];
        g_GameWork.roster[index].facilityValue = 1;
        squad.mChosenLeader[0] = index;
        squad.mLeaderCount = 1;
        squad.mLeaderCandidateCursor.mTop = in.u8() % squad.mLeaderCandidateCount;
        squad.mRefreshLeaderCandidates();
        CheckCandidates(squad.mLeaderCandidates, squad.mLeaderCandidateCount, squad.mCategory, true);
        Frame(squad, kSquadChooseLeader);
        gSquadCopyCharacter(&squad.mLeader[0], g_GameWork.roster[index]);
    }

    // The members: up to nine picked from the candidates, then the refresh.
    squad.mBuildMemberCandidates();
    CheckCandidates(squad.mMemberCandidates, squad.mMemberCandidateCount, squad.mCategory, true);
    squad.mMemberCandidateCursor = {};
    squad.mMemberCursor = {};
    Frame(squad, kSquadChooseMembers);
    const int32_t picks = in.u8() % (kSquadMemberCount + 1);
    for (int32_t k = 0; k < picks && squad.mMemberCandidateCount > 0 && squad.mMemberCount < kSquadMemberCount; ++k) {
        const int32_t index = squad.mMemberCandidates[in.u8() % squad.mMemberCandidateCount];
        stcCharaRecord& r = g_GameWork.roster[index];
        gSquadCopyCharacter(&squad.mMembers[squad.mMemberCount], r);
        r.facilityValue = 1;
        squad.mChosenMembers[squad.mMemberCount++] = index;
        squad.mRefreshMemberCandidates();
        CheckCandidates(squad.mMemberCandidates, squad.mMemberCandidateCount, squad.mCategory, true);
        for (int32_t m = 0; m < kSquadMemberCount; ++m) {
            const int32_t chosen = squad.mChosenMembers[m];
            Check(chosen == -1 || (chosen >= 0 && chosen < Roster() && gSquadMarked(g_GameWork.roster[chosen])));
        }
        // A record the refresh dropped leaves the count above the list.
        int32_t kept = 0;
        while (kept < kSquadMemberCount && squad.mChosenMembers[kept] != -1) ++kept;
        squad.mMemberCount = static_cast<int16_t>(kept);
    }
    Frame(squad, kSquadChooseMembers);
    Frame(squad, kSquadConfirmStart);

    // The start and the write-back after a battle without units.
    gSquadStart(&squad);
    Check(squad.mState == kSquadDone);
    gSquadWriteBack();
    for (int32_t i = 0; i < kSquadMemberCount; ++i) Check(squad.mMembers[i].hp == 0 || !squad.mMembers[i].mIsInUse());
    gSquadReset(&squad);
    for (int32_t i = 0; i < kRosterCapacity; ++i) g_GameWork.roster[i].facilityValue = 0;
    return 0;
}
