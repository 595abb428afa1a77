#pragma once
// The event-area object of the battle maps, as the start-up binds its
// texture.
//
// Stand-in until the map terrain is built: it holds its texture slot only.

class clsTovTexture;

class clsEventArea {
public:
    // The slot it draws with; none until the start-up binds it.
    clsTovTexture** mTexture = nullptr;
};

extern clsEventArea g_EventArea;

// Back to no areas (the texture slot is kept).
void gResetEventArea(clsEventArea* area);
