// The resource registry, the font manager's character services and the
// animation manager's pool.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "game/add/system/load/loadqueue/anime_manager.h"
#include "game/add/system/load/loadqueue/font_manager.h"
#include "game/add/system/load/loadqueue/pc_tables.h"
#include "game/add/system/load/loadqueue/resource_registry.h"
#include "game/rt560e/kit/system/language_info.h"
#include "lumet/lumet_mgr.h"
#include "lumet/player.h"
#include "tests/fixtures/sound_table_writer.h"

namespace {

// Makes distinct, aligned, non-null pointers that are compared but must not be dereferenced, since
// no texture lies behind them. Fake(1) is address 64.
clsTovTexture* Fake(uintptr_t n) { return reinterpret_cast<clsTovTexture*>(n * 64); }

TEST(ResourceRegistry, LookupsByIdAcrossThreeSeparateSpaces) {
    clsResourceRegistry registry;
    EXPECT_EQ(registry.mGetTexture(5), nullptr);
    EXPECT_EQ(registry.mGetTexture(5), nullptr) << "a miss stays a miss";
    registry.mSetTexture(5, Fake(1));
    EXPECT_EQ(registry.mGetTexture(5), Fake(1)) << "a set after a miss fills it";
    registry.mSetTexture(5, Fake(2));
    EXPECT_EQ(registry.mGetTexture(5), Fake(2));
    // The same id is used in all three spaces, so a shared map would let one of these calls
    // overwrite another's texture.
    registry.mSetIcon(5, Fake(3));
    registry.mSetWfTexture(5, Fake(4));
    EXPECT_EQ(registry.mGetTexture(5), Fake(2));
    EXPECT_EQ(registry.mGetIcon(5), Fake(3));
    EXPECT_EQ(registry.mGetWfTexture(5, 0), Fake(4));
    registry.mRelease();
    EXPECT_EQ(registry.mGetTexture(5), nullptr);
}

TEST(ResourceRegistry, WfTexturesFallBackTo9998) {
    struct Case {
        int32_t classId, variant;
        bool registered8;
        clsTovTexture* expected;
    };
    // The id looked up is classId plus variant: 5 + 3 gives 8, and 9990 + 8 gives 9998 itself.
    // INT32_MAX + 9 wraps to -2147483640. An id that is not registered falls back to 9998.
    const Case cases[] = {
        {5, 3, true, Fake(8)},
        {5, 3, false, Fake(9998)},
        {9990, 8, true, Fake(9998)},
        {INT32_MAX, 9, true, Fake(9998)},  // the sum wraps to a negative id that is not there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classId);
        clsResourceRegistry registry;
        if (c.registered8) registry.mSetWfTexture(8, Fake(8));
        registry.mSetWfTexture(9998, Fake(9998));
        EXPECT_EQ(registry.mGetWfTexture(c.classId, c.variant), c.expected);
    }
    // With 9998 missing as well, the fallback has nothing to give and the result is null, so
    // callers have to allow for that.
    clsResourceRegistry empty;
    EXPECT_EQ(empty.mGetWfTexture(1, 1), nullptr);
}

uint32_t Packed(const char* utf8) {
    uint32_t code = 0;
    // The first byte goes into the top 8 bits and unused low bytes stay zero: "A" becomes
    // 0x41000000 and the bytes C3 A9 become 0xC3A90000. Casting to uint8_t first keeps bytes from
    // 0x80 up from being sign-extended over the others.
    for (int i = 0; i < 4 && utf8[i]; ++i) code |= static_cast<uint32_t>(static_cast<uint8_t>(utf8[i])) << (24 - 8 * i);
    return code;
}

TEST(FontManagerAdvance, TablesByTextLanguage) {
    struct Case {
        const char* character;
        int32_t byLanguage[6];  // text languages 0-5
        int32_t alternate;
    };
    const Case cases[] = {
        {"i", {5, 5, 5, 5, 5, 5}, 5},
        {"W", {23, 23, 23, 23, 20, 20}, 23},
        {"!", {7, 7, 7, 12, 6, 6}, 12},
        {"~", {14, 14, 14, 14, 13, 13}, 14},
        {"\x7f", {0, 0, 0, 0, 0, 0}, 0},
        {" ", {4, 4, 4, 4, 4, 4}, 4},
        {"\xc3\xa9", {13, 13, 13, 13, 13, 13}, 13},  // e acute
        {"\xc3\x80", {16, 16, 16, 16, 16, 16}, 16},
        {"\xc3\xbf", {14, 14, 14, 14, 14, 14}, 14},
        {"\xc5\x92", {20, 20, 20, 20, 20, 20}, 20},
        {"\xc5\x93", {19, 19, 19, 19, 19, 19}, 19},
        {"\xe3\x81\x82", {24, 24, 24, 24, 24, 24}, 24},  // three bytes: a full cell
    };
    stcLanguageInfo* info = gGetLanguageInfo();
    // The text language belongs to a record shared by the whole process, so it is put back at the
    // end for the tests that follow.
    const uint32_t saved = info->mTextLanguage;
    for (const Case& c : cases) {
        for (uint32_t language = 0; language < 6; ++language) {
            SCOPED_TRACE(testing::Message() << c.character << " in language " << language);
            info->mTextLanguage = language;
            EXPECT_EQ(clsFontManager::mGetAdvance(Packed(c.character)), c.byLanguage[language]);
            // The alternate width is expected to be the same in every language. "!" shows the
            // difference: mGetAdvance gives 7, 12 or 6 depending on the language, while this gives
            // 12 throughout.
            EXPECT_EQ(clsFontManager::mGetAltAdvance(Packed(c.character)), c.alternate);
        }
    }
    info->mTextLanguage = 0;
    EXPECT_EQ(clsFontManager::mGetAdvance(0xC3C00000u), 24) << "C3 C0 is past the Latin-1 range";
    // 0x57 is "W", and 23 is also what the left-packed form gives in language 0. Both placements
    // of an ASCII byte are therefore accepted.
    EXPECT_EQ(clsFontManager::mGetAdvance(0x00005700u), 23) << "an ASCII byte held in bits 8-15";
    info->mTextLanguage = saved;
}

TEST(FontManagerCharacters, LengthsClassesAndWidthForms) {
    struct Length {
        uint8_t lead;
        int32_t length;
    };
    // The length follows from the lead byte alone. The values sit on both sides of each change,
    // for example 0xF7 with 4 and 0xF8 with 5. 0x80 counts as 2 although UTF-8 uses it as a
    // continuation byte, and 0xFE and 0xFF give -1, which must not be used as a step through a
    // string.
    for (const Length& l : {Length{0x41, 1}, Length{0x7F, 1}, Length{0x80, 2}, Length{0xC3, 2}, Length{0xE3, 3},
                            Length{0xF0, 4}, Length{0xF7, 4}, Length{0xF8, 5}, Length{0xFB, 5}, Length{0xFC, 6},
                            Length{0xFD, 6}, Length{0xFE, -1}, Length{0xFF, -1}}) {
        EXPECT_EQ(clsFontManager::mUtf8Length(l.lead), l.length) << int(l.lead);
    }
    for (uint8_t c : {'A', 'z'}) EXPECT_EQ(clsFontManager::mClassifyChar(c), 1) << c;
    for (uint8_t c : {' ', '\'', '-', '0', '9', '_'}) EXPECT_EQ(clsFontManager::mClassifyChar(c), 2) << c;
    // "@" and "[" are the ASCII neighbours of "A" and "Z", so they catch a letter range that is
    // one too wide.
    for (uint8_t c : {'!', '.', '@', '[', '\x80'}) EXPECT_EQ(clsFontManager::mClassifyChar(c), 0) << c;

    // Passed as the first argument and expected back unchanged when the character has no wide form
    // in that function.
    const uint32_t keep = 0x12345678;
    struct Wide {
        uint8_t c;
        uint32_t full;  // mToFullWidth
        uint32_t alnum; // mAlnumToFullWidth
    };
    const Wide wides[] = {
        {'Z', Packed("\xef\xbc\xba"), Packed("\xef\xbc\xba")},  // U+FF3A
        {'z', Packed("\xef\xbd\x9a"), Packed("\xef\xbd\x9a")},  // U+FF5A
        {'0', Packed("\xef\xbc\x90"), Packed("\xef\xbc\x90")},  // U+FF10
        {'A', Packed("\xef\xbc\xa1"), Packed("\xef\xbc\xa1")},  // U+FF21
        {',', Packed("\xef\xbc\x8c"), keep},
        {'.', Packed("\xef\xbc\x8e"), keep},
        {':', Packed("\xef\xbc\x9a"), keep},
        {'!', keep, keep},
        {'@', keep, keep},
    };
    // A full-width form lies 0xFEE0 above its ASCII code: "Z" is 0x5A and becomes U+FF3A. In UTF-8
    // the second byte changes from BC to BD at U+FF40, so capitals and small letters differ in
    // more than the last byte.
    for (const Wide& w : wides) {
        EXPECT_EQ(clsFontManager::mToFullWidth(keep, w.c), w.full) << w.c;
        EXPECT_EQ(clsFontManager::mAlnumToFullWidth(keep, w.c), w.alnum) << w.c;
    }
    // Goes the opposite way to mToFullWidth for the full stop and the comma, with the ASCII byte
    // in the top 8 bits. Other codes pass through.
    EXPECT_EQ(clsFontManager::mNarrowPunct(Packed("\xef\xbc\x8e")), 0x2E000000u);
    EXPECT_EQ(clsFontManager::mNarrowPunct(Packed("\xef\xbc\x8c")), 0x2C000000u);
    EXPECT_EQ(clsFontManager::mNarrowPunct(keep), keep);
}

// Gives each test a manager over an animation table with ids 7 and 9. The globals are set before
// the manager is created and cleared after it is deleted. The image is a member because the bound
// table points into it.
class AnimeManagerTest : public testing::Test {
protected:
    void SetUp() override {
        lumet = new Zant::Lumet::CLumetMgr(0x10000, 128, 16, 0);
        g_LumetMgr = lumet;
        image = fixtures::MakePcTable(sizeof(stcAnimeInfo), {7, 9});
        ASSERT_EQ(tables.mAnimeInfo.mBind(image.data(), image.size()), PcTableBind::kBound);
        g_PcTables = &tables;
        manager = new clsAnimeManager;
    }
    void TearDown() override {
        delete manager;
        g_PcTables = nullptr;
        g_LumetMgr = nullptr;
        delete lumet;
    }

    Zant::Lumet::CLumetMgr* lumet = nullptr;
    std::vector<uint8_t> image;
    stcPcTableSet tables;
    clsAnimeManager* manager = nullptr;
};

TEST_F(AnimeManagerTest, UnknownIdsGiveAnEmptyPointerAndLeaveTheLists) {
    // 8 lies between the two ids in the table, and -7 differs from a real one only in its sign.
    for (int32_t id : {0, 8, -7}) {
        EXPECT_FALSE(manager->mPlay(id)) << id;
        EXPECT_EQ(manager->mFreeCount(), 50u);
        EXPECT_EQ(manager->mPlayCount(), 0u);
    }
}

TEST_F(AnimeManagerTest, EachPlayTakesItsOwnAnimationAndPlayer) {
    clsAnimePtr a = manager->mPlay(7);
    clsAnimePtr b = manager->mPlay(7);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_NE(a->mPlayer, nullptr);
    EXPECT_NE(a->mPlayer, b->mPlayer);
    EXPECT_EQ(manager->mPlayCount(), 2u);
    // Stopping moves one animation back to the free list, so the counts go from 48 and 2 to 49 and
    // 1, and the total stays at 50.
    manager->mStop(a);
    EXPECT_EQ(manager->mPlayCount(), 1u);
    EXPECT_EQ(manager->mFreeCount(), 49u);
    EXPECT_EQ(a->mPlayer != nullptr, true) << "it keeps its player until played again";
}

TEST_F(AnimeManagerTest, WhenAllFiftyPlayTheNextPlayIsEmptyNotACrash) {
    std::vector<clsAnimePtr> playing;
    for (int i = 0; i < kAnimePoolSize; ++i) {
        playing.push_back(manager->mPlay(9));
        ASSERT_TRUE(playing.back()) << i;
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(manager->mPlay(9));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("all 50 animations are playing"), std::string::npos) << err;
    EXPECT_EQ(manager->mPlayCount(), 50u);
    // This is now the sole free animation, so the next play must return this very one.
    manager->mStop(playing[3]);
    EXPECT_EQ(manager->mPlay(9), playing[3]) << "a stopped animation is played again";
}

TEST_F(AnimeManagerTest, ColourPositionAndScaleReachThePlayer) {
    clsAnimePtr anime = manager->mPlay(7);
    ASSERT_TRUE(anime);
    // The expected values fit doubling each component, dividing by 255 and capping at 1: 64 gives
    // 128/255, while 128 would give 256/255 and is cut to 1.
    anime->mSetColor(128, 64, 255, 0);
    EXPECT_FLOAT_EQ(anime->mPlayer->mColour[0], 1.0f);
    EXPECT_FLOAT_EQ(anime->mPlayer->mColour[1], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(anime->mPlayer->mColour[2], 1.0f);
    EXPECT_FLOAT_EQ(anime->mPlayer->mColour[3], 0.0f);
    // The depth is kept in two forms: the player's mZ ends up ten above the 65535 passed in, while
    // mDepth holds it as 1.0.
    anime->mSetPosition(10.0f, 20.0f, 65535.0f);
    EXPECT_FLOAT_EQ(anime->mPlayer->mZ, 65545.0f);
    EXPECT_FLOAT_EQ(anime->mDepth, 1.0f);
    // Both factors are multiplied by 0.55, so 2.0 becomes 1.1 and 1.0 becomes 0.55.
    anime->mSetScale(2.0f, 1.0f);
    EXPECT_FLOAT_EQ(anime->mPlayer->mScaleX, 1.1f);
    EXPECT_FLOAT_EQ(anime->mPlayer->mScaleY, 0.55f);

    clsAnime idle;  // no player: every operation does nothing
    idle.mSetColor(1, 2, 3, 4);
    idle.mSetPosition(1, 2, 3);
    idle.mDraw();
    EXPECT_EQ(idle.mDepth, 0.0f);
}

}  // namespace
