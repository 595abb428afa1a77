#pragma once
// The system values of the event scripts that the layers above the script
// interpreter keep: the acting unit's weapon slot choice, the direction
// codes of units seen through the game camera, the camera's lens and
// distance, the screen fade's levels, the loads of the event actors, the
// crews' ship part values and the text language. The game's start-up
// hands it to the interpreter (stcScriptServices::mGetUpperSystemValue).

#include <cstdint>

class clsScriptWork;

// True with the value stored in `out` for the ids it answers; false (out
// untouched) for any other id.
bool gGetUpperSystemValue(clsScriptWork* work, int32_t id, int16_t* out);
