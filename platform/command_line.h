#pragma once
// The desktop's command line. The game itself takes no arguments and reads no environment;
// everything a desktop player can ask for on start-up is read here, before the game starts,
// and ends up in the window's set-up (video.cpp) or in the folder the game runs in.
//
// Owner: platform/. Filled once by startFromCommandLine, read by openScreen.
#include "platform/platform.h"

#include <string>
#include <vector>

namespace platform {

// How the player wants the window.
struct WindowRequest {
    bool fullscreen = false;
    int scale = 0;  // whole factor of the window; 0 for the largest that fits the display
};
extern WindowRequest windowRequest;

enum class CommandAction {
    Run,      // start the game with `window`
    Help,     // print the usage, the controls and the save file's place; status 0
    Version,  // print the version; status 0
    Misuse    // print `problem` and the usage on stderr; status 2
};

struct CommandLine {
    CommandAction action = CommandAction::Run;
    WindowRequest window;
    ReplayRequest replay;
    std::string problem;  // what was wrong, for Misuse
};

// Reads the arguments after the program's name. Later options override earlier ones
// (--window after --fullscreen starts in a window); any misuse wins over --help.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The texts --help and --version print. `saveFile` names where the settings and records
// are (or why there is no such place), `replays` the folder of the replays.
std::string usageText();
std::string helpText(const std::string& saveFile, const std::string& replays);
std::string versionText();

}  // namespace platform
