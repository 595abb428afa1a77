#pragma once
// The anti-aliasing switch (the post effect): the configuration hands it its
// setting, the window code and the presentation layer read it.

#include <cstdint>

void gSetAntiAlias(uint8_t on);
uint8_t gGetAntiAlias();
