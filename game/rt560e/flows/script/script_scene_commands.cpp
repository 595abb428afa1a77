// The scene and load commands and the empty group 0x8c.
#include "game/rt560e/flows/script/script_scene_commands.h"

#include <cstdio>
#include <cstring>

#include "core/assert.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/text_copy.h"
#include "game/rt560e/flows/script/script_decoder.h"
#include "game/rt560e/flows/script/script_manager.h"

// Set once a waiting load has started, so that the command's next run polls that load instead of
// starting it again. It is one flag for all slots, not one per slot.
uint8_t g_SceneAnimeLoadPending = 0;

namespace {

// Zeroed at start, so every hook is null until a table is set; this is why the handlers test each
// pointer before calling it.
stcSceneServices g_SceneServices = {};

const stcSceneServices& SceneHooks() { return g_SceneServices; }

// Steps the work back by the command's length so that the same command is read again. A handler
// that must wait returns this 0; one that is finished returns 1 and the script goes on.
int32_t SceneAgain(Script::stcScriptCallContext* context) {
    context->mWork->mRewind(context->mLength);
    return 0;
}

// The bytes of a UTF-8 sequence by its lead byte; 1 for a byte that leads
// none.
int32_t SceneSequenceLength(uint8_t lead) {
    // Continuation bytes (0x80-0xBF), 0xC0, 0xC1 and 0xF8 upwards all end as 1, so a caller always
    // advances. For example, 0xE3 gives 3 and 0xF8 fails the first test, then gives 1 in the
    // second.
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

// The longest text a line can hold, with one byte left for the terminating zero.
constexpr int32_t kCaptionLineLimit = kTalkLineSize - 1;

// Runs in passes when `wait` is set: the first pass starts the load and sets the pending flag,
// later passes step it until it is done. Without `wait` the command finishes as soon as the load
// is started. Slots outside 2-5 are ignored.
int32_t SceneAnimeFile(Script::stcScriptCallContext* context, signed char slot, unsigned short file, bool wait) {
    const stcSceneServices& scene = SceneHooks();
    const bool inRange = slot >= 2 && slot <= 5;
    // This test must come before the idle test and the start below, otherwise each repeated run
    // would begin the load anew.
    if (wait && g_SceneAnimeLoadPending != 0 && inRange) {
        if (scene.mAnimeFileUpdateLoad != nullptr && scene.mAnimeFileUpdateLoad(slot)) return SceneAgain(context);
        g_SceneAnimeLoadPending = 0;
        return 1;
    }
    if (!inRange) return 1;
    // A slot still busy with an earlier load is stepped and the command repeated, even without
    // `wait`, so a new load never starts over a running one.
    if (scene.mAnimeFileIdle != nullptr && !scene.mAnimeFileIdle(slot)) {
        if (scene.mAnimeFileUpdateLoad != nullptr) scene.mAnimeFileUpdateLoad(slot);
        return SceneAgain(context);
    }
    char name[32];
    // The number is padded to five digits: file 42 gives "anm00042.lzs". An unsigned short has at
    // most five digits, so the name fits the buffer.
    std::snprintf(name, sizeof name, "anm%05d.lzs", file);
    const int32_t size = scene.mAnimeFileSize != nullptr ? scene.mAnimeFileSize(name) : 0;
    // A file that is not found does not hold up the script; the command just passes.
    if (size <= 0 || scene.mAnimeFileStart == nullptr) return 1;
    scene.mAnimeFileStart(slot, name);
    if (!wait) return 1;
    g_SceneAnimeLoadPending = 1;
    return SceneAgain(context);
}

// Starts a talk by its three keys and leaves the outcome in game flag 5: 1 when the start gave a
// negative index, 0 otherwise. The script goes on in both cases.
int32_t SceneStartTalk(unsigned int keyA, unsigned short keyB, short keyC, bool forced) {
    int32_t b = keyB;
    // Key b 0xffff stands for the current map, or 0 while no map hook is set.
    if (keyB == 0xffff) b = SceneHooks().mGetCurrentMapId != nullptr ? SceneHooks().mGetCurrentMapId() : 0;
    const int32_t a = static_cast<int32_t>(keyA);
    const int32_t index = forced ? script.mStartTalkFixed(a, b, keyC, nullptr) : script.mStartTalk(a, b, keyC, nullptr);
    gPutGameFlag(5, index < 0 ? 1 : 0);
    return 1;
}

// Image 0-2 makes the layer's texture and shows it in the slot; 100-102 only makes the texture, so
// 101 prepares layer 1 and leaves the slot as it is. 255 disables the slot.
int32_t SceneShowLayer(Script::stcScriptCallContext* context, unsigned char image, int32_t slot) {
    const stcSceneServices& scene = SceneHooks();
    if (image == 255) {
        if (scene.mBgShowSlot != nullptr) scene.mBgShowSlot(slot, -1);
        return 1;
    }
    const int32_t layer = image < 100 ? image : image - 100;
    // Only layers 0-2 exist.
    if (layer < 0 || layer > 2) return 1;
    // The texture is made only after the layer's image has been read, so the command repeats until
    // then.
    if (scene.mBgLayerLoading != nullptr && scene.mBgLayerLoading(layer)) return SceneAgain(context);
    if (scene.mBgCreateTexture != nullptr) scene.mBgCreateTexture(layer);
    if (image < 100 && scene.mBgShowSlot != nullptr) scene.mBgShowSlot(slot, layer);
    return 1;
}

}  // namespace

// The table is copied, so the caller need not keep its own; null empties all hooks again.
void gSetSceneServices(const stcSceneServices* services) {
    g_SceneServices = services != nullptr ? *services : stcSceneServices{};
}
const stcSceneServices& gSceneServices() { return g_SceneServices; }

int32_t gEpisodeBackgroundImage(int32_t chapter, int32_t entry) {
    // These chapters lie beyond the 200-entry range below, which would answer 0 for them.
    if (chapter == 29 || chapter == 39 || chapter == 59 || chapter == 69) return 107;
    if (chapter == 16) {
        static constexpr int32_t kChapter16[16] = {1205, 1204, 1205, 1205, 1202, 1205, 1205, 1203,
                                                   1205, 1204, 1202, 1205, 1202, 1202, 1204, 1205};
        // Entries outside the sixteen listed share one image.
        return entry >= 0 && entry < 16 ? kChapter16[entry] : 1206;
    }
    // The table of chapters 0-19 by ten entries; outside it no image.
    const int32_t index = chapter * 10 + entry;
    if (index < 0 || index >= 200) return 0;
    // Splitting the index again lets an entry of 10 or more run on into the next chapter: chapter
    // 7 with entry 10 is index 80, so c is 8, e is 0 and the image is 901.
    const int32_t c = index / 10;
    const int32_t e = index % 10;
    if (c == 0) return e < 4 ? 107 : 104;
    if (c == 8) return e == 0 ? 901 : 902;
    if (c >= 11 && c <= 15) return 106;
    // Chapter 16 itself has returned above, so this is reached only by an entry that runs over
    // from a neighbour, such as chapter 15 with entry 10 (index 160).
    if (c == 16) return 4;
    if (c == 17) return 1206;
    if (c == 18) return 0;
    if (c == 19) return 201;
    // Left for c 1-7, 9 and 10: chapter 2 gives 301, chapter 10 gives 1101.
    return (c + 1) * 100 + 1;
}

namespace Script {
namespace Handlers {

int32_t TalkStart(clsScriptDecoder*, stcScriptCallContext*, Int24 keyA, unsigned short keyB, short keyC) {
    return SceneStartTalk(keyA.mValue(), keyB, keyC, false);
}

int32_t TalkStartForced(clsScriptDecoder*, stcScriptCallContext*, Int24 keyA, unsigned short keyB, short keyC) {
    return SceneStartTalk(keyA.mValue(), keyB, keyC, true);
}

int32_t AnimeFileLoadWait(clsScriptDecoder*, stcScriptCallContext* context, signed char slot, unsigned short file) {
    return SceneAnimeFile(context, slot, file, true);
}

int32_t AnimeFileLoad(clsScriptDecoder*, stcScriptCallContext* context, signed char slot, unsigned short file) {
    return SceneAnimeFile(context, slot, file, false);
}

// Steps the slot's load itself on each run and repeats while it goes on. It neither reads nor
// changes the pending flag.
int32_t AnimeFileWait(clsScriptDecoder*, stcScriptCallContext* context, signed char slot) {
    if (slot < 2 || slot > 5) return 1;
    const stcSceneServices& scene = SceneHooks();
    if (scene.mAnimeFileUpdateLoad != nullptr && scene.mAnimeFileUpdateLoad(slot)) return SceneAgain(context);
    return 1;
}

int32_t AnimeFileRelease(clsScriptDecoder*, stcScriptCallContext*, signed char slot) {
    if (slot >= 2 && slot <= 5 && SceneHooks().mAnimeFileRelease != nullptr) SceneHooks().mAnimeFileRelease(slot);
    return 1;
}

// Reads its own operands, a length byte and then that many text bytes, and stores them as the next
// caption line.
int32_t TextLine(clsScriptDecoder*, stcScriptCallContext* context) {
    clsOperandReader reader(context->mWork);
    const uint8_t* length = reader.mTake(1);
    const uint8_t* bytes = length != nullptr ? reader.mTake(*length) : nullptr;
    // When the length or the text cannot be taken, the script is ended and nothing is committed.
    if (bytes == nullptr) {
        *context->mEnded = 1;
        return 0;
    }
    reader.mCommit();
    const int32_t l = *length;
    // Once all lines are used, the count is pulled back to the last one, so further texts
    // overwrite that line instead of running past the array.
    if (script.TextLineCount > kCaptionLineCount - 1) script.TextLineCount = kCaptionLineCount - 1;
    if (script.TextLineCount < 0) script.TextLineCount = 0;
    if (l <= kTalkLineSize) {
        // The text is counted within its L bytes. A text that fills the line
        // to its last byte is reported too, though it is kept whole; the
        // shared copy reports a longer one and cuts it between characters.
        int32_t n = 0;
        while (n < l && bytes[n] != 0) ++n;
        if (n == kCaptionLineLimit) Zant::Core::ReportAssertion("max > len", "rt560gamedefine", __LINE__);
        gCopyText(script.TextLines[script.TextLineCount], kTalkLineSize, reinterpret_cast<const char*>(bytes),
                  kCaptionLineLimit, static_cast<size_t>(l));
    }
    ++script.TextLineCount;
    return 1;
}

int32_t TextClear(clsScriptDecoder*, stcScriptCallContext*) {
    // Includes the line at the count itself, but stays inside the array when the count equals
    // kCaptionLineCount. A first byte of 0 is enough to empty a line.
    const int32_t last = script.TextLineCount < kCaptionLineCount - 1 ? script.TextLineCount : kCaptionLineCount - 1;
    for (int32_t i = 0; i <= last; ++i) script.TextLines[i][0] = 0;
    script.TextLineCount = 0;
    script.ButtonWait = 1;
    return 1;
}

int32_t WaitPress(clsScriptDecoder*, stcScriptCallContext* context) {
    // No rewind here: the command is finished at once and the wait is kept by the work.
    context->mWork->mSetButtonWait();
    return 1;
}

// Adds a message text to the caption from the current line on, breaking at newlines and at full
// lines. `count` limits the characters taken, newlines included, and 0 takes the whole text:
// "ab\ncd" with count 4 gives the lines "ab" and "c".
int32_t TextMessage(clsScriptDecoder*, stcScriptCallContext*, unsigned int id, unsigned short count) {
    const char* text = gGetText(id);
    if (text == nullptr) return 1;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    int32_t characters = 0;
    int32_t pos = 0;
    // Closes the current line at `pos` and moves to the next; false when no line is left to close.
    auto endLine = [&]() {
        if (script.TextLineCount >= kCaptionLineCount) return false;
        script.TextLines[script.TextLineCount][pos] = 0;
        ++script.TextLineCount;
        pos = 0;
        return true;
    };
    while (*p != 0 && (count == 0 || characters < count)) {
        if (*p == '\n') {
            if (!endLine()) return 1;
            ++p;
            ++characters;
            continue;
        }
        int32_t length = SceneSequenceLength(*p);
        // A sequence cut short by the text's end is dropped.
        bool whole = true;
        // Stops at the first zero, so nothing behind the text's terminator is read.
        for (int32_t k = 1; k < length && whole; ++k) whole = p[k] != 0;
        if (!whole) break;
        // Wraps before a character that would leave no room for the terminating zero, so a
        // sequence is never split over two lines.
        if (pos + length >= kTalkLineSize && !endLine()) return 1;
        // The wrap above may have closed the last line; without this test the copy would write
        // behind the array.
        if (script.TextLineCount >= kCaptionLineCount) return 1;
        std::memcpy(script.TextLines[script.TextLineCount] + pos, p, static_cast<size_t>(length));
        pos += length;
        p += length;
        ++characters;
    }
    // The last line has no newline to close it. An empty text therefore still adds one empty line.
    if (script.TextLineCount < kCaptionLineCount) endLine();
    return 1;
}

int32_t TextColour(clsScriptDecoder*, stcScriptCallContext*, signed char r, signed char g, signed char b,
                   signed char a, short frames) {
    script.mSetCaptionColour(r, g, b, a, frames);
    return 1;
}

int32_t TextScale(clsScriptDecoder* decoder, stcScriptCallContext*, short sx, short sy, short frames) {
    // The operands are tenths of a percent: 1000 gives 1.0 and 500 gives 0.5.
    float x = static_cast<float>(sx) / 10.0f / 100.0f;
    float y = static_cast<float>(sy) / 10.0f / 100.0f;
    if (decoder->mScaleCharacters == 1) {
        x *= decoder->mScaleX;
        y *= decoder->mScaleY;
    }
    script.mSetCaptionScale(x, y, frames);
    return 1;
}

int32_t TextPosition(clsScriptDecoder* decoder, stcScriptCallContext*, short x, short y) {
    // Positions follow the decoder's object scale, while the caption's size follows its character
    // scale; the two switches are independent. With mScaleX 1.5, x 100 becomes 150.
    if (decoder->mScaleObjects == 1) {
        x = static_cast<short>(gTruncToInt32(static_cast<double>(x) * decoder->mScaleX));
        y = static_cast<short>(gTruncToInt32(static_cast<double>(y) * decoder->mScaleY));
    }
    script.TextX = x;
    script.TextY = y;
    return 1;
}

// Starts a fresh caption: the line count, x, band, colour and scale are all reset, so nothing set
// by earlier caption commands carries over. Colour, scale and position commands must therefore
// follow this one.
int32_t TextShow(clsScriptDecoder* decoder, stcScriptCallContext*, signed char mode, short y) {
    const float d = decoder->mScaleObjects == 1 ? decoder->mScaleY : 1.0f;
    const bool scaled = decoder->mScaleCharacters == 1;
    script.TextX = 0;
    script.TextShown = 1;
    script.TextLineCount = 0;
    script.TextBandHeight = 0;
    script.TextY = static_cast<int16_t>(gTruncToInt32(static_cast<double>(y) * d));
    // Only mode 4 has a band. At scale 1 and y 100 it lies at 98, two above the text.
    if (mode == 4) {
        script.TextBandHeight = 18;
        script.TextBandY = gTruncToInt32(static_cast<double>(y) - 2.0 * d);
    }
    script.mSetCaptionColour(100, 100, 100, 100, 0);
    script.mSetCaptionScale(scaled ? decoder->mScaleX : 1.0f, scaled ? decoder->mScaleY : 1.0f, 0);
    script.mSetCaptionMode(mode);
    return 1;
}

int32_t TextHide(clsScriptDecoder*, stcScriptCallContext*) {
    // Only the shown flag changes; the lines and their count stay.
    script.TextShown = 0;
    return 1;
}

int32_t SceneNop(clsScriptDecoder*, stcScriptCallContext*) { return 1; }
int32_t SceneNopByte(clsScriptDecoder*, stcScriptCallContext*, signed char) { return 1; }

int32_t BgLayerDepth(clsScriptDecoder*, stcScriptCallContext*, signed char layer, int depth) {
    if (SceneHooks().mBgSetLayerPriority != nullptr) SceneHooks().mBgSetLayerPriority(layer, depth);
    return 1;
}

int32_t BgImageLoad(clsScriptDecoder*, stcScriptCallContext*, unsigned char layer, unsigned short image) {
    if (layer > 2) return 1;
    const stcSceneServices& scene = SceneHooks();
    int32_t id = image;
    // 10000 is replaced before the comparison below, so the layer is compared by the real image
    // id.
    if (image == 10000) {
        id = gEpisodeBackgroundImage(g_EpisodeChapter, g_EpisodeEntry);
    }
    // An image the layer already holds is not read again.
    if (scene.mBgLayerImage != nullptr && scene.mBgLayerImage(layer) == id) return 1;
    // Comes before the test for no image, so that id 0 or 0xffff still drops the layer's old image
    // without loading another.
    if (scene.mBgSwapNow != nullptr) scene.mBgSwapNow(layer);
    if (id == 0 || id == 0xffff) return 1;
    char name[32];
    // Padded to at least four digits: 901 gives "bg0901.qbtx".
    std::snprintf(name, sizeof name, "bg%04d.qbtx", id);
    // Only starts the read; the show commands wait for it through mBgLayerLoading.
    if (scene.mBgLoadImage != nullptr) scene.mBgLoadImage(layer, id, name);
    return 1;
}

int32_t BgLayerColour(clsScriptDecoder*, stcScriptCallContext*, unsigned char layer, short r, short g, short b,
                      short a, short frames) {
    if (layer <= 2 && SceneHooks().mBgLayerColour != nullptr) SceneHooks().mBgLayerColour(layer, r, g, b, a, frames);
    return 1;
}

int32_t BgSlotShow(clsScriptDecoder*, stcScriptCallContext* context, unsigned char image, signed char slot) {
    return SceneShowLayer(context, image, slot);
}

int32_t BgShow(clsScriptDecoder*, stcScriptCallContext* context, unsigned char image) {
    return SceneShowLayer(context, image, 0);
}

int32_t WaitTalkAnime(clsScriptDecoder*, stcScriptCallContext* context, short slot) {
    return script.mIsPortraitPending(slot) ? SceneAgain(context) : 1;
}

int32_t TalkAnimeRelease(clsScriptDecoder*, stcScriptCallContext*) {
    script.mReleaseAllPortraits();
    return 1;
}

int32_t PortraitMove(clsScriptDecoder*, stcScriptCallContext*, short position, short dx, short dy, short frames) {
    if (position < 0 || position >= kPortraitPositionCount) return 1;
    stcPortraitPosition& p = script.Portraits[position];
    // The offset is in tenths and relative: from Value 40, dx 25 leads to 42.5.
    p.PosX.mStart(p.PosX.Value + static_cast<float>(dx) / 10.0f, frames);
    p.PosY.mStart(p.PosY.Value + static_cast<float>(dy) / 10.0f, frames);
    return 1;
}

int32_t PortraitScale(clsScriptDecoder*, stcScriptCallContext*, short position, short sx, short sy, short frames) {
    if (position < 0 || position >= kPortraitPositionCount) return 1;
    stcPortraitPosition& p = script.Portraits[position];
    // Unlike the move, the scale is absolute and in percent: 150 leads to 1.5 whatever the present
    // scale.
    p.ScaleX.mStart(static_cast<float>(sx) / 100.0f, frames);
    p.ScaleY.mStart(static_cast<float>(sy) / 100.0f, frames);
    return 1;
}

int32_t PortraitParams(clsScriptDecoder*, stcScriptCallContext*, short position, short keyA, short keyB, short value,
                       short frames) {
    if (position < 0 || position >= kPortraitPositionCount) return 1;
    stcPortraitPosition& p = script.Portraits[position];
    // A negative key keeps the present one, so a script can change the value alone.
    if (keyA >= 0) p.KeyA = keyA;
    if (keyB >= 0) p.KeyB = keyB;
    p.Value.mStart(static_cast<float>(value), frames);
    return 1;
}

int32_t UnitDamageRule(clsScriptDecoder*, stcScriptCallContext*, short classId, signed char mode, short value) {
    // Rule 1 divides the unit's maximum HP by the value: none of 0 or less.
    if (mode == 1 && value <= 0) return 1;
    if (SceneHooks().mUnitDamageRule != nullptr) SceneHooks().mUnitDamageRule(classId, mode, value);
    return 1;
}

int32_t BaseLayout(clsScriptDecoder*, stcScriptCallContext*, signed char group) {
    if (SceneHooks().mBaseLayoutGroup != nullptr) SceneHooks().mBaseLayoutGroup(group);
    return 1;
}

int32_t WaitAnimeTables(clsScriptDecoder*, stcScriptCallContext* context) {
    // Without the hook nothing counts as loading and the script goes on.
    return SceneHooks().mIsAnimeTableLoading != nullptr && SceneHooks().mIsAnimeTableLoading() ? SceneAgain(context) : 1;
}

}  // namespace Handlers
}  // namespace Script
