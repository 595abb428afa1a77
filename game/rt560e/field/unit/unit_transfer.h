#pragma once
// One unit taking over another unit's character: the items, the name and the
// values the character carries through the battle (HP, SP, the status slots
// and the battle bytes) are copied onto the taking unit's own record, which
// is then worked out again at the unit's situational bonus; its weapon models
// are reloaded, its HP gauge set at once and its colour made neutral. The
// other unit is left as it is. Nothing happens when either unit or its record
// is missing, or when both are the same. Main thread only.

class clsCharacter;

void gTransferUnit(clsCharacter* to, clsCharacter* from);
