#pragma once
// What the room editor and the ministry screens need of work that is not
// built yet, each the least its callers need. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcBaseFieldObjects;
struct stcCharaRecord;

// Drops a unit's attached animation. Stand-in until the character's
// attached animations are laid out (clsCharacter::mDropAttachedAnimation is
// named only): there are none to drop.
void gDropUnitAttachedAnimation(clsCharacter* unit);
// A link line between the cabinet's boxes. Stand-in until the link sprites'
// texture and parts are laid out (named only): a plain 2-pixel line in the
// base colour.
void gDrawLinkSpriteH(int32_t x, int32_t y, uint32_t depth, int32_t length);
void gDrawLinkSpriteV(int32_t x, int32_t y, uint32_t depth, int32_t length);
