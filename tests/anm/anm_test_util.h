#pragma once
// What the animation library's tests share: the library started without a
// graphics device, with the quads, shadows and textures it hands on
// recorded, and small animation records built with the file writer.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "anm/anm_file.h"
#include "anm/anm_play.h"
#include "anm/anm_texture.h"
#include "anm/tovanm.h"
#include "tests/fixtures/anm_writer.h"

namespace anmtest {

// Every quad and shadow the library drew since the last clear.
struct Recorder {
    std::vector<stcAnmQuad> quads;
    std::vector<stcAnmShadowQuad> shadows;
    // The shader flags set on textures before their quads: (texture index, flag).
    std::vector<std::pair<int64_t, uint8_t>> textureFlags;
    void clear() {
        quads.clear();
        shadows.clear();
        textureFlags.clear();
    }
};
Recorder& Recorded();

// Textures made by the library stand for themselves as numbered tokens.
struct MadeTexture {
    uint32_t width, height, format;
    std::vector<uint8_t> pixels;  // the bytes handed over
    bool released;
};
std::vector<MadeTexture>& MadeTextures();
clsTovTexture* TokenOf(size_t index);
// Index of the token, or -1 for null.
int64_t IndexOf(const clsTovTexture* token);

// Starts the library with the recorders installed, and stops it checking
// that every texture it made went back.
void StartLibrary();
void StopLibrary();

class AnmTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the plain file bytes into the slot through its packed form.
    static void LoadSlot(int32_t slot, const std::vector<uint8_t>& plain);
    static void LoadSlot(int32_t slot, const std::vector<fixtures::AnmRecordDesc>& records) {
        LoadSlot(slot, fixtures::MakeAnmFile(records));
    }
    // A manager in screen mode at the screen centre, playing and shown.
    static clsAnimPlayManager* Play(int32_t entry, int32_t anim, int32_t frame = 0);
    // One frame of the game: step, then draw at camera distance 5120.
    static void Frame() {
        anmStepAll();
        anmDrawAll(5120.0f);
    }
};

// Control keys for an animation, (frame, kind) each.
std::vector<fixtures::AnmKeyDesc> ControlKeys(const std::vector<std::array<int32_t, 2>>& keys);

}  // namespace anmtest
