/*
 * Keeps two independent sets of global state: three archive handles and a fixed array of moving
 * points. gLoadAnmHiTables fills the handles; after that an entry name picks the language archive
 * if it holds the entry and the base archive otherwise, and a selection stays current until the
 * next one. Starting a motion turns its shape into one Bezier control point, and gUpdateArcMotions
 * then advances the owned slots by one step per call. A motion that reaches its end is not
 * released: it drifts on until it is freed, reset or started again.
 */
#include "game/rt560e/kit/system/arc_motion.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/rt560e/kit/system/language_info.h"

namespace {

stcAnmArchiveSet g_AnmArchives;
int32_t g_FlowThreshold = 0;

// gStartArcMotion and the update go by mOwner, while gAllocArcMotion and gGetArcMotion go by
// mInUse; a started slot has to carry both.
stcArcMotion g_ArcMotions[kArcMotionCount];
int32_t g_ArcMotionCount = 0;

constexpr const char* kBaseArchive = "Data/DATA/ANM_HI.dat";
// The base archive's damage has been named (once a run).
bool g_AnmHiReported = false;

// A size of 0 still counts as held; only a negative size means that the entry is absent.
bool Holds(const clsFileBasePtr& archive, const char* name) { return archive && archive->mGetSize(name) >= 0; }

void SetCurve(stcArcMotion& slot, const float start[3], const float shape[3], const float end[3]) {
    float d[3], u[3];
    for (int i = 0; i < 3; ++i) d[i] = end[i] - start[i];
    const float m = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (m > 0.0f) {
        for (int i = 0; i < 3; ++i) u[i] = d[i] / m;
    } else {
        // Start and end coincide: the line has no direction, so a fixed
        // axis stands in and the lift still points up.
        u[0] = 1.0f;
        u[1] = 0.0f;
        u[2] = 0.0f;
    }
    const float q = u[0] * u[0] + u[2] * u[2];
    const float r = -u[2] * u[1];
    const float s = -u[0] * u[1];
    // up is the world Y axis with its part along the line removed and side is up x u, so both
    // stand square to the line. Neither is normalised: their length is sqrt(q), so the lift is
    // full on a level line, about 0.71 of shape[2] on a 45 degree slope and nothing on a vertical
    // one.
    const float up[3] = {s, q, r};
    const float side[3] = {q * u[2] - r * u[1], r * u[0] - s * u[2], s * u[1] - q * u[0]};
    // Cut to whole degrees and brought into 0-359: 0.5 radians is 28.6 degrees and gives 28, while
    // -100.5 degrees gives -100 and then 260.
    int32_t degrees = static_cast<int32_t>(shape[1] * 180.0f / 3.1415927f) % 360;
    if (degrees < 0) degrees += 360;
    const float radians = static_cast<float>(degrees) * 3.1415927f * 0.0055555557f;
    const float sinA = std::sin(radians), cosA = std::cos(radians);
    for (int i = 0; i < 3; ++i) {
        slot.mStart[i] = start[i];
        slot.mEnd[i] = end[i];
        slot.mPosition[i] = start[i];
        slot.mLastStep[i] = 0.0f;
        const float base = start[i] + shape[0] * d[i];
        // The curve does not touch its control point: on a level line with shape[0] = 0.5 it
        // stands off by half of shape[2] at t = 0.5.
        slot.mControl[i] = base + shape[2] * (sinA * side[i] + cosA * up[i]);
    }
}

}  // namespace

// ---------------------------------------------------------------- archives

void stcAnmArchiveSet::mSelect(const char* name) { mCurrent = mArchiveFor(name); }

// A name that neither archive holds still gets the base, so the answer does not prove that the
// entry exists.
clsFileBasePtr stcAnmArchiveSet::mArchiveFor(const char* name) const {
    return Holds(mLanguage, name) ? mLanguage : mBase;
}

void gAnmHiLanguagePath(char* out, uint32_t capacity, const char* folder, uint32_t textLanguage) {
    static constexpr const char* kSuffix[6] = {"EN", "JP", "FR", "KO", "TW", "CN"};
    // The folder is joined without a separator, so it has to end in one. Numbers from 6 up share
    // the suffix of 1.
    std::snprintf(out, capacity, "%sANM_HI_%s.dat", folder, kSuffix[textLanguage < 6 ? textLanguage : 1]);
}

int32_t gLoadAnmHiTables() {
    const clsFileArchivePtr base = g_FileRegistry ? g_FileRegistry->mGetTovArchive(kBaseArchive) : clsFileArchivePtr();
    // Named once a run (the tables load again on every game reset), before
    // its animations find nothing one by one.
    const char* fault = g_FileRegistry && !base        ? "could not be opened"
                        : base && !base->mIsIndexSound() ? "is damaged"
                                                         : nullptr;
    // A null registry names no fault. A damaged base is reported but still installed below.
    if (fault != nullptr && !g_AnmHiReported) {
        g_AnmHiReported = true;
        std::fprintf(stderr, "startup: pack \"%s\" %s; its animations are not shown\n", kBaseArchive, fault);
    }
    g_AnmArchives.mBase = base.get();
    const stcLanguageInfo* language = gGetLanguageInfo();
    char path[kTovPathCapacity];
    gAnmHiLanguagePath(path, sizeof(path), language->mFolder, language->mTextLanguage);
    // These languages run on the base alone, and the path built above goes unused. Clearing the
    // handle also drops the archive of a language loaded earlier.
    if (language->mTextLanguage == 1 || language->mTextLanguage > 5 || !g_FileRegistry) {
        g_AnmArchives.mLanguage = nullptr;
    } else {
        g_AnmArchives.mLanguage = g_FileRegistry->mGetTovArchive(path).get();
    }
    g_AnmArchives.mCurrent = g_AnmArchives.mBase;
    return 1;
}

void gSelectArchive(const char* name) { g_AnmArchives.mSelect(name); }
clsFileBasePtr gGetArchiveFor(const char* name) { return g_AnmArchives.mArchiveFor(name); }
clsFileBasePtr gGetMainArchive() { return g_AnmArchives.mCurrent; }
void gSelectBaseArchive() { g_AnmArchives.mSelectBase(); }

void gReleaseAnmHiTables() {
    g_AnmArchives.mBase = nullptr;
    g_AnmArchives.mCurrent = nullptr;
    g_AnmArchives.mLanguage = nullptr;
}

void gSetFlowThreshold(int32_t value) { g_FlowThreshold = value; }
int32_t gGetFlowThreshold() { return g_FlowThreshold; }

// ---------------------------------------------------------------- arc motions

void gInitArcMotions() {
    std::memset(g_ArcMotions, 0, sizeof(g_ArcMotions));
    g_ArcMotionCount = 0;
}

void gResetArcMotions() { gInitArcMotions(); }

int32_t gStartArcMotion(uint8_t owner, const float start[3], const float shape[3], const float end[3],
                        int32_t frames, int32_t ease) {
    int32_t index = 0;
    while (index < kArcMotionCount && g_ArcMotions[index].mOwner != 0) ++index;
    // A full pool is noticed before the frame count is looked at, so -1 wins even when frames < 1.
    if (index == kArcMotionCount) return -1;
    if (frames < 1) return 0;
    stcArcMotion& slot = g_ArcMotions[index];
    slot.mOwner = owner;
    SetCurve(slot, start, shape, end);
    const float n = static_cast<float>(frames);
    slot.mSpeed = 1.0f / n;
    slot.mAcceleration = 0.0f;
    slot.mT = 0.0f;
    const int32_t c = ease < -100 ? -100 : ease > 100 ? 100 : ease;
    const int32_t k = (frames - 1) / 2;
    // With 1 or 2 frames k is 0 and would be divided by below, so such short motions keep an even
    // speed.
    if (c != 0 && k > 0) {
        if (c > 0 && c < 100) {
            // Speed climbs from j through the even speed 1/n at step k. Frames 5, ease 50: k = 2,
            // j = 0.1, acceleration 0.05, so the steps 0.1, 0.15, 0.2, 0.25, 0.3 add up to 1.
            const float j = static_cast<float>(100 - c) / 100.0f / n;
            slot.mSpeed = j;
            slot.mAcceleration = (1.0f / n - j) / static_cast<float>(k);
        } else {
            // Speed falls through 1/n instead. Frames 5, ease -50: j = -0.1, speed 0.3,
            // acceleration -0.05, so the steps 0.3, 0.25, 0.2, 0.15, 0.1 add up to 1. Ease 100 and
            // -100 both give j = 0 and start at twice the even speed.
            const float h = c == 100 ? 0.0f : static_cast<float>(-(100 + c));
            const float j = h / 100.0f / n;
            slot.mSpeed = 2.0f / n + j;
            slot.mAcceleration = -(1.0f / n + j) / static_cast<float>(k);
        }
    }
    slot.mInUse = 1;
    ++g_ArcMotionCount;
    return index;
}

int32_t gStartArcMotionInSlot(int32_t number, uint8_t owner, const float start[3], const float shape[3],
                              const float end[3], int32_t frames) {
    // The number counts from 1 but the answer from 0: number 5 fills and answers slot 4, the form
    // gFreeArcMotion takes.
    if (frames <= 0 || number < 1 || number > kArcMotionCount) return 0;
    stcArcMotion& slot = g_ArcMotions[number - 1];
    slot.mOwner = owner;
    SetCurve(slot, start, shape, end);
    slot.mSpeed = 1.0f / static_cast<float>(frames);
    slot.mAcceleration = 0.0f;
    slot.mT = 0.0f;
    slot.mInUse = 1;
    ++g_ArcMotionCount;
    return number - 1;
}

// The slot is cleared but not marked in use, so a second call before the slot is started answers
// the same number.
int32_t gAllocArcMotion() {
    for (int32_t i = 0; i < kArcMotionCount; ++i) {
        if (g_ArcMotions[i].mInUse == 0) {
            std::memset(&g_ArcMotions[i], 0, sizeof(stcArcMotion));
            return i + 1;
        }
    }
    return 0;
}

void gFreeArcMotion(int32_t index) {
    if (index < 0 || index >= kArcMotionCount) return;
    stcArcMotion& slot = g_ArcMotions[index];
    // Freeing a free slot twice must not drive the count below the slots in use.
    if (slot.mInUse && g_ArcMotionCount > 0) --g_ArcMotionCount;
    slot.mInUse = 0;
    slot.mOwner = 0;
}

int32_t gCountArcMotions() { return g_ArcMotionCount; }

float gGetArcMotionPos(int32_t index, float* x, float* y, float* z) {
    if (index < 0 || index >= kArcMotionCount || g_ArcMotions[index].mOwner == 0) return -1.0f;
    const stcArcMotion& slot = g_ArcMotions[index];
    *x = slot.mPosition[0];
    *y = slot.mPosition[1];
    *z = slot.mPosition[2];
    return slot.mT;
}

stcArcMotion* gGetArcMotion(int32_t number) {
    if (number < 1 || number > kArcMotionCount || !g_ArcMotions[number - 1].mInUse) return nullptr;
    return &g_ArcMotions[number - 1];
}

void gUpdateArcMotions() {
    for (stcArcMotion& slot : g_ArcMotions) {
        if (slot.mOwner == 0) continue;
        // The step uses the speed from before the acceleration; the easing sums in gStartArcMotion
        // count on this order.
        slot.mT += slot.mSpeed;
        slot.mSpeed += slot.mAcceleration;
        if (slot.mT > 1.0f) {
            // Past the end the point goes straight on by its last step along the curve. mT keeps
            // growing, so an answer above 1 from gGetArcMotionPos tells that the end was passed.
            for (int i = 0; i < 3; ++i) slot.mPosition[i] += slot.mLastStep[i];
            continue;
        }
        const float t = slot.mT, o = 1.0f - t;
        for (int i = 0; i < 3; ++i) {
            const float next = o * o * slot.mStart[i] + 2.0f * t * o * slot.mControl[i] + t * t * slot.mEnd[i];
            slot.mLastStep[i] = next - slot.mPosition[i];
            slot.mPosition[i] = next;
        }
    }
}
