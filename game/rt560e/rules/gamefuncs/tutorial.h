#pragma once
// The tutorial parties: a tutorial replaces the player's party with a fixed
// one for its duration and gives the player's own state back afterwards.
// The battle tutorial keeps the roster and the current floor's placed seats;
// the base-layout tutorial also keeps the character-number counter and the
// base layout, and lays out a fresh base. A third pair keeps one character.
//
// Each save lives in its own heap buffer until the matching restore frees
// it. A second save of a kind while one is held is refused (the held one
// stays), a restore without a save changes nothing, and a save whose buffer
// cannot be had changes nothing. Main thread only.

#include <cstdint>

inline constexpr uint64_t kTutorialPartySaveSize = 680968;
inline constexpr uint64_t kTutorialWorldmapSaveSize = 695408;
inline constexpr uint64_t kTutorialCharaSaveSize = 10240;

// The save buffers; null while no save of the kind is held.
extern uint8_t* g_TutorialPartySave;
extern uint8_t* g_TutorialWorldmapSave;
extern uint8_t* g_TutorialCharaSave;

// Saves the party, then builds the battle tutorial's eight members and
// leaves 8 deployable characters. False (nothing changed) when a save is
// already held or its buffer cannot be had.
bool gTutorialSetupParty();
// Gives the saved party back; false when no save is held.
bool gTutorialRestoreParty();

// Keeps a copy of the first counted member of class 1050, whose first slot
// then gets item 401. False when a copy is held or no buffer can be had.
bool gTutorialSaveChara();
// The first counted member of class 1050 gets the copy back (only when a
// character was copied); the buffer is freed. False without a save.
bool gTutorialRestoreChara();

// Saves party, counter, base layout and seats; false as above.
bool gTutorialWorldmapSave();
// Lays out a fresh base from the saved layout's pieces and groups and builds
// the base-layout tutorial party; nothing without a held save.
void gTutorialWorldmapSetup();
// Gives everything saved back and rebuilds the base field; false without a
// save.
bool gTutorialWorldmapRestore();

// The base field's rebuild of its objects and grids after the layout
// changed; the base field installs it at start-up (null: nothing rebuilt).
extern void (*g_RebuildBaseFieldObjectsHook)();
