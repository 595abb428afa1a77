#pragma once
// Clearing one kind of the edited map's content (states 25-27) and putting
// the placed pieces back onto the ground. Main thread only.

#include <cstdint>

class clsMapEdit;

inline constexpr uint8_t kMapEditClearConfirm = 26;

// Every piece put back onto the ground after the terrain under it changed:
// geo symbols and objects on the ground and the units below them at their
// stack level (a pointer that is no battle unit ends its list), characters
// at the cell's stand height, the panels' vertices rebuilt, the placed
// markers placed again on their cells, the stack level of all 162 battle
// units counted afresh and the cell height grid rebuilt. The flat variant
// seats the geo symbols at stack level 0.
void gMapEditReseatPieces(clsMapEdit* editor);
void gMapEditReseatPiecesFlat(clsMapEdit* editor);

// State 25: the clear menu (terrain, characters, geo symbols, geo panels,
// objects, the restart). State 26: its yes/no confirmation. State 27: the
// timed clear (frame 1 hides what goes, frame 7 clears it).
void gMapEditClearMenuStep(clsMapEdit* editor);
void gMapEditClearConfirmStep(clsMapEdit* editor);
void gMapEditClearStep(clsMapEdit* editor);
// The hiding of the timed clear's first frame alone.
void gMapEditClearHide(clsMapEdit* editor, int32_t kind);
