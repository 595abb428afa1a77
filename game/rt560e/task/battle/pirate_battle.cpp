/*
 * Scores a battle fought across two ship decks and turns the scores into popups and the won or
 * lost answer. g_PirateBattle holds the shared state, with teams indexed by a unit's mSide. Points
 * come from gScorePirateDefeat and from gPirateTurnEnd, which uses g_ShipPartGrid to tell whose
 * deck a unit stands on; both do nothing unless flag 3437 is set. gResetPirateBattle also wipes
 * the goal cells, so gPlacePirateGoals has to follow it. The reward record is kept apart, with its
 * own functions to clear and set it.
 */
#include "game/rt560e/task/battle/pirate_battle.h"

#include <cstdio>
#include <cstring>

#include "core/assert.h"
#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_mode_checks.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/battle_notices.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/character/unit/pirate_crew_units.h"
#include "game/rt560e/game/character/unit/ship_boarding.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/text_copy.h"
#include "game/rt560e/game/gamefuncs/class_rules.h"
#include "game/rt560e/game/gamefuncs/ship_parts.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/script/script_manager.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/sound_changes.h"
#include "game/rt560e/task/battle/battle_task_state.h"

stcPirateBattle g_PirateBattle = {};
uint8_t g_PirateSideValue = 1;

namespace {

stcPirateBattleResult g_PirateResult = {};

// 3437 switches the scoring, the counts and the deck goals; the HUD needs 3438 on top of it. 3439
// fixes which crew is on which side, adds the turns-left popup and allows a win without points.
constexpr int32_t kPirateFlagRules = 3437, kPirateFlagHud = 3438, kPirateFlagBattle = 3439;
constexpr int32_t kDefeatPoints = 2;
constexpr int32_t kStreakCap = 99;
constexpr int32_t kGeoSymbolFamily = 481;
constexpr int32_t kPlainCrewBgm = 13;
constexpr int32_t kTurnEndSe = 75;
constexpr int32_t kPopupFrames = 90;
constexpr int32_t kFollowDelay = 90;
constexpr size_t kLineBuffer = 128;
constexpr uint32_t kVictoryScript = 3704020;

bool Flag(int32_t n) { return gCheckGameFlag(n) != 0; }

// A unit without a record counts as an object, so code past this check may use mRecord.
bool IsObject(const clsCharacter& unit) { return unit.mRecord == nullptr || gIsObjectUnit(unit.mRecord); }

// A unit inside the map on an open cell of the other deck side.
bool OnEnemyDeck(const clsCharacter& unit) {
    const int32_t x = unit.mCellX, z = unit.mCellZ;
    if (x < 0 || z < 0 || x >= kHexMapMaxCells || z >= kHexMapMaxCells) return false;
    if (!gIsDeckCellOpen(x, z)) return false;
    const int32_t side = gGetDeckSide(x, z);
    return side >= 0 && side != gRecordPirateSideOf(*unit.mRecord);
}

// A popup line: three parts in a 128-byte buffer, a longer text reported
// ("max > len") and cut.
void BuildLine(char (&line)[kLineBuffer], const char* a, const char* b, const char* c) {
    char joined[512];
    std::snprintf(joined, sizeof joined, "%s%s%s", a, b, c);
    gCopyText(line, sizeof line, joined, kMaxMessageText);
}

// A popup of 90 frames in the game's blue or red colour set: a title text
// over the line, or (title 0) the line alone.
void ShowPopup(int32_t y, int32_t colour, uint32_t title, const char* line, int32_t delay) {
    if (title != 0) {
        gShowBattleNotice(gGetTextOrEmpty(title), line, -1, y, -1, kPopupFrames, colour, delay);
    } else {
        gShowBattleNotice(line, nullptr, -1, y, -1, kPopupFrames, colour, delay);
    }
}

}  // namespace

// Rings of Manhattan radius 0..6, each from (0, -r) clockwise; two entries
// of ring 6 keep the stored (4, 2) and (5, 1).
const int8_t kPirateSpiral[kPirateSpiralCount][2] = {
    {0, 0},
    {0, -1}, {1, 0}, {0, 1}, {-1, 0},
    {0, -2}, {1, -1}, {2, 0}, {1, 1}, {0, 2}, {-1, 1}, {-2, 0}, {-1, -1},
    {0, -3}, {1, -2}, {2, -1}, {3, 0}, {2, 1}, {1, 2}, {0, 3}, {-1, 2}, {-2, 1}, {-3, 0}, {-2, -1}, {-1, -2},
    {0, -4}, {1, -3}, {2, -2}, {3, -1}, {4, 0}, {3, 1}, {2, 2}, {1, 3}, {0, 4}, {-1, 3}, {-2, 2}, {-3, 1}, {-4, 0},
    {-3, -1}, {-2, -2}, {-1, -3},
    {0, -5}, {1, -4}, {2, -3}, {3, -2}, {4, -1}, {5, 0}, {4, 1}, {3, 2}, {2, 3}, {1, 4}, {0, 5}, {-1, 4}, {-2, 3},
    {-3, 2}, {-4, 1}, {-5, 0}, {-4, -1}, {-3, -2}, {-2, -3}, {-1, -4},
    {0, -6}, {1, -5}, {2, -4}, {3, -3}, {4, 2}, {5, 1}, {6, 0}, {5, 1}, {4, 2}, {3, 3}, {2, 4}, {1, 5}, {0, 6},
    {-1, 5}, {-2, 4}, {-3, 3}, {-4, 2}, {-5, 1}, {-6, 0}, {-5, -1}, {-4, -2}, {-3, -3}, {-2, -4}, {-1, -5},
};

// The grid is stored by x first: cell (2, 5) is entry 2 * kShipGridSide + 5. A cell without a deck
// and one off the map both give -1.
int32_t gGetDeckSide(int32_t x, int32_t z) {
    if (x < 0 || z < 0 || x >= kHexMapMaxCells || z >= kHexMapMaxCells) return -1;
    const uint8_t side = g_ShipPartGrid[x * kShipGridSide + z];
    return side == kNoShipDeck ? -1 : side;
}

// Has no range check of its own; the callers here test the cell first.
bool gIsDeckCellOpen(int32_t x, int32_t z) { return g_HexMap.mGetCellAttr(x, z) == 0; }

bool gIsPlayerSideZero() { return Flag(kPirateFlagBattle); }

const int16_t* gGetPirateGoalCell(int32_t side) {
    return side >= 0 && side < 2 ? g_PirateBattle.mGoalCells[side] : nullptr;
}

// Any side but 0 is taken as side 1. Flag 3439 or a side value of 1 puts crew B on side 0, a value
// of 2 swaps the crews, and other values assert and return null.
clsPirate* gGetPirateCrew(int32_t side) {
    if (Flag(kPirateFlagBattle)) return side == 0 ? &g_FloorPirateCrewB : &g_FloorPirateCrewA;
    if (g_PirateSideValue == 1) return side == 0 ? &g_FloorPirateCrewB : &g_FloorPirateCrewA;
    if (g_PirateSideValue == 2) return side == 0 ? &g_FloorPirateCrewA : &g_FloorPirateCrewB;
    Zant::Core::ReportAssertion("0", "game/rt560e/task/battle/battle_piratebattle", 599);
    return nullptr;
}

int32_t gGetCrewBgm(const clsPirate* crew) { return crew != nullptr ? crew->mBgm : kPlainCrewBgm; }

void gSetPirateTurnLimit() {
    const clsPirate* crew = gGetPirateCrew(0);
    const int32_t value = crew != nullptr ? crew->mTurnValue + 1 : 0;
    gSetChrHeaderMode(1);
    // The limit is the crew's turn value plus one, but at least 2: a value of 5 gives 6, while 0
    // or a missing crew gives 2.
    gSetChrHeaderParam(value < 2 ? 2 : value);
}

// A tie does not count as ahead, so equal scores give no win on points.
bool gIsTeam2Ahead() { return g_PirateBattle.mTeams[1].mScore < g_PirateBattle.mTeams[2].mScore; }

bool gPirateBattleWon() {
    // With flag 3439, a team 1 without fighters settles the battle whatever the score. The count
    // comes from g_BattleTeams, not from the mFighters kept here.
    if (Flag(kPirateFlagBattle) && g_BattleTeams[1].mFighterCount == 0) return true;
    return gIsTeam2Ahead();
}

stcPirateBattle* gGetPirateBattle() { return &g_PirateBattle; }

int16_t gGetTeamScore(int32_t team) { return team >= 0 && team < 4 ? g_PirateBattle.mTeams[team].mScore : 0; }

void gResetPirateBattle() { g_PirateBattle = {}; }

// Returns the points given, 2 or 0, so the caller can tell whether the defeat counted. Objects,
// units of the attacker's own side and records marked as scoreless on either end earn nothing.
int32_t gScorePirateDefeat(clsCharacter* attacker, clsCharacter* defeated) {
    if (!Flag(kPirateFlagRules) || attacker == nullptr || defeated == nullptr) return 0;
    if (IsObject(*defeated) || attacker->mSide == defeated->mSide) return 0;
    if (attacker->mRecord == nullptr || gRecordNoScoreOf(*attacker->mRecord) != 0) return 0;
    if (gRecordNoScoreOf(*defeated->mRecord) != 0) return 0;
    if (attacker->mSide >= 4) return 0;
    g_PirateBattle.mTeams[attacker->mSide].mScore =
        static_cast<int16_t>(g_PirateBattle.mTeams[attacker->mSide].mScore + kDefeatPoints);
    return kDefeatPoints;
}

void gCountPirateFighters() {
    if (!Flag(kPirateFlagRules)) return;
    for (stcPirateTeamScore& team : g_PirateBattle.mTeams) team.mFighters = 0;
    for (const clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || IsObject(unit) || unit.mSide >= 4) continue;
        ++g_PirateBattle.mTeams[unit.mSide].mFighters;
    }
}

void gCountPirateBoarders() {
    if (!Flag(kPirateFlagRules)) return;
    for (stcPirateTeamScore& team : g_PirateBattle.mTeams) team.mBoarders = 0;
    for (const clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || IsObject(unit) || unit.mSide >= 4) continue;
        // The boarder is credited to its own side, not to the ship it stands on.
        if (OnEnemyDeck(unit)) ++g_PirateBattle.mTeams[unit.mSide].mBoarders;
    }
}

// Each call moves the streaks on, so it has to run once per turn. A unit that stays on the enemy
// deck earns 10, then 20, then 30 points, 60 over three turns; leaving the deck starts it again at
// 10.
void gPirateTurnEnd() {
    if (!Flag(kPirateFlagRules)) return;
    gCountPirateBoarders();
    int32_t earned[4] = {};
    for (clsCharacter& unit : g_BattleUnits) {
        if (!unit.mIsActive() || IsObject(unit) || unit.mSide >= 4) continue;
        stcCharaRecord& record = *unit.mRecord;
        if (record.classFamily == kGeoSymbolFamily || gRecordNoScoreOf(record) != 0) continue;
        uint8_t& streak = gRecordDeckStreak(record);
        if (OnEnemyDeck(unit)) {
            // Uses the streak before it grows. At the cap of 99 a unit earns 1000 points a turn.
            const int32_t points = (streak + 1) * 10;
            stcPirateTeamScore& team = g_PirateBattle.mTeams[unit.mSide];
            team.mScore = static_cast<int16_t>(team.mScore + points);
            earned[unit.mSide] += points;
            if (streak < kStreakCap) ++streak;
        } else {
            streak = 0;
        }
    }
    // Two popups share the screen at 82 and 246; a single one sits midway at 164.
    const bool both = earned[2] > 0 && earned[1] > 0;
    bool shown = false;
    char number[16];
    char line[kLineBuffer];
    if (earned[2] > 0) {
        std::snprintf(number, sizeof number, "%d", earned[2]);
        BuildLine(line, gGetText(50140), number, gGetText(80437));
        ShowPopup(both ? 82 : 164, kNoticeBlue, 20415, line, 0);
        gPlaySe(kTurnEndSe);
        shown = true;
    }
    if (earned[1] > 0) {
        std::snprintf(number, sizeof number, "%d", earned[1]);
        BuildLine(line, gGetText(50280), number, gGetText(80437));
        ShowPopup(both ? 246 : 164, kNoticeRed, 20363, line, 0);
        if (!shown) gPlaySe(kTurnEndSe);
        shown = true;
    }
    if (Flag(kPirateFlagBattle)) {
        const int32_t left = gGetTurnsLeft();
        if (left >= 1 && left <= 3) {
            std::snprintf(number, sizeof number, "%d", left);
            const stcLanguageInfo* language = gGetLanguageInfo();
            // Missing language data is treated like text language 0.
            const bool english = language == nullptr || language->mTextLanguage == 0;
            BuildLine(line, gGetText(50231), number, gGetText(english ? 500059 : 10558));
            // It follows a scoring popup after 90 frames.
            ShowPopup(164, kNoticeRed, 0, line, shown ? kFollowDelay : 0);
        }
    }
}

stcPirateBattleResult* gGetPirateResult() { return &g_PirateResult; }

stcPirateBattleResult* gClearPirateResult() {
    g_PirateResult.mUnused = 0;
    g_PirateResult.mWon = 0;
    g_PirateResult.mRewardItem = stcItemWork();
    g_PirateResult.mRewardPlace = 0;
    return &g_PirateResult;
}

void gSetPirateWon(int32_t value) { g_PirateResult.mWon = value; }

// Without the rules flag both goals lie on the start marker. Otherwise each goes to the middle of
// the rectangle around its deck's open cells, or to a nearby open cell if the middle is closed.
void gPlacePirateGoals() {
    if (!Flag(kPirateFlagRules)) {
        int32_t x = 0, z = 0;
        g_MapGimmicks.mGetStartMarkerCell(&x, &z);
        for (auto& cell : g_PirateBattle.mGoalCells) {
            cell[0] = static_cast<int16_t>(x);
            cell[1] = static_cast<int16_t>(z);
        }
        return;
    }
    // The lows start past the map and the highs at -1, so the first open cell sets all four
    // bounds, and a high still at -1 later means that none was found.
    int32_t lo[2][2] = {{kHexMapCells, kHexMapCells}, {kHexMapCells, kHexMapCells}};
    int32_t hi[2][2] = {{-1, -1}, {-1, -1}};
    for (int32_t x = 0; x < kHexMapCells; ++x) {
        for (int32_t z = 0; z < kHexMapCells; ++z) {
            const int32_t s = gGetDeckSide(x, z);
            if (s < 0 || s > 1 || !gIsDeckCellOpen(x, z)) continue;
            if (x < lo[s][0]) lo[s][0] = x;
            if (z < lo[s][1]) lo[s][1] = z;
            if (x > hi[s][0]) hi[s][0] = x;
            if (z > hi[s][1]) hi[s][1] = z;
        }
    }
    for (int32_t s = 0; s < 2; ++s) {
        if (hi[s][0] < 0) continue;  // no open deck cell of the side: the goal stays
        // Open cells from x 10 to 21 give 10 + 11 / 2, which is 15.
        const int32_t cx = lo[s][0] + (hi[s][0] - lo[s][0]) / 2;
        const int32_t cz = lo[s][1] + (hi[s][1] - lo[s][1]) / 2;
        int32_t gx = cx, gz = cz;
        // The steps go outward ring by ring, so the first open cell is among the nearest by
        // Manhattan distance. If none of them is open, the middle itself stays.
        for (const auto& step : kPirateSpiral) {
            const int32_t x = cx + step[0], z = cz + step[1];
            if (x < 0 || z < 0 || x >= kHexMapMaxCells || z >= kHexMapMaxCells) continue;
            if (!gIsDeckCellOpen(x, z)) continue;
            gx = x;
            gz = z;
            break;
        }
        g_PirateBattle.mGoalCells[s][0] = static_cast<int16_t>(gx);
        g_PirateBattle.mGoalCells[s][1] = static_cast<int16_t>(gz);
    }
}

bool gIsPirateHudOn() { return Flag(kPirateFlagRules) && Flag(kPirateFlagHud); }

void gBuildVictoryTargets() {
    stcBattleAction& record = g_BattleSubActions[0];
    record.mClear();
    for (int32_t i = 0; i < kBattleUnitCount; ++i) {
        const clsCharacter& unit = g_BattleUnits[i];
        if (!unit.mIsActive() || unit.mRecord == nullptr) continue;
        const stcCharaRecord& r = *unit.mRecord;
        // A crew member's record carries its battle slot; others have none.
        const bool boarder = r.origin == 2 && gRecordCrewFlagOf(r) != 0 && OnEnemyDeck(unit);
        // Units of origin 1 are all taken, those of origin 2 only as crew members on the enemy
        // deck. Adding at the current count appends, so targets follow the order of g_BattleUnits.
        if (r.origin == 1 || boarder) record.mAddTarget(record.mGetTargetCount(), i);
    }
    gStartScript(kVictoryScript, &record);
}
