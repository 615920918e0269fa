#pragma once
// Runs the game's executable (or another) as a separate process, as a player's shell would,
// for the tests of the command line and of replays.
#include <string>
#include <vector>

std::string readFile(const std::string& path);

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs an executable with exactly the given environment; a cross-built game runs under the
// emulator its tests are told of (QUOPZ_TEST_EMULATOR, from scripts/arm.sh). Standard output
// and error go to files in `scratch`. A run still going after `limitSeconds` is killed (its
// status is then -1).
Outcome runExecutable(const std::string& exe, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment, const std::string& scratch,
                      unsigned limitSeconds = 60);
