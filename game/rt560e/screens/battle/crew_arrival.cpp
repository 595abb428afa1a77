/*
 * Brings a slot's crew onto the floor over several calls of gPlaceCrewUnits, with pirateSetupByte
 * choosing the step. Step 0 lists free cells, fixes the landing cell, spawns the crew and what
 * comes with it, and starts a talk or script; step 1 waits for that to end, refreshes the units
 * and counts the crew as placed; step 2 waits out an extra talk. g_CrewPlacement and the arriving
 * crew's record carry the state between calls, so one slot must finish before the next begins.
 * gRunShipScript has its own step but fills the same g_BattleSubActions[0], so the two must not
 * overlap.
 */
#include "game/rt560e/screens/battle/crew_arrival.h"

#include "core/byte_order.h"
#include "game/rt560e/field/unit/pirate_crew_units.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/end_tests.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/enemy_generation.h"
#include "game/rt560e/field/unit/item_world_units.h"
#include "game/rt560e/field/unit/unit_refresh.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/gamefuncs/group_data.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/flows/noresidentobjmanager/noresidentobjmanager.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/screens/battle/floor_events.h"
#include "game/rt560e/screens/battle/intro_standins.h"
#include "game/rt560e/screens/battle/field_hud.h"
#include "game/rt560e/screens/battle/pirate_arrival.h"
#include "game/rt560e/screens/battle/pirate_battle.h"

stcCrewPlacement g_CrewPlacement = {};

// Step 0 resets and refills this record, and step 1 still reads the crew skills from it, so it
// must stay untouched between the two.
clsPirate& gArrivingCrewRecord() {
    static clsPirate record;
    return record;
}

namespace {

constexpr int32_t kCaGrid = 80;
constexpr int32_t kCaCell = 12;
// A ring of 3 around the landing cell is 7 by 7 cells, which is where the 49 entries of list B
// come from; the two must change together.
constexpr int32_t kCaRing = 3;

// Free cells of the whole floor with their used flags in parallel. Residents and objects draw from
// the same flags, so a cell taken by one is gone for the other.
int16_t g_ListA[kCaGrid * kCaGrid][2];
bool g_UsedA[kCaGrid * kCaGrid];
int16_t g_ListB[49][2];
bool g_UsedB[49];

bool CaFlag(int32_t n) { return gCheckGameFlag(n) != 0; }

// The bounds are tested before the height is read, so callers may pass cells off the grid. With
// ownCellOnly any present unit, objects included, blocks just the cell it stands on; without it a
// unit blocks every cell it occupies, but object units block nothing.
bool FreeCell(int32_t x, int32_t z, bool ownCellOnly) {
    if (x < 0 || z < 0 || x >= kCaGrid || z >= kCaGrid || gGetCellStandHeight(x, z) == 0.0f) return false;
    int32_t sx = 0, sz = 0;
    g_MapGimmicks.mGetStartMarkerCell(&sx, &sz);
    if (x == sx && z == sz) return false;
    for (const clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || u.mPresent == 0) continue;
        if (ownCellOnly) {
            if (u.mCellX == x && u.mCellZ == z) return false;
        } else if (u.mRecord != nullptr && !gIsObjectUnit(u.mRecord) && u.mOccupiesCell(x, z)) {
            return false;
        }
    }
    return true;
}

// Residents, objects and extra enemies pass a null group: they reach the unit list, and so the
// script's targets and the gauge update, without becoming group members. A full list or a missing
// unit changes neither list nor group.
void Join(int32_t unit, int32_t member, stcGroupData* group) {
    stcCrewPlacement& p = g_CrewPlacement;
    clsCharacter* u = gGetBattleUnit(unit);
    if (u == nullptr || p.mUnitCount >= kCrewUnitCapacity) return;
    if (group != nullptr) gAddGroupMember(group, 0, member, u->mRecord);
    p.mUnits[p.mUnitCount++] = static_cast<uint8_t>(unit);
}

int32_t ItemSlots(const stcItemWork& item) {
    return item.habitSlots < kItemHabitCount ? item.habitSlots : kItemHabitCount;
}

bool IsResidentOfItem(const clsCharacter& u) {
    const stcItemWork& item = g_GameWork.g_ItemWorldItem;
    const int32_t slot = u.mRecord != nullptr ? u.mRecord->byte4439 : 255;
    return slot < kItemHabitCount && item.habit[slot].habitId != 0 && u.mRecord->rankValue == item.habit[slot].habitId;
}

// Tops the item up so that enough open residents (multiplier 0) exist for the crew. With 3 wanted,
// 2 open and 1 of them already on the floor, the budget is 1 and up to 2 new residents are made,
// fewer when the slots run out.
void CreateResidents(int32_t wanted) {
    stcItemWork& item = g_GameWork.g_ItemWorldItem;
    const int32_t slots = ItemSlots(item);
    int32_t open = 0, filled = 0;
    for (int32_t i = 0; i < slots; ++i) {
        if (item.habit[i].habitId == 0) continue;
        ++filled;
        if (item.habit[i].multiplier == 0) ++open;
    }
    if (open > 0) {
        for (const clsCharacter& u : g_BattleUnits) {
            if (u.mIsActive() && IsResidentOfItem(u)) --open;
        }
    }
    // More matching units than open residents can stand on the floor, which takes the count below
    // 0; unclamped, -1 would create one resident too many.
    const int32_t budget = open > 0 ? open : 0;
    stcBattleWork& w = g_BattleWork;
    for (int32_t k = 0; k < wanted - budget && filled < slots; ++k) {
        const int32_t slot = gFirstEmptyResidentSlot(item);
        if (slot < 0) break;
        gFillNewResident(&item, slot);
        ++filled;
        // A full list only stops the noting of the slot; the resident itself has been made.
        if (w.newHabitCount >= 0 && w.newHabitCount < kNewHabitSlotCapacity) w.newHabitSlots[w.newHabitCount++] = slot;
    }
}

// Runs after CreateResidents so that it reads the slots as the new residents left them. The list
// has 8 entries and is filled without a bound test, so it relies on the item having no more slots
// than that.
void OpenResidents() {
    stcCrewPlacement& p = g_CrewPlacement;
    const stcItemWork& item = g_GameWork.g_ItemWorldItem;
    p.mOpenResidentCount = 0;
    for (int32_t i = 0; i < ItemSlots(item); ++i) {
        if (item.habit[i].habitId != 0 && item.habit[i].multiplier == 0) p.mOpenResidents[p.mOpenResidentCount++] = static_cast<uint8_t>(i);
    }
}

int32_t TalkOf(int32_t crew) {
    if (crew >= 1 && crew <= 20) return 2010000 + (crew - 1);
    if (crew == 101) return 2010050;
    if (crew == 102) return 2010051;
    return 0;
}

// Crews 19 and 20 have a talk but no short script: with option 14 set they get 0 here and the
// placement goes on without waiting.
int32_t ShortScriptOf(int32_t crew) {
    if (crew >= 1 && crew <= 18) return 3709900 + (crew - 1);
    if (crew == 101) return 3709950;
    if (crew == 102) return 3709951;
    return 0;
}

// The pirate battle's own slot: the saved crew the crew index selects is
// copied into the placement's record (its ship, name and crew skills), and
// each of its members with HP left is taken into the record's next member
// slot and spawned with its stored HP and SP where the crew stored it: its
// offsets from the slot's ship model (the ship editor keeps a crew's places
// on its deck that way). Each joins the group under its member number.
void PlaceSavedCrew(int32_t slot, clsPirate* pirate, stcGroupData* group) {
    const clsPirate* saved = gGetSelectedCrew();
    gCopyPirateShip(pirate, saved);
    float origin[3] = {0.0f, 0.0f, 0.0f};
    // Without a ship model the origin stays 0 and the stored offsets serve as positions on the
    // floor.
    const int32_t model = g_PirateShip.mSideModel[slot];
    if (model >= 0 && model < 2) {
        for (int32_t k = 0; k < 3; ++k) origin[k] = g_PirateShip.mModels[model].mPosition[k];
    }
    const int32_t members = gCrewMemberCount(saved);
    for (int32_t n = 0; n < members && g_CrewPlacement.mUnitCount < kCrewUnitCapacity; ++n) {
        const int32_t member = gTakeCrewMember(pirate, saved, n, slot);
        if (member < 0) continue;
        // The offsets must become floor positions before the spawn, which is handed this record.
        // The origin is cut to whole units on each axis.
        pirate->mMemberX[member] += static_cast<int32_t>(origin[0]);
        pirate->mMemberY[member] += static_cast<int32_t>(origin[1]);
        pirate->mMemberZ[member] += static_cast<int32_t>(origin[2]);
        const int32_t unit = gSpawnCrewMember(pirate, member, n, slot);
        // The group gets n, the number in the saved crew, not the slot in the record. A failed
        // spawn only skips this member.
        if (unit >= 0) Join(unit, n, group);
    }
}

// Does all the spawning in one call and returns 0 in every case, so the wait is first tested on
// the next call. The cells are listed before anything is spawned; crew members placed here are
// therefore not seen by FreeCell.
int32_t StepZero(int32_t slot) {
    stcCrewPlacement& p = g_CrewPlacement;
    stcFloorCrews& crews = g_FloorCrews;
    clsPirate* pirate = &gArrivingCrewRecord();
    pirate->mReset();
    p.mTalkWait = 0;
    p.mUnitCount = 0;
    const int32_t crew = crews.mCrewId[slot];
    const uint8_t* row = crew != 0 && crew != kOwnCrew ? gFindPirateRow(crew) : nullptr;

    int32_t nA = 0;
    for (int32_t z = 0; z < kCaGrid; ++z) {
        // Rows are read from low z upwards and each row from high x downwards, so the first entry,
        // the default landing cell, is the free cell with the lowest z and, in that row, the
        // highest x.
        for (int32_t x = kCaGrid - 1; x >= 0; --x) {
            if (!FreeCell(x, z, false)) continue;
            g_ListA[nA][0] = static_cast<int16_t>(x);
            g_ListA[nA][1] = static_cast<int16_t>(z);
            g_UsedA[nA++] = false;
        }
    }
    if (nA > 0) {
        p.mLandingX = g_ListA[0][0];
        p.mLandingZ = g_ListA[0][1];
        p.mLandingHeight = gGetCellStandHeight(p.mLandingX, p.mLandingZ);
    }
    // A crew with ship part 0 or 1 lands at that ship model instead. A model at x 130 gives cell
    // 130 / 12 = 10, and the height comes from the model, not from the cell.
    const int8_t part = static_cast<int8_t>(crews.mShipPart[slot]);
    if (part >= 0 && part < 2) {
        const float* at = g_PirateShip.mModels[part].mPosition;
        p.mLandingX = static_cast<int32_t>(at[0]) / kCaCell;
        p.mLandingZ = static_cast<int32_t>(at[2]) / kCaCell;
        p.mLandingHeight = at[1];
    }
    int32_t nB = 0;
    for (int32_t z = p.mLandingZ - kCaRing; z <= p.mLandingZ + kCaRing; ++z) {
        for (int32_t x = p.mLandingX - kCaRing; x <= p.mLandingX + kCaRing; ++x) {
            if (!FreeCell(x, z, true)) continue;
            g_ListB[nB][0] = static_cast<int16_t>(x);
            g_ListB[nB][1] = static_cast<int16_t>(z);
            g_UsedB[nB++] = false;
        }
    }
    if (crew != kOwnCrew && row != nullptr) CreateResidents(row[kPirateRowResidents]);
    OpenResidents();
    const int32_t level = static_cast<int32_t>(gCalcItemWorldEnemyLevel(&g_GameWork.g_ItemWorldItem, gGetRandomFloorLevel()));

    stcGroupData* group = slot < kGroupDataRecords ? &g_GroupData[slot] : nullptr;
    if (group != nullptr) gClearGroupData(group);
    // The drawn ring cell is marked used in list A as well, which keeps the later draws for
    // residents and objects off it.
    const int32_t b = gDrawUnusedCell(nB, g_UsedB);
    if (b >= 0) {
        for (int32_t i = 0; i < nA; ++i) {
            if (g_ListA[i][0] == g_ListB[b][0] && g_ListA[i][1] == g_ListB[b][1]) g_UsedA[i] = true;
        }
    }

    if (gIsPirateBattleCrewSlot(slot)) {
        PlaceSavedCrew(slot, pirate, group);
    } else {
        const bool own = crew == kOwnCrew;
        // The captain from crew A for the own crew, else from the slot's
        // pirate.dat row; then each member likewise. Crew A's copies take
        // their slot as stage: under the pirate rules it gives their side.
        if (own) {
            gCopyPlayerCaptain(pirate, slot);
        } else {
            gBuildPirateCaptain(pirate, slot);
        }
        const int32_t captain = gSpawnPirateCaptain(pirate, slot);
        if (captain >= 0) Join(captain, 0, group);
        if (clsCharacter* u = gGetBattleUnit(captain)) u->mGiveAiSkills();
        const int32_t members = gCrewMemberCount(pirate);
        // The member number is the unit count, not a counter of its own: once the captain has
        // joined as 0 the members start at 1. A failed spawn has to end the loop, because the
        // count would not move and the same number would come up again.
        for (int32_t n = p.mUnitCount; n < members && p.mUnitCount < kCrewUnitCapacity; n = p.mUnitCount) {
            if (own) {
                gCopyPlayerMember(pirate, n, slot);
            } else {
                gBuildPirateMember(pirate, slot, n);
            }
            const int32_t unit = gSpawnPirateMember(pirate, slot, n);
            if (unit < 0) break;
            Join(unit, n, group);
            if (clsCharacter* u = gGetBattleUnit(unit)) {
                u->mUpdatePassiveSkillFlag730();
                u->mGiveAiSkills();
            }
        }
    }
    if (crew != kOwnCrew && row != nullptr) {
        if (p.mOpenResidentCount > 0 && p.mUnitCount < kCrewUnitCapacity) {
            // One resident is drawn for the whole placement, and each unit spawned below is of
            // that same one.
            const int32_t habit = p.mOpenResidents[gRand(p.mOpenResidentCount)];
            for (int32_t k = 0; k < row[kPirateRowResidents] && p.mUnitCount < kCrewUnitCapacity; ++k) {
                const int32_t i = gDrawUnusedCell(nA, g_UsedA);
                if (i < 0) break;
                Join(gSpawnHabitUnit(g_GameWork.g_ItemWorldItem.habit, habit, g_ListA[i][0], g_ListA[i][1], level, 0), -1,
                     nullptr);
            }
        }
        for (int32_t k = 0; k < row[kPirateRowObjects] && p.mUnitCount < kCrewUnitCapacity; ++k) {
            const int32_t i = gDrawUnusedCell(nA, g_UsedA);
            if (i < 0) break;
            const int32_t type = gRand(101) < 30 ? 2 : 1;
            Join(gSpawnMapObjectUnit(g_ListA[i][0], g_ListA[i][1], level, type, 0), -1, nullptr);
        }
        // The row holds five 16-bit class ids; an entry of 0 is empty and is passed over, so gaps
        // between entries are allowed.
        for (int32_t k = 0; k < 5 && p.mUnitCount < kCrewUnitCapacity; ++k) {
            const int32_t classId = Zant::Core::ReadU16(row + kPirateRowExtraClasses + 2 * k);
            if (classId == 0) continue;
            if (g_NoResidentObjMgr != nullptr) g_NoResidentObjMgr->mRequest(classId, 1);
            Join(gSpawnEnemy(classId, 2, level, 0.0f, 0.0f, 0.0f, 0, 0, false), -1, nullptr);
        }
    }

    g_ActiveShipIndex = slot;
    stcBattleAction& a = g_BattleSubActions[0];
    a.mClear();
    // The script is given the centre of the landing cell: cell 10 becomes 10 * 12 + 6 = 126.
    // Targets follow the order of joining, so a captain that was spawned is target 0.
    a.mTargetX = static_cast<int16_t>(p.mLandingX * kCaCell + kCaCell / 2);
    a.mTargetY = static_cast<int16_t>(p.mLandingHeight);
    a.mTargetZ = static_cast<int16_t>(p.mLandingZ * kCaCell + kCaCell / 2);
    for (int32_t i = 0; i < p.mUnitCount; ++i) a.mAddTarget(i, p.mUnits[i]);

    p.mWaitMode = 0;
    bool started = false;
    if (!CaFlag(3437)) {
        const bool quick = gGetOption(14) != 0;
        if (crew == kOwnCrew) {
            started = gStartScript(quick ? 3709990 : (slot == 0 ? 3700099 : 3700599), &a) >= 0;
        } else if (!quick) {
            // Raised before the talk starts, because step 1 takes the clearing of this flag as the
            // end of the talk.
            gPutGameFlag(3995, 1);
            const int32_t talk = TalkOf(crew);
            if (talk != 0 && script.mStartTalk(talk, 0, 0, &a) >= 0) {
                p.mWaitMode = 1;
                started = true;
            }
        } else if (ShortScriptOf(crew) != 0) {
            started = gStartScript(static_cast<uint32_t>(ShortScriptOf(crew)), &a) >= 0;
        }
    }
    // Nothing to wait for (a raid, a crew without a talk or short script, a
    // script that did not start): the next step goes on at once.
    if (!started) a.mScriptDone = 1;
    // Only a request: step 1 tests most of these flags again, with 3221 added, after the first
    // talk or script. Flags 4220 and 4608 count at this moment only.
    if (g_GameWork.g_MapType == 3 && CaFlag(3431) && !CaFlag(3432) && !CaFlag(3430) && !CaFlag(3437) &&
        !CaFlag(4220) && !CaFlag(4608))
        p.mTalkWait = 1;
    g_BattleWork.pirateSetupByte = 1;
    return 0;
}

// What every pass of step 1 ends with.
void AfterStepOne() {
    stcCrewPlacement& p = g_CrewPlacement;
    gFindZoneCentres();
    gCountRaidTeamUnits();
    gUpdateRaidZoneCounts();
    gRefreshAllUnits(0, true);
    // The gauges are set after the refresh so that they start from the HP the records hold by
    // then.
    for (int32_t i = 0; i < p.mUnitCount; ++i) {
        clsCharacter& u = g_BattleUnits[p.mUnits[i]];
        if (u.mIsActive() && u.mRecord != nullptr) u.mSetHpGauge(u.mRecord->hp, 0);
    }
    p.mWaitMode = 0;
}

void CountPlaced() {
    if (g_FloorCrews.mPlaced < kCrewSlotCount) ++g_FloorCrews.mPlaced;
}

int32_t StepOne(int32_t slot) {
    stcCrewPlacement& p = g_CrewPlacement;
    // A talk ends with flag 3995 cleared, a script with mScriptDone at 1; step 0 sets the latter
    // itself when nothing was started.
    const bool go = (p.mWaitMode == 1 && !CaFlag(3995)) || (p.mWaitMode == 0 && g_BattleSubActions[0].mScriptDone == 1);
    if (!go) return 0;
    // The crew's passive skills go to its slot's entry (the HUD's crew skill
    // window shows them).
    for (int32_t k = 0; k < 6; ++k) {
        const int32_t skill = gArrivingCrewRecord().mCrewSkills[k];
        g_CrewSkillEntries[slot][k] = static_cast<int16_t>(skill > 0 ? skill : 0);
    }
    int32_t answer = 0;
    const bool extraTalk = p.mTalkWait != 0 && g_GameWork.g_MapType == 3 &&
                           (CaFlag(3431) && !CaFlag(3432) && !CaFlag(3430) && !CaFlag(3437) && !CaFlag(3221));
    if (!extraTalk) {
        g_BattleWork.pirateSetupByte = 0;
        CountPlaced();
        // If the extra talk does not start, the step byte stays 1 and the crew is not counted, so
        // the next call enters this step again.
        answer = 1;
    } else if (script.mStartTalk(2002037, 0, 0, nullptr) >= 0) {
        // The crew stands: it counts as placed now, so that the next slot's
        // test looks at the next slot once the talk is over.
        CountPlaced();
        g_BattleWork.pirateSetupByte = 2;
    }
    AfterStepOne();
    return answer;
}

}  // namespace

// Called with the same slot until it returns 1. A slot out of range answers 1 at once, so a caller
// waiting on it is not held up.
int32_t gPlaceCrewUnits(int32_t slot) {
    if (slot < 0 || slot >= kCrewSlotCount) return 1;
    switch (g_BattleWork.pirateSetupByte) {
    case 0: return StepZero(slot);
    case 1: return StepOne(slot);
    default:
        if (script.mIsTalkActive()) return 0;
        g_BattleWork.pirateSetupByte = 0;
        return 1;
    }
}

// The first call gathers the targets and starts the script, later calls wait for mScriptDone. The
// step goes back to 0 at the end so that the next slot's script can start.
int32_t gRunShipScript(int32_t slot) {
    stcCrewPlacement& p = g_CrewPlacement;
    stcBattleAction& a = g_BattleSubActions[0];
    if (p.mShipStep == 0) {
        g_ActiveShipIndex = slot;
        a.mClear();
        int32_t n = 0;
        for (int32_t i = 0; i < kBattleUnitCount; ++i) {
            const clsCharacter& u = g_BattleUnits[i];
            if (!u.mIsActive() || u.mRecord == nullptr || u.mPirateFlag == 0) continue;
            if (u.mPirateId != g_FloorCrews.mCrewId[slot & 1]) continue;
            if (u.mCellX < 0 || u.mCellX > 78 || u.mCellZ < 0 || u.mCellZ > 78) continue;
            if (gGetDeckSide(u.mCellX, u.mCellZ) != slot) continue;
            // Targets are numbered by n, not by unit index, so the script sees them without gaps.
            a.mAddTarget(n++, i);
        }
        gStartScript(static_cast<uint32_t>(3703000 + (slot != 0 ? 1 : 0)), &a);
        p.mShipStep = 1;
        return 0;
    }
    if (a.mScriptDone != 1) return 0;
    p.mShipStep = 0;
    return 1;
}
