#pragma once
// Glyph outlines of TrueType and OpenType faces, shaped like what the
// engine's scalable font asks of the system's text renderer: a face from
// bytes in memory or from the installed faces by family name, sized by its
// character cell (the height covers ascent and descent, the width is that
// of a half-width character), and one glyph at a time rendered as an 8-bit
// coverage bitmap of 65 levels (0 to 64) with its black box, origin and
// advance. It runs on FreeType.
//
// The faces the data name may be installed under other names here, or not
// at all: a face name that no installed face carries opens the stand-in face,
// a free CJK-capable face from a Debian font package (kStandInFacePath).
//
// Faces from memory come from data files and are not trusted: a damaged face
// fails to open or a glyph fails to render, never a crash.

#include <cstddef>
#include <cstdint>

namespace platform::font {

// The face that stands in for faces not installed here (fonts-ipafont-gothic).
inline constexpr const char* kStandInFacePath = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// The folder searched for faces by name.
inline constexpr const char* kFaceFolder = "/usr/share/fonts";

struct Face;

// A face over `size` bytes that the caller keeps alive until CloseFace; the
// first face of a collection. Null when the bytes are no face.
Face* OpenFaceFromMemory(const void* data, size_t size);

// The face added with AddMemoryFace whose family name is `name` (ASCII case
// ignored; the latest added first), else the installed face of that name,
// else the stand-in face; null when none of them opens.
Face* OpenFaceByName(const char* name);

// Bytes that the caller keeps alive until RemoveMemoryFace, whose faces
// OpenFaceByName finds by their family names. Returns the number of faces
// the bytes hold (0: none, nothing kept).
uint32_t AddMemoryFace(const void* data, size_t size);
// Forgets the faces of those bytes; false when they were not added.
bool RemoveMemoryFace(const void* data);

void CloseFace(Face* face);

// The family name of an open face ("" when it has none).
const char* FaceFamilyName(const Face* face);

// Sizes the face: the cell height (ascent plus descent) and the width of a
// half-width character (half an em) in pixels; a width of 0 keeps the face's
// own proportions.
// False when the face cannot take that size.
bool SetFaceCellSize(Face* face, uint32_t width, uint32_t height);

struct FaceMetrics {
    int32_t ascent;   // pixels above the baseline
    int32_t descent;  // pixels below it
};
bool GetFaceMetrics(const Face* face, FaceMetrics* metrics);

// One rendered glyph. The bitmap belongs to the face and stays valid until
// the next RenderGlyph or CloseFace: blackBoxY rows of `pitch` bytes, the
// first blackBoxX of each a coverage level 0 to 64.
struct GlyphImage {
    uint32_t blackBoxX, blackBoxY;
    int32_t originX;  // left of the black box from the pen
    int32_t originY;  // top of the black box above the baseline
    int32_t advanceX;  // the pen's advance, whole pixels
    uint32_t pitch;
    const uint8_t* levels;
};

// Whether the face carries a glyph of its own for the code point (not its
// missing-glyph shape), so that a caller can choose among faces.
bool FaceHasGlyph(const Face* face, uint32_t codePoint);

// Renders the glyph of a code point; a character the face lacks renders its
// missing-glyph shape. An empty glyph (a space) has a 0 × 0 black box. False
// when the face cannot render it.
bool RenderGlyph(Face* face, uint32_t codePoint, GlyphImage* image);

}  // namespace platform::font
