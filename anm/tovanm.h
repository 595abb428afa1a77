#pragma once
// The 2D animation library as the game sees it: start-up and shut-down, the
// two per-frame entry points (step the items; transform, evaluate and draw
// the play managers), pause and run controls, play managers, the draw-flag
// mode and the world scale. The objects themselves are in anm/anm_play.h and
// the file tables in anm/anm_file.h.

#include <cstdint>

class clsAnimPlayManager;
struct stcAnmEntry;
class clsTovTexture;

// Once, after the presentation framework started: empties the file tables,
// makes the pools, the transition pool and the colour table, and loads the
// ground-shadow texture.
void anmInit();
// Unloads every file table.
void anmTerm();

// The pause state: while set, items keep their time, transitions stand still
// and world matrices keep their value; drawing goes on.
void anmSetPaused(uint8_t paused);
bool anmIsPaused();
void anmSetRunMask(int32_t mask);
// Run mask all ones when the flag is 0, else 0.
void anmSetRunFromFlag(int32_t flag);
void anmSetWorldScale(float value);

// Steps every playing item.
void anmStepAll();
// Transforms, evaluates and draws every play manager at the camera distance.
void anmDrawAll(float cameraDistance);

// Null when 256 managers are in use.
clsAnimPlayManager* anmCreatePlayManager();
// Null is ignored.
void anmReleasePlayManager(clsAnimPlayManager* manager);
void anmReleaseAllPlayManagers();
// Every manager stops playing: its play item and tracks go back to their
// free lists, while the manager itself stays with whoever holds it and can
// be started again.
void anmStopAllPlayManagers();
void anmResetHitAreaPool();

// The ground-shadow texture: the archive's, or a generated round shadow when
// the archive or its member is missing.
void anmLoadShadowTexture();
clsTovTexture* anmGetShadowTexture();

// The names the game frame has called so far.
inline void anmUpdateAll() { anmStepAll(); }
inline void anmInitShadow() { anmInit(); }
inline void anmUnloadAllFiles() { anmTerm(); }
