#pragma once
// The new character's class choice (assembly menu state 10): every unlocked
// class stands as a model on a drum, one column per family (class id / 10),
// the columns turning with the direction buttons. Deciding makes a level-1
// character of the chosen class in g_AssemblyNewChara and hands over to the
// grade choice (state 11); cancelling gives the bill's cost back and returns
// to the bill list. Main thread only.

#include <cstdint>

#include "game/rt560e/screens/assembly/creation_rules.h"

class ChrAnmObj;
struct stcCharaRecord;

inline constexpr int32_t kClassChoiceActors = 96;
inline constexpr int32_t kClassChoiceListed = 512;
inline constexpr int32_t kClassChoiceColumns = 7;

struct stcClassChoiceScreen {
    int32_t mVisibleColumns;
    int16_t mClassCount;
    int16_t mClassIndex[kClassChoiceListSize];  // entries of the unlocked-class list
    int16_t mFamilyCount;
    int16_t mRowLimit;
    int16_t mFamilies[kClassChoiceFamilies][kClassChoiceFamilySize];  // positions in mClassIndex
    int16_t mFamilySizes[kClassChoiceFamilies];
    int32_t mRow, mFamily;
    int32_t mPrevRow, mPrevFamily;
    int16_t mActorClass[kClassChoiceListed];  // class shown by actor slot, -1 none
    int16_t mHighlighted;
    int32_t mPreselected;
    ChrAnmObj* mActors[kClassChoiceActors];
    int32_t mFrame;
    // The turn of the drum: +-4 counting towards 0.
    int32_t mScroll;
    // The unlocked-class entry decided on (-1 before).
    int32_t mChosenEntry;
    int32_t mBillType;
    const stcCharaRecord* mProposer;
};
extern stcClassChoiceScreen g_ClassChoiceScreen;

// Set-up for bill type 51 or 56 (56 starts on the proposer's own class).
void gClassChoiceSetup(stcClassChoiceScreen* screen, int32_t billType, const stcCharaRecord* proposer);
// Groups the listed classes into families (classes without a char.dat row
// are not offered) and selects the preselected class.
void gClassChoiceBuildFamilies(stcClassChoiceScreen* screen);
// One frame of state 10.
void gClassChoiceStep(stcClassChoiceScreen* screen);
// Back from the grade choice into state 10 with every model rebuilt.
void gClassChoiceResume(stcClassChoiceScreen* screen);
// The class at the selection (0 when none).
int32_t gClassChoiceSelectedClass(const stcClassChoiceScreen* screen);
// 1 while an event actor in use still loads its display.
int32_t gAnyEventActorLoading();
// The class choice's screen layout: class name, creation value, the
// proposer's points, the class's skills and the help bar.
void gDrawClassChoiceLayout(int32_t x, int32_t y, const stcCharaRecord* preview, const stcCharaRecord* proposer,
                            const uint8_t* classRow);
