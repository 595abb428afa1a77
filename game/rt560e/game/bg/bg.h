#pragma once
// The three background layers as the frame step drives them.
//
// Stand-in until the backdrop is built: no layer has a texture; whether one
// is loading is set from outside.

// True while any of the three layer textures is still loading.
bool gBgIsLoading();
// Marks a layer texture load as running or done (the stand-in's only state).
void gBgSetLoading(bool loading);
// Swaps the layers' double-buffered textures, then steps their gradient fade.
void gBgSwapLayers();
