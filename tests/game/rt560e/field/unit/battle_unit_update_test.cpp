// The items that attackers take from units whose defeat animation ends: the
// chance is the attacker's passive 252, the popups stack five down the
// screen and each further five wait longer, as do all while a message
// window is open.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/rt560e/field/unit/battle_notices.h"
#include "game/rt560e/field/unit/battle_units.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/situational_bonus.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/field/unit/spawn_scene.h"
#include "tests/game/rt560e/field/unit/unit_world.h"

namespace battle_unit_update_test {

struct SeenDrop {
    int32_t y, delay;
    bool operator==(const SeenDrop&) const = default;
};
std::vector<SeenDrop> g_SeenDrops;
std::vector<int32_t> g_SeenSounds;
void ObserveDrop(const stcItemWork*, const char*, int32_t, int32_t y, int32_t, int32_t, int32_t sound, int32_t delay) {
    g_SeenDrops.push_back({y, delay});
    g_SeenSounds.push_back(sound);
}
int32_t g_OpenWindows = 0;
int32_t OpenWindows() { return g_OpenWindows; }

class UnitUpdateDrops : public unittest::UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        mRecords.resize(8);
        mHooks = gBattleNoticeHooks();
        mHooks.mItemPopup = ObserveDrop;
        mHooks.mOpenWindowCount = OpenWindows;
        mHooks.mWindow = nullptr;
        gSetBattleNoticeHooks(&mHooks);
        g_SeenDrops.clear();
        g_OpenWindows = 0;
    }
    void TearDown() override {
        gSetBattleNoticeHooks(nullptr);
        g_SkillDat.mClear();
        for (clsCharacter& u : g_BattleUnits) u.mActive = 0;
        UnitScene::TearDown();
    }
    // The attacker (unit 0, an enemy with passive 252 at the value) and
    // `count` player units, each with an item, whose defeat animation ends
    // on the next update.
    void Defeats(uint8_t chance, int32_t count) {
        mSkills = fixtures::MakePlainMember({fixtures::SkillRow(252, chance)});
        ASSERT_TRUE(gBindDataBase(&g_SkillDat, mSkills.data(), mSkills.size(), "mskill.dat"));
        clsCharacter* attacker = Place(0, Record(0, 1010), 1010, 2, 2);
        attacker->mSide = 1;
        GivePassive(attacker->mRecord, 252);
        for (int32_t i = 1; i <= count; ++i) {
            clsCharacter* u = Place(i, Record(i, 1010), 1010, 2 + i, 4);
            u->mSide = 0;
            u->mRecord->equip[1].itemId = static_cast<uint16_t>(100 + i);
            u->mDefeatedBy = 0;
            u->mRemoveTimer = 1;
        }
    }
    stcBattleNoticeHooks mHooks{};
    std::vector<uint8_t> mSkills;
};

TEST_F(UnitUpdateDrops, TheChanceIsTheAttackersPassiveAndTheSixthPopupWaits) {
    const struct {
        const char* name;
        uint8_t chance;
        int32_t openWindows;
        std::vector<SeenDrop> drops;
    } cases[] = {
        {"passive 252 at 0 takes nothing", 0, 0, {}},
        {"passive 252 at 100 takes from all six", 100, 0,
         {{82, 0}, {160, 0}, {238, 0}, {316, 0}, {394, 0}, {82, 120}}},
        {"an open message window holds them all back", 100, 1,
         {{82, 120}, {160, 120}, {238, 120}, {316, 120}, {394, 120}, {82, 240}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_SeenDrops.clear();
        g_SeenSounds.clear();
        g_OpenWindows = c.openWindows;
        Defeats(c.chance, 6);
        gUpdateBattleUnits(0, 0);
        EXPECT_EQ(g_SeenDrops, c.drops);
        // A drop names no sound: the popup is told to play none (-1), not effect 0.
        for (int32_t sound : g_SeenSounds) EXPECT_EQ(sound, -1);
        for (int32_t i = 1; i <= 6; ++i) EXPECT_FALSE(g_BattleUnits[i].mIsActive()) << "unit " << i << " is released";
    }
}

std::vector<int32_t> g_Sounds;
void ObserveSound(int32_t number) { g_Sounds.push_back(number); }

class UnitUpdateDefeatSound : public UnitUpdateDrops {
protected:
    void SetUp() override {
        UnitUpdateDrops::SetUp();
        mRecords.resize(48);
        g_Sounds.clear();
        gSetSePlayedHook(ObserveSound);
    }
    void TearDown() override {
        gSetSePlayedHook(nullptr);
        UnitUpdateDrops::TearDown();
    }
};

// Units of defeat sound class 481 whose defeat animation ends in one frame:
// the first, sixth, eleventh, ... play sound 86, also past the 32 units a
// frame that play a defeat effect, and a unit that comes back plays none.
TEST_F(UnitUpdateDefeatSound, EveryFifthOfAFrameSoundsUnlessTheyComeBack) {
    const struct {
        const char* name;
        int32_t copyWord;
        int32_t units;
        size_t sounds;
    } cases[] = {
        {"six plain defeats: the first and the sixth", 0, 6, 2},
        {"six units coming back as copies: none", 1, 6, 0},
        {"a second frame counts afresh", 0, 6, 2},
        {"forty in one frame: the 36th sounds too", 0, 40, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_Sounds.clear();
        for (clsCharacter& u : g_BattleUnits) u.mActive = 0;
        for (int32_t i = 1; i <= c.units; ++i) {
            clsCharacter* u = Place(i, Record(i, 1010), 1010, 2 + i, 4);
            u->mSide = 1;
            u->mRecord->classFamily = 481;
            u->mRespawnWords[1] = c.copyWord;
            u->mDefeatedBy = -1;
            u->mRemoveTimer = 1;
        }
        gUpdateBattleUnits(0, 0);
        EXPECT_EQ(std::count(g_Sounds.begin(), g_Sounds.end(), 86), static_cast<std::ptrdiff_t>(c.sounds));
    }
}

// Object units that stand on the ground where a unit falls take their stack
// count afresh from their cell; objects elsewhere, or carried by another
// unit, keep theirs.
TEST_F(UnitUpdateDrops, ObjectUnitsUnderAFallenUnitRecountTheirCell) {
    clsCharacter* fallen = Place(1, Record(1, 1010), 1010, 5, 5);
    fallen->mSide = 1;
    fallen->mDefeatedBy = -1;
    fallen->mRemoveTimer = 1;
    const struct {
        int32_t index, cx, cz;
        bool carried;
        int16_t expected;
    } objects[] = {
        {2, 5, 5, false, 2},  // objects 3 and 5 share its cell
        {3, 5, 5, false, 2},
        {4, 9, 9, false, 7},  // elsewhere
        {5, 5, 5, true, 7},   // held by unit 6
    };
    clsCharacter* holder = Place(6, Record(6, 1010), 1010, 20, 20);
    for (const auto& o : objects) {
        stcCharaRecord* r = Record(o.index, 1010);
        r->classFamily = 481;
        clsCharacter* u = Place(o.index, r, 1010, o.cx, o.cz);
        u->mStackCount = 7;
        if (o.carried) {
            u->mCarriedBy = holder->mUnitIndex;
            holder->mCarrying = u->mUnitIndex;
        }
    }
    gUpdateBattleUnits(0, 0);
    EXPECT_FALSE(g_BattleUnits[1].mIsActive());
    for (const auto& o : objects) EXPECT_EQ(g_BattleUnits[o.index].mStackCount, o.expected) << "unit " << o.index;
}

// A unit standing on one whose defeat animation ends falls: it lets go,
// takes gravity for five motion frames, counts as having acted and, as the
// lowest unit that fell, computes its parameters afresh where it now stands.
TEST_F(UnitUpdateDrops, AUnitStandingOnAFallenUnitFallsAndRefreshesItsParameters) {
    clsCharacter* fallen = Place(1, Record(1, 1010), 1010, 5, 5);
    fallen->mSide = 1;
    fallen->mDefeatedBy = -1;
    fallen->mRemoveTimer = 1;
    // Updated before the fallen unit in the frame, so that what the fall
    // sets stands as the fall left it.
    clsCharacter* top = Place(0, Record(0, 1010), 1010, 5, 5);
    top->mSide = 1;
    top->mCarriedBy = fallen->mUnitIndex;
    fallen->mCarrying = top->mUnitIndex;
    top->mTurnState = 1;
    top->mBonusLevel = 7;  // as it stood on the fallen unit
    gUpdateBattleUnits(0, 0);
    EXPECT_FALSE(fallen->mIsActive());
    EXPECT_EQ(top->mCarriedBy, -1);
    EXPECT_EQ(top->mMotionTimer, 5);
    EXPECT_EQ(top->mTurnState, 2);
    EXPECT_EQ(top->mBonusLevel, gCalcSituationalBonus(top)) << "its parameters are refreshed";
    EXPECT_NE(top->mBonusLevel, 7);
}

// Units carried by one whose defeat animation ends fall with it: the lowest
// stands, if it is an object unit, where it stood on the fallen unit (the
// fallen unit's ground less the fallen unit's lift offset, whatever the
// fallen unit's own y), an object unit above it on it less its lift offset,
// and gravity takes them down from there. Only the lowest, now on its own,
// casts a shadow again and has its parameters computed afresh.
TEST_F(UnitUpdateDrops, UnitsOnAFallenUnitStandEachOnTheUnitBelow) {
    const struct {
        const char* name;
        float fallenLift;  // the fallen unit's y above the ground it had
        bool lowerIsObject;
        bool upper;  // an object unit standing on the lower one
    } cases[] = {
        {"an object unit on a unit on its ground", 0.0f, true, false},
        {"an object unit on a lifted unit", 30.0f, true, false},
        {"an object unit on a plain unit on the fallen unit", 0.0f, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (clsCharacter& u : g_BattleUnits) u.mActive = 0;
        clsCharacter* fallen = Place(2, Record(2, 1010), 1010, 5, 5);
        fallen->mSide = 1;
        fallen->mDefeatedBy = -1;
        fallen->mRemoveTimer = 1;
        // Updated before the fallen unit in the frame, so that what the fall
        // sets stands as the fall left it.
        clsCharacter* lower = Place(0, Record(0, 1010), 1010, 5, 5);
        if (c.lowerIsObject) lower->mRecord->classFamily = 481;
        lower->mSide = 1;
        lower->mShadowMode = 0;  // as a carried unit casts none
        lower->mBonusLevel = 7;
        fallen->mCarrying = 0;
        lower->mCarriedBy = 2;
        clsCharacter* upper = nullptr;
        if (c.upper) {
            upper = Place(1, Record(1, 1010), 1010, 5, 5);
            upper->mRecord->classFamily = 481;
            upper->mSide = 1;
            upper->mShadowMode = 0;
            upper->mBonusLevel = 7;
            lower->mCarrying = 1;
            upper->mCarriedBy = 0;
        }
        // The ground the fallen unit takes at the start of its update.
        const float ground = gGetStandHeightExcept(fallen->mPos[0], fallen->mPos[2], 2);
        fallen->mPos[1] = ground - c.fallenLift;
        const float lift = fallen->mClassHeight;
        ASSERT_GT(lift, 0.0f);
        const float lowerY = lower->mPos[1];
        gUpdateBattleUnits(0, 0);
        EXPECT_FALSE(g_BattleUnits[2].mIsActive());
        EXPECT_EQ(lower->mCarriedBy, -1);
        EXPECT_EQ(lower->mShadowMode, 1) << "on its own it casts a shadow";
        EXPECT_EQ(lower->mBonusLevel, gCalcSituationalBonus(lower)) << "the lowest is refreshed";
        if (c.lowerIsObject) {
            EXPECT_FLOAT_EQ(lower->mPos[1], ground - lift);
            EXPECT_FLOAT_EQ(lower->mGroundY, ground - lift);
        } else {
            EXPECT_FLOAT_EQ(lower->mPos[1], lowerY) << "a plain unit keeps its y";
        }
        if (upper == nullptr) continue;
        EXPECT_FLOAT_EQ(upper->mPos[1], lower->mPos[1] - lower->mClassHeight);
        EXPECT_FLOAT_EQ(upper->mGroundY, upper->mPos[1]);
        EXPECT_EQ(upper->mCarriedBy, 0) << "it still stands on the lower one";
        EXPECT_EQ(upper->mShadowMode, 0);
        EXPECT_EQ(upper->mBonusLevel, 7) << "only the lowest is refreshed";
    }
}

class UnitUpdateIntroSymbol : public unittest::SpawnScene {
protected:
    void SetUp() override {
        SpawnScene::SetUp();
        mSavedMapType = g_GameWork.g_MapType;
        mSavedKind11 = g_MapGimmicks.mKind11;
        gClearGameFlags();
        g_Sounds.clear();
        gSetSePlayedHook(ObserveSound);
    }
    void TearDown() override {
        gSetSePlayedHook(nullptr);
        gClearGameFlags();
        g_MapGimmicks.mKind11 = mSavedKind11;
        g_GameWork.g_MapType = mSavedMapType;
        for (clsCharacter& u : g_BattleUnits) u.mActive = 0;
        SpawnScene::TearDown();
    }
    static int32_t Symbols() {
        int32_t n = 0;
        for (const clsCharacter& u : g_BattleUnits) n += u.mIsActive() && u.mClassId == 4810 ? 1 : 0;
        return n;
    }
    uint8_t mSavedMapType = 0;
    stcGimmickPos mSavedKind11{};
};

// On a mode-3432 random floor under flag 3435 an intro unit (intro id 1000)
// leaves a geo symbol where it falls, facing as it faced, and as a unit that
// brought another it makes no defeat sound. Elsewhere, under flag 3431, for
// other units or on the slot-11 gimmick's cell nothing comes.
TEST_F(UnitUpdateIntroSymbol, AnIntroUnitLeavesAGeoSymbolWhereItFalls) {
    const struct {
        const char* name;
        uint8_t mapType;
        std::vector<int32_t> flags;
        int16_t introId;
        bool onSlot11;
        bool symbol;
    } cases[] = {
        {"floor of map type 3", 3, {3432, 3435}, 1000, false, true},
        {"floor of map type 5", 5, {3432, 3435}, 1000, false, true},
        {"not a random floor", 0, {3432, 3435}, 1000, false, false},
        {"without flag 3435", 3, {3432}, 1000, false, false},
        {"without flag 3432", 3, {3435}, 1000, false, false},
        {"under flag 3431", 3, {3432, 3435, 3431}, 1000, false, false},
        {"not an intro unit", 3, {3432, 3435}, 0, false, false},
        {"on the slot-11 gimmick's cell", 3, {3432, 3435}, 1000, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_Sounds.clear();
        gClearGameFlags();
        for (int32_t f : c.flags) gSetGameFlag(f);
        g_GameWork.g_MapType = c.mapType;
        for (clsCharacter& u : g_BattleUnits) u.mActive = 0;
        clsCharacter* u = Place(5, Record(5, 1010), 1010, 7, 9);
        u->mSide = 1;
        u->mFacing = 180;
        u->mRecord->word9058 = c.introId;
        u->mRecord->classFamily = 481;
        u->mDefeatedBy = -1;
        u->mRemoveTimer = 1;
        g_MapGimmicks.mKind11.mPresent = 1;
        g_MapGimmicks.mKind11.mX = c.onSlot11 ? 7 * 12.0f : 30 * 12.0f;
        g_MapGimmicks.mKind11.mZ = c.onSlot11 ? 9 * 12.0f : 30 * 12.0f;
        gUpdateBattleUnits(0, 0);
        ASSERT_EQ(Symbols(), c.symbol ? 1 : 0);
        EXPECT_EQ(std::count(g_Sounds.begin(), g_Sounds.end(), 86), c.symbol ? 0 : 1);
        if (!c.symbol) continue;
        for (const clsCharacter& s : g_BattleUnits) {
            if (!s.mIsActive() || s.mClassId != 4810) continue;
            EXPECT_EQ(s.mCellX, 7);
            EXPECT_EQ(s.mCellZ, 9);
            EXPECT_EQ(s.mFacing, 180);
            EXPECT_FLOAT_EQ(s.mPos[1], s.mGroundY);
            EXPECT_EQ(s.mTalkScript, 4700000u);
            EXPECT_EQ(s.mTalkMode, 3);
            EXPECT_EQ(s.mObjectPose, 0);
        }
    }
}

}  // namespace battle_unit_update_test
