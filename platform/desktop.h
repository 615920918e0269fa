#pragma once
// Shared between the desktop's own files (video.cpp, desktop.cpp, launcher.cpp) only.

namespace platform {

// Set by runUnpaced for a verifying run: the dummy video and audio drivers and no window,
// and virtual time.
extern bool unpaced;
// Set by runToItsEnd (and so for a verifying run too): leaving ends the run back there
// instead of ending the process.
extern bool leaveEndsRun;

}  // namespace platform
