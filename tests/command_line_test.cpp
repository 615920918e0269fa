// The desktop's command line: what each argument asks for, and what the executable answers.
#include "platform/command_line.h"
#include "run_executable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::CommandAction;

// One command line and what parsing it must give. A Misuse row is judged by its action and
// message; the other rows by action, fullscreen and scale, with problem left null. A scale of 0
// means that no factor was asked for.
struct ParseCase {
    std::vector<std::string> args;
    CommandAction action;
    bool fullscreen;
    int scale;
    const char* problem;  // part of the message, for Misuse
};

// Rows that combine options fix which one counts: the later of two window modes or two scales, so
// 2 then 4 gives 4, while an unknown option after --help still ends in Misuse. A factor too large
// for an int gives 1000 instead of wrapping round.
const ParseCase parseCases[] = {
    {{}, CommandAction::Run, false, 0, nullptr},
    {{"--fullscreen"}, CommandAction::Run, true, 0, nullptr},
    {{"--fullscreen", "--window"}, CommandAction::Run, false, 0, nullptr},
    {{"--window", "--fullscreen"}, CommandAction::Run, true, 0, nullptr},
    {{"--scale", "3"}, CommandAction::Run, false, 3, nullptr},
    {{"--scale=1", "--fullscreen"}, CommandAction::Run, true, 1, nullptr},
    {{"--scale", "2", "--scale", "4"}, CommandAction::Run, false, 4, nullptr},
    {{"--scale", "007"}, CommandAction::Run, false, 7, nullptr},
    {{"--scale", "99999999999999999999"}, CommandAction::Run, false, 1000, nullptr},
    {{"--help"}, CommandAction::Help, false, 0, nullptr},
    {{"-h", "--scale", "2"}, CommandAction::Help, false, 2, nullptr},
    {{"--version"}, CommandAction::Version, false, 0, nullptr},
    {{"--help", "--version"}, CommandAction::Help, false, 0, nullptr},
    {{"--scale", "0"}, CommandAction::Misuse, false, 0, "not '0'"},
    {{"--scale", "000"}, CommandAction::Misuse, false, 0, "not '000'"},
    {{"--scale", "-2"}, CommandAction::Misuse, false, 0, "not '-2'"},
    {{"--scale", "2.5"}, CommandAction::Misuse, false, 0, "not '2.5'"},
    {{"--scale", "two"}, CommandAction::Misuse, false, 0, "not 'two'"},
    {{"--scale="}, CommandAction::Misuse, false, 0, "not ''"},
    {{"--scale"}, CommandAction::Misuse, false, 0, "--scale needs a whole factor"},
    {{"--fulscreen"}, CommandAction::Misuse, false, 0, "unknown option '--fulscreen'"},
    {{"--help", "--bogus"}, CommandAction::Misuse, false, 0, "unknown option '--bogus'"},
    {{"save.txt"}, CommandAction::Misuse, false, 0, "unexpected argument 'save.txt'"},
};

TEST(CommandLine, ReadsEachArgumentList) {
    for (const ParseCase& c : parseCases) {
        std::string shown;
        // Brackets keep the argument boundaries visible in a failure: "--scale" and "2" show as
        // [--scale][2].
        for (const std::string& a : c.args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        const platform::CommandLine line = platform::parseCommandLine(c.args);
        EXPECT_EQ(line.action, c.action);
        if (c.action == CommandAction::Misuse) {
            // Searching a string for a null pointer is undefined, so a Misuse row without a
            // message stops the test here.
            ASSERT_TRUE(c.problem);
            EXPECT_NE(line.problem.find(c.problem), std::string::npos) << line.problem;
        } else {
            EXPECT_EQ(line.window.fullscreen, c.fullscreen);
            EXPECT_EQ(line.window.scale, c.scale);
        }
    }
}

enum class Layout { Build, Installed };

// One run of the real executable and its answer. "HOME" and "SAVE" stand for paths that are put
// together only while the test runs, since they can depend on the temporary folder's name.
struct ProgramCase {
    const char* name;
    Layout layout;
    std::vector<std::string> args;
    const char* home;  // "HOME" for the case's own home folder
    int status;
    const char* out;   // part of stdout ("SAVE" for the save file's expected path), or "" for none
    const char* err;   // part of stderr, or "" for none
};

// The rows expect status 0 for an answered question, 2 for a command line that is refused and 1
// for a start that fails.
const ProgramCase programCases[] = {
    {"--help from a build names the build's save file", Layout::Build, {"--help"}, "HOME", 0, "SAVE", ""},
    {"--version", Layout::Build, {"--version"}, "HOME", 0, "Quopz ", ""},
    {"an unknown option", Layout::Build, {"--frobnicate"}, "HOME", 2, "", "unknown option '--frobnicate'"},
    {"a bad scale", Layout::Build, {"--scale", "0"}, "HOME", 2, "", "Usage: quopz"},
    {"--help from an install names the player's save file", Layout::Installed, {"--help"}, "HOME", 0, "SAVE", ""},
    {"an install with no home folder", Layout::Installed, {}, "/nonexistent/quopz-home", 1, "",
     "your home folder /nonexistent/quopz-home does not exist"},
};

TEST(CommandLine, TheExecutableAnswers) {
    // mkdtemp writes the folder's name over the X's, so the pattern has to be a writable array.
    char pattern[] = "/tmp/quopz-command-XXXXXX";
    // The expected paths are compared as text, so symbolic links in the temporary folder's path
    // are resolved first.
    const std::string root = fs::canonical(mkdtemp(pattern));
    // An install of the built executable: bin/quopz and the data folder it looks for.
    const std::string installedExe = root + "/prefix/bin/quopz";
    fs::create_directories(root + "/prefix/bin");
    fs::copy_file(QUOPZ_EXECUTABLE, installedExe);
    fs::create_directories(root + "/prefix/bin/" QUOPZ_DATA_FROM_BINDIR);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // first run.
    std::ofstream(root + "/prefix/bin/" QUOPZ_DATA_FROM_BINDIR "/2.png") << "first save\n";
    const std::string home = root + "/home";
    fs::create_directories(home);

    for (const ProgramCase& c : programCases) {
        SCOPED_TRACE(c.name);
        const bool installed = c.layout == Layout::Installed;
        const std::string caseHome = std::string(c.home) == "HOME" ? home : c.home;
        const std::string exe = installed ? installedExe : std::string(QUOPZ_EXECUTABLE);
        const Outcome o = runExecutable(exe, c.args, {"HOME=" + caseHome, "PATH=/usr/bin:/bin"}, root);
        EXPECT_EQ(o.status, c.status) << o.err;
        // An installed copy must name a file under the player's home although its own data folder
        // holds a 2.png too; a build names the one beside its executable.
        const std::string save = installed ? home + "/.local/share/quopz/data/2.png"
                                           : fs::path(QUOPZ_EXECUTABLE).parent_path().string() + "/data/2.png";
        const std::string out = std::string(c.out) == "SAVE" ? "Settings and records: " + save + "\n" : c.out;
        // An empty expectation is strict: the stream must hold nothing at all. Otherwise it is
        // enough that the text occurs somewhere in it.
        if (out.empty()) EXPECT_EQ(o.out, "");
        else EXPECT_NE(o.out.find(out), std::string::npos) << o.out;
        if (*c.err) EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
        else EXPECT_EQ(o.err, "");
        // The rows share one home folder that is not emptied between them, so a folder made by one
        // run also fails the rows after it.
        EXPECT_FALSE(fs::exists(home + "/.local")) << "only a start makes the player's folder";
    }
    // With an error code, remove_all reports a failed clean-up instead of throwing, so leftovers
    // cannot fail the test.
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

// Without a display SDL would fall back on a text-art driver and run unseen in the terminal
// for ever: unless the player chose a video driver, a start without one says so in one line
// and stops at once (the limit only ends a run that hangs).
TEST(CommandLine, AStartWithoutADisplaySaysSoAndStops) {
    char pattern[] = "/tmp/quopz-display-XXXXXX";
    const std::string root = fs::canonical(mkdtemp(pattern));
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        std::string message;
    };
    const Case cases[] = {
        {"DISPLAY unset", {},
         "Quopz cannot start: no graphical display, DISPLAY is not set (SDL_VIDEODRIVER chooses another "
         "video driver).\n"},
        {"DISPLAY empty", {"DISPLAY="},
         "Quopz cannot start: no graphical display, DISPLAY is not set (SDL_VIDEODRIVER chooses another "
         "video driver).\n"},
        {"DISPLAY names a display that does not exist", {"DISPLAY=:97"},
         "Quopz cannot start: the graphical display DISPLAY=:97 cannot be opened.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A terminal, as a player starting it from one has: the text-art drivers need it.
        std::vector<std::string> environment = {"HOME=" + root, "PATH=/usr/bin:/bin", "TERM=xterm"};
        // The first row adds nothing, so the list has no DISPLAY entry; the second passes it with
        // an empty value. Both must give the same message.
        environment.insert(environment.end(), c.environment.begin(), c.environment.end());
        const Outcome o = runExecutable(QUOPZ_EXECUTABLE, {}, environment, root, 20);
        EXPECT_EQ(o.status, 1) << "-1: still running after 20 s";
        // The whole of stderr is compared here, so an extra line printed by a library fails the
        // test as well.
        EXPECT_EQ(o.err, c.message);
        EXPECT_EQ(o.out, "");
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

}  // namespace
