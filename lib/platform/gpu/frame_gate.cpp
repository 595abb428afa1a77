/*
 * Holds a flag for whether frames are drawn and at most one request to save a presented picture.
 * CapturePresent stores the path and raises the pending flag under a lock; WritePendingCapture
 * takes both back under that lock, then reads the window's back buffer and writes it out with the
 * lock released, so slow file work holds up no new request. The reading needs the GL context
 * current on the calling thread.
 */
#include "platform/gpu/frame_gate.h"

#include <epoxy/gl.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/os/containers.h"

namespace platform::gpu {
namespace {

constexpr size_t kMaxCapturePath = 4095;

std::atomic<bool> g_FramesDrawn{true};
std::atomic<bool> g_CapturePending{false};
std::mutex g_CaptureLock;
String g_CapturePath;  // under g_CaptureLock

// The window's back buffer, rows from the top, 3 bytes a pixel.
Vector<uint8_t> ReadWindowPicture(int32_t width, int32_t height) {
    // Rows have no padding, which relies on the GL_PACK_ALIGNMENT of 1 set with the context. At
    // GL's default of 4, a width of 5 would give rows of 16 bytes, not 15, and overrun the buffer.
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    Vector<uint8_t> bottomUp(rowBytes * static_cast<size_t>(height));
    GLint readBinding = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
    Vector<uint8_t> topDown(bottomUp.size());
    for (int32_t row = 0; row < height; ++row) {
        // GL returns the bottom row first: with a height of 3, row 0 comes from row 2.
        std::memcpy(topDown.data() + static_cast<size_t>(row) * rowBytes,
                    bottomUp.data() + static_cast<size_t>(height - 1 - row) * rowBytes, rowBytes);
    }
    return topDown;
}

// Writes the picture beside `path` and renames it over; false with errno's
// reason named on standard error.
bool WritePicture(const String& path, int32_t width, int32_t height, const Vector<uint8_t>& pixels) {
    // In the same directory, so the rename stays within one file system.
    const String temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "frame capture: %s cannot be written: %s\n", temporary.c_str(), std::strerror(errno));
        return false;
    }
    const bool written = std::fprintf(file, "P6\n%d %d\n255\n", width, height) > 0 &&
                         std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
    // Buffered data may reach the disk only now, so a failed close counts as a failed write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "frame capture: %s could not be written whole\n", temporary.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "frame capture: %s cannot be made: %s\n", path.c_str(), std::strerror(errno));
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

void SetFramesDrawn(bool drawn) { g_FramesDrawn.store(drawn, std::memory_order_relaxed); }

bool FramesDrawn() { return g_FramesDrawn.load(std::memory_order_relaxed); }

bool CapturePresent(const char* path) {
    if (!path || *path == '\0' || std::strlen(path) > kMaxCapturePath) return false;
    std::lock_guard<std::mutex> guard(g_CaptureLock);
    g_CapturePath = path;
    g_CapturePending.store(true);
    return true;
}

bool CapturePending() { return g_CapturePending.load(); }

void WritePendingCapture(int32_t width, int32_t height) {
    // Spares presents without a request the lock.
    if (!g_CapturePending.load()) return;
    String path;
    {
        std::lock_guard<std::mutex> guard(g_CaptureLock);
        path.swap(g_CapturePath);
        g_CapturePending.store(false);
    }
    // The request has already ended here, so a window without area drops it unwritten.
    if (path.empty() || width <= 0 || height <= 0) return;
    WritePicture(path, width, height, ReadWindowPicture(width, height));
}

}  // namespace platform::gpu
