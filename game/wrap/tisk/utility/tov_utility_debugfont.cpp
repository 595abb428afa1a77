/*
 * Collects debug texts during a frame and draws them together over the scene. mPrint turns a text
 * into a fixed-size record and queues it, mFlush prints the queue through the text context, and
 * mReset empties it. Since mFlush leaves the queue alone, a frame has to end with mReset or its
 * texts are drawn again in the next. The free functions guard the single global font, so drawing
 * and clearing without one do nothing.
 */
#include "game/wrap/tisk/utility/tov_utility_debugfont.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/mtx/mathutl.h"
#include "file/file_handle.h"
#include "file/file_mgr.h"
#include "gra/gra_renderer.h"

using Zant::Framework::GraUtil::CMojiTextContext;

clsTovDebugFont* g_TovDebugFont = nullptr;

namespace {

// Brings the 0-128 range to 0-255: 0x40 gives 0x80, while 0x80 would give 256 and is held at 255.
uint32_t Doubled(uint32_t component) {
    const uint32_t doubled = component * 2;
    return doubled >= 255 ? 255 : doubled;
}

// The 960 x 544 screen (origin top left, y down) onto clip space, depth d
// onto (d - 10) / 65526.
Zant::Core::CMatrix44 DebugProjection() {
    Zant::Core::CMatrix44 m{};
    // The offsets sit in row 3, so points multiply from the left as row vectors. x 0 and 960 land
    // on -1 and 1, y 0 and 544 on 1 and -1, and a depth of 10 on 0.
    m.row[0].x = 2.0f / 960.0f;
    m.row[1].y = -2.0f / 544.0f;
    m.row[2].z = 1.0f / 65526.0f;
    m.row[3].x = -1.0f;
    m.row[3].y = 1.0f;
    m.row[3].z = -10.0f / 65526.0f;
    m.row[3].w = 1.0f;
    return m;
}

// The engine's text colours hold R, G, B, A in memory order (0xAABBGGRR);
// the queued records hold 0xAARRGGBB.
uint32_t EngineColour(uint32_t argb) {
    // Red and blue trade places while alpha and green stay: 0xFF102030 becomes 0xFF302010.
    return (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16;
}

}  // namespace

clsTovDebugFont::~clsTovDebugFont() { mRelease(); }

void clsTovDebugFont::mInit(Zant::Gra::Renderer::CGraRenderer* renderer) {
    if (g_FileMgr != nullptr) {
        Zant::File::CFileHandlePtr handle;
        g_FileMgr->open(&handle, kDebugFontFile, 1, Zant::File::kFileOpenRead, 0, Zant::File::kFileCacheBypass);
        // A missing font file leaves the font unloaded; its texts then draw
        // nothing.
        if (handle) load(handle);
    }
    // An earlier context is deleted first, so mInit may be run again. If the new one cannot be
    // allocated, mContext is null and mFlush draws nothing.
    delete mContext;
    mContext = new (std::nothrow) CMojiTextContext(this);
    if (mContext != nullptr) {
        mContext->renderer = renderer;
        mContext->charWidth = 16.0f;
        mContext->charHeight = 16.0f;
        mContext->edge = 1;
        mContext->edgeThreshold = 0.3f;
    }
    mRenderer = renderer;
    mProjection = DebugProjection();
}

// The text is copied into the record, so the caller's string need not outlive the call.
void clsTovDebugFont::mPrint(const char* text, int32_t column, int32_t row, uint32_t colour) {
    stcTovDebugText record;
    tovMakeDebugText(&record, text, column, row, colour);
    mQueue.push_back(record);
}

void clsTovDebugFont::mFlush() {
    if (mRenderer == nullptr || mContext == nullptr) return;
    mRenderer->pushMatrices();
    Zant::Core::CMatrix44 identity;
    Zant::Core::GetIdentityMatrix(identity);
    mRenderer->setProjectionMatrix(mProjection);
    mRenderer->setViewMatrix(identity);
    for (const stcTovDebugText& record : mQueue) {
        mContext->print(float(record.x), float(record.y), float(record.depth), EngineColour(record.colour), record.text);
    }
    // The context is flushed while the font's projection is still set; popMatrices then brings
    // back the caller's matrices.
    mContext->flush();
    mRenderer->popMatrices();
}

void clsTovDebugFont::mReset() {
    if (mContext != nullptr) mContext->resetClip();
    mQueue.clear();
}

void clsTovDebugFont::mRelease() {
    delete mContext;
    mContext = nullptr;
    // Swapping with an empty vector gives the storage back, which clear would keep.
    Zant::Core::CEngineVector<stcTovDebugText>().swap(mQueue);
    unload();
}

void tovDebugFontCreate(Zant::Gra::Renderer::CGraRenderer* renderer) {
    // A second create replaces the font instead of losing the earlier one.
    tovDebugFontDestroy();
    g_TovDebugFont = new (std::nothrow) clsTovDebugFont();
    if (g_TovDebugFont != nullptr) g_TovDebugFont->mInit(renderer);
}

void tovDebugFontDraw() {
    if (g_TovDebugFont != nullptr) g_TovDebugFont->mFlush();
}

void tovDebugFontClear() {
    if (g_TovDebugFont != nullptr) g_TovDebugFont->mReset();
}

void tovDebugFontDestroy() {
    if (g_TovDebugFont == nullptr) return;
    delete g_TovDebugFont;
    g_TovDebugFont = nullptr;
}

void tovMakeDebugText(stcTovDebugText* record, const char* text, int32_t column, int32_t row, uint32_t colour) {
    std::memset(record->text, 0, sizeof(record->text));
    // One byte less than the array is copied, so the zero set by memset still ends a text that is
    // cut.
    if (text != nullptr) std::strncpy(record->text, text, sizeof(record->text) - 1);
    // Positions are kept in 16 bits: columns up to 4095 and rows up to 2047 fit.
    record->x = static_cast<int16_t>(column * kDebugColumnWidth);
    record->y = static_cast<int16_t>(row * kDebugRowHeight);
    record->depth = kDebugTextDepth;
    // The colour 0x80402080 comes out as 0xFFFF8040: the components are doubled and alpha moves
    // from the lowest byte to the highest.
    const uint32_t red = Doubled(colour >> 24 & 0xFF);
    const uint32_t green = Doubled(colour >> 16 & 0xFF);
    const uint32_t blue = Doubled(colour >> 8 & 0xFF);
    const uint32_t alpha = Doubled(colour & 0xFF);
    record->colour = alpha << 24 | red << 16 | green << 8 | blue;
}

int32_t tovDebugPrintf(int32_t, int32_t, uint32_t, uint32_t, const char* format, ...) {
    if (format == nullptr) return 0;
    char buffer[kDebugTextSize] = {};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    // Counts what fitted the buffer, whereas vsnprintf returns the length the uncut text would
    // have had.
    return static_cast<int32_t>(std::strlen(buffer));
}

