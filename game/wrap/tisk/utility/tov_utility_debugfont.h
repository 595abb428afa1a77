#pragma once
// On-screen debug text: a glyph font ("Data/font.bin") whose texts are queued
// at character positions during a frame and drawn in one pass with the
// font's own projection of the 960 x 544 screen; and the debug print, which
// formats its text and shows nothing. Main thread only.

#include <cstdint>

#include "core/memory/engine_allocator.h"
#include "core/mtx/matrix.h"
#include "framework/moji_font.h"

inline constexpr int32_t kDebugTextSize = 1024;
// Characters are 8 x 16 pixels on the 960 x 544 screen.
inline constexpr int32_t kDebugColumnWidth = 8;
inline constexpr int32_t kDebugRowHeight = 16;
inline constexpr int16_t kDebugTextDepth = 10;

struct stcTovDebugText {
    char text[kDebugTextSize];  // at most 1,023 characters
    int16_t x;
    int16_t y;
    int16_t depth;
    uint32_t colour;  // 0xAARRGGBB, components 0-255
};

// The record of a text printed at a column and row in a colour 0xRRGGBBAA
// with components 0-128: each component doubled and kept to 255.
void tovMakeDebugText(stcTovDebugText* record, const char* text, int32_t column, int32_t row, uint32_t colour);

// Formats into a 1,024-byte buffer (cut at 1,023 characters) and discards
// it; returns the length formatted. The position and colours are not read.
int32_t tovDebugPrintf(int32_t column, int32_t row, uint32_t colour, uint32_t value, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

inline constexpr const char* kDebugFontFile = "Data/font.bin";

class clsTovDebugFont : public Zant::Framework::GraUtil::CMojiFont {
public:
    clsTovDebugFont() = default;
    ~clsTovDebugFont() override;

    // Loads the font file, makes the text context drawing through the
    // renderer at 16 x 16 pixels a character, and takes the projection.
    void mInit(Zant::Gra::Renderer::CGraRenderer* renderer);
    // Queues the text at (column x 8, row x 16) in a colour 0xRRGGBBAA with
    // components 0-128.
    void mPrint(const char* text, int32_t column, int32_t row, uint32_t colour);
    // Draws every queued text, in order, with the font's projection and an
    // identity view; the renderer's matrices are restored after. The queue
    // stays.
    void mFlush();
    // Resets the text context's clip and empties the queue.
    void mReset();

    // Gives back the text context, the queue and the font's resources.
    void mRelease();

    const Zant::Core::CEngineVector<stcTovDebugText>& mGetQueue() const { return mQueue; }
    const Zant::Framework::GraUtil::CMojiTextContext* mGetContext() const { return mContext; }
    const Zant::Core::CMatrix44& mGetProjection() const { return mProjection; }

private:
    Zant::Framework::GraUtil::CMojiTextContext* mContext = nullptr;
    Zant::Core::CEngineVector<stcTovDebugText> mQueue;
    Zant::Gra::Renderer::CGraRenderer* mRenderer = nullptr;
    Zant::Core::CMatrix44 mProjection{};
};

extern clsTovDebugFont* g_TovDebugFont;

// Makes the one debug font and initialises it (the file system must be up).
void tovDebugFontCreate(Zant::Gra::Renderer::CGraRenderer* renderer);
// mFlush / mReset of the debug font; nothing without one.
void tovDebugFontDraw();
void tovDebugFontClear();
// Destroys the debug font when there is one.
void tovDebugFontDestroy();
