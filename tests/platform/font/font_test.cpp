// Faces through FreeType: from memory, by family name with the stand-in face
// for names not installed, cell sizing, and glyphs rendered as 65-level
// coverage. The faces are the stand-in face that install-deps installs, read
// into memory by the test.

#include "platform/font/font.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

namespace font = platform::font;

// A failed ASSERT returns from the test early, so faces are held in a unique_ptr with this deleter
// and CloseFace runs on every way out. unique_ptr does not call its deleter for null, so a failed
// open passes nothing to CloseFace.
struct FaceCloser {
    void operator()(font::Face* face) const { font::CloseFace(face); }
};
using FacePtr = std::unique_ptr<font::Face, FaceCloser>;

// A file that cannot be opened leaves the stream iterator equal to the end iterator at once, so
// the result is an empty vector and no error; SetUp turns that into a skip.
std::vector<uint8_t> StandInBytes() {
    std::ifstream in(font::kStandInFacePath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FontTest : public testing::Test {
protected:
    void SetUp() override {
        bytes = StandInBytes();
        // A skip in SetUp keeps the test body from running, so the tests can take bytes.begin() +
        // 64 or hand over bytes.data() without checking for an empty vector.
        if (bytes.empty()) GTEST_SKIP() << "the stand-in face is not installed (scripts/install-deps.sh)";
    }
    std::vector<uint8_t> bytes;
};

TEST_F(FontTest, FaceFromMemoryCarriesItsFamilyName) {
    FacePtr face(font::OpenFaceFromMemory(bytes.data(), bytes.size()));
    ASSERT_TRUE(face);
    EXPECT_STREQ(font::FaceFamilyName(face.get()), "IPAGothic");
}

TEST_F(FontTest, DamagedOrMissingBytesOpenNoFace) {
    // The cut copy begins like a real face and then stops, while the noise below is wrong from its
    // first byte.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 64);
    EXPECT_EQ(font::OpenFaceFromMemory(cut.data(), cut.size()), nullptr);
    const std::vector<uint8_t> noise(4096, 0x5a);
    EXPECT_EQ(font::OpenFaceFromMemory(noise.data(), noise.size()), nullptr);
    EXPECT_EQ(font::OpenFaceFromMemory(nullptr, 10), nullptr);
    EXPECT_EQ(font::AddMemoryFace(noise.data(), noise.size()), 0u);
}

TEST_F(FontTest, NamesOpenTheInstalledFaceOrTheStandIn) {
    struct Case {
        const char* name;
        const char* family;
    } cases[] = {
        {"IPAGothic", "IPAGothic"},
        {"ipagothic", "IPAGothic"},
        {"DejaVu Sans", "DejaVu Sans"},
        {"A Face Nobody Installed", "IPAGothic"},
        {"", "IPAGothic"},
        {nullptr, "IPAGothic"},
    };
    for (const Case& c : cases) {
        FacePtr face(font::OpenFaceByName(c.name));
        ASSERT_TRUE(face) << (c.name ? c.name : "(null)");
        if (std::string(c.family) == "DejaVu Sans" && std::string(font::FaceFamilyName(face.get())) == "IPAGothic")
            continue;  // DejaVu is not on every machine
        EXPECT_STREQ(font::FaceFamilyName(face.get()), c.family) << (c.name ? c.name : "(null)");
    }
}

TEST_F(FontTest, MemoryFacesAreRegisteredByTheirBytesUntilRemoved) {
    std::vector<uint8_t> copy = bytes;
    ASSERT_EQ(font::AddMemoryFace(copy.data(), copy.size()), 1u);
    {
        // The inner scope closes the face before its bytes are unregistered.
        FacePtr face(font::OpenFaceByName("ipagothic"));
        ASSERT_TRUE(face);
        EXPECT_STREQ(font::FaceFamilyName(face.get()), "IPAGothic");
        font::GlyphImage image{};
        ASSERT_TRUE(font::SetFaceCellSize(face.get(), 16, 32));
        EXPECT_TRUE(font::RenderGlyph(face.get(), 0x3042, &image));
    }
    EXPECT_TRUE(font::RemoveMemoryFace(copy.data()));
    // The address is the key: once removed it is no longer known, and removing it again reports
    // false.
    EXPECT_FALSE(font::RemoveMemoryFace(copy.data()));
    EXPECT_FALSE(font::RemoveMemoryFace(nullptr));
}

TEST_F(FontTest, CellSizeCoversAscentAndDescent) {
    FacePtr face(font::OpenFaceFromMemory(bytes.data(), bytes.size()));
    ASSERT_TRUE(face);
    for (uint32_t height : {16u, 32u, 64u}) {
        ASSERT_TRUE(font::SetFaceCellSize(face.get(), height / 2, height));
        font::FaceMetrics metrics{};
        ASSERT_TRUE(font::GetFaceMetrics(face.get(), &metrics));
        // Scaling rounds to whole pixels, so a height of 32 passes with a sum from 30 to 34.
        EXPECT_NEAR(metrics.ascent + metrics.descent, static_cast<int32_t>(height), 2) << height;
        EXPECT_GT(metrics.ascent, metrics.descent);
    }
    EXPECT_FALSE(font::SetFaceCellSize(face.get(), 8, 0));
}

TEST_F(FontTest, GlyphsRenderAsSixtyFiveLevelsWithTheirBoxAndAdvance) {
    FacePtr face(font::OpenFaceFromMemory(bytes.data(), bytes.size()));
    ASSERT_TRUE(face);
    // Cells are 32 wide, so a full-width glyph advances by two cells, 64, and a half-width one by
    // 32.
    ASSERT_TRUE(font::SetFaceCellSize(face.get(), 32, 64));
    font::FaceMetrics metrics{};
    font::GetFaceMetrics(face.get(), &metrics);

    font::GlyphImage image{};
    ASSERT_TRUE(font::RenderGlyph(face.get(), 0x6F22, &image));  // a kanji: full width
    EXPECT_GT(image.blackBoxX, 32u);
    EXPECT_LE(image.blackBoxX, 64u);
    EXPECT_GT(image.blackBoxY, 32u);
    EXPECT_NEAR(image.advanceX, 64, 2);
    EXPECT_LE(image.originY, metrics.ascent);
    uint32_t full = 0, highest = 0;
    for (uint32_t r = 0; r < image.blackBoxY; ++r) {
        for (uint32_t c = 0; c < image.blackBoxX; ++c) {
            // Rows are pitch bytes apart, which need not equal the box width.
            const uint8_t level = image.levels[r * image.pitch + c];
            highest = std::max<uint32_t>(highest, level);
            full += level == 64;
        }
    }
    EXPECT_EQ(highest, 64u);
    EXPECT_GT(full, 0u);

    ASSERT_TRUE(font::RenderGlyph(face.get(), 'A', &image));  // half width in this face
    EXPECT_NEAR(image.advanceX, 32, 2);

    ASSERT_TRUE(font::RenderGlyph(face.get(), ' ', &image));
    // A product of 0 accepts a box that is empty in either direction; the pen still moves on.
    EXPECT_EQ(image.blackBoxX * image.blackBoxY, 0u);
    EXPECT_GT(image.advanceX, 0);
}

// A caller choosing among faces asks which carries a character: the stand-in
// face has kana, kanji and Latin letters, but no Hangul syllable and nothing
// at a private-use code.
TEST_F(FontTest, AFaceSaysWhichCharactersItCarries) {
    FacePtr face(font::OpenFaceFromMemory(bytes.data(), bytes.size()));
    ASSERT_TRUE(face);
    const struct {
        uint32_t codePoint;
        bool carried;
    } cases[] = {{'A', true}, {0x3042, true}, {0x6F22, true}, {0xD55C, false}, {0xE123, false}};
    for (const auto& c : cases) EXPECT_EQ(font::FaceHasGlyph(face.get(), c.codePoint), c.carried) << c.codePoint;
    EXPECT_FALSE(font::FaceHasGlyph(nullptr, 'A'));
}

}  // namespace
