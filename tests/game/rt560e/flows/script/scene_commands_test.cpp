// The scene and load commands, run by event scripts through the game's own
// wiring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/field/layout/field_pieces.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/flows/script/script_scene_commands.h"
#include "game/rt560e/screens/basefield/base_field.h"
#include "game/rt560e/screens/basefield/base_field_objects.h"
#include "game/wrap/tisk/sound/tov_sound.h"
#include "script_harness.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/talk_writer.h"

namespace {

using fixtures::Imm;
using fixtures::ScriptAssembler;
using script_test::Bytes;

// Each value is the two-byte code that opens a command in the script, high byte first: 0x6e20
// stands in the stream as 6e 20, which is how TextLine writes it by hand.
enum : int32_t {
    kTalkStart = 0x6e00,
    kTextLine = 0x6e20,
    kTextClear = 0x6e24,
    kTextMessage = 0x6e2a,
    kTextColour = 0x6e30,
    kTextShow = 0x6e34,
    kTextHide = 0x6e38,
    kBgImageLoad = 0x6e58,
    kBgShow = 0x6e70,
    kBgSlotShow = 0x6e68,
    kDamageRule = 0x6eb0,
    kBaseLayout = 0x6ec0,
};

class SceneCommands : public script_test::ScriptHarness {
protected:
    void SetUp() override {
        ScriptHarness::SetUp();
        InitWrapSound();
    }
    // Scripts are reset while the scene services are still set; passing null then drops the table
    // a test installed, so its recording callbacks don't reach the next test. The game text is
    // released here because MessageTextLines loads it into a global.
    void TearDown() override {
        gResetScripts();
        gSetSceneServices(nullptr);
        ScriptHarness::TearDown();
        TermWrapSound();
        g_GameText.mRelease();
    }
    // Loads script 1 with the talks and runs its first step.
    void Run(const ScriptAssembler& code, const std::vector<fixtures::TalkRecord>& talks = {}) {
        const Bytes dat = fixtures::WriteScriptDat({{1, code.Bytes()}});
        const Bytes talk = fixtures::WriteTalkDat(talks);
        // The buffers are sized to the two files exactly, so they must exist before the copies
        // below. A failed ASSERT here leaves only Run, not the test that called it, so the checks
        // after the call still execute.
        ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(dat.size()), static_cast<int32_t>(talk.size())));
        std::memcpy(script.mScriptData, dat.data(), dat.size());
        std::memcpy(script.mTalkData, talk.data(), talk.size());
        // Both files have to be in their buffers before this call, and the start of script 1 below
        // depends on what it loads.
        script.mLoadData();
        ASSERT_GE(gStartScript(1, nullptr), 0);
    }
    // Builds the command by hand because its text is not a flagged operand: the code, one length
    // byte L, then exactly L bytes. Shorter text is padded with zeros, so TextLine(8, "caption")
    // ends in one NUL, while TextLine(3, "abc") has none. L must fit a byte, so 255 is the most it
    // can be.
    static Bytes TextLine(size_t length, const std::string& text) {
        Bytes bytes = {0x6e, 0x20, static_cast<uint8_t>(length)};
        Bytes body(length, 0);
        std::memcpy(body.data(), text.data(), std::min(length, text.size()));
        bytes.insert(bytes.end(), body.begin(), body.end());
        return bytes;
    }
};

TEST_F(SceneCommands, TalkStartSetsFlag5WhenNoTalkStarts) {
    fixtures::TalkRecord talk;
    talk.keyA = 40;
    talk.keyB = 12;
    talk.code = fixtures::TalkStream().Line("hi").EndWait().Bytes();
    // The talk's keyB is also 12, so the start with 0xffff as its second operand finds it through
    // the current map.
    g_GameWork.currentMap.mapId = 12;
    Run(ScriptAssembler().Op(kTalkStart, {Imm(41), Imm(0), Imm(0)}).Op(kTalkStart, {Imm(40), Imm(0xffff), Imm(0)}),
        {talk});
    // The script first misses, as no talk has keyA 41, and then starts talk 40. Flag 5 is
    // therefore expected to be clear after a success even though a miss came before it; the second
    // script holds the miss alone and leaves the flag set.
    EXPECT_TRUE(script.mIsTalkActive());
    EXPECT_EQ(script.TalkKeyB, 12);
    EXPECT_FALSE(gCheckGameFlag(5));
    gResetScripts();
    Run(ScriptAssembler().Op(kTalkStart, {Imm(41), Imm(0), Imm(0)}), {talk});
    EXPECT_TRUE(gCheckGameFlag(5));
}

TEST_F(SceneCommands, TextLineCases) {
    // A stored line holds at most 191 bytes and its NUL. The report starts one byte before
    // anything is lost: 190 bytes are quiet, 191 are reported but kept. In the case of 190 letters
    // and a two-byte character, a cut at 191 would split that character, so the whole of it is
    // dropped and 190 bytes remain.
    struct {
        const char* name;
        size_t length;
        std::string text;
        std::string stored;
        int16_t count;
        bool reported;  // "max > len" from the shared text copy
    } cases[] = {
        {"a short line", 8, "caption", "caption", 1, false},
        {"191 bytes are reported yet stored whole", 192, std::string(191, 'a'), std::string(191, 'a'), 1, true},
        {"190 bytes pass quietly", 192, std::string(190, 'a'), std::string(190, 'a'), 1, false},
        {"192 bytes without a NUL are cut to 191", 192, std::string(192, 'c'), std::string(191, 'c'), 1, true},
        {"a cut falls between characters", 192, std::string(190, 'd') + "\xC3\xA9", std::string(190, 'd'), 1, true},
        {"L above 192 counts the line but writes nothing", 200, std::string(199, 'b'), "", 1, false},
        {"a text without its NUL is counted within its L bytes", 3, "abc", "abc", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroed for each case so that the empty string expected for L = 200 proves nothing was
        // written, rather than showing text left by the case before.
        std::memset(script.TextLines, 0, sizeof script.TextLines);
        ScriptAssembler a;
        a.Op(kTextShow, {Imm(0), Imm(0)}).Raw(TextLine(c.length, c.text)).Raw(TextLine(4, "end"));
        testing::internal::CaptureStderr();
        Run(a);
        const std::string log = testing::internal::GetCapturedStderr();
        // The added one is the "end" line that follows each case's own line.
        EXPECT_EQ(script.TextLineCount, c.count + 1);
        EXPECT_EQ(std::string(script.TextLines[0]), c.stored);
        EXPECT_EQ(log.find("max > len") != std::string::npos, c.reported) << log;
        if (c.reported) {
            EXPECT_NE(log.find("rt560gamedefine"), std::string::npos) << log;
        }
        // The command after the line ran: the cursor moved past the L bytes.
        EXPECT_STREQ(script.TextLines[1], "end");
        gResetScripts();
    }
}

TEST_F(SceneCommands, TextLinesBeyond224OverwriteTheLast) {
    ScriptAssembler a;
    a.Op(kTextShow, {Imm(0), Imm(0)});
    for (int i = 0; i < 230; ++i) a.Raw(TextLine(4, std::to_string(i)));
    Run(a);
    EXPECT_EQ(script.TextLineCount, 224);
    EXPECT_STREQ(script.TextLines[223], "229");
    EXPECT_STREQ(script.TextLines[222], "222");
}

TEST_F(SceneCommands, MessageTextLines) {
    const Bytes file = fixtures::MakeGameStringFile({{7000, 0, "xy\nz"}, {7001, 0, std::string(250, 'w')}});
    gLoadGameText(file.data(), file.size());
    // A newline in the message starts a new caption line, and so does reaching 191 bytes: 250
    // letters give 191 and 59. A count of 2 keeps only "xy", so it limits the text taken and not
    // the number of lines; 0 takes the whole message.
    struct {
        uint32_t id;
        uint16_t count;
        std::vector<std::string> lines;
    } cases[] = {
        {7000, 0, {"xy", "z"}},
        {7000, 2, {"xy"}},
        {7001, 0, {std::string(191, 'w'), std::string(59, 'w')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " count " << c.count);
        Run(ScriptAssembler().Op(kTextShow, {Imm(0), Imm(0)}).Op(kTextMessage, {Imm(c.id), Imm(c.count)}));
        // This has to be an ASSERT, since the loop below indexes the stored lines by the expected
        // number.
        ASSERT_EQ(script.TextLineCount, static_cast<int16_t>(c.lines.size()));
        for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(script.TextLines[i], c.lines[i]);
        gResetScripts();
    }
}

// The caption colour fades from its current values to the percents given,
// by equal steps over its frames, one step a frame of the talk layer, and
// then holds.
TEST_F(SceneCommands, TheCaptionColourFadesByEqualStepsAndHolds) {
    // The operands are red, green, blue and alpha in percent, then the frames. From 1.0 over 4
    // frames, red moves by -0.25 a frame, green by -0.125 and alpha by -0.2; blue is already at
    // 100 percent and stays.
    Run(ScriptAssembler().Op(kTextShow, {Imm(0), Imm(100)}).Op(kTextColour, {Imm(0), Imm(50), Imm(100), Imm(20), Imm(4)}));
    const struct {
        int32_t frames;
        float r, g, a;
    } rows[] = {{0, 1.0f, 1.0f, 1.0f}, {1, 0.75f, 0.875f, 0.8f}, {2, 0.5f, 0.75f, 0.6f}, {4, 0.0f, 0.5f, 0.2f},
                {6, 0.0f, 0.5f, 0.2f}};
    // Rows give total frames, not frames since the row before, so this count carries on between
    // rows: the row for 4 adds two updates to the row for 2, and the row for 6 runs two past the
    // end to show the hold.
    int32_t stepped = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.frames);
        for (; stepped < r.frames; ++stepped) script.mUpdateTalk();
        EXPECT_NEAR(script.TextColourFade.mCurrent[0], r.r, 1e-5f);
        EXPECT_NEAR(script.TextColourFade.mCurrent[1], r.g, 1e-5f);
        EXPECT_NEAR(script.TextColourFade.mCurrent[2], 1.0f, 1e-5f);
        EXPECT_NEAR(script.TextColourFade.mCurrent[3], r.a, 1e-5f);
    }
}

// Mode 4 draws its band from two units above the text, 400 - 2 = 398, with height 18; mode 10 has
// a band of height 0. Hiding the caption clears TextShown but leaves TextMode as it was.
TEST_F(SceneCommands, CaptionModes) {
    Run(ScriptAssembler().Op(kTextShow, {Imm(4), Imm(400)}));
    EXPECT_EQ(script.TextShown, 1);
    EXPECT_EQ(script.TextBandY, 398);
    EXPECT_EQ(script.TextBandHeight, 18);
    EXPECT_EQ(script.TextY, 400);
    EXPECT_EQ(script.TextMode, 4);
    EXPECT_FLOAT_EQ(script.TextColourFade.mCurrent[3], 1.0f);
    gResetScripts();
    Run(ScriptAssembler().Op(kTextShow, {Imm(10), Imm(100)}).Raw(TextLine(4, "abc")).Op(kTextClear).Op(kTextHide));
    EXPECT_EQ(script.TextMode, 10);
    EXPECT_EQ(script.TextBandHeight, 0);
    EXPECT_EQ(script.TextLineCount, 0);
    EXPECT_EQ(script.TextLines[0][0], 0);
    EXPECT_EQ(script.ButtonWait, 1);
    EXPECT_EQ(script.TextShown, 0);
}

// Images follow no simple formula: 8/0 and 8/3 give 901 and 902, and 0/2 shares 107 with 29/0.
// Chapters outside the range, such as -1 and 120, must give 0 like chapters 18 and 25.
TEST_F(SceneCommands, EpisodeBackgrounds) {
    struct {
        int32_t chapter, entry, image;
    } cases[] = {{8, 0, 901}, {8, 3, 902}, {16, 20, 1206}, {16, 7, 1203}, {0, 2, 107},  {0, 5, 104},
                 {3, 1, 401}, {18, 0, 0},  {19, 9, 201},   {29, 0, 107},  {25, 0, 0},  {-1, 0, 0}, {120, 4, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(gEpisodeBackgroundImage(c.chapter, c.entry), c.image) << c.chapter << "/" << c.entry;
    }
}

// What the background commands ask of the layers.
std::vector<std::string> g_SceneCalls;
void SceneRecord(const std::string& call) { g_SceneCalls.push_back(call); }

TEST_F(SceneCommands, BackgroundCommandsKeepToLayers0To2) {
    // Starting from the current services keeps the game's own wiring for whatever the test doesn't
    // replace.
    stcSceneServices services = gSceneServices();
    services.mBgCreateTexture = [](int32_t layer) { SceneRecord("texture " + std::to_string(layer)); };
    services.mBgShowSlot = [](int32_t slot, int32_t layer) {
        SceneRecord("show " + std::to_string(slot) + " " + std::to_string(layer));
    };
    // With no layer reported as loading, the script has no load to wait for and can issue its
    // commands in the one step that Run gives it.
    services.mBgLayerLoading = [](int32_t) { return false; };
    services.mBgLoadImage = [](int32_t layer, int32_t, const char* name) {
        SceneRecord("load " + std::to_string(layer) + " " + name);
    };
    gSetSceneServices(&services);
    g_SceneCalls.clear();
    Run(ScriptAssembler()
            .Op(kBgShow, {Imm(101)})
            .Op(kBgSlotShow, {Imm(7), Imm(1)})
            .Op(kBgShow, {Imm(1)})
            .Op(kBgShow, {Imm(255)})
            .Op(kBgImageLoad, {Imm(3), Imm(12)})
            .Op(kBgImageLoad, {Imm(2), Imm(12)}));
    // The load for layer 3 leaves no entry, while layer 2 is accepted. Operand 255 reaches the
    // service as layer -1, and image 12 becomes a file name padded to four digits.
    const std::vector<std::string> expected = {"texture 1", "texture 1", "show 0 1", "show 0 -1",
                                               "load 2 bg0012.qbtx"};
    EXPECT_EQ(g_SceneCalls, expected);
}

TEST_F(SceneCommands, Image10000IsTheBackgroundOfThePickedEpisode) {
    stcSceneServices services = gSceneServices();
    // An image of -1 matches none of the images asked for, so no layer seems to hold the
    // background already.
    services.mBgLayerImage = [](int32_t) { return -1; };
    services.mBgLayerLoading = [](int32_t) { return false; };
    services.mBgLoadImage = [](int32_t, int32_t, const char* name) { SceneRecord(name); };
    gSetSceneServices(&services);
    struct {
        uint8_t chapter, entry;
        const char* loaded;
    } cases[] = {{8, 0, "bg0901.qbtx"}, {16, 7, "bg1203.qbtx"}, {3, 1, "bg0401.qbtx"}};
    for (const auto& c : cases) {
        g_EpisodeChapter = c.chapter;
        g_EpisodeEntry = c.entry;
        g_SceneCalls.clear();
        Run(ScriptAssembler().Op(kBgImageLoad, {Imm(1), Imm(10000)}));
        EXPECT_EQ(g_SceneCalls, std::vector<std::string>{c.loaded});
        gResetScripts();
    }
    // The two bytes are the game work's, saved with it.
    const auto* base = reinterpret_cast<const uint8_t*>(&g_GameWork);
    // These offsets pin the place of the two bytes, entry right after chapter; a field added
    // before them in the game work shifts them and fails here.
    EXPECT_EQ(&g_EpisodeChapter - base, 3295500);
    EXPECT_EQ(&g_EpisodeEntry - base, 3295501);
    g_EpisodeChapter = g_EpisodeEntry = 0;
}

TEST_F(SceneCommands, TheBaseLayoutCommandActsOnlyWhileTheBaseFieldIsActive) {
    for (int32_t active : {0, 1}) {
        SCOPED_TRACE(active);
        g_BaseField.active = active;
        // Mode 0 and a raise of 0 are set on each pass, so a 1 below can come only from the
        // command. The expected value equals `active`: nothing changes at 0, and all three become
        // 1 at 1.
        gSetFieldObjectsMode(&g_BaseFieldObjects, 0);
        g_PieceGroundRaise = 0;
        Run(ScriptAssembler().Op(kBaseLayout, {Imm(1)}));
        EXPECT_EQ(g_BaseFieldObjects.showPieces, active);
        EXPECT_EQ(g_BaseFieldObjects.showMarkers, active);
        EXPECT_EQ(g_PieceGroundRaise, active);
        gResetScripts();
    }
    g_BaseField.active = 0;
    g_PieceGroundRaise = 0;
}

TEST_F(SceneCommands, DamageRule1RefusesAValueOfZeroOrLess) {
    // Static so that the lambda can reach it without a capture; it outlives the test body, hence
    // the clear before use.
    static std::vector<int32_t> rules;
    rules.clear();
    stcSceneServices services = gSceneServices();
    services.mUnitDamageRule = [](int32_t, int32_t mode, int32_t value) {
        rules.push_back(mode);
        rules.push_back(value);
    };
    gSetSceneServices(&services);
    Run(ScriptAssembler()
            .Op(kDamageRule, {Imm(1010), Imm(1), Imm(0)})
            .Op(kDamageRule, {Imm(1010), Imm(1), Imm(-4)})
            .Op(kDamageRule, {Imm(1010), Imm(1), Imm(4)})
            .Op(kDamageRule, {Imm(1010), Imm(2), Imm(0)}));
    // Mode and value are stored in pairs. Rule 1 with 0 and with -4 never reaches the service,
    // rule 1 with 4 does, and rule 2 may carry 0.
    EXPECT_EQ(rules, (std::vector<int32_t>{1, 4, 2, 0}));
}

}  // namespace
