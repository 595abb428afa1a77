// Animation files: the load of a packed file (or of a plain one, wrapped in a
// stream of literals) into a file table, then every animation of every entry
// played, stepped and evaluated on the screen and in the world, since the
// interpreter and the evaluation follow the indexes and offsets the file
// holds. First input byte: bit 0 set = the rest is a plain file.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "anm/anm_file.h"
#include "anm/anm_play.h"
#include "anm/anm_texture.h"
#include "anm/tovanm.h"

namespace {

// The textures handed out are tokens, not textures: the library only passes
// them back, to the release and to the flag setter, which here note what
// they are given instead of writing into a texture object.
uint8_t g_Token[1];
uint8_t g_LastShaderFlag = 0;
clsTovTexture* MakeToken(const void*, uint32_t, uint32_t, uint32_t, const char*) {
    return reinterpret_cast<clsTovTexture*>(g_Token);
}
void ReleaseToken(clsTovTexture* texture) {
    if (texture != reinterpret_cast<clsTovTexture*>(g_Token)) __builtin_trap();
}
void NoteShaderFlag(clsTovTexture* texture, uint8_t flag) {
    if (texture != reinterpret_cast<clsTovTexture*>(g_Token)) __builtin_trap();
    g_LastShaderFlag = flag;
}
uint64_t g_Quads = 0;
void CountQuad(const stcAnmQuad& quad) { g_Quads += quad.shape; }
void CountShadow(const stcAnmShadowQuad&) { ++g_Quads; }

const float kView[16] = {1.0f / 480, 0, 0, 0, 0, -1.0f / 272, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float* View() { return kView; }

bool Start() {
    anmSetTextureMaker(MakeToken, ReleaseToken);
    anmSetTextureFlagSetter(NoteShaderFlag);
    anmSetQuadSink(CountQuad, CountShadow);
    anmSetViewProjSource(View);
    anmInit();
    return true;
}

// A stream of literals only, marker 0xFF.
std::vector<uint8_t> Wrap(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out(16, 0);
    for (size_t i = 0; i < size; ++i) {
        out.push_back(data[i]);
        if (data[i] == 0xFF) out.push_back(0xFF);
    }
    const uint32_t fields[3] = {uint32_t(size), uint32_t(out.size() - 4), 0xFF};
    for (int f = 0; f < 3; ++f) {
        for (int b = 0; b < 4; ++b) out[4 + 4 * f + b] = static_cast<uint8_t>(fields[f] >> (8 * b));
    }
    return out;
}

void Play(const stcAnmEntry& entry, int32_t anim, bool world) {
    clsAnimPlayManager* manager = anmCreatePlayManager();
    if (manager == nullptr) return;
    manager->screenMode = world ? 0 : 1;
    manager->shadowWidth = manager->shadowDepth = 4;
    manager->mSetAnimation(entry.id, anim, 255, 255);
    manager->mPlay(0);
    manager->mSetVisible(1);
    manager->mApplyVisible();
    for (int frame = 0; frame < 12; ++frame) {
        anmStepAll();
        anmDrawAll(5120.0f);
        if (frame == 6) manager->mGetKeyKind();
    }
    manager->mRestart(3);
    anmDrawAll(5120.0f);
    anmReleasePlayManager(manager);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = Start();
    (void)started;
    if (size < 1) return 0;
    clsAnimeFileTable& table = g_AnimeFileTables[0];
    std::vector<uint8_t> packed;
    if ((data[0] & 1) != 0) {
        anmCheckFile(data + 1, size - 1);
        packed = Wrap(data + 1, size - 1);
    } else {
        packed.assign(data + 1, data + size);
    }
    if (table.mLoadLzsImage(packed.data(), packed.size())) {
        const int32_t count = table.mGetEntryCount() < 4 ? table.mGetEntryCount() : 4;
        for (int32_t e = 0; e < count; ++e) {
            const stcAnmEntry& entry = *table.mGetEntry(e);
            const int32_t anims = entry.animCount < 3 ? entry.animCount : 3;
            for (int32_t a = 0; a < anims; ++a) {
                stcAnmAnimRef ref;
                if (!entry.mGetAnim(a, &ref)) continue;
                Play(entry, ref.id, false);
                Play(entry, -int32_t(ref.id), true);
            }
        }
    }
    anmReleaseAllPlayManagers();
    table.mUnload();
    table.mClear();
    return 0;
}
