// The program as it starts, under the X server, with nothing put in its place:
// the engine's start-up and the game's own, over a config.ini in the user
// folder; then what that start-up wired is used as the game uses it. The
// window takes the configured size, place and mode; UTF-8 text reaches the
// text font through the code tables the start-up installs; an effect
// animation played through the animation manager is drawn into the scene; a
// new game enters its starting classes and committees; money reaches the
// trophies kept by the achievement store.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/entry.h"
#include "framework/moji_font_scalable.h"
#include "core/system/win_target_system.h"
#include "core/system_frame.h"
#include "game/add/pc/game_main.h"
#include "game/add/pc/key_config.h"
#include "game/add/pc/option_menu.h"
#include "game/add/pc/trophy.h"
#include "game/add/pc/window_hook.h"
#include "game/add/settings/configmanager.h"
#include "game/add/settings/steam_manager.h"
#include "game/add/system/load/loadqueue/anime_manager.h"
#include "game/add/system/load/loadqueue/pc_tables.h"
#include "game/rt560e/flows/game/new_game.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/class_unlocks.h"
#include "game/wrap/tisk/common/tov_code.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"
#include "game/wrap/tisk/graphics/tov_graphics_drawpacket.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/utility/tov_utility_font.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "gra/gra_init.h"
#include "gra/gra_mgr.h"
#include "gra/gra_render_target.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "lumet/lumet.h"
#include "lumet/lumet_mgr.h"
#include "lumet/resource.h"
#include "platform/window/window.h"
#include "sysutil/save_util.h"
#include "sysutil/sysutil.h"
#include "tests/fixtures/environment.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/lumet_writer.h"
#include "tests/fixtures/save_file_writer.h"
#include "tests/fixtures/sound_table_writer.h"
#include "tests/fixtures/wait.h"
#include "tests/game/add/pc/game_settings_scope.h"
#include "tests/game/rt560e/records/table_fixture.h"
#include "tests/gra/gpu_read.h"

namespace win = platform::window;
using Zant::Core::System::CWinTargetSystem;

namespace {

struct Rgb {
    int r, g, b;
};

class StartupWiringGpu : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
        g_QuitRequested.store(false);
        // What an earlier test in the process left of the window hooks' state
        // (a close in progress, a pending viewport) goes.
        gResetWindowHookState();
        system = new CWinTargetSystem(win::GetModuleHandle());
        g_WinTargetSystem = system;
        // The window class is named after the title; each test's window gets a
        // class of its own.
        static int windowClasses = 0;
        system->title = Zant::Core::CString::format("StartupWiring%d", ++windowClasses);
    }
    void TearDown() override {
        if (gameUp) gGameTerm();
        if (engineUp) EngineTerm();
        if (system) {
            if (system->hWnd) win::PostMessage(system->hWnd, win::kWmDestroy, 0, 0);
            const win::WindowHandle window = system->hWnd;
            delete system;  // joins the window thread
            EXPECT_TRUE(fixtures::WaitUntil([window] { return !window || !win::IsWindow(window); }));
            g_WinTargetSystem = nullptr;
        }
        gResetWindowHookState();
        g_QuitRequested.store(false);
    }

    // The engine's start-up, then config.ini written into the user folder it
    // made, then the game's start-up.
    bool start(const std::string& configIni) {
        engineUp = EngineInit();
        if (!engineUp) {
            ADD_FAILURE() << "the engine did not start";
            return false;
        }
        const std::string folder = Zant::Core::System::GetUserFolderUtf8(*system).c_str();
        fixtures::WriteFileBytes(folder + "/config.ini", std::vector<uint8_t>(configIni.begin(), configIni.end()));
        gGameInit();
        gameUp = true;
        return true;
    }

    static win::Rect clientRect() {
        win::Rect r{};
        win::GetClientRect(g_WinTargetSystem->hWnd, &r);
        return r;
    }
    static win::Rect windowRect() {
        win::Rect r{};
        win::GetWindowRect(g_WinTargetSystem->hWnd, &r);
        return r;
    }

    // One drawn frame as the game loop makes it (the engine's graphics and
    // effect steps, then the scene), over a grey background; the main colour
    // target read back before the frame ends.
    template <class Draw>
    std::vector<gra_test::Texel> frame(Draw draw) {
        UpdateGra();
        UpdateLumet();
        tovFrameBegin();
        tovSceneBegin();
        tovDrawRect(0, 0, 0.9f, 960, 544, 0x20202080, 0x1000, 0, 1);
        draw();
        tovFlushPackets();
        tovSceneFlush();
        const Zant::Gra::Renderer::CGraRenderTarget* target = g_RenderContext->sceneTarget;
        targetWidth = target->width;
        targetHeight = target->height;
        std::vector<gra_test::Texel> pixels = gra_test::SampleView(target->shaderResourceView);
        tovFrameEnd();
        tovReleaseFrameDrawResources();
        return pixels;
    }
    // The pixel under a point of the 960 x 544 screen.
    Rgb at(const std::vector<gra_test::Texel>& pixels, float x, float y) const {
        const auto tx = static_cast<size_t>(x * float(targetWidth) / 960.0f);
        const auto ty = static_cast<size_t>(y * float(targetHeight) / 544.0f);
        const gra_test::Texel& t = pixels.at(ty * targetWidth + tx);
        return {int(std::lround(t[0] * 255)), int(std::lround(t[1] * 255)), int(std::lround(t[2] * 255))};
    }
    static testing::AssertionResult near(Rgb got, Rgb want) {
        if (std::abs(got.r - want.r) <= 4 && std::abs(got.g - want.g) <= 4 && std::abs(got.b - want.b) <= 4) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "(" << got.r << ", " << got.g << ", " << got.b << ") where (" << want.r
                                           << ", " << want.g << ", " << want.b << ") was expected";
    }

    static constexpr Rgb kBackground = {64, 64, 64};

    pc_test::GameSettingsScope settings;
    fixtures::TempFolder data;
    fixtures::ScopedEnv dataHome{"XDG_DATA_HOME", data.path().c_str()};
    fixtures::ScopedEnv locale{"LC_ALL", "C"};
    CWinTargetSystem* system = nullptr;
    bool engineUp = false;
    bool gameUp = false;
    uint32_t targetWidth = 0, targetHeight = 0;
};

// ---- the window ----------------------------------------------------------------------

TEST_F(StartupWiringGpu, TheConfiguredWindowSizeAndPlaceAreAppliedAtStartUp) {
    ASSERT_TRUE(start("[ConfigSettings]\r\nWindowSizeWidth=1024\r\nWindowSizeHeight=576\r\n"
                      "WindowPosX=64\r\nWindowPosY=48\r\nWindowMode=0\r\n"));
    EXPECT_EQ(system->windowMode.load(), 0);
    EXPECT_TRUE(fixtures::WaitUntil([] {
        const win::Rect r = clientRect();
        return r.right - r.left == 1024 && r.bottom - r.top == 576;
    })) << "client " << clientRect().right << " x " << clientRect().bottom;
    EXPECT_TRUE(fixtures::WaitUntil([] {
        const win::Rect r = windowRect();
        return r.left == 64 && r.top == 48;
    })) << "window at " << windowRect().left << ", " << windowRect().top;
    // The viewport for that client reaches the frame's end, and the back
    // buffer is asked for its size.
    EXPECT_TRUE(fixtures::WaitUntil([] {
        gApplyPendingViewport();
        const stcViewportRect v = gGetViewport();
        return v.mLeft == 0 && v.mTop == 0 && v.mRight == 1024 && v.mBottom == 576;
    }));
    EXPECT_EQ(system->requestedWidth, 1024);
    EXPECT_EQ(system->requestedHeight, 576);
}

TEST_F(StartupWiringGpu, TheConfiguredBorderlessModeCoversTheMonitorAtStartUp) {
    ASSERT_TRUE(start("[ConfigSettings]\r\nWindowSizeWidth=1024\r\nWindowSizeHeight=576\r\n"
                      "ResolutionWidth=1280\r\nResolutionHeight=720\r\nWindowMode=2\r\n"));
    EXPECT_EQ(system->windowMode.load(), 2);
    win::Rect monitor{};
    {
        Zant::Core::CScopedLock lock(system->displayModeLock);
        monitor = system->monitorInfo.monitor;
    }
    ASSERT_GT(monitor.right - monitor.left, 0);
    EXPECT_TRUE(fixtures::WaitUntil([&] {
        const win::Rect r = clientRect();
        return r.right - r.left == monitor.right - monitor.left && r.bottom - r.top == monitor.bottom - monitor.top;
    })) << "client " << clientRect().right << " x " << clientRect().bottom;
}

// ---- text ----------------------------------------------------------------------------

TEST_F(StartupWiringGpu, TheSaveUtilityListScreenGetsTheSystemFontAndTheTextCoder) {
    ASSERT_TRUE(start(""));
    ASSERT_NE(g_SaveUtil, nullptr);
    EXPECT_EQ(g_SaveUtil->font, g_SystemFont);
    ASSERT_NE(Zant::SysUtil::g_SaveUtilTextConverter, nullptr);
    char utf8[64] = {};
    EXPECT_EQ(Zant::SysUtil::g_SaveUtilTextConverter(utf8, sizeof utf8, Zant::SysUtil::kSaveTextTitleSave), 3u);
    EXPECT_STREQ(utf8, "\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96");  // the title of a save
}

TEST_F(StartupWiringGpu, Utf8TextWithKanjiReachesTheTextFont) {
    ASSERT_TRUE(start(""));
    char sjis[16] = {};
    ASSERT_EQ(tovUtf8ToSjis(sjis, sizeof sjis, "ABC"), 3u);
    EXPECT_STREQ(sjis, "ABC");
    // U+6F22 is row 20 cell 33: Shift-JIS 0x8A 0xBF.
    ASSERT_EQ(tovUtf8ToSjis(sjis, sizeof sjis, "A\xE6\xBC\xA2"), 2u);
    EXPECT_STREQ(sjis, "A\x8A\xBF");

    // A 64 x 16 font texture of three 16 x 16 cells, red, green and blue;
    // 'A' shows the red cell and the kanji the blue one.
    std::vector<uint8_t> texels(64 * 16 * 4, 0);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 48; ++x) {
            uint8_t* t = &texels[(size_t(y) * 64 + size_t(x)) * 4];  // B, G, R, A
            t[x < 16 ? 2 : x < 32 ? 1 : 0] = 255;
            t[3] = 255;
        }
    }
    Zant::Gra::CGraTexPtr engine = g_GraTexMgr->createTexture(texels.data(), 64, 16, uint32_t(texels.size()),
                                                              Zant::Gra::kTexFormatB8G8R8A8, 0, "WiringFont", 0,
                                                              false, false);
    ASSERT_TRUE(engine);
    clsTovTexture font;
    font.mAppendFrame(engine.get());
    font.mWidth = 64;
    font.mHeight = 16;
    // The Shift-JIS glyph table: 2,000 characters of 16 x 16 cells; the
    // single bytes from 0x20 come first, then 192 a lead byte from 0x81.
    constexpr int32_t kCount = 2000;
    std::vector<uint8_t> table(16 + 2 * kCount, 0);
    table[0] = uint8_t(kCount & 0xFF);
    table[1] = uint8_t(kCount >> 8);
    table[3] = 16;
    table[4] = 16;
    const int32_t letter = 'A' - 0x20;
    const int32_t kanji = 95 + (0xBF - 0x40) + 192 * (0x8A - 0x81);
    table[16 + 2 * letter] = 0;
    table[16 + 2 * kanji] = 2;
    tovTextFontSetup(&font, table.data(), 1);
    struct FontDown {
        ~FontDown() {
            tovTextFontSetup(nullptr, nullptr, 0);
            tovTextTerm();
        }
    } down;
    ASSERT_TRUE(tovSetTextCellSize(16, 16));

    // Measured: the letter half a cell, the kanji a whole one, at scale 2.
    const auto ignore = [](void*, const stcTextQuad&) {};
    EXPECT_EQ(tovLayoutText(100, 200, "A\xE6\xBC\xA2", 2.0f, 2.0f, false, 1, 64, ignore, nullptr), 100 + 16 + 32);
    const stcTovColour white = {128, 128, 128, 128};
    const auto pixels = frame([&] {
        tovDrawText(100, 200, 0x8000, &white, "A\xE6\xBC\xA2", 2.0f, 2.0f, 0x2000, 0, 0, 1);
    });
    EXPECT_TRUE(near(at(pixels, 106, 216), {255, 0, 0})) << "the letter";
    EXPECT_TRUE(near(at(pixels, 140, 216), {0, 0, 255})) << "the kanji";
    EXPECT_TRUE(near(at(pixels, 160, 216), kBackground)) << "after the text";
    EXPECT_TRUE(near(at(pixels, 90, 216), kBackground)) << "before the text";
    engine.reset();
}

// ---- effect animations -----------------------------------------------------------------

TEST_F(StartupWiringGpu, AnEffectAnimationPlayedThroughTheAnimationManagerIsDrawn) {
    ASSERT_TRUE(start(""));
    ASSERT_NE(g_LumetMgr, nullptr) << "the engine's start-up makes the effect manager";
    ASSERT_NE(g_AnimeManager, nullptr) << "the game's start-up makes the animation manager";

    // An effect package: one animation whose key shows a red texture as a
    // 100 x 60 quad centred on the player's position.
    fixtures::LumetTextureBody red;
    red.bitsPerPixel = 32;
    red.width = red.height = 2;
    for (int i = 0; i < 4; ++i) red.unpacked.insert(red.unpacked.end(), {0, 0, 255, 255});
    fixtures::LumetKeyDesc key;
    key.resource = 1;  // the texture, after the animation
    key.params[2] = 100;
    key.params[3] = 60;
    key.params[4] = 50;
    key.params[5] = 30;
    key.attributeD = 0;  // alpha blending
    fixtures::LumetAnimationDesc animation;
    animation.entries = {{1, 0, 0, {{0, 0, 0, 0}, {1000, 8, 0, 0}}}};
    animation.references = {1};
    animation.nodes = {fixtures::LumetNodeDesc{1, -1, -1, {key}}};
    fixtures::LumetPackageDesc desc;
    desc.typed = {{"spark", fixtures::kLumetBlockAnimation, fixtures::LumetAnimationTablesBody(animation)}};
    desc.textures = {{"red", 2, 2, fixtures::LumetTextureBlockBody(red)}};
    const std::vector<uint8_t> package = fixtures::WriteLumetPackage(desc);
    constexpr int32_t kPackage = 3;
    ASSERT_TRUE(g_LumetMgr->insertPackageImage(kPackage, package.data(), package.size(), false, 0));

    // The animation list of the PC tables: effect animation 7 is "spark" of
    // that package.
    constexpr int32_t kAnime = 7;
    std::vector<uint8_t> list = fixtures::MakePcTable(sizeof(stcAnimeInfo), {kAnime});
    stcPcTableSet tables;
    ASSERT_EQ(tables.mAnimeInfo.mBind(list.data(), list.size()), PcTableBind::kBound);
    auto* info = const_cast<stcAnimeInfo*>(tables.mAnimeInfo.mFind(kAnime));
    ASSERT_NE(info, nullptr);
    info->mPackageId = kPackage;
    std::memset(info->mName, 0, sizeof info->mName);
    std::memcpy(info->mName, "spark", 5);
    g_PcTables = &tables;
    struct TablesDown {
        ~TablesDown() {
            if (g_AnimeManager) g_AnimeManager->mRelease();
            g_PcTables = nullptr;
        }
    } down;

    const auto before = frame([] {});
    EXPECT_TRUE(near(at(before, 480, 272), kBackground)) << "nothing played yet";

    clsAnimePtr anime = g_AnimeManager->mPlay(kAnime);
    ASSERT_TRUE(anime);
    anime->mSetAnimation(1, false);
    anime->mSetPosition(480.0f, 272.0f, 0.0f);
    const auto pixels = frame([] {});
    EXPECT_TRUE(near(at(pixels, 480, 272), {255, 0, 0})) << "the quad's centre";
    EXPECT_TRUE(near(at(pixels, 440, 255), {255, 0, 0})) << "inside the quad";
    EXPECT_TRUE(near(at(pixels, 380, 272), kBackground)) << "left of the quad";
    EXPECT_TRUE(near(at(pixels, 480, 330), kBackground)) << "below the quad";

    g_AnimeManager->mStop(anime);
    anime.reset();
    const auto after = frame([] {});
    EXPECT_TRUE(near(at(after, 480, 272), kBackground)) << "a stopped animation is not drawn";
}

// ---- the game work ------------------------------------------------------------------

// A new game in the started program, with an item table from the writer:
// the starting classes are entered and committees 2 and 29 are available.
TEST_F(StartupWiringGpu, ANewGameEntersItsStartingClassesAndCommittees) {
    ASSERT_TRUE(start(""));
    const game_test::BoundTable<clsItemDat> items{
        &g_ItemDat, fixtures::MakeItemTable({fixtures::ItemTableRow(2031).price(10).kind(3).name("Herb"),
                                             fixtures::ItemTableRow(201).kind(3), fixtures::ItemTableRow(101).kind(3),
                                             fixtures::ItemTableRow(1001).kind(3)})};
    struct WorkDown {
        ~WorkDown() {
            gClearGameFlags();
            std::memset(static_cast<void*>(&g_GameWork), 0, sizeof g_GameWork);
        }
    } down;
    EXPECT_LT(gFindCommitteeKey(2), 0) << "before the new game";
    gNewGame();
    for (int32_t id : {1010, 1020, 1050, 2020, 2060, 2070}) {
        EXPECT_TRUE(gIsInNewClassList(id)) << id;
        EXPECT_GE(gFindUnlockedClass(id), 0) << id;
    }
    EXPECT_GE(gFindCommitteeKey(2), 0);
    EXPECT_GE(gFindCommitteeKey(29), 0);
    EXPECT_LT(gFindCommitteeKey(3), 0);
}

// Money past 99,999,999 gained through the game work unlocks trophy 49 in
// the achievement store the engine's start-up opened.
TEST_F(StartupWiringGpu, MoneyGainedThroughTheGameWorkUnlocksItsTrophy) {
    ASSERT_TRUE(start(""));
    struct MoneyDown {
        ~MoneyDown() { g_GameWork.money = 0; }
    } down;
    ASSERT_NE(g_SteamManager, nullptr);
    // The store's answer to the start-up's request arrives with the first
    // frame's engine step.
    g_SteamManager->mRunCallbacks();
    ASSERT_FALSE(gIsTrophyUnlocked(49)) << "a new user folder";
    g_GameWork.money = 99999998;
    g_GameWork.mAddMoney(1);
    EXPECT_FALSE(gIsTrophyUnlocked(49)) << "99,999,999 is not yet more";
    g_GameWork.mAddMoney(1);
    EXPECT_TRUE(gIsTrophyUnlocked(49));
    EXPECT_FALSE(gIsTrophyUnlocked(48)) << "no other trophy";
}

// ---- the system save ------------------------------------------------------------

TEST_F(StartupWiringGpu, LeavingTheKeyAssignmentAndThenClosingTheWindowWriteTheSystemSave) {
    ASSERT_TRUE(start(""));
    struct OptionsBack {
        stcSystemSaveData saved = g_SystemSaveData;
        ~OptionsBack() {
            g_SystemSaveData = saved;
            g_OptionMenuState = {};
            gSetSystemOptionsLoaded(false);
        }
    } back;
    const std::string file =
        std::string(Zant::Core::System::GetUserFolderUtf8(*system).c_str()) + "/SaveData/SystemSave.sav";
    const auto body = [&file] { return fixtures::ReadSystemSaveBody(fixtures::ReadFileBytes(file)); };

    // The options were never loaded: a close would write the defaults over a
    // player's saved ones, so it leaves the file alone.
    gSetOption(25, 3);
    EXPECT_FALSE(std::filesystem::exists(file));

    // The key assignment ends (its screen gone): the options screen writes
    // the file with the option as it stands.
    g_OptionMenuState.mKeyboardConfigOpen = 1;
    gCloseKeyConfig();
    gOptionMenu(220, 27);
    ASSERT_EQ(body().size(), 512u);
    EXPECT_EQ(body()[25], 3);

    // Closing the window: the window thread asks, the main loop writes.
    gSetOption(26, 6);
    win::PostMessage(system->hWnd, win::kWmDestroy, 0, 0);
    EXPECT_TRUE(fixtures::WaitUntil([&] {
        gServiceSystemSaveRequest();
        const std::vector<uint8_t> now = body();
        return now.size() == 512u && now[26] == 6;
    })) << "the close did not write the system save";
    EXPECT_EQ(body()[25], 3);
}

}  // namespace
