/*
 * Builds a crash report in static buffers, sends it to standard error and then tries to save a
 * bitmap of the window. CrashFilter drives the sequence: it starts the report afresh,
 * FormatStackTrace appends one line per stack frame through AppendCrashReport, and
 * SaveCrashScreenshot comes last. The buffers are shared without a lock.
 */
#include "core/crash.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/system/win_target_system.h"

namespace crash = platform::crash;

char g_CrashReport[kCrashReportSize];
char g_CrashLine[kCrashLineSize];

namespace {

constexpr uint32_t kMaxStackFrames = 100;
// Long enough for any path the system gives (a cut one would name a wrong folder).
constexpr size_t kPathSize = 4096;

// The filter must not use the engine heaps, which the crash may have left
// broken or locked: its buffers are static.
char g_CrashFolder[kPathSize];
// The extra 64 bytes match the name buffer in CrashFilter, so folder and file name fit together.
char g_CrashPath[kPathSize + 64];
constexpr int32_t kPixelsPerWrite = 4096;
uint8_t g_CrashPixels[kPixelsPerWrite * 3];

void PutU16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The executable's folder with its closing slash; false when unknown.
bool ExecutableFolder(char* out, size_t size) {
    const size_t length = crash::GetModuleFileName(out, size);
    // A path that fills the buffer is treated as cut short and refused.
    if (length == 0 || length + 1 >= size) return false;
    char* slash = std::strrchr(out, '/');
    if (slash == nullptr) return false;
    slash[1] = '\0';
    return true;
}

}  // namespace

namespace Zant::Core {

void AppendCrashReport(const char* text) {
    // The search stops one byte before the end. If no terminator is found, the report counts as
    // full: room is 0 and only the last byte is set to zero.
    const void* end = std::memchr(g_CrashReport, '\0', kCrashReportSize - 1);
    const size_t used = end ? static_cast<size_t>(static_cast<const char*>(end) - g_CrashReport) : kCrashReportSize - 1;
    const size_t room = kCrashReportSize - 1 - used;
    const size_t length = std::min(std::strlen(text), room);
    std::memcpy(g_CrashReport + used, text, length);
    g_CrashReport[used + length] = '\0';
}

void FormatStackFrames(void* const* frames, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const void* address = frames[i];
        crash::Symbol symbol{};
        int64_t displacement = 0;
        uint64_t symbolAddress = 0;
        const char* name = nullptr;
        // A frame without a symbol says so, rather than repeating the
        // previous frame's name.
        if (crash::LookUpSymbol(address, &displacement, &symbol)) {
            symbolAddress = symbol.address;
            name = symbol.name;
        } else {
            // The raw address takes the symbol's place, with displacement 0, so the line still
            // shows where the frame was.
            symbolAddress = reinterpret_cast<uintptr_t>(address);
            displacement = 0;
            name = "(unknown)";
        }
        // Preset because the lookup's result is not checked; if it leaves the line untouched,
        // "(null)" and 0 are printed.
        crash::SourceLine line{nullptr, 0};
        crash::LookUpSourceLine(address, &line);
        std::snprintf(g_CrashLine, kCrashLineSize, "%2d : [0x%016" PRIx64 "] %30s + %5lldbytes | %s(l.%d)\n",
                      static_cast<int>(count - 1 - i), symbolAddress, name, static_cast<long long>(displacement),
                      line.fileName ? line.fileName : "(null)", static_cast<int>(line.lineNumber));
        AppendCrashReport(g_CrashLine);
    }
}

void FormatCrashFileName(const platform::os::LocalTime& time, char* out, size_t size) {
    // Years count from 1900 and months from 0, so year 124 and month 0 print as 202401.
    std::snprintf(out, size, "crash_%04d%02d%02d_%02d%02d%02d.bmp", time.year + 1900, time.month + 1, time.day,
                  time.hour, time.minute, time.second);
}

void MakeCrashBitmapHeader(int32_t width, int32_t height, uint8_t (&header)[kCrashBitmapHeaderSize]) {
    // Fields not set below stay 0, which for the compression field means plain uncompressed
    // pixels.
    std::memset(header, 0, sizeof header);
    const uint32_t pixelBytes = 3u * static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
    PutU16(header + 0, 0x4D42);  // "BM"
    // An 8 by 2 picture has 48 pixel bytes, giving a file size of 102.
    PutU32(header + 2, static_cast<uint32_t>(kCrashBitmapHeaderSize) + pixelBytes);
    PutU32(header + 10, static_cast<uint32_t>(kCrashBitmapHeaderSize));
    PutU32(header + 14, 40);
    PutU32(header + 18, static_cast<uint32_t>(width));
    PutU32(header + 22, static_cast<uint32_t>(-height));  // negative: top row first
    PutU16(header + 26, 1);
    PutU16(header + 28, 24);
}

bool SaveCrashScreenshot(platform::window::WindowHandle window, const char* path) {
    platform::window::WindowImage image{};
    // From here on the captured image must be released, so later failures only leave written false
    // and fall through to the release at the end.
    if (!platform::window::CaptureClientArea(window, &image)) return false;
    // Rows of a multiple of 8 pixels are a multiple of 4 bytes: no fill.
    const int32_t width = image.width & ~7;
    const int32_t height = image.height;
    bool written = false;
    // A window narrower than 8 pixels has been cut to width 0 and gets no file.
    if (width > 0 && height > 0) {
        const int file = crash::CreateOutputFile(path);
        if (file >= 0) {
            uint8_t header[kCrashBitmapHeaderSize];
            MakeCrashBitmapHeader(width, height, header);
            written = crash::WriteOutputFile(file, header, sizeof header);
            for (int32_t row = 0; written && row < height; ++row) {
                // Rows go out in pieces that fit the static pixel buffer: a row of 5000 pixels is
                // written as 4096 and then 904.
                for (int32_t column = 0; written && column < width; column += kPixelsPerWrite) {
                    const int32_t count = std::min(kPixelsPerWrite, width - column);
                    platform::window::ReadWindowImageRow(image, row, column, count, g_CrashPixels);
                    written = crash::WriteOutputFile(file, g_CrashPixels, 3 * static_cast<size_t>(count));
                }
            }
            crash::CloseOutputFile(file);
            // Removed only after closing, so that a failed write leaves no partial picture.
            if (!written) crash::RemoveOutputFile(path);
        }
    }
    platform::window::ReleaseWindowImage(&image);
    return written;
}

}  // namespace Zant::Core

// Kept out of line so that it has a stack frame of its own. Symbols are initialised before any
// frame is looked up, and at most 100 frames are captured.
__attribute__((noinline)) void FormatStackTrace() {
    crash::InitializeSymbols();
    void* frames[kMaxStackFrames];
    const uint32_t count = crash::CaptureStackBackTrace(0, kMaxStackFrames, frames);
    Zant::Core::FormatStackFrames(frames, count);
}

int32_t CrashFilter(crash::ExceptionPointers* exception) {
    void* module = crash::GetExecutableModule();
    const crash::ExceptionRecord* record = exception ? exception->record : nullptr;
    // Overwrites the report from its start, so it must run before the stack lines are appended. A
    // null exception or record prints as zeros.
    std::snprintf(g_CrashReport, kCrashReportSize,
                  "Exception!!!!\nExceptionAddress:     0x%016" PRIXPTR "\nExceptionCode:        0x%08x\n"
                  "ExceptionFlags:       0x%08x\nExecModule :          0x%016" PRIXPTR "\n",
                  reinterpret_cast<uintptr_t>(record ? record->address : nullptr), record ? record->code : 0u,
                  record ? record->flags : 0u, reinterpret_cast<uintptr_t>(module));
    FormatStackTrace();
    // Out before the picture is taken, which may not come back.
    crash::WriteStandardError(g_CrashReport, std::strlen(g_CrashReport));

    // Without a known folder the picture is skipped; the report is already out by then.
    if (ExecutableFolder(g_CrashFolder, sizeof g_CrashFolder)) {
        // Only the window handle of the system object is read: no engine lock.
        const platform::window::WindowHandle window = g_WinTargetSystem ? g_WinTargetSystem->hWnd : nullptr;
        char name[64];
        Zant::Core::FormatCrashFileName(platform::os::GetLocalTime(), name, sizeof name);
        std::snprintf(g_CrashPath, sizeof g_CrashPath, "%s%s", g_CrashFolder, name);
        if (window) Zant::Core::SaveCrashScreenshot(window, g_CrashPath);
    }
    // Returned whether or not the picture was saved.
    return crash::kExceptionExecuteHandler;
}
