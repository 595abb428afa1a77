// The PC layouts of the status, options, item and assembly screens drawn
// under the X server from a fixture state and read back at chosen pixels.
// Every interface part is a solid cell of its texture, so a pixel tells which
// part covers it; texts are glyphs of a one-page font whose cells have known
// colours ("A" and "B"); the numbers' digits each have their own colour.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/add/pc/chara_status_window.h"
#include "game/add/pc/chara_summary_window.h"
#include "game/add/pc/bag_warehouse_screen.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/rt560e/task/facility/menu_preview.h"
#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/add/pc/effect_popups.h"
#include "game/add/pc/game_hooks.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/task/basefield/base_field.h"
#include "game/add/pc/info_panels.h"
#include "game/rt560e/task/assembly/assembly_layouts.h"
#include "game/rt560e/task/assembly/bill_rules.h"
#include "game/rt560e/task/assembly/creation_rules.h"
#include "game/rt560e/game/database/basedatabase.h"
#include "game/add/pc/window_widgets.h"
#include "game/rt560e/system/pause.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "game/add/pc/pc_game_services.h"
#include "game/rt560e/game/gamefuncs/game_rules.h"
#include "game/add/pc/pc_item_layouts.h"
#include "game/add/pc/option_menu.h"
#include "game/add/pc/pc_option_layout.h"
#include "game/add/pc/pc_status_layouts.h"
#include "game/add/pc/roster_use_window.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/arc_motion.h"
#include "game/rt560e/system/language_info.h"
#include "game/rt560e/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/system/text_2d.h"
#include "game/rt560e/system/text_core.h"
#include "game/rt560e/system/ui_part.h"
#include "game/rt560e/system/window_kit.h"
#include "game/rt560e/task/facility/services/encyclopedia.h"
#include "game/wrap/tisk/common/tov_file.h"
#include "game/wrap/tisk/graphics/tov_graphics_texture.h"
#include "game/wrap/tisk/utility/font/font_ffm.h"
#include "game/wrap/tisk/utility/tov_utility_font.h"
#include "gra/gra_tex.h"
#include "gra/gra_tex_format.h"
#include "tests/fixtures/anm_writer.h"
#include "tests/fixtures/file_fixtures.h"
#include "tests/fixtures/tov_archive_writer.h"
#include "tests/game/add/pc/pc_glyph_font.h"
#include "tests/game/wrap/tisk/tisk_gpu_fixture.h"

namespace {

using pc_test::GlyphFont;

using tisk_test::Rgb;
using fixtures::GlyphCode;

constexpr Rgb kBackground = {64, 64, 64};

// The colour of cell c (0-63) of texture t: 8 x 8 cells of 8 x 8 texels.
uint32_t CellArgb(int32_t t, int32_t c) {
    const uint32_t r = 30 + uint32_t(c * 37 + t * 13) % 200;
    const uint32_t g = 30 + uint32_t(c * 71 + t * 29) % 200;
    const uint32_t b = 30 + uint32_t(c * 23 + t * 51) % 200;
    return 0xFF000000u | r << 16 | g << 8 | b;
}
Rgb ToRgb(uint32_t argb) { return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)}; }
Rgb Cell(int32_t t, int32_t c) { return ToRgb(CellArgb(t, c)); }
// A colour under a four-int tint (128 full).
Rgb Tint(Rgb c, const int32_t tint[4]) { return {c.r * tint[0] / 128, c.g * tint[1] / 128, c.b * tint[2] / 128}; }

// Glyph cells: "A" cell 0 mostly green, "B" cell 1 mostly red, so that they
// stay apart even under the assembly's dark text colour.
uint32_t GlyphColour(int q) { return q == 0 ? 0x28F03C : q == 1 ? 0xF0283C : 0x505050; }
constexpr int32_t kDark[4] = {20, 16, 8, 128};
Rgb Glyph(int q) { return ToRgb(0xFF000000u | GlyphColour(q)); }

struct Point {
    const char* what;
    int x, y;
    Rgb colour;
};

class PcLayoutsGpu : public tisk_test::PresentationGpuTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        if (IsSkipped()) return;
        if (!startPresentation()) return;
        savedLanguage = gGetLanguageInfo()->mTextLanguage;
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        tovSetTextLanguageQuery([] { return gGetLanguageInfo()->mTextLanguage; });
        gSetWindowSkin(0);
        // Light text colours, the dimmed one red only, so that a pixel tells
        // the two apart.
        std::copy(kLightBase, kLightBase + 4, g_UiColorBase);
        std::copy(kRedShade, kRedShade + 4, g_UiColorShade);
        g_PlayTime = {};
        gClearGameFlags();
        std::memset(g_EncyclopediaMarks, 0, sizeof g_EncyclopediaMarks);
        for (int32_t t : {0, 1, 2, 3, 7, 18, 22, 43}) g_Textures[t] = cellTexture(t);
        buildFont();
        stcUiSources sources{};
        sources.mGetTexture = [](int32_t id) -> clsTovTexture* { return id >= 0 && id < 64 ? g_Textures[id] : nullptr; };
        sources.mGetText = [](int32_t id) -> const char* {
            auto found = g_Texts.find(id);
            return found == g_Texts.end() ? "" : found->second.c_str();
        };
        gSetUiSources(sources);
        // Digits: small 10027 + d in cells 0-9, large 10008 + d in cells
        // 10-19 of texture 1, the large slash 10020 in cell 20.
        for (int32_t d = 0; d < 10; ++d) {
            part(10027 + d, d, 12, 12);
            part(10008 + d, 10 + d, 16, 16);
        }
        part(10020, 20, 12, 16);
        started = true;
    }
    void TearDown() override {
        if (started) {
            gSetTextFont(nullptr);
            gSetUiSources(stcUiSources{});
            gBindTextureInfoTable(nullptr, 0);
            gSetLanguageInfo(gGetLanguageInfo(), savedLanguage);
            tovSetTextLanguageQuery(nullptr);
            gSetWindowSkin(0);
            gClearGameFlags();
            std::memset(g_EncyclopediaMarks, 0, sizeof g_EncyclopediaMarks);
            g_Texts.clear();
            gLoadGameText(nullptr, 0);
            std::fill(std::begin(g_Textures), std::end(g_Textures), nullptr);
            glyphFont.reset();
            font.reset();
            textures.clear();
        }
        stopPresentation();
        GraphicsTest::TearDown();
    }

    // A part row on cell `cell` of its texture, drawn at w x h by default.
    void part(int32_t id, int32_t cell, int32_t w, int32_t h) {
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const stcTextureInfo& r) { return r.mId == id; }),
                   rows.end());
        rows.push_back({id, 8 * (cell % 8), 8 * (cell / 8), 8, 8, w, h});
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.mId < b.mId; });
        gBindTextureInfoTable(rows.data(), int32_t(rows.size()));
    }

    clsTovTexture* cellTexture(int32_t t) {
        std::vector<uint8_t> bytes;
        for (int32_t y = 0; y < 64; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                const uint32_t c = CellArgb(t, (y / 8) * 8 + x / 8);
                bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)});
            }
        }
        Zant::Gra::CGraTexPtr engine = g_GraTexMgr->createTexture(bytes.data(), 64, 64, uint32_t(bytes.size()),
                                                                  Zant::Gra::kTexFormatB8G8R8A8, 0, "PcLayouts", 0,
                                                                  false, false);
        EXPECT_TRUE(engine);
        textures.push_back(std::make_unique<clsTovTexture>());
        clsTovTexture* texture = textures.back().get();
        texture->mAppendFrame(engine.get());
        texture->mWidth = 64;
        texture->mHeight = 64;
        return texture;
    }

    void buildFont() {
        const std::vector<uint32_t> codes = {GlyphCode(U'A'), GlyphCode(U'B')};
        std::vector<uint32_t> colours;
        for (int q = 0; q < 16; ++q) colours.push_back(GlyphColour(q));
        pc_test::LoadCellFont(folder.path(), font.get(), codes, colours);
        glyphFont = std::make_unique<GlyphFont>(font.get());
        gSetTextFont(glyphFont.get());
    }

    void text(int32_t id, const char* value) { g_Texts[id] = value; }
    // The texts given so far as the game's own text list, which the screens
    // below the PC layer read (gGetTextOrEmpty); taken out at the end.
    void gameTexts() {
        std::vector<fixtures::GameTextEntry> entries;
        for (const auto& [id, value] : g_Texts) entries.push_back({uint32_t(id), 0, value});
        gameTextFile = fixtures::MakeGameStringFile(entries);
        gLoadGameText(gameTextFile.data(), gameTextFile.size());
    }

    static bool near(Rgb a, Rgb b, int tolerance = 10) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    void expectPoints(const std::vector<gra_test::Texel>& pixels, const std::vector<Point>& points,
                      const std::string& frameName) {
        for (const Point& p : points) {
            const Rgb got = at(pixels, p.x, p.y);
            EXPECT_TRUE(near(got, p.colour)) << frameName << ": " << p.what << " at " << p.x << "," << p.y << " is "
                                             << got.r << "," << got.g << "," << got.b << ", expected " << p.colour.r
                                             << "," << p.colour.g << "," << p.colour.b;
        }
    }

    static constexpr int32_t kLightBase[4] = {128, 128, 128, 128};
    static constexpr int32_t kRedShade[4] = {128, 0, 0, 128};
    static inline clsTovTexture* g_Textures[64] = {};
    static inline std::map<int32_t, std::string> g_Texts;
    std::vector<uint8_t> gameTextFile;
    std::vector<stcTextureInfo> rows;
    std::unique_ptr<clsFont_ffm> font = std::make_unique<clsFont_ffm>();
    std::unique_ptr<GlyphFont> glyphFont;
    std::vector<std::unique_ptr<clsTovTexture>> textures;
    uint32_t savedLanguage = 0;
    bool started = false;
};

// A character at level `level` with 50 of 100 HP, 20 of 40 SP, small stat 0
// of 7 and display kind `kind`.
stcCharaRecord Character(int16_t level, int32_t kind) {
    stcCharaRecord c;
    c.mClear();
    c.level = level;
    c.exp = gGetExpForLevel(0, level);
    c.stat[0] = 100;
    c.stat[1] = 40;
    c.hp = 50;
    c.sp = 20;
    gSetCharaSmallStat(&c, 0, 7);
    gSetCharaSmallStat(&c, kSmallStatDisplayKind, kind);
    return c;
}

TEST_F(PcLayoutsGpu, StatusPages) {
    // Texture 0: backgrounds 40 x 20, plates 30 x 20, tabs 30 x 20.
    for (int32_t id = 10000; id <= 10007; ++id) part(id, id - 10000, id <= 10001 ? 40 : 30, id == 10005 ? 10 : 20);
    text(10073, "A");
    text(10074, "B");
    const int x = 100, y = 40;
    const Rgb gaugeStart = {4, 30, 0};  // the kind 2 start colour 2, 15, 0 at full scale

    struct Case {
        const char* name;
        int16_t level;
        int32_t kind;
        bool squad;
        int32_t page;
        std::vector<Point> points;
    };
    const Case cases[] = {
        {"page 0, kind 3, level 9999", 9999, 3, false, 0,
         {{"background 10000", x + 10, y + 10, Cell(0, 0)},
          {"background 10001 at x + 260", x + 270, y + 10, Cell(0, 1)},
          {"kind 3 shows the kind 2 plate 10002", x + 10, y + 52, Cell(0, 2)},
          {"level plate 10005", x + 10, y + 165, Cell(0, 5)},
          {"page 0 tab 10006", x + 149, y + 52, Cell(0, 6)},
          {"full experience bar at level 9999", x + 50, y + 178, {255, 255, 255}},
          {"HP gauge in the kind 2 start colour", x + 203, y + 71, gaugeStart},
          {"HP gauge stops at half of 265", x + 201 + 140, y + 71, kBackground},
          {"maximum HP 100: its 1 ends 2 left of the 0s", x + 472 - 2 - 36 + 6, y + 70, Cell(1, 11)},
          {"the slash before the maximum", x + 472 - 39 - 15 + 8, y + 70, Cell(1, 20)},
          {"current HP 50 ends where the slash begins: its 5", x + 418 - 24 + 4, y + 70, Cell(1, 15)},
          {"small stat 0 of 7 at x + 532", x + 532 - 2 - 9 + 4, y + 84, Cell(1, 7)}}},
        {"page 0, kind 3 in squad mode", 10, 3, true, 0,
         {{"squad mode shows the kind 0 plate 10003", x + 10, y + 52, Cell(0, 3)},
          {"HP gauge in the kind 0 start colour", x + 203, y + 71, {0, 0, 108}}}},
        {"page 0, level 10000", 10000, 0, false, 0,
         {{"no experience bar above 9999", x + 50, y + 178, kBackground},
          {"kind 0 plate", x + 10, y + 52, Cell(0, 3)}}},
        {"page 1, no equipment", 10, 1, false, 1,
         {{"page 1 tab 10007", x + 149, y + 52, Cell(0, 7)},
          {"kind 1 plate 10004", x + 10, y + 52, Cell(0, 4)},
          {"empty slot 0 shows text 10073", x + 223, y + 75, Glyph(0)},
          {"empty slot 1 shows text 10074", x + 223, y + 103, Glyph(1)},
          {"no HP gauge on page 1", x + 203, y + 71, kBackground}}},
        {"page 2, the shared parts only", 10, 0, false, 2,
         {{"background 10000", x + 10, y + 10, Cell(0, 0)},
          {"page tab 10006", x + 149, y + 52, Cell(0, 6)},
          {"no HP gauge", x + 203, y + 71, kBackground},
          {"no equipment text", x + 223, y + 75, kBackground}}},
    };
    for (const Case& c : cases) {
        gPutGameFlag(8611, c.squad ? 1 : 0);
        const stcCharaRecord record = Character(c.level, c.kind);
        const auto pixels = frame([&] { gDrawCharaStatusPagePc(x, y, record, c.page); });
        expectPoints(pixels, c.points, c.name);
    }
}

// The status plate: its backdrop by the party byte (3 shown as 2), the HP
// gauge and values with the maximum ending at x + 453, a stat of the first
// column, no experience gauge at the top level, and with names the name and
// class-name texts.
TEST_F(PcLayoutsGpu, StatusPlate) {
    for (int32_t id = 10000; id <= 10007; ++id) part(id, id - 10000, id <= 10001 ? 40 : 30, id == 10005 ? 10 : 20);
    const int x = 100, y = 40;
    struct Case {
        const char* name;
        int32_t party;
        bool names;
        std::vector<Point> points;
    };
    const Case cases[] = {
        {"party 3, plain", 3, false,
         {{"header 10000", x + 10, y + 10, Cell(0, 0)},
          {"header 10001 at x + 260", x + 270, y + 10, Cell(0, 1)},
          {"party 3 shows the party 2 backdrop 10002", x + 10, y + 52, Cell(0, 2)},
          {"HP gauge in the party 2 start colour", x + 198, y + 67, {4, 30, 0}},
          {"HP gauge stops at half of 268", x + 196 + 140, y + 67, kBackground},
          {"maximum HP 100: its 1 ends 2 left of the 0s at x + 453", x + 455 - 2 - 36 + 6, y + 66, Cell(1, 11)},
          {"the slash before the maximum", x + 453 - 39 - 15 + 8, y + 66, Cell(1, 20)},
          {"current HP 50 ends where the slash begins: its 5", x + 399 - 24 + 4, y + 66, Cell(1, 15)},
          {"stat 2 of 5 ends at x + 296", x + 298 - 2 - 9 + 4, y + 110, Cell(1, 5)},
          {"no experience gauge at the top level", x + 120, y + 174, kBackground},
          {"no name without names", x + 15, y + 17, Cell(0, 0)}}},
        {"party 0, with names", 0, true,
         {{"party 0 backdrop 10003", x + 10, y + 52, Cell(0, 3)},
          {"HP gauge in the party 0 start colour", x + 198, y + 67, {0, 0, 108}},
          {"the name at (x + 10, y + 7)", x + 15, y + 17, Glyph(0)},
          {"the class name at (x + 270, y + 7)", x + 275, y + 17, Glyph(1)}}},
        {"party 1", 1, false, {{"party 1 backdrop 10004", x + 10, y + 52, Cell(0, 4)}}},
    };
    for (const Case& c : cases) {
        stcCharaRecord record = Character(9999, 0);
        record.origin = static_cast<uint8_t>(c.party);
        record.stat[2] = 5;
        std::strcpy(record.name, "A");
        std::strcpy(record.title, "B");
        const auto pixels = frame([&] {
            if (c.names) {
                gDrawCharaPlateWithNames(x, y, &record);
            } else {
                gDrawCharaStatusPlate(x, y, &record);
            }
        });
        expectPoints(pixels, c.points, c.name);
    }
}

TEST_F(PcLayoutsGpu, ComparisonPanelShowsOnlyChangedValues) {
    stcCharaRecord record = Character(10, 0);
    stcCharaRecord compared = record;
    record.stat[2] = 5;
    compared.stat[2] = 3;  // smaller: red -2
    record.stat[3] = 4;
    compared.stat[3] = 4;  // unchanged: nothing
    record.stat[4] = 1;
    compared.stat[4] = 2;  // larger: blue +1
    const int x = 50, y = 0;
    const int32_t red[4] = {128, 32, 32, 128};
    const int32_t blue[4] = {64, 64, 128, 128};
    // gDrawNumber ends its digits at x + 10 - 2; the last digit 9 wide.
    const int lastDigit = 10 - 2 - 9 + 4;
    const auto pixels = frame([&] { gDrawCharaStatusPanel(x, y, record, compared, 0); });
    expectPoints(pixels,
                 {
                     {"stat 2 value 5", x + 343 + lastDigit, y + 328 + 6, Cell(1, 5)},
                     {"stat 2 difference 2 in red", x + 343 + lastDigit, y + 342 + 6, Tint(Cell(1, 2), red)},
                     {"stat 3 value 4", x + 491 + lastDigit, y + 328 + 6, Cell(1, 4)},
                     {"stat 3 unchanged: nothing", x + 491 + lastDigit, y + 342 + 6, kBackground},
                     {"stat 4 difference 1 in blue", x + 343 + lastDigit, y + 375 + 6, Tint(Cell(1, 1), blue)},
                 },
                 "panel");
}

TEST_F(PcLayoutsGpu, OptionsPages) {
    for (int32_t id : {550001, 550003, 550028, 80894, 10093}) text(id, "A");
    text(80461, "B");
    text(80458, "A");
    // Button guide icons of texture 43 in cells 0-3 by part number.
    part(10883, 0, 30, 30);
    part(10884, 1, 30, 30);
    part(10885, 2, 30, 30);
    part(10886, 3, 30, 30);
    const int x = 100, y = 20;
    auto rowY = [&](int k) { return y + 34 + 28 * k + 10; };
    const int value = x + 682 - 14 + 5;  // inside a one-letter value ending at x + 682
    gResetTasks();
    RegisterTask(TASK_TITLE, [](int32_t) {});
    RegisterTask(TASK_OPENING, [](int32_t) {});
    struct Case {
        const char* name;
        int32_t page;
        int32_t task;
        int32_t option, optionValue;
        std::vector<Point> points;
    };
    const Case cases[] = {
        {"page 1, option 18 of 60", 1, TASK_TITLE, 18, 60, {{"text 80461", value, rowY(7), Glyph(1)}}},
        {"page 1, option 18 of 0", 1, TASK_TITLE, 18, 0, {{"text 80458", value, rowY(7), Glyph(0)}}},
        {"page 0 on the title", 0, TASK_TITLE, 7, 2,
         {{"text language in the normal colour", value, rowY(0), Glyph(0)},
          {"button guide 2: first icon 10883", x + 566 + 10, y + 227 + 15, Cell(43, 0)},
          {"second icon 10884", x + 590 + 10, y + 227 + 15, Cell(43, 1)},
          {"third icon 10886", x + 614 + 10, y + 227 + 15, Cell(43, 3)},
          {"fourth icon 10885", x + 638 + 10, y + 227 + 15, Cell(43, 2)},
          {"no pad: the pad entry dimmed", x + 15, rowY(10), Tint(Glyph(0), kRedShade)}}},
        {"page 0 away from the title", 0, TASK_OPENING, 7, 0,
         {{"text language dimmed", value, rowY(0), Tint(Glyph(0), kRedShade)}}},
    };
    for (const Case& c : cases) {
        gResetTasks();
        RegisterTask(TASK_TITLE, [](int32_t) {});
        RegisterTask(TASK_OPENING, [](int32_t) {});
        StartTask(c.task);
        gSetOption(c.option, c.optionValue);
        const auto pixels = frame([&] { gDrawOptionMenuPc(x, y, c.page, "", 0); });
        expectPoints(pixels, c.points, c.name);
    }
    gSetOption(7, 0);
    gSetOption(18, 0);
    gResetTasks();
}

// On the window mode row the Apply button shows its two label parts of
// texture 49: N - 2 three pixels down and N one pixel down, N being 11060
// while the pointer is elsewhere.
TEST_F(PcLayoutsGpu, TheApplyButtonShowsItsLabelParts) {
    g_Textures[49] = cellTexture(49);
    part(11058, 0, 8, 8);
    part(11059, 1, 8, 8);
    part(11060, 2, 8, 8);
    part(11061, 3, 8, 8);
    gResetTasks();
    RegisterTask(TASK_TITLE, [](int32_t) {});
    StartTask(TASK_TITLE);
    g_OptionMenuState = {};
    g_OptionMenuCursor = 4;
    const auto pixels = frame([&] { gOptionMenu(220, 27); });
    expectPoints(pixels,
                 {{"part 11060 at (750, 168)", 753, 168, Cell(49, 2)},
                  {"part 11058 below it at (750, 170)", 753, 177, Cell(49, 0)}},
                 "apply button");
    g_OptionMenuState = {};
    g_OptionMenuCursor = -1;
    gResetTasks();
}

stcItemWork Item(uint16_t id, int16_t level) {
    stcItemWork item;
    item.itemId = id;
    item.level = level;
    item.rarity = 40;  // grade class 0: the style colour
    std::snprintf(item.name, sizeof item.name, "A");
    return item;
}

TEST_F(PcLayoutsGpu, ItemNameRowsBadgesAndIcons) {
    part(10608, 8, 20, 10);  // badge, texture 18
    for (int32_t i = 0; i < 5; ++i) part(10256 + i, 10 + i, 29, 29);  // icons of 5501-5599, texture 7
    const int32_t green[4] = {64, 128, 64, 128};
    struct Case {
        int16_t level;
        int o;                 // badge offset
        int lastDigitX;        // the last digit's left edge from x
        int lastDigit;
    };
    const Case cases[] = {{7, 6, 12, 7}, {12, 3, 15, 2}, {100, 0, 18, 0}};
    const int x = 200, y = 100;
    for (const Case& c : cases) {
        const stcItemWork item = Item(3000, c.level);
        const auto pixels = frame([&] { gDrawItemNameRow(x, y, 20, &item, 0, 1); });
        const std::string name = "level " + std::to_string(c.level);
        expectPoints(pixels,
                     {{"badge's left edge", x + c.o - 8 + 1, y + 18, Tint(Cell(18, 8), green)},
                      {"left of the badge", x + c.o - 8 - 2, y + 18, kBackground},
                      {"the last digit", x + c.lastDigitX + 7, y + 18, Tint(Cell(1, c.lastDigit), green)},
                      {"the name", x + 24 + 5, y + 10, Glyph(0)}},
                     name);
    }
    const stcItemWork special = Item(5503, 0);
    const auto pixels = frame([&] { gDrawItemNameRow(x, y, 20, &special, 0, 1); });
    expectPoints(pixels, {{"item 5503 uses icon part 10258", x + 3, y + 5, Cell(7, 12)}}, "item 5503");
}

TEST_F(PcLayoutsGpu, DetailPageResidentsFourToAPage) {
    part(10072, 0, 300, 160);  // detail background, texture 3
    part(10642, 1, 52, 8);     // page arrow, texture 18
    for (int32_t i = 0; i < 3; ++i) part(10207 + i, 20 + i, 16, 16);  // resident icons, texture 7
    const int x = 100, y = 100;
    stcItemWork item = Item(3000, 0);
    item.habitSlots = 8;
    auto residents = [&](int n) {
        for (int i = 0; i < 8; ++i) item.habit[i] = {};
        for (int i = 0; i < n; ++i) item.habit[i] = {1, uint16_t(100 + i), uint8_t(i % 2), 0};
    };
    // The left arrow stands on the box's left edge, turned: 8 wide about
    // x + bob (bob 3 at the clock's first frame, at alpha 124).
    const Point leftArrow = {"left page arrow", x + 1, y + 80, Cell(18, 1)};
    struct Case {
        const char* name;
        int count, page;
        std::vector<Point> points;
    };
    const Case cases[] = {
        {"five residents, page 0", 5, 0,
         {{"first resident's icon", x + 330, y + 33, Cell(7, 20)},
          {"fourth resident's icon", x + 330, y + 27 + 87 + 6, Cell(7, 21)},
          leftArrow}},
        {"five residents, page 1", 5, 1,
         {{"the fifth alone in the first row", x + 330, y + 33, Cell(7, 20)},
          {"no second row", x + 330, y + 27 + 29 + 6, kBackground},
          leftArrow}},
        {"four residents", 4, 0,
         {{"fourth resident's icon", x + 330, y + 27 + 87 + 6, Cell(7, 21)}}},
    };
    for (const Case& c : cases) {
        residents(c.count);
        const auto pixels = frame([&] { gDrawItemEntryPagePc(x, y, &item, c.page); });
        expectPoints(pixels, c.points, c.name);
    }
    residents(4);
    const auto onePage = frame([&] { gDrawItemEntryPagePc(x, y, &item, 0); });
    EXPECT_FALSE(near(at(onePage, leftArrow.x, leftArrow.y), leftArrow.colour)) << "four residents: no page arrows";
    const stcItemWork empty;
    const auto nothing = frame([&] { gDrawItemEntryPagePc(x, y, &empty, 0); });
    expectPoints(nothing, {{"an empty item draws nothing", x + 20, y + 20, kBackground}}, "empty item");
}

TEST_F(PcLayoutsGpu, WarehouseListFromTop990) {
    for (int32_t i = 0; i < 12; ++i) part(10114 + 1 + i, 30 + i, 29, 29);  // icon parts of icon ids 1-12
    for (int32_t i = 0; i < kWarehouseCapacity; ++i) g_GameWork.warehouse[i].mClear();
    for (int32_t i = 988; i < kWarehouseCapacity; ++i) {
        g_GameWork.warehouse[i] = Item(uint16_t(4000 + i), 0);
        g_GameWork.warehouse[i].iconOverride = int16_t(i - 988 + 1);
    }
    const int32_t tops[2] = {0, 990};
    const int x = 100, y = 20;
    const auto pixels = frame([&] { gDrawItemListPanel(x, y, 400, 330, 1, tops, 10, 0, 0, 0); });
    std::vector<Point> points;
    for (int i = 0; i < 9; ++i) {
        // Item 990 + i has icon id i + 3: cell 30 + i + 2.
        points.push_back({"row icon", x + 16 - 4 + 5, y + 46 + 28 * i + 5, Cell(7, 30 + i + 2)});
    }
    // The tenth row would be entry 999, past the last of the 999: left empty.
    points.push_back({"no row past the warehouse", x + 16 - 4 + 5, y + 46 + 252 + 5, kBackground});
    expectPoints(pixels, points, "warehouse");
    for (int32_t i = 0; i < kWarehouseCapacity; ++i) g_GameWork.warehouse[i].mClear();
}

TEST_F(PcLayoutsGpu, AssemblySheetRowsAndPointsRow) {
    text(10180, "B");
    text(500026, "A");
    gameTexts();
    const int x = 60, y = 40;
    stcCharaRecord record = Character(10, 0);
    for (int i = 0; i < 8; ++i) record.growthRate[i] = uint8_t(i);
    // Row i of the sheet shows entry 0, 1, 2, 3, 4, 7, 6, 5; the number ends
    // at x + 199, its one digit 9 wide.
    auto growthDigit = [&](int row) { return Point{"", x + 199 - 9 + 4, int(y + 26 + 15.5 * row) + 6, {}}; };
    std::vector<Point> points;
    const int expected[8] = {0, 1, 2, 3, 4, 7, 6, 5};
    for (int row = 0; row < 8; ++row) {
        Point p = growthDigit(row);
        p.what = "growth row";
        p.colour = Cell(1, expected[row]);
        points.push_back(p);
    }
    // The point total shown is the second record's, the one bills are paid
    // from.
    stcCharaRecord rich = record;
    rich.points = 9999999;
    auto pixels = frame([&] { gDrawAssemblyCharaPage(x, y, &record, &rich, nullptr); });
    points.push_back({"points above 9999998 show text 10180", 626 + 5, y + 398 + 10, Tint(Glyph(1), kDark)});
    expectPoints(pixels, points, "rich");
    stcCharaRecord poor = record;
    poor.points = 9999998;
    pixels = frame([&] { gDrawAssemblyCharaPage(x, y, &record, &poor, nullptr); });
    expectPoints(pixels, {{"points 9999998 show text 500026", 626 + 5, y + 398 + 10, Tint(Glyph(0), kDark)}}, "poor");
}

}  // namespace

namespace {

// The roster item-use window's list: each row's name, HP gauge and HP
// number, seven rows at most, 29 pixels apart.
TEST_F(PcLayoutsGpu, RosterUseWindowRows) {
    const Rgb filled = {64, 224, 96};      // the gauge's colour 32, 112, 48 at full scale
    const Rgb bevelled = {128, 128, 128};  // the frame under the gauge
    for (int32_t i = 0; i < kRosterCapacity; ++i) g_GameWork.roster[i].mClear();
    for (int32_t i = 0; i < 9; ++i) {
        stcCharaRecord& c = g_GameWork.roster[i];
        std::snprintf(c.name, sizeof c.name, "A");
        c.stat[0] = 200;
        c.hp = i == 1 ? 200 : 100;
    }
    g_GameWork.rosterCount = 9;
    g_RosterUseWindow = {};
    const auto pixels = frame([&] { gRunRosterUseWindow(); });
    std::vector<Point> points;
    for (int i = 0; i < 7; ++i) {
        const int rowY = 56 + 29 * i;
        points.push_back({"name", 58 + 5, rowY + 1 + 10, Glyph(0)});
        points.push_back({"gauge start", 408 + 4, rowY + 5, filled});
        // 100 of 200 fills 51 of 102; a full row fills all of it.
        points.push_back({"gauge end", 408 + 2 + 70, rowY + 5, i == 1 ? filled : bevelled});
        // HP 100 or 200 ends at 438: its first digit 409-421.
        points.push_back({"HP's first digit", 412, rowY + 11 + 8, Cell(1, i == 1 ? 2 : 1)});
    }
    points.push_back({"no eighth row", 58 + 5, 56 + 29 * 7 + 11, kBackground});
    expectPoints(pixels, points, "roster window");
    for (int32_t i = 0; i < kRosterCapacity; ++i) g_GameWork.roster[i].mClear();
    g_GameWork.rosterCount = 0;
    g_RosterUseWindow = {};
}

}  // namespace

namespace {

// The grade table's rows in the normal colour while the proposer's points
// cover the grade's cost, dimmed from the first they do not; a rebirth's
// discount makes more of them affordable. A new character's right frame
// names no carry-over (text 60309, dimmed) and asks for a vote from grade 4
// (10184, then 10185); a rebirth's shows the cursor grade's carry-over
// (60310), needs no vote and adds its rebirth count and level total.
TEST_F(PcLayoutsGpu, RankTableRowsByAffordabilityAndTheRightFrame) {
    for (int32_t id : {60176, 60171, 60162, 60157, 60153, 60144}) text(id, "A");
    text(60309, "B");
    text(60310, "A");
    text(10184, "A");
    text(10185, "B");
    text(60438, "A");
    text(60396, "B");
    gameTexts();
    // One char.dat row: class 77 of creation value 300.
    stcCharacterDat row{};
    row.mBytes[404] = 77;
    row.mBytes[kClassRowCreationValue] = 300 & 0xFF;
    row.mBytes[kClassRowCreationValue + 1] = 300 >> 8;
    g_CharacterDat.mRows = &row;
    g_CharacterDat.mCount = 1;
    stcCharaRecord record = Character(10, 0);
    record.points = 300;
    gSetDiscountPercent(&record, 50);
    gSetCharaRebirthCount(&record, 7);
    gSetCharaLevelTotal(&record, 123456789);
    const int x = 40, y = 20;
    auto grade = [&](int r) { return y + 121 + 29 * r + 10; };
    const Rgb normal = Glyph(0), dimmed = Tint(Glyph(0), kRedShade);
    const Rgb blue = Tint(Glyph(0), g_UiColorBlue), red = Tint(Glyph(1), g_UiColorRed);
    // The right frame's lines from x 638: the carry-over at y + 40, the
    // vote line at y + 70, the two counters at y + 126 and y + 154 (their
    // labels at 638, their values ending at 900).
    const int right = 638 + 5;
    struct Case {
        const char* name;
        uint16_t type;
        int32_t cursor;
        std::vector<Point> points;
    };
    // Costs 30, 300, 1500, ...; halved for a rebirth: 15, 150, 750, ...
    const Case cases[] = {
        {"new character",
         51,
         0,
         {{"grade 0", x + 29, grade(0), normal},
          {"grade 1 costs all 300", x + 29, grade(1), normal},
          {"grade 2", x + 29, grade(2), dimmed},
          {"grade 5", x + 29, grade(5), dimmed},
          {"no carry-over", right, y + 40 + 10, Tint(Glyph(1), kRedShade)},
          {"grade 0 passes without a vote", right, y + 70 + 10, blue},
          {"no rebirth count", right, y + 126 + 10, kBackground}}},
        {"new character on grade 4", 51, 4, {{"grade 4 needs a vote", right, y + 70 + 10, red}}},
        {"rebirth at half",
         56,
         4,
         {{"grade 1", x + 29, grade(1), normal},
          {"grade 2 costs 750", x + 29, grade(2), dimmed},
          {"the carry-over of grade 4", right, y + 40 + 10, normal},
          {"a rebirth needs no vote", right, y + 70 + 10, blue},
          {"the rebirth count's label", right, y + 126 + 10, Tint(Glyph(0), kDark)},
          {"the level total's label", right, y + 154 + 10, Tint(Glyph(1), kDark)}}},
    };
    for (const Case& c : cases) {
        stcWishDat bill{};
        bill.mType = c.type;
        const auto pixels = frame([&] { gDrawAssemblyRankTable(x, y, &record, c.cursor, 77, 10, &bill); });
        expectPoints(pixels, c.points, c.name);
        // The counters' values: their last character ends at 900.
        for (const int rowY : {y + 126, y + 154}) {
            EXPECT_EQ(near(at(pixels, 900 - 7, rowY + 10), kBackground), c.type != 56) << c.name << " value at " << rowY;
        }
    }
    record.points = 150000;
    stcWishDat plain{};
    plain.mType = 51;
    const auto pixels = frame([&] { gDrawAssemblyRankTable(x, y, &record, 0, 77, 10, &plain); });
    expectPoints(pixels, {{"grade 5 costs 150000", x + 29, grade(5), normal}}, "rich");
    g_CharacterDat.mClear();
}

// The bag screen shows the cursor item in the menu preview the base menu
// opened: its frame at (700, 111), 212 x 188, and the preview's player
// shown; an empty cursor entry hides it and draws no frame; a picture no
// archive holds keeps the frame and hides the player; leaving gives the
// player back.
TEST_F(PcLayoutsGpu, TheBagShowsTheCursorItemInTheMenuPreview) {
    if (g_AnmTableControl.managers.mCapacity == 0) {
        ASSERT_TRUE(g_AnmTableControl.mInit());
    }
    // The animation archive holds the picture of anime id 4321 only.
    fixtures::AnmRecordDesc picture;
    picture.id = 4321;
    picture.anims = {{{1, 0}}};
    picture.headers = {fixtures::AnmHeaderDesc{}};
    fixtures::WriteFileBytes(folder.path() / "Data/DATA/ANM_HI.dat",
                             fixtures::MakeArchive({{"anm04321.lzs", fixtures::MakeAnmLzs(fixtures::MakeAnmFile({picture}))}}));
    const bool ownRegistry = g_FileRegistry == nullptr;
    if (ownRegistry) g_FileRegistry = new clsFileRegistry;
    const stcLanguageInfo language = *gGetLanguageInfo();
    gGetLanguageInfo()->mTextLanguage = 1;  // the base archive only
    const stcAnimeTableBank* before = gGetAnimeTableBank(0);
    const int32_t banksWereEnabled = before != nullptr ? static_cast<int32_t>(before->mEnabled) : 0;
    gLoadAnmHiTables();
    gInitAnimeTables();
    gEnableAnimeTables(1);
    g_Textures[9] = cellTexture(9);
    for (int32_t id = 10321; id <= 10329; ++id) part(id, 5, 10, 6);
    std::vector<uint8_t> items = fixtures::MakePlainMember({fixtures::ItemRow(3000, 1, 2)});
    ASSERT_TRUE(gBindDataBase(&g_ItemDat, items.data(), items.size(), "mitem.dat"));
    const stcItemWork savedFirst = g_Bag[0];
    g_FieldMenuState = {};
    g_FieldMenuState.mState = FIELD_MENU_BAG;
    gMenuPreviewOpen();
    ASSERT_NE(g_MenuPreview, nullptr);
    ASSERT_NE(g_MenuPreview->mPlayer, nullptr);
    const Rgb frameCell = Cell(9, 5);
    struct Case {
        const char* name;
        uint16_t item;
        int16_t picture;
        bool framed;
        bool shown;
    };
    for (const Case& c : {Case{"an item", 3000, 4321, true, true}, Case{"an empty entry", 0, 0, false, false},
                          Case{"a picture no archive holds", 3000, 4322, true, false}}) {
        g_Bag[0] = c.item != 0 ? Item(c.item, 5) : stcItemWork();
        g_Bag[0].iconOverride = c.picture;  // its picture's anime id
        const auto pixels = frame([] { gBagWarehouseScreen(); });
        const Rgb got = at(pixels, 704, 200);
        EXPECT_EQ(near(got, frameCell), c.framed) << c.name << ": the preview frame at x 700";
        EXPECT_EQ(g_MenuPreview->mPlayer->mIsVisible(), c.shown) << c.name;
    }
    gMenuPreviewClose();
    EXPECT_EQ(g_MenuPreview->mPlayer, nullptr);
    for (int32_t b = 0; b < 3; ++b) gGetAnimeTableBank(b)->mClearAll(1);
    gEnableAnimeTables(banksWereEnabled);
    gReleaseAnmHiTables();
    *gGetLanguageInfo() = language;
    if (ownRegistry) {
        delete g_FileRegistry;
        g_FileRegistry = nullptr;
    }
    g_Bag[0] = savedFirst;
    g_FieldMenuState = {};
    g_ItemDat.mClear();
    g_Textures[9] = nullptr;
}

// The common windows on one screen: a message window and a notice row run
// by the frames' draw callbacks, the bottom help bar, a gauge, scroll
// arrows and the item panel of an item whose mitem.dat and HABIT.dat rows
// are fixtures, each read back at chosen pixels.
TEST_F(PcLayoutsGpu, ReferenceScreenOfTheCommonWindows) {
    // Window frames of skin 0 on texture 9, one cell for all nine parts.
    g_Textures[9] = cellTexture(9);
    g_Textures[20] = cellTexture(20);
    for (int32_t id = 10321; id <= 10329; ++id) part(id, 5, 10, 6);
    part(10642, 1, 64, 10);  // scroll arrows, texture 18
    part(10643, 2, 64, 10);
    for (int32_t id = 10685; id <= 10688; ++id) part(id, id - 10685 + 8, 340, 40);  // item panel, texture 20
    for (int32_t i = 0; i < 3; ++i) part(10261 + i, 30 + i, 34, 31);               // rank parts, texture 7
    text(10011, "B");
    std::vector<uint8_t> items = fixtures::MakePlainMember({fixtures::ItemRow(3000, 1, 2)});
    std::vector<uint8_t> habits = fixtures::MakePlainMember({fixtures::HabitRow(100, 9999)});
    ASSERT_TRUE(gBindDataBase(&g_ItemDat, items.data(), items.size(), "mitem.dat"));
    ASSERT_TRUE(gBindDataBase(&g_HabitDat, habits.data(), habits.size(), "HABIT.dat"));
    stcItemWork item = Item(3000, 5);
    item.habitSlots = 8;
    item.habit[0] = {1, 100, 0, 0};

    gClearDrawCallbacks();
    gResetEffectPopups();
    gSetGamePaused(0);
    const int32_t kWhiteText[4] = {128, 128, 128, 128};
    gEffectMessageWindow(100, 300, 200, 1, 60, kWhiteText, "A", nullptr, 0);
    gEffectNoticeRow(31, 0, "B", 2);
    // The window has opened after 11 updates; the notice has slid in by 30.
    for (int32_t i = 0; i < 30; ++i) frame([] { gRunDrawCallbacks(); });
    const int32_t kGreen[4] = {0, 128, 0, 128};
    const auto pixels = frame([&] {
        gRunDrawCallbacks();
        gDrawBottomHelpBar("A", g_UiColorBase, 0);
        gDrawGaugeBar(600, 300, 20, 100, 50, 100, kGreen);
        gDrawScrollArrowsUD(600, 350, 200, 100, 1, 5, 10);
        gDrawItemPanel(&item, 48, 40, 35, 0);
    });
    const Rgb frameCell = Cell(9, 5);
    const std::vector<Point> points = {{"message window frame", 105, 320, frameCell},
                  {"message window text A", 110 + 4, 306 + 8, Glyph(0)},
                  {"outside the window", 95, 320, kBackground},
                  {"notice text B resting at x 48", 48 + 4, 31 + 8, Glyph(1)},
                  {"help bar frame", 52, 480, frameCell},
                  {"help bar text A", 60 + 4, 485 + 8, Glyph(0)},
                  {"gauge fill, half of 94", 600 + 2 + 20, 300 + 6, {0, 255, 0}},
                  {"the bevelled frame past the fill", 600 + 2 + 60, 300 + 6, {128, 128, 128}},
                  {"up scroll arrow 3 in", 700, 350 + 3 + 5, Cell(18, 1)},
                  {"down scroll arrow 3 in", 700, 450 - 3 - 5, Cell(18, 2)},
                  {"item panel top part", 48 + 300, 40 + 30, Cell(20, 8)},
                  {"item panel value part", 48 + 300, 40 + 45, Cell(20, 9)}};
    expectPoints(pixels, points, "reference screen");
    for (int32_t i = 0; i < 200 && gGetDrawCallbackCount() > 0; ++i) gRunDrawCallbacks();
    gResetEffectPopups();
    g_ItemDat.mClear();
    g_HabitDat.mClear();
    g_Textures[9] = g_Textures[20] = nullptr;
}

}  // namespace

namespace {

// The status window's second page: the experience still needed, or icon 11
// (part 10037 of texture 1, cell 30 here) for a character at the top level;
// and the page box, which moves from y 437 to 477 below a committee page.
TEST_F(PcLayoutsGpu, StatusWindowTopLevelIconAndPageBox) {
    part(10037, 30, 20, 20);
    const int x = 48, y = 27;
    auto record = std::make_unique<stcCharaRecord>(Character(9999, 0));
    g_StatusPage = 2;
    auto pixels = frame([&] { gCharaStatusWindow(x, y, record.get(), 10, nullptr); });
    expectPoints(pixels, {{"icon 11 in place of the experience still needed", x + 649 + 10, y + 252 + 10, Cell(1, 30)}},
                 "level 9999");
    record->level = 10;
    g_StatusPage = 2;
    pixels = frame([&] { gCharaStatusWindow(x, y, record.get(), 10, nullptr); });
    EXPECT_FALSE(near(at(pixels, x + 649 + 10, y + 252 + 10), Cell(1, 30))) << "no icon below the top level";

    // The page box spans x 772-911 (English): at y 437 on page 1, at 477 on
    // page 4 of a character with a committee key. Its frame is skin 0's
    // nine parts, all cell 40 of texture 9 here.
    g_Textures[9] = cellTexture(9);
    for (int32_t id = 10321; id <= 10329; ++id) part(id, 40, 10, 6);
    g_StatusPage = 1;
    pixels = frame([&] { gCharaStatusWindow(x, y, record.get(), 10, nullptr); });
    expectPoints(pixels, {{"page box at 437", 905, 457, Cell(9, 40)}}, "page 1");
    record->pairCount = 1;
    record->pairKey[0] = 5;
    g_StatusPage = 4;
    pixels = frame([&] { gCharaStatusWindow(x, y, record.get(), 10, nullptr); });
    expectPoints(pixels, {{"page box at 477", 905, 497, Cell(9, 40)}}, "page 4");
    EXPECT_FALSE(near(at(pixels, 905, 447), Cell(9, 40))) << "no page box at 437 on a committee page";
    g_StatusPage = 1;
}

}  // namespace

namespace {

// Task 7 with the program's own hooks: in walk mode the character in reach
// shows its summary at (48, 321); with the status mode pushed the status
// window shows it at (48, 27) instead. The status block's background is
// part 10000 (cell 0 of texture 0).
TEST_F(PcLayoutsGpu, BaseFieldShowsTheTargetsSummaryThenItsStatusWindow) {
    for (int32_t id = 10000; id <= 10007; ++id) part(id, id - 10000, id <= 10001 ? 40 : 30, id == 10005 ? 10 : 20);
    gInstallGameHooks();
    auto record = std::make_unique<stcCharaRecord>(Character(10, 0));
    clsCharacter& unit = g_BattleUnits[3];
    unit.mRecord = record.get();
    unit.mActive = 1;
    unit.mClassWidth = 10.0f;
    unit.mClassHeight = 20.0f;
    unit.mLanding = 1;
    unit.mSetPosition(105.0f, 0.0f, 100.0f);
    g_Cursor.mSetPosition(100.0f, 0.0f, 100.0f);
    // A seat under the avatar's layout cell (4, 4): the status mode takes
    // its target from there.
    const stcPlacedSeat savedSeat = g_GameWork.seats[0];
    const auto savedFirst = g_GameWork.floorFirstSeat;
    const auto savedCount = g_GameWork.floorSeatCount;
    g_GameWork.floorFirstSeat = 0;
    g_GameWork.floorSeatCount = 1;
    g_GameWork.seats[0].seatType = 1;
    g_GameWork.seats[0].x = 8;
    g_GameWork.seats[0].z = 8;
    g_BaseField.active = 1;
    gSetBaseFieldMode(kBaseModeWalk);
    g_CameraFollowTarget = -1;

    auto pixels = frame([] { gBaseFieldTask(1); });
    EXPECT_EQ(g_TalkTarget, 3);
    expectPoints(pixels, {{"summary at 321", 48 + 5, 321 + 5, Cell(0, 0)}}, "walk mode");
    EXPECT_FALSE(near(at(pixels, 48 + 5, 27 + 5), Cell(0, 0))) << "no status window while walking";

    gPushBaseFieldMode(kBaseModeStatus);
    g_StatusPage = 1;
    pixels = frame([] { gBaseFieldTask(1); });
    expectPoints(pixels, {{"status window at 27", 48 + 5, 27 + 5, Cell(0, 0)}}, "status mode");
    EXPECT_FALSE(near(at(pixels, 48 + 5, 321 + 5), Cell(0, 0))) << "no walk summary in the status mode";

    gSetBaseFieldMode(kBaseModeWalk);
    g_BaseField.active = 0;
    g_CameraFollowTarget = 0;
    unit.mActive = 0;
    unit.mRecord = nullptr;
    g_GameWork.seats[0] = savedSeat;
    g_GameWork.floorFirstSeat = savedFirst;
    g_GameWork.floorSeatCount = savedCount;
    gRemoveGameHooks();
}

}  // namespace
