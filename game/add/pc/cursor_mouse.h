#pragma once
// Hands the PC mouse to the map cursor's input (game/cursor): the pointer,
// its motion and event bits, the client-area test and the clearing of the
// frame's events answer from g_PcMouse (nothing while there is none); the
// open popups are the PC services' effect popups and message windows.

void gInstallCursorMouse();
