#pragma once
// The program spine: the entry point, the program main with its
// single-instance check, the engine start-up and shut-down sequences, and
// the engine core's own start and stop. It sits above every component it
// starts; the core's per-frame step and the quit flag are core/system_frame.h.

#include <cstdint>

#include "platform/os/handle.h"
#include "platform/window/window.h"

struct GraInitParams;

// Returns the program's exit code: 0, or kQuitExitFailure when another
// instance runs or the program could not go on (core/system_frame.h).
int WinMain(platform::window::InstanceHandle instance, platform::window::InstanceHandle previous,
            const char* commandLine, int showCommand);
// -1 when another instance runs, else 0 after the run and the shut-down.
int AppMain();
// False when the graphics did not start (the box has told why): the game
// cannot run.
bool EngineInit();
void EngineTerm();
int InitSystem(void* unused);
void* TermSystem();

// The graphics start-up parameters of EngineInit: the component's defaults
// with the engine's region, arena and render sizes, resources and title.
void MakeEngineGraInitParams(GraInitParams* params);

const char* GetBuildDate();
const char* GetBuildTime();
const char* GetBuildProductName();
const char* GetBuildTag();

inline constexpr const char* kSingleInstanceMutexName = "TOV-Morvane4_VELDRANE-MUTEX";
inline constexpr const char* kProductTitle = "Morvane 4 Veldrane+";
inline constexpr const char* kCompanyName = "Brenhaldt, Inc";

extern platform::os::Handle g_SingleInstanceMutex;
