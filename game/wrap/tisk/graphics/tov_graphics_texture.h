#pragma once
// The presentation layer's texture handle.
//
// Stand-in until the presentation layer's textures are built: a handle that
// holds nothing.

class clsTovTexture {};
