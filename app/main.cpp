#include "app/replay_playback.h"
#include "app/startup.h"
#include "modes/game_recorder.h"
#include "platform/platform.h"
#include "save/save_file.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// --verify and --replay: the file must be a replay of these rules before anything starts.
void loadOrExit(const std::string& file, bool watching) {
    const std::string problem = loadReplayToPlay(file, watching);
    if (problem.empty()) return;
    std::fprintf(stderr, "quopz: %s is not a replay this Quopz can play: %s\n", file.c_str(), problem.c_str());
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    platform::startFromCommandLine(argc, argv);
    const platform::ReplayRequest& replay = platform::replayRequest;
    switch (replay.kind) {
        case platform::ReplayRequest::Verify:
            loadOrExit(replay.file, false);
            // As fast as it goes, without a window or sound: the machine's input is the
            // replay's alone.
            platform::runUnpaced(runProgram);
            return reportVerification(replay.file);
        case platform::ReplayRequest::Watch:
            loadOrExit(replay.file, true);
            platform::runToItsEnd(runProgram);
            return reportVerification(replay.file);
        case platform::ReplayRequest::Record: {
            // Checked before the window opens: a game whose replay has nowhere to go would
            // be lost without a word.
            const std::string problem = whyNotReplaceable(replay.file.c_str());
            if (!problem.empty()) {
                std::fprintf(stderr, "quopz: cannot record to %s: %s\n", replay.file.c_str(), problem.c_str());
                return 2;
            }
            recordNextGameTo(replay.file);
            break;
        }
        case platform::ReplayRequest::None: break;
    }
    runProgram();
    return 0;
}
