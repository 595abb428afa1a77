#pragma once
// The strikes of the battle's flying objects (character/unit/
// thrown_objects.h holds the 128 slots, their motion and the reach test):
// once a frame the scene update lets each object strike the units in its
// reach after its start delay, through one battle action record built for
// the pass, as an attack would; then come what a strike brings beside the
// damage (passive 802's burst, level changes, the defeat follow-ups of kinds
// 10 and 12 with the sinking terrain's landings). An object that struck a
// unit is used up. Main thread only.

// The pass over the 128 slots; called once a frame by the scene update.
void gUpdateThrownObjectHits();
