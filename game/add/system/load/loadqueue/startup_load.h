#pragma once
// The start-up load program: everything the game needs before the title
// (packs, fonts, the effect bank, the sound tables, the fixed textures, the
// database and the system save) queued on the load queue in one call. The
// boot calls it once and waits until nothing is queued. Main thread only.

#include <cstdint>

class clsTovTexture;

void gRunStartupLoadProgram();

// The program's steps, each polled by a callback item until it answers true.
bool gStartupSoundInit();
bool gLoadSystemTextures();
bool gLoadLanguageTextures();
bool gLoadInterfaceTextures();
bool gStartupBindMapTextures();
bool gLoadSaveIconTextures();
bool gStartupWaitSoundBank();
bool gLoadWfTextures();
bool gLoadWfTextures1000();
bool gLoadWfTextures2000();
bool gStartupWaitSystemLoad();
bool gCloseStartupPacks();

// The packs of a text language (null where the language has none).
struct stcStartupPacks {
    const char* mDatabase;
    const char* mLanguageTextures;
    const char* mSaveIcons;
};
stcStartupPacks gGetStartupPacks(uint32_t textLanguage);

inline constexpr const char* kWfPack = "Data/DATA/WF.dat";
inline constexpr const char* kTexturePack = "Data/DATA/TEXTURE.dat";
inline constexpr const char* kAnimeBankFile = "Data/DATA/anm0.fad";

// The system-save load belongs to the save data, above this layer. Installed
// by the game's start-up (gInstallGameHooks); without hooks nothing is
// loaded and the wait ends at once.
struct stcSystemLoadHooks {
    void (*mRun)(int32_t mode);  // starts the load task
    int32_t (*mPoll)();          // non-zero: no load task, or it has finished
};
void gSetSystemLoadHooks(const stcSystemLoadHooks* hooks);

// Texture slots filled by the start-up, read by the drawing code.
extern clsTovTexture* g_MapWfTextures[4];
extern clsTovTexture* g_MinistryMapTexture;
extern clsTovTexture* g_EditTexWfTexture;
extern clsTovTexture* g_Sys1ZttTexture;
extern clsTovTexture* g_PanelTexture;
extern clsTovTexture* g_ParticleTexture;
extern clsTovTexture* g_WeatherPicTexture;
extern clsTovTexture* g_WorldMapTextures[4];
extern clsTovTexture* g_PartsStatusTexture;
extern clsTovTexture* g_DimensionTextures[4];
extern clsTovTexture* g_EventAreaTexture;
// Gives every slot's texture back to the texture pool and empties the slot;
// the game's shut-down calls it before the pool goes, so no slot outlives
// its texture.
void gReleaseStartupTextureSlots();
