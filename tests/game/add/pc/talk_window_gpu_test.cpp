// A talk from end to end on the device: the start-up load program brings in
// the font over fixture packs, an event script's talk command starts a talk
// of a fixture talk.dat, the message window opens and its text is drawn at
// (176, 407); a press closes the window, the talk ends and so does the
// script. Run on an X server of its own.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "file/file_mgr.h"
#include "game/add/pc/game_hooks.h"
#include "game/add/pc/interface_hooks.h"
#include "game/add/pc/talk_hooks.h"
#include "game/add/system/load/loadqueue/anime_manager.h"
#include "game/add/system/load/loadqueue/pc_tables.h"
#include "game/add/system/load/loadqueue/loadqueue_database.h"
#include "game/add/system/load/loadqueue/resource_managers.h"
#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/flows/script/script_talk.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/kit/system/text_2d.h"
#include "game/rt560e/kit/system/text_core.h"
#include "game/wrap/tisk/sound/tov_sound.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "lumet/lumet_mgr.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/own_display.h"
#include "tests/fixtures/script_writer.h"
#include "tests/fixtures/sound_table_writer.h"
#include "tests/fixtures/talk_writer.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/fixtures/wait.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"
#include "tests/gra/gra_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using tisk_test::Rgb;

constexpr uint32_t kEventScript = 1000001;  // a one-shot: the talk steps beside it
constexpr int32_t kDoneFlag = 601;
constexpr Rgb kBackground = {64, 64, 64};
constexpr uint32_t kNameTag = 7;

class TalkWindowGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        if (!fixtures::CanStartOwnDisplay()) GTEST_SKIP() << "needs Xvfb";
        if (!fixtures::InOwnDisplay()) return;
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        savedLanguage = gGetLanguageInfo()->mTextLanguage;
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        gInstallFontLanguageQuery();
        queue.mInit();
        g_LoadQueueMgr = &queue;
        g_PcTables = &tables;
        g_ResourceRegistry = &registry;
        g_FontManager = new clsFontManager;
        gSetEncyclopediaRebuild(gAfterDatabaseTables);
        gInstallInterfaceHooks();
        if (g_SoundMsg == nullptr) {
            InitWrapSound();
            ownSound = true;
        }
        gClearDrawCallbacks();
        gSetGamePaused(0);
        gInstallGameHooks();
        gSetOption(17, 3);
        hooked = true;
    }
    void TearDown() override {
        if (hooked) {
            gResetScripts();
            gSetButtonHeld(g_CancelButton, false);
            script.mFreeData();
            gRemoveGameHooks();
            gClearDrawCallbacks();
            gClearGameFlags();
            if (ownSound) TermWrapSound();
            gRemoveInterfaceHooks();
            gSetEncyclopediaRebuild(nullptr);
            delete g_FontManager;
            g_FontManager = nullptr;
            registry.mRelease();
            g_ResourceRegistry = nullptr;
            g_PcTables = nullptr;
            g_LoadQueueMgr = nullptr;
            queue.mFreePool();
            tovSetSoundTables(nullptr);
            gClearDatabaseTables();
            gSetLanguageInfo(gGetLanguageInfo(), savedLanguage);
            tovSetTextLanguageQuery(nullptr);
        }
        if (fixtures::InOwnDisplay() && !IsSkipped()) {
            stopPresentation();
            GraphicsTest::TearDown();
        }
    }

    void write(const std::string& path, const Bytes& bytes) { fixtures::WriteFileBytes(folder.path() / path, bytes); }

    // The font with one glyph, 'A', in the default font pack; every other
    // pack of the program is missing (it names them and goes on).
    bool loadFont() {
        write("Data/DATA/FONT.dat",
              fixtures::MakeFontArchive(fixtures::MakeFfmTable(20, 20, {fixtures::GlyphCode(U'A')}),
                                        {fixtures::MakeCellGlyphPage(20, 20, 1, {0xFFFFFF})}));
        clsSound_SE* effects = g_SoundSE;
        g_SoundSE = nullptr;
        gRunStartupLoadProgram();
        const bool emptied = fixtures::WaitUntil([&] {
            UpdateFile();
            queue.mUpdate();
            return !queue.mIsAnyQueued();
        });
        g_SoundSE = effects;
        return emptied;
    }

    // script.dat and talk.dat as the load queue hands them to the manager;
    // with a place of 0 or more the talk first shows name tag 7 there.
    // With `secondPart` the talk first switches the window's second part
    // (code 0xC9, mode 1).
    void loadEvent(int32_t namePlace = -1, bool secondPart = false) {
        script.mFreeData();
        const Bytes code = fixtures::ScriptAssembler()
                               .Op(0x6e00, {fixtures::Imm(1), fixtures::Imm(0), fixtures::Imm(0)})
                               .Op(0x0a10, {fixtures::Imm(kDoneFlag)})
                               .End()
                               .Bytes();
        const Bytes dat = fixtures::WriteScriptDat({{kEventScript, code}});
        fixtures::TalkRecord talk;
        talk.keyA = 1;
        fixtures::TalkStream stream;
        if (namePlace >= 0) stream.Code(0x08).U16(kNameTag).U8(static_cast<uint32_t>(namePlace));
        if (secondPart) stream.Code(0xC9).U8(1);
        talk.code = stream.Line("AAAA").EndWait().Code(0x09).U16(kDoneFlag).End().Bytes();
        const Bytes talkDat = fixtures::WriteTalkDat({talk});
        ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), static_cast<int32_t>(talkDat.size())));
        std::memcpy(script.mScriptData, dat.data(), dat.size());
        std::memcpy(script.mTalkData, talkDat.data(), talkDat.size());
        script.mLoadData();
    }

    // One game frame as the game frame runs it: the talk update, then the
    // draw callbacks (the script).
    std::vector<gra_test::Texel> gameFrame() {
        return frame([] {
            script.mUpdateTalk();
            gRunDrawCallbacks();
        });
    }

    // Frames until the talk waits at its end with the window open; the last
    // frame's pixels.
    std::vector<gra_test::Texel> runToEndWait() {
        std::vector<gra_test::Texel> pixels;
        for (int i = 0; i < 30 && script.TalkState != 2; ++i) pixels = gameFrame();
        return pixels;
    }
    // A press closes the window; the talk ends and the script's wait with it.
    void pressToEnd() {
        gSetButtonHeld(g_CancelButton, true);
        gameFrame();
        gSetButtonHeld(g_CancelButton, false);
        for (int i = 0; i < 30 && (script.mIsTalkActive() || script.mIsScriptRunning(kEventScript)); ++i) gameFrame();
    }

    static bool near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8; }
    // Pixels of the rectangle that are not the background.
    static int drawn(const std::vector<gra_test::Texel>& pixels, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) n += !near(at(pixels, x, y), kBackground);
        }
        return n;
    }

    clsLoadQueueManager queue;
    stcPcTableSet tables;
    clsResourceRegistry registry;
    Bytes plates;
    uint32_t savedLanguage = 0;
    bool hooked = false;
    bool ownSound = false;
};

TEST_F(TalkWindowGpu, AScriptsTalkOpensTheWindowShowsItsTextAndAPressEndsBoth) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    ASSERT_TRUE(loadFont());
    ASSERT_GT(gGetTextWidth("A", 1.0f), 0);
    loadEvent();

    // Where the first line goes: the rectangle of four glyphs at (176, 407).
    const int x0 = 176, y0 = 407, x1 = 176 + 80, y1 = 407 + 24;
    EXPECT_EQ(drawn(gameFrame(), x0, y0, x1, y1), 0) << "nothing before the talk";

    ASSERT_GE(gStartScript(kEventScript, nullptr), 0);
    EXPECT_TRUE(script.mIsTalkActive());
    EXPECT_TRUE(script.mIsScriptRunning(kEventScript));
    std::vector<gra_test::Texel> pixels = runToEndWait();
    ASSERT_EQ(script.TalkState, 2) << "the text ran and the end wait began";
    EXPECT_EQ(script.WindowCounter, g_MessageWindowFrames) << "the window is open";
    pixels = gameFrame();
    EXPECT_GT(drawn(pixels, x0, y0, x1, y1), 40) << "the line's glyphs at (176, 407)";
    EXPECT_EQ(drawn(pixels, 600, y0, 680, y1), 0) << "nothing beyond the four glyphs";
    EXPECT_EQ(drawn(pixels, x0, 470 + 30, x1, 540), 0) << "no second line";

    pressToEnd();
    EXPECT_FALSE(script.mIsTalkActive());
    EXPECT_FALSE(script.mIsScriptRunning(kEventScript));
    EXPECT_EQ(drawn(gameFrame(), x0, y0, x1, y1), 0) << "the window is closed";
}

// The name tag stands over its speaker's side of the window: places 4, 5
// and 2 put it over the left or the right bust-up portrait (170 either side
// of the centre), any other place over the centre; it is drawn at y 369.
TEST_F(TalkWindowGpu, TheNameTagStandsOverItsSpeakersSide) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    ASSERT_TRUE(loadFont());
    fixtures::RowBytes plate(66);
    plate.u16(0, kNameTag);
    fixtures::PutText(plate, 2, "AA");
    plates = fixtures::MakePlainMember({plate});
    ASSERT_TRUE(gBindDataBase(&g_NamePlateDat, plates.data(), plates.size(), "nameplate.dat"));
    const struct {
        const char* name;
        int32_t place;
        int anchor;
    } cases[] = {
        {"place 4: over the left portrait", 4, 310},
        {"place 5: over the right portrait", 5, 650},
        {"place 2: over the right portrait", 2, 650},
        {"place 0: over the centre", 0, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loadEvent(c.place);
        ASSERT_GE(gStartScript(kEventScript, nullptr), 0);
        runToEndWait();
        ASSERT_EQ(script.TalkState, 2);
        const std::vector<gra_test::Texel> pixels = gameFrame();
        for (int anchor : {310, 480, 650}) {
            EXPECT_EQ(drawn(pixels, anchor - 40, 360, anchor + 40, 391) > 0, anchor == c.anchor) << anchor;
        }
        pressToEnd();
        ASSERT_FALSE(script.mIsTalkActive());
    }
}

// The window's four parts play their effect animations through the
// animation manager while the window is open: the frame 36, the second part
// 37 (110 once code 0xC9 switches it), the speaker plate and the name tag
// 35; none plays once the talk has ended.
TEST_F(TalkWindowGpu, TheWindowPartsPlayTheirAnimationsWhileTheWindowIsOpen) {
    if (!fixtures::InOwnDisplay()) return fixtures::RunCurrentTestOnOwnDisplay("1920x1080x24");
    if (IsSkipped() || HasFailure()) return;
    ASSERT_TRUE(loadFont());
    // The effect list names the four animations; the players need no package.
    Bytes effects = fixtures::MakePcTable(sizeof(stcAnimeInfo), {35, 36, 37, 110});
    ASSERT_EQ(tables.mAnimeInfo.mBind(effects.data(), effects.size()), PcTableBind::kBound);
    struct Animations {
        // The effect manager outlives the animation manager, whose pool
        // gives its players back to it, as at the game's end.
        struct Effects {
            Effects() {
                if (g_LumetMgr == nullptr) g_LumetMgr = made = new Zant::Lumet::CLumetMgr(0x10000, 128, 16, 0);
            }
            ~Effects() {
                if (made == nullptr) return;
                g_LumetMgr = nullptr;
                delete made;
            }
            Zant::Lumet::CLumetMgr* made = nullptr;
        } effectManager;
        clsAnimeManager manager;
        Animations() { g_AnimeManager = &manager; }
        ~Animations() {
            gRemoveTalkHooks();  // the parts stop while their manager is here
            g_AnimeManager = nullptr;
        }
    } animations;
    auto playing = [](int32_t part) {
        const clsAnime* anime = gTalkWindowPartAnime(part);
        return anime != nullptr ? anime->mId : 0;
    };
    const struct {
        const char* name;
        bool secondPart;
        int32_t second;
    } cases[] = {
        {"a plain talk", false, 37},
        {"code 0xC9 switches the second part", true, 110},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loadEvent(-1, c.secondPart);
        EXPECT_EQ(playing(kWindowFrame), 0) << "nothing before the talk";
        ASSERT_GE(gStartScript(kEventScript, nullptr), 0);
        runToEndWait();
        ASSERT_EQ(script.TalkState, 2);
        gameFrame();
        EXPECT_EQ(playing(kWindowFrame), 36);
        EXPECT_EQ(playing(kWindowSecond), c.second);
        EXPECT_EQ(playing(kWindowSpeaker), 35);
        EXPECT_EQ(playing(kWindowNameTag), 35);
        EXPECT_EQ(animations.manager.mPlayCount(), 4u);
        pressToEnd();
        ASSERT_FALSE(script.mIsTalkActive());
        gameFrame();
        for (int32_t part = 0; part < kTalkWindowPartCount; ++part) EXPECT_EQ(playing(part), 0) << part;
        EXPECT_EQ(animations.manager.mPlayCount(), 0u);
    }
}

}  // namespace
