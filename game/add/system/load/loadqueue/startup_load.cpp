/*
 * Queues the whole start-up load and holds the steps it runs. gRunStartupLoadProgram puts packs,
 * fonts, the effect bank, the sound tables and then the callback steps on the program ring; the
 * texture steps look the open packs up in g_FileRegistry and queue their images on the texture
 * ring. A loading step queues its images and answers true at once, while the wait steps answer
 * false until their work is over. The text language picks the packs and is read anew in each
 * place, so it must not change before the closing step has run.
 */
#include "game/add/system/load/loadqueue/startup_load.h"

#include <cstdio>
#include <initializer_list>

#include "game/add/system/load/loadqueue/anime_manager.h"
#include "game/add/system/load/loadqueue/loadqueue_callback.h"
#include "game/add/system/load/loadqueue/loadqueue_database.h"
#include "game/add/system/load/loadqueue/loadqueue_items.h"
#include "game/add/system/load/loadqueue/pc_tables.h"
#include "game/rt560e/rules/gamefuncs/chara_creation.h"
#include "game/rt560e/field/hexmap/dimensionmap.h"
#include "game/rt560e/field/hexmap/eventarea.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/sound/tov_sound.h"
#include "game/wrap/tisk/sound/tov_sound_se.h"

clsTovTexture* g_MapWfTextures[4] = {};
clsTovTexture* g_MinistryMapTexture = nullptr;
clsTovTexture* g_EditTexWfTexture = nullptr;
clsTovTexture* g_Sys1ZttTexture = nullptr;
clsTovTexture* g_PanelTexture = nullptr;
clsTovTexture* g_ParticleTexture = nullptr;
clsTovTexture* g_WeatherPicTexture = nullptr;
clsTovTexture* g_WorldMapTextures[4] = {};
clsTovTexture* g_PartsStatusTexture = nullptr;
clsTovTexture* g_DimensionTextures[4] = {};
clsTovTexture* g_EventAreaTexture = nullptr;

// Nulls each slot after its release, so a second call finds nothing to release. The slots are
// emptied in place, so the maps bound by gStartupBindMapTextures see the change.
void gReleaseStartupTextureSlots() {
    const auto release = [](clsTovTexture*& slot) {
        if (slot != nullptr) tovReleaseTexture(slot);
        slot = nullptr;
    };
    for (clsTovTexture*& slot : g_MapWfTextures) release(slot);
    for (clsTovTexture*& slot : g_WorldMapTextures) release(slot);
    for (clsTovTexture*& slot : g_DimensionTextures) release(slot);
    // The single slots go in by address: an initializer list cannot hold references, and copies of
    // the pointers would leave the globals unchanged.
    for (clsTovTexture** slot : {&g_MinistryMapTexture, &g_EditTexWfTexture, &g_Sys1ZttTexture, &g_PanelTexture,
                                 &g_ParticleTexture, &g_WeatherPicTexture, &g_PartsStatusTexture, &g_EventAreaTexture}) {
        release(*slot);
    }
}

namespace {

constexpr int32_t kProgramRing = 1;
constexpr int32_t kTextureRing = 0;
constexpr int32_t kKindZtt = 2;
constexpr int32_t kKindQbtx = 5;
constexpr int32_t kKindWf = 6;

stcSystemLoadHooks g_SystemLoad = {};

uint32_t TextLanguage() { return gGetLanguageInfo()->mTextLanguage; }

void QueueStep(bool (*step)()) {
    if (g_LoadQueueMgr) g_LoadQueueMgr->mQueue<clsLoadQueue_Callback>(kProgramRing, step);
}

// The limit belongs to the manager, not to a step: the interface step raises it from 1 to 5, and
// the icon and WF steps leave it alone.
void SetFinishLimit(int32_t limit) {
    if (g_LoadQueueMgr) g_LoadQueueMgr->mMaxFinishPerUpdate = limit;
}

// The registered pack of the path; a pack that is not there is named once
// and its step's items are left out (each would only find nothing).
clsFileBase* FindPack(const char* path, const char* step) {
    // A null path means that the language has no such pack, which is no error, so nothing is
    // printed.
    if (path == nullptr) return nullptr;
    clsFileArchivePtr pack = g_FileRegistry ? g_FileRegistry->mFind(path) : clsFileArchivePtr();
    if (!pack) {
        std::fprintf(stderr, "load: %s: pack \"%s\" is not open; its images are left out\n", step, path);
        return nullptr;
    }
    // The registry keeps the pack while the step queues; each item takes its share.
    return pack.get();
}

// The language pack when the language has one, else the shared one.
clsFileBase* LanguageOrShared(clsFileBase* shared, const char* step) {
    // Text language 1 has no texture pack of its own and gets the shared one. A language whose
    // pack is named but not open gets null, not the shared pack.
    const char* path = gGetStartupPacks(TextLanguage()).mLanguageTextures;
    return path ? FindPack(path, step) : shared;
}

// A null pack or a missing queue makes this do nothing, so the steps can run through their lists
// without checks of their own.
template <class Item, class... Args>
void QueueTexture(clsFileBase* pack, Args... args) {
    if (pack && g_LoadQueueMgr) g_LoadQueueMgr->mQueue<Item>(kTextureRing, pack, args...);
}

void QueueNumbered(clsFileBase* pack, const char* member, int32_t number, int32_t kind) {
    QueueTexture<clsLoadQueue_Texture>(pack, member, number, kind);
}
void QueueSlot(clsFileBase* pack, const char* member, clsTovTexture** slot) {
    QueueTexture<clsLoadQueue_Texture_Old>(pack, member, slot, kKindZtt);
}
// The image file and the id it is queued under may differ. File 54 gives "swf0054.qbtx"; the name
// is in a local buffer, so the item must copy it before this returns.
void QueueWf(clsFileBase* pack, int32_t file, int32_t number) {
    char member[32];
    std::snprintf(member, sizeof member, "swf%04d.qbtx", file);
    QueueTexture<clsLoadQueue_WF>(pack, static_cast<const char*>(member), number, kKindWf);
    // The face texture list the class lookups search (gFindClassFaceTextureSlot).
    if (pack && g_LoadQueueMgr) gRegisterWfTextureId(number);
}

}  // namespace

// A null entry makes the callers skip that pack, so an unknown language opens the WF and shared
// texture packs alone. Language 2 takes its save icons from the pack of language 0.
stcStartupPacks gGetStartupPacks(uint32_t textLanguage) {
    switch (textLanguage) {
        case 0: return {"Data/DATA/EN/DATABASE_EN.dat", "Data/DATA/EN/TEXTURE_EN.dat", "Data/savedata/en/savedata.dat"};
        case 1: return {"Data/DATA/JP/DATABASE.dat", nullptr, "Data/savedata/jp/savedata.dat"};
        case 2: return {"Data/DATA/FR/DATABASE_FR.dat", "Data/DATA/FR/TEXTURE_FR.dat", "Data/savedata/en/savedata.dat"};
        case 3: return {"Data/DATA/KO/DATABASE_KO.dat", "Data/DATA/KO/TEXTURE_KO.dat", "Data/savedata/ko/savedata.dat"};
        case 4: return {"Data/DATA/TW/DATABASE_TW.dat", "Data/DATA/TW/TEXTURE_TW.dat", "Data/savedata/tw/savedata.dat"};
        case 5: return {"Data/DATA/CN/DATABASE_CN.dat", "Data/DATA/CN/TEXTURE_CN.dat", "Data/savedata/cn/savedata.dat"};
        default: return {nullptr, nullptr, nullptr};
    }
}

void gSetSystemLoadHooks(const stcSystemLoadHooks* hooks) { g_SystemLoad = hooks ? *hooks : stcSystemLoadHooks{}; }

// The order counts: the packs come first because later steps look them up by path, and the closing
// step comes last because no step could find them afterwards. Without a load queue the system-save
// load is not started either.
void gRunStartupLoadProgram() {
    clsLoadQueueManager* queue = g_LoadQueueMgr;
    if (queue == nullptr) return;
    const stcStartupPacks packs = gGetStartupPacks(TextLanguage());
    // Language 1 opens four packs, the other known languages five. gCloseStartupPacks walks the
    // same list, so a pack added here has to be added there.
    for (const char* pack : {kWfPack, packs.mDatabase, kTexturePack, packs.mLanguageTextures, packs.mSaveIcons}) {
        if (pack) queue->mQueue<clsLoadQueue_FilePack>(kProgramRing, pack, kPackKindArchive);
    }
    queue->mQueue<clsLoadQueue_Font>(kProgramRing, "Data/DATA/TW/FONT.dat", 4);
    queue->mQueue<clsLoadQueue_Font>(kProgramRing, "Data/DATA/KO/FONT.dat", 3);
    queue->mQueue<clsLoadQueue_Font>(kProgramRing, "Data/DATA/CN/FONT.dat", 5);
    queue->mQueue<clsLoadQueue_Font>(kProgramRing, "Data/DATA/FONT.dat", 1);
    queue->mQueue<clsLoadQueue_AnimeBank>(kProgramRing, 0, kAnimeBankFile, 0);
    gLoadSoundTables(g_PcTables);
    // gLoadWfTextures has to stay ahead of the 1000 and 2000 steps, since it clears the id list
    // that all three add to.
    for (bool (*step)() : {gStartupSoundInit, gLoadSystemTextures, gLoadLanguageTextures, gLoadInterfaceTextures,
                           gStartupBindMapTextures, gLoadSaveIconTextures, gStartupWaitSoundBank, gLoadWfTextures,
                           gLoadWfTextures1000, gLoadWfTextures2000, QueueDatabaseTables}) {
        QueueStep(step);
    }
    // The system save loads beside the queue from now on.
    if (g_SystemLoad.mRun) g_SystemLoad.mRun(0);
    // Queued after mRun: a poll made before the load has started would report no load task and end
    // the wait.
    QueueStep(gStartupWaitSystemLoad);
    QueueStep(gCloseStartupPacks);
}

bool gStartupSoundInit() {
    MountSoundArchives();
    return true;
}

bool gLoadSystemTextures() {
    SetFinishLimit(1);
    clsFileBase* shared = FindPack(kTexturePack, "system textures");
    // These two are of the WF kind but go through QueueNumbered, so QueueWf's id registration is
    // not done for them.
    QueueNumbered(shared, "mapobj_wf.qbtx", 17, kKindWf);
    QueueNumbered(shared, "pirate_wf.qbtx", 27, kKindWf);
    QueueSlot(shared, "map_wf_01.ztt", &g_MapWfTextures[0]);
    QueueSlot(shared, "map_wf_02.ztt", &g_MapWfTextures[1]);
    QueueSlot(shared, "map_wf_03.ztt", &g_MapWfTextures[2]);
    QueueSlot(shared, "map_wf_04.ztt", &g_MapWfTextures[3]);
    return true;
}

bool gLoadLanguageTextures() {
    SetFinishLimit(1);
    clsFileBase* shared = FindPack(kTexturePack, "language textures");
    clsFileBase* language = LanguageOrShared(shared, "language textures");
    struct Entry {
        const char* member;
        int32_t number;
    };
    // The numbers here, in gLoadSystemTextures and in gLoadInterfaceTextures cover 0 to 49, each
    // used once. The order of the rows is free, but a new image needs a number not yet taken.
    static constexpr Entry kShared[] = {
        {"wbg01.qbtx", 33},         {"wbg02.qbtx", 34},          {"wbg03.qbtx", 35},
        {"wbg04.qbtx", 36},         {"wbg05.qbtx", 37},          {"wbg06.qbtx", 38},
        {"seihusodhikizu_2.qbtx", 30}, {"save_switch.qbtx", 26}, {"item.qbtx", 7},
        {"editmap_wf.qbtx", 16},    {"mini_item_world.qbtx", 25}, {"equipment_01.qbtx", 20},
        {"AIicon_1.qbtx", 32},      {"timetraial.qbtx", 28},     {"ministatus_01.qbtx", 0},
    };
    for (const Entry& e : kShared) QueueNumbered(shared, e.member, e.number, kKindQbtx);
    QueueNumbered(language, "seihusodhikizu.qbtx", 22, kKindQbtx);
    QueueNumbered(language, "symbol.qbtx", 23, kKindQbtx);
    QueueSlot(shared, "MinistryMap.ztt", &g_MinistryMapTexture);
    QueueSlot(shared, "edittex_wf.ztt", &g_EditTexWfTexture);
    return true;
}

bool gLoadInterfaceTextures() {
    SetFinishLimit(5);
    clsFileBase* shared = FindPack(kTexturePack, "interface textures");
    clsFileBase* language = LanguageOrShared(shared, "interface textures");
    struct Slot {
        const char* member;
        clsTovTexture** slot;
    };
    const Slot slots[] = {
        {"sys1.ztt", &g_Sys1ZttTexture},
        {"panel.ztt", &g_PanelTexture},
        {"particle.ztt", &g_ParticleTexture},
        {"weatherpic.ztt", &g_WeatherPicTexture},
        {"WorldHide_01.ztt", &g_WorldMapTextures[1]},
        {"WorldHide_02.ztt", &g_WorldMapTextures[2]},
        {"WorldMap_Leader.ztt", &g_WorldMapTextures[3]},
        {"parts_status.ztt", &g_PartsStatusTexture},
        {"WarldMap_Line.ztt", &g_WorldMapTextures[0]},
        {"dimension00.ztt", &g_DimensionTextures[0]},
        {"dimension01.ztt", &g_DimensionTextures[1]},
        {"dimension02.ztt", &g_DimensionTextures[2]},
        {"dimension03.ztt", &g_DimensionTextures[3]},
        {"EventAreaTex01.ztt", &g_EventAreaTexture},
    };
    for (const Slot& s : slots) QueueSlot(shared, s.member, s.slot);

    QueueNumbered(language, "sys1.qbtx", 18, kKindQbtx);
    QueueNumbered(language, "sys2.qbtx", 6, kKindQbtx);
    QueueNumbered(language, "mouse_help_01.qbtx", 44, kKindQbtx);
    QueueNumbered(language, "mouse_help_02.qbtx", 45, kKindQbtx);
    QueueNumbered(language, "mouse_help_03.qbtx", 46, kKindQbtx);
    struct Entry {
        const char* member;
        int32_t number;
    };
    // Built on each call because number 4 depends on the text language. Both variants come from
    // the shared pack under the same number, so a user of number 4 needs no language check.
    const Entry entries[] = {
        {"config_button.qbtx", 49},
        {"ministatus_number.qbtx", 1},
        {"charactermake_01.qbtx", 2},
        {"itemselect_01.qbtx", 3},
        {TextLanguage() == 2 ? "tex_button01_fr.qbtx" : "tex_button01.qbtx", 4},
        {"tex_button02.qbtx", 5},
        {"tex_button01_2.qbtx", 39},
        {"tex_button02_2.qbtx", 40},
        {"waku.qbtx", 8},
        {"waku2.qbtx", 9},
        {"scrollrod.qbtx", 10},
        {"scrollrod_2.qbtx", 11},
        {"scrollrod_3.qbtx", 12},
        {"shop3.qbtx", 13},
        {"skill.qbtx", 14},
        {"sys_battle.qbtx", 15},
        {"geo.qbtx", 19},
        {"ability_01.qbtx", 21},
        {"bonus.qbtx", 24},
        {"save_switch_2.qbtx", 31},
        {"waza.qbtx", 29},
        {"parts_status.qbtx", 41},
        {"new_font_7.qbtx", 42},
        {"tex_buttonPC.qbtx", 43},
        {"controller_customize.qbtx", 47},
        {"controller_adjust.qbtx", 48},
    };
    for (const Entry& e : entries) QueueNumbered(shared, e.member, e.number, kKindQbtx);
    return true;
}

// The maps get the addresses of the slots, not the textures in them, so this may run before the
// images are loaded. The set is assigned after the reset, so that the reset cannot undo it.
bool gStartupBindMapTextures() {
    for (clsDimensionMap& map : g_DimensionMaps) {
        gResetDimensionMap(&map);
        map.mTextureSet = g_DimensionTextures;
    }
    g_EventArea.mTexture = &g_EventAreaTexture;
    return true;
}

bool gLoadSaveIconTextures() {
    const char* path = gGetStartupPacks(TextLanguage()).mSaveIcons;
    // FindPack is silent on a null path, so the message is given here. The step still answers
    // true, since false would have it polled again without end.
    if (path == nullptr) {
        std::fprintf(stderr, "load: save icons: no pack for text language %u\n", TextLanguage());
        return true;
    }
    clsFileBase* pack = FindPack(path, "save icons");
    char member[32];
    // Ids 0 to 41 are padded to two digits, so 7 gives "ICON07.qbtx"; with 99 and 100 below that
    // makes 44 icons.
    for (int32_t n = 0; n <= 41; ++n) {
        std::snprintf(member, sizeof member, "ICON%02d.qbtx", n);
        QueueTexture<clsLoadQueue_Texture_Icon>(pack, static_cast<const char*>(member), n, kKindQbtx);
    }
    std::snprintf(member, sizeof member, "ICON%02d.qbtx", 99);
    QueueTexture<clsLoadQueue_Texture_Icon>(pack, static_cast<const char*>(member), 99, kKindQbtx);
    QueueTexture<clsLoadQueue_Texture_Icon>(pack, "AUTOSAVE.qbtx", 100, kKindQbtx);
    return true;
}

bool gStartupWaitSoundBank() {
    // Without the effect player there is no bank to wait for.
    return g_SoundSE == nullptr || g_SoundSE->load();
}

bool gLoadWfTextures() {
    clsFileBase* pack = FindPack(kWfPack, "WF textures");
    gClearWfTextureIds();
    // The tens from 10 to 520 without 240 and 250, which makes 50 images.
    for (int32_t n = 10; n <= 520; n += 10) {
        if (n != 240 && n != 250) QueueWf(pack, n, n);
    }
    for (int32_t n : {311, 312, 313, 321, 322, 323}) QueueWf(pack, n, n);
    // The range starts at 840, so image 830 gets no id of its own; it is loaded as 930 below.
    for (int32_t n = 840; n <= 890; n += 10) QueueWf(pack, n, n);
    for (int32_t n = 4810; n <= 4817; ++n) QueueWf(pack, n, n);
    for (int32_t n = 6010; n <= 6140; n += 10) QueueWf(pack, n, n);
    // 930-990 show the images of 830-890.
    for (int32_t n = 930; n <= 990; n += 10) QueueWf(pack, n - 100, n);
    // 9998 is kWfFallbackTexture, which mGetWfTexture turns to for an id that was never set;
    // without it such a lookup would end in null.
    for (int32_t n : {54, 55, 74, 9998}) QueueWf(pack, n, n);
    return true;
}

// Adds 240 ids to the list begun by gLoadWfTextures, so it must not clear that list: 1010 to 1239,
// then ten single ones.
bool gLoadWfTextures1000() {
    clsFileBase* pack = FindPack(kWfPack, "WF textures");
    for (int32_t n = 1010; n <= 1239; ++n) QueueWf(pack, n, n);
    for (int32_t n : {1240, 1250, 1260, 1261, 1262, 1263, 1270, 1271, 1272, 1273}) QueueWf(pack, n, n);
    return true;
}

bool gLoadWfTextures2000() {
    clsFileBase* pack = FindPack(kWfPack, "WF textures");
    for (int32_t n = 2010; n <= 2209; ++n) QueueWf(pack, n, n);
    return true;
}

bool gStartupWaitSystemLoad() { return g_SystemLoad.mPoll == nullptr || g_SystemLoad.mPoll() != 0; }

// Takes the packs out of the registry only; an image item still queued keeps its pack through its
// own share.
bool gCloseStartupPacks() {
    if (g_FileRegistry == nullptr) return true;
    const stcStartupPacks packs = gGetStartupPacks(TextLanguage());
    for (const char* pack : {kWfPack, packs.mDatabase, kTexturePack, packs.mLanguageTextures, packs.mSaveIcons}) {
        if (pack) g_FileRegistry->mRemove(pack);
    }
    return true;
}
