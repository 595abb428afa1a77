/*
 * Turns a manager's tree of tracks into queued draw items. An item hands its root track the state
 * built by the manager; a track reads its current key, blends it with the next one, puts its
 * matrix and colours under its parent's, visits its children with the result and then queues its
 * own quad. The draw context is shared by the whole walk and carries the running depth bias and
 * the current item. anmBuildModulateTable has to run before the first evaluation. A second,
 * simpler walk collects hit areas from the same kind of tree.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "anm/anm_play.h"
#include "core/assert.h"

uint8_t g_AnmModulateTable[256][256];

namespace {

constexpr uint32_t kDefaultColour = 0xFF808080u;
constexpr float kPi = 3.141592f;

uint8_t Byte(uint32_t v, int i) { return static_cast<uint8_t>(v >> (8 * i)); }

stcAnmColourSet DefaultColourSet() { return {{kDefaultColour, kDefaultColour, kDefaultColour, kDefaultColour, 0}}; }

}  // namespace

// ---- matrices ------------------------------------------------------------------------------------

void anmMatrixIdentity(stcAnmMatrix3* m) {
    *m = {};
    m->m[0][0] = m->m[1][1] = m->m[2][2] = 1.0f;
}

void anmMatrixMultiply(stcAnmMatrix3* out, const stcAnmMatrix3& a, const stcAnmMatrix3& b) {
    stcAnmMatrix3 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
        }
    }
    *out = r;
}

// Like the two helpers after it, multiplies on the right, so calls act on a point in the order
// they are written: scaling by 2 and then moving by 10 takes x = 3 to 16.
void anmMatrixScale(stcAnmMatrix3* m, float x, float y) {
    stcAnmMatrix3 s;
    anmMatrixIdentity(&s);
    s.m[0][0] = x;
    s.m[1][1] = y;
    anmMatrixMultiply(m, *m, s);
}

void anmMatrixTranslate(stcAnmMatrix3* m, float x, float y) {
    stcAnmMatrix3 t;
    anmMatrixIdentity(&t);
    t.m[2][0] = x;
    t.m[2][1] = y;
    anmMatrixMultiply(m, *m, t);
}

void anmMatrixRotate(stcAnmMatrix3* m, float radians) {
    stcAnmMatrix3 r;
    anmMatrixIdentity(&r);
    const float c = std::cos(radians), s = std::sin(radians);
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    anmMatrixMultiply(m, *m, r);
}

// Folds the angle into -180..180 first: 270 becomes -90 and 540 becomes 180.
float anmDegreesToRadians(int32_t degrees) {
    int32_t d = degrees % 360;
    if (d < -180) d += 360;
    if (d > 180) d -= 360;
    return static_cast<float>(d) * 0.0174533f;
}

// ---- colours -------------------------------------------------------------------------------------

void anmBuildModulateTable() {
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            // 128 is neutral and larger factors brighten up to the clamp: 200 with 128 gives 200,
            // 200 with 64 gives 100, and 200 with 200 would give 312 and is held at 255.
            const int v = x * y / 128;
            g_AnmModulateTable[x][y] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    }
}

// The two inputs have opposite byte orders: c keeps alpha in its top byte, p in its lowest, and
// the result follows p. 0xFF808080 with 0x112233FF gives 0x112233FF. Swapping the arguments would
// mix alpha with a colour byte.
uint32_t anmModulate(uint32_t c, uint32_t p) {
    const uint32_t b0 = Byte(c, 3) * Byte(p, 0) / 255;
    const uint32_t b1 = g_AnmModulateTable[Byte(c, 2)][Byte(p, 1)];
    const uint32_t b2 = g_AnmModulateTable[Byte(c, 1)][Byte(p, 2)];
    const uint32_t b3 = g_AnmModulateTable[Byte(c, 0)][Byte(p, 3)];
    return b0 | b1 << 8 | b2 << 16 | b3 << 24;
}

bool anmColourSetsEqual(const stcAnmColourSet& a, const stcAnmColourSet& b) {
    return std::memcmp(a.colour, b.colour, sizeof a.colour) == 0;
}

void stcAnmDrawState::mInit() {
    anmMatrixIdentity(&matrix);
    for (uint32_t& c : colours) c = kDefaultColour;
    colourFlag = 0;
    matrixFlag = 0;
    reserved[0] = reserved[1] = 0;
}

// Clears matrixFlag but not the matrix, so mRootState calls it before it builds its matrix and
// sets the flag. The default colour leaves colourFlag at 0.
void stcAnmDrawState::mSetColour(uint32_t colour) {
    for (uint32_t& c : colours) c = colour;
    colourFlag = colour != kDefaultColour ? 1 : 0;
    matrixFlag = 0;
}

void stcAnmDrawState::mResetColours() {
    for (uint32_t& c : colours) c = kDefaultColour;
    colourFlag = 0;
    matrixFlag = 0;
}

void stcAnmDrawState::mCopyFrom(const stcAnmDrawState& other, uint32_t colour) {
    matrix = other.matrix;
    for (uint32_t& c : colours) c = colour;
    colourFlag = 0;
}

// Own colours go in first and the parent's second, as the byte orders in anmModulate require. The
// result is in the parent's order, ready for the next level down.
void stcAnmDrawState::mModulate(const uint32_t parent[5]) {
    for (int i = 0; i < 5; ++i) colours[i] = anmModulate(colours[i], parent[i]);
}

// ---- interpolation -------------------------------------------------------------------------------

namespace {

void ReadPoints(const stcAnmEntry* entry, int32_t first, int32_t count, int16_t out[10][2]) {
    for (int32_t i = 0; i < count; ++i) {
        stcAnmPoint p = {0, 0};
        entry->mGetPoint(first + i, &p);
        out[i][0] = p.x;
        out[i][1] = p.y;
    }
}

// Puts the track's own transform at (px, py) in its parent's space. Without
// a rotation or scale on either side only the parent's scale and offset
// apply, so the full product is skipped.
void PlaceUnderParent(stcAnmDrawState* state, const stcAnmDrawState& parent, float px, float py) {
    if (state->matrixFlag != 0 || parent.matrixFlag != 0) {
        // The track's own matrix holds scale and rotation alone up to here, so its translation row
        // is free for the position. The flag set below passes down the tree, keeping later levels
        // on the full product.
        state->matrix.m[2][0] = px;
        state->matrix.m[2][1] = py;
        anmMatrixMultiply(&state->matrix, state->matrix, parent.matrix);
        state->matrixFlag = 1;
    } else {
        anmMatrixIdentity(&state->matrix);
        // A parent without the flag can still be scaled, so its diagonal is carried on: scale 2,
        // offset 10 and px = 5 give 20.
        state->matrix.m[0][0] = parent.matrix.m[0][0];
        state->matrix.m[1][1] = parent.matrix.m[1][1];
        state->matrix.m[2][0] = parent.matrix.m[0][0] * px + parent.matrix.m[2][0];
        state->matrix.m[2][1] = parent.matrix.m[1][1] * py + parent.matrix.m[2][1];
    }
}

}  // namespace

// Blends key keyIndex with the one after it. False means the key stands still (control is 0, it is
// the track's last, or a record cannot be read); out is then not filled and the caller uses the
// key's own transform.
bool anmInterpolateKey(const clsAnimPlayThread* track, const stcAnmTrackHeader& header, const stcAnmKey& k,
                       int32_t keyIndex, int32_t t, const stcAnmEntry* entry, const stcAnmSprite& sprite,
                       stcAnmKeyValues* out) {
    (void)track;
    if (k.control == 0 || keyIndex + 1 >= header.firstKey + header.keyCount) return false;
    stcAnmKey k2;
    stcAnmTransform r, r2;
    if (!entry->mGetKey(keyIndex + 1, &k2) || !entry->mGetTransform(k.transform, &r) ||
        !entry->mGetTransform(k2.transform, &r2))
        return false;
    // t counts frames in 1/65536 steps: keys at frames 10 and 20 with t = 15 * 65536 give f = 0.5.
    // Two keys on one frame give f = 0 instead of a division by zero.
    const float span = static_cast<float>(k2.frame) * 65536.0f - static_cast<float>(k.frame) * 65536.0f;
    const float f = span != 0.0f ? (static_cast<float>(t) - static_cast<float>(k.frame) * 65536.0f) / span : 0.0f;
    const float p0x = r.x, p0y = r.y, p1x = r2.x, p1y = r2.y;
    int32_t params[4];
    // Action 3 follows a Hermite curve between the two positions. params holds two tangent angles
    // in degrees and two lengths in percent of the distance: at distance 200 a length of 50 gives
    // a tangent of 100. Without readable params the path is a straight line.
    if (k.action == 3 && k.param >= 0 && entry->mGetParams(k.param, 4, params)) {
        const float length = std::sqrt((p1x - p0x) * (p1x - p0x) + (p1y - p0y) * (p1y - p0y)) / 100.0f;
        const float a1 = static_cast<float>(params[0] % 360) * kPi / 180.0f;
        const float a2 = static_cast<float>(params[1] % 360) * kPi / 180.0f;
        const float t0x = std::cos(a1) * params[2] * length, t0y = std::sin(a1) * params[2] * length;
        const float t1x = std::cos(a2) * params[3] * length, t1y = std::sin(a2) * params[3] * length;
        const float f2 = f * f, f3 = f2 * f;
        const float h00 = 2 * f3 - 3 * f2 + 1, h10 = f3 - 2 * f2 + f, h01 = -2 * f3 + 3 * f2, h11 = f3 - f2;
        const float hx = h00 * p0x + h10 * t0x + h01 * p1x + h11 * t1x;
        const float hy = h00 * p0y + h10 * t0y + h01 * p1y + h11 * t1y;
        // Cuts the distance moved, not the position, so rounding goes towards the first key: from
        // 10 to a curve value of 7.6 the move of -2.4 becomes -2, giving 8.
        out->x = p0x + std::trunc(hx - p0x);
        out->y = p0y + std::trunc(hy - p0y);
    } else {
        out->x = p0x + (p1x - p0x) * f;
        out->y = p0y + (p1y - p0y) * f;
    }
    // Kind 1 uses ten points, five corners followed by five texture offsets; kind 0 takes its
    // pivot from a single point.
    const int32_t count = header.kind == 1 ? 10 : 1;
    int16_t a[10][2] = {}, b[10][2] = {};
    ReadPoints(entry, r.point, count, a);
    ReadPoints(entry, r2.point, count, b);
    for (int32_t i = 0; i < count; ++i) {
        for (int c = 0; c < 2; ++c) {
            out->points[i][c] = static_cast<int16_t>(anmTruncate(a[i][c] + (b[i][c] - a[i][c]) * f));
        }
    }
    if (k.action == 5) {
        // The scale stays the key's own until the next key.
        out->scaleX = r.scaleX;
        out->scaleY = r.scaleY;
    } else {
        out->scaleX = r.scaleX + (r2.scaleX - r.scaleX) * f;
        out->scaleY = r.scaleY + (r2.scaleY - r.scaleY) * f;
    }
    // Two rotations of a file may lie further apart than an int32_t holds.
    out->rotation =
        k.action == 4 ? 0.0f : static_cast<float>(r.rotation) + static_cast<float>(int64_t{r2.rotation} - r.rotation) * f;
    out->hasColours = false;
    if (k.colourSet != k2.colourSet) {
        stcAnmColourSet s1 = DefaultColourSet(), s2 = DefaultColourSet();
        if (k.colourSet >= 0) entry->mGetColourSet(k.colourSet, &s1);
        if (k2.colourSet >= 0) entry->mGetColourSet(k2.colourSet, &s2);
        for (int i = 0; i < 5; ++i) {
            uint32_t c = 0;
            for (int byte = 0; byte < 4; ++byte) {
                // Each byte is blended by itself so that none carries into its neighbour: 0x80 to
                // 0xFF at f = 0.5 gives 191.
                const int32_t from = Byte(s1.colour[i], byte), to = Byte(s2.colour[i], byte);
                c |= (static_cast<uint32_t>(anmTruncate(from + (to - from) * f)) & 0xFF) << (8 * byte);
            }
            out->colours[i] = c;
        }
        out->hasColours = true;
    }
    out->hasRect = false;
    stcAnmSprite next;
    // Action 6 slides the sprite's rectangle towards the next key's; image, palette and flips stay
    // those of the current key.
    if (k.action == 6 && entry->mGetSprite(k2.sprite, &next)) {
        const int16_t from[4] = {sprite.u, sprite.v, sprite.w, sprite.h};
        const int16_t to[4] = {next.u, next.v, next.w, next.h};
        for (int i = 0; i < 4; ++i) {
            out->rect[i] = static_cast<int16_t>(anmTruncate(from[i] + (to[i] - from[i]) * f));
        }
        out->hasRect = true;
    }
    return true;
}

// ---- track evaluation ----------------------------------------------------------------------------

bool clsAnimPlayThread::mEvaluateScreen(stcAnmDrawContext* context, const stcAnmDrawState& parent,
                                        const stcAnmSprite* inherited) {
    return mEvaluate(context, parent, inherited, false);
}

bool clsAnimPlayThread::mEvaluateWorld(stcAnmDrawContext* context, const stcAnmDrawState& parent,
                                       const stcAnmSprite* inherited) {
    return mEvaluate(context, parent, inherited, true);
}

// The children are evaluated before this track queues its own quad, so at equal priority theirs
// are drawn first.
bool clsAnimPlayThread::mEvaluate(stcAnmDrawContext* context, const stcAnmDrawState& parent,
                                  const stcAnmSprite* inherited, bool world) {
    clsAnimPlayItem* item = context->item;
    const int32_t c0 = context->quadCount;
    // The sum is taken in 64 bits and held to the int32_t range, because signed overflow would be
    // undefined. The step comes before the first early return, so a track that draws nothing still
    // uses one; with depthStep 1 the biases run 0, 0.1, 0.2.
    const int64_t next = int64_t(c0) + context->depthStep;
    context->quadCount = next > INT32_MAX ? INT32_MAX : next < INT32_MIN ? INT32_MIN : int32_t(next);
    const float bias = static_cast<float>(c0) * 0.1f;

    stcAnmTrackHeader header;
    if (!mGetHeader(&header)) return false;
    // Blocks only the image lookup and this track's own quad; children and a spawned item are
    // still evaluated.
    bool permitted = true;
    if ((header.source & 0xFFFFFF) != 0 && imageEntry == nullptr) permitted = false;
    if ((header.source & 0x0F000000) != 0 && part == nullptr) permitted = false;

    stcAnmDrawState state;
    state.mInit();
    stcAnmKey k;
    const bool hasKey = mGetCurrentKey(&k);
    stcAnmSprite sprite = {};
    if (hasKey) {
        entry->mGetSprite(k.sprite, &sprite);
        // Such a key has nothing to show or to pass on. An empty sprite with children goes on,
        // since its transform still places them.
        if ((sprite.w == 0 || sprite.h == 0) && mSpawnedChild(item) == nullptr && mFirstChild() == nullptr &&
            k.param < 0)
            return false;
    }

    const stcAnmEntry* e = imageEntry != nullptr ? imageEntry : item->entry;
    clsTovTexture* image = nullptr;
    clsTovTexture* palette = nullptr;
    uint16_t imageWidth = 0, imageHeight = 0;
    if (permitted && hasKey && e != nullptr) {
        // The first choice that applies wins: the part's override if not negative, the item's if
        // below 128, then the sprite's own.
        int32_t paletteIndex;
        if (part != nullptr && part->variant1 >= 0) {
            paletteIndex = part->variant1;
        } else if (item->variant1 < 128) {
            paletteIndex = item->variant1;
        } else {
            paletteIndex = sprite.palette;
        }
        int32_t imageIndex = sprite.image;
        if (e->id == 3705 && anmGetOption(0) == 5) imageIndex = paletteIndex;
        if (paletteIndex < 0 || paletteIndex >= e->paletteCount) paletteIndex = 0;
        image = e->mImageTexture(imageIndex);
        stcAnmImageInfo info;
        const bool slotLoaded = table >= 0 && table < kAnmFileTableCount && g_AnimeFileTables[table].mIsLoaded();
        if (!slotLoaded || (e->mGetImageInfo(imageIndex, &info) && info.format == kAnmImageFormat8)) {
            palette = e->mPaletteTexture(paletteIndex);
        }
        e->mGetImageSize(imageIndex, &imageWidth, &imageHeight);
    }

    float px = 0.0f, py = 0.0f, sx = 100.0f, sy = 100.0f, rotation = 0.0f;
    int16_t points[10][2] = {};
    int16_t rect[4] = {sprite.u, sprite.v, sprite.w, sprite.h};
    if (hasKey) {
        stcAnmColourSet set;
        if (k.colourSet >= 0 && entry->mGetColourSet(k.colourSet, &set)) {
            static constexpr int kSlot[5] = {0, 1, 3, 2, 4};
            for (int i = 0; i < 5; ++i) state.colours[i] = set.colour[kSlot[i]];
            state.colourFlag = 1;
        }
        stcAnmKeyValues values;
        if (anmInterpolateKey(this, header, k, key, item->time, entry, sprite, &values)) {
            px = values.x;
            py = values.y;
            std::memcpy(points, values.points, sizeof points);
            sx = values.scaleX;
            sy = values.scaleY;
            rotation = values.rotation;
            if (values.hasColours) std::memcpy(state.colours, values.colours, sizeof state.colours);
            if (values.hasRect) std::memcpy(rect, values.rect, sizeof rect);
            state.colourFlag = 1;
        } else {
            stcAnmTransform r = {};
            entry->mGetTransform(k.transform, &r);
            px = r.x;
            py = r.y;
            sx = r.scaleX;
            sy = r.scaleY;
            rotation = static_cast<float>(r.rotation);
            const int32_t count = header.kind == 1 ? 10 : 1;
            for (int32_t i = 0; i < count; ++i) {
                stcAnmPoint p = {0, 0};
                entry->mGetPoint(r.point + i, &p);
                points[i][0] = p.x;
                points[i][1] = p.y;
            }
        }
        if (sx != 100.0f || sy != 100.0f || rotation != 0.0f) {
            anmMatrixIdentity(&state.matrix);
            anmMatrixScale(&state.matrix, sx / 100.0f, sy / 100.0f);
            anmMatrixRotate(&state.matrix, rotation * kPi / 180.0f);
            state.matrixFlag = 1;
        }
    }
    // Has to come before the child loop, since children take this state as their parent.
    PlaceUnderParent(&state, parent, px, py);
    if (parent.colourFlag != 0) {
        state.mModulate(parent.colours);
        state.colourFlag = 1;
    }

    bool drawn = false;
    for (clsAnimPlayThread* child = mFirstChild(); child != nullptr; child = child->mNext()) {
        drawn |= child->mEvaluate(context, state, inherited, world);
    }
    if (!hasKey) return drawn;
    // A spawned item takes the place of this track's own quad. It gets the sprite inherited from
    // further up if there is one, otherwise this key's, and its tracks add that sprite's priority
    // to their own.
    if (clsAnimPlayItem* child = mSpawnedChild(item)) {
        child->inherited = inherited != nullptr ? *inherited : sprite;
        child->hasInherited = true;
        if (world) {
            child->mEvaluateWorld(context, state);
        } else {
            child->mEvaluateScreen(context, state);
        }
        // The spawned item has put itself into the context; the tracks still to come belong to
        // this item and read it from there.
        context->item = item;
        return true;
    }
    if (!permitted || rect[2] == 0 || rect[3] == 0) return drawn;

    float corners[5][2] = {};
    if (header.kind == 0) {
        const float w = rect[2], h = rect[3];
        // Edges are measured from the pivot. A flip swaps two edges, so the picture turns over
        // while the area stays: width 32 and pivot 8 give -8 and 24, flipped 24 and -8.
        float left = -points[0][0], right = w - points[0][0];
        float top = -points[0][1], bottom = h - points[0][1];
        if (sprite.flipX != 0) std::swap(left, right);
        if (sprite.flipY != 0) std::swap(top, bottom);
        const float pts[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
        std::memcpy(corners, pts, sizeof pts);
    } else if (header.kind == 1) {
        for (int i = 0; i < 5; ++i) {
            corners[i][0] = sprite.flipX != 0 ? -points[i][0] : points[i][0];
            corners[i][1] = sprite.flipY != 0 ? -points[i][1] : points[i][1];
        }
    }
    const stcAnmMatrix3& m = state.matrix;
    // The fifth point is transformed too and becomes the centre. The manager's screen position is
    // added last, so the matrix does not turn or scale it.
    for (auto& point : corners) {
        const float x = point[0], y = point[1];
        point[0] = x * m.m[0][0] + y * m.m[1][0] + m.m[2][0] + context->offsetX;
        point[1] = x * m.m[0][1] + y * m.m[1][1] + m.m[2][1] + context->offsetY;
    }
    float depth;
    if (world) {
        const int64_t cx = anmTruncate((corners[0][0] + corners[1][0] + corners[2][0] + corners[3][0]) / 4);
        const int64_t cy = anmTruncate((corners[0][1] + corners[1][1] + corners[2][1] + corners[3][1]) / 4);
        const float dx = corners[0][0] - float(cx), dy = corners[0][1] - float(cy);
        // The margin is twice the distance from the centre to the first corner: a quad that is 40
        // by 30 on the screen has 25 and so r = 50, and is dropped once its centre is past x =
        // 690.
        const int64_t r = 2 * int64_t(anmTruncate(std::sqrt(dx * dx + dy * dy)));
        if (cx < -640 - r || cx > 640 + r || cy < -360 - r || cy > 360 + r) return drawn;
        // The bias is taken from z and w alike: depthBase 90, w 100 and bias 0.1 give 89.9 / 99.9,
        // a little under 0.9. The test on w keeps the divisor positive.
        const float w = context->w - bias;
        if (!(w > 1e-6f)) return drawn;
        depth = (context->depthBase - bias) / w;
    } else {
        depth = (context->depthBase - bias) / 65536.0f;
    }

    int32_t variant2;
    if (part != nullptr && part->variant2 >= 0) {
        variant2 = part->variant2;
    } else if (item->variant2 < 128) {
        variant2 = item->variant2;
    } else {
        variant2 = sprite.variant;
    }
    clsAnimPlayManager* manager = context->manager;
    // The manager's override wins over the sprite. Without it the modes 2, 3 and 4 pass and the
    // rest become 7, so mode 1 comes only from an override; blend1 below depends on that.
    int32_t blend;
    if (manager != nullptr && manager->blendOverride != -1) {
        blend = manager->blendOverride;
    } else {
        blend = sprite.blend == 2 || sprite.blend == 3 || sprite.blend == 4 ? sprite.blend : 7;
    }

    stcAnmDrawItem* out = anmAllocDrawItem();
    if (out == nullptr) {
        Zant::Core::ReportAssertion("pDrawBuf", "playthread", __LINE__);
        return drawn;
    }
    out->invWidth = imageWidth != 0 ? 1.0f / imageWidth : 0.0f;
    out->invHeight = imageHeight != 0 ? 1.0f / imageHeight : 0.0f;
    out->depth = depth;
    out->primitive = header.kind + 4;
    out->image = image;
    out->palette = palette;
    std::memcpy(out->corners, corners, sizeof out->corners);
    out->centre[0] = corners[4][0];
    out->centre[1] = corners[4][1];
    std::memcpy(out->colours, state.colours, sizeof out->colours);
    for (int i = 0; i < 5; ++i) {
        out->texOffsets[2 * i] = header.kind == 1 ? points[5 + i][0] : 0;
        out->texOffsets[2 * i + 1] = header.kind == 1 ? points[5 + i][1] : 0;
    }
    out->blend = blend;
    out->variant2 = variant2;
    // The draw class fills the top four bits: class 2 with sub-key 5 gives 0x2005. A sub-key above
    // 0xFFF would run into the class.
    out->sortValue = static_cast<uint16_t>((item->drawClass << 12) | (manager != nullptr ? manager->sortSubKey : 0));
    out->drawFlagNibble = static_cast<uint8_t>(header.source >> 28);
    uint32_t priority = static_cast<uint8_t>(sprite.priority);
    if (item->spawner != nullptr && inherited != nullptr) priority += static_cast<uint8_t>(inherited->priority);
    // The sum wraps at 256: 200 and 100 give 44.
    out->priority = static_cast<uint8_t>(priority);
    out->sprite = sprite;
    out->sprite.u = rect[0];
    out->sprite.v = rect[1];
    out->sprite.w = rect[2];
    out->sprite.h = rect[3];
    out->blend1 = blend == 1 && manager != nullptr && manager->blend1 != 0 ? 1 : 0;
    anmQueueDrawItem(out);
    return true;
}

// ---- items -------------------------------------------------------------------------------------

bool clsAnimPlayItem::mEvaluateScreen(stcAnmDrawContext* context, const stcAnmDrawState& parent) {
    if (visible == 0 || entry == nullptr || anim < 0 || root == nullptr) return false;
    // Has to be set before the root track runs, because the tracks read the time and the overrides
    // from it.
    context->item = this;
    return root->mEvaluateScreen(context, parent, hasInherited ? &inherited : nullptr);
}

bool clsAnimPlayItem::mEvaluateWorld(stcAnmDrawContext* context, const stcAnmDrawState& parent) {
    if (visible == 0 || entry == nullptr || anim < 0 || root == nullptr) return false;
    context->item = this;
    return root->mEvaluateWorld(context, parent, hasInherited ? &inherited : nullptr);
}

namespace {

// One track of the hit-area tree and its children: the areas go under root.
void CollectTrack(const clsAnimPlayThread* track, const stcAnmDrawContext& context, const stcAnmDrawState& parent,
                  stcAnmHitArea* root) {
    stcAnmTrackHeader header;
    if (!track->mGetHeader(&header)) return;
    stcAnmDrawState state;
    state.mInit();
    stcAnmKey k;
    const bool hasKey = track->mGetCurrentKey(&k);
    stcAnmSprite sprite = {};
    stcAnmPoint pivot = {0, 0};
    float px = 0.0f, py = 0.0f;
    if (hasKey) {
        track->entry->mGetSprite(k.sprite, &sprite);
        // Only the current key is used, without blending, so hit areas jump from key to key.
        stcAnmTransform r = {};
        track->entry->mGetTransform(k.transform, &r);
        track->entry->mGetPoint(r.point, &pivot);
        // Hit areas live in a space whose y points up.
        px = r.x;
        py = -static_cast<float>(r.y);
        if (r.scaleX != 100 || r.scaleY != 100 || r.rotation != 0) {
            anmMatrixScale(&state.matrix, r.scaleX / 100.0f, r.scaleY / 100.0f);
            // Turning y over reverses the sense of rotation, hence the negated angle.
            anmMatrixRotate(&state.matrix, -static_cast<float>(r.rotation) * kPi / 180.0f);
            state.matrixFlag = 1;
        }
    }
    PlaceUnderParent(&state, parent, px, py);
    for (const clsAnimPlayThread* child = track->mFirstChild(); child != nullptr; child = child->mNext()) {
        CollectTrack(child, context, state, root);
    }
    // Tested after the children, so a track without an area of its own still passes its transform
    // on.
    if (!hasKey || k.action != kAnmActionHitArea || k.param < 0) return;
    if (sprite.w == 0 && sprite.h == 0) return;
    int32_t value = 0;
    if (!track->entry->mGetParams(k.param, 1, &value)) return;
    // With y up, bottom is the smaller value: pivot (8, 20) and size 32 by 40 give left -8, right
    // 24, top 20, bottom -20.
    float left = -pivot.x, right = static_cast<float>(sprite.w - pivot.x);
    float top = pivot.y, bottom = static_cast<float>(pivot.y - sprite.h);
    // A mirrored root matrix from mRootState negates this axis; swapping the edges keeps corner 0
    // on the left.
    if (context.mirrorX != 0) std::swap(left, right);
    if (context.mirrorY != 0) std::swap(top, bottom);
    stcAnmHitArea* area = g_AnmTableControl.mTakeChildHitArea(root);
    if (area == nullptr) return;
    const float corners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    const stcAnmMatrix3& m = state.matrix;
    for (int i = 0; i < 4; ++i) {
        const float x = corners[i][0], y = corners[i][1];
        area->corner[i][0] = x * m.m[0][0] + y * m.m[1][0] + m.m[2][0];
        area->corner[i][1] = x * m.m[0][1] + y * m.m[1][1] + m.m[2][1];
    }
    area->key = value;
}

}  // namespace

void clsAnimPlayItem::mCollectHitAreas(stcAnmDrawContext* context, const stcAnmDrawState& parent) {
    if (context == nullptr || context->manager == nullptr || entry == nullptr || anim < 0) return;
    // Without a track tree of its own the item's areas come from its drawing tree.
    const clsAnimPlayThread* tree = hitTrack != nullptr ? hitTrack : root;
    if (tree == nullptr) return;
    clsAnimPlayManager* manager = context->manager;
    // The root is taken on first need and reused; later calls add to it until anmResetHitAreaPool
    // takes the areas back and clears the pointer.
    if (manager->hitRoot == nullptr) manager->hitRoot = g_AnmTableControl.mTakeHitArea();
    if (manager->hitRoot == nullptr) return;
    CollectTrack(tree, *context, parent, manager->hitRoot);
}
