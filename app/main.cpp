#include "app/startup.h"
#include "modes/replays.h"
#include "platform/command_line.h"
#include "platform/headless.h"
#include "platform/platform.h"

#include <climits>
#include <cstdio>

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
        case platform::ReplayRequest::Verify: {
            loadOrExit(replay.file, false);
            // Headless and unpaced: the harness's machine, with the replay's input alone.
            headless::Script script;
            script.stopAfter(INT_MAX);
            headless::run(script, runProgram);
            return reportVerification(replay.file);
        }
        case platform::ReplayRequest::Watch: loadOrExit(replay.file, true); break;
        case platform::ReplayRequest::Record: recordNextGameTo(replay.file); break;
        case platform::ReplayRequest::None: break;
    }
    runProgram();
    return 0;
}
