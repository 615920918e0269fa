// The desktop's command line and the folder the game runs in, settled before the game starts.
#include "platform/command_line.h"

#include "platform/game_folder.h"
#include "platform/platform.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>

#ifndef QUOPZ_VERSION
#error "the build defines QUOPZ_VERSION"
#endif
#ifndef QUOPZ_DATA_FROM_BINDIR
#error "the build defines QUOPZ_DATA_FROM_BINDIR, the installed data folder relative to the executable's"
#endif

namespace platform {

// Both requests keep their defaults until startFromCommandLine fills them in; code that reads them
// must run after it.
WindowRequest windowRequest;
ReplayRequest replayRequest;

namespace {

// Larger factors than any display holds are clamped by the window anyway; this only keeps
// the arithmetic in range.
constexpr long LargestScale = 1000;

// Takes plain digits and nothing else, so a sign, a space or a decimal point is refused, as is a
// value of zero however many zeros it has. On false, scale is left untouched.
bool readScale(const std::string& text, int& scale) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const size_t firstDigit = text.find_first_not_of('0');
    if (firstDigit == std::string::npos) return false;
    // Leading zeros do not count towards the length, so "007" gives 7. More than nine significant
    // digits skip strtol and go straight to the limit; nine or fewer fit a long even where it has
    // 32 bits. "2500" is converted and then cut to 1000.
    const long value = text.size() - firstDigit > 9 ? LargestScale : std::strtol(text.c_str(), nullptr, 10);
    scale = int(std::min(value, LargestScale));
    return true;
}

// The running executable's own link is asked first, because argv0 may be a bare name found through
// the search path, which realpath would look for in the current folder. With neither available the
// answer is the current folder.
std::string executableFolder(const char* argv0) {
    char path[PATH_MAX];
    // readlink writes no closing zero, so the length it returns is what bounds the string below.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string exe;
    if (n > 0) {
        exe.assign(path, size_t(n));
    } else if (argv0 && realpath(argv0, path)) {
        exe = path;
    } else {
        return ".";
    }
    const size_t slash = exe.rfind('/');
    // For an executable directly under the root the cut would leave an empty string, hence the
    // special case.
    return slash == 0 ? "/" : exe.substr(0, slash);
}

// An empty HOME counts as unset and the user database is asked instead; null means that neither
// names a folder. The caller does not own the result: it points into the environment or into
// getpwuid's storage, which a later lookup may overwrite.
const char* homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0]) return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir && entry->pw_dir[0] ? entry->pw_dir : nullptr;
}

// Exits with status 2, which keeps a wrong command line apart from the folder failures that exit
// with 1.
[[noreturn]] void misuse(const std::string& problem) {
    std::fprintf(stderr, "quopz: %s\n%s", problem.c_str(), usageText().c_str());
    std::exit(2);
}

}  // namespace

// Neither prints nor exits: the outcome, including the first problem met, is all in the returned
// value, and startFromCommandLine acts on it. Parsing stops at a problem, so what was read before
// it stays in the result but must not be used.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    bool help = false, version = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--fullscreen") {
            // This and --window set the same flag, so the later of the two on the line wins.
            line.window.fullscreen = true;
        } else if (arg == "--window") {
            line.window.fullscreen = false;
        } else if (arg == "--scale" || arg.rfind("--scale=", 0) == 0) {
            const bool joined = arg != "--scale";
            if (!joined && i + 1 == args.size()) {
                line.problem = "--scale needs a whole factor, such as --scale 3";
                break;
            }
            // The joined form drops the eight characters of "--scale=", and an empty rest is
            // refused by readScale. The separate form consumes the next argument whatever it looks
            // like, so "--scale --window" complains about the value '--window'.
            const std::string value = joined ? arg.substr(8) : args[++i];
            if (!readScale(value, line.window.scale)) {
                line.problem = "--scale needs a whole factor of at least 1, not '" + value + "'";
                break;
            }
        } else if (arg == "--verify" || arg == "--replay" || arg == "--record") {
            // An empty name is refused here because an empty file in the request means that none
            // was given.
            if (i + 1 == args.size() || args[i + 1].empty()) {
                line.problem = arg + " needs a replay file, such as " + arg + " replays/last.qrp";
                break;
            }
            const ReplayRequest::Kind kind = arg == "--verify"   ? ReplayRequest::Verify
                                             : arg == "--replay" ? ReplayRequest::Watch
                                                                 : ReplayRequest::Record;
            // Repeating one option is allowed and the last file wins: "--record a.qrp --record
            // b.qrp" records to b.qrp. Mixing two different ones is a misuse.
            if (line.replay.kind != ReplayRequest::None && line.replay.kind != kind) {
                line.problem = "--verify, --replay and --record go one at a time";
                break;
            }
            line.replay.kind = kind;
            line.replay.file = args[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            line.problem = "unknown option '" + arg + "'";
            break;
        } else {
            line.problem = "unexpected argument '" + arg + "'";
            break;
        }
    }
    // A problem outranks --help and --version, even when they came earlier on the line, and help
    // outranks version.
    if (!line.problem.empty()) line.action = CommandAction::Misuse;
    else if (help) line.action = CommandAction::Help;
    else if (version) line.action = CommandAction::Version;
    return line;
}

// Shared by misuse and the head of helpText. It ends its own last line, so callers add no newline.
std::string usageText() {
    return "Usage: quopz [--fullscreen | --window] [--scale N] [--record FILE]\n"
           "       quopz [--fullscreen | --window] [--scale N] --replay FILE\n"
           "       quopz --verify FILE\n"
           "       quopz --help | --version\n";
}

// The two places are passed in because they depend on the folder chosen for this run.
std::string helpText(const std::string& saveFile, const std::string& replays) {
    return usageText() +
           "\n"
           "A puzzle game: fire quops into the rows and columns of a 10 x 10 board; three\n"
           "or more touching quops of one kind explode.\n"
           "\n"
           "  --fullscreen  start on the whole screen\n"
           "  --window      start in a window (the default)\n"
           "  --scale N     a window N times the game's 320 x 240, at most what the display\n"
           "                holds (by default the largest that fits)\n"
           "  --record FILE record the next game to FILE instead of replays/last.qrp\n"
           "  --replay FILE watch a recorded game in the window; the volume keys change\n"
           "                the volume, any other button ends it; the save file is\n"
           "                left as it is\n"
           "  --verify FILE play a recorded game headless and check that it ends as\n"
           "                recorded: status 0 if it does, 1 if it went apart (the\n"
           "                frame is named), 2 if FILE is not a replay of these rules\n"
           "  --help        show this help\n"
           "  --version     show the version\n"
           "\n"
           "Keys (a gamepad works too: d-pad or left stick, face buttons, start, back):\n"
           "  arrow keys, keypad digits   the stick: move the shooter or the selection\n"
           "  A, B, Enter, Space          fire; in the menus, choose\n"
           "  X, Y                        fire; in the menus, go back\n"
           "  Escape  START: pause, back  Tab, Backspace  SELECT: show the goal\n"
           "  L, R, Page Up, Page Down    another music track\n"
           "  +, -  volume                F11, Alt+Enter  whole screen or window\n"
           "  Closing the window quits (in a game, it ends the game first).\n"
           "\n"
           "Settings and records: " + saveFile + "\n"
           "Replays: " + replays + " (last.qrp: the last game; one per record)\n";
}

// Joined by the compiler, so QUOPZ_VERSION has to be defined as a quoted string literal.
std::string versionText() { return "Quopz " QUOPZ_VERSION "\n"; }

const char* gameVersion() { return QUOPZ_VERSION; }

// The order matters: misuse and --version are settled before a folder is looked for, --help needs
// the choice but leaves the folder unprepared, and a run that goes on prepares it and moves into
// it. When this returns, the current folder is the game's and the requests are set.
void startFromCommandLine(int argc, char** argv) {
    // Skips the program's name, and yields an empty list even when argc is 0.
    const CommandLine line = parseCommandLine(std::vector<std::string>(argv + (argc > 0), argv + argc));
    if (line.action == CommandAction::Misuse) misuse(line.problem);
    if (line.action == CommandAction::Version) {
        std::fputs(versionText().c_str(), stdout);
        std::exit(0);
    }
    const FolderChoice choice = chooseFolder(executableFolder(argc > 0 ? argv[0] : nullptr),
                                             QUOPZ_DATA_FROM_BINDIR, std::getenv("XDG_DATA_HOME"), homeFolder());
    if (line.action == CommandAction::Help) {
        const std::string replays = choice.kind == FolderChoice::Nowhere ? "none" : choice.folder + "/replays/";
        std::fputs(helpText(describeSaveFile(choice), replays).c_str(), stdout);
        std::exit(0);
    }
    // An empty string means the folder is ready; otherwise it is the message to print.
    const std::string problem = prepareFolder(choice);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::exit(1);
    }
    replayRequest = line.replay;
    // The file is named from where the player stands, not from the game's folder.
    if (!replayRequest.file.empty() && replayRequest.file[0] != '/') {
        // Started in /tmp, "--replay a.qrp" becomes /tmp/a.qrp. This must happen before the chdir
        // below, after which the same relative name would point into the game's folder.
        char here[PATH_MAX];
        if (getcwd(here, sizeof here)) replayRequest.file = std::string(here) + "/" + replayRequest.file;
    }
    // From here on relative paths, such as the replays folder, are resolved in the game's folder,
    // so going on after a failure would look for them in the wrong place.
    if (chdir(choice.folder.c_str()) != 0) {
        std::perror(("Quopz cannot change to " + choice.folder).c_str());
        std::exit(1);
    }
    windowRequest = line.window;
}

}  // namespace platform
