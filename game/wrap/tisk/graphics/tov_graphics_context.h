#pragma once
// The presentation layer's graphics context: the object that declares the
// vertex formats "USER_VCT", "USER_VNCT" and "USER_VCTB". The game's start-up
// creates it and its shut-down destroys it.
//
// Stand-in until the presentation layer is built: it declares nothing.

class clsTovGfxContext {};

extern clsTovGfxContext* g_GfxContext;
