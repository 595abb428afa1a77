#pragma once
// The termination requests a user or the system sends the process (SIGTERM,
// SIGINT: the counterpart of a console's close and Ctrl+C events).

#include <atomic>

namespace platform::os {

// From here on SIGTERM and SIGINT set `quitFlag` instead of ending the
// process, so that the program can shut down in order. The same signal a
// second time ends the process at once, for a program that does not get
// round to it.
// `quitFlag` must live for the rest of the run. False when the handlers
// cannot be installed.
bool RouteTerminationSignals(std::atomic<bool>* quitFlag);

// From here on a write past the process's file-size limit (ulimit -f) fails
// with kErrorFileTooLarge instead of ending the process (SIGXFSZ ignored).
// False when that cannot be arranged.
bool IgnoreFileSizeLimitSignal();

}  // namespace platform::os
