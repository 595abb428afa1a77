#pragma once
// A texture of known texels on the graphics device, wrapped for the
// presentation layer, for tests that draw it and read the pixels back.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "gra/gra_mgr.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"

namespace tisk_test {

// w x h texels (0xAARRGGBB, rows top down); `keep` owns the wrapper.
inline clsTovTexture* MakeDeviceTexture(std::vector<std::unique_ptr<clsTovTexture>>& keep, int w, int h,
                                        const std::vector<uint32_t>& argb, const char* name) {
    std::vector<uint8_t> bytes;
    for (uint32_t c : argb) bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)});
    Zant::Gra::CGraTexPtr engine = g_GraTexMgr->createTexture(bytes.data(), uint32_t(w), uint32_t(h),
                                                              uint32_t(bytes.size()), Zant::Gra::kTexFormatB8G8R8A8,
                                                              0, name, 0, false, false);
    EXPECT_TRUE(engine);
    keep.push_back(std::make_unique<clsTovTexture>());
    clsTovTexture* texture = keep.back().get();
    texture->mAppendFrame(engine.get());
    texture->mWidth = w;
    texture->mHeight = h;
    return texture;
}

}  // namespace tisk_test
