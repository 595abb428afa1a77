// What the facility screens ask of the map editor: an object class's icon
// (the interface part drawn, or none), the hand-over of the facility
// layer's sheet textures, and the encyclopedia's map-edit shop book, which
// draws the icon of the obtained entry under its cursor through the
// program's own screen code.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/add/system/load/loadqueue/startup_load.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "game/rt560e/screens/facility/facility_screens.h"
#include "game/rt560e/screens/facility/facility_sheets.h"
#include "game/rt560e/screens/facility/services/encyclopedia.h"
#include "game/rt560e/screens/mapedit/map_edit.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/script_writer.h"
#include "tests/game/rt560e/screens/facility/facility_task_fixture.h"

namespace map_facility_test {

// Observes the interface drawing: every texture it asks for, answered with
// none so that nothing reaches the renderer; the interface part rows bound
// are the test's.
class UiPartWatch {
public:
    UiPartWatch() : mSaved(gGetUiSources()) {
        Current() = this;
        stcUiSources sources = mSaved;
        sources.mGetTexture = [](int32_t id) -> clsTovTexture* {
            Current()->textures.push_back(id);
            return nullptr;
        };
        gSetUiSources(sources);
    }
    ~UiPartWatch() {
        gBindTextureInfoTable(nullptr, 0);
        gSetUiSources(mSaved);
        Current() = nullptr;
    }
    UiPartWatch(const UiPartWatch&) = delete;
    UiPartWatch& operator=(const UiPartWatch&) = delete;

    // Only these parts are known (ascending ids).
    void Bind(const std::vector<int32_t>& parts) {
        mRows.clear();
        for (int32_t id : parts) mRows.push_back({id, 0, 0, 96, 96, 96, 96});
        gBindTextureInfoTable(mRows.data(), static_cast<int32_t>(mRows.size()));
        textures.clear();
    }
    std::vector<int32_t> textures;

private:
    static UiPartWatch*& Current() {
        static UiPartWatch* current = nullptr;
        return current;
    }
    stcUiSources mSaved;
    std::vector<stcTextureInfo> mRows;
};

TEST(MapEditObjectIcon, AClassDrawsItsOwnPartOfTextureSeventeenAndAnUnknownClassNothing) {
    UiPartWatch watch;
    const struct {
        int32_t classId, part;
    } cases[] = {{5100, 10576}, {5111, 10564}, {5213, 10531}, {5215, 10535}, {5299, 10590}, {5112, 10592},
                 {5214, 0},     {5220, 0},     {0, 0},         {15112, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(gMapEditObjectIconPart(c.classId), c.part) << c.classId;
        // With only the expected part known, a drawn icon must be that part.
        watch.Bind(c.part != 0 ? std::vector<int32_t>{c.part} : std::vector<int32_t>{10531, 10576, 10592});
        gDrawMapEditPicture(nullptr, 10, 20, 30, c.classId, 96, 96);
        if (c.part != 0) {
            EXPECT_EQ(watch.textures, std::vector<int32_t>{kMapEditObjectIconTexture}) << c.classId;
        } else {
            EXPECT_TRUE(watch.textures.empty()) << c.classId << " draws no icon";
        }
    }
}

TEST(MapEditSheets, TheEditorTakesTheFacilityLayersThreeSheets) {
    clsTovTexture* const saved = g_EditTexWfTexture;
    auto* sheet = reinterpret_cast<clsTovTexture*>(static_cast<uintptr_t>(0x1000));
    g_EditTexWfTexture = sheet;
    gLoadFacilitySheetTextures();
    clsMapEdit editor;
    gMapEditSetPictureSource(&editor);
    EXPECT_EQ(editor.mSheetTextures[2], sheet) << "the map-texture sheet";
    for (int32_t i = 0; i < kFacilitySheetCount; ++i) EXPECT_EQ(editor.mSheetTextures[i], g_FacilitySheetTextures[i]);
    gMapEditSetPictureSource(nullptr);
    gMapEditFacilityNotify(&editor);
    g_EditTexWfTexture = saved;
    gLoadFacilitySheetTextures();
}

// ---- the encyclopedia's map-edit shop book

constexpr int32_t kDecide = 8, kCancel = 7, kDown = 1;

class MapEditBook : public facility_task_fixture::FacilityTaskTest {
protected:
    void SetUp() override {
        FacilityTaskTest::SetUp();
        RegisterTask(TASK_ENCYCLOPEDIA, gEncyclopediaTask);
        RegisterTask(TASK_BASE_FIELD, [](int32_t first) {
            if (first == 0) gStartScript(20, nullptr);
        });
        LoadScripts({{20, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(230)}).End().Bytes()},
                     {10, fixtures::ScriptAssembler().Op(0x7800, {fixtures::Imm(55)}).End().Bytes()}});
        // Entries 0 and 1 of the book: a crate (picture 15112, class 5112)
        // obtained, a barrel (class 5100) not.
        std::vector<fixtures::RowBytes> shop;
        const struct {
            uint16_t id, link;
            int16_t book;
        } rows[] = {{100, 15112, 0}, {101, 5100, 1}};
        for (const auto& r : rows) {
            fixtures::MapEditShopFields f;
            f.id = r.id;
            f.link = r.link;
            f.name = "Object";
            f.bookIndex = r.book;
            shop.push_back(fixtures::MapEditShopRow(f));
        }
        mShop = fixtures::MakePlainMember(shop);
        ASSERT_TRUE(gBindDataBase(&g_MapEditShopData, mShop.data(), mShop.size(), "MapEditShop.dat"));
        gRebuildEncyclopedia(1);
        *gMapEditMark(0) = 1;
        mSavedEditor = g_MapEdit;
        mEditor = std::make_unique<clsMapEdit>();
        g_MapEdit = mEditor.get();
        mSavedSheet = g_EditTexWfTexture;
        g_EditTexWfTexture = reinterpret_cast<clsTovTexture*>(static_cast<uintptr_t>(0x2000));
    }
    void TearDown() override {
        g_EditTexWfTexture = mSavedSheet;
        gLoadFacilitySheetTextures();
        g_MapEdit = mSavedEditor;
        mEditor.reset();
        *gMapEditMark(0) = 0;
        gRebuildEncyclopedia(1);
        g_MapEditShopData.mClear();
        FacilityTaskTest::TearDown();
    }
    static void Press(int32_t button) { Frame({{button, 2}}); }

    std::vector<uint8_t> mShop;
    std::unique_ptr<clsMapEdit> mEditor;
    clsMapEdit* mSavedEditor = nullptr;
    clsTovTexture* mSavedSheet = nullptr;
};

TEST_F(MapEditBook, TheObtainedEntryUnderTheCursorShowsItsObjectsIcon) {
    ASSERT_EQ(StartTask(TASK_BASE_FIELD), 0);
    Frame();
    ASSERT_EQ(gGetCurrentTaskId(), TASK_ENCYCLOPEDIA);
    Frame();
    ASSERT_EQ(g_Encyclopedia.mState, 1);
    EXPECT_EQ(mEditor->mSheetTextures[2], g_EditTexWfTexture) << "entering the facility hands the editor its sheets";
    for (int32_t i = 0; i < 4; ++i) Press(kDown);
    UiPartWatch watch;
    watch.Bind({10576, 10592});
    Press(kDecide);
    ASSERT_EQ(g_Encyclopedia.mState, 6) << "entry 4 is the map-edit shop book";
    watch.textures.clear();
    Frame();
    const auto icons = [&watch] {
        return std::count(watch.textures.begin(), watch.textures.end(), kMapEditObjectIconTexture);
    };
    EXPECT_EQ(icons(), 1) << "the crate's icon";
    // Only the crate's part known: the icon drawn is part 10592.
    watch.Bind({10592});
    Frame();
    EXPECT_EQ(icons(), 1);
    // The barrel is not obtained: no picture.
    Press(kDown);
    watch.textures.clear();
    Frame();
    EXPECT_EQ(icons(), 0);
    Press(kCancel);
    Frame();
    EXPECT_EQ(g_Encyclopedia.mState, 1) << "cancel leaves the book";
}

}  // namespace map_facility_test
