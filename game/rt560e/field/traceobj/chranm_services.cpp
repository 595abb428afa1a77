/*
 * Asks the animation-table banks for animation files and reports when they are there. Each call
 * checks that the id fits 16 bits before it reaches a bank, and the character requests go to bank
 * 2 once the main archive is known to hold the file. A caller either polls with the slot from
 * gRequestBankAnime or blocks in one of the waiting calls.
 */
#include "game/rt560e/field/traceobj/chranm_services.h"

#include <cstdio>

#include "anm/anm_file.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/kit/system/arc_motion.h"
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/kit/system/task.h"

stcChrAnmGameState g_ChrAnmGameState = {};

// Only the low byte counts: 256 stores 0 and leaves the switch off.
void gSetDirectionVariantSwitch(int32_t value) { g_ChrAnmGameState.mStagger = static_cast<uint8_t>(value & 0xFF); }

// An id that is held but still loading is requested again and its slot returned, so the caller can
// poll it.
int32_t gRequestBankAnime(int32_t bank, int32_t animId) {
    stcAnimeTableBank* b = gGetAnimeTableBank(bank);
    if (b == nullptr || animId < 0 || animId > 0xFFFF) return -1;
    const uint16_t id = static_cast<uint16_t>(animId);
    const int32_t held = b->mFindSlot(id);
    if (held >= 0 && b->mIsLoaded(held)) return -1;
    b->mRequest(id, 1, 0);
    return b->mFindSlot(id);
}

// A bad slot answers true, so the -1 of gRequestBankAnime can be passed straight in without a poll
// that never ends.
bool gIsBankAnimeReady(int32_t bank, int32_t slot) {
    stcAnimeTableBank* b = gGetAnimeTableBank(bank);
    if (b == nullptr || slot < 0 || slot >= b->mCount) return true;
    // A failed load is as finished as a loaded one: nothing waits on it for ever.
    return b->mSlots[slot].mState == kAnimeSlotLoaded || b->mSlots[slot].mState == kAnimeSlotFailed;
}

void gRequestBankAnimeAndWait(int32_t bank, int32_t animId) {
    stcAnimeTableBank* b = gGetAnimeTableBank(bank);
    if (b != nullptr && animId >= 0 && animId <= 0xFFFF) b->mRequestAndWait(static_cast<uint16_t>(animId), 1, 0);
}

void gRequestCharaAnimeFileNo(int32_t animeNo) {
    if (animeNo < 0 || animeNo > 0xFFFF) return;
    char name[32];
    std::snprintf(name, sizeof name, "anm%05d.lzs", animeNo);
    clsFileBasePtr archive = gGetMainArchive();
    if (!archive || archive->mGetSize(name) <= 0) return;
    if (stcAnimeTableBank* b = gGetAnimeTableBank(2)) b->mRequest(static_cast<uint16_t>(animeNo), 1, 0);
}

void gRequestCharaAnimation(const stcCharaRecord* record) {
    if (record == nullptr || gGetCurrentTaskId() == 47) return;
    const int32_t animeNo = gGetCharaAnimeNo(record);
    if (animeNo < 0 || animeNo > 0xFFFF) return;
    char name[32];
    std::snprintf(name, sizeof name, "anm%05d.lzs", animeNo);
    clsFileBasePtr archive = gGetMainArchive();
    if (!archive || archive->mGetSize(name) <= 0) return;
    if (stcAnimeTableBank* b = gGetAnimeTableBank(2)) b->mRequest(static_cast<uint16_t>(animeNo), 1, 1);
}

// All requests are queued before the single wait. The count is clamped to 0-64 before it indexes
// the roster.
void gRequestRosterAnimations() {
    const int32_t count = g_GameWork.rosterCount < 0 ? 0 : g_GameWork.rosterCount > 64 ? 64 : g_GameWork.rosterCount;
    for (int32_t i = 0; i < count; ++i) gRequestCharaAnimation(&g_GameWork.roster[i]);
    if (stcAnimeTableBank* b = gGetAnimeTableBank(2)) b->mWait();
}

// gResolveAnmBank is the script roster's (script/script_roster.cpp).
