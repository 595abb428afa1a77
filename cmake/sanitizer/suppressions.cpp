// Findings inside system libraries that are not ours to fix. Linked into
// every executable of a sanitizer build.
#if defined(ZANT_SANITIZE_ADDRESS)
// SDL and the D-Bus library keep allocations for the life of the process
// (window-system state, the session bus). libvorbisfile (1.3.7) loses the
// list of stream serial numbers it made while it read the headers when it
// then refuses them: its own failed open clears the decoder state, but not
// that list, and the caller never sees it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL2-2.0.so\nleak:libdbus-1.so\nleak:libvorbisfile.so\n";
}
#endif
#if defined(ZANT_SANITIZE_THREAD)
// Mesa's software rasteriser, and ffmpeg's decoders with their frame
// threads, synchronise their worker threads in ways the sanitizer cannot see
// (the libraries are not instrumented). The rasteriser and the LLVM it
// compiles its shaders with also hand mutexes of their own from one of
// their threads to another (locked on one, unlocked or destroyed on the
// other), which the sanitizer reports and on which its deadlock detector
// stops the program: what the two call is not followed.
// When that LLVM has compiled a shader inside a draw (which holds the
// device's lock), it registers the code's unwind tables with libgcc, which
// takes its registration lock by an ordinary call and releases it by a tail
// call: the release then looks called from LLVM, whose calls are not
// followed, so the sanitizer keeps the lock held on that thread. The next
// time the device's lock is taken it reports a lock-order cycle with it,
// whose second edge no thread makes (libgcc holds that lock only inside its
// own call, which calls nothing of ours).
extern "C" const char* __tsan_default_suppressions() {
    return "race:swrast_dri.so\nmutex:swrast_dri.so\ncalled_from_lib:swrast_dri.so\ncalled_from_lib:libLLVM\n"
           "deadlock:__register_frame_info_bases\n"
           "race:libavcodec.so\nrace:libavutil.so\n";
}
#endif
