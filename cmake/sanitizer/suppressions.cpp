// Findings inside system libraries that are not ours to fix. Linked into
// every executable of a sanitizer build.
#if defined(ZANT_SANITIZE_ADDRESS)
// SDL and the D-Bus library keep allocations for the life of the process
// (window-system state, the session bus).
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so\nleak:libdbus-1.so\n"; }
#endif
#if defined(ZANT_SANITIZE_THREAD)
// Mesa's software rasteriser, and ffmpeg's decoders with their frame
// threads, synchronise their worker threads in ways the sanitizer cannot see
// (the libraries are not instrumented). The rasteriser also hands mutexes of
// its own from one of its threads to another (locked on one, unlocked or
// destroyed on the other), which the sanitizer reports and on which its
// deadlock detector stops the program: what it calls is not followed.
extern "C" const char* __tsan_default_suppressions() {
    return "race:swrast_dri.so\nmutex:swrast_dri.so\ncalled_from_lib:swrast_dri.so\nrace:libavcodec.so\nrace:libavutil.so\n";
}
#endif
