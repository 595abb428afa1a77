/*
 * Adds up the battle units' points for survival mode, steps its clock, recognises goal units and
 * puts bonuses, crew names and the time on screen. The running totals live in g_SurvivalWork and
 * are rebuilt from the units on each tally, so a unit that leaves the field takes its points with
 * it. The two announcements return the frames they occupy, or 0 when nothing was shown, so a
 * caller can use the result as the delay of the next one: a floor bonus started at 0 returns 120,
 * and the crew notice can then start at 120.
 */
#include "game/rt560e/field/unit/survival_units.h"

#include <algorithm>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/message_format.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/records/game/game_work_records.h"
#include "game/rt560e/kit/system/icons.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"

namespace {

constexpr int32_t kGoalClass = 5222;
constexpr int32_t kAnnounceY = 164;
constexpr int32_t kBonusFrames = 120;
constexpr int32_t kCrewFrames = 150;
constexpr uint32_t kHudDepth = 45;
constexpr int32_t kHudLayer = 6;

// A missing text becomes an empty string, because callers pass the result straight on as a format
// or a %s argument, where a null pointer must not arrive.
const char* SurvivalText(uint32_t id) {
    const char* t = gGetText(id);
    return t != nullptr ? t : "";
}

// sum + value: a positive value adds up to the cap, a negative one larger
// than the sum gives 0.
void AddUnitPoints(int32_t* sum, int32_t value) {
    *sum = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(*sum) + value, 0, kSurvivalScoreCap));
}

bool IsGoalClass(const clsCharacter* u) { return u->mRecord != nullptr && u->mRecord->classId == kGoalClass; }

}  // namespace

// With the score off the old totals stay as they are; otherwise both restart from 0. Each unit has
// two kind and value pairs, and a kind other than 1 or 2 adds nothing. The limits apply at every
// addition, so unit order can matter: 5, then -8, then 3 ends at 3, not 0.
void gSurvivalTallyUnitPoints() {
    stcSurvivalWork& w = g_SurvivalWork;
    if (w.mScoreOn == 0) return;
    w.mUnitPointsA = w.mUnitPointsB = 0;
    for (const clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive()) continue;
        for (int32_t p = 0; p < 2; ++p) {
            if (u.mSurvivalKind[p] == 1) AddUnitPoints(&w.mUnitPointsA, u.mSurvivalValue[p]);
            if (u.mSurvivalKind[p] == 2) AddUnitPoints(&w.mUnitPointsB, u.mSurvivalValue[p]);
        }
    }
}

// The tally runs even while the game is paused; the pause state goes to the clock step alone.
void gSurvivalTick() {
    if (gCheckGameFlag(kSurvivalModeFlag) == 0) return;
    gSurvivalTallyUnitPoints();
    gSurvivalStepClock(gIsGamePaused());
}

bool gSurvivalIsGoalUnit(int32_t unit) {
    if (gCheckGameFlag(kSurvivalModeFlag) == 0) return false;
    const clsCharacter* u = gGetBattleUnit(unit);
    if (u == nullptr || !u->mIsActive()) return false;
    bool goal = IsGoalClass(u);
    // The carry chain: the unit it holds, the one that one holds, and so on
    // (bounded by the unit count, so a looped chain ends).
    const clsCharacter* held = u;
    // Starts from the unit itself and follows mCarrying until a goal class turns up or a link is
    // negative. Units further along the chain are not tested for being active.
    for (int32_t steps = 0; !goal && steps < kBattleUnitCount && held->mCarrying >= 0; ++steps) {
        held = gGetBattleUnit(held->mCarrying);
        if (held == nullptr) break;
        goal = IsGoalClass(held);
    }
    if (!goal) return false;
    // The cell checked is that of the unit asked about, not of the goal unit it may carry. The
    // bounds come first so that the attribute is read for a cell on the map.
    const int32_t cx = u->mCellX, cz = u->mCellZ;
    if (cx < 0 || cz < 0 || cx >= g_HexMap.m_width || cz >= g_HexMap.m_height) return false;
    return g_HexMap.mGetCellAttr(cx, cz) == 0;
}

// The grant is made before any text is built, so this call changes the run and is not a mere
// display. The kind of grant decides which notice argument holds the amount: the second for time,
// the first otherwise.
int32_t gSurvivalFloorBonus(int32_t floor, int32_t delay) {
    const stcSurvivalFloorGrant grant = gSurvivalGrantFloorBonus(floor);
    if (grant.mAmount <= 0) return 0;
    char line[256];
    if (grant.mTime) {
        gFormatMessageV(line, sizeof line, "%d%s", grant.mAmount, SurvivalText(80852));
        gShowBattleNotice(SurvivalText(20290), line, -1, kAnnounceY, -1, kBonusFrames, kNoticeBlue, delay);
    } else {
        // Text language 2 puts a space between number and unit: 50 with the unit X reads "50 X"
        // there and "50X" elsewhere.
        const char* format = tovGetTextLanguage() == 2 ? "%d %s" : "%d%s";
        gFormatMessageV(line, sizeof line, format, grant.mAmount, SurvivalText(80853));
        gShowBattleNotice(line, SurvivalText(20094), -1, kAnnounceY, -1, kBonusFrames, kNoticeBlue, delay);
    }
    gPlayBattleSound(25, delay);
    return kBonusFrames;
}

// The crew list supplies just the character numbers; HP and name are read from the matching roster
// entry. Members without a valid roster index or without HP are passed over, and the first one
// left ends the search.
int32_t gSurvivalAnnounceCrew(int32_t delay) {
    if (gCheckGameFlag(kSurvivalModeFlag) == 0 || gSurvivalIsRunOver()) return 0;
    const clsPirate* crew = gGetSelectedCrew();
    const int32_t count = crew != nullptr ? std::clamp<int32_t>(crew->mMemberCount, 0, kPirateMemberCount) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const stcCharaRecord* member = &crew->mMembers[i];
        if (member == nullptr) continue;
        const int32_t index = g_GameWork.mFindRosterIndexById(member->charaNumber);
        if (index < 0 || index >= g_GameWork.rosterCount) continue;
        const stcCharaRecord& chara = g_GameWork.roster[index];
        if (chara.hp <= 0) continue;
        char line[256];
        gFormatMessageV(line, sizeof line, SurvivalText(60093), chara.name);
        gShowBattleNotice(line, SurvivalText(20297), -1, kAnnounceY, -1, kCrewFrames, kNoticeBase, delay);
        gPlayBattleSound(29, 0);
        return kCrewFrames;
    }
    return 0;
}

void gSurvivalDrawHud(int32_t x, int32_t y, int32_t size, int32_t alpha) {
    if (!gSurvivalClockOn()) return;
    int32_t minutes = 0, seconds = 0;
    gSurvivalGetTime(&minutes, &seconds);
    const int32_t colour[4] = {128, 128, 128, alpha};
    const int32_t left = x - size * (minutes >= 10 ? 192 : 256) / 100;
    // Multiplying before dividing keeps the integer scaling fine: size 50 raises the digits by 50
    // * 85 / 100 = 42, size 100 by 85.
    gDrawTwoNumbers(left, y - size * 85 / 100, kHudDepth, colour, minutes, seconds, size, kHudLayer);
}
