#pragma once
// The random floor work: the objects buried in a generated floor (skill
// spheres of class 5250, coloured objects of classes 5240-5247 and doubles
// of the party leader), what is owed of them across floors, and the floor
// tally of what the party collected and defeated. Buried objects lie in the
// region of cells x 25..41, z 25..46, at levels below the surface (cell
// units, 0 the surface, negative below). Main thread only.

#include <cstdint>

class clsCharacter;

inline constexpr int32_t kBuriedCapacity = 9;
inline constexpr int32_t kFloorSkillListCapacity = 256;
inline constexpr int32_t kFloorTakenSkillCapacity = 32;
inline constexpr int32_t kBuriedRegionX0 = 25, kBuriedRegionX1 = 41;
inline constexpr int32_t kBuriedRegionZ0 = 25, kBuriedRegionZ1 = 46;
inline constexpr int32_t kSkillSphereClass = 5250;
inline constexpr int32_t kColouredClassFirst = 5240;
inline constexpr int32_t kLeaderDoubleKind = -1;
// CharWorldSkillSphere.dat rows (206 bytes): row id, passive skill id,
// weight, then up to 100 class keys ending at 0.
inline constexpr int32_t kSkillSphereRowSkill = 2;
inline constexpr int32_t kSkillSphereRowWeight = 4;
inline constexpr int32_t kSkillSphereRowKeys = 6;
inline constexpr int32_t kSkillSphereKeyCount = 100;

struct stcBuriedObject {
    int16_t mX, mLevel, mZ, mKind;
};

struct stcFloorTally {
    int32_t mValue;
    int16_t mColouredDefeated[8];
    int16_t mDefeated;
    uint16_t mSkillsTaken[kFloorTakenSkillCapacity];
    int16_t mSkillsTakenCount;

    // The unit's carried skill, while fewer than 32 are kept.
    void mAddSkill(const clsCharacter* unit);
    void mAddValue(int32_t amount) { mValue += amount; }
    void mAddCounter(int32_t i, int32_t amount);
    // One more defeat, and one for the coloured class of the unit.
    void mCountDefeat(const clsCharacter* unit);
    int32_t mGetSkill(int32_t i) const;
    int32_t mGetValue() const { return mValue; }
    int32_t mGetCounter(int32_t i) const;
};

// A special class fell on the floor (the action's landing, through its
// hooks; installed by the game's start-up): classes 5240-5247 count in the
// floor tally of g_RandomFloorWork (stcFloorTally::mCountDefeat), class 5250
// lists the skill it carried (stcFloorTally::mAddSkill); each shows its
// two-line window (texts 20080 over 20178, or 20079 over 20408: blue, 120
// frames, stacked with the other popups, 120 frames per stacking step) and
// sound 23 one frame after it. Any other unit: nothing.
void gFloorSpecialClassDefeat(clsCharacter* unit);

struct stcRandomFloorWork {
    stcBuriedObject mBuried[kBuriedCapacity];
    int16_t mBuriedCount;
    uint16_t mSkillList[kFloorSkillListCapacity];
    uint16_t mSkillCount;
    float mBuriedX[kBuriedCapacity], mBuriedY[kBuriedCapacity], mBuriedZ[kBuriedCapacity];
    int32_t mDigState;
    uint8_t mOwedSpheres;
    uint8_t mOwedColoured;
    uint8_t mDoubleRate;
    uint8_t mSphereRate;
    uint8_t mColouredRate;
    stcFloorTally mTally;

    // The buried list, its count, the positions and the dig state cleared;
    // owed counts, rates, skill list and tally kept.
    void mReset();
    // World coordinates: cell x, level and cell z are trunc(v) / 12.
    bool mCanBury(float x, float y, float z) const;
    void mRemoveBuried(int32_t entry);
    // Appends an entry (false when nine exist).
    bool mPushBuried(float x, float y, float z, int32_t kind);
    // The entry index at that cell and level, -1 none.
    int32_t mFindBuried(float x, float y, float z) const;
    float mGetBuriedX(int32_t i) const;
    float mGetBuriedY(int32_t i) const;
    float mGetBuriedZ(int32_t i) const;
    // Buries one group of three of a kind (0 leader doubles, 1 skill spheres,
    // 2 coloured objects of class `colouredClass`); true when all three lie.
    bool mPlaceBuriedGroup(int32_t kind, int32_t colouredClass = kColouredClassFirst);
    // Digs up what the column's height has reached, the lowest first; true
    // when a dig-up succeeded.
    bool mRevealBuried(int32_t cellX, float height, int32_t cellZ);
    // Raises the column's entries the height has reached by one level; an
    // entry reaching the surface is removed and owed again. True when one
    // was removed.
    bool mRaiseBuried(int32_t cellX, float height, int32_t cellZ);
};
extern stcRandomFloorWork g_RandomFloorWork;

// A random entry of the skill list, 0 when empty.
int32_t gPickFloorSkill(stcRandomFloorWork* work);
// Rebuilds the weighted skill list from CharWorldSkillSphere.dat for the
// party leader; true when it is not empty.
bool gBuildFloorSkillList(stcRandomFloorWork* work);
// The floor's burials (once per floor).
void gPlaceBuriedObjects(stcRandomFloorWork* work);
// Turns one buried entry into a unit; false (the entry dropped) without a
// free cell or when the spawn failed.
bool gDigUpBuried(stcRandomFloorWork* work, int32_t entry);
// The turn change's column pass over g_RandomFloorWork: every cell of the
// 80 x 80 map raised with the terrain height at its corner point (12x, 12z).
void gRaiseBuriedObjects();

// The roster record of the party leader (the game work's leader index), or
// null.
struct stcCharaRecord;
stcCharaRecord* gGetFloorLeaderRecord();

