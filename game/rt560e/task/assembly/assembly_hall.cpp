// The assembly hall: the vote request, the hall's set-up on a fresh entry of
// task 9, state 0's free cursor and the hall's release.

#include "game/rt560e/task/assembly/assembly_hall.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/enemy_generation.h"
#include "game/rt560e/game/character/unit/geo_layout.h"
#include "game/rt560e/game/character/unit/unit_cell_grid.h"
#include "game/rt560e/game/character/unit/unit_spawn.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_input.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/base_layout.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_random.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/play_record_levels.h"
#include "game/rt560e/game/game/senator_entry.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/hexmap/cell_markers.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/script/effects/effect_tasks.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/game/traceobj/chranm_services.h"
#include "game/rt560e/game/traceobj/event_actors.h"
#include "game/rt560e/system/arc_motion.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/assembly/assembly_state.h"
#include "game/rt560e/task/assembly/assembly_hooks.h"
#include "game/rt560e/task/assembly/assembly_vote.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/task/assembly/bill_rules.h"
#include "game/rt560e/task/assembly/senator_rules.h"
#include "game/rt560e/task/entry/base_field_entry.h"
#include "game/rt560e/task/entry/battle_entry.h"
#include "game/rt560e/task/entry/field_entry.h"
#include "anm/anm_file.h"
#include "anm/anm_play.h"

// Runs the assembly hall from the vote request to the release. A request clears the tallies,
// selects the hall's map record and starts its script; the set-up then loads the panels, seats
// party voters and senators, fills the voter order and total weight in the session and places the
// proposer. Party seats are drawn before the attendees are filtered, sorted and seated, because
// the seating skips taken seats and special senators need a neighbour. After that the free cursor
// turns input into the session's next state. The release undoes the marks, panels, bank and flag
// 3285, but leaves the battle units to its caller.
stcAssemblySession g_AssemblySession;
// The request zeroes this and the five tallies below together, even when no hall map is found.
// g_VotePosition is zeroed once more when the free cursor goes to state 10.
int32_t g_VoteTimer = 0;
int32_t g_VotePosition = 0;
int32_t g_VoteYesWeight = 0;
int32_t g_VoteNoWeight = 0;
int32_t g_VoteYesCount = 0;
int32_t g_VoteNoCount = 0;
int32_t g_BribeUsed = 0;
// Both entries are zeroed by the set-up and again before states 20 and 30 open, so each starts at
// its first entry; state 10 zeroes only the first.
int32_t g_AssemblySharedCursor[2] = {};
// Battle-unit indices in placing order. The seating fills them; the voter order and the opening
// message read them afterwards, so the count has to be zeroed before each seating.
int16_t g_SpecialSenatorUnits[kSpecialSenatorCapacity] = {};
int16_t g_SpecialSenatorCount = 0;
uint8_t g_SpecialVoteYes = 0;

// Cell x, cell z and facing in degrees. Seats lie on a two-cell grid, which is why the neighbour
// tables below step by 2.
const stcHallSeat kHallSeats[kHallSeatCount] = {
    {5, 3, 90},    {5, 5, 90},    {8, 8, 180},   {10, 8, 180},  {12, 8, 180},  {14, 8, 180},  {17, 3, -90},
    {17, 5, -90},  {3, 3, 90},    {3, 5, 90},    {3, 7, 90},    {6, 10, 180},  {8, 10, 180},  {10, 10, 180},
    {12, 10, 180}, {14, 10, 180}, {16, 10, 180}, {19, 3, -90},  {19, 5, -90},  {19, 7, -90},  {1, 3, 90},
    {1, 5, 90},    {1, 7, 90},    {1, 9, 90},    {4, 12, 180},  {6, 12, 180},  {8, 12, 180},  {10, 12, 180},
    {12, 12, 180}, {14, 12, 180}, {16, 12, 180}, {18, 12, 180}, {21, 3, -90},
};

namespace {

// The hall bank's slot of the animation file tables.
constexpr int32_t kHallBankSlot = 5;
// The corner of cell (11, 3) in world units, at 12 to a cell; adding 6 gives the cell's centre,
// (138, 42).
constexpr int32_t kHallStartX = 132;
constexpr int32_t kHallStartZ = 36;

struct stcHallPanelDef {
    int32_t animation;
    int32_t depth;
};
// Depths are offsets from 20, so the first panel is drawn at 18 and the last at 21.
constexpr stcHallPanelDef kHallPanels[kHallPanelCount] = {
    {2000, -2}, {11, -3}, {12, -3}, {2200, 0}, {2100, 0}, {2401, -1}, {2301, -1}, {2406, -1}, {2307, 1},
};

// Indexed by facing row (0, 90, 180, -90), then neighbour, then x and z. The steps turn with the
// seat: neighbour 2 is +z at facing 0, +x at 90, -z at 180 and -x at -90, and neighbour 3 is its
// opposite. Neighbours 0 and 1 lie across that line.
constexpr int8_t kHallNeighbours[4][4][2] = {
    {{2, 0}, {-2, 0}, {0, 2}, {0, -2}},
    {{0, -2}, {0, 2}, {2, 0}, {-2, 0}},
    {{-2, 0}, {2, 0}, {0, -2}, {0, 2}},
    {{0, 2}, {0, -2}, {-2, 0}, {2, 0}},
};
// Neighbours 4 to 7, which do not turn with the seat: a rule that uses them counts all four
// corners at once.
constexpr int8_t kHallDiagonals[4][2] = {{2, 2}, {-2, 2}, {2, -2}, {-2, -2}};

int32_t g_HallBackground = -1;

bool HallSpecialKind(int32_t kind) { return kind >= 91 && kind <= 101; }

// The centre of a cell: cell 5 gives 66. HallUnitInCell divides by 12 and truncates, which turns
// 66 back into 5.
float HallWorld(int32_t cell) { return static_cast<float>(12 * cell + 6); }

// The battle-unit index standing in a cell (active, not an object), -1.
int32_t HallUnitInCell(int32_t cx, int32_t cz) {
    // Scans unit positions directly, so a unit counts as soon as it is spawned, without any grid
    // being rebuilt. The lowest index wins when two units share a cell.
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        clsCharacter& u = g_BattleUnits[i];
        if (!u.mIsActive() || gIsObjectChara(u.mRecord)) continue;
        if (static_cast<int32_t>(u.mPos[0] / 12.0f) == cx && static_cast<int32_t>(u.mPos[2] / 12.0f) == cz) return i;
    }
    return -1;
}

// One occupied neighbour that the kind counts is enough. Only units already standing matter, so
// the answer depends on who was seated before; in an empty hall no seat fits.
bool HallSpecialSeatFits(int32_t kind, const stcHallSeat& seat) {
    for (int32_t n = 0; n < 8; ++n) {
        if (!gSpecialSenatorCountsNeighbour(kind, n)) continue;
        int32_t cx, cz;
        gHallSeatNeighbour(seat, n, &cx, &cz);
        if (HallUnitInCell(cx, cz) >= 0) return true;
    }
    return false;
}

// The slot is cleared first, so a missing archive leaves it empty instead of holding the previous
// bank.
void HallLoadBank() {
    g_AnimeFileTables[kHallBankSlot].mClear();
    gSelectArchive(kHallBankFile);
    const clsFileBasePtr archive = gGetArchiveFor(kHallBankFile);
    if (archive) g_AnimeFileTables[kHallBankSlot].mLoadLzs(archive.get(), kHallBankFile);
}

// Builds the panels hidden, all at one screen position and at three quarters of their size. A
// panel whose animation was not found keeps a null mAnim, hence the test before the screen mode is
// set.
void HallCreatePanels(stcAssemblySession* s) {
    for (int32_t i = 0; i < kHallPanelCount; ++i) {
        ChrAnmObj& p = s->mPanels[i];
        p.mReset();
        p.mInitDisplay();
        p.mCreateAnimation(kHallPanelBank, -1, kHallPanels[i].animation);
        // A place on the screen, not in the hall.
        if (p.mAnim != nullptr) p.mAnim->screenMode = 1;
        p.mSetPosition(480.0f, 272.0f, 0.0f);
        p.mSetScale2D(0.75f, 0.75f, 0);
        p.mSetDepthValue(static_cast<float>(20 + kHallPanels[i].depth), true);
        p.mSetVisibleQuiet(0);
    }
}

// The attendee filter of the set-up: special senators stay by chance (one at
// most, at entry 0), ordinary senators by the bill's level.
void HallFilterAttendees(const stcWishDat* bill) {
    // The count is brought into range first, because the removal below shifts entries up to mCount
    // and would otherwise run past the array.
    stcAssemblyAttendees& a = g_AssemblyAttendees;
    if (a.mCount > kAttendeeCapacity) a.mCount = kAttendeeCapacity;
    if (a.mCount < 0) a.mCount = 0;
    const int32_t type = bill != nullptr ? bill->mType : 0;
    // Bills of these types admit no special senator at all; the roll below is not even made for
    // them.
    const bool autoPass = type == 403 || type == 404 || type == 411 || type == 450 || (type >= 501 && type <= 509);
    const int32_t level = bill != nullptr ? bill->mLevel : 0;
    bool keep = false;
    int32_t i = 0;
    // Closes the gap and starts the scan again at entry 0 with nothing kept. A special senator
    // already kept therefore rolls again after each later removal, and the chances below hold per
    // scan. The loop still ends, since each restart has one entry fewer, and the last scan, which
    // removes nothing, has kept one special senator at most.
    auto remove = [&](int32_t at) {
        for (int32_t k = at; k + 1 < a.mCount; ++k) a.mIds[k] = a.mIds[k + 1];
        --a.mCount;
        i = 0;
        keep = false;
    };
    while (i < a.mCount) {
        const stcSenatorEntry* e = gSenatorEntry(a.mIds[i]);
        if (e == nullptr) {
            remove(i);
            continue;
        }
        if (HallSpecialKind(e->mKind)) {
            // Flag 1511 is set at the end of the first set-up, so the first vote has no special
            // senators. The roll comes last in the test: once one is kept, the next is removed
            // without drawing a number.
            if (!keep && gCheckGameFlag(1511) != 0 && !autoPass &&
                gRand(101) < (type == 202 ? 40 : 25)) {
                // The entry that moves from 0 to i has already passed this scan, so stepping on to
                // i + 1 skips nobody unchecked.
                const int16_t t = a.mIds[0];
                a.mIds[0] = a.mIds[i];
                a.mIds[i] = t;
                keep = true;
                ++i;
            } else {
                remove(i);
            }
            continue;
        }
        // A senator stays when the bill's level reaches the required one: required level 3 stays
        // for a bill of level 3 and leaves for level 2. Without a bill the level is 0.
        if (e->mRequiredLevel > level) {
            remove(i);
            continue;
        }
        ++i;
    }
}

int32_t HallKindOf(int16_t id) {
    const stcSenatorEntry* e = gSenatorEntry(id);
    return e != nullptr ? e->mKind : 0;
}

// A shell sort by kind, highest first; for 40 attendees the gaps are 13, 4 and 1. It is not
// stable, so senators of equal kind may change places.
void HallSortAttendees() {
    stcAssemblyAttendees& a = g_AssemblyAttendees;
    const int32_t n = a.mCount;
    int32_t h = 1;
    while (h < n / 3) h = 3 * h + 1;
    for (; h >= 1; h /= 3) {
        for (int32_t i = h; i < n; ++i) {
            const int16_t v = a.mIds[i];
            const int32_t kv = HallKindOf(v);
            int32_t j = i;
            while (j >= h && HallKindOf(a.mIds[j - h]) < kv) {
                a.mIds[j] = a.mIds[j - h];
                j -= h;
            }
            a.mIds[j] = v;
        }
    }
    // The highest kind, a special senator if one was kept, trades places with the middle entry.
    // With 9 attendees it goes to entry 4, so four others are tried before it and can provide the
    // neighbour its seat needs. With one or two attendees the middle is entry 0 and nothing moves.
    if (n > 0) {
        const int32_t mid = (n - 1) / 2;
        const int16_t t = a.mIds[mid];
        a.mIds[mid] = a.mIds[0];
        a.mIds[0] = t;
    }
}

// Reads mFavour, so it has to run after the favour is set and clamped.
void HallColour(stcAssemblySession* s, clsCharacter& u) {
    int32_t colour[4];
    gFavourColour(s, colour, u.mFavour);
    u.mSetColour(colour[0], colour[1], colour[2], colour[3], 0);
}

const stcSenatorDat* HallSenatorRow(int32_t kind) {
    if (g_SenatorDat.mRows == nullptr) return nullptr;
    for (int32_t i = 0; i < g_SenatorDat.mCount; ++i) {
        if (g_SenatorDat.mRows[i].mKey == kind) return &g_SenatorDat.mRows[i];
    }
    return nullptr;
}

// Places the senators of the attendee list; the party voters' seats are
// taken already.
void HallSeatSenators(stcAssemblySession* s, const bool partySeat[kHallSeatCount], const stcWishDat* bill) {
    stcAssemblyAttendees& a = g_AssemblyAttendees;
    const stcCharaRecord* proposer = gAssemblyProposerRecord();
    int32_t freeSeats = kHallSeatCount;
    // The list position p is also the index into mVoterOrder, so the list is cut at that array's
    // capacity.
    const int32_t count = a.mCount < kVoterOrderCapacity ? a.mCount : kVoterOrderCapacity;
    for (int32_t p = 0; p < count; ++p) {
        if (freeSeats <= 0) break;
        stcSenatorEntry* e = gSenatorEntry(a.mIds[p]);
        if (e == nullptr) continue;
        const bool special = HallSpecialKind(e->mKind) || e->mKind > 90;
        int32_t seat = -1;
        // The draws are limited because a fitting seat may not exist, above all for a special
        // senator without neighbours. A senator who gets none is left out: the entry at p stays
        // kVoterEmpty and neither the voter count nor the weight grows.
        for (int32_t d = 0; d < kHallSeatDraws && seat < 0; ++d) {
            const int32_t t = gRand(kHallSeatCount);
            if (partySeat[t]) continue;
            if (HallUnitInCell(kHallSeats[t].mX, kHallSeats[t].mZ) >= 0) continue;
            if (special && !HallSpecialSeatFits(e->mKind, kHallSeats[t])) continue;
            seat = t;
        }
        if (seat < 0) continue;
        const stcHallSeat& st = kHallSeats[seat];
        const int32_t index = gSpawnEnemy(e->mClassId, 2, gScaleEnemyLevel(e->mBaseLevel), HallWorld(st.mX), 0.0f,
                                          HallWorld(st.mZ), st.mFacing, 1, false);
        // With no unit free the senator is skipped before anything is counted, so the seat can
        // still be drawn by the next one.
        if (index < 0) continue;
        clsCharacter& u = g_BattleUnits[index];
        if (special) {
            if (g_SpecialSenatorCount < kSpecialSenatorCapacity) {
                g_SpecialSenatorUnits[g_SpecialSenatorCount++] = static_cast<int16_t>(index);
            }
            if (u.mRecord != nullptr) {
                gEquipGeneratedEnemy(u.mRecord, 1);
                gGiveGeneratedEnemySpells(u.mRecord, 80);
                gCopyText(u.mRecord->title, sizeof u.mRecord->title, gGetTextOrEmpty(50281));
            }
        }
        --freeSeats;
        gFillSenatorItemStock(e->mStockSlot, 10);
        // The voter order holds unit indices as bytes, so an index has to fit in one and differ
        // from kVoterEmpty.
        s->mVoterOrder[p] = static_cast<uint8_t>(index);
        s->mLastSenatorPosition = static_cast<int8_t>(p);
        u.mRequestMotion(100);
        if (u.mRecord != nullptr) {
            // The recalculation comes first, because hp and sp are then filled from the values it
            // leaves in stat[0] and stat[1].
            gRecalcCharacter(u.mRecord, 0, 0);
            u.mRecord->hp = u.mRecord->stat[0];
            u.mRecord->sp = u.mRecord->stat[1];
        }
        u.mStolenFrom = 0;
        // A non-null mSenator is what tells senators from party voters and the proposer; the free
        // cursor opens its menus only for units that have it.
        u.mSenator = e;
        // The roll adds -5 to +5: favour 30, preference 10 and a draw of 8 give 43, and a bill
        // bonus of 5 makes it 48. Special senators start from 0 and get the bill's bonus alone;
        // kind 94 is put back to 0 after the bonus. The clamp to kFavourLimit comes last.
        int32_t favour = special ? 0 : e->mFavour + gSenatorPreferenceBonus(e, proposer) + gRand(11) - 5;
        favour += bill != nullptr ? bill->mFavourBonus : 0;
        if (e->mKind == 94) favour = 0;
        favour = favour < -kFavourLimit ? -kFavourLimit : (favour > kFavourLimit ? kFavourLimit : favour);
        u.mFavour = static_cast<int16_t>(favour);
        HallColour(s, u);
        u.mVotePose = 0;
        u.mVote = 1;
        if (u.mRecord != nullptr) {
            gCopyText(u.mRecord->name, sizeof u.mRecord->name, e->mName, 62, sizeof e->mName);
            if (!special) {
                // A kind without a senator.dat row gets no status.
                if (const stcSenatorDat* row = HallSenatorRow(e->mKind)) {
                    // The second roll is made only when the first fails. With chances of 20 and
                    // 30, status 2 comes in 20 of 100 cases and status 4 in 24, and nobody gets
                    // both here.
                    if (gRand(100) < row->mSleepChance) {
                        u.mRecord->mSetStatus(nullptr, 2, 3, 3);
                    } else if (gRand(100) < row->mContraryChance) {
                        u.mRecord->mSetStatus(nullptr, 4, 3, 3);
                    }
                }
            } else {
                u.mRecord->statusValue[2] = 0;
                u.mRecord->statusValue[4] = 0;
            }
        }
        ++s->mVoterCount;
        // Weights are kept in tenths, for party voters too, so both kinds of voter add up in one
        // total.
        s->mTotalWeight += 10 * gSenatorVoteWeight(e);
    }
}

}  // namespace

// For seat (5, 3) facing 90, neighbour 2 is cell (7, 3) and neighbour 4 is (7, 5). A facing
// outside the three cases uses the row for 0. The cell may lie off the map: seat (1, 3) facing 90
// gives (-1, 3) for neighbour 3, so callers must not index with it unchecked.
void gHallSeatNeighbour(const stcHallSeat& seat, int32_t n, int32_t* cx, int32_t* cz) {
    int32_t r = 0;
    switch (seat.mFacing) {
        case 90: r = 1; break;
        case 180: r = 2; break;
        case -90: r = 3; break;
        default: r = 0; break;
    }
    const int8_t* d = n < 4 ? kHallNeighbours[r][n & 3] : kHallDiagonals[n & 3];
    *cx = seat.mX + d[0];
    *cz = seat.mZ + d[1];
}

// Which neighbours matter to a special kind, numbered as in gHallSeatNeighbour. 91 counts the pair
// 0 and 1, 100 the pair 2 and 3, three kinds the four straight ones, and 93 to 98 the diagonals as
// well. Any other kind counts none.
bool gSpecialSenatorCountsNeighbour(int32_t kind, int32_t n) {
    switch (kind) {
        case 91: return n == 0 || n == 1;
        case 92:
        case 99:
        case 101: return n >= 0 && n <= 3;
        case 100: return n == 2 || n == 3;
        default: return kind >= 93 && kind <= 98 && n >= 0 && n <= 7;
    }
}

// Returns a static buffer that the next call overwrites, so the name has to be used or copied
// before then; 3 gives illustbg03.qbtx.
const char* gHallBackgroundName(int32_t n) {
    static char name[20];
    std::snprintf(name, sizeof name, "illustbg%02d.qbtx", n);
    return name;
}
int32_t gHallBackgroundIndex() { return g_HallBackground; }

// On success the map is selected before the script starts, and the menu's result becomes 3. On
// failure the cost is given back, the result is -2 and no script runs, so the caller can go on
// with the menu.
bool gRequestAssemblyVote(int32_t mapKey, int32_t flag) {
    g_VoteTimer = g_VotePosition = g_VoteYesWeight = g_VoteNoWeight = g_VoteYesCount = g_VoteNoCount = 0;
    for (int32_t i = 0; i < 400; ++i) {
        if (g_GameWork.mapRecords[i].mapId != mapKey) continue;
        g_GameWork.mSelectMap(i);
        gStartScript(flag != 0 ? 30 : 15, nullptr);
        gAssemblySetResult(3);
        return true;
    }
    // No hall map: the request fails and the bill's cost comes back.
    std::fprintf(stderr, "assembly: no map record %d for the hall; the vote is not requested\n", mapKey);
    gAssemblyRefundCost();
    gAssemblySetResult(-2);
    gPlaySe(4);
    return false;
}

void gLoadHallAnimeBank() { HallLoadBank(); }

// Returns false only when the proposer cannot be placed; by then the hall and units are released
// and the cost is refunded, so the caller must not run the hall's states. The steps build on each
// other: old units go before new ones are spawned, and the voter order is cleared before it is
// filled.
bool gSetupAssemblyHall(stcAssemblySession* s) {
    const stcWishDat* bill = gAssemblyCurrentBill();
    // 1-3.
    s->mAllYes = 0;
    gRecordAssemblyVote();
    HallLoadBank();
    s->mExtraUnit = -1;
    s->mIntroTalkDone = 0;
    s->mBribeSuggestion = s->mBribeAmount = 0;
    s->mBribeDigitCursor = 0;
    g_BribeUsed = 0;
    s->mHallLayout = 2;
    // 4. Camera.
    g_GameWork.g_MapType = 1;
    g_GameCamera.mApply();
    g_GameWork.g_CameraDistance = 1300;
    g_GameCamera.mReset();
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], g_Cursor.mPos[1], g_Cursor.mPos[2], 0.0f);
    g_GameCamera.mSetDistance(1300.0f, 0.0f);
    // The first two angles are 30 and -135 degrees in radians. They stay for the whole set-up;
    // target and distance are set again once the cursor stands on the start point.
    g_GameCamera.mSetAngles(0.5235988f, -2.3561945f, 0.0f, 0.0f);
    // 5.
    g_AssemblySharedCursor[0] = g_AssemblySharedCursor[1] = 0;
    gAssemblySetState(100);
    // Only a starting value: the opening message, the first-time talk or the introduction replaces
    // it near the end.
    s->mState = 0;
    g_Cursor.mReset();
    g_Cursor.mShow(0);
    for (ChrAnmObj& actor : g_EventActors) actor.mReset();
    // 6.
    HallCreatePanels(s);
    // 7. Backdrop: the runtime's own generator picks the picture.
    gBgResetGradient();
    g_CameraFollowTarget = 0;
    gBgSetGradientForMap();
    g_HallBackground = std::rand() % 7;
    gBgLoadImage(gHallBackgroundName(g_HallBackground));
    // 8.
    gReleaseBattleUnits(0);
    // Units of the previous map are gone by now, so the seat search meets only those spawned for
    // this hall.
    g_GameWork.g_MapType = 4;
    s->mAfterBattle = 0;
    s->mTotalWeight = s->mVoterCount = s->mApproval = s->mPreviousApproval = 0;
    // Three attempts, plus one for each layout group counted under key 710: two groups make five.
    s->mStealAttempts = static_cast<int8_t>(3 + gGetLayoutGroupCountByKey(710));
    std::memset(s->mStealMarks, 0, sizeof s->mStealMarks);
    gResetStealTries();
    g_SpecialSenatorCount = 0;
    // 9. Start point.
    g_MapGimmicks.mStart.mX = kHallStartX;
    g_MapGimmicks.mStart.mZ = kHallStartZ;
    const float sx = kHallStartX + 6.0f, sz = kHallStartZ + 6.0f;
    // The cursor goes to the centre of the start cell, (138, 42), and takes the ground height
    // there; the camera then aims at it from 800 instead of 1300.
    g_Cursor.mPos[0] = sx;
    g_Cursor.mPos[1] = gGetStandHeight(sx, sz);
    g_Cursor.mPos[2] = sz;
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], g_Cursor.mPos[1], g_Cursor.mPos[2], 0.0f);
    g_GameCamera.mSetDistance(800.0f, 0.0f);
    gBuildCellHeightGrid(false);
    // 10. Party candidates.
    const int32_t proposerIndex = gAssemblyProposerIndex();
    s->mPartyCandidateCount = 0;
    s->mPartyVoterCount = 0;
    const int32_t roster = g_GameWork.rosterCount < kRosterCapacity ? g_GameWork.rosterCount : kRosterCapacity;
    // The proposer is passed over because step 21 places that character separately. The list stops
    // at kPartyVoterCapacity, so with too many candidates the first in roster order win.
    for (int32_t i = 0; i < roster && s->mPartyCandidateCount < kPartyVoterCapacity; ++i) {
        const stcCharaRecord& r = g_GameWork.roster[i];
        if (r.hp <= 0 || !gHasPassiveSkill(&r, 721) || i == proposerIndex) continue;
        s->mPartyCandidates[s->mPartyCandidateCount++] = i;
    }
    // 11. Party seats.
    bool partySeat[kHallSeatCount] = {};
    for (int32_t k = 0; k < s->mPartyCandidateCount; ++k) {
        int32_t seat;
        // Draws until a free seat comes up, so kPartyVoterCapacity must not exceed kHallSeatCount
        // or this would never end.
        do seat = gRand(kHallSeatCount);
        while (partySeat[seat]);
        partySeat[seat] = true;
        stcCharaRecord& record = g_GameWork.roster[s->mPartyCandidates[k]];
        // The mark is set on the roster record itself and outlives the unit; the hall's release
        // clears it again for the roster.
        record.reserve[kRecordPartyMarkReserveByte] = 1;
        const stcHallSeat& st = kHallSeats[seat];
        const int32_t index = gSpawnUnitFromRecord(&record, HallWorld(st.mX), 0.0f, HallWorld(st.mZ), st.mFacing, false);
        if (index < 0) continue;  // no unit free: the candidate stays away
        clsCharacter& u = g_BattleUnits[index];
        if (u.mRecord != nullptr) {
            u.mRecord->hp = record.hp;
            u.mRecord->sp = record.sp;
            gRecalcCharacter(u.mRecord, 0, 1);
            u.mRecord->reserve[kRecordTempCopyReserveByte] = 1;
            // The roster index is kept with the unit's record as a byte, so the unit can be traced
            // to its roster character.
            u.mRecord->byte4448 = static_cast<uint8_t>(s->mPartyCandidates[k]);
        }
        u.mStolenFrom = 0;
        u.mSenator = nullptr;
        u.mRequestMotion(100);
        s->mPartyVoters[s->mPartyVoterCount++] = index;
    }
    // 12-14.
    HallFilterAttendees(bill);
    HallSortAttendees();
    std::memset(s->mVoterOrder, kVoterEmpty, sizeof s->mVoterOrder);
    // Starting at -1 lets the party voters begin at entry 0 when no senator is seated.
    s->mLastSenatorPosition = -1;
    // 15-16.
    HallSeatSenators(s, partySeat, bill);
    // 17. Party voters after the last senator.
    int32_t at = s->mLastSenatorPosition + 1;
    for (int32_t k = 0; k < s->mPartyVoterCount && at < kVoterOrderCapacity; ++k, ++at) {
        const int32_t index = s->mPartyVoters[k];
        s->mVoterOrder[at] = static_cast<uint8_t>(index);
        ++s->mVoterCount;
        s->mTotalWeight += 10 * gLevelWeightBand(s, g_BattleUnits[index].mRecord);
    }
    // 18. Special senators vote last, in placing order.
    for (int32_t k = 0; k < g_SpecialSenatorCount; ++k) {
        // The entries behind the special senator move one place forward and it goes to entry
        // mVoterCount - 1. With 20 voters, one found at entry 4 ends at 19 and entries 5 to 19
        // become 4 to 18.
        const int32_t last = s->mVoterCount - 1 < kVoterOrderCapacity - 1 ? s->mVoterCount - 1 : kVoterOrderCapacity - 1;
        for (int32_t p = 0; p <= last; ++p) {
            if (s->mVoterOrder[p] != g_SpecialSenatorUnits[k]) continue;
            const uint8_t v = s->mVoterOrder[p];
            for (int32_t q = p; q < last; ++q) s->mVoterOrder[q] = s->mVoterOrder[q + 1];
            s->mVoterOrder[last] = v;
            break;
        }
    }
    // 19. The bill's extra figure.
    const int32_t type = bill != nullptr ? bill->mType : 0;
    int32_t figures[2] = {0, 0};
    if (type == 411 || type == 508 || type == 509) figures[0] = 610;
    else if (type == 450) figures[0] = 510, figures[1] = 520;
    else if (type >= 501 && type <= 504) figures[0] = 240;
    else if (type >= 505 && type <= 507) figures[0] = 250;
    // Only type 450 has two figures; for the others the zero in the second entry ends the loop.
    // The first stands at (126, 30), in cell (10, 2). mExtraUnit keeps the last one spawned.
    for (int32_t f = 0; f < 2 && figures[f] != 0; ++f) {
        const float x = kHallStartX + 6.0f - 12.0f + 12.0f * static_cast<float>(f);
        const float z = kHallStartZ + 6.0f - 12.0f;
        const int32_t index = gSpawnEnemy(figures[f], 2, 1, x, gGetStandHeight(x, z), z, 0, 1, false);
        if (index < 0) continue;
        s->mExtraUnit = static_cast<int16_t>(index);
        g_BattleUnits[index].mRequestMotion(0);
    }
    // 20.
    for (int32_t flag = 3351; flag <= 3377; ++flag) gClearGameFlag(flag);
    const int16_t word = bill != nullptr ? bill->mMapWord : 0;
    // Puts the bill's map word into the first two bytes of the map record's byte field; memcpy
    // avoids any alignment demand. Without a bill it writes 0.
    std::memcpy(g_GameWork.mGetCurrentMapRecord()->bytes54, &word, sizeof word);
    // 21. The proposer.
    const float px = kHallStartX + 6.0f, pz = kHallStartZ - 6.0f;
    const int32_t leader = gSpawnUnitFromRoster(proposerIndex, px, gGetStandHeight(px, pz), pz, 0);
    if (leader < 0) {
        // The proposer has no unit: the set-up fails as a request would.
        std::fprintf(stderr, "assembly: the proposer (roster %d) cannot be placed in the hall\n", proposerIndex);
        gReleaseAssemblyHall(s);
        gReleaseBattleUnits(0);
        gAssemblyRefundCost();
        gPlaySe(4);
        s->mPartyLeaderUnit = -1;
        return false;
    }
    s->mPartyLeaderUnit = leader;
    // One pair anywhere in the roster whose layout group has special 11 sets flag 3285. The free
    // cursor needs that flag to open state 30 with button 6, and the release clears it.
    for (int32_t i = 0; i < roster; ++i) {
        const stcCharaRecord& r = g_GameWork.roster[i];
        for (int32_t k = 0; k < r.mGetPairCount() && k < kPairCapacity; ++k) {
            const uint16_t* slot = gFindLayoutKey(&g_GameWork.baseLayout, r.pairKey[k]);
            if (slot != nullptr && gGetLayoutGroupSpecial(slot) == 11) gSetGameFlag(3285);
        }
    }
    clsCharacter& lu = g_BattleUnits[leader];
    // The height is taken again with the proposer's own index left out, now that the unit stands
    // there.
    lu.mPos[1] = gGetStandHeightExcept(px, pz, leader);
    lu.mRequestMotion(100);
    // 22. The opening message of special senators.
    if (g_SpecialSenatorCount > 0) {
        s->mState = 1001;
        char line[127] = {};
        const clsCharacter& first = g_BattleUnits[g_SpecialSenatorUnits[0]];
        const char* name = first.mSenator != nullptr ? first.mSenator->mName : "";
        std::snprintf(line, sizeof line, "%s%s", gGetTextOrEmpty(50281), name);
        static constexpr int32_t kBaseWindow[4] = {20, 16, 8, 128};
        if (gAssemblyHooks().mMessageWindow != nullptr) {
            gAssemblyHooks().mMessageWindow(164, 2, 120, kBaseWindow, line, gGetTextOrEmpty(20067), 60);
        }
        gPlaySeDelayed(400, 60);
    }
    // 23. The roster's animations: counted again and asked for (the loads
    // go on over the next frames).
    gRecountAnimeRefsRoster();
    for (int32_t i = 0; i < roster; ++i) gRequestCharaAnimation(&g_GameWork.roster[i]);
    // 24.
    if (gCheckGameFlag(1511) == 0) {
        // Set here and not earlier, since the attendee filter has to find it clear during the
        // first vote. Flag 3413 picks which of the two talks is played.
        gSetGameFlag(1511);
        script.mStartTalk(gCheckGameFlag(3413) != 0 ? 2002039 : 2002038, 0, 0, nullptr);
        s->mState = 1250;
    } else if (s->mState != 1250 && s->mState != 1001) {
        s->mState = s->mIntroTalkDone == 0 ? 1200 : 0;
        if (s->mState == 0) g_Cursor.mSetVisible(1);
    }
    // 25. A hall on a random floor gets a geo layout of the floor's level.
    if (gCheckGameFlag(3413) != 0) {
        const int32_t level = gCalcItemWorldEnemyLevel(&g_GameWork.g_ItemWorldItem, gGetRandomFloorLevel());
        // The geo layout goes in before the occupancy is rebuilt, so the cells reflect both the
        // layout and the units placed above.
        gRollGeoLayout(&g_HexMap, level);
        gRebuildCellOccupancy();
    }
    // 26.
    gSetEditorMarker(0);
    gSetDirectionInputMode(1);
    return true;
}

// One frame of state 0. Panel and caption are drawn before the popup test, so they stay visible
// while a popup blocks the input. At most one action is taken in a frame, and the cursor moves
// only when none was.
void gAssemblyHallFreeCursor(stcAssemblySession* s) {
    gReadCameraRotateInput();
    const int32_t unit = s->mUnitUnderCursor;
    gDrawAssemblyUnitPanel(s, unit);
    const stcWishDat* bill = gAssemblyCurrentBill();
    if (gAssemblyHooks().mDrawTopCaption != nullptr && bill != nullptr) gAssemblyHooks().mDrawTopCaption(bill->mName, 35);
    const int32_t popups = gAssemblyHooks().mPopupCount != nullptr ? gAssemblyHooks().mPopupCount() : 0;
    if (popups > 0) return;
    const stcCursorServices& mouse = gCursorServices();
    // Button 11 jumps the cursor to the next senator-side unit (back, with
    // button 6 held).
    if (g_Cursor.mMouseDriven == 0) {
        const int32_t jump = gIsButtonPressed(11, 0);
        if (jump == 2 && gIsButtonHeldRaw(6, 0)) {
            gDisableInputThisFrame();
            gCursorJumpToUnit(unit, 1, 2);
        } else if (jump > 0) {
            gDisableInputThisFrame();
            gCursorJumpToUnit(unit, 0, 2);
        }
    }
    bool acted = false;
    if (unit >= 0 && unit < kBattleUnitCount) {
        clsCharacter& u = g_BattleUnits[unit];
        const int32_t cx = static_cast<int32_t>(g_Cursor.mPos[0] / 12.0f);
        const int32_t cz = static_cast<int32_t>(g_Cursor.mPos[2] / 12.0f);
        // A mouse click confirms only over the cursor's own cell; elsewhere it must not select the
        // unit under the cursor. Missing mouse services count as no click.
        const bool overCell = mouse.mMouseOverCell != nullptr && mouse.mMouseButtons != nullptr &&
                              mouse.mMouseButtons(0x1) && mouse.mMouseOverCell(cx, cz);
        if (gIsButtonHeldRaw(6, 0)) {
            gCameraReadDirection(false);
            g_Cursor.mMouseDrag(&g_GameCamera);
        }
        if (gIsButtonPressed(8, 0) == 2 || overCell) {
            gDisableInputThisFrame();
            g_Cursor.mClearMouseState();
            acted = true;
            if (u.mSenator != nullptr) {
                gPlaySe(1);
                g_AssemblySharedCursor[0] = g_AssemblySharedCursor[1] = 0;
                s->mSelectedUnit = unit;
                s->mState = 20;
            } else {
                gPlaySe(4);
            }
        } else if (gIsButtonPressed(6, 0) == 2) {
            gDisableInputThisFrame();
            g_Cursor.mClearMouseState();
            acted = true;
            if (gCheckGameFlag(3285) != 0) {
                if (u.mSenator == nullptr) {
                    gPlaySe(4);
                } else if (u.mStolenFrom == 1) {
                    gPlaySe(4);
                    static constexpr int32_t kRed[4] = {64, 16, 16, 128};
                    if (gAssemblyHooks().mMessageWindow != nullptr) {
                        gAssemblyHooks().mMessageWindow(164, 2, 90, kRed, gGetTextOrEmpty(20234), "", 0);
                    }
                } else {
                    gPlaySe(1);
                    g_AssemblySharedCursor[0] = g_AssemblySharedCursor[1] = 0;
                    s->mSelectedUnit = unit;
                    s->mState = 30;
                }
            }
        }
    }
    // Opens state 10 from anywhere in the hall, with or without a unit under the cursor, unless a
    // unit action was taken in this frame.
    if (!acted && (gIsButtonPressed(9, 0) == 2 || (mouse.mMouseButtons != nullptr && mouse.mMouseButtons(0x100000)))) {
        gDisableInputThisFrame();
        g_Cursor.mClearMouseState();
        g_AssemblySharedCursor[0] = 0;
        s->mState = 10;
        g_VotePosition = 0;
        gPlaySe(2);
        acted = true;
    }
    if (!acted) {
        gMoveCursorByInput(&g_GameCamera, &g_Cursor, true);
        g_Cursor.mMouseDrag(&g_GameCamera);
    }
    // Off the units, button 5 shows or hides the cell markers.
    if (unit < 0 && gIsButtonPressed(5, 0) == 2) {
        g_FieldGridShown = g_FieldGridShown != 0 ? 0 : 1;
        g_GridOverlayOption = g_FieldGridShown;
        gSetCellMarkerAlpha(g_FieldGridShown != 0 ? 80 : 0);
        gRebuildCellMarkers();
    }
}

// Works on a hall that was only partly set up, as the failed proposer placement uses it. Battle
// units are not released here; that path releases them right after.
void gReleaseAssemblyHall(stcAssemblySession* s) {
    const int32_t roster = g_GameWork.rosterCount < kRosterCapacity ? g_GameWork.rosterCount : kRosterCapacity;
    for (int32_t i = 0; i < roster && i >= 0; ++i) {
        g_GameWork.roster[i].reserve[kRecordSideReserveByte] = 0;
        g_GameWork.roster[i].reserve[kRecordPartyMarkReserveByte] = 0;
    }
    for (ChrAnmObj& p : s->mPanels) p.mReset();
    s->mExtraUnit = -1;
    // The panels are reset above before the bank is unloaded, and the slot is cleared only after
    // the unload.
    g_AnimeFileTables[kHallBankSlot].mUnload();
    g_AnimeFileTables[kHallBankSlot].mClear();
    g_MapGimmicks.mResetStartMarker();
    gEffectAnimeStopAll();
    gClearGameFlag(3285);
}

int32_t gResetAssemblyHall() {
    gReleaseAssemblyHall(&g_AssemblySession);
    return 1;
}

// Panels that are not active are passed over, so this does nothing once the hall has been
// released.
void gRebuildHallPanels() {
    for (ChrAnmObj& p : g_AssemblySession.mPanels) {
        if (p.mIsActive()) p.mRebuildAnimation();
    }
}

// The bank has to be loaded again first, so that the panels are rebuilt from the fresh tables.
void gRefreshAssemblyHall() {
    HallLoadBank();
    gRebuildHallPanels();
}

int32_t gBaseFieldStubTrue() { return 1; }
