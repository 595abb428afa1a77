#pragma once
// The input script: keys and pad buttons at given loop passes, read from the
// file that ZANT_INPUT_SCRIPT names and fed into SDL's queue as real events
// (injection.h), so that what reaches the input back end and the window's
// message loop is what a person at the keyboard or pad would give, frame
// for frame the same on every run: the count of frames stops at each wait,
// so however many frames a load takes, what follows its wait comes at the
// same frames. A line is one of:
//
//   # a comment (also after a line's words); blank lines are skipped
//   seed N             the game's random numbers start from N (default 1)
//   wait TEXT          the count of frames stops until the game notes TEXT
//                      (NoteInputScriptEvent) once more, and restarts from 0
//                      on the pass that sees it ("input script: wait TEXT
//                      met (pass N)" on standard error). The game notes its task
//                      switches ("task: 7"), battle phases ("battle: phase
//                      0"), event scripts, talks and choice rows started
//                      ("script: 14", "talk: 100", "choice: 2") and the
//                      other states the script trace names ("vote:
//                      101", "bill flag: 6311"), slots
//                      saved and loaded ("save: slot 1", "load: slot 1") and
//                      the autosave's notice and end ("autosave: notice",
//                      "autosave: done", or "autosave: failed" when it did),
//                      and the start-up's message of a
//                      damaged system save ("system save: damaged")
//   F press NAME [H]   NAME goes down F frames after the last wait (or the
//                      start) and up H frames later (default 4)
//   F down NAME        NAME goes down F frames after the last wait
//   F up NAME          and up
//   F mark LABEL       "input script: mark LABEL (pass N)" is written to
//                      standard error, for a test to follow the run
//   F capture LABEL    the picture this pass presents (the window's, 960 x
//                      544 by default) is written to LABEL.ppm (spaces as
//                      underscores) in the folder that ZANT_CAPTURE_DIR
//                      names, a binary PPM that appears whole, and "input
//                      script: capture LABEL (pass N)" to standard error.
//                      A label holds letters, digits, spaces, '-' and '_',
//                      and names one file of the script
//   unpaced            while the script has lines left, the loop does not
//                      wait for the frame period (InputScriptUnpaced)
//
// A wait not met in 36000 passes stops the script: "input script: stopped:
// ..." names it on standard error, and nothing of the script follows.
//
// With ZANT_CAPTURE_DIR set, only the passes of captures and the two before
// each (an effect may read the frame before) reach the rasteriser; on the
// others the game and the engine draw as always but the device's frame
// gate (platform/gpu/frame_gate.h) is shut, from the first pass to the
// end, so that a run costs the pictures it keeps. ZANT_DRAW_ALL_FRAMES=1
// draws every frame still. A capture's two frames before are drawn when
// they come after the last wait; a capture on frame 0 or 1 after a wait
// has fewer.
//
// NAME is a key by SDL's key name ("K", "Return", "Up") or a pad button by
// SDL's game-controller name after "pad." ("pad.a", "pad.dpup", "pad.start"):
// the buttons of a virtual Xbox-style pad, plugged in when the script names
// one. The F of the event lines never goes down between two waits. A wait
// is met by the first noting of its text that came after the noting that
// met the wait before it: an event the game notes a little before the
// script gets to its wait (on the same pass as the event before, or during
// the frames between) is not missed, and one noted before that (an earlier
// screen's) does not meet a later wait. The script's frames are the loop passes that
// StepInputScript counts; the game's random clock is the script's clock
// (InputScriptClock), so two runs of the same script see the same numbers.
//
// Main thread, but NoteInputScriptEvent may be called from any thread.

#include <cstdint>
#include <string>

#include "platform/window/window.h"

namespace platform::input {

// Loads the file ZANT_INPUT_SCRIPT names, once: true while a script is in
// force. A file that cannot be read or a line that cannot be understood is
// named on standard error with its line number, and no script runs.
bool InputScriptActive();
// The script's seed (1 when it gives none, or when no script runs).
uint32_t InputScriptSeed();

// One loop pass, before the input is read: the events due on this pass
// (the window gets the keyboard focus first, as a click on it would give).
void StepInputScript(platform::window::WindowHandle window);
// The game noted TEXT (without its line end); a wait of that text is met.
void NoteInputScriptEvent(const char* text);
// Microseconds of the script's time: the waits met so far and the frames
// counted since the last, 1/60 s each. The count stops at a wait not met
// yet, so the clock stands still for as many passes as the wait takes.
int64_t InputScriptClock();
// Microseconds of the passes stepped so far, 1/60 s each: a clock on which
// no pass of the script is ever late, whatever the machine's pace.
int64_t InputScriptFrameClock();
// True while a script that asks to be unpaced has lines left: its loop
// then runs as fast as its frames go (players' pacing is never changed).
bool InputScriptUnpaced();

// For tests: puts a script given as text in force (replacing any other, and
// never reading the environment afterwards); false with the reason when a
// line cannot be understood, and then none runs. An empty text ends it.
bool LoadInputScript(const std::string& text, std::string* error);

}  // namespace platform::input
