// WISH.dat, senator.dat and senator2.dat rows and the game work's senator
// entries (with their count word) from the input, bound as the database and a
// loaded game bind them, then run through the assembly as it runs them: every
// row's listing, refusal and cost for a proposer, the attendees drawn, the
// approval estimates, a favour change with its spread, and the hall's set-up
// (filter, sort, seating, statuses, goods), then with a proposer chosen the
// hall again and a quick vote to its result with a special senator of each
// kind (from the input), each vote frame ending with the draw callbacks the
// game's frame runs (the effect animations among them). Counts, kinds, slots
// and levels come from the input; nothing may be read outside the rows or
// written outside the hall's lists, and once the hall is released every
// animation player and draw callback the input took is back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/senator_entry.h"
#include "game/rt560e/screens/assembly/assembly.h"
#include "game/rt560e/screens/assembly/assembly_hall.h"
#include "game/rt560e/screens/assembly/assembly_vote.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/screens/assembly/bill_rules.h"
#include "game/rt560e/screens/assembly/senator_rules.h"
#include "game_hooks_fuzz.h"
#include "screen_frames_fuzz.h"

namespace {

std::vector<uint8_t> Member(const uint8_t* data, size_t size, size_t* at, size_t rowSize, uint16_t rows) {
    std::vector<uint8_t> bytes(4 + rowSize * rows, 0);
    bytes[0] = static_cast<uint8_t>(rows);
    bytes[1] = static_cast<uint8_t>(rows >> 8);
    for (size_t i = 4; i < bytes.size() && *at < size; ++i) bytes[i] = data[(*at)++];
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    if (size < 6 || size > (1u << 17)) return 0;
    screenfuzz::TakenBack taken;
    size_t at = 6;
    std::vector<uint8_t> wish = Member(data, size, &at, stcWishDat::kRowSize, 1 + data[0] % 8);
    std::vector<uint8_t> senators = Member(data, size, &at, stcSenatorDat::kRowSize, data[1] % 4);
    std::vector<uint8_t> relations = Member(data, size, &at, stcSenatorRelationDat::kRowSize, data[2] % 4);
    gSeedRand(data[3]);
    // The saved senator entries and their count word, as a loaded game holds
    // them.
    std::memset(g_GameWork.block659624, 0, sizeof g_GameWork.block659624);
    for (size_t i = 0; i < sizeof g_GameWork.block659624 && at < size; ++i) g_GameWork.block659624[i] = data[at++];
    g_GameWork.word1505482 = static_cast<int16_t>(data[4] | (data[5] << 8));
    gBindDataBase(&g_WishDat, wish.data(), wish.size(), "WISH.dat");
    gBindDataBase(&g_SenatorDat, senators.data(), senators.size(), "senator.dat");
    gBindDataBase(&g_SenatorRelationDat, relations.data(), relations.size(), "senator2.dat");

    stcCharaRecord& proposer = g_GameWork.roster[0];
    proposer.mClear();
    proposer.classId = static_cast<uint16_t>(data[3] * 13);
    proposer.points = data[4] * 1000u;
    proposer.byte4447 = data[5];
    g_GameWork.rosterCount = 1;
    char text[kBillRefusalSize];
    g_AssemblyAttendees = {};
    gPickVoteAttendees(36);
    for (int32_t i = 0; i < g_WishDat.mCount; ++i) {
        const stcWishDat* row = &g_WishDat.mRows[i];
        gWishIsOffered(row, &proposer);
        gWishGetRefusal(row, &proposer, text);
        gWishGetCost(row, &proposer);
        gEstimateApproval(row, &proposer);
    }
    // A favour change over the first placed senators.
    std::memset(g_AssemblySession.mVoterOrder, kVoterEmpty, sizeof g_AssemblySession.mVoterOrder);
    for (int32_t i = 0; i < 4 && i < gSenatorCount(); ++i) {
        g_BattleUnits[i].mSenator = &gSenatorEntries()[i];
        g_AssemblySession.mVoterOrder[i] = static_cast<uint8_t>(i);
    }
    gChangeSenatorFavour(&g_AssemblySession, &g_BattleUnits[0], static_cast<int8_t>(data[0]));
    for (int32_t i = 0; i < 4; ++i) g_BattleUnits[i].mSenator = nullptr;
    // The hall's set-up over the drawn attendees (the proposer is none: the
    // set-up ends as a failed request once the senators are seated).
    gAssemblyOpen();
    gSetupAssemblyHall(&g_AssemblySession);
    gReleaseBattleUnits(0);
    // The vote run on: the proposer chosen, the hall set up again, the last
    // senator made special of a kind from the input, and the quick vote cast
    // to its result (no action scripts: each action ends at once).
    proposer.hp = proposer.stat[0] = 10;
    if (gAssemblyChooseProposer(0)) {
        g_AssemblyAttendees = {};
        gPickVoteAttendees(36);
        if (gSetupAssemblyHall(&g_AssemblySession)) {
            stcAssemblySession& s = g_AssemblySession;
            const int32_t last = s.mLastSenatorPosition;
            if (last >= 0 && s.mVoterOrder[last] != kVoterEmpty && g_SpecialSenatorCount == 0) {
                clsCharacter& u = g_BattleUnits[s.mVoterOrder[last]];
                if (u.mSenator != nullptr) {
                    u.mSenator->mKind = static_cast<uint8_t>(91 + data[0] % 11);
                    g_SpecialSenatorUnits[0] = static_cast<int16_t>(s.mVoterOrder[last]);
                    g_SpecialSenatorCount = 1;
                    u.mDisplayKind = data[1] & 1;
                }
            }
            g_SpecialVoteYes = data[2] & 1;
            s.mAllYes = data[3] & 1;
            g_VoteYesWeight = g_VoteNoWeight = g_VoteYesCount = g_VoteNoCount = 0;
            g_VotePosition = g_VoteTimer = 0;
            g_VoteQuick = 1;
            s.mState = 301;
            for (int32_t frame = 0; frame < 4000 && (s.mState == 301 || s.mState == 302); ++frame) {
                gBeginScriptFrame();
                gAssemblySessionStep(&s, 1);
                screenfuzz::EndFrame();
            }
            gReleaseAssemblyHall(&s);
        }
        gReleaseBattleUnits(0);
        g_SpecialSenatorCount = 0;
    }
    g_WishDat.mClear();
    g_SenatorDat.mClear();
    g_SenatorRelationDat.mClear();
    if (!taken.Check()) std::abort();
    return 0;
}
