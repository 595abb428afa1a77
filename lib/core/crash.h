#pragma once
// The crash handler: when an exception or a fatal signal reaches the top of
// any thread, it writes a report of the exception and a symbolised stack
// into g_CrashReport (where a debugger or a core dump finds it) and onto
// standard error, saves a picture of the game window's client area as a
// 24-bit bitmap "crash_YYYYMMDD_hhmmss.bmp" beside the executable, and lets
// the process end. The program entry installs it before anything else:
//
//     platform::crash::SetUnhandledExceptionFilter(CrashFilter);

#include <cstddef>
#include <cstdint>

#include "platform/crash/crash.h"
#include "platform/os/clock.h"
#include "platform/window/window.h"

inline constexpr size_t kCrashReportSize = 8192;
inline constexpr size_t kCrashLineSize = 1024;

extern char g_CrashReport[kCrashReportSize];
extern char g_CrashLine[kCrashLineSize];

// The top-level exception filter. Returns 1 (execute handler): the process ends.
int32_t CrashFilter(platform::crash::ExceptionPointers* exception);
// Appends the symbolised stack of the calling thread to g_CrashReport.
void FormatStackTrace();

namespace Zant::Core {

inline constexpr size_t kCrashBitmapHeaderSize = 54;

// Appends to g_CrashReport; what does not fit in its 8,192 bytes is cut off.
void AppendCrashReport(const char* text);
// Appends one stack line per frame, numbered from count - 1 down to 0.
void FormatStackFrames(void* const* frames, uint32_t count);
// "crash_%04d%02d%02d_%02d%02d%02d.bmp" of that local time.
void FormatCrashFileName(const platform::os::LocalTime& time, char* out, size_t size);
// The file and bitmap headers of a top-down 24-bit picture.
void MakeCrashBitmapHeader(int32_t width, int32_t height, uint8_t (&header)[kCrashBitmapHeaderSize]);
// Writes the window's client area, its width cut down to a multiple of 8, to
// the file. False, leaving no file behind, when there is no picture to take
// or the file cannot be written.
bool SaveCrashScreenshot(platform::window::WindowHandle window, const char* path);

}  // namespace Zant::Core
