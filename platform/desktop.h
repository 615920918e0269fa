#pragma once
// Shared between the desktop's own files (video.cpp, desktop.cpp, launcher.cpp) only.

namespace platform {

// Set by runUnpaced for a verifying run: the dummy video and audio drivers and no window,
// virtual time, and the run ending back in runUnpaced instead of the process.
extern bool unpaced;

}  // namespace platform
