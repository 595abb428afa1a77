#pragma once
// The effect table loader and the sine table, as the game's start-up
// prepares them.
//
// Stand-in until the effect table loader is built: nothing loads.

class clsLoadEffectTable {
public:
    void mInit() { mReady = true; }

    bool mReady = false;
};

extern clsLoadEffectTable g_LoadEffectTable;

// Fills the game's sine table.
void gInitSinTable();
