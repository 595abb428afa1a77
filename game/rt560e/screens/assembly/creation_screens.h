#pragma once
// The creation and rebirth input screens, the assembly menu's states 11 to
// 15: grade choice, voice and colour variant, name entry, stat points and
// the confirmation that appends the new character to the roster or remakes
// the proposer. They share g_AssemblyNewChara and the input below. Main
// thread only.

#include <cstdint>

struct stcCreationInput {
    char mName[64];
    char mSecondName[64];
    uint8_t mStatBackup[8];   // the stat bytes when the stat screen was entered
    uint8_t mStatBackup2[8];  // the stat bytes handed to the confirmation (rebirth)
    int32_t mPool;
    int32_t mInitialPool;
    int32_t mConfirmCounter;
    int32_t mStow;  // the proposer's first equipment item must be put away
    int32_t mGradeCostPaid;
    int32_t mGrade;
    int32_t mRowCursor;
    int32_t mGradeCursor;
};
extern stcCreationInput g_CreationInput;

void gAssemblyGradeChoice();     // state 11
void gAssemblyVariantChoice();   // state 12
void gAssemblyNameEntryStep();   // state 13
void gAssemblyStatPoints();      // state 14
// State 15: 0 while running, 1 at its end (the menu's result follows).
int32_t gAssemblyCreateConfirm();

// The preview model of the input screens: camera mode 0 eases the target
// to (500, -24, 0), mode 1 to (474, -18, 26), others leave it; a new class
// rebuilds the first event actor.
void gAssemblyShowModel(int16_t classId, int32_t cameraMode, int32_t colour);
// The class shown last by gAssemblyShowModel (-1 after a reset).
void gAssemblyForgetModel();

// Sets up the input of a rebirth of a generic class (no class choice).
void gCreationStartGenericRebirth();
