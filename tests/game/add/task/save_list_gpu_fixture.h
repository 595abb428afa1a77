/*
 * Gives list-drawing tests a base class that swaps the global resource registry for one of its
 * own, filled with flat-coloured textures, so that a pixel read back tells which part was drawn
 * there. A test calls startLists, goes on only if it returns true, draws, compares pixels through
 * expectPoints and ends with stopLists. The free functions turn the packed colours into the values
 * expected for plain, halved and blended pixels.
 */
#pragma once
// The slot lists drawn under the X server: solid-coloured parts and icons
// in the resource registry, the interface hooks installed, no text font,
// the interface part table of the lists, option 21 at icon 5 and the play
// clock at frame 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/add/pc/interface_hooks.h"
#include "game/add/system/load/loadqueue/resource_registry.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "tests/game/wrap/tisk/device_texture.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace save_list_gpu {

using tisk_test::Rgb;

// Solid colours (0xAARRGGBB) of the parts and icons.
inline constexpr uint32_t kPanel = 0xFF20A040;
inline constexpr uint32_t kPlate = 0xFFC08020;
inline constexpr uint32_t kArrowDown = 0xFFE0E0E0;
inline constexpr uint32_t kArrowUp = 0xFF00E0E0;
inline constexpr uint32_t kCursorBar = 0xFFD02020;
inline constexpr uint32_t kRowBar = 0xFF2020D0;
inline constexpr uint32_t kSlotIcon = 0xFFF0F000;
inline constexpr uint32_t kOptionIcon = 0xFF00F0F0;
inline constexpr uint32_t kPlaceholderIcon = 0xFFF000F0;
// Drops the alpha byte: 0xFF20A040 becomes 32, 160, 64.
inline Rgb ToRgb(uint32_t argb) { return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)}; }
inline Rgb Half(Rgb c) { return {c.r / 2, c.g / 2, c.b / 2}; }
// The down arrow at alpha 124 over the grey background.
inline Rgb ArrowOverBackground() {
    const Rgb a = ToRgb(kArrowDown);
    // The weights 124 and 4 add up to 128, and 64 is the grey level behind; for kArrowDown each
    // channel is (224 * 124 + 256) / 128 = 219.
    return {(a.r * 124 + 64 * 4) / 128, (a.g * 124 + 64 * 4) / 128, (a.b * 124 + 64 * 4) / 128};
}

class SaveListGpuTest : public tisk_test::PresentationGpuTest {
protected:
    // Texture 26: four 16-texel columns (panel, plate, down and up arrows);
    // texture 31: the cursor and row bars; icons 3, 5 and 0; bars of the
    // given height.
    bool startLists(int32_t barHeight) {
        GraphicsTest::SetUp();
        if (IsSkipped()) return false;
        if (!startPresentation()) return false;
        // Taken after both early returns, so a false result leaves the global registry untouched.
        previousRegistry = g_ResourceRegistry;
        g_ResourceRegistry = &registry;
        registry.mSetTexture(26, strip({kPanel, kPlate, kArrowDown, kArrowUp}));
        // Two colours fill four columns, the last one repeating, so the row bar's colour covers x
        // 16 to 63.
        registry.mSetTexture(31, strip({kCursorBar, kRowBar}));
        registry.mSetIcon(3, image(320, 176, kSlotIcon));
        registry.mSetIcon(5, image(320, 176, kOptionIcon));
        registry.mSetIcon(0, image(320, 176, kPlaceholderIcon));
        gInstallInterfaceHooks();
        gSetTextFont(nullptr);
        // The second number of a row picks the strip column: 32 is column 2, the down arrow. The
        // bars start again at 0 because they have a strip of their own.
        parts = {
            {10792, 0, 0, 16, 16, 115, 544},
            {10795, 16, 0, 16, 16, 246, 50},
            {10796, 32, 0, 16, 16, 78, 21},
            {10797, 48, 0, 16, 16, 78, 21},
            {10815, 0, 0, 16, 16, 600, barHeight},
            {10816, 16, 0, 16, 16, 600, barHeight},
        };
        gBindTextureInfoTable(parts.data(), int32_t(parts.size()));
        gSetOption(21, 5);
        g_PlayTime.mTotalFrames = 0;
        return true;
    }
    void stopLists() {
        gBindTextureInfoTable(nullptr, 0);
        gRemoveInterfaceHooks();
        g_ResourceRegistry = previousRegistry;
        // The textures go only after the global pointer has left the registry that refers to them,
        // and before the presentation stops.
        textures.clear();
        stopPresentation();
        GraphicsTest::TearDown();
    }

    clsTovTexture* upload(int w, int h, const std::vector<uint32_t>& argb) {
        return tisk_test::MakeDeviceTexture(textures, w, h, argb, "SaveList");
    }
    clsTovTexture* image(int w, int h, uint32_t colour) {
        // Widened before the multiplication, so the product is not computed in int.
        return upload(w, h, std::vector<uint32_t>(size_t(w) * h, colour));
    }
    clsTovTexture* strip(const std::vector<uint32_t>& colours) {
        std::vector<uint32_t> texels(64 * 16);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 64; ++x) {
                // Colours must not be empty, as size() - 1 is unsigned and would wrap. With two
                // colours, x = 40 gives column 2, held to index 1.
                texels[size_t(y) * 64 + x] = colours[std::min<size_t>(x / 16, colours.size() - 1)];
            }
        }
        return upload(64, 16, texels);
    }

    struct Point {
        const char* what;
        int x, y;
        Rgb colour;
    };
    template <class Drawn>
    void expectPoints(const Drawn& drawn, const std::vector<Point>& points, const char* when = "") {
        for (const Point& p : points) {
            const Rgb got = at(drawn, p.x, p.y);
            // A channel may be off by 8 either way, so 219 accepts 211 to 227; a miss does not
            // stop the remaining points.
            EXPECT_NEAR(got.r, p.colour.r, 8) << p.what << when;
            EXPECT_NEAR(got.g, p.colour.g, 8) << p.what << when;
            EXPECT_NEAR(got.b, p.colour.b, 8) << p.what << when;
        }
    }

    clsResourceRegistry registry;
    clsResourceRegistry* previousRegistry = nullptr;
    std::vector<std::unique_ptr<clsTovTexture>> textures;
    std::vector<stcTextureInfo> parts;
};

}  // namespace save_list_gpu
