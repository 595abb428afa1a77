#pragma once
// The map editor's automatic composition: its menu (state 32), which picks
// what to generate, and the yes/no confirmation (state 33), which runs it
// and reports the outcome in a popup. Main thread only.

#include <cstdint>

class clsMapEdit;

inline constexpr uint8_t kMapEditComposeMenu = 32;
inline constexpr uint8_t kMapEditComposeConfirm = 33;

void gMapEditComposeMenu(clsMapEdit* editor);
void gMapEditComposeConfirmStep(clsMapEdit* editor);
// The popup text of a composition result (0-3): 20195, 20350, 20070, 20111.
uint32_t gMapEditComposeResultText(int32_t result);
