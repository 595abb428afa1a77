#pragma once
// Two small parts of the room editor and the ministry screens. Main thread
// only.

#include <cstdint>

class clsCharacter;

// Drops a unit's attached animation: the second animation player over the
// unit (its icon marker, animation file 9004) goes back to the pool and its
// icon byte becomes 0. A unit without one is left as it is.
void gDropUnitAttachedAnimation(clsCharacter* unit);
// A link line between the cabinet's boxes: a plain 2-pixel line in the base
// colour of the window skin (layer 7), centred on (x, y) across its length.
void gDrawLinkSpriteH(int32_t x, int32_t y, uint32_t depth, int32_t length);
void gDrawLinkSpriteV(int32_t x, int32_t y, uint32_t depth, int32_t length);
