// The vertex-format registry: ids, names, strides and descriptions.

#include <gtest/gtest.h>

#include "gra/gra_vertex_format.h"

namespace {

using namespace Zant::Gra;

TEST(VertexFormats, SameElementsUnderTwoNamesAreOneFormatNamedByTheFirst) {
    CGraVertexFormatRegistry registry;
    // Formats get their ids in the order they are registered, from 0, so an id is also the
    // argument for getFormat.
    const CGraVertexElement clear[] = {{kGraVertexFloat, 2}};
    EXPECT_EQ(registry.registerFormat(clear, 1, "ClearV"), 0);
    const CGraVertexElement vct[] = {{kGraVertexFloat, 3}, {kGraVertexByteNorm, 4}, {kGraVertexFloat, 2}};
    EXPECT_EQ(registry.registerFormat(vct, 3, "GraUtil_VCT"), 1);
    // Equal elements under a new name add no format: the call returns the existing id 1, the count
    // stays at 2, and the record keeps the name it was made with.
    EXPECT_EQ(registry.registerFormat(vct, 3, "Other"), 1);
    EXPECT_EQ(registry.formatCount(), 2u);
    EXPECT_EQ(registry.findFormat("Other"), registry.findFormat("GraUtil_VCT"));
    EXPECT_STREQ(registry.findFormat("Other")->name, "GraUtil_VCT");
    const CGraVertexFormat* format = registry.getFormat(1);
    // The stride is the sum of the element sizes: 12 bytes for float3, 4 for byte_norm4 and 8 for
    // float2 make 24. Each offset is the sum of the sizes before it, hence 12 and 16.
    EXPECT_EQ(format->stride, 24u);
    EXPECT_EQ(format->offsets[1], 12);
    EXPECT_EQ(format->offsets[2], 16);
    EXPECT_EQ(format->sizes[1], 4);
    EXPECT_EQ(format->vertexBytes(10), 240u);
    EXPECT_EQ(format->describe(), "VertexFormat(GraUtil_VCT): {float3/byte_norm4/float2}");
    EXPECT_EQ(registry.getFormat(0)->stride, 8u);
}

TEST(VertexFormats, NamesAreCheckedBeforeElements) {
    CGraVertexFormatRegistry registry;
    const CGraVertexElement a[] = {{kGraVertexFloat, 2}};
    const CGraVertexElement b[] = {{kGraVertexShort, 4}};
    ASSERT_EQ(registry.registerFormat(a, 1, "A"), 0);
    // The elements differ from those of "A", so a name already in use can't be bound to a second
    // layout.
    EXPECT_EQ(registry.registerFormat(b, 1, "A"), CGraVertexFormatRegistry::kNameTaken);
    EXPECT_EQ(registry.registerFormat(b, 1, ""), CGraVertexFormatRegistry::kNameEmpty);
    EXPECT_EQ(registry.registerFormat(b, 1, nullptr), CGraVertexFormatRegistry::kNameEmpty);
    EXPECT_EQ(registry.formatCount(), 1u);
    // The three refused calls leave neither a format nor a name behind.
    EXPECT_EQ(registry.names.size(), 1u);
    EXPECT_EQ(registry.findFormat("never"), nullptr);
}

TEST(VertexFormats, SkipElementsCountAndTakeTheirBytes) {
    CGraVertexFormatRegistry registry;
    const CGraVertexElement elements[] = {{kGraVertexFloat, 3}, {kGraVertexSkip, 4}, {kGraVertexUshort, 2}};
    const int32_t id = registry.registerFormat(elements, 3, "Skipping");
    ASSERT_EQ(id, 0);
    EXPECT_EQ(registry.getFormat(id)->skipCount, 1u);
    // 12 bytes of floats, 4 skipped and 4 for two shorts.
    EXPECT_EQ(registry.getFormat(id)->stride, 20u);
    EXPECT_EQ(registry.getFormat(id)->describe(), "VertexFormat(Skipping): {float3/skip4/ushort2}");
}

TEST(VertexFormats, FormatsThatDoNotFitAreRefusedAndRecordsStayInPlace) {
    CGraVertexFormatRegistry registry;
    CGraVertexElement many[17];
    for (CGraVertexElement& element : many) element = {kGraVertexFloat, 1};
    EXPECT_EQ(registry.registerFormat(many, 17, "Seventeen"), CGraVertexFormatRegistry::kTooLarge);
    // Sixteen elements are the most accepted here. The id is 0 because the refused format before
    // it used none up.
    EXPECT_EQ(registry.registerFormat(many, 16, "Sixteen"), 0);
    // A single element is well within the element limit, so it is the size, 70 floats or 280
    // bytes, that gets this one refused.
    const CGraVertexElement wide[] = {{kGraVertexFloat, 70}};
    EXPECT_EQ(registry.registerFormat(wide, 1, "Wide"), CGraVertexFormatRegistry::kTooLarge);
    // Past the 256 reserved records every earlier record keeps its address.
    const CGraVertexFormat* first = registry.getFormat(0);
    for (uint32_t i = 1; i <= 300; ++i) {
        // The counts are the base-4 digits of i, each plus one, so no two rounds describe the same
        // elements and none collapses into an earlier format. For i = 300 they are 1, 4, 3, 1 and
        // 2.
        const CGraVertexElement element[] = {{kGraVertexByte, 1 + i % 4}, {kGraVertexFloat, 1 + i / 4 % 4},
                                             {kGraVertexShort, 1 + i / 16 % 4}, {kGraVertexHalf, 1 + i / 64 % 4},
                                             {kGraVertexInt, 1 + i / 256 % 4}};
        registry.registerFormat(element, 5, ("F" + std::to_string(i)).c_str());
    }
    EXPECT_GT(registry.formatCount(), 256u);
    EXPECT_EQ(registry.getFormat(0), first);
    EXPECT_STREQ(first->name, "Sixteen");
}

TEST(VertexFormats, InvalidFormatHasNoElements) {
    const CGraVertexFormat* invalid = GetInvalidVertexFormat();
    // Registered ids start at 0, so -1 can't be mistaken for one.
    EXPECT_EQ(invalid->id, -1);
    EXPECT_EQ(invalid->stride, 0u);
    EXPECT_EQ(invalid->elementCount, 0u);
    EXPECT_STREQ(invalid->name, "invalidate format");
}

}  // namespace
