/*
 * Opens FreeType faces from caller memory or by family name, sizes them to a character cell and
 * renders single glyphs as coverage levels. Two lists serve the look-up by name: faces added from
 * memory, and installed faces gathered by one folder walk when a name is first not found among the
 * added ones. Both lists and the scan flag are guarded by one mutex, which is released before the
 * chosen face is opened. Each open face has a FreeType library of its own and the buffer of its
 * last glyph, and those have no lock here. A face is sized before its metrics are read or its
 * glyphs rendered.
 */
#include "platform/font/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/containers.h"
#include "platform/os/file.h"

namespace platform::font {

// Owns both FreeType handles; CloseFace releases them.
struct Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    platform::Vector<uint8_t> levels;  // the last glyph's coverage, 0 to 64
};

namespace {

bool SameName(const char* a, const char* b) {
    if (!a || !b) return false;
    // The loop stops at the shorter name's end, so the last comparison is true only when both end
    // together: "Ab" against "abc" leaves a terminator against 'c' and fails. Bytes outside A to Z
    // must match exactly.
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return *a == *b;
}

// Takes over both handles: when the allocation fails they are released here, so Open has nothing
// left to clean up.
Face* Wrap(FT_Library library, FT_Face face) {
    Face* wrapped = new (std::nothrow) Face;
    if (!wrapped) {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return nullptr;
    }
    wrapped->library = library;
    wrapped->face = face;
    return wrapped;
}

// Opens face `index` of a file or of memory (path null); null on failure.
Face* Open(const char* path, const void* data, size_t size, FT_Long index) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return nullptr;
    FT_Face face = nullptr;
    const FT_Error error =
        path ? FT_New_Face(library, path, index, &face)
             : FT_New_Memory_Face(library, static_cast<const FT_Byte*>(data), static_cast<FT_Long>(size), index, &face);
    if (error != 0 || !face) {
        FT_Done_FreeType(library);
        return nullptr;
    }
    // Character codes are Unicode; a face without a Unicode map keeps the
    // map FreeType chose.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    return Wrap(library, face);
}

struct NamedFace {
    platform::String family;
    platform::String path;  // empty for a memory face
    // Borrowed, not owned. For a memory face it is also the key by which RemoveMemoryFace finds
    // the entry.
    const void* data = nullptr;
    size_t size = 0;
    FT_Long index = 0;
};

// Guards the two lists and the flag below. ScanInstalled takes no lock itself and relies on its
// caller holding this one.
std::mutex g_IndexLock;
platform::Vector<NamedFace> g_Installed;
bool g_Scanned = false;
platform::Vector<NamedFace> g_MemoryFaces;

// The family names of every face in the bytes or file; the count of faces.
uint32_t ListFaces(const char* path, const void* data, size_t size, platform::Vector<NamedFace>& out) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return 0;
    uint32_t count = 0;
    // The real count is known only once a face is open, so the loop starts with room for one and
    // then adopts num_faces, at most 64. A collection of 3 sets it to 3 at index 0 and goes on to
    // 1 and 2.
    FT_Long faces = 1;
    for (FT_Long i = 0; i < faces; ++i) {
        FT_Face face = nullptr;
        const FT_Error error =
            path ? FT_New_Face(library, path, i, &face)
                 : FT_New_Memory_Face(library, static_cast<const FT_Byte*>(data), static_cast<FT_Long>(size), i, &face);
        // A face that does not open ends the listing; those found before it stay in the list and
        // in the count.
        if (error != 0 || !face) break;
        faces = std::min<FT_Long>(face->num_faces, 64);
        NamedFace named;
        named.family = face->family_name ? face->family_name : "";
        if (path) named.path = path;
        named.data = data;
        named.size = size;
        named.index = i;
        out.push_back(std::move(named));
        ++count;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return count;
}

bool IsFaceFile(const char* name) {
    // Only the last extension counts, in either case: "A.TTF" passes, "a.ttf.gz" does not.
    const char* dot = std::strrchr(name, '.');
    if (!dot) return false;
    platform::String extension(dot);
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension == ".ttf" || extension == ".otf" || extension == ".ttc" || extension == ".otc";
}

// Lists the faces of every face file below the folder. A folder met again
// (through a link) is not read twice, so a link cycle ends the walk.
void ScanFolder(const platform::String& folder, platform::Vector<std::pair<uint64_t, uint64_t>>& seen) {
    os::FileStamp stamp{};
    if (!os::GetFileStamp(folder.c_str(), &stamp) || !stamp.isDirectory) return;
    const std::pair<uint64_t, uint64_t> identity(stamp.device, stamp.inode);
    if (std::find(seen.begin(), seen.end(), identity) != seen.end()) return;
    // Recorded before the descent, and the list is shared by the whole recursion, so a link back
    // to a parent folder is recognised.
    seen.push_back(identity);
    struct Entries {
        platform::Vector<platform::String> folders, files;
    } entries;
    os::ListDirectory(
        folder.c_str(),
        [](void* context, const char* name, bool isDirectory) {
            auto& found = *static_cast<Entries*>(context);
            if (isDirectory) {
                found.folders.emplace_back(name);
            } else if (IsFaceFile(name)) {
                found.files.emplace_back(name);
            }
            return true;
        },
        &entries);
    for (const platform::String& file : entries.files) {
        ListFaces((folder + "/" + file).c_str(), nullptr, 0, g_Installed);
    }
    for (const platform::String& child : entries.folders) ScanFolder(folder + "/" + child, seen);
}

void ScanInstalled() {
    if (g_Scanned) return;
    // Set before the walk, so it happens once per process even if it finds nothing; fonts
    // installed later are not noticed.
    g_Scanned = true;
    platform::Vector<std::pair<uint64_t, uint64_t>> seen;
    ScanFolder(kFaceFolder, seen);
    // A stable order, so that a name two files carry opens the same face each run.
    std::sort(g_Installed.begin(), g_Installed.end(),
              [](const NamedFace& a, const NamedFace& b) { return a.path < b.path || (a.path == b.path && a.index < b.index); });
}

}  // namespace

Face* OpenFaceFromMemory(const void* data, size_t size) {
    if (!data || size == 0) return nullptr;
    return Open(nullptr, data, size, 0);
}

Face* OpenFaceByName(const char* name) {
    // A copy, not a pointer into a list: the entry may be erased or moved by another thread once
    // the lock is released.
    NamedFace found;
    bool have = false;
    if (name && *name) {
        // Faces the program supplied come before installed faces of the same name.
        std::lock_guard<std::mutex> guard(g_IndexLock);
        // Counts down so that the latest added wins: with 2 entries it visits 1, then 0, and an
        // empty list is never indexed.
        for (size_t i = g_MemoryFaces.size(); !have && i-- > 0;) {
            if (SameName(g_MemoryFaces[i].family.c_str(), name)) {
                found = g_MemoryFaces[i];
                have = true;
            }
        }
        if (!have) ScanInstalled();
        // The first match in sorted order wins, so of two files with one family name the lower
        // path is taken.
        for (size_t i = 0; !have && i < g_Installed.size(); ++i) {
            if (SameName(g_Installed[i].family.c_str(), name)) {
                found = g_Installed[i];
                have = true;
            }
        }
    }
    if (have) {
        Face* face = found.path.empty() ? Open(nullptr, found.data, found.size, found.index)
                                        : Open(found.path.c_str(), nullptr, 0, found.index);
        if (face) return face;
    }
    return Open(kStandInFacePath, nullptr, 0, 0);
}

uint32_t AddMemoryFace(const void* data, size_t size) {
    if (!data || size == 0) return 0;
    platform::Vector<NamedFace> faces;
    // The bytes are parsed into a local list before the lock is taken, so look-ups by name do not
    // wait for FreeType.
    const uint32_t count = ListFaces(nullptr, data, size, faces);
    std::lock_guard<std::mutex> guard(g_IndexLock);
    for (NamedFace& face : faces) g_MemoryFaces.push_back(std::move(face));
    return count;
}

bool RemoveMemoryFace(const void* data) {
    std::lock_guard<std::mutex> guard(g_IndexLock);
    const auto before = g_MemoryFaces.size();
    // Matches the pointer, not the contents, and drops every face of a collection at once, along
    // with repeats if the same bytes were added twice. Faces already open are not closed.
    std::erase_if(g_MemoryFaces, [data](const NamedFace& face) { return face.data == data; });
    return g_MemoryFaces.size() != before;
}

void CloseFace(Face* face) {
    if (!face) return;
    // The face goes before its library, since FT_Done_FreeType destroys the faces the library
    // still has.
    FT_Done_Face(face->face);
    FT_Done_FreeType(face->library);
    delete face;
}

const char* FaceFamilyName(const Face* face) {
    // The string belongs to the face and must not be used after CloseFace.
    return face && face->face->family_name ? face->face->family_name : "";
}

bool SetFaceCellSize(Face* face, uint32_t width, uint32_t height) {
    if (!face || height == 0 || height > 4096 || width > 4096) return false;
    FT_Size_RequestRec request{};
    // The height covers ascent and descent; a face without the metrics for
    // that takes it as its em size instead.
    request.type = FT_SIZE_REQUEST_TYPE_CELL;
    // Sizes are in 64ths of a pixel: 16 pixels are 1024. The resolution fields stay 0, which makes
    // FreeType read the value as pixels, and a width of 0 makes it scale both axes alike.
    request.height = static_cast<FT_Long>(height) * 64;
    if (FT_Request_Size(face->face, &request) != 0) {
        request.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
        if (FT_Request_Size(face->face, &request) != 0) return false;
    }
    if (width == 0 || face->face->units_per_EM == 0) return true;
    // The width is that of a half-width character, half an em across.
    request.type = FT_SIZE_REQUEST_TYPE_SCALES;
    // This request type takes 16.16 scales directly. The vertical scale just computed is passed
    // back so that only the width changes.
    request.height = face->face->size->metrics.y_scale;
    // For width 8 and an em of 1000 units, 1024 / 1000 gives a scale of 67109; a half-em glyph of
    // 500 units then comes to 512 / 64 = 8 pixels.
    request.width = FT_DivFix(static_cast<FT_Long>(width) * 2 * 64, face->face->units_per_EM);
    return FT_Request_Size(face->face, &request) == 0;
}

bool GetFaceMetrics(const Face* face, FaceMetrics* metrics) {
    if (!face || !metrics || !face->face->size) return false;
    const FT_Size_Metrics& m = face->face->size->metrics;
    // Both are rounded up to whole pixels so that no part of a row is lost: an ascender of 650
    // gives 713 >> 6 = 11. The descender is negative below the baseline, so -130 gives 193 >> 6 =
    // 3.
    metrics->ascent = static_cast<int32_t>((m.ascender + 63) >> 6);
    metrics->descent = static_cast<int32_t>((-m.descender + 63) >> 6);
    return true;
}

bool FaceHasGlyph(const Face* face, uint32_t codePoint) {
    // Index 0 is the missing-glyph shape.
    return face && FT_Get_Char_Index(face->face, codePoint) != 0;
}

bool RenderGlyph(Face* face, uint32_t codePoint, GlyphImage* image) {
    if (!face || !image) return false;
    const FT_UInt index = FT_Get_Char_Index(face->face, codePoint);
    if (FT_Load_Glyph(face->face, index, FT_LOAD_DEFAULT) != 0) return false;
    FT_GlyphSlot slot = face->face->glyph;
    // A face with embedded bitmaps may deliver one straight from the load; only other formats need
    // rendering.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The copy below reads one byte per pixel, so other pixel layouts are refused. An empty glyph
    // has no pixels to read and passes.
    if (bitmap.rows > 0 && bitmap.width > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
    image->blackBoxX = bitmap.width;
    image->blackBoxY = bitmap.rows;
    image->originX = slot->bitmap_left;
    image->originY = slot->bitmap_top;
    // Rounded to the nearest pixel: 500 gives 532 >> 6 = 8.
    image->advanceX = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    image->pitch = bitmap.width;
    // Overwrites the previous glyph, which is why an earlier image's levels pointer does not
    // outlast this call.
    face->levels.assign(size_t{bitmap.width} * bitmap.rows, 0);
    // 256 shades become the 65 levels of the system's gray bitmaps.
    const unsigned grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
    for (unsigned r = 0; r < bitmap.rows; ++r) {
        // FreeType's rows can be padded, so they are stepped by its own pitch, while the copy is
        // packed at the bitmap's width. The cast keeps the product signed, as that pitch may be
        // negative.
        const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
        for (unsigned c = 0; c < bitmap.width; ++c) {
            // Adding half the divisor rounds to the nearest level: with 255 as the top shade, 255
            // gives 64, 128 gives 32 and 0 stays 0.
            face->levels[size_t{r} * bitmap.width + c] = static_cast<uint8_t>((row[c] * 64u + grays / 2) / grays);
        }
    }
    image->levels = face->levels.data();
    return true;
}

}  // namespace platform::font
