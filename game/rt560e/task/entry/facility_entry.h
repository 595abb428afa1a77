#pragma once
// What the screens outside the facilities call of them: the item shop's
// reset, which the map editor runs on opening its music choice, and the
// squad battle's write-back, which the battle's tally runs. Defined by the
// facilities' own screens. Main thread only.

// The shop's reset (also run by the editors when they open their music
// choice): the stock rebuilt, the shared cursor and state 0, stick
// deflections counting as direction presses.
void gItemShopReset();

// After a squad battle: the copies' HP 0; every active side-3 unit's record
// (links ended, unit refreshed, battle state reset, side 3) and every
// temporary record placed on the map with HP left copied back into the copy
// of its leader or member slot; the leader's roster character takes the
// copy's experience and points and is recalculated.
void gSquadWriteBack();
