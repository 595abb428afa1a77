#pragma once
// What the crash handler needs of the system, shaped like the Windows
// services it was written for: the top-level exception filter (here fed by
// the fatal signals, each taken on an alternate stack so that a stack
// overflow is caught too, and by uncaught C++ exceptions), the stack of the
// calling thread with symbol and source-line look-ups, the executable's
// module and path, and plain output files and standard error that use no
// locks of the program.
//
// Everything here may be called from the filter, whatever state the program
// was left in: nothing takes a lock that the crashed code could hold, and the
// filter runs at most once (a second thread that crashes meanwhile waits for
// the process to end; a crash inside the filter ends the process at once).

#include <cstddef>
#include <cstdint>

namespace platform::crash {

// Exception codes (the Windows values, which the report prints).
inline constexpr uint32_t kExceptionBreakpoint = 0x80000003u;
inline constexpr uint32_t kExceptionAccessViolation = 0xC0000005u;
inline constexpr uint32_t kExceptionInPageError = 0xC0000006u;
inline constexpr uint32_t kExceptionIllegalInstruction = 0xC000001Du;
inline constexpr uint32_t kExceptionFloatDivideByZero = 0xC000008Eu;
inline constexpr uint32_t kExceptionFloatInexactResult = 0xC000008Fu;
inline constexpr uint32_t kExceptionFloatInvalidOperation = 0xC0000090u;
inline constexpr uint32_t kExceptionFloatOverflow = 0xC0000091u;
inline constexpr uint32_t kExceptionFloatUnderflow = 0xC0000093u;
inline constexpr uint32_t kExceptionIntegerDivideByZero = 0xC0000094u;
inline constexpr uint32_t kExceptionIntegerOverflow = 0xC0000095u;
inline constexpr uint32_t kExceptionStackOverflow = 0xC00000FDu;
inline constexpr uint32_t kExceptionCpp = 0xE06D7363u;        // an uncaught C++ exception
inline constexpr uint32_t kExceptionFatalAppExit = 0x40000015u;  // abort, or terminate without an exception

// Exception flags.
inline constexpr uint32_t kExceptionNoncontinuable = 0x1;

struct ExceptionRecord {
    uint32_t code;
    uint32_t flags;
    void* address;  // the faulting instruction; for C++ exceptions the run-time's terminate call
    int signal;     // the signal number, 0 for an uncaught C++ exception
};

struct ExceptionPointers {
    ExceptionRecord* record;
    void* context;  // the signal's machine context (ucontext_t), null for C++ exceptions
};

// Filter results.
inline constexpr int32_t kExceptionExecuteHandler = 1;     // the process ends
inline constexpr int32_t kExceptionContinueSearch = 0;     // the process ends
inline constexpr int32_t kExceptionContinueExecution = -1;  // a signal's code is resumed (C++ exceptions end)

using ExceptionFilter = int32_t (*)(ExceptionPointers* exception);

// Installs the filter for every thread of the process and returns the
// previous one. The first call installs the signal handlers and the
// terminate handler and gives the calling thread, and from then on every
// thread that platform::os::CreateThread starts, an alternate signal stack.
// When the filter returns, the process ends by the original signal (an
// uncaught C++ exception by SIGABRT), so that whoever waits for it sees how
// it ended; only kExceptionContinueExecution on a signal resumes the code.
// A filter that crashes itself, or has not returned within its time limit
// (held on a lock the crashed code holds, such as the C library's heap lock
// when its heap check aborted), ends the process by that same signal.
ExceptionFilter SetUnhandledExceptionFilter(ExceptionFilter filter);
// The filter's time limit in seconds (at least 1; 30 unless set).
void SetFilterTimeLimit(unsigned seconds);

// --- module

// The load address of the executable (its module handle).
void* GetExecutableModule();
// The executable's full path, zero-terminated and cut to the buffer; returns
// its length (0 on failure).
size_t GetModuleFileName(char* buffer, size_t size);

// --- stack and symbols

// Prepares the symbol look-ups (once; later calls do nothing). False when
// the executable's symbols cannot be read at all.
bool InitializeSymbols();
// Up to `count` code addresses of the calling thread's stack, innermost
// first, after skipping `skip` frames; the first is in the caller. Each
// address lies inside its call instruction, so that look-ups find the line
// of the call. Returns how many were written.
uint32_t CaptureStackBackTrace(uint32_t skip, uint32_t count, void** frames);

struct Symbol {
    uint64_t address;  // where the symbol starts
    char name[256];    // demangled, cut to fit
};
// The symbol (function or object) that holds the address, with the distance
// from its start. False, leaving *symbol as it was, when none is known.
bool LookUpSymbol(const void* address, int64_t* displacement, Symbol* symbol);

struct SourceLine {
    const char* fileName;  // lives as long as the process
    uint32_t lineNumber;
};
// The source line of the address (of the innermost inlined function there).
// False, leaving *line as it was, when the code has no line information.
bool LookUpSourceLine(const void* address, SourceLine* line);

// --- output that takes no lock of the program

// Creates (or truncates) a file for writing; -1 on failure.
int CreateOutputFile(const char* path);
// Writes all bytes; false on a failed or short write.
bool WriteOutputFile(int file, const void* data, size_t size);
void CloseOutputFile(int file);
// Deletes a file (one left unfinished); false when it could not be.
bool RemoveOutputFile(const char* path);
void WriteStandardError(const char* text, size_t size);

}  // namespace platform::crash
