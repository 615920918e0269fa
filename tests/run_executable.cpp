/*
 * Forks a child with its output and error redirected to files, waits for it under a time limit,
 * then collects its exit status and both texts. The files are read only once the child is reaped,
 * and each run truncates those of the last.
 */
#include "run_executable.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// A file that cannot be opened gives an empty string, as an empty one does.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Outcome runExecutable(const std::string& exe, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment, const std::string& scratch,
                      unsigned limitSeconds) {
    const std::string outPath = scratch + "/out", errPath = scratch + "/err";
    // A cross-built game runs under its emulator, which its tests are told of (scripts/arm.sh).
    std::vector<std::string> argStrings;
    if (const char* emulator = std::getenv("QUOPZ_TEST_EMULATOR")) {
        std::istringstream words(emulator);
        for (std::string w; words >> w;) argStrings.push_back(w);
    }
    argStrings.push_back(exe);
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    // Pointers are taken only once argStrings is complete, as growing it could move the strings.
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = environment;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
        execve(argv[0], argv.data(), envp.data());
        // Reached only if execve fails; _exit skips the exit handlers and stdio buffers inherited
        // from the parent.
        _exit(127);
    }
    Outcome o;
    // Waits for the child's end or the limit, whichever comes first (without pidfds, for
    // the end).
    const int ended = int(syscall(SYS_pidfd_open, child, 0));
    if (ended >= 0) {
        pollfd end{ended, POLLIN, 0};
        // poll returns 0 only on timeout (60 gives 60000 ms); the child is still unreaped, so its
        // pid cannot have been reused.
        if (poll(&end, 1, int(limitSeconds * 1000)) == 0) kill(child, SIGKILL);
        close(ended);
    }
    int status = 0;
    // A child ended by a signal has no exit code, so status stays -1.
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) o.status = WEXITSTATUS(status);
    o.out = readFile(outPath);
    o.err = readFile(errPath);
    return o;
}

