// The survival-attack and character-world entries over arbitrary roster and
// crew records: the first bytes fill up to 64 roster records (HP, level,
// class, world rank and entries, pair keys), the three crews (kind word,
// members in use and their character numbers), the bag's first entries and
// the two screens' states (cursors and tops within 0-64, modes, steps);
// then both tasks run a few frames, and the crew tests, the participant
// marks, the world item and the level figure are worked out for every
// record. Whatever the bytes,
// nothing reads or writes outside its arrays, marks fall only on living
// roster characters a crew names, and the world item's bytes and the level
// figure stay in their ranges.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/flows/battle/battle_results.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/menu/chara_world_entry.h"
#include "game/rt560e/screens/menu/survival_entry.h"
#include "byte_reader_fuzz.h"
#include "game_hooks_fuzz.h"

namespace {

using bytefuzz::Check;
using bytefuzz::Reader;

void FillRoster(Reader& in) {
    const int32_t count = in.u8() % 65;
    g_GameWork.rosterCount = static_cast<uint16_t>(count);
    for (int32_t i = 0; i < kRosterCapacity; ++i) {
        stcCharaRecord& r = g_GameWork.roster[i];
        r.mClear();
        if (i >= count) continue;
        r.inUse = 1;
        r.charaNumber = 100 + (in.u8() % 80);
        r.hp = static_cast<int8_t>(in.u8());
        r.stat[0] = 100;
        r.level = static_cast<int16_t>(in.u16());
        r.classId = in.u16();
        r.reserve[kRecordWorldRankByte] = in.u8();
        r.reserve[kRecordWorldEntriesByte] = in.u8();
        r.pairCount = in.u8();
        for (int32_t k = 0; k < 4; ++k) r.pairKey[k] = in.u8();
        std::memcpy(r.name, "name", 5);
    }
}

void FillCrews(Reader& in) {
    for (clsPirate& crew : g_GameWork.pirates) {
        crew.mKind = (in.u8() & 1) != 0 ? 200 : in.u16();
        for (stcCharaRecord& m : crew.mMembers) {
            m.inUse = in.u8() & 1;
            m.charaNumber = in.i32();
        }
        crew.mStartColumn = in.i32();
        crew.mStartRow = in.i32();
    }
}

// A cursor, top row or choice of the screens' own state: the screens keep
// them within their lists (at most 64 rows), so the input gives 0-64, past
// a short list's end too.
int32_t Cursor(Reader& in) { return in.u8() % 65; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hooksfuzz::InstallGameHooks();
    Reader in{data, size};
    FillRoster(in);
    FillCrews(in);
    for (int32_t i = 0; i < 4; ++i) {
        g_GameWork.bag[i].mClear();
        g_GameWork.bag[i].itemId = in.u16();
        g_GameWork.bag[i].level = static_cast<int16_t>(in.u16());
    }
    for (int32_t flag : {3312, 3317, 3318, 3413, 3433}) {
        if ((in.u8() & 1) != 0)
            gSetGameFlag(flag);
        else
            gClearGameFlag(flag);
    }
    stcSurvivalEntryState* survival = gSurvivalEntryGetState();
    gSurvivalEntryReset(survival);
    survival->mMenuCursor = Cursor(in);
    survival->mCrewCursor = Cursor(in);
    survival->mCrewTop = Cursor(in);
    survival->mListCursor[0] = Cursor(in);
    survival->mListTop[1] = Cursor(in);
    survival->mActiveList = Cursor(in);
    survival->mMode = in.u8() % 10;
    survival->mStep = in.u8() % 5;
    survival->mConfirmShown = static_cast<int16_t>(in.u8() & 1);
    stcCharaWorldEntryState* world = gCharaWorldEntryGetState();
    gCharaWorldEntryReset(world);
    world->mCursor = Cursor(in);
    world->mTop = Cursor(in);
    world->mOption = Cursor(in);
    world->mMode = in.u8() % 4;
    world->mSubStep = static_cast<uint8_t>(in.u8() % 4);
    world->mConfirmShown = static_cast<uint8_t>(in.u8() & 1);
    for (int32_t f = 0; f < 3; ++f) {
        gRosterSelectTask(1);
        gRosterSkillScreenTask(1);
    }
    for (const clsPirate& crew : g_GameWork.pirates) {
        int32_t text = 0;
        const bool usable = gSurvivalCrewUsable(crew, &text);
        Check(usable || text == 20231 || text == 20312);
        gMarkCrewParticipants(crew);
        bool any = false;
        for (int32_t i = 0; i < kRosterCapacity; ++i) {
            const stcCharaRecord& r = g_GameWork.roster[i];
            if (r.facilityValue == 0) continue;
            any = true;
            Check(r.hp > 0);
        }
        Check(any == usable || crew.mKind != 200);
    }
    for (int32_t i = 0; i < kRosterCapacity; ++i) {
        const stcCharaRecord& r = g_GameWork.roster[i];
        stcItemWork item;
        gBuildCharaWorldItem(&item, &r);
        Check(item.level >= 0 && item.level <= 140);
        Check(item.rankOverride <= 35 && item.rarityClass <= 2);
        Check(gItemLastFloor(&item) <= 90 && gItemLastFloor(&item) % 10 == 0);
        Check(item.name[63] == 0);
        const int32_t figure = gCharaWorldLevelFigure(r);
        Check(figure <= 9999 || figure == r.level);
        if (!gCharaWorldMayEnter(r)) continue;
        Check(gCharaWorldRankOf(r) <= 5 && gCharaWorldEntries(r) < gCharaWorldEntryCap(gCharaWorldRankOf(r)));
    }
    return 0;
}
